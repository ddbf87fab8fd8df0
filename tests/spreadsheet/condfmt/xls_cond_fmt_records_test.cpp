// The records of an .xls sheet's conditional formats, byte by byte: the CF
// record and its DXFN blocks, the CF12 record with its colour scales, data
// bars, filters and icon sets, the CFEX record with its templates, and the
// formulas a CF record holds for the later rule kinds. Every writer's size
// pass is checked against its write pass.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/condfmt/xls_cond_fmt_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

// Little-endian bytes for record fixtures.
struct TLe {
  TBytes B;
  TLe& u8(uint32_t v) { B.push_back(uint8_t(v)); return *this; }
  TLe& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  TLe& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  TLe& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
  }
  TLe& zero(int n) { B.insert(B.end(), size_t(n), 0); return *this; }
  TLe& bytes(const TBytes& b) { B.insert(B.end(), b.begin(), b.end()); return *this; }
};

uint32_t U32At(const TBytes& b, size_t p) { return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (uint32_t(b[p + 3]) << 24); }
uint16_t U16At(const TBytes& b, size_t p) { return uint16_t(b[p] | (b[p + 1] << 8)); }
double F64At(const TBytes& b, size_t p) {
  uint64_t bits = uint64_t(U32At(b, p)) | (uint64_t(U32At(b, p + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

class XlsCondFmtRecords : public ::testing::Test {
 public:
  void SetUp() override {
    xls.NewFile(1);
    printGlobals = std::make_unique<TWorkbookPrintGlobals>(xls.Workbook().Globals());
    ctx.Xls = &xls;
    ctx.Sheet = 1;
    ctx.Globals = printGlobals.get();
    read = {&readDxfs, xls.Workbook().Globals().Formats.get(), nullptr, nullptr};
    write = {&dxfs, nullptr, &xls, &cache};
    ranges = TConditionalFormatDXF::NewRangeList();
    ranges->AddForced(std::make_unique<TExcelRange>(0, 0, 4, 0));  // A1:A5
  }

  // The body, checking that the size pass agrees with it.
  template <class F>
  TBytes Both(F&& build) {
    int32_t counted = -1, written = -1;
    const TBytes none = build(true, counted);
    const TBytes body = build(false, written);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(counted, written) << "size pass and write pass";
    EXPECT_EQ(int32_t(body.size()), written);
    return body;
  }
  TBytes CF(const Rule& rule) {
    return Both([&](bool only, int32_t& size) { return TCFRecord::ToBiff8(write, rule, *ranges, only, size); });
  }
  TBytes CF12(const Rule& rule) {
    return Both([&](bool only, int32_t& size) { return TCF12Record::ToBiff8(write, rule, *ranges, only, size); });
  }
  TBytes CFEx(const Rule& rule, bool needs12, int32_t pos) {
    return Both([&](bool only, int32_t& size) {
      return TCFExRecord::ToBiff8(write, rule, TExcelRange(0, 0, 4, 0), only, needs12, 3, pos, size);
    });
  }
  std::unique_ptr<Rule> ReadCF(const TBytes& body) {
    std::unique_ptr<TContinueRecord> none;
    return TCFRecord(TCFRecord::RecordId, body, none).GetConditionalRule(read);
  }
  std::unique_ptr<Rule> ReadCF12(const TBytes& body) {
    std::unique_ptr<TContinueRecord> none;
    return TCF12Record(TCF12Record::RecordId, body, none).GetConditionalRule(read);
  }
  TCFExRecord Ex(const TBytes& body) {
    std::unique_ptr<TContinueRecord> none;
    return TCFExRecord(TCFExRecord::RecordId, body, none);
  }
  int32_t AddDxf(std::unique_ptr<TDXFRecord> dxf) { return dxfs.Add(std::move(dxf)); }
  UString Text(const TParsedTokenList* tokens, int32_t row = 0, int32_t col = 0) {
    return Rule::GenericFormulaText(tokens, ctx, row, col, false);
  }
  std::unique_ptr<Rule> Parsed(K kind, const UString& f1) {
    auto r = Rule::CreateExpression(ctx, UString(), -1, 1, false, f1, UString(), 0, 0, false);
    r->Kind = kind;
    return r;
  }

  DAziZada xls;
  std::unique_ptr<TWorkbookPrintGlobals> printGlobals;
  TCondFmtContext ctx;
  TDXFRecordList dxfs, readDxfs;
  TFunctionCache cache;
  TCondFmtReadLists read;
  TCondFmtWriteLists write;
  std::unique_ptr<TRangeValuesList> ranges;
};

// ---- CF and DXFN ----

TEST_F(XlsCondFmtRecords, ARuleWithoutFormatIsTwelveBytesAndReadsBackAsAFormulaRule) {
  Rule plain(K::Expression, UString(), -1, 7, false);
  const TBytes body = CF(plain);
  EXPECT_EQ(body, (TLe().u8(2).u8(0).u16(0).u16(0).u32(0x803F3FFF).u16(0x8000).B));
  auto back = ReadCF(body);
  EXPECT_EQ(back->Kind, K::Expression);
  EXPECT_EQ(back->Formula1, nullptr);
  EXPECT_TRUE(back->StopIfTrue) << "a CF record has no stop flag: set until a CFEX says otherwise";
  EXPECT_EQ(back->Priority, 0);
  ASSERT_EQ(readDxfs.Count(), 1) << "the empty differential format is still added";
  EXPECT_EQ(back->DxfId, 0);
  EXPECT_FALSE(readDxfs.Item(0)->HasAnyFill());
}

TEST_F(XlsCondFmtRecords, CellValueRulesKeepBothFormulasOtherTypesOnlyTheFirst) {
  // ptgInt 1 and ptgInt 5.
  const TBytes f1 = {0x1E, 1, 0}, f2 = {0x1E, 5, 0};
  TLe cellIs;
  cellIs.u8(1).u8(1).u16(3).u16(3).u32(0x803F3FFF).u16(0x8000).bytes(f1).bytes(f2);
  auto between = ReadCF(cellIs.B);
  EXPECT_EQ(between->Kind, K::CellIs);
  EXPECT_EQ(between->ConditionType, TConditionType::Between);
  EXPECT_EQ(Text(between->Formula1.get()), u"=1");
  EXPECT_EQ(Text(between->Formula2.get()), u"=5");
  EXPECT_EQ(CF(*between), cellIs.B) << "written back byte for byte";

  TBytes other = cellIs.B;
  other[0] = 3;
  auto formula = ReadCF(other);
  EXPECT_EQ(formula->Kind, K::Expression);
  EXPECT_EQ(Text(formula->Formula1.get()), u"=1");
  EXPECT_EQ(formula->Formula2, nullptr);
  EXPECT_EQ(formula->ConditionType, TConditionType::NoComparison);
}

// A CF record of type 2 whose DXFN has the given flag words and blocks.
TBytes WithBlocks(uint32_t flags, uint16_t flags2, const TBytes& blocks) {
  return TLe().u8(2).u8(0).u16(0).u16(0).u32(flags).u16(flags2).bytes(blocks).B;
}

TBytes FontBlock(uint32_t height, uint32_t ts, uint16_t bls, uint32_t icv, uint32_t tsNinch, uint32_t blsNinch) {
  return TLe().zero(64).u32(height).u32(ts).u16(bls).u16(0).u8(0).zero(3).u32(icv).u32(0).u32(tsNinch).u32(1).u32(1)
      .u32(blsNinch).zero(12).u16(1).B;
}

TEST_F(XlsCondFmtRecords, FontBlocksApplyOnlyWhatTheirNinchFieldsLeaveSet) {
  struct TCase {
    uint32_t Height, Ts;
    uint16_t Bls;
    uint32_t Icv, TsNinch, BlsNinch;
    bool BoldApplied, ItalicApplied, Bold, Italic, SizeApplied, ColorApplied;
  };
  const TCase cases[] = {
      {0xFFFFFFFF, 0x02, 400, 0xFFFFFFFF, 0, 1, true, true, false, true, false, false},
      {0xFFFFFFFF, 0x00, 700, 0xFFFFFFFF, 0x02, 1, false, false, false, false, false, false},
      {240, 0x00, 700, 10, 0, 1, true, true, true, false, true, true},
      // The weight set on its own (as gnumeric writes bold): bold only.
      {0xFFFFFFFF, 0x00, 700, 0xFFFFFFFF, 0x9A, 0, true, false, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.TsNinch) + "/" + std::to_string(c.BlsNinch));
    auto rule = ReadCF(WithBlocks(0x843F3FFF, 0x8000, FontBlock(c.Height, c.Ts, c.Bls, c.Icv, c.TsNinch, c.BlsNinch)));
    const TDXFRecord& dxf = *readDxfs.Item(rule->DxfId);
    EXPECT_EQ(dxf.ApplyFont.StyleEx.Contains(TZozFontStyles::Bold), c.BoldApplied);
    EXPECT_EQ(dxf.ApplyFont.StyleEx.Contains(TZozFontStyles::Italic), c.ItalicApplied);
    EXPECT_EQ(dxf.Font.FStyle.Contains(TZozFontStyles::Bold), c.Bold);
    EXPECT_EQ(dxf.Font.FStyle.Contains(TZozFontStyles::Italic), c.Italic);
    EXPECT_EQ(dxf.ApplyFont.Size20, c.SizeApplied);
    EXPECT_EQ(dxf.ApplyFont.Color, c.ColorApplied);
    EXPECT_FALSE(dxf.ApplyFont.Underline) << "fUlsNinch 1";
    if (c.SizeApplied) {
      EXPECT_EQ(dxf.Font.FSize20, 240);
    }
    // Written back, the block reads as the same differential format (bold
    // alone goes out with italic explicitly off, as older readers need both).
    write.DXFList = &readDxfs;
    auto again = ReadCF(CF(*rule));
    const TDXFRecord& back = *readDxfs.Item(again->DxfId);
    if (c.BoldApplied == c.ItalicApplied) {
      EXPECT_TRUE(back.Equals(&dxf));
    } else {
      EXPECT_TRUE(back.ApplyFont.StyleEx.Contains(TZozFontStyles::Bold));
      EXPECT_EQ(back.Font.FStyle.Contains(TZozFontStyles::Bold), c.Bold);
    }
    write.DXFList = &dxfs;
  }
}

TEST_F(XlsCondFmtRecords, PatternAlignmentAndProtectionBlocksHonourTheirNinchBits) {
  // Pattern: flsNinch and icvBNinch set, icvFNinch clear.
  auto pattern = ReadCF(WithBlocks(0x20053FFF, 0x8000, TLe().u8(0).u8(1 << 2).u16(10 | (11 << 7)).B));
  const TDXFRecord& fill = *readDxfs.Item(pattern->DxfId);
  EXPECT_FALSE(fill.ApplyFill.FPattern);
  EXPECT_TRUE(fill.ApplyFill.FFgColor);
  EXPECT_FALSE(fill.ApplyFill.FBgColor);
  EXPECT_EQ(fill.Fill.FgColor, TExcelColor::FromBiff8ColorIndex(10));

  // Alignment with only the indent set: 255 takes cIndent, 300 marks the
  // indent applied and leaves it empty.
  for (const auto& [iIndent, expected] : {std::pair{255u, 3}, std::pair{300u, 0}}) {
    auto rule = ReadCF(WithBlocks(0x0800FFDF | 0x80000000u, 0x8000, TLe().u8(0).u8(0).u8(3).u8(0).u32(iIndent).B));
    const TDXFRecord& dxf = *readDxfs.Item(rule->DxfId);
    EXPECT_TRUE(dxf.ApplyAlign.Indent) << iIndent;
    EXPECT_EQ(dxf.Align.Indent, expected) << iIndent;
    EXPECT_FALSE(dxf.ApplyAlign.HAlignment);
  }

  // Protection: lockedNinch set, hiddenNinch clear.
  auto prot = ReadCF(WithBlocks(0x400001FF | 0x3C00, 0x8000, TLe().u16(0x0003).B));
  const TDXFRecord& p = *readDxfs.Item(prot->DxfId);
  EXPECT_FALSE(p.ApplyProtection.Locked);
  EXPECT_TRUE(p.ApplyProtection.Hidden);
  EXPECT_TRUE(p.Protection.Hidden);

  // Alignment and protection are written back, so a rule that sets them
  // keeps them through a save.
  write.DXFList = &readDxfs;
  auto again = ReadCF(CF(*prot));
  EXPECT_TRUE(readDxfs.Item(again->DxfId)->Equals(&p));
  auto indent = ReadCF(WithBlocks(0x0800FFDF | 0x80000000u, 0x8000, TLe().u8(0x21).u8(45).u8(3).u8(0).u32(255).B));
  auto indentBack = ReadCF(CF(*indent));
  EXPECT_TRUE(readDxfs.Item(indentBack->DxfId)->Equals(readDxfs.Item(indent->DxfId)));
}

TEST_F(XlsCondFmtRecords, ABottomBorderAloneGivesFlagWord903FDFFF) {
  auto dxf = std::make_unique<TDXFRecord>();
  dxf->Borders = TZozBorders::Create();
  dxf->ApplyBorders = TZozApplyBorders::Create();
  dxf->ApplyBorders.Bottom = true;
  dxf->Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Thick, TExcelColor::FromBiff8ColorIndex(10));
  Rule rule(K::Expression, UString(), AddDxf(std::move(dxf)), 1, false);
  const TBytes body = CF(rule);
  EXPECT_EQ(U32At(body, 6), 0x903FDFFFu);
  ASSERT_EQ(body.size(), 12u + 8u);
  EXPECT_EQ(body[12], 0);
  EXPECT_EQ(body[13], uint8_t(int32_t(TZozBorderStyle::Thick) << 4)) << "bottom style in bits 4-7 of byte 1";
  EXPECT_EQ(U16At(body, 16), uint16_t(10 << 7)) << "bottom colour index";
  auto back = ReadCF(body);
  const TDXFRecord& read = *readDxfs.Item(back->DxfId);
  EXPECT_TRUE(read.ApplyBorders.Bottom);
  EXPECT_FALSE(read.ApplyBorders.Top);
  EXPECT_EQ(read.Borders.Bottom.FStyle, TZozBorderStyle::Thick);
}

TEST_F(XlsCondFmtRecords, AGradientFillIsWrittenSolidWithItsFirstStop) {
  auto dxf = std::make_unique<TDXFRecord>();
  TZozFillPattern fill = TZozFillPattern::Create();
  TGradientStops stops{TGradientStop::Create(0, TExcelColor::FromBiff8ColorIndex(12)),
                       TGradientStop::Create(1, TExcelColor::FromBiff8ColorIndex(13))};
  fill.Set_Gradient(std::make_shared<TExcelLinearGradient>(stops, 90.0));
  dxf->SetFill(fill, TCondFmtApplyFill::Create(true));
  Rule rule(K::Expression, UString(), AddDxf(std::move(dxf)), 1, false);
  const TBytes body = CF(rule);
  ASSERT_EQ(body.size(), 12u + 4u);
  EXPECT_EQ(body[13] >> 2, int32_t(TZozPatternStyle::Solid) - 1);
  EXPECT_EQ(U16At(body, 14) & 0x7F, 12);
  EXPECT_EQ((U16At(body, 14) >> 7) & 0x7F, AutomaticColorBiff8Index(TAutomaticColor::DefaultBackground) & 0x7F)
      << "automatic background";
}

TEST_F(XlsCondFmtRecords, NumberFormatsGoAsBuiltInIdsOrAsText) {
  const UString builtIn = TFormatRecordList::XlsDxfBuiltInFormats(10);
  ASSERT_FALSE(builtIn.empty());
  for (const auto& [text, id] : {std::pair{builtIn, 10}, std::pair{UString(u"0.000\u20ac"), 164}}) {
    auto dxf = std::make_unique<TDXFRecord>();
    dxf->SetFormat(std::make_unique<TFormatRecord>(text, id, false, UString()));
    const TDXFRecord* raw = dxf.get();
    TCfBytes w(false);
    TCFRecord::SaveBiff8Format(w, &xls, raw, true, false, false, false);
    const TBytes bytes = w.Take();
    EXPECT_EQ(bytes[4] & 1, id == 10 ? 0 : 1) << "fIfmtUser";
    EXPECT_EQ((U32At(bytes, 0) >> 25) & 1, 1u);
    TDXFRecord back;
    int32_t pos = 0;
    TCFRecord::ModifyDXF(xls.Workbook().Globals().Formats.get(), bytes, pos, back);
    EXPECT_EQ(pos, int32_t(bytes.size()));
    ASSERT_TRUE(back.Format);
    EXPECT_EQ(back.Format->FormatDef(), text);
  }
}

TEST_F(XlsCondFmtRecords, ShortRecordsRaiseTheRangeError) {
  EXPECT_THROW(ReadCF(TLe().u8(2).u8(0).u16(0).B), EDedoDivException);
  EXPECT_THROW(ReadCF(WithBlocks(0x843F3FFF, 0x8000, TLe().zero(100).B)), EDedoDivException) << "cut font block";
  EXPECT_THROW(ReadCF(TLe().u8(2).u8(0).u16(9).u16(0).u32(0x803F3FFF).u16(0x8000).u8(0x1E).B), EDedoDivException)
      << "formula past the end";
}

// ---- CF12 ----

TEST_F(XlsCondFmtRecords, AThreeColourScaleHasItsThresholdsThenItsColours) {
  auto def = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  auto& vc = def->ValuesAndColors;
  vc.Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Min, nullptr, false));
  std::vector<TBaseParsedToken*> fifty{new TNumDataToken(50)};
  vc.Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(
      true, TCfvoType::Percentile, std::make_unique<TParsedTokenList>(std::move(fifty)), false));
  vc.Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Max, nullptr, false));
  vc.Colors.Add(TExcelColor::FromArgb(255, 0, 0, 0));
  vc.Colors.Add(TExcelColor::FromArgb(255, 255, 0, 0));
  vc.Colors.Add(TExcelColor::FromArgb(0, 128, 0, 0));
  Rule rule(K::ColorScale, UString(), -1, 2, true);
  rule.ColorScaleFormat = std::move(def);
  const TBytes body = CF12(rule);
  EXPECT_EQ(body[12], 3) << "ctype";
  // 12 + 6 + empty DXFN12 (6) + cce3 (2) + flags, priority, template, params (22).
  const size_t ct = 12 + 6 + 6 + 2 + 1 + 2 + 2 + 1 + 16;
  EXPECT_EQ(TBytes(body.begin() + ct, body.begin() + ct + 6), (TBytes{0, 0, 0, 3, 3, 3}));
  size_t p = ct + 6;
  EXPECT_EQ(body[p], 2);
  EXPECT_EQ(U16At(body, p + 1), 0);
  EXPECT_EQ(F64At(body, p + 3), 0.0);
  p += 3 + 8;
  EXPECT_EQ(body[p], 5);
  EXPECT_EQ(F64At(body, p + 3), 50.0);
  EXPECT_EQ(F64At(body, p + 11), 0.5);
  p += 3 + 8 + 8;
  EXPECT_EQ(body[p], 3);
  EXPECT_EQ(F64At(body, p + 3), 1.0);
  p += 3 + 8;
  EXPECT_EQ(F64At(body, p), 0.0);
  EXPECT_EQ(U32At(body, p + 8), 2u) << "RGB colour";
  EXPECT_EQ(U32At(body, p + 12), 0xFF0000FFu) << "red, green, blue, alpha";
  EXPECT_EQ(body.size(), p + 3 * 24);
  EXPECT_FALSE(body[ct - 22] & 2) << "no stop flag for a colour scale";

  auto back = ReadCF12(body);
  ASSERT_TRUE(back && back->ColorScaleFormat);
  EXPECT_EQ(back->Priority, 2);
  EXPECT_TRUE(back->ColorScaleFormat->Equals(rule.ColorScaleFormat.get()));
}

