#include "spreadsheet/objects/obj_record.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidObj() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

int32_t Word(std::span<const uint8_t> data, int64_t pos) {
  if (pos < 0 || pos + 2 > int64_t(data.size())) InvalidObj();
  return data[size_t(pos)] | (data[size_t(pos) + 1] << 8);
}

TBytes Slice(std::span<const uint8_t> data, int64_t from, int64_t count) {
  if (from < 0 || count < 0 || from + count > int64_t(data.size())) InvalidObj();
  return TBytes(data.begin() + from, data.begin() + from + count);
}

int32_t GetWordOf(const TBytes& b, int32_t offset) {
  if (offset < 0 || size_t(offset) + 2 > b.size()) return 0;
  return b[size_t(offset)] | (b[size_t(offset) + 1] << 8);
}

void SetWordOf(TBytes& b, int32_t offset, int32_t value) {
  if (offset < 0 || size_t(offset) + 2 > b.size()) return;
  b[size_t(offset)] = uint8_t(value);
  b[size_t(offset) + 1] = uint8_t(value >> 8);
}

const TNameRecordList* NamesOf(const TSaveData& saveData) {
  return saveData.Globals ? RecordWorkbook().NamesOf(*saveData.Globals) : nullptr;
}

TXlsCellRange EmptyRange() {
  TXlsCellRange r = TXlsCellRange::Create(0, 0, -1, -1);
  return r;
}

std::unique_ptr<TObjFormula> CloneFormula(const std::unique_ptr<TObjFormula>& f, TSheetInfo* sheetInfo) {
  return f ? f->Clone(sheetInfo) : nullptr;
}

}  // namespace

// --- Object formula ---

TObjFormula::TObjFormula(std::unique_ptr<TParsedTokenList> tokens, TBytes embedInfo)
    : EmbedInfo(std::move(embedInfo)), FTokens(tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>()) {}

TObjFormula::~TObjFormula() = default;

std::unique_ptr<TObjFormula> TObjFormula::Read(std::span<const uint8_t> data, int32_t& position,
                                               const TNameRecordList* names, TFunctionCache* functionCache) {
  const int32_t size = Word(data, position);
  position += 2;
  if (size == 0) return std::make_unique<TObjFormula>(nullptr);
  // The whole block, then the token count inside it, are checked first.
  if (int64_t(position) + size > int64_t(data.size()) || size < 6) InvalidObj();
  const int32_t cce = Word(data, position) & 0x7FFF;
  if (cce + 6 > size) InvalidObj();
  position += 6;
  std::unique_ptr<TParsedTokenList> tokens =
      TTokenManipulator::CreateObjFmlaFromBiff8(names, 0, 0, data, position, cce, false, functionCache);
  position += cce;
  TBytes embed;
  if (size > cce + 6) {
    embed = Slice(data, position, size - cce - 6);
    position += size - cce - 6;
  }
  return std::make_unique<TObjFormula>(std::move(tokens), std::move(embed));
}

void TObjFormula::SetTokens(std::unique_ptr<TParsedTokenList> tokens) {
  FTokens = tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>();
}

std::unique_ptr<TParsedTokenList> TObjFormula::ReleaseTokens() {
  std::unique_ptr<TParsedTokenList> gone = std::move(FTokens);
  FTokens = std::make_unique<TParsedTokenList>();
  return gone;
}

bool TObjFormula::IsTable() const {
  if (FTokens->Count() != 1) return false;
  const TBaseParsedToken* t = FTokens->GetToken(0);
  return dynamic_cast<const TTableObjToken*>(t) || dynamic_cast<const TTableToken*>(t);
}

