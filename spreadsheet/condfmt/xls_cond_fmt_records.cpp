// The CF, CFEX, CF12, CONDFMT and CONDFMT12 records: reading into internal
// rules and differential formats, and building their bodies from them.
//
// Decisions a reader needs:
// - A differential format is written with every block it applies, the
//   alignment and protection blocks included, so that nothing a file's rule
//   set is dropped on the way back.
// - Ranks, priorities and data-bar lengths are clamped to what their fields
//   hold, never cut to their low bits.
// - A threshold without tokens is written with the number 0, because the
//   reader expects a number after a zero formula length.

#include "spreadsheet/condfmt/xls_cond_fmt_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/records/token_manipulator.h"

namespace dedodiv {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

namespace {

uint8_t B(const TBytes& d, int64_t p) { return byte_fields::GetByte(d, p); }
uint16_t W(const TBytes& d, int64_t p) { return byte_fields::GetWord(d, p); }
uint32_t C(const TBytes& d, int64_t p) { return byte_fields::GetCardinal(d, p); }

double ReadDouble(const TBytes& d, int64_t p) {
  uint64_t bits = uint64_t(C(d, p)) | (uint64_t(C(d, p + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return std::isfinite(v) ? v : 0.0;
}

uint16_t Clamp16(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF)); }
uint8_t Clamp8(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 0xFF)); }

TConditionType ConditionTypeOf(uint8_t cp) {
  return cp <= 8 ? TConditionType(cp) : TConditionType::NoComparison;
}

bool IsRangeKind(K kind) { return kind == K::ColorScale || kind == K::DataBar || kind == K::IconSet; }

std::unique_ptr<TParsedTokenList> ParseFormula(const TCondFmtReadLists& lists, const TBytes& data, int32_t pos,
                                               int32_t length, bool relative) {
  bool hasSubtotal = false, hasAggregate = false;
  return Biff8FormulaConverter().ParseRPN(lists.Names, -1, -1, std::span<const uint8_t>(data), pos, length, relative,
                                          hasSubtotal, hasAggregate, false, lists.FunctionCache);
}

struct TFormulaBytes {
  TBytes Bytes;
  int32_t TokenLength = 0;
  bool Present = false;
};

TFormulaBytes FormulaBytes(const TNameRecordList* names, const TParsedTokenList* tokens) {
  TFormulaBytes r;
  if (tokens == nullptr) return r;
  r.Bytes = Biff8FormulaConverter().GetTokenData(names, *tokens, TFormulaType::CondFmt, r.TokenLength);
  r.Present = true;
  return r;
}

// A BIFF8 string with a 16-bit character count at pos.
UString ReadString16(const TBytes& d, int32_t pos) {
  const int32_t count = W(d, pos);
  const bool wide = (B(d, pos + 2) & 1) != 0;
  const int32_t start = pos + 3;
  if (int64_t(start) + int64_t(count) * (wide ? 2 : 1) > int64_t(d.size())) throw ERangeError(u"Range check error");
  UString s;
  s.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i)
    s.push_back(wide ? char16_t(W(d, start + 2 * i)) : char16_t(B(d, start + i)));
  return s;
}

