// An object's text kept in step between its TXO (xls) and its DrawingML
// text (xlsx), the form-control font, and public shape descriptions written
// into a shape's records.

#include <gtest/gtest.h>

#include <cstdio>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::shared_ptr<TObjectProperties> Shape(TShapeType type, const UString& name) {
  auto props = std::make_shared<TObjectProperties>(
      TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 4, 0, 3, 0), name);
  auto options = std::make_shared<TShapeProperties>();
  options->Set_ShapeType(type);
  props->FShapeOptions = options;
  return props;
}

TZozFont Bold() {
  TZozFont font = TZozFont::Create();
  font.FStyle.Include(TZozFontStyles::Bold);
  return font;
}

struct TTextBook {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TTextBook() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  TEscherSpContainerRecord* Add(const std::shared_ptr<TObjectProperties>& props) {
    return ShapeContainerOf(Dwg->AddShape(&Xls, Sheet, 0, *props, nullptr, false)->Parent());
  }
  static TTXO* Txo(const TEscherContainerRecord* c) {
    const TEscherRecordList& list = c->ContainedRecords();
    for (int32_t i = 0; i < list.Count(); ++i)
      if (auto* box = dynamic_cast<TEscherClientDataRecord*>(list.Item(i)))
        if (box->IsTextBox()) return dynamic_cast<TTXO*>(box->ClientData.get());
    return nullptr;
  }
};

TEST(ObjectText, NewTextTakesTheFormattingOfTheOld) {
  TTextBook b;
  auto props = Shape(TShapeType::TextBox, u"Box");
  // One bold paragraph.
  const TRTFRun bold = TRTFRun::Create(0, Bold());
  props->FText.TextExt = TDrawingRichString::FromRichString(TRichString(u"Old", std::span<const TRTFRun>(&bold, 1)),
                                                            &b.Xls, TDrawingAlignment::Left);
  TEscherSpContainerRecord* box = b.Add(props);
  ASSERT_NE(TTextBook::Txo(box), nullptr) << "the shape's text made its text box";
  EXPECT_EQ(TTextBook::Txo(box)->Text().Value(), u"Old");
  ASSERT_FALSE(box->Opt()->TxPr.TextExt.IsNull());

  for (const int32_t kind : {TDrawing::PlainTextKind, TDrawing::RichTextKind}) {
    b.Dwg->SetObjectText(&b.Xls, nullptr, 0, u"", TRichString(u"Hello"), TDrawingRichString::Create(u"Hello"), kind,
                         nullptr);
    const TRichString& txo = TTextBook::Txo(box)->Text();
    EXPECT_EQ(txo.Value(), u"Hello") << kind;
    ASSERT_GE(txo.RTFRunCount(), 1) << kind;
    EXPECT_EQ(txo.RTFRun(0).FirstChar, 0);
    EXPECT_TRUE(txo.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Bold)) << kind;
    const TDrawingRichString& drawing = box->Opt()->TxPr.TextExt;
    EXPECT_EQ(drawing.ToString(), u"Hello") << kind;
    EXPECT_TRUE(drawing.ToRichString(&b.Xls, nullptr).RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Bold))
        << kind << ": the DrawingML paragraph stays bold";
  }
  // A drawing text brings its own formatting.
  b.Dwg->SetObjectText(&b.Xls, nullptr, 0, u"", TRichString(), TDrawingRichString::Create(u"Plain"),
                       TDrawing::DrawingTextKind, nullptr);
  EXPECT_EQ(box->Opt()->TxPr.TextExt.ToString(), u"Plain");
  EXPECT_EQ(TTextBook::Txo(box)->Text().Value(), u"Plain");
  // The description reads the DrawingML text.
  EXPECT_EQ(b.Dwg->GetObjectProperties(&b.Xls, nullptr, 0, u"", false)->Get_Text().ToString(), u"Plain");
}

