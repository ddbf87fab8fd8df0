#include "spreadsheet/formats/xf_ext.h"

#include <array>
#include <cmath>
#include <cstring>

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/xf_record.h"

namespace dedodiv {


namespace {

// A double of the file; NaN is read as 0, as tints are, so that a record
// always equals its own copy.
double GetDouble(const TBytes& data, int32_t pos) {
  uint64_t bits = uint64_t(byte_fields::GetCardinal(data, pos)) |
                  uint64_t(byte_fields::GetCardinal(data, int64_t(pos) + 4)) << 32;
  double v;
  std::memcpy(&v, &bits, 8);
  return std::isnan(v) ? 0.0 : v;
}

void WriteDouble(IDataStream& s, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  s.Write32(uint32_t(bits));
  s.Write32(uint32_t(bits >> 32));
}

void WriteZeros(IDataStream& s, size_t count) {
  static const std::array<uint8_t, 32> zeros{};
  while (count > 0) {
    size_t n = std::min(count, zeros.size());
    s.Write(zeros.data(), n);
    count -= n;
  }
}

uint16_t ColorKind(const TExcelColor& c) {
  switch (c.Get_ColorType()) {
    case TColorType::Automatic: return 0;
    case TColorType::Indexed: return 1;
    case TColorType::RGB: return 2;
    case TColorType::Theme: return 3;
  }
  TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Unknown"});
}

uint32_t ColorValue(const TExcelColor& c) {
  switch (c.Get_ColorType()) {
    case TColorType::Automatic: return 0;
    case TColorType::RGB: {
      uint32_t rgb = uint32_t(c.Get_RGB());
      // The bytes red, green, blue, 0xFF in this order.
      return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
    }
    case TColorType::Theme: return uint32_t(c.ThemeAsByte());
    case TColorType::Indexed: return uint32_t(c.Get_Index() + 7);
  }
  TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Unknown"});
}

}  // namespace

// ---------------------------------------------------------------------------
// XFEXT

TXFExtProp TXFExtRecord::GetProp(int32_t& pos) const {
  TXFExtProp prop;
  prop.PropType = TXFExtType(GetWord(pos));
  int32_t size = GetWord(pos + 2);
  if (size < 4) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  prop.Data = GetArray(pos + 4, size - 4);
  pos += size;
  return prop;
}

bool TXFExtRecord::PropsReadable() const {
  try {
    int32_t pos = 20;
    for (int32_t i = Count(); i > 0; --i) {
      const TXFExtProp prop = GetProp(pos);
      switch (prop.PropType) {
        case TXFExtType::CellFgColor:
        case TXFExtType::CellBgColor:
        case TXFExtType::TopBorderColor:
        case TXFExtType::BottomBorderColor:
        case TXFExtType::LeftBorderColor:
        case TXFExtType::RightBorderColor:
        case TXFExtType::DiagBorderColor:
        case TXFExtType::TextColor: (void)TExcelColor::FromBiff8(prop.Data); break;
        case TXFExtType::CellGradient: (void)TBiff8GradientConverter::FromBiff8(prop.Data, 0); break;
        case TXFExtType::FontScheme: (void)byte_fields::GetByte(prop.Data, 0); break;
        case TXFExtType::Indent: (void)byte_fields::GetWord(prop.Data, 0); break;
        default: break;
      }
    }
  } catch (const EDedoDivException&) {
    return false;
  }
  return true;
}

std::unique_ptr<TBaseRecord> TXFExtRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  return std::make_unique<TXFExtRecord>(Id, Data, chain);
}

// ---------------------------------------------------------------------------
// XFCRC

TXFCRCRecord::TXFCRCRecord(const TBytes& data) {
  XFCount = byte_fields::GetWord(data, 14);
  CRC = byte_fields::GetCardinal(data, 16);
}

