// The shape property record: its table read from and written to the record
// body, typed access, copies, and the pictures it reaches in the store.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

namespace {

constexpr int32_t EntryLen = 6;

// Properties whose data is an array with a 6-byte header of its own.
bool IsIMSOArray(int32_t id) {
  switch (id) {
    case 325: case 326: case 337: case 338: case 341: case 343: case 407: case 463: case 899: case 928:
    case 1284: case 1288: case 1359: case 1423: case 1487: case 1551: return true;
    default: return false;
  }
}

TEscherBStoreRecord* StoreOf(TCoreEscherDwgGroupCache* groupCache) {
  auto* group = dynamic_cast<TEscherDwgGroupCache*>(groupCache);
  return group ? group->BStore : nullptr;
}

[[noreturn]] void LoadingError() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

// The bytes an entry takes in the body.
int64_t EntrySize(const TEscherSubRecordValue& value) {
  if (value.IsComplexData()) {
    const auto& bytes = value.AsComplexDataArray();
    return EntryLen + (bytes ? int64_t(bytes->size()) : 0);
  }
  return EntryLen;
}

}  // namespace

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                   TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, g, d, parent) {
  Init();
}

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* g,
                                   TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, std::move(body), g, d, parent) {
  Init();
  AfterCreate();
}

void TEscherOPTRecord::Init() {
  if (auto* shape = ShapeContainerOf(FParent)) shape->FOpt = this;
}

TEscherOPTRecord::~TEscherOPTRecord() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (!cache || !cache->Destroying) {
    TOptNameIndex::Leave(*this);
    LeaveBlipCache();
    // Each picture entry gives its reference back; the list is taken first,
    // since a released entry may leave the store.
    std::vector<TEscherBSERecord*> held;
    for (const auto& [id, value] : FRecords)
      if (value.IsBSE()) held.push_back(value.AsBSE());
    FBlips.clear();
    FRecords.clear();
    for (TEscherBSERecord* entry : held) entry->Release();
  }
  if (auto* shape = ShapeContainerOf(FParent))
    if (shape->FOpt == this) shape->FOpt = nullptr;
}

void TEscherOPTRecord::EnterBlipCache() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Blip && !FBlips.empty()) cache->Blip->Add(this, HasImgBlip());
}

void TEscherOPTRecord::LeaveBlipCache() noexcept {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Blip) cache->Blip->Remove(this);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataGlobalGroup(TCoreEscherDwgGroupCache* g,
                                                                              TCoreEscherDwgCache* d,
                                                                              TEscherContainerRecord* parent) {
  // fFitTextToShape group 0x00080008, fill colour 0x08000009, line colour
  // 0x08000040.
  TBytes body;
  for (const auto& [id, value] : {std::pair<uint16_t, uint32_t>{191, 0x00080008u}, {385, 0x08000009u},
                                  {448, 0x08000040u}}) {
    body.push_back(uint8_t(id));
    body.push_back(uint8_t(id >> 8));
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(value >> (8 * i)));
  }
  return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader((3 << 4) | 3, Msofbt::OPT, 18), std::move(body), g,
                                            d, parent);
}

TEscherOPTRecord* TEscherOPTRecord::CreateEmpty(TEscherOPTRecord* record, TBytes data) {
  if (data.size() > 0x7FFFFFFFu) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  record->Data = std::move(data);
  record->TotalDataSize = int32_t(record->Data.size());
  record->LoadedDataSize = record->TotalDataSize;
  record->AfterCreate();
  return record;
}

// --- The table ---

const TEscherSubRecordValue* TEscherOPTRecord::FindEntry(int32_t id) const {
  const auto it = std::lower_bound(FRecords.begin(), FRecords.end(), id,
                                   [](const TEntry& e, int32_t key) { return e.first < key; });
  return it != FRecords.end() && it->first == id ? &it->second : nullptr;
}

void TEscherOPTRecord::SetEntry(int32_t id, TEscherSubRecordValue value) {
  if (value.IsBSE()) value.AsBSE()->AddRef();
  std::erase_if(FStoredLengths, [id](const auto& e) { return e.first == id; });
  auto it = std::lower_bound(FRecords.begin(), FRecords.end(), id,
                             [](const TEntry& e, int32_t key) { return e.first < key; });
  TEscherBSERecord* released = nullptr;
  if (it != FRecords.end() && it->first == id) {
    if (it->second.IsBSE()) released = it->second.AsBSE();
    it->second = std::move(value);
  } else {
    it = FRecords.insert(it, TEntry(id, std::move(value)));
  }
  const bool hadBlips = !FBlips.empty();
  const bool isBlip = it->second.IsBSE();
  const auto inBlips = std::find(FBlips.begin(), FBlips.end(), id);
  if (isBlip && inBlips == FBlips.end()) FBlips.push_back(id);
  if (!isBlip && inBlips != FBlips.end()) FBlips.erase(inBlips);
  if (hadBlips != !FBlips.empty() || (isBlip && id == 260)) {
    LeaveBlipCache();
    EnterBlipCache();
  }
  UpdateSizes();
  if (released) released->Release();
}

