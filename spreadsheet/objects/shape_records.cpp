#include "spreadsheet/objects/shape_records.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_type.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/radio_button_cache.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader& header,
                                                       TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                       TEscherContainerRecord* parent)
    : TEscherContainerRecord(header, g, d, parent) {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && !cache->Patriarch) cache->Patriarch = this;
}

TEscherSpgrContainerRecord::~TEscherSpgrContainerRecord() {
  FContainedRecords.Clear();
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Patriarch == this) cache->Patriarch = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherSpgrContainerRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                    TCoreEscherDwgCache* newDwgCache,
                                                                    TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                    TSheetInfo& sheetInfo) {
  // The copy is made patriarch before its children are copied, so that
  // their FindRoot finds it.
  auto* source = dynamic_cast<TEscherDwgCache*>(DwgCache);
  auto* dest = dynamic_cast<TEscherDwgCache*>(newDwgCache);
  std::unique_ptr<TEscherRecord> copy = TEscherRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache,
                                                                sheetInfo);
  auto& group = static_cast<TEscherSpgrContainerRecord&>(*copy);
  const bool becomesPatriarch = source && source->Patriarch == this && dest && !dest->Patriarch;
  if (becomesPatriarch) dest->Patriarch = &group;
  try {
    group.FContainedRecords.CopyFrom(rowOffset, colOffset, &FContainedRecords, newDwgCache, newDwgGroupCache,
                                     sheetInfo);
  } catch (...) {
    if (becomesPatriarch) dest->Patriarch = nullptr;
    throw;
  }
  return copy;
}

TEscherSpContainerRecord::~TEscherSpContainerRecord() { FContainedRecords.Clear(); }

int32_t TEscherSpContainerRecord::Row() const { return FClientAnchor ? FClientAnchor->Row1 : 0; }

TBaseClientData* TEscherSpContainerRecord::ClientData() const {
  for (int32_t i = 0; i < FContainedRecords.Count(); ++i) {
    auto* c = dynamic_cast<TEscherClientDataRecord*>(FContainedRecords.Item(i));
    if (c && !c->IsTextBox()) return c->ClientData.get();
  }
  return nullptr;
}

bool TEscherSpContainerRecord::IsXlsxChart() const {
  const TBaseClientData* data = ClientData();
  return data && data->IsXlsxChart();
}

void TEscherSpContainerRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  if (IsXlsxChart()) {
    // An xlsx chart has no form in a binary file: its frame is left out,
    // and the caller hears of it.
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          u"A chart made for xlsx files cannot be written to an .xls file and is left out.", UString(), UString()));
    return;
  }
  TEscherContainerRecord::SaveToStream(dataStream, saveData, breakList);
}

int64_t TEscherSpContainerRecord::TotalSizeNoSplit() const {
  return IsXlsxChart() ? 0 : TEscherContainerRecord::TotalSizeNoSplit();
}

void TEscherSpContainerRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const {
  if (IsXlsxChart()) return;
  TEscherContainerRecord::SplitRecords(state, breakList);
}

std::unique_ptr<TEscherRecord> TEscherSolverContainerRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                      TCoreEscherDwgCache* newDwgCache,
                                                                      TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                      TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherContainerRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  if (auto* cache = dynamic_cast<TEscherDwgCache*>(newDwgCache)) {
    if (cache->Solver) XlsMessages::ThrowException(TXlsErr::ErrSolverDuplicated);
    cache->Solver = static_cast<TEscherSolverContainerRecord*>(copy.get());
  }
  return copy;
}

// --- Shape record ---

TEscherSpRecord::TEscherSpRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                 TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, g, d, parent) {
  Init();
}

TEscherSpRecord::TEscherSpRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* g,
                                 TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, std::move(body), g, d, parent) {
  Init();
}

std::unique_ptr<TEscherSpRecord> TEscherSpRecord::CreateNew(int32_t pre, uint32_t shapeId,
                                                            TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                            TEscherContainerRecord* parent, bool isGroup,
                                                            bool hasParent, bool isPatriarch, bool hasShapeType,
                                                            bool hasAnchor, bool isConnector) {
  uint32_t flags = 0;
  if (isGroup) flags |= TShapeFlags::Group;
  if (hasParent) flags |= TShapeFlags::Child;
  if (isPatriarch) flags |= TShapeFlags::Patriarch;
  if (isConnector) flags |= TShapeFlags::Connector;
  if (hasAnchor) flags |= TShapeFlags::HaveAnchor;
  if (hasShapeType) flags |= TShapeFlags::HaveSpt;
  TBytes body(8);
  byte_fields::SetCardinal(body, 0, shapeId);
  byte_fields::SetCardinal(body, 4, flags);
  return std::make_unique<TEscherSpRecord>(TEscherRecordHeader(pre, Msofbt::Sp, 8), std::move(body), g, d, parent);
}

