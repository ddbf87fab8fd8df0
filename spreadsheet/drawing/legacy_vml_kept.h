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

struct TLegacyVmlAttribute {
  TLegacyVmlElement Element = TLegacyVmlElement::Shape;
  // In the office namespace ("o:"), else in none.
  bool Office = false;
  std::u16string Name;
  std::u16string Value;
  friend bool operator==(const TLegacyVmlAttribute&, const TLegacyVmlAttribute&) = default;
};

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

struct TLegacyVmlKept {
  std::vector<TLegacyVmlAttribute> Attributes;
  std::optional<TLegacyVmlAnchor> Anchor;
  // The client data stated TextHAlign or TextVAlign.
  bool StatesHAlign = false;
  bool StatesVAlign = false;
  // The client data stated a list's selection kind although it is the
  // default single selection.
  bool StatesSelType = false;
  // The text a scroll bar's Horiz entry held ("t", "True"; empty for the
  // bare entry): written back while the bar stays horizontal.
  std::u16string HorizText;
  // What the control's drawing shape said beside this shape and the
  // control's entry.
  std::optional<TLegacyDrawingEditAs> DrawingEditAs;
  std::optional<TLegacyDrawingWords> DrawingName;
  std::optional<TLegacyDrawingWords> DrawingDescr;
  // The control's entry stated that it prints, the default.
  bool EntryStatesPrint = false;
  // A note whose shape, and the shape type it names, had no stroke
  // element: its outline joins as the reader's default has it.
  bool NoStroke = false;

  bool Empty() const {
    return Attributes.empty() && !Anchor && !StatesHAlign && !StatesVAlign && !StatesSelType && HorizText.empty() &&
           !DrawingEditAs && !DrawingName && !DrawingDescr && !EntryStatesPrint && !NoStroke;
  }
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
