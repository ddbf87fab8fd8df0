#include "spreadsheet/formats/xf_record.h"

#include <algorithm>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/xf_record_list.h"

namespace dedodiv {

namespace {

TZozBorderStyle BorderStyleOf(int32_t v) { return v >= 0 && v <= 13 ? TZozBorderStyle(v) : TZozBorderStyle::None; }

TZozPatternStyle PatternOf(int32_t storedCode) {
  int32_t v = storedCode + 1;
  return v >= 1 && v <= 19 ? TZozPatternStyle(v) : TZozPatternStyle::None;
}

bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1) != 0; }

// The linked flags from the six not-linked bits 10-15 of a word.
TLinkedStyle LinkedFromBits(uint32_t w) {
  TLinkedStyle ls = TLinkedStyle::Create();
  ls.FAutomaticChoose = false;
  ls.FLinkedNumericFormat = !Bit(w, 10);
  ls.FLinkedFont = !Bit(w, 11);
  ls.FLinkedAlignment = !Bit(w, 12);
  ls.FLinkedBorder = !Bit(w, 13);
  ls.FLinkedFill = !Bit(w, 14);
  ls.FLinkedProtection = !Bit(w, 15);
  return ls;
}

TZozFillPattern FillFrom(int32_t patternCode, int32_t fgIndex, int32_t bgIndex) {
  TZozFillPattern fill = TZozFillPattern::Create();
  fill.Pattern = PatternOf(patternCode);
  fill.FgColor = TExcelColor::FromBiff8ColorIndex(fgIndex);
  fill.BgColor = TExcelColor::FromBiff8ColorIndex(bgIndex);
  return fill;
}

}  // namespace

void TXFRecord::Init(int32_t id) {
  Id = id;
  FLinkedStyle = TLinkedStyle::Create();
  FLinkedStyle.FAutomaticChoose = false;
}

TXFRecord::TXFRecord(int32_t id, const TBytes& data, TBorderList& borders, TPatternList& patterns,
                     TBiff8XFMap* xfMap) {
  Init(id);
  LoadFromBiff8(data, borders, patterns, xfMap);
}

std::unique_ptr<TXFRecord> TXFRecord::CreateBiff5(int32_t id, const TBytes& data, TBorderList& borders,
                                                  TPatternList& patterns, TBiff8XFMap* xfMap) {
  std::unique_ptr<TXFRecord> xf(new TXFRecord());
  xf->Init(id);
  xf->LoadFromBiff5(data, borders, patterns);
  TXFDat dat(data);
  xf->FIsStyle = dat.IsStyle();
  xf->FParent = (!xfMap || xf->FIsStyle) ? dat.Parent() : xfMap->GetStyleXF2007(dat.Parent());
  return xf;
}

