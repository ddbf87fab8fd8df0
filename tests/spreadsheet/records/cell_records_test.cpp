#include "spreadsheet/records/cell_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

uint32_t UpperHalf(double v) { return uint32_t(std::bit_cast<uint64_t>(v) >> 32); }

TEST(RKEncoding, FormsInTheirOrder) {
  struct Case {
    double value;
    bool encodes;
    int64_t rk;  // as unsigned 32 bits
  };
  const double sub = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {1.0, true, UpperHalf(1.0)},                        // float form before integer form
      {123456789, true, 123456789LL * 4 + 2},             // integer form
      {1.23, true, int64_t(UpperHalf(123.0)) + 1},        // x100, float form
      {12345.67, true, 1234567LL * 4 + 3},                // x100, integer form
      {536870911, true, 536870911LL * 4 + 2},
      {536870912, true, UpperHalf(536870912.0)},          // low half of the bits is zero
      {-536870912, true, UpperHalf(-536870912.0)},
      {-12, true, UpperHalf(-12.0)},                      // float form also for negatives
      {-123456789, true, uint32_t(-123456789 * 4 + 2)},
      {-0.0, true, 0},                                    // negative zero stored as zero
      {0.5, true, UpperHalf(0.5)},
      {1e-300, false, 0},
      {0.09999999999999999, false, 0},                    // x100 is 10, but 10/100 is 0.1
      {0.049999999999999996, false, 0},
      {0.3 - 0.2, false, 0},                              // 0.09999999999999998
      {1073741825, false, 0},                             // 2^30 + 1
      {1e301, false, 0},
      {sub, false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    int32_t rk = 0;
    ASSERT_EQ(TRKRecord::EncodeRK(c.value, rk), c.encodes) << c.value;
    if (!c.encodes) continue;
    EXPECT_EQ(uint32_t(rk), uint32_t(c.rk)) << c.value;
    const double back = TRKRecord::GetValue(rk);
    EXPECT_EQ(back, c.value == 0 ? 0.0 : c.value) << c.value;
    EXPECT_FALSE(std::signbit(back) && c.value == 0);
  }
  EXPECT_THROW(TRKRecord(1e-300), EDedoDivCoreException);
}

TSaveData SaveWith(int32_t styleXFs = 0) {
  TSaveData save;
  save.AddedRecords = {styleXFs};  // stands for the style XFs before the cells'
  return save;
}

// Writes one cell and checks that its size query agrees.
std::vector<std::pair<uint16_t, TBytes>> WriteCell(const TCell& cell, int32_t row, int32_t xfMode = 1) {
  TPositionStream out;
  TSaveData save = SaveWith(20);
  cell.SaveToStream(out, save, row, xfMode);
  EXPECT_EQ(int32_t(out.Bytes.size()), cell.SavedSize(xfMode));
  return SplitRecords(out.Bytes);
}

