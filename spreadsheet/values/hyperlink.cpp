#include "spreadsheet/values/hyperlink.h"

#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

std::u16string THyperLink::Get_FullUrl() const {
  if (FLinkType == THyperLinkType::CurrentWorkbook) {
    const std::u16string& ref = FText.empty() ? FTextMark : FText;
    return ref.empty() || ref.front() == u'#' ? ref : u"#" + ref;
  }
  std::u16string url = ZozUtils::JoinHyperlinks(FBaseUrl, FText);
  if (!FTextMark.empty()) url += FTextMark.front() == u'#' ? FTextMark : u"#" + FTextMark;
  return url;
}

}  // namespace dedodiv
