#include "spreadsheet/records/page_setup_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/record_guid.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::SavedBytes;
using testing_support::TMemoryDataStream;


TEST(SetupRecord, NewRecordBytesAndUninitialisedAnswers) {
  TSetupRecord r;
  EXPECT_EQ(SavedBytes(r), RecordBytes(0x00A1, {0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x01,
                                              0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0,
                                              0, 0, 0xE0, 0x3F, 0x01, 0x00}));
  EXPECT_TRUE(r.Get_PrintOptionsNotInit());
  EXPECT_EQ(r.Get_PaperSize(), 0);
  EXPECT_EQ(r.Get_Scale(), 100);
  EXPECT_EQ(r.Get_HPrintRes(), 100);
  EXPECT_EQ(r.Get_VPrintRes(), 100);
  EXPECT_EQ(r.Get_Copies(), 1);
  EXPECT_EQ(r.Get_PrintErrors(), TPrintErrors::AsDisplayed);
  EXPECT_EQ(r.Get_PrintComments(), TPrintComments::None);
  EXPECT_TRUE(r.GetPageLandscape(true));
  EXPECT_FALSE(r.GetPageLandscape(false));
  EXPECT_DOUBLE_EQ(r.Get_HeaderMargin(), 0.5);
  EXPECT_EQ(r.Get_FitWidth(), 1);
}

TEST(SetupRecord, SettingAPrinterValueInitialisesTheOthers) {
  TSetupRecord r;
  r.Set_PaperSize(TPaperSize::A4);
  EXPECT_FALSE(r.Get_PrintOptionsNotInit());
  EXPECT_EQ(r.Get_PaperSize(), 9);
  EXPECT_EQ(r.Get_Scale(), 100);
  EXPECT_EQ(r.Get_HPrintRes(), 600);
  EXPECT_EQ(r.Get_VPrintRes(), 600);
  EXPECT_EQ(r.Get_Copies(), 1);
  EXPECT_FALSE(r.GetPageLandscape(true));  // portrait
  EXPECT_EQ(r.GetWord(10), 0x0102);
}

// Reading the options writes nothing; the setters' preparation writes the
// printer defaults in and leaves the record not initialised.
TEST(SetupRecord, GetPrintOptionsReadsAndWritePrinterDefaultsPrepares) {
  TSetupRecord r;
  const TBytes before = SavedBytes(r);
  EXPECT_EQ(r.GetPrintOptions(false), 0x0104);
  EXPECT_EQ(r.GetPrintOptions(true), 0x0106);
  EXPECT_EQ(SavedBytes(r), before);
  r.WritePrinterDefaults();
  EXPECT_EQ(r.GetWord(10), 0x0106);
  EXPECT_TRUE(r.Get_PrintOptionsNotInit());
  EXPECT_EQ(r.GetWord(0), 1);
  EXPECT_EQ(r.GetWord(2), 100);
  EXPECT_EQ(r.GetWord(12), 600);
  EXPECT_EQ(r.Get_Scale(), 100);
  EXPECT_EQ(r.GetPrintOptions(false), 0x0104);
}

TEST(SetupRecord, CommentsErrorsAndLandscape) {
  TSetupRecord r;
  r.Set_PrintComments(TPrintComments::AtEndOfSheet);
  EXPECT_EQ(r.Get_PrintComments(), TPrintComments::AtEndOfSheet);
  EXPECT_EQ(r.GetWord(10) & 0x0220, 0x0220);
  r.Set_PrintComments(TPrintComments::AsDisplayed);
  EXPECT_EQ(r.Get_PrintComments(), TPrintComments::AsDisplayed);
  r.Set_PrintComments(TPrintComments::None);
  EXPECT_EQ(r.GetWord(10) & 0x0220, 0);
  r.Set_PrintErrors(TPrintErrors::AsNA);
  EXPECT_EQ(r.Get_PrintErrors(), TPrintErrors::AsNA);
  r.Set_PrintErrors(TPrintErrors::AsBlanks);
  EXPECT_EQ(r.GetWord(10) & 0x0C00, 0x0400);
  r.SetPageLandscape(true);
  EXPECT_TRUE(r.GetPageLandscape(false));
  r.UnInitPrintOptions();
  EXPECT_EQ(r.Get_PrintErrors(), TPrintErrors::AsDisplayed);
  EXPECT_EQ(r.Get_PrintComments(), TPrintComments::None);
}

