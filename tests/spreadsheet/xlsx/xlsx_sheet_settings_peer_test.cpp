// The sheet settings readers against openpyxl: the parts of a workbook that
// openpyxl wrote, and of its LibreOffice conversion, are read with the
// library, and what the model holds is compared with openpyxl's reading of
// the same file. Fixtures and readings: tests/fixtures/xlsx_sheet_settings,
// recorded by tests/fixtures/make_xlsx_sheet_settings.py. An openpyxl value
// of "-" is an attribute the file leaves out, which the model holds as its
// default.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "support/peer_script.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_defined_names_reader.h"
#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_table_reader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using testing_support::TCellsOnlySheet;
using Line = std::vector<std::string>;

const char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_sheet_settings/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// openpyxl's reading: the lines of each section word, in file order.
std::map<std::string, std::vector<Line>> Readings(const std::string& prefix) {
  std::map<std::string, std::vector<Line>> out;
  std::istringstream in(Fixture(prefix + ".txt"));
  std::string text;
  while (std::getline(in, text)) {
    Line line;
    std::string field;
    std::istringstream fields(text);
    while (std::getline(fields, field, '\t')) line.push_back(field);
    if (!line.empty()) out[line[0]].push_back(line);
  }
  return out;
}

// A cell or range as A1 text, from 0-based values.
std::string A1(int32_t row, int32_t col) { return Utf8(TCellAddress::Create(row + 1, col + 1).CellRef()); }
std::string A1(const TXlsCellRange& r) {
  const std::string first = A1(r.Top, r.Left);
  return r.Top == r.Bottom && r.Left == r.Right ? first : first + ":" + A1(r.Bottom, r.Right);
}
std::string A1(const std::vector<TXlsCellRange>& ranges) {
  std::string s;
  for (const auto& r : ranges) s += (s.empty() ? "" : " ") + A1(r);
  return s;
}
// openpyxl's boolean, "-" taken as the default.
bool Flag(const std::string& v, bool def) { return v == "-" ? def : v == "1"; }
int32_t Int(const std::string& v, int32_t def) { return v == "-" ? def : std::stoi(v); }
double Num(const std::string& v, double def) { return v == "-" ? def : std::stod(v); }

// One worksheet part read the way the sheet part reader hands its children on.
struct TReadSheet {
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
  TConditionalFormatDXFList CondFmts;
  TXlsxValidationTarget Validations;
  TXlsxSheetAutoFilter AutoFilter;

  explicit TReadSheet(const std::string& xml) {
    Validations.List = Sheet.DataValidation.get();
    Doc d(xml);
    TOpenXmlReader& r = d.R();
    r.DefaultNamespace = MainNs;
    namespace R = TXlsxSheetSettingsReader;
    ReadXlsxChildrenOf(r, [&](const UString& n) {
      if (n == u"sheetPr") R::ReadSheetPr(r, Sheet);
      else if (n == u"sheetViews") R::ReadSheetViews(r, *Sheet.Windows, 1);
      else if (n == u"sheetFormatPr") R::ReadSheetFormatPr(r, *Sheet.Columns, *Sheet.SheetGlobals, TXlsxDefaultSizes{});
      else if (n == u"cols") R::ReadCols(r, *Sheet.Columns);
      else if (n == u"pageMargins") R::ReadPageMargins(r, *Sheet.PageSetup, u"left", u"top", u"right", u"bottom");
      else if (n == u"pageSetup") R::ReadPageSetup(r, *Sheet.PageSetup);
      else if (n == u"printOptions") R::ReadPrintOptions(r, *Sheet.PageSetup, *Sheet.SheetGlobals);
      else if (n == u"headerFooter") R::ReadHeaderFooter(r, *Sheet.PageSetup);
      else if (n == u"rowBreaks") R::ReadBreaks(r, *Sheet.SheetGlobals->HPageBreaks);
      else if (n == u"colBreaks") R::ReadBreaks(r, *Sheet.SheetGlobals->VPageBreaks);
      else if (n == u"conditionalFormatting") TXlsxCondFmtReader::ReadConditionalFormatting(r, CondFmts, nullptr, TCondFmtContext{});
      else if (n == u"dataValidations") TXlsxValidationReader::ReadDataValidations(r, Validations, false);
      else if (n == u"autoFilter") TXlsxTableReader::ReadSheetAutoFilter(r, AutoFilter);
      else if (n == u"extLst")
        ReadXlsxChildrenOf(r, [&](const UString&) {
          const UString uri = r.GetAttribute(u"uri");
          if (uri == TXlsxCondFmtReader::CfExtensionUri) TXlsxCondFmtReader::ReadConditionalFormatting2010(r, CondFmts, nullptr, TCondFmtContext{});
          else if (uri == TXlsxValidationReader::DvExtensionUri) TXlsxValidationReader::ReadDataValidations2010(r, Validations);
          else r.FinishTagAndIgnoreChildren();
        });
      else r.FinishTagAndIgnoreChildren();
    });
  }

