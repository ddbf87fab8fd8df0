// ActiveX controls and OLE objects added to a sheet drawing, hyperlink
// options, what the text body of a new shape stores for xls files, macros
// of objects read in recovery mode, and shape text linked to cells.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const TBytes SmallPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1};

TClientAnchor At(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

std::shared_ptr<TObjectProperties> Described(TObjectType kind, TShapeType shape, const TClientAnchor& anchor) {
  auto props = std::make_shared<TObjectProperties>(anchor, UString());
  auto options = std::make_shared<TShapeProperties>(kind);
  options->Set_ShapeType(shape);
  props->FShapeOptions = options;
  return props;
}

void GivePicture(TObjectProperties& props) {
  const IBlipPtr blip = TBlip_Create(TBlipCompression::Print, SmallPng, u"/xl/media/image1.png", u"image/png",
                                     nullptr, -1, nullptr, {}, TSVGBlip::Get_Empty());
  props.BlipFill = std::make_shared<TBlipFill>(96, true, blip.get(), NullableTDrawingRelativeRect(), nullptr);
}

struct TEmbedSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TEmbedSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  TEscherSpContainerRecord* ShapeAt(int32_t objectIndex) {
    return ShapeContainerOf(Dwg->DwgCache()->AnchorList->Item(objectIndex)->Parent());
  }
  ZUzObj* ObjAt(int32_t objectIndex) { return dynamic_cast<ZUzObj*>(ShapeAt(objectIndex)->ClientData()); }
};

TEST(EmbeddedControls, LegacyPicturesBecomeActiveXControlsOrOleObjects) {
  TEmbedSheet s;
  struct TCase {
    const char* What;
    bool ActiveX;
    bool Ole;
    bool Picture;
    bool Added;
  };
  const TCase cases[] = {
      {"ActiveX control", true, false, true, true},
      {"OLE object", false, true, true, true},
      {"ActiveX without picture", true, false, false, false},
      {"OLE object without picture", false, true, false, false},
      {"plain picture", false, false, true, false},
  };
  TPartsAndRelationships parts;
  parts.ContentType = u"application/vnd.ms-office.activeX+xml";
  int32_t row = 0;
  for (const TCase& c : cases) {
    const int32_t before = s.Dwg->Get_ObjectCount();
    // Anchors of the legacy drawing count from 1.
    auto props = Described(TObjectType::Picture, TShapeType::PictureFrame, At(row + 1, 2, row + 3, 4));
    auto* options = dynamic_cast<TShapeProperties*>(props->FShapeOptions.get());
    options->Set_IsActiveX(c.ActiveX);
    options->Set_IsOleObject(c.Ole);
    props->FLinkedFmla = u"$A$1";
    props->EnsureComboBoxProperties();
    props->FComboBoxProperties->FFormulaRange = u"$B$1:$B$5";
    if (c.Picture) GivePicture(*props);
    s.Dwg->AddLegacyObject(&s.Xls, nullptr, 0, s.Sheet, *props, &parts, true);
    ASSERT_EQ(s.Dwg->Get_ObjectCount(), before + (c.Added ? 1 : 0)) << c.What;
    if (c.Added) {
      const ZUzObj* obj = s.ObjAt(before);
      EXPECT_EQ(obj->Get_IsActiveX(), c.ActiveX) << c.What;
      EXPECT_EQ(obj->Get_IsOleObject(), c.Ole) << c.What;
      EXPECT_EQ(s.ShapeAt(before)->SP()->ShapeType(), 201) << c.What;
      EXPECT_EQ(s.Dwg->GetObjectAnchor(before, u"").FRow1, row) << c.What << ": made 0-based";
      EXPECT_TRUE(s.Dwg->LegacyMustBeSaved(before)) << c.What;
      TXlsImgType type = TXlsImgType::Unknown;
      s.ShapeAt(before)->Opt()->GetImageFromStream(nullptr, type, 260);
      EXPECT_EQ(type, TXlsImgType::Png) << c.What;
      EXPECT_EQ(s.ShapeAt(before)->Opt()->FileName(), u"/xl/media/image1.png") << c.What;
      const TPartsAndRelationships* kept = s.ShapeAt(before)->Opt()->GetRelatedParts();
      ASSERT_NE(kept, nullptr) << c.What;
      EXPECT_NE(kept, &parts) << c.What << ": a copy";
      EXPECT_EQ(kept->ContentType, parts.ContentType) << c.What;
    }
    row += 4;
  }
  // Both keep their linked cell; the ActiveX control its list-fill range.
  TWorkbookPrintGlobals print(s.Xls.Workbook().Globals());
  for (int32_t i : {0, 1}) EXPECT_EQ(s.Dwg->GetObjectLink(i, u"", &s.Xls).CellRef(), u"$A$1") << i;
  EXPECT_EQ(s.ObjAt(0)->GetFmlaRangeXlsx(&print), u"$B$1:$B$5");
}