void TEscherOPTRecord::DropEntry(int32_t id) {
  const auto it = std::lower_bound(FRecords.begin(), FRecords.end(), id,
                                   [](const TEntry& e, int32_t key) { return e.first < key; });
  if (it == FRecords.end() || it->first != id) return;
  TEscherBSERecord* released = it->second.IsBSE() ? it->second.AsBSE() : nullptr;
  FRecords.erase(it);
  std::erase_if(FStoredLengths, [id](const auto& e) { return e.first == id; });
  const auto inBlips = std::find(FBlips.begin(), FBlips.end(), id);
  if (inBlips != FBlips.end()) {
    LeaveBlipCache();
    FBlips.erase(inBlips);
    EnterBlipCache();
  }
  UpdateSizes();
  if (released) released->Release();
}

void TEscherOPTRecord::UpdateSizes() {
  int64_t size = int64_t(FTail.size());
  for (const auto& entry : FRecords) size += EntrySize(entry.second);
  if (size > 0x7FFFFFFF || FRecords.size() > 0xFFF) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  Pre = int32_t((FRecords.size() << 4) | size_t(Pre & 0xF));
  TotalDataSize = int32_t(size);
  LoadedDataSize = TotalDataSize;
}

void TEscherOPTRecord::AfterCreate() {
  const TBytes& body = Data;
  const int64_t size = std::min<int64_t>(TotalDataSize, int64_t(body.size()));
  const int32_t count = Instance();
  int64_t pos = 0;
  int64_t complexPos = int64_t(EntryLen) * count;
  TEscherBStoreRecord* store = StoreOf(DwgGroupCache);
  std::vector<TEntry> records;
  records.reserve(size_t(count));
  std::vector<std::pair<int32_t, uint32_t>> storedLengths;
  auto put = [&records](int32_t id, TEscherSubRecordValue value) {
    // A repeated id keeps its last value.
    for (auto& entry : records)
      if (entry.first == id) {
        entry.second = std::move(value);
        return;
      }
    records.emplace_back(id, std::move(value));
  };
  for (int32_t i = 0; i < count; ++i) {
    if (pos + EntryLen > size) LoadingError();
    const uint16_t word = byte_fields::GetWord(body, pos);
    const uint32_t value = byte_fields::GetCardinal(body, pos + 2);
    pos += EntryLen;
    const int32_t id = word & 0x3FFF;
    // The picture of a picture shape is an entry of the store even where the
    // writer left the entry flag off (some programs do).
    const bool isBlip = (word & 0x4000) != 0 || (id == 260 && (word & 0x8000) == 0 && value != 0);
    if ((word & 0x8000) != 0) {
      int64_t len = value;
      if (IsIMSOArray(id) && len != 0) {
        if (complexPos + 6 > size) LoadingError();
        int64_t elemSize = int16_t(byte_fields::GetWord(body, complexPos + 4));
        if (elemSize < 0) elemSize = -elemSize / 4;
        len = int64_t(byte_fields::GetWord(body, complexPos)) * elemSize + 6;
      }
      // Data that would run past the body is no table of this record.
      if (complexPos + len > size) LoadingError();
      auto bytes = std::make_shared<TBytes>(body.begin() + complexPos, body.begin() + complexPos + len);
      complexPos += len;
      std::erase_if(storedLengths, [id](const auto& e) { return e.first == id; });
      if (int64_t(value) != len) storedLengths.emplace_back(id, value);
      put(id, TEscherSubRecordValue(isBlip, std::move(bytes)));
    } else if (isBlip) {
      LockByDefault = true;
      const int64_t k = int64_t(int32_t(value)) - 1;
      // A picture of a drawing whose workbook has no store shows nothing.
      if (k < 0 || !store)
        put(id, TEscherSubRecordValue::EmptyBlip());
      else
        put(id, TEscherSubRecordValue(store->Entry(int32_t(std::min<int64_t>(k, INT32_MAX)))));
    } else {
      put(id, TEscherSubRecordValue(int32_t(value)));
    }
    if ((word & 0x8000) == 0) std::erase_if(storedLengths, [id](const auto& e) { return e.first == id; });
  }
  std::sort(records.begin(), records.end(), [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
  LeaveBlipCache();
  FRecords = std::move(records);
  FStoredLengths = std::move(storedLengths);
  FTail.assign(body.begin() + std::min(complexPos, size), body.begin() + size);
  FBlips.clear();
  for (const auto& [id, v] : FRecords)
    if (v.IsBSE()) {
      FBlips.push_back(id);
      // The file's count holds this reference already.
      v.AsBSE()->AddHolder();
    }
  EnterBlipCache();
  TBytes().swap(Data);
  UpdateSizes();
  TOptNameIndex::NameKnown(*this);
}

namespace {

std::atomic<TEscherOPTRecord::TSheetSizesProvider>& SheetSizesProvider() {
  static std::atomic<TEscherOPTRecord::TSheetSizesProvider> provider{nullptr};
  return provider;
}

}  // namespace

void TEscherOPTRecord::SetSheetSizesProvider(TSheetSizesProvider provider) { SheetSizesProvider() = provider; }

TBytes TEscherOPTRecord::GetBiff8Data(IRowColSize* sizes) const {
  // An arrow measured the DrawingML way is written measured along the shape;
  // the table keeps its values, and ids it does not hold are not added.
  std::array<std::pair<int32_t, int32_t>, 2> arrow{{{-1, 0}, {-1, 0}}};
  if (ArrowAdjustsFromDrawingML()) arrow = GetArrowExtra(sizes);
  TBytes out(size_t(TotalDataSize), 0);
  int64_t pos = 0;
  int64_t complexPos = int64_t(EntryLen) * int64_t(FRecords.size());
  for (const auto& [id, value] : FRecords) {
    uint16_t word = uint16_t(id & 0x3FFF);
    uint32_t number = 0;
    switch (value.ValueType()) {
      case TEscherSubRecordValueType::ComplexData: {
        word |= 0x8000;
        if (value.AsComplexDataSetBlip()) word |= 0x4000;
        const auto& bytes = value.AsComplexDataArray();
        const int64_t len = bytes ? int64_t(bytes->size()) : 0;
        if (complexPos + len > int64_t(out.size())) XlsMessages::ThrowException(TXlsErr::ErrInternal);
        if (len > 0) std::copy(bytes->begin(), bytes->end(), out.begin() + complexPos);
        complexPos += len;
        number = uint32_t(len);
        for (const auto& [storedId, stored] : FStoredLengths)
          if (storedId == id) number = stored;
        break;
      }
      case TEscherSubRecordValueType::BSE:
        word |= 0x4000;
        number = uint32_t(value.AsBSE()->BStorePos);
        break;
      case TEscherSubRecordValueType::EmptyBlip: word |= 0x4000; break;
      case TEscherSubRecordValueType::Number:
        number = uint32_t(value.AsNumber());
        for (const auto& [arrowId, arrowValue] : arrow)
          if (arrowId == id) number = uint32_t(arrowValue);
        break;
      case TEscherSubRecordValueType::Empty: break;
    }
    if (pos + EntryLen > int64_t(out.size())) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    byte_fields::SetWord(out, pos, word);
    byte_fields::SetCardinal(out, pos + 2, number);
    pos += EntryLen;
  }
  if (pos != int64_t(EntryLen) * int64_t(FRecords.size()) ||
      complexPos + int64_t(FTail.size()) != int64_t(out.size()))
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
  std::copy(FTail.begin(), FTail.end(), out.begin() + complexPos);
  return out;
}

void TEscherOPTRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) {
  std::unique_ptr<IRowColSize> sizes;
  if (ArrowAdjustsFromDrawingML() && saveData.SavingSheet)
    if (const TSheetSizesProvider provide = SheetSizesProvider().load()) sizes = provide(*saveData.SavingSheet);
  Data = GetBiff8Data(sizes.get());
  struct TClear {
    TBytes& Data;
    ~TClear() { TBytes().swap(Data); }
  } clear{Data};
  TEscherDataRecord::SaveToStream(dataStream, saveData, breakList);
}

// --- Reading ---

int32_t TEscherOPTRecord::GetInt(int32_t id, int32_t def) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  return v && v->IsNumber() ? v->AsNumber() : def;
}

