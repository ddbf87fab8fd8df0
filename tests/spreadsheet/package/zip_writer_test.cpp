// Zip writer: headers as written, the choice of compression, Zip64 end
// records, completion only by an explicit Close, and a round trip through
// the zip reader.

#include "spreadsheet/package/zip_writer.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <random>
#include <zlib.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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
  // The entry's text is deflated in chunks as it comes: the refused write
  // shows at the write or, for the last chunks, at the close.
  bool raised = false;
  try {
    WriteText(s, data);
  } catch (const EWriteError&) {
    raised = true;
  }
  if (raised) {
    EXPECT_THROW(w.Close(), Exception);
  } else {
    EXPECT_THROW(w.Close(), EWriteError);
  }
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

// Sets the process's deflate threads for one scope.
class TDeflateThreadsScope {
 public:
  explicit TDeflateThreadsScope(int32_t count) { TZippyWriter::SetDeflateThreads(count); }
  ~TDeflateThreadsScope() { TZippyWriter::SetDeflateThreads(0); }
  TDeflateThreadsScope(const TDeflateThreadsScope&) = delete;
  TDeflateThreadsScope& operator=(const TDeflateThreadsScope&) = delete;
};

// The default thread count follows the CPUs the process may run on (as
// taskset or a container narrows them), not the machine's; a count set
// explicitly stands, within MaxDeflateThreads.
TEST(ZippyWriter, DeflateThreadsFollowTheUsableCores) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &original)) cpus.push_back(cpu);
  struct TRestoreAffinity {
    cpu_set_t& Set;
    ~TRestoreAffinity() { sched_setaffinity(0, sizeof Set, &Set); }
  } restore{original};
  for (const size_t usable : {size_t{1}, size_t{2}, cpus.size()}) {
    if (usable > cpus.size()) continue;
    SCOPED_TRACE(usable);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (size_t i = 0; i < usable; ++i) CPU_SET(cpus[i], &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(TZippyWriter::DeflateThreads(), std::min<int32_t>(int32_t(usable), TZippyWriter::MaxDeflateThreads));
    {
      TDeflateThreadsScope threads(3);
      EXPECT_EQ(TZippyWriter::DeflateThreads(), 3);
    }
    {
      TDeflateThreadsScope threads(100);
      EXPECT_EQ(TZippyWriter::DeflateThreads(), TZippyWriter::MaxDeflateThreads);
    }
  }
}

// Text that compresses as worksheet XML does, with matches reaching back
// across chunk boundaries.
std::string SheetLikeText(size_t size) {
  std::string text;
  std::mt19937 random(11);
  while (text.size() < size)
    text += "<c r=\"B" + std::to_string(random() % 5000) + "\" s=\"" + std::to_string(random() % 7) + "\"><v>" +
            std::to_string(random() % 100000) + "</v></c>";
  text.resize(size);
  return text;
}

// An archive with one deflated entry of `text`, written in pieces of the
// given lengths in turn, deflated in chunks of `chunk` bytes.
Bytes ChunkedArchive(const std::string& text, int64_t chunk, std::initializer_list<size_t> pieces) {
  TMemoryStream ms;
  TZippyWriter w;
  w.SetDeflateChunkSize(chunk);
  w.CreateZip(ms);
  TStream& s = w.Add(u"sheet.xml", TCompressionMode::cmDeflated);
  size_t at = 0;
  for (auto piece = pieces.begin(); at < text.size(); ++piece) {
    if (piece == pieces.end()) piece = pieces.begin();
    const size_t n = std::min(*piece, text.size() - at);
    StreamWriteAll(s, text.data() + at, static_cast<int64_t>(n));
    at += n;
  }
  WriteText(w.Add(u"after.txt", TCompressionMode::cmDeflated), "after");
  w.Close();
  return ms.Data();
}

std::string Inflated(const Bytes& archive, const UString& name) {
  TMemoryStream ms;
  StreamWriteAll(ms, archive.data(), static_cast<int64_t>(archive.size()));
  ms.SetPosition(0);
  TZippyReader r(false);
  r.Open(ms);
  auto s = r.GetFile(name);
  return ReadAll(*s);
}

// Lengths at and around the chunk boundaries, a text whose 32 KiB dictionary
// spans many chunks, and writes that straddle the boundaries: every thread
// count gives the same bytes, every reader gets the text back, and a text of
// one chunk or less is deflated exactly as one zlib stream.
TEST(ZippyWriter, ChunkedDeflateAtItsBoundaries) {
  constexpr int64_t chunk = 1000;
  const std::string source = SheetLikeText(100003);
  for (const size_t size : {size_t{0}, size_t{1}, size_t{999}, size_t{1000}, size_t{1001}, size_t{2000},
                            size_t{2001}, size_t{33768}, size_t{100003}}) {
    SCOPED_TRACE(size);
    const std::string text = source.substr(0, size);
    Bytes single;
    {
      TDeflateThreadsScope threads(1);
      single = ChunkedArchive(text, chunk, {7, 1000, 333, 4096});
    }
    for (const int32_t count : {2, 8}) {
      TDeflateThreadsScope threads(count);
      EXPECT_EQ(ChunkedArchive(text, chunk, {7, 1000, 333, 4096}), single) << count << " threads";
      EXPECT_EQ(ChunkedArchive(text, chunk, {size + 1}), single) << count << " threads, one write";
    }
    EXPECT_EQ(Inflated(single, u"sheet.xml"), text);
    EXPECT_EQ(Inflated(single, u"after.txt"), "after");
    if (size <= static_cast<size_t>(chunk)) {
      const std::string whole = Deflate(text);
      const auto data = static_cast<std::ptrdiff_t>(30 + 9 + 20);  // local header, name, Zip64 field
      EXPECT_EQ(std::string(single.begin() + data, single.begin() + data + static_cast<std::ptrdiff_t>(whole.size())),
                whole);
    }
  }
}