TEST(EmbeddedControls, AControlDefinitionDecidesBetweenActiveXAndOle) {
  TEmbedSheet s;
  TDrawing::TLegacyControls controls;
  for (int32_t id : {3, 4}) {
    // An OLE object is one with the package parts it was read with.
    controls[id] = std::make_unique<TControlDefinition>(id == 3);
    controls[id]->RelatedParts = std::make_unique<TPartsAndRelationships>();
  }
  for (int32_t id : {3, 4}) {
    auto props = Described(TObjectType::Picture, TShapeType::PictureFrame, At(id, 1, id + 1, 2));
    props->XlsxId = id;
    GivePicture(*props);
    s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *props, nullptr, true, &controls, nullptr);
  }
  ASSERT_EQ(s.Dwg->Get_ObjectCount(), 2);
  EXPECT_TRUE(s.ObjAt(0)->Get_IsActiveX());
  EXPECT_TRUE(s.ObjAt(1)->Get_IsOleObject());
  // A DrawingML description known only to a definition keeps its anchor.
  EXPECT_EQ(s.Dwg->GetObjectAnchor(0, u"").FRow1, 3);
}

TEST(EmbeddedControls, AControlWithoutPictureShowsThePlaceholder) {
  TEmbedSheet s;
  auto props = Described(TObjectType::Picture, TShapeType::PictureFrame, At(0, 0, 2, 2));
  const int32_t activeX = s.Dwg->AddActiveX(props->FAnchor, &s.Xls, s.Sheet, *props, nullptr, nullptr, nullptr,
                                            nullptr);
  const int32_t ole = s.Dwg->AddOleObject(props->FAnchor, &s.Xls, s.Sheet, *props, nullptr, nullptr, nullptr,
                                          nullptr);
  EXPECT_EQ(activeX, 0);
  EXPECT_EQ(ole, 1);
  for (int32_t i : {activeX, ole}) {
    TXlsImgType type = TXlsImgType::Unknown;
    s.ShapeAt(i)->Opt()->GetImageFromStream(nullptr, type, 260);
    EXPECT_EQ(type, TXlsImgType::Bmp) << i;
  }
  // Both are saved and read back as picture objects, the control still one.
  const std::string path = ::testing::TempDir() + "embedded_controls.xls";
  std::filesystem::remove(path);
  s.Xls.Save(api_test::U16(path), TFileFormats::Xls);
  DAziZada again;
  again.Open(api_test::U16(path));
  TDrawing& dwg = *again.Workbook().Sheets().Item(0).Notes->Drawing;
  ASSERT_EQ(dwg.Get_ObjectCount(), 2);
  for (int32_t i : {activeX, ole}) {
    const auto* obj =
        dynamic_cast<const ZUzObj*>(ShapeContainerOf(dwg.DwgCache()->AnchorList->Item(i)->Parent())->ClientData());
    ASSERT_NE(obj, nullptr) << i;
    EXPECT_EQ(obj->Get_ObjType(), 8) << i;
    EXPECT_EQ(obj->Get_IsActiveX(), i == activeX) << i;
  }
}

