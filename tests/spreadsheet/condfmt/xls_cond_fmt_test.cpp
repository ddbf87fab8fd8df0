// A sheet's conditional formats as a run of .xls records and back: the
// order of CONDFMT, CF, CFEX and CF12 records, formats split into groups of
// 513 ranges, the ids, the size pass against the bytes written, and the
// loader's handling of CFEX records that come early, repeated ids, shared
// differential formats and records it cannot read.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

struct TRec {
  uint16_t Id;
  TBytes Data;
};

std::vector<TRec> Split(const TBytes& s) {
  std::vector<TRec> out;
  for (size_t p = 0; p + 4 <= s.size();) {
    const uint16_t id = uint16_t(s[p] | (s[p + 1] << 8)), len = uint16_t(s[p + 2] | (s[p + 3] << 8));
    out.push_back({id, TBytes(s.begin() + long(p) + 4, s.begin() + long(p) + 4 + len)});
    p += 4 + len;
  }
  return out;
}

uint16_t Word(const TBytes& b, size_t p) { return uint16_t(b[p] | (b[p + 1] << 8)); }

class XlsCondFmtStore : public ::testing::Test {
 protected:
  void SetUp() override {
    xls.NewFile(1);
    printGlobals = std::make_unique<TWorkbookPrintGlobals>(xls.Workbook().Globals());
    ctx.Xls = &xls;
    ctx.Sheet = 1;
    ctx.Globals = printGlobals.get();
    saveData.Globals = &xls.Workbook().Globals();
    saveData.Palette = &xls;
  }

  std::unique_ptr<Rule> CellIs(const UString& value, int32_t priority) {
    return Rule::CreateCellIs(ctx, UString(), -1, priority, false, TConditionType::Equal, value, UString(), 0, 0,
                              false);
  }
  static std::unique_ptr<TRangeValuesList> Cells(const std::vector<TExcelRange>& ranges) {
    auto list = TConditionalFormatDXF::NewRangeList();
    for (const TExcelRange& r : ranges) list->AddForced(std::make_unique<TExcelRange>(r));
    return list;
  }
  void Add(std::vector<std::unique_ptr<Rule>> rules, std::unique_ptr<TRangeValuesList> ranges) {
    store.Add(std::make_unique<TConditionalFormatDXF>(false, std::move(rules), std::move(ranges)));
  }

  // The records written for the store, after checking the size pass.
  std::vector<TRec> Save(const TXlsCellRange& range = TXlsCellRange::Null()) {
    MemOle2 stream;
    const int64_t written = TXlsConditionalFormatWriter::SaveToStream(store, &stream, saveData, range);
    EXPECT_EQ(written, stream.Size());
    EXPECT_EQ(TXlsConditionalFormatWriter::TotalSize(store, range, saveData), stream.Size())
        << "the size pass counts what the write pass writes";
    return Split(stream.GetBytes());
  }

  // The records read back into a new store.
  std::unique_ptr<TConditionalFormatDXFList> Load(const std::vector<TRec>& records,
                                                  std::vector<std::unique_ptr<TxBaseRecord>>* carried = nullptr) {
    TXlsConditionalFormatLoader loader(nullptr, xls.Workbook().Globals().Formats.get(), nullptr);
    for (const TRec& r : records) {
      std::unique_ptr<TContinueRecord> none;
      loader.Load(r.Id, r.Data, none);
    }
    auto back = std::make_unique<TConditionalFormatDXFList>();
    std::vector<std::unique_ptr<TxBaseRecord>> kept;
    loader.EndAllCondFmt(*back, *xls.Workbook().Globals().DXF, carried ? *carried : kept);
    return back;
  }
  UString Text(const TParsedTokenList* tokens) { return Rule::GenericFormulaText(tokens, ctx, 0, 0, false); }

  DAziZada xls;
  std::unique_ptr<TWorkbookPrintGlobals> printGlobals;
  TCondFmtContext ctx;
  TSaveData saveData;
  TConditionalFormatDXFList store;
};