void TXFRecord::LoadFromBiff8(const TBytes& data, TBorderList& borders, TPatternList& patterns,
                              TBiff8XFMap* xfMap) {
  TXFDat dat(data);
  // Read every field before anything enters the workbook's lists, so that a
  // short record leaves them unchanged.
  dat.Options18();
  FFontIndex = dat.Font();
  TZozBorders b = TZozBorders::Create();
  b.Left.FStyle = BorderStyleOf(dat.GetBorderStyle(10, 0));
  b.Right.FStyle = BorderStyleOf(dat.GetBorderStyle(10, 4));
  b.Top.FStyle = BorderStyleOf(dat.GetBorderStyle(11, 0));
  b.Bottom.FStyle = BorderStyleOf(dat.GetBorderStyle(11, 4));
  b.Left.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(12, 0));
  b.Right.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(12, 7));
  b.Top.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(14, 0));
  b.Bottom.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(14, 7));
  b.Diagonal.FStyle = BorderStyleOf(dat.GetBorderStyleExt(14, 21));
  b.Diagonal.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndexExt(14, 14));
  b.DiagonalStyle = TZozDiagonalBorder(dat.DiagonalStyle());
  NumberFormat = dat.Format();

  TZozFillPattern fill = FillFrom(dat.CellPattern(), dat.CellFgColorIndex(), dat.CellBgColorIndex());

  uint16_t o4 = dat.Options4(), o6 = dat.Options6(), o8 = dat.Options8();
  FSxButton = Bit(dat.Options18(), 14);
  FAlignment.HAlignment = THZozAlignment(dat.HAlign());
  FAlignment.VAlignment = TVZozAlignment(std::min(dat.VAlign(), 4));
  FProtection.Locked = Bit(o4, 0);
  FProtection.Hidden = Bit(o4, 1);
  F123Prefix = Bit(o4, 3);
  FAlignment.WrapText = Bit(o6, 3);
  FAlignment.JustLast = Bit(o6, 7);
  FAlignment.ShrinkToFit = Bit(o8, 4);
  FMergeCell = false;
  FAlignment.IReadOrder = uint8_t((o8 >> 6) & 3);
  FAlignment.Rotation = byte_fields::GetByte(data, 7);
  FAlignment.Indent = uint8_t(o8 & 0x0F);
  FIsStyle = dat.IsStyle();
  FParent = (!xfMap || FIsStyle) ? dat.Parent() : xfMap->GetStyleXF2007(dat.Parent());
  FLinkedStyle = LinkedFromBits(o8);

  FBorders = borders.Add(b);
  FFillPattern = patterns.Add(fill);
}

void TXFRecord::LoadFromBiff5(const TBytes& data, TBorderList& borders, TPatternList& patterns) {
  TXFDat dat(data);
  dat.W(14);
  FFontIndex = dat.Font();
  NumberFormat = dat.Format();
  uint16_t o4 = dat.Options4(), o6 = dat.Options6();
  FProtection.Locked = Bit(o4, 0);
  FProtection.Hidden = Bit(o4, 1);
  FAlignment.HAlignment = THZozAlignment(o6 & 7);
  FAlignment.WrapText = Bit(o6, 3);
  FAlignment.VAlignment = TVZozAlignment(std::min((o6 >> 4) & 7, 4));
  switch ((o6 >> 8) & 3) {
    case 1: FAlignment.Rotation = 255; break;
    case 2: FAlignment.Rotation = 90; break;
    case 3: FAlignment.Rotation = 180; break;
    default: FAlignment.Rotation = 0; break;
  }
  FLinkedStyle = LinkedFromBits(o6);
  TZozFillPattern fill = FillFrom(dat.CellPattern95(), dat.CellFgColorIndex95(), dat.CellBgColorIndex95());

  TZozBorders b = TZozBorders::Create();
  b.Left.FStyle = BorderStyleOf(dat.GetBorderStyle95(12, 3));
  b.Right.FStyle = BorderStyleOf(dat.GetBorderStyle95(12, 6));
  b.Top.FStyle = BorderStyleOf(dat.GetBorderStyle95(12, 0));
  b.Bottom.FStyle = BorderStyleOf(dat.GetBorderStyle95(10, 6));
  b.Left.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(14, 0));
  b.Right.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(14, 7));
  b.Top.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(13, 1));
  b.Bottom.FColor = TExcelColor::FromBiff8ColorIndex(dat.GetBorderColorIndex(11, 1));
  FBorders = borders.Add(b);
  FFillPattern = patterns.Add(fill);
}

