#include "spreadsheet/objects/shape_records.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/shape_type.h"
#include "spreadsheet/objects/drawing_group.h"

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
