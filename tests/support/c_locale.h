#pragma once
// Sets the process C locale for one test and restores it afterwards: the
// workbench's windows set it from the environment, so library and client
// code must give the same text under any of them. A locale the machine lacks
// fails the test (scripts/install-deps.sh generates the ones used here).

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace testing_support {

class ScopedCLocale {
 public:
  explicit ScopedCLocale(const char* name) {
    if (const char* old = std::setlocale(LC_ALL, nullptr)) FOld = old;
    FActive = std::setlocale(LC_ALL, name) != nullptr;
    if (!FActive) ADD_FAILURE() << "locale " << name << " is missing: run scripts/install-deps.sh";
  }
  ~ScopedCLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;
  bool Active() const { return FActive; }

 private:
  std::string FOld = "C";
  bool FActive = false;
};

}  // namespace testing_support