TEST_F(XlsCondFmtRecords, ABottomTenPercentRuleIsAFilterBlock) {
  auto dxf = std::make_unique<TDXFRecord>();
  dxf->SetFill(TZozFillPattern::Create(), TCondFmtApplyFill::Create(true, false, false));
  auto rule = Rule::CreateTopN(K::TopN, UString(), AddDxf(std::move(dxf)), 4, false, 10, true, true);
  const TBytes body = CF12(*rule);
  EXPECT_EQ(body[12], 5);
  EXPECT_EQ(U16At(body, 14), 0) << "no formulas";
  EXPECT_EQ(TBytes(body.end() - 6, body.end()), (TBytes{4, 0, 0, 2, 10, 0}));
  const size_t params = body.size() - 6 - 16;
  EXPECT_EQ(U16At(body, params - 3), 5) << "template Filter";
  EXPECT_EQ(TBytes(body.begin() + params, body.begin() + params + 3), (TBytes{2, 10, 0}));
  auto back = ReadCF12(body);
  EXPECT_EQ(back->Kind, K::TopN);
  EXPECT_TRUE(back->IsBottom);
  EXPECT_TRUE(back->IsPercent);
  EXPECT_EQ(back->Rank, 10);
  EXPECT_EQ(back->Priority, 4);
}