bool AllLatin1(const UString& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

int32_t String16Size(const UString& s) { return 3 + int32_t(s.size()) * (AllLatin1(s) ? 1 : 2); }

void WriteString16(TCfBytes& w, const UString& s) {
  const bool narrow = AllLatin1(s);
  w.U16(Clamp16(int64_t(s.size())));
  w.U8(narrow ? 0 : 1);
  for (char16_t c : s) narrow ? w.U8(uint8_t(c)) : w.U16(uint16_t(c));
}

TZozUnderline UnderlineFromUls(uint8_t uls) {
  switch (uls) {
    case 1: return TZozUnderline::Single;
    case 2: return TZozUnderline::Double;
    case 0x21: return TZozUnderline::SingleAccounting;
    case 0x22: return TZozUnderline::DoubleAccounting;
    default: return TZozUnderline::None;
  }
}

uint8_t UlsOf(TZozUnderline u) {
  switch (u) {
    case TZozUnderline::Single: return 1;
    case TZozUnderline::Double: return 2;
    case TZozUnderline::SingleAccounting: return 0x21;
    case TZozUnderline::DoubleAccounting: return 0x22;
    default: return 0;
  }
}

TZozBorderStyle BorderStyleOf(int32_t v) { return v <= 13 ? TZozBorderStyle(v) : TZozBorderStyle::None; }

// --- DXFN blocks ---

void LoadNumericFormatBlock(TFormatRecordList* formatList, const TBytes& d, TDXFRecord& dxf, int32_t& pos,
                            uint32_t flags, uint16_t flags2) {
  const bool ninch = (flags & 0x00080000) != 0;
  if ((flags2 & 1) == 0) {
    const int32_t id = B(d, pos + 1);
    const UString text = id <= 31 ? TFormatRecordList::XlsDxfBuiltInFormats(id) : UString();
    if (!text.empty() && !ninch) dxf.SetFormat(std::make_unique<TFormatRecord>(text, id, false, UString()));
    pos += 2;
    return;
  }
  const int32_t cb = W(d, pos);
  if (cb < 5) throw ERangeError(u"Number format block too short");
  const UString text = ReadString16(d, pos + 2);
  if (!ninch) {
    int32_t id = 164;
    const TFormatRecord* known = nullptr;
    if (formatList) {
      id = formatList->AddFormatAsRead(text);
      if (id >= 0 && id < formatList->Count()) known = formatList->Item(id);
    }
    dxf.SetFormat(TFormatRecord::AsRead(known ? known->FormatDef() : text, id));
  }
  pos += cb;
}

void LoadFontBlock(const TBytes& d, TDXFRecord& dxf, int32_t& pos) {
  W(d, pos + 116);  // the whole block lies inside the record
  TZozFont font = TZozFont::Create();
  TZozApplyFont apply = TZozApplyFont::Create();
  const uint32_t height = C(d, pos + 64);
  if (height != 0xFFFFFFFF && int32_t(height) >= 0) {
    apply.Size20 = true;
    font.FSize20 = int32_t(height);
  }
  const uint32_t ts = C(d, pos + 68);
  const uint16_t bls = W(d, pos + 72);
  const uint16_t sss = W(d, pos + 74);
  const uint8_t uls = B(d, pos + 76);
  const uint32_t icv = C(d, pos + 80);
  const uint32_t tsNinch = C(d, pos + 88);
  const uint32_t sssNinch = C(d, pos + 92);
  const uint32_t ulsNinch = C(d, pos + 96);
  const uint32_t blsNinch = C(d, pos + 100);
  // The weight has a flag of its own: a writer may set the weight and leave
  // italic unset.
  if ((tsNinch & 0x02) == 0 || blsNinch == 0) {
    apply.StyleEx.Include(TZozFontStyles::Bold);
    if (bls > 600) font.FStyle.Include(TZozFontStyles::Bold);
  }
  if ((tsNinch & 0x02) == 0) {
    apply.StyleEx.Include(TZozFontStyles::Italic);
    if (ts & 0x02) font.FStyle.Include(TZozFontStyles::Italic);
  }
  if ((tsNinch & 0x80) == 0) {
    apply.StyleEx.Include(TZozFontStyles::StrikeOut);
    if (ts & 0x80) font.FStyle.Include(TZozFontStyles::StrikeOut);
  }
  if (sssNinch == 0) {
    apply.StyleEx.Include(TZozFontStyles::Superscript).Include(TZozFontStyles::Subscript);
    if (sss == 1) font.FStyle.Include(TZozFontStyles::Superscript);
    if (sss == 2) font.FStyle.Include(TZozFontStyles::Subscript);
  }
  if (ulsNinch == 0) {
    apply.Underline = true;
    font.FUnderline = UnderlineFromUls(uls);
  }
  if (icv != 0xFFFFFFFF) {
    apply.Color = true;
    font.FColor = TExcelColor::FromBiff8ColorIndex(int32_t(icv & 0x7FFFFFFF));
  }
  dxf.Font = font;
  dxf.ApplyFont = apply;
  pos += 118;
}

void LoadAlignmentBlock(const TBytes& d, TDXFRecord& dxf, int32_t& pos, uint32_t flags, uint16_t flags2) {
  const uint8_t b0 = B(d, pos), b1 = B(d, pos + 1), b2 = B(d, pos + 2);
  const int32_t iIndent = int32_t(C(d, pos + 4));
  TZozCellAlignment a = TZozCellAlignment::Create();
  TZozApplyCellAlignment m = TZozApplyCellAlignment::Create();
  if (!(flags & 0x01)) { a.HAlignment = THZozAlignment(b0 & 7); m.HAlignment = true; }
  if (!(flags & 0x04)) { a.WrapText = (b0 & 0x08) != 0; m.WrapText = true; }
  if (!(flags & 0x02)) {
    const int32_t v = (b0 >> 4) & 7;
    if (v <= 4) a.VAlignment = TVZozAlignment(v);
    m.VAlignment = true;
  }
  if (!(flags & 0x10)) { a.JustLast = (b0 & 0x80) != 0; m.JustLast = true; }
  if (!(flags & 0x08)) { a.Rotation = b1; m.Rotation = true; }
  if (!(flags & 0x40)) { a.ShrinkToFit = (b2 & 0x10) != 0; m.ShrinkToFit = true; }
  if (!(flags & 0x80000000u) && (flags2 & 0x8000)) { a.IReadOrder = uint8_t((b2 >> 6) & 3); m.IReadOrder = true; }
  if (!(flags & 0x20)) {
    m.Indent = true;
    if (iIndent == 255)
      a.Indent = uint8_t(b2 & 0x0F);
    else if (iIndent >= 0 && iIndent <= 250)
      a.Indent = uint8_t(iIndent);
  }
  dxf.Align = a;
  dxf.ApplyAlign = m;
  pos += 8;
}

void LoadBorderBlock(const TBytes& d, TDXFRecord& dxf, int32_t& pos, uint32_t flags) {
  const uint8_t b0 = B(d, pos), b1 = B(d, pos + 1);
  const uint32_t c = C(d, pos + 2);
  W(d, pos + 6);
  TZozBorders borders = TZozBorders::Create();
  TZozApplyBorders apply = TZozApplyBorders::Create();
  auto side = [](TZozOneBorder& b, int32_t style, int32_t icv) {
    b.FStyle = BorderStyleOf(style);
    b.FColor = TExcelColor::FromBiff8ColorIndex(icv);
  };
  if (!(flags & 0x0400)) { side(borders.Left, b0 & 0xF, c & 0x7F); apply.Left = true; }
  if (!(flags & 0x0800)) { side(borders.Right, b0 >> 4, (c >> 7) & 0x7F); apply.Right = true; }
  if (!(flags & 0x1000)) { side(borders.Top, b1 & 0xF, (c >> 16) & 0x7F); apply.Top = true; }
  if (!(flags & 0x2000)) { side(borders.Bottom, b1 >> 4, (c >> 23) & 0x7F); apply.Bottom = true; }
  dxf.Borders = borders;
  dxf.ApplyBorders = apply;
  pos += 8;
}

void LoadPatternBlock(const TBytes& d, TDXFRecord& dxf, int32_t& pos, uint32_t flags) {
  const int32_t fls = (B(d, pos + 1) >> 2) & 0x3F;
  const uint16_t icv = W(d, pos + 2);
  TZozFillPattern fill = TZozFillPattern::Create();
  TCondFmtApplyFill apply = TCondFmtApplyFill::Create();
  if (!(flags & 0x10000)) {
    fill.Pattern = fls + 1 <= int32_t(TZozPatternStyle::Gray8) ? TZozPatternStyle(fls + 1) : TZozPatternStyle::Solid;
    apply.FPattern = true;
  }
  if (!(flags & 0x20000)) { fill.FgColor = TExcelColor::FromBiff8ColorIndex(icv & 0x7F); apply.FFgColor = true; }
  if (!(flags & 0x40000)) { fill.BgColor = TExcelColor::FromBiff8ColorIndex((icv >> 7) & 0x7F); apply.FBgColor = true; }
  dxf.Fill = fill;
  dxf.ApplyFill = apply;
  pos += 4;
}

void LoadProtectionBlock(const TBytes& d, TDXFRecord& dxf, int32_t& pos, uint32_t flags) {
  const uint8_t b = B(d, pos);
  W(d, pos);
  dxf.Protection = TZozProtection::Create();
  dxf.ApplyProtection = TZozProtection::Create();
  if (!(flags & 0x100)) { dxf.Protection.Locked = (b & 1) != 0; dxf.ApplyProtection.Locked = true; }
  if (!(flags & 0x200)) { dxf.Protection.Hidden = (b & 2) != 0; dxf.ApplyProtection.Hidden = true; }
  pos += 2;
}

// The entry a rule's colour is written with: the one read with it while
// it is the colour read, else the nearest of the palette.
int32_t ColorIndex(const TCfBytes& w, const TStyleWorkbook* workbook, const TExcelColor& c, TAutomaticColor kind,
                   const TDXFRecord& dxf, TDXFRecord::TColorSlot slot) {
  if (w.Counting()) return 0;
  if (const int32_t read = dxf.EntryReadFor(slot, c); read >= 0) return read;
  return c.GetBiff8ColorIndex(workbook, kind);
}

}  // namespace

// --- TCfBytes ---

void TCfBytes::U8(uint8_t v) {
  if (!FCounting) FData.push_back(v);
  FPos += 1;
}
void TCfBytes::U16(uint16_t v) {
  U8(uint8_t(v));
  U8(uint8_t(v >> 8));
}
void TCfBytes::U32(uint32_t v) {
  U16(uint16_t(v));
  U16(uint16_t(v >> 16));
}
void TCfBytes::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  U32(uint32_t(bits));
  U32(uint32_t(bits >> 32));
}
void TCfBytes::Put(std::span<const uint8_t> bytes) {
  if (!FCounting) FData.insert(FData.end(), bytes.begin(), bytes.end());
  FPos += int32_t(bytes.size());
}
void TCfBytes::Zero(int32_t count) {
  if (count <= 0) return;
  if (!FCounting) FData.insert(FData.end(), size_t(count), 0);
  FPos += count;
}
void TCfBytes::SetU16At(int32_t pos, uint16_t v) {
  if (FCounting) return;
  byte_fields::SetWord(FData, pos, v);
}
void TCfBytes::SetU32At(int32_t pos, uint32_t v) {
  if (FCounting) return;
  byte_fields::SetCardinal(FData, pos, v);
}

// --- CF ---

uint8_t TCFRecord::CfType(const TBytes& data) { return B(data, 0); }
uint8_t TCFRecord::Op(const TBytes& data) { return B(data, 1); }
uint16_t TCFRecord::Cce1(const TBytes& data) { return W(data, 2); }
uint16_t TCFRecord::Cce2(const TBytes& data) { return W(data, 4); }
uint32_t TCFRecord::OptionFlags(const TBytes& data, int32_t pos) { return C(data, pos); }

void TCFRecord::ModifyDXF(TFormatRecordList* formatList, const TBytes& data, int32_t& pos, TDXFRecord& dxf) {
  const uint32_t flags = C(data, pos);
  const uint16_t flags2 = W(data, pos + 4);
  pos += 6;
  if (flags & 0x02000000) LoadNumericFormatBlock(formatList, data, dxf, pos, flags, flags2);
  if (flags & 0x04000000) LoadFontBlock(data, dxf, pos);
  if (flags & 0x08000000) LoadAlignmentBlock(data, dxf, pos, flags, flags2);
  if (flags & 0x10000000) LoadBorderBlock(data, dxf, pos, flags);
  if (flags & 0x20000000) LoadPatternBlock(data, dxf, pos, flags);
  if (flags & 0x40000000) LoadProtectionBlock(data, dxf, pos, flags);
}