TEST(CellBytes, EachKindWrittenAndReadBack) {
  const double sub = std::numeric_limits<double>::denorm_min() * 8;
  struct Case {
    const char* what;
    TCell cell;
    uint16_t id;
    TCellValue value;
  };
  const Case cases[] = {
      {"rk float", TCell::Create(1, 3, std::make_unique<TRKRecord>(0.5)), 0x027E, TCellValue(0.5)},
      {"rk x100", TCell::Create(1, 3, std::make_unique<TRKRecord>(-12345.67)), 0x027E, TCellValue(-12345.67)},
      {"number", TCell::Create(1, 3, std::make_unique<TNumberRecord>(1e-300)), 0x0203, TCellValue(1e-300)},
      {"subnormal", TCell::Create(1, 3, std::make_unique<TNumberRecord>(sub)), 0x0203, TCellValue(0.0)},
      {"nan", TCell::Create(1, 3, std::make_unique<TNumberRecord>(std::nan(""))), 0x0205,
       TCellValue(TZozFormulaErrorValue::ErrNum)},
      {"-inf", TCell::Create(1, 3, std::make_unique<TNumberRecord>(-INFINITY)), 0x0205,
       TCellValue(TZozFormulaErrorValue::ErrNum)},
      {"true", TCell::Create(1, 3, std::make_unique<TBoolErrRecord>(true)), 0x0205, TCellValue(true)},
      {"#DIV/0!", TCell::Create(1, 3, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrDiv0)), 0x0205,
       TCellValue(TZozFormulaErrorValue::ErrDiv0)},
      {"#SPILL! saved as #VALUE!", TCell::Create(1, 3, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrSpill)),
       0x0205, TCellValue(TZozFormulaErrorValue::ErrValue)},
      {"blank", TCell::CreateBlank(1, 3), 0x0201, TCellValue()},
  };
  for (const Case& c : cases) {
    auto recs = WriteCell(c.cell, 7);
    ASSERT_EQ(recs.size(), 1u) << c.what;
    EXPECT_EQ(recs[0].first, c.id) << c.what;
    const TBytes& data = recs[0].second;
    EXPECT_EQ(byte_fields::GetWord(data, 0), 7) << c.what;
    EXPECT_EQ(byte_fields::GetWord(data, 2), 1) << c.what;
    EXPECT_EQ(byte_fields::GetWord(data, 4), 3 + 20) << c.what;  // cell XF behind the style XFs
    TCellValue back;
    switch (c.id) {
      case 0x027E: back = TCell::Create(1, 3, std::make_unique<TRKRecord>(data)).GetValue(nullptr); break;
      case 0x0203: back = TNumberRecord(data).GetValue(nullptr); break;
      case 0x0205: back = TBoolErrRecord(data).GetValue(nullptr); break;
      default: break;
    }
    EXPECT_EQ(back, c.value) << c.what;
    c.cell.FreeRec();
  }
}

TEST(CellBytes, XFModesAndTheDefaultFormat) {
  TCell rk = TCell::CreateRK(2, 0, 6);
  EXPECT_EQ(WriteCell(rk, 0)[0].second, TBytes({0, 0, 2, 0, 15, 0, 6, 0, 0, 0}));  // XF 0 is written as 15
  EXPECT_EQ(WriteCell(rk, 0, -1)[0].second, TBytes({0, 0, 2, 0, 0, 0, 6, 0, 0, 0}));
  EXPECT_EQ(WriteCell(rk, 0, 0)[0].second, TBytes({0, 0, 2, 0, 6, 0, 0, 0}));
  TCell nan = TCell::Create(2, 0, std::make_unique<TNumberRecord>(std::nan("")));
  EXPECT_EQ(WriteCell(nan, 0, 0)[0].second, TBytes({0, 0, 2, 0, 0x24, 0x01}));
  nan.FreeRec();
}

TEST(CellBytes, RowsAndColumnsBeyondTheFormatAreRefusedBeforeWriting) {
  TPositionStream out;
  TSaveData save;
  EXPECT_EQ(XlsErrorOf([&] { TCell::CreateRK(0, 0, 2).SaveToStream(out, save, 65536, 1); }), TXlsErr::ErrTooManyRows);
  EXPECT_EQ(XlsErrorOf([&] { TCell::CreateRK(256, 0, 2).SaveToStream(out, save, 0, 1); }),
            TXlsErr::ErrTooManyColumns);
  EXPECT_TRUE(out.Bytes.empty());
}

