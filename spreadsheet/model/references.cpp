// The reference table: loading SUPBOOK / EXTERNNAME / EXTERNSHEET in file
// order, finding or adding entries, the sheet prefixes of formula text,
// renumbering on sheet insertion and deletion, and writing it back.

#include "spreadsheet/model/references.h"

#include <algorithm>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/model/record_workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {

TReferences::TReferences() { InstallRecordWorkbook(); }

namespace {
constexpr int32_t kNoSheet = 65534;
constexpr int32_t kDeletedSheet = 65535;
constexpr int32_t kMaxSheet = 65530;
constexpr int32_t kEntryBytes = 6;

UString ToDecimal(int32_t value) {
  UString s;
  std::string digits = std::to_string(value);
  for (char c : digits) s += char16_t(c);
  return s;
}
}  // namespace

int32_t TGlobalsSheetNames::SheetCount() const { return FGlobals.Get_SheetCount(); }
UString TGlobalsSheetNames::GetSheetName(int32_t sheet) const { return FGlobals.GetSheetName(sheet); }
bool TGlobalsSheetNames::RecoveryMode() const { return FGlobals.Workbook && FGlobals.Workbook->Get_RecoveryMode(); }

// ---- TExternRef / TExternRefList ----

void TExternRef::SaveToStream(IDataStream& dataStream) const {
  dataStream.Write16(SupBookRecord);
  dataStream.Write16(uint16_t(FirstSheet));
  dataStream.Write16(uint16_t(LastSheet));
}

const TExternRef& TExternRefList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)];
}

int32_t TExternRefList::Add(const TExternRef& ref) {
  FList.push_back(ref);
  return Count() - 1;
}

void TExternRefList::Load(const TxBaseRecord& record) {
  if (record.DataSize() < 2) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int32_t count = record.GetWord(0);
  if (int64_t(count) * kEntryBytes > BytesLeftInChain(&record, 2))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FRecordRead = true;
  TxBaseRecord* rec = const_cast<TxBaseRecord*>(&record);
  int32_t pos = 2;
  TBytes entry(kEntryBytes);
  FList.reserve(FList.size() + size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    BitOpsXls::ReadMem(rec, pos, entry);
    FList.push_back({byte_fields::GetWord(entry, 0), byte_fields::GetWord(entry, 2), byte_fields::GetWord(entry, 4)});
  }
}

void TExternRefList::InsertSheets(int32_t beforeSheet, int32_t sheetCount, const TSupBookRecordList& supBooks) {
  const int32_t end = beforeSheet - sheetCount;
  auto move = [&](int32_t& sheet) {
    if (sheet >= beforeSheet && sheet < end) sheet = kDeletedSheet;
    if (sheet < kNoSheet && sheet >= beforeSheet) {
      const int32_t moved = sheet + sheetCount;
      if (moved < 0 || moved > kMaxSheet)
        XlsMessages::ThrowException(TXlsErr::ErrTooManySheets, {moved + 1, kMaxSheet + 1});
      sheet = moved;
    }
  };
  for (TExternRef& ref : FList) {
    if (ref.SupBookRecord >= supBooks.Count() || !supBooks[ref.SupBookRecord]->IsLocal()) continue;
    move(ref.FirstSheet);
    move(ref.LastSheet);
  }
}

int32_t TExternRefList::TotalSize() const {
  const int32_t c = Count();
  if (c == 0) return FRecordRead ? TRecordHeader::Len + 2 : 0;
  // The count field of the record is 16 bits: more entries cannot be written.
  if (c > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {c, 0xFFFF});
  return ((kEntryBytes * c - 1) / (kEntryBytes * MaxEntriesPerRecord)) * TRecordHeader::Len + 6 + kEntryBytes * c;
}