uint32_t TXFCRCRecord::CRCCacheEntry(uint8_t index) {
  static const std::array<uint32_t, 256> cache = [] {
    std::array<uint32_t, 256> c{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i << 24;
      for (int bit = 0; bit < 8; ++bit) {
        bool out = (v & 0x80000000u) != 0;
        v <<= 1;
        if (out) v ^= 0xAF;
      }
      c[i] = v & 0xFFFF;
    }
    return c;
  }();
  return cache[index];
}

void TXFCRCRecord::UpdateCRC(std::span<const uint8_t> data, uint32_t& crc) {
  for (uint8_t b : data) {
    uint8_t index = uint8_t((crc >> 24) ^ b);
    crc = (crc << 8) ^ CRCCacheEntry(index);
  }
}

void TXFCRCRecord::Save(IDataStream& dataStream, int32_t xfCount, uint32_t crc) {
  dataStream.WriteHeader(RecordId, 20);
  dataStream.Write16(RecordId);
  WriteZeros(dataStream, 12);
  dataStream.Write16(uint16_t(xfCount));
  dataStream.Write32(crc);
}

std::unique_ptr<TBaseRecord> TXFCRCRecord::DoCopyTo(TSheetInfo*) const {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}
void TXFCRCRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}
int32_t TXFCRCRecord::TotalSize() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }
int32_t TXFCRCRecord::TotalSizeNoHeaders() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

// ---------------------------------------------------------------------------
// Gradients

IExcelGradientRef TBiff8GradientConverter::FromBiff8(const TBytes& data, int32_t p) {
  IExcelGradientRef result;
  switch (byte_fields::GetWord(data, p)) {
    case 0: {
      auto g = std::make_shared<TExcelLinearGradient>();
      g->Set_RotationAngle(GetDouble(data, p + 4));
      result = g;
      break;
    }
    case 1: {
      auto g = std::make_shared<TExcelRectangularGradient>();
      g->Set_Left(GetDouble(data, p + 12));
      g->Set_Right(GetDouble(data, p + 20));
      g->Set_Top(GetDouble(data, p + 28));
      g->Set_Bottom(GetDouble(data, p + 36));
      result = g;
      break;
    }
    default: return nullptr;
  }
  int32_t count = byte_fields::GetWord(data, p + 44);
  // Check the stops lie in the data before making room for them.
  if (int64_t(p) + 48 + 22 * int64_t(count) > int64_t(data.size())) throw ERangeError(u"Range check error");
  result->CreateStops(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t q = p + 48 + 22 * i;
    TGradientStop& stop = result->Get_Stops()[size_t(i)];
    stop.Set_Position(GetDouble(data, q + 6));
    stop.Set_Color(TExcelColor::FromBiff8(data, q, q + 14, q + 2, q + 2, false, -1));
  }
  return result;
}

// ---------------------------------------------------------------------------
// TXFRecord: applying and writing extensions

namespace {

void CacheTrueColor(const TExcelColor& oldColor, const TStyleStore& globals, TColorIndexCache& cache,
                    const TExcelColor& newColor) {
  if (oldColor.Get_ColorType() != TColorType::Indexed || !globals.StyleWorkbook()) return;
  const TStyleWorkbook& wb = *globals.StyleWorkbook();
  cache.LastColorStored = newColor;
  cache.PaletteVersion = wb.GetColorPaletteVersion();
  cache.LastColorInPalette = oldColor.ToColor(&wb).ToArgb();
  cache.Index = oldColor.Get_InternalIndex();
  if (newColor.Get_ColorType() == TColorType::Theme) cache.LastColorInTheme = wb.GetColorTheme(newColor.Get_Theme());
}

TExcelColor AddTrueColor(const TXFExtProp& prop, const TStyleStore& globals, TColorIndexCache& cache,
                         const TExcelColor& oldColor) {
  TExcelColor c = TExcelColor::FromBiff8(prop.Data);
  CacheTrueColor(oldColor, globals, cache, c);
  return c;
}

}  // namespace

