// Sheet settings of a worksheet part: columns, default sizes, sheet
// properties, views, page setup and page breaks. Unknown children of a
// view are kept with its window for the save; unknown children elsewhere
// are dropped.
//
// Without "defaultRowHeight" the default row height is the default font's
// height as the metrics give it, already in twips: it is not multiplied
// again. Printer resolutions the setup record cannot hold leave the
// starting value, as negative ones do. "usePrinterDefaults" false marks the
// printer settings unused after every value is stored, so the values of the
// file stay.

#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

void DropSetting(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }

// A cell or ranges of a view written "#REF!" (deleted, as other writers
// leave them) are none: the view falls back to its defaults there.
TCellAddress ViewAddress(TOpenXmlReader& r, std::u16string_view att) {
  if (r.GetAttribute(att) == u"#REF!") return TCellAddress::Empty();
  return r.GetAttributeAsAddress(att);
}

std::vector<TXlsCellRange> ViewRanges(TOpenXmlReader& r, std::u16string_view att) {
  const UString& text = r.GetAttribute(att);
  if (text.find(u"#REF!") == UString::npos) return r.GetAttributeAsSeriesOfRanges(att, false);
  UString kept;
  for (size_t i = 0; i <= text.size();) {
    size_t j = text.find(u' ', i);
    if (j == UString::npos) j = text.size();
    const UString item = text.substr(i, j - i);
    if (!item.empty() && item != u"#REF!") kept += (kept.empty() ? u"" : u" ") + item;
    i = j + 1;
  }
  return kept.empty() ? std::vector<TXlsCellRange>() : TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, kept);
}

// The integer part of x; ERangeError when it does not fit an int32.
int32_t TruncInt32(double x) {
  const double t = std::trunc(x);
  if (!(t >= double(std::numeric_limits<int32_t>::min()) && t <= double(std::numeric_limits<int32_t>::max())))
    throw ERangeError(u"Range check error");
  return int32_t(t);
}

enum SheetPrChild : int32_t { SpTabColor = 1, SpOutlinePr, SpPageSetUpPr };
int32_t HashReadSheetPr(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"tabColor", SpTabColor}, {u"outlinePr", SpOutlinePr}, {u"pageSetUpPr", SpPageSetUpPr},
  }});
  return Words.Find(name);
}

enum SheetViewChild : int32_t { SvPane = 1, SvSelection, SvPivotSelection };
int32_t HashReadSheetView(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"pane", SvPane}, {u"selection", SvSelection}, {u"pivotSelection", SvPivotSelection},
  }});
  return Words.Find(name);
}

enum PaneWord : int32_t { PwBottomRight = 1, PwTopRight, PwBottomLeft };
int32_t HashGetPanePosition(std::u16string_view word) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"bottomRight", PwBottomRight}, {u"topRight", PwTopRight}, {u"bottomLeft", PwBottomLeft},
  }});
  return Words.Find(word);
}

enum PaneState : int32_t { PsFrozen = 1, PsFrozenSplit };
int32_t HashReadPane(std::u16string_view word) noexcept {
  static constexpr TWordSwitch<2> Words(std::array<TSwitchWord, 2>{{{u"frozen", PsFrozen}, {u"frozenSplit", PsFrozenSplit}}});
  return Words.Find(word);
}

enum PrintErrorWord : int32_t { PeBlank = 1, PeDash, PeNA };
int32_t HashGetPrintErrors(std::u16string_view word) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{{u"blank", PeBlank}, {u"dash", PeDash}, {u"NA", PeNA}}});
  return Words.Find(word);
}

enum HeaderFooterChild : int32_t { HfOddHeader = 1, HfOddFooter, HfEvenHeader, HfEvenFooter, HfFirstHeader, HfFirstFooter };
int32_t HashReadHeaderFooter(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<6> Words(std::array<TSwitchWord, 6>{{
      {u"oddHeader", HfOddHeader}, {u"oddFooter", HfOddFooter}, {u"evenHeader", HfEvenHeader},
      {u"evenFooter", HfEvenFooter}, {u"firstHeader", HfFirstHeader}, {u"firstFooter", HfFirstFooter},
  }});
  return Words.Find(name);
}

