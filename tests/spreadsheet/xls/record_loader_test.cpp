// The BIFF8 record loader's stream mechanics: record sizes at the format's
// limit, continuation chains of every continuation id, streams that end
// without an EOF or inside a chain, padding after the last record, and a
// whole workbook read through the compound file.

#include <gtest/gtest.h>

#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/test_biff8_converter.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/record_loader.h"
#include "spreadsheet/xls/workbook_load.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Bof;
using testing_support::CellHead;
using testing_support::Cat;
using testing_support::Word;
using testing_support::XlsErrorOf;

struct TLoaderOn {
  explicit TLoaderOn(const std::vector<uint8_t>& bytes) : Bytes(bytes), Input(Bytes), Loader(Input, Book.Globals()) {
    Loader.ReadHeader();
  }
  std::vector<uint8_t> Bytes;
  TMemoryRecordInput Input;
  TWorkbook Book{nullptr};
  TXlsRecordLoader Loader;
};

std::vector<uint16_t> ChainIds(const TxBaseRecord& record) {
  std::vector<uint16_t> ids;
  for (const TContinueRecord* c = record.ContinueRec.get(); c; c = c->ContinueRec.get()) ids.push_back(uint16_t(c->Id));
  return ids;
}

TEST(XlsRecordLoader, RecordSizesAtTheFormatsLimit) {
  testing_support::TStream st;
  st.Rec(0x0123, TBytes(8233, 7));
  TLoaderOn on(st.Bytes);
  std::unique_ptr<TxBaseRecord> record = on.Loader.LoadxBaseRecord();
  EXPECT_EQ(record->DataSize(), 8233);

  std::vector<uint8_t> big = Cat({Word(0x0123), Word(8234)});
  big.resize(big.size() + 8234, 1);
  TLoaderOn tooBig(big);
  EXPECT_EQ(XlsErrorOf([&] { tooBig.Loader.LoadxBaseRecord(); }), TXlsErr::ErrExcelInvalid);

  // Data cut short by the end of the stream.
  std::vector<uint8_t> cut = Cat({Word(0x0123), Word(20), TBytes(10, 0)});
  TLoaderOn shortData(cut);
  EXPECT_EQ(XlsErrorOf([&] { shortData.Loader.LoadxBaseRecord(); }), TXlsErr::ErrEofReached);
}

TEST(XlsRecordLoader, ContinuationRecordsOfEveryKindJoinTheRecordBeforeThem) {
  testing_support::TStream st;
  st.Rec(0x0006, {1, 2, 3}).Rec(0x003C, {4}).Rec(0x003C, {5}).Rec(0x003C, {6});
  st.Rec(0x0896, {1}).Rec(0x087F, {2}).Rec(0x0812, {3}).Rec(0x0875, {4}).Rec(0x089F, {5}).Rec(0x043C, {6});
  st.Rec(Xlr::EOF_);
  TLoaderOn on(st.Bytes);
  std::unique_ptr<TxBaseRecord> formula = on.Loader.LoadxBaseRecord();
  EXPECT_EQ(ChainIds(*formula), (std::vector<uint16_t>{0x003C, 0x003C, 0x003C}));
  EXPECT_EQ(formula->ContinueRec->ContinueRec->ContinueRec->Data, TBytes{6});
  std::unique_ptr<TxBaseRecord> theme = on.Loader.LoadxBaseRecord();
  EXPECT_EQ(ChainIds(*theme), (std::vector<uint16_t>{0x087F, 0x0812, 0x0875, 0x089F, 0x043C}));
  EXPECT_EQ(on.Loader.RecordHeader().Id, Xlr::EOF_);

  // Where a substream is carried as read, continuation records stay records.
  testing_support::TStream raw;
  raw.Rec(0x0123, {1}).Rec(0x003C, {2}).Rec(Xlr::EOF_);
  TLoaderOn carried(raw.Bytes);
  TMiscRecordList list;
  int32_t level = 1;
  while (level > 0) carried.Loader.LoadUnsupportedRecord(list, level);
  EXPECT_EQ(list.Count(), 3);
}

TEST(XlsRecordLoader, AStreamThatEndsWithoutItsEofReadsOneMadeUp) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::vector<uint16_t> Chain;  // of the record before the EOF
  };
  testing_support::TStream plain, inChain, padded;
  plain.Rec(0x0123, {1, 2});
  inChain.Rec(0x0123, {1, 2}).Rec(0x003C, {3});
  padded.Rec(0x0123, {1, 2}).Rec(Xlr::EOF_);
  padded.Bytes.insert(padded.Bytes.end(), {0, 0, 0});
  const Case cases[] = {{"no EOF", plain.Bytes, {}},
                        {"the stream ends inside a chain", inChain.Bytes, {0x003C}},
                        {"three stray bytes after the EOF", padded.Bytes, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoaderOn on(c.Bytes);
    std::unique_ptr<TxBaseRecord> record = on.Loader.LoadxBaseRecord();
    EXPECT_EQ(ChainIds(*record), c.Chain);
    EXPECT_FALSE(on.Loader.Eof());
    EXPECT_EQ(on.Loader.RecordHeader().Id, Xlr::EOF_);
    std::unique_ptr<TxBaseRecord> eof = on.Loader.LoadxBaseRecord();
    EXPECT_EQ(eof->Id, Xlr::EOF_);
    EXPECT_EQ(eof->DataSize(), 0);
    EXPECT_TRUE(on.Loader.Eof());
    EXPECT_EQ(on.Loader.LoadxBaseRecord(), nullptr);
  }
}

