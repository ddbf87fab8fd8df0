// The public description of a drawing object (what the xlsx writer and the
// workbook API read): kind, name, shape id, anchor, flags, look and text of
// every container of the object, nested for groups.

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_shape_record.h"

namespace dedodiv {

namespace {


// The connector rule whose connector is this shape, none when there is none.
const TEscherConnectorRuleRecord* RuleOfConnector(const TEscherDwgCache* cache, const TEscherSpRecord* shape) {
  if (!cache || !cache->Solver || !shape) return nullptr;
  const TEscherRecordList& rules = cache->Solver->ContainedRecords();
  for (int32_t i = 0; i < rules.Count(); ++i)
    if (const auto* rule = dynamic_cast<const TEscherConnectorRuleRecord*>(rules.Item(i)))
      if (rule->ConnectorShape() == shape || (!rule->ConnectorShape() && rule->SpIds(2) == shape->ShapeId()))
        return rule;
  return nullptr;
}

// The click hyperlink of the options takes the tooltip kept in the shape's
// DrawingML data record. A stored hyperlink that does not parse is left as
// its bytes (traced): the description of the rest of the shape stands.
void GiveHintToHyperlink(TDrawingWorkbook* workbook, TShapeOptionList& options, const UString& hint) {
  try {
    TDrawingHyperlink link = options.AsHyperLink(dynamic_cast<const TShapeOptionWorkbook*>(workbook),
                                                 TShapeOption::pihlShape, TDrawingHyperlink::Null());
    if (link.IsNull()) return;
    link.Hint = hint;
    options.SetDrawingHyperLink(link);
  } catch (const Exception& e) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::Undefined, u"The click hyperlink of a shape could not be read: " + e.Message()));
  }
}

