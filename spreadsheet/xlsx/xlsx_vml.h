#pragma once
// Small helpers the legacy VML reader and writer share: style lists, HTML
// colour texts, the legacy palette's system colours, and the conversion of
// VML pixel offsets to anchor units against a default cell.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/drawing_values.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/drawing/legacy_vml_kept.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {
class IRowColSize;
class TOpenXmlReader;
class TStyleWorkbook;
}

namespace dedodiv::XlsxVml {

using UString = std::u16string;

// The cell the pixel offsets of VML anchors are measured against until the
// sheet's own metrics are at hand; reading and writing use the same, so the
// offsets written are those read.
inline constexpr int32_t DefaultColumnPixels = 64;
inline constexpr int32_t DefaultRowPixels = 20;

// The words that name the kinds of object in a VML shape's client data and
// in a control-property part (they differ only for the check box); an
// unknown word gives Undefined, a kind without a word the empty text.
TObjectType ObjectTypeOfVmlWord(std::u16string_view word);
TObjectType ObjectTypeOfFormControlWord(std::u16string_view word);
UString VmlWordOf(TObjectType type);

// Whether a name as the part reader gives it (namespace, ":", local name)
// is the element of the VML or the office namespace with that local name.
bool IsVml(const UString& name, std::u16string_view local);
bool IsOffice(const UString& name, std::u16string_view local);
// Without the code units up to U+0020 at both ends.
UString Trim(std::u16string_view s);
// "name: value" items of a style text split at ";", trimmed; items without a
// name or a value are left out.
std::vector<std::pair<UString, UString>> StyleItems(const UString& style);
// "#rgb", "#rrggbb" or a basic HTML colour name.
bool HtmlColor(const UString& text, TUIColor& color);
// The system colour a legacy palette index of 64 or more stands for
// (Window for the indexes without one), and back (0 for none).
TSystemColor SysColorFromBiff8(int32_t index);
int32_t Biff8IndexOfSysColor(TSystemColor color);
// The colour a VML colour text names: "#rgb", "#rrggbb", an HTML colour
// name or a system colour word, any of them followed by " [n]", the legacy
// palette index (0-63 of the workbook's palette, 64 and more a system
// colour) that stands for the colour when the name before it is "none". An
// unknown word gives defaultColor; empty text and "none" give false.
bool LegacyColorOfText(const UString& text, const TStyleWorkbook* palette, TDrawingColor& color,
                       const TDrawingColor& defaultColor);
// The parts of it: a text with a palette index, and a system colour word
// (defaultColor for empty text and unknown words, false for "none").
bool LegacyIndexedColor(const UString& text, const TStyleWorkbook* palette, TDrawingColor& color,
                        const TDrawingColor& defaultColor);
bool LegacySysColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor);
// Pixels into a column or row (from 0) as anchor units (1/1024 of the
// column's width, 1/255 of the row's height, as every anchor of the model
// holds them), and back. A column or row of no size, or no sizes at all,
// counts as a default cell of 64 by 20 pixels.
int32_t PixToDx(IRowColSize* sizes, int32_t col, double px);
int32_t PixToDy(IRowColSize* sizes, int32_t row, double px);
int32_t DxToPix(IRowColSize* sizes, int32_t col, int32_t dx);
int32_t DyToPix(IRowColSize* sizes, int32_t row, int32_t dy);
// A rectangle in pixels from the sheet's top-left corner as an anchor of
// the legacy drawing over the sheet's column widths and row heights (cells
// from 0, offsets in the units of PixToDx and PixToDy), and back: the
// rectangle such an anchor covers. An edge past the sheet's last line
// ends in it.
TClientAnchor LegacyAnchorOfRect(IRowColSize& sizes, double left, double top, double right, double bottom,
                                 TZozAnchorType anchorType);
void LegacyRectOfAnchor(IRowColSize& sizes, const TClientAnchor& anchor, double& left, double& top, double& right,
                        double& bottom);
// A client data's anchor text kept with the anchor (cells from 0) read
// from it and the sizes of the columns and rows its corners lie in, and
// whether an anchor written over the sizes at hand is still that one: the
// same anchor over columns and rows of the same sizes. The text is empty
// for a shape placed by its style alone: the style is what goes back.
TLegacyVmlAnchor LegacyAnchorAsRead(const UString& text, IRowColSize* sizes, const TClientAnchor& made);
bool LegacyAnchorHolds(const TLegacyVmlAnchor& read, IRowColSize* sizes, const TClientAnchor& anchor);
// The words of a v:stroke's endcap, linestyle, dashstyle and joinstyle
// (exact, case-sensitive); null for any other word.
NullableTLineCap GetLegacytLineCap(const UString& text);
NullableTCompoundLineType GetLegacyCompoundLineStyle(const UString& text);
NullableTLineDashing GetLegacyLineDashing(const UString& text);
NullableTLineJoin GetLegacyJoinStyle(const UString& text);
// And the words written for them: nothing for a flat cap and a single
// line, "miter" for a missing join.
UString GetLegacyEndCapStyle(TLineCap cap);
UString GetLegacyCompoundLineStyle(TCompoundLineType type);
UString GetLegacyDashStyle(TLineDashing dashing);
UString GetLegacyJoinStyle(NullableTLineJoin join);

