// Recalculation entry points of the workbook object.
//
// A recalculation is pending in Forced and OnEveryChange mode always, in
// Smart mode after a change, in Manual mode never. Recalc clears every
// formula's mark and lets each sheet's formula cache calculate its formulas
// (the engine reads other cells through GetCellValueAndRecalc, which
// calculates a formula met on demand). Before the sheets' passes, the
// formulas whose references name everything they read are calculated in
// levels on threads (records/threaded_recalc.h); the passes find them done. Only a recalculation that ran clears
// NeedsRecalc: a Manual workbook keeps owing one, so a save can ask the
// reading program to recalculate instead of presenting stale results.
//
// The engine evaluates the worksheet functions spreadsheet/functions
// registers; it has no token class for the rest of the function table (such
// as LINEST, GETPIVOTDATA and INFO) nor for macro commands, nor for add-in
// functions nobody has registered, and it cannot read cells or names of
// other workbooks that are not open, nor DDE and OLE links at all. A formula
// that needs one of these, itself or through the definition of a name it
// uses, would come out as #N/A or #NAME?, and so would every formula that
// reads it. Such a formula, and only such a formula, is held:
// it keeps the result it was read with, formulas reading it use that result,
// and the workbook keeps owing the recalculation, so that its saved copy asks
// the reading program to recalculate on load. A formula read as #REF! because
// its text did not parse is held the same way, and the other cells of a held
// array formula are held with it. A formula that holds no result (entered
// through the API, or read from a file that stored none) is not held: it is
// calculated, and a function the engine lacks gives #NAME? there, never the
// 0 an empty result would read as; the workbook still owes the
// recalculation. The trace names the held formulas once a reason and sheet
// (the first cell and how many), when the held formulas are worked out.
// RecalcAndVerify holds nothing and lists what is missing.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/utf.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/api/workspace.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {

namespace {

// Formulas of one sheet held for one reason: the first met and how many.
struct THeldEntry {
  UString Why;
  int32_t Row = 0, Col = 0;  // 0-based
  int64_t Count = 0;
};

void CountHeld(std::vector<THeldEntry>& kept, UString why, int32_t row, int32_t col) {
  for (THeldEntry& e : kept)
    if (e.Why == why) {
      ++e.Count;
      return;
    }
  kept.push_back(THeldEntry{std::move(why), row, col, 1});
}

// One trace entry a reason and sheet.
void TraceHeld(const std::vector<THeldEntry>& kept, const UString& sheetName) {
  for (const THeldEntry& e : kept) {
    UString message = sheetName + u"!" + TCellAddress::Create(e.Row + 1, e.Col + 1).CellRef();
    if (e.Count > 1) message += u" and " + platform::Utf8ToUtf16(std::to_string(e.Count - 1)) + u" other formulas";
    message += u" keep the results they were read with: they " + e.Why;
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::CalcResultKept, std::move(message)));
  }
}

}  // namespace

bool DAziZada::PendingRecalc() const {
  switch (FRecalcMode) {
    case TRecalcMode::Forced:
    case TRecalcMode::OnEveryChange: return true;
    case TRecalcMode::Smart: return Root().FNeedsRecalc;
    default: return false;
  }
}

void DAziZada::Set_NeedsRecalc(bool value) {
  // A light clone's changes are changes of the workbook it shares.
  if (FLightCloneSource) return FLightCloneSource->Set_NeedsRecalc(value);
  FNeedsRecalc = value;
  ForgetRecalcPlan();
  // Every change of values marks the statistics of conditional formats stale.
  if (FWorkbook)
    for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i)
      if (auto* formats = FWorkbook->Sheets().Item(i).XlsxConditionalFormats.get()) formats->InvalidateRecalc();
  if (value && FRecalcMode == TRecalcMode::OnEveryChange && FActiveSheet > 0 && !FRecalculating) Recalc(true);
}

void DAziZada::ForgetRecalcPlan() {
  if (Root().FRecalcPlan) Root().FRecalcPlan->Forget();
}

void DAziZada::CleanFlags() {
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
    TSheet& sheet = FWorkbook->Sheets().Item(i);
    if (sheet.Cells) sheet.Cells->FormulaCache().CleanFlags();
  }
}

