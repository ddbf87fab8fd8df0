#pragma once
// What a legacy VML shape said that no property of the shape model holds:
// attributes of the shape and of its fill, stroke, lock and text box that
// only the legacy drawing reads (a button's look, whether a click on the
// fill selects the shape, the locks of rotation and text, ...), and the
// client data's text alignments where the file stated them although they
// are the defaults, a shadow that is off, the items of the shape's style
// beyond its position, the client data's anchor as written, and the words
// of some of its entries. They go back with the shape's legacy drawing as
// read. A control's drawing shape's own words beside them go back with that
// shape.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/drawing/client_anchor.h"

namespace dedodiv {

// The element of the shape an attribute was read on.
// Style holds the items of the shape's style ("name: value", the name as
// Name) but for its position and visibility; Shadow the attributes of a
// shadow element that casts none.
enum class TLegacyVmlElement : uint8_t { Shape, Fill, Stroke, Lock, TextBox, Style, Shadow };

// One attribute kept, as a list of them gives it: its texts point into the
// list and hold while the list is unchanged.
struct TLegacyVmlAttribute {
  TLegacyVmlElement Element = TLegacyVmlElement::Shape;
  // In the office namespace ("o:"), else in none.
  bool Office = false;
  std::u16string_view Name;
  std::u16string_view Value;
};

// The attributes kept for one shape, in the order read, held as one text
// (a sheet of many notes keeps a few of them for each): each as a unit
// naming its element and namespace, the lengths of its name and value in
// two units each, then the name and the value.
class TLegacyVmlAttributes {
 public:
  class TIterator {
   public:
    explicit TIterator(const char16_t* at) : FAt(at) {}
    TLegacyVmlAttribute operator*() const;
    TIterator& operator++();
    friend bool operator==(const TIterator&, const TIterator&) = default;

   private:
    const char16_t* FAt;
  };

  void push_back(const TLegacyVmlAttribute& a);
  bool empty() const { return FText.empty(); }
  TIterator begin() const { return TIterator(FText.data()); }
  TIterator end() const { return TIterator(FText.data() + FText.size()); }
  // Gives back the room reserved past the attributes held.
  void ShrinkToFit() { FText.shrink_to_fit(); }
  friend bool operator==(const TLegacyVmlAttributes&, const TLegacyVmlAttributes&) = default;

 private:
  std::u16string FText;
};

inline void TLegacyVmlAttributes::push_back(const TLegacyVmlAttribute& a) {
  const auto length = [this](size_t n) {
    FText += char16_t(n & 0xFFFF);
    FText += char16_t((n >> 16) & 0xFFFF);
  };
  FText += char16_t(uint16_t(a.Element) << 1 | (a.Office ? 1 : 0));
  length(a.Name.size());
  length(a.Value.size());
  FText += a.Name;
  FText += a.Value;
}

inline TLegacyVmlAttribute TLegacyVmlAttributes::TIterator::operator*() const {
  const size_t name = size_t(FAt[1]) | size_t(FAt[2]) << 16;
  const size_t value = size_t(FAt[3]) | size_t(FAt[4]) << 16;
  return {TLegacyVmlElement(FAt[0] >> 1), (FAt[0] & 1) != 0, std::u16string_view(FAt + 5, name),
          std::u16string_view(FAt + 5 + name, value)};
}

inline TLegacyVmlAttributes::TIterator& TLegacyVmlAttributes::TIterator::operator++() {
  const size_t name = size_t(FAt[1]) | size_t(FAt[2]) << 16;
  const size_t value = size_t(FAt[3]) | size_t(FAt[4]) << 16;
  FAt += 5 + name + value;
  return *this;
}

// A client data's anchor text as the file wrote it (empty when its style
// alone placed the shape): cells and offsets in pixels as measured. The
// anchor the reader made of it (cells from 0) and the pixels of the columns
// and rows its corners lie in say when it still holds: while the shape's
// anchor is that one over the same sizes, the text goes back as read.
struct TLegacyVmlAnchor {
  std::u16string Text;
  TClientAnchor Made;
  double Col1 = 0, Col2 = 0, Row1 = 0, Row2 = 0;
  friend bool operator==(const TLegacyVmlAnchor&, const TLegacyVmlAnchor&) = default;
};

// How a control's drawing shape named its edit mode when that shape's
// anchor covered nothing and the legacy shape placed the control: the mode,
// and the control's anchor then (cells from 0). While the control keeps
// that anchor, its drawing shape names the mode again.
struct TLegacyDrawingEditAs {
  TZozAnchorType Type = TZozAnchorType::MoveAndResize;
  TClientAnchor Made;
  friend bool operator==(const TLegacyDrawingEditAs&, const TLegacyDrawingEditAs&) = default;
};

// A name or description a control's drawing shape gave where the control's
// entry in the sheet's list gives another (Entry, which the control takes):
// the drawing shape says its own again while the control keeps the entry's.
struct TLegacyDrawingWords {
  std::u16string Drawing;
  std::u16string Entry;
  friend bool operator==(const TLegacyDrawingWords&, const TLegacyDrawingWords&) = default;
};

// What only a control's shapes say, apart from the rest: a sheet of many
// notes keeps none of it.
struct TLegacyVmlControlKept {
  // The text a scroll bar's Horiz entry held ("t", "True"; empty for the
  // bare entry): written back while the bar stays horizontal.
  std::u16string HorizText;
  // What the control's drawing shape said beside this shape and the
  // control's entry.
  std::optional<TLegacyDrawingEditAs> DrawingEditAs;
  std::optional<TLegacyDrawingWords> DrawingName;
  std::optional<TLegacyDrawingWords> DrawingDescr;