TCellAddressRange TObjFormula::Range(TDrawingWorkbook* workbook) const {
  if (FTokens->Count() == 0) return TCellAddressRange::Null();
  const TBaseParsedToken* last = FTokens->GetToken(FTokens->Count() - 1);
  UString sheetName;
  auto sheetOf = [&](int32_t externSheet) -> bool {
    if (!workbook) return false;
    UString book;
    int32_t sheet1 = 0, sheet2 = 0;
    try {
      if (TBaseParsedToken::ParseExternSheet(workbook, externSheet, book, sheet1, sheet2) !=
          NoErrorValue)
        return false;
      if (!book.empty() || sheet1 < 1 || sheet1 > workbook->Get_SheetCount()) return false;
      sheetName = workbook->GetSheetName(sheet1);
    } catch (const EDedoDivException&) {
      return false;
    }
    return true;
  };
  if (const auto* r = dynamic_cast<const TRefToken*>(last)) {
    if (const auto* r3 = dynamic_cast<const TRef3dToken*>(r))
      if (!sheetOf(r3->ExternSheet())) return TCellAddressRange::Null();
    const TCellAddress a = TCellAddress::Create(sheetName, r->Row + 1, r->Col + 1, r->RowAbs, r->ColAbs);
    return TCellAddressRange::Create(a, a);
  }
  if (const auto* r = dynamic_cast<const TAreaToken*>(last)) {
    if (const auto* r3 = dynamic_cast<const TArea3dToken*>(r))
      if (!sheetOf(r3->ExternSheet())) return TCellAddressRange::Null();
    return TCellAddressRange::Create(TCellAddress::Create(sheetName, r->Row1 + 1, r->Col1 + 1, r->RowAbs1, r->ColAbs1),
                                     TCellAddress::Create(sheetName, r->Row2 + 1, r->Col2 + 1, r->RowAbs2, r->ColAbs2));
  }
  if (const auto* name = dynamic_cast<const TNameToken*>(last)) {
    // A name stands for the range it names on a sheet of this workbook,
    // read as relative cells; a name of a constant or a formula has none.
    if (!workbook) return TCellAddressRange::Null();
    UString text;
    bool isAddin = false, error = false;
    const TParsedTokenList* data = nullptr;
    try {
      data = workbook->GetNamedRangeData(name->NameIndex, text, isAddin, error);
    } catch (const EDedoDivException&) {
      return TCellAddressRange::Null();
    }
    if (!data || error || isAddin || data->Count() == 0) return TCellAddressRange::Null();
    const TBaseParsedToken* target = data->GetToken(data->Count() - 1);
    if (const auto* r3 = dynamic_cast<const TRef3dToken*>(target)) {
      if (!sheetOf(r3->ExternSheet())) return TCellAddressRange::Null();
      const TCellAddress a = TCellAddress::Create(sheetName, r3->Row + 1, r3->Col + 1, false, false);
      return TCellAddressRange::Create(a, a);
    }
    if (const auto* a3 = dynamic_cast<const TArea3dToken*>(target)) {
      if (!sheetOf(a3->ExternSheet())) return TCellAddressRange::Null();
      return TCellAddressRange::Create(TCellAddress::Create(sheetName, a3->Row1 + 1, a3->Col1 + 1, false, false),
                                       TCellAddress::Create(sheetName, a3->Row2 + 1, a3->Col2 + 1, false, false));
    }
  }
  return TCellAddressRange::Null();
}

TCellAddress TObjFormula::Address(TDrawingWorkbook* workbook) const {
  const TCellAddressRange range = Range(workbook);
  return range.IsNull() ? TCellAddress::Empty() : range.TopLeft();
}

TBytes TObjFormula::TokenData(const TNameRecordList* names) const {
  if (FTokens->Count() == 0) return {};
  int32_t formulaLength = 0;
  return TTokenManipulator::GetTokenData(names, *FTokens, TFormulaType::Normal, formulaLength);
}

namespace {
// The bytes after the size word: the token count, the unused bytes and the
// tokens whenever anything follows (EmbedInfo without tokens too, so that
// the size word always counts what is written), then EmbedInfo.
int32_t FormulaSize(size_t tokenBytes, size_t embed) {
  return (tokenBytes == 0 && embed == 0) ? 0 : int32_t(tokenBytes) + 6 + int32_t(embed);
}
}  // namespace

int32_t TObjFormula::TotalSize() const {
  const TBytes tokens = TokenData(nullptr);
  int32_t size = FormulaSize(tokens.size(), EmbedInfo.size());
  if (size & 1) ++size;
  return 2 + size;
}

void TObjFormula::SaveToStream(IDataStream& dataStream, const TNameRecordList* names) const {
  const TBytes tokens = TokenData(names);
  const int32_t size = FormulaSize(tokens.size(), EmbedInfo.size());
  const int32_t pad = size & 1;
  if (size + pad > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  dataStream.Write16(uint16_t(size + pad));
  if (size == 0) return;
  dataStream.Write16(uint16_t(tokens.size()));
  dataStream.Write32(0);
  if (!tokens.empty()) dataStream.Write(tokens.data(), tokens.size());
  if (!EmbedInfo.empty()) dataStream.Write(EmbedInfo.data(), EmbedInfo.size());
  if (pad) dataStream.WriteByte(0);
}

std::unique_ptr<TObjFormula> TObjFormula::Clone(TSheetInfo* sheetInfo) const {
  return std::make_unique<TObjFormula>(TTokenManipulator::CloneForDestination(*FTokens, sheetInfo), EmbedInfo);
}

void TObjFormula::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeInsertAndCopyRange(*FTokens, EmptyRange(), -1, -1, 0, 0, rowOffset, colOffset, sheetInfo,
                                               true, nullptr);
}

void TObjFormula::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                     TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeInsertAndCopyRange(*FTokens, range, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                               nullptr);
}

void TObjFormula::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                   TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeMoveRange(*FTokens, range, -1, -1, newRow, newCol, sheetInfo, nullptr);
}

void TObjFormula::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  FTokens->ArrangeRenameTable(oldName, newName);
}

void TObjFormula::ArrangeCopySheet(TSheetInfo& sheetInfo) { TTokenManipulator::ArrangeInsertSheets(*FTokens, sheetInfo); }

void TObjFormula::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  TTokenManipulator::UpdateDeletedRanges(*FTokens, deletedRanges, deletedRanges.Names());
}

bool TObjFormula::HasExternRefs() const { return TTokenManipulator::HasExternRefs(*FTokens, false); }

// --- Byte-held subrecords ---

void TxObjSubrecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  FixValues(saveData.ObjectHeight, saveData.FixPage);
  if (!Data.empty()) dataStream.Write(Data.data(), Data.size());
}

int32_t TxObjSubrecord::GetWord(int32_t offset) const { return GetWordOf(Data, offset); }
void TxObjSubrecord::SetWord(int32_t offset, int32_t value) { SetWordOf(Data, offset, value); }
void TxObjSubrecord::SetBoolWord(int32_t offset, int32_t mask, bool value) {
  const int32_t w = GetWord(offset);
  SetWord(offset, value ? (w | mask) : (w & ~mask));
}