std::vector<uint16_t> Ids(const std::vector<TRec>& records) {
  std::vector<uint16_t> ids;
  for (const TRec& r : records) ids.push_back(r.Id);
  return ids;
}

constexpr uint16_t CONDFMT = 0x1B0, CF = 0x1B1, CONDFMT12 = 0x879, CF12 = 0x87A, CFEX = 0x87B;

// Rules a CF record holds go out as CF records, three to a CONDFMT by
// priority; the CONDFMT of the three most important comes last, and each
// CONDFMT's CFEX records give the priorities back.
TEST_F(XlsCondFmtStore, EveryRuleGoesAsACFRecordThreeToACondFmtTheMostImportantLast) {
  // A, B, C, D stored in that order with priorities 4, 1, 3, 2.
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(CellIs(u"=1", 4));
  rules.push_back(CellIs(u"=2", 1));
  rules.push_back(CellIs(u"=3", 3));
  rules.push_back(CellIs(u"=4", 2));
  Add(std::move(rules), Cells({TExcelRange(0, 0, 4, 0)}));
  const std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CONDFMT, CF, CF, CF, CFEX, CFEX, CFEX, CFEX}));
  EXPECT_EQ(Word(records[0].Data, 0), 1) << "one CF record follows";
  EXPECT_EQ(Word(records[0].Data, 2), 2) << "id 1";
  EXPECT_EQ(Word(records[2].Data, 0), 3) << "three CF records follow";
  EXPECT_EQ(Word(records[2].Data, 2), 4) << "id 2";
  // The CF records of A, then B, D and C: their first formulas are =1, =2,
  // =4, =3 (an integer token: 0x1E and two bytes).
  EXPECT_EQ(records[1].Data[records[1].Data.size() - 2], 1);
  EXPECT_EQ(records[3].Data[records[3].Data.size() - 2], 2);
  EXPECT_EQ(records[4].Data[records[4].Data.size() - 2], 4);
  EXPECT_EQ(records[5].Data[records[5].Data.size() - 2], 3);
  for (size_t i = 6; i < records.size(); ++i) EXPECT_GT(records[i].Data.size(), 18u) << "no CF12 announced";
  EXPECT_EQ(Word(records[6].Data, 18), 0) << "A at position 0 of the first";
  EXPECT_EQ(Word(records[7].Data, 18), 0) << "B at position 0 of the second";
  EXPECT_EQ(Word(records[8].Data, 18), 2) << "C at position 2";
  EXPECT_EQ(Word(records[9].Data, 18), 1) << "D at position 1";

  auto back = Load(records);
  ASSERT_EQ(back->Count(), 2);
  std::vector<std::pair<UString, int32_t>> read;
  for (int32_t f = 0; f < back->Count(); ++f)
    for (const auto& rule : back->Item(f).Rules()) {
      read.emplace_back(Text(rule->Formula1.get()), rule->Priority);
      EXPECT_EQ(rule->Kind, K::CellIs);
      EXPECT_FALSE(rule->StopIfTrue) << "the CFEX carries the stop flag";
    }
  std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::vector<std::pair<UString, int32_t>> expected = {{u"=2", 1}, {u"=4", 2}, {u"=3", 3}, {u"=1", 4}};
  EXPECT_EQ(read, expected);
}

TEST_F(XlsCondFmtStore, AFormatOfColourScalesIsACondFmt12WithoutCFEx) {
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(std::make_unique<Rule>(K::ColorScale, UString(), -1, 1, false));
  rules.back()->ColorScaleFormat = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  Add(std::move(rules), Cells({TExcelRange(0, 0, 4, 0)}));
  const std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT12, CF12}));
  EXPECT_EQ(Word(records[0].Data, 12), 1) << "one CF12 follows";
  auto back = Load(records);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Item(0).Rules()[0]->Kind, K::ColorScale);
}