void TExternRefList::SaveToStream(IDataStream& dataStream) const {
  const int32_t c = Count();
  if (c == 0) {
    if (FRecordRead) {
      dataStream.WriteHeader(Xlr::EXTERNSHEET, 2);
      dataStream.Write16(0);
    }
    return;
  }
  int32_t written = 0;
  while (written < c) {
    const int32_t n = std::min(c - written, MaxEntriesPerRecord);
    if (written == 0) {
      dataStream.WriteHeader(Xlr::EXTERNSHEET, uint16_t(2 + kEntryBytes * n));
      dataStream.Write16(uint16_t(c));
    } else {
      dataStream.WriteHeader(Xlr::CONTINUE, uint16_t(kEntryBytes * n));
    }
    for (int32_t i = 0; i < n; ++i) FList[size_t(written + i)].SaveToStream(dataStream);
    written += n;
  }
}

// ---- TReferences: loading ----

void TReferences::AddSupBook(std::unique_ptr<TSupBookRecord> record) {
  const bool local = record->IsLocal();
  const int32_t pos = FSupBooks.Add(std::move(record));
  if (local) FLocalSupBook = pos;
}

void TReferences::AddExternRef(const TxBaseRecord& record) {
  const int32_t before = FExternRefs.Count();
  FExternRefs.Load(record);
  // The books come before the sheets that name them: an entry naming a book
  // the file does not hold is damage, which every formula through it would
  // meet as a range check (the recalculation and the names' reading stopped
  // at it).
  for (int32_t i = before; i < FExternRefs.Count(); ++i)
    if (FExternRefs.Item(i).SupBookRecord >= FSupBooks.Count()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

void TReferences::AddExternName(std::unique_ptr<TExternNameRecord> record) {
  if (FSupBooks.Count() == 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FSupBooks[FSupBooks.Count() - 1]->AddExternName(std::move(record));
}

// ---- lookups ----

void TReferences::CheckRef(int32_t sheetRef) const {
  if (sheetRef < 0 || sheetRef >= FExternRefs.Count())
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds,
                                {sheetRef, UString(u"Sheet Reference"), 0, FExternRefs.Count() - 1});
}

const TSupBookRecord* TReferences::SupBookOf(int32_t sheetRef) const {
  return FSupBooks[FExternRefs.Item(sheetRef).SupBookRecord];
}

bool TReferences::IsLocal(int32_t supBook) const {
  if (supBook < 0) return true;
  return supBook < FSupBooks.Count() && FSupBooks[supBook]->IsLocal();
}

bool TReferences::IsAddin(int32_t supBook) const {
  return supBook >= 0 && supBook < FSupBooks.Count() && FSupBooks[supBook]->IsAddin();
}

UString TReferences::BookName(int32_t supBook) const {
  if (supBook < 0 || supBook >= FSupBooks.Count()) return UString();
  return FSupBooks[supBook]->BookName();
}

bool TReferences::IsLocalSheet(int32_t sheetRef) const {
  CheckRef(sheetRef);
  return IsLocal(FExternRefs.Item(sheetRef).SupBookRecord);
}

bool TReferences::IsAddinSheet(int32_t sheetRef) const {
  CheckRef(sheetRef);
  return IsAddin(FExternRefs.Item(sheetRef).SupBookRecord);
}

int32_t TReferences::GetJustOneSheet(int32_t sheetRef) const {
  if (sheetRef == kDeletedSheet || sheetRef == -1) return -1;
  CheckRef(sheetRef);
  const TExternRef& ref = FExternRefs.Item(sheetRef);
  if (!IsLocal(ref.SupBookRecord) || ref.FirstSheet != ref.LastSheet) return -1;
  return ref.FirstSheet;
}

TSheetRange TReferences::GetAllSheets(int32_t sheetRef) const {
  CheckRef(sheetRef);
  const TExternRef& ref = FExternRefs.Item(sheetRef);
  if (IsLocal(ref.SupBookRecord)) return TSheetRange::Create(ref.FirstSheet, ref.LastSheet);
  return TSheetRange::Create(0, -1);
}

int32_t TReferences::GetSupBook(int32_t externSheet) const { return FExternRefs.Item(externSheet).SupBookRecord; }

void TReferences::GetSheetsFromExternSheet(int32_t externSheet, int32_t& sheet1PosInSupBook,
                                           int32_t& sheet2PosInSupBook, bool& externalSheets,
                                           UString& externBookName) const {
  const TExternRef& ref = FExternRefs.Item(externSheet);
  sheet1PosInSupBook = ref.FirstSheet;
  sheet2PosInSupBook = ref.LastSheet;
  externalSheets = !IsLocal(ref.SupBookRecord);
  externBookName = BookName(ref.SupBookRecord);
}

void TReferences::GetSheetNames(int32_t externSheet, const ISheetNameSource* globals, UString& sheet1,
                                UString& sheet2) const {
  CheckRef(externSheet);
  const TExternRef& ref = FExternRefs.Item(externSheet);
  const TSupBookRecord* book = FSupBooks[ref.SupBookRecord];
  sheet1 = book->SheetName(ref.FirstSheet, globals);
  sheet2 = book->SheetName(ref.LastSheet, globals);
}

int32_t TReferences::FindExternSheet(int32_t supBook, int32_t sheet1, int32_t sheet2) const {
  for (int32_t i = 0; i < FExternRefs.Count(); ++i) {
    const TExternRef& ref = FExternRefs.Item(i);
    if (ref.SupBookRecord == supBook && ref.FirstSheet == sheet1 && ref.LastSheet == sheet2) return i;
  }
  return -1;
}

int32_t TReferences::FindExternName(int32_t supBook, const TExternNameRecord& extName) const {
  const TExternNameRecordList& names = FSupBooks[supBook]->ExternNames();
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names[i]->Data == extName.Data) return i;
  return -1;
}

UString TReferences::GetExternName(int32_t externSheetIndex, int32_t externNameIndex, UString& externBookName,
                                   int32_t& sheetIndexInOtherFile) const {
  const TSupBookRecord* book = SupBookOf(externSheetIndex);
  const TExternNameRecord* name = book->ExternNames()[externNameIndex - 1];
  externBookName = book->BookName();
  sheetIndexInOtherFile = name->SheetIndexInOtherFile();
  return name->Name();
}

// ---- names ----

namespace {

[[noreturn]] void NameIndexOutOfBounds(int32_t index, const char16_t* what, int32_t count) {
  XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {index, UString(what), 0, count - 1});
}

const TNameRecord& DefinedName(const TWorkbookGlobals& globals, int32_t nameIndex) {
  const auto* names = dynamic_cast<const TNameRecordList*>(globals.Names.get());
  const int32_t count = names ? names->Count() : 0;
  if (nameIndex < 0 || nameIndex >= count) NameIndexOutOfBounds(nameIndex, u"NameIndex", count);
  return names->Item(nameIndex);
}

const TExternNameRecord& ExternName(const TSupBookRecord& book, int32_t nameIndex) {
  const int32_t count = book.ExternNames().Count();
  if (nameIndex < 0 || nameIndex >= count) NameIndexOutOfBounds(nameIndex, u"NameIndex", count);
  return *book.ExternNames()[nameIndex];
}

}  // namespace

