// The zip layer against independent programs: archives we write must pass
// unzip -t, zipinfo -v and python3's zipfile.testzip(); archives python3's
// zipfile writes (stored, deflated, Zip64, UTF-8 names, longest comment)
// must read back with the sizes and CRCs it reports.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/package/zip_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ziptest;

void WriteText(TStream& s, const std::string& text) { StreamWriteAll(s, text.data(), static_cast<int64_t>(text.size())); }

void ExpectPeersAccept(const std::string& path, size_t entries) {
  if (!HasTool("unzip") || !HasTool("zipinfo")) GTEST_SKIP() << "unzip/zipinfo not installed";
  const ToolResult unzip = RunTool("unzip -t '" + path + "'");
  EXPECT_EQ(unzip.Status, 0) << unzip.Output.substr(0, 2000);
  EXPECT_NE(unzip.Output.find("No errors detected"), std::string::npos);
  const ToolResult zipinfo = RunTool("zipinfo -v '" + path + "' >/dev/null");
  EXPECT_EQ(zipinfo.Status, 0) << zipinfo.Output.substr(0, 2000);
  const ToolResult py = RunTool(Python() + " -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                           "print(z.testzip(), len(z.infolist()))\" '" + path + "'");
  EXPECT_EQ(py.Status, 0) << py.Output;
  EXPECT_EQ(py.Output, "None " + std::to_string(entries) + "\n");
}

TEST(ZipPeers, ArchivesWeWriteAreAccepted) {
  TempDir dir;
  const std::string path = dir.File("ours.zip");
  std::string xml;
  for (int i = 0; i < 50000; ++i) xml += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i % 97) + "</v></c></row>";
  {
    TFileStream file(path, TFileMode::CreateNew);
    TZippyWriter w;
    w.CreateZip(file);
    WriteText(w.Add(u"[Content_Types].xml", TCompressionMode::cmAutomatic), "<Types/>");
    WriteText(w.Add(u"xl/worksheets/sheet1.xml", TCompressionMode::cmAutomatic), xml);
    WriteText(w.Add(u"xl/media/image1.png", TCompressionMode::cmAutomatic), "not really a png");
    w.Add(u"docProps/empty.xml", TCompressionMode::cmAutomatic);
    WriteText(w.Add(u"caf\u00E9/\u4E2D\u6587.txt", TCompressionMode::cmAutomatic), "utf-8 name");
    w.Close();
  }
  ExpectPeersAccept(path, 5);
  const ToolResult info = RunTool("zipinfo -v '" + path + "'");
  EXPECT_NE(info.Output.find("minimum software version required to extract:   2.0"), std::string::npos);
  EXPECT_NE(info.Output.find("compression method:                             none (stored)"), std::string::npos);
  EXPECT_NE(info.Output.find("compression method:                             deflated"), std::string::npos);
  EXPECT_EQ(info.Output.find("extended local header:                          yes"), std::string::npos);
  EXPECT_NE(info.Output.find("caf\xC3\xA9/\xE4\xB8\xAD\xE6\x96\x87.txt"), std::string::npos);
}

TEST(ZipPeers, SixtyFiveThousandFiveHundredThirtyFiveEntries) {
  TempDir dir;
  const std::string path = dir.File("many.zip");
  {
    TFileStream file(path, TFileMode::CreateNew);
    TZippyWriter w;
    w.CreateZip(file);
    for (int i = 0; i < 65535; ++i) {
      const std::string n = std::to_string(i);
      WriteText(w.Add(platform::Utf8ToUtf16("d/" + n + ".txt"), TCompressionMode::cmAutomatic), n);
    }
    w.Close();
  }
  ExpectPeersAccept(path, 65535);
}

// python3's zipfile writes archives of each kind and a manifest line per
// entry: archive, name (UTF-8 in hex), size and CRC-32. The Zip64 archive
// has Zip64 headers and end records (python3 writes the end records for a
// small archive once its limits are lowered).
constexpr const char* MakeArchives = R"PY(
import sys, zipfile, zlib, os
out = sys.argv[1]
man = open(os.path.join(out, 'manifest.txt'), 'w')
def data(i):
    return (('line %d ' % i) * (i * 37 % 500)).encode()
def make(name, entries, method, zip64=False, comment=b''):
    # Lowered limits make every size, offset and the end records Zip64.
    zipfile.ZIP_FILECOUNT_LIMIT, zipfile.ZIP64_LIMIT = (0, 0) if zip64 else (0xFFFF, (1 << 31) - 1)
    with zipfile.ZipFile(os.path.join(out, name), 'w', compression=method) as z:
        if comment: z.comment = comment
        for n, d in entries:
            with z.open(n, 'w', force_zip64=zip64) as f:
                f.write(d)
            man.write('%s\t%s\t%d\t%d\n' % (name, n.encode().hex(), len(d), zlib.crc32(d)))
names = ['a.txt', 'xl/worksheets/sheet1.xml', 'caf\u00e9/\u4e2d\u6587.xml', 'empty']
entries = [(n, data(i) if n != 'empty' else b'') for i, n in enumerate(names)]
entries.append(('big.bin', bytes((i * 7) % 251 for i in range(3000000))))
make('stored.zip', entries, zipfile.ZIP_STORED)
make('deflated.zip', entries, zipfile.ZIP_DEFLATED)
make('zip64.zip', entries, zipfile.ZIP_DEFLATED, zip64=True, comment=b'c' * 65535)
man.close()
print('ok')
)PY";

TEST(ZipPeers, ArchivesPythonWritesReadBack) {
  TempDir dir;
  const std::string script = dir.File("make.py");
  {
    std::ofstream(script) << MakeArchives;
  }
  const ToolResult made = RunTool(Python() + " '" + script + "' '" + dir.File("") + "'");
  if (made.Output != "ok\n") GTEST_SKIP() << "python3 could not write the archives: " << made.Output;

  std::map<std::string, std::vector<std::tuple<UString, int64_t, uint32_t>>> manifest;
  std::ifstream in(dir.File("manifest.txt"));
  std::string archive, hex;
  int64_t size;
  uint32_t crc;
  while (in >> archive >> hex >> size >> crc) {
    std::string name;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) name.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    manifest[archive].emplace_back(platform::Utf8ToUtf16(name), size, crc);
  }
  ASSERT_EQ(manifest.size(), 3u);
  for (const auto& [file, entries] : manifest) {
    TFileStream stream(dir.File(file), TFileMode::OpenRead);
    TBufferedReadStream buffered(stream);
    TZippyReader reader(false);
    reader.Open(buffered);
    ASSERT_EQ(reader.FileList().Count(), static_cast<int32_t>(entries.size())) << file;
    std::vector<char> buf(65536);
    for (const auto& [name, expectedSize, expectedCrc] : entries) {
      auto s = reader.GetFile(name);
      int64_t total = 0;
      uint32_t c = 0;
      for (int64_t n; (n = s->Read(buf.data(), static_cast<int64_t>(buf.size()))) > 0; total += n)
        c = CalcCRC(c, buf.data(), n);
      EXPECT_EQ(total, expectedSize) << file;
      EXPECT_EQ(c, expectedCrc) << file;
    }
  }
}

} }  // namespace
}  // namespace dedodiv