void TXFRecord::AddExt(const TXFExtRecord& ext, TStyleStore& globals) {
  CachedHashCode = 0;
  TZozBorders borders = globals.Borders->Item(FBorders);
  TZozFillPattern fill = globals.Patterns->Item(FFillPattern);
  int32_t pos = 20;
  for (int32_t i = ext.Count(); i > 0; --i) {
    TXFExtProp prop = ext.GetProp(pos);
    switch (prop.PropType) {
      case TXFExtType::CellFgColor: fill.FgColor = AddTrueColor(prop, globals, FgColor, fill.FgColor); break;
      case TXFExtType::CellBgColor: fill.BgColor = AddTrueColor(prop, globals, BgColor, fill.BgColor); break;
      case TXFExtType::CellGradient: {
        IExcelGradientRef g = TBiff8GradientConverter::FromBiff8(prop.Data, 0);
        fill.Set_Gradient(g);
        if (g && !g->Get_Stops().empty())
          CacheTrueColor(fill.FgColor, globals, FgColor, g->Get_Stops()[0].Get_Color());
        break;
      }
      case TXFExtType::TopBorderColor:
        borders.Top.FColor = AddTrueColor(prop, globals, BTop, borders.Top.FColor);
        break;
      case TXFExtType::BottomBorderColor:
        borders.Bottom.FColor = AddTrueColor(prop, globals, BBottom, borders.Bottom.FColor);
        break;
      case TXFExtType::LeftBorderColor:
        borders.Left.FColor = AddTrueColor(prop, globals, BLeft, borders.Left.FColor);
        break;
      case TXFExtType::RightBorderColor:
        borders.Right.FColor = AddTrueColor(prop, globals, BRight, borders.Right.FColor);
        break;
      case TXFExtType::DiagBorderColor:
        borders.Diagonal.FColor = AddTrueColor(prop, globals, BDiag, borders.Diagonal.FColor);
        break;
      case TXFExtType::TextColor:
        if (TFontRecord* font = FontRecordOf(globals))
          font->SetColor(*globals.Fonts, AddTrueColor(prop, globals, font->ColorCache, font->Color()));
        break;
      case TXFExtType::FontScheme:
        if (TFontRecord* font = FontRecordOf(globals)) {
          uint8_t v = byte_fields::GetByte(prop.Data, 0);
          font->SetScheme(*globals.Fonts,
                          v == 1 ? TFontScheme::Major : (v == 2 ? TFontScheme::Minor : TFontScheme::None));
        }
        break;
      case TXFExtType::Indent: FAlignment.Indent = uint8_t(byte_fields::GetWord(prop.Data, 0) & 0xFF); break;
      default: break;
    }
  }
  FBorders = globals.Borders->AddOrReplaceBorder(FBorders, borders);
  FFillPattern = globals.Patterns->AddOrReplacePattern(FFillPattern, fill);
}

bool TXFRecord::SpecialColor(const TExcelColor& color) {
  return color.Get_ColorType() == TColorType::RGB || color.Get_ColorType() == TColorType::Theme;
}

bool TXFRecord::NeedsXFExt(const TStyleStore& globals) const {
  if (globals.XlsBiffVersion == TXlsBiffVersion::Excel2003) return false;
  const TZozFillPattern& fill = globals.Patterns->ItemRef(FFillPattern);
  if (SpecialColor(fill.FgColor) || SpecialColor(fill.BgColor) || fill.Pattern == TZozPatternStyle::Gradient)
    return true;
  const TZozBorders& b = globals.Borders->ItemRef(FBorders);
  for (const TZozOneBorder* one : {&b.Top, &b.Bottom, &b.Left, &b.Right, &b.Diagonal})
    if (SpecialColor(one->FColor)) return true;
  if (const TFontRecord* font = FontRecordOf(globals)) {
    if (SpecialColor(font->Color()) || font->Scheme() != TFontScheme::None) return true;
  }
  return FAlignment.Indent > 15;
}

