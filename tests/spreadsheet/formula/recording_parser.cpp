// The recording formula reader used by the parser tests.

#include "tests/spreadsheet/formula/recording_parser.h"

#include <charconv>

#include "spreadsheet/core/string_ops.h"

namespace dedodiv::testing {

std::string Utf8(const UString& s) {
  std::string r;
  for (char16_t c : s) {
    if (c < 0x80) r += static_cast<char>(c);
    else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

namespace { namespace MARKVANE_UNITY_ID {

std::string Num(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::string Cell(int32_t row, int32_t col, bool rowAbs, bool colAbs) {
  return "R" + std::string(rowAbs ? "$" : "") + std::to_string(row) + "C" + (colAbs ? "$" : "") +
         std::to_string(col);
}

} }  // namespace

const TCellFunctionData* TRecordingParser::Function(const UString& upperName) {
  using R = TFmReturnType;
  static const std::vector<std::unique_ptr<TCellFunctionData>> Table = [] {
    std::vector<std::unique_ptr<TCellFunctionData>> t;
    t.push_back(std::make_unique<TCellFunctionData>(4, u"SUM", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(1, u"IF", 2, 3, true, R::Value, u"VRR"));
    t.push_back(std::make_unique<TCellFunctionData>(19, u"PI", 0, 0, true, R::Value, u"-"));
    t.push_back(std::make_unique<TCellFunctionData>(228, u"SUMPRODUCT", 1, 255, true, R::Value, u"(A)"));
    t.push_back(std::make_unique<TCellFunctionData>(63, u"RAND", 0, 0, false, R::Value, u"-"));
    t.push_back(std::make_unique<TCellFunctionData>(101, u"HLOOKUP", 3, 4, true, R::Value, u"VRRV"));
    t.push_back(std::make_unique<TCellFunctionData>(612, u"LAMBDA", 1, 255, true, R::Value, u"(V)"));
    t.push_back(std::make_unique<TCellFunctionData>(613, u"LET", 3, 255, true, R::Value, u"(V)"));
    t.push_back(std::make_unique<TCellFunctionData>(614, u"XLOOKUP", 3, 6, true, R::Value, u"VRRVVV", true, true));
    t.push_back(std::make_unique<TCellFunctionData>(5, u"AVERAGE", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(6, u"MIN", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(7, u"MAX", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(27, u"ROUND", 2, 2, true, R::Value, u"VV"));
    t.push_back(std::make_unique<TCellFunctionData>(29, u"INDEX", 2, 4, true, R::Ref, u"RVVV"));
    t.push_back(std::make_unique<TCellFunctionData>(32, u"LEN", 1, 1, true, R::Value, u"V"));
    t.push_back(std::make_unique<TCellFunctionData>(36, u"AND", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(37, u"OR", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(38, u"NOT", 1, 1, true, R::Value, u"V"));
    t.push_back(std::make_unique<TCellFunctionData>(3, u"ISERROR", 1, 1, true, R::Value, u"V"));
    t.push_back(std::make_unique<TCellFunctionData>(102, u"VLOOKUP", 3, 4, true, R::Value, u"VRRV"));
    t.push_back(std::make_unique<TCellFunctionData>(115, u"LEFT", 1, 2, true, R::Value, u"VV"));
    t.push_back(std::make_unique<TCellFunctionData>(336, u"CONCATENATE", 1, 255, true, R::Value, u"(V)"));
    t.push_back(std::make_unique<TCellFunctionData>(346, u"COUNTIF", 2, 2, true, R::Value, u"RV"));
    t.push_back(std::make_unique<TCellFunctionData>(255, u"\u00FFUDF", 1, 255, true, R::Value, u"(R)"));
    return t;
  }();
  for (const auto& f : Table)
    if (f->Get_Name() == upperName) return f.get();
  return nullptr;
}

TRecordingParser::TRecordingParser(const UString& text, bool readingXlsx, bool canModifyXls,
                                   TFmReturnType returnType)
    : TBaseFormulaParser(canModifyXls, text, returnType, readingXlsx, 1) {
  FNameTable = &FNames;
}

int32_t TRecordingParser::TNames::GetNamedRangeIndex(const UString& name, int32_t, bool) const {
  auto it = FOwner.Names.find(String_ToUpperInvariant(name));
  return it == FOwner.Names.end() ? -1 : it->second;
}

std::string TRecordingParser::Events() const {
  std::string r;
  for (const std::string& e : Log) r += (r.empty() ? "" : " ") + e;
  return r;
}

void TRecordingParser::Emit(std::string event, bool isRef) {
  // Each reported token takes the whitespace read before it.
  if (PendingWhiteSpace() > 0) PopWhiteSpace();
  Log.push_back(std::move(event));
  FLastIsRef = isRef;
}

void TRecordingParser::AddParsedUInt16(int32_t w) { Emit("i" + std::to_string(w)); }
void TRecordingParser::AddParsed(double d) { Emit(MARKVANE_UNITY_ID::Num(d)); }
void TRecordingParser::AddParsed(const UString& s) { Emit("'" + Utf8(s) + "'"); }
void TRecordingParser::AddParsed(bool b) { Emit(b ? "TRUE" : "FALSE"); }
void TRecordingParser::AddParsed(TZozFormulaErrorValue err) { Emit("err" + std::to_string(static_cast<int>(err))); }
void TRecordingParser::AddParsedName(int32_t namePos) { Emit("name" + std::to_string(namePos), true); }
void TRecordingParser::AddParsedExternName(int32_t es, int32_t en) {
  Emit("xname" + std::to_string(es) + "," + std::to_string(en), true);
}
void TRecordingParser::AddParsedExternName(const UString& es, const UString& en) {
  Emit("xname[" + Utf8(es) + "]" + Utf8(en), true);
}
void TRecordingParser::AddParsedRef(int32_t row, int32_t col, bool rowAbs, bool colAbs) {
  Emit(MARKVANE_UNITY_ID::Cell(row, col, rowAbs, colAbs), true);
}
void TRecordingParser::AddParsedRefErr() { Emit("#REF!", true); }
void TRecordingParser::AddParsedArea(int32_t r1, int32_t r2, int32_t c1, int32_t c2, bool ra1, bool ra2, bool ca1,
                                     bool ca2) {
  Emit(MARKVANE_UNITY_ID::Cell(r1, c1, ra1, ca1) + ":" + MARKVANE_UNITY_ID::Cell(r2, c2, ra2, ca2), true);
}
void TRecordingParser::AddParsed3dRef(const UString& es, int32_t row, int32_t col, bool rowAbs, bool colAbs) {
  Emit("[" + Utf8(es) + "]" + MARKVANE_UNITY_ID::Cell(row, col, rowAbs, colAbs), true);
}
void TRecordingParser::AddParsed3dRefErr(const UString& es) { Emit("[" + Utf8(es) + "]#REF!", true); }
void TRecordingParser::AddParsed3dArea(const UString& es, int32_t r1, int32_t r2, int32_t c1, int32_t c2, bool ra1,
                                       bool ra2, bool ca1, bool ca2) {
  Emit("[" + Utf8(es) + "]" + MARKVANE_UNITY_ID::Cell(r1, c1, ra1, ca1) + ":" +
           MARKVANE_UNITY_ID::Cell(r2, c2, ra2, ca2),
       true);
}
void TRecordingParser::AddParsedStructRef(int32_t es, const UString& table, const UString& args) {
  Emit("table" + std::to_string(es) + ":" + Utf8(table) + "<" + Utf8(args) + ">", true);
}
void TRecordingParser::AddParsedSpace(uint8_t count, FormulaAttr kind) {
  Log.push_back("ws" + std::to_string(count) + "/" + std::to_string(static_cast<int>(kind)));
}
void TRecordingParser::AddParsedParen() { Emit("()"); }
void TRecordingParser::AddParsedSep(uint8_t b) {
  Emit(b == 15 ? "isect" : b == 16 ? "union" : "range", true);
}
void TRecordingParser::AddParsedOp(TOperator op) {
  static const std::map<TOperator, std::string> Texts = {
      {TOperator::Add, "+"},  {TOperator::Sub, "-"},   {TOperator::Mul, "*"},    {TOperator::Div, "/"},
      {TOperator::Power, "^"}, {TOperator::Concat, "&"}, {TOperator::LT, "<"},    {TOperator::LE, "<="},
      {TOperator::EQ, "="},   {TOperator::GE, ">="},  {TOperator::GT, ">"},     {TOperator::NE, "<>"},
      {TOperator::UPlus, "u+"}, {TOperator::Neg, "u-"}, {TOperator::Percent, "%"}};
  Emit(Texts.at(op));
}
void TRecordingParser::AddParsedFunction(const TCellFunctionData& func, uint8_t argCount) {
  const std::string name = func.Get_Index() == 255 ? "CALL" : Utf8(func.Get_Name());
  Emit(name + "/" + std::to_string(argCount), func.Get_Index() == 255);
}
void TRecordingParser::AddParsedMissingArg() { Emit("missing"); }
void TRecordingParser::AddParsedArray(const std::vector<std::vector<TSingleFormulaValue>>& data) {
  std::string s = "{";
  for (size_t r = 0; r < data.size(); ++r) {
    if (r) s += ";";
    for (size_t c = 0; c < data[r].size(); ++c) {
      if (c) s += ",";
      const TSingleFormulaValue& v = data[r][c];
      switch (v.ValueType()) {
        case TFormulaValueType::Number: s += MARKVANE_UNITY_ID::Num(v.AsNumber()); break;
        case TFormulaValueType::StringValue: s += "'" + Utf8(v.AsString()) + "'"; break;
        case TFormulaValueType::Boolean: s += v.AsBoolean() ? "TRUE" : "FALSE"; break;
        case TFormulaValueType::Error: s += "err" + std::to_string(static_cast<int>(v.AsError())); break;
        default: s += "?";
      }
    }
  }
  Arrays.push_back(data);
  Emit(s + "}");
}
void TRecordingParser::AddParsedLambdaParameterReference(const UString& name) { Emit("p:" + Utf8(name)); }
void TRecordingParser::AddParsedLambdaParameterDefinition(const UString& name, bool isOptional) {
  Log.push_back("def:" + Utf8(name) + (isOptional ? "?" : ""));
}
void TRecordingParser::ConvertLastRefValueType(TFmReturnType, const TParseState&, bool) {}
bool TRecordingParser::LastIsReference() { return FLastIsRef; }

bool TRecordingParser::GetUserDefinedFunction(const UString& displayName, UString& internalName,
                                              bool& isExternal) const {
  auto it = Udfs.find(displayName);
  if (it == Udfs.end()) return false;
  internalName = it->second;
  isExternal = false;
  return true;
}

int32_t TRecordingParser::EnsureAddInInternalName(const UString& name, bool, bool mayAdd) {
  auto it = Names.find(String_ToUpperInvariant(name));
  if (it != Names.end()) return it->second;
  if (!mayAdd) return -1;
  return AddEmptyName(name);
}

int32_t TRecordingParser::AddEmptyName(const UString& name) {
  AddedNames.push_back(name);
  const int32_t idx = 100 + static_cast<int32_t>(AddedNames.size()) - 1;
  Names[String_ToUpperInvariant(name)] = idx;
  return idx;
}

bool TRecordingParser::HasTable(const UString& name) const {
  return Workbook && String_ToUpperInvariant(name) == u"TABLE1";
}

UString TRecordingParser::GetTableName(int32_t, int32_t row, int32_t col) const {
  return Workbook && row <= 10 && col <= 3 ? u"Table1" : u"";
}

}  // namespace dedodiv::testing
