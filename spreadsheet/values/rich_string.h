#pragma once
// Text with formatting runs; the runs are not needed by anything built yet,
// so only the plain text is held.

#include <string>
#include <utility>

namespace dedodiv {

using UString = std::u16string;

class TRichString {
 public:
  TRichString() = default;
  explicit TRichString(UString value) : FValue(std::move(value)) {}

  const UString& Get_Value() const { return FValue; }
  // The text without its formatting runs.
  const UString& ToString() const { return FValue; }

 private:
  UString FValue;
};

}  // namespace dedodiv