int32_t TXFRecord::XFExtLen(const TStyleStore& globals) const {
  if (globals.XlsBiffVersion == TXlsBiffVersion::Excel2003) return 0;
  const TFontRecord* font = FontRecordOf(globals);
  int32_t count = 0;
  return XFExtLen(globals.Patterns->ItemRef(FFillPattern), globals.Borders->ItemRef(FBorders),
                  font ? font->Color() : TExcelColor::Automatic(), font ? font->Scheme() : TFontScheme::None,
                  FAlignment.Indent, TCondFmtApplyFill::Create(true), TZozApplyBorders::Create(true), true, true,
                  true, count);
}

void TXFRecord::SaveXFExt(int32_t position, IDataStream& dataStream, const TSaveData& saveData) const {
  const TStyleStore& globals = TXFRecord::StylesOf(saveData);
  if (globals.XlsBiffVersion == TXlsBiffVersion::Excel2003) return;
  const TFontRecord* font = FontRecordOf(globals);
  SaveXFExt(position, dataStream, globals.Patterns->ItemRef(FFillPattern), globals.Borders->ItemRef(FBorders),
            font ? font->Color() : TExcelColor::Automatic(), font ? font->Scheme() : TFontScheme::None,
            FAlignment.Indent, true, TCondFmtApplyFill::Create(true), TZozApplyBorders::Create(true), true, true,
            true);
}

int32_t TXFRecord::CalcGradientLength(const IExcelGradient* gradient) {
  return 52 + 22 * (gradient ? int32_t(gradient->Get_Stops().size()) : 0);
}

int32_t TXFRecord::XFExtLen(const TZozFillPattern& fill, const TZozBorders& borders, const TExcelColor& fontColor,
                            TFontScheme scheme, int32_t indent, const TCondFmtApplyFill& fillMask,
                            const TZozApplyBorders& borderMask, bool hasFontColor, bool hasScheme, bool hasIndent,
                            int32_t& count) {
  count = 0;
  int32_t size = 0;
  auto color = [&](bool flagged, const TExcelColor& c) {
    if (flagged && SpecialColor(c)) {
      ++count;
      size += 20;
    }
  };
  color(fillMask.FFgColor, fill.FgColor);
  color(fillMask.FBgColor, fill.BgColor);
  if (fillMask.FPattern && fill.Get_Gradient()) {
    ++count;
    size += CalcGradientLength(fill.Get_Gradient().get());
  }
  if (borderMask.HasValue()) {
    color(borderMask.Top, borders.Top.FColor);
    color(borderMask.Bottom, borders.Bottom.FColor);
    color(borderMask.Left, borders.Left.FColor);
    color(borderMask.Right, borders.Right.FColor);
    color(borderMask.Diagonal, borders.Diagonal.FColor);
  }
  color(hasFontColor, fontColor);
  if (hasScheme && scheme != TFontScheme::None) {
    ++count;
    size += 5;
  }
  if (hasIndent && indent > 15) {
    ++count;
    size += 6;
  }
  return count == 0 ? 0 : size + 20;
}