// 58325_db.xlsx: four OLE objects whose legacy shapes are filled with the
// window colour and outlined, and whose drawing shapes give a rectangle;
// bug64512_embed.xlsx: two more, whose drawing shapes give fill and outline
// colours too. An xlsx copy says the same of fill, outline and geometry
// (zipfile and ElementTree read both); a drawing shape that gave no fill
// may state the legacy shape's, never "no fill".
TEST(EmbeddedControls, OleObjectsKeepTheirFillOutlineAndGeometryInAnXlsxCopy) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xml.etree.ElementTree")) GTEST_SKIP() << "python3 missing";
  // The drawing shape's fill, the last field, apart.
  auto read = [&](const std::filesystem::path& path, std::vector<std::string>& fills) {
    std::string out;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "xml_object_fills", api_test::ReadBytes(path), out));
    std::vector<std::string> lines = api_test::SplitLines(out);
    for (std::string& line : lines)
      if (line.rfind("dml|", 0) == 0) {
        fills.push_back(line.substr(line.rfind('|') + 1));
        line.resize(line.rfind('|'));
      }
    return lines;
  };
  const std::pair<const char*, size_t> files[] = {{"58325_db.xlsx", 8}, {"bug64512_embed.xlsx", 4}};
  for (const auto& [name, count] : files) {
    SCOPED_TRACE(name);
    const std::string file = (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
    api_test::TTempFolder folder;
    DAziZada xls;
    xls.Open(api_test::U16(file));
    xls.Save(folder.File("copy.xlsx"));
    std::vector<std::string> fillsBefore, fillsAfter;
    const std::vector<std::string> before = read(file, fillsBefore);
    ASSERT_EQ(before.size(), count) << ::testing::PrintToString(before);
    EXPECT_EQ(read(folder.Path / "copy.xlsx", fillsAfter), before);
    ASSERT_EQ(fillsAfter.size(), fillsBefore.size());
    for (size_t i = 0; i < fillsAfter.size(); ++i)
      EXPECT_TRUE(fillsAfter[i] == fillsBefore[i] || (fillsBefore[i] == "-" && fillsAfter[i] == "solidFill"))
          << fillsBefore[i] << " -> " << fillsAfter[i];
  }
}

// The drawing shapes of those OLE objects, saved unchanged: their shape
// properties (black-and-white mode, fill and outline colours with their
// legacy indexes, outline width, joins and ends, effects, the hidden shadow
// extension) and their own extensions (a creation id) come back as the file
// wrote them; 58325_db's, which give a geometry alone, give nothing more.
TEST(EmbeddedControls, OleObjectShapesKeepTheirLookInAnXlsxCopy) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xml.etree.ElementTree")) GTEST_SKIP() << "python3 missing";
  auto read = [&](const std::filesystem::path& path) {
    std::string out;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "xml_object_shape_props", api_test::ReadBytes(path), out));
    return api_test::SplitLines(out);
  };
  const std::pair<const char*, size_t> files[] = {{"58325_db.xlsx", 4}, {"bug64512_embed.xlsx", 14}};
  for (const auto& [name, count] : files) {
    SCOPED_TRACE(name);
    const std::string file = (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
    api_test::TTempFolder folder;
    DAziZada xls;
    xls.Open(api_test::U16(file));
    xls.Save(folder.File("copy.xlsx"));
    const std::vector<std::string> before = read(file);
    ASSERT_EQ(before.size(), count) << ::testing::PrintToString(before);
    EXPECT_EQ(read(folder.Path / "copy.xlsx"), before);
  }
}

// An object whose outline is changed after the load: the drawing shape
// states the new outline (and no longer the file's), keeps what the shape
// table does not hold (the hidden shadow, the creation id), and the other
// object stays as read.
TEST(EmbeddedControls, AChangedOleObjectShapeStatesTheChange) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xml.etree.ElementTree")) GTEST_SKIP() << "python3 missing";
  auto read = [&](const std::filesystem::path& path, const std::string& shape) {
    std::string out;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "xml_object_shape_props", api_test::ReadBytes(path), out));
    std::vector<std::string> lines;
    for (const std::string& line : api_test::SplitLines(out))
      if (line.rfind(shape + "|", 0) == 0) lines.push_back(line);
    return lines;
  };
  const std::string file =
      (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "bug64512_embed.xlsx").string();
  api_test::TTempFolder folder;
  DAziZada xls;
  xls.Open(api_test::U16(file));
  ASSERT_EQ(xls.GetObjectName(1), u"Object 1");
  // Line colour (0x00BBGGRR): red.
  xls.SetObjectProperty(1, u"", 448, int64_t(0x0000FF));
  xls.Save(folder.File("copy.xlsx"));
  const std::filesystem::path copy = folder.Path / "copy.xlsx";
  EXPECT_EQ(read(copy, "_x0000_s1026"), read(file, "_x0000_s1026"));
  const std::vector<std::string> changed = read(copy, "_x0000_s1025");
  const std::string a = "{http://schemas.openxmlformats.org/drawingml/2006/main}";
  auto has = [&](const std::string& text) {
    for (const std::string& line : changed)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(a + "ln[")) << ::testing::PrintToString(changed);
  EXPECT_TRUE(has("srgbClr[val=FF0000]")) << ::testing::PrintToString(changed);
  EXPECT_FALSE(has("legacySpreadsheetColorIndex=64")) << ::testing::PrintToString(changed);
  EXPECT_TRUE(has("hiddenEffects")) << ::testing::PrintToString(changed);
  EXPECT_TRUE(has("creationId[id={9DCA3E33-884B-4A36-8BF1-CD9FAA135AEB}]")) << ::testing::PrintToString(changed);
}

