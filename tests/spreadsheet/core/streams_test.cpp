#include "spreadsheet/core/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numeric>

#include "platform/utf.h"
#include "support/temp_path.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

// A memory stream that moves at most `chunk` bytes per call and counts the
// calls it receives.
class TrickleStream : public TMemoryStream {
 public:
  explicit TrickleStream(int64_t chunk) : FChunk(chunk) {}
  int64_t Read(void* buffer, int64_t count) override {
    ++Reads;
    return TMemoryStream::Read(buffer, std::min(count, FChunk));
  }
  int64_t Write(const void* buffer, int64_t count) override {
    ++Writes;
    WriteSizes.push_back(count);
    return TMemoryStream::Write(buffer, std::min(count, FChunk));
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    ++Seeks;
    return TMemoryStream::Seek(offset, origin);
  }
  int Reads = 0, Writes = 0, Seeks = 0;
  std::vector<int64_t> WriteSizes;

 private:
  int64_t FChunk;
};

class RefusingStream : public TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { return 0; }
};

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{1});
  return v;
}

TEST(StreamsTest, WholeReadsAndWrites) {
  TrickleStream s(3);
  StreamWriteAll(s, Bytes(10).data(), 10);
  EXPECT_EQ(s.Size(), 10);
  s.SetPosition(0);
  std::vector<uint8_t> got(10);
  StreamReadAll(s, got.data(), 10);
  EXPECT_EQ(got, Bytes(10));

  auto five = TMemoryStream_Create(Bytes(5));
  try {
    StreamReadAll(*five, got.data(), 10);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(U8(e.Message()), "Stream read error");
  }
  RefusingStream refusing;
  try {
    Sh::WriteByte(refusing, 1);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(U8(e.Message()), "Stream write Error");
  }
  Stream_WriteByte(refusing, 1);  // not checked
}