void TXFRecord::SaveXFExt(int32_t position, IDataStream& s, const TZozFillPattern& fill, const TZozBorders& borders,
                          const TExcelColor& fontColor, TFontScheme scheme, int32_t indent, bool writeHeader,
                          const TCondFmtApplyFill& fillMask, const TZozApplyBorders& borderMask, bool hasFontColor,
                          bool hasScheme, bool hasIndent) {
  int32_t count = 0;
  int32_t size = XFExtLen(fill, borders, fontColor, scheme, indent, fillMask, borderMask, hasFontColor, hasScheme,
                          hasIndent, count);
  if (count == 0) return;
  if (writeHeader) {
    s.WriteHeader(TXFExtRecord::RecordId, uint16_t(size));
    s.Write16(TXFExtRecord::RecordId);
    WriteZeros(s, 12);
  }
  s.Write16(uint16_t(position));
  s.Write16(0);
  s.Write16(uint16_t(count));
  if (fillMask.FFgColor) WriteSpecialColor(s, int32_t(TXFExtType::CellFgColor), fill.FgColor);
  if (fillMask.FBgColor) WriteSpecialColor(s, int32_t(TXFExtType::CellBgColor), fill.BgColor);
  if (fillMask.FPattern && fill.Get_Gradient()) WriteGradient(s, *fill.Get_Gradient());
  if (borderMask.HasValue()) {
    if (borderMask.Top) WriteSpecialColor(s, int32_t(TXFExtType::TopBorderColor), borders.Top.FColor);
    if (borderMask.Bottom) WriteSpecialColor(s, int32_t(TXFExtType::BottomBorderColor), borders.Bottom.FColor);
    if (borderMask.Left) WriteSpecialColor(s, int32_t(TXFExtType::LeftBorderColor), borders.Left.FColor);
    if (borderMask.Right) WriteSpecialColor(s, int32_t(TXFExtType::RightBorderColor), borders.Right.FColor);
    if (borderMask.Diagonal) WriteSpecialColor(s, int32_t(TXFExtType::DiagBorderColor), borders.Diagonal.FColor);
  }
  if (hasFontColor) WriteSpecialColor(s, int32_t(TXFExtType::TextColor), fontColor);
  if (hasScheme) WriteSpecialFont(s, scheme);
  if (hasIndent) WriteSpecialIdent(s, indent);
}

void TXFRecord::WriteNTint(IDataStream& s, double tint) {
  int32_t v;
  if (tint > 1)
    v = 0x7FFF;
  else if (tint < -1)
    v = -32767;
  else
    v = int32_t(ZozMath::Round(tint * 32767));
  s.Write16(uint16_t(int16_t(v)));
}

void TXFRecord::WriteSpecialColor(IDataStream& s, int32_t type, const TExcelColor& color) {
  if (!SpecialColor(color)) return;
  s.Write16(uint16_t(type));
  s.Write16(20);
  s.Write16(ColorKind(color));
  WriteNTint(s, color.Get_Tint());
  s.Write32(ColorValue(color));
  s.Write32(0);
  s.Write32(0);
}

void TXFRecord::WriteSpecialFont(IDataStream& s, TFontScheme scheme) {
  if (scheme == TFontScheme::None) return;
  s.Write16(uint16_t(TXFExtType::FontScheme));
  s.Write16(5);
  const uint8_t v = scheme == TFontScheme::Minor ? 2 : 1;
  s.Write(&v, 1);
}

void TXFRecord::WriteSpecialIdent(IDataStream& s, int32_t indent) {
  if (indent < 16) return;
  s.Write16(uint16_t(TXFExtType::Indent));
  s.Write16(6);
  s.Write16(uint16_t(std::min(indent, 250)));
}

void TXFRecord::WriteGradient(IDataStream& s, const IExcelGradient& gradient) {
  s.Write16(uint16_t(TXFExtType::CellGradient));
  s.Write16(uint16_t(CalcGradientLength(&gradient)));
  if (auto* linear = dynamic_cast<const TExcelLinearGradient*>(&gradient)) {
    s.Write32(0);
    WriteDouble(s, linear->Get_RotationAngle());
    WriteZeros(s, 32);
  } else if (auto* rect = dynamic_cast<const TExcelRectangularGradient*>(&gradient)) {
    s.Write32(1);
    WriteZeros(s, 8);
    WriteDouble(s, rect->Get_Left());
    WriteDouble(s, rect->Get_Right());
    WriteDouble(s, rect->Get_Top());
    WriteDouble(s, rect->Get_Bottom());
  } else {
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  const TGradientStops& stops = gradient.Get_Stops();
  s.Write32(uint32_t(stops.size()));
  for (const TGradientStop& stop : stops) {
    s.Write16(ColorKind(stop.Get_Color()));
    s.Write32(ColorValue(stop.Get_Color()));
    WriteDouble(s, stop.Get_Position());
    WriteDouble(s, stop.Get_Color().Get_Tint());
  }
}

}  // namespace dedodiv
