// Clipboard data made and pasted by the workbook object, and carried
// content dropped through it: the binary form of a range is an .xls that
// xlrd reads with the range's cells, a LibreOffice .xls pastes with its
// cells, text copies paste back as text import reads them, and removed
// macros leave no project storage that olefile would find
// (tests/fixtures/make_api_extras_peers.py records what the peers read).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/api/api_extras_book.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/custom_xml_part.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::string> PeerLines(const std::string& prefix) {
  std::ifstream in(Fixture("api_extras_peers.txt"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : c == '|' ? std::string("\\p") : std::string(1, c);
  return out;
}

// The cells of the active sheet as the peers' lines: "<row>|<col>|<type>|<value>".
// Formulas count by their numeric results; the places of other formulas,
// whose results the peer reads as the file cached them, go to others.
std::vector<std::string> CellLines(DAziZada& xls, int32_t rowOffset, int32_t colOffset,
                                   std::vector<std::string>* others = nullptr) {
  std::vector<std::string> lines;
  for (int32_t r = 1; r <= xls.Get_RowCount(); ++r)
    for (int32_t c = 1; c <= xls.Get_ColCount(); ++c) {
      int32_t xf = -1;
      const TCellValue cell = xls.GetCellValue(xls.Get_ActiveSheet(), r, c, xf);
      if (others && cell.IsFormula() && !cell.AsFormula().FormulaResult().IsNumber())
        others->push_back(std::to_string(r - rowOffset) + "|" + std::to_string(c - colOffset) + "|");
      const TCellValue v = cell.IsFormula() && cell.AsFormula().FormulaResult().IsNumber()
                               ? TCellValue(cell.AsFormula().FormulaResult().AsNumber())
                               : cell;
      std::string kind, text;
      if (v.IsString()) kind = "text", text = Escaped(Utf8(v.AsString().Value()));
      else if (v.IsBoolean()) kind = "bool", text = v.AsBoolean() ? "1" : "0";
      else if (v.IsNumber() || v.IsDateTime()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v.IsNumber() ? v.AsNumber() : v.AsDateTime());
        kind = xls.GetFormat(xf).Format.find(u'y') != std::u16string::npos ? "date" : "number";
        text = buf;
      } else continue;
      lines.push_back(std::to_string(r - rowOffset) + "|" + std::to_string(c - colOffset) + "|" + kind + "|" + text);
    }
  return lines;
}

TEST(Clipboard, TheBinaryFormHoldsTheRangeAsXlrdReadsIt) {
  const std::vector<uint8_t> bytes = extras_test::ClipboardXls();
  auto in = TMemoryStream_Create(bytes);
  DAziZada clip;
  clip.Open(*in, TFileFormats::Xls);
  EXPECT_EQ(CellLines(clip, 0, 0), PeerLines("xlrd|cell|"));
  EXPECT_EQ(PeerLines("xlrd|cell|"),
            (std::vector<std::string>{"2|2|text|Ana", "2|3|number|7.5", "3|2|bool|1", "3|3|text|tab\there"}));
  EXPECT_EQ(PeerLines("xlrd|sheets|"), std::vector<std::string>{"1|3|3"});
}

TEST(Clipboard, ALibreOfficeWorkbookPastesWithItsCells) {
  const std::vector<uint8_t> bytes = ReadAll(Fixture("workbook_api_libreoffice.xls"));
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(3, 2, UString(u"below"), -1);
  auto in = TMemoryStream_Create(bytes);
  xls.PasteFromXlsClipboardFormat(3, 2, TZozInsertMode::ShiftRangeDown, *in, false);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.Recalc(true);
  std::vector<std::string> formulas;
  std::vector<std::string> pasted = CellLines(xls, 2, 1, &formulas);
  // The cell that stood at the destination moved below the pasted block.
  DAziZada source;
  auto again = TMemoryStream_Create(bytes);
  source.Open(*again, TFileFormats::Xls);
  ASSERT_FALSE(pasted.empty());
  EXPECT_EQ(pasted.back(), std::to_string(source.Get_RowCount() + 1) + "|1|text|below");
  pasted.pop_back();
  std::vector<std::string> peer = PeerLines("paste|");
  std::erase_if(peer, [&](const std::string& line) {
    return std::any_of(formulas.begin(), formulas.end(), [&](const std::string& at) { return line.rfind(at, 0) == 0; });
  });
  EXPECT_EQ(formulas.size(), 2u);
  for (const std::string& line : pasted)
    EXPECT_NE(std::find(peer.begin(), peer.end(), line), peer.end()) << "pasted only: " << line;
  for (const std::string& line : peer)
    EXPECT_NE(std::find(pasted.begin(), pasted.end(), line), pasted.end()) << "xlrd only: " << line;
}