TEST_F(XlsCondFmtRecords, DataBarsAndIconSetsKeepTheirSettings) {
  Rule bar(K::DataBar, UString(), -1, 1, false);
  bar.DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  bar.DataBarFormat->Direction = TDataBarDirection::RightToLeft;
  bar.DataBarFormat->ShowValues = false;
  bar.DataBarFormat->MinLength = 10;
  bar.DataBarFormat->MaxLength = 400;  // more than a byte: clamped
  bar.DataBarFormat->Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Min, nullptr, false));
  bar.DataBarFormat->Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Max, nullptr, false));
  auto barBack = ReadCF12(CF12(bar));
  ASSERT_TRUE(barBack && barBack->DataBarFormat);
  EXPECT_EQ(barBack->DataBarFormat->Direction, TDataBarDirection::RightToLeft);
  EXPECT_FALSE(barBack->DataBarFormat->ShowValues);
  EXPECT_TRUE(barBack->DataBarFormat->IsGradient);
  EXPECT_EQ(barBack->DataBarFormat->AxisPosition, TDataBarAxisPosition::None);
  EXPECT_EQ(barBack->DataBarFormat->MaxLength, 255);
  EXPECT_EQ(barBack->DataBarFormat->Values.Count(), 2);
  bar.DataBarFormat->Direction = TDataBarDirection::LeftToRight;
  EXPECT_EQ(ReadCF12(CF12(bar))->DataBarFormat->Direction, TDataBarDirection::Context);

  for (const auto set : {TCondFmtIconSet::Set5Quarters, TCondFmtIconSet::None}) {
    Rule icons(K::IconSet, UString(), -1, 1, false);
    icons.IconSetFormat = std::make_unique<TConditionalFormatDefIconSetDXF>();
    icons.IconSetFormat->IconSet = set;
    icons.IconSetFormat->Reverse = true;
    icons.IconSetFormat->ShowValues = false;
    const TBytes body = CF12(icons);
    EXPECT_EQ(body[body.size() - 2], set == TCondFmtIconSet::None ? 0 : 16);
    EXPECT_EQ(body.back(), 5) << "icons only, reversed";
    auto back = ReadCF12(body);
    EXPECT_EQ(back->IconSetFormat->IconSet,
              set == TCondFmtIconSet::None ? TCondFmtIconSet::Set3Arrows : TCondFmtIconSet::Set5Quarters);
    EXPECT_TRUE(back->IconSetFormat->Reverse);
  }
}