TEST(SetupRecord, PageStartIsNullableWithoutInitialising) {
  TSetupRecord r;
  EXPECT_TRUE(r.Get_PageStart().IsNull());  // new record: bit 7 clear, word 4 = 1
  r.Set_PageStart(-5);
  EXPECT_EQ(r.Get_PageStart().Value(), -5);
  EXPECT_TRUE(r.Get_PageStartInitialized());
  EXPECT_TRUE(r.Get_PrintOptionsNotInit());
  r.Set_PageStart(NullableInt32::Null());
  EXPECT_TRUE(r.Get_PageStart().IsNull());
  EXPECT_EQ(r.GetInt16(4), -5);
}

TEST(SetupRecord, OutOfRangeValuesRaiseAndLeaveTheRecord) {
  struct Case {
    void (TSetupRecord::*set)(int32_t);
    int32_t value;
    const char16_t* name;
    int32_t low, high;
  } cases[] = {
      {&TSetupRecord::Set_Scale, 70000, u"PrintScale", 0, 65535},
      {&TSetupRecord::Set_HPrintRes, -1, u"PrintXResolution", 0, 65535},
      {&TSetupRecord::Set_VPrintRes, 65536, u"PrintYResolution", 0, 65535},
      {&TSetupRecord::Set_Copies, -3, u"PrintCopies", 0, 65535},
      {&TSetupRecord::Set_FitWidth, 65536, u"PrintNumberHorizontalPages", 0, 65535},
      {&TSetupRecord::Set_FitHeight, -1, u"PrintNumberVerticalPages", 0, 65535},
  };
  for (const Case& c : cases) {
    TSetupRecord r;
    const TBytes before = r.Data;
    try {
      (r.*c.set)(c.value);
      ADD_FAILURE() << "no exception";
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrXlsIndexOutBounds);
      EXPECT_EQ(e.Message(),
                XlsMessages::GetString(TXlsErr::ErrXlsIndexOutBounds, {c.value, UString(c.name), c.low, c.high}));
    }
    EXPECT_EQ(r.Data, before);
  }
  TSetupRecord r;
  EXPECT_THROW(r.Set_PageStart(32768), EDedoDivZizAduzuviException);
  EXPECT_THROW(r.Set_PageStart(-32769), EDedoDivZizAduzuviException);
  r.Set_PageStart(-32768);
  EXPECT_EQ(r.Get_PageStart().Value(), -32768);
}

TEST(SetupRecord, LoadedShortDataIsCompletedAndCopiesAreIndependent) {
  std::unique_ptr<TContinueRecord> none;
  TSetupRecord r(0x00A1, {0x09, 0x00, 0x32, 0x00}, none);
  EXPECT_EQ(r.DataSize(), 34);
  EXPECT_EQ(r.GetWord(0), 9);
  EXPECT_EQ(r.GetWord(2), 50);
  EXPECT_EQ(r.GetWord(10), 0x0104);
  auto copy = r.DoCopyTo(nullptr);
  auto* setup = dynamic_cast<TSetupRecord*>(copy.get());
  ASSERT_NE(setup, nullptr);
  setup->Set_Scale(80);
  EXPECT_EQ(r.GetWord(2), 50);
}

TEST(PlsRecord, LongDriverDataIsCutIntoContinueParts) {
  TBytes data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  auto pls = TPlsRecord::FromLongData(data);
  EXPECT_EQ(pls->Id, 0x004D);
  ASSERT_EQ(pls->DataSize(), 8224);
  ASSERT_NE(pls->ContinueRec, nullptr);
  EXPECT_EQ(pls->ContinueRec->Id, 0x003C);
  EXPECT_EQ(pls->ContinueRec->DataSize(), 8224);
  ASSERT_NE(pls->ContinueRec->ContinueRec, nullptr);
  EXPECT_EQ(pls->ContinueRec->ContinueRec->DataSize(), 3552);
  EXPECT_EQ(pls->ContinueRec->ContinueRec->ContinueRec, nullptr);
  TBytes joined;
  for (const TxBaseRecord* r = pls.get(); r; r = r->ContinueRec.get())
    joined.insert(joined.end(), r->Data.begin(), r->Data.end());
  EXPECT_EQ(joined, data);
  EXPECT_EQ(pls->TotalSize(), 20000 + 12);

  auto empty = TPlsRecord::FromLongData({});
  EXPECT_EQ(empty->DataSize(), 0);
  EXPECT_EQ(empty->ContinueRec, nullptr);
  auto exact = TPlsRecord::FromLongData(TBytes(8224, 1));
  EXPECT_EQ(exact->ContinueRec, nullptr);
}

