// The cells of table references, written in their place where a format has
// no table references.

#include "spreadsheet/formula/table_ref_areas.h"

#include <utility>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/struct_ref_args.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {

namespace {

thread_local TTableRefAreas* InForceOnThread = nullptr;

bool HasTableRef(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (tokens.GetToken(i)->GetBaseId() == Ptg::StructRef) return true;
  return false;
}

// The operand class the consumer of a value wants, as the formula parser
// gives it to a reference in that place: a function's parameter class, a
// value for an operator, a reference for the reference operators.
TFmReturnType WantedBy(const TBaseParsedToken& consumer, int32_t argument) {
  if (const auto* f = dynamic_cast<const TBaseFunctionToken*>(&consumer))
    return f->GetFunctionData() != nullptr ? f->GetFunctionData()->ParamType(argument) : TFmReturnType::Ref;
  const int32_t base = consumer.GetBaseId();
  if (base == Ptg::Range || base == Ptg::Isect || base == Ptg::Union) return TFmReturnType::Ref;
  if (base >= Ptg::Add && base <= Ptg::Percent) return TFmReturnType::Value;
  return TFmReturnType::Ref;
}

// The class each table reference of the formula is written in, found by
// following the operands through the formula's reverse Polish order: what
// its consumer wants, an array under a parameter that takes arrays, and at
// the top what the holder wants (a value for a cell, an array for an array
// formula, a reference for the other holders). A formula the walk cannot
// follow leaves every reference in the reference class.
std::vector<TFmReturnType> WantedClasses(const TParsedTokenList& tokens, TFmReturnType top) {
  const int32_t count = tokens.Count();
  std::vector<TFmReturnType> wanted(size_t(count), TFmReturnType::Ref);
  std::vector<bool> settled(size_t(count), false);
  // Each operand on the stack: the table references inside it.
  std::vector<std::vector<int32_t>> stack;
  for (int32_t i = 0; i < count; ++i) {
    const TBaseParsedToken& token = *tokens.GetToken(i);
    if (token.GetBaseId() == Ptg::StructRef) {
      stack.push_back({i});
      continue;
    }
    // Parentheses and attributes pass their operand through.
    if (dynamic_cast<const TIgnoreInCalcToken*>(&token) != nullptr) continue;
    const int32_t operands = token.FlushOperandCount();
    if (operands < 0 || size_t(operands) > stack.size())
      return std::vector<TFmReturnType>(size_t(count), TFmReturnType::Ref);
    std::vector<int32_t> inside;
    const size_t first = stack.size() - size_t(operands);
    for (int32_t k = 0; k < operands; ++k) {
      const TFmReturnType mode = WantedBy(token, k);
      for (int32_t ref : stack[first + size_t(k)]) {
        if (!settled[size_t(ref)]) {
          wanted[size_t(ref)] = mode;
          settled[size_t(ref)] = true;
        } else if (mode == TFmReturnType::Array && wanted[size_t(ref)] == TFmReturnType::Value) {
          wanted[size_t(ref)] = TFmReturnType::Array;
        }
        inside.push_back(ref);
      }
    }
    stack.resize(first);
    stack.push_back(std::move(inside));
  }
  if (stack.size() != 1) return std::vector<TFmReturnType>(size_t(count), TFmReturnType::Ref);
  for (int32_t ref : stack.front()) {
    if (!settled[size_t(ref)])
      wanted[size_t(ref)] = top;
    else if (top == TFmReturnType::Array && wanted[size_t(ref)] == TFmReturnType::Value)
      wanted[size_t(ref)] = TFmReturnType::Array;
  }
  return wanted;
}

int32_t ClassOffset(TFmReturnType mode) {
  switch (mode) {
    case TFmReturnType::Value: return 0x20;
    case TFmReturnType::Array: return 0x40;
    default: return 0;
  }
}

}  // namespace

TTableRefAreas::TTableRefAreas(TFormulaWorkbook& xls, std::function<int32_t(int32_t)> findSheetRef)
    : FXls(xls), FFindSheetRef(std::move(findSheetRef)), FOuter(InForceOnThread) {
  InForceOnThread = this;
}

TTableRefAreas::~TTableRefAreas() { InForceOnThread = FOuter; }

TTableRefAreas* TTableRefAreas::InForce() { return InForceOnThread; }

TTableRefAreas::THolder::THolder(const UString& name) : FAreas(InForceOnThread) {
  TState state;
  state.Name = &name;
  Enter(state);
}

TTableRefAreas::THolder::THolder(int32_t row, int32_t col, bool arrayFormula, bool ownRow) : FAreas(InForceOnThread) {
  Enter(TState{nullptr, row, col, arrayFormula, ownRow});
}

void TTableRefAreas::THolder::Enter(const TState& state) {
  if (FAreas == nullptr) return;
  FSaved = std::exchange(FAreas->FHolder, state);
}

TTableRefAreas::THolder::~THolder() {
  if (FAreas != nullptr) FAreas->FHolder = FSaved;
}