TXFRecord::TXFRecord(int32_t fontIndex, int32_t numberFormat, int32_t fillPattern, int32_t borders, bool isStyle,
                     int32_t parent, THZozAlignment hAlign, TVZozAlignment vAlign, bool locked, bool hidden,
                     bool wrap, bool shrink, bool lotusPrefix, uint8_t rotation, uint8_t readingOrder,
                     uint8_t indent, bool sxButton, const TLinkedStyle& linkedStyle) {
  Init(0x00E0);
  FFontIndex = fontIndex;
  NumberFormat = numberFormat;
  FFillPattern = fillPattern;
  FBorders = borders;
  FIsStyle = isStyle;
  FParent = isStyle ? StyleParent : parent;
  FAlignment.HAlignment = hAlign;
  FAlignment.VAlignment = vAlign;
  FProtection.Locked = locked;
  FProtection.Hidden = hidden;
  FAlignment.WrapText = wrap;
  FAlignment.ShrinkToFit = shrink;
  F123Prefix = isStyle ? false : lotusPrefix;
  FAlignment.Rotation = rotation;
  FAlignment.IReadOrder = readingOrder;
  FAlignment.Indent = indent;
  FSxButton = sxButton;
  FLinkedStyle = linkedStyle;
  FLinkedStyle.FAutomaticChoose = false;
}

TXFRecord::TXFRecord(const TZozFormat& format, bool firstFont, TStyleStore& globals, bool createParent) {
  Init(0x00E0);
  if (firstFont) {
    FFontIndex = 0;
    auto font = std::make_unique<TFontRecord>(format.Font);
    if (globals.Fonts->Count() == 0)
      globals.Fonts->Add(std::move(font));
    else
      globals.Fonts->SetItem(0, std::move(font));
    globals.Fonts->InvalidateCache();
  } else {
    FFontIndex = globals.Fonts->AddFont(format.Font);
  }
  NumberFormat = globals.Formats->AddFormat(format.Format);
  FIsStyle = format.IsStyle;
  if (FIsStyle) {
    FParent = StyleParent;
  } else {
    int32_t parent = globals.Styles->GetStyle(format.NotNullParentStyle());
    if (parent < 0 || parent >= globals.StyleXF->Count()) {
      parent = 0;
      if (createParent) parent = AddBuiltIntStyle(format.NotNullParentStyle(), globals);
    }
    FParent = parent;
  }
  FBorders = globals.Borders->Add(format.Borders);
  FFillPattern = globals.Patterns->Add(format.FillPattern);
  FAlignment.HAlignment = format.HAlignment;
  FAlignment.VAlignment = format.VAlignment;
  FProtection.Locked = format.Locked;
  FProtection.Hidden = format.Hidden;
  FAlignment.WrapText = format.WrapText;
  FAlignment.ShrinkToFit = format.ShrinkToFit;
  F123Prefix = format.Lotus123Prefix;
  FAlignment.Rotation = format.Rotation;
  FAlignment.IReadOrder = uint8_t(format.ReadingOrder);
  FAlignment.Indent = format.Indent;
  FLinkedStyle = format.LinkedStyle;
  if (!FIsStyle && format.LinkedStyle.FAutomaticChoose && FParent >= 0 && FParent < globals.StyleXF->Count()) {
    const TXFRecord& p = *globals.StyleXF->Item(FParent);
    const TZozCellAlignment& a = FAlignment;
    const TZozCellAlignment& pa = p.FAlignment;
    FLinkedStyle.FLinkedAlignment = a.HAlignment == pa.HAlignment && a.WrapText == pa.WrapText &&
                                    a.VAlignment == pa.VAlignment && a.JustLast == pa.JustLast &&
                                    a.Rotation == pa.Rotation && a.Indent == pa.Indent &&
                                    a.ShrinkToFit == pa.ShrinkToFit && a.IReadOrder == pa.IReadOrder;
    FLinkedStyle.FLinkedBorder = globals.Borders->Item(FBorders).Equals(globals.Borders->Item(p.FBorders));
    FLinkedStyle.FLinkedFill =
        globals.Patterns->Item(FFillPattern).Equals(globals.Patterns->Item(p.FFillPattern));
    FLinkedStyle.FLinkedFont = FFontIndex == p.FFontIndex;
    FLinkedStyle.FLinkedNumericFormat = NumberFormat == p.NumberFormat;
    FLinkedStyle.FLinkedProtection = FProtection == p.FProtection;
  }
  FLinkedStyle.FAutomaticChoose = false;
}