// zlib inflating the whole chunked stream at once, as other readers do, and
// the size cost of the chunks' sync flushes at the default chunk length.
TEST(ZippyWriter, ChunkedDeflateIsOneStreamForEveryInflater) {
  const std::string text = SheetLikeText(3 * TZippyWriter::DefaultDeflateChunkSize + 12345);
  TDeflateThreadsScope threads(4);
  const Bytes archive = ChunkedArchive(text, TZippyWriter::DefaultDeflateChunkSize, {65536});
  TMemoryStream ms;
  StreamWriteAll(ms, archive.data(), static_cast<int64_t>(archive.size()));
  ms.SetPosition(0);
  TZippyReader r(false);
  r.Open(ms);
  const TZipFileInfo& info = r.FileList().ItemsByIndex(0);
  std::string plain(text.size(), '\0');
  z_stream z{};
  ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = const_cast<Bytef*>(archive.data() + info.StreamStart + 30 + 9 + 20);
  z.avail_in = static_cast<uInt>(info.CompressedSize);
  z.next_out = reinterpret_cast<Bytef*>(plain.data());
  z.avail_out = static_cast<uInt>(plain.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  inflateEnd(&z);
  EXPECT_EQ(plain, text);
  const std::string whole = Deflate(text);
  EXPECT_LT(static_cast<double>(info.CompressedSize), 1.01 * static_cast<double>(whole.size()));
}

// More than 4 GiB of text through the chunked path, the 4 GiB mark on a chunk
// boundary: Zip64 sizes in the local header and the directory, a CRC-32
// joined across all chunks, and the entry after it found.
TEST(ZippyWriter, ChunkedDeflateOfFourGigabytesTakesZip64Forms) {
  TDeflateThreadsScope threads(8);
  // The fastest level: the sizes, not the ratio, are under test here.
  TZozConsts::Set_XlsxCompressionLevel(TCompressionLevel::Fastest);
  struct TRestoreLevel {
    ~TRestoreLevel() { TZozConsts::Set_XlsxCompressionLevel(TCompressionLevel::Optimal); }
  } restore;
  TMemoryStream ms;
  TZippyWriter w;
  w.SetDeflateChunkSize(int64_t{1} << 22);
  w.CreateZip(ms);
  TStream& big = w.Add(u"big.xml", TCompressionMode::cmDeflated);
  std::vector<uint8_t> block(1 << 24);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>("<row/>"[i % 6]);
  const int64_t size = (int64_t{1} << 32) + 5;
  uint32_t crc = 0;
  for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size())) {
    const auto n = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
    StreamWriteAll(big, block.data(), n);
    crc = static_cast<uint32_t>(crc32(crc, block.data(), static_cast<uInt>(n)));
  }
  WriteText(w.Add(u"after.txt", TCompressionMode::cmDeflated), "after");
  w.Close();

  const Bytes& head = ms.Data();
  EXPECT_EQ(Get16(head, 4), 45);
  EXPECT_EQ(Get32(head, 14), crc);
  EXPECT_EQ(Get32(head, 18), 0xFFFFFFFFu);
  EXPECT_EQ(Get32(head, 22), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<int64_t>(Get32(head, 41)) | static_cast<int64_t>(Get32(head, 45)) << 32, size);
  TZippyReader r(false);
  ms.SetPosition(0);
  r.Open(ms);
  ASSERT_EQ(r.FileList().Count(), 2);
  const TZipFileInfo& info = r.FileList().ItemsByIndex(0);
  EXPECT_EQ(info.UnCompressedSize, size);
  EXPECT_EQ(info.CRC, crc);
  EXPECT_LT(info.CompressedSize, size / 100);
  auto after = r.GetFile(r.FileList().ItemsByIndex(1));
  EXPECT_EQ(ReadAll(*after), "after");
  // The tail of the big entry, read through the reader, which checks the CRC.
  auto s = r.GetFile(info);
  std::vector<uint8_t> buffer(1 << 24);
  int64_t read = 0, n;
  while ((n = s->Read(buffer.data(), static_cast<int64_t>(buffer.size()))) > 0) read += n;
  EXPECT_EQ(read, size);
}

} }  // namespace
}  // namespace dedodiv