void ReadPane(TOpenXmlReader& r, TWindow& window) {
  auto pane = std::make_unique<TPaneRecord>();
  pane->ColSplit = TruncInt32(r.GetAttributeAsDouble(u"xSplit", 0));
  pane->RowSplit = TruncInt32(r.GetAttributeAsDouble(u"ySplit", 0));
  const TCellAddress topLeft = ViewAddress(r, u"topLeftCell");
  if (topLeft.HasValue()) {
    pane->FirstVisibleRow = topLeft.Row() - 1;
    pane->FirstVisibleCol = topLeft.Col() - 1;
  }
  pane->ActivePane = int32_t(TXlsxSheetSettingsReader::GetPanePosition(r.GetAttribute(u"activePane")));
  window.Pane = std::move(pane);
  switch (HashReadPane(r.GetAttribute(u"state"))) {
    case PsFrozen:
      window.Window2->Set_IsFrozen(true);
      window.Window2->Set_IsFrozenButNoSplit(true);
      break;
    case PsFrozenSplit:
      window.Window2->Set_IsFrozen(true);
      break;
    default:
      break;
  }
  DropSetting(r);
}

void ReadSelection(TOpenXmlReader& r, TWindow& window) {
  if (!window.Selection) window.Selection = std::make_unique<TSheetSelection>();
  const TCellAddress active = ViewAddress(r, u"activeCell");
  const int32_t row = active.HasValue() ? active.Row() - 1 : -1;
  const int32_t col = active.HasValue() ? active.Col() - 1 : -1;
  const TPanePosition pane = TXlsxSheetSettingsReader::GetPanePosition(r.GetAttribute(u"pane"));
  const std::vector<TXlsCellRange> ranges = ViewRanges(r, u"sqref");
  window.Selection->Select(int32_t(pane), ranges, row, col, r.GetAttributeAsInt(u"activeCellId", 0));
  DropSetting(r);
}

}  // namespace

// --- Columns and default sizes ---

int32_t TXlsxSheetSettingsReader::ConvertWidth(double width) { return Convert::ToInt32(width * 256); }

void TXlsxSheetSettingsReader::ReadCols(TOpenXmlReader& r, TColInfoList& Columns) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"col")
      ReadCol(r, Columns);
    else
      DropSetting(r);
  });
}

void TXlsxSheetSettingsReader::ReadCol(TOpenXmlReader& r, TColInfoList& Columns) {
  const int32_t min = r.GetAttributeAsInt(u"min", -1);
  const int32_t max = r.GetAttributeAsInt(u"max", -1);
  const int32_t lastCol = TZozConsts::Max_Columns();
  if (min < 1 || max < 1 || max < min || min - 1 > lastCol) {
    DropSetting(r);
    return;
  }
  const bool hasWidth = r.HasAttribute(u"width");
  const int32_t width = ConvertWidth(r.GetAttributeAsDouble(u"width", 8.43));
  const int32_t xf = r.GetAttributeAsInt(u"style", 0);
  int32_t options = 0;
  if (r.GetAttributeAsBool(u"hidden", false)) options |= 0x0001;
  if (r.GetAttributeAsBool(u"customWidth", false) && hasWidth) options |= 0x0002;
  if (r.GetAttributeAsBool(u"bestFit", false)) options |= 0x0004;
  if (r.GetAttributeAsBool(u"phonetic", false)) options |= 0x0008;
  options |= (r.GetAttributeAsInt(u"outlineLevel", 0) & 7) << 8;
  if (r.GetAttributeAsBool(u"collapsed", false)) options |= 0x1000;
  Columns.AddCol(std::make_unique<TColInfo>(min - 1, std::min(max - 1, lastCol), width, xf, options, true));
  DropSetting(r);
}

double TXlsxSheetSettingsReader::GetDefColWidth(double w, double b) {
  const double A = (std::trunc((w + 3) / 16) + 1) * 8;
  const double k = 4 - std::fmod(std::nearbyint(w) + 4, 8);
  const double m = std::fmod(std::nearbyint(b), 8);
  const double P = std::trunc((w - 1) / 4) * 2 + 10;
  double x = A + k * m;
  while (x < P - 7) x += 8;
  while (x > P) x -= 8;
  return std::trunc((b * w + x) / w * 256) / 256;
}

