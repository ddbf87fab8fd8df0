#include "spreadsheet/model/workbook_globals.h"

#include "spreadsheet/objects/drawing_group.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/record_workbook.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

TWorkbookGlobals::TWorkbookGlobals(const TDrawingWorkbook* workbook)
    : Workbook(workbook),
      FileEncryption(std::make_unique<TFileEncryption>()),
      WorkbookProtection(std::make_unique<TWorkbookProtection>()),
      XlsxTableStyles(std::make_unique<TXlsxTableStyleRecordList>()),
      TableStyles(std::make_unique<TTableStyleRecordList>()),
      TableCache(std::make_unique<TXlsxTableCache>()),
      SST(std::make_unique<TSST>()),
      BoundSheets(std::make_unique<TBoundSheetList>()),
      References(std::make_unique<TReferences>()),
      Names(std::make_unique<TNameRecordList>(nullptr)) {
  InstallRecordWorkbook();
  DrawingGroup = std::make_unique<TDrawingGroup>(Xlr::MSODRAWINGGROUP, 0);
  HeaderImages = std::make_unique<TDrawingGroup>(Xlr::HFPICTURE, 14);
}

TWorkbookGlobals::~TWorkbookGlobals() = default;

const TStyleWorkbook* TWorkbookGlobals::StyleWorkbook() const { return Workbook; }

int32_t TWorkbookGlobals::StyleXFCount() const { return StyleXF ? StyleXF->Count() : 0; }

IRecordReferences* TWorkbookGlobals::ReferenceTable() const { return References.get(); }

int32_t TWorkbookGlobals::CopyExternSheetFrom(const IRecordGlobals& sourceGlobals, int32_t externSheet,
                                              int32_t sourceFormulaSheet, int32_t destFormulaSheet) {
  const TWorkbookGlobals& source = *Of(&sourceGlobals);
  const TGlobalsSheetNames sourceNames(source);
  const TGlobalsSheetNames destNames(*this);
  return References->CopySheet(externSheet, *source.References, sourceNames, destNames, sourceFormulaSheet,
                               destFormulaSheet);
}

int32_t TWorkbookGlobals::CopyDxfFrom(IRecordGlobals& source, int32_t index, TSheetInfo& sheetInfo) {
  TDXFRecordList* sourceDxf = source.StyleLists().DXF.get();
  if (!sourceDxf || !DXF) return index;
  auto copy = TBaseRecord::Clone(sourceDxf->Item(index), &sheetInfo);
  std::unique_ptr<TDXFRecord> dxf(static_cast<TDXFRecord*>(copy.release()));
  bool existed = false;
  return DXF->AddIfNotExists(dxf, existed);
}

void TWorkbookGlobals::InitBiff8X() { Biff8XF = std::make_unique<TBiff8XFMap>(*StyleXF, *CellXF); }

void TWorkbookGlobals::MergeFromPxlGlobals(TWorkbookGlobals& other) {
  sBOF = std::move(other.sBOF);
  SST = std::move(other.SST);
  other.SST = std::make_unique<TSST>();
  BoundSheets = std::move(other.BoundSheets);
  other.BoundSheets = std::make_unique<TBoundSheetList>();
  // The other workbook's first font replaces font 0 and the rest are
  // appended, so its font n (n >= 1) lands at position Count - 1 + n; into an
  // empty list every font is appended and keeps its position.
  const int32_t fontOffset = std::max(Fonts->Count() - 1, 0);
  Fonts->MergeFromPxlFont(*other.Fonts);
  CellXF->MergeFromPxlXF(*other.CellXF, fontOffset, *this, other);
  // The names and the references their formulas point into come as read;
  // the other globals keep this workbook's (empty) ones.
  std::swap(References, other.References);
  std::swap(Names, other.Names);
  Window1 = std::move(other.Window1);
  other.Window1.clear();
  CodePage = std::move(other.CodePage);
  Country = std::move(other.Country);
}

// --- Windows, required records, sheet entries ---

TWindow1Record& TWorkbookGlobals::WindowAt(int32_t w) const {
  if (w < 0 || w >= int32_t(Window1.size()) || !Window1[size_t(w)]) throw ERangeError(u"Range check error");
  return *Window1[size_t(w)];
}

int32_t TWorkbookGlobals::AddNewEmptyWindow1() {
  AddNewWindow1();
  Window1.back() = std::make_unique<TWindow1Record>();
  return int32_t(Window1.size()) - 1;
}

void TWorkbookGlobals::DeleteWindow1(int32_t w) {
  if (w < 0 || w >= int32_t(Window1.size())) return;
  Window1.erase(Window1.begin() + w);
}

void TWorkbookGlobals::Set_HasMacro(bool value) {
  if (!value) {
    ObjProj.reset();
    ObNoMacros.reset();
  } else if (!ObjProj) {
    ObjProj = std::make_unique<TxBaseRecord>(0x00D3, TBytes());
  }
}

