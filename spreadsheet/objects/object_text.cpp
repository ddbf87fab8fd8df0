// An object's text lives twice: as the TXO text object under its client
// text box (what xls files hold) and as DrawingML text in its property
// record (what xlsx files hold, with paragraph formatting). Setting text
// keeps both in step. Also: writing a public shape description (options,
// flips, name, fill, line, shadow, effects, text body, font) into a shape's
// records.

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

constexpr int32_t CheckBoxObject = 11;
constexpr int32_t OptionButtonObject = 12;
constexpr int32_t GroupBoxObject = 19;
constexpr int32_t ControlFontSize20 = 160;

bool IsArrowShape(int32_t shapeType) {
  switch (shapeType) {
    case 13: case 14: case 66: case 67: case 68: case 69: case 70: case 93: case 94: case 1021:
      return true;
    default:
      return false;
  }
}

// The font of a text's first run when it starts at character 0.
std::optional<TZozFont> FontAtStart(const TRichString& text) {
  if (text.RTFRunCount() == 0 || text.RTFRun(0).FirstChar != 0) return std::nullopt;
  return text.RTFRun(0).Font;
}

TRichString InFont(const TRichString& text, const TZozFont& font) {
  const TRTFRun run = TRTFRun::Create(0, font);
  return TRichString(text.Value(), std::span<const TRTFRun>(&run, 1));
}

TEscherClientDataRecord* TextBoxWithTxo(const TEscherContainerRecord* container, int32_t& position) {
  const TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i)
    if (auto* box = dynamic_cast<TEscherClientDataRecord*>(children.Item(i)))
      if (box->IsTextBox() && dynamic_cast<TTXO*>(box->ClientData.get())) {
        position = i;
        return box;
      }
  return nullptr;
}

// Text flags (191): bit 1 fits the shape to its text, bit 3 ignores the
// text margins; their use bits are 16 higher.
constexpr int32_t TextFlagsOption = 191;

// Clears one flag with its use bit; an absent option has none to clear.
void ClearTextFlag(TEscherOPTRecord& opt, uint32_t flagAndUse) {
  if (opt.HasProperty(TextFlagsOption)) opt.SetBoolProperty(TextFlagsOption, ~flagAndUse, true, false);
}

void SetTextCoord(TEscherOPTRecord& opt, int32_t id, const std::optional<TDrawingCoordinate>& value, int32_t def) {
  if (!value) {
    opt.RemoveProperty(id);
    return;
  }
  const int64_t emu = std::clamp<int64_t>(value->FEmu, INT32_MIN, INT32_MAX);
  opt.SetIntProperty(id, int32_t(emu), def);
}

// The DrawingML text body goes into the record as it is, and what an xls
// file can say of it into the table: margins, anchor, fit and wrap.
// A shape described without text body keeps the margins its kind starts
// with.
void SetBodyPrOf(TEscherOPTRecord& opt, const TBodyPr& body, bool keepMargins) {
  opt.TxPr.BodyPr = body;
  if (body.IsNull()) return;
  if (!keepMargins) ClearTextFlag(opt, 0x00080008);
  SetTextCoord(opt, 129, body.l, 91440);
  SetTextCoord(opt, 130, body.t, 45720);
  SetTextCoord(opt, 131, body.r, 91440);
  SetTextCoord(opt, 132, body.b, 45720);
  opt.SetIntProperty(135, body.AnchorText(), 0);
  if (body.Autofit)
    opt.SetBoolProperty(TextFlagsOption, 0x00020002, false, true);
  else
    ClearTextFlag(opt, 0x00020002);
  if (!body.Wrap) opt.SetIntProperty(133, 2, 0);
}

}  // namespace

TDrawingAlignment TDrawing::GetAlign(const TObjectTextProperties* textProps) {
  return textProps ? TDrawingRichString::DrawingHAlignFromAlign(textProps->FHAlignment) : TDrawingAlignment::Left;
}

void TDrawing::SetObjectTextProps(const TObjectTextProperties* textProps, TEscherClientDataRecord* textBox) {
  if (!textProps || !textBox) return;
  textBox->Set_LockText(textProps->FLockText);
  textBox->Set_HAlign(textProps->FHAlignment);
  textBox->Set_VAlign(textProps->FVAlignment);
  textBox->Set_TextRotation(textProps->FTextRotation);
}