TEST(CellEntry, PacksColumnXFAndRK) {
  TCell c = TCell::Create(16383, 0xFFFF, std::make_unique<TRKRecord>(2.0));
  EXPECT_TRUE(c.IsRK());
  EXPECT_EQ(c.Get_Col(), 16383);
  EXPECT_EQ(c.Get_XF(), 0xFFFF);
  EXPECT_EQ(c.GetValue(nullptr), TCellValue(2.0));
  EXPECT_EQ(c.IncCol(-1).Get_Col(), 16382);
  EXPECT_TRUE(c.IncCol(-1).IsRK());
  EXPECT_TRUE(TCell().Get_IsEmpty());
  EXPECT_FALSE(TCell::CreateRK(0, 0, 0).Get_IsEmpty());
  for (int32_t col : {-1, 16384, 0x7FFF}) {
    EXPECT_EQ(XlsErrorOf([&] { TCell::CreateBlank(col, 0); }), TXlsErr::ErrExcelInvalid) << col;
    EXPECT_EQ(XlsErrorOf([&] { c.ChangeCol(col); }), TXlsErr::ErrExcelInvalid) << col;
  }
  TCell n = TCell::Create(0, 0, std::make_unique<TNumberRecord>(1.5));
  EXPECT_EQ(XlsErrorOf([&] { n.ChangeXF(0x10000); }), TXlsErr::ErrExcelInvalid);
  n.FreeRec();
}

TEST(CellEntry, ValuesAndCopies) {
  TCell b = TCell::CreateBlank(0, 1);
  EXPECT_TRUE(b.Get_IsBlank());
  EXPECT_EQ(b.Clone(nullptr).Get_AsCell(), b.Get_AsCell());  // the shared blank
  b.FreeRec();                                                 // never frees the shared blank
  EXPECT_TRUE(TCell::CreateBlank(0, 1).Get_IsBlank());

  TCell n = TCell::Create(4, 1, std::make_unique<TNumberRecord>(3.25));
  TCell copy = n.Clone(nullptr, 9, 2);
  EXPECT_NE(copy.Get_AsCell(), n.Get_AsCell());
  EXPECT_EQ(copy.Get_Col(), 9);
  EXPECT_EQ(copy.GetValue(nullptr), TCellValue(3.25));
  TCellValueType kind;
  TZozFormulaErrorValue error;
  EXPECT_EQ(copy.GetNumericValue(kind, error), 3.25);
  EXPECT_EQ(int32_t(error), 255);
  n.FreeRec();
  copy.FreeRec();

  TBoolErrRecord unknown(uint8_t(99), uint8_t(1));
  EXPECT_EQ(unknown.GetValue(nullptr), TCellValue(TZozFormulaErrorValue::ErrNA));
  TBoolErrRecord spill(TZozFormulaErrorValue::ErrSpill);
  EXPECT_EQ(spill.GetValue(nullptr), TCellValue(TZozFormulaErrorValue::ErrSpill));
  EXPECT_EQ(spill.GetNumericValue(kind, error), 0.0);
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrSpill);
  EXPECT_THROW(TNumberRecord(TBytes(13, 0)), ERangeError);
  EXPECT_THROW(TBoolErrRecord(TBytes(7, 0)), ERangeError);
}

TEST(CellJoining, RunsOfRKAndBlanks) {
  TCell rk1 = TCell::CreateRK(3, 1, 6), rk2 = TCell::CreateRK(4, 1, 10), gap = TCell::CreateRK(6, 1, 10);
  TCell blank = TCell::CreateBlank(5, 1);
  EXPECT_TRUE(rk1.CanJoinNext(rk2, 255));
  EXPECT_FALSE(rk1.CanJoinNext(rk2, 3));  // beyond the saved columns
  EXPECT_FALSE(rk2.CanJoinNext(blank, 255));
  EXPECT_FALSE(blank.CanJoinNext(gap, 255));
  EXPECT_FALSE(rk2.CanJoinNext(gap, 255));

  // Two RK cells as one MULRK: 4 + 6 + 12 bytes.
  TPositionStream out;
  TSaveData save = SaveWith(0);
  const int32_t size = rk1.TotalSizeFirst() + rk2.TotalSizeLast();
  EXPECT_EQ(size, 22);
  rk1.SaveFirstMul(out, save, 2, size);
  rk2.SaveLastMul(out, save);
  EXPECT_EQ(out.Bytes, RecordBytes(0x00BD, {2, 0, 3, 0, 1, 0, 6, 0, 0, 0, 1, 0, 10, 0, 0, 0, 4, 0}));

  TCell b1 = TCell::CreateBlank(0, 2), b2 = TCell::CreateBlank(1, 2), b3 = TCell::CreateBlank(2, 2);
  TPositionStream blanks;
  const int32_t bsize = b1.TotalSizeFirst() + b2.TotalSizeMid() + b3.TotalSizeLast();
  b1.SaveFirstMul(blanks, save, 0, bsize);
  b2.SaveMidMul(blanks, save);
  b3.SaveLastMul(blanks, save);
  EXPECT_EQ(blanks.Bytes, RecordBytes(0x00BE, {0, 0, 0, 0, 2, 0, 2, 0, 2, 0, 2, 0}));
  EXPECT_EQ(int32_t(blanks.Bytes.size()), bsize);
}

