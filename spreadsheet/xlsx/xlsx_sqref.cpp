// Range lists of sheet elements: see the header. A deleted range is the
// error literal alone; anything else that is no range still raises the
// parser's "Invalid Cell".

#include "spreadsheet/xlsx/xlsx_sqref.h"

#include <memory>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

std::vector<TXlsCellRange> TXlsxSqref::Read(const std::u16string& text, std::u16string_view what, bool& deletedAll) {
  deletedAll = false;
  static constexpr std::u16string_view Deleted = u"#REF!";
  if (text.find(Deleted) == std::u16string::npos) return TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, text);
  std::u16string kept;
  bool dropped = false;
  for (size_t i = 0; i <= text.size();) {
    size_t j = text.find(u' ', i);
    if (j == std::u16string::npos) j = text.size();
    size_t a = i, b = j;
    while (a < b && text[a] <= u' ') ++a;
    while (b > a && text[b - 1] <= u' ') --b;
    const std::u16string_view item = std::u16string_view(text).substr(a, b - a);
    if (item == Deleted) {
      dropped = true;
    } else if (!item.empty()) {
      if (!kept.empty()) kept += u' ';
      kept += item;
    }
    i = j + 1;
  }
  std::vector<TXlsCellRange> ranges;
  if (!kept.empty()) ranges = TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, kept);
  if (dropped) {
    deletedAll = ranges.empty();
    if (TDedoDivTrace::Get_HasListeners()) {
      std::u16string named(what);
      if (!named.empty() && named[0] >= u'a' && named[0] <= u'z') named[0] = char16_t(named[0] - u'a' + u'A');
      const std::u16string message =
          deletedAll ? named + u" over deleted cells (\"#REF!\") was left out."
                     : u"The deleted cells (\"#REF!\") of " + std::u16string(what) +
                           u" were left out of its ranges; its other cells keep it.";
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::RecoveryInvalidCell, message));
    }
  }
  return ranges;
}

}  // namespace dedodiv