TRichString TDrawing::CheckObjectFont(const TRichString& text, const TEscherRecord* clientData) {
  const auto* record = dynamic_cast<const TEscherClientDataRecord*>(clientData);
  const auto* obj = record ? dynamic_cast<const ZUzObj*>(record->ClientData.get()) : nullptr;
  if (!obj) return text;
  const int32_t kind = obj->Get_ObjType();
  if (kind != CheckBoxObject && kind != OptionButtonObject && kind != GroupBoxObject) return text;
  if (FontAtStart(text)) return text;
  TZozFont font = TZozFont::Create();
  font.FName = u"Tahoma";
  font.FSize20 = ControlFontSize20;
  std::vector<TRTFRun> runs{TRTFRun::Create(0, font)};
  runs.insert(runs.end(), text.GetRuns().begin(), text.GetRuns().end());
  return TRichString(text.Value(), runs);
}

void TDrawing::SetObjectText(TEscherContainerRecord* container, TRichString& text, TDrawingWorkbook* workbook,
                             const TObjectTextProperties* textProps) {
  if (!container) return;
  TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i) {
    TEscherRecord* child = children.Item(i);
    text = CheckObjectFont(text, child);
    if (auto* opt = dynamic_cast<TEscherOPTRecord*>(child)) opt->SetTextExt(TDrawingRichString::Null());
    auto* box = dynamic_cast<TEscherClientDataRecord*>(child);
    auto* txo = box && box->IsTextBox() ? dynamic_cast<TTXO*>(box->ClientData.get()) : nullptr;
    if (!txo) continue;
    if (text.Value().empty()) {
      if (const TEscherSpContainerRecord* shape = ShapeContainerOf(container))
        if (shape->Opt()) shape->Opt()->RemoveProperties(128, 255);
      children.Delete(i);
    } else {
      txo->SetText(text, workbook);
      SetObjectTextProps(textProps, box);
    }
    return;
  }
  if (!ShapeContainerOf(container)) return;
  auto box = std::make_unique<TEscherClientDataRecord>(container->DwgGroupCache, container->DwgCache, container,
                                                       Msofbt::ClientTextbox);
  auto txo = std::make_unique<TTXO>();
  txo->SetText(text, workbook);
  box->AssignClientData(std::move(txo), true);
  SetObjectTextProps(textProps, box.get());
  children.Add(std::move(box));
}

TDrawingRichString TDrawing::GetFinalText(TDrawingWorkbook* workbook, const TDrawingRichString& drawingText,
                                          const TRichString& richText, int32_t runCount, TDrawingAlignment align) {
  if (richText.Value().empty() || drawingText.IsNull()) return drawingText;
  if (richText.RTFRunCount() == runCount || richText.RTFRunCount() == 0) return drawingText;
  if (richText.RTFRun(0).FirstChar != 0) return drawingText;
  return TDrawingRichString::FromRichString(richText, workbook, align);
}

void TDrawing::SetObjectText(TDrawingWorkbook* workbook, TEscherOPTRecord* opt, int32_t objectIndex,
                             const UString& path, const TRichString& richText, const TDrawingRichString& drawingText,
                             int32_t textKind, const TObjectTextProperties* textProps) {
  if (!opt) opt = FindOpt(objectIndex, path);
  if (!opt) return;
  const TShapeFont* shapeFont = opt->ShapeFont.get();
  TEscherContainerRecord* container = opt->Parent();

  TRichString requested;
  if (textKind == RichTextKind)
    requested = richText;
  else if (textKind == PlainTextKind)
    requested = TRichString(drawingText.IsNull() ? UString() : drawingText.ToString());
  else
    requested = drawingText.IsNull() ? TRichString() : drawingText.ToRichString(workbook, shapeFont);

  TDrawingRichString drawing = textKind == DrawingTextKind ? drawingText : opt->TxPr.TextExt;

  if (textKind == PlainTextKind || requested.RTFRunCount() == 0) {
    // The new text takes the font the old one started with.
    std::optional<TZozFont> font;
    if (drawing.Get_ParagraphCount() > 0) {
      const TRTFRun first = drawing.FirstRun(workbook, shapeFont, TZozFont::Null());
      if (first.FirstChar == 0 && first.Font.HasValue()) font = first.Font;
    }
    int32_t position = -1;
    if (!font && container)
      if (TEscherClientDataRecord* box = TextBoxWithTxo(container, position))
        font = FontAtStart(static_cast<TTXO*>(box->ClientData.get())->Text());
    if (font) requested = InFont(requested, *font);
  }
  if (textKind != DrawingTextKind && drawing.HasValue()) drawing = drawing.ReplaceText(requested, workbook);

  const int32_t runCount = requested.Value().empty() ? 0 : requested.RTFRunCount();
  SetObjectText(container, requested, workbook, textProps);
  opt->SetTextExt(GetFinalText(workbook, drawing, requested, runCount, GetAlign(textProps)));
}

