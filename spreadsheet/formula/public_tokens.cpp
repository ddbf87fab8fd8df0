// The public token list and the checks its tokens make of their own fields.

#include "spreadsheet/formula/public_tokens.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseNull(const char16_t* parameter) {
  TZozMessages::ThrowException(TZozErr::ErrNullParameter, {UString(parameter)});
}

}  // namespace

TTokenCellAddress::TTokenCellAddress(const UString& externalBookName, const TCellAddress& address)
    : TToken(TTokenType::CellAddress), ExternalBookName(externalBookName) {
  Set_Address(address);
}

void TTokenCellAddress::Set_Address(const TCellAddress& value) {
  if (value.IsNull()) RaiseNull(u"Address");
  FAddress = value;
}

TTokenFunction::TTokenFunction(const UString& functionName, int32_t argumentCount, bool isUserDefined)
    : TToken(TTokenType::FunctionToken), FunctionName(functionName), IsUserDefined(isUserDefined) {
  Set_ArgumentCount(argumentCount);
}

void TTokenFunction::Set_ArgumentCount(int32_t value) {
  if (value < 0 || value > 255)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"ArgumentCount"), value, 0, 255});
  FArgumentCount = value;
}

TTokenWhitespace::TTokenWhitespace(int32_t whitespaceCount, TTokenWhitespaceCharacter character,
                                   TTokenWhitespacePosition position)
    : TToken(TTokenType::Whitespace), Character(character), Position(position) {
  Set_WhitespaceCount(whitespaceCount);
}

void TTokenWhitespace::Set_WhitespaceCount(int32_t value) {
  if (value < 1)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"WhitespaceCount"), value, 1, 2147483647});
  FWhitespaceCount = value;
}

TTokenName::TTokenName(const UString& name, const UString& workbookName, const UString& sheet)
    : TToken(TTokenType::Name), Sheet(sheet), WorkbookName(workbookName) {
  Set_Name(name);
}

void TTokenName::Set_Name(const UString& value) {
  if (value.empty()) RaiseNull(u"Name");
  bool isInternal = false;
  if (!TXlsNamedRange::IsValidRangeName(value, isInternal))
    TZozMessages::ThrowException(TZozErr::ErrInvalidName, {value});
  FName = value;
}

TTokenData::TTokenData(const TFormulaValue& data) : TToken(TTokenType::Data) { Set_Data(data); }

void TTokenData::Set_Data(const TFormulaValue& value) {
  if (value.IsEmpty()) RaiseNull(u"Data");
  FData = value;
}

TTokenDataArray::TTokenDataArray(TFormulaValueArrayRef data) : TToken(TTokenType::DataArray) {
  Set_Data(std::move(data));
}

void TTokenDataArray::Set_Data(TFormulaValueArrayRef value) {
  if (!value) RaiseNull(u"Data");
  FData = std::move(value);
}

void TTokenList::CheckIndex(int32_t index, int32_t highest) const {
  if (index < 0 || index > highest) throw EArgumentOutOfRangeException(u"Index out of bounds");
}

void TTokenList::Insert(int32_t index, std::unique_ptr<TToken> token) {
  CheckIndex(index, Get_Count());
  FList.insert(FList.begin() + index, std::move(token));
}

void TTokenList::RemoveAt(int32_t index) {
  CheckIndex(index, Get_Count() - 1);
  FList.erase(FList.begin() + index);
}

TToken* TTokenList::Get_Item(int32_t index) const {
  CheckIndex(index, Get_Count() - 1);
  return FList[size_t(index)].get();
}

void TTokenList::Set_Item(int32_t index, std::unique_ptr<TToken> token) {
  CheckIndex(index, Get_Count() - 1);
  FList[size_t(index)] = std::move(token);
}

std::shared_ptr<ITokenList> TTokenList_Create(int32_t capacity) { return std::make_shared<TTokenList>(capacity); }

}  // namespace dedodiv
