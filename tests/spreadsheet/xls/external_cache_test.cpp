// The values a workbook caches of other workbooks' cells: read from the XCT
// and CRN records after their SUPBOOK, kept with the book, and written back
// in an .xls and in an xlsx's external link parts.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<uint8_t> Corpus(const std::string& name) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The cached values of each book that has some, in the books' order: (sheet,
// row, col) to the value's kind and text.
using TBookCache = std::map<std::tuple<int, int, int>, UString>;
using TCache = std::vector<TBookCache>;

TCache CacheOf(DAziZada& xls) {
  TCache cache;
  const TSupBookRecordList& books = xls.Workbook().Globals().References->Supbooks();
  for (int32_t b = 0; b < books.Count(); ++b) {
    TBookCache book;
    for (int32_t s = 0; s < books[b]->ExternalSheetDataCount(); ++s) {
      const TExternalSheetData* data = books[b]->SheetData(s);
      if (data == nullptr) continue;
      data->ForEach([&](int32_t row, int32_t col, const TBaseRecord* cell) {
        const auto* value = dynamic_cast<const TCellRecord*>(cell);
        const TCellValue v = value ? value->GetValue(nullptr) : TCellValue();
        book[{s, row, col}] = UString(1, char16_t(u'0' + int(v.ValueType()))) + u":" + v.ToSimpleString();
      });
    }
    if (!book.empty()) cache.push_back(std::move(book));
  }
  return cache;
}

std::vector<uint8_t> SaveAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

void Open(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format) {
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, format);
}

TEST(ExternalCache, CorpusCachesGoThroughXlsAndXlsx) {
  // Numbers, texts, blanks, errors and Booleans of other books, one to many
  // sheets per book (56450.xls caches over 18,000 runs).
  for (const char* name : {"XRefCalc.xls", "27364.xls", "15228.xls", "44593.xls", "49931.xls", "56450.xls",
                           "14330-1.xls", "46670_http.xls"}) {
    SCOPED_TRACE(name);
    DAziZada xls;
    Open(xls, Corpus(name), TFileFormats::Xls);
    const TCache read = CacheOf(xls);
    EXPECT_FALSE(read.empty());

    DAziZada again;
    Open(again, SaveAs(xls, TFileFormats::Xls), TFileFormats::Xls);
    EXPECT_EQ(CacheOf(again), read);
    // Written again from the copy, the .xls is the same size: nothing grows.
    EXPECT_EQ(SaveAs(again, TFileFormats::Xls).size(), SaveAs(xls, TFileFormats::Xls).size());

    DAziZada fromXlsx;
    Open(fromXlsx, SaveAs(xls, TFileFormats::Xlsx), TFileFormats::Xlsx);
    TCache viaXlsx = CacheOf(fromXlsx);
    // An empty text comes back from the xlsx form as a blank.
    TCache expected = read;
    for (TBookCache& book : expected)
      for (auto& [key, value] : book)
        if (value == u"3:") value = u"0:";
    EXPECT_EQ(viaXlsx, expected);
  }
}

// A workbook with one other book whose cache is built in code, saved as .xls.
struct TBookWithCache {
  DAziZada Xls;
  TSupBookRecord* Book = nullptr;
  TBookWithCache() {
    Xls.NewFile(1);
    TReferences& refs = *Xls.Workbook().Globals().References;
    refs.EnsureLocalSupBook(1);
    auto book = TSupBookRecord::CreateExternalRef(u"marks.xls", u"Scores");
    book->AddExternalSheets({u"Names"});
    Book = book.get();
    refs.AddSupBook(std::move(book));
  }
  static TExternalSheetData::TCellHolder Cell(std::unique_ptr<TBaseRecord> r) {
    return TExternalSheetData::TCellHolder(r.release());
  }
};

