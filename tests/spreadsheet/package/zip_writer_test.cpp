// Zip writer: headers as written, the choice of compression, Zip64 end
// records, completion only by an explicit Close, and a round trip through
// the zip reader.

#include "spreadsheet/package/zip_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace {

using namespace ziptest;

void WriteText(TStream& s, const std::string& text) { StreamWriteAll(s, text.data(), static_cast<int64_t>(text.size())); }

// A stream that refuses every write after the first `limit` bytes.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(int64_t limit) : FLimit(limit) {}
  int64_t Write(const void* buffer, int64_t count) override {
    if (Position() + count > FLimit) return 0;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t FLimit;
};

// Keeps only the first and the last bytes written (headers and directory)
// and drops the data in between, so that an archive of more than 4 GiB fits
// in memory; reads of dropped bytes give zeros.
class TSparseStream : public TStream {
 public:
  static constexpr int64_t Head = 1 << 20;
  static constexpr int64_t TailStart = int64_t{1} << 32;
  int64_t Read(void* buffer, int64_t count) override {
    count = std::max<int64_t>(0, std::min(count, FSize - FPos));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < count; ++i) out[i] = At(FPos + i);
    FPos += count;
    return count;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t at = FPos + i;
      if (at < Head) {
        FHead[static_cast<size_t>(at)] = in[i];
      } else if (at >= TailStart) {
        if (FTail.size() <= static_cast<size_t>(at - TailStart)) FTail.resize(static_cast<size_t>(at - TailStart) + 1);
        FTail[static_cast<size_t>(at - TailStart)] = in[i];
      } else {
        i = std::min(count, TailStart - FPos) - 1;  // skip the dropped run at once
      }
    }
    FPos += count;
    FSize = std::max(FSize, FPos);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    FPos = (origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : FSize) + offset;
    return FPos;
  }
  int64_t Size() override { return FSize; }
  uint8_t At(int64_t at) const {
    if (at < Head) return FHead[static_cast<size_t>(at)];
    if (at >= TailStart && at - TailStart < static_cast<int64_t>(FTail.size())) return FTail[static_cast<size_t>(at - TailStart)];
    return 0;
  }

 private:
  std::vector<uint8_t> FHead = std::vector<uint8_t>(Head);
  std::vector<uint8_t> FTail;
  int64_t FPos = 0, FSize = 0;
};

TEST(ZippyWriter, EntriesOfFourGigabytesTakeZip64Forms) {
  TSparseStream zip;
  TZippyWriter w;
  w.CreateZip(zip);
  TStream& big = w.Add(u"big.bin", TCompressionMode::cmStored);
  const std::vector<uint8_t> block(1 << 24, 0);
  const int64_t size = (int64_t{1} << 32) + 5;  // 4 GiB and 5 bytes
  for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size()))
    StreamWriteAll(big, block.data(), std::min<int64_t>(left, static_cast<int64_t>(block.size())));
  WriteText(w.Add(u"after.txt", TCompressionMode::cmStored), "after");
  w.Close();

  Bytes head(64);
  for (size_t i = 0; i < head.size(); ++i) head[i] = zip.At(static_cast<int64_t>(i));
  EXPECT_EQ(Get16(head, 4), 45);  // the local header keeps its Zip64 form
  EXPECT_EQ(Get32(head, 18), 0xFFFFFFFFu);
  EXPECT_EQ(Get32(head, 22), 0xFFFFFFFFu);
  EXPECT_EQ(Get16(head, 37), 1);  // the Zip64 block with the real sizes
  EXPECT_EQ(static_cast<int64_t>(Get32(head, 41)) | static_cast<int64_t>(Get32(head, 45)) << 32, size);

  TZippyReader r(false);
  r.Open(zip);
  ASSERT_EQ(r.FileList().Count(), 2);
  const TZipFileInfo& info = r.FileList().ItemsByIndex(0);
  EXPECT_EQ(info.UnCompressedSize, size);
  EXPECT_EQ(info.CompressedSize, size);
  const TZipFileInfo& after = r.FileList().ItemsByIndex(1);
  EXPECT_GT(after.StreamStart, int64_t{0xFFFFFFFF});  // a Zip64 offset in the directory
  auto s = r.GetFile(after);
  EXPECT_EQ(ReadAll(*s), "after");
  // The directory starts past 4 GiB: Zip64 end records before the end record.
  const int64_t end = zip.Size() - 22;
  EXPECT_EQ(zip.At(end - 20), 0x50);
  EXPECT_EQ(zip.At(end - 19), 0x4B);
  EXPECT_EQ(zip.At(end - 18), 0x06);
  EXPECT_EQ(zip.At(end - 17), 0x07);
}

