// The text a formula writes before "!" turned into an extern-sheet entry:
// an optional file part ending in "]", then one sheet name or two joined
// by ":". Sheets of this workbook that do not exist give the entry of a
// deleted sheet (0xFFFF); sheets of other files are taken as named.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workspace.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

namespace {

constexpr int32_t kDeletedSheet = 0xFFFF;
constexpr int32_t kNoSheet = 0xFFFE;

bool IsBlank(const UString& s) {
  for (char16_t c : s)
    if (c > u' ') return false;
  return true;
}

// The number of a package link, as "[2]" writes it; -1 for other text.
int32_t LinkNumber(const UString& text) {
  if (text.empty() || text.size() > 9) return -1;
  int32_t n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

}  // namespace

void DAziZada::GetExternalFileLink(const TWorkspace* workspace, const UString& text, bool useWorkspace,
                                   UString& fileName, UString& sheetPart) {
  const size_t close = text.rfind(u']');
  if (close == UString::npos || close == 0) {
    if (useWorkspace && workspace != nullptr && workspace->Get_Item(text) != nullptr) {
      fileName = text;
      sheetPart.clear();
    } else {
      fileName.clear();
      sheetPart = text;
    }
    return;
  }
  fileName.clear();
  for (size_t i = 0; i < close; ++i)
    if (text[i] != u'[') fileName.push_back(text[i]);
  sheetPart = text.substr(close + 1);
}

void DAziZada::SplitSheetNames(const UString& text, UString& firstName, UString& lastName) {
  const size_t colon = text.find(u':');
  if (colon == UString::npos) {
    firstName = lastName = text;
    return;
  }
  if (text.find(u':', colon + 1) != UString::npos) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {text});
  firstName = text.substr(0, colon);
  lastName = text.substr(colon + 1);
}

void DAziZada::GetExternSheetIndexes(const UString& text, int32_t& first, int32_t& last, bool workbookLevelA,
                                     bool workbookLevelB) const {
  UString firstName, lastName;
  SplitSheetNames(text, firstName, lastName);
  const TWorkbook& workbook = CheckWkConnected();
  int32_t index = -1;
  if (workbook.FindSheet(firstName, index))
    first = index;
  else
    first = workbookLevelA && workbookLevelB && text.empty() ? kNoSheet : kDeletedSheet;
  last = first;
  if (text.find(u':') == UString::npos) return;
  if (!workbook.FindSheet(lastName, index)) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {lastName});
  last = index;
}

int32_t DAziZada::GetExternSheetFull(const UString& text, bool allowRange, bool numberedLink, bool treatAsFile,
                                     bool workbookLevel, bool useWorkspace, bool& isLocal, int32_t& firstSheet) {
  isLocal = false;
  firstSheet = -1;
  TReferences& refs = *CheckWkConnected().Globals().References;
  UString fileName, sheetPart;
  GetExternalFileLink(Get_Workspace(), text, useWorkspace, fileName, sheetPart);
  if (!IsBlank(fileName)) {
    UString first, last;
    SplitSheetNames(sheetPart, first, last);
    if (!allowRange && first != last) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {sheetPart});
    if (allowRange && (first.empty() || last.empty()))
      TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {first.empty() ? first : last});
    if (!numberedLink || treatAsFile) return refs.AddSheetFromExternalFile(fileName, first, last);
    const int32_t link = LinkNumber(fileName);
    if (link < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {text});
    if (link == 0) {
      // "[0]" is this workbook itself.
      isLocal = true;
      int32_t firstIndex = 0, lastIndex = 0;
      GetExternSheetIndexes(sheetPart, firstIndex, lastIndex, false, workbookLevel);
      firstSheet = firstIndex;
      return refs.AddSheet(Get_SheetCount(), firstIndex, lastIndex);
    }
    const int32_t entry = GetXlsxLinkSheet(link, first, last);
    if (entry < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {text});
    return entry;
  }
  isLocal = true;
  int32_t first = 0, last = 0;
  GetExternSheetIndexes(sheetPart, first, last, numberedLink && !treatAsFile, workbookLevel);
  if (!allowRange && first != last) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {sheetPart});
  firstSheet = first;
  return refs.AddSheet(Get_SheetCount(), first, last);
}

}  // namespace dedodiv
