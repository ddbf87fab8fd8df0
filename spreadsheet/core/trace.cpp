#include "spreadsheet/core/trace.h"

#include <atomic>

namespace dedodiv {

namespace {

std::atomic<bool>& EnabledFlag() {
  static std::atomic<bool> enabled{true};
  return enabled;
}

std::atomic<std::shared_ptr<const TDedoDivErrorEventHandler>>& HandlerSlot() {
  static std::atomic<std::shared_ptr<const TDedoDivErrorEventHandler>> slot;
  return slot;
}

}  // namespace

bool TDedoDivTrace::Get_Enabled() { return EnabledFlag().load(); }

void TDedoDivTrace::Set_Enabled(bool enabled) { EnabledFlag().store(enabled); }

void TDedoDivTrace::Set_OnError(TDedoDivErrorEventHandler handler) {
  if (handler) {
    HandlerSlot().store(std::make_shared<const TDedoDivErrorEventHandler>(std::move(handler)));
  } else {
    HandlerSlot().store(nullptr);
  }
}

bool TDedoDivTrace::Get_HasListeners() { return Get_Enabled() && HandlerSlot().load() != nullptr; }

void TDedoDivTrace::Write(std::unique_ptr<TDedoDivErrorInfo> info) {
  if (!info || !Get_Enabled()) return;
  const std::shared_ptr<const TDedoDivErrorEventHandler> handler = HandlerSlot().load();
  if (handler) (*handler)(*info);
}

}  // namespace dedodiv