uint32_t TEscherOPTRecord::GetUInt(int32_t id, uint32_t def) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  return v && v->IsNumber() ? uint32_t(v->AsNumber()) : def;
}

double TEscherOPTRecord::Get1616(int32_t id, double def) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  return v && v->IsNumber() ? TShapeOptionList::Get1616(uint32_t(v->AsNumber())) : def;
}

bool TEscherOPTRecord::GetBool(int32_t id, uint32_t mask) const { return (GetUInt(id, 0) & mask) == mask; }

bool TEscherOPTRecord::GetBoolDef(int32_t id, uint32_t flag, std::optional<bool> def) const {
  const uint32_t v = GetUInt(id, 0);
  if ((v & (flag << 16)) != 0) return (v & flag) == flag;
  return def.value_or(false);
}

TEscherBSERecord* TEscherOPTRecord::GetBlip(int32_t id) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  if (!v) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return v->AsBSE();
}

TBytes TEscherOPTRecord::GetByteArrayProp(int32_t id) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  if (!v || !v->IsComplexData() || !v->AsComplexDataArray()) return {};
  return *v->AsComplexDataArray();
}

UString TEscherOPTRecord::GetString(int32_t id) const {
  const TBytes bytes = GetByteArrayProp(id);
  return bytes.empty() ? UString() : TShapeOptionList::DecodeString(id, bytes);
}