std::unique_ptr<Rule> TCFRecord::GetConditionalRule(const TCondFmtReadLists& lists) const {
  const uint8_t ct = CfType(Data);
  const uint8_t cp = Op(Data);
  const int32_t cce1 = Cce1(Data);
  const int32_t cce2 = Cce2(Data);
  int32_t pos = 6;
  auto dxf = std::make_unique<TDXFRecord>();
  ModifyDXF(lists.FormatList, Data, pos, *dxf);
  auto rule = std::make_unique<Rule>(K::Expression, UString(), -1, 0, true);
  rule->FromCFRecord = true;
  if (cce1 > 0) rule->Formula1 = ParseFormula(lists, Data, pos, cce1, true);
  pos += cce1;
  if (ct == 1) {
    if (cce2 > 0) rule->Formula2 = ParseFormula(lists, Data, pos, cce2, true);
    rule->ConditionType = ConditionTypeOf(cp);
    rule->Kind = K::CellIs;
  }
  rule->DxfId = lists.DXFList->Add(std::move(dxf));
  return rule;
}

const TDXFRecord* TCFRecord::RuleDxf(const TDXFRecordList* list, int32_t dxfId) {
  if (list == nullptr || dxfId < 0 || dxfId >= list->Count()) return nullptr;
  return list->Item(dxfId);
}

bool TCFRecord::IncludesFont(const TDXFRecord* dxf) {
  return dxf && dxf->ApplyFont.HasValue() && !dxf->ApplyFont.IsEmpty();
}
bool TCFRecord::IncludesBorder(const TDXFRecord* dxf) {
  return dxf && dxf->ApplyBorders.HasValue() && !dxf->ApplyBorders.IsEmpty();
}
bool TCFRecord::IncludesPattern(const TDXFRecord* dxf) { return dxf && dxf->HasAnyFill(); }
bool TCFRecord::IncludesAlignment(const TDXFRecord* dxf) {
  return dxf && !(dxf->ApplyAlign == TZozApplyCellAlignment::Create());
}
bool TCFRecord::IncludesProtection(const TDXFRecord* dxf) {
  return dxf && (dxf->ApplyProtection.Locked || dxf->ApplyProtection.Hidden);
}

bool TCFRecord::IsBuiltInFormatID(const TDXFRecord& dxf) {
  if (!dxf.Format) return false;
  const int32_t id = dxf.Format->FormatId();
  if (id < 0 || id > 31) return false;
  const UString builtIn = TFormatRecordList::XlsDxfBuiltInFormats(id);
  return !builtIn.empty() && builtIn == dxf.Format->FormatDef();
}

uint32_t TCFRecord::GetOptionFlags(const TDXFRecord* dxf, bool includeNumberFormatBlock) {
  if (dxf == nullptr) return 0x803F3FFF;
  uint32_t f = 0x000003FF;
  const TZozApplyBorders& ab = dxf->ApplyBorders;
  if (!ab.HasValue() || !ab.Left) f |= 0x400;
  if (!ab.HasValue() || !ab.Right) f |= 0x800;
  if (!ab.HasValue() || !ab.Top) f |= 0x1000;
  if (!ab.HasValue() || !ab.Bottom) f |= 0x2000;
  f |= 0xC000;
  if (!dxf->ApplyFill.FPattern) f |= 0x10000;
  if (!dxf->ApplyFill.FFgColor) f |= 0x20000;
  if (!dxf->ApplyFill.FBgColor) f |= 0x40000;
  f |= 0x80300000u;
  f |= includeNumberFormatBlock && dxf->Format ? 0x02000000 : 0x00080000;
  if (IncludesFont(dxf)) f |= 0x04000000;
  if (IncludesBorder(dxf)) f |= 0x10000000;
  if (IncludesPattern(dxf)) f |= 0x20000000;
  return f;
}

void TCFRecord::SaveBiff8Format(TCfBytes& w, const TStyleWorkbook* workbook, const TDXFRecord* dxf,
                                bool includeNumberFormatBlock, bool includeFontBlock, bool includeBorderBlock,
                                bool includePatternBlock) {
  uint32_t flags = GetOptionFlags(dxf, includeNumberFormatBlock);
  const bool numberBlock = includeNumberFormatBlock && dxf && dxf->Format;
  const bool userFormat = numberBlock && !IsBuiltInFormatID(*dxf);
  const bool alignBlock = IncludesAlignment(dxf);
  const bool protBlock = IncludesProtection(dxf);
  if (alignBlock) {
    const TZozApplyCellAlignment& m = dxf->ApplyAlign;
    flags |= 0x08000000;
    if (m.HAlignment) flags &= ~0x01u;
    if (m.VAlignment) flags &= ~0x02u;
    if (m.WrapText) flags &= ~0x04u;
    if (m.Rotation) flags &= ~0x08u;
    if (m.JustLast) flags &= ~0x10u;
    if (m.Indent) flags &= ~0x20u;
    if (m.ShrinkToFit) flags &= ~0x40u;
    if (m.IReadOrder) flags &= ~0x80000000u;
  }
  if (protBlock) {
    flags |= 0x40000000;
    if (dxf->ApplyProtection.Locked) flags &= ~0x100u;
    if (dxf->ApplyProtection.Hidden) flags &= ~0x200u;
  }
  w.U32(flags);
  w.U16(uint16_t(0x8000 | (userFormat ? 1 : 0)));
  if (numberBlock) {
    if (!userFormat) {
      w.U8(0);
      w.U8(uint8_t(dxf->Format->FormatId()));
    } else {
      const UString& text = dxf->Format->FormatDef();
      w.U16(Clamp16(int64_t(String16Size(text)) + 2));
      WriteString16(w, text);
    }
  }
  if (includeFontBlock && dxf) {
    const TZozFont& font = dxf->Font;
    const TZozApplyFont& af = dxf->ApplyFont;
    const bool boldItalic = af.HasStyleBoldAndItalic();
    const bool strike = af.HasStyleStrikeout();
    const bool script = af.HasStyleSubSuperscript();
    w.Zero(64);
    w.U32(af.Size20 ? uint32_t(font.FSize20) : 0xFFFFFFFF);
    uint8_t ts = 0;
    if (boldItalic && font.FStyle.Contains(TZozFontStyles::Italic)) ts |= 0x02;
    if (strike && font.FStyle.Contains(TZozFontStyles::StrikeOut)) ts |= 0x80;
    w.U32(ts);
    w.U16(boldItalic && font.FStyle.Contains(TZozFontStyles::Bold) ? 700 : 400);
    uint16_t sss = 0;
    if (script) {
      if (font.FStyle.Contains(TZozFontStyles::Superscript)) sss = 1;
      if (font.FStyle.Contains(TZozFontStyles::Subscript)) sss = 2;
    }
    w.U16(sss);
    w.U8(af.Underline ? UlsOf(font.FUnderline) : 0);
    w.Zero(3);
    const TDXFRecord::TColorSlot fontSlot = TDXFRecord::TColorSlot::Font;
    w.U32(af.Color ? uint32_t(ColorIndex(w, workbook, font.FColor, TAutomaticColor::Font, *dxf, fontSlot))
                   : 0xFFFFFFFF);
    w.U32(0);
    w.U32(uint32_t(0x18 | (boldItalic ? 0 : 0x02) | (strike ? 0 : 0x80)));
    w.U32(script ? 0 : 1);
    w.U32(af.Underline ? 0 : 1);
    w.U32(boldItalic ? 0 : 1);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U16(1);
  }
  if (alignBlock) {
    const TZozCellAlignment& a = dxf->Align;
    const TZozApplyCellAlignment& m = dxf->ApplyAlign;
    uint8_t b0 = 0, b2 = 0;
    if (m.HAlignment) b0 |= uint8_t(int32_t(a.HAlignment) & 7);
    if (m.WrapText && a.WrapText) b0 |= 0x08;
    if (m.VAlignment) b0 |= uint8_t((int32_t(a.VAlignment) & 7) << 4);
    if (m.JustLast && a.JustLast) b0 |= 0x80;
    if (m.Indent) b2 |= uint8_t(std::min<int32_t>(a.Indent, 15));
    if (m.ShrinkToFit && a.ShrinkToFit) b2 |= 0x10;
    if (m.IReadOrder) b2 |= uint8_t((a.IReadOrder & 3) << 6);
    w.U8(b0);
    w.U8(m.Rotation ? a.Rotation : 0);
    w.U8(b2);
    w.U8(0);
    w.U32(m.Indent ? uint32_t(std::min<int32_t>(a.Indent, 250)) : 0);
  }
  if (includeBorderBlock && dxf) {
    const TZozBorders& b = dxf->Borders;
    const TZozApplyBorders& m = dxf->ApplyBorders;
    auto style = [](bool on, const TZozOneBorder& one) { return on ? uint8_t(int32_t(one.FStyle) & 0xF) : uint8_t(0); };
    using S = TDXFRecord::TColorSlot;
    auto index = [&](bool on, const TZozOneBorder& one, S slot) {
      return on ? uint16_t(ColorIndex(w, workbook, one.FColor, TAutomaticColor::DefaultForeground, *dxf, slot) & 0x7F)
                : uint16_t(0);
    };
    w.U8(uint8_t(style(m.Left, b.Left) | (style(m.Right, b.Right) << 4)));
    w.U8(uint8_t(style(m.Top, b.Top) | (style(m.Bottom, b.Bottom) << 4)));
    w.U16(uint16_t(index(m.Left, b.Left, S::Left) | (index(m.Right, b.Right, S::Right) << 7)));
    w.U16(uint16_t(index(m.Top, b.Top, S::Top) | (index(m.Bottom, b.Bottom, S::Bottom) << 7)));
    w.U16(0);
  }
  if (includePatternBlock && dxf) {
    TZozPatternStyle pattern = dxf->Fill.Pattern;
    TExcelColor fg = dxf->Fill.FgColor;
    TExcelColor bg = dxf->Fill.BgColor;
    if (pattern == TZozPatternStyle::Gradient) {
      pattern = TZozPatternStyle::Solid;
      bg = TExcelColor::Automatic();
      if (IExcelGradientRef g = dxf->Fill.Get_Gradient(); g && !g->Get_Stops().empty())
        fg = g->Get_Stops().front().Get_Color();
    }
    const int32_t p = std::clamp(int32_t(pattern), 1, int32_t(TZozPatternStyle::Gray8));
    w.U8(0);
    w.U8(dxf->ApplyFill.FPattern ? uint8_t(((p - 1) << 2) & 0xFC) : uint8_t(0));
    uint16_t icv = 0;
    using S = TDXFRecord::TColorSlot;
    if (dxf->ApplyFill.FFgColor)
      icv |= uint16_t(ColorIndex(w, workbook, fg, TAutomaticColor::DefaultForeground, *dxf, S::FillFg) & 0x7F);
    if (dxf->ApplyFill.FBgColor)
      icv |= uint16_t((ColorIndex(w, workbook, bg, TAutomaticColor::DefaultBackground, *dxf, S::FillBg) & 0x7F) << 7);
    w.U16(icv);
  }
  if (protBlock) {
    uint8_t b = 0;
    if (dxf->ApplyProtection.Locked && dxf->Protection.Locked) b |= 1;
    if (dxf->ApplyProtection.Hidden && dxf->Protection.Hidden) b |= 2;
    w.U8(b);
    w.U8(0);
  }
}

