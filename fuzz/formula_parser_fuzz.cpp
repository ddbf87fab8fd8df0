// libFuzzer target for the formula text reader: the input's first byte picks
// the options (xlsx dialect, R1C1 notation, whether the pass may add names,
// 16-bit text), the rest is the formula text. A reader that only counts what
// it is told stands in for the token builder. Only the library's exceptions
// are expected; anything else (a crash, a hang, a sanitizer report) is a
// fault.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/base_formula_parser.h"

namespace {

using namespace dedodiv;

const TCellFunctionData* FuzzFunction(const UString& name) {
  using R = TFmReturnType;
  static const std::vector<std::unique_ptr<TCellFunctionData>> Table = [] {
    std::vector<std::unique_ptr<TCellFunctionData>> t;
    t.push_back(std::make_unique<TCellFunctionData>(4, u"SUM", 1, 255, true, R::Value, u"(R)"));
    t.push_back(std::make_unique<TCellFunctionData>(1, u"IF", 2, 3, true, R::Value, u"VRR"));
    t.push_back(std::make_unique<TCellFunctionData>(19, u"PI", 0, 0, true, R::Value, u"-"));
    t.push_back(std::make_unique<TCellFunctionData>(228, u"SUMPRODUCT", 1, 255, true, R::Value, u"(A)"));
    t.push_back(std::make_unique<TCellFunctionData>(612, u"LAMBDA", 1, 255, true, R::Value, u"(V)"));
    t.push_back(std::make_unique<TCellFunctionData>(613, u"LET", 3, 255, true, R::Value, u"(V)"));
    t.push_back(std::make_unique<TCellFunctionData>(255, u"UDF", 1, 255, true, R::Value, u"(R)"));
    return t;
  }();
  for (const auto& f : Table)
    if (f->Get_Name() == name) return f.get();
  return nullptr;
}

class TCountingParser : public TBaseFormulaParser {
 public:
  using TBaseFormulaParser::TBaseFormulaParser;
  bool Workbook = false;

 protected:
  void Count(bool isRef = false) {
    if (PendingWhiteSpace() > 0) PopWhiteSpace();
    ++FCount;
    FLastIsRef = isRef;
  }
  void AddParsedUInt16(int32_t) override { Count(); }
  void AddParsed(double) override { Count(); }
  void AddParsed(const UString&) override { Count(); }
  void AddParsed(bool) override { Count(); }
  void AddParsed(TZozFormulaErrorValue) override { Count(); }
  void AddParsedName(int32_t) override { Count(true); }
  void AddParsedExternName(int32_t, int32_t) override { Count(true); }
  void AddParsedExternName(const UString&, const UString&) override { Count(true); }
  void AddParsedRef(int32_t, int32_t, bool, bool) override { Count(true); }
  void AddParsedRefErr() override { Count(true); }
  void AddParsedArea(int32_t, int32_t, int32_t, int32_t, bool, bool, bool, bool) override { Count(true); }
  void AddParsed3dRef(const UString&, int32_t, int32_t, bool, bool) override { Count(true); }
  void AddParsed3dRefErr(const UString&) override { Count(true); }
  void AddParsed3dArea(const UString&, int32_t, int32_t, int32_t, int32_t, bool, bool, bool, bool) override {
    Count(true);
  }
  void AddParsedStructRef(int32_t, const UString&, const UString&) override { Count(true); }
  void AddParsedSpace(uint8_t, FormulaAttr) override { ++FCount; }
  void AddParsedParen() override { Count(FLastIsRef); }
  void AddParsedSep(uint8_t) override { Count(true); }
  void AddParsedOp(TOperator) override { Count(); }
  void AddParsedFunction(const TCellFunctionData& f, uint8_t) override { Count(f.Get_Index() == 255); }
  void AddParsedMissingArg() override { Count(); }
  void AddParsedArray(const std::vector<std::vector<TSingleFormulaValue>>&) override { Count(); }
  void AddParsedLambdaParameterReference(const UString&) override { Count(); }
  void AddParsedLambdaParameterDefinition(const UString&, bool) override { ++FCount; }
  void ConvertLastRefValueType(TFmReturnType, const TParseState&, bool) override {}
  bool LastIsReference() override { return FLastIsRef; }
  void ConvertLastUDFToReference() override {}
  const TCellFunctionData* FuncNameArray(const UString& name) override { return FuzzFunction(name); }
  const TCellFunctionData& UserDefinedCallFunction() override { return *FuzzFunction(u"UDF"); }
  bool HasWorkbook() const override { return Workbook; }
  int32_t EnsureAddInInternalName(const UString&, bool, bool mayAdd) override { return mayAdd ? 0 : -1; }
  int32_t AddEmptyName(const UString&) override { return 0; }
  bool HasTable(const UString&) const override { return Workbook; }
  UString GetTableName(int32_t, int32_t, int32_t) const override { return Workbook ? u"Table1" : u""; }

 private:
  size_t FCount = 0;
  bool FLastIsRef = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  UString text;
  if (mode & 0x10) {
    for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  } else {
    for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
  }
  try {
    TCountingParser p((mode & 0x04) != 0, text, static_cast<TFmReturnType>(mode % 3), (mode & 0x01) != 0, 1);
    p.R1C1 = (mode & 0x02) != 0;
    p.Workbook = (mode & 0x08) != 0;
    p.ForceAbsolute = (mode & 0x20) != 0;
    p.InMacroSheet = (mode & 0x40) != 0;
    p.CurrentRow = 3;
    p.CurrentCol = 2;
    p.Go();
  } catch (const Exception&) {
    // Malformed text is refused with the library's exception.
  }
  return 0;
}