int64_t TEscherOPTRecord::PropLen(int32_t id) const {
  const TEscherSubRecordValue* v = FindEntry(id);
  return v ? EntrySize(*v) : 0;
}

// --- Changing ---

void TEscherOPTRecord::SetIntProperty(int32_t id, int32_t value, std::optional<int32_t> def) {
  if (id == 385) ShapeFill = nullptr;
  if (def && *def == value) {
    RemoveProperty(id);
    return;
  }
  SetEntry(id, TEscherSubRecordValue(value));
}

void TEscherOPTRecord::SetUIntProperty(int32_t id, uint32_t value, std::optional<uint32_t> def) {
  std::optional<int32_t> d;
  if (def) d = int32_t(*def);
  SetIntProperty(id, int32_t(value), d);
}

uint32_t TEscherOPTRecord::To1616(double value) { return uint32_t(TShapeOptionList::To1616(value)); }

void TEscherOPTRecord::SetInt1616Property(int32_t id, double value, std::optional<double> def) {
  std::optional<uint32_t> d;
  if (def) d = To1616(*def);
  SetUIntProperty(id, To1616(value), d);
}

void TEscherOPTRecord::SetBoolProperty(int32_t id, uint32_t bits, bool andExisting, bool orExisting) {
  uint32_t v = bits;
  if (andExisting) v &= GetUInt(id, 0);
  if (orExisting) v |= GetUInt(id, 0);
  SetUIntProperty(id, v, std::nullopt);
}

void TEscherOPTRecord::SetByteArrayProperty(int32_t id, const TBytes& bytes) {
  const TEscherSubRecordValue* old = FindEntry(id);
  const bool blipFlag = old && old->IsComplexData() ? old->AsComplexDataSetBlip() : true;
  RemoveProperty(id);
  if (!bytes.empty()) SetEntry(id, TEscherSubRecordValue(blipFlag, std::make_shared<TBytes>(bytes)));
}

void TEscherOPTRecord::SetStringProperty(int32_t id, const UString& text) {
  if (text.empty()) {
    RemoveProperty(id);
    return;
  }
  SetByteArrayProperty(id, TShapeOptionList::EncodeString(id, text));
}

void TEscherOPTRecord::RemoveProperty(int32_t id) { DropEntry(id); }

void TEscherOPTRecord::RemoveProperties(int32_t first, int32_t last) {
  for (int64_t i = int64_t(FRecords.size()) - 1; i >= 0; --i) {
    const int32_t id = FRecords[size_t(i)].first;
    if (id < first) break;
    if (id <= last) DropEntry(id);
  }
}

void TEscherOPTRecord::RemoveProperties() {
  while (!FRecords.empty()) DropEntry(FRecords.back().first);
}

// --- Public options ---

IShapeOptionList TEscherOPTRecord::ShapeOptions() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Blip) cache->Blip->FixOPTPositions();
  IShapeOptionList list = TShapeOptionList::TShapeOptionList_Create();
  list->SetGradientStopAlpha(&GradientBlendAlpha);
  for (const auto& [id, value] : FRecords) {
    switch (value.ValueType()) {
      case TEscherSubRecordValueType::BSE: list->Add(id, TShapeOptionValue::Create(true, PosInList)); break;
      case TEscherSubRecordValueType::EmptyBlip: list->Add(id, TShapeOptionValue::Create(0)); break;
      case TEscherSubRecordValueType::Number:
        list->Add(id, TShapeOptionValue::Create(id == 263 ? TransparentColor() : int64_t(uint32_t(value.AsNumber()))));
        break;
      case TEscherSubRecordValueType::ComplexData: {
        const auto& bytes = value.AsComplexDataArray();
        list->Add(id, TShapeOptionValue::Create(std::make_shared<const TBytes>(bytes ? *bytes : TBytes())));
        break;
      }
      case TEscherSubRecordValueType::Empty: break;
    }
    if (id == 898) list->SetDrawingHyperLink(HLinkClick);
  }
  return list;
}

// --- Simple properties ---

void TEscherOPTRecord::SetShapeName(const UString& name) {
  TOptNameIndex::Rename(*this, name);
}

int32_t TEscherOPTRecord::ShapeType() const {
  const TEscherSpContainerRecord* sp = GetSP();
  return sp && sp->SP() ? sp->SP()->ShapeType() : 4095;
}

void TEscherOPTRecord::SetShapeType(int32_t value) {
  TEscherSpContainerRecord* sp = GetSP();
  if (sp && sp->SP()) sp->SP()->SetShapeType(value);
}