void TxObjSubrecord::FixValues(double objectHeight, bool fixPage) {
  if (SubrecordType() != Ft::Sbs || Data.size() < 16) return;
  int32_t min = GetWord(10);
  if (min > 32767) {
    min = 0;
    SetWord(10, 0);
  }
  int32_t max = GetWord(12);
  if (max < min) max = min;
  if (max > 32767) max = 32767;
  SetWord(12, max);
  int32_t value = GetWord(8);
  if (value < min) value = min;
  if (value > max) value = max;
  SetWord(8, value);
  if (fixPage && objectHeight > 0 && Data.size() >= 18) {
    const double page = ZozMath::Floor(objectHeight / 193.0, true);
    SetWord(16, page > 0xFFFF ? 0xFFFF : int32_t(page));
  }
}

// --- Formula subrecords ---

TFmlaObjSubrecord::TFmlaObjSubrecord(int32_t kind, std::unique_ptr<TObjFormula> formula, TBytes before,
                                     TBytes after)
    : FType(kind), OFmla(formula ? std::move(formula) : std::make_unique<TObjFormula>(nullptr)),
      Before(std::move(before)), After(std::move(after)) {}

TFmlaObjSubrecord::~TFmlaObjSubrecord() = default;

int32_t TFmlaObjSubrecord::TotalSize() const {
  return int32_t(Before.size() + After.size()) + 2 + OFmla->TotalSize();
}

void TFmlaObjSubrecord::CalcBefOffs(int32_t offset) {
  if (FType == Ft::LbsData && Before.size() >= 2) SetWordOf(Before, 0, (8220 - offset) & 0xFFFF);
}

void TFmlaObjSubrecord::SaveFormulaPart(IDataStream& dataStream, TSaveData& saveData) {
  dataStream.Write16(uint16_t(FType));
  if (!Before.empty()) dataStream.Write(Before.data(), Before.size());
  OFmla->SaveToStream(dataStream, NamesOf(saveData));
  if (!After.empty()) dataStream.Write(After.data(), After.size());
}

void TFmlaObjSubrecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) {
  CalcBefOffs(offset);
  SaveFormulaPart(dataStream, saveData);
}

std::unique_ptr<TObjSubrecord> TFmlaObjSubrecord::Clone(TSheetInfo* sheetInfo) const {
  return std::make_unique<TFmlaObjSubrecord>(FType, OFmla->Clone(sheetInfo), Before, After);
}

bool TFmlaObjSubrecord::HasExternRefs() const { return OFmla->HasExternRefs(); }
void TFmlaObjSubrecord::ArrangeCopyRange(int32_t r, int32_t c, TSheetInfo& si) { OFmla->ArrangeCopyRange(r, c, si); }
void TFmlaObjSubrecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                           TSheetInfo& sheetInfo) {
  OFmla->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}
void TFmlaObjSubrecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                         TSheetInfo& sheetInfo) {
  OFmla->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}
void TFmlaObjSubrecord::ArrangeRenameTable(const UString& o, const UString& n) { OFmla->ArrangeRenameTable(o, n); }
void TFmlaObjSubrecord::ArrangeCopySheet(TSheetInfo& sheetInfo) { OFmla->ArrangeCopySheet(sheetInfo); }
void TFmlaObjSubrecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  OFmla->UpdateDeletedRanges(deletedRanges);
}
void TPicFmlaObjSubrecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->UpdateDeletedRanges(deletedRanges);
}

TParsedTokenList* TFmlaObjSubrecord::Tokens() const { return OFmla->Tokens(); }
void TFmlaObjSubrecord::SetFormula(std::unique_ptr<TParsedTokenList> tokens) { OFmla->SetTokens(std::move(tokens)); }
void TFmlaObjSubrecord::RemoveTokens() {
  // What followed the tokens (the file's pad byte) goes with them.
  OFmla->SetTokens(nullptr);
  OFmla->EmbedInfo.clear();
}
int32_t TFmlaObjSubrecord::GetAfterWord(int32_t offset) const { return GetWordOf(After, offset); }
void TFmlaObjSubrecord::SetAfterWord(int32_t offset, int32_t value) { SetWordOf(After, offset, value); }
void TFmlaObjSubrecord::SetAfterBoolWord(int32_t offset, int32_t mask, bool value) {
  const int32_t w = GetAfterWord(offset);
  SetAfterWord(offset, value ? (w | mask) : (w & ~mask));
}

TCellAddress TFmlaObjSubrecord::Address(TDrawingWorkbook* workbook) const { return OFmla->Address(workbook); }
TCellAddressRange TFmlaObjSubrecord::Range(TDrawingWorkbook* workbook) const { return OFmla->Range(workbook); }

TCellAddress TPicFmlaObjSubrecord::Address(TDrawingWorkbook* workbook) const {
  return FmlaAddress ? FmlaAddress->Address(workbook) : TCellAddress::Empty();
}

TCellAddressRange TPicFmlaObjSubrecord::Range(TDrawingWorkbook* workbook) const {
  if (IsCamera()) return OFmla->Range(workbook);
  return FmlaRange ? FmlaRange->Range(workbook) : TCellAddressRange::Null();
}

