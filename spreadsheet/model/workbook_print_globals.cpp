// The formula printer's view of a workbook, over the globals' reference
// table and name list.

#include "spreadsheet/model/workbook_print_globals.h"

#include <algorithm>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {
const UString kNoName = u"#NAME?";
const UString kXlnm = u"_xlnm.";
// The sheet of a reference entry that names the book itself, no sheet of it.
constexpr int32_t kBookItself = 65534;

// The name of an item of another book or link as a formula spells it: a DDE
// or OLE item ("R1C1,R2C2", "Sheet1!Range") may hold what no name holds, and
// is then quoted so that the formula reads back to the same item.
UString ExternItemText(const UString& name) {
  const auto plain = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'\\' || c == u'?' || c > 0x7F;
  };
  if (std::all_of(name.begin(), name.end(), plain)) return name;
  UString quoted(1, u'\'');
  for (const char16_t c : name) {
    if (c == u'\'') quoted += c;
    quoted += c;
  }
  return quoted + u'\'';
}
}  // namespace

int32_t TWorkbookPrintGlobals::ExternRefsCount() const { return FGlobals.References->ExternRefsCount(); }

void TWorkbookPrintGlobals::GetSheetsFromExternSheet(int32_t externSheet, int32_t& firstSheet,
                                                     int32_t& lastSheet) const {
  const auto& ref = FGlobals.References->ExternRef(externSheet);
  firstSheet = ref.FirstSheet;
  lastSheet = ref.LastSheet;
}

UString TWorkbookPrintGlobals::GetSheetName(int32_t externSheet, bool writingXlsx, bool writingCFsOrDvs,
                                            bool inMacroSheet) const {
  const TGlobalsSheetNames names(FGlobals);
  return FGlobals.References->GetSheetName(externSheet, &names, writingXlsx, writingCFsOrDvs, inMacroSheet);
}

bool TWorkbookPrintGlobals::IsLocal(int32_t externSheet) const {
  return externSheet < 0 || FGlobals.References->IsLocalSheet(externSheet);
}

UString TWorkbookPrintGlobals::NameText(const UString& name, bool writingXlsx) {
  const UString xlsx = TXlsNamedRange::GetXlsxInternal(name);
  if (writingXlsx || xlsx == name) return xlsx;
  return xlsx.substr(kXlnm.size());
}

bool TWorkbookPrintGlobals::ThroughBook(int32_t externSheet) const {
  if (externSheet < 0 || externSheet >= FGlobals.References->ExternRefsCount()) return false;
  const auto& ref = FGlobals.References->ExternRef(externSheet);
  return ref.FirstSheet == kBookItself && ref.LastSheet == kBookItself;
}

// A name local to a sheet, reached from another sheet or through a sheet's
// entry, is written with its sheet: bare, it would name the formula's own
// or the workbook's name of that text. Reached through the book's own entry
// with no sheet known, it stays bare, as the entry alone tells nothing.
bool TWorkbookPrintGlobals::WithItsSheet(const TNameRecord& name, int32_t externSheet) const {
  if (name.RangeSheet < 0 || name.RangeSheet >= FGlobals.Get_SheetCount() || name.RangeSheet == FSheet) return false;
  return FSheet >= 0 || (externSheet >= 0 && !ThroughBook(externSheet));
}

UString TWorkbookPrintGlobals::GetName(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const {
  if (IsLocal(externSheet)) {
    const TNameRecordList& names = *FGlobals.Names;
    if (nameIndex < 0 || nameIndex >= names.Count()) return kNoName;
    const TNameRecord& name = names.Item(nameIndex);
    const UString text = NameText(name.Name, writingXlsx);
    if (!WithItsSheet(name, externSheet)) return text;
    return TCellAddress::QuoteSheet(FGlobals.GetSheetName(name.RangeSheet)) + u"!" + text;
  }
  UString book;
  int32_t sheetInOtherFile = -1;
  return ExternItemText(FGlobals.References->GetExternName(externSheet, nameIndex + 1, book, sheetInOtherFile));
}

// A name of this workbook that a token reaches through the workbook's own
// book entry (a chart's "[0]!Total") keeps that book number in a package,
// unless the name is written with its sheet; elsewhere it is the bare name.
UString TWorkbookPrintGlobals::GetNameXPrefix(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const {
  if (externSheet < 0) return UString();
  if (FGlobals.References->IsLocalSheet(externSheet)) {
    if (!writingXlsx || !ThroughBook(externSheet)) return UString();
    const TNameRecordList& names = *FGlobals.Names;
    if (nameIndex >= 0 && nameIndex < names.Count() && WithItsSheet(names.Item(nameIndex), externSheet))
      return UString();
  }
  return GetBookPrefix(externSheet, writingXlsx);
}

UString TWorkbookPrintGlobals::GetBookPrefix(int32_t externSheet, bool writingXlsx) const {
  const TGlobalsSheetNames names(FGlobals);
  return FGlobals.References->GetSheetName(FGlobals.References->GetSupBook(externSheet), UString(), &names,
                                           writingXlsx);
}

// The items of a structured reference name columns that only the table
// definition turns back into text; the workbook object gives it.
UString TWorkbookPrintGlobals::StructRefText(const TStructRefToken& token, bool writingXlsx) const {
  const TDrawingWorkbook* xls = FGlobals.Workbook;
  const ITableDefinition* table =
      xls != nullptr && token.ExternSheet() < 0 ? xls->GetTable(token.Table(), true) : nullptr;
  return token.GetText(writingXlsx, table, nullptr, -1);
}

// Only a function a newer file format stores with its prefix shows another
// name than it is stored under; the registration says which.
bool TWorkbookPrintGlobals::GetUserDefinedFunctionName(const UString& name, UString& registeredName) const {
  static constexpr std::u16string_view prefix = u"_xlfn.";
  const TDrawingWorkbook* xls = FGlobals.Workbook;
  if (xls == nullptr || !StartsWith(name, prefix, StringComparison::OrdinalIgnoreCase)) return false;
  const TUserDefinedFunctionContainer* found =
      xls->GetUserDefinedFunctionFromDisplayName(name.substr(prefix.size()));
  if (found == nullptr || found->UserFunction == nullptr ||
      !String_Equals(found->UserFunction->InternalName, name, StringComparison::OrdinalIgnoreCase))
    return false;
  registeredName = found->UserFunction->Name;
  return true;
}

}  // namespace dedodiv
