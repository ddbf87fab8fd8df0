#include "spreadsheet/formats/dxf_record.h"

#include <cmath>
#include <cstring>

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

// Property types of the DXF record.
enum : uint16_t {
  PropFillPattern = 0x00, PropFgColor = 0x01, PropBgColor = 0x02, PropGradient = 0x03, PropGradientStop = 0x04,
  PropFontColor = 0x05, PropTopBorder = 0x06, PropBottomBorder = 0x07, PropLeftBorder = 0x08,
  PropRightBorder = 0x09, PropDiagonalBorder = 0x0A, PropVerticalBorder = 0x0B, PropHorizontalBorder = 0x0C,
  PropHAlign = 0x0F, PropVAlign = 0x10, PropRotation = 0x11, PropIndent = 0x12, PropReadOrder = 0x13,
  PropWrap = 0x14, PropJustDistributed = 0x15, PropShrink = 0x16, PropFontName = 0x18, PropFontBold = 0x19,
  PropUnderline = 0x1A, PropScript = 0x1B, PropItalic = 0x1C, PropStrikeOut = 0x1D, PropOutline = 0x1E,
  PropShadow = 0x1F, PropCondense = 0x20, PropExtend = 0x21, PropCharSet = 0x22, PropFamily = 0x23,
  PropSize = 0x24, PropScheme = 0x25, PropFormatText = 0x26, PropFormatId = 0x29, PropRelativeIndent = 0x2A,
  PropLocked = 0x2B, PropHidden = 0x2C,
};

constexpr int32_t FixedPartSize = 18;
constexpr int32_t ColorValueSize = 8;
constexpr int32_t BorderValueSize = 10;
constexpr int32_t GradientValueSize = 44;
constexpr int32_t GradientStopValueSize = 18;

// The font styles that have one boolean property each, in property order.
struct StyleProp {
  uint16_t Type;
  TZozFontStyles Style;
};
constexpr StyleProp BoolStyleProps[] = {
    {PropItalic, TZozFontStyles::Italic},   {PropStrikeOut, TZozFontStyles::StrikeOut},
    {PropOutline, TZozFontStyles::Outline}, {PropShadow, TZozFontStyles::Shadow},
    {PropCondense, TZozFontStyles::Condense}, {PropExtend, TZozFontStyles::Extend},
};

// Stand-ins in the hash for parts that are absent or not flagged.
constexpr int32_t HashAbsent = 0x5A17;
constexpr int32_t HashNotFlagged = 0x3C1;

void PutWord(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutDouble(TBytes& b, size_t pos, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[pos + size_t(i)] = uint8_t(bits >> (8 * i));
}

// A double of the file; NaN is read as 0, as tints are, so that a record
// always equals its own copy.
double FileDouble(std::span<const uint8_t> v, int32_t pos) {
  const double d = BitConverter::ToDouble(v, pos);
  return std::isnan(d) ? 0.0 : d;
}

uint8_t ValueByte(std::span<const uint8_t> v) {
  if (v.empty()) throw ERangeError(u"Range check error");
  return v[0];
}
bool ValueBool(std::span<const uint8_t> v) { return ValueByte(v) == 1; }

}  // namespace

// ---------------------------------------------------------------------------
// Writing properties

// Appends properties to a record body and counts them.
class TDXFRecord::TPropWriter {
 public:
  TPropWriter(const TStyleWorkbook* workbook, TBytes& out) : Workbook(workbook), Out(out) {}

  const TStyleWorkbook* Workbook;
  TBytes& Out;
  int32_t Count = 0;

  void Raw(uint16_t type, std::span<const uint8_t> value) {
    size_t pos = Out.size();
    Out.resize(pos + 4 + value.size());
    PutWord(&Out[pos], type);
    PutWord(&Out[pos + 2], uint16_t(4 + value.size()));
    if (!value.empty()) std::memcpy(&Out[pos + 4], value.data(), value.size());
    ++Count;
  }
  void Byte(uint16_t type, uint8_t v) { Raw(type, std::span<const uint8_t>(&v, 1)); }
  void Word(uint16_t type, uint16_t v) {
    uint8_t b[2];
    PutWord(b, v);
    Raw(type, b);
  }
  void Int32(uint16_t type, int32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(v) >> (8 * i));
    Raw(type, b);
  }
  void Color(uint16_t type, const TExcelColor& c, TAutomaticColor kind) {
    uint8_t b[ColorValueSize];
    GetXPPropColor(Workbook, c, kind, b);
    Raw(type, b);
  }
  void Border(uint16_t type, const TZozOneBorder& border) {
    uint8_t b[BorderValueSize];
    GetXPPropColor(Workbook, border.FColor, TAutomaticColor::DefaultForeground, std::span<uint8_t, 8>(b, 8));
    PutWord(b + 8, uint16_t(border.FStyle));
    Raw(type, b);
  }
  void Text(uint16_t type, const UString& text, int32_t maxChars) {
    TBytes chars = GetName(text, maxChars);
    TBytes b(2 + chars.size());
    PutWord(b.data(), uint16_t(chars.size() / 2));
    if (!chars.empty()) std::memcpy(b.data() + 2, chars.data(), chars.size());
    Raw(type, b);
  }
};

