// Series links: reading the formula from BIFF8 bytes, writing it back with
// the chart formula kind, and following the cells. Each change of the
// tokens runs on a copy kept aside, so a formula that cannot follow keeps
// what it had.

#include "spreadsheet/chart/chart_ai_record.h"

#include "spreadsheet/chart/chart_formula_shift.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/token_manipulator.h"

namespace dedodiv {

namespace {

// The most data one BIFF8 record holds.
constexpr int32_t MaxRecordData = 8224;

const TNameRecordList* SaveNamesOf(const TSaveData& saveData) {
  return saveData.Globals ? RecordWorkbook().NamesOf(*saveData.Globals) : nullptr;
}

}  // namespace

TChartAIRecord::TChartAIRecord(int32_t id) : TChartBaseRecord(id), Tokens(std::make_unique<TParsedTokenList>()) {}

TChartAIRecord::TChartAIRecord(const TNameRecordList* names, int32_t id, std::span<const uint8_t> data,
                               TFunctionCache* functionCache)
    : TChartBaseRecord(id) {
  if (data.size() < size_t(FixedSize)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  LinkId = data[0];
  RefType = data[1];
  OptionFlags = data[2] | (data[3] << 8);
  FormatIndex = data[4] | (data[5] << 8);
  const int32_t formulaLength = data[6] | (data[7] << 8);
  if (size_t(FixedSize) + size_t(formulaLength) > data.size()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  bool hasSubtotal = false;
  bool hasAggregate = false;
  Tokens = TTokenManipulator::CreateFromBiff8(names, -1, -1, data, FixedSize, formulaLength, false, functionCache,
                                              hasSubtotal, hasAggregate);
}

TChartAIRecord::~TChartAIRecord() = default;

std::unique_ptr<TChartBaseRecord> TChartAIRecord::MemberwiseClone() const {
  auto copy = std::make_unique<TChartAIRecord>(Id);
  copy->LinkId = LinkId;
  copy->RefType = RefType;
  copy->FormatIndex = FormatIndex;
  copy->OptionFlags = OptionFlags;
  return copy;
}

TBytes TChartAIRecord::RecordData(const TNameRecordList* names) const {
  int32_t formulaLength = 0;
  const TBytes formula = TTokenManipulator::GetTokenData(names, *Tokens, TFormulaType::Chart, formulaLength);
  // The record is never split: a formula that does not fit is refused
  // rather than written with a length that wraps.
  if (int64_t(FixedSize) + int64_t(formula.size()) > MaxRecordData)
    XlsMessages::ThrowException(TXlsErr::ErrBadChartFormula, {int32_t(formula.empty() ? 0 : formula[0])});
  TBytes data(size_t(FixedSize), 0);
  data[0] = uint8_t(LinkId);
  data[1] = uint8_t(RefType);
  data[2] = uint8_t(OptionFlags);
  data[3] = uint8_t(OptionFlags >> 8);
  data[4] = uint8_t(FormatIndex);
  data[5] = uint8_t(FormatIndex >> 8);
  data[6] = uint8_t(formulaLength);
  data[7] = uint8_t(formulaLength >> 8);
  data.insert(data.end(), formula.begin(), formula.end());
  return data;
}

void TChartAIRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  const TBytes data = RecordData(SaveNamesOf(saveData));
  dataStream.WriteHeader(uint16_t(Id), uint16_t(data.size()));
  dataStream.Write(data.data(), data.size());
  if (FChildren) FChildren->SaveToStream(dataStream, saveData, row);
}

int32_t TChartAIRecord::TotalSize() const {
  return TRecordHeader::Len + FixedSize + TTokenManipulator::TotalSizeWithArray(*Tokens, TFormulaType::Chart) +
         (FChildren ? FChildren->Get_TotalSize() : 0);
}

int32_t TChartAIRecord::TotalSizeNoHeaders() const {
  return FixedSize + TTokenManipulator::TotalSizeWithArray(*Tokens, TFormulaType::Chart) +
         (FChildren ? FChildren->Get_TotalSizeNoHeaders() : 0);
}

std::unique_ptr<TChartBaseRecord> TChartAIRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> base = TChartBaseRecord::CopyTo(cache, sheetInfo);
  auto* copy = static_cast<TChartAIRecord*>(base.get());
  copy->Tokens = TTokenManipulator::CloneForDestination(*Tokens, sheetInfo);
  // The number format goes along into another workbook.
  if (sheetInfo && sheetInfo->SourceGlobals && sheetInfo->DestGlobals && sheetInfo->DiffWorkbook()) {
    TFormatRecordList* source = sheetInfo->SourceGlobals->StyleLists().Formats.get();
    TFormatRecordList* dest = sheetInfo->DestGlobals->StyleLists().Formats.get();
    if (source && dest) copy->FormatIndex = dest->AddFormat(source->Format(FormatIndex));
  }
  copy->Bounds.reset();
  return base;
}

template <class F>
void TChartAIRecord::Shift(F change) {
  if (!ShiftChartTokens(Tokens, change)) Bounds.reset();
}

void TChartAIRecord::ClearBounds() {
  if (!Bounds) Bounds = std::make_unique<TFormulaBounds>();
  Bounds->Clear();
}

void TChartAIRecord::ClearBoundsToExternalSheets() {
  if (Bounds && (Bounds->Sheet1 != -1 || Bounds->Sheet2 != -1)) Bounds.reset();
}

void TChartAIRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                        TSheetInfo& sheetInfo) {
  ArrangeTokensInsertRange(range, rowCount, colCount, 0, 0, sheetInfo);
}

void TChartAIRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  ArrangeTokensInsertRange(TXlsCellRange::Create(0, 0, -1, -1), 0, 0, rowOffset, colOffset, sheetInfo);
}

void TChartAIRecord::ArrangeTokensInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                              int32_t copyRowOffset, int32_t copyColOffset, TSheetInfo& sheetInfo) {
  if (Tokens->Count() == 0) return;
  if (Bounds && copyRowOffset == 0 && copyColOffset == 0 && Bounds->OutBounds(range, sheetInfo, rowCount, colCount))
    return;
  Shift([&] {
    ClearBounds();
    TTokenManipulator::ArrangeInsertAndCopyRange(*Tokens, range, -1, -1, rowCount, colCount, copyRowOffset,
                                                 copyColOffset, sheetInfo, false, Bounds.get());
  });
}

void TChartAIRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                      TSheetInfo& sheetInfo) {
  ArrangeTokensMoveRange(range, newRow, newCol, sheetInfo);
}

void TChartAIRecord::ArrangeTokensMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                            TSheetInfo& sheetInfo) {
  Shift([&] {
    ClearBounds();
    TTokenManipulator::ArrangeMoveRange(*Tokens, range, -1, -1, newRow, newCol, sheetInfo, Bounds.get());
  });
}

void TChartAIRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  Shift([&] { Tokens->ArrangeRenameTable(oldName, newName); });
}

void TChartAIRecord::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  Shift([&] { TTokenManipulator::ArrangeInsertSheets(*Tokens, sheetInfo); });
}

bool TChartAIRecord::HasExternRefs() const { return TTokenManipulator::HasExternRefs(*Tokens, false); }

void TChartAIRecord::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (Tokens->Count() == 0) return;
  TTokenManipulator::UpdateDeletedRanges(*Tokens, deletedRanges, deletedRanges.Names());
}

// --- Values and definitions ---

TFormulaOrCellArray TChartAIRecord::GetValues(int32_t refType, TDrawingWorkbook* xls, int32_t sheet,
                                              const TChartRecordList* children, bool getFormats,
                                              TChartFormatList& formats, bool allowSquare, bool& squareDown,
                                              bool dataValuesHidden, bool& emptyArray, bool returnRawValues) {
  formats.clear();
  emptyArray = false;
  if (refType == 1) {
    const auto* text = children ? children->FindRec<TChartSeriesTextRecord>() : nullptr;
    if (!text) return TFormulaOrCellArray::Empty();
    return TFormulaOrCellArray::Create({TCellValue(text->Get_Text())});
  }
  if (refType == 2)
    return TChartValues::CalcValues(*Tokens, xls, sheet, getFormats, formats, allowSquare, squareDown,
                                    dataValuesHidden, emptyArray, returnRawValues, UString());
  return TFormulaOrCellArray::Empty();
}

