#pragma once
// The BIFF8 chart records of a chart, kept as a tree: a record followed by
// BEGIN owns the records up to the matching END as its children (the child
// list starts with that BEGIN and ends with that END). Records are kept as
// read and written back unchanged; their fields are read by the chart API.
//
// The formulas inside chart records (series sources and linked texts) do
// not follow range operations yet.

#include <cstdint>
#include <memory>

#include "spreadsheet/records/base_record.h"
#include "spreadsheet/records/record_list.h"

namespace dedodiv {

class TChartRecordList;

namespace XlrChart {
constexpr uint16_t UNITS = 0x1001;
constexpr uint16_t CHART = 0x1002;
constexpr uint16_t SERIES = 0x1003;
constexpr uint16_t BEGIN = 0x1033;
constexpr uint16_t END = 0x1034;
constexpr uint16_t SBASEREF = 0x1048;
constexpr uint16_t FBI = 0x1060;
constexpr uint16_t SIINDEX = 0x1065;
constexpr uint16_t FRTINFO = 0x0850;
constexpr uint16_t SXVIEWLINK = 0x0858;
constexpr uint16_t PIVOTCHARTBITS = 0x0859;
constexpr uint16_t CRTMLFRT = 0x089E;
}  // namespace XlrChart

class TChartBaseRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  ~TChartBaseRecord() override;

  // The records between the BEGIN after this one and its END; none when
  // no BEGIN followed.
  std::unique_ptr<TChartRecordList> FChildren;
  // A new, empty child list.
  TChartRecordList& CreateChildren();

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  // The record, then its children.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
};

class TChartRecordList : public TBaseRecordList<TChartBaseRecord> {
 public:
  // Every record of the tree, in file order.
  int64_t TotalTreeSize() const;
};

}  // namespace dedodiv