TBytes TCFRecord::ToBiff8(const TCondFmtWriteLists& lists, const Rule& rule, const TRangeValuesList& ranges,
                          bool onlyCalcLen, int32_t& size) {
  TFormulaBytes f1, f2;
  uint8_t ct = 2, cp = 0;
  if (rule.Kind == K::CellIs) {
    f1 = FormulaBytes(lists.Names, rule.Formula1.get());
    f2 = FormulaBytes(lists.Names, rule.Formula2.get());
    ct = 1;
    cp = uint8_t(rule.ConditionType);
  } else if (ranges.Count() > 0) {
    TFunctionCache localCache;
    TFunctionCache& cache = lists.FunctionCache ? *lists.FunctionCache : localCache;
    TStandardFormula standard = GetStandardFormula(rule, cache, ranges);
    f1 = FormulaBytes(lists.Names, standard.Tokens);
  }
  const TDXFRecord* dxf = RuleDxf(lists.DXFList, rule.DxfId);
  TCfBytes w(onlyCalcLen);
  w.U8(ct);
  w.U8(cp);
  w.U16(uint16_t(f1.TokenLength));
  w.U16(uint16_t(f2.TokenLength));
  SaveBiff8Format(w, lists.Workbook, dxf, false, IncludesFont(dxf), IncludesBorder(dxf), IncludesPattern(dxf));
  w.Put(f1.Bytes);
  w.Put(f2.Bytes);
  size = w.Pos();
  return w.Take();
}

// --- CFEX ---

int32_t TCFExRecord::NID() const { return W(Data, 16); }
bool TCFExRecord::IsCF12() const { return C(Data, 12) != 0; }
int32_t TCFExRecord::CFPos() const { return IsCF12() ? -1 : W(Data, 18); }

void TCFExRecord::UpdateDXF(Rule& rule, TDXFRecordList& dxfList, TFormatRecordList* formatList) const {
  rule.ConditionType = ConditionTypeOf(B(Data, 20));
  const uint8_t tmpl = B(Data, 21);
  rule.Priority = W(Data, 22);
  rule.StopIfTrue = (B(Data, 24) & 0x02) != 0;
  int32_t pos = 26;
  if (B(Data, 25) == 1) ReadDXF(formatList, Data, rule, pos, dxfList);
  if (B(Data, pos) == 16) ReadTemplateParams(Data, rule, tmpl, pos + 1);
}

void TCFExRecord::ReadDXF(TFormatRecordList* formatList, const TBytes& data, Rule& rule, int32_t& pos,
                          TDXFRecordList& dxfList) {
  const int32_t size = W(data, pos);
  pos += 4;
  if (size == 0) {
    W(data, pos);
    pos += 2;
    return;
  }
  const int32_t finalPos = pos + size;
  if (finalPos > int32_t(data.size())) throw ERangeError(u"Range check error");
  // The rule's format is already in the list: it changes through the list,
  // which keeps its value cache in step.
  if (rule.DxfId >= 0 && rule.DxfId < dxfList.Count())
    dxfList.ChangeItem(rule.DxfId, [&](TDXFRecord& dxf) {
      TCFRecord::ModifyDXF(formatList, data, pos, dxf);
      if (pos < finalPos) ReadXFExtNoFRT(data, pos, finalPos, dxf);
    });
  pos = finalPos;
}

