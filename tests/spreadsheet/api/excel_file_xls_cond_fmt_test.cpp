// Conditional formats of .xls workbooks: read into the sheet's rules, moved
// with the answer column of the scoring cycle and written back. The copies
// are read by independent programs: xlrd walks their records by length,
// LibreOffice and gnumeric (ssconvert) read their rules one column to the
// right (openpyxl names them in the xlsx each program makes of the copy).
// The inputs are .xls files those programs wrote
// (tests/fixtures/make_xls_cond_fmt.py), and an xlsx with a rule of every
// kind saved by us as .xls, which reads back into an equal store; the
// formulas a CF record holds for the later kinds, put in cells of an .xls
// we write, are recalculated by LibreOffice to the answers of our own
// evaluation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using K = TConditionalFormatKind;

const std::string kPython = "/usr/bin/python3";

std::string Shell(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[65536];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out = SplitLines(text);
  std::erase_if(out, [](const std::string& l) { return l.empty(); });
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Digest(DAziZada& xls, int32_t sheet);

std::string Dump(const std::string& args) {
  return Shell(kPython + " " + std::string(MARKVANE_FIXTURES) + "/../peers/cond_formats_dump.py " + args);
}

TConditionalFormatDXFList& Store(DAziZada& xls, int32_t sheet = 0) {
  return xls.Workbook().Sheets().Item(sheet).ConditionalFormats();
}

int32_t CarriedCondFmtRecords(DAziZada& xls) {
  int32_t n = 0;
  for (int32_t sheet = 0; sheet < xls.Workbook().Sheets().Count(); ++sheet) {
    const TMiscRecordList& kept = xls.Workbook().Sheets().Item(sheet).FutureRecords;
    for (int32_t i = 0; i < kept.Count(); ++i)
      if (TXlsConditionalFormatLoader::IsCondFmtRecord(kept.Item(i)->Get_GetId())) ++n;
  }
  return n;
}

void InsertAnswerColumn(DAziZada& xls, int32_t column) {
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, column, 1, column), 1, column, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
}