bool TFmlaObjSubrecord::IsAutoFilter() const {
  return FType == Ft::LbsData && After.size() > 5 && (After[4] & 0x01) && After[5] == 3;
}

bool TFmlaObjSubrecord::IsSpecialDropdown() const {
  return FType == Ft::LbsData && After.size() > 5 && (After[4] & 0x01) && After[5] != 0;
}

TLbsDataSubrecord::TLbsDataSubrecord(std::unique_ptr<TObjFormula> formula, TBytes before, TBytes after,
                                     std::vector<bool> multiSel)
    : TFmlaObjSubrecord(Ft::LbsData, std::move(formula), std::move(before), std::move(after)),
      MultiSel(std::move(multiSel)) {}

std::unique_ptr<TObjSubrecord> TLbsDataSubrecord::Clone(TSheetInfo* sheetInfo) const {
  return std::make_unique<TLbsDataSubrecord>(OFmla->Clone(sheetInfo), Before, After, MultiSel);
}

// --- Picture formula ---

TPicFmlaObjSubrecord::TPicFmlaObjSubrecord(std::unique_ptr<TObjFormula> formula,
                                           std::unique_ptr<TObjFormula> fmlaAddress,
                                           std::unique_ptr<TObjFormula> fmlaRange, TBytes before, TBytes after)
    : TFmlaObjSubrecord(Ft::PictFmla, std::move(formula), std::move(before), std::move(after)),
      FmlaAddress(std::move(fmlaAddress)), FmlaRange(std::move(fmlaRange)) {}

TPicFmlaObjSubrecord::~TPicFmlaObjSubrecord() = default;

std::unique_ptr<TPicFmlaObjSubrecord> TPicFmlaObjSubrecord::CreateCamera(std::unique_ptr<TObjFormula> formula) {
  TBytes before(2);
  SetWordOf(before, 0, formula ? formula->TotalSize() : 0);
  return std::make_unique<TPicFmlaObjSubrecord>(std::move(formula), nullptr, nullptr, std::move(before), TBytes{});
}

std::unique_ptr<TPicFmlaObjSubrecord> TPicFmlaObjSubrecord::CreateBlank(const UString& progId,
                                                                      std::unique_ptr<TObjFormula> fmlaAddress,
                                                                      std::unique_ptr<TObjFormula> fmlaRange) {
  TBytes embed;
  if (!progId.empty()) {
    const bool compressed = std::all_of(progId.begin(), progId.end(), [](char16_t c) { return c <= 0xFF; });
    const size_t s = progId.size() * (compressed ? 1 : 2) + 2;
    if (s > 255) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    embed.assign((s + 3 + 1) & ~size_t(1), 0);
    embed[0] = 3;
    embed[1] = uint8_t(s);
    embed[3] = compressed ? 0 : 1;
    size_t at = 4;
    for (char16_t c : progId) {
      embed[at++] = uint8_t(c);
      if (!compressed) embed[at++] = uint8_t(c >> 8);
    }
  }
  std::vector<TBaseParsedToken*> tokens{new TTableObjToken(0, 0)};
  auto formula = std::make_unique<TObjFormula>(std::make_unique<TParsedTokenList>(std::move(tokens)), std::move(embed));
  TBytes before(2);
  SetWordOf(before, 0, formula->TotalSize() + 12);
  return std::make_unique<TPicFmlaObjSubrecord>(std::move(formula), std::move(fmlaAddress), std::move(fmlaRange),
                                                std::move(before), TBytes(12, 0));
}

int32_t TPicFmlaObjSubrecord::TotalSize() const {
  return TFmlaObjSubrecord::TotalSize() + (FmlaAddress ? FmlaAddress->TotalSize() : 0) +
         (FmlaRange ? FmlaRange->TotalSize() : 0);
}

void TPicFmlaObjSubrecord::CalcBefOffs(int32_t) {
  const int32_t size = OFmla->TotalSize() + int32_t(After.size()) + (FmlaAddress ? FmlaAddress->TotalSize() : 0) +
                       (FmlaRange ? FmlaRange->TotalSize() : 0);
  if (Before.size() < 2) Before.resize(2);
  SetWordOf(Before, 0, size & 0xFFFF);
}

void TPicFmlaObjSubrecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) {
  CalcBefOffs(offset);
  SaveFormulaPart(dataStream, saveData);
  if (FmlaAddress) FmlaAddress->SaveToStream(dataStream, NamesOf(saveData));
  if (FmlaRange) FmlaRange->SaveToStream(dataStream, NamesOf(saveData));
}

std::unique_ptr<TObjSubrecord> TPicFmlaObjSubrecord::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TPicFmlaObjSubrecord>(OFmla->Clone(sheetInfo), CloneFormula(FmlaAddress, sheetInfo),
                                                     CloneFormula(FmlaRange, sheetInfo), Before, After);
  copy->FRelatedParts = CloneRelatedParts();
  return copy;
}

void TPicFmlaObjSubrecord::SetRelatedParts(std::unique_ptr<TPartsAndRelationships> parts) {
  FRelatedParts = std::move(parts);
}

std::unique_ptr<TPartsAndRelationships> TPicFmlaObjSubrecord::CloneRelatedParts() const {
  return FRelatedParts ? FRelatedParts->Clone() : nullptr;
}