void TEscherSpRecord::Init() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Shape) cache->Shape->Add(this);
  if (auto* shape = ShapeContainerOf(FParent)) shape->FSP = this;
}

TEscherSpRecord::~TEscherSpRecord() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Destroying) return;
  if (cache && cache->Dg && Loaded()) {
    try {
      cache->Dg->DecShapeCount();
    } catch (...) {
      // A malformed Dg keeps its count; freeing goes on.
    }
  }
  TSolverRules::ShapeLeave(*this);
  if (cache && cache->Shape) cache->Shape->RemoveShape(this);
  TOptNameIndex::ShapeLeave(*this);
  if (auto* shape = ShapeContainerOf(FParent))
    if (shape->FSP == this) shape->FSP = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherSpRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                         TCoreEscherDwgCache* newDwgCache,
                                                         TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                         TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& sp = static_cast<TEscherSpRecord&>(*copy);
  sp.Init();
  auto* cache = dynamic_cast<TEscherDwgCache*>(newDwgCache);
  // Shape ids never travel with a copy.
  if (cache && cache->Dg && sp.Data.size() >= 4) sp.SetShapeId(uint32_t(cache->Dg->IncMaxShapeId()));
  return copy;
}

// --- Child anchors ---

std::array<int64_t, 4> TEscherBaseChildAnchorRecord::Bounds64() const {
  std::array<int64_t, 4> out{};
  for (size_t i = 0; i < 4; ++i)
    if (Data.size() >= 4 * i + 4) out[i] = int32_t(byte_fields::GetCardinal(Data, int64_t(4 * i)));
  return out;
}

std::unique_ptr<TEscherSpgrRecord> TEscherSpgrRecord::CreateNew(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                                TEscherContainerRecord* parent, int32_t x, int32_t y,
                                                                int32_t height, int32_t width) {
  TBytes body(16);
  byte_fields::SetCardinal(body, 0, uint32_t(x));
  byte_fields::SetCardinal(body, 4, uint32_t(y));
  byte_fields::SetCardinal(body, 8, uint32_t(int64_t(x) + width));
  byte_fields::SetCardinal(body, 12, uint32_t(int64_t(y) + height));
  return std::make_unique<TEscherSpgrRecord>(TEscherRecordHeader(1, Msofbt::Spgr, 16), std::move(body), g, d,
                                             parent);
}

TEscherChildAnchorRecord::TEscherChildAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                                   TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherBaseChildAnchorRecord(header, g, d, parent) {
  if (auto* shape = ShapeContainerOf(FParent)) shape->FChildAnchor = this;
}

TEscherChildAnchorRecord::~TEscherChildAnchorRecord() {
  if (auto* shape = ShapeContainerOf(FParent))
    if (shape->FChildAnchor == this) shape->FChildAnchor = nullptr;
}

std::unique_ptr<TEscherRecord> TEscherChildAnchorRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                  TCoreEscherDwgCache* newDwgCache,
                                                                  TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                  TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  if (auto* shape = ShapeContainerOf(copy->Parent()))
    shape->FChildAnchor = static_cast<TEscherChildAnchorRecord*>(copy.get());
  return copy;
}

// --- Client data ---

TEscherClientDataRecord::TEscherClientDataRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                                 TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, g, d, parent) {
  Init();
}

TEscherClientDataRecord::TEscherClientDataRecord(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                 TEscherContainerRecord* parent, int32_t id)
    : TEscherDataRecord(TEscherRecordHeader(0, id, 0), TBytes{}, g, d, parent) {
  Init();
}

void TEscherClientDataRecord::Init() {
  if (auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache))
    if (cache->Obj) cache->Obj->Add(this);
}

TEscherClientDataRecord::~TEscherClientDataRecord() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && !cache->Destroying && cache->Obj) cache->Obj->Remove(this);
  if (cache && !cache->Destroying && cache->RadioButtons) cache->RadioButtons->Remove(this);
}

TTXO& TEscherClientDataRecord::TextObject() const {
  auto* txo = dynamic_cast<TTXO*>(ClientData.get());
  if (!txo) XlsMessages::ThrowException(TXlsErr::ErrInvalidDrawing);
  return *txo;
}