// One line per rule of every sheet: what the rule says.
std::vector<std::string> Digest(DAziZada& xls) {
  std::vector<std::string> out;
  for (int32_t sheet = 0; sheet < xls.Workbook().Sheets().Count(); ++sheet) {
    std::vector<std::string> one = Digest(xls, sheet);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

std::string Narrow(const UString& u) { return std::string(u.begin(), u.end()); }

// The thresholds of a definition: kinds (the automatic bounds of a data bar
// are its bounds in an .xls) and values as text.
std::string Values(const TConditionalFormatValueListDXF& values, const TCondFmtContext& ctx) {
  std::string out;
  for (int32_t i = 0; i < values.Count(); ++i) {
    const TConditionalFormatValueObjectDXF& v = *values.Get_Item(i);
    TCfvoType type = v.VoType;
    if (type == TCfvoType::AutoMin) type = TCfvoType::Min;
    if (type == TCfvoType::AutoMax) type = TCfvoType::Max;
    // The bounds have no value of their own.
    const bool bound = type == TCfvoType::Min || type == TCfvoType::Max;
    out += std::to_string(int(type)) + ":" + (bound ? std::string() : Narrow(v.ValueText(ctx, false))) + ":" +
           std::to_string(v.GreaterThanOrEqual) + ";";
  }
  return out;
}

std::string Color(const TExcelColor& c) { return std::to_string(c.GetHashCode()); }

std::vector<std::string> Digest(DAziZada& xls, int32_t sheet) {
  TCondFmtContext ctx;
  ctx.Xls = &xls;
  ctx.Sheet = sheet + 1;
  TWorkbookPrintGlobals print(xls.Workbook().Globals());
  ctx.Globals = &print;
  const TDXFRecordList& dxfs = *xls.Workbook().Globals().DXF;
  std::vector<std::string> out;
  if (!xls.Workbook().Sheets().Item(sheet).XlsxConditionalFormats) return out;
  TConditionalFormatDXFList& store = Store(xls, sheet);
  for (int32_t i = 0; i < store.Count(); ++i) {
    const TConditionalFormatDXF& format = store.Item(i);
    std::string ranges;
    for (const TXlsCellRange& r : format.XlsRanges(true))
      ranges += std::to_string(r.Top) + ":" + std::to_string(r.Left) + "-" + std::to_string(r.Bottom) + ":" +
                std::to_string(r.Right) + " ";
    for (const auto& rule : format.Rules()) {
      std::ostringstream s;
      const int32_t row = format.AllRange().R1, col = format.AllRange().C1;
      // A top-N, average or duplicate-values rule read from a CF record
      // keeps the formula of that record; the rule does not use it.
      const bool formulaOfItsOwn = rule->Kind != K::TopN && rule->Kind != K::AboveAverage &&
                                   rule->Kind != K::DuplicateValues;
      s << "sheet" << sheet << " " << ranges << "kind=" << int(rule->Kind) << " prio=" << rule->Priority
        << " stop=" << rule->StopIfTrue << " op=" << int(rule->ConditionType);
      if (formulaOfItsOwn)
        s << " f1=" << Narrow(rule->Formula1Text(ctx, row, col, false))
          << " f2=" << Narrow(rule->Formula2Text(ctx, row, col, false));
      s << " rank=" << rule->Rank << "," << rule->IsBottom << "," << rule->IsPercent
        << " period=" << int(rule->TimePeriod) << " avg=" << rule->IsBelowAverage << "," << rule->IncludeAverage << ","
        << rule->StdDev;
      if (rule->DxfId >= 0 && rule->DxfId < dxfs.Count() && dxfs.Item(rule->DxfId)) {
        const TDXFRecord& d = *dxfs.Item(rule->DxfId);
        if (d.ApplyFill.FPattern) s << " pattern=" << int(d.Fill.Pattern);
        if (d.ApplyFill.FFgColor) s << " fg=" << Color(d.Fill.FgColor);
        if (d.ApplyFill.FBgColor) s << " bg=" << Color(d.Fill.BgColor);
        for (TZozFontStyles style : {TZozFontStyles::Bold, TZozFontStyles::Italic, TZozFontStyles::StrikeOut})
          if (d.ApplyFont.StyleEx.Contains(style) && d.Font.FStyle.Contains(style)) s << " style" << int(style);
        if (d.ApplyFont.Color) s << " color=" << Color(d.Font.FColor);
        for (const auto& [on, side] : {std::pair{d.ApplyBorders.Left, &d.Borders.Left},
                                       std::pair{d.ApplyBorders.Right, &d.Borders.Right},
                                       std::pair{d.ApplyBorders.Top, &d.Borders.Top},
                                       std::pair{d.ApplyBorders.Bottom, &d.Borders.Bottom}})
          if (on) s << " border=" << int(side->FStyle) << "," << Color(side->FColor);
        if (d.Format) s << " numfmt=" << Narrow(d.Format->FormatDef());
      }
      if (rule->ColorScaleFormat) {
        s << " scale=" << Values(rule->ColorScaleFormat->ValuesAndColors.Values, ctx);
        for (int32_t c = 0; c < rule->ColorScaleFormat->ValuesAndColors.Colors.Count(); ++c)
          s << Color(rule->ColorScaleFormat->ValuesAndColors.Colors.Get_Item(c)) << ";";
      }
      if (rule->IconSetFormat)
        s << " icons=" << int(rule->IconSetFormat->IconSet) << "," << rule->IconSetFormat->Reverse << ","
          << rule->IconSetFormat->ShowValues << "," << Values(rule->IconSetFormat->Values, ctx);
      if (rule->DataBarFormat)
        s << " bar=" << rule->DataBarFormat->ShowValues << "," << Color(rule->DataBarFormat->Colors.FillColor) << ","
          << Values(rule->DataBarFormat->Values, ctx);
      out.push_back(s.str());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ExcelFileXlsCondFmt, AnXlsxWithEveryKindSavedAsXlsReopensIntoAnEqualStore) {
  TTempFolder folder;
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("cond_fmt_kinds.xlsx")));
  const std::string copy = (folder.Path / "kinds.xls").string();
  xlsx.Save(U16(copy));
  std::vector<std::string> before = Digest(xlsx);
  DAziZada xls;
  xls.Open(U16(copy));
  EXPECT_EQ(CarriedCondFmtRecords(xls), 0) << "every record read into the store";
  std::vector<std::string> after = Digest(xls);
  // What an .xls cannot hold: a formula naming another sheet, the custom
  // icons of an icon set (written as the set they replace) and the data
  // bars' 2010 settings are left out of the comparison.
  auto drop = [](std::vector<std::string>& lines) {
    std::erase_if(lines, [](const std::string& l) { return l.find("Other!") != std::string::npos ||
                                                           l.find("#N/A") != std::string::npos; });
  };
  drop(before);
  drop(after);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  EXPECT_EQ(Shell(kPython + " -c \"import xlrd; xlrd.open_workbook('" + copy + "', formatting_info=True)\""), "")
      << "xlrd walks every record";
}

// The corpus files with conditional-format records (CF and CFEX from
// Excel, CONDFMT12 and CF12 among them) read every record into the store,
// and their .xls copies read back into the same rules.
TEST(ExcelFileXlsCondFmt, CorpusFilesReadTheirRulesAndKeepThemThroughASave) {
  const std::string root = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/";
  TTempFolder folder;
  for (const char* name : {"29982.xls", "47251_1.xls", "47847.xls", "50939.xls", "57231_MixedGasReport.xls",
                           "Basic_Expense_Template_2011.xls", "NewStyleConditionalFormattings.xls"}) {
    SCOPED_TRACE(name);
    if (access((root + name).c_str(), R_OK) != 0) continue;
    DAziZada xls;
    xls.Open(U16(root + name));
    EXPECT_EQ(CarriedCondFmtRecords(xls), 0);
    const std::string copy = (folder.Path / name).string();
    xls.Save(U16(copy));
    // Priorities as the save repaired them.
    const std::vector<std::string> before = Digest(xls);
    EXPECT_FALSE(before.empty());
    DAziZada back;
    back.Open(U16(copy));
    EXPECT_EQ(Digest(back), before);
    EXPECT_EQ(Shell(kPython + " -c \"import xlrd; xlrd.open_workbook('" + copy + "', formatting_info=True)\""), "");
  }
}

// The CONDFMT and CF records of a file's workbook stream, and the most CF
// records that follow one CONDFMT.
struct TCondFmtCounts {
  int32_t CondFmt = 0, CF = 0, MostPerCondFmt = 0, CondFmt12 = 0;
};

TCondFmtCounts CountCondFmtRecords(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> s(size_t(ole.Length()));
  ole.Read(s.data(), int64_t(s.size()));
  TCondFmtCounts counts;
  int32_t run = 0;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = uint16_t(s[pos] | s[pos + 1] << 8), size = uint16_t(s[pos + 2] | s[pos + 3] << 8);
    if (id == 0x01B0) {
      ++counts.CondFmt;
      run = 0;
    } else if (id == 0x01B1) {
      ++counts.CF;
      counts.MostPerCondFmt = std::max(counts.MostPerCondFmt, ++run);
    } else if (id == 0x0879) {
      ++counts.CondFmt12;
    }
    pos += 4 + size;
  }
  return counts;
}

// Every rule a file gave as a CF record goes back as one, at most three to
// a CONDFMT (older readers, LibreOffice and gnumeric among them, read no
// other form): gnumeric writes four rules of one format after one CONDFMT,
// which the copy writes as two; LibreOffice's rules over whole columns
// (copies_column_rules_libreoffice.xls) stay CF records too.
TEST(ExcelFileXlsCondFmt, EveryRuleReadFromACFRecordIsWrittenAsOne) {
  const std::string corpus = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/";
  for (const std::string& path :
       {Fixture("xls_cond_fmt_gnumeric.xls"), Fixture("xls_cond_fmt_libreoffice.xls"),
        Fixture("copies_column_rules_libreoffice.xls"), Fixture("xls_cond_fmt_duplicates.xls"), corpus + "29982.xls",
        corpus + "47847.xls", corpus + "50939.xls", corpus + "Basic_Expense_Template_2011.xls",
        corpus + "57231_MixedGasReport.xls"}) {
    SCOPED_TRACE(path);
    const TCondFmtCounts original = CountCondFmtRecords(ReadBytes(path));
    DAziZada xls;
    xls.Open(U16(path));
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    const TCondFmtCounts saved = CountCondFmtRecords(copy.Data());
    EXPECT_EQ(saved.CF, original.CF);
    EXPECT_LE(saved.MostPerCondFmt, 3);
  }
  EXPECT_GT(CountCondFmtRecords(ReadBytes(Fixture("xls_cond_fmt_gnumeric.xls"))).MostPerCondFmt, 3);
}

// The fixture copied into the folder under the name given, for
// LibreOffice to convert beside the copies: its path.
std::string FixtureCopy(const TTempFolder& folder, const std::string& fixture, const std::string& name) {
  const std::string path = (folder.Path / name).string();
  std::filesystem::copy_file(Fixture(fixture), path);
  return path;
}

// LibreOffice's xlsx conversions of the files (a space before each) into
// the folder's "lo".
void ConvertWithLibreOffice(const TTempFolder& folder, const std::string& files) {
  const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
  Shell("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " + (folder.Path / "lo").string() +
        files);
}

// Each rule's sheet, cells and format as LibreOffice read them from the
// file of that name (ConvertWithLibreOffice), sorted.
std::vector<std::string> LibreOfficeRuleLooks(const TTempFolder& folder, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(Dump((folder.Path / "lo" / (name + ".xlsx")).string()))) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string field; std::getline(ls, field, '|');) f.push_back(field);
    if (f.size() > 7) out.push_back(f[0] + "|" + f[1] + "|" + f[7]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The palette entries the CF records of a file name for the fonts,
// borders and fills their rules set (a flag set leaves a part as the cell
// has it), one line a record, sorted: what a reader of the CF record alone
// draws.
std::vector<std::string> CFColourEntries(const std::vector<uint8_t>& file) {
  std::vector<std::string> out;
  for (const auto& record : WorkbookRecords(file)) {
    const std::vector<uint8_t>& d = record.second;
    if (record.first != 0x01B1 || d.size() < 12) continue;
    const auto u16 = [&](size_t at) { return at + 2 <= d.size() ? int32_t(d[at] | d[at + 1] << 8) : -1; };
    const uint32_t flags = uint32_t(u16(6)) | uint32_t(u16(8)) << 16;
    size_t pos = 12;
    if (flags & 0x02000000) pos += (u16(10) & 1) ? size_t(std::max(u16(pos), 0)) : 2;
    std::string line;
    if (flags & 0x04000000) {
      line += " font=" + std::to_string(u16(pos + 80));
      pos += 118;
    }
    if (flags & 0x08000000) pos += 8;
    const auto set = [&](uint32_t unchanged, const char* name, int32_t entry) {
      if (!(flags & unchanged)) line += std::string(" ") + name + "=" + std::to_string(entry);
    };
    if (flags & 0x10000000) {
      const int32_t sides = u16(pos + 2), ends = u16(pos + 4);
      set(0x0400, "left", sides & 0x7F);
      set(0x0800, "right", sides >> 7 & 0x7F);
      set(0x1000, "top", ends & 0x7F);
      set(0x2000, "bottom", ends >> 7 & 0x7F);
      pos += 8;
    }
    if (flags & 0x20000000) {
      const int32_t icv = u16(pos + 2);
      set(0x20000, "fg", icv & 0x7F);
      set(0x40000, "bg", icv >> 7 & 0x7F);
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Rules whose CF records name palette entries and whose CFEX records give
// finer colours beside them (NewStyleConditionalFormattings.xls fills in
// pink FFC7CE beside entry 45, FF99CC; the expense template's fills and
// the gas report's fonts): the copy names the entries the original named,
// and LibreOffice, which draws a rule from its CF record, draws every
// rule's fill and font in the copy as in the original. The finer colours
// read back as they were (CorpusFilesReadTheirRulesAndKeepThemThroughASave).
TEST(ExcelFileXlsCondFmt, RuleColoursGoBackWithThePaletteEntriesTheyWereReadWith) {
  const std::string corpus = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/";
  const std::vector<std::string> names = {"NewStyleConditionalFormattings", "Basic_Expense_Template_2011",
                                          "57231_MixedGasReport"};
  TTempFolder folder;
  std::string files;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string original = corpus + name + ".xls";
    DAziZada xls;
    xls.Open(U16(original));
    const std::string copy = (folder.Path / (name + "_copy.xls")).string();
    xls.Save(U16(copy));
    EXPECT_EQ(CFColourEntries(ReadBytes(copy)), CFColourEntries(ReadBytes(original)));
    files += " " + original + " " + copy;
  }
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  ConvertWithLibreOffice(folder, files);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<std::string> original = LibreOfficeRuleLooks(folder, name);
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(LibreOfficeRuleLooks(folder, name + "_copy"), original);
  }
}

// Two LibreOffice rules over one range whose fills share their foreground
// entry and differ in the background entry they are drawn in
// (copies_two_rule_fills_libreoffice.xls, green and blue): each keeps its
// own format in the model, so a plain open and save names the entries the
// file named, and LibreOffice draws the copy's rules as the original's.
TEST(ExcelFileXlsCondFmt, RulesWhoseFillsDifferOnlyInTheirBackgroundKeepTheirOwnColours) {
  TTempFolder folder;
  const std::string original = FixtureCopy(folder, "copies_two_rule_fills_libreoffice.xls", "fills.xls");
  DAziZada xls;
  xls.Open(U16(original));
  const TConditionalFormatDXFList& rules = Store(xls);
  ASSERT_EQ(rules.Count(), 1);
  ASSERT_EQ(rules.Item(0).Rules().size(), 2u);
  EXPECT_NE(rules.Item(0).Rules()[0]->DxfId, rules.Item(0).Rules()[1]->DxfId);
  const std::string copy = (folder.Path / "fills_copy.xls").string();
  xls.Save(U16(copy));
  const std::vector<std::string> entries = CFColourEntries(ReadBytes(original));
  EXPECT_EQ(entries, (std::vector<std::string>{" fg=21 bg=30", " fg=21 bg=57"}));
  EXPECT_EQ(CFColourEntries(ReadBytes(copy)), entries);
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  ConvertWithLibreOffice(folder, " " + original + " " + copy);
  const std::vector<std::string> looks = LibreOfficeRuleLooks(folder, "fills");
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_NE(looks[0].substr(looks[0].find("fill:")), looks[1].substr(looks[1].find("fill:")));
  EXPECT_EQ(LibreOfficeRuleLooks(folder, "fills_copy"), looks);
}

// Rules to the last row of an .xls (copies_rules_to_last_row_libreoffice.xls:
// A20:A65536 and the whole column B) still run to it after rows above are
// deleted, so the .xls copy saves them over the format's last row, and so
// do the rules read back from it.
TEST(ExcelFileXlsCondFmt, RulesToTheLastRowStayThereWhenRowsAreDeleted) {
  DAziZada xls;
  xls.Open(U16(Fixture("copies_rules_to_last_row_libreoffice.xls")));
  xls.DeleteRange(TXlsCellRange::Create(2, 1, 3, 1), TZozInsertMode::ShiftRowDown);
  const auto ranges = [](DAziZada& book) {
    std::vector<std::array<int32_t, 4>> out;
    const TConditionalFormatDXFList& store = Store(book);
    for (int32_t i = 0; i < store.Count(); ++i)
      for (int32_t k = 0; k < store.Item(i).Ranges().Count(); ++k) {
        const TExcelRange& r = store.Item(i).Ranges().Item(k);
        out.push_back({r.R1, r.C1, r.R2, r.C2});
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  const int32_t last = TZozConsts::Max_Rows();
  const std::vector<std::array<int32_t, 4>> expected = {{0, 1, last, 1}, {17, 0, last, 0}};
  EXPECT_EQ(ranges(xls), expected);
  TMemoryStream copy;
  ASSERT_NO_THROW(xls.Save(copy, TFileFormats::Xls));
  DAziZada back;
  copy.Seek(0, TSeekOrigin::soBeginning);
  back.Open(copy, TFileFormats::Xls);
  EXPECT_EQ(ranges(back), expected);
}

// A LibreOffice-made .xls with a palette of its own (56482.xls, the rules
// filling cells in colours of that palette): in our xlsx copy LibreOffice
// draws every rule's fill and font as in the .xls, which it does only when
// the copy's palette entries read as opaque colours.
TEST(ExcelFileXlsCondFmt, RuleColoursOfTheFilesPaletteReachLibreOfficeThroughTheXlsxCopy) {
  TTempFolder folder;
  const std::string original = FixtureCopy(folder, "palette_rules_libreoffice.xls", "palette.xls");
  DAziZada xls;
  xls.Open(U16(original));
  const std::string copy = (folder.Path / "palette_copy.xlsx").string();
  xls.Save(U16(copy));
  const std::string styles = ZipMember(copy, "xl/styles.xml");
  ASSERT_NE(styles.find("<indexedColors>"), std::string::npos);
  EXPECT_EQ(styles.find("<rgbColor rgb=\"FF"), std::string::npos);
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  ConvertWithLibreOffice(folder, " " + original + " " + copy);
  const std::vector<std::string> looks = LibreOfficeRuleLooks(folder, "palette");
  EXPECT_EQ(looks.size(), 25u);
  EXPECT_EQ(LibreOfficeRuleLooks(folder, "palette_copy"), looks);
}

// A CF record with no CONDFMT before it in its sheet refuses the file.
TEST(ExcelFileXlsCondFmt, ARuleRecordBeforeItsFormatIsRefused) {
  std::ifstream f(Fixture("xls_cond_fmt_libreoffice.xls"), std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  ASSERT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> stream(size_t(ole.Length()));
  ole.Read(stream.data(), int64_t(stream.size()));
  size_t p = 0;
  while (p + 4 <= stream.size() && (stream[p] | stream[p + 1] << 8) != 0x1B0) p += 4 + (stream[p + 2] | stream[p + 3] << 8);
  ASSERT_LT(p, stream.size());
  DAziZada intact;
  auto good = TMemoryStream_Create(cfb_test::OneStream(u"Workbook", stream));
  EXPECT_NO_THROW(intact.Open(*good, TFileFormats::Xls));
  // The first CONDFMT becomes a record nobody reads.
  stream[p] = 0x00;
  stream[p + 1] = 0x10;
  auto bad = TMemoryStream_Create(cfb_test::OneStream(u"Workbook", stream));
  DAziZada xls;
  try {
    xls.Open(*bad, TFileFormats::Xls);
    ADD_FAILURE() << "opened";
  } catch (const EDedoDivException& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid conditional format record."), std::string::npos) << e.what();
  }
}

TEST(ExcelFileXlsCondFmt, FormatsAddedThroughTheWorkbookAreWrittenIntoAnXls) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  auto rule = TConditionalCellIsRule_Create(1, true, TConditionType::GreaterThan, u"=$B$1", UString());
  rule->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true);
  rule->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
  rule->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(255, 0, 0, 0);
  auto top = TConditionalTopNRule_Create(2, false, 3, true, false);
  xls.AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(2, 1, 20, 1)}, {rule, top}, false));
  const std::string path = (folder.Path / "added.xls").string();
  xls.Save(U16(path));
  DAziZada back;
  back.Open(U16(path));
  ASSERT_EQ(back.Get_ConditionalFormatCount(), 1);
  const TConditionalFormat read = back.GetConditionalFormat(1);
  EXPECT_EQ(read.Ranges, (std::vector<TXlsCellRange>{TXlsCellRange::Create(2, 1, 20, 1)}));
  ASSERT_EQ(read.Rules.size(), 2u);
  auto* cellIs = dynamic_cast<TConditionalCellIsRule*>(read.Rules[0].get());
  ASSERT_NE(cellIs, nullptr);
  EXPECT_EQ(cellIs->Get_Formula1(), u"=$B$1");
  EXPECT_TRUE(cellIs->Get_StopIfTrue());
  EXPECT_EQ(cellIs->Get_FormatDef()->Fill.Pattern, TZozPatternStyle::Solid);
  EXPECT_NE(dynamic_cast<TConditionalTopNRule*>(read.Rules[1].get()), nullptr);
}