TEST(ZippyWriter, RoundTripThroughTheReader) {
  std::string xml;
  for (int i = 0; i < 30000; ++i) xml += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 3) + "</v></c>";
  TMemoryStream ms;
  {
    TZippyWriter w;
    w.CreateZip(ms);
    WriteText(w.Add(u"[Content_Types].xml", TCompressionMode::cmAutomatic), "<Types/>");
    TStream& sheet = w.Add(u"xl\\worksheets\\sheet1.xml", TCompressionMode::cmAutomatic);
    for (size_t at = 0; at < xml.size(); at += 1000) WriteText(sheet, xml.substr(at, 1000));
    WriteText(w.Add(u"xl/media/image1.PNG", TCompressionMode::cmAutomatic), "\x89PNG raw");
    w.Add(u"empty.xml", TCompressionMode::cmAutomatic);
    WriteText(w.Add(u"\u00FCnicode \u4E2D.txt", TCompressionMode::cmStored), "stored");
    w.Close();
  }
  TZippyReader r(false);
  r.Open(ms);
  const TZipFileList& list = r.FileList();
  ASSERT_EQ(list.Count(), 5);
  struct Expect {
    UString Name;
    TCompressionMode Mode;
    std::string Data;
  };
  const Expect expected[] = {
      {u"[Content_Types].xml", TCompressionMode::cmDeflated, "<Types/>"},
      {u"xl/worksheets/sheet1.xml", TCompressionMode::cmDeflated, xml},
      {u"xl/media/image1.PNG", TCompressionMode::cmStored, "\x89PNG raw"},
      {u"empty.xml", TCompressionMode::cmDeflated, ""},
      {u"\u00FCnicode \u4E2D.txt", TCompressionMode::cmStored, "stored"},
  };
  for (int i = 0; i < 5; ++i) {
    const TZipFileInfo& info = list.ItemsByIndex(i);
    EXPECT_EQ(info.FileName, expected[i].Name);
    EXPECT_EQ(info.CompressionMode, expected[i].Mode);
    EXPECT_EQ(info.CRC, Crc(expected[i].Data));
    EXPECT_EQ(info.UnCompressedSize, static_cast<int64_t>(expected[i].Data.size()));
    auto s = r.GetFile(info);
    EXPECT_EQ(ReadAll(*s), expected[i].Data);
  }
  EXPECT_LT(list.ItemsByIndex(1).CompressedSize, static_cast<int64_t>(xml.size()) / 4);
}

TEST(ZippyWriter, HeaderFields) {
  TMemoryStream ms;
  TZippyWriter w;
  w.CreateZip(ms);
  w.Add(u"a.xml", TCompressionMode::cmAutomatic);  // no data
  w.Close();
  const Bytes& b = ms.Data();
  // Local header: version 20 after completion, UTF-8 flag, CRC and sizes 0,
  // the growth hint in place of the Zip64 block.
  EXPECT_EQ(Get32(b, 0), 0x04034B50u);
  EXPECT_EQ(Get16(b, 4), 20);
  EXPECT_EQ(Get16(b, 6), 0x0800);
  EXPECT_EQ(Get16(b, 8), 8);
  EXPECT_EQ(Get16(b, 10), 0);      // time 00:00:00
  EXPECT_EQ(Get16(b, 12), 0x21);   // date 1980-01-01
  EXPECT_EQ(Get16(b, 28), 20);     // extra length
  EXPECT_EQ(Get16(b, 35), 0xA220);
  EXPECT_EQ(Get16(b, 37), 16);
  EXPECT_EQ(Get16(b, 39), 0xA028);
  const size_t central = 35 + 20 + 2;  // the empty deflate stream takes 2 bytes
  EXPECT_EQ(Get32(b, 14), Get32(b, central + 16));  // CRC agrees
  EXPECT_EQ(Get32(b, 18), 2u);
  EXPECT_EQ(Get32(b, central), 0x02014B50u);
  EXPECT_EQ(Get16(b, central + 4), (14 << 8) | 45);
  EXPECT_EQ(Get16(b, central + 6), 20);
  EXPECT_EQ(Get16(b, central + 30), 0);  // no extra field
  EXPECT_EQ(b.size(), central + 46 + 5 + 22);
}

TEST(ZippyWriter, EmptyArchiveIsTheEndRecordAlone) {
  TMemoryStream ms;
  WriteText(ms, "prefix");
  TZippyWriter w;
  w.CreateZip(ms);
  w.Close();
  const Bytes& b = ms.Data();
  ASSERT_EQ(b.size(), 6u + 22u);
  EXPECT_EQ(Get32(b, 6), 0x06054B50u);
  EXPECT_EQ(Get16(b, 6 + 10), 0);
  EXPECT_EQ(Get32(b, 6 + 16), 6u);  // directory starts where the archive did
}

