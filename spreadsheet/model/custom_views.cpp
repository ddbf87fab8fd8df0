// Custom views: loading order, copies and the records they write.

#include "spreadsheet/model/custom_views.h"

#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/sheet_view_records.h"

namespace dedodiv {

namespace {

constexpr uint16_t USERSVIEWEND = 0x01AB;
constexpr int32_t UserSViewEndSize = 6;

std::u16string GuidKey(const TGUID& guid) { return GuidToStringN(guid); }

}  // namespace

TCustomView::TCustomView(std::unique_ptr<TUserSViewBeginRecord> view)
    : View(std::move(view)),
      Selection(std::make_unique<TSheetSelection>()),
      HPageBreaks(std::make_unique<THPageBreakList>()),
      VPageBreaks(std::make_unique<TVPageBreakList>()),
      Setup(std::make_unique<TPageSetup>()),
      AutoFilter(std::make_unique<TAutoFilter>()) {}

TCustomView::~TCustomView() = default;

TGUID TCustomView::Guid() const { return View ? View->Get_CustomView() : TGUID(); }

std::unique_ptr<TCustomView> TCustomView::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TCustomView>(CloneRecordAs(View.get(), sheetInfo));
  copy->Selection = TSheetSelection::Clone(Selection.get());
  if (!copy->Selection) copy->Selection = std::make_unique<TSheetSelection>();
  copy->HPageBreaks->CopyFrom(HPageBreaks.get());
  copy->VPageBreaks->CopyFrom(VPageBreaks.get());
  copy->Setup = Setup->Clone(sheetInfo);
  copy->AutoFilter = AutoFilter->Clone(sheetInfo);
  copy->Others.CopyFrom(&Others, sheetInfo);
  return copy;
}

void TCustomView::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (View) View->SaveToStream(dataStream, saveData, 0);
  // A view has no window of its own: every pane it selected in is written.
  for (TPanePosition pos : TSheetSelection::RecordOrder)
    if (const TPaneSelection* pane = Selection->CalcPane(int32_t(pos))) pane->SaveToStream(dataStream, saveData, pos);
  HPageBreaks->SaveToStream(dataStream, saveData, range);
  VPageBreaks->SaveToStream(dataStream, saveData, range);
  Setup->SaveToStream(dataStream, saveData, Guid());
  AutoFilter->SaveToStream(dataStream, saveData);
  Others.SaveToStream(dataStream, saveData, 0);
  dataStream.WriteHeader(USERSVIEWEND, 2);
  dataStream.Write16(1);
}

int32_t TCustomView::TotalSize(const TXlsCellRange& range) {
  int32_t total = View ? View->TotalSize() : 0;
  for (TPanePosition pos : TSheetSelection::RecordOrder)
    if (const TPaneSelection* pane = Selection->CalcPane(int32_t(pos))) total += pane->TotalSize(nullptr);
  return total + HPageBreaks->TotalSize(range) + VPageBreaks->TotalSize(range) + Setup->TotalSize() +
         AutoFilter->TotalSize() + Others.Get_TotalSize() + UserSViewEndSize;
}

TCustomViewList::TCustomViewList() = default;
TCustomViewList::~TCustomViewList() = default;

TCustomView& TCustomViewList::Add(std::unique_ptr<TUserSViewBeginRecord> record) {
  FList.push_back(std::make_unique<TCustomView>(std::move(record)));
  TCustomView* view = FList.back().get();
  ViewCache[GuidKey(view->Guid())] = view;
  return *view;
}

TCustomView* TCustomViewList::Find(const TGUID& guid) const {
  const auto found = ViewCache.find(GuidKey(guid));
  return found == ViewCache.end() ? nullptr : found->second;
}

std::unique_ptr<TCustomViewList> TCustomViewList::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TCustomViewList>();
  for (const auto& view : FList) {
    copy->FList.push_back(view->Clone(sheetInfo));
    TCustomView* added = copy->FList.back().get();
    copy->ViewCache[GuidKey(added->Guid())] = added;
  }
  return copy;
}

void TCustomViewList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  for (const auto& view : FList) view->SaveToStream(dataStream, saveData, range);
}

int32_t TCustomViewList::TotalSize(const TXlsCellRange& range) {
  int32_t total = 0;
  for (const auto& view : FList) total += view->TotalSize(range);
  return total;
}

}  // namespace dedodiv