uint16_t TDXFRecord::GetUnderline(TZozUnderline underline) {
  switch (underline) {
    case TZozUnderline::Single: return 1;
    case TZozUnderline::Double: return 2;
    case TZozUnderline::SingleAccounting: return 0x21;
    case TZozUnderline::DoubleAccounting: return 0x22;
    default: return 0;
  }
}

TZozUnderline TDXFRecord::UnderlineFromCode(int32_t code) {
  switch (code) {
    case 1: return TZozUnderline::Single;
    case 2: return TZozUnderline::Double;
    case 0x21: return TZozUnderline::SingleAccounting;
    case 0x22: return TZozUnderline::DoubleAccounting;
    default: return TZozUnderline::None;
  }
}

uint16_t TDXFRecord::GetScript(TZozFontStyleSet style) {
  if (style.Contains(TZozFontStyles::Superscript)) return 1;
  if (style.Contains(TZozFontStyles::Subscript)) return 2;
  return 0;
}

uint8_t TDXFRecord::GetScheme(TFontScheme scheme) {
  switch (scheme) {
    case TFontScheme::Major: return 1;
    case TFontScheme::Minor: return 2;
    default: return 0;
  }
}

uint8_t TDXFRecord::GetXPPropFillPattern(TZozPatternStyle pattern) {
  int32_t p = int32_t(pattern);
  return p >= 1 && p <= 256 ? uint8_t(p - 1) : 0;
}

int32_t TDXFRecord::GetColorType(TColorType type) {
  switch (type) {
    case TColorType::Automatic: return 0;
    case TColorType::Indexed: return 1;
    case TColorType::RGB: return 2;
    case TColorType::Theme: return 3;
  }
  return 4;
}

void TDXFRecord::GetXPPropColor(const TStyleWorkbook* workbook, const TExcelColor& color,
                                TAutomaticColor automaticKind, std::span<uint8_t, 8> out) {
  std::memset(out.data(), 0, out.size());
  if (!workbook) return;
  TColorType written = color.Get_ColorType();
  if (written == TColorType::Automatic && automaticKind != TAutomaticColor::DefaultForeground)
    written = TColorType::Indexed;
  out[0] = uint8_t(2 * GetColorType(written) + 1);
  // The RGB bytes hold the colour without its tint, which is written beside
  // it: writing the tinted colour would tint it again at every save.
  TExcelColor base = color;
  base.FTint = 0;
  TUIColor rgb;
  switch (color.Get_ColorType()) {
    case TColorType::Automatic: {
      int32_t index = color.GetBiff8ColorIndex(workbook, automaticKind);
      out[1] = uint8_t(index >= 0 && index < 255 ? index : 64);
      // The colour of the automatic kind the index names, as a reader sees it.
      base = TExcelColor::FromBiff8ColorIndex(out[1]);
      break;
    }
    case TColorType::Indexed: out[1] = uint8_t(color.Get_Index() + 7); break;
    case TColorType::Theme: out[1] = uint8_t(int32_t(color.Get_Theme()) >= 0 ? color.ThemeAsByte() : 0); break;
    case TColorType::RGB: out[1] = 255; break;
  }
  double tint = color.Get_Tint();
  int32_t t = tint > 1 ? 32767 : tint < -1 ? -32767 : int32_t(ZozMath::Round(tint * 32767));
  PutWord(&out[2], uint16_t(int16_t(t)));
  rgb = base.ToColor(workbook);
  out[4] = rgb.Get_R();
  out[5] = rgb.Get_G();
  out[6] = rgb.Get_B();
  out[7] = written == TColorType::Automatic ? 0 : 255;
}

TExcelColor TDXFRecord::ColorFromXPProp(std::span<const uint8_t> value) {
  if (value.size() < size_t(ColorValueSize)) throw ERangeError(u"Range check error");
  return TExcelColor::FromBiff8(value, 0, 2, 4, 1, true, value[0] >> 1);
}

TBytes TDXFRecord::GetName(const UString& text, int32_t maxChars) {
  size_t n = std::min(text.size(), size_t(std::max(maxChars, 0)));
  TBytes b(2 * n);
  for (size_t i = 0; i < n; ++i) PutWord(&b[2 * i], uint16_t(text[i]));
  return b;
}

