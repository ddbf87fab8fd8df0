// The workbook's list of defined names over a small fake of its workbook:
// scopes and case, replacing in place, the refusals, deleting names that are
// used or not, sheets deleted and copied, comments, and built-in names.

#include "spreadsheet/records/name_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/recordbase/save_data.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class TFakeNameWorkbook : public INameListWorkbook {
 public:
  testing_support::TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  std::set<int32_t> Used;  // positions some formula uses
  std::set<UString> Tables;
  int32_t CountryDeletions = 0;
  std::vector<std::vector<int32_t>> Updates;  // the offsets each update applied

  TDrawingWorkbook* Xls() override { return &Book; }
  bool HasTable(const UString& name) const override { return Tables.count(name) > 0; }
  void DeleteCountry() override { ++CountryDeletions; }
  std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t, int32_t) override {
    auto r = std::make_unique<TDeletedRanges>(NameCount);
    for (int32_t i : Used)
      if (i < NameCount) r->Reference(i);
    return r;
  }
  void UpdateDeletedRanges(int32_t, int32_t, TDeletedRanges& ranges) override {
    std::vector<int32_t> offs;
    for (int32_t i = 0; i < ranges.NameCount(); ++i) offs.push_back(ranges.Offset(i));
    Updates.push_back(offs);
  }
  int32_t NameCount = 0;
};

// A name of the given text and scope (-1 global) standing for one cell.
TXlsNamedRange Range(const UString& name, int32_t scope, int32_t row = 0) {
  return TXlsNamedRange::Create(name, scope, 0, row, 0, row, 0, 0, UString());
}

class NameRecordListTest : public ::testing::Test {
 protected:
  TFakeNameWorkbook Workbook;
  TNameRecordList Names{&Workbook};

  void AddNames(std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names) Names.AddName(Range(n, -1));
    Workbook.NameCount = Names.Count();
  }
};

TEST_F(NameRecordListTest, ScopesAreApartAndTextsIgnoreCase) {
  EXPECT_EQ(Names.AddName(Range(u"Sales", 0)), 0);
  EXPECT_EQ(Names.AddName(Range(u"SALES", -1)), 1);
  EXPECT_EQ(Names.Count(), 2);
  EXPECT_EQ(Names.GetNamePos(0, u"sales"), 0);
  EXPECT_EQ(Names.GetNamePos(-1, u"sales"), 1);
  EXPECT_EQ(Names.GetNamedRangeIndex(u"sales", 1, true), 0);
  EXPECT_EQ(Names.GetNamedRangeIndex(u"sales", 2, true), 1);
  EXPECT_EQ(Names.GetNamedRangeIndex(u"sales", 2, false), -1);

  // The same text and scope replaces the definition in place.
  EXPECT_EQ(Names.AddName(Range(u"sales", 0, 5)), 0);
  EXPECT_EQ(Names.Count(), 2);
  EXPECT_EQ(Names.Item(0).Name, u"sales");
}

TEST_F(NameRecordListTest, RefusalsLeaveTheListAsItWas) {
  AddNames({u"Alpha", u"Beta", u"Gamma", u"Delta", u"Eta", u"Zeta"});
  try {
    Names.ReplaceName(3, Range(u"Zeta", -1));
    FAIL();
  } catch (const EDedoDivException& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("\"6\""), std::string::npos) << m;
    EXPECT_NE(m.find("\"4\""), std::string::npos) << m;
  }
  EXPECT_THROW(Names.AddName(Range(u"A1", -1)), EDedoDivException);      // reads as a cell
  EXPECT_THROW(Names.ReplaceName(9, Range(u"Ok", -1)), EDedoDivException);  // no such position
  Workbook.Tables.insert(u"Table1");
  EXPECT_THROW(Names.AddName(Range(u"Table1", -1)), EDedoDivException);
  EXPECT_EQ(Names.Count(), 6);
  EXPECT_EQ(Names.Item(3).Name, u"Delta");
  // A macro name need not be a valid name.
  TXlsNamedRange macro = Range(u"1macro", -1);
  macro.SetProc(true);
  EXPECT_EQ(Names.AddName(macro), 6);
}

TEST_F(NameRecordListTest, DeletingAUsedNameKeepsItsPlaceAndAnUnusedOneShiftsLaterReferences) {
  AddNames({u"Na", u"Nb", u"Nc", u"Nd", u"Ne"});
  Workbook.Used = {1};
  Names.DeleteName(1);
  EXPECT_EQ(Names.Count(), 5);
  EXPECT_FALSE(Names.Item(1).HasFormulaData());
  EXPECT_EQ(Names.Item(1).Name, u"Nb");
  EXPECT_TRUE(Workbook.Updates.empty());

  Names.DeleteName(2);
  EXPECT_EQ(Names.Count(), 4);
  EXPECT_EQ(Names.GetNamePos(-1, u"Nd"), 2);
  ASSERT_EQ(Workbook.Updates.size(), 1u);
  EXPECT_EQ(Workbook.Updates[0], (std::vector<int32_t>{0, 0, 1, 1, 1}));
  EXPECT_THROW(Names.DeleteName(4), EDedoDivException);
}

