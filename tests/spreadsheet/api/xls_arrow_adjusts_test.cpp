// Arrows between the two formats: an .xls arrow keeps its adjust values as
// the file gives them (measured along the shape), also when its DrawingML
// description rides with it, while an arrow from an xlsx file is written to
// .xls with its DrawingML adjust values measured on the sheet. The saved
// bytes are read with python3-olefile (tests/peers/xls_shape_adjusts.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kPython = "/usr/bin/python3";

UString Utf16(const std::string& s) { return UString(s.begin(), s.end()); }

// The DrawingML description Excel keeps with a shape: a package whose shape
// part holds the anchored shape.
TBytes ArrowPackage() {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(u"/drs/shapexml.xml", u"application/vnd.ms-office.DrsShape+xml");
  w.WriteStartDocument(u"anchor", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteRaw(Utf16(
      "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff>"
      "<xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp><xdr:nvSpPr>"
      "<xdr:cNvPr id=\"2\" name=\"Arrow\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rightArrow\">"
      "<a:avLst><a:gd name=\"adj1\" fmla=\"val 60000\"/><a:gd name=\"adj2\" fmla=\"val 80000\"/></a:avLst>"
      "</a:prstGeom></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>"));
  w.WriteEndDocument();
  w.CreateRelationshipFromUri(u"", u"http://schemas.microsoft.com/office/2006/relationships/shapeXml");
  w.Finish();
  return out.Data();
}

TEscherOPTRecord& OptOf(DAziZada& xls, int32_t index) {
  return *xls.Workbook().Sheets().Item(0).Notes->Drawing->FindOpt(index - 1, UString());
}

// An .xls-style arrow (shape type 13, binary adjust values) on B2:G5 with the
// DrawingML description put beside its property record, as Excel writes it.
void AddXlsArrow(DAziZada& xls) {
  TWorkbookDrawingApi api(xls);
  auto shape = TShapeProperties::Create();
  shape->Set_ShapeType(TShapeType::Arrow);
  auto options = std::make_shared<TShapeOptionList>();
  options->SetLong(TShapeOption::adjustValue, 14000, 0);
  options->SetLong(TShapeOption::adjust2Value, 4000, 0);
  shape->Set_ShapeOptions(options);
  shape->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 2, 0, 6, 0, 8, 0));
  shape->Set_ShapeName(u"Arrow");
  api.AddAutoShape(shape);
  TEscherOPTRecord& opt = OptOf(xls, 1);
  const TBytes package = ArrowPackage();
  TBytes body = {0xA9, 0xC3};
  for (int i = 0; i < 4; ++i) body.push_back(uint8_t(package.size() >> (8 * i)));
  body.insert(body.end(), package.begin(), package.end());
  TEscherContainerRecord* parent = opt.Parent();
  const int64_t size = int64_t(body.size());
  parent->ContainedRecords().Insert(
      parent->ContainedRecords().IndexOf(&opt) + 1,
      std::make_unique<TEscherXlsxShapeRecord>(TEscherRecordHeader((1 << 4) | 3, TEscherXlsxShapeRecord::RecordType,
                                                                   size),
                                               std::move(body), opt.DwgGroupCache, opt.DwgCache, parent));
}

TBytes Saved(DAziZada& xls, const std::u16string& file) {
  xls.Save(file);
  return api_test::ReadBytes(std::filesystem::path(file));
}

// What the peer reads of each shape: its type, adjust values and the hash of
// its description.
std::vector<std::string> Shapes(const TBytes& bytes) {
  std::string text;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "xls_shape_adjusts", bytes, text));
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The arrow's line ("shape <drawing> <type> <adjusts> <definition>").
std::vector<std::string> ArrowOf(const std::vector<std::string>& shapes) {
  for (const std::string& line : shapes) {
    std::istringstream w(line);
    std::vector<std::string> words;
    for (std::string word; w >> word;) words.push_back(word);
    if (words.size() == 5 && words[2] == "13") return words;
  }
  ADD_FAILURE() << "no arrow";
  return {};
}