TEST(ShapeOptions, HyperlinksAreKeptForBothFileKinds) {
  TEmbedSheet s;
  s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *Described(TObjectType::Rectangle, TShapeType::Rectangle, At(0, 0, 2, 2)),
                  nullptr, false);
  TEscherOPTRecord* opt = s.ShapeAt(0)->Opt();
  const TDrawingHyperlink link = TDrawingHyperlink::Create(u"https://example.org/", UString(), UString(), u"Go",
                                                           UString(), false, false, false);
  const TBytes stream = {1, 2, 3, 4};
  s.Dwg->SetObjectProperty(0, u"", 898, link, stream);
  EXPECT_EQ(opt->HLinkClick, link);
  EXPECT_EQ(opt->GetByteArrayProp(898), stream);
  // Without a record body the installed hyperlink factory makes one: an
  // older body does not stay behind.
  s.Dwg->SetObjectProperty(0, u"", 898, link, TBytes());
  EXPECT_TRUE(opt->HasProperty(898));
  EXPECT_NE(opt->GetByteArrayProp(898), stream);
  EXPECT_EQ(opt->GetRawHLinkClick(u"").Url, link.Url);
  EXPECT_EQ(opt->HLinkClick.Hint, u"Go");
  // A null hyperlink removes it, hint included.
  s.Dwg->SetObjectProperty(0, u"", 898, link, stream);
  s.Dwg->SetObjectProperty(0, u"", 898, TDrawingHyperlink::Null(), stream);
  EXPECT_FALSE(opt->HasProperty(898));
  EXPECT_TRUE(opt->HLinkClick.IsNull());
  // Other hyperlink options leave the click hyperlink alone.
  s.Dwg->SetObjectProperty(0, u"", 898, link, stream);
  s.Dwg->SetObjectProperty(0, u"", 900, TDrawingHyperlink::Null(), TBytes());
  EXPECT_EQ(opt->HLinkClick, link);
}

TEST(ShapeOptions, TheTextBodyOfANewShapeIsStoredForXls) {
  struct TCase {
    const char* What;
    std::optional<int64_t> Left;
    bool Autofit;
    bool Wrap;
    int32_t Anchor;  // 0 top, 1 middle, 2 bottom
    bool Centred;
    std::optional<int32_t> Left129;
    std::optional<int32_t> Wrap133;
    std::optional<int32_t> Anchor135;
    bool Fit;
  };
  const TCase cases[] = {
      {"default insets", 91440, false, true, 0, false, std::nullopt, std::nullopt, std::nullopt, false},
      {"no inset at all", std::nullopt, false, true, 0, false, std::nullopt, std::nullopt, std::nullopt, false},
      {"zero inset", 0, false, true, 0, false, 0, std::nullopt, std::nullopt, false},
      {"no wrap, bottom", 91440, false, false, 2, false, std::nullopt, 2, 2, false},
      {"fit, middle centred", 12700, true, true, 1, true, 12700, std::nullopt, 4, true},
  };
  for (const TCase& c : cases) {
    TEmbedSheet s;
    auto props = Described(TObjectType::Rectangle, TShapeType::Rectangle, At(0, 0, 2, 2));
    TBodyPr body = TBodyPr::Create();
    body.FHasValue = true;
    if (c.Left) body.l = TDrawingCoordinate::Create(*c.Left);
    body.Autofit = c.Autofit;
    body.Wrap = c.Wrap;
    body.VAlign = c.Anchor == 0 ? TVZozAlignment::top : c.Anchor == 1 ? TVZozAlignment::center
                                                                      : TVZozAlignment::bottom;
    body.CenterInShape = c.Centred;
    props->FText.BodyPr = body;
    props->FTextHorizontalOverflow = TTextHorzOverflow::Clip;
    s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *props, nullptr, false);
    const TEscherOPTRecord* opt = s.ShapeAt(0)->Opt();
    const auto value = [&](int32_t id) -> std::optional<int32_t> {
      return opt->HasProperty(id) ? std::optional<int32_t>(opt->GetInt(id, 0)) : std::nullopt;
    };
    EXPECT_EQ(value(129), c.Left129) << c.What;
    EXPECT_EQ(value(133), c.Wrap133) << c.What;
    EXPECT_EQ(value(135), c.Anchor135) << c.What;
    EXPECT_EQ(opt->GetBool(191, 0x00020002), c.Fit) << c.What;
    EXPECT_FALSE(opt->GetBool(191, 0x00080008)) << c.What << ": the stored margins count";
    EXPECT_EQ(opt->TxPr.BodyPr.TextHorzOverflow, TTextHorzOverflow::Clip) << c.What;
    EXPECT_EQ(s.Dwg->GetObjectProperties(&s.Xls, nullptr, 0, u"", false)->Get_TextHorizontalOverflow(),
              TTextHorzOverflow::Clip)
        << c.What;
  }
  // A shape without text body keeps its table as it was made.
  TEmbedSheet s;
  s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *Described(TObjectType::Rectangle, TShapeType::Rectangle, At(0, 0, 2, 2)),
                  nullptr, false);
  const TEscherOPTRecord* opt = s.ShapeAt(0)->Opt();
  for (int32_t id : {129, 130, 131, 132, 133, 135}) EXPECT_FALSE(opt->HasProperty(id)) << id;
  EXPECT_TRUE(opt->GetBool(191, 0x00080008)) << "its margins as a new shape has them";
}

