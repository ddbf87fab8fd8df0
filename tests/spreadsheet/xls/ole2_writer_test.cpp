// The compound-file rewriter: a copy of a compound file with one stream of
// the root replaced, every other stream kept byte for byte, named entries
// dropped with what they hold, the new stream padded to the cutoff and the
// FAT and DIFAT sized for the file; and patching bytes of a stream in place.

#include <gtest/gtest.h>

#include <map>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace cfb_test;
using testing_support::XlsErrorOf;

uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Replaces `name` in `source` with `content`, dropping `drop`.
Bytes Rewrite(const Bytes& source, const std::u16string& name, const Bytes& content,
              const std::vector<std::u16string>& drop = {}) {
  auto in = TMemoryStream_Create(source);
  TOle2File file(*in);
  TMemoryStream out;
  file.PrepareForWrite(out, name, drop);
  file.Write(content.data(), content.size());
  file.FinishStream();
  return out.Data();
}

std::map<std::u16string, Bytes> Streams(const Bytes& bytes) {
  auto in = TMemoryStream_Create(bytes);
  TOle2File file(*in);
  std::map<std::u16string, Bytes> out;
  for (const std::u16string& path : file.ListStreams()) {
    EXPECT_TRUE(file.SelectStream(path));
    Bytes data(size_t(file.Length()));
    file.Read(data.data(), int64_t(data.size()));
    out[path] = data;
  }
  return out;
}

std::u16string Path(std::u16string_view a, std::u16string_view b = {}) {
  std::u16string p = std::u16string(1, u'\0') + u"Root Entry" + u'\0' + std::u16string(a);
  if (!b.empty()) p += u'\0' + std::u16string(b);
  return p;
}

// A shorter one is padded with zeros to the cutoff, or up to 3 bytes past
// it, so that the padding is a whole number of empty record headers.
TEST(Ole2Writer, ANewStreamIsAtLeastTheCutoffLong) {
  const Bytes empty = TOle2File::EmptyCompoundFile(u"Workbook");
  struct {
    size_t Written, Stored;
  } cases[] = {{0, 4096},    {100, 4096},   {101, 4097},   {102, 4098},   {103, 4099},
               {4093, 4097}, {4095, 4099},  {4096, 4096},  {4097, 4097},  {5000, 5000}, {8192, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written);
    const Bytes content = Pattern(c.Written);
    const Bytes file = Rewrite(empty, u"Workbook", content);
    EXPECT_EQ(file.size() % 512, 0u);
    const Bytes stored = Streams(file)[Path(u"Workbook")];
    ASSERT_EQ(stored.size(), c.Stored);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), stored.begin()));
    EXPECT_TRUE(std::all_of(stored.begin() + std::ptrdiff_t(c.Written), stored.end(), [](uint8_t b) { return b == 0; }));
  }
}

// The new stream is padded to the header's cutoff; past the standard 4096
// bytes only within the source file's size, and a cutoff beyond both is
// refused rather than padded to.
TEST(Ole2Writer, ACutoffPastTheStandardIsPaddedToOnlyWithinTheSource) {
  struct {
    uint32_t Cutoff;
    size_t Source, Written, Stored;  // Stored 0: refused
  } cases[] = {{2048, 10, 100, 2048},
               {2048, 10, 2047, 2051},
               {8192, 10000, 100, 8192},
               {8192, 10000, 9000, 9000},
               {8192, 10, 100, 0},
               {0xFFFFF000u, 10000, 5000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Cutoff << " " << c.Source << " " << c.Written);
    const Bytes source = Build({{u"Workbook", 2, 0, Pattern(c.Source)}}, c.Cutoff).Write();
    const Bytes content = Pattern(c.Written);
    if (c.Stored == 0) {
      EXPECT_EQ(XlsErrorOf([&] { Rewrite(source, u"Workbook", content); }), TXlsErr::ErrExcelInvalid);
      continue;
    }
    const Bytes stored = Streams(Rewrite(source, u"Workbook", content))[Path(u"Workbook")];
    ASSERT_EQ(stored.size(), c.Stored);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), stored.begin()));
  }
}