TEST(PageHeaderFooter, EmptyAndLongTexts) {
  TMemoryDataStream s;
  TPageHeaderFooterRecord::SaveRecord(s, 0x0014, u"");
  EXPECT_EQ(s.Bytes, RecordBytes(0x0014, {}));
  EXPECT_EQ(TPageHeaderFooterRecord::StandardSize(u""), 4);
  EXPECT_EQ(TPageHeaderFooterRecord::Text({}), u"");

  s.Bytes.clear();
  TPageHeaderFooterRecord::SaveRecord(s, 0x0015, u"&Pa");
  EXPECT_EQ(s.Bytes, RecordBytes(0x0015, {3, 0, 0, '&', 'P', 'a'}));
  EXPECT_EQ(TPageHeaderFooterRecord::StandardSize(u"&Pa"), 10);
  EXPECT_EQ(TPageHeaderFooterRecord::Text({3, 0, 0, '&', 'P', 'a'}), u"&Pa");

  s.Bytes.clear();
  TPageHeaderFooterRecord::SaveRecord(s, 0x0014, u"\u20AC1");
  EXPECT_EQ(s.Bytes, RecordBytes(0x0014, {2, 0, 1, 0xAC, 0x20, '1', 0}));

  const UString max(255, u'x');
  EXPECT_EQ(TPageHeaderFooterRecord::StandardSize(max), 4 + 3 + 255);
  const UString tooLong(256, u'x');
  s.Bytes.clear();
  try {
    TPageHeaderFooterRecord::SaveRecord(s, 0x0014, tooLong);
    ADD_FAILURE();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrHeaderFooterStringTooLong);
  }
  EXPECT_TRUE(s.Bytes.empty());
  EXPECT_THROW(TPageHeaderFooterRecord::StandardSize(tooLong), EDedoDivZizAduzuviException);
  // A count that runs past the data is refused, never read.
  EXPECT_ANY_THROW(TPageHeaderFooterRecord::Text({9, 0, 0, 'a'}));
}


THeaderFooterExtRecord::TSetupFinder SheetOnly() {
  return [](const TGUID& g) { return IsEmptyGuid(g); };
}

TEST(HeaderFooterExt, FirstPageOnlyRoundTrip) {
  THeaderAndFooter hf = THeaderAndFooter::Create();
  hf.FDiffFirstPage = true;
  hf.FScaleWithDoc = true;
  hf.FFirstHeader = u"A";
  hf.FFirstFooter = u"B";
  hf.FEvenHeader = u"not written";
  EXPECT_EQ(THeaderFooterExtRecord::StandardSize(hf), 42 + 4 + 4);
  TMemoryDataStream s;
  THeaderFooterExtRecord::SaveRecord(s, TGUID{}, hf);
  TBytes expected = {0x9C, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), 16, 0);
  expected.insert(expected.end(), {0x06, 0x00, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 'A', 1, 0, 0, 'B'});
  EXPECT_EQ(s.Bytes, RecordBytes(0x089C, expected));

  THeaderAndFooter back;
  EXPECT_TRUE(THeaderFooterExtRecord::Parse(expected, SheetOnly(), back));
  EXPECT_EQ(back.FFirstHeader, u"A");
  EXPECT_EQ(back.FFirstFooter, u"B");
  EXPECT_EQ(back.FEvenHeader, u"");
  EXPECT_TRUE(back.FDiffFirstPage);
  EXPECT_TRUE(back.FScaleWithDoc);
  EXPECT_FALSE(back.FDiffEvenPages);
}

