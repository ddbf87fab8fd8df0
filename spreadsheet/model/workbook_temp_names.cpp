// Temporary names: the oldest binary formats define a name of their own for
// a part of a formula while a workbook is read; once the names are all read,
// the definitions that use one take its definition in its place and the
// temporary names go.

#include <memory>
#include <vector>

#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

namespace {

// The 0-based position of the temporary name a token stands for, or -1.
int32_t TempNameOf(const TBaseParsedToken* token, const TNameRecordList& names) {
  const auto* ref = dynamic_cast<const TNameToken*>(token);
  if (!ref || dynamic_cast<const TNameXToken*>(token)) return -1;
  if (ref->NameIndex < 1 || ref->NameIndex > names.Count()) return -1;
  const TNameRecord& target = names.Item(ref->NameIndex - 1);
  return TWorkbookGlobals::IsInvalidName(target.Name) ? ref->NameIndex - 1 : -1;
}

}  // namespace

void TWorkbookGlobals::ReplaceInvalidNames(TNameRecord& name) const {
  const TParsedTokenList* tokens = name.FormulaData();
  if (!tokens) return;
  std::vector<TBaseParsedToken*> replaced;
  bool started = false;
  try {
    for (int32_t i = 0; i < tokens->Count(); ++i) {
      TBaseParsedToken* token = tokens->GetToken(i);
      const int32_t temp = TempNameOf(token, *Names);
      if (temp < 0) {
        if (started) replaced.push_back(token->Clone());
        continue;
      }
      if (!started) {
        for (int32_t j = 0; j < i; ++j) replaced.push_back(tokens->GetToken(j)->Clone());
        started = true;
      }
      if (const TParsedTokenList* inlined = Names->Item(temp).FormulaData())
        for (int32_t j = 0; j < inlined->Count(); ++j) replaced.push_back(inlined->GetToken(j)->Clone());
    }
  } catch (...) {
    // The list frees what it adopts, static tokens included.
    TParsedTokenList discard(std::move(replaced));
    throw;
  }
  if (started) name.SetFormulaData(std::make_unique<TParsedTokenList>(std::move(replaced)));
}

void TWorkbookGlobals::RemoveTempNames() {
  for (int32_t i = Names->Count() - 1; i >= 0; --i)
    if (Names->Item(i).HasFormulaData()) ReplaceInvalidNames(Names->Item(i));
  for (int32_t i = Names->Count() - 1; i >= 0; --i)
    if (IsInvalidName(Names->Item(i).Name)) Names->DeleteName(i);
}

}  // namespace dedodiv