bool TEscherClientDataRecord::Get_LockText() const { return TextObject().Get_LockText(); }
void TEscherClientDataRecord::Set_LockText(bool value) { TextObject().Set_LockText(value); }
THZozAlignment TEscherClientDataRecord::Get_HAlign() const { return TextObject().GetHAlign(); }
TVZozAlignment TEscherClientDataRecord::Get_VAlign() const { return TextObject().GetVAlign(); }

void TEscherClientDataRecord::Set_HAlign(THZozAlignment value) {
  TTXO& txo = TextObject();
  int32_t code = 1;
  switch (value) {
    case THZozAlignment::center: code = 2; break;
    case THZozAlignment::right: code = 3; break;
    case THZozAlignment::justify: code = 4; break;
    case THZozAlignment::distributed: code = 7; break;
    default: break;
  }
  txo.OptionFlags = (txo.OptionFlags & ~0x0E) | (code << 1);
}

void TEscherClientDataRecord::Set_VAlign(TVZozAlignment value) {
  TTXO& txo = TextObject();
  int32_t code = 1;
  switch (value) {
    case TVZozAlignment::center: code = 2; break;
    case TVZozAlignment::bottom: code = 3; break;
    case TVZozAlignment::justify: code = 4; break;
    case TVZozAlignment::distributed: code = 7; break;
    default: break;
  }
  txo.OptionFlags = (txo.OptionFlags & ~0x70) | (code << 4);
}

TTextRotation TEscherClientDataRecord::Get_TextRotation() const {
  switch (TextObject().Rotation) {
    case 1: return TTextRotation::Vertical;
    case 2: return TTextRotation::Rotated90Degrees;
    case 3: return TTextRotation::RotatedMinus90Degrees;
    default: return TTextRotation::Normal;
  }
}

void TEscherClientDataRecord::Set_TextRotation(TTextRotation value) {
  TTXO& txo = TextObject();
  switch (value) {
    case TTextRotation::Normal: txo.Rotation = 0; break;
    case TTextRotation::Rotated90Degrees: txo.Rotation = 2; break;
    case TTextRotation::RotatedMinus90Degrees: txo.Rotation = 3; break;
    case TTextRotation::Vertical: txo.Rotation = 1; break;
    default: break;
  }
}

bool TEscherClientDataRecord::WaitingClientData(TClientType& clientType) const {
  clientType = IsTextBox() ? TClientType::TTXO : TClientType::ZUzObj;
  return Loaded() && !ClientData;
}

void TEscherClientDataRecord::AssignClientData(std::unique_ptr<TBaseClientData> clientData, bool copied) {
  ClientData = std::move(clientData);
  if (!ClientData) return;
  if (auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache)) {
    if (ClientData->GetId() > cache->MaxObjId) cache->MaxObjId = ClientData->GetId();
    if (cache->RadioButtons) cache->RadioButtons->Add(this, copied);
  }
}

bool TEscherClientDataRecord::HasExternRefs() const { return !ClientData || ClientData->HasExternRefs(); }

void TEscherClientDataRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                 TSheetInfo& sheetInfo, bool) {
  if (ClientData) ClientData->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TEscherClientDataRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                               TSheetInfo& sheetInfo) {
  if (ClientData) ClientData->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TEscherClientDataRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (ClientData) ClientData->ArrangeRenameTable(oldName, newName);
}

void TEscherClientDataRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (ClientData) ClientData->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

std::unique_ptr<TEscherRecord> TEscherClientDataRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                 TCoreEscherDwgCache* newDwgCache,
                                                                 TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                 TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& record = static_cast<TEscherClientDataRecord&>(*copy);
  record.Init();
  if (ClientData) {
    std::unique_ptr<TBaseClientData> data = TBaseClientData::Clone(ClientData.get(), sheetInfo);
    data->SetId(0);
    TBaseClientData* raw = data.get();
    record.AssignClientData(std::move(data), true);
    if (auto* cache = dynamic_cast<TEscherDwgCache*>(newDwgCache)) raw->ArrangeId(cache->MaxObjId);
  }
  record.ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  return copy;
}

namespace {
constexpr int32_t ListBoxObjectType = 18;
}  // namespace