  template <class F>
  static void ReadXlsxChildrenOf(TOpenXmlReader& r, F&& f) {
    ReadXlsxChildren(r, [&] { f(UString(r.RecordLocalName())); });
  }
};

class SheetSettingsPeer : public ::testing::TestWithParam<const char*> {};

TEST_P(SheetSettingsPeer, ColumnsDefaultsAndSheetPropertiesAsOpenpyxlReadsThem) {
  const std::string prefix = GetParam();
  auto readings = Readings(prefix);
  TReadSheet s(Fixture(prefix + "_sheet1.xml"));
  for (const Line& c : readings["col"]) {
    SCOPED_TRACE(c[1]);
    const TColInfo* run = s.Sheet.Columns->ColumnAtCol(std::stoi(c[1]) - 1);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->FirstCol + 1, std::stoi(c[1]));
    EXPECT_EQ(run->LastCol + 1, std::stoi(c[2]));
    if (c[3] != "-") {
      EXPECT_EQ(run->Width(), int32_t(std::nearbyint(std::stod(c[3]) * 256)));
    }
    EXPECT_EQ((run->Options() & 2) != 0, Flag(c[4], false));
    EXPECT_EQ(run->IsHidden(), Flag(c[5], false));
    EXPECT_EQ(run->GetColOutlineLevel(), Int(c[6], 0));
    EXPECT_EQ((run->Options() & 4) != 0, Flag(c[7], false));
  }
  const Line& f = readings["format"].at(0);
  const TDefaultRowHeightRecord& rowHeight = *s.Sheet.SheetGlobals->DefRowHeight;
  EXPECT_EQ(rowHeight.Get_Height(), int32_t(Num(f[3], 15) * 20));
  EXPECT_EQ((rowHeight.Get_Flags() & 1) != 0, Flag(f[4], false));
  EXPECT_EQ((rowHeight.Get_Flags() & 2) != 0, Flag(f[5], false));

  const Line& p = readings["sheetPr"].at(0);
  EXPECT_EQ(Utf8(s.Sheet.CodeName), p[1] == "-" ? "" : p[1]);
  ASSERT_TRUE(s.Sheet.SheetExt);
  EXPECT_EQ(s.Sheet.SheetExt->SheetColor.Get_RGB() & 0xFFFFFF, std::stoll(p[2].substr(2), nullptr, 16));
  const TWsBool& ws = s.Sheet.SheetGlobals->WsBool;
  EXPECT_EQ(ws.RowSumsBelow, Flag(p[3], true));
  EXPECT_EQ(ws.ColSumsRight, Flag(p[4], true));
  EXPECT_EQ(ws.DspGuts, Flag(p[5], true));
  EXPECT_EQ(ws.FitToPage, Flag(p[6], false));
}

