#pragma once
// The BIFF records that follow the drawing record of an object on an xls
// sheet, held by the client-data atom of the object's shape:
//
// - ZUzObj: the OBJ record of a picture, chart, comment, form control, OLE
//   or ActiveX object, group or shape, with the IMDATA record that may
//   follow a picture and the substream of an embedded chart;
// - TTXO: the text of a comment or text box, a TXO record whose characters
//   and formatting runs follow in CONTINUE records, and the formula of the
//   cell the text may be linked to.
//
// Both read themselves from the record loader while the sheet's drawing
// loads, write themselves right after their atom, copy and follow range
// changes. A CONTINUE record that a loader read behind its own records
// carries drawing bytes: it is kept in RemainingData for the drawing,
// which goes on loading from it.
//
// The chart substream of an embedded chart is read by the chart model the
// workbook registers (SetEmbeddedChartLoader), whose series links then
// follow the cells; without one it is carried as its records
// (TChartSubstream) and written back unchanged.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/objects/chart_substream.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/legacy_vml_kept.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TCoreBaseRecordLoader;
class IRecordGlobals;
class TNameRecordList;
class TFunctionCache;
class TXlsxObjectExtension;
struct TXlsxObjectAsRead;
class TBaseImageProperties;
class TParsedTokenList;
class TDrawingWorkbook;
class IFormulaPrintGlobals;
class TCellAddressRange;

// What the client records need while they load: the loader they read on
// from and the workbook's names and fonts (through the globals).
struct TClientLoadContext {
  TCoreBaseRecordLoader* Loader = nullptr;
  IRecordGlobals* Globals = nullptr;
  const TNameRecordList* Names = nullptr;
  TFunctionCache* FunctionCache = nullptr;
};

// The records of an embedded chart's substream, BOF to its EOF, as read and
// written back; its links do not follow the cells.
class TChartSubstream : public IChartSubstream {
 public:
  // Reads from the loader: the first record must be a BOF
  // (ErrExcelInvalid otherwise, or when the stream ends before the
  // substream's EOF). CONTINUE records read behind the final EOF are not
  // part of the chart: they go to remaining.
  static std::unique_ptr<TChartSubstream> Load(TCoreBaseRecordLoader* loader,
                                               std::unique_ptr<TxBaseRecord>& remaining);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) const;
  int64_t TotalSize() const;
  std::unique_ptr<TChartSubstream> Clone() const;
  int32_t Count() const { return int32_t(Records.size()); }

  void SaveChartSubstream(IDataStream& dataStream, TSaveData& saveData) override { SaveToStream(dataStream, saveData); }
  int64_t ChartSubstreamSize(TSaveData&) override { return TotalSize(); }
  std::unique_ptr<IChartSubstream> CloneChartSubstream(TSheetInfo&) const override { return Clone(); }
  std::unique_ptr<TContinueRecord> TakeRemainingData() override { return nullptr; }
  void ChartInsertRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) override {}
  void ChartMoveRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) override {}
  void ChartCopyRange(int32_t, int32_t, TSheetInfo&) override {}
  void ChartCopySheet(TSheetInfo&) override {}
  void ChartRenameTable(const std::u16string&, const std::u16string&) override {}
  void ChartUpdateDeletedRanges(TDeletedRanges&) override {}
  bool ChartHasExternRefs() override { return false; }
  void ChartClearBoundsToExternalSheets() override {}

  std::vector<std::unique_ptr<TxBaseRecord>> Records;
};

// Reads an embedded chart's substream from the loader, which stands on its
// BOF, up to its EOF, into a chart model; none (nothing read) for a loader
// it cannot read from, and the records are carried then. The workbook
// registers it; the CONTINUE chain behind the chart's EOF comes back with
// TakeRemainingData.
using TEmbeddedChartLoader = std::unique_ptr<IChartSubstream> (*)(TCoreBaseRecordLoader& loader,
                                                                  IRecordGlobals* globals);
void SetEmbeddedChartLoader(TEmbeddedChartLoader loader);
TEmbeddedChartLoader GetEmbeddedChartLoader();

