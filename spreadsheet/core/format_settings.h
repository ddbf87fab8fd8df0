#pragma once
// The library's handle on locale data: separators, date and time patterns,
// currency layout and month and day names, with the locale's name and
// identifier for culture-aware comparison.
//
// Invariant() is fixed and used wherever text must not depend on the
// machine (file formats, stored formulas); Current() is the settings of the
// calling thread's override when one is set, else the machine's locale (read
// once). Nothing in the library installs an override; tests pin a locale
// with it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/locale.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;
using TFormatSettingsRecord = platform::FormatSettingsRecord;

class TDedoDivFormatSettings : public TDedoDivObject {
 public:
  // Copies settings and looks up the identifier of localeName (a BCP 47
  // tag such as "en-US"; empty for the invariant locale).
  TDedoDivFormatSettings(UString localeName, const TFormatSettingsRecord& settings);

  // The settings of a locale as the platform's locale data gives them.
  static std::shared_ptr<const TDedoDivFormatSettings> CreateForLocale(const UString& localeName);

  const UString& Get_LocaleName() const { return FLocaleName; }
  uint32_t Get_LocaleID() const { return FLocaleID; }
  uint32_t LocaleID() const { return FLocaleID; }
  const TFormatSettingsRecord& Get_Format() const { return Fmt0; }
  // The locale name as ASCII for the platform's Unicode services.
  std::string LocaleTag() const;

  const char* ClassName() const noexcept override { return "TDedoDivFormatSettings"; }

  // Owned by the class; callers never free them.
  static const TDedoDivFormatSettings& Invariant();
  static const TDedoDivFormatSettings& Current();

  static TFormatSettingsRecord CreateInvariantFormat();

  // Installs (or, with null, removes) the calling thread's override.
  static void SetThreadFormat(std::shared_ptr<const TDedoDivFormatSettings> settings);
  // The calling thread's override; null when there is none.
  static std::shared_ptr<const TDedoDivFormatSettings> ThreadFormat();

 private:
  UString FLocaleName;
  uint32_t FLocaleID = 0;
  TFormatSettingsRecord Fmt0;
};

// The user's default locale name, empty when the platform has no data for it.
UString MachineLocaleName();

// Equality and hash of format settings; era information does not count.
class TFFSComparer : public TRefCountObject {
 public:
  bool Equals(const TDedoDivFormatSettings* a, const TDedoDivFormatSettings* b) const;
  int32_t GetHashCode(const TDedoDivFormatSettings* s) const;
  static bool SameArray(std::span<const UString> a, std::span<const UString> b);
  const char* ClassName() const noexcept override { return "TFFSComparer"; }
};

}  // namespace dedodiv