std::vector<TCellValue> TChartAIRecord::GetValues(int32_t refType, TDrawingWorkbook* xls, int32_t sheet,
                                                  const TChartRecordList* children, bool getFormats,
                                                  TChartFormatList& formats, bool dataValuesHidden) {
  bool squareDown = true;
  bool emptyArray = false;
  TFormulaOrCellArray values = GetValues(refType, xls, sheet, children, getFormats, formats, false, squareDown,
                                         dataValuesHidden, emptyArray, false);
  return values.CellArray ? std::move(*values.CellArray) : std::vector<TCellValue>();
}

UString TChartAIRecord::GetDefinition(IFormulaPrintCells* cellList, IFormulaPrintGlobals* globals,
                                      const TWState& wState) {
  if (RefType == 1) {
    const auto* text = FindRec<TChartSeriesTextRecord>();
    return text ? text->Get_Text() : UString();
  }
  if (RefType == 2)
    return TFormulaConvertInternalToText::AsString(*Tokens, 0, 0, cellList, globals, -1, false, false, false, false,
                                                   wState);
  return UString();
}

void TChartAIRecord::SetFormulaDefinition(TDrawingWorkbook* xls, const UString& text) {
  const int32_t active = xls ? xls->Get_ActiveSheet() : 0;
  const UString sheetName = xls && active > 0 ? xls->GetSheetName(active) : UString();
  TFormulaConvertTextToInternal parser(xls, active, true, text, true, false, true, sheetName, TFmReturnType::Ref,
                                       true);
  parser.SetNamesThroughTheBook();
  parser.Parse();
  std::unique_ptr<TParsedTokenList> parsed = parser.GetTokens();
  Tokens = parsed ? std::move(parsed) : std::make_unique<TParsedTokenList>();
  Bounds.reset();
}

void TChartAIRecord::SetDefinition(TDrawingWorkbook* xls, const UString& text, TBaseChartCache* cache,
                                   int32_t aFormatIndex, bool aFormatLinkedToSource) {
  const UString& equals = TFormulaMessages::TokenString(TFormulaToken::fmEQ);
  const bool formula = !text.empty() && text.compare(0, equals.size(), equals) == 0;
  // The formula is parsed before anything changes, so that a text that
  // does not parse leaves the link as it was.
  if (formula) SetFormulaDefinition(xls, text);
  std::unique_ptr<TChartSeriesTextRecord> literal =
      !formula && !text.empty() ? TChartSeriesTextRecord::CreateFromData(text) : nullptr;
  if (FChildren)
    for (int32_t i = FChildren->Count() - 1; i >= 0; --i)
      if (dynamic_cast<TChartSeriesTextRecord*>(FChildren->Item(i))) FChildren->Delete(i);
  if (text.empty()) {
    RefType = 0;
  } else if (formula) {
    RefType = 2;
  } else {
    RefType = 1;
    if (!FChildren) CreateChildren(std::make_unique<TChartRecordList>(cache));
    FChildren->Add(std::move(literal));
  }
  FormatIndex = aFormatIndex;
  if (aFormatLinkedToSource)
    OptionFlags &= ~1;
  else
    OptionFlags |= 1;
}

std::unique_ptr<TChartAIRecord> TChartAIRecord::CreateFromData(TDrawingWorkbook* xls, int32_t linkId,
                                                               const UString& text, TBaseChartCache* masterCache,
                                                               int32_t aFormatIndex, bool aFormatLinkedToSource) {
  auto record = std::make_unique<TChartAIRecord>();
  record->LinkId = linkId;
  record->SetDefinition(xls, text, masterCache, aFormatIndex, aFormatLinkedToSource);
  return record;
}

}  // namespace dedodiv