TBytes TDXFRecord::GetGradient(const IExcelGradient& gradient) {
  TBytes b(GradientValueSize, 0);
  if (auto* linear = dynamic_cast<const TExcelLinearGradient*>(&gradient)) {
    PutDouble(b, 4, linear->Get_RotationAngle());
  } else if (auto* rect = dynamic_cast<const TExcelRectangularGradient*>(&gradient)) {
    b[0] = 1;
    PutDouble(b, 12, rect->Get_Left());
    PutDouble(b, 20, rect->Get_Right());
    PutDouble(b, 28, rect->Get_Top());
    PutDouble(b, 36, rect->Get_Bottom());
  } else {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  return b;
}

TBytes TDXFRecord::GetGradientStop(const TStyleWorkbook* workbook, const TGradientStop& stop, int32_t place) {
  TBytes b(GradientStopValueSize, 0);
  PutWord(b.data(), uint16_t(place));
  PutDouble(b, 2, stop.Get_Position());
  GetXPPropColor(workbook, stop.Get_Color(), TAutomaticColor::DefaultBackground, std::span<uint8_t, 8>(&b[10], 8));
  return b;
}

int32_t TDXFRecord::SaveProps(TPropWriter& w) const {
  // Fill.
  if (Fill.Pattern == TZozPatternStyle::Gradient) {
    // A gradient fill without a gradient (an unknown kind in the file it came
    // from) has nothing to write.
    IExcelGradientRef gradient = Fill.Get_Gradient();
    if (HasAnyFill() && gradient) {
      w.Raw(PropGradient, GetGradient(*gradient));
      const TGradientStops& stops = gradient->Get_Stops();
      for (size_t i = 0; i < stops.size(); ++i)
        w.Raw(PropGradientStop, GetGradientStop(w.Workbook, stops[i], int32_t(i)));
    }
  } else {
    if (ApplyFill.FPattern) w.Byte(PropFillPattern, GetXPPropFillPattern(Fill.Pattern));
    if (ApplyFill.FFgColor) w.Color(PropFgColor, Fill.FgColor, TAutomaticColor::DefaultForeground);
    if (ApplyFill.FBgColor) w.Color(PropBgColor, Fill.BgColor, TAutomaticColor::DefaultBackground);
  }
  const bool font = ApplyFont.HasValue();
  if (font && ApplyFont.Color) w.Color(PropFontColor, Font.FColor, TAutomaticColor::DefaultForeground);

  // Borders.
  if (ApplyBorders.HasValue()) {
    if (ApplyBorders.Top) w.Border(PropTopBorder, Borders.Top);
    if (ApplyBorders.Bottom) w.Border(PropBottomBorder, Borders.Bottom);
    if (ApplyBorders.Left) w.Border(PropLeftBorder, Borders.Left);
    if (ApplyBorders.Right) w.Border(PropRightBorder, Borders.Right);
    if (ApplyBorders.Diagonal) w.Border(PropDiagonalBorder, Borders.Diagonal);
  }
  if (InsideBorders) {
    if (InsideBorders->HasVertical) w.Border(PropVerticalBorder, InsideBorders->Vertical);
    if (InsideBorders->HasHorizontal) w.Border(PropHorizontalBorder, InsideBorders->Horizontal);
  }

  // Alignment.
  if (ApplyAlign.HAlignment) w.Byte(PropHAlign, uint8_t(Align.HAlignment));
  if (ApplyAlign.VAlignment) w.Byte(PropVAlign, uint8_t(Align.VAlignment));
  if (ApplyAlign.Rotation) w.Byte(PropRotation, Align.Rotation);
  if (ApplyAlign.Indent) w.Word(PropIndent, Align.Indent);
  if (ApplyAlign.IReadOrder) w.Byte(PropReadOrder, Align.IReadOrder);
  if (ApplyAlign.WrapText) w.Byte(PropWrap, GetBool(Align.WrapText));
  if (ApplyAlign.HAlignment && Align.HAlignment == THZozAlignment::distributed) w.Byte(PropJustDistributed, 1);
  if (ApplyAlign.ShrinkToFit) w.Byte(PropShrink, GetBool(Align.ShrinkToFit));

  // Font.
  if (font) {
    const TZozFontStyleSet& ex = ApplyFont.StyleEx;
    if (ApplyFont.Name) w.Text(PropFontName, Font.FName, MaxFontNameLength);
    if (ex.Contains(TZozFontStyles::Bold))
      w.Word(PropFontBold, GetBold(Font.FStyle.Contains(TZozFontStyles::Bold)));
    if (ApplyFont.Underline) w.Word(PropUnderline, GetUnderline(Font.FUnderline));
    if (ApplyFont.HasStyleSubSuperscript()) w.Word(PropScript, GetScript(Font.FStyle));
    for (const StyleProp& p : BoolStyleProps)
      if (ex.Contains(p.Style)) w.Byte(p.Type, GetBool(Font.FStyle.Contains(p.Style)));
    if (ApplyFont.CharSet) w.Byte(PropCharSet, Font.FCharSet);
    if (ApplyFont.Family) w.Byte(PropFamily, Font.FFamily);
    if (ApplyFont.Size20) w.Int32(PropSize, Font.FSize20);
    if (ApplyFont.Scheme) w.Byte(PropScheme, GetScheme(Font.FScheme));
  }

  // Number format, relative indent, protection.
  if (Format) {
    w.Text(PropFormatText, Format->FormatDef(), MaxFormatLength);
    w.Word(PropFormatId, uint16_t(Format->FormatId()));
  }
  if (ApplyAlign.RelativeIndent) w.Word(PropRelativeIndent, uint16_t(Align.RelativeIndent));
  if (ApplyProtection.Locked) w.Byte(PropLocked, GetBool(Protection.Locked));
  if (ApplyProtection.Hidden) w.Byte(PropHidden, GetBool(Protection.Hidden));
  return w.Count;
}

int32_t TDXFRecord::TotalSizeNoHeaders() const {
  TBytes props;
  TPropWriter w(nullptr, props);
  SaveProps(w);
  return FixedPartSize + int32_t(props.size());
}

void TDXFRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  TBytes props;
  TPropWriter w(saveData.Palette, props);
  int32_t count = SaveProps(w);
  const size_t size = FixedPartSize + props.size();
  // One record, never continued: a body that does not fit is refused
  // rather than written with a wrong length.
  if (size > size_t(TRecordHeader::MaxDataSize)) TZozMessages::ThrowException(TZozErr::ErrInternal);
  dataStream.WriteHeader(RecordId, uint16_t(size));
  dataStream.Write16(RecordId);
  const uint8_t zeros[10] = {};
  dataStream.Write(zeros, sizeof(zeros));
  dataStream.Write16(3);
  dataStream.Write16(0);
  dataStream.Write16(uint16_t(count));
  if (!props.empty()) dataStream.Write(props.data(), props.size());
}

