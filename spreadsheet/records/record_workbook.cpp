// Where the records find the answers of the workbook that holds them.

#include "spreadsheet/records/record_workbook.h"

#include <atomic>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {
std::atomic<IRecordWorkbook*>& InstalledRecordWorkbook() {
  static std::atomic<IRecordWorkbook*> answers{nullptr};
  return answers;
}
}  // namespace

void SetRecordWorkbook(IRecordWorkbook* answers) { InstalledRecordWorkbook().store(answers); }

IRecordWorkbook& RecordWorkbook() {
  IRecordWorkbook* answers = InstalledRecordWorkbook().load(std::memory_order_relaxed);
  if (answers == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *answers;
}

}  // namespace dedodiv