int32_t TReferences::NameBook(int32_t sheetRef) const {
  int32_t book = FLocalSupBook;
  if (sheetRef >= 0) {
    CheckRef(sheetRef);
    book = FExternRefs.Item(sheetRef).SupBookRecord;
  }
  if (book >= FSupBooks.Count()) NameIndexOutOfBounds(book, u"idx", FSupBooks.Count());
  return book;
}

UString TReferences::GetName(int32_t sheetRef, int32_t nameIndex, const TWorkbookGlobals& globals,
                             bool writingXlsx) const {
  const int32_t book = NameBook(sheetRef);
  UString text;
  if (book < 0 || FSupBooks[book]->IsLocal()) {
    text = DefinedName(globals, nameIndex).Name;
    if (writingXlsx) text = TXlsNamedRange::GetXlsxInternal(text);
  } else {
    text = ExternName(*FSupBooks[book], nameIndex).Name();
  }
  bool isInternal = false;
  return TXlsNamedRange::IsValidRangeName(text, isInternal) ? text : TCellAddress::QuoteSheet(text);
}

UString TReferences::GetSheetFromName(int32_t sheetRef, int32_t nameIndex, const TWorkbookGlobals& globals) const {
  const int32_t book = NameBook(sheetRef);
  if (book < 0 || FSupBooks[book]->IsLocal()) {
    const int32_t sheet = DefinedName(globals, nameIndex).RangeSheet;
    if (sheet < 0 || sheet > 65533) return UString();
    return globals.GetSheetName(sheet);
  }
  const TSupBookRecord& supBook = *FSupBooks[book];
  const int32_t s = ExternName(supBook, nameIndex).SheetIndexInOtherFile();
  if (s == 0) return UString();
  const TGlobalsSheetNames sheetNames(globals);
  return supBook.SheetName(s - 1, &sheetNames);
}