void TXlsxSheetSettingsReader::ReadSheetFormatPr(TOpenXmlReader& r, TColInfoList& Columns, TSheetGlobals& SheetGlobals,
                                                 const TXlsxDefaultSizes& Defaults) {
  auto rowHeight = std::make_unique<TDefaultRowHeightRecord>();
  double base = r.GetAttributeAsDouble(u"baseColWidth", 8);
  if (base <= 0) base = 8;
  const double fallbackWidth = GetDefColWidth(Defaults.Font0Width, base);
  Columns.Set_DefColWidth(TruncInt32(r.GetAttributeAsDouble(u"defaultColWidth", fallbackWidth) * 256));
  // Kept as given: programs that read the sheet size its default columns by it.
  Columns.BaseColWidth =
      r.HasAttribute(u"baseColWidth") && base <= 255 ? TruncInt32(base) : -1;
  Columns.DefColWidthStated = Columns.BaseColWidth < 0 || r.HasAttribute(u"defaultColWidth");
  if (r.HasAttribute(u"defaultRowHeight")) {
    const double points = r.GetAttributeAsDouble(u"defaultRowHeight", 0);
    rowHeight->Set_Height(std::isfinite(points) ? TruncInt32(std::clamp(points * 20, 0.0, 8190.0))
                                                : Defaults.RowHeightTwips);
    // The height finer than the twips stays beside them for an xlsx save.
    rowHeight->SetExactHeight(points);
  } else {
    rowHeight->Set_Height(Defaults.RowHeightTwips);
  }
  int32_t flags = 0;
  if (r.GetAttributeAsBool(u"customHeight", false)) flags |= 0x01;
  if (r.GetAttributeAsBool(u"zeroHeight", false)) flags |= 0x02;
  if (r.GetAttributeAsBool(u"thickTop", false)) flags |= 0x04;
  if (r.GetAttributeAsBool(u"thickBottom", false)) flags |= 0x08;
  rowHeight->Set_Flags(flags);
  SheetGlobals.DefRowHeight = std::move(rowHeight);
  // The deepest outline levels, kept as read (the outline symbols' gutter
  // is sized by them).
  const int32_t rowLevel = std::clamp(r.GetAttributeAsInt(u"outlineLevelRow", 0), 0, 7);
  const int32_t colLevel = std::clamp(r.GetAttributeAsInt(u"outlineLevelCol", 0), 0, 7);
  if (rowLevel > 0 || colLevel > 0) {
    auto guts = std::make_unique<TGutsRecord>();
    guts->RecalcNeeded = false;
    guts->Set_RowLevel(rowLevel);
    guts->Set_ColLevel(colLevel);
    SheetGlobals.Guts = std::move(guts);
  }
  DropSetting(r);
}

// --- Sheet properties ---