// A file with a macro storage, property streams and a large foreign stream:
// all of them come back as they were; a dropped storage takes its contents
// but not its siblings.
TEST(Ole2Writer, OtherStreamsAreKeptAndDroppedStoragesTakeTheirContents) {
  const Bytes source = Build({{u"Workbook", 2, 0, Pattern(6000, 1)},
                              {u"\x05SummaryInformation", 2, 0, Pattern(300, 2)},
                              {u"_VBA_PROJECT_CUR", 1, 0, {}},
                              {u"PROJECT", 2, 3, Pattern(500, 3)},
                              {u"VBA", 1, 3, {}},
                              {u"Module1", 2, 5, Pattern(9000, 4)},
                              {u"Foreign", 2, 0, Pattern(70000, 5)}})
                           .Write();
  const std::map<std::u16string, Bytes> before = Streams(source);
  const Bytes content = Pattern(12345, 9);
  std::map<std::u16string, Bytes> after = Streams(Rewrite(source, u"Workbook", content));
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [path, data] : before) {
    if (path == Path(u"Workbook")) continue;
    EXPECT_EQ(after[path], data);
  }
  EXPECT_EQ(after[Path(u"Workbook")], content);

  std::map<std::u16string, Bytes> dropped = Streams(Rewrite(source, u"Workbook", content, {u"_VBA_PROJECT_CUR"}));
  EXPECT_EQ(dropped.size(), 3u);
  EXPECT_EQ(dropped[Path(u"\x05SummaryInformation")], before.at(Path(u"\x05SummaryInformation")));
  EXPECT_EQ(dropped[Path(u"Foreign")], before.at(Path(u"Foreign")));
  EXPECT_EQ(dropped[Path(u"Workbook")], content);
  // A name that is not there changes nothing.
  EXPECT_EQ(Streams(Rewrite(source, u"Workbook", content, {u"Missing"})).size(), before.size());
}

TEST(Ole2Writer, TheStreamToReplaceMustBeAChildOfTheRoot) {
  const Bytes source = Build({{u"Storage", 1, 0, {}}, {u"Workbook", 2, 1, Pattern(10)}}).Write();
  auto in = TMemoryStream_Create(source);
  TOle2File file(*in);
  TMemoryStream out;
  EXPECT_EQ(XlsErrorOf([&] { file.PrepareForWrite(out, u"Workbook", {}); }), TXlsErr::ErrInvalidStream);
  EXPECT_EQ(XlsErrorOf([&] { file.Write16(1); }), TXlsErr::ErrInvalidStream);
  const Bytes other = OneStream(u"Workbook", Pattern(10));
  auto in2 = TMemoryStream_Create(other);
  TOle2File twice(*in2);
  twice.PrepareForWrite(out, u"Workbook", {});
  EXPECT_EQ(XlsErrorOf([&] { twice.PrepareForWrite(out, u"Workbook", {}); }), TXlsErr::ErrInvalidStream);
}

// A directory entry's link, changed in a built file.
void SetLink(TImage& image, size_t sid, size_t field, uint32_t value) {
  Put32(image.Sectors[image.DirStart + sid / 4], (sid % 4) * 128 + field, value);
}
constexpr size_t kLeft = 68, kRight = 72, kChild = 76;

// Dropping entries repairs the sibling tree; a tree whose links lead outside
// the directory or back into it is refused before anything is changed.
TEST(Ole2Writer, DroppingFromADamagedTreeIsRefused) {
  // 1 Workbook, 2 _VBA_PROJECT_CUR (3 VBA, 4 Module1), 5 Foreign.
  const std::vector<TEntry> entries = {{u"Workbook", 2, 0, Pattern(10)},
                                       {u"_VBA_PROJECT_CUR", 1, 0, {}},
                                       {u"VBA", 1, 2, {}},
                                       {u"Module1", 2, 3, Pattern(100)},
                                       {u"Foreign", 2, 0, Pattern(50)}};
  struct TLink {
    size_t Sid, Field;
    uint32_t Value;
  };
  const std::vector<std::vector<TLink>> cases = {
      // The dropped storage has both siblings, the right one past the
      // directory: its successor was looked up there.
      {{2, kLeft, 5}, {2, kRight, 40}},
      {{2, kRight, 0x7FFFFFFF}},
      {{4, kChild, 12}},
      // Cycles: a sibling that leads back, a storage that holds itself, the
      // root reached again.
      {{2, kRight, 1}},
      {{5, kLeft, 5}},
      {{3, kChild, 2}},
      {{5, kRight, 0}},
      // One entry reached from two links.
      {{4, kRight, 5}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    TImage image = Build(entries);
    for (const TLink& link : cases[i]) SetLink(image, link.Sid, link.Field, link.Value);
    const Bytes source = image.Write();
    auto in = TMemoryStream_Create(source);
    TOle2File file(*in);
    TMemoryStream out;
    EXPECT_EQ(XlsErrorOf([&] { file.PrepareForWrite(out, u"Workbook", {u"_VBA_PROJECT_CUR"}); }),
              TXlsErr::ErrExcelInvalid);
    EXPECT_EQ(out.Size(), 0);
  }
}

// A leftover entry outside the tree whose links point into it: dropping it
// takes nothing of the tree with it.
TEST(Ole2Writer, ADroppedLeftoverEntryTakesNothingOfTheTree) {
  // 1 Workbook, 2 Foreign, 3 VBA: unlinked, its links lead to the root.
  TImage image = Build({{u"Workbook", 2, 0, Pattern(10)}, {u"Foreign", 2, 0, Pattern(50)}, {u"VBA", 1, 0, {}}});
  SetLink(image, 2, kRight, 0xFFFFFFFF);
  SetLink(image, 3, kLeft, 1);
  SetLink(image, 3, kRight, 2);
  SetLink(image, 3, kChild, 0);
  const Bytes content = Pattern(5000, 4);
  const Bytes rewritten = Rewrite(image.Write(), u"Workbook", content, {u"VBA"});
  std::map<std::u16string, Bytes> streams = Streams(rewritten);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[Path(u"Workbook")], content);
  EXPECT_EQ(streams[Path(u"Foreign")], Pattern(50));
  auto in = TMemoryStream_Create(rewritten);
  EXPECT_EQ(TOle2File(*in).FindDir(u"VBA"), nullptr);
}