// Five comparison rules of one format made through the workbook, saved as
// .xls: each goes as a CF record, three to a CONDFMT, and LibreOffice reads
// all five from the copy (its xlsx, read by openpyxl: cells, type,
// operator and formula of each rule).
TEST(ExcelFileXlsCondFmt, RulesPastTheThirdOfAFormatReachLibreOffice) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t r = 2; r <= 11; ++r) xls.SetCellValue(r, 2, double(r), -1);
  const struct {
    TConditionType Type;
    const char16_t* Formula;
    const char* Line;
  } rules[] = {
      {TConditionType::GreaterThan, u"=9", "B2:B11|cellIs|greaterThan|9"},
      {TConditionType::LessThan, u"=3", "B2:B11|cellIs|lessThan|3"},
      {TConditionType::Equal, u"=5", "B2:B11|cellIs|equal|5"},
      {TConditionType::Equal, u"=6", "B2:B11|cellIs|equal|6"},
      {TConditionType::NotEqual, u"=7", "B2:B11|cellIs|notEqual|7"},
  };
  std::vector<std::shared_ptr<IConditionalFormatRule>> made;
  std::vector<std::string> expected;
  for (const auto& r : rules) {
    auto rule = TConditionalCellIsRule_Create(int32_t(made.size()) + 1, false, r.Type, r.Formula, UString());
    rule->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true);
    rule->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
    rule->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(255, 200, 0, 0);
    made.push_back(rule);
    expected.push_back(r.Line);
  }
  xls.AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(2, 2, 11, 2)}, made, false));
  const std::string copy = (folder.Path / "rules.xls").string();
  xls.Save(U16(copy));
  const TCondFmtCounts counts = CountCondFmtRecords(ReadBytes(copy));
  EXPECT_EQ(counts.CF, 5);
  EXPECT_LE(counts.MostPerCondFmt, 3);

  const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
  Shell("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " + (folder.Path / "lo").string() +
        " " + copy);
  std::vector<std::string> read;
  for (const std::string& line : Lines(Dump((folder.Path / "lo" / "rules.xlsx").string()))) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string field; std::getline(ls, field, '|');) f.push_back(field);
    if (f.size() > 5) read.push_back(f[1] + "|" + f[2] + "|" + f[4] + "|" + f[5]);
  }
  std::sort(read.begin(), read.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(read, expected);
}