void TXlsxSheetSettingsReader::ReadSheetPr(TOpenXmlReader& r, TSheet& Sheet) {
  TSheetGlobals& globals = *Sheet.SheetGlobals;
  const UString& syncRef = r.GetAttribute(u"syncRef");
  if (!syncRef.empty()) {
    const TCellAddress a = TCellAddress::Create(syncRef);
    globals.Sync = std::make_unique<TSyncRecord>(a.Row() - 1, a.Col() - 1);
  }
  TWsBool& ws = globals.WsBool;
  ws.SyncHoriz = r.GetAttributeAsBool(u"syncHorizontal", false);
  ws.SyncVert = r.GetAttributeAsBool(u"syncVertical", false);
  ws.AltFormulaEntry = r.GetAttributeAsBool(u"transitionEntry", false);
  ws.AltExprEval = r.GetAttributeAsBool(u"transitionEvaluation", false);
  if (!r.GetAttributeAsBool(u"published", true)) Sheet.EnsureSheetExt().NotPublished = true;
  if (!r.GetAttributeAsBool(u"enableFormatConditionsCalculation", true)) Sheet.EnsureSheetExt().CondFmtCalc = false;
  Sheet.CodeName = r.GetAttribute(u"codeName");
  Sheet.SortAndFilter->FilterMode = r.GetAttributeAsBool(u"filterMode", false);
  ReadXlsxChildren(r, [&] {
    switch (HashReadSheetPr(r.RecordLocalName())) {
      case SpTabColor:
        Sheet.EnsureSheetExt().SheetColor = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::None);
        break;
      case SpOutlinePr:
        ws.ApplyStyles = r.GetAttributeAsBool(u"applyStyles", false);
        ws.RowSumsBelow = r.GetAttributeAsBool(u"summaryBelow", true);
        ws.ColSumsRight = r.GetAttributeAsBool(u"summaryRight", true);
        ws.DspGuts = r.GetAttributeAsBool(u"showOutlineSymbols", true);
        DropSetting(r);
        break;
      case SpPageSetUpPr:
        ws.ShowAutoBreaks = r.GetAttributeAsBool(u"autoPageBreaks", true);
        ws.FitToPage = r.GetAttributeAsBool(u"fitToPage", false);
        DropSetting(r);
        break;
      default:
        DropSetting(r);
    }
  });
}

// --- Views ---

TPanePosition TXlsxSheetSettingsReader::GetPanePosition(std::u16string_view text) {
  switch (HashGetPanePosition(text)) {
    case PwBottomRight: return TPanePosition::LowerRight;
    case PwTopRight: return TPanePosition::UpperRight;
    case PwBottomLeft: return TPanePosition::LowerLeft;
    default: return TPanePosition::UpperLeft;
  }
}

void TXlsxSheetSettingsReader::ReadSheetViews(TOpenXmlReader& r, TSheetWindows& Windows, int32_t bookViewCount) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"sheetView") {
      auto window = std::make_unique<TWindow>();
      int32_t id = 0;
      ReadSheetView(r, *window, id);
      Windows.AddNewWindow(std::move(window), id, bookViewCount);
    } else {
      TFutureStorage::Add(Windows.LastWindow(false).FutureStorage, TFutureStorageRecord::Create(r));
    }
  });
}

void TXlsxSheetSettingsReader::ReadSheetView(TOpenXmlReader& r, TWindow& Window, int32_t& workbookViewId) {
  auto w2 = std::make_unique<TWindow2Record>(false);
  w2->FGridLinesColor = TExcelColor::FromBiff8ColorIndex(r.GetAttributeAsInt(u"colorId", 64));
  int32_t flags = 0;
  if (r.GetAttributeAsBool(u"showFormulas", false)) flags |= 0x001;
  if (r.GetAttributeAsBool(u"showGridLines", true)) flags |= 0x002;
  if (r.GetAttributeAsBool(u"showRowColHeaders", true)) flags |= 0x004;
  if (r.GetAttributeAsBool(u"showZeros", true)) flags |= 0x010;
  if (r.GetAttributeAsBool(u"defaultGridColor", true)) flags |= 0x020;
  if (r.GetAttributeAsBool(u"rightToLeft", false)) flags |= 0x040;
  if (r.GetAttributeAsBool(u"showOutlineSymbols", true)) flags |= 0x080;
  if (r.GetAttributeAsBool(u"tabSelected", false)) flags |= 0x200;
  const UString& view = r.GetAttribute(u"view");
  if (view == u"pageBreakPreview") flags |= 0x800;
  w2->FFlags = flags;
  const TCellAddress topLeft = ViewAddress(r, u"topLeftCell");
  if (topLeft.HasValue()) {
    w2->FirstRow = topLeft.Row() - 1;
    w2->FirstCol = topLeft.Col() - 1;
  }
  workbookViewId = r.GetAttributeAsInt(u"workbookViewId", 0);
  Window.Plv = std::make_unique<TPlvRecord>(r.GetAttributeAsInt(u"zoomScalePageLayoutView", 0), view == u"pageLayout",
                                            r.GetAttributeAsBool(u"showRuler", true),
                                            !r.GetAttributeAsBool(u"showWhiteSpace", true));
  if (r.HasAttribute(u"zoomScale")) Window.Scl = std::make_unique<TSCLRecord>(r.GetAttributeAsInt(u"zoomScale", 100));
  Window.ChartZoomToFit = r.GetAttributeAsBool(u"zoomToFit", false);
  w2->ScaleInNormalView = r.GetAttributeAsInt(u"zoomScaleNormal", 0);
  w2->ScaleInPageBreakPreview = r.GetAttributeAsInt(u"zoomScaleSheetLayoutView", 0);
  Window.Window2 = std::move(w2);
  ReadXlsxChildren(r, [&] {
    switch (HashReadSheetView(r.RecordLocalName())) {
      case SvPane: ReadPane(r, Window); break;
      case SvSelection: ReadSelection(r, Window); break;
      case SvPivotSelection: DropSetting(r); break;
      default: TFutureStorage::Add(Window.FutureStorage, TFutureStorageRecord::Create(r));
    }
  });
}