void TDrawing::SetObjectTextExt(TEscherOPTRecord* opt, const TDrawingRichString& drawingText,
                                TDrawingWorkbook* workbook, const TShapeProperties* shapeProps,
                                const TObjectTextProperties* textProps) {
  if (!opt) return;
  const std::shared_ptr<TShapeFont> font = shapeProps ? shapeProps->Get_ShapeThemeFont() : nullptr;
  TRichString text = drawingText.IsNull() ? TRichString() : drawingText.ToRichString(workbook, font.get());
  const int32_t runCount = text.Value().empty() ? 0 : text.RTFRunCount();
  SetObjectText(opt->Parent(), text, workbook, textProps);
  opt->SetTextExt(GetFinalText(workbook, drawingText, text, runCount, GetAlign(textProps)));
}

void TDrawing::Mirror(bool flipH, bool flipV, TEscherContainerRecord* container) {
  const TEscherSpContainerRecord* shape = ShapeContainerOf(container);
  TEscherSpRecord* sp = shape ? shape->SP() : nullptr;
  if (!sp) return;
  uint32_t flags = sp->Flags() & ~(TShapeFlags::FlipH | TShapeFlags::FlipV);
  if (flipH) flags |= TShapeFlags::FlipH;
  if (flipV) flags |= TShapeFlags::FlipV;
  sp->SetFlags(flags);
}

void TDrawing::SetShapeProps(const TShapeProperties* shapeProps, TEscherOPTRecord* opt,
                             TEscherContainerRecord* container) {
  if (!shapeProps || !opt) return;
  Mirror(shapeProps->Get_FlipH(), shapeProps->Get_FlipV(), container);
  const IShapeOptionList options = shapeProps->Get_ShapeOptions();
  bool hasConnectorStyle = false;
  if (options) {
    for (const int32_t key : options->Get_Keys()) {
      const TShapeOptionValue value = options->Get_Item(key);
      if (key == int32_t(TShapeOption::cxstyle)) hasConnectorStyle = true;
      if (value.Get_IsNumber()) {
        opt->SetLongProperty(key, value.Get_AsNumber());
      } else if (value.Get_IsImageByteArray()) {
        const TBytes bytes = value.Get_AsByteArray();
        if (bytes.empty()) continue;
        const int32_t storeIndex = opt->AddImg(bytes, GetImageType(bytes, UString()));
        opt->SetPicture(key, storeIndex);
        // The entry holds its own reference now; the one AddImg took goes.
        if (TEscherBSERecord* entry = opt->GetBlip(key)) entry->Release();
      }
    }
  }
  if (!hasConnectorStyle) {
    const TEscherSpContainerRecord* shape = ShapeContainerOf(container);
    const TShapeType type = shape && shape->SP() ? static_cast<TShapeType>(shape->SP()->ShapeType())
                                                 : shapeProps->Get_ShapeType();
    const TEscherConnectorType connector = GetConnectorType(type);
    if (connector != TEscherConnectorType::None)
      opt->SetLongProperty(int32_t(TShapeOption::cxstyle), int64_t(connector));
  }
}

void TDrawing::SetShadow(TDrawingWorkbook* workbook, TEscherOPTRecord* opt, const IEffectStylePtr& effectStyle) {
  if (!opt) return;
  const TOuterShadowEffect* shadow = nullptr;
  if (effectStyle && effectStyle->Get_Properties())
    if (const TEffectList* list = effectStyle->Get_Properties()->Get_EffectLst()) shadow = list->OuterShadow.get();
  if (shadow) {
    // The colour's alpha is the shadow's opacity; the distance and
    // direction become the offsets right and down (2pt each unless set).
    double opacity = 1.0;
    for (const TColorTransform& t : shadow->Get_ShadowColor().InternalColorTransform())
      if (t.FColorTransformType == TColorTransformType::Alpha) opacity = t.FValue;
    opt->SetShadowColor(workbook, true, shadow->Get_ShadowColor(), opacity, TSystemColor::DkShadow3d);
    const double angle = shadow->Get_Direction() * std::numbers::pi / 180;
    auto offset = [](double emu) {
      return int32_t(std::clamp(std::nearbyint(emu), double(INT32_MIN), double(INT32_MAX)));
    };
    opt->SetIntProperty(517, offset(double(shadow->Get_Distance()) * std::cos(angle)), 25400);
    opt->SetIntProperty(518, offset(double(shadow->Get_Distance()) * std::sin(angle)), 25400);
  } else
    opt->SetShadowColor(workbook, false, TDrawingColor::FromRgb(255, 255, 255), 0, TSystemColor::DkShadow3d);
}