TEST_F(XlsCondFmtRecords, ThresholdsWithoutTokensAndOddScalesStayReadable) {
  // A number threshold without tokens: cce 0 and the number 0, as the
  // reader expects; a scale with one colour divides nothing by zero; more
  // colours than thresholds write only the pairs.
  for (int32_t colours : {1, 3}) {
    Rule rule(K::ColorScale, UString(), -1, 1, false);
    rule.ColorScaleFormat = std::make_unique<TConditionalFormatDefColorScaleDXF>();
    auto& vc = rule.ColorScaleFormat->ValuesAndColors;
    vc.Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Num, nullptr, false));
    vc.Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(true, TCfvoType::Percent, nullptr, false));
    for (int32_t i = 0; i < colours; ++i) vc.Colors.Add(TExcelColor::FromArgb(uint8_t(i), 0, 0, 0));
    auto back = ReadCF12(CF12(rule));
    ASSERT_TRUE(back);
    const int32_t pairs = std::min(colours, 2);
    EXPECT_EQ(back->ColorScaleFormat->ValuesAndColors.Values.Count(), pairs);
    EXPECT_EQ(back->ColorScaleFormat->ValuesAndColors.Colors.Count(), pairs);
    EXPECT_EQ(Text(back->ColorScaleFormat->ValuesAndColors.Values.Get_Item(0)->Value()), u"=0");
  }
}