TEST(MultipleValueRecords, SplitByTheirSizeAndRefuseColumnsPastTheSheet) {
  // Three XF/RK pairs; the last-column word says 9, the size says 3 cells.
  TBytes mulrk = {5, 0, 10, 0, 1, 0, 6, 0, 0, 0, 2, 0, 10, 0, 0, 0, 3, 0, 0x00, 0x00, 0xF0, 0x3F, 9, 0};
  std::unique_ptr<TContinueRecord> none;
  TMulRKRecord rec(TMulRKRecord::RecordId, mulrk, nullptr, none);
  std::vector<TCell> cells;
  while (!rec.Eof()) cells.push_back(rec.ExtractOneRecord());
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[2].Get_Col(), 12);
  EXPECT_EQ(cells[2].Get_XF(), 3);
  EXPECT_EQ(cells[0].GetValue(nullptr), TCellValue(1.0));
  EXPECT_EQ(cells[2].GetValue(nullptr), TCellValue(1.0));
  EXPECT_TRUE(cells[1].IsRK());

  TBytes mulblank = {5, 0, 0xFE, 0x3F, 1, 0, 2, 0, 3, 0, 0x00, 0x40};
  TMulBlankRecord blanks(TMulBlankRecord::RecordId, mulblank, nullptr, none);
  EXPECT_TRUE(blanks.ExtractOneRecord().Get_IsBlank());  // 16382
  EXPECT_EQ(blanks.ExtractOneRecord().Get_Col(), 16383);
  EXPECT_FALSE(blanks.Eof());
  EXPECT_EQ(XlsErrorOf([&] { blanks.ExtractOneRecord(); }), TXlsErr::ErrExcelInvalid);

  TMulRKRecord tiny(TMulRKRecord::RecordId, TBytes{1, 0}, nullptr, none);
  EXPECT_TRUE(tiny.Eof());
}

