#include "spreadsheet/formats/format_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;
using testing_support::TMemoryPxlStream;

// Pins the calling thread's format settings: the invariant ones, or those
// with the given short date and long time patterns.
void PinPatterns(const UString& shortDate, const UString& longTime) {
  TFormatSettingsRecord settings = TDedoDivFormatSettings::CreateInvariantFormat();
  settings.ShortDateFormat = shortDate;
  settings.LongTimeFormat = longTime;
  TDedoDivFormatSettings::SetThreadFormat(std::make_shared<TDedoDivFormatSettings>(u"", settings));
}

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { PinPatterns(u"MM/dd/yyyy", u"HH:mm:ss"); }
  void TearDown() override {
    TDedoDivFormatSettings::SetThreadFormat(nullptr);
    TDedoDivTrace::Set_OnError(nullptr);
  }
  TFormatRecordList list;
};

TEST_F(FormatTest, FileRecordsRoundTripByteForByte) {
  const std::vector<TBytes> cases = {
      {0xA4, 0, 4, 0, 0, '0', '.', '0', '0'},       // 164 "0.00" compressed
      {0x05, 0, 2, 0, 1, 0x42, 0x30, 0x30, 0},       // 5, wide characters
      {0xA5, 0, 0, 0, 0},                           // 165, empty text
  };
  for (const TBytes& data : cases) {
    TFormatRecord rec(Xlr::FORMAT, data);
    TMemoryDataStream out;
    TSaveData save;
    rec.SaveToStream(out, save, 0);
    EXPECT_EQ(out.Bytes, RecordBytes(Xlr::FORMAT, data));
    EXPECT_EQ(rec.TotalSize(), static_cast<int32_t>(data.size()) + 4);
  }
}

// A record loaded from a file copies as it is, even with a text longer than
// a new format may have; a count with no characters behind it is refused.
TEST_F(FormatTest, LoadedRecordsCopyAsTheyAre) {
  TBytes data = {0xA4, 0, 0x2C, 0x01, 0};  // 300 compressed characters
  data.insert(data.end(), 300, '0');
  TFormatRecord loaded(Xlr::FORMAT, data);
  std::unique_ptr<TBaseRecord> copy = loaded.DoCopyTo(nullptr);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(loaded.Equals(copy.get()));

  EXPECT_THROW(TFormatRecord(Xlr::FORMAT, TBytes{0xA4, 0, 0x2C, 0x01}), ERangeError);
  TFormatRecord empty(Xlr::FORMAT, TBytes{0xA4, 0, 0, 0});  // an empty text may stop there
  EXPECT_TRUE(empty.DoCopyTo(nullptr));
}

// A count past the characters a record holds (61045_govdocs1_626534.xls
// counts 51 for the 50 of format 42) reads the characters there are, with a
// trace entry, as other readers take such a file; a string that says it has
// runs or an extension block after it is still refused.
TEST_F(FormatTest, ACountPastTheRecordReadsTheCharactersThereAre) {
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
  const struct {
    TBytes Data;
    UString Text;
  } cases[] = {
      {{0x2A, 0, 4, 0, 0, '0', '.', '0'}, u"0.0"},
      {{0x2A, 0, 3, 0, 1, 0x42, 0, 0x30, 0}, u"B0"},
      {{0x2A, 0, 2, 0, 1, 0x42, 0, 0x30}, u"B"},  // half a wide character is no character
      {{0x2A, 0, 9, 0, 0}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    traced.clear();
    const TFormatRecord rec(Xlr::FORMAT, c.Data);
    EXPECT_EQ(rec.FormatDef(), c.Text);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(u"number format 42"), UString::npos);
  }
  EXPECT_THROW(TFormatRecord(Xlr::FORMAT, TBytes({0x2A, 0, 4, 0, 0x08, 1, 0, '0'})), ERangeError);
}