TEST_F(XlsCondFmtRecords, CellValueRulesInCF12KeepTheirFormulasAndNumberFormats) {
  auto dxf = std::make_unique<TDXFRecord>();
  dxf->SetFormat(std::make_unique<TFormatRecord>(u"0.0", 164, false, UString()));
  auto rule = Rule::CreateCellIs(ctx, UString(), AddDxf(std::move(dxf)), 70000, true, TConditionType::Between,
                                 u"=1", u"=$B$2", 0, 0, false);
  const TBytes body = CF12(*rule);
  auto back = ReadCF12(body);
  EXPECT_EQ(back->Kind, K::CellIs);
  EXPECT_EQ(back->ConditionType, TConditionType::Between);
  EXPECT_EQ(Text(back->Formula1.get()), u"=1");
  EXPECT_EQ(Text(back->Formula2.get()), u"=$B$2");
  EXPECT_TRUE(back->StopIfTrue);
  EXPECT_EQ(back->Priority, 65535) << "clamped, not cut to its low bits";
  ASSERT_TRUE(readDxfs.Item(back->DxfId)->Format);
  EXPECT_EQ(readDxfs.Item(back->DxfId)->Format->FormatDef(), u"0.0");
}

// ---- CFEX and templates ----

TEST_F(XlsCondFmtRecords, ACFExWithTheCF12FlagIsEighteenBytes) {
  Rule rule(K::ColorScale, UString(), -1, 1, false);
  const TBytes body = CFEx(rule, true, -1);
  EXPECT_EQ(body, (TLe().u16(0x87B).u16(1).u16(0).u16(4).u16(0).u16(0).u8(1).zero(3).u16(3).B));
  const TCFExRecord record = Ex(body);
  EXPECT_TRUE(record.IsCF12());
  EXPECT_EQ(record.CFPos(), -1);
  EXPECT_EQ(record.NID(), 3);
}

