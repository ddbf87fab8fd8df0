// The compound-file reader on files built by hand: where a compound file is
// told from other bytes, the mini-stream cutoff, reads at the end of a
// stream, names and paths, and malformed tables (a poisoned FAT, looping
// chains and directory links, lying header counts, cut files), each refused
// with the library's exception.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace cfb_test;
using testing_support::XlsErrorOf;

Bytes ReadAllOf(TOle2File& f) {
  Bytes out(size_t(f.Length()));
  f.Read(out.data(), int64_t(out.size()));
  return out;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivException& e) {
    return e.what();
  }
  return "";
}

TEST(Ole2File, TellsACompoundFileFromOtherBytes) {
  const Bytes file = OneStream(u"Workbook", Pattern(100));
  {
    // 75 bytes are no compound file, whatever they start with; the stream
    // goes back to where it stood so that another reader can try it.
    auto stream = TMemoryStream_Create(Bytes(file.begin(), file.begin() + 75));
    TOle2File f(*stream, true);
    EXPECT_TRUE(f.NotOleDoc());
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(XlsErrorOf([&] { TOle2File g(*stream); }), TXlsErr::ErrFileIsNotXLS);
  }
  {
    // 76 bytes with the signature are one; the DIFAT that should follow is missing.
    Bytes cut(file.begin(), file.begin() + 76);
    Put32(cut, 44, 0);
    Put32(cut, 64, 0);
    auto stream = TMemoryStream_Create(cut);
    EXPECT_EQ(XlsErrorOf([&] { TOle2File g(*stream, true); }), TXlsErr::ErrEofReached);
  }
  {
    Bytes other = file;
    other[7] = 0;
    auto stream = TMemoryStream_Create(other);
    TOle2File f(*stream, true);
    EXPECT_TRUE(f.NotOleDoc());
  }
  {
    // The file starts where the stream stands.
    Bytes shifted = {1, 2, 3, 4};
    shifted.insert(shifted.end(), file.begin(), file.end());
    auto stream = TMemoryStream_Create(shifted);
    stream->SetPosition(4);
    TOle2File f(*stream);
    ASSERT_TRUE(f.SelectStream(u"Workbook"));
    EXPECT_EQ(ReadAllOf(f), Pattern(100));
  }
}

TEST(Ole2File, ReadsStreamsOnBothSidesOfTheMiniStreamCutoff) {
  for (size_t size : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 70000u}) {
    SCOPED_TRACE(size);
    // Two streams each side, so that chains interleave in neither table.
    const Bytes file = Build({{u"A", 2, 0, Pattern(size, 1)},
                              {u"B", 2, 0, Pattern(size, 2)},
                              {u"Small", 2, 0, Pattern(100, 3)}})
                           .Write();
    auto stream = TMemoryStream_Create(file);
    TOle2File f(*stream);
    ASSERT_TRUE(f.SelectStream(u"B"));
    EXPECT_EQ(f.Length(), int64_t(size));
    EXPECT_EQ(ReadAllOf(f), Pattern(size, 2));
    // Reads in small pieces, some of them skips, land where whole reads do.
    ASSERT_TRUE(f.SelectStream(u"A"));
    const Bytes expected = Pattern(size, 1);
    Bytes pieces;
    while (!f.NextEof(0)) {
      const int64_t at = f.Position();
      const int64_t n = std::min<int64_t>(7, f.Length() - at);
      if (at % 3 == 0) {
        f.Read(nullptr, n);
        pieces.insert(pieces.end(), expected.begin() + at, expected.begin() + at + n);
      } else {
        Bytes b(static_cast<size_t>(n));
        f.Read(b.data(), n);
        pieces.insert(pieces.end(), b.begin(), b.end());
      }
      ASSERT_EQ(f.Position(), at + n);
    }
    EXPECT_EQ(pieces, Pattern(size, 1));
  }
}