// The nine kinds of form control an OBJ record can hold. A combo box is
// among them, though the drop-down arrow of an autofilter or a list
// validation is one too (ZUzObj::Get_IsSpecialDropdown tells them apart):
// each caller decides what such an arrow is to it.
constexpr bool IsFormControlKind(TObjectType type) {
  switch (type) {
    case TObjectType::Button:
    case TObjectType::CheckBox:
    case TObjectType::OptionButton:
    case TObjectType::LabelObj:
    case TObjectType::Spinner:
    case TObjectType::ScrollBar:
    case TObjectType::ListBox:
    case TObjectType::GroupBox:
    case TObjectType::ComboBox: return true;
    default: return false;
  }
}

class ZUzObj : public TBaseClientData {
 public:
  ZUzObj();
  ~ZUzObj() override;

  // The object read from an OBJ record (consumed; freed also on failure),
  // with the chart substream or IMDATA record that follows it.
  static std::unique_ptr<ZUzObj> Load(const TClientLoadContext& context, std::unique_ptr<TxBaseRecord> record);

  // New objects from their templates: the id counter is raised by one and
  // the new value becomes the object's id. Properties, when given, set the
  // Cmo flags (and with setFill the automatic fill and line).
  static std::unique_ptr<ZUzObj> CreateEmpty(int32_t& id, std::span<const uint8_t> objTemplate,
                                             const TBaseImageProperties* props, bool setFill);
  static std::unique_ptr<ZUzObj> CreateEmptyImg(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyShape(int32_t& id, const TBaseImageProperties* props, bool setFill);
  static std::unique_ptr<ZUzObj> CreateEmptyGroup(int32_t& id, const TBaseImageProperties* props, bool setFill);
  static std::unique_ptr<ZUzObj> CreateEmptyNote(int32_t& id, const TBaseImageProperties* props, bool setFill);
  static std::unique_ptr<ZUzObj> CreateEmptyAutoFilter(int32_t& id);
  static std::unique_ptr<ZUzObj> CreateEmptyCheckbox(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyRadioButton(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyGroupBox(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyButton(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyComboBox(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyListBox(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyLabel(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptySpinner(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyScrollBar(int32_t& id, const TBaseImageProperties* props);
  static std::unique_ptr<ZUzObj> CreateEmptyCamera(int32_t& id, const TBaseImageProperties* props,
                                                   std::unique_ptr<TObjFormula> formula);
  // An embedded chart holding chart (may be none). The chart now stands for
  // what the properties' extension described: the extension is freed.
  // An ActiveX control of the program id: a blank picture formula holding
  // the control's package parts and its linked cell and list-fill range
  // formulas (each may be none).
  static std::unique_ptr<ZUzObj> CreateEmptyActiveX(int32_t& id, const TBaseImageProperties* props,
                                                    const UString& progId,
                                                    std::unique_ptr<TPartsAndRelationships> relatedParts,
                                                    std::unique_ptr<TObjFormula> fmlaAddress,
                                                    std::unique_ptr<TObjFormula> fmlaRange);
  // An OLE object: icon, DDE and automatic-load flags, program id, link and
  // update mode come from the object properties (an image's properties
  // give none of them).
  static std::unique_ptr<ZUzObj> CreateEmptyOleObject(int32_t& id, const TBaseImageProperties* props,
                                                      std::unique_ptr<TPartsAndRelationships> relatedParts,
                                                      std::unique_ptr<TObjFormula> fmlaAddress,
                                                      std::unique_ptr<TObjFormula> fmlaRange);
  static std::unique_ptr<ZUzObj> CreateEmptyChart(int32_t& id, std::unique_ptr<IChartSubstream> chart,
                                                  TObjectProperties* props, bool setFill);

  int32_t GetId() const override;
  void SetId(int32_t id) override;
  void ArrangeId(int32_t& maxId) override;
  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo& sheetInfo) override;
  void Clear();
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) override;
  bool HasExternRefs() const override;
  void ClearBoundsToExternalSheets() override;
  TClientType ClientType() const override { return TClientType::ZUzObj; }
  TObjRecord* ObjRecord() const override { return FObjRecord.get(); }
  IChartSubstream* Chart() const { return FChart.get(); }
  // An embedded chart held as an xlsx chart space (never written to xls).
  bool IsXlsxChart() const override { return FChart && FChart->ChartIsXlsx(); }
  // Frees the chart held so far and takes this one.
  void SetChart(std::unique_ptr<IChartSubstream> chart) { FChart = std::move(chart); }

  // A copied ActiveX or OLE object is written as an empty shape.
  bool ReplaceBeforeSaving() const;
  // No OBJ record: ErrExcelInvalid.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override;
  int64_t TotalSize() const override;

  // Values; a missing subrecord gives the neutral value, a setter does
  // nothing then.
  int32_t Get_ObjType() const;
  int32_t Get_ObjFlags() const;
  void SetObjFlags(int32_t mask, bool value);
  bool Get_IsLocked() const { return (Get_ObjFlags() & 0x0001) != 0; }
  bool Get_IsDefaultSize() const { return (Get_ObjFlags() & 0x0004) != 0; }
  bool Get_IsPublished() const { return (Get_ObjFlags() & 0x0008) != 0; }
  bool Get_IsPrintable() const;
  bool Get_IsDisabled() const { return (Get_ObjFlags() & 0x0080) != 0; }
  bool Get_IsAutoFill() const { return (Get_ObjFlags() & 0x2000) != 0; }
  bool Get_IsAutoLine() const { return (Get_ObjFlags() & 0x4000) != 0; }
  void Set_IsLocked(bool v) { SetObjFlags(0x0001, v); }
  void Set_IsDefaultSize(bool v) { SetObjFlags(0x0004, v); }
  void Set_IsPublished(bool v) { SetObjFlags(0x0008, v); }
  void Set_IsPrintable(bool v) { SetObjFlags(0x0010, v); }
  void Set_IsDisabled(bool v) { SetObjFlags(0x0080, v); }
  bool Get_IsAutoPic() const { return !FObjRecord || FObjRecord->IsAutoPic(); }
  void Set_IsAutoPic(bool v) {
    if (FObjRecord) FObjRecord->SetAutoPic(v);
  }
  void SetBaseProps(const TBaseImageProperties& props);
  TCheckboxState GetCheckbox() const;
  bool SetCheckbox(TCheckboxState state);
  bool GetObject3D() const { return !FObjRecord || FObjRecord->Get_Obj3D(); }
  void SetObject3D(bool value) {
    if (FObjRecord) FObjRecord->Set_Obj3D(value);
  }
  bool GetRbFirstInGroup() const;
  void SetRbFirstInGroup(bool value);
  int32_t GetRbNextId() const;
  void SetRbNextId(int32_t id);
  int32_t GetObjectSelection() const { return FObjRecord ? FObjRecord->GetSelection() : 0; }
  void SetObjectSelection(int32_t index) {
    if (FObjRecord) FObjRecord->SetSelection(index);
  }
  TListBoxSelectionType Get_SelectionType() const;
  void Set_SelectionType(TListBoxSelectionType kind);
  bool HasSpinProps() const { return FObjRecord && FObjRecord->recx(Ft::Sbs); }
  // Without scroll data, the null properties; setting null ones does
  // nothing. Only spinners and scroll bars take a new minimum and maximum.
  TSpinProperties GetSpinProps() const;
  void SetSpinProps(const TSpinProperties& props);
  // Without list data none; the caller owns the result. A combo box keeps
  // its drop-down lines too.
  std::unique_ptr<TComboBoxProperties> GetComboProps() const;
  void SetComboProps(const TComboBoxProperties* props);
  // Which list items are selected (memory only; empty without list data).
  std::vector<bool> GetObjectMultiSelection() const;
  void SetObjectMultiSelection(const std::vector<bool>& values);
  int32_t GetObjectSpinValue(bool fixPage, double objectHeight) const;
  void SetObjectSpinValue(int32_t value);
  bool Get_IsAutoFilter() const { return FObjRecord && FObjRecord->IsAutoFilter(); }
  bool Get_IsSpecialDropdown() const { return FObjRecord && FObjRecord->IsSpecialDropdown(); }
  bool Get_HasPictFormula() const { return FObjRecord && FObjRecord->HasPictFormula(); }
  bool Get_IsOleIcon() const { return FObjRecord && FObjRecord->IsOleIcon(); }
  bool Get_IsOleDDE() const { return FObjRecord && FObjRecord->IsOleDDE(); }
  bool Get_IsOleAutoLoad() const { return FObjRecord && FObjRecord->IsOleAutoLoad(); }
  bool Get_IsActiveX() const { return FObjRecord && FObjRecord->IsActiveX(); }
  bool Get_IsCamera() const { return FObjRecord && FObjRecord->IsCamera(); }

  // Kinds.
  bool Get_IsFormControl() const;
  bool IsExtension() const;
  bool Get_IsWebExtension() const;
  bool HasRelatedParts() const;
  // The package parts of an ActiveX control or OLE object; none without.
  TPartsAndRelationships* GetRelatedParts() const;
  bool Get_IsActiveXWithData() const { return Get_IsActiveX() && HasRelatedParts(); }
  bool Get_IsOleObject() const;
  bool Get_IsActiveXOrFormControl() const { return Get_IsActiveXWithData() || Get_IsFormControl(); }
  bool Get_IsActiveXOrFormControlOrOle() const { return Get_IsActiveXOrFormControl() || Get_IsOleObject(); }
  bool Get_IsActiveXOrFormControlOrCameraOrOle() const {
    return Get_IsActiveXOrFormControlOrOle() || Get_IsCamera();
  }

  // Formulas. The subrecord kind of the linked cell.
  int32_t GetFmlaLinkId() const;
  TCellAddress GetObjectLink(TDrawingWorkbook* workbook) const;
  TCellAddressRange GetObjectInputRange(TDrawingWorkbook* workbook) const;
  TCellAddressRange GetObjectInputRange(TDrawingWorkbook* workbook, int32_t kind) const;
  // None removes the formula. A picture formula that also holds the link
  // formula chosen by isRange gives the link a copy of the tokens of its
  // own: each list has one owner.
  void SetObjFormula(int32_t kind, std::unique_ptr<TParsedTokenList> tokens, bool isRange);
  void SetObjFormulaMacro(std::unique_ptr<TParsedTokenList> tokens);
  // Without tokens, they are made from the address (range) when it has a
  // value; then as SetObjFormula for the linked cell (the input range, or
  // with isImage the picture's range).
  void SetObjFormulaLink(TDrawingWorkbook* workbook, const TCellAddress& address,
                         std::unique_ptr<TParsedTokenList> tokens);
  void SetObjFormulaRange(TDrawingWorkbook* workbook, const TCellAddressRange& range,
                          std::unique_ptr<TParsedTokenList> tokens, bool isImage);
  // One reference token (3-D when the address names a sheet). A range whose
  // corners name different sheets raises ErrRangeMustHaveSameSheet.
  static std::unique_ptr<TParsedTokenList> GetTokensFromAddress(TDrawingWorkbook* workbook,
                                                                const TCellAddress& address);
  static std::unique_ptr<TParsedTokenList> GetTokensFromRange(TDrawingWorkbook* workbook,
                                                              const TCellAddressRange& range);
  // The formulas as text, printed with the workbook's sheet and name
  // texts: empty when missing or without tokens. The xlsx forms print as an xlsx
  // file writes them.
  UString GetObjectMacro(IFormulaPrintGlobals* globals) const;
  UString GetObjFmlaXlsx(IFormulaPrintGlobals* globals, int32_t kind) const;
  UString GetObjPicFmlaXlsx(IFormulaPrintGlobals* globals, bool isRange) const;
  UString GetFmlaLinkXlsx(IFormulaPrintGlobals* globals) const;
  UString GetFmlaRangeXlsx(IFormulaPrintGlobals* globals) const;
  UString GetFmlaMacroXlsx(IFormulaPrintGlobals* globals) const;
  void EnsurePicFormula();
  // Hands the formula of the kind to dest (which takes its tokens), then
  // removes it here.
  void RemoveObjectFmlas(int32_t kind, ZUzObj* dest);

  std::unique_ptr<TObjRecord> FObjRecord;
  std::unique_ptr<IChartSubstream> FChart;
  std::unique_ptr<TxBaseRecord> FImData;
  bool IsCopied = false;
  std::unique_ptr<TXlsxObjectExtension> XlsxExtension;
  UString XlsxNvPrExt;
  // DrawingML of an object read from an xlsx file that the model does not
  // interpret (TObjectProperties' _XlsxSpPrKept, _XlsxSpPrExtKept,
  // _XlsxCNvKindPr, _XlsxNvPr), written back with the object.
  std::vector<UString> XlsxSpPrKept, XlsxSpPrExtKept;
  UString XlsxCNvKindPr, XlsxNvPr;
  // What the xlsx file said of the object beyond the model (TObjectProperties'
  // _XlsxAsRead); none for an object made in code.
  std::shared_ptr<const TXlsxObjectAsRead> XlsxAsRead;
  // The look the DrawingML shape standing for the object's legacy shape was
  // read with (an embedded object's, an ActiveX control's), and the fill,
  // line and shadow entries the object's shape table had once made of it
  // (TEscherOPTRecord::LookEntries): while the table holds those still, an
  // xlsx save writes the look as read.
  std::shared_ptr<const TXlsxLookAsRead> XlsxLookAsRead;
  TBytes XlsxLookEntries;
  // Takes the kept DrawingML and the cNvPr extensions of the description;
  // GiveXlsxKept hands them to a description made from this object.
  void TakeXlsxKept(const TObjectProperties& props);
  void GiveXlsxKept(TObjectProperties& props) const;
  UString OleProgId;
  UString OleLink;
  UString OleUpdate;
  // The shape type and clipboard format of the legacy VML shape an xlsx
  // file drew the object with (TShapeProperties' LegacyShapeType and
  // LegacyClipFormat, LegacyKept), written back with its legacy shape.
  int32_t LegacyShapeType = 0;
  UString LegacyClipFormat;
  TLegacyVmlKept LegacyKept;
};

// The text of a comment or text box.
class TTXO : public TBaseClientData {
 public:
  static constexpr int32_t DefaultOptionFlags = 0x212;
  // Text bytes in one CONTINUE record, after its flag byte.
  static constexpr int32_t MaxTextPiece = 8222;

  TTXO();
  ~TTXO() override;

  // Reads a TXO record with the CONTINUE records of its text and runs; the
  // record is consumed, also on failure. Sizes past the data raise
  // ErrExcelInvalid; a run font the workbook lacks reads as font 0 and is
  // traced.
  static std::unique_ptr<TTXO> Load(const TClientLoadContext& context, std::unique_ptr<TxBaseRecord> record);

  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo& sheetInfo) override;
  void Clear();
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override;
  int64_t TotalSize() const override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) override;
  TClientType ClientType() const override { return TClientType::TTXO; }

  // The text; with a workbook, a text linked to one cell is refreshed from
  // the cell as it shows (and kept so).
  const TRichString& GetText(TDrawingWorkbook* workbook);
  const TRichString& Text() const { return FText; }
  void SetText(const TRichString& text, TDrawingWorkbook* workbook);
  // Registers the run fonts with the workbook.
  void UpdateFonts(TDrawingWorkbook* workbook);
  void SetLinkedCell(std::unique_ptr<TParsedTokenList> tokens);
  bool IsLinkedText() const;
  TParsedTokenList* Tokens() const;

  bool Get_LockText() const { return (OptionFlags & 0x200) != 0; }
  void Set_LockText(bool value) { OptionFlags = value ? (OptionFlags | 0x200) : (OptionFlags & ~0x200); }
  THZozAlignment GetHAlign() const;
  TVZozAlignment GetVAlign() const;
  THZozAlignment GetHAlignCorrectedByRotation() const;
  TVZozAlignment GetVAlignCorrectedByRotation() const;
  static THZozAlignment HAlignFromVAlign(TVZozAlignment vAlign, bool flip);
  static TVZozAlignment VAlignFromHAlign(THZozAlignment hAlign, bool flip);

  TBytes ControlInfo;
  std::optional<TZozFont> FontForZeroLen;
  std::unique_ptr<TObjFormula> LinkedText;
  int32_t OptionFlags = DefaultOptionFlags;
  int32_t Rotation = 0;

 private:
  // The runs to write: the text's runs inside it, opened at 0 and closed at
  // the text's end.
  std::vector<TRTFRun> RunsToWrite() const;
  TRichString FText;
};

}  // namespace dedodiv
