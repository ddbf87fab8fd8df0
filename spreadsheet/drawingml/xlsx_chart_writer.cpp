// Writing the chart model as a chart part (see the header).

#include "spreadsheet/drawingml/xlsx_chart_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/values/value_text.h"
#include "spreadsheet/drawingml/xlsx_chart_kept_xml.h"

namespace dedodiv {

// The result of one evaluation: with Levels, one row of points per level
// (first level outermost) and Formats at point + level x points; else one
// value per point in Cells, with its format at the same index.
struct TChartValueAndFormat {
  TChartFormatList Formats;
  std::optional<std::vector<TCellValue>> Cells;
  std::optional<TFormulaValueArray> Levels;
};

// The values of a reference along one row or one column: point p is
// At(p); Numeric when every point is a number or blank. The array may be
// shared with the other charts of the save.
struct TChartLineValues {
  std::shared_ptr<const TFormulaOrCellArray> Values;
  bool Across = false;
  size_t Points = 0;
  bool Numeric = true;

  const TSingleFormulaValue& At(size_t p) const {
    static const TSingleFormulaValue kEmpty;
    const TFormulaValueArray& array = *Values->FmlaArray;
    const size_t r = Across ? 0 : p, c = Across ? p : 0;
    return c < array[r].size() ? array[r][c] : kEmpty;
  }
};

namespace {

constexpr char16_t kC14[] = u"http://schemas.microsoft.com/office/drawing/2007/8/2/chart";
constexpr char16_t kC15[] = u"http://schemas.microsoft.com/office/drawing/2012/chart";
constexpr char16_t kWrittenUriDataLabelsRange[] = u"{02D57815-91ED-43cb-92C2-25804820EDAC}";
constexpr char16_t kWrittenUriLabelExtension[] = u"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}";

int64_t Percent(double fraction) {
  const double p = std::round(fraction * 100.0);
  if (!(p > -1e15)) return 0;  // NaN and -inf
  if (p > 1e15) return int64_t(1e15);
  return int64_t(p);
}

std::u16string_view GroupingWord(TStackedMode mode, bool isBar, bool isBar3D) {
  switch (mode) {
    case TStackedMode::Stacked: return u"stacked";
    case TStackedMode::Stacked100: return u"percentStacked";
    case TStackedMode::Standard: return isBar && !isBar3D ? u"clustered" : u"standard";
    default: return isBar ? u"clustered" : u"standard";
  }
}

std::u16string_view ShapeWord(TXlsxChartShape shape) {
  switch (shape) {
    case TXlsxChartShape::Cone: return u"cone";
    case TXlsxChartShape::ConeToMax: return u"coneToMax";
    case TXlsxChartShape::Cylinder: return u"cylinder";
    case TXlsxChartShape::Pyramid: return u"pyramid";
    case TXlsxChartShape::PyramidToMax: return u"pyramidToMax";
    default: return u"box";
  }
}

void DeclarePrefix(TOpenXmlWriter& w, std::u16string_view prefix, std::u16string_view ns) {
  w.WriteAtt(std::u16string_view(u"xmlns"), prefix, std::u16string_view(), ns);
}

bool IsEdge(const NullableTXlsxChartLayoutMode& m) { return m.HasValue() && m.Value() == TXlsxChartLayoutMode::Edge; }

bool ValuesAreNumeric(const std::vector<TCellValue>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const TCellValue& v) { return v.IsEmpty() || v.IsNumber(); });
}

// The local name of a kept element.
std::u16string_view KeptElementName(const UString& xml) {
  size_t end = 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/') ++end;
  std::u16string_view name(xml.data() + std::min<size_t>(1, xml.size()), end > 1 ? end - 1 : 0);
  const size_t colon = name.find(u':');
  if (colon != std::u16string_view::npos) name = name.substr(colon + 1);
  return name;
}

// A kept element whose name is extLst (any prefix).
bool ChartWriterIsExtLstXml(const UString& xml) { return KeptElementName(xml) == u"extLst"; }

}  // namespace

bool TXlsxChartWriter::KeepsUserShapes(const TXlsxChartSpace& chartSpace) {
  if (chartSpace.FutureStorage)
    for (const TFutureStorageRecord& r : chartSpace.FutureStorage->Records)
      if (KeptElementName(r.Xml) == u"userShapes") return true;
  return false;
}

UString TXlsxChartWriter::NumberText(double value) { return Convert::ToString(value, CultureInfo::InvariantCulture); }

size_t TXlsxChartWriter::NumberText(double value, std::span<char16_t, 24> out) {
  // A whole number below 1E14 is its digits; zero is left to NumberText,
  // whose text of a negative zero is its own.
  if (value != 0 && value > -1e14 && value < 1e14 && value == std::trunc(value)) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value));
    if (ec != std::errc()) return 0;
    const size_t length = static_cast<size_t>(end - digits);
    for (size_t i = 0; i < length; ++i) out[i] = char16_t(digits[i]);
    return length;
  }
  // Where 15 digits read back as the number, NumberText's text is the
  // shortest one that does.
  return RoundtripNumberText(value, out);
}

TXlsxChartWriter::TXlsxChartWriter(TOpenXmlWriter& dataStream, TDrawingWorkbook* aXls, int32_t sheet,
                                   IFormulaPrintGlobals* print)
    : DataStream(dataStream), xls(aXls), Sheet(sheet), Print(print) {}

// --- element helpers ---

void TXlsxChartWriter::StartElement(std::u16string_view name, bool always) {
  DataStream.WriteStartElement(name, DataStream.DefaultNamespacePrefix, !always);
}

void TXlsxChartWriter::EndElement() { DataStream.WriteEndElement(); }

void TXlsxChartWriter::WriteChartVal(std::u16string_view name, std::u16string_view word) {
  StartElement(name, true);
  DataStream.WriteAtt(u"val", word);
  EndElement();
}

void TXlsxChartWriter::WriteChartBool(std::u16string_view name, bool value) {
  WriteChartVal(name, value ? u"1" : u"0");
}

void TXlsxChartWriter::WriteChartBool(std::u16string_view name, const NullableBoolean& value) {
  if (value.HasValue()) WriteChartBool(name, value.Value());
}

void TXlsxChartWriter::WriteChartDouble(std::u16string_view name, double value) {
  // A value that is no number (an error bar's fixed value some files hold)
  // takes the spelling of xsd:double, which readers take back.
  if (std::isnan(value)) return WriteChartVal(name, u"NaN");
  if (std::isinf(value)) return WriteChartVal(name, value < 0 ? u"-INF" : u"INF");
  WriteChartVal(name, NumberText(value));
}

void TXlsxChartWriter::WriteChartLong(std::u16string_view name, int64_t value) {
  WriteChartVal(name, Convert::ToString(value, CultureInfo::InvariantCulture));
}

void TXlsxChartWriter::WriteChartInt(std::u16string_view name, int64_t value, int64_t min, int64_t max) {
  WriteChartLong(name, std::clamp(value, min, max));
}

void TXlsxChartWriter::WriteChartPercent(std::u16string_view name, double fraction, int64_t min, int64_t max) {
  WriteChartLong(name, std::clamp(Percent(fraction), min, max));
}

void TXlsxChartWriter::WriteExtLst(const TFutureStorage* storage) {
  if (!storage) return;
  for (const TFutureStorageRecord& r : storage->Records) r.WriteFutureStorage(DataStream);
}

// --- the part and the chart space ---

void TXlsxChartWriter::WriteChartPart(const TXlsxChartSpace& chartSpace) {
  DataStream.WriteStartDocument(u"chartSpace", u"c", DataStream.OpenXmlNamespaces->ChartNamespace);
  DeclarePrefix(DataStream, u"a", DataStream.OpenXmlNamespaces->DrawingNamespace);
  DeclarePrefix(DataStream, u"r", DataStream.OpenXmlNamespaces->RelationshipNamespace);
  const UString saved = DataStream.DefaultNamespacePrefix;
  DataStream.DefaultNamespacePrefix = u"c";
  try {
    WriteChartSpace(chartSpace);
  } catch (...) {
    DataStream.DefaultNamespacePrefix = saved;
    throw;
  }
  DataStream.DefaultNamespacePrefix = saved;
  DataStream.WriteEndDocument();
}

void TXlsxChartWriter::WriteStyle(int32_t style) {
  // Styles are 1-48, and 101-148 in the extended form.
  if (!((style >= 1 && style <= 48) || (style >= 101 && style <= 148))) style = 2;
  if (style < 100) {
    WriteChartLong(u"style", style);
    return;
  }
  DataStream.WriteStartAlternateContent();
  DataStream.WriteChoice(u"c14", kC14);
  DataStream.WriteStartElement(u"style", u"c14", false);
  DataStream.WriteAtt(u"val", Convert::ToString(int32_t(style), CultureInfo::InvariantCulture));
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"Fallback", u"mc", false);
  WriteChartLong(u"style", style - 100);
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
}

