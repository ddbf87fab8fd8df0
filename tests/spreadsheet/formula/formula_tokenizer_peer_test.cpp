// The formula reader against an independent tokenizer: for each formula of
// tests/fixtures/formula/tokenizer_corpus.txt, the operands in reading order
// and the operators and function calls (with argument counts) must be those
// openpyxl's formula Tokenizer found, as recorded in openpyxl_tokens.txt by
// make_openpyxl_tokens.py next to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "tests/spreadsheet/formula/recording_parser.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::TRecordingParser;
using testing::Utf8;

struct TTokens {
  std::string Formula;
  std::vector<std::string> Operands;   // "KIND value"
  std::vector<std::string> Operators;  // "P -", "I +", "S %"
  std::vector<std::string> Functions;  // "NAME/argc"
};

std::vector<TTokens> ReadFixture() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/formula/openpyxl_tokens.txt");
  std::vector<TTokens> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    const std::string rest = line.substr(2);
    switch (line[0]) {
      case '=': all.push_back(TTokens{rest, {}, {}, {}}); break;
      case 'O': all.back().Operands.push_back(rest); break;
      case 'P': case 'I': case 'S': all.back().Operators.push_back(line); break;
      case 'F': all.back().Functions.push_back(rest); break;
    }
  }
  return all;
}

UString FromUtf8(const std::string& s) {
  UString r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      r += c;
      i += 1;
    } else if (c < 0xE0) {
      r += static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    } else {
      r += static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      i += 3;
    }
  }
  return r;
}

std::string NumberText(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// The peer writes numbers as typed; compare them by value.
std::string NormalizeOperand(const std::string& op) {
  if (op.rfind("NUMBER ", 0) != 0) return op;
  double d = 0;
  const std::string v = op.substr(7);
  // std::from_chars does not take a leading "."; the peer keeps it as typed.
  const std::string t = v.size() && v[0] == '.' ? "0" + v : v;
  std::from_chars(t.data(), t.data() + t.size(), d);
  return "NUMBER " + NumberText(d);
}

// The recorder writes a call as NAME/count; no reference event has that form.
bool IsCall(const std::string& e) {
  const size_t slash = e.find('/');
  if (slash == std::string::npos || slash == 0) return false;
  for (size_t i = 0; i < slash; ++i)
    if (!((e[i] >= 'A' && e[i] <= 'Z') || (e[i] >= '0' && e[i] <= '9') || e[i] == '.')) return false;
  return e.find_first_not_of("0123456789", slash + 1) == std::string::npos;
}

TTokens FromOurs(const TRecordingParser& p) {
  TTokens r;
  size_t array = 0;
  auto value = [&](const TSingleFormulaValue& v) {
    switch (v.ValueType()) {
      case TFormulaValueType::Number:
        if (v.AsNumber() < 0) r.Operators.push_back("P -");
        r.Operands.push_back("NUMBER " + NumberText(v.AsNumber() < 0 ? -v.AsNumber() : v.AsNumber()));
        break;
      case TFormulaValueType::StringValue: r.Operands.push_back("TEXT " + Utf8(v.AsString())); break;
      case TFormulaValueType::Boolean: r.Operands.push_back(v.AsBoolean() ? "LOGICAL TRUE" : "LOGICAL FALSE"); break;
      case TFormulaValueType::Error:
        r.Operands.push_back("ERROR " + Utf8(TFormulaMessages::ErrString(v.AsError())));
        break;
      default: r.Operands.push_back("?");
    }
  };
  for (const std::string& e : p.Log) {
    const char c = e[0];
    if (e.rfind("ws", 0) == 0 || e == "()" || e == "missing") continue;
    if (e == "TRUE" || e == "FALSE") r.Operands.push_back("LOGICAL " + e);
    else if (c == '\'') r.Operands.push_back("TEXT " + e.substr(1, e.size() - 2));
    else if (e == "#REF!") r.Operands.push_back("ERROR #REF!");
    else if (e.rfind("err", 0) == 0)
      r.Operands.push_back("ERROR " + Utf8(TFormulaMessages::ErrString(std::stoi(e.substr(3)))));
    else if (c == '{') {
      for (const auto& row : p.Arrays.at(array)) for (const auto& v : row) value(v);
      ++array;
    } else if (e == "u-" || e == "u+") r.Operators.push_back(std::string("P ") + e[1]);
    else if (e == "%") r.Operators.push_back("S %");
    else if (e == "+" || e == "-" || e == "*" || e == "/" || e == "^" || e == "&" || e == "=" || e == "<>" ||
             e == "<=" || e == ">=" || e == "<" || e == ">")
      r.Operators.push_back("I " + e);
    else if ((c >= '0' && c <= '9') || c == '.') r.Operands.push_back(NormalizeOperand("NUMBER " + e));
    else if (IsCall(e))
      r.Functions.push_back(e);
    else r.Operands.push_back("RANGE");
  }
  return r;
}

TEST(FormulaTokenizerPeer, OperandsOperatorsAndCallsMatchTheRecordedTokenizer) {
  const std::vector<TTokens> fixture = ReadFixture();
  ASSERT_FALSE(fixture.empty());
  for (const TTokens& expected : fixture) {
    SCOPED_TRACE(expected.Formula);
    TRecordingParser p(FromUtf8(expected.Formula), /*readingXlsx=*/true);
    p.Workbook = true;
    p.Names[u"MYNAME"] = 1;
    try {
      p.Go();
    } catch (const EDedoDivException& e) {
      ADD_FAILURE() << "raised " << Utf8(e.Message());
      continue;
    }
    TTokens ours = FromOurs(p);
    std::vector<std::string> theirOperands;
    for (const std::string& o : expected.Operands)
      theirOperands.push_back(o.rfind("RANGE", 0) == 0 ? "RANGE" : NormalizeOperand(o));
    EXPECT_EQ(ours.Operands, theirOperands);
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(sorted(ours.Operators), sorted(expected.Operators));
    EXPECT_EQ(sorted(ours.Functions), sorted(expected.Functions));
  }
}

} }  // namespace
}  // namespace dedodiv