void TEscherOPTRecord::SetVisible(bool value) {
  if (value)
    SetBoolProperty(959, 0xFFFFFFFD, true, false);
  else
    SetBoolProperty(959, 0x20002, false, true);
}

void TEscherOPTRecord::SetPreferRelativeSize(bool value) {
  if (value) {
    SetBoolProperty(831, 0x00100010, false, true);
  } else {
    SetBoolProperty(831, 0xFFEFFFEF, true, false);
    SetBoolProperty(831, 0x00100000, false, true);
  }
}

void TEscherOPTRecord::SetLockAspectRatio(bool value) {
  if (value) {
    SetBoolProperty(127, 0x00800080, false, true);
  } else {
    SetBoolProperty(127, 0xFF7FFF7F, true, false);
    SetBoolProperty(127, 0x00800000, false, true);
  }
}

void TEscherOPTRecord::SetGrayscale(bool value) {
  if (value)
    SetBoolProperty(319, 0x40004, false, true);
  else
    SetBoolProperty(319, 0xFFFBFFFB, true, false);
}

void TEscherOPTRecord::SetBiLevel(bool value) {
  if (value)
    SetBoolProperty(319, 0x20002, false, true);
  else
    SetBoolProperty(319, 0xFFFDFFFD, true, false);
}

UString TEscherOPTRecord::AltText() const {
  UString text = GetString(897);
  return text.empty() ? GetString(261) : text;
}

int64_t TEscherOPTRecord::TransparentColor() const {
  const uint32_t v = GetUInt(263, 0xFFFFFFFF);
  return v == 0xFFFFFFFF ? -1 : int64_t(v);
}

// --- Pictures ---

int32_t TEscherOPTRecord::AddImg(TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                                 const TBytes& data, TXlsImgType imgType, const TPictureSource& source) {
  TEscherBStoreRecord* store = StoreOf(dwgGroupCache);
  if (!store) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  int32_t index = store->FindLeftPicture(source);
  if (index < 0)
    index = store->AddEntry(source ? EscherGraphToBSE::Convert(source, imgType, dwgGroupCache, dwgCache)
                                   : EscherGraphToBSE::Convert(data, imgType, dwgGroupCache, dwgCache));
  store->Entry(index)->AddRef();
  return index;
}

void TEscherOPTRecord::SetPicture(int32_t id, int32_t storeIndex) {
  TEscherBStoreRecord* store = StoreOf(DwgGroupCache);
  if (!store) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  SetEntry(id, TEscherSubRecordValue(store->Entry(storeIndex)));
}

void TEscherOPTRecord::ReplaceImg(const TBytes& data, TXlsImgType imgType) {
  TEscherBStoreRecord* store = StoreOf(DwgGroupCache);
  if (!store) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const int32_t index = store->AddEntry(EscherGraphToBSE::Convert(data, imgType, DwgGroupCache, DwgCache));
  TEscherBSERecord* entry = store->Entry(index);
  // Held while the entries move over, so that it cannot leave the store.
  entry->AddRef();
  try {
    ChangeRef(entry);
  } catch (...) {
    entry->Release();
    throw;
  }
  entry->Release();
}

void TEscherOPTRecord::ChangeRef(TEscherBSERecord* entry) {
  if (FBlips.empty()) XlsMessages::ThrowException(TXlsErr::ErrChangingEscher);
  const std::vector<int32_t> ids = FBlips;
  for (int32_t id : ids) {
    const TEscherSubRecordValue* v = FindEntry(id);
    if (v && v->IsBSE() && v->AsBSE() != entry) SetEntry(id, TEscherSubRecordValue(entry));
  }
}

bool TEscherOPTRecord::HasImgBlip() const { return std::find(FBlips.begin(), FBlips.end(), 260) != FBlips.end(); }

TEscherBSERecord* TEscherOPTRecord::GetBlipImgNull(int32_t id) const {
  if (std::find(FBlips.begin(), FBlips.end(), id) == FBlips.end()) return nullptr;
  const TEscherSubRecordValue* v = FindEntry(id);
  return v && v->IsBSE() ? v->AsBSE() : nullptr;
}

int32_t TEscherOPTRecord::BStorePos(int32_t id) const {
  const TEscherBSERecord* entry = GetBlipImgNull(id);
  return entry ? entry->BStorePos : -1;
}

TXlsImgType TEscherOPTRecord::ImageType(int32_t id) const {
  const TEscherBSERecord* entry = GetBlipImgNull(id);
  if (!entry) return TXlsImgType::Unknown;
  // A picture waiting for its cells is written as the PNG drawn of them.
  return entry->HasImageLink() ? TXlsImgType::Png : entry->ImageType();
}

void TEscherOPTRecord::SetBSEImageLink(const TCellAddressRange& range) {
  if (TEscherBSERecord* entry = GetBlipImgNull(260)) entry->TmpImageLink = range;
}