void TCFExRecord::ReadXFExtNoFRT(const TBytes& data, int32_t& pos, int32_t end, TDXFRecord& dxf) {
  pos += 6;
  const int32_t count = W(data, pos);
  pos += 2;
  for (int32_t i = 0; i < count && pos < end; ++i) {
    const int32_t start = pos;
    const TXFExtType type = TXFExtType(W(data, pos));
    const int32_t cb = W(data, pos + 2);
    if (cb < 4 || start + cb > int32_t(data.size())) throw ERangeError(u"Range check error");
    const int32_t at = pos + 4;
    auto color = [&]() {
      if (cb < 12) throw ERangeError(u"Range check error");
      return TExcelColor::FromBiff8(std::span<const uint8_t>(data).subspan(size_t(at), size_t(cb - 4)));
    };
    using S = TDXFRecord::TColorSlot;
    // The full colour replaces the entry the rule record named, which is
    // remembered with it.
    const auto full = [&](TExcelColor& target, S slot) {
      const TExcelColor read = color();
      dxf.KeepEntryRead(slot, target, read);
      target = read;
    };
    switch (type) {
      case TXFExtType::CellFgColor: full(dxf.Fill.FgColor, S::FillFg); break;
      case TXFExtType::CellBgColor: full(dxf.Fill.BgColor, S::FillBg); break;
      case TXFExtType::CellGradient: {
        const TBytes part(data.begin() + at, data.begin() + start + cb);
        if (IExcelGradientRef g = TBiff8GradientConverter::FromBiff8(part, 0)) dxf.Fill.Set_Gradient(g);
        break;
      }
      case TXFExtType::TopBorderColor: if (dxf.Borders.HasValue()) full(dxf.Borders.Top.FColor, S::Top); break;
      case TXFExtType::BottomBorderColor:
        if (dxf.Borders.HasValue()) full(dxf.Borders.Bottom.FColor, S::Bottom);
        break;
      case TXFExtType::LeftBorderColor: if (dxf.Borders.HasValue()) full(dxf.Borders.Left.FColor, S::Left); break;
      case TXFExtType::RightBorderColor: if (dxf.Borders.HasValue()) full(dxf.Borders.Right.FColor, S::Right); break;
      case TXFExtType::DiagBorderColor: if (dxf.Borders.HasValue()) dxf.Borders.Diagonal.FColor = color(); break;
      case TXFExtType::TextColor: if (dxf.Font.HasValue()) full(dxf.Font.FColor, S::Font); break;
      case TXFExtType::FontScheme:
        if (dxf.Font.HasValue()) {
          const uint8_t v = B(data, at);
          dxf.Font.FScheme = v == 1 ? TFontScheme::Major : v == 2 ? TFontScheme::Minor : TFontScheme::None;
        }
        break;
      case TXFExtType::Indent: {
        const int32_t v = W(data, at);
        if (v <= 250) dxf.Align.Indent = uint8_t(v);
        break;
      }
      default: break;
    }
    pos = start + cb;
  }
}

void TCFExRecord::ClearFormulas(Rule& rule) {
  rule.Formula1.reset();
  rule.Formula2.reset();
}

void TCFExRecord::ReadTemplateParams(const TBytes& data, Rule& rule, uint16_t templateKind, int32_t pos) {
  using T = TCondFmtTemplate;
  auto period = [&](TTimePeriod p) {
    rule.Kind = K::TimePeriod;
    rule.TimePeriod = p;
    ClearFormulas(rule);
  };
  auto average = [&](bool below, bool include) {
    rule.Kind = K::AboveAverage;
    rule.IsBelowAverage = below;
    rule.IncludeAverage = include;
    rule.StdDev = W(data, pos);
  };
  auto simple = [&](K kind) {
    rule.Kind = kind;
    ClearFormulas(rule);
  };
  switch (T(templateKind)) {
    // A kind that owns a definition only takes it when the rule has one.
    case T::ColorScale: if (rule.ColorScaleFormat) rule.Kind = K::ColorScale; break;
    case T::DataBar: if (rule.DataBarFormat) rule.Kind = K::DataBar; break;
    case T::IconSet: if (rule.IconSetFormat) rule.Kind = K::IconSet; break;
    case T::Filter: {
      const uint8_t f = B(data, pos);
      rule.Kind = K::TopN;
      rule.IsBottom = (f & 1) == 0;
      rule.IsPercent = (f & 2) != 0;
      rule.Rank = W(data, pos + 1);
      break;
    }
    case T::UniqueValues: simple(K::UniqueValues); break;
    case T::ContainsText: CalcTextTemplate(data, rule, pos); break;
    case T::ContainsBlanks: simple(K::ContainsBlanks); break;
    case T::ContainsNoBlanks: simple(K::NotContainsBlanks); break;
    case T::ContainsErrors: simple(K::ContainsErrors); break;
    case T::ContainsNoErrors: simple(K::NotContainsErrors); break;
    case T::Today: period(TTimePeriod::Today); break;
    case T::Tomorrow: period(TTimePeriod::Tomorrow); break;
    case T::Yesterday: period(TTimePeriod::Yesterday); break;
    case T::Last7Days: period(TTimePeriod::Last7Days); break;
    case T::LastMonth: period(TTimePeriod::LastMonth); break;
    case T::NextMonth: period(TTimePeriod::NextMonth); break;
    case T::ThisWeek: period(TTimePeriod::ThisWeek); break;
    case T::NextWeek: period(TTimePeriod::NextWeek); break;
    case T::LastWeek: period(TTimePeriod::LastWeek); break;
    case T::ThisMonth: period(TTimePeriod::ThisMonth); break;
    case T::AboveAverage: average(false, false); break;
    case T::BelowAverage: average(true, false); break;
    case T::AboveOrEqualToAverage: average(false, true); break;
    case T::BelowOrEqualToAverage: average(true, true); break;
    case T::DuplicateValues: rule.Kind = K::DuplicateValues; break;
    default: break;
  }
}

namespace {

enum class Tk { Str, Ref, Fn, Eq };
struct TTokenPattern {
  Tk Kind;
  int32_t Function = -1;
};

bool Matches(TBaseParsedToken* token, const TTokenPattern& p) {
  switch (p.Kind) {
    case Tk::Str: return token->Get_GetId() == 0x17;
    case Tk::Ref: return token->AsRefToken() != nullptr;
    case Tk::Eq: return token->Get_GetId() == 0x0B;
    case Tk::Fn: {
      auto* fn = dynamic_cast<TBaseFunctionToken*>(token);
      return fn && fn->GetFunctionData() && fn->GetFunctionData()->Get_Index() == p.Function;
    }
  }
  return false;
}

}  // namespace

bool TCFExRecord::CalcTextTemplate(const TBytes& data, Rule& rule, int32_t pos) {
  if (!rule.Formula1) return false;
  constexpr int32_t SEARCH = 82, ISERROR = 3, NOT = 38, LEN = 32, LEFT = 115, RIGHT = 116;
  const uint8_t ctp = B(data, pos);
  std::vector<TTokenPattern> pattern;
  K kind;
  int32_t textIndex;
  switch (ctp) {
    case 0:
      pattern = {{Tk::Str}, {Tk::Ref}, {Tk::Fn, SEARCH}, {Tk::Fn, ISERROR}, {Tk::Fn, NOT}};
      kind = K::ContainsText;
      textIndex = 0;
      break;
    case 1:
      pattern = {{Tk::Str}, {Tk::Ref}, {Tk::Fn, SEARCH}, {Tk::Fn, ISERROR}};
      kind = K::NotContainsText;
      textIndex = 0;
      break;
    case 2:
    case 3:
      pattern = {{Tk::Ref}, {Tk::Str}, {Tk::Fn, LEN}, {Tk::Fn, ctp == 2 ? LEFT : RIGHT}, {Tk::Str}, {Tk::Eq}};
      kind = ctp == 2 ? K::BeginsWith : K::EndsWith;
      textIndex = 1;
      break;
    default: return false;
  }
  TParsedTokenList& f = *rule.Formula1;
  if (f.Count() != int32_t(pattern.size())) return false;
  for (int32_t i = 0; i < f.Count(); ++i)
    if (!Matches(f.GetToken(i), pattern[size_t(i)])) return false;
  std::vector<TBaseParsedToken*> one{f.GetToken(textIndex)->Clone()};
  rule.Kind = kind;
  rule.Formula1 = std::make_unique<TParsedTokenList>(std::move(one));
  return true;
}

TCondFmtTemplate TCFExRecord::CalcTemplateForPeriod(TTimePeriod period) {
  using T = TCondFmtTemplate;
  switch (period) {
    case TTimePeriod::Yesterday: return T::Yesterday;
    case TTimePeriod::Tomorrow: return T::Tomorrow;
    case TTimePeriod::Last7Days: return T::Last7Days;
    case TTimePeriod::ThisMonth: return T::ThisMonth;
    case TTimePeriod::LastMonth: return T::LastMonth;
    case TTimePeriod::NextMonth: return T::NextMonth;
    case TTimePeriod::ThisWeek: return T::ThisWeek;
    case TTimePeriod::LastWeek: return T::LastWeek;
    case TTimePeriod::NextWeek: return T::NextWeek;
    default: return T::Today;
  }
}

