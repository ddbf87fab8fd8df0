// Drawing objects of Excel 2.x to 4.0 worksheets built record by record:
// a picture object and its IMDATA record become a picture of the sheet's
// drawing, its formula taken from the defined name the object names; every
// object left out is reported to the trace with the sheet; the pictures
// travel into a saved .xls.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Cat;
using testing_support::Word;

using TAnchor = std::array<uint16_t, 8>;  // col1 dx1 row1 dy1 col2 dx2 row2 dy2
constexpr TAnchor kB3ToE7 = {1, 100, 2, 50, 4, 200, 6, 80};

// An OBJ record of these versions: type, placement, anchor (by default
// columns B to E, rows 3 to 7) and, at 59, the 1-based index of the defined
// name holding a picture's formula.
TBytes Obj(uint16_t type, uint8_t nameIndex, const TAnchor& anchor = kB3ToE7) {
  TBytes d(62, 0);
  d[4] = uint8_t(type);
  d[8] = 0x06;
  for (int i = 0; i < 8; ++i) {
    d[size_t(10 + 2 * i)] = uint8_t(anchor[i]);
    d[size_t(11 + 2 * i)] = uint8_t(anchor[i] >> 8);
  }
  d[59] = nameIndex;
  return d;
}

// A metafile (a header and its end record) in an IMDATA body, behind the 8
// bytes of its own header.
TBytes ImData() {
  const TBytes wmf = Cat({Word(1), Word(9), Word(0x300), Word(12), Word(0), Word(0), Word(3), Word(0), Word(0),
                          Word(3), Word(0), Word(0)});
  TBytes body = {2, 0, 1, 0, uint8_t(wmf.size() + 8), 0, 0, 0};
  body.insert(body.end(), 8, 0);
  body.insert(body.end(), wmf.begin(), wmf.end());
  return body;
}

// NAME of BIFF3/4: options, key, shortcut, name length, formula length,
// the name, the tokens.
TBytes Name34(const std::string& name, const TBytes& tokens) {
  return Cat({TBytes{0, 0, 0, uint8_t(name.size())}, Word(uint16_t(tokens.size())), TBytes(name.begin(), name.end()),
              tokens});
}

const TBytes AreaA1B2 = {0x25, 0, 0, 1, 0, 0, 1};  // $A$1:$B$2

// A worksheet of the version: two names ("Pic", then the hidden "\x01Cam"
// over $A$1:$B$2, then "Empty" without a formula), then the records.
std::vector<uint8_t> Sheet(int32_t version, const std::vector<std::pair<uint16_t, TBytes>>& records) {
  testing_support::TStream st;
  if (version == 2) {
    st.Rec(0x0009, Cat({Word(2), Word(0x0010)}));
  } else {
    st.Rec(uint16_t(version == 3 ? 0x0209 : 0x0409), Cat({Word(uint16_t(version << 8)), Word(0x0010), Word(0)}));
    st.Rec(0x0218, Name34("Pic", AreaA1B2));
    st.Rec(0x0218, Name34("\x01" "Cam", AreaA1B2));
    st.Rec(0x0218, Name34("Empty", {}));
  }
  for (const auto& [id, body] : records) st.Rec(id, body);
  st.Rec(0x000A);
  return st.Bytes;
}

TDrawing* DrawingOf(DAziZada& xls) {
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  return sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
}

int32_t Pictures(DAziZada& xls) {
  TDrawing* drawing = DrawingOf(xls);
  return drawing ? drawing->Get_ObjectCount() : 0;
}

UString LinkOf(DAziZada& xls) {
  TWorkbookPrintGlobals print(xls.Workbook().Globals());
  return DrawingOf(xls)->GetShapeLinkFormula(0, u"", &print);
}

TEST(OldBiffObjects, PicturesJoinTheDrawingWithTheFormulaOfTheirName) {
  struct {
    const char* What;
    int32_t Version;
    uint8_t NameIndex;
    const char16_t* Link;  // the cells the picture shows, as text
  } cases[] = {
      {"BIFF3, no name", 3, 0, u""},
      {"BIFF3, an ordinary name: referred to", 3, 1, u"Pic"},
      {"BIFF4, a hidden name: its cells", 4, 2, u"Sheet!$A$1:$B$2"},
      {"BIFF4, a name without a formula", 4, 3, u""},
      {"BIFF4, an index past the names", 4, 9, u""},
      {"BIFF2, no names", 2, 1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto stream = TMemoryStream_Create(Sheet(c.Version, {{0x5D, Obj(8, c.NameIndex)}, {0x7F, ImData()}}));
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Automatic);
    ASSERT_EQ(Pictures(xls), 1);
    const IImageProperties props = DrawingOf(xls)->GetImageProperties(&xls, 0, false, UString());
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->FAnchor.Get_Col1(), 1);
    EXPECT_EQ(props->FAnchor.Get_Row1(), 2);
    EXPECT_EQ(props->FAnchor.Get_Col2(), 4);
    EXPECT_EQ(props->FAnchor.Get_Row2(), 6);
    EXPECT_EQ(props->FAnchor.FAnchorType, TZozAnchorType::MoveAndResize);
    EXPECT_EQ(LinkOf(xls), c.Link);
    // Saved as an .xls of today, the picture and its cells come back.
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xls);
    saved.Seek(0, TSeekOrigin::soBeginning);
    DAziZada again;
    again.Open(saved, TFileFormats::Xls);
    ASSERT_EQ(Pictures(again), 1);
    EXPECT_EQ(LinkOf(again), c.Link);
  }
}