// A format over two ranges, one the column from row 20 to the last row and
// one above it (cond_fmt_two_ranges.xlsx), saved as .xls: every rule whose
// formula tests the evaluated cell alone (the text, blank, error and date
// rules, and a cell-value rule) goes as a CF record; only the
// duplicate-values rule, whose formula would name the first range alone,
// goes as a CF12. The copy reads back into rules of the same kinds and
// priorities, and LibreOffice (which reads no CF12 record) reads the ten CF
// rules over both ranges, each testing the cell it formats.
TEST(ExcelFileXlsCondFmt, RulesOverTwoRangesGoAsCFRecordsWhereTheyCan) {
  const auto kinds = [](DAziZada& xls) {
    std::vector<std::string> out;
    TConditionalFormatDXFList& store = Store(xls);
    for (int32_t i = 0; i < store.Count(); ++i)
      for (const auto& rule : store.Item(i).Rules())
        out.push_back(std::to_string(rule->Priority) + " kind=" + std::to_string(int(rule->Kind)));
    std::sort(out.begin(), out.end());
    return out;
  };
  TTempFolder folder;
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("cond_fmt_two_ranges.xlsx")));
  const std::vector<std::string> rules = kinds(xlsx);
  ASSERT_EQ(rules.size(), 11u);
  const std::string copy = (folder.Path / "two_ranges.xls").string();
  xlsx.Save(U16(copy));
  const TCondFmtCounts counts = CountCondFmtRecords(ReadBytes(copy));
  EXPECT_EQ(counts.CF, 10);
  EXPECT_EQ(counts.CondFmt, 4);
  DAziZada back;
  back.Open(U16(copy));
  EXPECT_EQ(kinds(back), rules);
  // Each rule fills with a colour of its own, a solid fill naming only its
  // background: the rules read back keep as many formats as they had.
  const auto fills = [](DAziZada& book) {
    std::set<std::string> out;
    const TDXFRecordList& dxfs = *book.Workbook().Globals().DXF;
    TConditionalFormatDXFList& store = Store(book);
    for (int32_t i = 0; i < store.Count(); ++i)
      for (const auto& rule : store.Item(i).Rules())
        if (rule->DxfId >= 0 && rule->DxfId < dxfs.Count() && dxfs.Item(rule->DxfId))
          out.insert(Color(dxfs.Item(rule->DxfId)->Fill.BgColor));
    return out.size();
  };
  EXPECT_EQ(fills(xlsx), 11u);
  EXPECT_EQ(fills(back), 11u);

  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
  Shell("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " + (folder.Path / "lo").string() +
        " " + copy);
  std::vector<std::string> read;
  for (const std::string& line : Lines(Dump((folder.Path / "lo" / "two_ranges.xlsx").string()))) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string field; std::getline(ls, field, '|');) f.push_back(field);
    if (f.size() > 5) read.push_back(f[1] + "|" + f[2] + "|" + f[5]);
  }
  std::sort(read.begin(), read.end());
  const std::string cells = "A1:A18 A20:A65536|";
  std::vector<std::string> expected = {
      cells + "cellIs|\"cap\"",
      cells + "expression|AND(MONTH(A20)=MONTH(TODAY()),YEAR(A20)=YEAR(TODAY()))",
      cells + "expression|ISERROR(A20)",
      cells + "expression|ISERROR(SEARCH(\"ink\",A20))",
      cells + "expression|LEFT(A20,LEN(\"pa\"))=\"pa\"",
      cells + "expression|LEN(TRIM(A20))=0",
      cells + "expression|LEN(TRIM(A20))>0",
      cells + "expression|NOT(ISERROR(A20))",
      cells + "expression|NOT(ISERROR(SEARCH(\"pen\",A20)))",
      cells + "expression|RIGHT(A20,LEN(\"er\"))=\"er\"",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(read, expected);
}