TCellAddressRange TEscherOPTRecord::GetImageLink(TDrawingWorkbook* workbook) const {
  const ZUzObj* obj = GetObj();
  if (!obj || !obj->Get_IsCamera()) return TCellAddressRange::Null();
  return obj->GetObjectInputRange(workbook, Ft::PictFmla);
}

UString TEscherOPTRecord::GetImageLinkAsText(IFormulaPrintGlobals* globals) const {
  const ZUzObj* obj = GetObj();
  return obj && obj->Get_IsCamera() ? obj->GetFmlaLinkXlsx(globals) : UString();
}

// --- Cropping, row and kinds ---

TCropArea TEscherOPTRecord::CropArea() const {
  return TCropArea::Create(GetInt(256, 0), GetInt(257, 0), GetInt(258, 0), GetInt(259, 0));
}

void TEscherOPTRecord::SetCropArea(const TCropArea& area) {
  if (area.IsNull()) {
    RemoveProperties(256, 259);
    return;
  }
  SetIntProperty(256, area.CropFromTop, 0);
  SetIntProperty(257, area.CropFromBottom, 0);
  SetIntProperty(258, area.CropFromLeft, 0);
  SetIntProperty(259, area.CropFromRight, 0);
}

int32_t TEscherOPTRecord::Row() const {
  if (FixedRow) return *FixedRow;
  if (!Patriarch()) return 0;
  auto* root = dynamic_cast<TEscherSpContainerRecord*>(const_cast<TEscherOPTRecord*>(this)->FindRoot());
  return root && root->ClientAnchor() ? root->Row() : 0;
}

bool TEscherOPTRecord::Get_IsOleIcon() const { return GetObj() && GetObj()->Get_IsOleIcon(); }
bool TEscherOPTRecord::Get_IsOleDDE() const { return GetObj() && GetObj()->Get_IsOleDDE(); }
bool TEscherOPTRecord::Get_IsOleAutoload() const { return GetObj() && GetObj()->Get_IsOleAutoLoad(); }
bool TEscherOPTRecord::Get_IsActiveXWithData() const { return GetObj() && GetObj()->Get_IsActiveXWithData(); }
bool TEscherOPTRecord::Get_IsFormControl() const { return GetObj() && GetObj()->Get_IsFormControl(); }
bool TEscherOPTRecord::Get_IsOleObject() const { return GetObj() && GetObj()->Get_IsOleObject(); }
bool TEscherOPTRecord::Get_IsActiveXOrFormControl() const {
  return GetObj() && GetObj()->Get_IsActiveXOrFormControl();
}

// --- Transforms and extras ---

std::unique_ptr<TBlipTransformList> TEscherOPTRecord::GetBlipTransforms() const {
  return BlipExtra.Transforms ? BlipExtra.Transforms->Clone() : GetXlsTransforms();
}

std::unique_ptr<TBlipTransformList> TEscherOPTRecord::GetBgTransforms() const {
  return BgExtra.Transforms ? BgExtra.Transforms->Clone() : GetXlsTransforms();
}

void TEscherOPTRecord::SetBlipTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList* list) {
  BlipExtra.Transforms = list ? list->Clone() : nullptr;
  if (list) CopyTransforms(workbook, *list);
}

void TEscherOPTRecord::SetBgTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList* list) {
  BgExtra.Transforms = list ? list->Clone() : nullptr;
  if (list) CopyTransforms(workbook, *list);
}

void TEscherOPTRecord::CopyTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList& list) {
  for (const std::unique_ptr<TBlipTransform>& t : list.FList) {
    if (!t) continue;
    if (const auto* change = dynamic_cast<const TColorChangeBlipTransform*>(t.get())) {
      const TUIColor from = change->FColorFrom.ToColor(workbook);
      const TUIColor to = change->FColorTo.ToColor(workbook);
      if (from.IsEmpty() || to.IsEmpty() || from.Get_A() != 255 || to.Get_A() != 0) continue;
      if (from.Get_R() != to.Get_R() || from.Get_G() != to.Get_G() || from.Get_B() != to.Get_B()) continue;
      SetUIntProperty(263, uint32_t(from.Get_R()) | uint32_t(from.Get_G()) << 8 | uint32_t(from.Get_B()) << 16,
                      std::nullopt);
    } else if (const auto* alpha = dynamic_cast<const TAlphaModFixBlipTransform*>(t.get())) {
      SetInt1616Property(386, Get1616(386, 1) * alpha->FAlpha, 1.0);
    }
  }
}

void TEscherOPTRecord::SetBlipPhotoLayer(const TBlipPhotoLayer* layer) {
  BlipExtra.PhotoLayer = layer ? layer->Clone() : nullptr;
}

void TEscherOPTRecord::SetBgPhotoLayer(const TBlipPhotoLayer* layer) {
  BgExtra.PhotoLayer = layer ? layer->Clone() : nullptr;
}

