// NAME and NAMECMT record bodies.

#include "spreadsheet/formula/name_records.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/records/biff_string.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseCorrupt() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// A string of known length without its count: option byte and characters.
UString ReadString(const TBytes& data, int32_t& pos, int32_t length) {
  UString text;
  int32_t size = 0;
  try {
    StrOps::GetSimpleString(false, data, pos, true, length, text, size);
  } catch (const ERangeError&) {
    RaiseCorrupt();
  }
  if (static_cast<int64_t>(pos) + size > static_cast<int64_t>(data.size())) RaiseCorrupt();
  pos += size;
  return text;
}

}  // namespace

TNameRecordBody TNameRecords::ReadName(std::span<const uint8_t> body) {
  if (body.size() < 14) RaiseCorrupt();
  const TBytes data(body.begin(), body.end());
  TNameRecordBody r;
  r.OptionFlags = BitConverter::ToUInt16(body, 0);
  if (body[2] != 0) r.KeyboardShortcut = UString(1, static_cast<char16_t>(body[2]));
  const int32_t nameLength = body[3];
  r.FormulaLength = BitConverter::ToUInt16(body, 4);
  r.RangeSheet = BitConverter::ToUInt16(body, 8) - 1;
  const int32_t lengths[4] = {body[10], body[11], body[12], body[13]};
  int32_t pos = 14;
  r.Name = ReadString(data, pos, nameLength);
  if (pos < static_cast<int32_t>(data.size())) {
    if (static_cast<int64_t>(pos) + r.FormulaLength > static_cast<int64_t>(data.size())) RaiseCorrupt();
    r.Formula.assign(data.begin() + pos, data.begin() + pos + r.FormulaLength);
  }
  pos += r.FormulaLength;
  UString* texts[4] = {&r.Menu, &r.Description, &r.Help, &r.StatusBar};
  for (int32_t i = 0; i < 4; ++i) {
    if (lengths[i] == 0 || pos >= static_cast<int32_t>(data.size())) continue;
    *texts[i] = ReadString(data, pos, lengths[i]);
  }
  return r;
}

TNameCmtRecordBody TNameRecords::ReadNameCmt(std::span<const uint8_t> body) {
  if (body.size() < 16) RaiseCorrupt();
  const TBytes data(body.begin(), body.end());
  const int32_t nameLength = BitConverter::ToUInt16(body, 12);
  const int32_t commentLength = BitConverter::ToUInt16(body, 14);
  TNameCmtRecordBody r;
  int32_t pos = 16;
  r.Name = ReadString(data, pos, nameLength);
  r.Comment = ReadString(data, pos, commentLength);
  return r;
}

uint8_t TNameRecords::ShortcutByte(const UString& shortcut) {
  if (shortcut.size() != 1) return 0;
  const char16_t c = shortcut[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? static_cast<uint8_t>(c) : 0;
}

UString TNameRecords::RenamedText(const UString& oldName, const UString& newName) {
  return String_Compare(oldName, newName, StringComparison::OrdinalIgnoreCase) == 0 ? oldName : newName;
}

}  // namespace dedodiv