// What HoldFormulasTheEngineCannotCalculate holds, told of a sheet's records
// in list order: by that function's walk of the lists, or by the threaded
// recalculation's graph, which reads every formula's tokens once and tells
// only the records whose tokens may hold what is looked for here.
class DAziZada::THeldCheck final : public IHeldFormulas {
 public:
  // What is held is kept in the plan, when there is one, unless it met an
  // add-in name that none of the library's own add-in functions answers, or
  // a link to another workbook: an add-in can be registered or removed, and
  // a workspace joined, without a change to the formulas. The library's own
  // are always there.
  THeldCheck(DAziZada& xls, TRecalcPlan* plan)
      : FXls(xls),
        FPlan(plan),
        FKeepable(plan != nullptr),
        FSumCalculable(TAttrSumToken::Calculable()),
        FNoLinkedBooks(xls.Get_Workspace() == nullptr),
        FTracing(TDedoDivTrace::Get_HasListeners()) {}

  void Check(int32_t sheet, TFormulaRecord& f) override {
    TSheet& s = FXls.FWorkbook->Sheets().Item(sheet);
    const uint16_t pass = s.Cells->FormulaCache().Get_CalcVer().Idx;
    const TArrayRecord* array = f.ArrayRecord();
    // The other cells of an array formula show the anchor's array.
    const TParsedTokenList* data = f.GetData();
    if (array == nullptr && data != nullptr && data->Count() == 1)
      if (const auto* exp = dynamic_cast<const TExp_Token*>(data->GetToken(0))) {
        FArrayCells.push_back(&f);
        if (const TFormulaRecord* anchor = s.Cells->FormulaAt(exp->Row, exp->Col)) array = anchor->ArrayRecord();
      }
    UString why = Lacks(f.GetData());
    if (why.empty() && Unreadable(f.GetData())) why = u"could not be read";
    if (why.empty() && array != nullptr) {
      why = Lacks(array->Data.get());
      if (why.empty() && Unreadable(array->Data.get())) why = u"belong to an array formula that could not be read";
    }
    if (why.empty()) return;
    FHeld = true;
    // A formula without a result has nothing to keep: it is calculated,
    // and what it cannot calculate shows as the error it gives.
    if (!f.HasResult()) return;
    if (FTracing) CountHeld(FKept, std::move(why), f.Row(), f.Col());
    f.SetIsRecalculated(pass);
    if (FKeepable) FMarked.push_back(TRecalcPlan::THeldRecord{&f, sheet});
    if (f.ArrayRecord() != nullptr)
      FHeldArrays.push_back(TXlsCellRange::Create(f.Row(), f.Col(), f.Row() + array->RowCount() - 1,
                                                  f.Col() + array->ColCount() - 1));
  }

  // The ranges of the held array formulas: their other cells keep their
  // values too, since they would take them from the array.
  void EndSheet(int32_t sheet) override {
    if (FTracing) TraceHeld(FKept, FXls.GetSheetName(sheet + 1));
    FKept.clear();
    if (!FHeldArrays.empty()) {
      const uint16_t pass = FXls.FWorkbook->Sheets().Item(sheet).Cells->FormulaCache().Get_CalcVer().Idx;
      for (TFormulaRecord* f : FArrayCells)
        for (const TXlsCellRange& r : FHeldArrays)
          if (f->Row() >= r.Top && f->Row() <= r.Bottom && f->Col() >= r.Left && f->Col() <= r.Right) {
            f->SetIsRecalculated(pass);
            if (FKeepable) FMarked.push_back(TRecalcPlan::THeldRecord{f, sheet});
            break;
          }
    }
    FHeldArrays.clear();
    FArrayCells.clear();
  }

  void EndChecks() override {
    if (FPlan != nullptr && FKeepable) FPlan->KeepHeld(FHeld, std::move(FMarked));
  }

  // Whether a formula was held.
  bool Held() const { return FHeld; }

 private:
  // Each check below answers why a formula is held ("" when it is not), in
  // the words of the trace.

  // An add-in function called through a name that no registration answers.
  // Each name is looked up once.
  UString UnregisteredAddIn(const TBaseParsedToken* token, bool& isAddin) {
    isAddin = false;
    const auto* x = dynamic_cast<const TNameXToken*>(token);
    const auto* n = x != nullptr ? x : dynamic_cast<const TNameToken*>(token);
    if (n == nullptr) return UString();
    const int64_t key = (int64_t{x != nullptr ? x->ExternSheet() : -1} << 32) ^ uint32_t(n->NameIndex);
    const auto known = FAddins.find(key);
    if (known != FAddins.end()) {
      isAddin = known->second.IsAddin;
      return known->second.Why;
    }
    const auto answer = [&](UString why) {
      FAddins[key] = TAddinAnswer{isAddin, why};
      return why;
    };
    UString text, fileName;
    bool error = false;
    int32_t sheetIndex = -1;
    try {
      if (x != nullptr)
        FXls.GetNamedRangeData(x->ExternSheet(), x->NameIndex, fileName, text, sheetIndex, isAddin, error);
      else
        FXls.GetNamedRangeData(n->NameIndex, text, isAddin, error);
    } catch (const EDedoDivException&) {
      FKeepable = false;
      return answer(UString());  // evaluation answers a name it cannot read with an error of its own
    }
    if (isAddin && !FXls.IsBuiltInUserDefinedFunction(text)) FKeepable = false;
    if (error || !isAddin || text.empty() || FXls.IsDefinedFunction(text)) return answer(UString());
    return answer(u"call the add-in function " + text + u", which no registration answers");
  }