bool TPicFmlaObjSubrecord::HasExternRefs() const {
  return OFmla->HasExternRefs() || (FmlaAddress && FmlaAddress->HasExternRefs()) ||
         (FmlaRange && FmlaRange->HasExternRefs());
}

void TPicFmlaObjSubrecord::ArrangeCopyRange(int32_t r, int32_t c, TSheetInfo& si) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->ArrangeCopyRange(r, c, si);
}
void TPicFmlaObjSubrecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                              TSheetInfo& sheetInfo) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}
void TPicFmlaObjSubrecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                            TSheetInfo& sheetInfo) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}
void TPicFmlaObjSubrecord::ArrangeRenameTable(const UString& o, const UString& n) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->ArrangeRenameTable(o, n);
}
void TPicFmlaObjSubrecord::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (TObjFormula* f : {OFmla.get(), FmlaAddress.get(), FmlaRange.get()})
    if (f) f->ArrangeCopySheet(sheetInfo);
}

TParsedTokenList* TPicFmlaObjSubrecord::AddressTokens() const { return FmlaAddress ? FmlaAddress->Tokens() : nullptr; }
TParsedTokenList* TPicFmlaObjSubrecord::RangeTokens() const { return FmlaRange ? FmlaRange->Tokens() : nullptr; }
void TPicFmlaObjSubrecord::SetAddressFormula(std::unique_ptr<TParsedTokenList> tokens) {
  if (FmlaAddress) FmlaAddress->SetTokens(std::move(tokens));
}
void TPicFmlaObjSubrecord::SetRangeFormula(std::unique_ptr<TParsedTokenList> tokens) {
  if (FmlaRange) FmlaRange->SetTokens(std::move(tokens));
}
void TPicFmlaObjSubrecord::RemoveLinks(bool isRange) {
  if (isRange)
    SetRangeFormula(nullptr);
  else
    SetAddressFormula(nullptr);
}

bool TPicFmlaObjSubrecord::IsCamera() const {
  const TParsedTokenList* t = OFmla ? OFmla->Tokens() : nullptr;
  if (!t || t->Count() != 1) return false;
  const TBaseParsedToken* token = t->GetToken(0);
  return dynamic_cast<const TBaseRefToken*>(token) || dynamic_cast<const TNameToken*>(token);
}

// --- Record ---

TObjRecord::~TObjRecord() = default;

int32_t TObjRecord::ObjPos(int32_t kind) {
  switch (kind) {
    case Ft::Cmo: return 0;
    case Ft::Gmo: return 1;
    case Ft::Cf: return 2;
    case Ft::PioGrbit: return 3;
    case Ft::Cbls: return 4;
    case Ft::Rbo: return 5;
    case Ft::Sbs: return 6;
    case Ft::Nts: return 7;
    case Ft::Macro: return 8;
    case Ft::PictFmla: return 9;
    case Ft::CblsFmla: return 10;
    case Ft::SbsFmla: return 11;
    case Ft::CblsData: return 12;
    case Ft::RboData: return 14;
    case Ft::EdoData: return 15;
    case Ft::LbsData: return 16;
    case Ft::GboData: return 17;
    default: return -1;
  }
}

namespace {
// A goes after B in the canonical order.
bool ObjIdGoesAfter(int32_t a, int32_t b) {
  if (a == Ft::Endft) return true;
  if (b == Ft::Endft) return false;
  const int32_t ra = TObjRecord::ObjPos(a), rb = TObjRecord::ObjPos(b);
  if (ra < 0) return false;
  if (rb < 0) return true;
  return ra > rb;
}
}  // namespace

void TObjRecord::Add(std::unique_ptr<TObjSubrecord> subrecord) {
  const int32_t kind = subrecord->SubrecordType();
  if (IndexOf(kind) >= 0) InvalidObj();
  size_t at = 0;
  while (at < SubRecords.size() && ObjIdGoesAfter(kind, SubRecords[at]->SubrecordType())) ++at;
  SubRecords.insert(SubRecords.begin() + at, std::move(subrecord));
}

int32_t TObjRecord::IndexOf(int32_t kind) const {
  for (size_t i = 0; i < SubRecords.size(); ++i)
    if (SubRecords[i]->SubrecordType() == kind) return int32_t(i);
  return -1;
}

TObjSubrecord* TObjRecord::rec(int32_t kind) const {
  const int32_t i = IndexOf(kind);
  return i < 0 ? nullptr : SubRecords[size_t(i)].get();
}
TxObjSubrecord* TObjRecord::recx(int32_t kind) const { return dynamic_cast<TxObjSubrecord*>(rec(kind)); }
TFmlaObjSubrecord* TObjRecord::recf(int32_t kind) const { return dynamic_cast<TFmlaObjSubrecord*>(rec(kind)); }
TPicFmlaObjSubrecord* TObjRecord::recpf() const { return dynamic_cast<TPicFmlaObjSubrecord*>(rec(Ft::PictFmla)); }