// --- Printing ---

void TXlsxSheetSettingsReader::ReadPageMargins(TOpenXmlReader& r, TPageSetup& PageSetup, std::u16string_view left,
                                               std::u16string_view top, std::u16string_view right,
                                               std::u16string_view bottom) {
  PageSetup.LeftMargin = r.GetAttributeAsDouble(left, 0);
  PageSetup.TopMargin = r.GetAttributeAsDouble(top, 0);
  PageSetup.RightMargin = r.GetAttributeAsDouble(right, 0);
  PageSetup.BottomMargin = r.GetAttributeAsDouble(bottom, 0);
  PageSetup.Setup()->Set_HeaderMargin(r.GetAttributeAsDouble(u"header", 0));
  PageSetup.Setup()->Set_FooterMargin(r.GetAttributeAsDouble(u"footer", 0));
  DropSetting(r);
}

bool TXlsxSheetSettingsReader::GetPrintErrors(std::u16string_view word, bool bit) {
  switch (HashGetPrintErrors(word)) {
    case PeBlank: return bit;
    case PeDash: return !bit;
    case PeNA: return true;
    default: return false;
  }
}

void TXlsxSheetSettingsReader::ReadPageSetup(TOpenXmlReader& r, TPageSetup& PageSetup) {
  TSetupRecord& setup = *PageSetup.Setup();
  setup.Set_PaperSize(TPaperSize(r.GetAttributeAsInt(u"paperSize", 1)));
  setup.Set_Scale(r.GetAttributeAsInt(u"scale", 100));
  setup.Set_PageStart(NullableInt32(int32_t(int16_t(uint16_t(r.GetAttributeAsLong(u"firstPageNumber", 1) & 0xFFFF)))));
  setup.Set_FitWidth(r.GetAttributeAsInt(u"fitToWidth", 1));
  setup.Set_FitHeight(r.GetAttributeAsInt(u"fitToHeight", 1));

  const bool usePrinterDefaults = r.GetAttributeAsBool(u"usePrinterDefaults", true);
  const UString& orientation = r.GetAttribute(u"orientation");
  const UString& comments = r.GetAttribute(u"cellComments");
  const UString& errors = r.GetAttribute(u"errors");
  int32_t options = 0;
  if (r.GetAttribute(u"pageOrder") == u"overThenDown") options |= 0x001;
  if (orientation == u"portrait") options |= 0x002;
  if (r.GetAttributeAsBool(u"blackAndWhite", false)) options |= 0x008;
  if (r.GetAttributeAsBool(u"draft", false)) options |= 0x010;
  if (!comments.empty() && comments != u"none") options |= 0x020;
  if (orientation == u"default") options |= 0x040;
  if (r.GetAttributeAsBool(u"useFirstPageNumber", false)) options |= 0x080;
  if (comments == u"atEnd") options |= 0x200;
  if (GetPrintErrors(errors, true)) options |= 0x400;
  if (GetPrintErrors(errors, false)) options |= 0x800;
  setup.SetPrintOptions(options);

  // A resolution is a number of dots, or a printer's quality code (-1 to
  // -4: draft to high) written as the unsigned 32-bit form of the negative
  // number; the setup holds the code in its 16 bits, as a binary file does.
  const auto resolution = [](int64_t res) -> int64_t {
    return res >= 0xFFFFFFFC && res <= 0xFFFFFFFF ? res & 0xFFFF : res;
  };
  const int64_t hRes = resolution(r.GetAttributeAsLong(u"horizontalDpi", 600));
  const int64_t vRes = resolution(r.GetAttributeAsLong(u"verticalDpi", 600));
  if (hRes >= 0 && hRes <= 0xFFFF) setup.Set_HPrintRes(int32_t(hRes));
  if (vRes >= 0 && vRes <= 0xFFFF) setup.Set_VPrintRes(int32_t(vRes));
  setup.Set_Copies(r.GetAttributeAsInt(u"copies", 1));

  UString contentType, fileName;
  const std::vector<uint8_t> driver = r.GetRelationshipData(u"id", 2, 2, contentType, fileName);
  if (!driver.empty()) PageSetup.Pls = TPlsRecord::FromLongData(driver);
  // Marked "not in use" only now: while the mark is set, every setter above
  // would first reset the paper, scale, orientation and resolutions. The
  // mark stands for settings the printer decides; an element that gives the
  // paper, orientation, scale or resolutions itself (as some programs write
  // them, beside usePrinterDefaults="false") has settings of its own, and
  // they are kept.
  const bool givesSettings = !r.GetAttribute(u"paperSize").empty() || !orientation.empty() ||
                             !r.GetAttribute(u"scale").empty() || !r.GetAttribute(u"horizontalDpi").empty() ||
                             !r.GetAttribute(u"verticalDpi").empty();
  if (!usePrinterDefaults && !givesSettings) setup.UnInitPrintOptions();
  DropSetting(r);
}