int32_t TXFRecord::AddBuiltIntStyle(const UString& name, TStyleStore& globals) {
  int32_t level = 0;
  const int32_t id = TBuiltInStyles::GetIdAndLevel(name, level);
  if (id < 0) return 0;
  int32_t index = globals.AddStyleFormat(TBuiltInStyles::GetDefaultStyle(id, level), name);
  globals.Styles->SetStyle(name, index);
  return index;
}

TZozFormat TXFRecord::ZozFormat(const TStyleRecordList& styles, const TFontRecordList& fonts,
                                const TFormatRecordList& formats, const TBorderList& borders,
                                const TPatternList& patterns) const {
  TZozFormat f = TZozFormat::Create();
  f.Borders = borders.Item(FBorders);
  f.FillPattern = patterns.Item(FFillPattern);
  f.Font = fonts.Count() > 0 ? fonts.Item(GetActualFontIndex(fonts))->ZozFont() : TZozFont::Create();
  f.Format = formats.Format(NumberFormat);
  f.HAlignment = FAlignment.HAlignment;
  f.VAlignment = FAlignment.VAlignment;
  f.Hidden = FProtection.Hidden;
  f.Locked = FProtection.Locked;
  f.Indent = FAlignment.Indent;
  f.Rotation = FAlignment.Rotation;
  f.ShrinkToFit = FAlignment.ShrinkToFit;
  f.WrapText = FAlignment.WrapText;
  f.IsStyle = FIsStyle;
  f.LinkedStyle = FLinkedStyle;
  f.Lotus123Prefix = F123Prefix;
  f.ReadingOrder = TZozReadingOrder(std::min<int32_t>(FAlignment.IReadOrder, 2));
  f.ParentStyle = FIsStyle ? UString() : styles.GetStyleNameFromXF(FParent);
  return f;
}

TAutomaticColor TXFRecord::GetDefaultFgAutoColor(TZozPatternStyle pattern) {
  return pattern == TZozPatternStyle::Solid || pattern == TZozPatternStyle::Gradient
             ? TAutomaticColor::DefaultBackground
             : TAutomaticColor::DefaultForeground;
}

TAutomaticColor TXFRecord::GetDefaultBgAutoColor(TZozPatternStyle pattern) {
  return pattern == TZozPatternStyle::Solid || pattern == TZozPatternStyle::Gradient
             ? TAutomaticColor::DefaultForeground
             : TAutomaticColor::DefaultBackground;
}

