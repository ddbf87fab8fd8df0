// OBJ and TXO client records of a sheet drawing: reading them from the
// loader, writing them after their atom, copies and range changes.

#include "spreadsheet/objects/client_data.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidClientData() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

constexpr int32_t ObjTypeChart = 5;
constexpr int32_t ObjTypePicture = 8;
constexpr int32_t ObjTypeSpinner = 16;
constexpr int32_t ObjTypeScrollBar = 17;
constexpr int32_t ObjTypeListBox = 18;
constexpr int32_t ObjTypeComboBox = 20;
constexpr uint16_t IMDATA = 0x007F;

// The templates of new objects; the first 22 bytes are the Cmo subrecord.
#define DD_Z12 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
constexpr uint8_t EmptyMsObjImg[] = {0x15, 0, 0x12, 0, 0x08, 0, 1, 0, 0x11, 0x60, DD_Z12, 7, 0, 2, 0, 0xFF, 0xFF,
                                     8, 0, 2, 0, 1, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjShape[] = {0x15, 0, 0x12, 0, 0x1E, 0, 1, 0, 0x11, 0x60, DD_Z12, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjGroup[] = {0x15, 0, 0x12, 0, 0, 0, 1, 0, 0x11, 0x60, DD_Z12, 6, 0, 2, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjNote[] = {0x15, 0, 0x12, 0, 0x19, 0, 1, 0, 0x11, 0x40, DD_Z12, 0x0D, 0, 0x16, 0,
                                      0, 0x12, 0x23, 0x8C, 0x6C, 0x50, 0x8B, 0x4D, 0xA8, 0xC5, 0x7B, 0x64,
                                      0xFF, 0xA8, 0xC5, 0xA3, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjAutoFilter[] = {0x15, 0, 0x12, 0, 0x14, 0, 1, 0, 0x01, 0x21, DD_Z12, 0x0C, 0, 0x14, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 1, 0, 0x0A, 0, 0, 0, 0x10, 0, 1, 0,
                                            0x13, 0, 0xEE, 0x1F, 0, 0, 0, 0, 4, 0, 1, 3, 0, 0, 2, 0, 8, 0, 0x6C, 0,
                                            0, 0, 0, 0};
constexpr uint8_t EmptyMsObjComboBox[] = {0x15, 0, 0x12, 0, 0x14, 0, 1, 0, 0x11, 0, DD_Z12, 0x0C, 0, 0x14, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0x10, 0, 1, 0,
                                          0x13, 0, 0xEE, 0x1F, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                          0, 0, 0, 0};
constexpr uint8_t EmptyMsObjListBox[] = {0x15, 0, 0x12, 0, 0x12, 0, 1, 0, 0x11, 0, DD_Z12, 0x0C, 0, 0x14, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0x10, 0, 1, 0,
                                         0x13, 0, 0xEE, 0x1F, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
constexpr uint8_t EmptyMsObjCheckbox[] = {0x15, 0, 0x12, 0, 0x0B, 0, 1, 0, 0x11, 0, DD_Z12, 0x0A, 0, 0x0C, 0,
                                          DD_Z12, 0x12, 0, 8, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjRadioButton[] = {0x15, 0, 0x12, 0, 0x0C, 0, 1, 0, 0x11, 0, DD_Z12, 0x0A, 0, 0x0C, 0,
                                             DD_Z12, 0x0B, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0x12, 0, 8, 0, 0, 0, 0, 0,
                                             0, 0, 3, 0, 0x11, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjGroupBox[] = {0x15, 0, 0x12, 0, 0x13, 0, 1, 0, 0x11, 0, DD_Z12, 0x0F, 0, 6, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjButton[] = {0x15, 0, 0x12, 0, 0x07, 0, 1, 0, 0x01, 0x40, DD_Z12, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjLabel[] = {0x15, 0, 0x12, 0, 0x0E, 0, 1, 0, 0x11, 0, DD_Z12, 0, 0, 0, 0};
constexpr uint8_t EmptyMsObjSpinner[] = {0x15, 0, 0x12, 0, 0x10, 0, 1, 0, 0x11, 0, DD_Z12, 0x0C, 0, 0x14, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 1, 0, 1, 0, 0, 0, 0x10, 0, 1, 0,
                                         0, 0, 0, 0};
constexpr uint8_t EmptyMsObjScrollBar[] = {0x15, 0, 0x12, 0, 0x11, 0, 1, 0, 0x11, 0, DD_Z12, 0x0C, 0, 0x14, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 1, 0, 1, 0, 0, 0, 0x10, 0, 1, 0,
                                           0, 0, 0, 0};
constexpr uint8_t EmptyMsObjCamera[] = {0x15, 0, 0x12, 0, 0x08, 0, 1, 0, 0x11, 0x60, DD_Z12, 7, 0, 2, 0, 0xFF, 0xFF,
                                        8, 0, 2, 0, 0, 0, 0, 0, 0, 0};
#undef DD_Z12

void SetBit(TBytes& data, int32_t mask, bool value) {
  int32_t flags = data[8] | (data[9] << 8);
  flags = value ? (flags | mask) : (flags & ~mask);
  data[8] = uint8_t(flags);
  data[9] = uint8_t(flags >> 8);
}

void WriteWord(IDataStream& s, int32_t value) { s.Write16(uint16_t(value)); }

}  // namespace

// --- Chart substream ---

std::unique_ptr<TChartSubstream> TChartSubstream::Load(TCoreBaseRecordLoader* loader,
                                                       std::unique_ptr<TxBaseRecord>& remaining) {
  if (!loader) InvalidClientData();
  auto chart = std::make_unique<TChartSubstream>();
  int32_t level = 0;
  do {
    std::unique_ptr<TxBaseRecord> record = loader->LoadxBaseRecord();
    if (!record) InvalidClientData();
    if (chart->Records.empty() && record->Id != Xlr::BOF) InvalidClientData();
    if (record->Id == Xlr::BOF) ++level;
    if (record->Id == Xlr::EOF_) --level;
    chart->Records.push_back(std::move(record));
  } while (level > 0);
  // Drawing bytes that went on after the chart's EOF belong to the drawing.
  TxBaseRecord& last = *chart->Records.back();
  if (last.ContinueRec) remaining = std::move(last.ContinueRec);
  return chart;
}

void TChartSubstream::SaveToStream(IDataStream& dataStream, TSaveData& saveData) const {
  for (const auto& r : Records) r->SaveToStream(dataStream, saveData, 0);
}

int64_t TChartSubstream::TotalSize() const {
  int64_t total = 0;
  for (const auto& r : Records) total += r->TotalSize();
  return total;
}

std::unique_ptr<TChartSubstream> TChartSubstream::Clone() const {
  auto copy = std::make_unique<TChartSubstream>();
  for (const auto& r : Records)
    copy->Records.emplace_back(static_cast<TxBaseRecord*>(TBaseRecord::Clone(r.get(), nullptr).release()));
  return copy;
}

namespace {
TEmbeddedChartLoader& EmbeddedChartSlot() {
  static TEmbeddedChartLoader slot = nullptr;
  return slot;
}
}  // namespace

void SetEmbeddedChartLoader(TEmbeddedChartLoader loader) { EmbeddedChartSlot() = loader; }
TEmbeddedChartLoader GetEmbeddedChartLoader() { return EmbeddedChartSlot(); }

// --- ZUzObj ---

ZUzObj::ZUzObj() = default;
ZUzObj::~ZUzObj() = default;

std::unique_ptr<ZUzObj> ZUzObj::Load(const TClientLoadContext& context, std::unique_ptr<TxBaseRecord> record) {
  if (!record || record->Id != Xlr::OBJ) InvalidClientData();
  auto obj = std::make_unique<ZUzObj>();
  obj->FObjRecord = TObjRecord::Load(record->Data, context.Names, context.FunctionCache);
  std::unique_ptr<TxBaseRecord> remaining;
  if (record->ContinueRec) remaining = std::move(record->ContinueRec);
  const int32_t type = obj->FObjRecord->ObjType();
  if (type == ObjTypeChart) {
    std::unique_ptr<TxBaseRecord> afterChart;
    if (TEmbeddedChartLoader load = GetEmbeddedChartLoader(); load && context.Loader) {
      if (context.Loader->PeekRecordId() != Xlr::BOF) InvalidClientData();
      obj->FChart = load(*context.Loader, context.Globals);
      if (obj->FChart) afterChart = obj->FChart->TakeRemainingData();
    }
    if (!obj->FChart) obj->FChart = TChartSubstream::Load(context.Loader, afterChart);
    if (!remaining) remaining = std::move(afterChart);
  } else if (type == ObjTypePicture && context.Loader && context.Loader->PeekRecordId() == IMDATA) {
    obj->FImData = context.Loader->LoadxBaseRecord();
    // Drawing bytes after the picture data continue the drawing.
    if (obj->FImData && obj->FImData->ContinueRec && !remaining)
      remaining = std::move(obj->FImData->ContinueRec);
  }
  obj->RemainingData = std::move(remaining);
  return obj;
}

std::unique_ptr<ZUzObj> ZUzObj::CreateEmpty(int32_t& id, std::span<const uint8_t> objTemplate,
                                            const TBaseImageProperties* props, bool setFill) {
  TBytes data(objTemplate.begin(), objTemplate.end());
  if (props) {
    SetBit(data, 0x0001, props->FLock);
    SetBit(data, 0x0004, props->FDefaultSize);
    SetBit(data, 0x0008, props->FPublished);
    SetBit(data, 0x0010, props->FPrint);
    SetBit(data, 0x0080, props->FDisabled);
    if (setFill) {
      SetBit(data, 0x2000, props->FAutoFill);
      SetBit(data, 0x4000, props->FAutoLine);
    }
  }
  auto obj = std::make_unique<ZUzObj>();
  obj->FObjRecord = TObjRecord::Load(data, nullptr, nullptr);
  if (props) obj->Set_IsAutoPic(props->FAutoPic);
  if (const auto* image = dynamic_cast<const TImageProperties*>(props))
    if (const auto* options = dynamic_cast<const TShapeProperties*>(image->FShapeOptions.get())) {
      obj->LegacyShapeType = options->LegacyShapeType;
      obj->LegacyClipFormat = options->LegacyClipFormat;
      obj->LegacyKept = options->LegacyKept;
    }
  obj->ArrangeId(id);
  return obj;
}

std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyImg(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjImg, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyShape(int32_t& id, const TBaseImageProperties* props, bool setFill) {
  return CreateEmpty(id, EmptyMsObjShape, props, setFill);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyGroup(int32_t& id, const TBaseImageProperties* props, bool setFill) {
  return CreateEmpty(id, EmptyMsObjGroup, props, setFill);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyNote(int32_t& id, const TBaseImageProperties* props, bool setFill) {
  return CreateEmpty(id, EmptyMsObjNote, props, setFill);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyAutoFilter(int32_t& id) {
  return CreateEmpty(id, EmptyMsObjAutoFilter, nullptr, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyCheckbox(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjCheckbox, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyRadioButton(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjRadioButton, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyGroupBox(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjGroupBox, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyButton(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjButton, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyComboBox(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjComboBox, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyListBox(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjListBox, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyLabel(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjLabel, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptySpinner(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjSpinner, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyScrollBar(int32_t& id, const TBaseImageProperties* props) {
  return CreateEmpty(id, EmptyMsObjScrollBar, props, false);
}
std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyCamera(int32_t& id, const TBaseImageProperties* props,
                                                  std::unique_ptr<TObjFormula> formula) {
  std::unique_ptr<ZUzObj> obj = CreateEmpty(id, EmptyMsObjCamera, props, false);
  obj->FObjRecord->AddPicFmlaCamera(std::move(formula));
  return obj;
}

int32_t ZUzObj::GetId() const { return FObjRecord ? FObjRecord->ObjId() : 0; }

void ZUzObj::SetId(int32_t id) {
  if (FObjRecord) FObjRecord->SetObjId(id);
}

void ZUzObj::ArrangeId(int32_t& maxId) {
  ++maxId;
  SetId(maxId);
}

std::unique_ptr<TBaseClientData> ZUzObj::DoCopyTo(TSheetInfo& sheetInfo) {
  auto copy = std::make_unique<ZUzObj>();
  if (FObjRecord) copy->FObjRecord = FObjRecord->Copy(&sheetInfo);
  copy->OleProgId = OleProgId;
  copy->OleLink = OleLink;
  copy->OleUpdate = OleUpdate;
  copy->LegacyShapeType = LegacyShapeType;
  copy->LegacyClipFormat = LegacyClipFormat;
  copy->LegacyKept = LegacyKept;
  copy->XlsxNvPrExt = XlsxNvPrExt;
  copy->XlsxSpPrKept = XlsxSpPrKept;
  copy->XlsxSpPrExtKept = XlsxSpPrExtKept;
  copy->XlsxCNvKindPr = XlsxCNvKindPr;
  copy->XlsxNvPr = XlsxNvPr;
  copy->XlsxAsRead = XlsxAsRead;
  copy->XlsxLookAsRead = XlsxLookAsRead;
  copy->XlsxLookEntries = XlsxLookEntries;
  copy->IsCopied = IsCopied || sheetInfo.DestGlobals != sheetInfo.SourceGlobals ||
                   (FObjRecord && FObjRecord->IsOleObject());
  if (FChart) copy->FChart = FChart->CloneChartSubstream(sheetInfo);
  if (FImData) copy->FImData.reset(static_cast<TxBaseRecord*>(TBaseRecord::Clone(FImData.get(), nullptr).release()));
  if (XlsxExtension) copy->XlsxExtension = XlsxExtension->Clone();
  return copy;
}

void ZUzObj::TakeXlsxKept(const TObjectProperties& props) {
  XlsxNvPrExt = props._XlsxNvPrExt;
  XlsxSpPrKept = props._XlsxSpPrKept;
  XlsxSpPrExtKept = props._XlsxSpPrExtKept;
  XlsxCNvKindPr = props._XlsxCNvKindPr;
  XlsxNvPr = props._XlsxNvPr;
  XlsxAsRead = props._XlsxAsRead;
}

void ZUzObj::GiveXlsxKept(TObjectProperties& props) const {
  props._XlsxNvPrExt = XlsxNvPrExt;
  props._XlsxSpPrKept = XlsxSpPrKept;
  props._XlsxSpPrExtKept = XlsxSpPrExtKept;
  props._XlsxCNvKindPr = XlsxCNvKindPr;
  props._XlsxNvPr = XlsxNvPr;
  props._XlsxAsRead = XlsxAsRead;
}

void ZUzObj::Clear() {
  FObjRecord.reset();
  FChart.reset();
  FImData.reset();
  RemainingData.reset();
}

void ZUzObj::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (FObjRecord) FObjRecord->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  if (FChart) FChart->ChartCopyRange(rowOffset, colOffset, sheetInfo);
}

void ZUzObj::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                TSheetInfo& sheetInfo) {
  if (FObjRecord) FObjRecord->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  if (FChart) FChart->ChartInsertRange(range, rowCount, colCount, sheetInfo);
}

void ZUzObj::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  if (FObjRecord) FObjRecord->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (FChart) FChart->ChartMoveRange(range, newRow, newCol, sheetInfo);
}

void ZUzObj::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (FObjRecord) FObjRecord->ArrangeRenameTable(oldName, newName);
  if (FChart) FChart->ChartRenameTable(oldName, newName);
}

void ZUzObj::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (FObjRecord) FObjRecord->ArrangeCopySheet(sheetInfo);
  if (FChart) FChart->ChartCopySheet(sheetInfo);
}

void ZUzObj::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (FObjRecord) FObjRecord->UpdateDeletedRanges(deletedRanges);
  if (FChart) FChart->ChartUpdateDeletedRanges(deletedRanges);
}

bool ZUzObj::HasExternRefs() const {
  return (FObjRecord && FObjRecord->ObjsHaveExternRefs()) || (FChart && FChart->ChartHasExternRefs());
}

void ZUzObj::ClearBoundsToExternalSheets() {
  if (FChart) FChart->ChartClearBoundsToExternalSheets();
}

bool ZUzObj::ReplaceBeforeSaving() const {
  return IsCopied && (Get_IsActiveX() || (FObjRecord && FObjRecord->IsOleObject()));
}

void ZUzObj::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (!FObjRecord) InvalidClientData();
  if (ReplaceBeforeSaving()) {
    dataStream.WriteHeader(Xlr::OBJ, uint16_t(sizeof(EmptyMsObjShape)));
    dataStream.Write(EmptyMsObjShape, sizeof(EmptyMsObjShape));
    return;
  }
  FObjRecord->SaveToStream(dataStream, saveData, 0);
  if (FImData) FImData->SaveToStream(dataStream, saveData, 0);
  if (FChart) FChart->SaveChartSubstream(dataStream, saveData);
}

int64_t ZUzObj::TotalSize() const {
  if (!FObjRecord) InvalidClientData();
  if (ReplaceBeforeSaving()) return 4 + int64_t(sizeof(EmptyMsObjShape));
  int64_t total = FObjRecord->TotalSize();
  if (FChart) {
    TSaveData sizes;
    total += FChart->ChartSubstreamSize(sizes);
  }
  if (FImData) total += FImData->TotalSize();
  return total;
}

int32_t ZUzObj::Get_ObjType() const { return FObjRecord && FObjRecord->cmo() ? FObjRecord->ObjType() : -1; }

int32_t ZUzObj::Get_ObjFlags() const { return FObjRecord ? FObjRecord->ObjFlags() : 0; }

void ZUzObj::SetObjFlags(int32_t mask, bool value) {
  if (!FObjRecord || !FObjRecord->cmo()) return;
  const int32_t flags = FObjRecord->ObjFlags();
  FObjRecord->SetObjFlags(value ? (flags | mask) : (flags & ~mask));
}

bool ZUzObj::Get_IsPrintable() const { return (Get_ObjFlags() & 0x0010) != 0 && !IsExtension(); }

void ZUzObj::SetBaseProps(const TBaseImageProperties& props) {
  Set_IsLocked(props.FLock);
  Set_IsDefaultSize(props.FDefaultSize);
  Set_IsPublished(props.FPublished);
  Set_IsPrintable(props.FPrint);
  Set_IsDisabled(props.FDisabled);
  Set_IsAutoPic(props.FAutoPic);
}

TCheckboxState ZUzObj::GetCheckbox() const {
  return FObjRecord ? FObjRecord->GetCheckbox() : TCheckboxState::Indeterminate;
}

bool ZUzObj::SetCheckbox(TCheckboxState state) { return FObjRecord && FObjRecord->SetCheckbox(state); }

bool ZUzObj::GetRbFirstInGroup() const {
  const TxObjSubrecord* r = FObjRecord ? FObjRecord->recx(Ft::RboData) : nullptr;
  return r && (r->GetWord(6) & 0x0001) != 0;
}

void ZUzObj::SetRbFirstInGroup(bool value) {
  if (TxObjSubrecord* r = FObjRecord ? FObjRecord->recx(Ft::RboData) : nullptr) r->SetBoolWord(6, 0x0001, value);
}

int32_t ZUzObj::GetRbNextId() const {
  const TxObjSubrecord* r = FObjRecord ? FObjRecord->recx(Ft::RboData) : nullptr;
  return r ? r->GetWord(4) : 0;
}

void ZUzObj::SetRbNextId(int32_t id) {
  if (TxObjSubrecord* r = FObjRecord ? FObjRecord->recx(Ft::RboData) : nullptr) r->SetWord(4, id);
}

namespace {
// The flags byte of the list data, after the input range.
constexpr int32_t FlagsAt = 4;
}  // namespace

TListBoxSelectionType ZUzObj::Get_SelectionType() const {
  const TFmlaObjSubrecord* l = FObjRecord ? FObjRecord->recf(Ft::LbsData) : nullptr;
  if (!l) return TListBoxSelectionType::Single;
  const int32_t kind = (l->GetAfterWord(FlagsAt) >> 4) & 3;
  return kind == 1 ? TListBoxSelectionType::Multi
                   : kind == 2 ? TListBoxSelectionType::Extend : TListBoxSelectionType::Single;
}

void ZUzObj::Set_SelectionType(TListBoxSelectionType kind) {
  TFmlaObjSubrecord* l = FObjRecord ? FObjRecord->recf(Ft::LbsData) : nullptr;
  if (!l) return;
  const int32_t value = int32_t(kind);
  l->SetAfterBoolWord(FlagsAt, 0x10, (value & 1) != 0);
  l->SetAfterBoolWord(FlagsAt, 0x20, (value & 2) != 0);
}

int32_t ZUzObj::GetObjectSpinValue(bool fixPage, double objectHeight) const {
  TxObjSubrecord* s = FObjRecord ? FObjRecord->recx(Ft::Sbs) : nullptr;
  if (!s) return 0;
  if (fixPage) s->FixValues(objectHeight, Get_ObjType() == ObjTypeListBox);
  return s->GetWord(8);
}

void ZUzObj::SetObjectSpinValue(int32_t value) {
  if (TxObjSubrecord* s = FObjRecord ? FObjRecord->recx(Ft::Sbs) : nullptr) s->SetWord(8, value);
}

TSpinProperties ZUzObj::GetSpinProps() const {
  const TxObjSubrecord* s = FObjRecord ? FObjRecord->recx(Ft::Sbs) : nullptr;
  if (!s) return TSpinProperties::Null();
  return TSpinProperties::Create(s->GetWord(10), s->GetWord(12), s->GetWord(14), s->GetWord(16), s->GetWord(20),
                                 s->GetWord(18) != 0);
}

void ZUzObj::SetSpinProps(const TSpinProperties& props) {
  TxObjSubrecord* s = FObjRecord ? FObjRecord->recx(Ft::Sbs) : nullptr;
  if (!s || props.IsNull()) return;
  s->SetWord(14, props.Incr);
  s->SetWord(16, props.Page);
  s->SetWord(18, props.IsHorizontal ? 1 : 0);
  s->SetWord(20, props.Dx);
  const int32_t type = Get_ObjType();
  if (type == ObjTypeScrollBar || type == ObjTypeSpinner) {
    s->SetWord(10, props.Min);
    s->SetWord(12, props.Max);
  }
}

namespace {
constexpr int32_t DropLinesAt = 10;
}

std::unique_ptr<TComboBoxProperties> ZUzObj::GetComboProps() const {
  const TFmlaObjSubrecord* l = FObjRecord ? FObjRecord->recf(Ft::LbsData) : nullptr;
  if (!l) return nullptr;
  auto props = std::make_unique<TComboBoxProperties>();
  props->FSelectionType = Get_SelectionType();
  if (Get_ObjType() == ObjTypeComboBox) props->FDropLines = l->GetAfterWord(DropLinesAt);
  return props;
}

void ZUzObj::SetComboProps(const TComboBoxProperties* props) {
  if (!props) return;
  if (TFmlaObjSubrecord* l = FObjRecord ? FObjRecord->recf(Ft::LbsData) : nullptr) {
    if (Get_ObjType() == ObjTypeComboBox) l->SetAfterWord(DropLinesAt, props->FDropLines);
    Set_SelectionType(props->FSelectionType);
  }
  SetObjectSelection(props->FSel);
  SetObjectMultiSelection(props->FMultiSel);
}

std::vector<bool> ZUzObj::GetObjectMultiSelection() const {
  const auto* l = FObjRecord ? dynamic_cast<const TLbsDataSubrecord*>(FObjRecord->recf(Ft::LbsData)) : nullptr;
  return l ? l->MultiSel : std::vector<bool>();
}

void ZUzObj::SetObjectMultiSelection(const std::vector<bool>& values) {
  if (auto* l = FObjRecord ? dynamic_cast<TLbsDataSubrecord*>(FObjRecord->recf(Ft::LbsData)) : nullptr)
    l->MultiSel = values;
}

bool ZUzObj::Get_IsFormControl() const {
  const auto type = static_cast<TObjectType>(Get_ObjType());
  if (type == TObjectType::ComboBox) return !Get_IsSpecialDropdown();
  return IsFormControlKind(type);
}

bool ZUzObj::IsExtension() const {
  return XlsxExtension && !XlsxExtension->ExtensionXML.empty() && XlsxExtension->ExtensionType != TExtensionType::None;
}

bool ZUzObj::Get_IsWebExtension() const {
  return XlsxExtension && XlsxExtension->ExtensionType == TExtensionType::WebExtension;
}

// Related package parts come with ActiveX controls and OLE objects read from
// xlsx files, held by the picture formula.
bool ZUzObj::HasRelatedParts() const { return GetRelatedParts() != nullptr; }

TPartsAndRelationships* ZUzObj::GetRelatedParts() const {
  return FObjRecord ? FObjRecord->GetRelatedParts() : nullptr;
}

bool ZUzObj::Get_IsOleObject() const {
  return FObjRecord && FObjRecord->IsOleObject() && (HasRelatedParts() || Get_IsOleDDE());
}

int32_t ZUzObj::GetFmlaLinkId() const {
  switch (Get_ObjType()) {
    case ObjTypePicture:
      return Ft::PictFmla;
    case ObjTypeSpinner:
    case ObjTypeScrollBar:
    case ObjTypeListBox:
    case ObjTypeComboBox:
      return Ft::SbsFmla;
    default:
      return Ft::CblsFmla;
  }
}

TCellAddress ZUzObj::GetObjectLink(TDrawingWorkbook* workbook) const {
  const TFmlaObjSubrecord* f = FObjRecord ? FObjRecord->recf(GetFmlaLinkId()) : nullptr;
  return f ? f->Address(workbook) : TCellAddress::Empty();
}

TCellAddressRange ZUzObj::GetObjectInputRange(TDrawingWorkbook* workbook) const {
  return GetObjectInputRange(workbook, Ft::LbsData);
}

TCellAddressRange ZUzObj::GetObjectInputRange(TDrawingWorkbook* workbook, int32_t kind) const {
  const TFmlaObjSubrecord* f = FObjRecord ? FObjRecord->recf(kind) : nullptr;
  return f ? f->Range(workbook) : TCellAddressRange();
}

void ZUzObj::SetObjFormula(int32_t kind, std::unique_ptr<TParsedTokenList> tokens, bool isRange) {
  if (!FObjRecord) return;
  if (!tokens) {
    if (kind == Ft::PictFmla)
      FObjRecord->RemovePictFmla(isRange);
    else
      FObjRecord->RemoveFmla(kind);
    return;
  }
  if (kind != Ft::PictFmla) {
    FObjRecord->SetObjectFormula(kind, std::move(tokens));
    return;
  }
  TPicFmlaObjSubrecord* pic = FObjRecord->recpf();
  if (!pic) return;
  // An ActiveX control read with its link formulas: the link chosen gets a
  // copy of its own, the main formula the tokens.
  const bool hasLink = isRange ? pic->FmlaRange != nullptr : pic->FmlaAddress != nullptr;
  if (hasLink) FObjRecord->SetPictFormula(tokens->Clone(false, nullptr), isRange);
  pic->SetFormula(std::move(tokens));
}

void ZUzObj::SetObjFormulaMacro(std::unique_ptr<TParsedTokenList> tokens) {
  SetObjFormula(Ft::Macro, std::move(tokens), false);
}

void ZUzObj::SetObjFormulaLink(TDrawingWorkbook* workbook, const TCellAddress& address,
                               std::unique_ptr<TParsedTokenList> tokens) {
  if (!tokens && address.HasValue()) tokens = GetTokensFromAddress(workbook, address);
  SetObjFormula(GetFmlaLinkId(), std::move(tokens), false);
}

void ZUzObj::SetObjFormulaRange(TDrawingWorkbook* workbook, const TCellAddressRange& range,
                                std::unique_ptr<TParsedTokenList> tokens, bool isImage) {
  if (!tokens && range.HasValue()) tokens = GetTokensFromRange(workbook, range);
  SetObjFormula(isImage ? Ft::PictFmla : Ft::LbsData, std::move(tokens), true);
}

namespace {

int32_t ExternSheetOf(TDrawingWorkbook* workbook, const UString& sheet) {
  if (!workbook) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {sheet});
  return workbook->GetExternSheet(sheet, false, false, false);
}

std::unique_ptr<TParsedTokenList> OneToken(TBaseParsedToken* token) {
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
}

}  // namespace

std::unique_ptr<TParsedTokenList> ZUzObj::GetTokensFromAddress(TDrawingWorkbook* workbook, const TCellAddress& a) {
  const int32_t row = a.Get_Row() - 1;
  const auto col = int16_t(a.Get_Col() - 1);
  if (a.Get_Sheet().empty()) return OneToken(new TRefToken(Ptg::Ref, row, col, a.Get_RowAbsolute(), a.Get_ColAbsolute()));
  const int32_t externSheet = ExternSheetOf(workbook, a.Get_Sheet());
  return OneToken(new TRef3dToken(Ptg::Ref3d, externSheet, row, col, a.Get_RowAbsolute(), a.Get_ColAbsolute()));
}

std::unique_ptr<TParsedTokenList> ZUzObj::GetTokensFromRange(TDrawingWorkbook* workbook,
                                                             const TCellAddressRange& range) {
  const TCellAddress& a = range.Get_TopLeft();
  const TCellAddress& b = range.Get_BottomRight();
  if (a.Get_Sheet() != b.Get_Sheet())
    XlsMessages::ThrowException(TXlsErr::ErrRangeMustHaveSameSheet, {a.Get_Sheet(), b.Get_Sheet()});
  const int32_t r1 = a.Get_Row() - 1, r2 = b.Get_Row() - 1;
  const auto c1 = int16_t(a.Get_Col() - 1), c2 = int16_t(b.Get_Col() - 1);
  if (a.Get_Sheet().empty())
    return OneToken(new TAreaToken(Ptg::Area, r1, r2, c1, c2, a.Get_RowAbsolute(), a.Get_ColAbsolute(),
                                   b.Get_RowAbsolute(), b.Get_ColAbsolute()));
  const int32_t externSheet = ExternSheetOf(workbook, a.Get_Sheet());
  return OneToken(new TArea3dToken(Ptg::Area3d, externSheet, r1, r2, c1, c2, a.Get_RowAbsolute(),
                                   a.Get_ColAbsolute(), b.Get_RowAbsolute(), b.Get_ColAbsolute()));
}

namespace {

UString PrintFormula(TParsedTokenList* tokens, IFormulaPrintGlobals* globals, bool xlsx) {
  if (!tokens || tokens->Count() == 0) return UString();
  return TFormulaConvertInternalToText::AsString(*tokens, 0, 0, nullptr, globals,
                                                 TZozConsts::Max_FormulaStringConstant(), xlsx, TWState());
}

}  // namespace

UString ZUzObj::GetObjectMacro(IFormulaPrintGlobals* globals) const {
  const TFmlaObjSubrecord* f = FObjRecord ? FObjRecord->recf(Ft::Macro) : nullptr;
  return PrintFormula(f ? f->Tokens() : nullptr, globals, false);
}

UString ZUzObj::GetObjFmlaXlsx(IFormulaPrintGlobals* globals, int32_t kind) const {
  const TFmlaObjSubrecord* f = FObjRecord ? FObjRecord->recf(kind) : nullptr;
  return PrintFormula(f ? f->Tokens() : nullptr, globals, true);
}

UString ZUzObj::GetObjPicFmlaXlsx(IFormulaPrintGlobals* globals, bool isRange) const {
  const TPicFmlaObjSubrecord* p = FObjRecord ? FObjRecord->recpf() : nullptr;
  if (!p) return UString();
  return PrintFormula(isRange ? p->RangeTokens() : p->AddressTokens(), globals, true);
}

UString ZUzObj::GetFmlaLinkXlsx(IFormulaPrintGlobals* globals) const {
  if (!Get_HasPictFormula() || Get_IsCamera()) return GetObjFmlaXlsx(globals, GetFmlaLinkId());
  return Get_IsActiveX() ? GetObjPicFmlaXlsx(globals, false) : UString();
}

UString ZUzObj::GetFmlaRangeXlsx(IFormulaPrintGlobals* globals) const {
  return Get_IsActiveX() ? GetObjPicFmlaXlsx(globals, true) : GetObjFmlaXlsx(globals, Ft::LbsData);
}

UString ZUzObj::GetFmlaMacroXlsx(IFormulaPrintGlobals* globals) const { return GetObjFmlaXlsx(globals, Ft::Macro); }

void ZUzObj::EnsurePicFormula() {
  if (FObjRecord && !FObjRecord->HasPictFormula()) FObjRecord->AddPicFmla(UString(), nullptr, nullptr);
}

void ZUzObj::RemoveObjectFmlas(int32_t kind, ZUzObj* dest) {
  if (!FObjRecord) return;
  TFmlaObjSubrecord* f = FObjRecord->recf(kind);
  if (dest && f && f->OFmla) dest->SetObjFormula(kind, f->OFmla->ReleaseTokens(), false);
  FObjRecord->RemoveFmla(kind);
}

// --- TTXO ---

TTXO::TTXO() : ControlInfo(6, 0) {}
TTXO::~TTXO() = default;

namespace {

// A font the file names, or font 0 (traced) when the workbook has none at
// that index. A font kept to a chart (a chart sheet's text boxes name them)
// gets its shared twin in the workbook now: a save adds it otherwise, after
// the workbook part was measured.
TZozFont RunFont(IRecordGlobals* globals, int32_t index) {
  TZozFont font = TZozFont::Create();
  if (!globals) return font;
  if (globals->StyleLists().FontOf(index, font)) {
    globals->StyleLists().AddFont(font);
    return font;
  }
  globals->StyleLists().FontOf(0, font);
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined, u"A text run names font " + IntToString(index) + u", which the workbook lacks: font 0 is used."));
  return font;
}

}  // namespace

std::unique_ptr<TTXO> TTXO::Load(const TClientLoadContext& context, std::unique_ptr<TxBaseRecord> record) {
  if (!record || record->Id != Xlr::TXO) InvalidClientData();
  const TBytes& data = record->Data;
  if (data.size() < 18) InvalidClientData();
  auto txo = std::make_unique<TTXO>();
  txo->OptionFlags = record->GetWord(0);
  txo->Rotation = record->GetWord(2);
  std::copy(data.begin() + 4, data.begin() + 10, txo->ControlInfo.begin());
  const int32_t textLength = record->GetWord(10);
  const int32_t runCount = record->GetWord(12) / 8;
  const int32_t fontIndex = record->GetWord(14);

  UString text;
  std::vector<TRTFRun> runs;
  if (record->ContinueRec && textLength > 0) {
    TxBaseRecord* at = record->ContinueRec.get();
    if (at->Data.empty()) InvalidClientData();
    int32_t pos = 1;
    uint8_t resultFlags = 0;
    StrOps::ReadStr(at, pos, text, at->Data[0], resultFlags, textLength);
    TxBaseRecord* last = at;
    if (runCount > 0) {
      at = at->ContinueRec.get();
      if (!at) InvalidClientData();
      pos = 0;
      TBytes run(8);
      for (int32_t i = 0; i < runCount; ++i) {
        BitOpsXls::ReadMem(at, pos, run, 0, 8, nullptr);
        const int32_t first = run[0] | (run[1] << 8);
        const int32_t font = (run[2] | (run[3] << 8)) & 0x3FF;
        runs.push_back(TRTFRun::Create(first, RunFont(context.Globals, font)));
      }
      last = at;
    }
    if (last->ContinueRec) txo->RemainingData = std::move(last->ContinueRec);
  } else if (record->ContinueRec) {
    txo->RemainingData = std::move(record->ContinueRec);
  }
  // The runs inside the text, without the one that closes it.
  std::vector<TRTFRun> kept;
  for (const TRTFRun& r : runs)
    if (r.FirstChar < int32_t(text.size()) && (kept.empty() || r.FirstChar > kept.back().FirstChar)) kept.push_back(r);
  txo->FText = TRichString::Create(std::move(text), kept);
  if (context.Globals) {
    TZozFont zeroLen = TZozFont::Create();
    if (context.Globals->StyleLists().FontOf(fontIndex, zeroLen)) txo->FontForZeroLen = zeroLen;
  }
  if (record->GetWord(16) > 0) {
    int32_t position = 16;
    txo->LinkedText = TObjFormula::Read(data, position, context.Names, context.FunctionCache);
  }
  return txo;
}

std::unique_ptr<TBaseClientData> TTXO::DoCopyTo(TSheetInfo& sheetInfo) {
  auto copy = std::make_unique<TTXO>();
  copy->OptionFlags = OptionFlags;
  copy->Rotation = Rotation;
  copy->FText = FText;
  copy->FontForZeroLen = FontForZeroLen;
  if (LinkedText) copy->LinkedText = LinkedText->Clone(&sheetInfo);
  // The fonts of the text exist in the destination workbook.
  if (sheetInfo.DestGlobals && sheetInfo.DestGlobals != sheetInfo.SourceGlobals)
    for (int32_t i = 0; i < copy->FText.Get_RTFRunCount(); ++i)
      sheetInfo.DestGlobals->StyleLists().AddFont(copy->FText.RTFRun(i).Font);
  return copy;
}

void TTXO::Clear() {
  OptionFlags = DefaultOptionFlags;
  Rotation = 0;
  ControlInfo.assign(6, 0);
  FText = TRichString();
  FontForZeroLen.reset();
  LinkedText.reset();
  RemainingData.reset();
}

std::vector<TRTFRun> TTXO::RunsToWrite() const {
  const int32_t length = int32_t(FText.Value().size());
  std::vector<TRTFRun> runs;
  for (int32_t i = 0; i < FText.Get_RTFRunCount(); ++i) runs.push_back(FText.RTFRun(i));
  while (!runs.empty() && runs.back().FirstChar > length) runs.pop_back();
  if (runs.empty() || runs.front().FirstChar != 0) runs.insert(runs.begin(), TRTFRun::Create(0, TZozFont::Create()));
  if (runs.back().FirstChar != length) runs.push_back(TRTFRun::Create(length, TZozFont::Create()));
  return runs;
}

namespace {
// Marks the runs added in front and at the end, which write font 0.
bool IsAddedRun(const TRichString& text, const TRTFRun& run, bool front, int32_t length) {
  if (front) return text.Get_RTFRunCount() == 0 || text.RTFRun(0).FirstChar != 0;
  return run.FirstChar == length &&
         (text.Get_RTFRunCount() == 0 || text.RTFRun(text.Get_RTFRunCount() - 1).FirstChar != length);
}
}  // namespace

void TTXO::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (ControlInfo.size() != 6) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const UString& text = FText.Value();
  const int32_t length = int32_t(text.size());
  if (length > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {IntToString(length), IntToString(0xFFFF)});
  const std::vector<TRTFRun> runs = RunsToWrite();
  const int32_t formulaSize = LinkedText ? LinkedText->TotalSize() : 2;
  dataStream.WriteHeader(Xlr::TXO, uint16_t(16 + formulaSize));
  WriteWord(dataStream, OptionFlags);
  WriteWord(dataStream, Rotation);
  dataStream.Write(ControlInfo.data(), ControlInfo.size());
  WriteWord(dataStream, length);
  WriteWord(dataStream, length > 0 ? int32_t(runs.size()) * 8 : 0);
  WriteWord(dataStream, FontForZeroLen && saveData.Globals ? saveData.Globals->StyleLists().AddFont(*FontForZeroLen) : 0);
  if (LinkedText)
    LinkedText->SaveToStream(dataStream, nullptr);
  else
    WriteWord(dataStream, 0);
  if (length == 0) return;

  const bool wide = StrOps::IsWide(text);
  TBytes bytes;
  if (wide) {
    bytes.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
      bytes[2 * i] = uint8_t(text[i]);
      bytes[2 * i + 1] = uint8_t(text[i] >> 8);
    }
  } else {
    bytes.resize(text.size());
    if (!StrOps::CompressUnicode(text, bytes, 0)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  // Pieces of whole characters.
  for (size_t at = 0; at < bytes.size();) {
    const size_t piece = std::min<size_t>(MaxTextPiece, bytes.size() - at);
    dataStream.WriteHeader(Xlr::CONTINUE, uint16_t(piece + 1));
    dataStream.WriteByte(wide ? 1 : 0);
    dataStream.Write(bytes.data() + at, piece);
    at += piece;
  }
  dataStream.WriteHeader(Xlr::CONTINUE, uint16_t(runs.size() * 8));
  for (size_t i = 0; i < runs.size(); ++i) {
    const bool added = (i == 0 && IsAddedRun(FText, runs[i], true, length)) ||
                       (i + 1 == runs.size() && IsAddedRun(FText, runs[i], false, length));
    WriteWord(dataStream, runs[i].FirstChar);
    WriteWord(dataStream, added || !saveData.Globals ? 0 : saveData.Globals->StyleLists().AddFont(runs[i].Font));
    dataStream.Write32(0);
  }
}

int64_t TTXO::TotalSize() const {
  const int64_t length = int64_t(FText.Value().size());
  int64_t total = 20 + (LinkedText ? LinkedText->TotalSize() : 2);
  if (length == 0) return total;
  const int64_t bytes = length * (StrOps::IsWide(FText.Value()) ? 2 : 1);
  const int64_t pieces = (bytes + MaxTextPiece - 1) / MaxTextPiece;
  total += bytes + pieces * 5;
  total += int64_t(RunsToWrite().size()) * 8 + 4;
  return total;
}

void TTXO::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (LinkedText) LinkedText->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TTXO::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                              TSheetInfo& sheetInfo) {
  if (LinkedText) LinkedText->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TTXO::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  if (LinkedText) LinkedText->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TTXO::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (LinkedText) LinkedText->ArrangeRenameTable(oldName, newName);
}

void TTXO::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (LinkedText) LinkedText->ArrangeCopySheet(sheetInfo);
}

void TTXO::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (LinkedText) LinkedText->UpdateDeletedRanges(deletedRanges);
}

TParsedTokenList* TTXO::Tokens() const { return LinkedText ? LinkedText->Tokens() : nullptr; }

bool TTXO::IsLinkedText() const { return LinkedText && LinkedText->Tokens() && LinkedText->Tokens()->Count() > 0; }

void TTXO::SetLinkedCell(std::unique_ptr<TParsedTokenList> tokens) {
  LinkedText.reset();
  if (tokens) LinkedText = std::make_unique<TObjFormula>(std::move(tokens));
}

const TRichString& TTXO::GetText(TDrawingWorkbook* workbook) {
  if (!workbook || !LinkedText || !LinkedText->Tokens() || LinkedText->Tokens()->Count() != 1) return FText;
  const TCellAddress address = LinkedText->Address(workbook);
  if (address.IsNull()) return FText;
  int32_t sheet = workbook->Get_ActiveSheet();
  if (!address.Get_Sheet().empty()) sheet = workbook->GetSheetIndex(address.Get_Sheet(), false);
  if (sheet <= 0) return FText;
  TCalcState calcState;
  const TCellValue value =
      workbook->GetCellValueNoRecalc(sheet, address.Get_Row(), address.Get_Col(), -1, calcState, TCalcStack::Create());
  const UString format = workbook->GetCellVisibleFormatDef(sheet, address.Get_Row(), address.Get_Col());
  FText = TRichString::Create(TZozNumberFormat::FormatValue(value, format, nullptr), FText, 0);
  return FText;
}

void TTXO::SetText(const TRichString& text, TDrawingWorkbook* workbook) {
  FText = text;
  UpdateFonts(workbook);
}

void TTXO::UpdateFonts(TDrawingWorkbook* workbook) {
  if (!workbook) return;
  for (int32_t i = 0; i < FText.Get_RTFRunCount(); ++i) workbook->AddFont(FText.RTFRun(i).Font);
}

THZozAlignment TTXO::GetHAlign() const {
  switch ((OptionFlags >> 1) & 7) {
    case 2: return THZozAlignment::center;
    case 3: return THZozAlignment::right;
    case 4: return THZozAlignment::justify;
    case 7: return THZozAlignment::distributed;
    default: return THZozAlignment::left;
  }
}

TVZozAlignment TTXO::GetVAlign() const {
  switch ((OptionFlags >> 4) & 7) {
    case 2: return TVZozAlignment::center;
    case 3: return TVZozAlignment::bottom;
    case 4: return TVZozAlignment::justify;
    case 7: return TVZozAlignment::distributed;
    default: return TVZozAlignment::top;
  }
}

THZozAlignment TTXO::GetHAlignCorrectedByRotation() const {
  if (Rotation == 0) return GetHAlign();
  return HAlignFromVAlign(GetVAlign(), Rotation == 2);
}

TVZozAlignment TTXO::GetVAlignCorrectedByRotation() const {
  if (Rotation == 0) return GetVAlign();
  return VAlignFromHAlign(GetHAlign(), Rotation == 3);
}

THZozAlignment TTXO::HAlignFromVAlign(TVZozAlignment vAlign, bool flip) {
  switch (vAlign) {
    case TVZozAlignment::center: return THZozAlignment::center;
    case TVZozAlignment::bottom: return flip ? THZozAlignment::left : THZozAlignment::right;
    case TVZozAlignment::justify: return THZozAlignment::justify;
    case TVZozAlignment::distributed: return THZozAlignment::distributed;
    default: return flip ? THZozAlignment::right : THZozAlignment::left;
  }
}

TVZozAlignment TTXO::VAlignFromHAlign(THZozAlignment hAlign, bool flip) {
  switch (hAlign) {
    case THZozAlignment::center: return TVZozAlignment::center;
    case THZozAlignment::right: return flip ? TVZozAlignment::top : TVZozAlignment::bottom;
    case THZozAlignment::fill:
    case THZozAlignment::justify: return TVZozAlignment::justify;
    case THZozAlignment::distributed: return TVZozAlignment::distributed;
    default: return flip ? TVZozAlignment::bottom : TVZozAlignment::top;
  }
}

}  // namespace dedodiv