TEST(Clipboard, TextCopiesAreTabSeparatedUtf16AndPasteBackAsTextImportReadsThem) {
  DAziZada xls;
  extras_test::BuildClipboardSource(xls);
  TMemoryStream out;
  xls.CopyToClipboardFormat(TDedoDivClipboardFormat::Text, extras_test::kClipRange, &out);
  const std::vector<uint8_t>& bytes = out.Data();
  const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_EQ(text, u"Ana\t7.5\r\nTRUE\t\"tab\there\"\r\n");

  xls.PasteFromTextClipboardFormat(5, 5, TZozInsertMode::NoneDown, text);
  EXPECT_EQ(xls.GetCellValue(5, 5).AsString().Value(), u"Ana");
  EXPECT_EQ(xls.GetCellValue(5, 6).AsNumber(), 7.5);
  EXPECT_TRUE(xls.GetCellValue(6, 5).AsBoolean());
  EXPECT_EQ(xls.GetCellValue(6, 6).AsString().Value(), u"tab\there");

  // Nothing to paste changes nothing and owes no recalculation.
  DAziZada fresh;
  fresh.NewFile(1);
  fresh.PasteFromTextClipboardFormat(1, 1, TZozInsertMode::NoneDown, UString());
  EXPECT_FALSE(fresh.Get_NeedsRecalc());
  EXPECT_EQ(fresh.Get_RowCount(), 0);
  // Without a stream nothing happens, even without a workbook.
  DAziZada none;
  none.CopyToClipboardFormat(TDedoDivClipboardFormat::Text, extras_test::kClipRange, nullptr);
  EXPECT_EQ(MessageOf([&] { none.CopyToClipboardFormat(TDedoDivClipboardFormat::Text, extras_test::kClipRange, &out); }),
            "There is no open file.");
}

TEST(Clipboard, TheHtmlFormAsksForTheRenderEngine) {
  DAziZada xls;
  extras_test::BuildClipboardSource(xls);
  TMemoryStream out;
  EXPECT_NE(EngineMessageOf([&] {
              xls.CopyToClipboardFormat(TDedoDivClipboardFormat::Html, extras_test::kClipRange, &out);
            }).find("render engine has not been initialized"),
            std::string::npos);
  EXPECT_EQ(out.Size(), 0);
}

const std::u16string kRoot = std::u16string(u"\0Root Entry\0", 12);

TEST(Macros, RemovedMacrosLeaveNoProjectStorage) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/SimpleMacro.xls"));
  EXPECT_TRUE(xls.HasMacros());
  EXPECT_FALSE(xls.HasMacroXlsm());
  std::vector<std::unique_ptr<TPartsAndRelationships>> project = xls.GetMacroData();
  ASSERT_EQ(project.size(), 1u);
  EXPECT_EQ(project[0]->ContentType, u"application/vnd.ms-office.vbaProject");
  EXPECT_FALSE(project[0]->Data.empty());

  xls.RemoveMacros();
  EXPECT_FALSE(xls.HasMacros());
  EXPECT_TRUE(xls.GetMacroData().empty());
  xls.Save(folder.File("nomacros.xls"));
  const std::vector<uint8_t> saved = ReadAll((folder.Path / "nomacros.xls").string());
  auto stream = TMemoryStream_Create(saved);
  TOle2File file(*stream);
  for (const std::u16string& path : file.ListStreams())
    EXPECT_EQ(path.find(u"_VBA_PROJECT"), std::u16string::npos) << Utf8(path);
  EXPECT_TRUE(file.SelectStream(kRoot + u"Workbook"));
  const std::vector<std::string> entries = PeerLines("olefile|entry|");
  ASSERT_FALSE(entries.empty());
  for (const std::string& e : entries) EXPECT_EQ(e.find("_VBA_PROJECT"), std::string::npos) << e;
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Workbook"), entries.end());

  // The project handed out survives the removal and can be given back.
  xls.SetMacrodata(std::move(project));
  EXPECT_TRUE(xls.HasMacros());
  EXPECT_TRUE(xls.HasMacroXlsm());
}

TEST(Macros, NewWorkbooksHoldNoMacrosSharingOrCustomXml) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_FALSE(xls.HasMacros());
  EXPECT_TRUE(xls.GetMacroData().empty());
  xls.SetMacrodata({});
  EXPECT_FALSE(xls.HasMacros());
  EXPECT_FALSE(xls.IsSharedWorkbook());
  xls.UnshareWorkbook();
  EXPECT_FALSE(xls.IsSharedWorkbook());
  EXPECT_FALSE(xls.HasWebAddinTaskPanes());
  EXPECT_EQ(MessageOf([&] { xls.GetCustomXmlPart(0); }),
            "Invalid value for parameter \"Position\": 0 There are no elements in the list.");
  TGUID id;
  id.D1 = 0x12345678;
  xls.AddCustomXmlPart(TCustomXmlPart::Create(id, u"<root xmlns=\"urn:x\"/>", {u"urn:x"}));
  EXPECT_EQ(xls.Get_CustomXmlPartCount(), 1);
  const TCustomXmlPart part = xls.GetCustomXmlPart(1);
  EXPECT_EQ(GuidToStringD(part.Id), GuidToStringD(id));
  EXPECT_EQ(part.Schemas, std::vector<UString>{u"urn:x"});
  EXPECT_NE(part.Xml.find(u"<root"), UString::npos);
  xls.RemoveCustomXmlPart(1);
  EXPECT_EQ(xls.Get_CustomXmlPartCount(), 0);
}

} }  // namespace
}  // namespace dedodiv