TBytes TXFRecord::SaveToBiff8(const TSaveData& saveData, const std::vector<int32_t>* xfMap) {
  using namespace byte_fields;
  const TStyleWorkbook* wb = saveData.Palette;
  TBytes data(DataSize, 0);
  SetWord(data, 0, uint16_t(FFontIndex));
  SetWord(data, 2, uint16_t(NumberFormat));
  int32_t parent = StyleParent;
  if (!FIsStyle && xfMap) {
    if (FParent < 0 || size_t(FParent) >= xfMap->size()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    parent = (*xfMap)[size_t(FParent)];
  }
  uint32_t w4 = (FProtection.Locked ? 1 : 0) | (FProtection.Hidden ? 2 : 0) | (F123Prefix ? 8 : 0) |
                ((uint32_t(parent) << 4) & 0xFFF0);
  if (FIsStyle) w4 |= 4;
  SetWord(data, 4, uint16_t(w4));
  uint32_t w6 = uint32_t(FAlignment.HAlignment) | (FAlignment.WrapText ? 8 : 0) |
                (uint32_t(FAlignment.VAlignment) << 4) | (FAlignment.JustLast ? 0x80 : 0) |
                ((uint32_t(FAlignment.Rotation) << 8) & 0xFF00);
  SetWord(data, 6, uint16_t(w6));

  const TZozBorders& b = saveData.BorderList ? saveData.BorderList->ItemRef(FBorders)
                                              : StylesOf(saveData).Borders->ItemRef(FBorders);
  SetWord(data, 10, uint16_t(int32_t(b.Left.FStyle) | int32_t(b.Right.FStyle) << 4 | int32_t(b.Top.FStyle) << 8 |
                             int32_t(b.Bottom.FStyle) << 12));
  auto borderIndex = [&](const TZozOneBorder& one, TColorIndexCache& cache) {
    int32_t idx = one.FColor.GetBiff8ColorIndex(wb, TAutomaticColor::DefaultForeground, cache) & 0x7F;
    if (one.FStyle != TZozBorderStyle::None && idx == 0) idx = 0x40;
    return uint32_t(idx);
  };
  uint32_t left = borderIndex(b.Left, BLeft), right = borderIndex(b.Right, BRight);
  uint32_t top = borderIndex(b.Top, BTop), bottom = borderIndex(b.Bottom, BBottom);
  uint32_t diag = borderIndex(b.Diagonal, BDiag);
  SetWord(data, 12, uint16_t(left | right << 7 | uint32_t(b.DiagonalStyle) << 14));

  const TZozFillPattern& fill = StylesOf(saveData).Patterns->ItemRef(FFillPattern);
  TZozPatternStyle pattern = fill.Pattern == TZozPatternStyle::Gradient ? TZozPatternStyle::Solid : fill.Pattern;
  uint32_t hasExt = !FIsStyle && NeedsXFExt(StylesOf(saveData)) ? 1 : 0;
  uint32_t patternCode = uint32_t(std::max(int32_t(pattern) - 1, 0)) & 0x3F;
  SetCardinal(data, 14, top | bottom << 7 | diag << 14 | (uint32_t(b.Diagonal.FStyle) & 0xF) << 21 |
                            hasExt << 25 | patternCode << 26);
  TExcelColor fg = fill.FgColor, bg = fill.BgColor;
  if (fill.Pattern == TZozPatternStyle::Gradient) {
    bg = TExcelColor::Automatic();
    if (fill.FGradient && !fill.FGradient->Get_Stops().empty()) fg = fill.FGradient->Get_Stops()[0].Get_Color();
  }
  uint32_t fgIndex = uint32_t(fg.GetBiff8ColorIndex(wb, GetDefaultFgAutoColor(fill.Pattern), FgColor)) & 0x7F;
  uint32_t bgIndex = uint32_t(bg.GetBiff8ColorIndex(wb, GetDefaultBgAutoColor(fill.Pattern), BgColor)) & 0x7F;
  SetWord(data, 18, uint16_t(fgIndex | bgIndex << 7 | (FSxButton ? 1u << 14 : 0)));

  uint32_t w8 = std::min<uint32_t>(FAlignment.Indent, 15) | (FAlignment.ShrinkToFit ? 0x10 : 0) |
                (FMergeCell ? 0x20 : 0) | ((uint32_t(FAlignment.IReadOrder) << 6) & 0xC0);
  const TLinkedStyle& ls = FLinkedStyle;
  if (!ls.FLinkedNumericFormat) w8 |= 1u << 10;
  if (!ls.FLinkedFont) w8 |= 1u << 11;
  if (!ls.FLinkedAlignment) w8 |= 1u << 12;
  if (!ls.FLinkedBorder) w8 |= 1u << 13;
  if (!ls.FLinkedFill) w8 |= 1u << 14;
  if (!ls.FLinkedProtection) w8 |= 1u << 15;
  SetWord(data, 8, uint16_t(w8));
  return data;
}

void TXFRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const std::vector<int32_t>* xfMap,
                             uint32_t& crc) {
  TBytes data = SaveToBiff8(saveData, xfMap);
  dataStream.WriteHeader(uint16_t(Id), uint16_t(data.size()));
  dataStream.Write(data.data(), data.size());
  TXFCRCRecord::UpdateCRC(data, crc);
}

