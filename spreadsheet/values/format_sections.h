#pragma once
// A number-format code split into its sections (positive; negative; zero;
// text) once, with the conditions the first three may carry, and the choice
// of the section a number is shown with. A section holding "@" moves to the
// text position and clears the sections from its own position on, so numbers
// are then shown as General. Nothing here raises for a malformed code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

struct TFormatSection {
  UString Value;
  // 0 without a condition, else the position in the code after its "[".
  int32_t StartCondition = 0;
};

// A condition that did not select its section; an empty optional stands for
// a section without condition.
struct TResultCondition {
  bool SuppressNeg = false;
  bool SuppressNegComp = false;
  bool Complement = false;
};
using TNullableResultCondition = std::optional<TResultCondition>;

// Reads its condition numbers in `baseCulture`, which it refers to and which
// must outlive it (each rendering builds one for the length of the call).
class TFormatSections : public TDedoDivObject {
 public:
  TFormatSections(const TFormatSettingsRecord& baseCulture, const UString& format);

  // The section text for a number (a date-time as its serial). SectionMatches
  // false: no section applies. IsGeneral: the chosen position holds no
  // section and the number is shown as General.
  UString GetSection(double value, bool& sectionMatches, bool& suppressNegativeSign, bool& isGeneral) const;
  // The text section is present and is anything other than exactly "@".
  bool ConvertRichToString() const;

  const UString& Format() const { return FFormat; }
  int32_t SectionCount() const { return FSectionCount; }
  const TFormatSection& Section(int32_t i) const { return FSections.at(static_cast<size_t>(i)); }
  bool SectionExists(int32_t i) const { return FSectionExists.at(static_cast<size_t>(i)); }

  // Reads the condition starting at `pos` (after "[") for `value`; false when
  // the bracket holds no condition.
  static bool EvalCondition(const TFormatSettingsRecord& culture, const UString& format, int32_t pos, double value,
                            bool& targetsThis, bool& suppressNegativeSign, bool& suppressNegativeSignComp);

  const char* ClassName() const noexcept override { return "TFormatSections"; }

 private:
  void ParseSections();
  void MakeAtSectionLast();
  int32_t GetTargetedSection(double value, bool& suppressNegativeSign, bool& sectionMatches) const;

  UString FFormat;
  std::array<TFormatSection, 4> FSections;
  int32_t FSectionCount = 0;
  std::array<bool, 4> FSectionExists{};
  const TFormatSettingsRecord* FBaseCulture;
};

}  // namespace dedodiv