// Writes the rule as a CF record and its CFEX, reads both back.
std::unique_ptr<Rule> ThroughCFAndCFEx(XlsCondFmtRecords& t, const Rule& rule, TBytes* cfex = nullptr) {
  auto back = t.ReadCF(t.CF(rule));
  const TBytes ex = t.CFEx(rule, false, 0);
  if (cfex) *cfex = ex;
  t.Ex(ex).UpdateDXF(*back, t.readDxfs, nullptr);
  return back;
}

TEST_F(XlsCondFmtRecords, ACFExChangingAFormatReadBeforeKeepsTheListFindingItByItsValue) {
  // Two rules read with equal formats, then a CFEX gives the second one
  // another fill: the list finds each format by its value as it is now, and
  // names none of them once they are handed out and freed (as the end of a
  // sheet's conditional formats hands them to the workbook's list).
  auto solid = [&](int colour) {
    auto dxf = std::make_unique<TDXFRecord>();
    TZozFillPattern fill = TZozFillPattern::Create();
    fill.Pattern = TZozPatternStyle::Solid;
    fill.FgColor = TExcelColor::FromBiff8ColorIndex(colour);
    dxf->SetFill(fill, TCondFmtApplyFill::Create(true));
    return dxf;
  };
  Rule red(K::Expression, UString(), AddDxf(solid(10)), 1, false);
  Rule blue(K::Expression, UString(), AddDxf(solid(12)), 2, false);
  auto first = ReadCF(CF(red));
  auto second = ReadCF(CF(red));
  ASSERT_EQ(readDxfs.Count(), 2);
  Ex(CFEx(blue, false, 1)).UpdateDXF(*second, readDxfs, nullptr);
  EXPECT_EQ(readDxfs[1]->Fill.FgColor, TExcelColor::FromBiff8ColorIndex(12));
  EXPECT_EQ(readDxfs.CachedPosition(*readDxfs[0]), 0);
  EXPECT_EQ(readDxfs.CachedPosition(*readDxfs[1]), 1) << "found by its new value";
  std::unique_ptr<TDXFRecord> taken[] = {readDxfs.NilRecord(0), readDxfs.NilRecord(1)};
  const std::unique_ptr<TDXFRecord> redCopy = taken[0]->Clone(), blueCopy = taken[1]->Clone();
  for (auto& t : taken) t.reset();
  EXPECT_EQ(readDxfs.CachedPosition(*redCopy), -1);
  EXPECT_EQ(readDxfs.CachedPosition(*blueCopy), -1);
}

