// NAME and NAMECMT record bodies.

#include "spreadsheet/records/name_records.h"

#include <cstring>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseCorruptName() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// A string of known length without its count: option byte and characters.
UString ReadString(const TBytes& data, int32_t& pos, int32_t length) {
  UString text;
  int32_t size = 0;
  try {
    StrOps::GetSimpleString(false, data, pos, true, length, text, size);
  } catch (const ERangeError&) {
    RaiseCorruptName();
  }
  if (static_cast<int64_t>(pos) + size > static_cast<int64_t>(data.size())) RaiseCorruptName();
  pos += size;
  return text;
}

}  // namespace

TNameRecordBody TNameRecords::ReadName(std::span<const uint8_t> body) {
  if (body.size() < 14) RaiseCorruptName();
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
  r.FormulaStart = pos;
  if (pos < static_cast<int32_t>(data.size())) {
    if (static_cast<int64_t>(pos) + r.FormulaLength > static_cast<int64_t>(data.size())) RaiseCorruptName();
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

TNameCmtRecord::TNameCmtRecord(int32_t id, std::span<const uint8_t> body) : Id(id) {
  if (body.size() < 16) RaiseCorruptName();
  const TBytes data(body.begin(), body.end());
  const int32_t nameLength = BitConverter::ToUInt16(body, 12);
  const int32_t commentLength = BitConverter::ToUInt16(body, 14);
  int32_t pos = 16;
  Name = ReadString(data, pos, nameLength);
  Comment = ReadString(data, pos, commentLength);
}

uint8_t TNameRecords::ShortcutByte(const UString& shortcut) {
  if (shortcut.size() != 1) return 0;
  const char16_t c = shortcut[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? static_cast<uint8_t>(c) : 0;
}

UString TNameRecords::RenamedText(const UString& oldName, const UString& newName) {
  return String_Compare(oldName, newName, StringComparison::OrdinalIgnoreCase) == 0 ? oldName : newName;
}

// ---------------------------------------------------------------------------
// TNameRecord

namespace {

// The written size of a string without its length: none when empty, else
// the option byte and one or two bytes per character.
int32_t StringSize(const UString& text) {
  if (text.empty()) return 0;
  return 1 + static_cast<int32_t>(text.size()) * (StrOps::IsWide(text) ? 2 : 1);
}

// The name's own text keeps its option byte even when empty: the reader
// takes one whatever the length.
int32_t NameTextSize(const UString& text) { return text.empty() ? 1 : StringSize(text); }

void WriteString(IDataStream& stream, const UString& text, bool keepOptionByte = false) {
  if (text.empty()) {
    if (keepOptionByte) stream.WriteByte(0);
    return;
  }
  const bool wide = StrOps::IsWide(text);
  stream.WriteByte(wide ? 1 : 0);
  for (char16_t c : text) {
    if (wide) stream.Write16(static_cast<uint16_t>(c));
    else stream.WriteByte(static_cast<uint8_t>(c));
  }
}

// A length of a packed length field; 256 or more characters raise.
uint8_t CheckedLen(const UString& text) {
  if (text.size() > static_cast<size_t>(TNameRecord::MaxNameLength))
    TZozMessages::ThrowException(TZozErr::ErrNameTooLong, {int64_t(TNameRecord::MaxNameLength)});
  return static_cast<uint8_t>(text.size());
}

UString Trim255(const UString& text) { return text.substr(0, static_cast<size_t>(TNameRecord::MaxNameLength)); }


}  // namespace

TNameRecord::TNameRecord(int32_t id, std::unique_ptr<TParsedTokenList> tokens, int32_t optionFlags,
                         const UString& name, const UString& shortcut, int32_t sheet, const UString& menu,
                         const UString& description, const UString& help, const UString& statusBar,
                         const UString& comment)
    : Id(id),
      Name(name),
      OptionFlags(optionFlags),
      Comment(comment),
      KeyboardShortcut(shortcut),
      RangeSheet(sheet),
      Menu(menu),
      Description(description),
      Help(help),
      StatusBar(statusBar),
      Data(tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>()) {}

TNameRecord::~TNameRecord() = default;

std::unique_ptr<TNameRecord> TNameRecord::CreateFromBiff8(const TNameRecordList* names, int32_t id,
                                                          std::span<const uint8_t> body,
                                                          TFunctionCache* functionCache) {
  TNameRecordBody b = TNameRecords::ReadName(body);
  std::unique_ptr<TParsedTokenList> tokens;
  if (!b.Formula.empty()) {
    bool hasSubtotal = false;
    bool hasAggregate = false;
    tokens = TTokenManipulator::CreateFromBiff8(names, -1, -1, body, b.FormulaStart, b.FormulaLength, true,
                                                functionCache, hasSubtotal, hasAggregate);
  }
  return std::make_unique<TNameRecord>(id, std::move(tokens), b.OptionFlags, b.Name, b.KeyboardShortcut,
                                       b.RangeSheet, b.Menu, b.Description, b.Help, b.StatusBar, UString());
}

std::unique_ptr<TNameRecord> TNameRecord::Create(const TXlsNamedRange& range, TFormulaWorkbook* xls) {
  return std::make_unique<TNameRecord>(TNameRecords::NameRecordId, range.GetFormulaData(xls, 0), range.OptionFlags,
                                       range.Name, UString(), range.NameSheetIndex, UString(), UString(), UString(),
                                       UString(), range.Comment);
}

std::unique_ptr<TNameRecord> TNameRecord::CreateTempName(const UString& name, int32_t sheet) {
  return std::make_unique<TNameRecord>(TNameRecords::NameRecordId, nullptr, 0, name, UString(), sheet, UString(),
                                       UString(), UString(), UString(), UString());
}

std::unique_ptr<TNameRecord> TNameRecord::CreateAddin(const UString& name, bool future) {
  std::unique_ptr<TParsedTokenList> tokens;
  if (future)
    tokens = std::make_unique<TParsedTokenList>(
        std::vector<TBaseParsedToken*>{new TErrDataToken(TZozFormulaErrorValue::ErrName)});
  auto record = std::make_unique<TNameRecord>(TNameRecords::NameRecordId, std::move(tokens), future ? 0x000B : 0x000E,
                                              name, UString(), -1, UString(), UString(), UString(), UString(), UString());
  record->MadeForCall = true;
  return record;
}

void TNameRecord::SetName(const UString& name) { Name = TNameRecords::RenamedText(Name, name); }

void TNameRecord::SetFormulaData(std::unique_ptr<TParsedTokenList> tokens) {
  Data = tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>();
}

bool TNameRecord::HasFormulaData() const { return Data->Count() > 0; }

std::unique_ptr<TNameRecord> TNameRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  auto r = CopyWithoutFormulaData();
  r->Data = TTokenManipulator::CloneForDestination(*Data, sheetInfo);
  return r;
}

std::unique_ptr<TNameRecord> TNameRecord::CopyWithoutFormulaData() const {
  auto r = std::make_unique<TNameRecord>(Id, nullptr, OptionFlags, Name, KeyboardShortcut, RangeSheet, Menu,
                                         Description, Help, StatusBar, Comment);
  r->NameIndex = NameIndex;
  r->MadeForCall = MadeForCall;
  return r;
}

std::unique_ptr<TNameRecord> TNameRecord::CopyTo(int32_t sheet, int32_t rowOffset, int32_t colOffset,
                                                 TSheetInfo& sheetInfo) const {
  auto r = DoCopyTo(&sheetInfo);
  r->RangeSheet = sheet;
  r->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  return r;
}

void TNameRecord::ArrangeInsertSheets(int32_t firstSheet, int32_t count) {
  if (RangeSheet == 0xFFFF || RangeSheet < firstSheet) return;
  const int64_t moved = int64_t(RangeSheet) + count;
  if (moved > MaxSheet) XlsMessages::ThrowException(TXlsErr::ErrTooManySheets, {moved, int64_t(MaxSheet)});
  RangeSheet = static_cast<int32_t>(moved);
}

// A name's formula has no cell: its references shift as seen from (-1, -1),
// absolute ones included.
TNameRecord* TNameRecord::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeInsertSheets(*Data, sheetInfo);
  RangeSheet = sheetInfo.InsSheet;
  return this;
}

void TNameRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                     TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeInsertAndCopyRange(*Data, range, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                               nullptr);
}

void TNameRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  // The empty range: only the copy offsets act.
  TXlsCellRange none = TXlsCellRange::Create(0, 0, -1, -1);
  TTokenManipulator::ArrangeInsertAndCopyRange(*Data, none, -1, -1, 0, 0, rowOffset, colOffset, sheetInfo, true,
                                               nullptr);
}

void TNameRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                   TSheetInfo& sheetInfo) {
  TTokenManipulator::ArrangeMoveRange(*Data, range, -1, -1, newRow, newCol, sheetInfo, nullptr);
}

void TNameRecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (Data) TTokenManipulator::UpdateDeletedRanges(*Data, deletedRanges, deletedRanges.Names());
}

void TNameRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  Data->ArrangeRenameTable(oldName, newName);
}

void TNameRecord::CalcRC(TFormulaWorkbook* xls, int32_t& sheet, int32_t& row1, int32_t& col1, int32_t& row2,
                         int32_t& col2) const {
  sheet = row1 = col1 = row2 = col2 = -1;
  if (!HasFormulaData()) return;
  TWorkbookInfo info(xls, 0, 0, 0, 0, 0, 0, 0, false);
  TCalcState calcState;
  TFormulaValue v;
  const int32_t saved = Data->SavePosition();
  try {
    v = Data->EvaluateAllRef(info, calcState, TCalcStack());
  } catch (const EDedoDivException&) {
    Data->RestorePosition(saved);
    return;
  }
  Data->RestorePosition(saved);
  std::vector<TAddress> a;
  if (v.IsCellAddress()) a = v.AsCellAddress();
  else if (v.IsCellRange()) a = v.AsCellRange();
  if (a.size() == 1) {
    sheet = a[0].Sheet - 1;
    row1 = row2 = a[0].Row - 1;
    col1 = col2 = a[0].Col - 1;
  } else if (a.size() == 2) {
    sheet = a[0].Sheet == a[1].Sheet ? a[0].Sheet - 1 : -1;
    row1 = a[0].Row - 1;
    col1 = a[0].Col - 1;
    row2 = a[1].Row - 1;
    col2 = a[1].Col - 1;
  }
}

