// Defined-name records: NAME bytes read and written back, the shortcut and
// length rules, the NAMECMT record behind a commented name, the Pocket Excel
// form, the cells a name refers to, and a named range turned into tokens.

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/named_range.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TMemoryDataStream;
using testing_support::TMemoryPxlStream;
using Bytes = std::vector<uint8_t>;

Bytes Saved(const TNameRecord& name) {
  TMemoryDataStream s;
  name.SaveToStream(s, nullptr);
  return s.Bytes;
}

class NameRecordTest : public ::testing::Test {
 protected:
  testing_support::TTestBiff8Converter Converter;
};

TEST_F(NameRecordTest, LoadedNameWithMacroTextsSavesBackTheSameBody) {
  // Hidden "Rate" local to the second sheet, =5, shortcut k, description "d".
  const Bytes body = {0x01, 0, 'k', 4, 3, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 'R', 'a', 't', 'e', 0x1E, 5, 0, 0, 'd'};
  auto name = TNameRecord::CreateFromBiff8(nullptr, 0x18, body, nullptr);
  EXPECT_EQ(name->Name, u"Rate");
  EXPECT_EQ(name->RangeSheet, 1);
  EXPECT_EQ(name->KeyboardShortcut, u"k");
  EXPECT_EQ(name->Description, u"d");
  EXPECT_TRUE(name->HasFormulaData());
  EXPECT_EQ(Saved(*name), testing_support::RecordBytes(0x18, body));
  EXPECT_EQ(name->TotalSize(), int32_t(4 + body.size()));
}

TEST_F(NameRecordTest, ShortcutsCaseOnlyRenamesAndLengthLimits) {
  auto name = TNameRecord::CreateTempName(u"Total", -1);
  name->KeyboardShortcut = u"1";
  EXPECT_EQ(Saved(*name)[6], 0);
  name->KeyboardShortcut = u"k";
  EXPECT_EQ(Saved(*name)[6], 0x6B);
  name->SetName(u"TOTAL");
  EXPECT_EQ(name->Name, u"Total");
  name->SetName(u"Sum");
  EXPECT_EQ(name->Name, u"Sum");

  name->Help = UString(256, u'h');
  EXPECT_THROW(Saved(*name), EDedoDivException);
  name->Help = UString(255, u'h');
  EXPECT_NO_THROW(Saved(*name));
}

