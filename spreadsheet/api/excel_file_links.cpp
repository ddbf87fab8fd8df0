// The links of a workbook: the other workbooks its formulas and names refer
// to. They are the entries of the reference table that stand for other
// books (the add-in book included, which has no file name and cannot be
// pointed at one); the entry of the workbook itself, where it has one, is
// skipped, so link i is entry i - 1, or entry i once the own entry is
// reached.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"

namespace dedodiv {

namespace {

// The position in the reference table of the 1-based link.
int32_t LinkPosition(const TReferences& refs, int32_t index) {
  int32_t i = index - 1;
  const int32_t own = refs.LocalSupBook();
  if (own >= 0 && i >= own) ++i;
  return i;
}

// The entry of the 1-based link, after checking it against the links there are.
TSupBookRecord& LinkEntry(const TWorkbook& workbook, int32_t linkCount, int32_t index) {
  TExcelFile::CheckRange(index, 1, linkCount, TZozParam::Index);
  TReferences& refs = *workbook.Globals().References;
  return *refs.Supbooks()[LinkPosition(refs, index)];
}

// Every reference-table entry but the workbook's own.
int32_t LinkCountOf(const TWorkbook& workbook) {
  const TReferences* refs = workbook.Globals().References.get();
  if (!refs) return 0;
  return refs->Supbooks().Count() - (refs->LocalSupBook() >= 0 ? 1 : 0);
}

}  // namespace

int32_t DAziZada::Get_LinkCount() const {
  CheckConnected();
  return LinkCountOf(*FWorkbook);
}

UString DAziZada::GetLink(int32_t index) const { return LinkEntry(*FWorkbook, Get_LinkCount(), index).BookName(); }

void DAziZada::SetLink(int32_t index, const UString& value) {
  TSupBookRecord& entry = LinkEntry(*FWorkbook, Get_LinkCount(), index);
  // The add-in functions' entry names no file that could be replaced.
  if (entry.IsAddin())
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue3, {ZozParamName(TZozParam::Index), index});
  entry.SetBookName(value);
}

int32_t DAziZada::GetXlsxLinkSheet(int32_t link, const std::u16string& firstSheet, const std::u16string& lastSheet) {
  if (link < 1 || link > LinkCountOf(*FWorkbook)) return -1;
  TReferences& refs = *FWorkbook->Globals().References;
  const int32_t position = LinkPosition(refs, link);
  if (refs.Supbooks()[position]->IsAddin()) return -1;
  return refs.AddSheetFromXlsxFile(position, firstSheet, lastSheet, false);
}

}  // namespace dedodiv