void TXFRecord::SaveDefaultOutline(IDataStream& dataStream, uint32_t& crc) {
  static const TBytes outline = {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
  dataStream.WriteHeader(0x00E0, uint16_t(outline.size()));
  dataStream.Write(outline.data(), outline.size());
  TXFCRCRecord::UpdateCRC(outline, crc);
}

void TXFRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

void TXFRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData& saveData) {
  if (!saveData.Styles) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TStyleStore& g = *saveData.Styles;
  const TStyleWorkbook* wb = saveData.Palette;
  pxlStream.WriteByte(0xE0);
  pxlStream.Write16(uint16_t(FFontIndex > 4 ? FFontIndex - 1 : FFontIndex));
  pxlStream.Write16(uint16_t(g.Formats->GetPxlIndex(g.Formats->Format(NumberFormat))));
  const uint8_t ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  pxlStream.Write(ff, 4);
  pxlStream.Write16(uint16_t((FProtection.Locked ? 2 : 0) | (FProtection.Hidden ? 4 : 0) | (F123Prefix ? 8 : 0)));
  const TZozBorders& b = g.Borders->ItemRef(FBorders);
  uint32_t borderFlags = (b.Top.FStyle != TZozBorderStyle::None ? 1 : 0) |
                         (b.Left.FStyle != TZozBorderStyle::None ? 2 : 0) |
                         (b.Bottom.FStyle != TZozBorderStyle::None ? 4 : 0) |
                         (b.Right.FStyle != TZozBorderStyle::None ? 8 : 0);
  pxlStream.Write16(uint16_t((uint32_t(FAlignment.HAlignment) & 7) | (FAlignment.WrapText ? 8 : 0) |
                             (((uint32_t(FAlignment.VAlignment) & 3) + 1) << 4) | borderFlags << 8));
  pxlStream.Write16(0x00FF);
  const TZozFillPattern& fill = g.Patterns->ItemRef(FFillPattern);
  if (fill.Pattern == TZozPatternStyle::None || fill.Pattern == TZozPatternStyle::Automatic)
    pxlStream.Write16(0x00FF);
  else
    pxlStream.Write16(uint16_t(fill.FgColor.GetPxlColorIndex(wb, TAutomaticColor::DefaultForeground) & 0xFF));
  for (const TZozOneBorder* one : {&b.Top, &b.Left, &b.Bottom, &b.Right})
    pxlStream.WriteByte(uint8_t(one->FColor.GetPxlColorIndex(wb, TAutomaticColor::DefaultForeground)));
  pxlStream.Write16(0);
}

bool TXFRecord::Equals(const TXFRecord& o) const {
  const TZozCellAlignment& a = FAlignment;
  const TZozCellAlignment& b = o.FAlignment;
  return FFontIndex == o.FFontIndex && NumberFormat == o.NumberFormat && a.HAlignment == b.HAlignment &&
         a.VAlignment == b.VAlignment && FProtection == o.FProtection && a.WrapText == b.WrapText &&
         a.ShrinkToFit == b.ShrinkToFit && F123Prefix == o.F123Prefix && a.Rotation == b.Rotation &&
         a.JustLast == b.JustLast && a.IReadOrder == b.IReadOrder && FMergeCell == o.FMergeCell &&
         a.Indent == b.Indent && FSxButton == o.FSxButton && FIsStyle == o.FIsStyle && FParent == o.FParent &&
         FFillPattern == o.FFillPattern && FLinkedStyle.Equals(o.FLinkedStyle) && FBorders == o.FBorders &&
         TFutureStorage::Equals(FutureStorage.get(), o.FutureStorage.get());
}

int32_t TXFRecord::GetHashCode() const {
  if (CachedHashCode != 0) return CachedHashCode;
  const TZozCellAlignment& a = FAlignment;
  CachedHashCode = HashCoder::GetHash(
      {FFontIndex, FBorders, NumberFormat, int32_t(a.HAlignment), int32_t(a.VAlignment),
       HashCoder::Hash(FProtection.Locked), HashCoder::Hash(FProtection.Hidden), HashCoder::Hash(a.WrapText),
       HashCoder::Hash(a.ShrinkToFit), HashCoder::Hash(F123Prefix), int32_t(a.Rotation), HashCoder::Hash(a.JustLast),
       int32_t(a.IReadOrder), HashCoder::Hash(FMergeCell), int32_t(a.Indent), HashCoder::Hash(FSxButton),
       FFillPattern, FLinkedStyle.GetHashCode(), HashCoder::Hash(FIsStyle), FParent});
  return CachedHashCode;
}