void TXlsxChartWriter::WriteChartSpace(const TXlsxChartSpace& cs) {
  WriteChartBool(u"date1904", cs.Date1904);
  if (!cs.Lang.empty()) WriteChartVal(u"lang", cs.Lang);
  WriteChartBool(u"roundedCorners", cs.RoundedCorners);
  WriteStyle(cs.Style);
  if (const TColorMapOvr* m = cs.ClrMapOvr.get()) {
    static const char16_t* const kNames[] = {u"lt1",     u"dk1",     u"lt2",     u"dk2",     u"accent1", u"accent2",
                                             u"accent3", u"accent4", u"accent5", u"accent6", u"hlink",   u"folHlink"};
    auto word = [](TPrimaryThemeColor c) -> std::u16string_view {
      const int32_t i = int32_t(c);
      return i >= 0 && i < 12 ? kNames[i] : u"lt1";
    };
    StartElement(u"clrMapOvr", true);
    DataStream.WriteAtt(u"bg1", word(m->Bg1));
    DataStream.WriteAtt(u"tx1", word(m->Tx1));
    DataStream.WriteAtt(u"bg2", word(m->Bg2));
    DataStream.WriteAtt(u"tx2", word(m->Tx2));
    DataStream.WriteAtt(u"accent1", word(m->Accent1));
    DataStream.WriteAtt(u"accent2", word(m->Accent2));
    DataStream.WriteAtt(u"accent3", word(m->Accent3));
    DataStream.WriteAtt(u"accent4", word(m->Accent4));
    DataStream.WriteAtt(u"accent5", word(m->Accent5));
    DataStream.WriteAtt(u"accent6", word(m->Accent6));
    DataStream.WriteAtt(u"hlink", word(m->Hlink));
    DataStream.WriteAtt(u"folHlink", word(m->FolHlink));
    WriteExtLst(m->FutureStorage.get());
    EndElement();
  }
  if (const TPivotSource* p = cs.PivotSource.get()) {
    StartElement(u"pivotSource", true);
    StartElement(u"name", true);
    DataStream.WriteString(p->Name);
    EndElement();
    WriteChartLong(u"fmtId", p->FmtId);
    WriteExtLst(p->FutureStorage.get());
    EndElement();
  }
  if (const TChartProtection* p = cs.Protection.get()) {
    StartElement(u"protection", true);
    WriteChartBool(u"chartObject", p->ChartObject);
    WriteChartBool(u"data", p->Data);
    WriteChartBool(u"formatting", p->Formatting);
    WriteChartBool(u"selection", p->Selection);
    WriteChartBool(u"userInterface", p->UserInterface);
    EndElement();
  }
  if (cs.Chart) WriteChart(*cs.Chart);
  XlsxChartKeptXml::WriteSpPr(DataStream, cs.SpPr);
  if (!cs.TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, cs.TxPr, u"txPr");
  if (UserShapesUri.empty()) {
    WriteExtLst(cs.FutureStorage.get());
    return;
  }
  // The user-shape part goes after the kept elements, in place of the one
  // kept as read, and before the extension lists.
  const auto isExtLst = [](const TFutureStorageRecord& r) { return ChartWriterIsExtLstXml(r.Xml); };
  if (cs.FutureStorage)
    for (const TFutureStorageRecord& r : cs.FutureStorage->Records)
      if (!isExtLst(r) && KeptElementName(r.Xml) != u"userShapes") r.WriteFutureStorage(DataStream);
  const UString& source = DataStream.CurrentUri();
  DataStream.CreateRelationshipToUri(source, UserShapesUri, TTargetMode::Internal,
                                     DataStream.OpenXmlNamespaces->ChartDrawingRelationshipType);
  StartElement(u"userShapes", true);
  DataStream.WriteRelationship(u"id", source, UserShapesUri);
  EndElement();
  if (cs.FutureStorage)
    for (const TFutureStorageRecord& r : cs.FutureStorage->Records)
      if (isExtLst(r)) r.WriteFutureStorage(DataStream);
}

// --- the chart element ---

