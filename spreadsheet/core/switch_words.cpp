// The word tables of the package layer's switches.

#include "spreadsheet/core/switch_words.h"

namespace dedodiv::ZizAduzuviSwitch {

int32_t HashReadAlternateContent(std::u16string_view recordName) noexcept {
  static constexpr TWordSwitch<2> Words(std::array<TSwitchWord, 2>{{
      {u"http://schemas.openxmlformats.org/markup-compatibility/2006:Choice", AltChoice},
      {u"http://schemas.openxmlformats.org/markup-compatibility/2006:Fallback", AltFallback},
  }});
  return Words.Find(recordName);
}

}  // namespace dedodiv::ZizAduzuviSwitch