// ---- formula text ----

UString TReferences::GetSheetName(int32_t sheetRef, const ISheetNameSource* globals, bool writingXlsx,
                                  bool writingCFsOrDvs, bool inMacroSheet) const {
  CheckRef(sheetRef);
  const TExternRef& ref = FExternRefs.Item(sheetRef);
  if (writingXlsx && inMacroSheet && ref.FirstSheet == kNoSheet && ref.LastSheet == kNoSheet) return u"!";
  const TSupBookRecord* book = FSupBooks[ref.SupBookRecord];
  UString sheets = book->SheetName(ref.FirstSheet, globals);
  if (ref.LastSheet != ref.FirstSheet) sheets += u":" + book->SheetName(ref.LastSheet, globals);
  return GetSheetName(ref.SupBookRecord, sheets, globals, writingXlsx && !writingCFsOrDvs);
}

UString TReferences::GetSheetName(int32_t supBook, const UString& sheets, const ISheetNameSource*,
                                  bool writingXlsxAndNotCFs) const {
  UString text;
  if (IsLocal(supBook)) {
    text = sheets;
    if (writingXlsxAndNotCFs && sheets.empty()) text = u"[0]";
  } else if (!writingXlsxAndNotCFs) {
    text = BookName(supBook);
    if (!sheets.empty()) {
      const size_t slash = text.rfind(u'\\');
      text.insert(slash == UString::npos ? 0 : slash + 1, u"[");
      text += u"]";
    }
    text += sheets;
  } else {
    if (!IsAddin(supBook)) {
      int32_t n = supBook + 1;
      for (int32_t i = 0; i < supBook && i < FSupBooks.Count(); ++i)
        if (!FSupBooks[i]->NeedsSavingXlsx()) --n;
      text = u"[" + ToDecimal(n) + u"]";
    }
    text += sheets;
  }
  if (text.empty()) return text;
  return TCellAddress::QuoteSheet(text) + u"!";
}

// ---- adding ----

int32_t TReferences::FindOrAdd(int32_t supBook, int32_t firstSheet, int32_t lastSheet) {
  const int32_t found = FindExternSheet(supBook, firstSheet, lastSheet);
  if (found >= 0) return found;
  return FExternRefs.Add({uint16_t(supBook), firstSheet, lastSheet});
}

void TReferences::EnsureLocalSupBook(int32_t sheetCount) {
  if (FLocalSupBook < 0) AddSupBook(TSupBookRecord::Create(sheetCount));
}

int32_t TReferences::EnsureAddinSupBook() {
  for (int32_t i = 0; i < FSupBooks.Count(); ++i)
    if (FSupBooks[i]->IsAddin()) return i;
  return FSupBooks.Add(TSupBookRecord::CreateAddin());
}