void TEscherOPTRecord::GetImageFromStream(TStream* stream, TXlsImgType& imgType, int32_t id) const {
  if (const TEscherBSERecord* entry = GetBlipImgNull(id)) entry->SaveGraphicToStream(stream, imgType);
}

std::unique_ptr<TBlipTransformList> TEscherOPTRecord::GetXlsTransforms() const {
  std::vector<std::unique_ptr<TBlipTransform>> transforms;
  if (const TEscherSubRecordValue* v = FindEntry(263); v && v->IsNumber()) {
    const uint32_t c = uint32_t(v->AsNumber());
    const TDrawingColor from = TDrawingColor::FromRgb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    const TDrawingColor to = TDrawingColor::AddTransform(from, {TColorTransform::Create(TColorTransformType::Alpha, 0)});
    transforms.push_back(TColorChangeBlipTransform::Create(from, to, true));
  }
  const double opacity = Get1616(386, 1);
  if (opacity != 1) transforms.push_back(TAlphaModFixBlipTransform::Create(opacity));
  if (transforms.empty()) return nullptr;
  return TBlipTransformList::Create(std::move(transforms));
}

// --- Siblings ---

TEscherSpContainerRecord* TEscherOPTRecord::GetSP() const { return ShapeContainerOf(FParent); }

namespace {

TEscherClientDataRecord* ClientRecordOf(const TEscherContainerRecord* parent, bool textBox) {
  if (!parent) return nullptr;
  for (int32_t i = 0; i < parent->ContainedRecords().Count(); ++i) {
    auto* c = dynamic_cast<TEscherClientDataRecord*>(parent->ContainedRecords().Item(i));
    if (c && c->IsTextBox() == textBox) return c;
  }
  return nullptr;
}

}  // namespace

ZUzObj* TEscherOPTRecord::GetObj() const {
  const TEscherClientDataRecord* c = ClientRecordOf(FParent, false);
  return c ? dynamic_cast<ZUzObj*>(c->ClientData.get()) : nullptr;
}

TTXO* TEscherOPTRecord::GetTXO() const {
  const TEscherClientDataRecord* c = ClientRecordOf(FParent, true);
  return c ? dynamic_cast<TTXO*>(c->ClientData.get()) : nullptr;
}

TClientAnchor TEscherOPTRecord::GetAnchor(std::optional<std::array<int64_t, 4>>& bounds) const {
  const TEscherSpContainerRecord* sp = GetSP();
  if (!Patriarch() || !sp) return TClientAnchor();
  const auto* image = dynamic_cast<const TEscherImageAnchorRecord*>(sp->ClientAnchor());
  TClientAnchor anchor = image ? image->GetAnchor() : TClientAnchor();
  const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(sp->Parent());
  if (!group || group->ContainedRecords().Count() == 0) return anchor;
  const TEscherBaseChildAnchorRecord* child = sp->ChildAnchor();
  auto childAnchor = [&] {
    if (!child) return;
    const auto coords = bounds ? CalcChildCoords(*bounds, child->Bounds64()) : std::nullopt;
    anchor.ChildAnchor =
        coords ? TChildAnchor::Create((*coords)[0], (*coords)[1], (*coords)[2], (*coords)[3]) : TChildAnchor::Null();
  };
  childAnchor();
  if (group->ContainedRecords().Item(0) == sp) {
    // The group's own shape: its members are measured in its space.
    for (int32_t i = 0; i < sp->ContainedRecords().Count(); ++i)
      if (const auto* spgr = dynamic_cast<const TEscherSpgrRecord*>(sp->ContainedRecords().Item(i))) {
        bounds = spgr->Bounds64();
        break;
      }
  }
  return anchor;
}

void TEscherOPTRecord::SetAnchor(const TClientAnchor& anchor, const TAnchorSheetSizes* sheet) {
  if (!Patriarch()) return;
  auto* root = dynamic_cast<TEscherSpContainerRecord*>(FindRoot());
  if (!root) return;
  if (auto* image = dynamic_cast<TEscherImageAnchorRecord*>(root->ClientAnchor())) image->SetAnchor(anchor, sheet);
}

THeaderOrFooterAnchor TEscherOPTRecord::GetHeaderAnchor() const {
  if (!Patriarch()) return THeaderOrFooterAnchor::Null();
  // FindRoot only walks up the tree.
  const auto* root = dynamic_cast<const TEscherSpContainerRecord*>(const_cast<TEscherOPTRecord*>(this)->FindRoot());
  const auto* header = root ? dynamic_cast<const TEscherHeaderAnchorRecord*>(root->ClientAnchor()) : nullptr;
  return header ? header->GetHeaderAnchor() : THeaderOrFooterAnchor::Null();
}

