#pragma once
// Records the model carries from load to save without reading them: pivot
// tables and caches, query tables, scenarios, validation lists, routing
// slips, web publishing, table features, OLAP metadata and more. Each kind
// has its own class only so that the record dispatcher can tell them apart;
// their bytes and CONTINUE chains stay as read and are written back
// unchanged. One class may stand for several ids: the id is kept per record.
//
// References inside these records are not adjusted when rows or columns move.

#include <cstdint>
#include <memory>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

// Gives a record class the copy of its own class: same id, data and chain.
// Self needs the loader constructor (id, data, chain).
template <class Self, class Base = TxBaseRecord>
class TRecordWithCopy : public Base {
 public:
  using Base::Base;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    std::unique_ptr<TContinueRecord> none;
    auto copy = std::make_unique<Self>(this->Id, TBytes(), none);
    this->CopyRawInto(*copy);
    return copy;
  }
};

#define DEDODIV_RAW_RECORD(Name, Base)                          \
  class Name : public TRecordWithCopy<Name, Base> {            \
   public:                                                      \
    using TRecordWithCopy<Name, Base>::TRecordWithCopy;         \
  };

class TPivotTableRecord : public TRecordWithCopy<TPivotTableRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};
class TRangeRecord : public TRecordWithCopy<TRangeRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};

DEDODIV_RAW_RECORD(TPivotCacheRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TPivotSheetRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TSxViewRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TSxViewLinkRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TPivotChartBitsRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TChartSBaseRefRecord, TPivotTableRecord)
DEDODIV_RAW_RECORD(TDVRecord, TRangeRecord)

DEDODIV_RAW_RECORD(TFrtInfoRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TLprRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TBigNameRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TScenManRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TScenarioRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TSortRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDropDownObjIdsRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TRRSortRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TLRngRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDConRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDConNameRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDConRefRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDConBinRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TWebPubRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TFeatRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TFeatHdr11Record, TxBaseRecord)
DEDODIV_RAW_RECORD(TFeat1112Record, TxBaseRecord)
DEDODIV_RAW_RECORD(TList12Record, TxBaseRecord)
DEDODIV_RAW_RECORD(TExcel9FileRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TObNoMacrosRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TOleObjectSizeRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TObProjRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDocRouteRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TRecipNameRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TUserBViewRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TWOptRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TLelRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TFnGroupRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TMetaDataRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TRTDRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDConnRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TGUIDTypeLibRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TTXORecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TPhoneticRecord, TxBaseRecord)
DEDODIV_RAW_RECORD(TDValRecord, TxBaseRecord)
#undef DEDODIV_RAW_RECORD

// The raw record class that claims an id, made with the loader constructor
// (the chain passes to the record); none for an id no raw class claims.
// A FEAT record comes back as TFeatRecord: telling protected ranges apart
// is the dispatcher's job. TXO is left to the drawing loader.
std::unique_ptr<TxBaseRecord> CreateRawRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);

}  // namespace dedodiv