  // A reference into another workbook while no workspace is there to open it:
  // its cells cannot be read, and the result the file carries is the best
  // there is (a recalculation would only turn it into #N/A). In a workspace
  // the evaluation asks for the book and answers with an error of its own.
  // A DDE or OLE link (its book's name holds the character 3 between the
  // server and the topic) is never read, workspace or not. The references
  // and the names of such books are held alike. Each entry of the
  // external-sheet table is looked up once.
  UString ClosedBook(const TBaseParsedToken* token) {
    const int32_t externSheet = token->ExternSheet();
    if (externSheet < 0 || externSheet == 0xFFFF) return UString();
    const auto known = FExternalEntries.find(externSheet);
    if (known != FExternalEntries.end()) return known->second;
    bool isExternal = false;
    UString book, firstSheet, lastSheet, why;
    try {
      FXls.GetSheetsFromExternSheet(externSheet, isExternal, book, firstSheet, lastSheet);
    } catch (const EDedoDivException&) {
      isExternal = false;  // evaluation answers an entry it cannot read with an error of its own
    }
    if (isExternal) {
      const size_t link = book.find(u'\x03');
      if (link != UString::npos) {
        // The topic is an encoded file name, after its mark.
        UString topic = book.substr(link + 1);
        if (!topic.empty() && topic[0] == u'\x01') topic = TSupBookRecord::DecodeFileName(topic.substr(1));
        why = u"read the DDE or OLE link " + book.substr(0, link) + u"|" + topic;
      } else if (FNoLinkedBooks) {
        why = u"read the workbook " + book + u", which is not open";
        FKeepable = false;
      }
    }
    FExternalEntries.emplace(externSheet, why);
    return why;
  }

  // A name of this workbook needs what its definition needs; each is looked
  // at once, and a name met again inside its own definition needs nothing
  // more.
  UString NameLacks(const TBaseParsedToken* token) {
    const auto* n = dynamic_cast<const TNameToken*>(token);
    if (n == nullptr) return UString();
    const auto known = FNames.find(n->NameIndex);
    if (known != FNames.end()) return known->second;
    FNames.emplace(n->NameIndex, UString());
    UString text;
    bool isAddin = false, error = false;
    const TParsedTokenList* definition = nullptr;
    try {
      definition = FXls.GetNamedRangeData(n->NameIndex, text, isAddin, error);
    } catch (const EDedoDivException&) {
      definition = nullptr;
    }
    UString why = error || isAddin ? UString() : Lacks(definition);
    FNames[n->NameIndex] = why;
    return why;
  }

  // Only function, name, attribute and 3-D reference tokens can need what is
  // missing; the id says which a token is before any cast is tried.
  UString Lacks(const TParsedTokenList* tokens) {
    if (tokens == nullptr) return UString();
    for (int32_t i = 0; i < tokens->Count(); ++i) {
      const TBaseParsedToken* token = tokens->GetToken(i);
      UString why;
      switch (CalcBaseToken(token->GetId())) {
        case Ptg::Func:
        case Ptg::FuncVar:
          if (token->IsUnsupportedFunction()) {
            const auto* f = static_cast<const TBaseFunctionToken*>(token);
            why = u"call " + (f->GetFunctionData() != nullptr ? f->GetFunctionData()->Get_Name() : UString(u"a function")) +
                  u", which the library does not calculate";
          }
          break;
        case Ptg::Attr:
          // The SUM attribute of binary formulas calls SUM too.
          if (token == &TAttrSumToken::Instance() && !FSumCalculable) why = u"call SUM, which is not registered";
          break;
        case Ptg::Name:
        case Ptg::NameX: {
          // An add-in's name needs its registration; any other name what
          // its definition needs, or, in another book, that book.
          bool isAddin = false;
          why = UnregisteredAddIn(token, isAddin);
          if (!isAddin) why = CalcBaseToken(token->GetId()) == Ptg::Name ? NameLacks(token) : ClosedBook(token);
          break;
        }
        case Ptg::Ref3d:
        case Ptg::Area3d:
        case Ptg::Ref3dErr:
        case Ptg::Area3dErr: why = ClosedBook(token); break;
        default: break;
      }
      if (!why.empty()) return why;
    }
    return UString();
  }

