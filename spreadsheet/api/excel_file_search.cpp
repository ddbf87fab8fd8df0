// Find and Replace on the active sheet, over the matcher and walk of
// search_replace.h.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/search_replace.h"

namespace dedodiv {

TCellAddress DAziZada::Find(const TCellValue& value, const TXlsCellRange& range, const TCellAddress& start,
                            bool byRows, bool caseInsensitive, bool searchInFormulas, bool wholeCellContents) {
  CheckConnected();
  TSearch search(value, caseInsensitive, searchInFormulas, wholeCellContents, Get_OptionsDates1904());
  TSearchAndReplace::Search(*this, range, start, byRows, search);
  return search.Cell;
}

int32_t DAziZada::Replace(const TCellValue& oldValue, const TCellValue& newValue, const TXlsCellRange& range,
                          bool caseInsensitive, bool searchInFormulas, bool wholeCellContents,
                          const std::function<void(TReplaceAction&)>& replaceAction) {
  CheckConnected();
  TReplace replace(oldValue, newValue, caseInsensitive, searchInFormulas, wholeCellContents, Get_OptionsDates1904(),
                   replaceAction);
  TSearchAndReplace::Search(*this, range, TCellAddress(), false, replace);
  return replace.ReplaceCount;
}

}  // namespace dedodiv
