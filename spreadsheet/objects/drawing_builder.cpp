// New objects of a sheet drawing: the skeleton a drawing needs before its
// first object, the records every new object gets (shape record, property
// record, anchor, client data) and the shapes, groups, connectors and
// auto-filter drop-downs made from public descriptions.

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

constexpr int32_t CommentObjType = 25;
constexpr int32_t HostControlShape = 201;

[[noreturn]] void LoadingEscherError() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

int64_t Truncated(double value) { return int64_t(std::trunc(value)); }

const TShapeProperties* OptionsOf(const TObjectProperties& props) {
  return dynamic_cast<const TShapeProperties*>(props.FShapeOptions.get());
}

const char16_t SlicerText[] =
    u"This shape represents a slicer. Slicers are supported in Excel 2010 or later. If the shape was modified in an "
    u"earlier version of Excel, or if the workbook was saved in Excel 2003 or earlier, the slicer cannot be used.";
const char16_t TableSlicerText[] =
    u"This shape represents a table slicer. Table slicers are supported in Excel 2013 or later. If the shape was "
    u"modified in an earlier version of Excel, or if the workbook was saved in Excel 2007 or earlier, the slicer "
    u"can't be used.";
const char16_t TimelineText[] = u"Timeline: Works in Excel or higher. Do not move or resize.";

}  // namespace

std::unique_ptr<TEscherSpContainerRecord> TDrawing::CreateSPContainer(TEscherContainerRecord* parent) {
  if (!FDgContainer || !FRecordCache || !FRecordCache->AnchorList) CreateBasicDrawingInfo();
  TEscherContainerRecord* owner = parent ? parent : FRecordCache->Patriarch;
  return std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                    DwgGroupCache(), FRecordCache.get(), owner);
}

std::unique_ptr<TEscherSpgrContainerRecord> TDrawing::CreateSPGrContainer(TEscherContainerRecord* parent) {
  if (!FDgContainer || !FRecordCache || !FRecordCache->AnchorList) CreateBasicDrawingInfo();
  TEscherContainerRecord* owner = parent ? parent : FRecordCache->Patriarch;
  return std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                      DwgGroupCache(), FRecordCache.get(), owner);
}

TEscherClientDataRecord* TDrawing::AddNewObject(TEscherContainerRecord* parent, TEscherContainerRecord* target,
                                                std::unique_ptr<TEscherSpContainerRecord> container,
                                                int32_t shapeType, const TClientAnchor& clientAnchor,
                                                const THeaderOrFooterAnchor& headerAnchor, const IRecordSheet* sheet,
                                                std::unique_ptr<TEscherOPTRecord> opt,
                                                std::unique_ptr<TBaseClientData> clientData,
                                                const TDrawingPoint& offs, const TUISize& ext, bool isGroup,
                                                double rotation, bool isConnector) {
  TEscherDwgCache* cache = FRecordCache.get();
  if (!cache || !cache->Dg || !cache->Patriarch || !container) LoadingEscherError();
  TEscherDwgGroupCache* group = DwgGroupCache();
  TEscherSpContainerRecord* c = container.get();
  const int32_t shapeId = cache->Dg->IncMaxShapeId();
  const bool hasParent = parent && parent != cache->Patriarch;
  c->ContainedRecords().Add(TEscherSpRecord::CreateNew((shapeType << 4) | 2, uint32_t(shapeId), group, cache, c,
                                                       isGroup, hasParent, false, shapeType != 0, true,
                                                       isConnector));
  TEscherOPTRecord* optRecord = opt.get();
  if (opt) {
    opt->SetParent(c);
    c->FOpt = optRecord;
    c->ContainedRecords().Add(std::move(opt));
  }
  const auto* obj = dynamic_cast<const ZUzObj*>(clientData.get());
  if (headerAnchor.HasValue()) {
    c->ContainedRecords().Add(TEscherHeaderAnchorRecord::CreateFromData(headerAnchor, group, cache, c));
  } else if (clientAnchor.HasValue()) {
    const bool isComment = obj && obj->Get_ObjType() == CommentObjType;
    const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
    c->ContainedRecords().Add(TEscherImageAnchorRecord::CreateFromData(clientAnchor, group, cache, c, sizes.get(),
                                                                       !isComment, clientAnchor.FChartCoords));
  } else {
    c->ContainedRecords().Add(TEscherChildAnchorRecord::CreateFromData(
        group, cache, c, offs.Fx.FEmu, offs.Fy.FEmu, Truncated(ext.FHeight), Truncated(ext.FWidth), rotation));
  }
  TEscherClientDataRecord* result = nullptr;
  if (clientData) {
    auto record = std::make_unique<TEscherClientDataRecord>(group, cache, c);
    result = record.get();
    c->ContainedRecords().Add(std::move(record));
    result->AssignClientData(std::move(clientData), true);
  }
  if (optRecord && cache->OptByName) cache->OptByName->AddShapeId(optRecord);
  TEscherContainerRecord* owner = target ? target : cache->Patriarch;
  container->SetParent(owner);
  owner->ContainedRecords().Add(std::move(container));
  return result;
}