TEST_F(FormatTest, BuiltInTables) {
  struct Case {
    int32_t id;
    const char16_t* text;
  };
  for (Case c : {Case{0, u""}, Case{2, u"0.00"}, Case{5, u""}, Case{12, u"# ?/?"}, Case{14, u"mm/dd/yyyy"},
                 Case{22, u"mm/dd/yyyy hh:mm"}, Case{38, u"#,##0 _$;[Red]-#,##0 _$"}, Case{46, u"[h]:mm:ss"},
                 Case{49, u"@"}})
    EXPECT_EQ(TFormatRecordList::XlsBuiltInFormats(c.id), c.text) << c.id;
  EXPECT_EQ(TFormatRecordList::XlsDxfBuiltInFormats(12), u"$#,##0.00_);[Red]\\$(#,##0.00\\)");
  EXPECT_EQ(TFormatRecordList::XlsDxfBuiltInFormats(19), u"mm/dd/yyyy");
  EXPECT_EQ(TFormatRecordList::XlsDxfBuiltInFormats(31), u"[h]:mm:ss");
  EXPECT_THROW(TFormatRecordList::XlsBuiltInFormats(50), ERangeError);
  EXPECT_THROW(TFormatRecordList::XlsDxfBuiltInFormats(32), ERangeError);
  const char16_t* const* pxl = TFormatRecordList::PxlBuiltInFormats();
  EXPECT_EQ(UString(pxl[13]), u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
  EXPECT_EQ(UString(pxl[41]), u"[hh]:mm:ss");
  EXPECT_EQ(UString(pxl[42]), u"");
  EXPECT_EQ(UString(pxl[71]), u"d \\d\\e mmmm \\d\\e yyyy");
  EXPECT_EQ(UString(pxl[157]), u"m/d/yyyy h:mm AM/PM");
  EXPECT_EQ(list.Format(50), u"");
  EXPECT_EQ(list.Format(-1), u"");
  EXPECT_EQ(list.DxfFormat(40), u"");
  EXPECT_EQ(list.FormatFromPxl(1), u"0.00");
}

TEST_F(FormatTest, RegionalTextsFollowTheCurrentFormatSettings) {
  struct Case {
    const char16_t* shortDate;
    const char16_t* longTime;
    const char16_t* date;
    const char16_t* dateTime;
  };
  for (Case c : {Case{u"d.M.yy", u"H:mm:ss", u"d/m/yy", u"d/m/yy h:mm"},
                 Case{u"yyyy-MM-dd", u"tt", u"yyyy/mm/dd", u"yyyy/mm/dd hh:mm"},
                 Case{u"dd/MM/yyyy", u"hh:mm:ss tt", u"dd/mm/yyyy", u"dd/mm/yyyy hh:mm"},
                 Case{u"--", u"", u"mm/dd/yyyy", u"mm/dd/yyyy hh:mm"}}) {
    PinPatterns(c.shortDate, c.longTime);
    SCOPED_TRACE(std::string(c.date, c.date + std::char_traits<char16_t>::length(c.date)));
    EXPECT_EQ(RegionalDateString(), c.date);
    EXPECT_EQ(RegionalDateTimeString(), c.dateTime);
    // Ids 14 and 22 (19 and 27 of the differential table) are computed at each call.
    EXPECT_EQ(TFormatRecordList::XlsBuiltInFormats(14), c.date);
    EXPECT_EQ(TFormatRecordList::XlsBuiltInFormats(22), c.dateTime);
    EXPECT_EQ(TFormatRecordList::XlsDxfBuiltInFormats(19), c.date);
    EXPECT_EQ(TFormatRecordList::XlsDxfBuiltInFormats(27), c.dateTime);
  }
}

TEST_F(FormatTest, OverLongTextsAreKeptAndTracedInRecoveryMode) {
  std::vector<std::pair<UString, UString>> traced;  // file name, format text
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    auto* entry = dynamic_cast<TRecoveryInvalidFormat*>(&info);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Get_Error(), TDedoDivError::RecoveryInvalidFormat);
    EXPECT_EQ(entry->Get_Message(), u"The file has an invalid format.");
    traced.emplace_back(entry->Get_FileName(), entry->Get_InvalidFormat());
  });
  const UString longText(256, u'0');
  TFormatRecord kept(longText, 164, true, u"book.xls");
  EXPECT_EQ(kept.FormatDef(), longText);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].first, u"book.xls");
  EXPECT_EQ(traced[0].second, longText);

  // Texts of 255 characters are fine and not traced; outside recovery mode the long one is refused.
  TFormatRecord(UString(255, u'0'), 165, true, u"book.xls");
  EXPECT_THROW(TFormatRecord(longText, 166, false, u"book.xls"), EDedoDivZizAduzuviException);
  EXPECT_EQ(traced.size(), 1u);

  // The kept text still writes out byte for byte.
  TMemoryDataStream out;
  TSaveData save;
  kept.SaveToStream(out, save, 0);
  EXPECT_EQ(static_cast<int32_t>(out.Bytes.size()), kept.TotalSize());
  EXPECT_EQ(kept.TotalSize(), 4 + 2 + 3 + 256);
}