// The rules LibreOffice reads from an .xls, as openpyxl reads its xlsx
// conversion: cells, type and formula of each.
std::vector<std::string> RulesLibreOfficeReads(const std::string& path, const std::filesystem::path& work) {
  const std::string profile = "-env:UserInstallation=file://" + (work / "profile").string();
  Shell("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " + (work / "lo").string() + " " +
        path);
  const std::string stem = std::filesystem::path(path).stem().string();
  std::vector<std::string> read;
  for (const std::string& line : Lines(Dump((work / "lo" / (stem + ".xlsx")).string()))) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string field; std::getline(ls, field, '|');) f.push_back(field);
    if (f.size() > 5) read.push_back(f[0] + "|" + f[1] + "|" + f[2] + "|" + f[5]);
  }
  std::sort(read.begin(), read.end());
  return read;
}

// A duplicate-values rule over two ranges (A20:A65536 A1:A18) as a CF
// record whose formula counts in the first range, with a CFEX naming the
// rule's kind (make_xls_cond_fmt_duplicates.py, on two sheets): the copy
// writes it back as a CF record, no CF12, reads back into the same rules,
// and LibreOffice, which reads a rule from its CF record's formula, reads
// from the copy the six rules it reads from the original, the copy's
// duplicate-values rules counting in both ranges (a value repeated across
// them is marked).
TEST(ExcelFileXlsCondFmt, ADuplicateRuleOverTwoRangesReadFromACFRecordGoesBackAsOne) {
  const std::string original = Fixture("xls_cond_fmt_duplicates.xls");
  DAziZada xls;
  xls.Open(U16(original));
  int32_t duplicates = 0;
  for (int32_t sheet = 0; sheet < 2; ++sheet)
    for (int32_t i = 0; i < Store(xls, sheet).Count(); ++i)
      for (const auto& rule : Store(xls, sheet).Item(i).Rules())
        if (rule->Kind == K::DuplicateValues) {
          ++duplicates;
          EXPECT_EQ(Store(xls, sheet).Item(i).Ranges().Count(), 2);
        }
  ASSERT_EQ(duplicates, 2);
  TTempFolder folder;
  const std::string copy = (folder.Path / "duplicates_copy.xls").string();
  xls.Save(U16(copy));
  const TCondFmtCounts counts = CountCondFmtRecords(ReadBytes(copy));
  EXPECT_EQ(counts.CondFmt12, 0);
  EXPECT_EQ(counts.CF, CountCondFmtRecords(ReadBytes(original)).CF);
  DAziZada back;
  back.Open(U16(copy));
  EXPECT_EQ(Digest(back), Digest(xls));

  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::vector<std::string> read = RulesLibreOfficeReads(original, folder.Path / "original");
  EXPECT_EQ(read.size(), 6u) << ::testing::PrintToString(read);
  const std::string first = "AND(COUNTIF($A$20:$A$65536,A20)>1,NOT(ISBLANK(A20)))";
  const std::string both = "AND(COUNTIF($A$20:$A$65536,A20)+COUNTIF($A$1:$A$18,A20)>1,NOT(ISBLANK(A20)))";
  int32_t counted = 0;
  for (std::string& rule : read)
    if (const size_t at = rule.find(first); at != std::string::npos) {
      rule.replace(at, first.size(), both);
      ++counted;
    }
  EXPECT_EQ(counted, 2);
  EXPECT_EQ(RulesLibreOfficeReads(copy, folder.Path / "copy"), read);
}