TEscherClientDataRecord* TDrawing::AddNewObject(std::unique_ptr<TEscherSpContainerRecord> container,
                                                int32_t shapeType, const TClientAnchor& clientAnchor,
                                                const IRecordSheet* sheet, std::unique_ptr<TEscherOPTRecord> opt,
                                                std::unique_ptr<TBaseClientData> clientData) {
  return AddNewObject(nullptr, nullptr, std::move(container), shapeType, clientAnchor, THeaderOrFooterAnchor::Null(),
                      sheet, std::move(opt), std::move(clientData), TDrawingPoint::Create(), TUISize::Create(0, 0),
                      false, 0, false);
}

void TDrawing::ProcessWebExtension(TObjectProperties* objProps, ZUzObj* msObj) {
  if (!objProps || !objProps->XlsxExtension) return;
  const TExtensionType kind = objProps->XlsxExtension->ExtensionType;
  if (msObj) msObj->XlsxExtension = std::move(objProps->XlsxExtension);
  objProps->XlsxExtension.reset();
  const char16_t* placeholder = kind == TExtensionType::Slicer        ? SlicerText
                                : kind == TExtensionType::TableSlicer ? TableSlicerText
                                : kind == TExtensionType::Timeline    ? TimelineText
                                                                      : nullptr;
  if (!placeholder) return;
  objProps->FText.TextExt = TDrawingRichString::Create(UString(placeholder));
  objProps->FShapeFill = std::make_shared<TShapeFill>(
      true, std::make_shared<TSolidFill>(TDrawingColor::FromRgb(255, 255, 255)));
  objProps->FShapeLine = std::make_shared<TShapeLine>();
}

void TDrawing::SetConnectors(const IRecordSheet*, TEscherSpRecord* spRecord, const TObjectProperties& objProps,
                             bool readingXlsx) {
  const TShapeProperties* options = OptionsOf(objProps);
  if (!options || !options->Get_IsConnector() || !FRecordCache || !FDgContainer) return;
  TEscherDwgCache* cache = FRecordCache.get();
  if (!cache->Solver) {
    auto solver = std::make_unique<TEscherSolverContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SolverContainer, 0),
                                                                 DwgGroupCache(), cache, FDgContainer.get());
    FDgContainer->ContainedRecords().Add(std::move(solver));
  }
  const TShapeConnector start = options->Get_StartShapeConnection();
  const TShapeConnector end = options->Get_EndShapeConnection();
  cache->Solver->ContainedRecords().Add(TEscherConnectorRuleRecord::CreateNew(
      start.Get_ShapeId(), end.Get_ShapeId(), spRecord ? int32_t(spRecord->ShapeId()) : 0, start.Get_AnchorPoint(),
      end.Get_AnchorPoint(), readingXlsx, DwgGroupCache(), cache, cache->Solver));
}

TEscherClientDataRecord* TDrawing::AddShape(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                            TObjectProperties& objProps, TEscherContainerRecord* parent,
                                            bool readingXlsx) {
  const TShapeProperties* options = OptionsOf(objProps);
  if (!options) return nullptr;
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  TEscherSpContainerRecord* c = container.get();
  std::unique_ptr<TEscherOPTRecord> opt = TEscherOPTRecord::CreateFromDataShape(DwgGroupCache(), FRecordCache.get(), c);
  TEscherOPTRecord* optRecord = opt.get();
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyShape(FRecordCache->MaxObjId, &objProps, true);
  ZUzObj* msObj = obj.get();
  ProcessWebExtension(&objProps, obj.get());
  obj->TakeXlsxKept(objProps);
  TEscherClientDataRecord* record =
      AddNewObject(parent, parent, std::move(container), int32_t(options->Get_ShapeType()), objProps.FAnchor,
                   THeaderOrFooterAnchor::Null(), sheet, std::move(opt), std::move(obj), objProps.Offs, objProps.Ext,
                   false, GetRotation(objProps), options->Get_IsConnector());
  AssignMacro(workbook, sheetIndex, &objProps, msObj, readingXlsx);
  SetShapeProps(options, optRecord, c);
  if (objProps.FText.TextExt.HasValue())
    SetObjectTextExt(optRecord, objProps.FText.TextExt, workbook, options, objProps.FTextProperties.get());
  if (!objProps.FShapeName.empty()) optRecord->SetShapeName(objProps.FShapeName);
  SetConnectors(sheet, c->SP(), objProps, readingXlsx);
  SetExtendedProps(workbook, sheet, &objProps, optRecord, TSystemColor::None, TSystemColor::InfoBk, readingXlsx);
  return record;
}

