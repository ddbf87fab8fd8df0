#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

namespace {

template <class T>
std::unique_ptr<TxBaseRecord> Make(int32_t id, TBytes& data, std::unique_ptr<TContinueRecord>& continueRec) {
  return std::make_unique<T>(id, std::move(data), continueRec);
}

}  // namespace

std::unique_ptr<TxBaseRecord> CreateRawRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& c) {
  switch (id) {
    case 0x00B0:
      return Make<TSxViewRecord>(id, data, c);
    case 0x00B1: case 0x00B2: case 0x00B4: case 0x00B5: case 0x00B6: case 0x00C5: case 0x00F0:
    case 0x00F1: case 0x00F2: case 0x00F4: case 0x00F5: case 0x00F7: case 0x00FB: case 0x0100:
    case 0x080C: case 0x080D: case 0x080E: case 0x080F: case 0x0810:
    case 0x0802: case 0x0803: case 0x0804: case 0x0805: case 0x0806: case 0x0807: case 0x080A:
      return Make<TPivotSheetRecord>(id, data, c);
    case 0x00CD: case 0x00DC: case 0x0864: case 0x0881:
    case 0x00D0: case 0x00D1: case 0x00D2: case 0x00D5: case 0x00E3:
      return Make<TPivotCacheRecord>(id, data, c);
    case 0x0858:
      return Make<TSxViewLinkRecord>(id, data, c);
    case 0x0859:
      return Make<TPivotChartBitsRecord>(id, data, c);
    case 0x1048:
      return Make<TChartSBaseRefRecord>(id, data, c);
    case 0x0850:
      return Make<TFrtInfoRecord>(id, data, c);
    case 0x0098:
      return Make<TLprRecord>(id, data, c);
    case 0x0418: case 0x043C:
      return Make<TBigNameRecord>(id, data, c);
    case 0x00AE:
      return Make<TScenManRecord>(id, data, c);
    case 0x00AF:
      return Make<TScenarioRecord>(id, data, c);
    case 0x0090:
      return Make<TSortRecord>(id, data, c);
    case 0x0874:
      return Make<TDropDownObjIdsRecord>(id, data, c);
    case 0x013F:
      return Make<TRRSortRecord>(id, data, c);
    case 0x015F:
      return Make<TLRngRecord>(id, data, c);
    case 0x0050:
      return Make<TDConRecord>(id, data, c);
    case 0x0052:
      return Make<TDConNameRecord>(id, data, c);
    case 0x0051:
      return Make<TDConRefRecord>(id, data, c);
    case 0x01B5:
      return Make<TDConBinRecord>(id, data, c);
    case 0x0801:
      return Make<TWebPubRecord>(id, data, c);
    case 0x0868:
      return Make<TFeatRecord>(id, data, c);
    case 0x0871:
      return Make<TFeatHdr11Record>(id, data, c);
    case 0x0872: case 0x0878:
      return Make<TFeat1112Record>(id, data, c);
    case 0x0877:
      return Make<TList12Record>(id, data, c);
    case 0x01C0:
      return Make<TExcel9FileRecord>(id, data, c);
    case 0x01BD:
      return Make<TObNoMacrosRecord>(id, data, c);
    case 0x00DE:
      return Make<TOleObjectSizeRecord>(id, data, c);
    case 0x00D3:
      return Make<TObProjRecord>(id, data, c);
    case 0x00B8:
      return Make<TDocRouteRecord>(id, data, c);
    case 0x00B9:
      return Make<TRecipNameRecord>(id, data, c);
    case 0x01A9:
      return Make<TUserBViewRecord>(id, data, c);
    case 0x080B:
      return Make<TWOptRecord>(id, data, c);
    case 0x01B9:
      return Make<TLelRecord>(id, data, c);
    case 0x009A: case 0x009C: case 0x0898:
      return Make<TFnGroupRecord>(id, data, c);
    case 0x0884: case 0x0885: case 0x0886: case 0x0887: case 0x0888: case 0x0889: case 0x088A:
      return Make<TMetaDataRecord>(id, data, c);
    case 0x0813:
      return Make<TRTDRecord>(id, data, c);
    case 0x0876:
      return Make<TDConnRecord>(id, data, c);
    case 0x0897:
      return Make<TGUIDTypeLibRecord>(id, data, c);
    case 0x00EF:
      return Make<TPhoneticRecord>(id, data, c);
    case 0x01B2:
      return Make<TDValRecord>(id, data, c);
    case 0x01BE:
      return Make<TDVRecord>(id, data, c);
    default:
      return nullptr;
  }
}

}  // namespace dedodiv