// ---------------------------------------------------------------------------
// Construction and reading

TDXFRecord::TDXFRecord() {
  ApplyFont = TZozApplyFont::Null();
  Align.VAlignment = TVZozAlignment::bottom;
  Protection.Locked = true;
}

TDXFRecord::TDXFRecord(int32_t, const TBytes& data) : TDXFRecord() { LoadBiff(data); }

TDXFRecord::~TDXFRecord() = default;

void TDXFRecord::LoadBiff(const TBytes& data) {
  const int32_t count = BitOps::GetWord(data, 16);
  Fill.Pattern = TZozPatternStyle::Solid;
  int32_t formatId = -1;
  UString formatText;
  TGradientStops stops;
  int64_t pos = FixedPartSize;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = BitOps::GetWord(data, int32_t(pos));
    const int32_t cb = BitOps::GetWord(data, int32_t(pos + 2));
    // The size counts the 4-byte head of the property itself.
    if (cb < 4) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    if (pos + cb > int64_t(data.size())) throw ERangeError(u"Range check error");
    LoadProp(type, std::span<const uint8_t>(data).subspan(size_t(pos + 4), size_t(cb - 4)), stops, formatText,
             formatId);
    pos += cb;
  }
  if (Fill.Pattern == TZozPatternStyle::Gradient && Fill.FGradient) Fill.FGradient->Set_Stops(std::move(stops));
  if (!formatText.empty() && formatId >= 0)
    Format = TFormatRecord::AsRead(formatText, formatId);
}

namespace {

UString ReadPropText(std::span<const uint8_t> v) {
  const int32_t n = BitOps::GetWord(v, 0);
  if (2 + 2 * size_t(n) > v.size()) throw ERangeError(u"Range check error");
  UString s(size_t(n), u'\0');
  for (int32_t i = 0; i < n; ++i) s[size_t(i)] = char16_t(BitOps::GetWord(v, 2 + 2 * i));
  return s;
}

TZozOneBorder ReadPropBorder(std::span<const uint8_t> v) {
  TZozOneBorder b;
  b.FColor = TDXFRecord::ColorFromXPProp(v);
  b.FStyle = TZozBorderStyle(BitOps::GetWord(v, ColorValueSize));
  return b;
}

}  // namespace