// A number kept in the entry itself reads, copies, sizes and saves as the
// same number in a NUMBER record (binary and Pocket Excel alike; the xlsx
// value in the xlsx cell values' tests).
TEST(CellEntry, InlineNumbersAreTheirNumberRecords) {
  const double sub = std::numeric_limits<double>::denorm_min() * 8;
  for (const double v : {1e-300, sub, 0.123456789, -1e301, 1e10, 1073741825.0, 45000.123456789}) {
    const TCell inl = TCell::CreateNumber(1, 3, v);
    const TCell rec = TCell::Create(1, 3, std::make_unique<TNumberRecord>(v));
    EXPECT_TRUE(inl.IsNumber() && inl.IsInline() && !inl.IsRK()) << v;
    EXPECT_EQ(inl.Get_AsRecord(), nullptr) << v;
    EXPECT_TRUE(inl.Get_HasValue() && inl.Get_IsCell() && !inl.Get_IsBlank() && !inl.Get_IsEmpty()) << v;
    EXPECT_EQ(inl.Get_AsLabel(), nullptr) << v;
    EXPECT_EQ(inl.GetValue(nullptr), rec.GetValue(nullptr)) << v;
    TCellValueType kind;
    TZozFormulaErrorValue error;
    EXPECT_EQ(inl.GetNumericValue(kind, error), v);
    EXPECT_EQ(kind, TCellValueType::Number);
    EXPECT_EQ(int32_t(error), 255);
    double got = 0, fromRecord = 0;
    EXPECT_TRUE(inl.TryGetNumber(got) && rec.TryGetNumber(fromRecord));
    EXPECT_EQ(got, fromRecord) << v;
    for (int32_t xfMode : {1, -1, 0}) {
      EXPECT_EQ(WriteCell(inl, 7, xfMode), WriteCell(rec, 7, xfMode)) << v << " " << xfMode;
      EXPECT_EQ(inl.SavedSize(xfMode), rec.SavedSize(xfMode)) << v;
    }
    EXPECT_EQ(inl.TotalSize(), rec.TotalSize());
    EXPECT_EQ(inl.TotalSizeNoHeaders(), rec.TotalSizeNoHeaders());
    EXPECT_EQ(inl.TotalSizeFirst() + inl.TotalSizeMid() + inl.TotalSizeLast(),
              rec.TotalSizeFirst() + rec.TotalSizeMid() + rec.TotalSizeLast());
    testing_support::TMemoryPxlStream pa, pb;
    TPxlSaveData pxl;
    inl.SaveToPxl(pa, 3, pxl, true, 1);
    rec.SaveToPxl(pb, 3, pxl, true, 1);
    EXPECT_EQ(pa.Bytes, pb.Bytes) << v;
    // Moves, new formats and copies keep the number in the entry; freeing
    // it frees nothing.
    const TCell moved = inl.Clone(nullptr, 9, 2);
    EXPECT_TRUE(moved.IsNumber() && inl.ChangeXF(0xFFFF).IsNumber() && inl.IncCol(-1).IsNumber());
    EXPECT_EQ(moved.Get_Col(), 9);
    EXPECT_EQ(moved.Get_XF(), 2);
    EXPECT_EQ(moved.GetValue(nullptr), inl.GetValue(nullptr));
    EXPECT_EQ(inl.ChangeXF(0xFFFF).Get_Col(), 1);
    inl.FreeRec();
    rec.FreeRec();
  }
  // What an RK holds goes into an RK; what is no finite number gets a
  // record, saved as #NUM!.
  EXPECT_TRUE(TCell::CreateNumber(0, 0, 0.5).IsRK());
  EXPECT_TRUE(TCell::CreateNumber(0, 0, -0.0).IsRK());
  for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
    const TCell c = TCell::CreateNumber(2, 0, bad);
    EXPECT_FALSE(c.IsInline());
    ASSERT_NE(c.Get_AsRecord(), nullptr);
    EXPECT_EQ(WriteCell(c, 0)[0].first, 0x0205);
    c.FreeRec();
  }
  EXPECT_EQ(XlsErrorOf([] { TCell::CreateNumber(16384, 0, 0.1234567); }), TXlsErr::ErrExcelInvalid);
  // Neither joins an RK neighbour into a MULRK.
  const TCell rk = TCell::CreateRK(3, 1, 6), inl = TCell::CreateNumber(4, 1, 0.123456789);
  EXPECT_FALSE(rk.CanJoinNext(inl, 255));
  EXPECT_FALSE(inl.CanJoinNext(TCell::CreateRK(5, 1, 6), 255));
}

TEST(CellPocketExcel, WritesValuesAndReportsWhatItDrops) {
  testing_support::TMemoryPxlStream out;
  TPxlSaveData save;
  TCell rk = TCell::CreateRK(2, 1, 6);
  rk.SaveToPxl(out, 3, save, true, 1);
  EXPECT_EQ(out.Bytes, TBytes({3, 3, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

  std::vector<UString> messages;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (info.Get_Error() == TDedoDivError::PxlDataDropped) messages.push_back(info.Get_Message());
  });
  testing_support::TMemoryPxlStream dropped;
  rk.SaveToPxl(dropped, 16384, save, true, 1);
  TCell::CreateRK(256, 1, 6).SaveToPxl(dropped, 0, save, true, 1);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_TRUE(dropped.Bytes.empty());
  EXPECT_EQ(messages.size(), 2u);
}

} }  // namespace
}  // namespace dedodiv