// LibreOffice writes a rule the records cannot hold (a date rule) as an
// empty CF record, and a colour scale or data bar as a CONDFMT that no CF
// follows (xls_cond_fmt_empty_rules_libreoffice.xls): those formats format
// no cell; they are left out of the workbook with one trace entry that
// names their ranges, and the copy holds the one rule there is.
TEST(ExcelFileXlsCondFmt, FormatsWithoutARuleAreNamedInTheTrace) {
  const std::string path = Fixture("xls_cond_fmt_empty_rules_libreoffice.xls");
  const TCondFmtCounts original = CountCondFmtRecords(ReadBytes(path));
  ASSERT_EQ(original.CondFmt, 4);
  ASSERT_EQ(original.CF, 2);
  DAziZada xls;
  const std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { xls.Open(U16(path)); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0],
            u"Conditional formats of the sheet \"Dates\" over A1:A10 C1:C10 D1:D10 hold no rule (a rule record is "
            u"empty, as a writer leaves a rule the records cannot hold): they format no cell and were left out.");
  ASSERT_EQ(Store(xls).Count(), 1);
  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  const TCondFmtCounts saved = CountCondFmtRecords(copy.Data());
  EXPECT_EQ(saved.CondFmt, 1);
  EXPECT_EQ(saved.CF, 1);
}

