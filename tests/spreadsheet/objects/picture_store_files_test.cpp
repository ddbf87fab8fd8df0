// The picture stores of real files: each picture comes out as
// python3-olefile and zlib read it, every entry counts the shapes that show
// it, and a workbook with pictures goes through the scoring cycle (a column
// inserted, saved, read again) keeping one entry per picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

UString CorpusFile(const std::string& name) {
  return api_test::U16((std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string());
}

TEscherBStoreRecord* StoreOf(DAziZada& xls) {
  TDrawingGroup* group = xls.Workbook().Globals().DrawingGroup.get();
  return group ? group->RecordCache().BStore : nullptr;
}

// Picture entries of every property record of the trees, per store entry.
void CountReferences(const TEscherRecord* r, std::map<const TEscherBSERecord*, uint32_t>& counts) {
  if (!r) return;
  if (const auto* opt = dynamic_cast<const TEscherOPTRecord*>(r))
    for (const auto& [id, value] : opt->Records())
      if (value.IsBSE()) ++counts[value.AsBSE()];
  if (const auto* c = dynamic_cast<const TEscherContainerRecord*>(r))
    for (int32_t i = 0; i < c->ContainedRecords().Count(); ++i) CountReferences(c->ContainedRecords().Item(i), counts);
}

std::map<const TEscherBSERecord*, uint32_t> References(DAziZada& xls) {
  std::map<const TEscherBSERecord*, uint32_t> counts;
  TWorkbook& book = xls.Workbook();
  if (book.Globals().DrawingGroup) CountReferences(book.Globals().DrawingGroup->Root(), counts);
  for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
    TSheet& sheet = book.Sheets().Item(s);
    if (sheet.Notes && sheet.Notes->Drawing) CountReferences(sheet.Notes->Drawing->DgContainer(), counts);
  }
  return counts;
}

TEST(PictureStoreFiles, PicturesComeOutAsPeersReadThem) {
  std::ifstream in(api_test::Fixture("xls_pictures.txt"));
  std::string line;
  std::string openFile;
  std::unique_ptr<DAziZada> xls;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string file, uid, size;
    int32_t index = 0, kind = 0;
    w >> file >> index >> kind >> uid >> size;
    SCOPED_TRACE(line);
    if (file != openFile) {
      xls = std::make_unique<DAziZada>();
      xls->Open(CorpusFile(file));
      openFile = file;
    }
    TEscherBStoreRecord* store = StoreOf(*xls);
    ASSERT_NE(store, nullptr);
    TEscherBSERecord* entry = store->Entry(index);
    EXPECT_EQ(entry->Data[0], kind);
    EXPECT_EQ(Hex(entry->Data.data() + 2, 16), uid);
    if (size == "-") continue;
    std::string md5;
    w >> md5;
    TXlsImgType type = TXlsImgType::Unknown;
    const TBytes picture = entry->GraphicBytes(type);
    EXPECT_EQ(std::to_string(picture.size()), size);
    TMd5Stream digest;
    digest.Write(picture.data(), int64_t(picture.size()));
    const auto d = digest.GetDigest();
    EXPECT_EQ(Hex(d.data(), 16), md5);
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST(PictureStoreFiles, EntriesCountTheShapesThatShowThem) {
  for (const std::string file : {"SimpleWithImages.xls", "drawings.xls", "45129.xls", "15228.xls"}) {
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(CorpusFile(file));
    TEscherBStoreRecord* store = StoreOf(xls);
    ASSERT_NE(store, nullptr);
    const auto counts = References(xls);
    for (int32_t i = 0; i < store->Get_Count(); ++i) {
      const TEscherBSERecord* entry = store->Entry(i);
      const auto found = counts.find(entry);
      if (found != counts.end()) EXPECT_EQ(entry->Get_References(), found->second) << i;
    }
  }
}

TEST(PictureStoreFiles, ScoringCycleKeepsOnePictureEach) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "picture_store_cycle";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path copy = dir / "SimpleWithImages2.xls";
  std::vector<std::string> pictures;
  {
    DAziZada xls;
    xls.Open(CorpusFile("SimpleWithImages.xls"));
    TEscherBStoreRecord* store = StoreOf(xls);
    ASSERT_NE(store, nullptr);
    for (int32_t i = 0; i < store->Get_Count(); ++i) {
      TXlsImgType type = TXlsImgType::Unknown;
      const TBytes picture = store->Entry(i)->GraphicBytes(type);
      pictures.push_back(std::string(picture.begin(), picture.end()));
    }
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 20, 2), 1, 2, 1, TZozInsertMode::ShiftRangeRight,
                           TRangeCopyMode::None);
    xls.SetCellValue(1, 2, UString(u"Reply"), -1);
    xls.Save(api_test::U16(copy.string()));
  }
  DAziZada back;
  back.Open(api_test::U16(copy.string()));
  TEscherBStoreRecord* store = StoreOf(back);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->Get_Count(), int32_t(pictures.size()));
  const auto counts = References(back);
  for (int32_t i = 0; i < store->Get_Count(); ++i) {
    TXlsImgType type = TXlsImgType::Unknown;
    const TBytes picture = store->Entry(i)->GraphicBytes(type);
    EXPECT_EQ(std::string(picture.begin(), picture.end()), pictures[size_t(i)]) << i;
    EXPECT_EQ(store->Entry(i)->BStorePos, i + 1);
    const auto found = counts.find(store->Entry(i));
    ASSERT_NE(found, counts.end()) << i;
    EXPECT_EQ(store->Entry(i)->Get_References(), found->second) << i;
  }
  std::filesystem::remove_all(dir);
}