std::shared_ptr<TShapeProperties> DescribeContainer(TDrawingWorkbook* workbook, const TEscherDwgCache* cache,
                                                    TEscherContainerRecord* container, const UString& path,
                                                    bool includeOptions) {
  auto props = TShapeProperties::Create();
  props->Set_ObjectPathAbsolute(path);
  bool extensionSeen = false;
  UString hint;
  const TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i) {
    TEscherRecord* child = children.Item(i);
    if (auto* opt = dynamic_cast<TEscherOPTRecord*>(child)) {
      props->Set_Anchor(TDrawing::AnchorInItsGroup(*opt));
      props->Set_ShapeName(opt->ShapeName());
      props->Set_Visible(opt->Visible() && !extensionSeen);
      props->Set_ShapeFill(opt->ShapeFill);
      props->Set_ShapeLine(opt->ShapeLine);
      TShapeProperties::SetEffects(*props, opt->EffectProps);
      props->Set_ShapeThemeFont(opt->ShapeFont);
      props->Set_Text(opt->TxPr.TextExt);
      // A shape read from xlsx keeps its outline (a preset with its adjust
      // values, or its custom geometry).
      if (opt->Is2007()) props->Set_ShapeGeom(opt->GetFinalShapeGeom());
      if (includeOptions) {
        props->Set_ShapeOptions(opt->ShapeOptions());
        // Options beside a geometry hold an arrow's adjust values the
        // DrawingML way, as a shape made from them keeps them.
        if (props->Get_ShapeOptions()) opt->DescribeArrowAdjusts(*props->Get_ShapeOptions());
        const TEscherSpContainerRecord* shape = ShapeContainerOf(container);
        if (const TEscherConnectorRuleRecord* rule = RuleOfConnector(cache, shape ? shape->SP() : nullptr)) {
          props->Set_StartShapeConnection(TShapeConnector::Create(int32_t(rule->SpIds(0)), int32_t(rule->CpA())));
          props->Set_EndShapeConnection(TShapeConnector::Create(int32_t(rule->SpIds(1)), int32_t(rule->CpB())));
        }
      }
      if (opt->TxPr.BodyPr.HasValue()) {
        props->Set_RotateTextWithShape(!opt->TxPr.BodyPr.Upright);
        props->Set_TextHorizontalOverflow(opt->TxPr.BodyPr.TextHorzOverflow);
        props->Set_TextVerticalOverflow(opt->TxPr.BodyPr.TextVertOverflow);
      }
    } else if (auto* sp = dynamic_cast<TEscherSpRecord*>(child)) {
      props->Set_ShapeId(int64_t(sp->ShapeId()));
      props->Set_ShapeType(static_cast<TShapeType>(sp->ShapeType()));
      props->Set_FlipH((sp->Flags() & TShapeFlags::FlipH) != 0);
      props->Set_FlipV((sp->Flags() & TShapeFlags::FlipV) != 0);
      props->Set_IsConnector((sp->Flags() & TShapeFlags::Connector) != 0);
    } else if (auto* client = dynamic_cast<TEscherClientDataRecord*>(child)) {
      if (client->ObjId() > 0) props->ObjId = client->ObjId();
      if (auto* txo = dynamic_cast<TTXO*>(client->ClientData.get())) {
        if (props->Get_Text().IsNull() || txo->IsLinkedText()) {
          const TRichString& text = txo->GetText(workbook);
          props->Set_Text(TDrawingRichString::FromRichString(
              text, workbook, TDrawingRichString::DrawingHAlignFromAlign(txo->GetHAlign())));
        }
        props->Set_TextRotation(txo->Rotation);
        props->Set_TextFlags(txo->OptionFlags);
      } else if (auto* obj = dynamic_cast<ZUzObj*>(client->ClientData.get())) {
        props->Set_ObjectType(static_cast<TObjectType>(obj->Get_ObjType()));
        if (obj->IsExtension()) {
          extensionSeen = true;
          props->Set_Visible(false);
        }
        if (!obj->Get_IsPrintable()) props->Set_Print(false);
        props->Set_IsLocked(obj->Get_IsLocked());
        props->Set_IsActiveX(obj->Get_IsActiveX());
        props->Set_IsOleObject(obj->Get_IsOleObject());
        props->Set_IsInternal(obj->Get_IsAutoFilter() || obj->Get_ObjType() == int32_t(TObjectType::Comment));
      }
    } else if (auto* member = dynamic_cast<TEscherContainerRecord*>(child)) {
      props->AddChild(
          DescribeContainer(workbook, cache, member, path + u"\\" + IntToString(i), includeOptions));
    } else if (auto* data = dynamic_cast<TEscherXlsxShapeRecord*>(child)) {
      try {
        hint = data->HLinkHint(nullptr);
      } catch (const Exception&) {
        hint.clear();  // a damaged table has no tooltip to give
      }
    }
  }
  if (includeOptions && !hint.empty() && props->Get_ShapeOptions())
    GiveHintToHyperlink(workbook, *props->Get_ShapeOptions(), hint);
  return props;
}

}  // namespace

std::shared_ptr<TShapeProperties> TDrawing::GetObjectProperties(TDrawingWorkbook* workbook,
                                                                TEscherContainerRecord* container,
                                                                int32_t objectIndex, const UString& path,
                                                                bool includeOptions) {
  if (!FRecordCache || !FRecordCache->Patriarch) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  if (!container) container = NavigateObject(objectIndex, path);
  return DescribeContainer(workbook, FRecordCache.get(), container, CalcObjPathAbsolute(container), includeOptions);
}

std::shared_ptr<TShapeProperties> TDrawing::GetObjectPropertiesByShapeId(TDrawingWorkbook* workbook, int64_t shapeId,
                                                                         bool includeOptions) {
  if (!FRecordCache || !FRecordCache->Patriarch) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  TEscherOPTRecord* opt = FRecordCache->OptByName ? FRecordCache->OptByName->FindObjByShapeId(shapeId) : nullptr;
  TEscherRecord* root = opt ? opt->FindRoot() : nullptr;
  auto* container = dynamic_cast<TEscherContainerRecord*>(root);
  if (!container) return nullptr;
  return GetObjectProperties(workbook, container, -1, UString(), includeOptions);
}

}  // namespace dedodiv