TEST_F(XlsCondFmtRecords, TemplatesGiveRulesReadFromCFRecordsTheirKindsBack) {
  // A text rule whose text is one string: template 8.
  auto contains = Rule::CreateText(ctx, K::ContainsText, UString(), -1, 5, true, u"abc", 0, 0, false, true);
  TBytes ex;
  auto back = ThroughCFAndCFEx(*this, *contains, &ex);
  EXPECT_EQ(ex[21], 8);
  EXPECT_EQ(ex[27], 0) << "ctp contains";
  EXPECT_EQ(back->Kind, K::ContainsText);
  ASSERT_EQ(back->Formula1->Count(), 1);
  EXPECT_EQ(Text(back->Formula1.get()), u"=\"abc\"");
  EXPECT_EQ(back->Priority, 5);
  EXPECT_TRUE(back->StopIfTrue);

  // Its text a cell: template 1; it stays the formula the CF record holds.
  auto byCell = Rule::CreateText(ctx, K::EndsWith, UString(), -1, 1, false, u"=$C$1", 0, 0, false, false);
  back = ThroughCFAndCFEx(*this, *byCell, &ex);
  EXPECT_EQ(ex[21], 1);
  EXPECT_EQ(back->Kind, K::Expression);
  EXPECT_EQ(Text(back->Formula1.get()), u"=RIGHT(A1,LEN($C$1))=$C$1");

  auto week = Rule::CreateTimePeriod(UString(), -1, 1, false, TTimePeriod::NextWeek);
  back = ThroughCFAndCFEx(*this, *week, &ex);
  EXPECT_EQ(ex[21], 22);
  EXPECT_EQ(ex[27], 7) << "dateOp";
  EXPECT_EQ(back->Kind, K::TimePeriod);
  EXPECT_EQ(back->TimePeriod, TTimePeriod::NextWeek);
  EXPECT_EQ(back->Formula1, nullptr);

  auto below = Rule::CreateAverage(UString(), -1, 1, false, true, true, 2);
  back = ThroughCFAndCFEx(*this, *below, &ex);
  EXPECT_EQ(ex[21], 30);
  EXPECT_EQ(U16At(ex, 27), 2);
  EXPECT_EQ(back->Kind, K::AboveAverage);
  EXPECT_TRUE(back->IsBelowAverage);
  EXPECT_TRUE(back->IncludeAverage);
  EXPECT_EQ(back->StdDev, 2);

  Rule duplicates(K::DuplicateValues, UString(), -1, 1, false);
  back = ThroughCFAndCFEx(*this, duplicates);
  EXPECT_EQ(back->Kind, K::DuplicateValues);
  EXPECT_NE(back->Formula1, nullptr) << "the CF record's formula stays";
  Rule unique(K::UniqueValues, UString(), -1, 1, false);
  back = ThroughCFAndCFEx(*this, unique);
  EXPECT_EQ(back->Kind, K::UniqueValues);
  EXPECT_EQ(back->Formula1, nullptr);

  auto top = Rule::CreateTopN(K::TopN, UString(), -1, 1, false, 10, true, true);
  back = ThroughCFAndCFEx(*this, *top, &ex);
  EXPECT_EQ(TBytes(ex.begin() + 27, ex.begin() + 30), (TBytes{2, 10, 0}));
  EXPECT_EQ(back->Kind, K::TopN);
  EXPECT_TRUE(back->IsBottom && back->IsPercent);

  Rule bar(K::DataBar, UString(), -1, 1, true);
  EXPECT_EQ(CFEx(bar, false, 0)[24], 1) << "no stop flag for a data bar";
}

TEST_F(XlsCondFmtRecords, AColourScaleTemplateOnAPlainRuleIsIgnored) {
  Rule plain(K::Expression, UString(), -1, 1, false);
  TBytes ex = CFEx(plain, false, 0);
  ex[21] = 2;
  auto back = ReadCF(CF(plain));
  Ex(ex).UpdateDXF(*back, readDxfs, nullptr);
  EXPECT_EQ(back->Kind, K::Expression) << "a colour scale needs its definition";
}

TEST_F(XlsCondFmtRecords, FullColoursTravelInTheExtensionList) {
  auto dxf = std::make_unique<TDXFRecord>();
  TZozFillPattern fill = TZozFillPattern::Create();
  fill.Pattern = TZozPatternStyle::Solid;
  fill.FgColor = TExcelColor::FromArgb(0x12, 0x34, 0x56, 0);
  dxf->SetFill(fill, TCondFmtApplyFill::Create(true, true, false));
  Rule rule(K::Expression, UString(), AddDxf(std::move(dxf)), 1, false);
  TBytes ex;
  auto back = ThroughCFAndCFEx(*this, rule, &ex);
  EXPECT_EQ(ex[25], 1) << "fHasDXF";
  EXPECT_EQ(U32At(ex, 26), 6u + 4u + 8u + 20u) << "cbdxf: flags, pattern, list head, one colour";
  EXPECT_EQ(readDxfs.Item(back->DxfId)->Fill.FgColor, TExcelColor::FromArgb(0x12, 0x34, 0x56, 0));
}

// ---- formulas for the later kinds ----