// The words of a v:stroke's arrow heads ("startarrow" and "endarrow", their
// "...width" and "...length") beside the values of the line's end they stand
// for: the reader and the writer go by the same tables.
template <class T>
struct TLegacyWord {
  std::u16string_view Word;
  T Value;
};
inline constexpr TLegacyWord<TArrowStyle> LegacyArrowStyles[] = {{u"block", TArrowStyle::Normal},
                                                                  {u"classic", TArrowStyle::Stealth},
                                                                  {u"diamond", TArrowStyle::Diamond},
                                                                  {u"oval", TArrowStyle::Oval},
                                                                  {u"open", TArrowStyle::Open}};
inline constexpr TLegacyWord<TArrowWidth> LegacyArrowWidths[] = {
    {u"narrow", TArrowWidth::Small}, {u"medium", TArrowWidth::Medium}, {u"wide", TArrowWidth::Large}};
inline constexpr TLegacyWord<TArrowLen> LegacyArrowLengths[] = {
    {u"short", TArrowLen::Small}, {u"medium", TArrowLen::Medium}, {u"long", TArrowLen::Large}};
// The value of a word of the table (exact, case-sensitive), or null.
template <class T, size_t N>
const T* LegacyValueOf(const TLegacyWord<T> (&table)[N], std::u16string_view word) {
  for (const TLegacyWord<T>& w : table)
    if (w.Word == word) return &w.Value;
  return nullptr;
}
// The word of a value of the table, or empty.
template <class T, size_t N>
std::u16string_view LegacyWordOf(const TLegacyWord<T> (&table)[N], T value) {
  for (const TLegacyWord<T>& w : table)
    if (w.Value == value) return w.Word;
  return {};
}

// The stops of a linear VML gradient laid out by its focus (a fraction
// from -1 to 1): 0 keeps them; 1 and -1 turn them round; between 0 and 1
// the first colour is at both ends and the last at 1 - focus; between -1
// and 0 the last colour is at both ends and the first at -focus.
std::vector<TDrawingGradientStop> LegacyFocusedStops(const std::vector<TDrawingGradientStop>& stops, double focus);

// A shadow's offset as VML gives it (right and down, in EMU) and as the
// outer shadow of a shape holds it: the distance (up to 2147483647) and the
// direction in degrees from 0 up to 360, clockwise from the right. The
// text written back is "Xpt,Ypt" in points with at most two decimals, and
// empty for the standard offset of 2pt right and 2pt down.
inline constexpr int64_t LegacyShadowStep = 25400;
struct TLegacyShadowOffset {
  int64_t Distance;
  double Direction;
};
TLegacyShadowOffset LegacyShadowOffset(int64_t dx, int64_t dy);
UString LegacyShadowOffsetText(int64_t distance, double direction);

// The box a note at the 0-based cell is shown in when nothing places it: 130
// by 75 pixels, 14 pixels right of the cell and 8 pixels into the row above.
TClientAnchor StandardNoteAnchor(IRowColSize* sizes, int32_t row, int32_t col, TZozAnchorType anchorType);

// The relationship of the current part names a part the package holds, with
// some content (a missing part goes through the workbook's error settings).
bool PartExists(TOpenXmlReader& r, const UString& relId);
// Selects each legacy drawing part of the current part in turn and hands
// every "xml" root to readRoot. A part the XML reader refuses ends that
// part only: what was read stays, and the fault goes to the trace.
void ReadLegacyDrawingParts(TOpenXmlReader& r, const std::vector<UString>& relIds,
                            const std::function<void()>& readRoot);
// The children of one root: shapes, groups and shape types to their
// readers, the rest skipped. A shape sees the shape types read before it.
// Without a reader of groups a group is skipped, and the trace says so.
void ReadShapesOfRoot(TOpenXmlReader& r, std::map<int32_t, TLegacyShapeType>& shapeTypes,
                      const std::function<void(const std::map<int32_t, TLegacyShapeType>&)>& readShape,
                      const std::function<void(std::map<int32_t, TLegacyShapeType>&)>& readShapeType,
                      const std::function<void(std::map<int32_t, TLegacyShapeType>&)>& readGroup = {});

}  // namespace dedodiv::XlsxVml