// 61300.xls: an embedded object's preview picture is an EMF whose stored
// data does not inflate. The xlsx copy is written all the same, its media
// part holding the stored bytes as olefile reads them from the file, and
// openpyxl and LibreOffice open it.
TEST(PictureStoreFiles, AMetafileThatDoesNotInflateGoesIntoTheXlsxCopyAsStored) {
  api_test::TTempFolder folder;
  DAziZada xls;
  xls.Open(CorpusFile("61300.xls"));
  xls.Save(folder.File("61300.xlsx"));
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile missing";
  // The stored data of each metafile entry of the store that zlib cannot
  // inflate, against the copy's metafile parts, by MD5.
  const std::string script =
      "import hashlib, struct, sys, zipfile, zlib, olefile\n"
      "d = olefile.OleFileIO(sys.argv[1]).openstream(\"Workbook\").read()\n"
      "at = 0\n"
      "while True:\n"
      "  at = d.find(b\"\\x07\\xf0\", at + 1)\n"
      "  if at < 2: break\n"
      "  if struct.unpack_from(\"<H\", d, at - 2)[0] & 15 != 2: continue\n"
      "  b = d[at + 6:at + 6 + struct.unpack_from(\"<I\", d, at + 2)[0]]\n"
      "  p = 36 + b[33]\n"
      "  if struct.unpack_from(\"<H\", b, p + 2)[0] not in (0xF01A, 0xF01B): continue\n"
      "  q = p + 8 + 16\n"
      "  try: zlib.decompress(b[q + 34:])\n"
      "  except zlib.error: print(\"stored\", hashlib.md5(b[q + 34:]).hexdigest())\n"
      "z = zipfile.ZipFile(sys.argv[2])\n"
      "for n in sorted(z.namelist()):\n"
      "  if n.endswith((\".emf\", \".wmf\")): print(\"part\", hashlib.md5(z.read(n)).hexdigest())\n";
  std::ofstream(folder.Path / "stored.py") << script;
  const std::string cmd = "'" + python + "' '" + (folder.Path / "stored.py").string() + "' '" +
                          std::filesystem::path(CorpusFile("61300.xls")).string() + "' '" +
                          (folder.Path / "61300.xlsx").string() + "'";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  const size_t stored = out.find("stored ");
  ASSERT_NE(stored, std::string::npos) << out;
  const std::string md5 = out.substr(stored + 7, 32);
  EXPECT_NE(out.find("part " + md5), std::string::npos) << out;

  const std::vector<uint8_t> bytes = api_test::ReadBytes(folder.Path / "61300.xlsx");
  if (::testing_support::PythonHasModule(python, "openpyxl")) {
    std::string loaded;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_workbook", bytes, loaded));
    EXPECT_NE(loaded.find("active="), std::string::npos) << loaded;
  }
  if (::testing_support::PythonHasModule(python, "uno") && access("/usr/bin/soffice", X_OK) == 0) {
    std::string lo;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "libreoffice_cell_texts", bytes, lo));
    // It opens the copy: the script ends with "done" (the first cells are empty).
    const std::vector<std::string> lines = api_test::SplitLines(lo);
    EXPECT_TRUE(!lines.empty() && lines.back() == "done") << lo;
  }
}

} }  // namespace
}  // namespace dedodiv