// A record whose stated length cannot be right (more than a record holds, or
// past the end of the stream) is read with its kind's fixed size when the
// records after that lead to the stream's closing EOF, with a trace entry;
// any other such record is refused as before.
TEST(XlsRecordLoader, AFixedSizeRecordStatingTooManyBytesIsReadWithItsSize) {
  const TBytes xf(20, 3);
  const TBytes number = Cat({CellHead(1, 1, 15), BitConverter::GetBytes(2.5)});
  auto stream = [&](uint16_t id, uint16_t stated, bool closed, const TBytes& after) {
    TBytes bytes = Cat({Word(0x0123), Word(1), {9}, Word(id), Word(stated), xf, after});
    if (closed) bytes = Cat({bytes, Word(Xlr::EOF_), Word(0)});
    return bytes;
  };
  const TBytes numberRecord = Cat({Word(Xlr::NUMBER), Word(14), number});
  const TBytes cutNumber = Cat({Word(Xlr::NUMBER), Word(400), number});
  const struct {
    const char* Name;
    TBytes Bytes;
    bool Mended;
  } cases[] = {
      {"an XF stating more than any record holds", stream(Xlr::XF, 0x9814, true, numberRecord), true},
      {"an XF stating bytes past the end", stream(Xlr::XF, 60, true, numberRecord), true},
      {"the records after it reach no EOF", stream(Xlr::XF, 0x9814, false, numberRecord), false},
      {"a record after it also runs past the end", stream(Xlr::XF, 0x9814, true, cutNumber), false},
      {"a FONT, whose size the format does not fix", stream(0x0031, 0x9814, true, numberRecord), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<UString> traced;
    TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
    TLoaderOn on(c.Bytes);
    ASSERT_EQ(on.Loader.LoadxBaseRecord()->Id, 0x0123);
    if (!c.Mended) {
      EXPECT_EQ(XlsErrorOf([&] { on.Loader.LoadxBaseRecord(); }), TXlsErr::ErrExcelInvalid);
      TDedoDivTrace::Set_OnError(nullptr);
      EXPECT_TRUE(traced.empty());
      continue;
    }
    std::unique_ptr<TxBaseRecord> mended = on.Loader.LoadxBaseRecord();
    std::unique_ptr<TxBaseRecord> cell = on.Loader.LoadxBaseRecord();
    std::unique_ptr<TxBaseRecord> eof = on.Loader.LoadxBaseRecord();
    TDedoDivTrace::Set_OnError(nullptr);
    EXPECT_EQ(mended->Data, xf);
    EXPECT_EQ(cell->Id, Xlr::NUMBER);
    EXPECT_EQ(cell->Data, number);
    EXPECT_EQ(eof->Id, Xlr::EOF_);
    EXPECT_TRUE(on.Loader.Eof());
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(u"0x00E0"), UString::npos);
  }
}

// A defined name whose record goes on in a CONTINUE record is read whole.
TEST(XlsRecordLoader, ANameRecordIsReadWithItsContinuation) {
  testing_support::TTestBiff8Converter converter;
  const std::string name = "LongName";
  const TBytes formula = {0x1E, 5, 0, 0x1E, 6, 0, 0x03};
  TBytes body = Cat({Word(0), {0, uint8_t(name.size())}, Word(uint16_t(formula.size())), Word(0), Word(0),
                     {0, 0, 0, 0}, {0}});
  body.insert(body.end(), name.begin(), name.end());
  body.insert(body.end(), formula.begin(), formula.end());
  testing_support::TStream st;
  st.Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::BOUNDSHEET, testing_support::BoundSheet("A"));
  st.Rec(Xlr::NAME, TBytes(body.begin(), body.begin() + 18)).Rec(Xlr::CONTINUE, TBytes(body.begin() + 18, body.end()));
  st.Rec(Xlr::EOF_).Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  TWorkbook book(nullptr);
  LoadBiff8WorkbookStream(book, st.Bytes);
  ASSERT_EQ(book.Names().Count(), 1);
  EXPECT_EQ(book.Names().Item(0).Name, u"LongName");
  EXPECT_EQ(book.Names().Item(0).FormulaData()->Count(), 3);
}

// A workbook stream inside a compound file, its last sheet cut before its
// EOF: it loads through the compound file with the cells read.
TEST(XlsRecordLoader, AWorkbookLoadsThroughTheCompoundFile) {
  testing_support::TStream st;
  st.Globals({"One", "Two"});
  st.Rec(Xlr::BOF, Bof(0x0010)).Rec(0x0203, Cat({CellHead(2, 1, 15), BitConverter::GetBytes(2.5)})).Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0010)).Rec(0x0203, Cat({CellHead(0, 0, 15), BitConverter::GetBytes(-1.0)}));
  for (size_t size : {size_t(0), size_t(5000)}) {
    SCOPED_TRACE(size);
    // Padded past the cutoff or not: the stream is read from the mini stream or the FAT.
    std::vector<uint8_t> bytes = st.Bytes;
    if (size > bytes.size()) bytes.resize(size, 0);
    const std::vector<uint8_t> file = cfb_test::OneStream(u"Workbook", bytes);
    auto stream = TMemoryStream_Create(file);
    TOle2File ole(*stream);
    ASSERT_TRUE(ole.SelectStream(u"Workbook"));
    TWorkbook book(nullptr);
    TXlsRecordLoader loader(ole, book.Globals());
    book.LoadFromStream(loader);
    ASSERT_EQ(book.Sheets().Count(), 2);
    EXPECT_EQ(book.Sheets().Item(0).Cells->GetValue(2, 1).AsNumber(), 2.5);
    EXPECT_EQ(book.Sheets().Item(1).Cells->GetValue(0, 0).AsNumber(), -1.0);
  }
}

} }  // namespace
}  // namespace dedodiv