TEST(Ole2File, TheEndOfAStream) {
  const Bytes file = OneStream(u"Workbook", Pattern(10));
  auto stream = TMemoryStream_Create(file);
  TOle2File f(*stream);
  ASSERT_TRUE(f.SelectStream(u"Workbook"));
  f.SetPosition(6);
  EXPECT_FALSE(f.NextEof(3));  // 4 bytes left
  f.Read(nullptr, 1);
  EXPECT_TRUE(f.NextEof(3));  // 3 left: no further record header
  uint8_t b[8];
  f.Read(b, 3);
  EXPECT_EQ(b[2], Pattern(10)[9]);
  EXPECT_EQ(MessageOf([&] { f.Read(b, 1); }), "End of stream reached with 1 bytes left to read");
  EXPECT_EQ(f.Position(), 10);
  f.SetPosition(2);
  EXPECT_EQ(XlsErrorOf([&] { f.Read(b, 9); }), TXlsErr::ErrEofReached);
  EXPECT_EQ(f.Position(), 2);  // nothing moved
  EXPECT_EQ(XlsErrorOf([&] { f.SeekForward(1); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrorOf([&] { f.SetPosition(11); }), TXlsErr::ErrInvalidStream);
  f.SeekForward(5);
  EXPECT_EQ(f.Position(), 5);
}

TEST(Ole2File, FindsEntriesByNameAndByPath) {
  const Bytes file = Build({{u"Workbook", 2, 0, Pattern(50, 1)},
                            {u"A", 1, 0, {}},
                            {u"B", 2, 2, Pattern(20, 2)},
                            {u"Workbook", 2, 2, Pattern(30, 3)},
                            {u"\u0005SummaryInformation", 2, 0, Pattern(5000, 4)}})
                         .Write();
  auto stream = TMemoryStream_Create(file);
  TOle2File f(*stream);
  // Plain names ignore case and name a child of the root.
  ASSERT_TRUE(f.SelectStream(u"workbook"));
  EXPECT_EQ(f.Length(), 50);
  const std::u16string root = std::u16string(1, u'\0') + u"Root Entry";
  auto path = [&](std::initializer_list<std::u16string> parts) {
    std::u16string p = root;
    for (const auto& s : parts) p += std::u16string(1, u'\0') + s;
    return p;
  };
  ASSERT_TRUE(f.SelectStream(path({u"A", u"WORKBOOK"})));
  EXPECT_EQ(ReadAllOf(f), Pattern(30, 3));
  ASSERT_TRUE(f.SelectStream(path({u"Workbook"})));
  EXPECT_EQ(f.Length(), 50);
  // The root's own name is part of the path.
  EXPECT_FALSE(f.SelectStream(std::u16string(1, u'\0') + u"Other" + std::u16string(1, u'\0') + u"Workbook", true));
  EXPECT_EQ(f.Dir(), nullptr);
  EXPECT_EQ(XlsErrorOf([&] { f.SelectStream(u"Missing"); }), TXlsErr::ErrFileIsNotXLS);
  // A storage has no bytes to read.
  ASSERT_TRUE(f.SelectStream(u"A"));
  EXPECT_EQ(f.Length(), 0);
  // Each entry, then its left and right siblings, then its children.
  EXPECT_EQ(f.ListStreams(),
            (std::vector<std::u16string>{path({u"Workbook"}), path({u"\u0005SummaryInformation"}), path({u"A", u"B"}),
                                         path({u"A", u"Workbook"})}));
}

// The links of entry `sid` of a built file's directory.
void Link(TImage& image, size_t sid, int32_t left, int32_t right, int32_t child) {
  Bytes& sector = image.Sectors[image.DirStart + sid / 4];
  Put32(sector, (sid % 4) * 128 + 68, uint32_t(left));
  Put32(sector, (sid % 4) * 128 + 72, uint32_t(right));
  Put32(sector, (sid % 4) * 128 + 76, uint32_t(child));
}

// A plain name is looked up as the directory's tree orders the root's
// children: a storage's entry of that name listed first in the directory is
// not the root's, and of two siblings of one name (a damaged directory) the
// one the tree's order reaches is read, whatever their order in the
// directory. The writer replaces that one and leaves the other out, so the
// copy's readers cannot meet the old stream for the new one.
TEST(Ole2File, APlainNameIsTheRootsChildTheTreeNames) {
  struct {
    const char* What;
    std::vector<std::array<int32_t, 4>> Links;  // sid, left, right, child
    size_t Read;  // the pattern seed of the stream read
  } cases[] = {
      {"a storage's namesake first in the directory", {{0, -1, -1, 3}, {1, -1, -1, 2}, {3, 1, -1, -1}}, 3},
      {"the tree's root is the later namesake", {{0, -1, -1, 4}, {1, -1, -1, 2}, {3, -1, -1, -1}, {4, 3, 1, -1}}, 4},
      {"the later namesake on the right", {{0, -1, -1, 3}, {1, -1, -1, 2}, {3, 1, 4, -1}, {4, -1, -1, -1}}, 3},
      {"siblings out of order", {{0, -1, -1, 1}, {1, 4, -1, 2}, {4, -1, 3, -1}, {3, -1, -1, -1}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // 1: storage "S" holding 2: "Workbook"; 3 and 4: two "Workbook" streams
    // of the root (one of them in the first case).
    TImage image = Build({{u"S", 1, 0, {}},
                          {u"Workbook", 2, 1, Pattern(5000, 2)},
                          {u"Workbook", 2, 0, Pattern(5000, 3)},
                          {u"WORKBOOK", 2, 0, Pattern(5000, 4)}});
    for (const auto& l : c.Links) Link(image, size_t(l[0]), l[1], l[2], l[3]);
    const Bytes file = image.Write();
    auto stream = TMemoryStream_Create(file);
    TOle2File f(*stream);
    ASSERT_TRUE(f.SelectStream(u"Workbook"));
    EXPECT_EQ(ReadAllOf(f), Pattern(5000, uint32_t(c.Read)));
    const std::u16string root = std::u16string(1, u'\0') + u"Root Entry" + std::u16string(1, u'\0');
    ASSERT_TRUE(f.SelectStream(root + u"Workbook"));
    EXPECT_EQ(ReadAllOf(f), Pattern(5000, uint32_t(c.Read)));

    TMemoryStream out;
    f.PrepareForWrite(out, u"Workbook", {});
    f.Write(Pattern(6000, 9).data(), 6000);
    f.FinishStream();
    EXPECT_EQ(f.DroppedNamesakes(), c.Links.size() == 3 ? 0 : 1);
    out.SetPosition(0);
    TOle2File copy(out);
    ASSERT_TRUE(copy.SelectStream(u"Workbook"));
    EXPECT_EQ(ReadAllOf(copy), Pattern(6000, 9));
    const std::vector<std::u16string> paths = copy.ListStreams();
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                            [&](const std::u16string& p) { return p == root + u"Workbook" || p == root + u"WORKBOOK"; }),
              1);
    ASSERT_TRUE(copy.SelectStream(root + u"S" + std::u16string(1, u'\0') + u"Workbook"));
    EXPECT_EQ(ReadAllOf(copy), Pattern(5000, 2));
  }
}

TEST(Ole2File, MalformedTablesAreRefused) {
  const std::vector<TEntry> entries = {{u"Workbook", 2, 0, Pattern(3000, 1)}, {u"Big", 2, 0, Pattern(9000, 2)}};
  struct Case {
    const char* Name;
    std::function<void(TImage&)> Spoil;
    TXlsErr Error;
  };
  const Case cases[] = {
      {"two FAT entries point to one sector", [](TImage& img) { img.Fat[2] = 1; }, TXlsErr::ErrExcelInvalid},
      {"a FAT entry points to itself", [](TImage& img) { img.Fat[1] = 1; }, TXlsErr::ErrExcelInvalid},
      {"a chain that loops back to its start under a size larger than the file",
       [](TImage& img) {
         // "Big" has sectors 0 to 17: the last one leads back to the first.
         img.Fat[17] = 0;
         Put32(img.Sectors[img.DirStart], 2 * 128 + 120, 0x7FFFFFFF);
       },
       TXlsErr::ErrExcelInvalid},
      {"a sector size of 4096 bytes", [](TImage& img) { Put16(img.Header, 30, 12); }, TXlsErr::ErrExcelInvalid},
      {"a mini sector larger than a sector", [](TImage& img) { Put16(img.Header, 32, 10); }, TXlsErr::ErrExcelInvalid},
      {"more FAT sectors than the file holds", [](TImage& img) { Put32(img.Header, 44, 0x7FFFFFFF); },
       TXlsErr::ErrExcelInvalid},
      {"more DIFAT sectors than the file holds", [](TImage& img) { Put32(img.Header, 72, 0x10000000); },
       TXlsErr::ErrExcelInvalid},
      {"more MiniFAT sectors than the file holds", [](TImage& img) { Put32(img.Header, 64, 0x10000000); },
       TXlsErr::ErrExcelInvalid},
      {"a DIFAT chain that ends early", [](TImage& img) { Put32(img.Header, 72, 1); }, TXlsErr::ErrExcelInvalid},
      {"a directory sibling that leads back to itself",
       [](TImage& img) { Put32(img.Sectors[img.DirStart], 1 * 128 + 72, 1); }, TXlsErr::ErrExcelInvalid},
      {"a directory child that leads back to the root",
       [](TImage& img) { Put32(img.Sectors[img.DirStart], 2 * 128 + 76, 0); }, TXlsErr::ErrExcelInvalid},
      {"a directory link past the directory",
       [](TImage& img) { Put32(img.Sectors[img.DirStart], 2 * 128 + 72, 4000); }, TXlsErr::ErrExcelInvalid},
      {"a mini stream chain leading outside the mini stream",
       [](TImage& img) {
         // The MiniFAT sector follows the mini stream's sectors.
         const uint32_t miniFat = BitOps::GetCardinal(img.Header, 60);
         Put32(img.Sectors[miniFat], 0, 40000);
       },
       TXlsErr::ErrExcelInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImage img = Build(entries);
    c.Spoil(img);
    auto stream = TMemoryStream_Create(img.Write());
    const TXlsErr error = XlsErrorOf([&] {
      TOle2File f(*stream);
      f.ListStreams();
      for (const char16_t* name : {u"Workbook", u"Big"}) {
        f.SelectStream(name);
        Bytes all(size_t(f.Length()));
        f.Read(all.data(), int64_t(all.size()));
      }
    });
    EXPECT_EQ(error, c.Error);
  }
}

// A header that counts one MiniFAT sector but starts its chain nowhere
// (46904.xls: the file has no mini stream) holds an empty table: the
// streams above the cutoff read, and a stream that lies in the mini stream
// is refused when it is read, never made up.
TEST(Ole2File, AMiniFatCountedButNeverStartedIsEmpty) {
  TImage img = Build({{u"Workbook", 2, 0, Pattern(9000)}, {u"Small", 2, 0, Pattern(100, 2)}});
  ASSERT_EQ(BitOps::GetCardinal(img.Header, 64), 1u);
  Put32(img.Header, 60, 0xFFFFFFFE);
  auto stream = TMemoryStream_Create(img.Write());
  TOle2File f(*stream);
  ASSERT_TRUE(f.SelectStream(u"Workbook"));
  EXPECT_EQ(ReadAllOf(f), Pattern(9000));
  ASSERT_TRUE(f.SelectStream(u"Small"));
  EXPECT_THROW(ReadAllOf(f), EDedoDivException);
}

TEST(Ole2File, BytesThatLieOutsideTheFileAreNotMadeUp) {
  TImage img = Build({{u"Workbook", 2, 0, Pattern(9000)}});
  // The last sector (the FAT) may be cut short: its missing entries are free.
  Bytes file = img.Write();
  file.resize(file.size() - 300);
  {
    auto stream = TMemoryStream_Create(file);
    TOle2File f(*stream);
    f.SelectStream(u"Workbook");
    EXPECT_EQ(ReadAllOf(f), Pattern(9000));
  }
  // A stream whose chain runs on past the end of the file.
  Put32(img.Sectors[img.DirStart], 128 + 120, 9000 + 512);
  img.Fat[17] = 100;
  auto stream = TMemoryStream_Create(img.Write());
  TOle2File f(*stream);
  f.SelectStream(u"Workbook");
  Bytes all(9000);
  f.Read(all.data(), 9000);
  EXPECT_EQ(all, Pattern(9000));
  // The rest of the last sector is in the file; the sector after it is not.
  f.Read(nullptr, 9216 - 9000);
  uint8_t b = 0;
  EXPECT_EQ(XlsErrorOf([&] { f.Read(&b, 1); }), TXlsErr::ErrEofReached);
}

} }  // namespace
}  // namespace dedodiv