  // A formula that was read as a lone #REF! because its text did not parse
  // (or a formula that is #REF! itself): its result as read is the best
  // there is, and a recalculation would only turn it into #REF!.
  static bool Unreadable(const TParsedTokenList* tokens) {
    if (tokens == nullptr || tokens->Count() != 1) return false;
    const auto* error = dynamic_cast<const TErrDataToken*>(tokens->GetToken(0));
    return error != nullptr && error->GetData() == TZozFormulaErrorValue::ErrRef;
  }

  DAziZada& FXls;
  TRecalcPlan* FPlan;
  bool FKeepable;
  const bool FSumCalculable;
  const bool FNoLinkedBooks;
  const bool FTracing;
  struct TAddinAnswer {
    bool IsAddin;
    UString Why;
  };
  std::unordered_map<int64_t, TAddinAnswer> FAddins;
  std::unordered_map<int32_t, UString> FExternalEntries;
  std::unordered_map<int32_t, UString> FNames;
  bool FHeld = false;
  std::vector<TRecalcPlan::THeldRecord> FMarked;
  // The sheet's held arrays, and its cells of array formulas other than the
  // anchors, so far.
  std::vector<TXlsCellRange> FHeldArrays;
  std::vector<TFormulaRecord*> FArrayCells;
  // For the trace: each reason of the sheet with its first cell and count.
  std::vector<THeldEntry> FKept;
};

namespace {
// How many records ahead of the one it checks the walk asks for a record.
constexpr size_t kRecordsAhead = 8;
}  // namespace

bool DAziZada::HoldFormulasTheEngineCannotCalculate(TRecalcPlan* plan) {
  if (plan != nullptr && plan->HeldKnown()) {
    for (const TRecalcPlan::THeldRecord& h : plan->HeldRecords())
      h.Record->SetIsRecalculated(FWorkbook->Sheets().Item(h.Sheet).Cells->FormulaCache().Get_CalcVer().Idx);
    return plan->Held();
  }
  THeldCheck check(*this, plan);
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
    TSheet& sheet = FWorkbook->Sheets().Item(i);
    if (!sheet.Cells) continue;
    // The list's vector, so that the records ahead can be asked for.
    const std::vector<TFormulaRecord*>& records = sheet.Cells->FormulaCache().Records();
    for (size_t k = 0; k < records.size(); ++k) {
      if (k + kRecordsAhead < records.size()) __builtin_prefetch(records[k + kRecordsAhead]);
      check.Check(i, *records[k]);
    }
    check.EndSheet(i);
  }
  check.EndChecks();
  return check.Held();
}

void DAziZada::RecalcWorkbook(const TRecalcPlan* plan) {
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
    TSheet& sheet = FWorkbook->Sheets().Item(i);
    if (plan != nullptr && plan->SheetDone(size_t(i))) continue;
    if (sheet.Cells) sheet.Cells->FormulaCache().Recalc(sheet.Cells.get(), this, i + 1);
  }
}

namespace {

std::vector<TRecalcSheet> RecalcSheetsOf(TWorkbook& workbook) {
  std::vector<TRecalcSheet> sheets;
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    TSheet& sheet = workbook.Sheets().Item(i);
    sheets.push_back(sheet.Cells ? TRecalcSheet{&sheet.Cells->FormulaCache(), sheet.Cells.get()} : TRecalcSheet{});
  }
  return sheets;
}

// The threads the formulas whose references name all they read are
// calculated on, before the sheets' passes calculate the rest; 1 for none.
// Circular iteration recalculates formulas again and again, and rounding as
// displayed asks the cell formats while a result is stored: both stay on
// the serial path, as does a verifying recalculation, which traces its reads.
int32_t PlainFormulaThreads(DAziZada& xls) {
  const int32_t threads = TThreadedRecalc::EffectiveThreads();
  if (threads <= 1 || xls.Get_DoingRecalcVerify() || xls.Get_OptionsRecalcCircularReferences() ||
      xls.Get_OptionsPrecisionAsDisplayed())
    return 1;
  return threads;
}

}  // namespace

