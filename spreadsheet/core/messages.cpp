#include "spreadsheet/core/messages.h"

#include <array>
#include <mutex>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/message_tables.h"

namespace dedodiv {

namespace mt = message_tables;

namespace {

std::mutex& ResourceLock() {
  static std::mutex lock;
  return lock;
}

template <size_t N, typename Code>
TResStringRec ResourceOf(const mt::TMessageEntry (&table)[N], Code code) {
  const auto index = static_cast<int64_t>(code);
  if (index < 0 || index >= static_cast<int64_t>(N)) return TResStringRec{nullptr};
  return TResStringRec{table[index].Text};
}

UString BuildMessage(const TResStringRec& res, const FmtArgs& args) {
  UString text = LoadResStringTS(res);
  if (args.empty()) return text;
  return StringFormat(text, args);
}

// The formula texts, built once from the resources and only read afterwards.
struct FormulaTexts {
  std::array<UString, 39> FmlaToken;
  std::array<char16_t, 39> FmlaTokenChar{};
  std::array<UString, 51> FmlaErr;

  FormulaTexts() {
    for (size_t i = 0; i < FmlaToken.size(); ++i) {
      UString text = LoadResStringTS(TResStringRec{mt::FormulaTokenTexts[i].Text});
      if (text.empty()) text = u" ";
      FmlaTokenChar[i] = text[0];
      FmlaToken[i] = std::move(text);
    }
    for (size_t i = 0; i < FmlaErr.size(); ++i)
      FmlaErr[i] = LoadResStringTS(TResStringRec{mt::FormulaErrorTexts[i].Text});
  }
};

const FormulaTexts& Formula() {
  static const FormulaTexts texts;
  return texts;
}

size_t TokenIndex(TFormulaToken token) {
  const auto index = static_cast<size_t>(token);
  if (index >= 39) throw ERangeError(u"Range check error");
  return index;
}

// The order in which error texts are matched.
constexpr int32_t ErrorSearchOrder[] = {7, 42, 29, 0, 36, 23, 15, 43, 48, 49, 50};
constexpr int32_t ErrNA = 42;

}  // namespace

UString LoadResStringTS(const TResStringRec& res) {
  std::lock_guard<std::mutex> guard(ResourceLock());
  return res.Text ? UString(res.Text) : UString();
}

UString TZozMessages::GetString(TZozErr code, const FmtArgs& args) {
  return BuildMessage(ResourceOf(mt::ZozErrTexts, code), args);
}

UString TZozMessages::GetString(TZozMessage code) {
  return LoadResStringTS(ResourceOf(mt::ZozMessageTexts, code));
}

UString TZozMessages::GetString(TCondFmtError code) {
  return LoadResStringTS(ResourceOf(mt::CondFmtErrorTexts, code));
}

void TZozMessages::ThrowException(TZozErr code, const FmtArgs& args) {
  throw EDedoDivCoreException(GetString(code, args), code);
}

void TZozMessages::ThrowException(TCondFmtError code) {
  throw EDedoDivException(GetString(code));
}

UString XlsMessages::GetString(TXlsErr code, const FmtArgs& args) {
  return BuildMessage(ResourceOf(mt::XlsErrTexts, code), args);
}

void XlsMessages::ThrowException(TXlsErr code, const FmtArgs& args) {
  throw EDedoDivZizAduzuviException(GetString(code, args), code);
}

bool IsValidFormulaErrorCode(int32_t code) {
  for (int32_t c : ErrorSearchOrder)
    if (c == code) return true;
  return false;
}

const UString& TFormulaMessages::TokenString(TFormulaToken token) {
  return Formula().FmlaToken[TokenIndex(token)];
}

char16_t TFormulaMessages::TokenChar(TFormulaToken token) {
  return Formula().FmlaTokenChar[TokenIndex(token)];
}

UString TFormulaMessages::ErrString(int32_t errorCode) {
  const auto& errs = Formula().FmlaErr;
  if (errorCode < 0 || errorCode >= static_cast<int32_t>(errs.size())) return errs[ErrNA];
  return errs[errorCode];
}

bool TFormulaMessages::StringToErrCode(const UString& text, int32_t& errorCode) {
  errorCode = NoFormulaError;
  for (int32_t c : ErrorSearchOrder) {
    if (Formula().FmlaErr[c] == text) {
      errorCode = c;
      return true;
    }
  }
  return false;
}

int32_t TFormulaMessages::StringToErrCode(const UString& text, bool raiseOnError) {
  int32_t code;
  if (StringToErrCode(text, code)) return code;
  if (raiseOnError) TZozMessages::ThrowException(TZozErr::ErrInvalidErrorCode, {text});
  return ErrNA;
}

bool TFormulaMessages::StringToErrCode(const UString& text, TZozFormulaErrorValue& error) {
  int32_t code;
  const bool found = StringToErrCode(text, code);
  error = static_cast<TZozFormulaErrorValue>(static_cast<uint8_t>(code));
  return found;
}

UString TFormulaMessages::FloatToString(double value) {
  return Convert::ToString(value, CultureInfo::InvariantCulture);
}

}  // namespace dedodiv
