#pragma once
// The custom views of a sheet: each keeps the selection, page breaks, print
// settings and autofilter it was saved with. They are read from an .xls only
// to be written back: no range operation changes them, and a copied sheet
// takes them along.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/recordbase/record_list.h"

namespace dedodiv {

class IDataStream;
class TAutoFilter;
class THPageBreakList;
class TPageSetup;
class TSheetInfo;
class TSheetSelection;
class TUserSViewBeginRecord;
class TVPageBreakList;
struct TSaveData;
struct TXlsCellRange;

class TCustomView {
 public:
  // A view for a USERSVIEWBEGIN record, with empty members.
  explicit TCustomView(std::unique_ptr<TUserSViewBeginRecord> view);
  ~TCustomView();
  TCustomView(const TCustomView&) = delete;
  TCustomView& operator=(const TCustomView&) = delete;

  std::unique_ptr<TUserSViewBeginRecord> View;
  std::unique_ptr<TSheetSelection> Selection;
  std::unique_ptr<THPageBreakList> HPageBreaks;
  std::unique_ptr<TVPageBreakList> VPageBreaks;
  std::unique_ptr<TPageSetup> Setup;
  std::unique_ptr<TAutoFilter> AutoFilter;
  // Records read inside the view that none of the members holds; written
  // back before the view's end so that nothing of the file is lost.
  TMiscRecordList Others;

  TGUID Guid() const;
  std::unique_ptr<TCustomView> Clone(TSheetInfo* sheetInfo) const;
  // USERSVIEWBEGIN, selection, page breaks, page setup (naming this view),
  // autofilter, the other records, USERSVIEWEND.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int32_t TotalSize(const TXlsCellRange& range);
};

class TCustomViewList {
 public:
  TCustomViewList();
  ~TCustomViewList();
  TCustomViewList(const TCustomViewList&) = delete;
  TCustomViewList& operator=(const TCustomViewList&) = delete;

  // Appends a view made from the record; a later view with the GUID of an
  // earlier one takes its place in the lookup, and both are written.
  TCustomView& Add(std::unique_ptr<TUserSViewBeginRecord> record);
  // The view with this GUID, or none.
  TCustomView* Find(const TGUID& guid) const;
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  TCustomView& operator[](int32_t index) const { return *FList[static_cast<size_t>(index)]; }

  std::unique_ptr<TCustomViewList> Clone(TSheetInfo* sheetInfo) const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int32_t TotalSize(const TXlsCellRange& range);

 private:
  std::vector<std::unique_ptr<TCustomView>> FList;
  // Keyed by the 32 hexadecimal digits of the GUID.
  std::unordered_map<std::u16string, TCustomView*> ViewCache;
};

}  // namespace dedodiv