TEST_P(SheetSettingsPeer, ViewsPanesAndSelectionsAsOpenpyxlReadsThem) {
  const std::string prefix = GetParam();
  auto readings = Readings(prefix);
  std::vector<std::unique_ptr<TReadSheet>> sheets;
  sheets.push_back(std::make_unique<TReadSheet>(Fixture(prefix + "_sheet1.xml")));
  sheets.push_back(std::make_unique<TReadSheet>(Fixture(prefix + "_sheet2.xml")));
  for (const Line& v : readings["view"]) {
    SCOPED_TRACE(v[1]);
    const TWindow& w = *sheets.at(std::stoi(v[1]))->Sheet.Windows->Window.at(0);
    if (v[2] == "-")
      EXPECT_FALSE(w.Scl);
    else
      EXPECT_EQ(w.Scl->Get_Zoom(), std::stoi(v[2]));
    EXPECT_EQ(w.Window2->ScaleInNormalView, Int(v[3], 0));
    EXPECT_EQ(w.Window2->Get_ShowGridLines(), Flag(v[4], true));
    EXPECT_EQ(w.Window2->Get_Selected(), Flag(v[5], false));
    EXPECT_EQ(w.Plv->Get_PageLayoutPreview(), v[6] == "pageLayout");
    EXPECT_EQ((w.Window2->RawOptions() & 0x800) != 0, v[6] == "pageBreakPreview");
  }
  for (const Line& p : readings["pane"]) {
    const TWindow& w = *sheets.at(std::stoi(p[1]))->Sheet.Windows->Window.at(0);
    ASSERT_TRUE(w.Pane);
    EXPECT_EQ(w.Pane->ColSplit, std::stoi(p[2]));
    EXPECT_EQ(w.Pane->RowSplit, std::stoi(p[3]));
    EXPECT_EQ(A1(w.Pane->FirstVisibleRow, w.Pane->FirstVisibleCol), p[4]);
    EXPECT_EQ(w.Pane->ActivePane, int32_t(TXlsxSheetSettingsReader::GetPanePosition(U16(p[5]))));
    EXPECT_EQ(w.Window2->Get_IsFrozen(), p[6] == "frozen" || p[6] == "frozenSplit");
    EXPECT_EQ(w.Window2->Get_IsFrozenButNoSplit(), p[6] == "frozen");
  }
  for (const Line& sel : readings["selection"]) {
    SCOPED_TRACE(sel[1] + " " + sel[2]);
    const TWindow& w = *sheets.at(std::stoi(sel[1]))->Sheet.Windows->Window.at(0);
    const int32_t pane = int32_t(TXlsxSheetSettingsReader::GetPanePosition(U16(sel[2] == "-" ? "" : sel[2])));
    const TPaneSelection* ps = w.Selection->CalcPane(pane);
    ASSERT_NE(ps, nullptr);
    // openpyxl names A1 for a selection that states no cell.
    if (ps->ActiveRow >= 0) {
  EXPECT_EQ(A1(ps->ActiveRow, ps->ActiveCol), sel[3]);
    }
    if (!ps->SelectedCells.empty()) {
  EXPECT_EQ(A1(ps->SelectedCells), sel[4]);
    }
  }
}