int32_t TNameRecord::RefersToSheet(TFormulaWorkbook* xls) const {
  int32_t sheet = -1, r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  CalcRC(xls, sheet, r1, c1, r2, c2);
  return sheet;
}

// An empty definition has no formula bytes; any other goes through the
// converter.
TBytes TNameRecord::FormulaBytes(const TNameRecordList* names, int32_t& cce) const {
  cce = 0;
  if (Data->Count() == 0) return TBytes();
  const TTableRefAreas::THolder holder(Name);
  return TTokenManipulator::GetTokenData(names, *Data, TFormulaType::Name, cce);
}

int32_t TNameRecord::TotalSizeNoHeaders() const {
  int32_t cce = 0;
  const int32_t formula = static_cast<int32_t>(FormulaBytes(nullptr, cce).size());
  return 14 + formula + NameTextSize(Name) + StringSize(Menu) + StringSize(Description) + StringSize(Help) +
         StringSize(StatusBar);
}

int32_t TNameRecord::TotalSize() const {
  int32_t comment = 0;
  if (!Comment.empty()) comment = 4 + 16 + StringSize(Trim255(Name)) + StringSize(Trim255(Comment));
  return TotalSizeNoHeaders() + 4 + comment;
}

void TNameRecord::SaveToStream(IDataStream& dataStream, const TNameRecordList* names) const {
  const uint8_t nameLen = CheckedLen(Name);
  const uint8_t lens[4] = {CheckedLen(Menu), CheckedLen(Description), CheckedLen(Help), CheckedLen(StatusBar)};
  int32_t cce = 0;
  const TBytes formula = FormulaBytes(names, cce);
  const int32_t size = 14 + static_cast<int32_t>(formula.size()) + NameTextSize(Name) + StringSize(Menu) +
                       StringSize(Description) + StringSize(Help) + StringSize(StatusBar);
  dataStream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(size));
  dataStream.Write16(static_cast<uint16_t>(OptionFlags));
  dataStream.Write16(static_cast<uint16_t>(TNameRecords::ShortcutByte(KeyboardShortcut) | (nameLen << 8)));
  dataStream.Write16(static_cast<uint16_t>(cce));
  dataStream.Write16(0);
  dataStream.Write16(static_cast<uint16_t>(RangeSheet + 1));
  dataStream.Write32(uint32_t(lens[0]) | (uint32_t(lens[1]) << 8) | (uint32_t(lens[2]) << 16) |
                     (uint32_t(lens[3]) << 24));
  WriteString(dataStream, Name, true);
  if (!formula.empty()) dataStream.Write(formula.data(), formula.size());
  WriteString(dataStream, Menu);
  WriteString(dataStream, Description);
  WriteString(dataStream, Help);
  WriteString(dataStream, StatusBar);
  if (Comment.empty()) return;

  const UString name = Trim255(Name);
  CheckedLen(Comment);
  dataStream.WriteHeader(static_cast<uint16_t>(TNameRecords::NameCmtRecordId),
                         static_cast<uint16_t>(16 + StringSize(name) + StringSize(Comment)));
  dataStream.Write16(static_cast<uint16_t>(TNameRecords::NameCmtRecordId));
  static const uint8_t zeros[10] = {};
  dataStream.Write(zeros, 10);
  dataStream.Write16(static_cast<uint16_t>(name.size()));
  dataStream.Write16(static_cast<uint16_t>(Comment.size()));
  WriteString(dataStream, name);
  WriteString(dataStream, Comment);
}