void TDXFRecord::LoadProp(int32_t type, std::span<const uint8_t> v, TGradientStops& stops, UString& formatText,
                          int32_t& formatId) {
  auto fontStyle = [&](TZozFontStyles style, bool on) {
    EnsureFont();
    if (on)
      Font.FStyle.Include(style);
    else
      Font.FStyle.Exclude(style);
    ApplyFont.StyleEx.Include(style);
  };
  auto border = [&](TZozOneBorder& target, bool& flag) {
    target = ReadPropBorder(v);
    flag = true;
  };
  if (type >= PropTopBorder && type <= PropHorizontalBorder) {
    EnsureAllBorders();
    if (!InsideBorders) InsideBorders = std::make_unique<TZozOutsideBorders>();
  }
  switch (type) {
    case PropFillPattern:
      Fill.Pattern = TZozPatternStyle(ValueByte(v) + 1);
      ApplyFill.FPattern = true;
      break;
    case PropFgColor:
      Fill.FgColor = ColorFromXPProp(v);
      ApplyFill.FFgColor = true;
      break;
    case PropBgColor:
      Fill.BgColor = ColorFromXPProp(v);
      ApplyFill.FBgColor = true;
      break;
    case PropGradient: {
      if (v.size() < size_t(GradientValueSize)) throw ERangeError(u"Range check error");
      IExcelGradientRef gradient;
      switch (BitOps::GetCardinal(v, 0)) {
        case 0: gradient = TExcelLinearGradient_Create(TGradientStops(), FileDouble(v, 4)); break;
        case 1:
          gradient = TExcelRectangularGradient_Create(nullptr, FileDouble(v, 28),
                                                      FileDouble(v, 12), FileDouble(v, 36),
                                                      FileDouble(v, 20));
          break;
        default: break;
      }
      Fill.FGradient = gradient;
      Fill.Pattern = TZozPatternStyle::Gradient;
      ApplyFill.FPattern = true;
      break;
    }
    case PropGradientStop:
      if (v.size() < size_t(GradientStopValueSize)) throw ERangeError(u"Range check error");
      stops.push_back(TGradientStop::Create(FileDouble(v, 2), ColorFromXPProp(v.subspan(10))));
      break;
    case PropFontColor:
      EnsureFont();
      Font.FColor = ColorFromXPProp(v);
      ApplyFont.Color = true;
      break;
    case PropTopBorder: border(Borders.Top, ApplyBorders.Top); break;
    case PropBottomBorder: border(Borders.Bottom, ApplyBorders.Bottom); break;
    case PropLeftBorder: border(Borders.Left, ApplyBorders.Left); break;
    case PropRightBorder: border(Borders.Right, ApplyBorders.Right); break;
    case PropDiagonalBorder: border(Borders.Diagonal, ApplyBorders.Diagonal); break;
    case PropVerticalBorder: border(InsideBorders->Vertical, InsideBorders->HasVertical); break;
    case PropHorizontalBorder: border(InsideBorders->Horizontal, InsideBorders->HasHorizontal); break;
    case PropHAlign:
      Align.HAlignment = THZozAlignment(ValueByte(v));
      ApplyAlign.HAlignment = true;
      break;
    case PropVAlign:
      Align.VAlignment = TVZozAlignment(ValueByte(v));
      ApplyAlign.VAlignment = true;
      break;
    case PropRotation:
      Align.Rotation = ValueByte(v);
      ApplyAlign.Rotation = true;
      break;
    case PropIndent:
      Align.Indent = ValueByte(v);
      ApplyAlign.Indent = true;
      break;
    case PropReadOrder:
      Align.IReadOrder = ValueByte(v);
      ApplyAlign.IReadOrder = true;
      break;
    case PropWrap:
      Align.WrapText = ValueBool(v);
      ApplyAlign.WrapText = true;
      break;
    case PropShrink:
      Align.ShrinkToFit = ValueBool(v);
      ApplyAlign.ShrinkToFit = true;
      break;
    case PropFontName: {
      EnsureFont();
      // An empty name names no font: stored, it would make the font null
      // again, and the next font property would drop what was read so far.
      UString name = ReadPropText(v);
      if (name.empty()) break;
      Font.FName = std::move(name);
      ApplyFont.Name = true;
      break;
    }
    case PropFontBold: fontStyle(TZozFontStyles::Bold, BitOps::GetWord(v, 0) == 700); break;
    case PropUnderline:
      EnsureFont();
      Font.FUnderline = UnderlineFromCode(BitOps::GetWord(v, 0));
      ApplyFont.Underline = true;
      break;
    case PropScript: {
      EnsureFont();
      const uint8_t script = ValueByte(v);
      Font.FStyle.Exclude(TZozFontStyles::Superscript);
      Font.FStyle.Exclude(TZozFontStyles::Subscript);
      if (script == 1) Font.FStyle.Include(TZozFontStyles::Superscript);
      if (script == 2) Font.FStyle.Include(TZozFontStyles::Subscript);
      ApplyFont.StyleEx.Include(TZozFontStyles::Superscript);
      ApplyFont.StyleEx.Include(TZozFontStyles::Subscript);
      break;
    }
    case PropItalic:
    case PropStrikeOut:
    case PropOutline:
    case PropShadow:
    case PropCondense:
    case PropExtend:
      for (const StyleProp& p : BoolStyleProps)
        if (p.Type == type) fontStyle(p.Style, ValueBool(v));
      break;
    case PropCharSet:
      EnsureFont();
      Font.FCharSet = ValueByte(v);
      ApplyFont.CharSet = true;
      break;
    case PropFamily:
      EnsureFont();
      Font.FFamily = ValueByte(v);
      ApplyFont.Family = true;
      break;
    case PropSize:
      EnsureFont();
      Font.FSize20 = BitOps::GetInt32(v, 0);
      ApplyFont.Size20 = true;
      break;
    case PropScheme: {
      EnsureFont();
      const uint8_t scheme = ValueByte(v);
      Font.FScheme = scheme == 1 ? TFontScheme::Major : scheme == 2 ? TFontScheme::Minor : TFontScheme::None;
      ApplyFont.Scheme = true;
      break;
    }
    case PropFormatText: formatText = ReadPropText(v); break;
    case PropFormatId: formatId = BitOps::GetWord(v, 0); break;
    case PropRelativeIndent:
      Align.RelativeIndent = BitOps::GetWord(v, 0);
      ApplyAlign.RelativeIndent = true;
      break;
    case PropLocked:
      Protection.Locked = ValueBool(v);
      ApplyProtection.Locked = true;
      break;
    case PropHidden:
      Protection.Hidden = ValueBool(v);
      ApplyProtection.Hidden = true;
      break;
    default: break;  // Types this model does not hold are skipped.
  }
}

void TDXFRecord::EnsureFont() {
  if (!Font.IsNull()) return;
  Font = TZozFont::Create();
  ApplyFont = TZozApplyFont::Create();
}

void TDXFRecord::EnsureBorders() {
  if (!ApplyBorders.IsNull()) return;
  ApplyBorders = TZozApplyBorders::Create();
  InsideBorders = std::make_unique<TZozOutsideBorders>();
}

void TDXFRecord::EnsureAllBorders() {
  if (!Borders.IsNull()) return;
  Borders = TZozBorders::Create();
  ApplyBorders = TZozApplyBorders::Create();
  InsideBorders = std::make_unique<TZozOutsideBorders>();
}

void TDXFRecord::SetFormat(std::unique_ptr<TFormatRecord> record) { Format = std::move(record); }

void TDXFRecord::SetFill(const TZozFillPattern& fill, const TCondFmtApplyFill& applyFill) {
  Fill = fill.Clone();
  ApplyFill = applyFill;
}

// ---------------------------------------------------------------------------
// Copying