TEscherContainerRecord* TDrawing::AddGroup(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                           TObjectProperties& objProps, TEscherContainerRecord* parent,
                                           bool readingXlsx) {
  std::unique_ptr<TEscherSpgrContainerRecord> groupContainer = CreateSPGrContainer(parent);
  TEscherSpgrContainerRecord* g = groupContainer.get();
  std::unique_ptr<TEscherSpContainerRecord> own = CreateSPContainer(g);
  TEscherSpContainerRecord* c = own.get();
  const TDrawingPoint origin = objProps.GetChOffs();
  const TUISize extent = objProps.GetChExt();
  c->ContainedRecords().Add(TEscherSpgrRecord::CreateNew(
      DwgGroupCache(), FRecordCache.get(), c, int32_t(std::clamp<int64_t>(origin.Fx.FEmu, INT32_MIN, INT32_MAX)),
      int32_t(std::clamp<int64_t>(origin.Fy.FEmu, INT32_MIN, INT32_MAX)),
      int32_t(std::clamp<int64_t>(Truncated(extent.FHeight), INT32_MIN, INT32_MAX)),
      int32_t(std::clamp<int64_t>(Truncated(extent.FWidth), INT32_MIN, INT32_MAX))));
  std::unique_ptr<TEscherOPTRecord> opt = TEscherOPTRecord::CreateFromDataGroup(DwgGroupCache(), FRecordCache.get(), c);
  TEscherOPTRecord* optRecord = opt.get();
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyGroup(FRecordCache->MaxObjId, &objProps, true);
  ZUzObj* msObj = obj.get();
  obj->TakeXlsxKept(objProps);
  const TShapeProperties* options = OptionsOf(objProps);
  const int32_t shapeType = options ? int32_t(options->Get_ShapeType()) : 0;
  AddNewObject(parent, g, std::move(own), shapeType, objProps.FAnchor, THeaderOrFooterAnchor::Null(), sheet,
               std::move(opt), std::move(obj), objProps.Offs, objProps.Ext, true, GetRotation(objProps), false);
  AssignMacro(workbook, sheetIndex, &objProps, msObj, readingXlsx);
  SetShapeProps(options, optRecord, c);
  optRecord->SetShapeName(objProps.FShapeName);
  TEscherContainerRecord* owner = parent ? parent : FRecordCache->Patriarch;
  groupContainer->SetParent(owner);
  owner->ContainedRecords().Add(std::move(groupContainer));
  return g;
}

TEscherContainerRecord* TDrawing::FindObjectContainer(int32_t objectIndex, const UString& path) {
  if (!FRecordCache || !FRecordCache->AnchorList) return nullptr;
  TEscherDwgCache* cache = FRecordCache.get();
  const auto objectAt = [cache](int32_t index) -> TEscherRecord* {
    if (index < 0 || index >= cache->AnchorList->Count()) return nullptr;
    return cache->AnchorList->Item(index)->FindRoot();
  };
  const auto byName = [cache](const UString& name) -> TEscherRecord* {
    TEscherOPTRecord* opt = cache->OptByName ? cache->OptByName->FindObj(name) : nullptr;
    return opt ? opt->Parent() : nullptr;
  };
  const auto byShapeId = [cache](const UString& text) -> TEscherRecord* {
    TEscherOPTRecord* opt = cache->OptByName ? cache->OptByName->FindObjByShapeId(text) : nullptr;
    return opt ? opt->Parent() : nullptr;
  };
  try {
    return TEscherNavigator::Navigate(objectIndex, path, objectAt, byName, byShapeId);
  } catch (const EDedoDivZizAduzuviException& e) {
    if (e.ErrorCode() == TXlsErr::ErrObjectNotFound) return nullptr;
    throw;
  }
}