void TWorkbookGlobals::EnsureRequiredRecords(bool needBOF) {
  if (needBOF && !sBOF) sBOF = TBOFRecord::CreateEmptyWorkbook(4, -1);
  if (!sEOF) sEOF = std::make_unique<TEOFRecord>();
  if (Window1.empty()) AddNewEmptyWindow1();
  CellXF->EnsureMinimumCellXFs(*this);
  StyleXF->EnsureMinimumStyles(*this);
  if (Fonts->Count() == 0) Fonts->Add(std::make_unique<TFontRecord>(TZozFont()));
  if (!ThemeRecord && !TThemeRecord::TryGetTheme(124226, ThemeRecord)) ThemeRecord = std::make_unique<TThemeRecord>();
}

void TWorkbookGlobals::MakeXFsUnique(TXFRecordList& xfList) {
  for (int32_t i = 0; i < xfList.Count(); ++i) {
    TXFRecord* xf = xfList[i];
    const int32_t border = Borders->MakeUnique(xf->FBorders);
    const int32_t fill = Patterns->MakeUnique(xf->FFillPattern);
    if (border != xf->FBorders || fill != xf->FFillPattern)
      xfList.InvalidateCache(i, [border, fill](TXFRecord& r) {
        r.FBorders = border;
        r.FFillPattern = fill;
      });
  }
}

void TWorkbookGlobals::MakeXFUnique() {
  MakeXFsUnique(*CellXF);
  MakeXFsUnique(*StyleXF);
}

void TWorkbookGlobals::InsertSheets(int32_t position, uint16_t optionFlags, const UString& baseName, int32_t count) {
  for (int32_t i = 0; i < count; ++i) BoundSheets->InsertSheet(position + i, optionFlags, baseName);
  References->InsertSheets(position, count);
}

void TWorkbookGlobals::DeleteSheets(int32_t first, int32_t count) {
  if (Get_HasMacro()) XlsMessages::ThrowException(TXlsErr::ErrCantDeleteSheetWithMacros);
  // Checked whole before the first entry goes, so a bad count changes nothing.
  if (first < 0 || count < 0 || int64_t(first) + count > Get_SheetCount())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {int64_t(first) + count - 1, 0, Get_SheetCount() - 1});
  for (int32_t i = 0; i < count; ++i) BoundSheets->DeleteSheet(first);
  References->InsertSheets(first, -count);
  Names->DeleteSheets(first, count);
}

}  // namespace dedodiv

// --- Settings the xlsx reader fills ---

namespace dedodiv {

bool TWorkbookGlobals::Get_AutoCompressPictures() const { return CompressPictures && CompressPictures->Get_Compression(); }

bool TWorkbookGlobals::Get_CheckCompatibility() const { return !Compat12 || Compat12->Get_CompatCheck(); }

bool TWorkbookGlobals::Get_SaveExternalLinkValues() const { return !BookBool || BookBool->Get_SaveExternalLinkValues(); }

int32_t TWorkbookGlobals::Get_MultithreadRecalc() const { return MTRSettings ? MTRSettings->Get_NumberOfThreads() : -1; }

bool TWorkbookGlobals::Get_ForceFullRecalc() const { return ForceFullCalculation && ForceFullCalculation->Get_FullRecalc(); }

void TWorkbookGlobals::Set_MultithreadRecalc(int32_t count) {
  if (count < 0) {
    MTRSettings.reset();
    return;
  }
  if (!MTRSettings) MTRSettings = std::make_unique<TMTRSettingsRecord>();
  MTRSettings->Set_NumberOfThreads(count);
}

void TWorkbookGlobals::Set_ForceFullRecalc(bool value) {
  if (!value) {
    ForceFullCalculation.reset();
    return;
  }
  if (!ForceFullCalculation) ForceFullCalculation = std::make_unique<TForceFullCalculationRecord>();
  ForceFullCalculation->Set_FullRecalc(true);
}

void TWorkbookGlobals::Set_AutoCompressPictures(bool value) {
  if (!value) {
    CompressPictures.reset();
    return;
  }
  if (!CompressPictures) CompressPictures = std::make_unique<TCompressPicturesRecord>();
  CompressPictures->Set_Compression(true);
}

void TWorkbookGlobals::Set_CheckCompatibility(bool value) {
  if (value) {
    Compat12.reset();
    return;
  }
  if (!Compat12) Compat12 = std::make_unique<TCompat12Record>();
  Compat12->Set_CompatCheck(false);
}

void TWorkbookGlobals::SetCodeName(const UString& name, bool validate) {
  if (name.empty()) {
    CodeNameRecord.reset();
    return;
  }
  if (validate) TCodeNameRecord::Validate(name, true);
  CodeNameRecord = std::make_unique<TCodeNameRecord>(name);
}

void TWorkbookGlobals::Set_UpdateLinks(TUpdateLinkOption value) {
  if (!BookBool) BookBool = std::make_unique<TBookBoolRecord>();
  BookBool->Set_UpdateLinks(value);
}

void TWorkbookGlobals::Set_SaveExternalLinkValues(bool value) {
  if (!BookBool) BookBool = std::make_unique<TBookBoolRecord>();
  BookBool->Set_SaveExternalLinkValues(value);
}

void TWorkbookGlobals::Set_HideBorderUnselLists(bool value) {
  if (!BookBool) BookBool = std::make_unique<TBookBoolRecord>();
  BookBool->SetFlag(TBookBoolOption::HideBorderUnselLists, value);
}

}  // namespace dedodiv