int32_t TReferences::AddSheet(int32_t sheetCount, int32_t firstSheet, int32_t lastSheet) {
  if (FLocalSupBook >= 0) {
    const int32_t found = FindExternSheet(FLocalSupBook, firstSheet, lastSheet);
    if (found >= 0) return found;
  }
  EnsureLocalSupBook(sheetCount);
  return FExternRefs.Add({uint16_t(FLocalSupBook), firstSheet, lastSheet});
}

int32_t TReferences::EnsureSupBook(const UString& fileName, const UString& firstSheetName,
                                   const UString& lastSheetName, int32_t& firstSheet, int32_t& lastSheet) {
  int32_t book = -1;
  for (int32_t i = 0; i < FSupBooks.Count() && book < 0; ++i) {
    if (FSupBooks[i]->IsAddin()) continue;
    if (String_Equals(FSupBooks[i]->BookName(), fileName, StringComparison::OrdinalIgnoreCase)) book = i;
  }
  if (book < 0) book = FSupBooks.Add(TSupBookRecord::CreateExternalRef(fileName, firstSheetName));
  firstSheet = FSupBooks[book]->EnsureExternalSheet(firstSheetName);
  lastSheet = FSupBooks[book]->EnsureExternalSheet(lastSheetName);
  return book;
}

int32_t TReferences::AddSheetFromExternalFile(const UString& fileName, const UString& firstSheetName,
                                              const UString& lastSheetName) {
  int32_t first = 0, last = 0;
  const int32_t book = EnsureSupBook(fileName, firstSheetName, lastSheetName, first, last);
  return FindOrAdd(book, first, last);
}

int32_t TReferences::AddSheetFromXlsxFile(int32_t supBook, const UString& firstSheetName,
                                          const UString& lastSheetName, bool raiseOnInvalid) {
  if (supBook < 0 || supBook >= FSupBooks.Count()) {
    if (raiseOnInvalid) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    return -1;
  }
  const int32_t first = FSupBooks[supBook]->EnsureExternalSheet(firstSheetName);
  const int32_t last = FSupBooks[supBook]->EnsureExternalSheet(lastSheetName);
  return FindOrAdd(supBook, first, last);
}

void TReferences::AddAddinExternalName(const UString& name, int32_t& externSheetIndex, int32_t& externNameIndex) {
  const int32_t book = EnsureAddinSupBook();
  externNameIndex = EnsureExternAddin(book, name);
  externSheetIndex = FindOrAdd(book, kNoSheet, kNoSheet);
}

