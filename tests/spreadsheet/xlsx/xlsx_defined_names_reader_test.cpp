// Defined names: built-in names and their flags, the function group kept to
// its six bits, a scope past the last sheet refused or (in recovery mode)
// read as workbook scope with a trace entry, and the parse of the formula
// texts with #REF! in place of a text that does not parse.

#include "spreadsheet/xlsx/xlsx_defined_names_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
namespace N = TXlsxDefinedNamesReader;

const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

std::vector<TXlsxDefinedName> Read(const std::string& names, const TXlsxNameContext& cx) {
  Doc d("<definedNames" + Ns + ">" + names + "</definedNames>");
  std::vector<TXlsxDefinedName> out;
  N::ReadDefinedNames(d.R(), out, cx);
  return out;
}

TXlsxNameContext TwoSheets() {
  TXlsxNameContext cx;
  cx.SheetCount = 2;
  cx.FileName = u"book.xlsx";
  cx.GetSheetName = [](int32_t i) { return i == 0 ? UString(u"First") : UString(u"Second"); };
  return cx;
}

// Collects the trace entries for the life of the object.
struct TTraceLog {
  std::vector<std::pair<TDedoDivError, UString>> Entries;
  ::testing_support::TTraceCapture Capture{
      [this](TDedoDivErrorInfo& e) { Entries.emplace_back(e.Get_Error(), e.Get_Message()); }};
};

TEST(XlsxDefinedNames, OptionsScopeAndTextOfEachName) {
  const auto names = Read(
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">First!$A$1:$B$2</definedName>"
      "<definedName name=\"_xlnm.print_area\">First!$A$1</definedName>"
      "<definedName name=\"H\" hidden=\"1\" functionGroupId=\"14\" shortcutKey=\"k\" comment=\"c\" "
      "description=\"d\" help=\"h\" statusBar=\"s\" customMenu=\"m\">$A$1</definedName>"
      "<definedName name=\"Big\" functionGroupId=\"200\" function=\"1\" vbProcedure=\"1\" xlm=\"1\" "
      "publishToServer=\"1\" workbookParameter=\"1\">1</definedName>"
      "<definedName name=\"Empty\"/><other/>",
      TwoSheets());
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0].Name, UString(1, char16_t(6)));
  EXPECT_EQ(names[0].OptionFlags, 0x0020);
  EXPECT_EQ(names[0].RangeSheet, 0);
  EXPECT_EQ(Utf8(names[0].Definition), "First!$A$1:$B$2");
  EXPECT_EQ(Utf8(names[1].Name), "_xlnm.print_area") << "letter case counts";
  EXPECT_EQ(names[1].OptionFlags, 0);
  EXPECT_EQ(names[1].RangeSheet, -1);
  EXPECT_EQ(names[2].OptionFlags, 0x0381);
  EXPECT_EQ(Utf8(names[2].KeyboardShortcut + names[2].Comment + names[2].Description + names[2].Help +
                 names[2].StatusBar + names[2].Menu),
            "kcdhsm");
  // 200 keeps its low six bits (8): nothing spills into the flags above the group.
  EXPECT_EQ(names[3].OptionFlags, 0x0002 | 0x0004 | 0x0008 | (8 << 6) | 0x2000 | 0x4000);
  EXPECT_TRUE(names[4].Definition.empty());
}

TEST(XlsxDefinedNames, AScopePastTheLastSheetIsRefusedOrReadAsWorkbookScope) {
  const std::string xml = "<definedName name=\"Far\" localSheetId=\"2\">$A$1</definedName>";
  EXPECT_THROW(Read(xml, TwoSheets()), EDedoDivException);
  TTraceLog log;
  TXlsxNameContext cx = TwoSheets();
  cx.RecoveryMode = true;
  const auto names = Read(xml + "<definedName name=\"Near\" localSheetId=\"1\">$A$1</definedName>", cx);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].RangeSheet, -1);
  EXPECT_EQ(names[1].RangeSheet, 1);
  ASSERT_EQ(log.Entries.size(), 1u);
  EXPECT_EQ(log.Entries[0].first, TDedoDivError::XlsxInvalidName);
}

TEST(XlsxDefinedNames, TextsAreParsedWithTheirSheetOrBecomeRef) {
  struct TCall {
    std::string text, sheet;
    bool raise;
  };
  std::vector<TCall> calls;
  const TXlsxNameParser parse = [&](const UString& text, const UString& sheet, bool raise) {
    calls.push_back({Utf8(text), Utf8(sheet), raise});
    if (text.find(u'(') != UString::npos) throw EDedoDivException(u"bad formula");
    return std::make_unique<TParsedTokenList>();
  };
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    calls.clear();
    TTraceLog log;
    TXlsxNameContext cx = TwoSheets();
    cx.ErrorOnInvalidName = raise;
    auto names = Read(
        "<definedName name=\"A\">$A$1</definedName><definedName name=\"B\" localSheetId=\"1\">$B$1</definedName>"
        "<definedName name=\"Bad\">SUM(</definedName>",
        cx);
    if (raise) {
      EXPECT_THROW(N::LoadNameDefinitions(names, cx, parse), EDedoDivException);
      continue;
    }
    N::LoadNameDefinitions(names, cx, parse);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "=$A$1");
    EXPECT_EQ(calls[0].sheet, "First") << "a workbook name reads unqualified references on the first sheet";
    EXPECT_EQ(calls[1].sheet, "Second");
    EXPECT_FALSE(calls[0].raise);
    ASSERT_TRUE(names[2].Data);
    ASSERT_EQ(names[2].Data->Count(), 1);
    const auto* err = dynamic_cast<const TErrDataToken*>(names[2].Data->GetToken(0));
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Data, TZozFormulaErrorValue::ErrRef);
    ASSERT_EQ(log.Entries.size(), 1u);
    EXPECT_EQ(Utf8(log.Entries[0].second), "Error in Worksheet name: \"Bad\". Token Id: 0x00");
  }
}

TEST(XlsxDefinedNames, AnEmptyDefinitionIsANameWithNoFormula) {
  // The name of a macro procedure has no definition: it is not a formula
  // that fails to parse, even where a bad formula stops the load.
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    int32_t calls = 0;
    const TXlsxNameParser parse = [&](const UString&, const UString&, bool) {
      ++calls;
      return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TErrDataToken(TZozFormulaErrorValue::ErrRef)});
    };
    TTraceLog log;
    TXlsxNameContext cx = TwoSheets();
    cx.ErrorOnInvalidName = raise;
    auto names = Read("<definedName name=\"Button1_Click\" vbProcedure=\"1\" xlm=\"1\" functionGroupId=\"14\"/>"
                      "<definedName name=\"Open\" localSheetId=\"1\"></definedName>",
                      cx);
    N::LoadNameDefinitions(names, cx, parse);
    EXPECT_EQ(calls, 0);
    for (const TXlsxDefinedName& name : names) {
      ASSERT_TRUE(name.Data) << Utf8(name.Name);
      EXPECT_EQ(name.Data->Count(), 0) << Utf8(name.Name);
    }
    EXPECT_TRUE(log.Entries.empty());
  }
}

} }  // namespace
}  // namespace dedodiv
