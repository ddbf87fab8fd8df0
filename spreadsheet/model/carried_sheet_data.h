#pragma once
// Sheet data read from an .xls only to be written back: scenarios, the
// records of pivot tables and of query tables, and the sheet's data
// connection records. None is interpreted; each is copied with its sheet
// and written back in its place of the sheet stream, byte for byte, and no
// range operation changes it.

#include <cstdint>
#include <memory>

#include "spreadsheet/recordbase/record_list.h"

namespace dedodiv {

class IDataStream;
class TSheetInfo;
struct TSaveData;

// SCENMAN (or none) and the SCENARIO records in load order.
class TScenarios {
 public:
  std::unique_ptr<TBaseRecord> ScenMan;
  TMiscRecordList Scenarios;
  void CopyFrom(const TScenarios& source, TSheetInfo* sheetInfo);
  // SCENMAN when present, then every SCENARIO (also without SCENMAN).
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
};

// The pivot-table records of the sheet (SXVIEW and the records that follow
// it) in load order.
class TPivotViewList {
 public:
  TMiscRecordList PivotItems;
  void CopyFrom(const TPivotViewList& source, TSheetInfo* sheetInfo);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  // The SXVIEW records: one per pivot table.
  int32_t PivotCount() const;
};

// The query-table records of the sheet (QSI and the records of the query
// family after it) in load order.
class TQueryTableList {
 public:
  TMiscRecordList QueryItems;
  void CopyFrom(const TQueryTableList& source, TSheetInfo* sheetInfo);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
};

// DCON (or none) and the sheet's DCONNAME, DCONBIN and DCONREF records.
class TDConn {
 public:
  std::unique_ptr<TBaseRecord> DCon;
  TMiscRecordList DConList;
  void CopyFrom(const TDConn& source, TSheetInfo* sheetInfo);
  // Nothing without DCON; else DCON, then the list.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
};

}  // namespace dedodiv