namespace {

// The one or two object formulas that end the bytes from position to the
// end of data, at least one of them with tokens, behind zero bytes of the
// picture data (an object made here pads its picture data to 12 bytes);
// the zero bytes go to after. False, with nothing taken, for anything else.
bool ReadUnannouncedLinks(std::span<const uint8_t> data, int32_t& position, const TNameRecordList* names,
                          TFunctionCache* functionCache, TBytes& after, std::unique_ptr<TObjFormula>& address,
                          std::unique_ptr<TObjFormula>& range) {
  const int32_t end = int32_t(data.size());
  const auto hasTokens = [](const std::unique_ptr<TObjFormula>& f) {
    return f && f->Tokens() && f->Tokens()->Count() > 0;
  };
  for (int32_t start = position; start < end; start += 2) {
    int32_t at = start;
    std::unique_ptr<TObjFormula> first, second;
    try {
      first = TObjFormula::Read(data, at, names, functionCache);
      if (at < end) second = TObjFormula::Read(data, at, names, functionCache);
    } catch (const EDedoDivException&) {
      first.reset();
      second.reset();
      at = -1;
    }
    if (at == end && (hasTokens(first) || hasTokens(second))) {
      after.insert(after.end(), data.begin() + position, data.begin() + start);
      address = std::move(first);
      range = std::move(second);
      position = end;
      return true;
    }
    // Only zero bytes of picture data may stand before the formulas.
    if (start + 1 >= end || data[size_t(start)] != 0 || data[size_t(start) + 1] != 0) return false;
  }
  return false;
}

}  // namespace

std::unique_ptr<TObjRecord> TObjRecord::Load(std::span<const uint8_t> data, const TNameRecordList* names,
                                             TFunctionCache* functionCache,
                                             std::unique_ptr<TContinueRecord>* continueRec) {
  auto r = std::make_unique<TObjRecord>();
  if (continueRec) r->ContinueRec = std::move(*continueRec);
  int32_t pos = 0;
  const int32_t size = int32_t(std::min<size_t>(data.size(), 0x7FFFFFFF));
  while (pos < size) {
    const int32_t kind = Word(data, pos);
    if (kind == Ft::Endft) {
      r->Add(std::make_unique<TxObjSubrecord>(Slice(data, pos, size - pos)));
      break;
    }
    const int32_t cb = Word(data, pos + 2);
    // Every kind but the list-box data ends where its size word says: that
    // end must lie inside the record.
    if (kind != Ft::LbsData && int64_t(pos) + 4 + cb > size) InvalidObj();
    // A kind met again (some writers give a check box a second Cbls where
    // its CblsData belongs) is kept as its bytes right behind the first;
    // only the object's common data may not come twice.
    if (r->IndexOf(kind) >= 0 && kind != Ft::LbsData && kind != Ft::Cmo) {
      int32_t last = r->Count() - 1;
      while (r->Item(last)->SubrecordType() != kind) --last;
      r->SubRecords.insert(r->SubRecords.begin() + last + 1,
                           std::make_unique<TxObjSubrecord>(Slice(data, pos, int64_t(cb) + 4)));
      pos += cb + 4;
      continue;
    }
    switch (kind) {
      case Ft::Macro:
      case Ft::SbsFmla:
      case Ft::CblsFmla: {
        int32_t at = pos + 2;
        auto f = TObjFormula::Read(data, at, names, functionCache);
        if (at > pos + 4 + cb) InvalidObj();
        r->Add(std::make_unique<TFmlaObjSubrecord>(kind, std::move(f), TBytes{}, TBytes{}));
        break;
      }
      case Ft::PictFmla: {
        int32_t at = pos + 4;
        auto f = TObjFormula::Read(data, at, names, functionCache);
        int64_t n = f->IsTable() ? 4 : 0;
        std::unique_ptr<TObjFormula> address, range;
        const TxObjSubrecord* pio = r->recx(Ft::PioGrbit);
        const int32_t flags = pio ? pio->GetWord(4) : 0;
        if (flags & 0x0020) n += 4;
        const bool links = flags & 0x0010;
        if (links) {
          if (int64_t(at) + n + 4 > size) InvalidObj();
          const uint32_t count = uint32_t(data[size_t(at + n)]) | (uint32_t(data[size_t(at + n + 1)]) << 8) |
                                 (uint32_t(data[size_t(at + n + 2)]) << 16) |
                                 (uint32_t(data[size_t(at + n + 3)]) << 24);
          n += 4 + int64_t(count);
        }
        TBytes after = Slice(data, at, n);
        at += int32_t(n);
        if (links) {
          address = TObjFormula::Read(data, at, names, functionCache);
          range = TObjFormula::Read(data, at, names, functionCache);
        }
        if (at > pos + 4 + cb) InvalidObj();
        // Bytes the size word counts past the parts: the linked cell and
        // list-fill range of an object whose flags do not announce them (an
        // OLE object given a linked cell is written so) when they read as
        // exactly that; else they stay with the picture data as read.
        if (!links && at < pos + 4 + cb &&
            !ReadUnannouncedLinks(data.first(size_t(pos) + 4 + cb), at, names, functionCache, after, address, range)) {
          const TBytes rest = Slice(data, at, pos + 4 + cb - at);
          after.insert(after.end(), rest.begin(), rest.end());
        }
        r->Add(std::make_unique<TPicFmlaObjSubrecord>(std::move(f), std::move(address), std::move(range),
                                                      Slice(data, pos + 2, 2), std::move(after)));
        break;
      }
      case Ft::LbsData: {
        int32_t at = pos + 4;
        auto f = TObjFormula::Read(data, at, names, functionCache);
        r->Add(std::make_unique<TLbsDataSubrecord>(std::move(f), Slice(data, pos + 2, 2),
                                                   Slice(data, at, size - at), std::vector<bool>{}));
        return r;
      }
      case Ft::Cmo: {
        TBytes bytes = Slice(data, pos, int64_t(cb) + 4);
        // The reserved bytes are written as zeros.
        for (size_t i = 10; i < bytes.size(); ++i) bytes[i] = 0;
        r->Add(std::make_unique<TxObjSubrecord>(std::move(bytes)));
        break;
      }
      default:
        r->Add(std::make_unique<TxObjSubrecord>(Slice(data, pos, int64_t(cb) + 4)));
        break;
    }
    pos += cb + 4;
  }
  return r;
}