TEST(StreamsTest, ShortAndOutOfRangeReads) {
  std::vector<uint8_t> data(10, 0);
  auto five = TMemoryStream_Create(Bytes(5));
  Sh::Read(*five, data, 0, 10, false);  // what there is, without raising
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 5), Bytes(5));

  auto empty = TMemoryStream_Create({});
  try {
    Sh::Read(*empty, data, 0, 10, false);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(U8(e.Message()), "End of stream reached with 10 bytes left to read");
  }
  Sh::Read(*empty, data, 99, 0);  // nothing to read, nothing checked

  // The whole range must lie inside the array, not only its start.
  auto big = TMemoryStream_Create(Bytes(100));
  EXPECT_THROW(Sh::Read(*big, data, 10, 1), ERangeError);
  EXPECT_THROW(Sh::Read(*big, data, 5, 6), ERangeError);
  EXPECT_THROW(Sh::Read(*big, data, -1, 2), ERangeError);
  EXPECT_THROW(Sh::Read(*big, data, 0, -1), ERangeError);
  EXPECT_EQ(big->Position(), 0);  // a refused read consumes nothing
  EXPECT_THROW(Sh::Write(*big, data, 8, 3), ERangeError);
  EXPECT_THROW(TMemoryStream_Create(data, 4, 7), ERangeError);
  EXPECT_THROW(TMemoryStream_Create(data, 10, 1), ERangeError);

  auto part = TMemoryStream_Create(Bytes(10), 2, 3);
  EXPECT_EQ(TMemoryStream_ToArray(*part), (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(part->Position(), 0);
  EXPECT_EQ(TMemoryStream_Create(Bytes(10), 10, 0)->Size(), 0);
  EXPECT_TRUE(TMemoryStream_ToArray(*TMemoryStream_Create({})).empty());
}

TEST(StreamsTest, ShHelpersAndCopy) {
  TMemoryStream s;
  Sh::Write32(s, 0x04030201);
  Sh::Write(s, Bytes(3), 1, 2);
  EXPECT_EQ(s.Data(), (std::vector<uint8_t>{1, 2, 3, 4, 2, 3}));

  auto source = TMemoryStream_Create(Bytes(10000));
  source->SetPosition(100);
  TrickleStream dest(100000);
  Sh::CopyStream(*source, dest);
  EXPECT_EQ(dest.Size(), 9900);
  EXPECT_EQ(dest.WriteSizes, (std::vector<int64_t>{4095, 4095, 1710}));
}

TEST(StreamsTest, BufferedReadStreamAnswersPositionItself) {
  TrickleStream below(100);
  StreamWriteAll(below, Bytes(100).data(), 100);
  below.SetPosition(0);
  below.Seeks = 0;
  TBufferedReadStream r(below);
  const int seeksAtStart = below.Seeks;
  uint8_t buf[10];
  for (int i = 0; i < 3; ++i) r.ReadAll(buf, 10);
  EXPECT_EQ(r.Position(), 30);
  EXPECT_EQ(below.Seeks, seeksAtStart);
  EXPECT_EQ(r.Size(), 100);
  EXPECT_EQ(r.Seek(5, TSeekOrigin::soBeginning), 5);
  r.ReadAll(buf, 1);
  EXPECT_EQ(buf[0], 6);
}

TEST(StreamsTest, BufferedWriteStreamGathersWrites) {
  TrickleStream below(1 << 30);
  {
    TBufferedWriteStream w(below);
    for (int i = 0; i < 100; ++i) w.WriteAll(Bytes(100).data(), 100);
    EXPECT_EQ(w.Size(), 10000);
    EXPECT_EQ(below.Writes, 0);
    EXPECT_THROW(w.Read(nullptr, 1), Exception);
    w.Flush();
  }
  EXPECT_EQ(below.WriteSizes, (std::vector<int64_t>{10000}));

  below.WriteSizes.clear();
  {
    TBufferedWriteStream w(below);
    w.WriteAll(Bytes(20000).data(), 20000);  // straight down
    EXPECT_EQ(below.WriteSizes, (std::vector<int64_t>{20000}));
    EXPECT_EQ(w.Size(), 30000);

    w.Seek(-50, TSeekOrigin::soEnd);
    below.WriteSizes.clear();
    const auto eighty = std::vector<uint8_t>(80, 0xEE);
    w.WriteAll(eighty.data(), 80);
    EXPECT_EQ(below.WriteSizes, (std::vector<int64_t>{50}));  // overwritten directly, 30 buffered
    EXPECT_EQ(w.Size(), 30030);
    w.Flush();
  }
  EXPECT_EQ(below.Size(), 30030);
  EXPECT_EQ(below.Data()[29950], 0xEE);
  EXPECT_EQ(below.Data()[30029], 0xEE);
  EXPECT_EQ(below.Data()[29949], static_cast<uint8_t>(Bytes(20000)[19949]));

  // Many writes past a full buffer arrive in order and complete.
  TMemoryStream plain;
  {
    TBufferedWriteStream w(plain);
    for (int i = 0; i < 5000; ++i) {
      const uint8_t b[7] = {uint8_t(i), uint8_t(i >> 8), 1, 2, 3, 4, 5};
      w.WriteAll(b, 7);
    }
    w.Flush();
  }
  ASSERT_EQ(plain.Size(), 35000);
  EXPECT_EQ(plain.Data()[7 * 4999], uint8_t(4999 & 0xFF));
  EXPECT_EQ(plain.Data()[7 * 4999 + 1], uint8_t(4999 >> 8));
}

// Writing can fail, so the destructor never writes: what was not flushed is
// dropped, and a failing stream below cannot throw out of a destructor.
TEST(StreamsTest, BufferedWriteStreamWritesOnlyOnFlush) {
  TMemoryStream below;
  {
    TBufferedWriteStream w(below);
    w.WriteAll(Bytes(100).data(), 100);
    w.Flush();
    w.WriteAll(Bytes(50).data(), 50);
  }
  EXPECT_EQ(below.Size(), 100);
}

TEST(StreamsTest, FileStreamsNeverReplaceUnasked) {
  const auto path = ::testing_support::UniqueTempPath("coreb_stream_test", ".bin").string();
  TFFile::Delete(path);
  {
    TFileStream f(path, TFileMode::CreateNew);
    Sh::Write32(f, 7);
  }
  EXPECT_THROW(TFileStream(path, TFileMode::CreateNew), EStreamError);
  {
    TFileStream f(path, TFileMode::OpenRead);
    EXPECT_EQ(f.Size(), 4);
    uint8_t b[4];
    f.ReadAll(b, 4);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(f.Read(b, 4), 0);
  }
  EXPECT_TRUE(TFFile::Delete(path));
  EXPECT_FALSE(TFFile::Delete(path));
  EXPECT_THROW(TFileStream(path, TFileMode::OpenRead), EStreamError);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(StreamsTest, EmbeddedResourcesByFileName) {
  static const uint8_t bytes[] = {1, 2, 3};
  RegisterResource(u"A.B.C", bytes, sizeof bytes);
  auto s = GetResourceStream(u"A.B.C");
  EXPECT_EQ(s->Size(), 3);
  uint8_t got[3];
  s->ReadAll(got, 3);
  EXPECT_EQ(got[2], 3);
  EXPECT_THROW(s->WriteAll(got, 1), EWriteError);
  EXPECT_EQ(GetResourceStream(u"A_B_C")->Size(), 3);
  EXPECT_THROW(GetResourceStream(u"A.B.D"), EResNotFound);
}

} }  // namespace
}  // namespace dedodiv

// Temporary names of the tests: test programs run side by side in one
// temporary folder, and a test may hold two files at a time.
TEST(TestTempPaths, EachCallGetsItsOwnNameInTheTemporaryFolder) {
  const std::filesystem::path a = ::testing_support::UniqueTempPath("peer", ".bin");
  const std::filesystem::path b = ::testing_support::UniqueTempPath("peer", ".bin");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), std::filesystem::temp_directory_path());
  EXPECT_EQ(a.extension(), ".bin");
  EXPECT_NE(a.filename().string().find(std::to_string(getpid())), std::string::npos) << a;
}