TEST_F(XlsCondFmtStore, AColourScaleBesideACellRuleTravelsAsCFExAndCF12) {
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(std::make_unique<Rule>(K::ColorScale, UString(), -1, 1, false));
  rules.back()->ColorScaleFormat = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  rules.push_back(CellIs(u"=5", 2));
  // A top-N rule over two ranges needs a CF12 too.
  rules.push_back(Rule::CreateTopN(K::TopN, UString(), -1, 3, false, 2, false, false));
  Add(std::move(rules), Cells({TExcelRange(0, 0, 4, 0), TExcelRange(0, 2, 4, 2)}));
  const std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CFEX, CF12, CFEX, CFEX, CF12}));
  auto back = Load(records);
  const auto& read = back->Item(0).Rules();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0]->Kind, K::CellIs) << "the CF rule first";
  EXPECT_EQ(read[1]->Kind, K::ColorScale);
  EXPECT_EQ(read[2]->Kind, K::TopN);
  EXPECT_EQ(back->Item(0).Ranges().Count(), 2);
}

TEST_F(XlsCondFmtStore, ElevenHundredRangesGoAsThreeGroupsEachWithItsRules) {
  std::vector<TExcelRange> cells;
  for (int32_t i = 0; i < 1100; ++i) cells.emplace_back(i * 2, 1, i * 2, 1);
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(CellIs(u"=7", 1));
  Add(std::move(rules), Cells(cells));
  const std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CONDFMT, CF, CONDFMT, CF, CFEX, CFEX, CFEX}));
  const int32_t counts[] = {513, 513, 74};
  for (int32_t g = 0; g < 3; ++g) {
    const TBytes& condFmt = records[size_t(2 * g)].Data;
    EXPECT_EQ(Word(condFmt, 2), 2 * (g + 1)) << "ids 1, 2, 3";
    EXPECT_EQ(Word(condFmt, 12), counts[g]);
    EXPECT_EQ(condFmt.size(), 14u + 8u * counts[g]);
    EXPECT_EQ(Word(records[size_t(6 + g)].Data, 16), g + 1) << "each group its own CFEX";
  }
  auto back = Load(records);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->Item(2).Ranges().Count(), 74);
  EXPECT_EQ(Text(back->Item(1).Rules()[0]->Formula1.get()), u"=7");
}

TEST_F(XlsCondFmtStore, FormatsOutsideTheSavedRangeOrWithoutRulesWriteNothingAndTakeNoId) {
  Add({}, Cells({TExcelRange(0, 0, 0, 0)}));
  std::vector<std::unique_ptr<Rule>> outside, inside;
  outside.push_back(CellIs(u"=1", 1));
  inside.push_back(CellIs(u"=2", 2));
  Add(std::move(outside), Cells({TExcelRange(20, 0, 20, 0)}));
  Add(std::move(inside), Cells({TExcelRange(2, 2, 3, 3)}));
  const std::vector<TRec> records = Save(TXlsCellRange::Create(0, 0, 10, 10));
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CFEX}));
  EXPECT_EQ(Word(records[0].Data, 2), 2) << "id 1";
}

TEST_F(XlsCondFmtStore, EarlyCFExRecordsWaitAndRepeatedIdsMeanTheLatestFormat) {
  std::vector<std::unique_ptr<Rule>> first, second;
  first.push_back(CellIs(u"=1", 5));
  second.push_back(CellIs(u"=2", 6));
  Add(std::move(first), Cells({TExcelRange(0, 0, 0, 0)}));
  Add(std::move(second), Cells({TExcelRange(1, 0, 1, 0)}));
  std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CONDFMT, CF, CFEX, CFEX}));
  // The CFEX of the first format moved before every CONDFMT.
  std::vector<TRec> early{records[4], records[0], records[1], records[2], records[3], records[5]};
  auto back = Load(early);
  EXPECT_EQ(back->Item(0).Rules()[0]->Priority, 5) << "applied after the sheet's last record";
  EXPECT_EQ(back->Item(1).Rules()[0]->Priority, 6);

  // Both CONDFMT records with id 1: the CFEX after the second applies to it.
  std::vector<TRec> same = records;
  same[2].Data[2] = 2;
  same[5].Data[16] = 1;
  same.erase(same.begin() + 4);
  back = Load(same);
  EXPECT_EQ(back->Item(0).Rules()[0]->Priority, 0) << "no CFEX reached the first format";
  EXPECT_EQ(back->Item(1).Rules()[0]->Priority, 6);
}