void TDrawing::SetExtendedProps(TDrawingWorkbook* workbook, const IRecordSheet*, TImageProperties* imageProps,
                                TEscherOPTRecord* opt, TSystemColor lineSystemColor, TSystemColor fillSystemColor,
                                bool readingXlsx) {
  if (!imageProps || !opt) return;
  opt->SetShapeName(imageProps->FShapeName);
  if (!imageProps->FAltText.empty()) opt->SetStringProperty(897, imageProps->FAltText);
  if (!imageProps->FTitle.empty()) opt->SetTitle(imageProps->FTitle);
  const TEscherSpContainerRecord* shape = ShapeContainerOf(opt->Parent());
  if (shape && shape->SP() && IsArrowShape(shape->SP()->ShapeType()) &&
      opt->GetInt(int32_t(TShapeOption::adjustValue), 10800) == 10800)
    opt->SetIntProperty(int32_t(TShapeOption::adjustValue), 10800, std::nullopt);

  auto* objProps = dynamic_cast<TObjectProperties*>(imageProps);
  const auto* shapeProps = dynamic_cast<const TShapeProperties*>(imageProps->FShapeOptions.get());
  if (objProps) {
    SetOptionFlag(*opt, 191, 1, objProps->FAutoSize);
    SetOptionFlag(*opt, 127, 7, objProps->FLockAspectRatio);
    if (objProps->FTextProperties) {
      switch (objProps->FTextProperties->FTextRotation) {
        case TTextRotation::Rotated90Degrees: opt->SetLongProperty(136, 2); break;
        case TTextRotation::RotatedMinus90Degrees: opt->SetLongProperty(136, 3); break;
        case TTextRotation::Vertical: opt->SetLongProperty(136, 5); break;
        default: break;
      }
    }
    if (workbook) {
      const IShapeOptionList options = shapeProps ? shapeProps->Get_ShapeOptions() : nullptr;
      const bool filled = options && options->AsBool(TShapeOption::fFilled, false);
      opt->SetFillColor(workbook, objProps->FShapeFill, fillSystemColor, filled);
      objProps->FShapeFill.reset();
      if (readingXlsx || objProps->FShapeLine) {
        opt->SetLineStyle(workbook, objProps->FShapeLine, lineSystemColor);
        objProps->FShapeLine.reset();
      }
      SetShadow(workbook, opt, objProps->FEffectStyle);
    }
    opt->EffectProps = objProps->FEffectStyle ? objProps->FEffectStyle->Clone() : nullptr;
    opt->ShapeEffects = std::move(objProps->FShapeEffects);
    objProps->FShapeEffects.reset();
    // The click hyperlink goes into the table too, so that xls files keep it.
    opt->SetHlinkClick(objProps->HLinkClick);
    opt->HLinkHover = objProps->HLinkHover;
    objProps->HLinkClick = TDrawingHyperlink();
    objProps->HLinkHover = TDrawingHyperlink();
    SetBodyPrOf(*opt, objProps->FText.BodyPr, objProps->FForceAutoMargins);
    // The overflow of the description wins over that of its text body.
    if (opt->TxPr.BodyPr.HasValue()) {
      if (objProps->FTextHorizontalOverflow)
        opt->TxPr.BodyPr.TextHorzOverflow = *objProps->FTextHorizontalOverflow;
      if (objProps->FTextVerticalOverflow) opt->TxPr.BodyPr.TextVertOverflow = *objProps->FTextVerticalOverflow;
    }
    opt->TxPr.LstStyle = objProps->FText.LstStyle;
    opt->SetVisible(!objProps->FHidden);
  }
  if (shapeProps) opt->SetShapeFont(shapeProps->Get_ShapeThemeFont());
  // The DrawingML outline stays with the shape for xlsx files.
  if (shapeProps && shapeProps->Get_ShapeGeom()) opt->SetShapeGeom(workbook, true, shapeProps->Get_ShapeGeom());
}

double TDrawing::GetRotation(const TObjectProperties& objectProps) {
  const auto* shapeProps = dynamic_cast<const TShapeProperties*>(objectProps.FShapeOptions.get());
  const IShapeOptionList options = shapeProps ? shapeProps->Get_ShapeOptions() : nullptr;
  return options ? options->As1616(TShapeOption::Rotation, 0) : 0;
}

IShapeGeom TDrawing::GetFinalShapeGeom(const IShapeGeom& geom) {
  // A custom geometry (whatever its name) is cloned as it is: dropping it
  // would lose the shape's outline in xlsx output.
  return geom ? geom->Clone() : nullptr;
}

}  // namespace dedodiv