TEST_F(NameRecordTest, ACommentFollowsAsNamecmt) {
  auto name = TNameRecord::CreateTempName(u"N", -1);
  name->Comment = u"why";
  const Bytes saved = Saved(*name);
  const Bytes nameRecord = {0x18, 0, 16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N'};
  ASSERT_EQ(Bytes(saved.begin(), saved.begin() + nameRecord.size()), nameRecord);
  const Bytes cmt = {0x94, 0x08, 22, 0, 0x94, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0, 'N', 0, 'w', 'h', 'y'};
  EXPECT_EQ(Bytes(saved.begin() + nameRecord.size(), saved.end()), cmt);
  EXPECT_EQ(name->TotalSize(), int32_t(saved.size()));
  // What the loader reads back from that record.
  const TNameCmtRecord read(TNameRecords::NameCmtRecordId, Bytes(cmt.begin() + 4, cmt.end()));
  EXPECT_EQ(read.Name, u"N");
  EXPECT_EQ(read.Comment, u"why");
}

TEST_F(NameRecordTest, PocketExcelSheetWordAndAddinNames) {
  auto global = TNameRecord::CreateTempName(u"G", -1);
  auto local = TNameRecord::CreateTempName(u"L", 0);
  TMemoryPxlStream g, l;
  global->SaveToPxl(g, nullptr);
  local->SaveToPxl(l, nullptr);
  EXPECT_EQ(g.Bytes, (Bytes{0x18, 0, 0, 1, 0, 0, 0xFF, 0xFF, 'G', 0}));
  EXPECT_EQ(l.Bytes, (Bytes{0x18, 0, 0, 1, 0, 0, 1, 0, 'L', 0}));

  auto future = TNameRecord::CreateAddin(u"_xlfn.CONCAT", true);
  EXPECT_EQ(future->OptionFlags, 0x000B);
  EXPECT_EQ(future->RangeSheet, -1);
  EXPECT_TRUE(future->HasFormulaData());
  auto addin = TNameRecord::CreateAddin(u"MyFunc", false);
  EXPECT_EQ(addin->OptionFlags, 0x000E);
  EXPECT_TRUE(addin->IsAddin());
  EXPECT_FALSE(addin->HasFormulaData());
}

TEST_F(NameRecordTest, SheetInsertionMovesTheScopeWithinTheLimit) {
  auto name = TNameRecord::CreateTempName(u"N", 3);
  name->ArrangeInsertSheets(4, 2);
  EXPECT_EQ(name->RangeSheet, 3);
  name->ArrangeInsertSheets(3, 2);
  EXPECT_EQ(name->RangeSheet, 5);
  name->ArrangeInsertSheets(0, -5);
  EXPECT_EQ(name->RangeSheet, 0);
  name->RangeSheet = 0xFFF0;
  EXPECT_THROW(name->ArrangeInsertSheets(0, 20), EDedoDivException);
}

TEST_F(NameRecordTest, CellsANameRefersTo) {
  testing_support::TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  const int32_t extern1 = book.AddSheetRef(1);
  TNameRecord area(0x18,
                   std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{
                       new TArea3dToken(Ptg::Area3d, extern1, 0, 2, 0, 1, true, true, true, true)}),
                   0, u"A", UString(), -1, UString(), UString(), UString(), UString(), UString());
  int32_t sheet, r1, c1, r2, c2;
  area.CalcRC(&book, sheet, r1, c1, r2, c2);
  EXPECT_EQ((std::vector<int32_t>{sheet, r1, c1, r2, c2}), (std::vector<int32_t>{0, 0, 0, 2, 1}));
  EXPECT_EQ(area.RefersToSheet(&book), 0);

  TNameRecord number(0x18,
                     std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TIntDataToken(3)}), 0,
                     u"N", UString(), -1, UString(), UString(), UString(), UString(), UString());
  number.CalcRC(&book, sheet, r1, c1, r2, c2);
  EXPECT_EQ((std::vector<int32_t>{sheet, r1, c1, r2, c2}), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
}

TEST(NamedRangeFormulaDataTest, RangesBecomeOneAbsoluteReferenceAndBlankFormulasNone) {
  testing_support::TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  const TXlsNamedRange cell = TXlsNamedRange::Create(u"C", 1, 3, 2, 3, 2, 0, UString());
  auto tokens = cell.GetFormulaData(&book, 1);
  ASSERT_EQ(tokens->Count(), 1);
  auto* ref = dynamic_cast<TRef3dToken*>(tokens->GetToken(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Row, 2);
  EXPECT_EQ(ref->Col, 1);
  EXPECT_TRUE(ref->RowAbs && ref->ColAbs);

  const TXlsNamedRange area = TXlsNamedRange::Create(u"A", 2, 1, 1, 4, 3, 0, UString());
  auto areaTokens = area.GetFormulaData(&book, 1);
  ASSERT_EQ(areaTokens->Count(), 1);
  EXPECT_EQ(areaTokens->GetToken(0)->GetBaseId(), static_cast<int32_t>(Ptg::Area3d));

  const TXlsNamedRange blank = TXlsNamedRange::Create(u"B", 0, 0, u"   ");
  EXPECT_EQ(blank.GetFormulaData(&book, 1)->Count(), 0);

  const TXlsNamedRange text = TXlsNamedRange::Create(u"T", 2, 0, u"=B2*2");
  auto parsed = text.GetFormulaData(&book, 1);
  ASSERT_EQ(parsed->Count(), 3);
  // The reference without a sheet is made three-dimensional on the name's own sheet.
  auto* onSheet = dynamic_cast<TRef3dToken*>(parsed->GetToken(0));
  ASSERT_NE(onSheet, nullptr);
  EXPECT_EQ(onSheet->Get_ExternSheet(), book.AddSheetRef(2));
}

} }  // namespace
}  // namespace dedodiv