void TXlsxSheetSettingsReader::ReadPrintOptions(TOpenXmlReader& r, TPageSetup& PageSetup, TSheetGlobals& SheetGlobals) {
  PageSetup.HCenter = r.GetAttributeAsBool(u"horizontalCentered", false);
  PageSetup.VCenter = r.GetAttributeAsBool(u"verticalCentered", false);
  SheetGlobals.PrintHeaders = r.GetAttributeAsBool(u"headings", false);
  SheetGlobals.PrintGridLines = r.GetAttributeAsBool(u"gridLines", false);
  SheetGlobals.GridSet = r.GetAttributeAsBool(u"gridLinesSet", true);
  DropSetting(r);
}

void TXlsxSheetSettingsReader::ReadHeaderFooter(TOpenXmlReader& r, TPageSetup& PageSetup) {
  THeaderAndFooter& hf = PageSetup.HeaderAndFooter;
  hf.FDiffEvenPages = r.GetAttributeAsBool(u"differentOddEven", false);
  hf.FDiffFirstPage = r.GetAttributeAsBool(u"differentFirst", false);
  hf.FScaleWithDoc = r.GetAttributeAsBool(u"scaleWithDoc", true);
  hf.FAlignMargins = r.GetAttributeAsBool(u"alignWithMargins", true);
  ReadXlsxChildren(r, [&] {
    UString* target = nullptr;
    switch (HashReadHeaderFooter(r.RecordLocalName())) {
      case HfOddHeader: target = &hf.FDefaultHeader; break;
      case HfOddFooter: target = &hf.FDefaultFooter; break;
      case HfEvenHeader: target = &hf.FEvenHeader; break;
      case HfEvenFooter: target = &hf.FEvenFooter; break;
      case HfFirstHeader: target = &hf.FFirstHeader; break;
      case HfFirstFooter: target = &hf.FFirstFooter; break;
      default: break;
    }
    if (target)
      *target = r.ReadValueAsString();
    else
      DropSetting(r);
  });
}

void TXlsxSheetSettingsReader::ReadBreaks(TOpenXmlReader& r, IPageBreakList& Breaks) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"brk" && r.GetAttributeAsBool(u"man", false))
      Breaks.AddBreak(r.GetAttributeAsInt(u"id", 0), r.GetAttributeAsInt(u"min", 0), r.GetAttributeAsInt(u"max", 0),
                      false);
    DropSetting(r);
  });
}

}  // namespace dedodiv