TEST(ObjectText, AnEmptyTextTakesTheTextBoxAway) {
  TTextBook b;
  auto props = Shape(TShapeType::TextBox, u"Box");
  props->FText.TextExt = TDrawingRichString::Create(u"Some");
  TEscherSpContainerRecord* box = b.Add(props);
  box->Opt()->SetIntProperty(128, 1, std::nullopt);
  box->Opt()->SetIntProperty(133, 2, std::nullopt);
  box->Opt()->SetIntProperty(959, 0x20000, std::nullopt);
  const int32_t before = box->ContainedRecords().Count();
  b.Dwg->SetObjectText(&b.Xls, nullptr, 0, u"", TRichString(), TDrawingRichString::Null(), TDrawing::RichTextKind,
                       nullptr);
  EXPECT_EQ(TTextBook::Txo(box), nullptr);
  EXPECT_EQ(box->ContainedRecords().Count(), before - 1);
  EXPECT_FALSE(box->Opt()->HasProperty(128));
  EXPECT_FALSE(box->Opt()->HasProperty(133));
  EXPECT_TRUE(box->Opt()->HasProperty(959)) << "options past 255 stay";
  // A later text brings a new text box, with its settings.
  const TObjectTextProperties settings(false, THZozAlignment::center, TVZozAlignment::center,
                                       TTextRotation::Rotated90Degrees);
  b.Dwg->SetObjectText(&b.Xls, nullptr, -1, u"@box", TRichString(u"Back"), TDrawingRichString::Null(),
                       TDrawing::RichTextKind, &settings);
  ASSERT_NE(TTextBook::Txo(box), nullptr);
  EXPECT_EQ(TTextBook::Txo(box)->Text().Value(), u"Back");
  EXPECT_FALSE(TTextBook::Txo(box)->Get_LockText());
  EXPECT_EQ(TTextBook::Txo(box)->GetHAlign(), THZozAlignment::center);
  // The text survives an xls round trip.
  const std::string path = ::testing::TempDir() + "/object_text_back.xls";
  std::remove(path.c_str());
  b.Xls.Save(std::u16string(path.begin(), path.end()));
  DAziZada back;
  back.Open(std::u16string(path.begin(), path.end()));
  TDrawing* read = back.Workbook().Sheets().Item(0).Notes->Drawing.get();
  EXPECT_EQ(TTextBook::Txo(read->NavigateObject(0, u""))->Text().Value(), u"Back");
}

TEST(ObjectText, ControlsWithCaptionsGetTheControlFont) {
  int32_t id = 0;
  struct TCase {
    const char* Kind;
    std::unique_ptr<ZUzObj> Obj;
    bool GetsFont;
  };
  TCase cases[] = {{"check box", ZUzObj::CreateEmptyCheckbox(id, nullptr), true},
                   {"option button", ZUzObj::CreateEmptyRadioButton(id, nullptr), true},
                   {"group box", ZUzObj::CreateEmptyGroupBox(id, nullptr), true},
                   {"button", ZUzObj::CreateEmptyButton(id, nullptr), false},
                   {"label", ZUzObj::CreateEmptyLabel(id, nullptr), false}};
  for (TCase& c : cases) {
    TEscherClientDataRecord record(nullptr, nullptr, nullptr);
    record.AssignClientData(std::move(c.Obj), true);
    const TRichString plain = TDrawing::CheckObjectFont(TRichString(u"Caption"), &record);
    ASSERT_EQ(plain.RTFRunCount(), c.GetsFont ? 1 : 0) << c.Kind;
    if (c.GetsFont) {
      EXPECT_EQ(plain.RTFRun(0).FirstChar, 0);
      EXPECT_EQ(plain.RTFRun(0).Font.FName, u"Tahoma");
      EXPECT_EQ(plain.RTFRun(0).Font.FSize20, 160);
    }
    // A text that starts formatted keeps its font; one whose first run
    // starts later gets the control font in front.
    const TRTFRun atStart = TRTFRun::Create(0, Bold());
    EXPECT_EQ(TDrawing::CheckObjectFont(TRichString(u"Caption", std::span<const TRTFRun>(&atStart, 1)), &record)
                  .RTFRunCount(),
              1)
        << c.Kind;
    const TRTFRun later = TRTFRun::Create(3, Bold());
    EXPECT_EQ(TDrawing::CheckObjectFont(TRichString(u"Caption", std::span<const TRTFRun>(&later, 1)), &record)
                  .RTFRunCount(),
              c.GetsFont ? 2 : 1)
        << c.Kind;
  }
  // The DrawingML text follows only when the TXO side added a run at 0.
  const TDrawingRichString drawing = TDrawingRichString::Create(u"Caption");
  TRTFRun run = TRTFRun::Create(0, Bold());
  const TRichString added(u"Caption", std::span<const TRTFRun>(&run, 1));
  EXPECT_EQ(TDrawing::GetFinalText(nullptr, drawing, added, 1, TDrawingAlignment::Left), drawing) << "no new run";
  EXPECT_EQ(TDrawing::GetFinalText(nullptr, TDrawingRichString::Null(), added, 0, TDrawingAlignment::Left),
            TDrawingRichString::Null());
  const TDrawingRichString rebuilt = TDrawing::GetFinalText(nullptr, drawing, added, 0, TDrawingAlignment::Center);
  EXPECT_NE(rebuilt, drawing);
  EXPECT_EQ(rebuilt.ToString(), u"Caption");
  EXPECT_EQ(TDrawing::GetAlign(nullptr), TDrawingAlignment::Left);
}

