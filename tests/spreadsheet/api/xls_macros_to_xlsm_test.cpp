// An .xls with macros saved as .xlsm: its macro project becomes the
// package's project part, a compound file whose root holds the project's
// streams byte for byte; saved as .xlsx it has none.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::u16string kProject = std::u16string(u"\0Root Entry\0_VBA_PROJECT_CUR", 28);
const std::u16string kRoot = std::u16string(u"\0Root Entry", 11);

std::vector<uint8_t> StreamBytes(TOle2File& file, const std::u16string& path) {
  EXPECT_TRUE(file.SelectStream(path));
  std::vector<uint8_t> bytes(size_t(file.Length()));
  if (!bytes.empty()) file.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// One member of a zip file, written to `target` by Python's zipfile.
bool ExtractMember(const std::filesystem::path& zip, const std::string& member, const std::filesystem::path& target) {
  const std::string cmd = "/usr/bin/python3 -c 'import sys, zipfile; open(sys.argv[3], \"wb\").write("
                          "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' '" +
                          zip.string() + "' " + member + " '" + target.string() + "'";
  return std::system(cmd.c_str()) == 0;
}

TEST(XlsMacrosToXlsm, TheProjectStorageBecomesTheProjectPart) {
  for (const char* name : {"SimpleMacro.xls", "SquareMacro.xls", "15228.xls"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadBytes(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name);
    ASSERT_FALSE(bytes.empty());
    TTempFolder folder;
    DAziZada xls;
    auto in = TMemoryStream_Create(bytes);
    xls.Open(*in, TFileFormats::Xls);
    xls.Set_AllowOverwritingFiles(true);
    xls.Save(folder.File("copy.xlsm"));
    xls.Save(folder.File("copy.xlsx"));

    const std::string types = ZipMember(folder.Path / "copy.xlsm", "[Content_Types].xml");
    EXPECT_NE(types.find("application/vnd.ms-office.vbaProject"), std::string::npos);
    EXPECT_NE(types.find("macroEnabled.main+xml"), std::string::npos);
    EXPECT_NE(ZipMember(folder.Path / "copy.xlsm", "xl/_rels/workbook.xml.rels").find("relationships/vbaProject"),
              std::string::npos);
    EXPECT_EQ(ZipMember(folder.Path / "copy.xlsx", "[Content_Types].xml").find("vbaProject"), std::string::npos);

    const std::filesystem::path projectFile = folder.Path / "vbaProject.bin";
    ASSERT_TRUE(ExtractMember(folder.Path / "copy.xlsm", "xl/vbaProject.bin", projectFile));
    auto sourceStream = TMemoryStream_Create(bytes);
    TOle2File source(*sourceStream);
    auto projectStream = TMemoryStream_Create(ReadBytes(projectFile));
    TOle2File project(*projectStream);
    size_t compared = 0;
    for (const std::u16string& path : source.ListStreams()) {
      if (path.compare(0, kProject.size(), kProject) != 0) continue;
      const std::u16string inProject = kRoot + path.substr(kProject.size());
      EXPECT_EQ(StreamBytes(project, inProject), StreamBytes(source, path));
      ++compared;
    }
    EXPECT_GT(compared, 0u);
    EXPECT_EQ(project.ListStreams().size(), compared);

    // The package keeps the project when it is opened and saved again.
    DAziZada again;
    again.Open(folder.File("copy.xlsm"));
    again.Save(folder.File("again.xlsm"));
    EXPECT_NE(ZipMember(folder.Path / "again.xlsm", "[Content_Types].xml").find("application/vnd.ms-office.vbaProject"),
              std::string::npos);
  }
}

} }  // namespace
}  // namespace dedodiv