// A large stream whose chain ends before its stated size is copied as far as
// the chain goes, and the copy's entry states what it holds: whole sectors,
// padded with zero sectors to the cutoff (a shorter size would be read from
// the mini stream), nothing when there is no chain. python3-olefile reads
// the same bytes from the copy.
TEST(Ole2Writer, AStreamWhoseChainEndsEarlyIsCopiedWithTheSizeItHolds) {
  const Bytes big = Pattern(10000, 5);
  struct {
    int32_t Sectors;  // kept of the chain's 20; -1: no chain at all
    size_t Size;      // of the copy
    size_t Real;      // bytes of the source in it, zeros after
  } cases[] = {{12, 6144, 6144}, {8, 4096, 4096}, {3, 4096, 1536}, {1, 4096, 512}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sectors);
    TImage image = Build({{u"Workbook", 2, 0, Pattern(10)}, {u"Big", 2, 0, big}});
    const uint32_t first = 0;  // Big's chain comes first: Workbook is in the mini stream
    if (c.Sectors < 0)
      Put32(image.Sectors[image.DirStart], 2 * 128 + 116, 0xFFFFFFFE);
    else
      image.Fat[first + uint32_t(c.Sectors) - 1] = 0xFFFFFFFE;
    auto in = TMemoryStream_Create(image.Write());
    TOle2File file(*in);
    TMemoryStream out;
    file.PrepareForWrite(out, u"Workbook", {});
    file.Write(Pattern(100).data(), 100);
    file.FinishStream();
    ASSERT_EQ(file.CutStreams().size(), 1u);
    EXPECT_EQ(file.CutStreams()[0].Name, u"Big");
    EXPECT_EQ(file.CutStreams()[0].StatedSize, 10000);
    EXPECT_EQ(file.CutStreams()[0].CopiedSize, int64_t(c.Size));
    Bytes expected(big.begin(), big.begin() + std::ptrdiff_t(c.Real));
    expected.resize(c.Size, 0);
    EXPECT_EQ(Streams(out.Data())[Path(u"Big")], expected);

    const std::string python = "/usr/bin/python3";
    if (!::testing_support::PythonHasModule(python, "olefile")) continue;
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : expected) h = (h ^ b) * 0x100000001b3ull;
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_streams", out.Data(), text));
    const std::string line = "stream " + ::testing_support::Utf16Hex(Path(u"Big")) + " " +
                             std::to_string(c.Size) + " " + digest + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

// 109 FAT sectors fit in the header; the 110th needs a DIFAT sector.
TEST(Ole2Writer, TheFatGrowsIntoTheDifatPast109Sectors) {
  const Bytes empty = TOle2File::EmptyCompoundFile(u"Workbook");
  struct {
    size_t Sectors;
    uint32_t Fat, Dif;
  } cases[] = {{13842, 109, 0}, {13843, 110, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sectors);
    const Bytes content = Pattern(c.Sectors * 512, 3);
    const Bytes file = Rewrite(empty, u"Workbook", content);
    EXPECT_EQ(Get32(file, 44), c.Fat);
    EXPECT_EQ(Get32(file, 72), c.Dif);
    EXPECT_EQ(Get32(file, 68), c.Dif == 0 ? 0xFFFFFFFEu : uint32_t(1 + c.Sectors));
    EXPECT_EQ(file.size(), 512 * (1 + 1 + c.Sectors + c.Dif + c.Fat));
    EXPECT_EQ(Streams(file)[Path(u"Workbook")], content);
  }
}

// Patching bytes in place: a patch over a sector border reaches both
// sectors, in a large stream and in a mini stream.
TEST(Ole2Writer, OverWriteSplitsAPatchAcrossSectorBorders) {
  for (size_t size : {size_t(300), size_t(5000)}) {
    SCOPED_TRACE(size);
    Bytes data = Pattern(size, 6);
    TMemoryStream file;
    const Bytes built = Build({{u"Stream", 2, 0, data}}).Write();
    file.WriteAll(built.data(), int64_t(built.size()));
    file.SetPosition(0);
    const size_t at = size < 4096 ? 62 : 510;
    const Bytes patch = {1, 2, 3, 4, 5, 6};
    {
      TOle2File f(file);
      f.SelectStream(u"Stream");
      f.SeekForward(int64_t(at));
      f.OverWrite(patch);
      EXPECT_EQ(f.Position(), int64_t(at));
    }
    std::copy(patch.begin(), patch.end(), data.begin() + std::ptrdiff_t(at));
    EXPECT_EQ(Streams(file.Data())[Path(u"Stream")], data);
  }
}

} }  // namespace
}  // namespace dedodiv
