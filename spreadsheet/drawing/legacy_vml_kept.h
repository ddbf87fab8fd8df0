#pragma once
// What a legacy VML shape said that no property of the shape model holds:
// attributes of the shape and of its fill, stroke, lock and text box that
// only the legacy drawing reads (a button's look, whether a click on the
// fill selects the shape, the locks of rotation and text, ...), and the
// client data's text alignments where the file stated them although they
// are the defaults. They go back with the shape's legacy drawing as read.

#include <string>
#include <string_view>
#include <vector>

namespace dedodiv {

// The element of the shape an attribute was read on.
enum class TLegacyVmlElement : uint8_t { Shape, Fill, Stroke, Lock, TextBox };

struct TLegacyVmlAttribute {
  TLegacyVmlElement Element = TLegacyVmlElement::Shape;
  // In the office namespace ("o:"), else in none.
  bool Office = false;
  std::u16string Name;
  std::u16string Value;
  friend bool operator==(const TLegacyVmlAttribute&, const TLegacyVmlAttribute&) = default;
};

struct TLegacyVmlKept {
  std::vector<TLegacyVmlAttribute> Attributes;
  // The client data stated TextHAlign or TextVAlign.
  bool StatesHAlign = false;
  bool StatesVAlign = false;
  // A note whose shape, and the shape type it names, had no stroke
  // element: its outline joins as the reader's default has it.
  bool NoStroke = false;

  bool Empty() const { return Attributes.empty() && !StatesHAlign && !StatesVAlign && !NoStroke; }
  // The value kept for the attribute, or null.
  const std::u16string* Find(TLegacyVmlElement element, bool office, std::u16string_view name) const {
    for (const TLegacyVmlAttribute& a : Attributes)
      if (a.Element == element && a.Office == office && a.Name == name) return &a.Value;
    return nullptr;
  }
  bool Has(TLegacyVmlElement element) const {
    for (const TLegacyVmlAttribute& a : Attributes)
      if (a.Element == element) return true;
    return false;
  }
  friend bool operator==(const TLegacyVmlKept&, const TLegacyVmlKept&) = default;
};

}  // namespace dedodiv