TEST_P(SheetSettingsPeer, PrintingAsOpenpyxlReadsIt) {
  const std::string prefix = GetParam();
  auto readings = Readings(prefix);
  TReadSheet s(Fixture(prefix + "_sheet1.xml"));
  TPageSetup& ps = *s.Sheet.PageSetup;
  TSetupRecord& setup = *ps.Setup();
  const Line& p = readings["pageSetup"].at(0);
  const int32_t options = setup.GetWord(10);
  EXPECT_EQ((options & 0x002) != 0, p[2] == "portrait");
  EXPECT_EQ(setup.GetWord(0), Int(p[3], 1));
  EXPECT_EQ(setup.GetWord(2), Int(p[4], 100));
  EXPECT_EQ(setup.Get_FitWidth(), Int(p[5], 1));
  EXPECT_EQ(setup.Get_FitHeight(), Int(p[6], 1));
  EXPECT_EQ(int16_t(setup.GetWord(4)), Int(p[7], 1));
  EXPECT_EQ((options & 0x080) != 0, Flag(p[8], false));
  EXPECT_EQ(setup.GetWord(12), Int(p[9], 600));
  EXPECT_EQ((options & 0x020) != 0, p[10] != "-" && p[10] != "none");
  EXPECT_EQ((options & 0x200) != 0, p[10] == "atEnd");
  EXPECT_EQ((options & 0xC00) >> 10, p[11] == "blank" ? 1 : p[11] == "dash" ? 2 : p[11] == "NA" ? 3 : 0);
  EXPECT_EQ((options & 0x001) != 0, p[12] == "overThenDown");
  EXPECT_EQ((options & 0x008) != 0, Flag(p[13], false));

  const Line& m = readings["margins"].at(0);
  EXPECT_DOUBLE_EQ(ps.LeftMargin, std::stod(m[1]));
  EXPECT_DOUBLE_EQ(ps.RightMargin, std::stod(m[2]));
  EXPECT_DOUBLE_EQ(ps.TopMargin, std::stod(m[3]));
  EXPECT_DOUBLE_EQ(ps.BottomMargin, std::stod(m[4]));
  EXPECT_DOUBLE_EQ(setup.Get_HeaderMargin(), std::stod(m[5]));
  EXPECT_DOUBLE_EQ(setup.Get_FooterMargin(), std::stod(m[6]));

  const Line& o = readings["printOptions"].at(0);
  EXPECT_EQ(ps.HCenter, Flag(o[1], false));
  EXPECT_EQ(ps.VCenter, Flag(o[2], false));
  EXPECT_EQ(s.Sheet.SheetGlobals->PrintHeaders, Flag(o[3], false));
  EXPECT_EQ(s.Sheet.SheetGlobals->PrintGridLines, Flag(o[4], false));

  const Line& hf = readings["headerFooter"].at(0);
  EXPECT_EQ(ps.HeaderAndFooter.FDiffFirstPage, Flag(hf[1], false));
  EXPECT_EQ(ps.HeaderAndFooter.FDiffEvenPages, Flag(hf[2], false));
  EXPECT_EQ(Utf8(ps.HeaderAndFooter.FDefaultHeader), "&CScores &P");
  EXPECT_EQ(Utf8(ps.HeaderAndFooter.FFirstHeader), "&LFirst");

  for (const char* kind : {"rowBreak", "colBreak"}) {
    const TPageBreakList& list = kind == std::string("rowBreak") ? static_cast<TPageBreakList&>(*s.Sheet.SheetGlobals->HPageBreaks)
                                                                 : *s.Sheet.SheetGlobals->VPageBreaks;
    const auto& expected = readings[kind];
    ASSERT_EQ(list.RealCount(), int32_t(expected.size())) << kind;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(list.Item(int32_t(i))->Get_Id(), std::stoi(expected[i][1]));
      EXPECT_EQ(list.Item(int32_t(i))->Get_Min(), std::stoi(expected[i][2]));
      EXPECT_EQ(list.Item(int32_t(i))->Get_Max(), std::stoi(expected[i][3]));
    }
  }
}