std::unique_ptr<TDXFRecord> TDXFRecord::Clone() const {
  auto c = std::make_unique<TDXFRecord>();
  if (!Font.IsNull()) c->Font = Font;
  if (ApplyFont.HasValue()) c->ApplyFont = ApplyFont;
  if (Format) {
    std::unique_ptr<TBaseRecord> copy = Format->DoCopyTo(nullptr);
    c->Format.reset(static_cast<TFormatRecord*>(copy.release()));
  }
  c->Fill = Fill.Clone();
  c->ApplyFill = ApplyFill;
  c->Align = Align;
  c->ApplyAlign = ApplyAlign;
  if (!Borders.IsNull()) c->Borders = Borders.Clone();
  if (ApplyBorders.HasValue()) c->ApplyBorders = ApplyBorders;
  if (InsideBorders) c->InsideBorders = InsideBorders->Clone();
  c->Protection = Protection;
  c->ApplyProtection = ApplyProtection;
  c->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  c->EntriesRead = EntriesRead;
  return c;
}

std::unique_ptr<TBaseRecord> TDXFRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  std::unique_ptr<TDXFRecord> c = Clone();
  if (sheetInfo && sheetInfo->DiffWorkbook()) c->EntriesRead = {};
  return c;
}

void TDXFRecord::KeepEntryRead(TColorSlot slot, const TExcelColor& indexed, const TExcelColor& full) {
  TEntryRead& entry = EntriesRead[size_t(slot)];
  if (indexed.Get_ColorType() != TColorType::Indexed) {
    entry = {};
    return;
  }
  entry.Color = full;
  entry.Biff8Index = indexed.Get_InternalIndex() + 7;
}

const TExcelColor& TDXFRecord::ColorIn(TColorSlot slot) const {
  switch (slot) {
    case TColorSlot::Font: return Font.FColor;
    case TColorSlot::FillFg: return Fill.FgColor;
    case TColorSlot::FillBg: return Fill.BgColor;
    case TColorSlot::Left: return Borders.Left.FColor;
    case TColorSlot::Right: return Borders.Right.FColor;
    case TColorSlot::Top: return Borders.Top.FColor;
    case TColorSlot::Bottom: break;
  }
  return Borders.Bottom.FColor;
}

int32_t TDXFRecord::EntryReadFor(TColorSlot slot, const TExcelColor& color) const {
  const TEntryRead& entry = EntriesRead[size_t(slot)];
  return entry.Biff8Index >= 0 && entry.Color == color ? entry.Biff8Index : -1;
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

bool BlankFontMask(const TZozApplyFont& m) { return m.IsNull() || m.IsEmpty(); }
bool BlankBorderMask(const TZozApplyBorders& m) { return m.IsNull() || m.IsEmpty(); }
bool EmptyInside(const TZozOutsideBorders* b) { return !b || b->IsEmpty(); }

int32_t Flagged(bool flag, int32_t hash) { return flag ? hash : HashNotFlagged; }

}  // namespace

bool TDXFRecord::FontApplyEquals(const TDXFRecord& other) const {
  const bool blank = BlankFontMask(ApplyFont), otherBlank = BlankFontMask(other.ApplyFont);
  if (blank || otherBlank) return blank == otherBlank;
  return ApplyFont == other.ApplyFont;
}

bool TDXFRecord::Font_EqualsWithApply(const TZozFont& other, const TZozApplyFont& mask) const {
  if (mask.IsNull()) return true;
  if (mask.Name && Font.FName != other.FName) return false;
  if (mask.Size20 && Font.FSize20 != other.FSize20) return false;
  if (mask.Color && !(Font.FColor == other.FColor)) return false;
  if (!mask.StyleEx.Empty() && !(Font.FStyle == other.FStyle)) return false;
  if (mask.Underline && Font.FUnderline != other.FUnderline) return false;
  if (mask.Family && Font.FFamily != other.FFamily) return false;
  if (mask.CharSet && Font.FCharSet != other.FCharSet) return false;
  if (mask.Scheme && Font.FScheme != other.FScheme) return false;
  return true;
}

int32_t TDXFRecord::Font_GetHashCodeWithApply(const TZozApplyFont& mask) const {
  // A mask that flags nothing compares nothing, as a null font does.
  if (BlankFontMask(mask)) return HashAbsent;
  return HashCoder::GetHash(Flagged(mask.Name, HashCoder::Hash(Font.FName)), Flagged(mask.Size20, Font.FSize20),
                            Flagged(mask.Color, Font.FColor.GetHashCode()),
                            Flagged(!mask.StyleEx.Empty(), Font.FStyle.ToBits()),
                            Flagged(mask.Underline, int32_t(Font.FUnderline)), Flagged(mask.Family, Font.FFamily),
                            Flagged(mask.CharSet, Font.FCharSet), Flagged(mask.Scheme, int32_t(Font.FScheme)));
}

// A font that no mask flag applies changes nothing, present or not; with
// flags set both fonts must be present, so that the comparison reads the
// same from either side.
bool TDXFRecord::FontEquals(const TDXFRecord& other) const {
  if (!FontApplyEquals(other)) return false;
  if (BlankFontMask(ApplyFont) || (Font.IsNull() && other.Font.IsNull())) return true;
  return !Font.IsNull() && !other.Font.IsNull() && Font_EqualsWithApply(other.Font, ApplyFont);
}

