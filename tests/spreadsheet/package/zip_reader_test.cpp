// Zip reader: the end-record search, the directory (Zip64 included), names,
// DOS dates, the entry streams, and the refusal of entries whose data
// disagrees with their directory record.

#include "spreadsheet/package/zip_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/core/read_source.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/zip_read_ahead.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ziptest;

std::string ReadEntry(TZippyReader& zip, const UString& name) {
  auto s = zip.GetFile(name);
  return ReadAll(*s);
}

TEST(ZippyReader, ReadsStoredAndDeflatedEntries) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "<row r=\"" + std::to_string(i) + "\"/>";
  const Bytes zip = BuildRawZip({RawEntry("a.txt", "hello"),
                                 RawEntry("xl/big.xml", big, 8),
                                 RawEntry("empty", "", 8)});
  auto ms = MemoryOf(zip);
  TZippyReader reader(true);
  reader.Open(*ms);
  ASSERT_EQ(reader.FileList().Count(), 3);
  EXPECT_EQ(ReadEntry(reader, u"a.txt"), "hello");
  EXPECT_EQ(ReadEntry(reader, u"empty"), "");
  // Small and odd-sized reads see the same bytes.
  auto s = reader.GetFile(u"xl/big.xml");
  EXPECT_EQ(s->Size(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(ReadAll(*s, 7), big);
  const TZipFileInfo& info = reader.FileList().ItemsByName(u"xl/big.xml");
  EXPECT_EQ(info.CompressionMode, TCompressionMode::cmDeflated);
  EXPECT_EQ(info.CRC, Crc(big));
  EXPECT_EQ(info.UnCompressedSize, static_cast<int64_t>(big.size()));
}

TEST(ZippyReader, EntryStreamsReadAlternately) {
  std::string a(100000, 'a'), b;
  for (int i = 0; i < 30000; ++i) b += std::to_string(i * 7919 % 10007);
  auto ms = MemoryOf(BuildRawZip({RawEntry("a", a, 8), RawEntry("b", b, 8)}));
  TZippyReader reader(false);
  reader.Open(*ms);
  auto sa = reader.GetFile(u"a");
  auto sb = reader.GetFile(u"b");
  std::string ra, rb;
  char buf[1000];
  for (;;) {
    const int64_t na = sa->Read(buf, 333);
    ra.append(buf, static_cast<size_t>(na));
    const int64_t nb = sb->Read(buf, 1000);
    rb.append(buf, static_cast<size_t>(nb));
    if (na == 0 && nb == 0) break;
  }
  EXPECT_EQ(ra, a);
  EXPECT_EQ(rb, b);
}

TEST(ZippyReader, DeflatedStreamSeeks) {
  std::string plain;
  for (int i = 0; i < 50000; ++i) plain += static_cast<char>('a' + i * 31 % 26);
  auto ms = MemoryOf(BuildRawZip({RawEntry("d", plain, 8)}));
  TZippyReader reader(false);
  reader.Open(*ms);
  auto s = reader.GetFile(u"d");
  char buf[10];
  s->Seek(40000, TSeekOrigin::soBeginning);  // forward: inflate and drop
  ASSERT_EQ(s->Read(buf, 10), 10);
  EXPECT_EQ(std::string(buf, 10), plain.substr(40000, 10));
  s->Seek(5, TSeekOrigin::soBeginning);  // backward: start again
  ASSERT_EQ(s->Read(buf, 10), 10);
  EXPECT_EQ(std::string(buf, 10), plain.substr(5, 10));
  EXPECT_EQ(s->Seek(0, TSeekOrigin::soCurrent), 15);
  EXPECT_EQ(s->Seek(0, TSeekOrigin::soEnd), static_cast<int64_t>(plain.size()));
  EXPECT_THROW(s->Seek(-1, TSeekOrigin::soEnd), Exception);
}

TEST(ZippyReader, StoredStreamBoundsAndSeeks) {
  auto ms = MemoryOf(BuildRawZip({RawEntry("s", "0123456789"), RawEntry("t", "next")}));
  TZippyReader reader(false);
  reader.Open(*ms);
  auto s = reader.GetFile(u"s");
  char buf[100];
  EXPECT_EQ(s->Read(buf, 100), 10);  // only the entry's bytes
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(s->Seek(10, TSeekOrigin::soBeginning), 10);
  EXPECT_EQ(MessageOf([&] { s->Seek(11, TSeekOrigin::soBeginning); }), "Trying to read after the end of the stream.");
  s->Seek(-3, TSeekOrigin::soEnd);
  EXPECT_EQ(s->Read(buf, 100), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
}

TEST(ZippyReader, EndRecordSearch) {
  const std::vector<RawEntry> one = {RawEntry("x", "1")};
  struct Case {
    const char* What;
    Bytes Zip;
    bool Opens;
  };
  Bytes trailing = BuildRawZip(one);
  trailing.push_back(0);
  // A comment that holds an end record whose comment length reaches exactly
  // to the end of the stream: that one decides, and its directory is garbage.
  Bytes fake;
  Put32(fake, 0x06054B50);
  for (int i = 0; i < 8; ++i) Put16(fake, 0x1234);
  Put16(fake, 0);
  // A signature inside the comment whose length field does not fit is ignored.
  Bytes harmless;
  Put32(harmless, 0x06054B50);
  for (int i = 0; i < 8; ++i) Put16(harmless, 7);
  const std::vector<Case> cases = {
      {"plain", BuildRawZip(one), true},
      {"longest comment", BuildRawZip(one, std::string(65535, 'c')), true},
      {"no entries", BuildRawZip({}), true},
      {"trailing byte", trailing, false},
      {"empty stream", {}, false},
      {"21 bytes", Bytes(21, 0), false},
      {"fake record in comment", BuildRawZip(one, "ab" + std::string(fake.begin(), fake.end())), false},
      {"harmless signature in comment", BuildRawZip(one, std::string(harmless.begin(), harmless.end()) + "zz"), true},
  };
  for (const Case& c : cases) {
    auto ms = MemoryOf(c.Zip);
    TZippyReader reader(false);
    EXPECT_EQ(reader.TryOpen(*ms), c.Opens) << c.What;
    auto ms2 = MemoryOf(c.Zip);
    if (!c.Opens) {
      EXPECT_EQ(MessageOf([&] { reader.Open(*ms2); }), "Invalid zip file.") << c.What;
    }
  }
}

TEST(ZippyReader, NamesAndLookups) {
  auto ms = MemoryOf(BuildRawZip({
      RawEntry("xl\\workbook.xml", "wb"),
      RawEntry("\x81\x82.txt", "cp437"),
      RawEntry("\xC3\xBC.txt", "utf8").WithFlags(0x0800),
      RawEntry("dup", "first"),
      RawEntry("dup", "second"),
      RawEntry("", "nameless"),
  }));
  TZippyReader insensitive(true);
  insensitive.Open(*ms);
  EXPECT_EQ(insensitive.FileList().Count(), 6);
  EXPECT_EQ(insensitive.FileList().ItemsByIndex(0).FileName, u"xl/workbook.xml");
  EXPECT_TRUE(insensitive.FileExists(u"XL/Workbook.xml"));
  EXPECT_FALSE(insensitive.FileExists(u"xl\\workbook.xml"));
  EXPECT_EQ(ReadEntry(insensitive, u"\u00FC\u00E9.txt"), "cp437");
  EXPECT_EQ(ReadEntry(insensitive, u"\u00FC.txt"), "utf8");
  EXPECT_EQ(ReadEntry(insensitive, u"dup"), "second");
  EXPECT_EQ(ReadEntry(insensitive, u""), "nameless");
  EXPECT_EQ(MessageOf([&] { insensitive.GetFile(u"missing"); }), "File doesn'exist inside the zip file.");
  EXPECT_THROW(insensitive.FileList().ItemsByIndex(6), EArgumentOutOfRangeException);

  TZippyReader sensitive(false);
  sensitive.Open(*ms);
  EXPECT_FALSE(sensitive.FileExists(u"XL/Workbook.xml"));
  EXPECT_TRUE(sensitive.FileExists(u"xl/workbook.xml"));

  TZipFileList empty(false);
  EXPECT_EQ(MessageOf([&] { empty.Last(); }), "Invalid Index.");
}

TEST(ZippyReader, Zip64DirectoryFields) {
  const uint32_t ff = 0xFFFFFFFF;
  // Version 45 with only the offset at 0xFFFFFFFF: one value, the offset.
  const RawEntry offsetOnly = RawEntry("o", "zip64 offset").WithVersion(45).WithOffset(ff).WithExtra(Zip64Extra({0}));
  // Version 20 keeps 0xFFFFFFFF even with a Zip64 block.
  const RawEntry old = RawEntry("v", "x").WithVersion(20).WithCompressed(ff).WithExtra(Zip64Extra({1}));
  // Both sizes in a Zip64 block, after an unrelated block.
  const RawEntry sizes = RawEntry("s", "sized").WithVersion(45).WithCompressed(ff).WithUncompressed(ff).WithExtra(
      std::string("\x55\x54\x01\x00\x07", 5) + Zip64Extra({5, 5}));
  auto ms = MemoryOf(BuildRawZip({offsetOnly, old, sizes}, "", true));
  TZippyReader reader(false);
  reader.Open(*ms);
  EXPECT_EQ(reader.FileList().ItemsByName(u"o").StreamStart, 0);
  EXPECT_EQ(ReadEntry(reader, u"o"), "zip64 offset");
  EXPECT_EQ(reader.FileList().ItemsByName(u"v").CompressedSize, 4294967295);
  EXPECT_EQ(reader.FileList().ItemsByName(u"s").CompressedSize, 5);
  EXPECT_EQ(ReadEntry(reader, u"s"), "sized");
}

TEST(ZippyReader, BadDirectoriesAreRefused) {
  const std::vector<RawEntry> one = {RawEntry("x", "1")};
  Bytes badSignature = BuildRawZip(one);
  Set32(badSignature, badSignature.size() - 22 - 47, 0x12345678);  // the central header's signature
  Bytes countTooHigh = BuildRawZip(one);
  countTooHigh[countTooHigh.size() - 22 + 10] = 0xFE;  // 254 entries in a directory of one
  Bytes offsetBeyond = BuildRawZip(one);
  Set32(offsetBeyond, offsetBeyond.size() - 22 + 16, 0x7FFFFFF0);
  Bytes badLocator = BuildRawZip(one, "", true);
  Set32(badLocator, badLocator.size() - 22 - 20, 0);
  for (const Bytes& zip : {badSignature, countTooHigh, offsetBeyond, badLocator}) {
    auto ms = MemoryOf(zip);
    TZippyReader reader(false);
    EXPECT_FALSE(reader.TryOpen(*ms));
  }
  // A name length that runs past the directory.
  Bytes longName = BuildRawZip(one);
  longName[longName.size() - 22 - 47 + 28] = 0xFF;
  auto ms = MemoryOf(longName);
  TZippyReader reader(false);
  EXPECT_FALSE(reader.TryOpen(*ms));
}

TEST(ZippyReader, EntriesThatDisagreeWithTheirDirectoryAreRefused) {
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain += std::to_string(i) + ",";
  const std::string deflated = Deflate(plain);
  std::string damaged = deflated;
  damaged[damaged.size() / 2] ^= 0x55;
  struct Case {
    const char* What;
    RawEntry Entry;
    const char* Expected;  // part of the message
  };
  const auto size = static_cast<uint32_t>(plain.size());
  const std::vector<Case> cases = {
      {"wrong CRC, deflated", RawEntry("e", plain, 8).WithCrc(1), "does not match its CRC-32."},
      {"wrong CRC, stored", RawEntry("e", plain).WithCrc(1), "does not match its CRC-32."},
      {"wrong CRC, empty", RawEntry("e", "").WithCrc(1), "does not match its CRC-32."},
      {"declared longer", RawEntry("e", plain, 8).WithUncompressed(size + 1),
       "holds less data than its declared size."},
      {"declared shorter", RawEntry("e", plain, 8).WithUncompressed(size - 1),
       "holds more data than its declared size."},
      {"damaged deflate data", RawEntry("e", plain, 8).WithStored(damaged), "Invalid zip file."},
      {"cut deflate data",
       RawEntry("e", plain, 8).WithStored(deflated.substr(0, deflated.size() / 2)),
       "is cut short."},
      {"stored sizes differ", RawEntry("e", plain).WithUncompressed(size + 1),
       "has different stored and declared sizes."},
      {"compressed size past the end", RawEntry("e", plain, 8).WithCompressed(0x7FFFFFFF),
       "runs past the end of the archive."},
      // 4 GiB from a few bytes is more than deflate can hold.
      {"impossible ratio", RawEntry("e", "", 8).WithUncompressed(0xFFFFFFF0),
       "declares a size its compressed data cannot hold."},
  };
  for (const Case& c : cases) {
    auto ms = MemoryOf(BuildRawZip({c.Entry, RawEntry("after", "tail")}));
    TZippyReader reader(false);
    reader.Open(*ms);
    const std::string message = MessageOf([&] { ReadEntry(reader, u"e"); });
    EXPECT_NE(message.find(c.Expected), std::string::npos) << c.What << ": " << message;
    EXPECT_EQ(message.rfind("Invalid zip file.", 0), 0u) << c.What << ": " << message;
    EXPECT_EQ(ReadEntry(reader, u"after"), "tail") << c.What;
  }
}

TEST(ZippyReader, ExactReadOfTheDeclaredSizeStillChecksTheEnd) {
  const std::string plain(10000, 'z');
  auto ms = MemoryOf(BuildRawZip({RawEntry("e", plain, 8).WithCrc(7)}));
  TZippyReader reader(false);
  reader.Open(*ms);
  auto s = reader.GetFile(u"e");
  std::string buf(plain.size(), '\0');
  EXPECT_THROW(StreamReadAll(*s, buf.data(), static_cast<int64_t>(buf.size())), Exception);
}

TEST(ZippyReader, LocalHeadersAndMethods) {
  const RawEntry badOffset = RawEntry("o", "x").WithOffset(3);
  const RawEntry method14 = RawEntry("m", "x", 14).WithStored("x");
  auto ms = MemoryOf(BuildRawZip({badOffset, method14}));
  TZippyReader reader(false);
  reader.Open(*ms);
  EXPECT_EQ(reader.FileList().ItemsByName(u"m").CompressionMode, static_cast<TCompressionMode>(14));
  EXPECT_EQ(MessageOf([&] { reader.GetFile(u"o"); }), "Invalid local header in the zip file.");
  EXPECT_EQ(MessageOf([&] { reader.GetFile(u"m"); }), "Compression mode not supported.");
}

// Entries whose data lie in another's: many directory records pointing at
// one local entry would inflate its data once each.
TEST(ZippyReader, EntriesThatShareTheirDataAreRefused) {
  std::string plain;
  for (int i = 0; i < 2000; ++i) plain += std::to_string(i) + ";";
  const uint32_t deflatedSize = static_cast<uint32_t>(Deflate(plain).size());
  struct Case {
    const char* What;
    std::vector<RawEntry> Entries;
    std::vector<const char*> Refused;  // the others read
  };
  const std::vector<Case> cases = {
      {"two records, one local entry",
       {RawEntry("a", plain, 8), RawEntry("b", plain, 8).WithOffset(0), RawEntry("c", "tail")},
       {"a", "b"}},
      {"data running into the next local header",
       {RawEntry("a", plain, 8).WithCompressed(deflatedSize + 31), RawEntry("c", "tail")},
       {"a"}},
      {"stored data running into the next local header",
       {RawEntry("a", "12345"), RawEntry("b", "67890").WithOffset(5), RawEntry("c", "tail")},
       {"a"}},
  };
  for (const Case& c : cases) {
    auto ms = MemoryOf(BuildRawZip(c.Entries));
    TZippyReader reader(false);
    reader.Open(*ms);
    for (const char* name : c.Refused) {
      const std::string message = MessageOf([&] { ReadEntry(reader, UString(name, name + std::strlen(name))); });
      EXPECT_EQ(message, std::string("Invalid zip file. The entry \"") + name + "\" overlaps another entry of the archive.")
          << c.What;
    }
    EXPECT_EQ(ReadEntry(reader, u"c"), "tail") << c.What;
  }
}

// However often its entries are read, an archive inflates no more than its
// size allows an entry to; a new opening starts again.
TEST(ZippyReader, WhatAnOpeningInflatesIsBoundedByTheArchiveSize) {
  const std::string zeros(2 << 20, '\0');  // about 2 KB deflated, near the ratio deflate allows
  const Bytes zip = BuildRawZip({RawEntry("z", zeros, 8)});
  ASSERT_LT(int64_t(zip.size()) * ZipConsts::MaxDeflateRatio, 2 * int64_t(zeros.size()));
  auto ms = MemoryOf(zip);
  TZippyReader reader(false);
  reader.Open(*ms);
  EXPECT_EQ(ReadEntry(reader, u"z").size(), zeros.size());
  EXPECT_EQ(MessageOf([&] { ReadEntry(reader, u"z"); }),
            "Invalid zip file. The entry \"z\" inflates the archive past what its size can hold.");
  reader.Open(*ms);
  EXPECT_EQ(ReadEntry(reader, u"z").size(), zeros.size());
}

TEST(ZippyReader, CloseTwiceAndReopen) {
  auto ms = MemoryOf(BuildRawZip({RawEntry("x", "1")}));
  TZippyReader reader(false);
  reader.Open(std::move(ms));  // owned
  reader.Close();
  reader.Close();
  EXPECT_EQ(reader.FileList().Count(), 0);
  auto again = MemoryOf(BuildRawZip({RawEntry("y", "2")}));
  reader.Open(*again);
  EXPECT_EQ(ReadEntry(reader, u"y"), "2");
}

TEST(ZippyReader, DosDates) {
  auto date = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    double v = 0;
    TZozDateTime::TryEncodeDate(y, m, d, v);
    return v + (h * 3600 + mi * 60 + s) / 86400.0;
  };
  struct Case {
    uint16_t Date, Time;
    double Expected;
  };
  const Case cases[] = {
      {0, 0, date(1980, 1, 1)},
      {static_cast<uint16_t>((44 << 9) | (13 << 5) | 5), 0, date(2024, 12, 5)},     // month 13
      {static_cast<uint16_t>((44 << 9) | (3 << 5)), 31, date(2024, 3, 1, 0, 0, 59)},  // day 0, seconds field 31
      {static_cast<uint16_t>((44 << 9) | (2 << 5) | 30), 0, date(1980, 1, 1)},        // 30 February
      {static_cast<uint16_t>((1 << 9) | (1 << 5) | 1), static_cast<uint16_t>((31 << 11) | (63 << 5)),
       date(1981, 1, 1, 23, 59)},
  };
  for (const Case& c : cases) EXPECT_NEAR(TZippyReader::GetDateTime(c.Date, c.Time), c.Expected, 1e-9);
}

// Entries left in an archive file and read when asked: what they read is
// the entry as the reader would give it, whatever became of the file's
// name meanwhile; a file changed in place, or an entry whose data
// disagrees with its record, raises instead of handing out other bytes.
TEST(ZipEntrySource, ReadsTheEntryFromTheFileItWasOpenedFrom) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "<c r=\"A" + std::to_string(i) + "\"/>";
  const Bytes zip = BuildRawZip({RawEntry("stored.bin", big), RawEntry("deflated.xml", big, 8),
                                 RawEntry("bad.xml", big, 8).WithCrc(Crc(big) ^ 1)});
  TempDir dir;
  struct Case {
    const char* What;
    std::function<void(const std::string& path)> After;
  } cases[] = {
      {"the file is still there", [](const std::string&) {}},
      {"the file is deleted", [](const std::string& path) { std::filesystem::remove(path); }},
      {"another file takes its name",
       [&](const std::string& path) {
         WriteFile(path + ".new", BuildRawZip({RawEntry("stored.bin", "other"), RawEntry("deflated.xml", "other")}));
         std::filesystem::rename(path + ".new", path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = dir.File("entries.zip");
    WriteFile(path, zip);
    TReadSourceStream file(OpenFileReadSource(path));
    TZippyReader reader(true);
    reader.Open(file);
    std::vector<TZipEntrySource> entries;
    for (const UString name : {u"stored.bin", u"deflated.xml", u"bad.xml"})
      entries.emplace_back(file.Source(), reader.FileList().ItemsByName(name));
    reader.Close();
    c.After(path);
    for (int i = 0; i < 2; ++i) {
      const std::vector<uint8_t> all = entries[size_t(i)].ReadAll();
      EXPECT_EQ(std::string(all.begin(), all.end()), big);
      const std::vector<uint8_t> head = entries[size_t(i)].ReadHead(5);
      EXPECT_EQ(std::string(head.begin(), head.end()), big.substr(0, 5));
      TMemoryStream copy;
      entries[size_t(i)].CopyTo(copy);
      EXPECT_EQ(std::string(copy.Data().begin(), copy.Data().end()), big);
    }
    EXPECT_NE(MessageOf([&] { entries[2].ReadAll(); }).find("does not match its CRC-32"), std::string::npos);
  }
}

TEST(ZipEntrySource, AFileChangedInPlaceIsNoLongerRead) {
  const std::string text(100000, 'x');
  TempDir dir;
  const std::string path = dir.File("changed.zip");
  WriteFile(path, BuildRawZip({RawEntry("part.xml", text, 8)}));
  TReadSourceStream file(OpenFileReadSource(path));
  TZippyReader reader(true);
  reader.Open(file);
  const TZipEntrySource entry(file.Source(), reader.FileList().ItemsByName(u"part.xml"));
  reader.Close();
  // The same bytes at the same place, written again: the file's time moves.
  struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_NE(MessageOf([&] { entry.ReadAll(); }).find("was changed after the workbook was opened"), std::string::npos);
}

// An entry inflated ahead on a thread of its own gives what the archive
// stream's entry gives, while other entries are read through the archive
// stream, whatever the reads' sizes: across the blocks the thread fills and
// past the few it holds ahead.
TEST(ZippyReaderReadAhead, GivesTheEntryAsTheArchiveStreamDoes) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "<c r=\"B" + std::to_string(i * 7919 % 100003) + "\"/>";
  ASSERT_GT(big.size(), size_t(2) << 20);
  const std::string other(300000, 'o');
  TempDir dir;
  const std::string path = dir.File("ahead.zip");
  WriteFile(path, BuildRawZip({RawEntry("sheet.xml", big, 8), RawEntry("other.xml", other, 8)}));
  TReadSourceStream file(OpenFileReadSource(path));
  TZippyReader reader(true);
  reader.Open(file);
  const TZipFileInfo& info = reader.FileList().ItemsByName(u"sheet.xml");
  for (const int64_t chunk : {int64_t(7), int64_t(4093), int64_t(1) << 17, int64_t(5) << 20}) {
    SCOPED_TRACE(chunk);
    auto ahead = ReadEntryAhead(reader.GetFile(info), file.Source(), info);
    auto plain = reader.GetFile(u"other.xml");
    EXPECT_EQ(ahead->Size(), int64_t(big.size()));
    std::string got, got2;
    std::vector<char> buf(static_cast<size_t>(chunk));
    for (;;) {
      const int64_t n = ahead->Read(buf.data(), chunk);
      got.append(buf.data(), size_t(n));
      char b[1000];
      got2.append(b, size_t(plain->Read(b, 1000)));
      if (n == 0) break;
    }
    EXPECT_TRUE(got == big);
    EXPECT_EQ(ahead->Seek(0, TSeekOrigin::soCurrent), int64_t(big.size()));
    EXPECT_EQ(ahead->Read(buf.data(), 1), 0);
    got2 += ReadAll(*plain);
    EXPECT_TRUE(got2 == other);
  }
  // Seeking elsewhere reads on from there; a stream freed unread stops its thread.
  auto ahead = ReadEntryAhead(reader.GetFile(info), file.Source(), info);
  char b[16];
  ASSERT_EQ(ahead->Read(b, 16), 16);
  EXPECT_EQ(ahead->Seek(16, TSeekOrigin::soBeginning), 16);
  EXPECT_EQ(ahead->Seek(2000000, TSeekOrigin::soBeginning), 2000000);
  ASSERT_EQ(ahead->Read(b, 16), 16);
  EXPECT_EQ(std::string(b, 16), big.substr(2000000, 16));
  EXPECT_EQ(ahead->Seek(3, TSeekOrigin::soBeginning), 3);
  ASSERT_EQ(ahead->Read(b, 16), 16);
  EXPECT_EQ(std::string(b, 16), big.substr(3, 16));
  auto unread = ReadEntryAhead(reader.GetFile(info), file.Source(), info);
  unread.reset();
}

// A fault of the entry's data reaches the reader of a read-ahead stream with
// the message the archive stream's entry gives, after the bytes before it, and
// again at every later read; what an opening inflates is counted on it too.
TEST(ZippyReaderReadAhead, FaultsReachTheReaderAsTheArchiveStreamGivesThem) {
  std::string plain;
  for (int i = 0; i < 400000; ++i) plain += std::to_string(i * 31 % 1009) + ",";
  const std::string deflated = Deflate(plain);
  std::string damaged = deflated;
  damaged[damaged.size() * 3 / 4] ^= 0x55;
  const auto size = static_cast<uint32_t>(plain.size());
  const std::pair<const char*, RawEntry> cases[] = {
      {"wrong CRC", RawEntry("e", plain, 8).WithCrc(1)},
      {"declared longer", RawEntry("e", plain, 8).WithUncompressed(size + 1)},
      {"declared shorter", RawEntry("e", plain, 8).WithUncompressed(size - 1)},
      {"damaged deflate data", RawEntry("e", plain, 8).WithStored(damaged)},
      {"cut deflate data", RawEntry("e", plain, 8).WithStored(deflated.substr(0, deflated.size() / 2))},
  };
  TempDir dir;
  for (const auto& [what, entry] : cases) {
    SCOPED_TRACE(what);
    const std::string path = dir.File("bad.zip");
    WriteFile(path, BuildRawZip({entry, RawEntry("after", "tail")}));
    TReadSourceStream file(OpenFileReadSource(path));
    TZippyReader reader(false);
    reader.Open(file);
    // The bytes each stream gave before its fault, and the fault's message.
    const auto readUntilFault = [](TStream& stream, std::string& got) {
      return MessageOf([&] {
        char b[5000];
        for (int64_t n; (n = stream.Read(b, sizeof b)) > 0;) got.append(b, size_t(n));
      });
    };
    std::string direct, got;
    const std::string expected = readUntilFault(*reader.GetFile(u"e"), direct);
    ASSERT_EQ(expected.rfind("Invalid zip file.", 0), 0u) << expected;
    reader.Open(file);
    const TZipFileInfo& info = reader.FileList().ItemsByName(u"e");
    auto ahead = ReadEntryAhead(reader.GetFile(info), file.Source(), info);
    EXPECT_EQ(readUntilFault(*ahead, got), expected);
    EXPECT_EQ(direct.compare(0, got.size(), got), 0);
    char b[10];
    EXPECT_EQ(MessageOf([&] { ahead->Read(b, 10); }), expected);
    EXPECT_EQ(ReadEntry(reader, u"after"), "tail");
  }

  const std::string zeros(2 << 20, '\0');
  const std::string path = dir.File("zeros.zip");
  WriteFile(path, BuildRawZip({RawEntry("z", zeros, 8)}));
  TReadSourceStream file(OpenFileReadSource(path));
  TZippyReader reader(false);
  reader.Open(file);
  const TZipFileInfo& info = reader.FileList().ItemsByName(u"z");
  EXPECT_EQ(ReadAll(*ReadEntryAhead(reader.GetFile(info), file.Source(), info), 1 << 16).size(), zeros.size());
  EXPECT_EQ(MessageOf([&] { ReadAll(*ReadEntryAhead(reader.GetFile(info), file.Source(), info), 1 << 16); }),
            "Invalid zip file. The entry \"z\" inflates the archive past what its size can hold.");
}

} }  // namespace
}  // namespace dedodiv
