#pragma once
// Switches the process to a limit set for the life of a test and restores the
// previous one afterwards, also when the test fails.

#include "spreadsheet/core/zoz_consts.h"

namespace testsupport {

class ExcelVersionGuard {
 public:
  explicit ExcelVersionGuard(dedodiv::TExcelVersion v) : saved_(dedodiv::TZozConsts::Get_ExcelVersion()) {
    dedodiv::TZozConsts::Set_ExcelVersion(v);
  }
  ~ExcelVersionGuard() { dedodiv::TZozConsts::Set_ExcelVersion(saved_); }
  ExcelVersionGuard(const ExcelVersionGuard&) = delete;
  ExcelVersionGuard& operator=(const ExcelVersionGuard&) = delete;

 private:
  dedodiv::TExcelVersion saved_;
};

}  // namespace testsupport
