#pragma once
// Trace entries caught in tests: tracing is switched on and every entry goes
// to the handler given while the capture lives (or until Stop), then the
// handler is taken away and tracing is switched back to what it was, also
// when the step under test throws.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/trace.h"

namespace testing_support {

class TTraceCapture {
 public:
  explicit TTraceCapture(std::function<void(dedodiv::TDedoDivErrorInfo&)> onEntry)
      : FWasEnabled(dedodiv::TDedoDivTrace::Get_Enabled()) {
    dedodiv::TDedoDivTrace::Set_Enabled(true);
    dedodiv::TDedoDivTrace::Set_OnError(std::move(onEntry));
  }
  ~TTraceCapture() { Stop(); }
  TTraceCapture(const TTraceCapture&) = delete;
  TTraceCapture& operator=(const TTraceCapture&) = delete;

  // Ends the capture before the object goes; a second call does nothing.
  void Stop() {
    if (!FActive) return;
    FActive = false;
    dedodiv::TDedoDivTrace::Set_OnError(nullptr);
    dedodiv::TDedoDivTrace::Set_Enabled(FWasEnabled);
  }

 private:
  bool FWasEnabled;
  bool FActive = true;
};

// The messages of the trace entries `run` makes, tracing switched on for it
// alone.
inline std::vector<std::u16string> TracedMessages(const std::function<void()>& run) {
  std::vector<std::u16string> traced;
  TTraceCapture capture([&](dedodiv::TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  run();
  return traced;
}

}  // namespace testing_support
