// Extracting a storage as a compound file of its own: its streams under
// the new root byte for byte, every entry black, the mini stream and the
// directory sized as the content needs; a stream or a missing path, and a
// looping chain, refused or ignored as they should be.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace cfb_test;
using testing_support::XlsErrorOf;

Bytes Filled(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

const std::u16string kProject = std::u16string(u"\0Root Entry\0_VBA_PROJECT_CUR", 28);

// A workbook with a macro project: the project storage holds a small and a
// large stream and a storage of its own.
std::vector<TEntry> Macros() {
  return {{u"Workbook", 2, 0, Filled(5000, 1)},
          {u"_VBA_PROJECT_CUR", 1, 0, {}},
          {u"PROJECT", 2, 2, Filled(100, 2)},
          {u"PROJECTwm", 2, 2, Filled(4100, 3)},
          {u"VBA", 1, 2, {}},
          {u"dir", 2, 5, Filled(300, 4)},
          {u"Module1", 2, 5, Filled(64, 5)}};
}

Bytes Extract(const Bytes& source, const std::u16string& path) {
  auto in = TMemoryStream_Create(source);
  TOle2File file(*in);
  TMemoryStream out;
  file.GetStorages(path, out);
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
    out[path.substr(path.find(u'\0', 1) + 1)] = data;
  }
  return out;
}

// How many streams python3-olefile lists in the file; what it printed goes
// to text.
size_t PeerStreamCount(const Bytes& file, std::string& text) {
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "olefile_streams", file, text));
  size_t listed = 0;
  for (size_t at = text.find("stream "); at != std::string::npos; at = text.find("stream ", at + 1)) ++listed;
  return listed;
}

TEST(Ole2Storages, TheProjectStorageBecomesAFileOfItsOwn) {
  const std::vector<TEntry> entries = Macros();
  const Bytes out = Extract(Build(entries).Write(), kProject);
  const std::map<std::u16string, Bytes> streams = Streams(out);
  const std::map<std::u16string, Bytes> expected = {{u"PROJECT", entries[2].Data},
                                                    {u"PROJECTwm", entries[3].Data},
                                                    {std::u16string(u"VBA\0dir", 7), entries[5].Data},
                                                    {std::u16string(u"VBA\0Module1", 11), entries[6].Data}};
  EXPECT_EQ(streams, expected);
  // Every entry below the root is black; the root holds the small streams'
  // mini sectors: PROJECT 2, dir 5, Module1 1.
  auto in = TMemoryStream_Create(out);
  TOle2File file(*in);
  const TDirEntryList dirs = file.ListDirs(true);
  for (size_t i = 1; i < dirs.size(); ++i) {
    if (dirs[i].DirType != STGTY::INVALID) {
      EXPECT_EQ(dirs[i].Color, DECOLOR::BLACK) << i;
    }
  }
  EXPECT_EQ(dirs[0].Ole2Dir->xulSize(), 8u * 64u);
  EXPECT_EQ(out.size() % 512, 0u);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  EXPECT_EQ(PeerStreamCount(out, text), 4u) << text;
  EXPECT_NE(text.find("stream " + ::testing_support::Utf16Hex(std::u16string(u"\0Root Entry\0VBA\0dir", 19))),
            std::string::npos)
      << text;
}

// The macro project of a real workbook: the streams under the storage,
// byte for byte, and python3-olefile reads the extracted file.
TEST(Ole2Storages, TheMacroProjectOfARealWorkbook) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/27272_1.xls", std::ios::binary);
  const Bytes source((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source.empty());
  std::map<std::u16string, Bytes> expected;
  for (const auto& [path, data] : Streams(source)) {
    const std::u16string prefix = u"_VBA_PROJECT_CUR";
    if (path.rfind(prefix + u'\0', 0) == 0) expected[path.substr(prefix.size() + 1)] = data;
  }
  ASSERT_FALSE(expected.empty());
  const Bytes out = Extract(source, kProject);
  EXPECT_EQ(Streams(out), expected);
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  EXPECT_EQ(PeerStreamCount(out, text), expected.size()) << text;
}

// With large streams only, there is no mini stream and no MiniFAT; the
// directory grows a sector when the entries do not fit in one.
TEST(Ole2Storages, LargeStreamsOnlyAndTheDirectorysSectors) {
  const Bytes source = Build({{u"S", 1, 0, {}}, {u"a", 2, 1, Filled(5000, 1)}, {u"b", 2, 1, Filled(4096, 2)},
                              {u"c", 2, 1, Filled(4097, 3)}})
                           .Write();
  const Bytes three = Extract(source, std::u16string(u"\0Root Entry\0S", 13));
  EXPECT_EQ(Get32(three, 60), 0xFFFFFFFEu);
  EXPECT_EQ(Get32(three, 64), 0u);
  auto in = TMemoryStream_Create(three);
  TOle2File file(*in);
  EXPECT_EQ(file.Dir(), nullptr);
  const TDirEntryList dirs = file.ListDirs(true);
  EXPECT_EQ(dirs.size(), 4u);  // root and three streams: one sector
  EXPECT_EQ(dirs[0].Ole2Dir->SectStart(), 0xFFFFFFFEu);
  EXPECT_EQ(dirs[0].Ole2Dir->xulSize(), 0u);
  EXPECT_EQ(Streams(three).size(), 3u);

  const Bytes fourSource = Build({{u"S", 1, 0, {}}, {u"a", 2, 1, Filled(10, 1)}, {u"b", 2, 1, Filled(20, 2)},
                                  {u"c", 2, 1, Filled(30, 3)}, {u"d", 2, 1, Filled(40, 4)}})
                               .Write();
  const Bytes four = Extract(fourSource, std::u16string(u"\0Root Entry\0S", 13));
  auto in4 = TMemoryStream_Create(four);
  TOle2File file4(*in4);
  EXPECT_EQ(file4.ListDirs(false).size(), 8u);
  EXPECT_EQ(Streams(four).size(), 4u);
}