TSaveData TEscherClientDataRecord::CalcAnchorIfNeeded(const TSaveData& saveData) const {
  TSaveData data = saveData;
  const TObjRecord* obj = ClientData ? ClientData->ObjRecord() : nullptr;
  if (!obj || !obj->cmo() || obj->ObjType() != ListBoxObjectType) return data;
  const TEscherSpContainerRecord* shape = ShapeContainerOf(FParent);
  const auto* anchor = shape ? dynamic_cast<const TEscherImageAnchorRecord*>(shape->ClientAnchor()) : nullptr;
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(saveData.SavingSheet);
  if (!anchor || anchor->ChartCoords || !sizes) return data;
  // The list box's height in the unit of row heights: its scroll page.
  const int64_t height = TEscherImageAnchorRecord::CalcAbsRow(*sizes, anchor->Row1, anchor->Row2, anchor->Dy2) -
                         TEscherImageAnchorRecord::CalcAbsRow(*sizes, anchor->Row1, anchor->Row1, anchor->Dy1);
  data.ObjectHeight = double(height) / 255.0;
  data.FixPage = true;
  return data;
}

void TEscherClientDataRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
  if (!ClientData) return;
  TSaveData data = CalcAnchorIfNeeded(saveData);
  const int64_t before = dataStream.Position();
  ClientData->SaveToStream(dataStream, data);
  breakList.AddToZeroPos(dataStream.Position() - before);
}

void TEscherClientDataRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const {
  TEscherDataRecord::SplitRecords(state, breakList);
  // An atom that was read without its OBJ or TXO (the drawing bytes went on
  // in its record) is written the same way: ending the record there would
  // make the reader wait for a client record that never comes.
  if (!ClientData) return;
  state.RealSize += ClientData->TotalSize();
  // The next drawing bytes start a new MSODRAWING record after the client
  // records.
  state.NextDwg = Xlr::MSODRAWING;
}

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader& header,
                                                           TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                           TEscherContainerRecord* parent)
    : TEscherContainerRecord(header, g, d, parent) {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (!cache) return;
  if (cache->Solver) XlsMessages::ThrowException(TXlsErr::ErrSolverDuplicated);
  cache->Solver = this;
}

TEscherSolverContainerRecord::~TEscherSolverContainerRecord() {
  FContainedRecords.Clear();
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Solver == this) cache->Solver = nullptr;
}

uint32_t TEscherSpRecord::ShapeId() const { return Data.size() >= 4 ? byte_fields::GetCardinal(Data, 0) : 0; }
uint32_t TEscherSpRecord::Flags() const { return Data.size() >= 8 ? byte_fields::GetCardinal(Data, 4) : 0; }
void TEscherSpRecord::SetShapeId(uint32_t value) { byte_fields::SetCardinal(Data, 0, value); }
void TEscherSpRecord::SetFlags(uint32_t value) { byte_fields::SetCardinal(Data, 4, value); }

void TEscherSolverContainerRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData,
                                                TBreakList& breakList) {
  Pre = ((FContainedRecords.Count() & 0xFFF) << 4) | 0xF;
  TEscherContainerRecord::SaveToStream(dataStream, saveData, breakList);
}

void TEscherSpRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  const int32_t type = ShapeType();
  if (type < 1000 || Data.size() < 8) {
    TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
    return;
  }
  const int32_t savedPre = Pre;
  const uint32_t savedFlags = Flags();
  int32_t written = static_cast<int32_t>(TShapeType::NotPrimitive);
  if (type == static_cast<int32_t>(TShapeType::RightArrow)) {
    written = static_cast<int32_t>(TShapeType::Arrow);
  } else if (type == static_cast<int32_t>(TShapeType::Trapezoid2007)) {
    written = static_cast<int32_t>(TShapeType::Trapezoid);
    SetFlags(savedFlags ^ TShapeFlags::FlipV);
  }
  Pre = (written << 4) | (savedPre & 0xF);
  try {
    TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
  } catch (...) {
    Pre = savedPre;
    SetFlags(savedFlags);
    throw;
  }
  Pre = savedPre;
  SetFlags(savedFlags);
}

std::unique_ptr<TEscherSplitMenuRecord> TEscherSplitMenuRecord::CreateDefault(TCoreEscherDwgGroupCache* g,
                                                                              TCoreEscherDwgCache* d,
                                                                              TEscherContainerRecord* parent) {
  TBytes body{0x0D, 0x00, 0x00, 0x08, 0x0C, 0x00, 0x00, 0x08, 0x17, 0x00, 0x00, 0x08, 0xF7, 0x00, 0x00, 0x10};
  return std::make_unique<TEscherSplitMenuRecord>(TEscherRecordHeader(4 << 4, Msofbt::SplitMenuColors, 16),
                                                  std::move(body), g, d, parent);
}