TEST(ExternalCache, ValuesOfEveryKindAndTheGridsEdges) {
  TBookWithCache b;
  TExternalSheetData& scores = *b.Book->GetSheet(0);
  scores.Add(0, 0, TBookWithCache::Cell(std::make_unique<TNumberRecord>(2.5)));
  scores.Add(0, 1, TBookWithCache::Cell(std::make_unique<TBoolErrRecord>(true)));
  scores.Add(0, 2, TBookWithCache::Cell(std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrDiv0)));
  scores.Add(0, 3, TExternalSheetData::TCellHolder(TBlankRecord::Instance()));
  scores.Add(0, 5, TBookWithCache::Cell(std::make_unique<TxLabelRecord>(u"plain")));
  scores.Add(65535, 255, TBookWithCache::Cell(std::make_unique<TxLabelRecord>(u"\u03b1\u03b2 wide")));
  // Beyond the .xls grid: cannot be written there, kept in the xlsx form.
  scores.Add(70000, 0, TBookWithCache::Cell(std::make_unique<TNumberRecord>(1)));
  scores.Add(0, 300, TBookWithCache::Cell(std::make_unique<TNumberRecord>(1)));
  // A text longer than one record holds is cut to what fits.
  b.Book->GetSheet(1)->Add(4, 4, TBookWithCache::Cell(std::make_unique<TxLabelRecord>(UString(9000, u'x'))));
  const TCache inMemory = CacheOf(b.Xls);

  DAziZada again;
  Open(again, SaveAs(b.Xls, TFileFormats::Xls), TFileFormats::Xls);
  TCache expected = inMemory;
  ASSERT_EQ(expected.size(), 1u);
  expected[0].erase({0, 70000, 0});
  expected[0].erase({0, 0, 300});
  expected[0][{1, 4, 4}] = inMemory[0].at({1, 4, 4}).substr(0, 2 + 4108);
  const TCache back = CacheOf(again);
  EXPECT_EQ(back, expected);

  DAziZada viaXlsx;
  Open(viaXlsx, SaveAs(b.Xls, TFileFormats::Xlsx), TFileFormats::Xlsx);
  EXPECT_EQ(CacheOf(viaXlsx), inMemory);
}

TEST(ExternalCache, MalformedRecordsAreRefused) {
  TBookWithCache b;
  b.Book->GetSheet(0)->Add(1, 1, TBookWithCache::Cell(std::make_unique<TNumberRecord>(7)));
  const std::vector<uint8_t> good = SaveAs(b.Xls, TFileFormats::Xls);
  DAziZada xls;
  Open(xls, good, TFileFormats::Xls);
  TSupBookRecord& book = *xls.Workbook().Globals().References->Supbooks()[1];
  struct Case {
    const char* Name;
    TBytes Xct;  // empty: none before the CRN
    TBytes Crn;
  } cases[] = {
      {"CRN without XCT", {}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"value cut short", {1, 0, 0, 0}, {1, 1, 0, 0, 1, 0, 0, 0}},
      {"last column before first", {1, 0, 0, 0}, {0, 1, 0, 0}},
      {"unknown value kind", {1, 0, 0, 0}, {1, 1, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"text longer than the record", {1, 0, 0, 0}, {1, 1, 0, 0, 2, 5, 0, 0, 'a'}},
      {"row header cut", {1, 0, 0, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto fresh = TSupBookRecord::CreateExternalRef(u"other.xls", u"A");
    if (!c.Xct.empty()) fresh->LoadXct(c.Xct);
    EXPECT_THROW(fresh->LoadCrn(c.Crn), Exception);
  }
  // A negative count (the link is not valid) is kept as such.
  auto invalid = TSupBookRecord::CreateExternalRef(u"other.xls", u"A");
  invalid->LoadXct({0xFF, 0xFF, 0, 0});
  invalid->LoadCrn({0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
  const auto records = invalid->CachedValueRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, 0x0059);
  EXPECT_EQ(records[0].second, (TBytes{0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(records[1].second, (TBytes{0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  // The workbook's own entry and the add-in book never carry a cache.
  EXPECT_TRUE(TSupBookRecord::Create(1)->CachedValueRecords().empty());
  EXPECT_EQ(book.SheetData(0)->Count(), 1);
}

} }  // namespace
}  // namespace dedodiv