int32_t TObjRecord::TotalSizeNoHeaders() const {
  int64_t total = 0;
  for (const auto& s : SubRecords) total += s->TotalSize();
  return int32_t(std::min<int64_t>(total, 0x7FFFFFFF));
}

void TObjRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  // Sizes first: the list-box and picture size words follow their offsets.
  int32_t offset = 0;
  for (const auto& s : SubRecords) {
    if (auto* f = dynamic_cast<TFmlaObjSubrecord*>(s.get())) f->CalcBefOffs(offset);
    offset += s->TotalSize();
  }
  const int32_t size = TotalSizeNoHeaders();
  if (size > MaxDataSize)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {IntToString(size), IntToString(MaxDataSize)});
  dataStream.WriteHeader(Xlr::OBJ, uint16_t(size));
  offset = 0;
  for (const auto& s : SubRecords) {
    s->SaveToStream(dataStream, saveData, offset);
    offset += s->TotalSize();
  }
}

std::unique_ptr<TObjRecord> TObjRecord::Copy(TSheetInfo* sheetInfo) const {
  auto r = std::make_unique<TObjRecord>();
  for (const auto& s : SubRecords) r->SubRecords.push_back(s->Clone(sheetInfo));
  return r;
}

std::unique_ptr<TBaseRecord> TObjRecord::DoCopyTo(TSheetInfo* sheetInfo) const { return Copy(sheetInfo); }

bool TObjRecord::ObjsHaveExternRefs() const {
  for (const auto& s : SubRecords)
    if (s->HasExternRefs()) return true;
  return false;
}

void TObjRecord::ArrangeCopyRange(int32_t r, int32_t c, TSheetInfo& si) {
  for (auto& s : SubRecords) s->ArrangeCopyRange(r, c, si);
}
void TObjRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                    TSheetInfo& sheetInfo) {
  for (auto& s : SubRecords) s->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}
void TObjRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  for (auto& s : SubRecords) s->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}
void TObjRecord::ArrangeRenameTable(const UString& o, const UString& n) {
  for (auto& s : SubRecords) s->ArrangeRenameTable(o, n);
}
void TObjRecord::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (auto& s : SubRecords) s->ArrangeCopySheet(sheetInfo);
}
void TObjRecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (auto& s : SubRecords) s->UpdateDeletedRanges(deletedRanges);
}

TBytes TObjRecord::CalcBefore(int32_t kind) {
  if (kind == Ft::PictFmla) return TBytes{0, 0};
  if (kind == Ft::LbsData) return TBytes{0xEE, 0x1F};
  return {};
}

TBytes TObjRecord::CalcAfter(int32_t kind) {
  if (kind == Ft::LbsData) return TBytes{0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0};
  return {};
}

void TObjRecord::SetObjectFormula(int32_t kind, std::unique_ptr<TParsedTokenList> tokens) {
  if (TFmlaObjSubrecord* f = recf(kind)) {
    f->SetFormula(std::move(tokens));
    return;
  }
  auto formula = std::make_unique<TObjFormula>(std::move(tokens));
  if (kind == Ft::LbsData)
    Add(std::make_unique<TLbsDataSubrecord>(std::move(formula), CalcBefore(kind), CalcAfter(kind),
                                            std::vector<bool>{}));
  else
    Add(std::make_unique<TFmlaObjSubrecord>(kind, std::move(formula), CalcBefore(kind), CalcAfter(kind)));
}

void TObjRecord::RemoveFmla(int32_t kind) {
  TFmlaObjSubrecord* f = recf(kind);
  if (!f) return;
  if (!f->CanBeFullyRemoved()) {
    f->RemoveTokens();
    return;
  }
  SubRecords.erase(SubRecords.begin() + IndexOf(kind));
}

void TObjRecord::SetPictFormula(std::unique_ptr<TParsedTokenList> tokens, bool isRange) {
  TPicFmlaObjSubrecord* p = recpf();
  if (!p) return;
  if (isRange)
    p->SetRangeFormula(std::move(tokens));
  else
    p->SetAddressFormula(std::move(tokens));
}

void TObjRecord::RemovePictFmla(bool isRange) {
  if (TPicFmlaObjSubrecord* p = recpf()) p->RemoveLinks(isRange);
}

void TObjRecord::AddPicFmlaCamera(std::unique_ptr<TObjFormula> formula) {
  Add(TPicFmlaObjSubrecord::CreateCamera(std::move(formula)));
}

