// Formula bytes another program wrote: the FORMULA records of an .xls saved
// by LibreOffice (tests/fixtures/biff8_formulas_libreoffice.txt, recorded by
// tests/fixtures/make_biff8_formulas.py together with the texts typed into
// the source workbook and xlrd's reading). Each one is read, printed in the
// workbook's sheets and names and compared with the text typed; written
// again it gives the same bytes, but where the file holds SUM as an
// attribute, which is written as the plain call.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "tests/spreadsheet/formula/fake_print_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, '\t')) parts.push_back(part);
  return parts;
}

TBytes FromHex(const std::string& hex) {
  TBytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

std::string Hex(const TBytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

// The sheet span as this library prints it: the typed text quotes the last
// sheet alone, the printer the whole span.
std::string Canonical(std::string text) {
  const std::string typed = "Sheet2:'My Sheet'!";
  const size_t at = text.find(typed);
  if (at != std::string::npos) text.replace(at, typed.size(), "'Sheet2:My Sheet'!");
  return text;
}

TEST(Biff8FormulaPeer, FormulasLibreOfficeWroteReadAsTypedAndWriteBackTheSameBytes) {
  std::ifstream file(std::string(MARKVANE_FIXTURES) + "/biff8_formulas_libreoffice.txt");
  ASSERT_TRUE(file.good());
  testing_support::TFakeWorkbook book({u"F", u"Sheet2", u"My Sheet"});
  testing_support::TFakePrintGlobals globals(book);
  testing_support::TPlainCells cells(&globals);
  TNameRecordList names(nullptr);
  int32_t formulas = 0;
  std::string line;
  while (std::getline(file, line)) {
    const std::vector<std::string> f = Split(line);
    if (f.empty()) continue;
    if (f[0] == "name") {
      const UString name = platform::Utf8ToUtf16(f[2]);
      book.AddName(name, 0, nullptr);
      globals.Names.push_back(name);
      names.AddAddin(name, false);
    } else if (f[0] == "externsheet") {
      const int32_t index = book.AddExternSheet(book.GetSheetName(std::stoi(f[2]) + 1),
                                                book.GetSheetName(std::stoi(f[3]) + 1));
      ASSERT_EQ(index, std::stoi(f[1]));
    } else if (f[0] == "formula") {
      ASSERT_EQ(f.size(), 6u) << line;
      SCOPED_TRACE(f[4] + "  (xlrd: " + f[5] + ")");
      ++formulas;
      const TBytes bytes = FromHex(f[3]);
      const int32_t cce = std::stoi(f[2]);
      const int32_t row = std::stoi(f[1]);
      try {
        TFormulaConvertBiff8ToInternal reader;
        std::unique_ptr<TParsedTokenList> tokens =
            reader.ParseRPN(&names, row, 0, bytes, 0, cce, false, book.Get_FunctionCache());
        TWState state;
        const UString printed =
            TFormulaConvertInternalToText::AsString(*tokens, row, 0, &cells, &globals, 0, false, state);
        EXPECT_EQ(platform::Utf16ToUtf8(printed), "=" + Canonical(f[4]));
        int32_t length = 0;
        const TBytes again = TFormulaConvertInternalToBiff8::GetTokenData(&names, *tokens, TFormulaType::Normal, length);
        // The text typed, parsed and written here, gives LibreOffice's bytes
        // but for the tokens that only speed up calculation, which it adds,
        // and the attribute it writes for a one-argument SUM.
        TFormulaConvertTextToInternal parser(&book, 1, true, platform::Utf8ToUtf16("=" + Canonical(f[4])), true);
        parser.Parse();
        std::unique_ptr<TParsedTokenList> typed = parser.GetTokens();
        std::vector<TBaseParsedToken*> plain;
        for (int32_t i = 0; i < tokens->Count(); ++i) {
          TBaseParsedToken* t = tokens->GetToken(i);
          if (dynamic_cast<TAttrGotoToken*>(t) || dynamic_cast<TAttrOptChooseToken*>(t) ||
              dynamic_cast<TAttrVolatileToken*>(t) || dynamic_cast<TSimpleMemToken*>(t))
            continue;
          // A one-argument SUM stored as the attribute is the call typed.
          if (dynamic_cast<TAttrSumToken*>(t)) {
            plain.push_back(TParsedTokenListBuilder::GetParsedFormula(
                0x42, TXlsFunction::GetData(TXlsFunction::SumIndex), 1, *book.Get_FunctionCache()));
            continue;
          }
          plain.push_back(t->Clone());
        }
        TParsedTokenList withoutJumps(std::move(plain));
        int32_t n = 0;
        EXPECT_EQ(Hex(TFormulaConvertInternalToBiff8::GetTokenData(&names, *typed, TFormulaType::Normal, n)),
                  Hex(TFormulaConvertInternalToBiff8::GetTokenData(&names, withoutJumps, TFormulaType::Normal, n)));
        // LibreOffice fills the seven unused bytes of an array token, which
        // are written as zeros here.
        if (f[4].find('{') == std::string::npos) EXPECT_EQ(Hex(again), f[3]);
        EXPECT_EQ(length, cce);
      } catch (const EDedoDivException& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  EXPECT_GE(formulas, 30);
}

} }  // namespace
}  // namespace dedodiv