// In each substream that holds both, whether the PHONETIC record comes
// before the first conditional-format record; none for a file whose
// substreams never hold both.
std::vector<bool> PhoneticBeforeCondFmt(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> s(size_t(ole.Length()));
  ole.Read(s.data(), int64_t(s.size()));
  std::vector<bool> out;
  int32_t phonetic = -1, condFmt = -1, index = 0;
  const auto close = [&] {
    if (phonetic >= 0 && condFmt >= 0) out.push_back(phonetic < condFmt);
    phonetic = condFmt = -1;
  };
  for (size_t pos = 0; pos + 4 <= s.size(); ++index) {
    const uint16_t id = uint16_t(s[pos] | s[pos + 1] << 8), size = uint16_t(s[pos + 2] | s[pos + 3] << 8);
    if (id == 0x0809) close();
    if (id == 0x00EF && phonetic < 0) phonetic = index;
    if ((id == 0x01B0 || id == 0x0879) && condFmt < 0) condFmt = index;
    pos += 4 + size;
  }
  close();
  return out;
}

// A sheet writes its PHONETIC record before its conditional formats, as the
// files that hold both have it.
TEST(ExcelFileXlsCondFmt, ThePhoneticRecordComesBeforeTheConditionalFormats) {
  const std::string corpus = std::string(MARKVANE_FIXTURES) + "/../corpus/poi/";
  for (const std::string& path : {corpus + "47251_1.xls", corpus + "29982.xls"}) {
    SCOPED_TRACE(path);
    const std::vector<bool> original = PhoneticBeforeCondFmt(ReadBytes(path));
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(original, std::vector<bool>(original.size(), true));
    DAziZada xls;
    xls.Open(U16(path));
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    EXPECT_EQ(PhoneticBeforeCondFmt(copy.Data()), original);
  }
}

// The rule lines of a dump without their priorities (each program numbers
// the rules it reads in its own way).
std::vector<std::string> RuleLines(const std::string& dump) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(dump)) {
    if (line.rfind("cf=", 0) != 0) continue;
    std::vector<std::string> fields;
    std::stringstream ls(line);
    for (std::string f; std::getline(ls, f, '|');) fields.push_back(f);
    if (fields.size() > 3) fields.erase(fields.begin() + 3);
    std::string joined;
    for (const std::string& f : fields) joined += f + "|";
    out.push_back(joined);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Opens an .xls another program wrote, takes the answer column and saves
// the copy; LibreOffice and ssconvert make an xlsx of both, and openpyxl
// reads the same rules from the copy, one column to the right. A format's
// rules after its third (gnumeric writes four after one CONDFMT) go as CF
// records of a further CONDFMT over the same ranges, written before the
// one of the first three: LibreOffice reads every rule, ssconvert keeps the
// last CONDFMT of a range and misses those.
void ScoringCycle(const std::string& fixture, int32_t column) {
  SCOPED_TRACE(fixture);
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture(fixture)));
  ASSERT_GT(Store(xls).Count(), 0);
  EXPECT_EQ(CarriedCondFmtRecords(xls), 0);
  InsertAnswerColumn(xls, column);
  const std::string copy = (folder.Path / "copy.xls").string();
  xls.Save(U16(copy));
  size_t beyondThird = 0;
  for (int32_t i = 0; i < Store(xls).Count(); ++i)
    beyondThird += Store(xls).Item(i).Rules().size() > 3 ? Store(xls).Item(i).Rules().size() - 3 : 0;
  EXPECT_EQ(Shell(kPython + " -c \"import xlrd; xlrd.open_workbook('" + copy + "', formatting_info=True)\""), "");
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return;
  const std::string original = (folder.Path / "original.xls").string();
  Shell("cp " + Fixture(fixture) + " " + original);
  auto compare = [&](const std::string& theirsDump, const std::string& oursDump, const char* peer) {
    SCOPED_TRACE(peer);
    std::vector<std::string> theirs = RuleLines(theirsDump);
    std::vector<std::string> ours = RuleLines(oursDump);
    if (std::string(peer) == "LibreOffice") {
      // LibreOffice does not read a weight set without italic, as gnumeric
      // writes bold; the copy writes it as Excel does, and LibreOffice reads
      // that. The weight is compared through ssconvert.
      for (auto* lines : {&theirs, &ours}) {
        for (std::string& l : *lines)
          for (const char* b : {"b=True", "b=False"})
            if (size_t at = l.find(b); at != std::string::npos) l.replace(at, std::strlen(b), "b=?");
        std::sort(lines->begin(), lines->end());
      }
    }
    // LibreOffice writes a contains-text rule as a CF record of type 0 that
    // it does not read back; such a record is a formula rule here (its
    // formula the text), which the copy holds as one.
    std::erase_if(ours, [](const std::string& l) { return l.find("|\"an\"|") != std::string::npos; });
    ASSERT_FALSE(theirs.empty()) << theirsDump;
    for (const std::string& l : ours)
      EXPECT_TRUE(std::binary_search(theirs.begin(), theirs.end(), l)) << l;
    EXPECT_EQ(ours.size() + (std::string(peer) == "LibreOffice" ? 0 : beyondThird), theirs.size());
  };
  if (access("/usr/bin/soffice", X_OK) == 0) {
    const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
    Shell("/usr/bin/soffice " + profile + " --headless --convert-to xlsx --outdir " + (folder.Path / "lo").string() +
          " " + original + " " + copy);
    compare(Dump((folder.Path / "lo" / "original.xlsx").string() + " " + std::to_string(column)),
            Dump((folder.Path / "lo" / "copy.xlsx").string()), "LibreOffice");
  }
  if (access("/usr/bin/ssconvert", X_OK) == 0) {
    Shell("ssconvert " + original + " " + (folder.Path / "g_original.xlsx").string());
    Shell("ssconvert " + copy + " " + (folder.Path / "g_copy.xlsx").string());
    compare(Dump((folder.Path / "g_original.xlsx").string() + " " + std::to_string(column)),
            Dump((folder.Path / "g_copy.xlsx").string()), "ssconvert");
  }
}