  bool Empty() const { return HorizText.empty() && !DrawingEditAs && !DrawingName && !DrawingDescr; }
  friend bool operator==(const TLegacyVmlControlKept&, const TLegacyVmlControlKept&) = default;
};

struct TLegacyVmlKept {
  TLegacyVmlKept() = default;
  TLegacyVmlKept(const TLegacyVmlKept& other) { *this = other; }
  TLegacyVmlKept(TLegacyVmlKept&&) noexcept = default;
  TLegacyVmlKept& operator=(const TLegacyVmlKept& other) {
    if (this == &other) return *this;
    Attributes = other.Attributes;
    Anchor = other.Anchor;
    StatesHAlign = other.StatesHAlign;
    StatesVAlign = other.StatesVAlign;
    StatesSelType = other.StatesSelType;
    FControl = other.FControl ? std::make_unique<TLegacyVmlControlKept>(*other.FControl) : nullptr;
    EntryStatesPrint = other.EntryStatesPrint;
    NoStroke = other.NoStroke;
    return *this;
  }
  TLegacyVmlKept& operator=(TLegacyVmlKept&&) noexcept = default;

  TLegacyVmlAttributes Attributes;
  std::optional<TLegacyVmlAnchor> Anchor;
  // The client data stated TextHAlign or TextVAlign.
  bool StatesHAlign = false;
  bool StatesVAlign = false;
  // The client data stated a list's selection kind although it is the
  // default single selection.
  bool StatesSelType = false;
  // The control's entry stated that it prints, the default.
  bool EntryStatesPrint = false;
  // A note whose shape, and the shape type it names, had no stroke
  // element: its outline joins as the reader's default has it.
  bool NoStroke = false;

  // What a control's shapes said; empty for a shape that is no control.
  const TLegacyVmlControlKept& Control() const {
    static const TLegacyVmlControlKept none;
    return FControl ? *FControl : none;
  }
  TLegacyVmlControlKept& EnsureControl() {
    if (!FControl) FControl = std::make_unique<TLegacyVmlControlKept>();
    return *FControl;
  }

  bool Empty() const {
    return Attributes.empty() && !Anchor && !StatesHAlign && !StatesVAlign && !StatesSelType && Control().Empty() &&
           !EntryStatesPrint && !NoStroke;
  }
  // The value kept for the attribute (it holds while the attributes are
  // unchanged), or none.
  std::optional<std::u16string_view> Find(TLegacyVmlElement element, bool office, std::u16string_view name) const {
    for (const TLegacyVmlAttribute a : Attributes)
      if (a.Element == element && a.Office == office && a.Name == name) return a.Value;
    return std::nullopt;
  }
  bool Has(TLegacyVmlElement element) const {
    for (const TLegacyVmlAttribute a : Attributes)
      if (a.Element == element) return true;
    return false;
  }
  friend bool operator==(const TLegacyVmlKept& a, const TLegacyVmlKept& b) {
    return a.Attributes == b.Attributes && a.Anchor == b.Anchor && a.StatesHAlign == b.StatesHAlign &&
           a.StatesVAlign == b.StatesVAlign && a.StatesSelType == b.StatesSelType && a.Control() == b.Control() &&
           a.EntryStatesPrint == b.EntryStatesPrint && a.NoStroke == b.NoStroke;
  }

 private:
  std::unique_ptr<TLegacyVmlControlKept> FControl;
};

}  // namespace dedodiv