TEST(ObjectMacros, AMacroThatDoesNotParseIsDroppedOnlyInRecoveryMode) {
  for (const bool recovery : {false, true}) {
    TEmbedSheet s;
    s.Xls.Set_RecoveryMode(recovery);
    TImageProperties props(At(0, 0, 2, 2), UString(), UString());
    props.FMacro = u"Sheet1!(";
    const auto add = [&] {
      s.Dwg->AddImage(&s.Xls, SmallPng, TXlsImgType::Png, &props, false, UString(), s.Sheet, 0, nullptr, true,
                      TJpegOrientation::Normal, TSVGBlip::Get_Empty());
    };
    if (!recovery) {
      EXPECT_THROW(add(), EDedoDivException);
      continue;
    }
    add();
    ASSERT_EQ(s.Dwg->Get_ObjectCount(), 1);
    TWorkbookPrintGlobals print(s.Xls.Workbook().Globals());
    EXPECT_EQ(s.Dwg->GetObjectMacro(0, u"", &print), u"");
    // A macro that parses is kept in recovery mode too.
    props.FMacro = u"Sheet1!A1";
    add();
    EXPECT_EQ(s.Dwg->GetObjectMacro(1, u"", &print), u"=Sheet1!A1");
  }
}

TEST(ShapeTextLinks, TextAndCameraLinksAreSetFromFormulaText) {
  TEmbedSheet s;
  s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *Described(TObjectType::Rectangle, TShapeType::Rectangle, At(0, 0, 2, 2)),
                  nullptr, false);
  TImageProperties picture(At(4, 0, 6, 2), UString(), UString());
  s.Dwg->AddImage(&s.Xls, SmallPng, TXlsImgType::Png, &picture, false, UString(), s.Sheet, 0, nullptr, false,
                  TJpegOrientation::Normal, TSVGBlip::Get_Empty());
  TWorkbookPrintGlobals print(s.Xls.Workbook().Globals());
  s.Dwg->SetShapeLinkAndGetNewFieldId(&s.Xls, 0, u"$C$3", 0, u"");
  EXPECT_EQ(s.Dwg->GetShapeLinkFormula(0, u"", &print), u"=$C$3");
  // A picture shows the cells instead.
  s.Dwg->SetShapeLinkAndGetNewFieldId(&s.Xls, 0, u"A1:B2", 1, u"");
  EXPECT_EQ(s.Dwg->GetShapeLinkFormula(1, u"", &print), u"A1:B2");
  EXPECT_EQ(TDrawing::GetCameraLink(s.ShapeAt(1), &print), u"A1:B2");
  EXPECT_EQ(TDrawing::GetCameraLink(s.ShapeAt(0), &print), u"");
  EXPECT_TRUE(s.Dwg->GetImageLink(0, u"", false, &s.Xls).HasValue());
  // An empty formula unlinks the text.
  s.Dwg->SetShapeLinkAndGetNewFieldId(&s.Xls, 0, u"", 0, u"");
  EXPECT_EQ(s.Dwg->GetShapeLinkFormula(0, u"", &print), u"");
  // Without objects there is nothing to link.
  TEmbedSheet empty;
  EXPECT_THROW(empty.Dwg->SetShapeLinkAndGetNewFieldId(&empty.Xls, 0, u"A1", 0, u""), EDedoDivException);
}

} }  // namespace
}  // namespace dedodiv