TEST(ExcelFileXlsCondFmt, TheScoringCycleOfAnXlsByLibreOfficeMovesEveryRule) {
  ScoringCycle("xls_cond_fmt_libreoffice.xls", 2);
}

TEST(ExcelFileXlsCondFmt, TheScoringCycleOfAnXlsByGnumericMovesEveryRule) {
  ScoringCycle("xls_cond_fmt_gnumeric.xls", 2);
}

// Each formula a CF record holds for a later kind, written for rows 2 to 11
// in a helper column and recalculated by LibreOffice, is true where our
// evaluation finds the rule true (cond_fmt_kinds_libreoffice.txt).
TEST(ExcelFileXlsCondFmt, LibreOfficeCalculatesTheStandardFormulasAsWeEvaluate) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  std::ifstream in(Fixture("cond_fmt_kinds_libreoffice.txt"));
  ASSERT_TRUE(in);
  std::map<int32_t, std::string> expected;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) expected[std::stoi(line.substr(0, line.find('|')))] = line.substr(line.find('|') + 1);
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("cond_fmt_kinds.xlsx")));
  TCondFmtContext ctx;
  ctx.Xls = &xls;
  ctx.Sheet = 1;
  TWorkbookPrintGlobals print(xls.Workbook().Globals());
  ctx.Globals = &print;
  TFunctionCache cache;
  std::vector<int32_t> priorities;
  TConditionalFormatDXFList& store = Store(xls);
  for (int32_t i = 0; i < store.Count(); ++i) {
    const TConditionalFormatDXF& format = store.Item(i);
    for (const auto& rule : format.Rules()) {
      if (int32_t(rule->Kind) < int32_t(K::TopN) || rule->Kind == K::TimePeriod) continue;
      if (!expected.count(rule->Priority) || format.Ranges().Count() != 1) continue;
      TStandardFormula f = TCFRecord::GetStandardFormula(*rule, cache, format.Ranges().Item(0));
      ASSERT_NE(f.Tokens, nullptr);
      const int32_t column = 30 + int32_t(priorities.size());
      for (int32_t row = 2; row <= 11; ++row) {
        const UString text = TConditionalFormatRuleDXF::GenericFormulaText(f.Tokens, ctx, row - 1,
                                                                          format.AllRange().C1, false);
        xls.SetCellValue(row, column, TCellValue(TFormula::Create(text)), -1);
      }
      priorities.push_back(rule->Priority);
    }
  }
  ASSERT_GE(priorities.size(), 12u);
  // The cells are written as formula text (an xlsx), which is what the
  // formulas' tokens print as.
  const std::string path = (folder.Path / "helpers.xlsx").string();
  xls.Save(U16(path));
  const int32_t last = 29 + int32_t(priorities.size()) - 1;
  const std::string out = Shell(kPython + " " + std::string(MARKVANE_FIXTURES) +
                                "/../peers/libreoffice_recalc_block.py " + path + " 1 10 29 " + std::to_string(last));
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : SplitLines(out)) {
    std::vector<std::string> fields;
    std::stringstream ls(line);
    for (std::string f; std::getline(ls, f, '\t');) fields.push_back(f);
    if (fields.size() == priorities.size() + 1) rows.push_back(fields);
  }
  ASSERT_EQ(rows.size(), 10u) << out;
  for (size_t k = 0; k < priorities.size(); ++k) {
    std::string theirs;
    for (const auto& row : rows) theirs += row[k + 1] == "T" ? 'T' : 'F';
    EXPECT_EQ(theirs, expected[priorities[k]]) << "priority " << priorities[k];
  }
}

} }  // namespace
}  // namespace dedodiv