void TObjRecord::AddPicFmla(const UString& progId, std::unique_ptr<TObjFormula> fmlaAddress,
                            std::unique_ptr<TObjFormula> fmlaRange) {
  Add(TPicFmlaObjSubrecord::CreateBlank(progId, std::move(fmlaAddress), std::move(fmlaRange)));
}

void TObjRecord::AddPicFmla(const UString& progId, std::unique_ptr<TPartsAndRelationships> relatedParts,
                            std::unique_ptr<TObjFormula> fmlaAddress, std::unique_ptr<TObjFormula> fmlaRange) {
  std::unique_ptr<TPicFmlaObjSubrecord> picture =
      TPicFmlaObjSubrecord::CreateBlank(progId, std::move(fmlaAddress), std::move(fmlaRange));
  picture->SetRelatedParts(std::move(relatedParts));
  Add(std::move(picture));
}

TPartsAndRelationships* TObjRecord::GetRelatedParts() const {
  const TPicFmlaObjSubrecord* picture = recpf();
  return picture ? picture->GetRelatedParts() : nullptr;
}

int32_t TObjRecord::ObjType() const { return cmo() ? cmo()->GetWord(4) : 0; }
int32_t TObjRecord::ObjId() const { return cmo() ? cmo()->GetWord(6) : 0; }
void TObjRecord::SetObjId(int32_t value) {
  if (cmo()) cmo()->SetWord(6, value);
}
int32_t TObjRecord::ObjFlags() const { return cmo() ? cmo()->GetWord(8) : 0; }
void TObjRecord::SetObjFlags(int32_t value) {
  if (cmo()) cmo()->SetWord(8, value);
}

TCheckboxState TObjRecord::GetCheckbox() const {
  const TxObjSubrecord* c = recx(Ft::CblsData);
  if (!c) return TCheckboxState::Indeterminate;
  switch (c->GetWord(4)) {
    case 0: return TCheckboxState::Unchecked;
    case 1: return TCheckboxState::Checked;
    default: return TCheckboxState::Indeterminate;
  }
}

bool TObjRecord::SetCheckbox(TCheckboxState state) {
  TxObjSubrecord* c = recx(Ft::CblsData);
  if (!c) return false;
  const int32_t value = state == TCheckboxState::Unchecked ? 0 : state == TCheckboxState::Checked ? 1 : 2;
  if (c->GetWord(4) == value) return false;
  c->SetWord(4, value);
  return true;
}

bool TObjRecord::GetPioGrBit(int32_t mask) const {
  const TxObjSubrecord* p = recx(Ft::PioGrbit);
  return p && (p->GetWord(4) & mask) != 0;
}

void TObjRecord::SetPioGrBit(int32_t mask, bool value) {
  if (TxObjSubrecord* p = recx(Ft::PioGrbit)) p->SetBoolWord(4, mask, value);
}

bool TObjRecord::Get_Obj3D() const {
  if (const TxObjSubrecord* c = recx(Ft::CblsData)) return (c->GetWord(10) & 1) == 0;
  if (const TxObjSubrecord* g = recx(Ft::GboData)) return (g->GetWord(8) & 1) == 0;
  if (const TFmlaObjSubrecord* l = recf(Ft::LbsData)) return (l->GetAfterWord(4) & 0x08) == 0;
  if (const TxObjSubrecord* s = recx(Ft::Sbs)) return (s->GetWord(22) & 0x08) == 0;
  return true;
}

void TObjRecord::Set_Obj3D(bool value) {
  if (TxObjSubrecord* c = recx(Ft::CblsData)) c->SetBoolWord(10, 1, !value);
  if (TxObjSubrecord* g = recx(Ft::GboData)) g->SetBoolWord(8, 1, !value);
  if (TFmlaObjSubrecord* l = recf(Ft::LbsData)) l->SetAfterBoolWord(4, 0x08, !value);
  if (TxObjSubrecord* s = recx(Ft::Sbs)) s->SetBoolWord(22, 0x08, !value);
}

bool TObjRecord::IsAutoFilter() const {
  const TFmlaObjSubrecord* l = recf(Ft::LbsData);
  return l && l->IsAutoFilter();
}

bool TObjRecord::IsSpecialDropdown() const {
  const TFmlaObjSubrecord* l = recf(Ft::LbsData);
  return l && l->IsSpecialDropdown();
}

bool TObjRecord::IsCamera() const {
  if (GetPioGrBit(0x0012)) return false;
  const TPicFmlaObjSubrecord* p = recpf();
  return p && p->IsCamera();
}

bool TObjRecord::IsOleObject() const {
  return HasPictFormula() && !IsCamera() && recx(Ft::PioGrbit) && !GetPioGrBit(0x0010);
}

int32_t TObjRecord::GetSelection() const {
  const TFmlaObjSubrecord* l = recf(Ft::LbsData);
  return l ? l->GetAfterWord(2) : 0;
}

void TObjRecord::SetSelection(int32_t value) {
  if (TFmlaObjSubrecord* l = recf(Ft::LbsData)) l->SetAfterWord(2, value);
}

int32_t TObjRecord::GetScrollValue() const {
  const TxObjSubrecord* s = recx(Ft::Sbs);
  return s ? s->GetWord(8) : 0;
}

void TObjRecord::SetScrollValue(int32_t value) {
  if (TxObjSubrecord* s = recx(Ft::Sbs)) s->SetWord(8, value);
}

}  // namespace dedodiv