TEST_F(XlsCondFmtRecords, LaterKindsGetTheFormulaOfTheirCondition) {
  TFunctionCache formulas;
  const TExcelRange a1a5(0, 0, 4, 0);
  auto formula = [&](const Rule& rule) {
    TStandardFormula f = TCFRecord::GetStandardFormula(rule, formulas, a1a5);
    return f.Tokens ? Text(f.Tokens) : UString(u"none");
  };
  auto top = Rule::CreateTopN(K::TopN, UString(), -1, 1, false, 10, false, false);
  EXPECT_EQ(formula(*top), u"=LARGE(($A$1:$A$5),MIN( 10,COUNT($A$1:$A$5)))<=A1");
  top->IsBottom = true;
  EXPECT_EQ(formula(*top), u"=SMALL(($A$1:$A$5),MIN( 10,COUNT($A$1:$A$5)))>=A1");
  top->IsPercent = true;
  EXPECT_EQ(formula(*top),
            u"=IF(INT(COUNT($A$1:$A$5)*10%)>0,SMALL($A$1:$A$5,INT(COUNT($A$1:$A$5)*10%)),MIN( $A$1:$A$5))>=A1");
  auto above = Rule::CreateAverage(UString(), -1, 1, false, false, false, 2);
  EXPECT_EQ(formula(*above), u"=(A1-AVERAGE($A$1:$A$5))>=STDEVP($A$1:$A$5)*(2)");
  above->IsBelowAverage = true;
  EXPECT_EQ(formula(*above), u"=(A1-AVERAGE($A$1:$A$5))<=STDEVP($A$1:$A$5)*(-2)");
  Rule duplicates(K::DuplicateValues, UString(), -1, 1, false);
  EXPECT_EQ(formula(duplicates), u"=AND(COUNTIF($A$1:$A$5, A1)>1,NOT(ISBLANK(A1)))");
  Rule blanks(K::NotContainsBlanks, UString(), -1, 1, false);
  EXPECT_EQ(formula(blanks), u"=LEN(TRIM(A1))>0");
  auto week = Rule::CreateTimePeriod(UString(), -1, 1, false, TTimePeriod::LastWeek);
  EXPECT_EQ(formula(*week),
            u"=AND(TODAY()-ROUNDDOWN(A1,0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(A1,0)<(WEEKDAY(TODAY())+7))");
  week->TimePeriod = TTimePeriod(42);
  EXPECT_EQ(formula(*week), u"none");

  auto contains = Rule::CreateText(ctx, K::ContainsText, UString(), -1, 1, false, u"ab", 0, 0, false, true);
  EXPECT_EQ(TCFRecord::GetStandardFormula(*contains, formulas, a1a5).Tokens->Count(), 5);
  contains->Kind = K::EndsWith;
  EXPECT_EQ(TCFRecord::GetStandardFormula(*contains, formulas, a1a5).Tokens->Count(), 6);
  contains->Formula1.reset();
  EXPECT_EQ(formula(*contains), u"none") << "a text rule without its text has no formula";
  for (K kind : {K::CellIs, K::ColorScale, K::DataBar, K::IconSet}) {
    Rule none(kind, UString(), -1, 1, false);
    EXPECT_EQ(formula(none), u"none");
  }
}

// A format over the column below row 20 and the rows above it: a value is
// unique or repeated across both ranges, so the formula counts it in each
// (a reader of the formula alone marked a value repeated only across them
// as unique). One range gives the formula of that range alone.
TEST_F(XlsCondFmtRecords, UniqueAndDuplicateValuesCountInEveryRangeOfTheFormat) {
  TFunctionCache formulas;
  TRangeValuesList ranges(1024, true, false, false, false);
  ranges.AddForced(std::make_unique<TExcelRange>(19, 0, 65535, 0));
  ranges.AddForced(std::make_unique<TExcelRange>(0, 0, 17, 0));
  TRangeValuesList one(1024, true, false, false, false);
  one.AddForced(std::make_unique<TExcelRange>(0, 0, 4, 0));
  Rule duplicates(K::DuplicateValues, UString(), -1, 1, false);
  Rule unique(K::UniqueValues, UString(), -1, 1, false);
  const auto formula = [&](const Rule& rule, const TRangeValuesList& over) {
    return Text(TCFRecord::GetStandardFormula(rule, formulas, over).Tokens);
  };
  EXPECT_EQ(formula(duplicates, ranges),
            u"=AND(COUNTIF($A$20:$A$65536, A1)+COUNTIF($A$1:$A$18, A1)>1,NOT(ISBLANK(A1)))");
  EXPECT_EQ(formula(unique, ranges), u"=AND(COUNTIF($A$20:$A$65536, A1)+COUNTIF($A$1:$A$18, A1)=1,NOT(ISBLANK(A1)))");
  EXPECT_EQ(formula(duplicates, one), u"=AND(COUNTIF($A$1:$A$5, A1)>1,NOT(ISBLANK(A1)))");
}

} }  // namespace
}  // namespace dedodiv