TEST_F(XlsCondFmtStore, EqualDifferentialFormatsShareTheWorkbooksEntry) {
  TDXFRecordList& dxfs = *xls.Workbook().Globals().DXF;
  auto make = [] {
    auto dxf = std::make_unique<TDXFRecord>();
    TZozFillPattern fill = TZozFillPattern::Create();
    fill.Pattern = TZozPatternStyle::Solid;
    fill.FgColor = TExcelColor::FromBiff8ColorIndex(10);
    dxf->SetFill(fill, TCondFmtApplyFill::Create(true, true, false));
    return dxf;
  };
  bool existed = false;
  auto first = make();
  const int32_t shared = dxfs.AddIfNotExists(first, existed);
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(CellIs(u"=1", 1));
  rules.back()->DxfId = shared;
  Add(std::move(rules), Cells({TExcelRange(0, 0, 0, 0)}));
  const int32_t before = dxfs.Count();
  auto back = Load(Save());
  EXPECT_EQ(back->Item(0).Rules()[0]->DxfId, shared);
  EXPECT_EQ(dxfs.Count(), before) << "nothing appended";
}

TEST_F(XlsCondFmtStore, RecordsThatCannotBeReadTravelAsRead) {
  std::vector<std::unique_ptr<Rule>> rules;
  rules.push_back(CellIs(u"=1", 1));
  Add(std::move(rules), Cells({TExcelRange(0, 0, 0, 0)}));
  std::vector<TRec> records = Save();
  // A CF record whose formula holds a token no reader knows (0xFF), behind a
  // format block with nothing set.
  records.insert(records.begin() + 2, TRec{CF, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}});
  std::vector<std::unique_ptr<TxBaseRecord>> carried;
  auto back = Load(records, &carried);
  EXPECT_EQ(back->Count(), 0) << "the store is left alone";
  ASSERT_EQ(carried.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(carried[i]->Id, records[i].Id);
    EXPECT_EQ(carried[i]->Data, records[i].Data);
  }
}

// LibreOffice writes a CONDFMT without CF records, or with an empty CF record,
// for a rule the format cannot hold. Such a record holds no rule: the sheet's
// other rules are read (an .xlsx copy of the file lost every rule of the
// sheet before, as the records travelled as read).
TEST_F(XlsCondFmtStore, AnEmptyRuleRecordIsNoRuleAndTheOthersAreRead) {
  std::vector<std::unique_ptr<Rule>> first, second;
  first.push_back(CellIs(u"=1", 1));
  second.push_back(CellIs(u"=2", 2));
  Add(std::move(first), Cells({TExcelRange(0, 0, 0, 0)}));
  Add(std::move(second), Cells({TExcelRange(1, 0, 1, 0)}));
  std::vector<TRec> records = Save();
  ASSERT_EQ(Ids(records), (std::vector<uint16_t>{CONDFMT, CF, CONDFMT, CF, CFEX, CFEX}));
  for (const TBytes& empty : {TBytes{}, TBytes{1, 3, 0, 0, 0}}) {
    std::vector<TRec> withEmpty = records;
    withEmpty.insert(withEmpty.begin() + 4, TRec{CF, empty});
    std::vector<std::unique_ptr<TxBaseRecord>> carried;
    auto back = Load(withEmpty, &carried);
    EXPECT_TRUE(carried.empty()) << empty.size() << " bytes";
    ASSERT_EQ(back->Count(), 2) << empty.size() << " bytes";
    ASSERT_EQ(back->Item(1).Rules().size(), 1u) << "the empty record adds nothing to the format before it";
    EXPECT_EQ(Text(back->Item(0).Rules()[0]->Formula1.get()), u"=1");
    EXPECT_EQ(Text(back->Item(1).Rules()[0]->Formula1.get()), u"=2");
  }
}

} }  // namespace
}  // namespace dedodiv