TCondFmtTemplate TCFExRecord::CalcTemplate(const Rule& rule) {
  using T = TCondFmtTemplate;
  switch (rule.Kind) {
    case K::CellIs: return T::CellValue;
    case K::Expression: return T::Formula;
    case K::ColorScale: return T::ColorScale;
    case K::DataBar: return T::DataBar;
    case K::IconSet: return T::IconSet;
    case K::TopN: return T::Filter;
    case K::UniqueValues: return T::UniqueValues;
    case K::DuplicateValues: return T::DuplicateValues;
    case K::ContainsText:
    case K::NotContainsText:
    case K::BeginsWith:
    case K::EndsWith:
      return rule.Formula1 && rule.Formula1->Count() == 1 && rule.Formula1->GetToken(0)->Get_GetId() == 0x17
                 ? T::ContainsText
                 : T::Formula;
    case K::ContainsBlanks: return T::ContainsBlanks;
    case K::NotContainsBlanks: return T::ContainsNoBlanks;
    case K::ContainsErrors: return T::ContainsErrors;
    case K::NotContainsErrors: return T::ContainsNoErrors;
    case K::TimePeriod: return CalcTemplateForPeriod(rule.TimePeriod);
    case K::AboveAverage:
      if (rule.IsBelowAverage) return rule.IncludeAverage ? T::BelowOrEqualToAverage : T::BelowAverage;
      return rule.IncludeAverage ? T::AboveOrEqualToAverage : T::AboveAverage;
  }
  return T::CellValue;
}

void TCFExRecord::WriteTemplateParams(TCfBytes& w, const Rule& rule, TCondFmtTemplate tmpl) {
  const int32_t start = w.Pos();
  switch (rule.Kind) {
    case K::TopN:
      w.U8(uint8_t((rule.IsBottom ? 0 : 1) | (rule.IsPercent ? 2 : 0)));
      w.U16(Clamp16(rule.Rank));
      break;
    case K::ContainsText:
    case K::NotContainsText:
    case K::BeginsWith:
    case K::EndsWith:
      if (tmpl == TCondFmtTemplate::ContainsText)
        w.U8(uint8_t(int32_t(rule.Kind) - int32_t(K::ContainsText)));
      break;
    case K::TimePeriod: {
      static constexpr uint8_t DateOp[] = {0, 1, 6, 2, 9, 5, 8, 3, 4, 7};
      const int32_t p = int32_t(rule.TimePeriod);
      w.U8(p >= 0 && p < 10 ? DateOp[p] : 0);
      break;
    }
    case K::AboveAverage: w.U16(Clamp16(rule.StdDev)); break;
    default: break;
  }
  w.Zero(16 - (w.Pos() - start));
}

TBytes TCFExRecord::XFExtBytes(const TDXFRecord& dxf) {
  const bool hasFontColor = dxf.ApplyFont.HasValue() && dxf.ApplyFont.Color;
  const bool hasScheme = dxf.ApplyFont.HasValue() && dxf.ApplyFont.Scheme;
  const TExcelColor fontColor = dxf.Font.IsNull() ? TExcelColor::Automatic() : dxf.Font.FColor;
  const TFontScheme scheme = dxf.Font.IsNull() ? TFontScheme::None : dxf.Font.FScheme;
  MemOle2 stream;
  TXFRecord::SaveXFExt(0xFFFF, stream, dxf.Fill, dxf.Borders, fontColor, scheme, dxf.Align.Indent, false,
                       dxf.ApplyFill, dxf.ApplyBorders, hasFontColor, hasScheme, dxf.ApplyAlign.Indent);
  TBytes bytes = stream.GetBytes();
  if (bytes.empty()) return bytes;
  bytes.insert(bytes.begin(), 2, 0);
  return bytes;
}

void TCFExRecord::WriteDXFN(TCfBytes& w, const TStyleWorkbook* workbook, const TDXFRecord* dxf,
                            bool includeNumberFormatBlock) {
  const bool number = includeNumberFormatBlock && dxf && dxf->Format;
  const bool font = TCFRecord::IncludesFont(dxf), border = TCFRecord::IncludesBorder(dxf),
             pattern = TCFRecord::IncludesPattern(dxf);
  const bool blocks = number || font || border || pattern || TCFRecord::IncludesAlignment(dxf) ||
                      TCFRecord::IncludesProtection(dxf);
  const TBytes ext = dxf ? XFExtBytes(*dxf) : TBytes();
  if (!blocks && ext.empty()) {
    w.Zero(6);
    return;
  }
  const int32_t start = w.Pos();
  w.U32(0);
  TCFRecord::SaveBiff8Format(w, workbook, dxf, includeNumberFormatBlock, font, border, pattern);
  w.Put(ext);
  w.SetU32At(start, uint32_t(w.Pos() - start - 4));
}

TBytes TCFExRecord::ToBiff8(const TCondFmtWriteLists& lists, const Rule& rule, const TExcelRange& allRange,
                            bool onlyCalcLen, bool needsBiff12, int32_t nID, int32_t cfPos, int32_t& size) {
  TCfBytes w(onlyCalcLen);
  w.U16(RecordId);
  w.U16(1);
  uint8_t ref[8];
  allRange.CopyData(true, ref);
  w.Put(ref);
  w.U8(needsBiff12 ? 1 : 0);
  w.Zero(3);
  w.U16(Clamp16(nID));
  if (!needsBiff12) {
    const TDXFRecord* dxf = TCFRecord::RuleDxf(lists.DXFList, rule.DxfId);
    const bool hasDxfn = TCFRecord::IncludesFont(dxf) || TCFRecord::IncludesBorder(dxf) ||
                         TCFRecord::IncludesPattern(dxf) || TCFRecord::IncludesAlignment(dxf) ||
                         TCFRecord::IncludesProtection(dxf);
    const TCondFmtTemplate tmpl = CalcTemplate(rule);
    w.U16(Clamp16(cfPos));
    w.U8(rule.Kind == K::CellIs ? uint8_t(rule.ConditionType) : 0);
    w.U8(uint8_t(tmpl));
    w.U16(Clamp16(rule.Priority));
    w.U8(uint8_t(1 | (rule.StopIfTrue && !IsRangeKind(rule.Kind) ? 2 : 0)));
    w.U8(hasDxfn ? 1 : 0);
    if (hasDxfn) WriteDXFN(w, lists.Workbook, dxf, false);
    w.U8(16);
    WriteTemplateParams(w, rule, tmpl);
  }
  size = w.Pos();
  return w.Take();
}

// --- CF12 ---

TBiff12RuleKind TCF12Record::GetBiff12RuleKind(K kind) {
  switch (kind) {
    case K::CellIs: return TBiff12RuleKind::CellIs;
    case K::ColorScale: return TBiff12RuleKind::ColorScale;
    case K::DataBar: return TBiff12RuleKind::DataBar;
    case K::TopN: return TBiff12RuleKind::Filter;
    case K::IconSet: return TBiff12RuleKind::IconSet;
    default: return TBiff12RuleKind::Formula;
  }
}

TCfvoType TCF12Record::GetCFVOType(uint8_t value) {
  switch (value) {
    case 2: return TCfvoType::Min;
    case 3: return TCfvoType::Max;
    case 4: return TCfvoType::Percent;
    case 5: return TCfvoType::Percentile;
    case 7: return TCfvoType::Formula;
    default: return TCfvoType::Num;
  }
}

uint8_t TCF12Record::GetCFVOType(TCfvoType type) {
  switch (type) {
    case TCfvoType::Min:
    case TCfvoType::AutoMin: return 2;
    case TCfvoType::Max:
    case TCfvoType::AutoMax: return 3;
    case TCfvoType::Percent: return 4;
    case TCfvoType::Percentile: return 5;
    case TCfvoType::Formula: return 7;
    default: return 1;
  }
}