bool TDXFRecord::Fill_EqualsWithApply(const TZozFillPattern& other, const TCondFmtApplyFill& mask) const {
  if (mask.FPattern) {
    if (Fill.Pattern == TZozPatternStyle::None) return other.Pattern == TZozPatternStyle::None;
    if (Fill.Pattern != other.Pattern) return false;
    if (Fill.Pattern == TZozPatternStyle::Gradient)
      return GradientsEqual(Fill.Get_Gradient().get(), other.Get_Gradient().get());
  }
  if (mask.FFgColor && !(Fill.FgColor == other.FgColor)) return false;
  // A flagged background counts whatever the pattern: a rule's solid fill
  // is drawn in its background by the program and by LibreOffice, and .xls
  // rules of LibreOffice name one foreground for fills of every colour.
  if (mask.FBgColor && !(Fill.BgColor == other.BgColor)) return false;
  return true;
}

int32_t TDXFRecord::Fill_GetHashCodeWithApply(const TCondFmtApplyFill& mask) const {
  if (mask.FPattern) {
    if (Fill.Pattern == TZozPatternStyle::None) return HashCoder::GetHash(int32_t(Fill.Pattern));
    if (Fill.Pattern == TZozPatternStyle::Gradient) {
      IExcelGradientRef g = Fill.Get_Gradient();
      return HashCoder::GetHash(int32_t(Fill.Pattern), g ? g->GetHashCode() : HashAbsent);
    }
  }
  return HashCoder::GetHash(Flagged(mask.FPattern, int32_t(Fill.Pattern)),
                            Flagged(mask.FFgColor, Fill.FgColor.GetHashCode()),
                            Flagged(mask.FBgColor, Fill.BgColor.GetHashCode()));
}

bool TDXFRecord::FillEquals(const TDXFRecord& other) const {
  return ApplyFill == other.ApplyFill && Fill_EqualsWithApply(other.Fill, ApplyFill);
}

bool TDXFRecord::BordersApplyEquals(const TDXFRecord& other) const {
  const bool blank = BlankBorderMask(ApplyBorders), otherBlank = BlankBorderMask(other.ApplyBorders);
  if (blank || otherBlank) return blank == otherBlank;
  return ApplyBorders == other.ApplyBorders;
}

bool TDXFRecord::Borders_EqualsWithApply(const TZozBorders& other, const TZozApplyBorders& mask) const {
  if (mask.IsNull()) return true;
  if (mask.Left && !(Borders.Left == other.Left)) return false;
  if (mask.Top && !(Borders.Top == other.Top)) return false;
  if (mask.Right && !(Borders.Right == other.Right)) return false;
  if (mask.Bottom && !(Borders.Bottom == other.Bottom)) return false;
  if (mask.Diagonal && !(Borders.Diagonal == other.Diagonal)) return false;
  if (mask.DiagonalStyle && Borders.DiagonalStyle != other.DiagonalStyle) return false;
  return true;
}

int32_t TDXFRecord::Borders_GetHashCodeWithApply(const TZozApplyBorders& mask) const {
  if (BlankBorderMask(mask)) return HashAbsent;
  return HashCoder::GetHash(Flagged(mask.Left, Borders.Left.GetHashCode()), Flagged(mask.Top, Borders.Top.GetHashCode()),
                            Flagged(mask.Right, Borders.Right.GetHashCode()),
                            Flagged(mask.Bottom, Borders.Bottom.GetHashCode()),
                            Flagged(mask.Diagonal, Borders.Diagonal.GetHashCode()),
                            Flagged(mask.DiagonalStyle, int32_t(Borders.DiagonalStyle)));
}

bool TDXFRecord::BordersEquals(const TDXFRecord& other) const {
  if (!BordersApplyEquals(other)) return false;
  if (BlankBorderMask(ApplyBorders) || (Borders.IsNull() && other.Borders.IsNull())) return true;
  return !Borders.IsNull() && !other.Borders.IsNull() && Borders_EqualsWithApply(other.Borders, ApplyBorders);
}

bool TDXFRecord::OutsideBordersEquals(const TDXFRecord& other) const {
  if (InsideBorders) {
    if (other.InsideBorders) return InsideBorders->Equals(other.InsideBorders.get());
    return InsideBorders->IsEmpty();
  }
  return EmptyInside(other.InsideBorders.get());
}

bool TDXFRecord::Equals(const TBaseRecord* otherRecord) const {
  const auto* other = dynamic_cast<const TDXFRecord*>(otherRecord);
  if (!other) return false;
  if (!FontEquals(*other)) return false;
  if (Format || other->Format) {
    if (!Format || !other->Format || !Format->Equals(other->Format.get())) return false;
  }
  if (!FillEquals(*other)) return false;
  if (!(Align == other->Align) || !(ApplyAlign == other->ApplyAlign)) return false;
  if (!BordersEquals(*other)) return false;
  if (!(ApplyBorders == other->ApplyBorders)) return false;
  if (!OutsideBordersEquals(*other)) return false;
  if (!(Protection == other->Protection) || !(ApplyProtection == other->ApplyProtection)) return false;
  return TFutureStorage::Equals(FutureStorage.get(), other->FutureStorage.get());
}

