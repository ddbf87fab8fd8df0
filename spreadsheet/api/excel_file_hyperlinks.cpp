// Hyperlinks of the active sheet through the workbook object: links are
// numbered from 1, ranges are 1-based and grow over merged cells, and every
// link handed out carries the document's hyperlink base.

#include <algorithm>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/workbook.h"

namespace dedodiv {

namespace {

// What a link stores. A link that leads nowhere would be written as one
// the readers refuse, so it is refused here. A link into the workbook
// whose place stands in its text keeps it as the text mark, where files
// hold it.
THyperLink CheckedLink(const THyperLink& link) {
  THyperLink result = link;
  if (result.FLinkType == THyperLinkType::CurrentWorkbook && result.FTextMark.empty()) {
    std::swap(result.FTextMark, result.FText);
    if (!result.FTextMark.empty() && result.FTextMark.front() == u'#') result.FTextMark.erase(0, 1);
  }
  if (result.FText.empty() && result.FTextMark.empty()) XlsMessages::ThrowException(TXlsErr::ErrInvalidHyperLink);
  return result;
}

THLinkList& ActiveLinks(const DAziZada& xls) {
  return *xls.Workbook().Sheets().Item(xls.Get_ActiveSheet() - 1).HLinks;
}

// The link of that 1-based number on the active sheet.
THLinkRecord& HyperLinkAt(const DAziZada& xls, int32_t hyperLinkIndex) {
  const THLinkList& links = ActiveLinks(xls);
  TExcelFile::CheckRange(hyperLinkIndex, 1, links.Count(), TZozParam::HyperLinkIndex);
  return *links.Item(hyperLinkIndex - 1);
}

// The 1-based range made 0-based, corners in order.
TXlsCellRange Ordered0(const TXlsCellRange& cellRange) {
  if (cellRange.IsNull()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"CellRange"});
  TXlsCellRange range = cellRange.Dec();
  if (range.Top > range.Bottom) std::swap(range.Top, range.Bottom);
  if (range.Left > range.Right) std::swap(range.Left, range.Right);
  return range;
}

}  // namespace

THyperLink DAziZada::GetHyperLink(int32_t hyperLinkIndex) const {
  const THLinkRecord& link = HyperLinkAt(*this, hyperLinkIndex);
  return link.GetProperties(FDocumentProperties.GetStandardProperty(TPropertyId::LinksBase));
}

void DAziZada::SetHyperLink(int32_t hyperLinkIndex, const THyperLink& link) {
  THLinkRecord& record = HyperLinkAt(*this, hyperLinkIndex);
  record.SetProperties(CheckedLink(link));
}

TXlsCellRange DAziZada::GetHyperLinkCellRange(int32_t hyperLinkIndex) const {
  return HyperLinkAt(*this, hyperLinkIndex).GetCellRange().Inc();
}

void DAziZada::SetHyperLinkCellRange(int32_t hyperLinkIndex, const TXlsCellRange& cellRange) {
  HyperLinkAt(*this, hyperLinkIndex);
  ActiveLinks(*this).SetCellRange(hyperLinkIndex - 1, ExpandAndDecRange(cellRange));
}

void DAziZada::AddHyperLink(const TXlsCellRange& cellRange, const THyperLink& link) {
  CheckConnected();
  const TXlsCellRange range = ExpandAndDecRange(cellRange);
  ActiveLinks(*this).Add(THLinkRecord::CreateNew(range, CheckedLink(link)));
}

void DAziZada::DeleteHyperLink(int32_t hyperLinkIndex) {
  HyperLinkAt(*this, hyperLinkIndex);
  ActiveLinks(*this).Delete(hyperLinkIndex - 1);
}

void DAziZada::LoopHyperLinks(const TXlsCellRange& cellRange, bool fullyInside,
                              const std::function<void(const THyperLink&, const TXlsCellRange&)>& action) const {
  CheckConnected();
  const TXlsCellRange range = Ordered0(cellRange);
  const UString base = FDocumentProperties.GetStandardProperty(TPropertyId::LinksBase);
  std::vector<std::pair<THyperLink, TXlsCellRange>> found;
  ActiveLinks(*this).Loop(range, fullyInside, [&](THLinkRecord& link) {
    found.emplace_back(link.GetProperties(base), link.GetCellRange().Inc());
  });
  for (const auto& [link, linkRange] : found) action(link, linkRange);
}

TXlsCellRange DAziZada::ExpandAndDecRange(const TXlsCellRange& cellRange) const {
  CheckConnected();
  const TXlsCellRange range = Ordered0(cellRange);
  // A link outside the sheet could not be written.
  CheckRowAndCol(range.Top + 1, range.Left + 1);
  CheckRowAndCol(range.Bottom + 1, range.Right + 1);
  TSheet& sheet = ActiveSheetObject();
  const TXlsCellRange first = sheet.CellMergedBounds(range.Top, range.Left);
  const TXlsCellRange last = range.IsOneCell() ? first : sheet.CellMergedBounds(range.Bottom, range.Right);
  return TXlsCellRange::Create(std::min(first.Top, last.Top), std::min(first.Left, last.Left),
                               std::max(first.Bottom, last.Bottom), std::max(first.Right, last.Right));
}

}  // namespace dedodiv