TEST(ShapeDescription, OptionsFlipsConnectorsAndArrows) {
  struct TCase {
    const char* Name;
    TShapeType Type;
    std::optional<int64_t> Style;
    std::optional<int64_t> Expected;
  };
  const TCase cases[] = {
      {"straight connector", TShapeType::StraightConnector1, std::nullopt, int64_t(TEscherConnectorType::Straight)},
      {"curved by choice", TShapeType::StraightConnector1, int64_t(TEscherConnectorType::Curved),
       int64_t(TEscherConnectorType::Curved)},
      {"bent connector", TShapeType::BentConnector3, std::nullopt, int64_t(TEscherConnectorType::Bent)},
      {"rectangle", TShapeType::Rectangle, std::nullopt, std::nullopt},
  };
  for (const TCase& c : cases) {
    TTextBook b;
    auto props = Shape(c.Type, u"S");
    auto options = std::static_pointer_cast<TShapeProperties>(props->FShapeOptions);
    auto list = TShapeOptionList::TShapeOptionList_Create();
    list->SetLong(TShapeOption::lineWidth, 25400, 9525);
    if (c.Style) list->SetLong(TShapeOption::cxstyle, *c.Style, -1);
    options->Set_ShapeOptions(list);
    options->Set_FlipH(true);
    TEscherSpContainerRecord* shape = b.Add(props);
    EXPECT_EQ(shape->Opt()->GetInt(int32_t(TShapeOption::lineWidth), 0), 25400) << c.Name;
    EXPECT_EQ(shape->Opt()->HasProperty(771), c.Expected.has_value()) << c.Name;
    if (c.Expected) EXPECT_EQ(shape->Opt()->GetInt(771, -1), *c.Expected) << c.Name;
    EXPECT_NE(shape->SP()->Flags() & TShapeFlags::FlipH, 0u) << c.Name;
    EXPECT_EQ(shape->SP()->Flags() & TShapeFlags::FlipV, 0u) << c.Name;
  }
  // Arrows save their first adjust value even at its default.
  TTextBook b;
  TEscherSpContainerRecord* arrow = b.Add(Shape(TShapeType::LeftArrow, u"Arrow"));
  EXPECT_TRUE(arrow->Opt()->HasProperty(int32_t(TShapeOption::adjustValue)));
  EXPECT_EQ(arrow->Opt()->GetInt(int32_t(TShapeOption::adjustValue), 0), 10800);
  EXPECT_FALSE(b.Add(Shape(TShapeType::Rectangle, u"R"))->Opt()->HasProperty(int32_t(TShapeOption::adjustValue)));
  // Mirror sets and clears.
  TDrawing::Mirror(false, true, arrow);
  EXPECT_EQ(arrow->SP()->Flags() & (TShapeFlags::FlipH | TShapeFlags::FlipV), TShapeFlags::FlipV);
}

TEST(ShapeDescription, TheRestOfADescriptionGoesIntoThePropertyRecord) {
  TTextBook b;
  auto props = Shape(TShapeType::Rectangle, u"Described");
  props->FAltText = u"what it shows";
  props->FTitle = u"A title";
  props->FAutoSize = true;
  props->FLockAspectRatio = false;
  props->FHidden = true;
  props->FTextProperties =
      std::make_unique<TObjectTextProperties>(true, THZozAlignment::left, TVZozAlignment::top, TTextRotation::Vertical);
  TEscherSpContainerRecord* shape = b.Add(props);
  TEscherOPTRecord* opt = shape->Opt();
  EXPECT_EQ(opt->ShapeName(), u"Described");
  EXPECT_EQ(opt->GetString(897), u"what it shows");
  EXPECT_EQ(opt->GetTitle(), u"A title");
  EXPECT_EQ(opt->GetUInt(191, 0) & 0x00020002u, 0x00020002u) << "fit shape to text";
  EXPECT_EQ(opt->GetUInt(127, 0) & 0x00800080u, 0x00800000u) << "aspect ratio explicitly free";
  EXPECT_EQ(opt->GetInt(136, 0), 5);
  EXPECT_FALSE(opt->Visible());

  // Rotation of a description, and geometry kept as a copy.
  auto turned = Shape(TShapeType::Rectangle, u"T");
  auto list = TShapeOptionList::TShapeOptionList_Create();
  list->Set1616(TShapeOption::Rotation, 30, 0);
  std::static_pointer_cast<TShapeProperties>(turned->FShapeOptions)->Set_ShapeOptions(list);
  EXPECT_DOUBLE_EQ(TDrawing::GetRotation(*turned), 30.0);
  EXPECT_DOUBLE_EQ(TDrawing::GetRotation(*Shape(TShapeType::Rectangle, u"U")), 0.0);
  EXPECT_EQ(TDrawing::GetFinalShapeGeom(nullptr), nullptr);
  const IShapeGeom custom = TShapeGeom_Create(u"");
  const IShapeGeom kept = TDrawing::GetFinalShapeGeom(custom);
  ASSERT_NE(kept, nullptr) << "a custom geometry without a name is kept";
  EXPECT_NE(kept.get(), custom.get());
  EXPECT_TRUE(kept->Equals(custom.get()));
}

} }  // namespace
}  // namespace dedodiv