void TXlsxChartWriter::WriteChart(const TXlsxChartChartRecord& chart) {
  StartElement(u"chart", true);
  WriteTitle(chart.Title.get());
  WriteChartBool(u"autoTitleDeleted", chart.AutoTitleDeleted);
  if (chart.PivotFmts && !chart.PivotFmts->PivotFmts.empty()) {
    StartElement(u"pivotFmts", true);
    for (const auto& f : chart.PivotFmts->PivotFmts) {
      StartElement(u"pivotFmt", true);
      WriteChartLong(u"idx", f->Idx);
      XlsxChartKeptXml::WriteSpPr(DataStream, f->SpPr);
      if (!f->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, f->TxPr, u"txPr");
      WriteMarker(f->Marker.get());
      if (f->DLbl) WriteDLbl(*f->DLbl);
      WriteExtLst(f->FutureStorage.get());
      EndElement();
    }
    EndElement();
  }
  if (const TXlsxChartView3D* v = chart.View3D.get()) {
    StartElement(u"view3D", false);
    WriteChartInt(u"rotX", v->RotX, -90, 90);
    if (v->HPercent != 0) WriteChartPercent(u"hPercent", v->HPercent, 5, 500);
    WriteChartInt(u"rotY", v->RotY, 0, 360);
    if (v->DepthPercent != 0) WriteChartPercent(u"depthPercent", v->DepthPercent, 20, 2000);
    WriteChartBool(u"rAngAx", v->RAngAx);
    if (v->Perspective != 30) WriteChartInt(u"perspective", v->Perspective, 0, 240);
    WriteExtLst(v->FutureStorage.get());
    EndElement();
  }
  WriteSurface(u"floor", chart.Floor.get());
  WriteSurface(u"sideWall", chart.SideWall.get());
  WriteSurface(u"backWall", chart.BackWall.get());
  if (chart.PlotArea) WritePlotArea(*chart.PlotArea);
  WriteLegend(chart.Legend.get());
  WriteChartBool(u"plotVisOnly", chart.PlotVisOnly);
  WriteChartVal(u"dispBlanksAs", chart.DispBlanksAs == TPlotEmptyCells::NotPlotted     ? u"gap"
                                 : chart.DispBlanksAs == TPlotEmptyCells::Interpolated ? u"span"
                                                                                       : u"zero");
  WriteChartBool(u"showDLblsOverMax", chart.ShowDLblsOverMax);
  WriteExtLst(chart.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteTitle(const TXlsxChartTitle* title) {
  if (!title) return;
  StartElement(u"title", true);
  WriteTx(title->Tx.get());
  WriteLayout(title->Layout.get(), false);
  WriteChartBool(u"overlay", title->Overlay);
  XlsxChartKeptXml::WriteSpPr(DataStream, title->SpPr);
  if (!title->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, title->TxPr, u"txPr");
  WriteExtLst(title->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteTx(const TXlsxChartTx* tx) {
  if (!tx) return;
  StartElement(u"tx", false);
  if (tx->StrRef) WriteStrRef(*tx->StrRef);
  else if (!tx->Rich.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, tx->Rich, u"rich");
  EndElement();
}

void TXlsxChartWriter::WriteLayout(const TXlsxChartLayout* layout, bool always, bool onlyPos) {
  if (!layout) {
    if (always) {
      StartElement(u"layout", true);
      EndElement();
    }
    return;
  }
  StartElement(u"layout", always);
  if (const TXlsxChartManualLayout* m = layout->ManualLayout.get()) {
    StartElement(u"manualLayout", false);
    if (m->LayoutTarget.HasValue() && m->LayoutTarget.Value() == TXlsxChartLayoutTarget::Inner)
      WriteChartVal(u"layoutTarget", u"inner");
    if (IsEdge(m->XMode)) WriteChartVal(u"xMode", u"edge");
    if (IsEdge(m->YMode)) WriteChartVal(u"yMode", u"edge");
    if (!onlyPos && IsEdge(m->WMode)) WriteChartVal(u"wMode", u"edge");
    if (!onlyPos && IsEdge(m->HMode)) WriteChartVal(u"hMode", u"edge");
    if (m->X.HasValue()) WriteChartDouble(u"x", m->X.Value());
    if (m->Y.HasValue()) WriteChartDouble(u"y", m->Y.Value());
    if (!onlyPos && m->W.HasValue()) WriteChartDouble(u"w", m->W.Value());
    if (!onlyPos && m->H.HasValue()) WriteChartDouble(u"h", m->H.Value());
    WriteExtLst(m->FutureStorage.get());
    EndElement();
  }
  WriteExtLst(layout->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteSurface(std::u16string_view name, const TXlsxChartSurface* s) {
  if (!s) return;
  StartElement(name, true);
  WriteChartDouble(u"thickness", s->Thickness);
  XlsxChartKeptXml::WriteSpPr(DataStream, s->SpPr);
  WritePictureOptions(s->PictureOptions.get());
  WriteExtLst(s->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WritePictureOptions(const TXlsxChartPictureOptions* p) {
  if (!p) return;
  StartElement(u"pictureOptions", true);
  WriteChartBool(u"applyToFront", p->ApplyToFront);
  WriteChartBool(u"applyToSides", p->ApplyToSides);
  WriteChartBool(u"applyToEnd", p->ApplyToEnd);
  WriteChartVal(u"pictureFormat", p->PictureFormat == TXlsxChartPictureFormat::Stack        ? u"stack"
                                  : p->PictureFormat == TXlsxChartPictureFormat::StackScale ? u"stackScale"
                                                                                            : u"stretch");
  if (p->PictureFormat == TXlsxChartPictureFormat::StackScale)
    WriteChartDouble(u"pictureStackUnit", std::max(p->PictureStackUnit, 0.0));
  EndElement();
}

// --- references and caches ---

bool TXlsxChartWriter::Refreshes(const TXlsxChartFormulaRecord* f) const {
  if (!xls || !f || !f->Tokens || f->Tokens->Count() == 0) return false;
  const int64_t cells = TChartValues::NamedCells(*f->Tokens, xls, Sheet);
  if (cells <= TChartValues::MaxEvaluatedCells) return true;
  // Past the bound the cache goes as the part held it (none for a chart
  // made from an .xls file's records); a reader makes it from the cells.
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined,
        u"The chart reference " + FormulaText(f) + u" names " + Convert::ToString(cells, CultureInfo::InvariantCulture) +
            u" cells, more than a chart's cache is made from (" +
            Convert::ToString(TChartValues::MaxEvaluatedCells, CultureInfo::InvariantCulture) +
            u"); its cache is written as the chart held it."));
  return false;
}

UString TXlsxChartWriter::FormulaText(const TXlsxChartFormulaRecord* f) const {
  if (f && f->Tokens && f->Tokens->Count() > 0)
    return TFormulaConvertInternalToText::AsString(*f->Tokens, 0, 0, nullptr, Print,
                                                   TZozConsts::Max_FormulaStringConstant(), true, false, false, true,
                                                   TWState());
  return f ? f->Text : UString();
}

TChartRangeCache& TXlsxChartWriter::RangeCache(std::optional<TChartRangeCache>& none) {
  if (Ranges) return *Ranges;
  return none.emplace(0);
}

void TXlsxChartWriter::WriteF(const TXlsxChartFormulaRecord* f, std::u16string_view prefix) {
  const UString text = FormulaText(f);
  if (prefix.empty()) StartElement(u"f", true);
  else DataStream.WriteStartElement(u"f", prefix, false, prefix == u"c15" ? kC15 : std::u16string_view{});
  DataStream.WriteString(text, false);
  EndElement();
}

TChartValueAndFormat TXlsxChartWriter::GetValues(const TXlsxChartFormulaRecord& f, bool multiLevel) {
  TChartValueAndFormat result;
  std::optional<TChartRangeCache> none;
  TChartRangeCache& cache = RangeCache(none);
  const UString key = FormulaText(&f);
  bool emptyArray = false;
  const std::shared_ptr<const TFormulaOrCellArray> evaluated = cache.Values(key, *f.Tokens, xls, Sheet, emptyArray);
  const TFormulaOrCellArray& values = *evaluated;
  TChartFormatList formats = *cache.Formats(key, *f.Tokens, xls, Sheet);
  if (values.FmlaArray) {
    const TFormulaValueArray& a = *values.FmlaArray;
    const size_t rows = a.size(), cols = rows ? a[0].size() : 0;
    if (multiLevel && rows >= 2 && cols >= 2) {
      // Points run along the longer side; each line across it is a level.
      const bool down = rows >= cols;
      const size_t points = down ? rows : cols, levels = down ? cols : rows;
      TFormulaValueArray out(levels, TFormulaValueRow(points));
      result.Formats.assign(points * levels, UString());
      for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols && c < a[r].size(); ++c) {
          const size_t level = down ? c : r, point = down ? r : c;
          out[level][point] = a[r][c];
          const size_t from = r * cols + c;
          if (from < formats.size()) result.Formats[point + level * points] = formats[from];
        }
      result.Levels = std::move(out);
      return result;
    }
    bool sq = false;
    TChartFormatList normalFormats = formats;
    TFormulaOrCellArray cells =
        TChartValues::NormalizeCalculatedValues(xls, false, normalFormats, false, sq, a, UString());
    if (cells.CellArray) result.Cells = std::move(*cells.CellArray);
    result.Formats = std::move(formats);
    return result;
  }
  if (values.CellArray) result.Cells = *values.CellArray;
  result.Formats = std::move(formats);
  return result;
}

std::optional<TChartLineValues> TXlsxChartWriter::GetLineValues(const TXlsxChartFormulaRecord& f) {
  std::optional<TChartRangeCache> none;
  bool emptyArray = false;
  std::shared_ptr<const TFormulaOrCellArray> values =
      RangeCache(none).Values(FormulaText(&f), *f.Tokens, xls, Sheet, emptyArray);
  if (!values->FmlaArray || values->FmlaArray->empty()) return std::nullopt;
  const size_t rows = values->FmlaArray->size(), cols = (*values->FmlaArray)[0].size();
  TChartLineValues line;
  line.Values = std::move(values);
  // As NormalizeCalculatedValues reads it: one level, across a single row.
  if (rows > 1 && cols > 1) return std::nullopt;
  line.Across = rows <= 1;
  line.Points = line.Across ? cols : rows;
  for (size_t p = 0; p < line.Points && line.Numeric; ++p) {
    const TSingleFormulaValue& v = line.At(p);
    if (v.IsNumber() || v.IsEmpty()) continue;
    const TCellValue cell(v);
    line.Numeric = cell.IsEmpty() || cell.IsNumber();
  }
  return line;
}

void TXlsxChartWriter::WriteLineNumCache(const TChartLineValues& line, const TXlsxChartFormulaRecord& f) {
  StartElement(u"numCache", true);
  std::optional<TChartRangeCache> none;
  if (const std::optional<UString> format = RangeCache(none).FirstFormat(FormulaText(&f), *f.Tokens, xls, Sheet)) {
    StartElement(u"formatCode", true);
    DataStream.WriteString(format->empty() ? UString(u"General") : *format, false);
    EndElement();
  }
  StartElement(u"ptCount", true);
  DataStream.WriteAtt(u"val", Convert::ToString(int64_t(line.Points), CultureInfo::InvariantCulture));
  EndElement();
  for (size_t p = 0; p < line.Points; ++p) {
    const TSingleFormulaValue& v = line.At(p);
    double number = 0;
    if (v.IsNumber()) {
      number = v.AsNumber();
    } else {
      // What a point becomes as a cell value and back.
      const TSingleFormulaValue point = TCellValue(v).ToSingleFormulaValue();
      if (point.IsEmpty()) continue;
      if (point.IsNumber()) number = point.AsNumber();
    }
    WriteNumberPoint(int64_t(p), number);
  }
  FlushPoints();
  EndElement();
}

void TXlsxChartWriter::WriteNumberPoint(int64_t idx, double number) {
  std::array<char16_t, 24> text;
  const size_t length = NumberText(number, text);
  if (length == 0) {
    FlushPoints();
    StartElement(u"pt", true);
    DataStream.WriteAtt(u"idx", Convert::ToString(idx, CultureInfo::InvariantCulture));
    StartElement(u"v", true);
    DataStream.WriteString(NumberText(number), false);
    EndElement();
    EndElement();
    return;
  }
  // The markup the element writers give the point: no namespace is
  // declared on it, and a number's text needs no escape. (It declares no
  // prefix either, which is all WriteRaw looks at in it.) Points go out
  // together, in pieces of a bounded size.
  char idxDigits[24];
  const auto idxEnd = std::to_chars(idxDigits, idxDigits + sizeof idxDigits, idx).ptr;
  const std::u16string_view prefix = DataStream.DefaultNamespacePrefix;
  UString& m = FPointMarkup;
  const auto tag = [&m, prefix](std::u16string_view opening, std::u16string_view name) {
    m += opening;
    if (!prefix.empty()) {
      m += prefix;
      m += u':';
    }
    m += name;
  };
  tag(u"<", u"pt idx=\"");
  for (const char* c = idxDigits; c < idxEnd; ++c) m += char16_t(*c);
  m += u'"';
  tag(u"><", u"v>");
  m.append(text.data(), length);
  tag(u"</", u"v>");
  tag(u"</", u"pt>");
  if (m.size() >= kPointMarkupPiece) FlushPoints();
}

void TXlsxChartWriter::FlushPoints() {
  if (FPointMarkup.empty()) return;
  DataStream.WriteRaw(FPointMarkup);
  FPointMarkup.clear();
}

void TXlsxChartWriter::WriteRefreshedCache(std::u16string_view name, std::u16string_view prefix,
                                           const TChartValueAndFormat& values, bool numeric, bool multiLevel) {
  if (!values.Cells && !values.Levels) return;
  if (prefix.empty()) StartElement(name, true);
  else DataStream.WriteStartElement(name, prefix, false);
  size_t points = values.Cells ? values.Cells->size() : 0;
  size_t levels = 1;
  if (values.Levels) {
    levels = std::max<size_t>(values.Levels->size(), 1);
    points = values.Levels->empty() ? 0 : (*values.Levels)[0].size();
  }
  if (numeric && !values.Formats.empty()) {
    StartElement(u"formatCode", true);
    DataStream.WriteString(values.Formats[0].empty() ? UString(u"General") : values.Formats[0], false);
    EndElement();
  }
  StartElement(u"ptCount", true);
  DataStream.WriteAtt(u"val", Convert::ToString(int64_t(points), CultureInfo::InvariantCulture));
  EndElement();
  for (size_t l = levels; l-- > 0;) {
    if (multiLevel) StartElement(u"lvl", true);
    for (size_t p = 0; p < points; ++p) {
      TSingleFormulaValue v;
      if (values.Levels) v = (*values.Levels)[l][p];
      else v = (*values.Cells)[p].ToSingleFormulaValue();
      if (v.IsEmpty()) continue;
      if (numeric) {
        WriteNumberPoint(int64_t(p), v.IsNumber() ? v.AsNumber() : 0.0);
        continue;
      }
      UString text;
      if (v.IsError()) {
        text = TFormulaMessages::ErrString(v.AsError());
      } else {
        text = TChartValues::GetFormattedString(xls, v, values.Formats, int32_t(l), int32_t(p), int32_t(points),
                                                UString());
      }
      StartElement(u"pt", true);
      DataStream.WriteAtt(u"idx", Convert::ToString(int64_t(p), CultureInfo::InvariantCulture));
      StartElement(u"v", true);
      DataStream.WriteString(text, false);
      EndElement();
      EndElement();
    }
    FlushPoints();
    if (multiLevel) EndElement();
  }
  EndElement();
}

void TXlsxChartWriter::WriteStrCache(std::u16string_view name, const TXlsxChartStrRef& ref, std::u16string_view prefix) {
  const TXlsxChartStrData* cache = ref.StrCache.get();
  if (!cache) return;
  if (prefix.empty()) StartElement(name, true);
  else DataStream.WriteStartElement(name, prefix, false);
  // Blank points have no entry: the count stated when read stands.
  int64_t count = std::max<int64_t>(int64_t(cache->Pt.size()), cache->PtCount);
  if (ref.f)
    for (const TXlsxChartStrVal& v : cache->Pt) count = std::max(count, v.idx + 1);
  WriteChartLong(u"ptCount", count);
  for (const TXlsxChartStrVal& v : cache->Pt) {
    StartElement(u"pt", true);
    DataStream.WriteAtt(u"idx", Convert::ToString(v.idx, CultureInfo::InvariantCulture));
    StartElement(u"v", true);
    DataStream.WriteString(v.Value, false);
    EndElement();
    EndElement();
  }
  WriteExtLst(cache->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteNumCache(std::u16string_view name, const TXlsxChartNumRef& ref) {
  const TXlsxChartNumData* cache = ref.NumCache.get();
  if (!cache) return;
  StartElement(name, true);
  // A literal always states its format; a cache as read, the one it had.
  if (!ref.f || !cache->FormatCode.empty()) {
    StartElement(u"formatCode", true);
    DataStream.WriteString(cache->FormatCode, false);
    EndElement();
  }
  int64_t count = std::max<int64_t>(int64_t(cache->Pt.size()), cache->PtCount);
  if (ref.f)
    for (size_t k = 0; k < cache->Pt.size(); ++k) count = std::max(count, cache->Pt.Idx(k) + 1);
  WriteChartLong(u"ptCount", count);
  for (const TXlsxChartNumVal& v : cache->Pt) {
    StartElement(u"pt", true);
    DataStream.WriteAtt(u"idx", Convert::ToString(v.idx, CultureInfo::InvariantCulture));
    DataStream.WriteAtt(u"formatCode", v.FormatCode);
    StartElement(u"v", true);
    DataStream.WriteString(v.Value.IsError()    ? TFormulaMessages::ErrString(v.Value.AsError())
                           : v.Value.IsNumber() ? Convert::ToStringRoundtrip(v.Value.AsNumber(), CultureInfo::InvariantCulture)
                                                : v.Value.ToSimpleString(),
                           false);
    EndElement();
    EndElement();
  }
  WriteExtLst(cache->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteStrRef(const TXlsxChartStrRef& ref) {
  StartElement(u"strRef", true);
  WriteF(ref.f.get());
  if (Refreshes(ref.f.get())) WriteRefreshedCache(u"strCache", {}, GetValues(*ref.f, false), false, false);
  else WriteStrCache(u"strCache", ref);
  WriteExtLst(ref.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteNumRef(const TXlsxChartNumRef& ref) {
  StartElement(u"numRef", true);
  WriteF(ref.f.get());
  if (Refreshes(ref.f.get())) {
    if (const std::optional<TChartLineValues> line = GetLineValues(*ref.f)) WriteLineNumCache(*line, *ref.f);
    else WriteRefreshedCache(u"numCache", {}, GetValues(*ref.f, false), true, false);
  } else {
    WriteNumCache(u"numCache", ref);
  }
  WriteExtLst(ref.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteKeptRef(const TXlsxChartRef& ref) {
  // A reference as read: its kind, formula text and cache stay.
  if (auto* s = dynamic_cast<const TXlsxChartStrRef*>(&ref)) {
    StartElement(u"strRef", true);
    WriteF(s->f.get());
    WriteStrCache(u"strCache", *s);
  } else if (auto* n = dynamic_cast<const TXlsxChartNumRef*>(&ref)) {
    StartElement(u"numRef", true);
    WriteF(n->f.get());
    WriteNumCache(u"numCache", *n);
  } else if (auto* m = dynamic_cast<const TXlsxChartMultiLvlStrRef*>(&ref)) {
    StartElement(u"multiLvlStrRef", true);
    WriteF(m->f.get());
    if (const TXlsxChartMultiLvlStrData* cache = m->MultiLvlStrCache.get()) {
      StartElement(u"multiLvlStrCache", true);
      int64_t count = std::max<int64_t>(cache->PtCount, 0);
      for (const auto& lvl : cache->Lvl)
        for (const TXlsxChartStrVal& v : lvl->Pt) count = std::max(count, v.idx + 1);
      WriteChartLong(u"ptCount", count);
      for (const auto& lvl : cache->Lvl) {
        StartElement(u"lvl", true);
        for (const TXlsxChartStrVal& v : lvl->Pt) {
          StartElement(u"pt", true);
          DataStream.WriteAtt(u"idx", Convert::ToString(v.idx, CultureInfo::InvariantCulture));
          StartElement(u"v", true);
          DataStream.WriteString(v.Value, false);
          EndElement();
          EndElement();
        }
        EndElement();
      }
      WriteExtLst(cache->FutureStorage.get());
      EndElement();
    }
  } else {
    return;
  }
  WriteExtLst(ref.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteAxDataSource(std::u16string_view name, const TXlsxChartAxDataSource* source) {
  if (!source || !source->RefOrLit) return;
  StartElement(name, false);
  const TXlsxChartRef& ref = *source->RefOrLit;
  switch (source->SourceType) {
    case TAxDataSourceType::StrLit:
      if (auto* s = dynamic_cast<const TXlsxChartStrRef*>(&ref)) WriteStrCache(u"strLit", *s);
      break;
    case TAxDataSourceType::NumLit:
      if (auto* n = dynamic_cast<const TXlsxChartNumRef*>(&ref)) WriteNumCache(u"numLit", *n);
      break;
    default:
      if (!Refreshes(ref.f.get())) {
        WriteKeptRef(ref);
        break;
      }
      if (const std::optional<TChartLineValues> line = GetLineValues(*ref.f); line && line->Numeric) {
        StartElement(u"numRef", true);
        WriteF(ref.f.get());
        WriteLineNumCache(*line, *ref.f);
        WriteExtLst(ref.FutureStorage.get());
        EndElement();
        break;
      }
      {
        // The kind follows what the cells hold now.
        TChartValueAndFormat values = GetValues(*ref.f, true);
        if (values.Levels) {
          StartElement(u"multiLvlStrRef", true);
          WriteF(ref.f.get());
          WriteRefreshedCache(u"multiLvlStrCache", {}, values, false, true);
          WriteExtLst(ref.FutureStorage.get());
          EndElement();
          break;
        }
        const bool numeric = values.Cells && ValuesAreNumeric(*values.Cells);
        StartElement(numeric ? u"numRef" : u"strRef", true);
        WriteF(ref.f.get());
        WriteRefreshedCache(numeric ? u"numCache" : u"strCache", {}, values, numeric, false);
        WriteExtLst(ref.FutureStorage.get());
        EndElement();
      }
      break;
  }
  EndElement();
}

void TXlsxChartWriter::WriteNumDataSource(std::u16string_view name, const TXlsxChartNumDataSource* source) {
  if (!source || !source->NumRefOrLit) return;
  StartElement(name, false);
  if (source->IsNumRef) WriteNumRef(*source->NumRefOrLit);
  else WriteNumCache(u"numLit", *source->NumRefOrLit);
  EndElement();
}

void TXlsxChartWriter::WriteSerTx(const TXlsxChartSerTx* tx) {
  if (!tx) return;
  StartElement(u"tx", false);
  if (tx->StrRef) {
    WriteStrRef(*tx->StrRef);
  } else if (!tx->V.empty()) {
    StartElement(u"v", true);
    DataStream.WriteString(tx->V, false);
    EndElement();
  }
  EndElement();
}

// --- plot area, groups and series ---

namespace {

void WriteLines(TXlsxChartWriter& w, std::u16string_view name, const IObjectProperties& props) {
  if (!props) return;
  w.DataStream.WriteStartElement(name, w.DataStream.DefaultNamespacePrefix, false);
  XlsxChartKeptXml::WriteSpPr(w.DataStream, props);
  w.DataStream.WriteEndElement();
}

}  // namespace

void TXlsxChartWriter::WritePlotArea(const TXlsxChartPlotArea& area) {
  StartElement(u"plotArea", true);
  WriteLayout(area.Layout.get(), true);
  for (const auto& group : area.Charts)
    if (group) WriteSeriesDefinition(*group);
  for (const auto& axis : area.Axis)
    if (axis) WriteAxis(*axis);
  if (const TXlsxChartDTable* t = area.DTable.get()) {
    StartElement(u"dTable", true);
    WriteChartBool(u"showHorzBorder", t->ShowHorzBorder);
    WriteChartBool(u"showVertBorder", t->ShowVertBorder);
    WriteChartBool(u"showOutline", t->ShowOutline);
    WriteChartBool(u"showKeys", t->ShowKeys);
    XlsxChartKeptXml::WriteSpPr(DataStream, t->SpPr);
    if (!t->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, t->TxPr, u"txPr");
    WriteExtLst(t->FutureStorage.get());
    EndElement();
  }
  XlsxChartKeptXml::WriteSpPr(DataStream, area.SpPr);
  WriteExtLst(area.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteSeriesDefinition(const TXlsxChartDefinition& g) {
  const int32_t count = g.SeriesCount();
  if (count > TZozConsts::Max_ChartSeries())
    XlsMessages::ThrowException(TXlsErr::ErrTooManySeries, {TZozConsts::Max_ChartSeries()});
  auto series = [&] {
    for (int32_t i = 0; i < count; ++i) WriteSeries(g, *g.Series(i));
  };
  auto axIds = [&] {
    if (auto* a = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(&g))
      for (int64_t id : a->AxId) WriteChartLong(u"axId", id);
  };
  auto labels = [&](bool seriesFlavour, bool plain) { WriteDLbls(g.DLbls.get(), seriesFlavour, plain); };

  if (auto* k = dynamic_cast<const TXlsxAreaChartShared*>(&g)) {
    auto* k3 = dynamic_cast<const TXlsxArea3DChart*>(&g);
    StartElement(k3 ? u"area3DChart" : u"areaChart", true);
    WriteChartVal(u"grouping", GroupingWord(k->Grouping, false, false));
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    WriteLines(*this, u"dropLines", k->DropLines);
    if (k3 && k3->GapDepth != 1.5) WriteChartPercent(u"gapDepth", k3->GapDepth, 0, 500);
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxLineChartShared*>(&g)) {
    auto* k2 = dynamic_cast<const TXlsxLineChart*>(&g);
    auto* k3 = dynamic_cast<const TXlsxLine3DChart*>(&g);
    StartElement(k3 ? u"line3DChart" : u"lineChart", true);
    WriteChartVal(u"grouping", GroupingWord(k->Grouping, false, false));
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    WriteLines(*this, u"dropLines", k->DropLines);
    if (k2) {
      WriteLines(*this, u"hiLowLines", k2->HiLowLines);
      WriteUpDownBars(k2->UpDownBars.get());
      if (k2->Marker) WriteChartBool(u"marker", true);
      WriteChartBool(u"smooth", k2->Smooth);
    }
    if (k3 && k3->GapDepth != 1.5) WriteChartPercent(u"gapDepth", k3->GapDepth, 0, 500);
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxStockChart*>(&g)) {
    StartElement(u"stockChart", true);
    series();
    labels(false, false);
    WriteLines(*this, u"dropLines", k->DropLines);
    WriteLines(*this, u"hiLowLines", k->HiLowLines);
    WriteUpDownBars(k->UpDownBars.get());
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxRadarChart*>(&g)) {
    StartElement(u"radarChart", true);
    WriteChartVal(u"radarStyle", k->RadarStyle == TXlsxChartRadarStyle::Marker   ? u"marker"
                                 : k->RadarStyle == TXlsxChartRadarStyle::Filled ? u"filled"
                                                                                 : u"standard");
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxScatterChart*>(&g)) {
    StartElement(u"scatterChart", true);
    static const char16_t* const kStyles[] = {u"none", u"line", u"lineMarker", u"marker", u"smooth", u"smoothMarker"};
    const int32_t s = int32_t(k->ScatterStyle);
    WriteChartVal(u"scatterStyle", s >= 0 && s < 6 ? kStyles[s] : u"marker");
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxPieChartShared*>(&g)) {
    auto* pie = dynamic_cast<const TXlsxPieChart*>(&g);
    auto* doughnut = dynamic_cast<const TXlsxDoughnutChart*>(&g);
    auto* ofPie = dynamic_cast<const TXlsxOfPieChart*>(&g);
    StartElement(pie ? u"pieChart" : doughnut ? u"doughnutChart" : ofPie ? u"ofPieChart" : u"pie3DChart", true);
    if (ofPie) WriteChartVal(u"ofPieType", ofPie->OfPieType == TXlsxChartOfPieType::Bar ? u"bar" : u"pie");
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(true, true);
    if (pie) WriteChartInt(u"firstSliceAng", pie->FirstSliceAng, 0, 360);
    if (doughnut) {
      WriteChartInt(u"firstSliceAng", doughnut->FirstSliceAng, 0, 360);
      WriteChartPercent(u"holeSize", doughnut->HoleSize, 1, 90);
    }
    if (ofPie) {
      WriteChartPercent(u"gapWidth", ofPie->GapWidth, 0, 500);
      static const char16_t* const kSplit[] = {u"auto", u"cust", u"percent", u"pos", u"val"};
      const int32_t s = int32_t(ofPie->SplitType);
      if (ofPie->SplitType != TXlsxChartSplitType::Auto) WriteChartVal(u"splitType", s > 0 && s < 5 ? kSplit[s] : u"auto");
      if (ofPie->SplitType == TXlsxChartSplitType::Cust && !ofPie->CustSplit.empty()) {
        StartElement(u"custSplit", true);
        for (int64_t p : ofPie->CustSplit) WriteChartLong(u"secondPiePt", p);
        EndElement();
      } else if (ofPie->SplitType == TXlsxChartSplitType::Percent || ofPie->SplitType == TXlsxChartSplitType::Pos ||
                 ofPie->SplitType == TXlsxChartSplitType::Val) {
        WriteChartDouble(u"splitPos", ofPie->SplitPos);
      }
      WriteChartPercent(u"secondPieSize", ofPie->SecondPieSize, 5, 200);
      for (const IObjectProperties& l : ofPie->SerLines) {
        StartElement(u"serLines", true);
        XlsxChartKeptXml::WriteSpPr(DataStream, l);
        EndElement();
      }
    }
  } else if (auto* k = dynamic_cast<const TXlsxBarChartShared*>(&g)) {
    auto* k2 = dynamic_cast<const TXlsxBarChart*>(&g);
    auto* k3 = dynamic_cast<const TXlsxBar3DChart*>(&g);
    StartElement(k3 ? u"bar3DChart" : u"barChart", true);
    WriteChartVal(u"barDir", k->BarDir == TXlsxChartBarDir::Bar ? u"bar" : u"col");
    WriteChartVal(u"grouping", GroupingWord(k->Grouping, true, k3 != nullptr));
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    if (k2) {
      WriteChartPercent(u"gapWidth", k2->GapWidth, 0, 500);
      if (Percent(k2->Overlap) != 0) WriteChartPercent(u"overlap", k2->Overlap, -100, 100);
      for (const IObjectProperties& l : k2->SerLines) {
        StartElement(u"serLines", true);
        XlsxChartKeptXml::WriteSpPr(DataStream, l);
        EndElement();
      }
    }
    if (k3) {
      WriteChartPercent(u"gapWidth", k3->GapWidth, 0, 500);
      if (k3->GapDepth != 1.5) WriteChartPercent(u"gapDepth", k3->GapDepth, 0, 500);
      WriteChartVal(u"shape", ShapeWord(k3->Shape));
    }
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxSurfaceChartShared*>(&g)) {
    StartElement(dynamic_cast<const TXlsxSurface3DChart*>(&g) ? u"surface3DChart" : u"surfaceChart", true);
    WriteChartBool(u"wireframe", k->Wireframe);
    series();
    if (!k->BandFmts.empty()) {
      StartElement(u"bandFmts", true);
      for (const auto& b : k->BandFmts) {
        StartElement(u"bandFmt", true);
        WriteChartLong(u"idx", b->Idx);
        XlsxChartKeptXml::WriteSpPr(DataStream, b->SpPr);
        EndElement();
      }
      EndElement();
    }
    axIds();
  } else if (auto* k = dynamic_cast<const TXlsxBubbleChart*>(&g)) {
    StartElement(u"bubbleChart", true);
    WriteChartBool(u"varyColors", k->VaryColors);
    series();
    labels(false, false);
    // Written so that a part stating it keeps it.
    if (k->Bubble3D) WriteChartBool(u"bubble3D", true);
    WriteChartPercent(u"bubbleScale", k->BubbleScale, 0, 300);
    WriteChartBool(u"showNegBubbles", k->ShowNegBubbles);
    if (k->SizeRepresents == TXlsxChartSizeRepresents::Width) WriteChartVal(u"sizeRepresents", u"w");
    axIds();
  } else {
    return;
  }
  WriteExtLst(g.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteSeries(const TXlsxChartDefinition& g, const TXlsxChartSerBase& ser) {
  StartElement(u"ser", true);
  WriteChartLong(u"idx", ser.Idx);
  WriteChartLong(u"order", ser.Order);
  WriteSerTx(ser.Tx.get());
  XlsxChartKeptXml::WriteSpPr(DataStream, ser.SpPr);
  auto* withAxis = dynamic_cast<const TXlsxChartSerBaseWithAxis*>(&ser);
  auto* withErr = dynamic_cast<const TXlsxChartSerBaseWithAxisAndErrBars*>(&ser);
  const bool piePlain = dynamic_cast<const TXlsxPieChartShared*>(&g) != nullptr;
  auto common = [&](bool invertAlways) {
    WriteDPts(withAxis->DPts.get(), invertAlways);
    WriteDLbls(withAxis->DLbls.get(), true, piePlain);
    if (withErr) {
      WriteTrendline(withErr->Trendline.get());
      for (const auto& e : withErr->ErrBars)
        if (e) WriteErrBars(*e);
    }
  };
  if (auto* s = dynamic_cast<const TXlsxChartAreaSer*>(&ser)) {
    WritePictureOptions(s->PictureOptions.get());
    common(false);
    WriteAxDataSource(u"cat", s->Cat.get());
    WriteNumDataSource(u"val", s->Val.get());
  } else if (auto* s = dynamic_cast<const TXlsxChartBarSer*>(&ser)) {
    WriteChartBool(u"invertIfNegative", s->InvertIfNegative);
    WritePictureOptions(s->PictureOptions.get());
    common(true);
    WriteAxDataSource(u"cat", s->Cat.get());
    WriteNumDataSource(u"val", s->Val.get());
    if (s->Shape != TXlsxChartShape::Box) WriteChartVal(u"shape", ShapeWord(s->Shape));
  } else if (auto* s = dynamic_cast<const TXlsxChartLineSer*>(&ser)) {
    WriteMarker(s->Marker.get());
    common(false);
    WriteAxDataSource(u"cat", s->Cat.get());
    WriteNumDataSource(u"val", s->Val.get());
    WriteChartBool(u"smooth", s->Smooth);
  } else if (auto* s = dynamic_cast<const TXlsxChartScatterSer*>(&ser)) {
    WriteMarker(s->Marker.get());
    common(false);
    WriteAxDataSource(u"xVal", s->Cat.get());
    WriteNumDataSource(u"yVal", s->Val.get());
    WriteChartBool(u"smooth", s->Smooth);
  } else if (auto* s = dynamic_cast<const TXlsxChartRadarSer*>(&ser)) {
    WriteMarker(s->Marker.get());
    common(false);
    WriteAxDataSource(u"cat", s->Cat.get());
    WriteNumDataSource(u"val", s->Val.get());
  } else if (auto* s = dynamic_cast<const TXlsxChartPieSer*>(&ser)) {
    if (s->Explosion != 0) WriteChartLong(u"explosion", std::max<int64_t>(s->Explosion, 0));
    common(false);
    WriteAxDataSource(u"cat", s->Cat.get());
    WriteNumDataSource(u"val", s->Val.get());
  } else if (auto* s = dynamic_cast<const TXlsxChartBubbleSer*>(&ser)) {
    WriteChartBool(u"invertIfNegative", s->InvertIfNegative);
    common(true);
    WriteAxDataSource(u"xVal", s->Cat.get());
    WriteNumDataSource(u"yVal", s->Val.get());
    WriteNumDataSource(u"bubbleSize", s->BubbleSize.get());
    WriteChartBool(u"bubble3D", s->Bubble3D);
  } else if (withAxis) {  // surface
    WriteAxDataSource(u"cat", withAxis->Cat.get());
    WriteNumDataSource(u"val", withAxis->Val.get());
  }
  WriteSerExtLst(ser);
  EndElement();
}

void TXlsxChartWriter::WriteDPts(const TXlsxChartDPtList* points, bool invertAlways) {
  if (!points) return;
  for (const auto& p : points->Points) {
    if (!p) continue;
    StartElement(u"dPt", true);
    WriteChartLong(u"idx", p->Idx);
    if (invertAlways) WriteChartBool(u"invertIfNegative", p->InvertIfNegative);
    else if (p->InvertIfNegative) {
      StartElement(u"invertIfNegative", true);
      EndElement();
    }
    WriteMarker(p->Marker.get());
    WriteChartBool(u"bubble3D", p->Bubble3D);
    if (p->Explosion.HasValue()) WriteChartLong(u"explosion", std::max<int64_t>(p->Explosion.Value(), 0));
    XlsxChartKeptXml::WriteSpPr(DataStream, p->SpPr);
    WritePictureOptions(p->PictureOptions.get());
    WriteExtLst(p->FutureStorage.get());
    EndElement();
  }
}

void TXlsxChartWriter::WriteTrendline(const TXlsxChartTrendline* t) {
  if (!t) return;
  StartElement(u"trendline", true);
  if (!t->Name.empty()) {
    StartElement(u"name", true);
    DataStream.WriteString(t->Name);
    EndElement();
  }
  XlsxChartKeptXml::WriteSpPr(DataStream, t->SpPr);
  static const char16_t* const kTypes[] = {u"exp", u"linear", u"log", u"movingAvg", u"poly", u"power"};
  const int32_t type = int32_t(t->TrendlineType);
  WriteChartVal(u"trendlineType", type >= 0 && type < 6 ? kTypes[type] : u"linear");
  if (t->TrendlineType == TXlsxChartTrendlineType::Poly) WriteChartInt(u"order", t->Order, 2, 6);
  if (t->TrendlineType == TXlsxChartTrendlineType::MovingAvg) WriteChartLong(u"period", std::max<int64_t>(t->Period, 2));
  if (t->Forward != 0) WriteChartDouble(u"forward", t->Forward);
  if (t->Backward != 0) WriteChartDouble(u"backward", t->Backward);
  if (t->Intercept.HasValue()) WriteChartDouble(u"intercept", t->Intercept.Value());
  WriteChartBool(u"dispRSqr", t->DispRSqr);
  WriteChartBool(u"dispEq", t->DispEq);
  if (const TXlsxChartTrendlineLbl* l = t->TrendlineLbl.get()) {
    StartElement(u"trendlineLbl", true);
    WriteLayout(l->Layout.get(), false);
    WriteTx(l->Tx.get());
    WriteNumFmt(l->NumFmt);
    XlsxChartKeptXml::WriteSpPr(DataStream, l->SpPr);
    if (!l->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, l->TxPr, u"txPr");
    WriteExtLst(l->FutureStorage.get());
    EndElement();
  }
  WriteExtLst(t->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteErrBars(const TXlsxChartErrBars& e) {
  StartElement(u"errBars", true);
  WriteChartVal(u"errDir", e.ErrDir == TXlsxChartErrDir::Y ? u"y" : u"x");
  WriteChartVal(u"errBarType", e.ErrBarType == TXlsxChartErrBarType::Minus  ? u"minus"
                               : e.ErrBarType == TXlsxChartErrBarType::Plus ? u"plus"
                                                                            : u"both");
  static const char16_t* const kTypes[] = {u"cust", u"fixedVal", u"percentage", u"stdDev", u"stdErr"};
  const int32_t type = int32_t(e.ErrValType);
  WriteChartVal(u"errValType", type >= 0 && type < 5 ? kTypes[type] : u"fixedVal");
  WriteChartBool(u"noEndCap", e.NoEndCap);
  WriteNumDataSource(u"plus", e.Plus.get());
  WriteNumDataSource(u"minus", e.Minus.get());
  WriteChartDouble(u"val", e.Val);
  XlsxChartKeptXml::WriteSpPr(DataStream, e.SpPr);
  WriteExtLst(e.FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteUpDownBars(const TXlsxChartUpDownBars* bars) {
  if (!bars) return;
  StartElement(u"upDownBars", true);
  WriteChartPercent(u"gapWidth", bars->GapWidth, 0, 500);
  WriteLines(*this, u"upBars", bars->UpBars);
  WriteLines(*this, u"downBars", bars->DownBars);
  WriteExtLst(bars->FutureStorage.get());
  EndElement();
}

void TXlsxChartWriter::WriteSerExtLst(const TXlsxChartSerBase& ser) {
  auto* withAxis = dynamic_cast<const TXlsxChartSerBaseWithAxis*>(&ser);
  const TXlsxChartStrRef* range = withAxis ? withAxis->DatalabelsRange.get() : nullptr;
  const bool hasRange = range && range->f;
  if (!hasRange && !ser.FutureStorage) return;
  StartElement(u"extLst", true);
  if (hasRange) {
    StartElement(u"ext", true);
    DataStream.WriteAtt(u"uri", kWrittenUriDataLabelsRange);
    DeclarePrefix(DataStream, u"c15", kC15);
    DataStream.WriteStartElement(u"datalabelsRange", u"c15", false);
    WriteF(range->f.get(), u"c15");
    if (Refreshes(range->f.get()))
      WriteRefreshedCache(u"dlblRangeCache", u"c15", GetValues(*range->f, false), false, false);
    else
      WriteStrCache(u"dlblRangeCache", *range, u"c15");
    EndElement();
    EndElement();
  }
  WriteExtLst(ser.FutureStorage.get());
  EndElement();
}

// --- labels ---

void TXlsxChartWriter::WriteNumFmt(const TXlsxChartNumFmt& f) {
  if (f.FormatCode.empty() && !f.SourceLinked) return;
  StartElement(u"numFmt", true);
  // The attribute is required: a format taken from the cells with none of
  // its own says General, as Excel writes it.
  DataStream.WriteAtt(u"formatCode", f.FormatCode.empty() ? UString(u"General") : f.FormatCode);
  DataStream.WriteAtt(u"sourceLinked", f.SourceLinked ? u"1" : u"0");
  EndElement();
}

void TXlsxChartWriter::WriteDLblShared(const TXlsxChartDLblShared& s, bool writeDefaults) {
  WriteNumFmt(s.NumFmt);
  XlsxChartKeptXml::WriteSpPr(DataStream, s.SpPr);
  if (!s.TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, s.TxPr, u"txPr");
  if (s.DLblPos != TXlsxChartDLblPos::NotSpecified) {
    static const char16_t* const kPos[] = {u"bestFit", u"b",  u"bestFit", u"ctr", u"inBase",
                                           u"inEnd",   u"l",  u"outEnd",  u"r",   u"t"};
    const int32_t p = int32_t(s.DLblPos);
    WriteChartVal(u"dLblPos", p >= 0 && p < 10 ? kPos[p] : u"bestFit");
  }
  auto flag = [&](std::u16string_view name, const NullableBoolean& v) {
    if (v.HasValue()) WriteChartBool(name, v.Value());
    else if (writeDefaults) WriteChartBool(name, false);
  };
  flag(u"showLegendKey", s.ShowLegendKey);
  flag(u"showVal", s.ShowVal);
  flag(u"showCatName", s.ShowCatName);
  flag(u"showSerName", s.ShowSerName);
  flag(u"showPercent", s.ShowPercent);
  flag(u"showBubbleSize", s.ShowBubbleSize);
  if (!s.Separator.empty()) {
    StartElement(u"separator", true);
    DataStream.WriteString(s.Separator);
    EndElement();
  }
}

void TXlsxChartWriter::WriteDLblSharedExt(const TXlsxChartDLblShared& s) {
  if (s.ShowDataLabelsRange.HasValue()) {
    DataStream.WriteStartElement(u"showDataLabelsRange", u"c15", false);
    DataStream.WriteAtt(u"val", s.ShowDataLabelsRange.Value() ? u"1" : u"0");
    DataStream.WriteEndElement();
  }
}

void TXlsxChartWriter::WriteDLbls(const TXlsxChartDLbls* d, bool seriesFlavour, bool plainLeaderLines) {
  if (!d) return;
  StartElement(u"dLbls", true);
  for (const auto& l : d->Labels)
    if (l) WriteDLbl(*l);
  if (d->Delete) {
    WriteChartBool(u"delete", true);
    EndElement();
    return;
  }
  const TXlsxChartDLblsGroup& g = d->Group;
  WriteDLblShared(g.Shared, !seriesFlavour);
  auto openExt = [&] {
    StartElement(u"extLst", true);
    StartElement(u"ext", true);
    DataStream.WriteAtt(u"uri", kWrittenUriLabelExtension);
    DeclarePrefix(DataStream, u"c15", kC15);
  };
  bool extWritten = false;
  if (seriesFlavour && !plainLeaderLines && g.ShowLeaderLines.HasValue() && g.ShowLeaderLines.Value()) {
    WriteChartBool(u"showLeaderLines", false);
    openExt();
    WriteDLblSharedExt(g.Shared);
    DataStream.WriteStartElement(u"showLeaderLines", u"c15", false);
    DataStream.WriteAtt(u"val", u"1");
    DataStream.WriteEndElement();
    if (g.LeaderLines) {
      DataStream.WriteStartElement(u"leaderLines", u"c15", false);
      XlsxChartKeptXml::WriteSpPr(DataStream, g.LeaderLines);
      DataStream.WriteEndElement();
    }
    EndElement();
    extWritten = true;
  } else {
    if (seriesFlavour) {
      WriteChartBool(u"showLeaderLines", g.ShowLeaderLines);
      WriteLines(*this, u"leaderLines", g.LeaderLines);
    }
    if (g.Shared.ShowDataLabelsRange.HasValue()) {
      openExt();
      WriteDLblSharedExt(g.Shared);
      EndElement();
      extWritten = true;
    }
  }
  // Stored extensions of the group are written whether or not the label
  // extension is.
  if (!extWritten && d->FutureStorage) StartElement(u"extLst", true);
  if (extWritten || d->FutureStorage) {
    WriteExtLst(d->FutureStorage.get());
    EndElement();
  }
  EndElement();
}

void TXlsxChartWriter::WriteDLbl(const TXlsxChartDLbl& l) {
  StartElement(u"dLbl", true);
  WriteChartLong(u"idx", l.Idx);
  if (l.Delete) {
    WriteChartBool(u"delete", true);
    EndElement();
    return;
  }
  WriteLayout(l.Group.Layout.get(), false, true);
  WriteTx(l.Group.Tx.get());
  WriteDLblShared(l.Group.Shared, false);
  const bool dims = l.Group.Layout && l.Group.Layout->HasDimensions();
  if (l.Group.Shared.ShowDataLabelsRange.HasValue() || l.Group.XForSave.HasValue() || dims || l.FutureStorage) {
    StartElement(u"extLst", true);
    const bool ownExt = l.Group.Shared.ShowDataLabelsRange.HasValue() || l.Group.XForSave.HasValue() || dims;
    if (ownExt) {
      StartElement(u"ext", true);
      DataStream.WriteAtt(u"uri", kWrittenUriLabelExtension);
      DeclarePrefix(DataStream, u"c15", kC15);
      if (l.Group.XForSave.HasValue()) {
        DataStream.WriteStartElement(u"xForSave", u"c15", false);
        DataStream.WriteAtt(u"val", l.Group.XForSave.Value() ? u"1" : u"0");
        DataStream.WriteEndElement();
      }
      WriteDLblSharedExt(l.Group.Shared);
      if (dims) {
        const TXlsxChartManualLayout& m = *l.Group.Layout->ManualLayout;
        DataStream.WriteStartElement(u"layout", u"c15", false);
        StartElement(u"manualLayout", true);
        if (m.W.HasValue()) WriteChartDouble(u"w", m.W.Value());
        if (m.H.HasValue()) WriteChartDouble(u"h", m.H.Value());
        EndElement();
        DataStream.WriteEndElement();
      }
      EndElement();
    }
    WriteExtLst(l.FutureStorage.get());
    EndElement();
  }
  EndElement();
}

void TXlsxChartWriter::WriteMarker(const TXlsxChartMarker* m) {
  if (!m) return;
  StartElement(u"marker", false);
  static const char16_t* const kSymbols[] = {u"none", u"square", u"diamond", u"triangle", u"x",     u"star",
                                             u"dot",  u"dash",   u"circle",  u"plus",     u"picture"};
  const int32_t s = int32_t(m->Symbol);
  WriteChartVal(u"symbol", m->IsAutomaticShape ? u"auto" : s >= 0 && s < 11 ? kSymbols[s] : u"none");
  // A size read with no symbol is written back as the file stated it.
  if (m->Symbol != TChartMarkerType::None || m->Size != 0) WriteChartInt(u"size", m->Size, 2, 72);
  XlsxChartKeptXml::WriteSpPr(DataStream, m->SpPr);
  WriteExtLst(m->FutureStorage.get());
  EndElement();
}

// --- axes ---

void TXlsxChartWriter::WriteAxis(const TXlsxChartAxis& a) {
  const std::u16string_view kind = a.AxisType == TChartAxisType::Value      ? u"valAx"
                                   : a.AxisType == TChartAxisType::Category ? u"catAx"
                                   : a.AxisType == TChartAxisType::Date     ? u"dateAx"
                                                                            : u"serAx";
  StartElement(kind, true);
  WriteChartLong(u"axId", a.AxId);
  if (const TXlsxChartScaling* s = a.Scaling.get()) {
    StartElement(u"scaling", true);
    if (s->LogBase >= 2 && s->LogBase <= 1000) WriteChartDouble(u"logBase", s->LogBase);
    WriteChartVal(u"orientation", s->Orientation == TXlsxChartOrientation::MaxMin ? u"maxMin" : u"minMax");
    if (s->Max.HasValue()) WriteChartDouble(u"max", s->Max.Value());
    if (s->Min.HasValue()) WriteChartDouble(u"min", s->Min.Value());
    WriteExtLst(s->FutureStorage.get());
    EndElement();
  }
  WriteChartBool(u"delete", a.Delete);
  WriteChartVal(u"axPos", a.AxPos == TXlsxChartAxisPos::Top      ? u"t"
                          : a.AxPos == TXlsxChartAxisPos::Right  ? u"r"
                          : a.AxPos == TXlsxChartAxisPos::Bottom ? u"b"
                                                                 : u"l");
  WriteLines(*this, u"majorGridlines", a.MajorGridlines);
  WriteLines(*this, u"minorGridlines", a.MinorGridlines);
  WriteTitle(a.Title.get());
  WriteNumFmt(a.NumFmt);
  auto tick = [](TTickType t) -> std::u16string_view {
    return t == TTickType::None ? u"none" : t == TTickType::Inside ? u"in" : t == TTickType::Outside ? u"out" : u"cross";
  };
  WriteChartVal(u"majorTickMark", tick(a.MajorTickMark));
  WriteChartVal(u"minorTickMark", tick(a.MinorTickMark));
  WriteChartVal(u"tickLblPos", a.TickLblPos == TAxisLabelPosition::None      ? u"none"
                               : a.TickLblPos == TAxisLabelPosition::LowEnd  ? u"low"
                               : a.TickLblPos == TAxisLabelPosition::HighEnd ? u"high"
                                                                             : u"nextTo");
  XlsxChartKeptXml::WriteSpPr(DataStream, a.SpPr);
  if (!a.TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, a.TxPr, u"txPr");
  WriteChartLong(u"crossAx", a.CrossAx);
  switch (a.Crosses) {
    case TXlsxChartCrosses::Manual: WriteChartDouble(u"crossesAt", a.CrossesAt); break;
    case TXlsxChartCrosses::AutoZero: WriteChartVal(u"crosses", u"autoZero"); break;
    case TXlsxChartCrosses::Max: WriteChartVal(u"crosses", u"max"); break;
    case TXlsxChartCrosses::Min: WriteChartVal(u"crosses", u"min"); break;
    case TXlsxChartCrosses::None: break;
    default: XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  auto timeUnit = [](TDateUnits u) -> std::u16string_view {
    return u == TDateUnits::Months ? u"months" : u == TDateUnits::Years ? u"years" : u"days";
  };
  if (auto* v = dynamic_cast<const TXlsxChartValueAxis*>(&a)) {
    WriteChartVal(u"crossBetween", v->CrossBetween == TXlsxChartCrossBetween::MidpointOfCategory ? u"midCat" : u"between");
    if (v->MajorUnit.HasValue() && v->MajorUnit.Value() > 0) WriteChartDouble(u"majorUnit", v->MajorUnit.Value());
    if (v->MinorUnit.HasValue() && v->MinorUnit.Value() > 0) WriteChartDouble(u"minorUnit", v->MinorUnit.Value());
    if (const TXlsxChartDispUnits* d = v->DispUnits.get()) {
      StartElement(u"dispUnits", true);
      static const char16_t* const kUnits[] = {u"",         u"hundreds",    u"thousands",       u"tenThousands",
                                               u"hundredThousands", u"millions", u"tenMillions", u"hundredMillions",
                                               u"billions", u"trillions"};
      const int32_t u = int32_t(d->BuiltInUnit);
      if (d->BuiltInUnit == TXlsxChartBuiltInUnit::Custom) WriteChartDouble(u"custUnit", d->CustUnit);
      else if (u > 0 && u < 10) WriteChartVal(u"builtInUnit", kUnits[u]);
      else XlsMessages::ThrowException(TXlsErr::ErrInternal);
      if (const TXlsxChartDispUnitsLbl* l = d->DispUnitsLbl.get()) {
        StartElement(u"dispUnitsLbl", true);
        WriteLayout(l->Layout.get(), false);
        WriteTx(l->Tx.get());
        XlsxChartKeptXml::WriteSpPr(DataStream, l->SpPr);
        if (!l->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, l->TxPr, u"txPr");
        EndElement();
      }
      WriteExtLst(d->FutureStorage.get());
      EndElement();
    }
  } else if (auto* c = dynamic_cast<const TXlsxChartCategoryAxis*>(&a)) {
    WriteChartBool(u"auto", c->Auto);
    WriteChartVal(u"lblAlgn", c->LblAlgn == TXlsxChartLabelAlign::Left    ? u"l"
                              : c->LblAlgn == TXlsxChartLabelAlign::Right ? u"r"
                                                                          : u"ctr");
    WriteChartPercent(u"lblOffset", c->LblOffset, 0, 1000);
    if (c->TickLblSkip.HasValue() && c->TickLblSkip.Value() > 0) WriteChartLong(u"tickLblSkip", c->TickLblSkip.Value());
    if (c->TickMarkSkip.HasValue() && c->TickMarkSkip.Value() > 0) WriteChartLong(u"tickMarkSkip", c->TickMarkSkip.Value());
    WriteChartBool(u"noMultiLvlLbl", c->NoMultiLvlLbl);
  } else if (auto* d = dynamic_cast<const TXlsxChartDateAxis*>(&a)) {
    WriteChartBool(u"auto", d->Auto);
    WriteChartPercent(u"lblOffset", d->LblOffset, 0, 1000);
    if (d->BaseTimeUnit.HasValue()) WriteChartVal(u"baseTimeUnit", timeUnit(d->BaseTimeUnit.Value()));
    if (d->MajorUnit > 0) WriteChartDouble(u"majorUnit", d->MajorUnit);
    if (d->MajorTimeUnit.HasValue()) WriteChartVal(u"majorTimeUnit", timeUnit(d->MajorTimeUnit.Value()));
    if (d->MinorUnit > 0) WriteChartDouble(u"minorUnit", d->MinorUnit);
    if (d->MinorTimeUnit.HasValue()) WriteChartVal(u"minorTimeUnit", timeUnit(d->MinorTimeUnit.Value()));
  } else if (auto* s = dynamic_cast<const TXlsxChartSeriesAxis*>(&a)) {
    if (s->TickLblSkip.HasValue() && s->TickLblSkip.Value() > 0) WriteChartLong(u"tickLblSkip", s->TickLblSkip.Value());
    if (s->TickMarkSkip.HasValue() && s->TickMarkSkip.Value() > 0) WriteChartLong(u"tickMarkSkip", s->TickMarkSkip.Value());
  }
  WriteExtLst(a.FutureStorage.get());
  EndElement();
}

// --- legend ---

void TXlsxChartWriter::WriteLegend(const TXlsxChartLegend* legend) {
  if (!legend) return;
  StartElement(u"legend", true);
  WriteChartVal(u"legendPos", legend->LegendPlacement == TChartLegendPlacement::Bottom   ? u"b"
                              : legend->LegendPlacement == TChartLegendPlacement::Corner ? u"tr"
                              : legend->LegendPlacement == TChartLegendPlacement::Top    ? u"t"
                              : legend->LegendPlacement == TChartLegendPlacement::Left   ? u"l"
                                                                                         : u"r");
  for (const auto& e : legend->LegendEntries) {
    if (!e) continue;
    StartElement(u"legendEntry", false);
    WriteChartLong(u"idx", e->Idx);
    if (e->Delete) WriteChartBool(u"delete", true);
    else if (!e->Data.TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, e->Data.TxPr, u"txPr");
    WriteExtLst(e->FutureStorage.get());
    EndElement();
  }
  WriteLayout(legend->Layout.get(), false);
  WriteChartBool(u"overlay", legend->Overlay);
  XlsxChartKeptXml::WriteSpPr(DataStream, legend->SpPr);
  if (!legend->TxPr.IsEmpty()) XlsxChartKeptXml::WriteTextBody(DataStream, legend->TxPr, u"txPr");
  WriteExtLst(legend->FutureStorage.get());
  EndElement();
}

}  // namespace dedodiv