TEST(HeaderFooterExt, EvenAndFirstTextsWithAViewId) {
  THeaderAndFooter hf = THeaderAndFooter::Create();
  hf.FDiffEvenPages = true;
  hf.FDiffFirstPage = true;
  hf.FAlignMargins = true;
  hf.FEvenHeader = u"eh";
  hf.FEvenFooter = u"";
  hf.FFirstHeader = u"\u00FCber";
  hf.FFirstFooter = u"\u4E2D";
  TGUID view{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  TMemoryDataStream s;
  THeaderFooterExtRecord::SaveRecord(s, view, hf);
  ASSERT_EQ(static_cast<int32_t>(s.Bytes.size()), THeaderFooterExtRecord::StandardSize(hf));
  TBytes data(s.Bytes.begin() + 4, s.Bytes.end());
  EXPECT_EQ(TBytes(data.begin() + 12, data.begin() + 28),
            (TBytes{4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16}));

  THeaderAndFooter back;
  EXPECT_FALSE(THeaderFooterExtRecord::Parse(data, SheetOnly(), back));  // unknown view: ignored
  EXPECT_EQ(back, THeaderAndFooter::Create());
  TGUID seen{};
  EXPECT_TRUE(THeaderFooterExtRecord::Parse(
      data, [&](const TGUID& g) { seen = g; return true; }, back));
  EXPECT_TRUE(SameGuid(seen, view));
  EXPECT_EQ(back.FEvenHeader, u"eh");
  EXPECT_EQ(back.FEvenFooter, u"");
  EXPECT_EQ(back.FFirstHeader, u"\u00FCber");
  EXPECT_EQ(back.FFirstFooter, u"\u4E2D");
  EXPECT_TRUE(back.FAlignMargins);
  EXPECT_FALSE(back.FScaleWithDoc);
}

TEST(HeaderFooterExt, DefaultsWriteNothingAndShortDataStops) {
  THeaderAndFooter hf = THeaderAndFooter::Create();
  hf.FScaleWithDoc = true;
  EXPECT_FALSE(THeaderFooterExtRecord::NeedsToSave(hf));
  EXPECT_EQ(THeaderFooterExtRecord::StandardSize(hf), 0);
  TMemoryDataStream s;
  THeaderFooterExtRecord::SaveRecord(s, TGUID{}, hf);
  EXPECT_TRUE(s.Bytes.empty());
  hf.FScaleWithDoc = false;
  EXPECT_TRUE(THeaderFooterExtRecord::NeedsToSave(hf));
  EXPECT_EQ(THeaderFooterExtRecord::StandardSize(hf), 42);

  hf.FDiffEvenPages = true;
  hf.FEvenHeader = UString(256, u'a');
  EXPECT_THROW(THeaderFooterExtRecord::StandardSize(hf), EDedoDivZizAduzuviException);
  EXPECT_THROW(THeaderFooterExtRecord::SaveRecord(s, TGUID{}, hf), EDedoDivZizAduzuviException);
  EXPECT_TRUE(s.Bytes.empty());

  THeaderAndFooter back;
  back.FDefaultHeader = u"stale";
  EXPECT_FALSE(THeaderFooterExtRecord::Parse(TBytes(28, 0), SheetOnly(), back));
  EXPECT_EQ(back, THeaderAndFooter::Create());
  TBytes flagsOnly(34, 0);
  flagsOnly[28] = 0x0F;
  EXPECT_TRUE(THeaderFooterExtRecord::Parse(flagsOnly, SheetOnly(), back));
  EXPECT_TRUE(back.FDiffEvenPages && back.FDiffFirstPage && back.FScaleWithDoc && back.FAlignMargins);
  // A text count that promises more than the record holds is refused.
  TBytes truncated(41, 0);
  truncated[28] = 1;
  truncated[30] = 5;
  truncated[38] = 5;
  EXPECT_ANY_THROW(THeaderFooterExtRecord::Parse(truncated, SheetOnly(), back));
}

TEST(OneValueRecords, BoolDoubleMarginAndPrintSizeBytes) {
  EXPECT_TRUE(TBoolRecord::Value({1, 0}));
  EXPECT_FALSE(TBoolRecord::Value({2, 0}));
  EXPECT_FALSE(TBoolRecord::Value({1}));
  EXPECT_FALSE(TBoolRecord::Value({}));
  EXPECT_DOUBLE_EQ(TDoubleRecord::Value({0, 0, 0, 0, 0, 0, 0xE0, 0x3F}), 0.5);
  EXPECT_DOUBLE_EQ(TDoubleRecord::Value({0, 0, 0, 0, 0, 0, 0xE0}), 0);

  TMemoryDataStream s;
  THCenterRecord::SaveRecord(s, true);
  TVCenterRecord::SaveRecord(s, false);
  TPrintGridLinesRecord::SaveRecord(s, true);
  TPrintHeadersRecord::SaveRecord(s, false);
  TLeftMarginRecord::SaveRecord(s, -1);
  TRightMarginRecord::SaveRecord(s, 60);
  TTopMarginRecord::SaveRecord(s, 0.75);
  TBottomMarginRecord::SaveRecord(s, 0);
  TPrintSizeRecord::SaveRecord(s, TChartPrintSize::KeepAspectRatio);
  TBytes expected;
  for (const TBytes& r : {RecordBytes(0x0083, {1, 0}), RecordBytes(0x0084, {0, 0}), RecordBytes(0x002B, {1, 0}),
                          RecordBytes(0x002A, {0, 0}), RecordBytes(0x0027, {0, 0, 0, 0, 0, 0x80, 0x48, 0x40}),
                          RecordBytes(0x0028, {0, 0, 0, 0, 0, 0, 0xE8, 0x3F}), RecordBytes(0x0029, TBytes(8, 0)),
                          RecordBytes(0x0033, {2, 0})})
    expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(s.Bytes, expected);
  EXPECT_EQ(TMarginRecord::StandardSize(-1), 0);
  EXPECT_EQ(TMarginRecord::StandardSize(60), 12);
  EXPECT_EQ(TPrintSizeRecord::StandardSize(TChartPrintSize::NotDefined), 0);
  EXPECT_EQ(TPrintSizeRecord::StandardSize(TChartPrintSize::CustomView), 6);
}

} }  // namespace
}  // namespace dedodiv
