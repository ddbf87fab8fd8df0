// libFuzzer target for the sheet part reader: the input is a worksheet
// part, read with its rows, cells, formulas (shared, array and data-table
// ranges included, through a builder that keeps no tokens), merged cells,
// hyperlinks and protection into a sheet of its own. Only the library's
// exceptions are expected; anything else (a crash, a hang, a sanitizer
// report, a huge allocation) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"

namespace {

using namespace dedodiv;

class TFuzzFormula : public TCellRecord {
 public:
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override {
    kind = TCellValueType::Empty;
    error = NoZozError();
    return 0;
  }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TFuzzFormula>(); }
  int32_t Get_GetId() const override { return 0x0006; }
  uint8_t GetPxlId() const override { return 6; }
  bool IsFormula() const override { return true; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}
};

class TFuzzBuilder : public TXlsxFormulaBuilder {
 public:
  std::unique_ptr<TParsedTokenList> Parse(int32_t, int32_t, int32_t, const UString&, bool) override {
    return std::make_unique<TParsedTokenList>();
  }
  std::unique_ptr<TCellRecord> CreateFormula(int32_t, int32_t, const TXlsCellRange&, std::unique_ptr<TParsedTokenList>,
                                             std::unique_ptr<TParsedTokenList>, int32_t, int32_t, bool) override {
    return std::make_unique<TFuzzFormula>();
  }
  void MixShared(TCellRecord&, const TParsedTokenList*, int32_t, int32_t) override {}
  void SetTableRecord(TCellRecord&, const TTableRecord&) override {}
  void SetFormulaValue(TCellRecord&, const TSingleFormulaValue&) override {}
  std::unique_ptr<TCellRecord> CopyForRange(const TCellRecord&, int32_t, int32_t) override {
    return std::make_unique<TFuzzFormula>();
  }
  bool IsFormula(const TCellRecord& record) const override {
    return dynamic_cast<const TFuzzFormula*>(&record) != nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t mode = size > 0 ? data[0] : 0;
  try {
    TWorkbookGlobals globals(nullptr);
    TWorkSheet sheet(&globals);
    TFuzzBuilder builder;
    for (int i = 0; i < 4; ++i) globals.SST->LoadXml(nullptr, u"s", {});
    TXlsxSheetReadOptions options;
    options.Cells.SST = globals.SST.get();
    options.Cells.Formulas = &builder;
    options.Cells.RecoveryMode = (mode & 1) != 0;
    options.ErrorOnInvalidHyperlink = (mode & 2) != 0;
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    r->DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    TLegacyInfo legacy;
    TXlsxSheetReader reader(*r, std::move(options));
    if (r->NextTag()) reader.ReadSheet(sheet, 1, legacy);
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