std::unique_ptr<TXFRecord> TXFRecord::Clone() const {
  std::unique_ptr<TXFRecord> c(new TXFRecord());
  c->Id = Id;
  c->FFontIndex = FFontIndex;
  c->FBorders = FBorders;
  c->FFillPattern = FFillPattern;
  c->NumberFormat = NumberFormat;
  c->F123Prefix = F123Prefix;
  c->FMergeCell = FMergeCell;
  c->FSxButton = FSxButton;
  c->FLinkedStyle = FLinkedStyle;
  c->FIsStyle = FIsStyle;
  c->FParent = FParent;
  c->CachedHashCode = CachedHashCode;
  c->FgColor = FgColor;
  c->BgColor = BgColor;
  c->BLeft = BLeft;
  c->BTop = BTop;
  c->BRight = BRight;
  c->BBottom = BBottom;
  c->BDiag = BDiag;
  c->FAlignment = FAlignment;
  c->FProtection = FProtection;
  // The copy owns its own kept fragments.
  c->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return c;
}

std::unique_ptr<TBaseRecord> TXFRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TXFRecord> c = Clone();
  c->Init(c->Id);
  c->CachedHashCode = 0;
  return c;
}

int32_t TXFRecord::GetActualFontIndex(const TFontRecordList& fonts) const {
  return TFontRecordList::PositionOf(FFontIndex, fonts.Count());
}

const TStyleStore& TXFRecord::StylesOf(const TSaveData& saveData) {
  if (!saveData.Styles) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return *saveData.Styles;
}

TFontRecord* TXFRecord::FontRecordOf(const TStyleStore& globals) const {
  if (globals.Fonts->Count() == 0) return nullptr;
  return globals.Fonts->Item(GetActualFontIndex(*globals.Fonts));
}

void TXFRecord::MergeWithParentStyle(const TXFRecord& parent) {
  if (FLinkedStyle.FLinkedNumericFormat) NumberFormat = parent.NumberFormat;
  if (FLinkedStyle.FLinkedFont) FFontIndex = parent.FFontIndex;
  if (FLinkedStyle.FLinkedAlignment) {
    TZozCellAlignment a = parent.FAlignment;
    a.RelativeIndent = FAlignment.RelativeIndent;
    FAlignment = a;
  }
  if (FLinkedStyle.FLinkedBorder) FBorders = parent.FBorders;
  if (FLinkedStyle.FLinkedFill) FFillPattern = parent.FFillPattern;
  if (FLinkedStyle.FLinkedProtection) FProtection = parent.FProtection;
}

void TXFRecord::MoveBordersAndPatternsToOtherFile(const TBorderList& sourceBorders, TBorderList& targetBorders,
                                                  const TPatternList& sourcePatterns, TPatternList& targetPatterns) {
  FBorders = targetBorders.Add(sourceBorders.ItemRef(FBorders));
  FFillPattern = targetPatterns.Add(sourcePatterns.ItemRef(FFillPattern));
}

bool TXFRecord::WillWrap() const {
  return FAlignment.WrapText || FAlignment.HAlignment == THZozAlignment::justify ||
         FAlignment.HAlignment == THZozAlignment::distributed ||
         FAlignment.VAlignment == TVZozAlignment::justify || FAlignment.VAlignment == TVZozAlignment::distributed;
}

bool TXFRecord::Wraps(THZozAlignment alignment) const {
  return FAlignment.HAlignment == alignment || WillWrap() || FAlignment.Rotation == 255;
}

}  // namespace dedodiv