int32_t TDXFRecord::GetHashCode() const {
  return HashCoder::GetHash(
      Font.IsNull() ? HashAbsent : Font_GetHashCodeWithApply(ApplyFont),
      BlankFontMask(ApplyFont) ? HashAbsent : ApplyFont.GetHashCode(), Format ? Format->GetHashCode() : HashAbsent,
      Fill_GetHashCodeWithApply(ApplyFill),
      HashCoder::GetHash(HashCoder::Hash(ApplyFill.FPattern), HashCoder::Hash(ApplyFill.FFgColor),
                         HashCoder::Hash(ApplyFill.FBgColor)),
      Align.GetHashCode(), ApplyAlign.GetHashCode(),
      Borders.IsNull() ? HashAbsent : Borders_GetHashCodeWithApply(ApplyBorders),
      BlankBorderMask(ApplyBorders) ? HashAbsent : ApplyBorders.GetHashCode(),
      EmptyInside(InsideBorders.get()) ? HashAbsent : InsideBorders->GetHashCode(), Protection.GetHashCode(),
      ApplyProtection.GetHashCode(), FutureStorage ? FutureStorage->GetHashCode() : HashAbsent);
}

// ---------------------------------------------------------------------------
// Applying onto a cell format

void TDXFRecord::ModifyPattern(TZozFillPattern& fill) const {
  if (ApplyFill.FPattern) {
    fill.Pattern = Fill.Pattern;
    if (Fill.Pattern == TZozPatternStyle::Gradient) {
      fill.Set_Gradient(Fill.Get_Gradient());
      return;
    }
  }
  const bool solidLike = fill.Pattern == TZozPatternStyle::Solid || fill.Pattern == TZozPatternStyle::None ||
                         (fill.Pattern == TZozPatternStyle::Gradient && !ApplyFill.FPattern);
  if (solidLike) {
    // A solid fill shows its foreground colour, which a DXF stores as its
    // background colour.
    if (ApplyFill.FBgColor) fill.FgColor = Fill.BgColor;
    if (ApplyFill.FFgColor) fill.BgColor = Fill.FgColor;
    if (ApplyFill.FBgColor || ApplyFill.FFgColor) fill.Pattern = TZozPatternStyle::Solid;
  } else {
    if (ApplyFill.FFgColor) fill.FgColor = Fill.FgColor;
    if (ApplyFill.FBgColor) fill.BgColor = Fill.BgColor;
  }
}

void TDXFRecord::ModifyBorders(TZozBorders& borders) const {
  if (ApplyBorders.Left) borders.Left = Borders.Left;
  if (ApplyBorders.Top) borders.Top = Borders.Top;
  if (ApplyBorders.Right) borders.Right = Borders.Right;
  if (ApplyBorders.Bottom) borders.Bottom = Borders.Bottom;
}

void TDXFRecord::ModifyFont(TZozFont& font) const {
  auto copyStyle = [&](TZozFontStyles s) {
    if (Font.FStyle.Contains(s))
      font.FStyle.Include(s);
    else
      font.FStyle.Exclude(s);
  };
  if (ApplyFont.Size20) font.FSize20 = Font.FSize20;
  if (ApplyFont.HasStyleBoldAndItalic()) {
    copyStyle(TZozFontStyles::Italic);
    copyStyle(TZozFontStyles::Bold);
  }
  if (ApplyFont.HasStyleStrikeout()) copyStyle(TZozFontStyles::StrikeOut);
  if (ApplyFont.HasStyleSubSuperscript()) {
    copyStyle(TZozFontStyles::Superscript);
    copyStyle(TZozFontStyles::Subscript);
  }
  if (ApplyFont.Underline) font.FUnderline = Font.FUnderline;
  if (ApplyFont.Color) font.FColor = Font.FColor;
}

// ---------------------------------------------------------------------------
// TDXFRecordList

int32_t TDXFRecordList::AddIfNotExists(std::unique_ptr<TDXFRecord>& record, bool& existed) {
  const int32_t cached = FSortedDXFCache.Find(*record);
  existed = cached >= 0;
  return existed ? cached : Add(std::move(record));
}

int32_t TDXFRecordList::CachedPosition(const TDXFRecord& record) const { return FSortedDXFCache.Find(record); }

void TDXFRecordList::OnAdd(TDXFRecord* record, int32_t index) { FSortedDXFCache.Added(record, index, Count()); }

void TDXFRecordList::OnDelete(TDXFRecord* record, int32_t index) { FSortedDXFCache.Deleting(record, index, FList); }

std::unique_ptr<TDXFRecord> TDXFRecordList::NilRecord(int32_t index) {
  CheckIndex(index);
  // The record leaves the list's keeping: the cache must not name it.
  if (const TDXFRecord* record = FList[size_t(index)].get()) FSortedDXFCache.Replace(record, index, false, FList);
  return TBaseRecordList::NilRecord(index);
}

void TDXFRecordList::ChangeItem(int32_t index, const std::function<void(TDXFRecord&)>& change) {
  TDXFRecord* record = Item(index);
  if (!record) return;
  FSortedDXFCache.Replace(record, index, false, FList);
  auto rekey = [&] {
    if (FSortedDXFCache.Find(*record) < 0) FSortedDXFCache.Set(record, index);
  };
  try {
    change(*record);
  } catch (...) {
    rekey();
    throw;
  }
  rekey();
}

void TDXFRecordList::Clear() {
  FSortedDXFCache.Clear();
  FList.clear();
}

}  // namespace dedodiv