int32_t TReferences::EnsureExternAddin(int32_t supBook, const UString& name) {
  TSupBookRecord* book = FSupBooks[supBook];
  if (!book->IsAddin()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TExternNameRecordList& names = book->ExternNames();
  for (int32_t i = 0; i < names.Count(); ++i)
    if (String_Equals(names[i]->Name(), name, StringComparison::OrdinalIgnoreCase)) return i;
  return names.Add(TExternNameRecord::CreateAddin(name));
}

int32_t TReferences::EnsureExternName(int32_t externSheet, const UString& name) {
  const TExternRef ref = FExternRefs.Item(externSheet);
  TSupBookRecord* book = FSupBooks[ref.SupBookRecord];
  if (ref.FirstSheet != ref.LastSheet || book->IsAddin()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const int32_t s = ref.FirstSheet == kNoSheet ? 0 : ref.FirstSheet + 1;
  TExternNameRecordList& names = book->ExternNames();
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names[i]->SheetIndexInOtherFile() == s &&
        String_Equals(names[i]->Name(), name, StringComparison::OrdinalIgnoreCase))
      return i;
  return names.Add(TExternNameRecord::CreateExternName(s, String_ToUpperInvariant(name)));
}

// ---- copying from another table ----

int32_t TReferences::CopySupBook(const TReferences& source, int32_t sourceRef) {
  const TSupBookRecord* book = source.SupBookOf(sourceRef);
  for (int32_t i = 0; i < FSupBooks.Count(); ++i)
    if (FSupBooks[i]->Data == book->Data) return i;
  std::unique_ptr<TSupBookRecord> typed = CloneRecordAs(book, nullptr);
  const bool local = typed->IsLocal();
  const int32_t pos = FSupBooks.Add(std::move(typed));
  if (local && FLocalSupBook < 0) FLocalSupBook = pos;
  return pos;
}

int32_t TReferences::CopySheet(int32_t sourcePos, const TReferences& source, const ISheetNameSource& sourceNames,
                               const ISheetNameSource& destNames, int32_t sourceFormulaSheet,
                               int32_t destFormulaSheet) {
  if (sourcePos < 0 || sourcePos > kNoSheet) return sourcePos;
  const TExternRef ref = source.FExternRefs.Item(sourcePos);
  if (!source.IsLocal(ref.SupBookRecord)) {
    const int32_t book = CopySupBook(source, sourcePos);
    return FindOrAdd(book, ref.FirstSheet, ref.LastSheet);
  }
  if (ref.FirstSheet == sourceFormulaSheet && ref.LastSheet == sourceFormulaSheet)
    return AddSheet(destNames.SheetCount(), destFormulaSheet);
  const int32_t first = std::min(ref.FirstSheet, ref.LastSheet);
  const int32_t last = std::max(ref.FirstSheet, ref.LastSheet);
  if (last >= sourceNames.SheetCount()) return -1;
  const UString firstName = sourceNames.GetSheetName(first);
  int32_t k = -1;
  for (int32_t i = 0; i < destNames.SheetCount() && k < 0; ++i)
    if (destNames.GetSheetName(i) == firstName) k = i;
  if (k < 0) return -1;
  for (int32_t s = first + 1; s <= last; ++s) {
    const int32_t d = k + (s - first);
    if (d >= destNames.SheetCount() || destNames.GetSheetName(d) != sourceNames.GetSheetName(s)) return -1;
  }
  return AddSheet(destNames.SheetCount(), k, k + last - first);
}

int32_t TReferences::CopyExternName(int32_t externSheetIndex, int32_t& externNameIndex,
                                    const IRecordReferences& sourceTable) {
  const TReferences& source = static_cast<const TReferences&>(sourceTable);
  const TExternRef ref = source.FExternRefs.Item(externSheetIndex);
  const TExternNameRecord* name = source.SupBookOf(externSheetIndex)->ExternNames()[externNameIndex - 1];
  const int32_t book = CopySupBook(source, externSheetIndex);
  const int32_t found = FindExternName(book, *name);
  if (found >= 0) {
    externNameIndex = found + 1;
  } else {
    TExternNameRecordList& names = FSupBooks[book]->ExternNames();
    names.Add(CloneRecordAs(name, nullptr));
    externNameIndex = names.Count();
  }
  return FindOrAdd(book, ref.FirstSheet, ref.LastSheet);
}

// ---- sheets inserted and deleted; saving ----

void TReferences::InsertSheets(int32_t beforeSheet, int32_t sheetCount) {
  FExternRefs.InsertSheets(beforeSheet, sheetCount, FSupBooks);
  if (FLocalSupBook >= 0) FSupBooks[FLocalSupBook]->InsertSheets(sheetCount);
}

int32_t TReferences::TotalSize() const {
  int32_t total = FSupBooks.Get_TotalSize();
  if (FSupBooks.Count() > 0) total += FExternRefs.TotalSize();
  return total;
}

void TReferences::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  if (FSupBooks.Count() == 0) return;
  for (int32_t i = 0; i < FSupBooks.Count(); ++i) FSupBooks[i]->SaveToStream(dataStream, saveData, 0);
  FExternRefs.SaveToStream(dataStream);
}

}  // namespace dedodiv