TEST(ZippyWriter, CompressionModeByName) {
  const std::pair<const char16_t*, TCompressionMode> cases[] = {
      {u"[Content_Types].xml", TCompressionMode::cmDeflated}, {u"xl/_rels/workbook.xml.rels", TCompressionMode::cmDeflated},
      {u"a/image.PNG", TCompressionMode::cmStored},           {u"b.jpeg", TCompressionMode::cmStored},
      {u"folder/", TCompressionMode::cmStored},               {u"noext", TCompressionMode::cmDeflated},
      {u"x.png\\y", TCompressionMode::cmDeflated},            {u"x.png/y", TCompressionMode::cmDeflated},
      {u"book.XLSX", TCompressionMode::cmStored},             {u"a.7z", TCompressionMode::cmStored},
      {u"vbaProject.bin", TCompressionMode::cmDeflated},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(TZippyWriter::GetCompressionMode(cases[i].first), cases[i].second) << "case " << i;
}

TEST(ZippyWriter, DosDateWords) {
  auto date = [](int y, int m, int d, int h, int mi, int s) {
    double v = 0;
    TZozDateTime::TryEncodeDate(y, m, d, v);
    return v + (h * 3600 + mi * 60 + s) / 86400.0;
  };
  uint16_t d = 1, t = 1;
  TZippyWriter::SetFileDateTime(date(1980, 1, 1, 0, 0, 0), d, t);
  EXPECT_EQ(d, 0x21);
  EXPECT_EQ(t, 0);
  TZippyWriter::SetFileDateTime(date(2024, 5, 6, 15, 42, 59), d, t);
  EXPECT_EQ(t & 0x1F, 29);
  EXPECT_EQ(TZippyReader::GetDateTime(d, t), date(2024, 5, 6, 15, 42, 58));
  for (const int year : {1979, 2108}) {
    TZippyWriter::SetFileDateTime(date(year, 6, 1, 12, 0, 0), d, t);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(t, 0);
  }
}

TEST(ZippyWriter, CloseIsIdempotentAndOnlyCloseCompletes) {
  TMemoryStream ms;
  TZippyWriter w;
  w.CreateZip(ms);
  WriteText(w.Add(u"a.txt", TCompressionMode::cmAutomatic), "a");
  w.Close();
  const size_t size = ms.Data().size();
  w.Close();
  EXPECT_EQ(ms.Data().size(), size);

  // A writer destroyed without Close leaves no directory behind.
  TMemoryStream abandoned;
  {
    TZippyWriter w2;
    w2.CreateZip(abandoned);
    WriteText(w2.Add(u"a.txt", TCompressionMode::cmAutomatic), "a");
  }
  TZippyReader r(false);
  EXPECT_FALSE(r.TryOpen(abandoned));
}

TEST(ZippyWriter, FailedWriteLeavesNoCompleteArchive) {
  std::string data(200000, 'q');
  std::mt19937 random(7);
  for (char& c : data) c = static_cast<char>(random());  // does not compress
  TFailingStream out(50000);
  TZippyWriter w;
  w.CreateZip(out);
  TStream& s = w.Add(u"big.bin", TCompressionMode::cmAutomatic);
  EXPECT_THROW(WriteText(s, data), EWriteError);
  EXPECT_THROW(w.Close(), Exception);
  w.Close();  // nothing left to do
  TZippyReader r(false);
  EXPECT_FALSE(r.TryOpen(out));
}

TEST(ZippyWriter, RefusedNamesAndModesLeaveTheArchiveUsable) {
  TMemoryStream ms;
  TZippyWriter w;
  w.CreateZip(ms);
  WriteText(w.Add(u"first", TCompressionMode::cmStored), "1");
  try {
    w.Add(UString(70000, u'n'), TCompressionMode::cmAutomatic);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File name is too long.");
  }
  EXPECT_THROW(w.Add(u"odd", static_cast<TCompressionMode>(12)), Exception);
  WriteText(w.Add(u"second", TCompressionMode::cmAutomatic), "2");
  WriteText(w.Add(u"second", TCompressionMode::cmAutomatic), "3");  // a name twice gives two entries
  WriteText(w.Add(u"", TCompressionMode::cmAutomatic), "nameless");
  w.Close();
  TZippyReader r(false);
  r.Open(ms);
  ASSERT_EQ(r.FileList().Count(), 4);
  auto s = r.GetFile(u"second");
  EXPECT_EQ(ReadAll(*s), "3");
  auto nameless = r.GetFile(u"");
  EXPECT_EQ(ReadAll(*nameless), "nameless");
}

TEST(ZippyWriter, Zip64EndRecordsFromTheEntryCount) {
  for (const int count : {65534, 65535}) {
    TMemoryStream ms;
    TZippyWriter w;
    w.CreateZip(ms);
    for (int i = 0; i < count; ++i) w.Add(u"e" + UString(1, static_cast<char16_t>(u'a' + i % 26)), TCompressionMode::cmStored);
    w.Close();
    const Bytes& b = ms.Data();
    const size_t end = b.size() - 22;
    EXPECT_EQ(Get16(b, end + 10), count == 65535 ? 0xFFFF : 65534);
    EXPECT_EQ(Get32(b, end - 20) == 0x07064B50u, count == 65535);
    TZippyReader r(false);
    r.Open(ms);
    EXPECT_EQ(r.FileList().Count(), count);
  }
}

}  // namespace
}  // namespace dedodiv