void TNameRecord::SaveToPxl(TPxlStream& pxlStream, const TNameRecordList* names, const IRecordGlobals* globals,
                            std::span<const int32_t> sheetPositions) const {
  int32_t sheet = RangeSheet;
  if (sheet >= 0 && !sheetPositions.empty()) {
    if (sheet >= static_cast<int32_t>(sheetPositions.size()) || sheetPositions[static_cast<size_t>(sheet)] < 0) return;
    sheet = sheetPositions[static_cast<size_t>(sheet)];
  }
  int32_t cce = 0;
  const TBytes biff8 = FormulaBytes(names, cce);
  TBytes converted;
  if (!Biff8FormulaConverter().ConvertToPxl(biff8, cce, converted, globals, sheetPositions)) return;
  // The name's length has one byte, as in a binary workbook: a longer name
  // is refused as there.
  const uint8_t length = CheckedLen(Name);
  pxlStream.WriteByte(0x18);
  pxlStream.Write16(static_cast<uint16_t>(OptionFlags & OptionHidden));
  pxlStream.WriteByte(length);
  pxlStream.Write16(static_cast<uint16_t>(converted.size()));
  const int32_t sheetWord = sheet + 1;
  pxlStream.Write16(static_cast<uint16_t>(sheetWord == 0 ? 0xFFFF : sheetWord));
  for (char16_t c : Name) pxlStream.Write16(static_cast<uint16_t>(c));
  if (!converted.empty()) pxlStream.Write(converted.data(), converted.size());
}

}  // namespace dedodiv