void DAziZada::Recalc(bool forced) {
  if (FLightCloneSource) return FLightCloneSource->Recalc(forced);
  std::lock_guard<std::recursive_mutex> lock(FWorkbookAccess);
  CheckConnected();
  if (FWorkspace) return FWorkspace->Recalc(forced);
  struct TRecalculating {
    bool& Flag;
    bool Saved;
    ~TRecalculating() { Flag = Saved; }
  } recalculating{FRecalculating, FRecalculating};
  FRecalculating = true;
  if (!forced && !PendingRecalc()) return;
  CleanFlags();
  // What the last recalculation worked out holds while the sheets' formula
  // lists and the settings it read are as they were.
  if (!FRecalcPlan) FRecalcPlan = std::make_shared<TRecalcPlan>();
  const std::vector<TRecalcSheet> sheets = RecalcSheetsOf(*FWorkbook);
  FRecalcPlan->Check(sheets, (uint64_t(TThreadedRecalc::Grain()) << 1) | (TAttrSumToken::Calculable() ? 1 : 0));
  const int32_t threads = PlainFormulaThreads(*this);
  bool held = false;
  // One budget of work for the whole recalculation, its threads included.
  TRecalcWork::TScope work;
  if (threads > 1 && !FRecalcPlan->HeldKnown()) {
    // The threads read every formula's tokens for their graph: the held
    // formulas are found on the way, instead of by a walk of their own.
    THeldCheck check(*this, FRecalcPlan.get());
    TThreadedRecalc::Run(this, sheets, threads, TThreadedRecalc::Grain(), FRecalcPlan.get(), &check);
    held = check.Held();
  } else {
    held = HoldFormulasTheEngineCannotCalculate(FRecalcPlan.get());
    if (threads > 1) TThreadedRecalc::Run(this, sheets, threads, TThreadedRecalc::Grain(), FRecalcPlan.get());
  }
  RecalcWorkbook(FRecalcPlan.get());
  FNeedsRecalc = held;
}

std::unique_ptr<TUnsupportedFormulaList> DAziZada::RecalcAndVerify() {
  if (FLightCloneSource) return FLightCloneSource->RecalcAndVerify();
  CheckConnected();
  if (FWorkspace) return FWorkspace->RecalcAndVerify();
  auto list = std::make_unique<TUnsupportedFormulaList>();
  TDropoutStack<TCellAddressWithFileName> trace(FCellStackTraceMaxSize);
  struct TInstalled {
    DAziZada& Xls;
    bool Recalculating;
    ~TInstalled() {
      Xls.FUnsupportedFormulaList = nullptr;
      Xls.FCalcLoop = nullptr;
      Xls.FRecalculating = Recalculating;
    }
  } installed{*this, FRecalculating};
  FRecalculating = true;
  FUnsupportedFormulaList = list.get();
  FCalcLoop = &trace;
  CleanFlags();
  TRecalcWork::TScope work;
  RecalcWorkbook();
  return list;
}

void DAziZada::AddUnsupported(TUnsupportedFormulaErrorType kind, const std::u16string& text) {
  if (!FUnsupportedFormulaList) return;
  std::vector<TCellAddressWithFileName> trace;
  if (kind == TUnsupportedFormulaErrorType::CircularReference && FCalcLoop) trace = FCalcLoop->ToArray();
  FUnsupportedFormulaList->Add(std::make_unique<TUnsupportedFormula>(kind, FUnsupportedFormulaList->CellAddress, text,
                                                                     FActiveFileName, std::move(trace)));
}

void DAziZada::SetUnsupportedFormulaCellAddress(const TCellAddress& address) {
  if (FUnsupportedFormulaList) FUnsupportedFormulaList->CellAddress = address;
}

void DAziZada::StartBatchRecalcCells() {
  CleanFlags();
  HoldFormulasTheEngineCannotCalculate();
  FBatchRecalcCells = true;
}

TCellValue DAziZada::RecalcCell(int32_t sheet, int32_t row, int32_t col, bool forced) {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  TCellList& cells = *SheetObject(sheet).Cells;
  TFormulaRecord* formula = row - 1 < cells.Count() ? cells.FormulaAt(row - 1, col - 1) : nullptr;
  if (forced || PendingRecalc()) {
    if (!FBatchRecalcCells) {
      CleanFlags();
      HoldFormulasTheEngineCannotCalculate();
    }
    TCalcState calcState;
    TRecalcWork::TScope work;
    GetCellValueAndRecalc(sheet, row, col, -1, calcState, TCalcStack::Create());
  }
  if (!formula) return TCellValue();
  return TCellValue(formula->FormulaValue());
}

}  // namespace dedodiv