double AdjustOf(const IShapeGeom& geom, const UString& name) {
  TShapeEvaluation e;
  for (int32_t i = 0; i < geom->AvList().Count(); ++i)
    if (geom->AvList().Item(i)->Name() == name)
      return geom->AvList().Item(i)->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), e);
  return -1;
}

TEST(XlsArrowAdjusts, KeptAsReadAndMeasuredWhenTheyComeFromXlsx) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  api_test::TTempFolder folder;
  DAziZada made;
  made.NewFile(1);
  AddXlsArrow(made);
  const TBytes hand = Saved(made, folder.File("hand.xls"));
  const std::vector<std::string> handArrow = ArrowOf(Shapes(hand));
  ASSERT_EQ(handArrow.size(), 5u);
  EXPECT_EQ(handArrow[3], "327=14000,328=4000");
  EXPECT_NE(handArrow[4], "-") << "the description is in the file";

  // Read back, the arrow has the description's outline and keeps its own
  // adjust values: saved unchanged, its bytes are the same.
  DAziZada read;
  read.Open(folder.File("hand.xls"));
  ASSERT_NE(OptOf(read, 1).ShapeGeom, nullptr);
  EXPECT_TRUE(OptOf(read, 1).BinaryArrowAdjusts);
  EXPECT_EQ(Shapes(Saved(read, folder.File("again.xls"))), Shapes(hand));

  // Its xlsx copy states the description's adjust values.
  read.Save(folder.File("arrow.xlsx"));
  DAziZada xlsx;
  xlsx.Open(folder.File("arrow.xlsx"));
  const IShapeGeom geom = xlsx.GetObjectProperties(1, u"", true)->Get_ShapeGeom();
  ASSERT_NE(geom, nullptr);
  EXPECT_EQ(geom->Get_Name(), u"rightArrow");
  EXPECT_EQ(AdjustOf(geom, u"adj1"), 60000);
  EXPECT_EQ(AdjustOf(geom, u"adj2"), 80000);

  // The xlsx arrow written to .xls: its head (adj2, 80000 of its height)
  // measured along its width, the shaft's edge 30% of the height from the
  // middle.
  std::optional<std::array<int64_t, 4>> bounds;
  double h = 0, w = 0;
  OptOf(xlsx, 1).GetAnchor(bounds).CalcImageCoords(h, w, xlsx.Get_RowColSize());
  ASSERT_GT(w, h);
  const int32_t head = int32_t(std::nearbyint(17280 / w * h));
  const std::vector<std::string> fromXlsx = ArrowOf(Shapes(Saved(xlsx, folder.File("fromxlsx.xls"))));
  ASSERT_EQ(fromXlsx.size(), 5u);
  EXPECT_EQ(fromXlsx[3], "327=" + std::to_string(21600 - head) + ",328=4320");

  // Read back from .xls, the outline made for an xlsx copy has the same
  // adjust values again.
  DAziZada back;
  back.Open(folder.File("fromxlsx.xls"));
  const IShapeGeom again = OptOf(back, 1).GetGeom(back.Get_RowColSize());
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(AdjustOf(again, u"adj1"), 60000, 10);
  EXPECT_NEAR(AdjustOf(again, u"adj2"), 80000, 800);
}

// A red arrow whose outline is given with its adjust values, made in code.
void AddDrawnArrow(DAziZada& xls, TShapeType type, const std::vector<std::pair<const char16_t*, double>>& adjusts,
                   const TClientAnchor& anchor) {
  auto shape = TShapeProperties::Create();
  shape->Set_ShapeType(type);
  const UString preset(*TDrawingPresetGeom::FromShapeType(type));
  IShapeGeom geom = TShapeGeom_Create(preset);
  for (const auto& [name, value] : adjusts)
    geom->AvList().Add(TShapeGuide::Create(name, std::make_unique<TShapeVal>(value)));
  shape->Set_ShapeGeom(geom);
  shape->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  shape->Set_ShapeFill(std::make_shared<TShapeFill>(true, TSolidFill_Create(TDrawingColor::FromRgb(255, 0, 0))));
  shape->Set_Anchor(anchor);
  shape->Set_ShapeName(u"Arrow");
  TWorkbookDrawingApi(xls).AddAutoShape(shape);
}