TEST(Ole2Storages, AStreamIsRefusedAndAMissingPathWritesNothing) {
  const Bytes source = Build(Macros()).Write();
  auto in = TMemoryStream_Create(source);
  TOle2File file(*in);
  TMemoryStream out;
  EXPECT_THROW(file.GetStorages(std::u16string(u"\0Root Entry\0Workbook", 20), out), EDedoDivException);
  file.GetStorages(std::u16string(u"\0Root Entry\0Nothing", 19), out);
  EXPECT_EQ(out.Size(), 0);
}

// A MiniFAT chain that leads back to its stream's first mini sector is not
// caught when the file is opened; the extraction refuses it.
TEST(Ole2Storages, AMiniChainThatLoopsIsRefused) {
  Bytes source = Build({{u"S", 1, 0, {}}, {u"a", 2, 1, Filled(200, 1)}}).Write();
  const uint32_t miniFatSector = Get32(source, 60);
  // Mini sectors 0, 1, 2, 3: the third points back to the first.
  Put32(source, 512 + size_t(miniFatSector) * 512 + 2 * 4, 0);
  EXPECT_EQ(XlsErrorOf([&] { Extract(source, std::u16string(u"\0Root Entry\0S", 13)); }), TXlsErr::ErrExcelInvalid);
}

// The way back: a project file's root goes into a storage of a new file,
// beside the streams given (an emptied workbook stream, property sets, and
// enough of them for the root's siblings to need a tree of three levels);
// every stream reads back byte for byte and python3-olefile lists them.
TEST(Ole2Storages, AFilesRootGoesIntoAStorageBesideStreams) {
  const Bytes project = Extract(Build(Macros()).Write(), kProject);
  std::vector<TOle2File::TRootStream> streams = {{u"Workbook", {}},
                                                 {u"\x05SummaryInformation", Filled(200, 7)},
                                                 {u"\x05DocumentSummaryInformation", Filled(5000, 8)}};
  for (char16_t c = u'a'; c <= u'e'; ++c) streams.push_back({std::u16string(1, c), Filled(10 * (c - u'a') + 1, 9)});
  auto in = TMemoryStream_Create(project);
  TOle2File file(*in);
  TMemoryStream written;
  file.PutRootInStorage(streams, u"_VBA_PROJECT_CUR", written);
  const Bytes out = written.Data();

  std::map<std::u16string, Bytes> expected;
  for (const auto& stream : streams) expected[stream.Name] = stream.Data;
  for (const auto& [path, data] : Streams(project)) expected[u"_VBA_PROJECT_CUR" + std::u16string(1, u'\0') + path] = data;
  EXPECT_EQ(Streams(out), expected);
  // Found by name through the sibling tree, as the copy that replaces the
  // workbook stream finds it.
  {
    auto again = TMemoryStream_Create(out);
    TOle2File copy(*again);
    EXPECT_NE(copy.FindDirWithPath(kProject), nullptr);
    TMemoryStream replaced;
    copy.PrepareForWrite(replaced, u"Workbook", {});
    copy.Write(Filled(100, 3).data(), 100);
    copy.FinishStream();
    std::map<std::u16string, Bytes> withWorkbook = expected;
    withWorkbook[u"Workbook"] = Filled(100, 3);
    withWorkbook[u"Workbook"].resize(4096, 0);
    EXPECT_EQ(Streams(replaced.Data()), withWorkbook);
  }

  // Names that clash or do not fit are refused before anything is written.
  TMemoryStream none;
  EXPECT_THROW(file.PutRootInStorage({{u"VBA", {}}, {u"vba", {}}}, u"S", none), EDedoDivException);
  EXPECT_THROW(file.PutRootInStorage({{u"Workbook", {}}}, u"WORKBOOK", none), EDedoDivException);
  EXPECT_THROW(file.PutRootInStorage({{std::u16string(32, u'x'), {}}}, u"S", none), EDedoDivException);
  EXPECT_EQ(none.Size(), 0);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  EXPECT_EQ(PeerStreamCount(out, text), expected.size()) << text;
  EXPECT_NE(text.find("stream " + ::testing_support::Utf16Hex(std::u16string(u"\0Root Entry\0_VBA_PROJECT_CUR\0VBA\0dir", 36))),
            std::string::npos)
      << text;
}

} }  // namespace
}  // namespace dedodiv