void TDrawing::SetShape(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                        int32_t sheetIndex, TObjectProperties& objProps, bool readingXlsx, bool setAnchor) {
  TEscherContainerRecord* found = FindObjectContainer(objectIndex, path);
  TEscherSpContainerRecord* shape = ShapeContainerOf(found);
  TEscherOPTRecord* opt = shape ? shape->Opt() : nullptr;
  if (!opt) return;
  opt->ClearData();
  opt->RemoveProperties();
  if (setAnchor && objProps.FAnchor.HasValue())
    if (auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor())) {
      const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
      anchor->SetAnchor(objProps.FAnchor, sizes.get());
    }
  // An object without an OBJ record has no base properties to take.
  if (auto* obj = dynamic_cast<ZUzObj*>(shape->ClientData())) {
    obj->SetBaseProps(objProps);
    AssignMacro(workbook, sheetIndex, &objProps, obj, readingXlsx);
    // A description made by the workbook's operations holds none of the
    // DrawingML kept from a file: the object keeps its own then.
    if (!objProps._XlsxNvPrExt.empty() || !objProps._XlsxSpPrKept.empty() || !objProps._XlsxSpPrExtKept.empty() ||
        !objProps._XlsxCNvKindPr.empty() || !objProps._XlsxNvPr.empty())
      obj->TakeXlsxKept(objProps);
  }
  const TShapeProperties* options = OptionsOf(objProps);
  SetShapeProps(options, opt, shape);
  if (objProps.FText.TextExt.HasValue())
    SetObjectTextExt(opt, objProps.FText.TextExt, workbook, options, objProps.FTextProperties.get());
  if (!objProps.FShapeName.empty()) opt->SetShapeName(objProps.FShapeName);
  SetConnectors(sheet, shape->SP(), objProps, false);
  SetExtendedProps(workbook, sheet, &objProps, opt, TSystemColor::None, TSystemColor::InfoBk, true);
}

void TDrawing::AddAutoFilter(int32_t row, const std::vector<std::pair<int32_t, int32_t>>& columns,
                             const IRecordSheet* sheet) {
  for (const auto& [first, last] : columns) AddAutoFilter(row, first, last, sheet);
}

void TDrawing::AddAutoFilter(int32_t row, int32_t firstCol, int32_t lastCol, const IRecordSheet* sheet) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(nullptr);
  TEscherSpContainerRecord* c = container.get();
  TClientAnchor anchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, row, 0, firstCol, 0, row + 1, 0,
                                               lastCol + 1, 0);
  // The drop-downs' own kind value, read back as moving and resizing.
  anchor.FAnchorType = static_cast<TZozAnchorType>(1);
  std::unique_ptr<TEscherOPTRecord> opt =
      TEscherOPTRecord::CreateFromDataAutoFilter(DwgGroupCache(), FRecordCache.get(), c);
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyAutoFilter(FRecordCache->MaxObjId);
  AddNewObject(std::move(container), HostControlShape, anchor, sheet, std::move(opt), std::move(obj));
}

void TDrawing::RemoveAutoFilter() {
  if (!FRecordCache || !FRecordCache->Obj) return;
  if (!FRecordCache->Patriarch) LoadingEscherError();
  TEscherSpgrContainerRecord* patriarch = FRecordCache->Patriarch;
  // Freeing an object may free other client-data records: the index is
  // searched again after each one.
  for (;;) {
    TEscherClientDataRecord* dropDown = nullptr;
    for (int32_t i = FRecordCache->Obj->Count() - 1; i >= 0 && !dropDown; --i) {
      TEscherClientDataRecord* record = FRecordCache->Obj->Item(i);
      const auto* obj = dynamic_cast<const ZUzObj*>(record->ClientData.get());
      if (obj && obj->Get_IsAutoFilter()) dropDown = record;
    }
    if (!dropDown) return;
    TEscherRecord* root = dropDown->FindRoot();
    if (!root || patriarch->ContainedRecords().Remove(root) < 0) return;
  }
}

IChartSubstream* TDrawing::GetChart(int32_t objectIndex, const UString& path) {
  if (!FRecordCache || !FRecordCache->Patriarch) LoadingEscherError();
  TEscherContainerRecord* container = FindObjectContainer(objectIndex, path);
  if (!container) return nullptr;
  const TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = children.Count() - 1; i >= 0; --i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(children.Item(i))) {
      const auto* obj = dynamic_cast<const ZUzObj*>(record->ClientData.get());
      return obj ? obj->Chart() : nullptr;
    }
  return nullptr;
}

}  // namespace dedodiv