TEST(XlsArrowAdjusts, LibreOfficeDrawsTheXlsCopyAsTheXlsx) {
  // Each arrow is saved as xlsx (its outline's adjust values) and as .xls
  // (the binary values measured on the sheet); make_xls_arrows_peers.py
  // recorded where LibreOffice draws the shaft in each.
  struct {
    std::string Name;
    TShapeType Type;
    std::vector<std::pair<const char16_t*, double>> Adjusts;
    TClientAnchor Anchor;
  } arrows[] = {
      {"right", TShapeType::RightArrow, {{u"adj1", 60000}, {u"adj2", 80000}},
       TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 2, 0, 10, 0, 8, 0)},
      // At its defaults the head is half the arrow's width long, here about
      // 40% of its height; the binary default would draw a fifth.
      {"updown", TShapeType::UpDownArrow, {}, TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 2, 0, 14, 0, 4, 0)},
  };
  std::map<std::string, std::vector<double>> drawn;
  std::ifstream peers(api_test::Fixture("xls_arrows/peers.txt"));
  for (std::string line; std::getline(peers, line);) {
    std::istringstream w(line);
    std::string file;
    double from = 0, to = 0, thickness = 0;
    if (w >> file >> from >> to >> thickness) drawn[file] = {from, to, thickness};
  }
  const bool record = std::getenv("MARKVANE_RECORD_FIXTURES") != nullptr;
  const bool olefile = ::testing_support::PythonHasModule(kPython, "olefile");
  api_test::TTempFolder folder;
  for (const auto& a : arrows) {
    SCOPED_TRACE(a.Name);
    DAziZada xls;
    xls.NewFile(1);
    AddDrawnArrow(xls, a.Type, a.Adjusts, a.Anchor);
    for (const std::string ext : {".xlsx", ".xls"}) {
      const std::string file = a.Name + ext;
      const TBytes bytes = Saved(xls, folder.File(file));
      const std::string recorded = api_test::Fixture("xls_arrows/" + file);
      if (record) {
        std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
        std::filesystem::copy_file(folder.Path / file, recorded, std::filesystem::copy_options::overwrite_existing);
      }
      // The recorded .xls is what this build writes.
      if (ext == ".xls" && olefile) EXPECT_EQ(Shapes(bytes), Shapes(api_test::ReadBytes(recorded)));
    }
    if (!drawn.count(a.Name + ".xlsx") || !drawn.count(a.Name + ".xls")) {
      ADD_FAILURE() << "not recorded";
      continue;
    }
    const std::vector<double>& ours = drawn[a.Name + ".xls"];
    const std::vector<double>& theirs = drawn[a.Name + ".xlsx"];
    // The two programs size the default cells a little differently (the
    // .xls values are measured on this library's cells, LibreOffice lays the
    // xlsx outline on its own), which moves the head by a hundredth or two.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(ours[i], theirs[i], 0.025) << i;
  }
}

TEST(XlsArrowAdjusts, ShapesOfARealFileKeepTheirBytes) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  const std::string path = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/drawings.xls";
  api_test::TTempFolder folder;
  DAziZada xls;
  xls.Open(api_test::U16(path));
  const std::vector<std::string> saved = Shapes(Saved(xls, folder.File("drawings.xls")));
  EXPECT_EQ(saved, Shapes(api_test::ReadBytes(path)));
  EXPECT_GE(saved.size(), 9u);
}

} }  // namespace
}  // namespace dedodiv