TEST(OldBiffObjects, WhatIsLeftOutIsTracedWithTheSheet) {
  const char16_t* noObject = u"Picture data without a picture object before it was left out.";
  const char16_t* noData = u"A picture object without its picture data was left out.";
  struct {
    const char* What;
    std::vector<std::pair<uint16_t, TBytes>> Records;
    int32_t Pictures;
    std::vector<const char16_t*> Traced;
  } cases[] = {
      {"a picture", {{0x5D, Obj(8, 0)}, {0x7F, ImData()}}, 1, {}},
      {"a button, then data", {{0x5D, Obj(7, 0)}, {0x7F, ImData()}}, 0,
       {u"An object of kind Button was left out.", noObject}},
      {"a picture, a cell, data",
       {{0x5D, Obj(8, 0)}, {0x0201, Cat({Word(0), Word(0), Word(0)})}, {0x7F, ImData()}},
       0,
       {noData, noObject}},
      {"two pictures", {{0x5D, Obj(8, 0)}, {0x7F, ImData()}, {0x5D, Obj(8, 0)}, {0x7F, ImData()}}, 2, {}},
      {"a picture left waiting at the end", {{0x5D, Obj(8, 0)}}, 0, {noData}},
  };
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    traced.clear();
    auto stream = TMemoryStream_Create(Sheet(4, c.Records));
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Automatic);
    EXPECT_EQ(Pictures(xls), c.Pictures);
    ASSERT_EQ(traced.size(), c.Traced.size());
    for (size_t i = 0; i < traced.size(); ++i) {
      EXPECT_NE(traced[i].find(c.Traced[i]), UString::npos) << i;
      EXPECT_NE(traced[i].find(u"(sheet 1, \"Sheet\")"), UString::npos) << i;
    }
  }
  capture.Stop();
}

TBytes WorkbookStream(const TBytes& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  TBytes bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// The lines of old_biff_objects/peers.txt, split at tabs.
std::vector<std::vector<std::string>> PeerLines() {
  std::ifstream in(api_test::Fixture("old_biff_objects/peers.txt"));
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    out.push_back(fields);
  }
  return out;
}

// Two pictures of an Excel 4.0 worksheet (one showing the cells of a hidden
// name) saved as an .xls of today: LibreOffice finds both
// frames at the top-left cells of their objects, xlrd opens the file.
TEST(OldBiffObjects, SavedPicturesAsPeersSeeThem) {
  const TAnchor g2ToH4 = {6, 0, 1, 0, 7, 0, 3, 0};
  auto stream = TMemoryStream_Create(Sheet(4, {{0x5D, Obj(8, 2)},
                                               {0x7F, ImData()},
                                               {0x5D, Obj(8, 0, g2ToH4)},
                                               {0x7F, ImData()}}));
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Automatic);
  capture.Stop();
  for (const UString& t : traced) ADD_FAILURE() << std::string(t.begin(), t.end());
  ASSERT_EQ(Pictures(xls), 2);
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xls);
  const TBytes written = saved.Data();
  const std::filesystem::path recorded = api_test::Fixture("old_biff_objects/saved.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(recorded.parent_path());
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  }
  std::ifstream in(recorded, std::ios::binary);
  const TBytes kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The workbook stream: the document properties carry the time of saving.
  EXPECT_EQ(WorkbookStream(written), WorkbookStream(kept))
      << "the saved file changed: run the test with MARKVANE_RECORD_FIXTURES=1, "
         "then tests/fixtures/make_old_biff_objects_peers.py";
  const std::vector<std::vector<std::string>> peers = PeerLines();
  std::vector<std::vector<std::string>> frames;
  std::vector<std::string> sheets;
  for (const auto& line : peers) {
    if (line[0] == "frame") frames.push_back(line);
    if (line[0] == "xlrd") sheets.push_back(line.at(1));
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][2], "G2");
  EXPECT_EQ(frames[1][2], "B3");
  EXPECT_EQ(sheets, std::vector<std::string>{"Sheet"});
}

} }  // namespace
}  // namespace dedodiv