TEST_F(NameRecordListTest, DeletedSheetsTakeTheirUnusedLocalNamesAlongAndTurnUsedOnesGlobal) {
  Names.AddName(Range(u"Total", -1));    // 0
  Names.AddName(Range(u"Total", 1));     // 1, on the deleted sheet, used
  Names.AddName(Range(u"Local", 1));     // 2, on the deleted sheet, unused
  Names.AddName(Range(u"Later", 2));     // 3, on the sheet after it
  Workbook.NameCount = Names.Count();
  Workbook.Used = {1};
  Names.DeleteSheets(1, 1);
  EXPECT_EQ(Names.Count(), 3);
  EXPECT_EQ(Names.Item(1).Name, u"ref?0_Total");
  EXPECT_EQ(Names.Item(1).RangeSheet, -1);
  EXPECT_EQ(Names.Item(2).RangeSheet, 1);
  EXPECT_EQ(Names.GetNamePos(1, u"later"), 2);
  ASSERT_EQ(Workbook.Updates.size(), 1u);
}

TEST_F(NameRecordListTest, CommentsGoToTheFirstNameOfTheirTextThatHasNone) {
  Names.AddName(Range(u"Dup", 1));
  Names.AddName(Range(u"Other", -1));
  Names.AddName(Range(u"Dup", -1));
  Names.AddComment(TNameCmtRecord(u"DUP", u"first"));
  Names.AddComment(TNameCmtRecord(u"dup", u"second"));
  Names.AddComment(TNameCmtRecord(u"missing", u"none"));
  EXPECT_EQ(Names.Item(0).Comment, u"first");
  EXPECT_EQ(Names.Item(2).Comment, u"second");
  EXPECT_EQ(Names.Item(1).Comment, u"");
}

TEST_F(NameRecordListTest, CopyingASheetCopiesOnlyItsAutofilterNameUnlessAllAreAsked) {
  TFakeNameWorkbook sourceBook;
  TNameRecordList source(&sourceBook);
  const UString filter(1, static_cast<char16_t>(13));
  source.AddName(Range(filter, 0));
  source.AddName(Range(u"Area", 0));
  source.Add(TNameRecord::CreateAddin(u"Udf", false));
  TSheetInfo info(-1, 0, 1, nullptr, nullptr, nullptr, nullptr, false);
  Names.InsertSheets(0, 1, 2, info, false, &source);
  ASSERT_EQ(Names.Count(), 2);
  EXPECT_EQ(Names.Item(0).Name, filter);
  EXPECT_EQ(Names.Item(0).RangeSheet, 1);
  EXPECT_EQ(Names.Item(1).RangeSheet, 2);
  EXPECT_EQ(Workbook.CountryDeletions, 2);  // a built-in name was added

  TNameRecordList all(&Workbook);
  all.InsertSheets(0, 1, 1, info, true, &source);
  EXPECT_EQ(all.Count(), 2);  // the add-in name stays behind
}

TEST_F(NameRecordListTest, AddinNamesAreSharedByText) {
  AddNames({u"Rate"});
  EXPECT_EQ(Names.AddAddin(u"RATE", false), 0);
  EXPECT_EQ(Names.AddAddin(u"_xlfn.CONCAT", true), 1);
  EXPECT_EQ(Names.AddAddin(u"_XLFN.concat", true), 1);
  EXPECT_EQ(Names.Count(), 2);
}

TEST_F(NameRecordListTest, TheListWritesItsNamesInPositionOrder) {
  testing_support::TTestBiff8Converter converter;
  Names.Add(TNameRecord::CreateTempName(u"Zed", -1));
  Names.Add(TNameRecord::CreateTempName(u"Abc", 0));
  testing_support::TMemoryDataStream stream;
  TSaveData saveData;
  Names.SaveToStream(stream, saveData);
  const std::vector<uint8_t> zed = {0x18, 0, 18, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z', 'e', 'd'};
  const std::vector<uint8_t> abc = {0x18, 0, 18, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 'A', 'b', 'c'};
  std::vector<uint8_t> expected = zed;
  expected.insert(expected.end(), abc.begin(), abc.end());
  EXPECT_EQ(stream.Bytes, expected);
}

} }  // namespace
}  // namespace dedodiv