TEST_P(SheetSettingsPeer, NamesTableValidationsAndConditionalFormatsAsOpenpyxlReadsThem) {
  const std::string prefix = GetParam();
  auto readings = Readings(prefix);

  std::vector<TXlsxDefinedName> names;
  {
    Doc d(Fixture(prefix + "_workbook.xml"));
    d.R().DefaultNamespace = MainNs;
    TXlsxNameContext cx;
    cx.SheetCount = 2;
    TReadSheet::ReadXlsxChildrenOf(d.R(), [&](const UString& n) {
      if (n == u"definedNames")
        TXlsxDefinedNamesReader::ReadDefinedNames(d.R(), names, cx);
      else
        d.R().FinishTagAndIgnoreChildren();
    });
  }
  for (const Line& n : readings["name"]) {
    SCOPED_TRACE(n[1]);
    auto it = std::find_if(names.begin(), names.end(), [&](const auto& x) { return Utf8(x.Name) == n[1]; });
    ASSERT_NE(it, names.end());
    EXPECT_EQ(it->RangeSheet, Int(n[2], -1));
    EXPECT_EQ((it->OptionFlags & 1) != 0, Flag(n[3], false));
    EXPECT_EQ((it->OptionFlags >> 6) & 0x3F, Int(n[4], 0));
    EXPECT_EQ(Utf8(it->Definition), n[5]);
  }
  // openpyxl keeps the built-in names apart; here they are one-character names.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const auto& x) { return (x.OptionFlags & 0x20) != 0; }), 2);

  TXlsxTableList tables;
  TXlsxTableCache cache;
  {
    Doc d(Fixture(prefix + "_table1.xml"));
    d.R().DefaultNamespace = MainNs;
    TXlsxTableReader::ReadOneTable(d.R(), tables, cache, 1, TGUID{});
  }
  const Line& t = readings["table"].at(0);
  ASSERT_EQ(tables.Count(), 1);
  const TXlsxTable& table = *tables.Item(0);
  EXPECT_EQ(Utf8(table.Name), t[1]);
  EXPECT_EQ(Utf8(table.DisplayName), t[2]);
  EXPECT_EQ(A1(TXlsCellRange::Create(table.R1, table.C1, table.R2, table.C2)), t[3]);
  EXPECT_EQ(table.HeaderRowCount, Int(t[4], 1));
  EXPECT_EQ(table.TotalsRowCount, Int(t[5], 0));
  EXPECT_EQ(table.TotalsRowShown, Flag(t[6], true));
  EXPECT_EQ(table.StyleInfo ? Utf8(table.StyleInfo->Name) : "-", t[7]);
  EXPECT_EQ(cache.Find(u"SCORES"), &table);
  const auto& columns = readings["tableColumn"];
  ASSERT_EQ(table.Columns.size(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const TXlsxTableColumn& c = *table.Columns[i];
    EXPECT_EQ(c.Id, std::stoi(columns[i][1]));
    EXPECT_EQ(Utf8(c.Name), columns[i][2]);
    EXPECT_EQ(c.TotalsRowFunction, TXlsxTableReader::GetTotalsRowFunction(U16(columns[i][3])));
    EXPECT_EQ(Utf8(c.TotalsRowLabel), columns[i][4] == "-" ? "" : columns[i][4]);
  }

  TReadSheet s(Fixture(prefix + "_sheet1.xml"));
  const auto& dvs = readings["validation"];
  ASSERT_EQ(s.Validations.Validations.size(), dvs.size());
  for (size_t i = 0; i < dvs.size(); ++i) {
    SCOPED_TRACE(i);
    const Line& e = dvs[i];
    const TXlsxDataValidation& dv = s.Validations.Validations[i];
    EXPECT_EQ(dv.Info.FValidationType, TXlsxValidationReader::GetValidationType(U16(e[1])));
    EXPECT_EQ(dv.Info.FCondition, TXlsxValidationReader::GetValidationCondition(U16(e[2] == "-" ? "" : e[2])));
    EXPECT_EQ(dv.Info.FIgnoreEmptyCells, Flag(e[3], false));
    EXPECT_EQ(dv.Info.FInCellDropDown, !Flag(e[4], false));
    EXPECT_EQ(dv.Info.FShowErrorBox, Flag(e[5], false));
    EXPECT_EQ(dv.Info.FShowInputBox, Flag(e[6], false));
    EXPECT_EQ(Utf8(dv.Info.FErrorBoxCaption), e[7] == "-" ? "" : e[7]);
    EXPECT_EQ(Utf8(dv.Info.FErrorBoxText), e[8] == "-" ? "" : e[8]);
    EXPECT_EQ(Utf8(dv.Info.FInputBoxCaption), e[9] == "-" ? "" : e[9]);
    EXPECT_EQ(Utf8(dv.Info.FInputBoxText), e[10] == "-" ? "" : e[10]);
    EXPECT_EQ(dv.Info.FErrorIcon, TXlsxValidationReader::GetValidationIcon(U16(e[11] == "-" ? "" : e[11])));
    EXPECT_EQ(A1(dv.Ranges), e[12]);
    std::string first = e[13];
    if (dv.Info.FExplicitList) std::replace(first.begin(), first.end(), ',', '\0');
    EXPECT_EQ(Utf8(dv.Info.FFirstFormula), "=" + first);
    EXPECT_EQ(Utf8(dv.Info.FSecondFormula), e[14] == "-" ? "" : "=" + e[14]);
  }

  std::vector<const TConditionalFormatRuleDXF*> rules;
  std::vector<std::string> sqrefs;
  for (int32_t i = 0; i < s.CondFmts.Count(); ++i)
    for (const auto& r : s.CondFmts.Item(i).Rules()) {
      rules.push_back(r.get());
      sqrefs.push_back(A1(s.CondFmts.Item(i).XlsRanges(false)));
    }
  const auto& cfs = readings["cfRule"];
  ASSERT_EQ(rules.size(), cfs.size());
  for (size_t i = 0; i < cfs.size(); ++i) {
    SCOPED_TRACE(cfs[i][2]);
    const Line& e = cfs[i];
    const TConditionalFormatRuleDXF& r = *rules[i];
    bool known = false;
    EXPECT_EQ(sqrefs[i], e[1]);
    EXPECT_EQ(r.Kind, TXlsxCondFmtReader::GetConditionalFormatType(U16(e[2]), known));
    EXPECT_EQ(r.Priority, std::stoi(e[3]));
    EXPECT_EQ(r.DxfId, Int(e[4], -1));
    EXPECT_EQ(r.ConditionType, TXlsxCondFmtReader::GetCFConditionTypeForCellIs(U16(e[5] == "-" ? "" : e[5])));
    std::string formulas = Utf8(r.KeptFormula1);
    if (!r.KeptFormula2.empty()) formulas += "|" + Utf8(r.KeptFormula2);
    if (r.Kind == TConditionalFormatKind::Expression || r.Kind == TConditionalFormatKind::CellIs) {
      EXPECT_EQ(formulas, e[6]);
    }
    EXPECT_EQ(r.StopIfTrue, Flag(e[7], false));
    if (e[8] != "-") {
  EXPECT_EQ(r.TimePeriod, TXlsxCondFmtReader::GetTimePeriod(U16(e[8]), known));
    }
    EXPECT_EQ(r.Rank, Int(e[9], 0));
    EXPECT_EQ(r.IsBottom, Flag(e[10], false));
    EXPECT_EQ(r.IsPercent, Flag(e[11], false));
  }
}

// The names of the workbook part, loaded by the library's loader into the
// model and parsed against the workbook, hold what openpyxl reads; written
// back in a workbook part, openpyxl reads the same names again.
TEST_P(SheetSettingsPeer, DefinedNamesLandInTheModelAndAreWrittenBack) {
  const std::string prefix = GetParam();
  auto readings = Readings(prefix);
  TMiniPackage package;
  package.WorkbookXml = Fixture(prefix + "_workbook.xml");
  TSheetDouble sheets;
  const TXlsxReaderEntries entries = sheets.Entries();
  TWorkbook book(nullptr);
  TParsingWorkbookFile file(book);
  LoadBytes(package.Bytes(), book, &entries, false, &file);

  TWorkbookPrintGlobals printGlobals(book.Globals());
  const auto print = [&](const TNameRecord& name) {
    return Utf8(TFormulaConvertInternalToText::AsString(*name.FormulaData(), 0, 0, nullptr, &printGlobals, 255, true,
                                                        false, false, true, TWState()));
  };
  TNameRecordList& names = book.Names();
  std::string expected;
  for (const Line& n : readings["name"]) {
    SCOPED_TRACE(n[1]);
    const int32_t scope = Int(n[2], -1);
    const int32_t pos = names.GetNamePos(scope, U16(n[1]));
    ASSERT_GE(pos, 0);
    const TNameRecord& name = names.Item(pos);
    EXPECT_EQ((name.OptionFlags & 1) != 0, Flag(n[3], false));
    EXPECT_EQ((name.OptionFlags >> 6) & 0x3F, Int(n[4], 0));
    EXPECT_EQ(print(name), n[5]);
    expected += n[1] + "|" + std::to_string(scope) + "|" + (Flag(n[3], false) ? "True" : "False") + "|" +
                std::to_string(Int(n[4], 0)) + "|" + n[5] + "\n";
  }
  // The print area and titles are built-in names of the first sheet.
  const TNameRecord* area = names.GetName(0, UString(1, char16_t(6)));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->OptionFlags & 0x20, 0x20);
  EXPECT_EQ(print(*area), "Answers!$A$1:$D$20");
  const TNameRecord* titles = names.GetName(0, UString(1, char16_t(7)));
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(print(*titles), "Answers!1:1");
  EXPECT_EQ(names.Count(), 5);

  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, book, nullptr, false);
    writer.WriteWorkbook(false, false);
    for (int32_t i = 0; i < book.Sheets().Count(); ++i) WriteEmptySheetPart(w, i, i + 1);
    w.Finish();
  }
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_defined_names", out.Data(), output));
  // The print area and title rows in openpyxl's own rendering.
  EXPECT_EQ(output, expected + "Answers|area=['$A$1:$D$20']|rows=1:1\nSecond|area=None|rows=None\n");
}

INSTANTIATE_TEST_SUITE_P(Writers, SheetSettingsPeer, ::testing::Values("openpyxl", "libreoffice"));

} }  // namespace
}  // namespace dedodiv