TPartsAndRelationships* TEscherOPTRecord::GetRelatedParts() const {
  const ZUzObj* obj = GetObj();
  return obj ? obj->GetRelatedParts() : nullptr;
}

void TEscherOPTRecord::SetAnchor(const THeaderOrFooterAnchor& anchor) {
  if (!Patriarch()) return;
  auto* root = dynamic_cast<TEscherSpContainerRecord*>(FindRoot());
  if (!root) return;
  if (auto* header = dynamic_cast<TEscherHeaderAnchorRecord*>(root->ClientAnchor())) header->SetAnchor(anchor);
}

int32_t TEscherOPTRecord::ShapeId() const {
  const TEscherSpContainerRecord* sp = GetSP();
  return sp && sp->SP() ? int32_t(sp->SP()->ShapeId()) : -1;
}

bool TEscherOPTRecord::IsConnector() const {
  const TEscherSpContainerRecord* sp = GetSP();
  return sp && sp->SP() && (sp->SP()->Flags() & 0x100) != 0;
}

std::optional<std::array<double, 4>> TEscherOPTRecord::CalcChildCoords(const std::array<int64_t, 4>& bounds,
                                                                       const std::array<int64_t, 4>& child) {
  const double w = double(bounds[2] - bounds[0]);
  const double h = double(bounds[3] - bounds[1]);
  if (!(w > 0 && h > 0)) return std::nullopt;
  return std::array<double, 4>{(child[0] - bounds[0]) / w, (child[1] - bounds[1]) / h, (child[2] - bounds[0]) / w,
                               (child[3] - bounds[1]) / h};
}

// --- Copies ---

namespace {

bool IsColorProperty(int32_t id) {
  return id == 385 || id == 387 || id == 448 || id == 450 || id == 513 || id == 647;
}

}  // namespace

// A palette colour copied into another workbook whose palette shows that
// entry otherwise becomes the explicit colour it showed here.
TEscherSubRecordValue TEscherOPTRecord::ClonePropFor(const TSheetInfo& sheetInfo, int32_t id,
                                                      const TEscherSubRecordValue& value) {
  if (!value.IsNumber() || !IsColorProperty(id) || !sheetInfo.SourceGlobals || !sheetInfo.DestGlobals ||
      !sheetInfo.DiffWorkbook())
    return value.Clone();
  const uint32_t v = uint32_t(value.AsNumber());
  if ((v >> 24) >= 0xF0 || (v & 0x08000000) == 0) return value.Clone();
  const int32_t k = int32_t(v & 0xFFFF) - 8;
  const uint32_t source = sheetInfo.SourceGlobals->StyleLists().PaletteColor(k);
  if (source == sheetInfo.DestGlobals->StyleLists().PaletteColor(k)) return value.Clone();
  return TEscherSubRecordValue(int32_t(source | 0x01000000));
}

std::unique_ptr<TEscherRecord> TEscherOPTRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                          TCoreEscherDwgCache* newDwgCache,
                                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                          TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherDataRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& r = static_cast<TEscherOPTRecord&>(*copy);
  // The memberwise copy took the table over; the copy builds its own, so
  // that each picture entry holds its own reference.
  r.FRecords.clear();
  r.FBlips.clear();
  r.PosInList = 0;
  r.Init();
  const bool otherBook = newDwgGroupCache != DwgGroupCache;
  TEscherBStoreRecord* destStore = otherBook ? StoreOf(newDwgGroupCache) : nullptr;
  if (otherBook && !FBlips.empty() && !destStore) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  for (const auto& [id, value] : FRecords) {
    if (value.IsBSE() && otherBook) {
      std::unique_ptr<TEscherRecord> clone =
          TEscherRecord::Clone(value.AsBSE(), 0, 0, destStore->DwgCache, newDwgGroupCache, sheetInfo);
      std::unique_ptr<TEscherBSERecord> entry(static_cast<TEscherBSERecord*>(clone.release()));
      const int32_t index = destStore->AddEntry(std::move(entry));
      destStore->FixBSEPositions();
      r.SetEntry(id, TEscherSubRecordValue(destStore->Entry(index)));
    } else if (value.IsBSE()) {
      r.SetEntry(id, value);
    } else {
      r.SetEntry(id, ClonePropFor(sheetInfo, id, value));
    }
  }
  r.FStoredLengths = FStoredLengths;
  r.ShapeFill = ShapeFill ? ShapeFill->Clone() : nullptr;
  r.ShapeLine = ShapeLine ? ShapeLine->Clone() : nullptr;
  r.EffectProps = EffectProps ? EffectProps->Clone() : nullptr;
  r.ShapeEffects = ShapeEffects ? ShapeEffects->Clone() : nullptr;
  r.UpdateSizes();
  TOptNameIndex::NameKnown(r);
  TOptNameIndex::ShapeKnown(r);
  return copy;
}

}  // namespace dedodiv