// --- Property values ---

std::u16string_view TEscherSubRecordValueTypeText(TEscherSubRecordValueType type) {
  switch (type) {
    case TEscherSubRecordValueType::Empty: return u"Empty";
    case TEscherSubRecordValueType::Number: return u"Number";
    case TEscherSubRecordValueType::BSE: return u"BSE";
    case TEscherSubRecordValueType::ComplexData: return u"ComplexData";
    case TEscherSubRecordValueType::EmptyBlip: return u"EmptyBlip";
  }
  return {};
}

TEscherSubRecordValue TEscherSubRecordValue::Clone() const {
  TEscherSubRecordValue copy(*this);
  if (FByteArray) copy.FByteArray = std::make_shared<TBytes>(*FByteArray);
  return copy;
}

void TEscherSubRecordValue::CheckValueType(TEscherSubRecordValueType type) const {
  if (FValueType != type)
    TZozMessages::ThrowException(TZozErr::ErrValueIsNotOfType,
                                 {UString(TEscherSubRecordValueTypeText(FValueType)),
                                  UString(TEscherSubRecordValueTypeText(type))});
}

int32_t TEscherSubRecordValue::AsNumber() const {
  CheckValueType(TEscherSubRecordValueType::Number);
  return FNumber;
}

TEscherBSERecord* TEscherSubRecordValue::AsBSE() const {
  CheckValueType(TEscherSubRecordValueType::BSE);
  return FBSE;
}

const std::shared_ptr<TBytes>& TEscherSubRecordValue::AsComplexDataArray() const {
  CheckValueType(TEscherSubRecordValueType::ComplexData);
  return FByteArray;
}

bool TEscherSubRecordValue::AsComplexDataSetBlip() const {
  CheckValueType(TEscherSubRecordValueType::ComplexData);
  return FNumber != 0;
}

// --- Object paths ---

namespace {

// A whole decimal number, else `otherwise`.
int32_t PathNumber(std::u16string_view text, int32_t otherwise) {
  if (text.empty() || text.size() > 9) return otherwise;
  int32_t n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return otherwise;
    n = n * 10 + (c - u'0');
  }
  return n;
}

[[noreturn]] void NotFound(const UString& path) { XlsMessages::ThrowException(TXlsErr::ErrObjectNotFound, {path}); }

}  // namespace

void TEscherNavigator::ReadAbsolutePath(const UString& path, int32_t& objectIndex, UString& rest) {
  const std::u16string_view text = std::u16string_view(path).substr(1);
  const size_t slash = text.find(u'\\');
  const std::u16string_view first = text.substr(0, slash);
  const int32_t number = PathNumber(first, -1);
  objectIndex = number < 0 ? -2 : number - 1;
  rest = slash == std::u16string_view::npos ? UString() : UString(text.substr(slash + 1));
}

TEscherContainerRecord* TEscherNavigator::Walk(TEscherContainerRecord* container, const UString& path) {
  std::u16string_view rest = path;
  while (container && !rest.empty()) {
    const size_t slash = rest.find(u'\\');
    const int32_t index = PathNumber(rest.substr(0, slash), -1);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    const TEscherRecordList& children = container->ContainedRecords();
    if (index < 0 || index >= children.Count()) return nullptr;
    container = dynamic_cast<TEscherContainerRecord*>(children.Item(index));
  }
  return container;
}

TEscherContainerRecord* TEscherNavigator::Navigate(int32_t objectIndex, const UString& objectPath,
                                                   const TObjectAt& objectAt, const TFindShape& findByName,
                                                   const TFindShape& findByShapeId) {
  UString path = objectPath;
  if (!path.empty() && (path[0] == u'@' || path[0] == u'|')) {
    const TFindShape& find = path[0] == u'@' ? findByName : findByShapeId;
    TEscherRecord* found = find ? find(UString(std::u16string_view(path).substr(1))) : nullptr;
    auto* shape = dynamic_cast<TEscherContainerRecord*>(found);
    if (!shape) NotFound(objectPath);
    return shape;
  }
  if (!path.empty() && path[0] == u'\\') ReadAbsolutePath(objectPath, objectIndex, path);
  TEscherRecord* top = objectIndex >= 0 && objectAt ? objectAt(objectIndex) : nullptr;
  auto* container = dynamic_cast<TEscherContainerRecord*>(top);
  if (!container) NotFound(objectPath);
  container = Walk(container, path);
  if (!container) NotFound(objectPath);
  return container;
}

}  // namespace dedodiv