std::unique_ptr<TParsedTokenList> TTableRefAreas::Plain(const TParsedTokenList& tokens, TFormulaType formulaType) {
  if (!HasTableRef(tokens)) return nullptr;
  const TFmReturnType top = formulaType != TFormulaType::Normal ? TFmReturnType::Ref
                            : FHolder.Array                     ? TFmReturnType::Array
                                                                : TFmReturnType::Value;
  const std::vector<TFmReturnType> wanted = WantedClasses(tokens, top);
  std::vector<TBaseParsedToken*> copy;
  copy.reserve(size_t(tokens.Count()));
  try {
    for (int32_t i = 0; i < tokens.Count(); ++i) {
      TBaseParsedToken* token = tokens.GetToken(i);
      TBaseParsedToken* area = nullptr;
      if (const auto* ref = dynamic_cast<const TStructRefToken*>(token)) {
        area = AsArea(*ref, formulaType, wanted[size_t(i)]);
        if (area == nullptr) NoteUnresolved(*ref, u"#REF!");
      }
      copy.push_back(area != nullptr ? area : token->Clone());
    }
  } catch (...) {
    for (TBaseParsedToken* token : copy) TBaseParsedToken::FreeToken(token);
    throw;
  }
  return std::make_unique<TParsedTokenList>(std::move(copy));
}

TBaseParsedToken* TTableRefAreas::AsArea(const TStructRefToken& token, TFormulaType formulaType,
                                         TFmReturnType mode) {
  if (TStructRefToken::GetTableXls(&FXls, token.ExternSheet()) != &FXls) return nullptr;
  const ITableDefinition* table = FXls.GetTable(token.Table(), true);
  const int32_t sheet = table != nullptr ? FXls.GetTableSheet(token.Table()) : -1;
  if (sheet < 1) return nullptr;
  TStructRefArgs args = token.Args();
  const bool thisRow = (args.Section & (1u << uint32_t(TStructRefSection::ThisRow))) != 0;
  const bool ownRow = FHolder.OwnRow && FHolder.Row >= 0;
  if (thisRow && !ownRow) return nullptr;
  TXlsCellRange area;
  TZozFormulaErrorValue error = NoErrorValue;
  if (!StructRefArgs::ResolveArea(args, *table, thisRow ? FHolder.Row + 1 : 0, &FXls, sheet, area, error)) {
    // The row lies outside the data rows: the reference gives #VALUE! there.
    if (!thisRow || error != TZozFormulaErrorValue::ErrValue) return nullptr;
    NoteUnresolved(token, u"#VALUE!, what it gives on that row");
    return new TErrDataToken(error);
  }
  const int32_t top = area.Top - 1, bottom = area.Bottom - 1;
  const auto left = static_cast<int16_t>(area.Left - 1), right = static_cast<int16_t>(area.Right - 1);
  const int32_t cls = ClassOffset(mode);
  const bool cell = thisRow && top == bottom && left == right;
  if (sheet == FSheet && formulaType != TFormulaType::Name && formulaType != TFormulaType::Chart) {
    if (cell) return new TRefToken(Ptg::Ref + cls, top, left, true, true);
    return new TAreaToken(Ptg::Area + cls, top, bottom, left, right, true, true, true, true);
  }
  // A validation holds no reference to another sheet.
  if (formulaType == TFormulaType::DataValidation) return nullptr;
  int32_t externSheet = FFindSheetRef ? FFindSheetRef(sheet) : -1;
  if (externSheet < 0) {
    // Written through entry 0 until the entry is added and the file
    // measured again.
    FMissingSheets.insert(sheet);
    externSheet = 0;
  }
  // Conditional formats hold 3-D areas but no 3-D cells.
  if (cell && formulaType != TFormulaType::CondFmt) return new TRef3dToken(Ptg::Ref3d + cls, externSheet, top, left, true, true);
  return new TArea3dToken(Ptg::Area3d + cls, externSheet, top, bottom, left, right, true, true, true, true);
}

void TTableRefAreas::NoteUnresolved(const TStructRefToken& token, const UString& savedAs) {
  const ITableDefinition* table = FXls.GetTable(token.Table(), true);
  const int32_t sheet = table != nullptr ? FXls.GetTableSheet(token.Table()) : -1;
  UString text;
  try {
    text = token.GetText(false, table, &FXls, sheet);
  } catch (const EDedoDivException&) {
    text = token.Table();
  }
  UString holder;
  if (FHolder.Name != nullptr)
    holder = u"defined name \"" + *FHolder.Name + u"\"";
  else if (FHolder.Row >= 0 && FHolder.Col >= 0)
    holder = UString(FHolder.Array ? u"array formula at " : u"formula of cell ") +
             TCellAddress::Create(FHolder.Row + 1, FHolder.Col + 1).CellRef();
  else
    holder = FHolder.Array ? u"array formula" : u"formula";
  if (FSheet > 0 && FHolder.Name == nullptr) holder += u" on sheet \"" + FSheetName + u"\"";
  UString message = u"The " + holder + u" refers to the table reference " +
                    text +
                    u", which covers no cells of this workbook there; the format has no table references, so it "
                    u"is saved as " + savedAs + u".";
  if (FNoted.insert(message).second) FUnresolved.push_back(std::move(message));
}

bool TTableRefAreas::AddMissingSheetRefs() {
  if (FMissingSheets.empty()) return false;
  for (int32_t sheet : FMissingSheets) FXls.AddSheetRef(sheet);
  FMissingSheets.clear();
  return true;
}

void TTableRefAreas::TraceUnresolved() const {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  for (const UString& message : FUnresolved)
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::XlsxPartNotSaved, message));
}

}  // namespace dedodiv
