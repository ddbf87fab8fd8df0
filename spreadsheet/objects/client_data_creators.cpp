// OBJ records of new embedded charts, ActiveX controls and OLE objects.

#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

namespace {

// Cmo of an embedded chart (object type 5), locked and printed, then the
// end subrecord.
constexpr uint8_t ChartObjTemplate[] = {0x15, 0, 0x12, 0, 0x05, 0, 1, 0, 0x11, 0x40, 0, 0, 0,
                                        0,    0, 0,    0, 0,    0, 0, 0, 0,    0,    0, 0, 0};

// Cmo of a picture (type 8), then Cf and PioGrbit: an ActiveX control
// (flags 0x0031) and an OLE object (clipboard format FFFF, flags 0x0001).
constexpr uint8_t ActiveXObjTemplate[] = {0x15, 0, 0x12, 0, 0x08, 0, 1, 0, 0x15, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0,    0, 0,    7, 0,    2, 0, 2, 0, 8,    0,    2, 0, 0x31, 0, 0, 0, 0, 0};
constexpr uint8_t OleObjTemplate[] = {0x15, 0, 0x12, 0,    0x08, 0, 1, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0,    0, 0,    7,    0,    2, 0, 0xFF, 0xFF, 8,    0, 2, 0, 1, 0, 0, 0, 0, 0};
constexpr int32_t PioOleDDE = 0x0002;
constexpr int32_t PioOleIcon = 0x0008;
constexpr int32_t PioOleAutoLoad = 0x0200;

}  // namespace

std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyActiveX(int32_t& id, const TBaseImageProperties* props,
                                                   const UString& progId,
                                                   std::unique_ptr<TPartsAndRelationships> relatedParts,
                                                   std::unique_ptr<TObjFormula> fmlaAddress,
                                                   std::unique_ptr<TObjFormula> fmlaRange) {
  std::unique_ptr<ZUzObj> obj = CreateEmpty(id, ActiveXObjTemplate, props, false);
  // A control's picture data ends with its linked cell and its list-fill
  // range, both always written (an empty one as a size word 0): readers
  // expect both behind the key whenever the control flag is set.
  if (!fmlaAddress) fmlaAddress = std::make_unique<TObjFormula>(nullptr);
  if (!fmlaRange) fmlaRange = std::make_unique<TObjFormula>(nullptr);
  obj->FObjRecord->AddPicFmla(progId, std::move(relatedParts), std::move(fmlaAddress), std::move(fmlaRange));
  return obj;
}

std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyOleObject(int32_t& id, const TBaseImageProperties* props,
                                                     std::unique_ptr<TPartsAndRelationships> relatedParts,
                                                     std::unique_ptr<TObjFormula> fmlaAddress,
                                                     std::unique_ptr<TObjFormula> fmlaRange) {
  std::unique_ptr<ZUzObj> obj = CreateEmpty(id, OleObjTemplate, props, false);
  const auto* objProps = dynamic_cast<const TObjectProperties*>(props);
  TObjRecord& record = *obj->FObjRecord;
  record.SetPioGrBit(PioOleIcon, objProps && objProps->OleIcon);
  record.SetPioGrBit(PioOleDDE, objProps && objProps->OleDDE);
  record.SetPioGrBit(PioOleAutoLoad, objProps && objProps->OleAutoLoad);
  record.AddPicFmla(objProps ? objProps->OleProgId : UString(), std::move(relatedParts), std::move(fmlaAddress),
                    std::move(fmlaRange));
  if (objProps) {
    obj->OleProgId = objProps->OleProgId;
    obj->OleLink = objProps->OleLink;
    obj->OleUpdate = objProps->OleUpdate;
  }
  return obj;
}

std::unique_ptr<ZUzObj> ZUzObj::CreateEmptyChart(int32_t& id, std::unique_ptr<IChartSubstream> chart,
                                                 TObjectProperties* props, bool setFill) {
  std::unique_ptr<ZUzObj> obj = CreateEmpty(id, ChartObjTemplate, props, setFill);
  obj->FChart = std::move(chart);
  if (props) props->XlsxExtension.reset();
  return obj;
}

}  // namespace dedodiv