TEST_F(FormatTest, AddFormatFindsBuiltInsAndAllocatesAboveEveryStoredId) {
  PinPatterns(u"dd.MM.yyyy", u"HH:mm:ss");
  EXPECT_EQ(list.AddFormat(u"dd/mm/yyyy"), 14);
  EXPECT_EQ(list.AddFormat(u""), 0);
  EXPECT_EQ(list.AddFormat(u"0.00"), 2);
  EXPECT_EQ(list.AddFormat(RegionalDateString()), 14);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.AddFormat(u"0.000"), 164);
  EXPECT_EQ(list.AddFormat(u"0.0000"), 165);
  EXPECT_EQ(list.AddFormat(u"0.000"), 164);

  TFormatRecordList loaded;
  loaded.SetBucket(std::make_unique<TFormatRecord>(u"a", 164, false, u""));
  loaded.SetBucket(std::make_unique<TFormatRecord>(u"b", 200, false, u""));
  EXPECT_EQ(loaded.AddFormat(u"new"), 201);

  // A file that used the largest id a format holds: new formats take the
  // free ids after the built-in ones, as no file holds an id past it.
  TFormatRecordList full;
  full.SetBucket(std::make_unique<TFormatRecord>(u"a", 164, false, u""));
  full.SetBucket(std::make_unique<TFormatRecord>(u"b", 0xFFFF, false, u""));
  EXPECT_EQ(full.AddFormat(u"new"), 165);
  EXPECT_EQ(full.AddFormat(u"newer"), 166);
  EXPECT_EQ(full.AddFormat(u"new"), 165);
}

TEST_F(FormatTest, RepeatedIdsInAFileDoNotStopTheLoad) {
  // Two ids carry the same text, then the earlier id is stored again.
  list.SetBucket(std::make_unique<TFormatRecord>(u"x", 164, false, u""));
  list.SetBucket(std::make_unique<TFormatRecord>(u"x", 165, false, u""));
  list.SetBucket(std::make_unique<TFormatRecord>(u"y", 165, false, u""));
  EXPECT_NO_THROW(list.SetBucket(std::make_unique<TFormatRecord>(u"z", 164, false, u"")));
  EXPECT_EQ(list.Format(164), u"z");
  EXPECT_EQ(list.Format(165), u"y");
  EXPECT_EQ(list.AddFormat(u"y"), 165);
  EXPECT_EQ(list.AddFormat(u"x"), 166);
}

TEST_F(FormatTest, SavesFromTheLowestStoredIdInOrder) {
  for (int32_t id : {164, 6, 5}) list.SetBucket(std::make_unique<TFormatRecord>(u"f", id, false, u""));
  TMemoryDataStream out;
  TSaveData save;
  list.SaveToStream(out, save, 0);
  ASSERT_EQ(out.Bytes.size(), 3u * 10);
  EXPECT_EQ(out.Bytes[4], 5);
  EXPECT_EQ(out.Bytes[14], 6);
  EXPECT_EQ(out.Bytes[24], 164);
  EXPECT_EQ(list.TotalSize(), 30);
}

TEST_F(FormatTest, IdAndLengthLimits) {
  TMemoryDataStream out;
  TSaveData save;
  TFormatRecord ok(u"0", 382, false, u"");
  EXPECT_NO_THROW(ok.SaveToStream(out, save, 0));
  TFormatRecord tooHigh(u"0", 383, false, u"");
  EXPECT_THROW(tooHigh.SaveToStream(out, save, 0), EDedoDivZizAduzuviException);
  TMemoryPxlStream pxl;
  TPxlSaveData pxlSave;
  EXPECT_THROW(tooHigh.SaveToPxl(pxl, 0, pxlSave), EDedoDivZizAduzuviException);
  EXPECT_THROW(TFormatRecord(u"0", -1, false, u""), EDedoDivZizAduzuviException);
  EXPECT_THROW(list.AddFormat(UString(256, u'0')), EDedoDivZizAduzuviException);
  EXPECT_NO_THROW(TFormatRecord(UString(256, u'0'), 164, true, u"book.xlsx"));
}

TEST_F(FormatTest, PocketExcelIndexes) {
  EXPECT_EQ(list.GetPxlIndex(u"0.00"), 1);
  EXPECT_EQ(list.GetPxlIndex(u""), 0);
  for (int32_t id : {164, 165, 166})
    list.SetBucket(std::make_unique<TFormatRecord>(u"custom" + UString(1, char16_t(id - 100)), id, false, u""));
  EXPECT_EQ(list.GetPxlIndex(list.Format(166)), 235);
  EXPECT_EQ(list.GetPxlIndex(u"unknown"), 0);
  TMemoryPxlStream pxl;
  TPxlSaveData save;
  list.Item(164)->SaveToPxl(pxl, 0, save);
  EXPECT_EQ(pxl.Bytes, (std::vector<uint8_t>{30, 7, 'c', 'u', 's', 't', 'o', 'm', '@'}));
}

TEST_F(FormatTest, EqualityNeedsIdAndExactText) {
  TFormatRecord a(u"0.0", 164, false, u""), b(u"0.0", 164, false, u""), c(u"0.0", 165, false, u""),
      d(u"0.0E+0", 164, false, u""), e(u"0.0e+0", 164, false, u"");
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_FALSE(d.Equals(&e));
}

} }  // namespace
}  // namespace dedodiv