TExcelColor TCF12Record::ReadCFColor(const TBytes& d, int32_t pos) {
  const int32_t type = W(d, pos);
  const uint32_t value = C(d, pos + 4);
  double tint = ReadDouble(d, pos + 8);
  tint = std::clamp(tint, -1.0, 1.0);
  switch (type) {
    case 0:
    case 1: return TExcelColor::FromBiff8ColorIndex(int32_t(value & 0xFF));
    case 2: return TExcelColor::FromArgb(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), tint);
    case 3: return TExcelColor::FromTheme(TThemeColor(std::min<uint32_t>(value, 11)), tint);
    default: return TExcelColor::Automatic();
  }
}

void TCF12Record::WriteCFColor(TCfBytes& w, const TExcelColor& c) {
  uint32_t type = 0, value = 0;
  switch (c.Get_ColorType()) {
    case TColorType::Automatic: break;
    case TColorType::RGB: {
      type = 2;
      const int64_t rgb = c.Get_RGB();
      value = uint32_t((rgb >> 16) & 0xFF) | uint32_t(rgb & 0xFF00) | (uint32_t(rgb & 0xFF) << 16) | 0xFF000000u;
      break;
    }
    case TColorType::Theme:
      type = 3;
      value = uint32_t(int32_t(c.Get_Theme()));
      break;
    case TColorType::Indexed: {
      type = 1;
      const int32_t index = c.Get_Index() + 7;
      value = index >= 8 && index <= 63 ? uint32_t(index) : 0x7F;
      break;
    }
  }
  w.U32(type);
  w.U32(value);
  w.F64(c.Get_Tint());
}

std::unique_ptr<TConditionalFormatValueObjectDXF> TCF12Record::ReadCFVO(int32_t& pos,
                                                                        const TCondFmtReadLists& lists) const {
  const TCfvoType type = GetCFVOType(B(Data, pos));
  pos += 1;
  const int32_t cce = W(Data, pos);
  pos += 2;
  std::unique_ptr<TParsedTokenList> tokens;
  if (cce > 0) {
    tokens = Biff8FormulaConverter().ParseLocalRPN(lists.Names, std::span<const uint8_t>(Data), pos, cce,
                                                   lists.References, lists.SheetIndex, lists.FunctionCache);
    pos += cce;
  } else if (type != TCfvoType::Min && type != TCfvoType::Max) {
    std::vector<TBaseParsedToken*> one{new TNumDataToken(ReadDouble(Data, pos))};
    tokens = std::make_unique<TParsedTokenList>(std::move(one));
    pos += 8;
  }
  const bool ext = tokens && TTokenManipulator::HasExternRefs(*tokens, false);
  return std::make_unique<TConditionalFormatValueObjectDXF>(true, type, std::move(tokens), ext);
}

void TCF12Record::ReadRgbCT(TBiff12RuleKind kind, Rule& rule, int32_t& pos, const TCondFmtReadLists& lists) const {
  switch (kind) {
    case TBiff12RuleKind::ColorScale: {
      const int32_t n = B(Data, pos + 3);
      pos += 6;
      auto& vc = rule.ColorScaleFormat->ValuesAndColors;
      for (int32_t i = 0; i < n; ++i) {
        vc.Values.Add(ReadCFVO(pos, lists));
        pos += 8;
      }
      for (int32_t i = 0; i < n; ++i) {
        pos += 8;
        vc.Colors.Add(ReadCFColor(Data, pos));
        pos += 16;
      }
      break;
    }
    case TBiff12RuleKind::DataBar: {
      auto& db = *rule.DataBarFormat;
      pos += 3;
      const uint8_t flags = B(Data, pos);
      db.Direction = (flags & 1) ? TDataBarDirection::RightToLeft : TDataBarDirection::Context;
      db.ShowValues = (flags & 2) == 0;
      db.MinLength = B(Data, pos + 1);
      db.MaxLength = B(Data, pos + 2);
      pos += 3;
      db.Colors.FillColor = ReadCFColor(Data, pos);
      pos += 16;
      db.Values.Add(ReadCFVO(pos, lists));
      db.Values.Add(ReadCFVO(pos, lists));
      db.IsNegativeBarBorderColorSameAsPositive = true;
      db.IsNegativeBarColorSameAsPositive = true;
      db.IsGradient = true;
      db.AxisPosition = TDataBarAxisPosition::None;
      break;
    }
    case TBiff12RuleKind::Filter: {
      const int32_t structSize = W(Data, pos);
      pos += 2;
      const uint8_t flags = B(Data, pos + 1);
      rule.IsBottom = (flags & 1) == 0;
      rule.IsPercent = (flags & 2) != 0;
      rule.Rank = W(Data, pos + 2);
      pos += structSize;
      break;
    }
    case TBiff12RuleKind::IconSet: {
      auto& is = *rule.IconSetFormat;
      const int32_t states = B(Data, pos + 3);
      pos += 4;
      const int32_t set = 1 + B(Data, pos);
      is.IconSet = set <= int32_t(TCondFmtIconSet::Set5Boxes) ? TCondFmtIconSet(set) : TCondFmtIconSet::Set3Arrows;
      pos += 1;
      const uint8_t flags = B(Data, pos);
      is.ShowValues = (flags & 1) == 0;
      is.Reverse = (flags & 4) != 0;
      pos += 1;
      for (int32_t i = 0; i < states; ++i) {
        std::unique_ptr<TConditionalFormatValueObjectDXF> v = ReadCFVO(pos, lists);
        v->GreaterThanOrEqual = B(Data, pos) == 1;
        W(Data, pos + 3);
        pos += 5;
        is.Values.Add(std::move(v));
      }
      break;
    }
    default: break;
  }
}

std::unique_ptr<Rule> TCF12Record::GetConditionalRule(const TCondFmtReadLists& lists) const {
  const TBiff12RuleKind kind = TBiff12RuleKind(B(Data, 12));
  const uint8_t ct = B(Data, 13);
  const int32_t cce1 = W(Data, 14);
  const int32_t cce2 = W(Data, 16);
  int32_t pos = 18;
  std::unique_ptr<Rule> rule;
  auto withDxf = [&](K k) {
    rule = std::make_unique<Rule>(k, UString(), lists.DXFList->Add(std::make_unique<TDXFRecord>()), 0, true);
  };
  switch (kind) {
    case TBiff12RuleKind::CellIs:
      withDxf(K::CellIs);
      rule->ConditionType = ConditionTypeOf(ct);
      break;
    case TBiff12RuleKind::Formula: withDxf(K::Expression); break;
    case TBiff12RuleKind::Filter: withDxf(K::TopN); break;
    case TBiff12RuleKind::ColorScale:
      rule = std::make_unique<Rule>(K::ColorScale, UString(), -1, 0, true);
      rule->ColorScaleFormat = std::make_unique<TConditionalFormatDefColorScaleDXF>();
      break;
    case TBiff12RuleKind::DataBar:
      rule = std::make_unique<Rule>(K::DataBar, UString(), -1, 0, true);
      rule->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
      break;
    case TBiff12RuleKind::IconSet:
      rule = std::make_unique<Rule>(K::IconSet, UString(), -1, 0, true);
      rule->IconSetFormat = std::make_unique<TConditionalFormatDefIconSetDXF>();
      break;
    default: return nullptr;
  }
  TCFExRecord::ReadDXF(lists.FormatList, Data, *rule, pos, *lists.DXFList);
  if (cce1 > 0) rule->Formula1 = ParseFormula(lists, Data, pos, cce1, true);
  pos += cce1;
  if (cce2 > 0) rule->Formula2 = ParseFormula(lists, Data, pos, cce2, true);
  pos += cce2;
  const int32_t cce3 = W(Data, pos);
  pos += 2;
  if (cce3 > 0) rule->Formula1 = ParseFormula(lists, Data, pos, cce3, true);
  pos += cce3;
  rule->StopIfTrue = (B(Data, pos) & 2) != 0;
  pos += 1;
  rule->Priority = W(Data, pos);
  pos += 2;
  const uint16_t tmpl = W(Data, pos);
  pos += 2;
  const uint8_t cbParams = B(Data, pos);
  if (cbParams == 16) TCFExRecord::ReadTemplateParams(Data, *rule, tmpl, pos + 1);
  pos += cbParams + 1;
  if (pos < int32_t(Data.size())) ReadRgbCT(kind, *rule, pos, lists);
  return rule;
}

