#pragma once
// Helpers of the container tests: an object that logs when it is freed, and
// a check of an exception's class and message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv::testing_support {

class Tracked : public TDedoDivObject {
 public:
  Tracked(std::vector<int>* freed, int id) : FFreed(freed), Id(id) {}
  ~Tracked() override { FFreed->push_back(Id); }
  std::vector<int>* FFreed;
  int Id;
};

// f must raise exactly E (not a class derived from it) with the message.
template <class E>
void ExpectRaises(const std::function<void()>& f, const std::u16string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_STREQ(e.ClassName(), E(u"").ClassName());
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace dedodiv::testing_support
