#pragma once
// How a chart formula follows a change of the cells: the change runs on the
// tokens with a copy kept aside; when the tokens cannot follow, the copy
// comes back and the failure goes to the trace, so one bad formula never
// stops the others of a chart from moving.

#include <memory>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

// False when the change failed and the tokens were put back; an empty list
// is left alone.
template <class F>
bool ShiftChartTokens(std::unique_ptr<TParsedTokenList>& tokens, F change) {
  if (tokens->Count() == 0) return true;
  std::unique_ptr<TParsedTokenList> kept = tokens->Clone(false, nullptr);
  UString message;
  try {
    change();
    return true;
  } catch (const ETokenException& e) {
    message = XlsMessages::GetString(TXlsErr::ErrBadChartFormula, {e.Token()});
  } catch (const EDedoDivException& e) {
    message = XlsMessages::GetString(TXlsErr::ErrBadChartFormula, {0}) + u": " + e.Message();
  }
  tokens = std::move(kept);
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::Undefined, message));
  return false;
}

}  // namespace dedodiv