void TCF12Record::WriteCFVO(TCfBytes& w, const TCondFmtWriteLists& lists,
                            const TConditionalFormatValueObjectDXF* cfvo) {
  const TCfvoType type = cfvo ? cfvo->VoType : TCfvoType::Num;
  w.U8(GetCFVOType(type));
  if (type == TCfvoType::Min || type == TCfvoType::Max || type == TCfvoType::AutoMin || type == TCfvoType::AutoMax) {
    w.U16(0);
    return;
  }
  const TParsedTokenList* value = cfvo ? cfvo->Value() : nullptr;
  if (value == nullptr || value->Count() == 0) {
    w.U16(0);
    w.F64(0.0);
    return;
  }
  if (value->Count() == 1) {
    TBaseParsedToken* t = value->GetToken(0);
    if (auto* i = dynamic_cast<TIntDataToken*>(t)) {
      w.U16(0);
      w.F64(i->GetData());
      return;
    }
    if (auto* n = dynamic_cast<TNumDataToken*>(t)) {
      w.U16(0);
      w.F64(n->GetData());
      return;
    }
  }
  int32_t tokenLength = 0;
  const TBytes bytes = Biff8FormulaConverter().GetLocalTokenData(lists.Names, *value, TFormulaType::CondFmt,
                                                                 lists.References, lists.SheetIndex, tokenLength);
  w.U16(uint16_t(tokenLength));
  w.Put(bytes);
}

void TCF12Record::WriteRgbCT(TCfBytes& w, const TCondFmtWriteLists& lists, const Rule& rule) {
  switch (rule.Kind) {
    case K::ColorScale: {
      if (!rule.ColorScaleFormat) return;
      const auto& vc = rule.ColorScaleFormat->ValuesAndColors;
      const int32_t n = std::min<int32_t>({vc.Values.Count(), vc.Colors.Count(), 255});
      w.Zero(3);
      w.U8(uint8_t(n));
      w.U8(uint8_t(n));
      w.U8(3);
      for (int32_t i = 0; i < n; ++i) {
        WriteCFVO(w, lists, vc.Values.Get_Item(i));
        w.F64(n > 1 ? double(i) / (n - 1) : 0.0);
      }
      for (int32_t i = 0; i < n; ++i) {
        w.F64(n > 1 ? double(i) / (n - 1) : 0.0);
        WriteCFColor(w, vc.Colors.Get_Item(i));
      }
      break;
    }
    case K::DataBar: {
      if (!rule.DataBarFormat) return;
      const auto& db = *rule.DataBarFormat;
      w.Zero(3);
      w.U8(uint8_t((db.Direction == TDataBarDirection::RightToLeft ? 1 : 0) | (db.ShowValues ? 0 : 2)));
      w.U8(Clamp8(db.MinLength));
      w.U8(Clamp8(db.MaxLength));
      WriteCFColor(w, db.Colors.FillColor);
      // The record holds exactly two thresholds: the lower and the upper end.
      WriteCFVO(w, lists, db.Values.Count() > 0 ? db.Values.Get_Item(0) : nullptr);
      WriteCFVO(w, lists, db.Values.Count() > 1 ? db.Values.Get_Item(1) : nullptr);
      break;
    }
    case K::IconSet: {
      if (!rule.IconSetFormat) return;
      const auto& is = *rule.IconSetFormat;
      const int32_t n = std::min(is.Values.Count(), 255);
      w.Zero(3);
      w.U8(uint8_t(n));
      w.U8(uint8_t(std::max(int32_t(is.IconSet) - 1, 0)));
      w.U8(uint8_t((is.ShowValues ? 0 : 1) | (is.Reverse ? 4 : 0)));
      for (int32_t i = 0; i < n; ++i) {
        const TConditionalFormatValueObjectDXF* v = is.Values.Get_Item(i);
        WriteCFVO(w, lists, v);
        w.U8(v && v->GreaterThanOrEqual ? 1 : 0);
        w.Zero(4);
      }
      break;
    }
    case K::TopN:
      w.U16(4);
      w.U8(0);
      w.U8(uint8_t((rule.IsBottom ? 0 : 1) | (rule.IsPercent ? 2 : 0)));
      w.U16(Clamp16(rule.Rank));
      break;
    default: break;
  }
}

TBytes TCF12Record::ToBiff8(const TCondFmtWriteLists& lists, const Rule& rule, const TRangeValuesList& ranges,
                            bool onlyCalcLen, int32_t& size) {
  TFormulaBytes f1, f2;
  if (rule.Kind == K::CellIs) {
    f1 = FormulaBytes(lists.Names, rule.Formula1.get());
    f2 = FormulaBytes(lists.Names, rule.Formula2.get());
  } else if (IsRangeKind(rule.Kind)) {
    // The extra condition of a colour scale, data bar or icon set is the
    // record's active formula.
    f1 = FormulaBytes(lists.Names, rule.Formula1.get());
  } else if (rule.Kind != K::TopN && ranges.Count() > 0) {
    TFunctionCache localCache;
    TFunctionCache& cache = lists.FunctionCache ? *lists.FunctionCache : localCache;
    TStandardFormula standard = TCFRecord::GetStandardFormula(rule, cache, ranges);
    f1 = FormulaBytes(lists.Names, standard.Tokens);
  }
  const TDXFRecord* dxf = TCFRecord::RuleDxf(lists.DXFList, rule.DxfId);
  const bool active = IsRangeKind(rule.Kind);
  TCfBytes w(onlyCalcLen);
  w.U16(RecordId);
  w.Zero(10);
  w.U8(uint8_t(GetBiff12RuleKind(rule.Kind)));
  w.U8(rule.Kind == K::CellIs ? uint8_t(rule.ConditionType) : 0);
  w.U16(active ? 0 : uint16_t(f1.TokenLength));
  w.U16(active ? 0 : uint16_t(f2.TokenLength));
  TCFExRecord::WriteDXFN(w, lists.Workbook, dxf, dxf && dxf->Format);
  if (active) {
    w.U16(uint16_t(f1.TokenLength));
    w.Put(f1.Bytes);
  } else {
    w.Put(f1.Bytes);
    w.Put(f2.Bytes);
    w.U16(0);
  }
  w.U8(uint8_t(1 | (rule.StopIfTrue && !active ? 2 : 0)));
  w.U16(Clamp16(rule.Priority));
  const TCondFmtTemplate tmpl = TCFExRecord::CalcTemplate(rule);
  w.U16(uint16_t(tmpl));
  w.U8(16);
  TCFExRecord::WriteTemplateParams(w, rule, tmpl);
  WriteRgbCT(w, lists, rule);
  size = w.Pos();
  return w.Take();
}

// --- CONDFMT ---

TCondFmtRecord::TCondFmtRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
    : TxBaseRecord(id, std::move(data), chain), DataStart(id == RecordId12 ? 12 : 0) {}

int32_t TCondFmtRecord::NID() const { return W(Data, DataStart + 2) >> 1; }

std::unique_ptr<TRangeValuesList> TCondFmtRecord::GetRanges() const {
  auto ranges = std::make_unique<TRangeValuesList>(513, true, true, false, true);
  ranges->LoadFromBiff8(*this, DataStart + 12);
  return ranges;
}

std::unique_ptr<TBaseRecord> TCondFmtRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  auto copy = std::make_unique<TCondFmtRecord>(Id, Data, chain);
  copy->DataStart = DataStart;
  return copy;
}

}  // namespace dedodiv
