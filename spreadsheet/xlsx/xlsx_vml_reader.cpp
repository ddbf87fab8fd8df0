// The legacy VML drawings of a worksheet: comment boxes (by cell, for the
// comments reader to join with their text) and form controls and other
// shapes (into the sheet's load context), with the small VML value readers
// (booleans, lengths, colours, fills and gradients, strokes, shadows, text
// box styles) they use.
//
// VML parts written by real programs are often not well-formed XML. A part
// that the XML reader refuses ends that part only: what was read before the
// fault is kept, the fault goes to the trace, and comments whose box was not
// read get the standard box, so a bad drawing never costs the notes.
//
// Anchors: a VML anchor gives offsets in pixels. They are turned into anchor
// units of the cell each lies in (its real width or height), as every other
// anchor of the sheet holds them, and turned back over the same sizes when
// written: the pixels of the file survive a load and a save, and an object
// keeps its place in its cell when columns or rows around it move.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/values/text_to_value.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_vml.h"

namespace dedodiv {

namespace {

constexpr char16_t VmlNamespace[] = u"urn:schemas-microsoft-com:vml";
constexpr char16_t OfficeNamespace[] = u"urn:schemas-microsoft-com:office:office";
constexpr char16_t ExcelNamespace[] = u"urn:schemas-microsoft-com:office:excel";

bool InNamespace(const UString& name, std::u16string_view ns, std::u16string_view local) {
  return name.size() == ns.size() + 1 + local.size() && name.compare(0, ns.size(), ns) == 0 &&
         name[ns.size()] == u':' && name.compare(ns.size() + 1, local.size(), local) == 0;
}

// The local name of an element of the excel namespace, empty for any other.
std::u16string_view ExcelLocal(const UString& name) {
  const size_t n = std::char_traits<char16_t>::length(ExcelNamespace);
  if (name.size() <= n + 1 || name.compare(0, n, ExcelNamespace) != 0 || name[n] != u':') return {};
  return std::u16string_view(name).substr(n + 1);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The drawing elements of VML other than shapes and groups.
bool IsOtherVmlDrawing(const UString& name) {
  for (const char16_t* kind : {u"rect", u"roundrect", u"oval", u"line", u"polyline", u"curve", u"arc", u"image"})
    if (InNamespace(name, VmlNamespace, kind)) return true;
  return false;
}


// Keeps the attributes of the current element that only the legacy drawing
// reads, as the file wrote them.
void KeepLegacyAttributes(TOpenXmlReader& r, TLegacyVmlKept& kept, TLegacyVmlElement element, bool office,
                          std::initializer_list<std::u16string_view> names) {
  for (const std::u16string_view name : names) {
    const UString& value = office ? r.GetAttribute(name, OfficeNamespace) : r.GetAttribute(name);
    if (value.empty() || kept.Find(element, office, name)) continue;
    kept.Attributes.push_back({element, office, name, value});
  }
}

// The locks of a shape or group the model does not hold (it holds the
// aspect ratio's).
constexpr std::initializer_list<std::u16string_view> LegacyLockNames = {
    u"position", u"selection", u"grouping", u"ungrouping", u"rotation", u"cropping", u"verticies",
    u"adjusthandles", u"text", u"shapetype"};

// The attributes of a shadow element.
constexpr std::initializer_list<std::u16string_view> LegacyShadowNames = {
    u"id", u"on", u"type", u"obscured", u"color", u"opacity", u"offset", u"color2", u"offset2", u"origin", u"matrix"};

// The arrow head a stroke names at one end ("startarrow", "endarrow" with
// their width and length); null for none or an unknown word.
NullableTLineArrow ReadLegacyArrow(TOpenXmlReader& r, std::u16string_view end) {
  const TArrowStyle* style =
      XlsxVml::LegacyValueOf(XlsxVml::LegacyArrowStyles, r.GetAttribute(UString(end) + u"arrow"));
  if (!style) return NullableTLineArrow();
  TLineArrow arrow = TLineArrow::None();
  arrow.FStyle = *style;
  if (const TArrowWidth* width =
          XlsxVml::LegacyValueOf(XlsxVml::LegacyArrowWidths, r.GetAttribute(UString(end) + u"arrowwidth")))
    arrow.FWidth = *width;
  if (const TArrowLen* length =
          XlsxVml::LegacyValueOf(XlsxVml::LegacyArrowLengths, r.GetAttribute(UString(end) + u"arrowlength")))
    arrow.FLen = *length;
  return NullableTLineArrow(arrow);
}

// The colour with the opacity as its alpha; a value outside 0..1 (-1 for
// none) leaves it as it is.
TDrawingColor WithLegacyOpacity(const TDrawingColor& color, double opacity) {
  if (!(opacity >= 0 && opacity < 1)) return color;
  std::vector<TColorTransform> t = color.InternalColorTransform();
  t.push_back(TColorTransform::Create(TColorTransformType::Alpha, opacity));
  return TDrawingColor::AddTransform(color, t);
}

void TraceVml(const UString& what) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::Undefined, what));
}

}  // namespace

// ---------------------------------------------------------------------------
// Text helpers shared with the writer

namespace XlsxVml {

namespace {

struct TObjectWords {
  TObjectType Type;
  const char16_t* Vml;
  const char16_t* FormControl;
};

constexpr TObjectWords ObjectWords[] = {
    {TObjectType::Button, u"Button", u"Button"},          {TObjectType::CheckBox, u"Checkbox", u"CheckBox"},
    {TObjectType::ComboBox, u"Drop", u"Drop"},            {TObjectType::GroupBox, u"GBox", u"GBox"},
    {TObjectType::LabelObj, u"Label", u"Label"},          {TObjectType::ListBox, u"List", u"List"},
    {TObjectType::Comment, u"Note", nullptr},             {TObjectType::Picture, u"Pict", nullptr},
    {TObjectType::OptionButton, u"Radio", u"Radio"},      {TObjectType::ScrollBar, u"Scroll", u"Scroll"},
    {TObjectType::Spinner, u"Spin", u"Spin"},
};

}  // namespace

TObjectType ObjectTypeOfVmlWord(std::u16string_view word) {
  for (const TObjectWords& w : ObjectWords)
    if (word == w.Vml) return w.Type;
  return TObjectType::Undefined;
}

TObjectType ObjectTypeOfFormControlWord(std::u16string_view word) {
  for (const TObjectWords& w : ObjectWords)
    if (w.FormControl && word == w.FormControl) return w.Type;
  return TObjectType::Undefined;
}

UString VmlWordOf(TObjectType type) {
  for (const TObjectWords& w : ObjectWords)
    if (type == w.Type) return w.Vml;
  return UString();
}

bool IsVml(const UString& name, std::u16string_view local) { return InNamespace(name, VmlNamespace, local); }
bool IsOffice(const UString& name, std::u16string_view local) { return InNamespace(name, OfficeNamespace, local); }

UString Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return UString(s.substr(b, e - b));
}

std::vector<std::pair<UString, UString>> StyleItems(const UString& style) {
  std::vector<std::pair<UString, UString>> items;
  size_t start = 0;
  while (start <= style.size()) {
    size_t end = style.find(u';', start);
    if (end == UString::npos) end = style.size();
    const UString item = Trim(std::u16string_view(style).substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;
    const size_t colon = item.find(u':');
    if (colon == UString::npos || colon == 0 || colon == item.size() - 1) continue;
    items.emplace_back(Trim(std::u16string_view(item).substr(0, colon)),
                       Trim(std::u16string_view(item).substr(colon + 1)));
  }
  return items;
}

bool HtmlColor(const UString& text, TUIColor& color) {
  const UString t = String_ToLowerInvariant(Trim(text));
  if (!t.empty() && t[0] == u'#') {
    auto hex = [](char16_t c) -> int {
      if (c >= u'0' && c <= u'9') return c - u'0';
      if (c >= u'a' && c <= u'f') return c - u'a' + 10;
      return -1;
    };
    int v[6];
    const size_t n = t.size() - 1;
    if (n != 3 && n != 6) return false;
    for (size_t i = 0; i < n; ++i)
      if ((v[i] = hex(t[i + 1])) < 0) return false;
    if (n == 3)
      color = TUIColor::FromArgb(v[0] * 17, v[1] * 17, v[2] * 17);
    else
      color = TUIColor::FromArgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    return true;
  }
  struct Named {
    const char16_t* Name;
    int32_t Rgb;
  };
  static constexpr Named names[] = {
      {u"black", 0x000000}, {u"white", 0xFFFFFF},  {u"red", 0xFF0000},    {u"green", 0x008000},
      {u"blue", 0x0000FF},  {u"yellow", 0xFFFF00}, {u"gray", 0x808080},   {u"grey", 0x808080},
      {u"silver", 0xC0C0C0}, {u"maroon", 0x800000}, {u"purple", 0x800080}, {u"fuchsia", 0xFF00FF},
      {u"lime", 0x00FF00},  {u"olive", 0x808000},  {u"navy", 0x000080},   {u"teal", 0x008080},
      {u"aqua", 0x00FFFF},  {u"orange", 0xFFA500},
  };
  for (const Named& n : names)
    if (t == n.Name) {
      color = TUIColor::FromArgb((n.Rgb >> 16) & 0xFF, (n.Rgb >> 8) & 0xFF, n.Rgb & 0xFF);
      return true;
    }
  return false;
}

TSystemColor SysColorFromBiff8(int32_t index) {
  switch (index) {
    case 0x40: return TSystemColor::WindowText;
    case 0x41: return TSystemColor::Window;
    case 0x50: return TSystemColor::InfoBk;
    case 0x51: return TSystemColor::InfoText;
    default: return TSystemColor::Window;
  }
}

int32_t Biff8IndexOfSysColor(TSystemColor color) {
  switch (color) {
    case TSystemColor::WindowText: return 0x40;
    case TSystemColor::Window: return 0x41;
    case TSystemColor::InfoBk: return 0x50;
    default: return 0;
  }
}

bool LegacySysColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor) {
  color = defaultColor;
  if (text.empty()) return true;
  struct Sys {
    const char16_t* Word;
    TSystemColor Color;
  };
  static constexpr Sys words[] = {
      {u"buttonface", TSystemColor::BtnFace},     {u"buttonhighlight", TSystemColor::BtnHighlight},
      {u"buttonshadow", TSystemColor::BtnShadow}, {u"buttontext", TSystemColor::BtnText},
      {u"highlight", TSystemColor::Highlight},    {u"infobackground", TSystemColor::InfoBk},
      {u"scrollbar", TSystemColor::ScrollBar},    {u"window", TSystemColor::Window},
      {u"windowframe", TSystemColor::WindowFrame}, {u"windowtext", TSystemColor::WindowText},
  };
  const UString lower = String_ToLowerInvariant(text);
  if (lower == u"none") return false;
  for (const Sys& s : words)
    if (lower == s.Word) {
      color = TDrawingColor::FromSystem(s.Color);
      return true;
    }
  return true;
}

bool LegacyIndexedColor(const UString& text, const TStyleWorkbook* palette, TDrawingColor& color,
                        const TDrawingColor& defaultColor) {
  const size_t a = text.find(u'['), b = text.find(u']');
  if (a == UString::npos || b == UString::npos || b < a) {
    color = defaultColor;
    return false;
  }
  const UString name = a > 0 ? text.substr(0, a - 1) : UString();
  TUIColor ui;
  if (HtmlColor(name, ui)) {
    color = TDrawingColor::FromColor(ui);
    return true;
  }
  if (LegacySysColor(name, color, defaultColor)) return true;
  int32_t index = 0;
  if (!TryParse(text.substr(a + 1, b - a - 1), NumberStyles::Integer, CultureInfo::InvariantCulture, index)) {
    color = TDrawingColor::FromSystem(TSystemColor::Window);
    return false;
  }
  if (index >= 0 && index < 64)
    color = TDrawingColor::FromColor(TExcelColor::FromBiff8ColorIndex(index).ToColor(palette));
  else
    color = TDrawingColor::FromSystem(SysColorFromBiff8(index));
  return true;
}

bool LegacyColorOfText(const UString& text, const TStyleWorkbook* palette, TDrawingColor& color,
                       const TDrawingColor& defaultColor) {
  const size_t bracket = text.find(u'[');
  if (bracket != UString::npos && bracket > 0) return LegacyIndexedColor(text, palette, color, defaultColor);
  TUIColor ui;
  if (HtmlColor(text, ui)) {
    color = TDrawingColor::FromColor(ui);
    return true;
  }
  if (text.empty()) {
    color = TDrawingColor();
    return false;
  }
  return LegacySysColor(text, color, defaultColor);
}

namespace {

// The pixels of a column or row (from 0); the default cell's when it has
// no size or there are no sizes.
double ColumnPixels(IRowColSize* sizes, int32_t col) {
  const double width = sizes ? TClientAnchor::Cw(*sizes, std::clamp(col, 0, TZozConsts::Max_Columns()) + 1) : 0;
  return std::isfinite(width) && width > 0 ? width : DefaultColumnPixels;
}
double RowPixels(IRowColSize* sizes, int32_t row) {
  const double height = sizes ? TClientAnchor::Rh(*sizes, std::clamp(row, 0, TZozConsts::Max_Rows()) + 1) : 0;
  return std::isfinite(height) && height > 0 ? height : DefaultRowPixels;
}

int32_t Rounded(double v) {
  return int32_t(std::clamp<double>(std::nearbyint(v), std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t PixToDx(IRowColSize* sizes, int32_t col, double px) { return Rounded(px * 1024.0 / ColumnPixels(sizes, col)); }
int32_t PixToDy(IRowColSize* sizes, int32_t row, double px) { return Rounded(px * 255.0 / RowPixels(sizes, row)); }
int32_t DxToPix(IRowColSize* sizes, int32_t col, int32_t dx) { return Rounded(dx * ColumnPixels(sizes, col) / 1024.0); }
int32_t DyToPix(IRowColSize* sizes, int32_t row, int32_t dy) { return Rounded(dy * RowPixels(sizes, row) / 255.0); }

namespace {

// The line (from 0) a distance in pixels from the sheet's start falls in,
// and the pixels into it; a distance past the last line ends in it.
void LineAt(double distance, int32_t last, const std::function<double(int32_t)>& size, int32_t& line,
            double& offset) {
  line = 0;
  offset = std::isfinite(distance) ? std::max(distance, 0.0) : 0.0;
  while (line < last) {
    const double s = size(line);
    if (offset < s) break;
    offset -= s;
    ++line;
  }
}

// Pixels from the sheet's start to the start of a line (from 0).
double LineStart(int32_t line, const std::function<double(int32_t)>& size) {
  double at = 0;
  for (int32_t i = 0; i < line; ++i) at += size(i);
  return at;
}

}  // namespace

TClientAnchor LegacyAnchorOfRect(IRowColSize& sizes, double left, double top, double right, double bottom,
                                 TZozAnchorType anchorType) {
  const auto width = [&](int32_t col) { return TClientAnchor::Cw(sizes, col + 1); };
  const auto height = [&](int32_t row) { return TClientAnchor::Rh(sizes, row + 1); };
  TClientAnchor a = TClientAnchor::Create();
  a.FAnchorType = anchorType;
  double dx1, dy1, dx2, dy2;
  LineAt(left, TZozConsts::Max_Columns(), width, a.FCol1, dx1);
  LineAt(top, TZozConsts::Max_Rows(), height, a.FRow1, dy1);
  LineAt(std::max(right, left), TZozConsts::Max_Columns(), width, a.FCol2, dx2);
  LineAt(std::max(bottom, top), TZozConsts::Max_Rows(), height, a.FRow2, dy2);
  a.FDx1 = PixToDx(&sizes, a.FCol1, dx1);
  a.FDy1 = PixToDy(&sizes, a.FRow1, dy1);
  a.FDx2 = PixToDx(&sizes, a.FCol2, dx2);
  a.FDy2 = PixToDy(&sizes, a.FRow2, dy2);
  return a;
}

void LegacyRectOfAnchor(IRowColSize& sizes, const TClientAnchor& anchor, double& left, double& top, double& right,
                        double& bottom) {
  const auto width = [&](int32_t col) { return TClientAnchor::Cw(sizes, col + 1); };
  const auto height = [&](int32_t row) { return TClientAnchor::Rh(sizes, row + 1); };
  const auto col = [](int32_t c) { return std::clamp(c, 0, TZozConsts::Max_Columns()); };
  const auto row = [](int32_t r) { return std::clamp(r, 0, TZozConsts::Max_Rows()); };
  left = LineStart(col(anchor.FCol1), width) + anchor.FDx1 * ColumnPixels(&sizes, anchor.FCol1) / 1024.0;
  top = LineStart(row(anchor.FRow1), height) + anchor.FDy1 * RowPixels(&sizes, anchor.FRow1) / 255.0;
  right = LineStart(col(anchor.FCol2), width) + anchor.FDx2 * ColumnPixels(&sizes, anchor.FCol2) / 1024.0;
  bottom = LineStart(row(anchor.FRow2), height) + anchor.FDy2 * RowPixels(&sizes, anchor.FRow2) / 255.0;
}

TLegacyVmlAnchor LegacyAnchorAsRead(const UString& text, IRowColSize* sizes, const TClientAnchor& made) {
  TLegacyVmlAnchor a;
  a.Text = text;
  a.Made = made;
  a.Col1 = ColumnPixels(sizes, made.FCol1);
  a.Col2 = ColumnPixels(sizes, made.FCol2);
  a.Row1 = RowPixels(sizes, made.FRow1);
  a.Row2 = RowPixels(sizes, made.FRow2);
  return a;
}

bool LegacyAnchorHolds(const TLegacyVmlAnchor& read, IRowColSize* sizes, const TClientAnchor& anchor) {
  return read.Made.HasValue() && anchor.HasValue() && read.Made == anchor &&
         read.Col1 == ColumnPixels(sizes, anchor.FCol1) && read.Col2 == ColumnPixels(sizes, anchor.FCol2) &&
         read.Row1 == RowPixels(sizes, anchor.FRow1) && read.Row2 == RowPixels(sizes, anchor.FRow2);
}

TClientAnchor StandardNoteAnchor(IRowColSize* sizes, int32_t row, int32_t col, TZozAnchorType anchorType) {
  TClientAnchor a = TClientAnchor::Create();
  a.FAnchorType = anchorType;
  const int32_t top = std::clamp(row - 1, 0, TZozConsts::Max_Rows());
  const int32_t left = std::clamp(col + 1, 0, TZozConsts::Max_Columns());
  const double startY = row > 0 ? 8 : 0;  // pixels into the first row
  const double x1 = 14, y1 = startY;
  // The far corner, pixels on from the near cell's start, carried across
  // the cells it passes.
  double x2 = x1 + 130, y2 = y1 + 75;
  int32_t col2 = left, row2 = top;
  for (double w; col2 < TZozConsts::Max_Columns() && x2 >= (w = ColumnPixels(sizes, col2)); ++col2) x2 -= w;
  for (double h; row2 < TZozConsts::Max_Rows() && y2 >= (h = RowPixels(sizes, row2)); ++row2) y2 -= h;
  a.FCol1 = left;
  a.FDx1 = PixToDx(sizes, left, x1);
  a.FRow1 = top;
  a.FDy1 = PixToDy(sizes, top, y1);
  a.FCol2 = col2;
  a.FDx2 = PixToDx(sizes, col2, x2);
  a.FRow2 = row2;
  a.FDy2 = PixToDy(sizes, row2, y2);
  return a;
}

namespace {

template <class T>
struct TLegacyWord {
  const char16_t* Word;
  T Value;
};

constexpr TLegacyWord<TLineCap> CapWords[] = {
    {u"flat", TLineCap::Flat}, {u"round", TLineCap::Round}, {u"square", TLineCap::Square}};
constexpr TLegacyWord<TCompoundLineType> CompoundWords[] = {
    {u"single", TCompoundLineType::Single},     {u"thinThin", TCompoundLineType::Double},
    {u"thickThin", TCompoundLineType::ThickThin}, {u"thinThick", TCompoundLineType::ThinThick},
    {u"thickBetweenThin", TCompoundLineType::Triple}};
// The system dash and dash-dot have no words of their own and are written
// as "dash" and "dashDot"; "shortDashDotDot", written for the system
// dash-dot-dot, is read back as it.
constexpr TLegacyWord<TLineDashing> DashWords[] = {
    {u"solid", TLineDashing::Solid},
    {u"1 1", TLineDashing::DotSys},
    {u"dot", TLineDashing::DotGEL},
    {u"dash", TLineDashing::DashGEL},
    {u"longDash", TLineDashing::LongDashGEL},
    {u"dashDot", TLineDashing::DashDotGEL},
    {u"longDashDot", TLineDashing::LongDashDotGEL},
    {u"longDashDotDot", TLineDashing::LongDashDotDotGEL},
    {u"shortDashDotDot", TLineDashing::DashDotDotSys},
};
constexpr TLegacyWord<TLineJoin> JoinWords[] = {
    {u"bevel", TLineJoin::Bevel}, {u"miter", TLineJoin::Miter}, {u"round", TLineJoin::Round}};

template <class N, class T, size_t K>
N LegacyWordValue(const TLegacyWord<T> (&words)[K], const UString& text) {
  for (const TLegacyWord<T>& w : words)
    if (text == w.Word) return N(w.Value);
  return N();
}

}  // namespace

NullableTLineCap GetLegacytLineCap(const UString& text) { return LegacyWordValue<NullableTLineCap>(CapWords, text); }
NullableTCompoundLineType GetLegacyCompoundLineStyle(const UString& text) {
  return LegacyWordValue<NullableTCompoundLineType>(CompoundWords, text);
}
NullableTLineDashing GetLegacyLineDashing(const UString& text) {
  return LegacyWordValue<NullableTLineDashing>(DashWords, text);
}
NullableTLineJoin GetLegacyJoinStyle(const UString& text) { return LegacyWordValue<NullableTLineJoin>(JoinWords, text); }

UString GetLegacyEndCapStyle(TLineCap cap) {
  return cap == TLineCap::Round ? u"round" : cap == TLineCap::Square ? u"square" : u"";
}

UString GetLegacyCompoundLineStyle(TCompoundLineType type) {
  if (type == TCompoundLineType::Single) return UString();
  for (const auto& w : CompoundWords)
    if (w.Value == type) return w.Word;
  return UString();
}

UString GetLegacyDashStyle(TLineDashing dashing) {
  switch (dashing) {
    case TLineDashing::DashSys: return u"dash";
    case TLineDashing::DashDotSys: return u"dashDot";
    default:
      for (const auto& w : DashWords)
        if (w.Value == dashing) return w.Word;
      return UString();
  }
}

UString GetLegacyJoinStyle(NullableTLineJoin join) {
  if (join.HasValue())
    for (const auto& w : JoinWords)
      if (w.Value == join.Value()) return w.Word;
  return u"miter";
}

TLegacyShadowOffset LegacyShadowOffset(int64_t dx, int64_t dy) {
  const double x = double(dx), y = double(dy);
  const double distance = std::min(std::hypot(x, y), 2147483647.0);
  double direction = x == 0 && y == 0 ? 0 : std::atan2(y, x) * 180 / std::numbers::pi;
  if (direction < 0) direction += 360;
  direction = std::nearbyint(direction * 1e6) / 1e6;
  if (direction >= 360) direction = 0;
  return {int64_t(std::nearbyint(distance)), direction};
}

UString LegacyShadowOffsetText(int64_t distance, double direction) {
  const double angle = direction * std::numbers::pi / 180;
  auto points = [](double emu) {
    const double rounded = std::nearbyint(emu / 12700 * 100) / 100;
    return Convert::ToString(rounded == 0 ? 0.0 : rounded, CultureInfo::InvariantCulture) + u"pt";
  };
  const UString text = points(double(distance) * std::cos(angle)) + u"," + points(double(distance) * std::sin(angle));
  return text == u"2pt,2pt" ? UString() : text;
}

std::vector<TDrawingGradientStop> LegacyFocusedStops(const std::vector<TDrawingGradientStop>& stops, double focus) {
  if (stops.empty() || std::isnan(focus) || focus == 0) return stops;
  // The shape property record lays its gradients out the same way.
  if (focus < 0 && focus > -1) return TEscherOPTRecord::ChangeFocus(stops, -focus);
  std::vector<TDrawingGradientStop> turned = stops;
  TEscherOPTRecord::InvertColorBlend(turned);
  if (focus > 0 && focus < 1) return TEscherOPTRecord::ChangeFocus(turned, 1 - focus);
  return turned;
}

}  // namespace XlsxVml

using XlsxVml::IsOffice;
using XlsxVml::IsVml;
using XlsxVml::StyleItems;
using XlsxVml::Trim;

// ---------------------------------------------------------------------------
// The sheet's legacy objects, in their fixed order

void TXlsxRecordLoader::ReadLegacyObjects(TSheet& Sheet, TLegacyInfo& Legacy,
                                          const std::function<void(TCommentLocator&)>& beforeLeftovers) {
  if (!Sheet.Notes) return;
  if (!Legacy.DrawingHFRels.empty()) {
    TDrawing& hf = Sheet.Notes->EnsureHeaderImages();
    ReadHeaderImages(hf, Legacy.DrawingHFRels);
  }
  TCommentLocator locator;
  LoadLegacyDrawingsAndComments(Legacy.LegDrawingRels, Sheet, Legacy, locator);
  NumberUnnumberedLegacyShapes(Legacy);
  ReadComments(&Sheet, locator);
  // The shapes as read, for a sheet whose DrawingML drawing is kept as
  // read: the drawing's objects take theirs over, but the drawing and the
  // sheet's kept entries go on naming them by the ids read.
  std::vector<IObjectProperties> asRead;
  if (Sheet.KeptDrawings && !Sheet.KeptDrawings->Items.empty() && Sheet.KeptDrawings->Items.front()->Parts)
    for (int32_t i = 0; i < Legacy.ObjProps.Get_Count(); ++i) {
      const IObjectProperties& props = Legacy.ObjProps.GetFromList(i);
      asRead.push_back(props->Loaded ? nullptr : std::static_pointer_cast<TObjectProperties>(props->Clone()));
    }
  if (beforeLeftovers) beforeLeftovers(locator);
  // Comments parked for a drawing shape are shown with the standard box when
  // no drawing took them, rather than lost.
  for (auto& [shapeId, info] : locator.TakeComments()) {
    const int32_t row = info->CellRef.Get_Row() - 1, col = info->CellRef.Get_Col() - 1;
    if (row >= 0 && col >= 0)
      Sheet.Notes->AddNewComment(row, col, info->CommentText, info->Author, nullptr).Uid = info->Uid;
  }
  // Every shape no other drawing claimed joins the sheet's drawing, with
  // its control definition when the sheet part listed one. A shape the
  // objects of a drawing kept as read took over joins as read, marked as
  // taken: it is written only with the drawing as read.
  for (int32_t i = 0; i < Legacy.ObjProps.Get_Count(); ++i) {
    const IObjectProperties& props = Legacy.ObjProps.GetFromList(i);
    if (props->Loaded) {
      if (size_t(i) < asRead.size() && asRead[size_t(i)]) {
        const IObjectProperties& kept = asRead[size_t(i)];
        kept->Loaded = true;
        kept->DecNoCopy();
        Sheet.Notes->EnsureDrawing().AddLegacyObject(kept);
      }
      continue;
    }
    // Each shape meets its control definition by its id, in a group too.
    const std::function<void(TObjectProperties&, int32_t)> mix = [&](TObjectProperties& shape, int32_t depth) {
      const int32_t shapeId = TObjPropLoader::ShapeIdOf(shape.LegacyId);
      auto def = Legacy.Controls.find(shapeId);
      if (shapeId >= 0 && def != Legacy.Controls.end()) def->second->MixProps(shape);
      if (depth < 64)
        for (const IObjectProperties& member : shape.FGroupedShapes)
          if (member) mix(*member, depth + 1);
    };
    mix(*props, 0);
    // The sheet's drawing counts rows and columns from 0.
    props->DecNoCopy();
    Sheet.Notes->EnsureDrawing().AddLegacyObject(props);
  }
}

// ---------------------------------------------------------------------------
// Opening the parts

void TXlsxRecordLoader::LoadLegacyDrawingsAndComments(const std::vector<UString>& RelIds, TSheet& Sheet,
                                                      TLegacyInfo& Legacy, TCommentLocator& Locator) {
  XlsxVml::ReadLegacyDrawingParts(DataStream, RelIds, [&] { ReadLegacyDrawingXml(Locator, Sheet, Legacy); });
}

namespace XlsxVml {

bool PartExists(TOpenXmlReader& r, const UString& relId) {
  UString contentType;
  TRelationship rel;
  return !r.GetRelationshipDataById(relId, 0, 0, contentType, rel).empty();
}

void ReadLegacyDrawingParts(TOpenXmlReader& r, const std::vector<UString>& relIds,
                            const std::function<void()>& readRoot) {
  for (const UString& id : relIds) {
    // A relationship that names no part, or a part the package lacks, is
    // passed over (the workbook's error settings decide about the latter)
    // rather than ending the load.
    if (!PartExists(r, id)) continue;
    r.SelectFromCurrentPartAndPush(id, UString(), true);
    try {
      if (r.CurrentPart()) {
        if (r.RecordLocalName().empty()) r.NextTag();
        while (!r.Eof()) {
          if (r.AtEndElement()) {
            if (!r.NextTag()) break;
            continue;
          }
          if (r.RecordName() == u"xml")
            readRoot();
          else
            r.GetXml();
        }
      }
    } catch (const EDedoDivException& e) {
      // Keep what the part gave before its fault; the comments still load.
      TraceVml(u"The legacy drawing \"" + id + u"\" could not be read whole: " + e.Message());
    }
    r.PopPart();
  }
}

void ReadShapesOfRoot(TOpenXmlReader& r, std::map<int32_t, TLegacyShapeType>& shapeTypes,
                      const std::function<void(const std::map<int32_t, TLegacyShapeType>&)>& readShape,
                      const std::function<void(std::map<int32_t, TLegacyShapeType>&)>& readShapeType,
                      const std::function<void(std::map<int32_t, TLegacyShapeType>&)>& readGroup) {
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (IsVml(name, u"shape")) {
      readShape(shapeTypes);
    } else if (IsVml(name, u"shapetype")) {
      readShapeType(shapeTypes);
    } else if (readGroup && IsVml(name, u"group")) {
      readGroup(shapeTypes);
    } else {
      // A group where none is read is left out, and so is a drawing
      // element of another kind (a line, an oval, a picture without a
      // shape); the trace says so.
      if (IsVml(name, u"group"))
        TraceVml(u"A group of legacy shapes (\"" + r.GetAttribute(u"id") +
                 u"\") was not read: its shapes are left out of the sheet's objects and of a copy.");
      else if (IsOtherVmlDrawing(name))
        TraceVml(u"A legacy drawing element \"" + name.substr(name.rfind(u':') + 1) + u"\"" +
                 (r.GetAttribute(u"id").empty() ? UString() : u" (\"" + r.GetAttribute(u"id") + u"\")") + u" of " +
                 (r.CurrentPart() ? r.CurrentPart()->Uri() : UString(u"the legacy drawing")) +
                 u" was not read: it is left out of the sheet's objects and of a copy.");
      r.GetXml();
    }
  });
}

}  // namespace XlsxVml

void TXlsxRecordLoader::ReadLegacyDrawingXml(TCommentLocator& Locator, TSheet& Sheet, TLegacyInfo& Legacy) {
  std::map<int32_t, TLegacyShapeType> shapeTypes;
  XlsxVml::ReadShapesOfRoot(
      DataStream, shapeTypes, [&](const auto& types) { ReadLegacyShape(Locator, Sheet, Legacy, types); },
      [&](auto& types) { ReadLegacyShapeType(types); },
      [&](auto& types) { ReadLegacyGroup(Sheet, Legacy, types); });
}

// ---------------------------------------------------------------------------
// Shape types

void TXlsxRecordLoader::ReadLegacyShapeType(std::map<int32_t, TLegacyShapeType>& ShapeTypes) {
  TOpenXmlReader& r = DataStream;
  int32_t spt = 0;
  if (!TryParse(r.GetAttribute(u"spt", OfficeNamespace), NumberStyles::Integer, CultureInfo::InvariantCulture, spt)) {
    r.FinishTagAndIgnoreChildren();
    return;
  }
  TLegacyShapeType type = TLegacyShapeType::CreateDefault();
  const UString stroked = r.GetAttribute(u"stroked");
  if (!stroked.empty()) type.Stroked = GetLegacyBoolean(stroked, true);
  const UString filled = r.GetAttribute(u"filled");
  if (!filled.empty()) type.Filled = GetLegacyBoolean(filled, true);
  // Unsaid, a picture keeps the model's default of sizing relative to its
  // original size.
  type.PreferRelative = GetLegacyBoolean(r.GetAttribute(u"preferrelative", OfficeNamespace), true);
  ReadXlsxChildren(r, [&] {
    if (IsOffice(r.RecordName(), u"lock")) {
      type.LockAspectRatio = ReadLock(false);
    } else {
      if (IsVml(r.RecordName(), u"stroke")) type.HasStroke = true;
      r.GetXml();
    }
  });
  ShapeTypes[spt] = type;
}

TLegacyShapeType TXlsxRecordLoader::GetShapeType(const std::map<int32_t, TLegacyShapeType>& ShapeTypes) {
  auto it = ShapeTypes.find(GetLegacyShapeTypeId(DataStream.GetAttribute(u"type")));
  return it == ShapeTypes.end() ? TLegacyShapeType::CreateDefault() : it->second;
}

int32_t TXlsxRecordLoader::GetLegacyShapeTypeId(const UString& text) {
  if (text.size() < 3 || text[0] != u'#' || text[1] != u'\0' || text[2] != u't') return -1;
  int32_t id = 0;
  if (!TryParse(text.substr(3), NumberStyles::Integer, CultureInfo::InvariantCulture, id)) return -1;
  return id;
}

namespace {

// How deep groups of a legacy drawing may nest.
constexpr int32_t MaxLegacyGroupDepth = 64;

// The place a shape's or a group's style gives, each value as written.
struct TLegacyPlace {
  UString Left, Top, MarginLeft, MarginTop, Width, Height;
};

void AddToPlace(TLegacyPlace& place, std::u16string_view name, std::u16string_view value) {
  if (name == u"left") place.Left = value;
  else if (name == u"top") place.Top = value;
  else if (name == u"margin-left") place.MarginLeft = value;
  else if (name == u"margin-top") place.MarginTop = value;
  else if (name == u"width") place.Width = value;
  else if (name == u"height") place.Height = value;
}

TLegacyPlace LegacyPlaceOf(const UString& style) {
  TLegacyPlace place;
  for (const auto& [name, value] : StyleItems(style)) AddToPlace(place, name, value);
  return place;
}

// The place of a shape's style as the shape keeps it.
TLegacyPlace LegacyPlaceOf(const TLegacyVmlKept& kept) {
  TLegacyPlace place;
  for (const TLegacyVmlAttribute a : kept.Attributes)
    if (a.Element == TLegacyVmlElement::Style) AddToPlace(place, a.Name, a.Value);
  return place;
}

// A number of a group's space; 0 for none or for a text that is none.
double SpaceNumber(const UString& text) {
  double v = 0;
  if (!ConvertToNumber(Trim(text), CultureInfo::InvariantCulture, v) || !std::isfinite(v)) return 0;
  return std::clamp(v, -9.0e15, 9.0e15);
}

// "x,y" of a group's space; each missing part is the fallback.
std::pair<double, double> SpacePair(const UString& text, double fallback) {
  const size_t comma = text.find(u',');
  const UString x = Trim(text.substr(0, comma));
  const UString y = comma == UString::npos ? UString() : Trim(text.substr(comma + 1));
  return {x.empty() ? fallback : SpaceNumber(x), y.empty() ? fallback : SpaceNumber(y)};
}

// The shape's place in its group's space.
void PlaceInGroup(TObjectProperties& props, const TLegacyPlace& place) {
  props.Offs = TDrawingPoint::Create(
      TDrawingCoordinate::Create(int64_t(std::llround(SpaceNumber(place.Left) + SpaceNumber(place.MarginLeft)))),
      TDrawingCoordinate::Create(int64_t(std::llround(SpaceNumber(place.Top) + SpaceNumber(place.MarginTop)))));
  props.Ext = TUISize::Create(std::max(SpaceNumber(place.Width), 0.0), std::max(SpaceNumber(place.Height), 0.0));
}

// A length of a style's position in EMU; a bare number counts pixels.
int64_t PositionInEmu(const UString& text) {
  const UString t = Trim(text);
  if (!t.empty() && IsDigit(t.back())) return TXlsxRecordLoader::GetLegacyMeasureInEMU(t + u"px");
  return TXlsxRecordLoader::GetLegacyMeasureInEMU(t);
}

// The rectangle a place over the sheet covers: lengths from the sheet's
// top-left corner in EMU as written (left and top with their margins, the
// width and height), and the anchor over the sheet's columns and rows
// that covers it.
struct TLegacyRect {
  int64_t X = 0, Y = 0, Cx = 0, Cy = 0;
};

TLegacyRect LegacyRectOf(const TLegacyPlace& place) {
  const auto sum = [](int64_t a, int64_t b) {
    return int64_t(std::clamp(double(a) + double(b), -9.0e18, 9.0e18));
  };
  TLegacyRect rect;
  rect.X = sum(PositionInEmu(place.Left), PositionInEmu(place.MarginLeft));
  rect.Y = sum(PositionInEmu(place.Top), PositionInEmu(place.MarginTop));
  rect.Cx = std::max<int64_t>(PositionInEmu(place.Width), 0);
  rect.Cy = std::max<int64_t>(PositionInEmu(place.Height), 0);
  return rect;
}

TClientAnchor LegacyAnchorOfRect(IRowColSize& sizes, const TLegacyRect& rect, TZozAnchorType anchorType) {
  constexpr double EmuPerPixel = 9525.0;
  return XlsxVml::LegacyAnchorOfRect(sizes, double(rect.X) / EmuPerPixel, double(rect.Y) / EmuPerPixel,
                                     (double(rect.X) + double(rect.Cx)) / EmuPerPixel,
                                     (double(rect.Y) + double(rect.Cy)) / EmuPerPixel, anchorType);
}

// A shape its client data does not place (no anchor text, as some programs
// write it, or one that is not eight numbers) stands where its style puts
// it over the sheet's columns and rows, when the style gives a width and a
// height; the style goes back as read for as long as the shape stays there.
// A note gets the standard box beside its cell (1-based here), and how it
// follows its cells: programs that write notes so give every note one
// style, which places none of them.
void PlaceByStyle(TObjectType objectType, TObjectProperties& props, int32_t cellRow, int32_t cellCol,
                  TZozAnchorType anchorType, IRowColSize& sizes) {
  if (objectType == TObjectType::Comment) {
    if (cellRow >= 1 && cellRow <= TZozConsts::Max_Rows() + 1 && cellCol >= 1 &&
        cellCol <= TZozConsts::Max_Columns() + 1)
      props.FAnchor = XlsxVml::StandardNoteAnchor(&sizes, cellRow - 1, cellCol - 1, anchorType).Inc();
    return;
  }
  auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
  const TLegacyPlace place = options ? LegacyPlaceOf(options->LegacyKept) : TLegacyPlace();
  if (Trim(place.Width).empty() || Trim(place.Height).empty()) return;
  const TClientAnchor anchor = LegacyAnchorOfRect(sizes, LegacyRectOf(place), anchorType);
  if (options) options->LegacyKept.Anchor = XlsxVml::LegacyAnchorAsRead(UString(), &sizes, anchor);
  // The anchor holds 1-based rows and columns while the sheet is read.
  props.FAnchor = anchor.Inc();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shapes

void TXlsxRecordLoader::ReadLegacyShape(TCommentLocator& Locator, TSheet& Sheet, TLegacyInfo& Legacy,
                                        const std::map<int32_t, TLegacyShapeType>& ShapeTypes) {
  TObjectType objectType = TObjectType::Undefined;
  int32_t cellRow = -1, cellCol = -1;
  const UString id = DataStream.GetAttribute(u"id");
  const UString spid = DataStream.GetAttribute(u"spid", OfficeNamespace);
  const UString part = DataStream.CurrentPart() ? DataStream.CurrentPart()->Uri() : UString(u"the legacy drawing");
  std::shared_ptr<TObjectProperties> props = ReadLegacyShapeElement(Sheet, ShapeTypes, objectType, cellRow, cellCol);
  if (!props || !props->FAnchor.HasValue()) {
    // A shape of no kind the sheet's objects hold, or with no place at all
    // (neither its client data nor its style gives one), is left out.
    UString what = u"A legacy shape";
    for (const UString& name : {spid, id})
      if (!name.empty()) {
        what += u" (\"" + (name[0] == u'\0' ? u"_x0000_" + name.substr(1) : name) + u"\")";
        break;
      }
    if (objectType != TObjectType::Undefined) what += u" of kind \"" + XlsxVml::VmlWordOf(objectType) + u"\"";
    TraceVml(what + u" of " + part +
             (!props || objectType == TObjectType::Undefined
                  ? UString(u" names no kind of object that is read")
                  : UString(u" has no place: neither its client data's anchor nor its style places it")) +
             u"; it is left out of the sheet's objects and of a copy.");
    return;
  }
  if (objectType == TObjectType::Comment)
    AddOneComment(Locator, props, cellRow, cellCol);
  else
    Legacy.ObjProps.Add(props);
}

std::shared_ptr<TObjectProperties> TXlsxRecordLoader::ReadLegacyShapeElement(
    TSheet& Sheet, const std::map<int32_t, TLegacyShapeType>& ShapeTypes, TObjectType& objectType, int32_t& cellRow,
    int32_t& cellCol) {
  TOpenXmlReader& r = DataStream;
  std::shared_ptr<TObjectProperties> props = CreateStandardObjProps();

  const UString id = r.GetAttribute(u"id");
  if (!id.empty() && id[0] == u'\0')
    props->LegacyId = id;
  else if (!id.empty())
    props->FShapeName = id;
  props->FForceAutoMargins = r.GetAttribute(u"insetmode", OfficeNamespace) == u"auto";
  const UString spid = r.GetAttribute(u"spid", OfficeNamespace);
  if (!spid.empty()) props->LegacyId = spid;
  const TLegacyShapeType shapeType = GetShapeType(ShapeTypes);
  auto options = std::make_shared<TShapeProperties>();
  props->FShapeOptions = options;
  props->FAltText = r.GetAttribute(u"alt");
  KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Shape, true,
                       {u"button", u"allowincell", u"allowoverlap", u"insetmode"});
  // The shape type it is drawn with: its own number, else that of the
  // shape type it names, when one was read.
  int32_t spt = 0;
  if (!TryParse(r.GetAttribute(u"spt", OfficeNamespace), NumberStyles::Integer, CultureInfo::InvariantCulture, spt)) {
    const int32_t named = GetLegacyShapeTypeId(r.GetAttribute(u"type"));
    spt = ShapeTypes.count(named) ? named : 0;
  }
  options->LegacyShapeType = std::max(spt, 0);
  // A type naming no shape type of the part is said again as read; the
  // colours by the words the file named them with (a palette index beside
  // a colour, "none" beside a system colour's index).
  if (!ShapeTypes.count(GetLegacyShapeTypeId(r.GetAttribute(u"type"))))
    KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Shape, false, {u"type"});
  KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Shape, false, {u"fillcolor", u"strokecolor"});
  props->FPreferRelativeSize =
      GetLegacyBoolean(r.GetAttribute(u"preferrelative", OfficeNamespace), shapeType.PreferRelative);

  const TDrawingColor white = TDrawingColor::FromRgb(255, 255, 255);
  const TDrawingColor black = TDrawingColor::FromRgb(0, 0, 0);
  const IFillStylePtr fillColor = ReadLegacyFillColor(r.GetAttribute(u"fillcolor"), nullptr, white);
  props->FShapeFill = TShapeFill_Create(GetLegacyBoolean(r.GetAttribute(u"filled"), shapeType.Filled), fillColor);
  const IFillStylePtr strokeColor = ReadLegacyFillColor(r.GetAttribute(u"strokecolor"), nullptr, black);
  const int64_t weight = GetLegacyMeasureInEMU(r.GetAttribute(u"strokeweight"));
  const NullableInt32 strokeWidth = weight > 0 && weight < 2147483647 ? NullableInt32(int32_t(weight))
                                                                     : NullableInt32();
  props->FShapeLine = TShapeLine_Create(GetLegacyBoolean(r.GetAttribute(u"stroked"), shapeType.Stroked),
                                        std::make_shared<TLineStyle>(strokeColor, strokeWidth));
  props->FHidden = ReadShapeStyle(r.GetAttribute(u"style"));
  // The style's items the model does not hold, as read (its place goes
  // back while the shape's anchor does).
  for (const auto& [item, value] : StyleItems(r.GetAttribute(u"style")))
    if (item != u"position" && item != u"visibility" &&
        !options->LegacyKept.Find(TLegacyVmlElement::Style, false, item))
      options->LegacyKept.Attributes.push_back({TLegacyVmlElement::Style, false, item, value});
  props->FLockAspectRatio = shapeType.LockAspectRatio;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return nullptr;
  }
  bool stroke = shapeType.HasStroke;
  ReadXlsxChildren(r, [&] {
    const UString name = r.RecordName();
    if (ExcelLocal(name) == u"ClientData") {
      ReadClientData(*props, Sheet, objectType, cellRow, cellCol);
    } else if (IsVml(name, u"shadow")) {
      // A shadow that casts none says so again, in its own words.
      // A shadow cast keeps the word its colour was named by.
      if (!GetLegacyBoolean(r.GetAttribute(u"on")))
        KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Shadow, false, LegacyShadowNames);
      else
        KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Shadow, false, {u"color"});
      ReadLegacyShadow(*props);
    } else if (IsVml(name, u"stroke")) {
      stroke = true;
      ReadLegacyStroke(*props);
    } else if (IsVml(name, u"textbox")) {
      KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::TextBox, true, {u"singleclick"});
      ReadTextBox(*props);
    } else if (IsOffice(name, u"lock")) {
      KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Lock, false, LegacyLockNames);
      props->FLockAspectRatio = ReadLock(shapeType.LockAspectRatio);
    } else if (IsVml(name, u"fill")) {
      KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Fill, true, {u"detectmouseclick"});
      // The second colour as the file names it (a system word with its
      // palette index, a palette word): a gradient holds it as a colour, a
      // pattern or a solid fill only as this text.
      KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Fill, false, {u"color2"});
      double opacity = -1;
      const IFillStylePtr current =
          props->FShapeFill && props->FShapeFill->Get_HasFill() &&
                  dynamic_cast<TSolidFill*>(props->FShapeFill->Get_FillStyle().get())
              ? props->FShapeFill->Get_FillStyle()
              : nullptr;
      IFillStylePtr fill = ReadLegacyFill(opacity, current);
      if (fill) props->FShapeFill = TShapeFill_Create(true, fill);
      if (opacity >= 0 && props->FShapeFill)
        if (auto* solid = dynamic_cast<TSolidFill*>(props->FShapeFill->Get_FillStyle().get())) {
          std::vector<TColorTransform> t = solid->Get_Color().InternalColorTransform();
          t.push_back(TColorTransform::Create(TColorTransformType::Alpha, opacity));
          TDrawingColor c = solid->Get_Color();
          if (c.Get_ColorType() == TDrawingColorType::System)
            c = TDrawingColor::FromSystem(c.Get_System(), t);
          else if (c.Get_ColorType() == TDrawingColorType::RGB)
            c = TDrawingColor::FromRgb(uint8_t(c.Get_RGB() >> 16), uint8_t(c.Get_RGB() >> 8), uint8_t(c.Get_RGB()),
                                       t);
          props->FShapeFill = TShapeFill_Create(props->FShapeFill->Get_HasFill(), TSolidFill_Create(c));
        }
    } else if (IsVml(name, u"imagedata")) {
      std::vector<uint8_t> bytes;
      TXlsImgType type = TXlsImgType::Unknown;
      ReadImageData(bytes, type, *props);
      const IBlipPtr blip = TBlip_Create(TBlipCompression::None, bytes, UString(), TDrawing::ContentTypeOf(type));
      props->BlipFill = TBlipFill_Create(0, false, blip.get(), {}, TBlipFillStretch::Create({}));
    } else {
      r.GetXml();
    }
  });
  options->Set_ObjectType(objectType);
  options->LegacyKept.NoStroke = !stroke && objectType == TObjectType::Comment;
  options->LegacyKept.Attributes.ShrinkToFit();
  return props;
}

// ---------------------------------------------------------------------------
// Groups
//
// A group holds its shapes in a space of its own: "coordorigin" is the
// space's top-left corner, "coordsize" its size, and each shape's style
// gives its place in it as plain numbers. The group itself is placed by
// its style (lengths from the sheet's top-left corner) and becomes a group
// object whose anchor covers that rectangle; its shapes keep their places
// in the group's space, so the group moves and sizes them as a whole.

void TXlsxRecordLoader::ReadLegacyGroup(TSheet& Sheet, TLegacyInfo& Legacy,
                                        std::map<int32_t, TLegacyShapeType>& ShapeTypes) {
  TOpenXmlReader& r = DataStream;
  const UString id = r.GetAttribute(u"id");
  // A chart sheet places its legacy shapes in the chart's own units.
  if (Sheet.SheetType() == TSheetType::Chart) {
    TraceVml(u"A group of legacy shapes (\"" + id +
             u"\") of a chart sheet was not read: its shapes are left out of the sheet's objects and of a copy.");
    r.GetXml();
    return;
  }
  const TLegacyPlace place = LegacyPlaceOf(r.GetAttribute(u"style"));
  int32_t left = 0;
  std::shared_ptr<TObjectProperties> group = ReadLegacyGroupElement(Sheet, ShapeTypes, 0, left);
  if (left > 0)
    TraceVml(u"A group of legacy shapes (\"" + id + u"\") held " + IntToString(left) +
             u" shape(s) that could not be read: they are left out of the sheet's objects and of a copy.");
  if (!group) return;
  // Lengths from the sheet's top-left corner, in EMU as written: while the
  // group keeps the anchor made of them, it is written back at them.
  const TLegacyRect rect = LegacyRectOf(place);
  TDrawingSheetSizes sizes(Settings.Xls, Sheet);
  const TClientAnchor anchor = LegacyAnchorOfRect(sizes, rect, TZozAnchorType::MoveAndResize);
  auto asRead = std::make_shared<TXlsxObjectAsRead>();
  TXlsxAnchorAsRead written;
  written.Kind = TCellAnchorType::Absolute;
  written.X = rect.X;
  written.Y = rect.Y;
  written.Cx = rect.Cx;
  written.Cy = rect.Cy;
  written.Made = anchor;
  asRead->Anchor = written;
  group->_XlsxAsRead = std::move(asRead);
  // The anchor holds 1-based rows and columns while the sheet is read.
  group->FAnchor = anchor.Inc();
  Legacy.ObjProps.Add(group);
}

std::shared_ptr<TObjectProperties> TXlsxRecordLoader::ReadLegacyGroupElement(
    TSheet& Sheet, std::map<int32_t, TLegacyShapeType>& ShapeTypes, int32_t depth, int32_t& left) {
  TOpenXmlReader& r = DataStream;
  std::shared_ptr<TObjectProperties> group = CreateStandardObjProps();
  const UString id = r.GetAttribute(u"id");
  if (!id.empty() && id[0] == u'\0')
    group->LegacyId = id;
  else if (!id.empty())
    group->FShapeName = id;
  const UString spid = r.GetAttribute(u"spid", OfficeNamespace);
  if (!spid.empty()) group->LegacyId = spid;
  group->FAltText = r.GetAttribute(u"alt");
  group->FHidden = ReadShapeStyle(r.GetAttribute(u"style"));
  const auto [ox, oy] = SpacePair(r.GetAttribute(u"coordorigin"), 0);
  const auto [cw, ch] = SpacePair(r.GetAttribute(u"coordsize"), 1000);
  group->ChOffs = TDrawingPoint::Create(TDrawingCoordinate::Create(int64_t(std::llround(ox))),
                                        TDrawingCoordinate::Create(int64_t(std::llround(oy))));
  group->ChExt = TUISize::Create(std::max(cw, 0.0), std::max(ch, 0.0));
  auto options = std::make_shared<TShapeProperties>();
  options->Set_ObjectType(TObjectType::Group);
  group->FShapeOptions = options;
  const bool wasInGroup = std::exchange(FInLegacyGroup, true);
  struct TRestore {
    bool& Flag;
    bool Was;
    ~TRestore() { Flag = Was; }
  } restore{FInLegacyGroup, wasInGroup};
  ReadXlsxChildren(r, [&] {
    const UString name = r.RecordName();
    if (IsVml(name, u"shape")) {
      const TLegacyPlace place = LegacyPlaceOf(r.GetAttribute(u"style"));
      TObjectType objectType = TObjectType::Undefined;
      int32_t cellRow = -1, cellCol = -1;
      std::shared_ptr<TObjectProperties> shape = ReadLegacyShapeElement(Sheet, ShapeTypes, objectType, cellRow, cellCol);
      // A note's box belongs to its cell, not to a group.
      if (!shape || objectType == TObjectType::Undefined || objectType == TObjectType::Comment) {
        ++left;
        return;
      }
      // The group places its shapes.
      shape->FAnchor = TClientAnchor::Null();
      PlaceInGroup(*shape, place);
      group->FGroupedShapes.push_back(std::move(shape));
    } else if (IsVml(name, u"group")) {
      if (depth + 1 >= MaxLegacyGroupDepth) {
        ++left;
        r.GetXml();
        return;
      }
      const TLegacyPlace place = LegacyPlaceOf(r.GetAttribute(u"style"));
      std::shared_ptr<TObjectProperties> nested = ReadLegacyGroupElement(Sheet, ShapeTypes, depth + 1, left);
      if (!nested) return;
      PlaceInGroup(*nested, place);
      group->FGroupedShapes.push_back(std::move(nested));
    } else if (IsVml(name, u"shapetype")) {
      ReadLegacyShapeType(ShapeTypes);
    } else if (IsOffice(name, u"lock")) {
      KeepLegacyAttributes(r, options->LegacyKept, TLegacyVmlElement::Lock, false, LegacyLockNames);
      r.GetXml();
    } else {
      // Other drawing elements (lines, ovals, pictures without a shape)
      // are not read.
      if (IsOtherVmlDrawing(name)) ++left;
      r.GetXml();
    }
  });
  if (group->FGroupedShapes.empty()) return nullptr;
  return group;
}

// ---------------------------------------------------------------------------
// Client data

void TXlsxRecordLoader::ReadClientData(TObjectProperties& props, TSheet& Sheet, TObjectType& objectType,
                                       int32_t& cellRow, int32_t& cellCol) {
  TOpenXmlReader& r = DataStream;
  const TObjectType kind = XlsxVml::ObjectTypeOfVmlWord(r.GetAttribute(u"ObjectType"));
  if (kind == TObjectType::Undefined) {
    r.FinishTagAndIgnoreChildren();
    return;
  }
  objectType = kind;
  ReadActualClientData(objectType, props, cellRow, cellCol, Sheet);
}

void TXlsxRecordLoader::ReadActualClientData(TObjectType objectType, TObjectProperties& props, int32_t& cellRow,
                                             int32_t& cellCol, TSheet& Sheet) {
  TOpenXmlReader& r = DataStream;
  UString anchorText;
  TZozAnchorType anchorType = TZozAnchorType::MoveAndResize;
  auto textProps = [&]() -> TObjectTextProperties& {
    if (!props.FTextProperties) props.FTextProperties = std::make_unique<TObjectTextProperties>();
    return *props.FTextProperties;
  };
  auto spin = [&]() -> TSpinProperties& {
    if (props.FSpinProperties.IsNull()) props.FSpinProperties = TSpinProperties::Create();
    return props.FSpinProperties;
  };
  auto combo = [&]() -> TComboBoxProperties& {
    props.EnsureComboBoxProperties();
    return *props.FComboBoxProperties;
  };
  ReadXlsxChildren(r, [&] {
    const std::u16string_view n = ExcelLocal(r.RecordName());
    if (n == u"Anchor") anchorText = r.ReadValueAsString();
    else if (n == u"MoveWithCells") {
      if (ReadLegacyBoolean()) anchorType = TZozAnchorType::DontMoveAndDontResize;
    } else if (n == u"SizeWithCells") {
      if (ReadLegacyBoolean())
        anchorType = anchorType == TZozAnchorType::MoveAndResize ? TZozAnchorType::MoveAndDontResize
                                                                 : TZozAnchorType::DontMoveAndDontResize;
    } else if (n == u"Row") cellRow = r.ReadValueAsInt() + 1;
    else if (n == u"Column") cellCol = r.ReadValueAsInt() + 1;
    else if (n == u"Locked") props.FLock = ReadLegacyBoolean();
    else if (n == u"DefaultSize") props.FDefaultSize = ReadLegacyBoolean();
    else if (n == u"Disabled") props.FDisabled = ReadLegacyBoolean();
    else if (n == u"PrintObject") props.FPrint = ReadLegacyBoolean();
    else if (n == u"AutoFill") props.FAutoFill = ReadLegacyBoolean();
    else if (n == u"AutoLine") props.FAutoLine = ReadLegacyBoolean();
    else if (n == u"AutoPict") props.FAutoPic = ReadLegacyBoolean();
    else if (n == u"Camera") props.FIsCameraObject = ReadLegacyBoolean();
    else if (n == u"FmlaMacro") props.FMacro = r.ReadValueAsString();
    else if (n == u"FmlaLink" || n == u"FmlaTxbx" || n == u"FmlaPict") props.FLinkedFmla = r.ReadValueAsString();
    else if (n == u"TextHAlign") {
      textProps().FHAlignment = ReadLegacyHAlignment();
      if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get())) options->LegacyKept.StatesHAlign = true;
    } else if (n == u"TextVAlign") {
      textProps().FVAlignment = ReadLegacyVAlignment();
      if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get())) options->LegacyKept.StatesVAlign = true;
    }
    else if (n == u"LockText") textProps().FLockText = ReadLegacyBoolean();
    else if (n == u"Checked") {
      const int32_t v = r.ReadValueAsInt();
      if (v == 1) props.FCheckboxState = TCheckboxState::Checked;
      if (v == 2) props.FCheckboxState = TCheckboxState::Indeterminate;
    } else if (n == u"MapOCX") SetIsOCX(props, ReadLegacyBoolean());
    else if (n == u"CF") {
      const UString format = Trim(r.ReadValueAsString());
      if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get())) options->LegacyClipFormat = format;
    }
    else if (n == u"NoThreeD" || n == u"NoThreeD2") props.FIs3D = !ReadLegacyBoolean();
    else if (n == u"FmlaRange") combo().FFormulaRange = r.ReadValueAsString();
    else if (n == u"DropLines") combo().FDropLines = r.ReadValueAsInt();
    else if (n == u"Sel") combo().FSel = r.ReadValueAsInt();
    else if (n == u"SelType") {
      combo().FSelectionType = GetSelTypeLegacy(r.ReadValueAsString());
      if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get()))
        options->LegacyKept.StatesSelType = true;
    }
    else if (n == u"MultiSel") combo().FMultiSel = GetMultiSel(r.ReadValueAsString());
    else if (n == u"Val") spin().FVal = r.ReadValueAsInt();
    else if (n == u"Min") spin().Min = r.ReadValueAsInt();
    else if (n == u"Max") spin().Max = r.ReadValueAsInt();
    else if (n == u"Inc") spin().Incr = r.ReadValueAsInt();
    else if (n == u"Page") spin().Page = r.ReadValueAsInt();
    else if (n == u"Dx") spin().Dx = r.ReadValueAsInt();
    else if (n == u"Horiz") {
      // A bare entry says true, as the other switches of the client data;
      // "f" or "False" says the bar stands upright.
      const UString text = Trim(r.ReadValueAsString());
      spin().IsHorizontal = !(text == u"false" || text == u"f" || text == u"False");
      if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get()))
        options->LegacyKept.EnsureControl().HorizText = text;
    } else r.GetXml();
  });
  std::vector<UString> parts;
  for (size_t start = 0; !anchorText.empty();) {
    const size_t comma = anchorText.find(u',', start);
    parts.push_back(anchorText.substr(start, comma == UString::npos ? UString::npos : comma - start));
    if (comma == UString::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 8) {
    if (Sheet.SheetType() != TSheetType::Chart && !FInLegacyGroup) {
      TDrawingSheetSizes sizes(Settings.Xls, Sheet);
      PlaceByStyle(objectType, props, cellRow, cellCol, anchorType, sizes);
    }
    return;
  }
  if (Sheet.SheetType() == TSheetType::Chart) {
    props.FAnchor = TClientAnchor::Create(true, anchorType, gs(parts, 2, 1), gs(parts, 3, 1), gs(parts, 0, 1),
                                          gs(parts, 1, 1), gs(parts, 6, 1), gs(parts, 7, 1), gs(parts, 4, 1),
                                          gs(parts, 5, 1));
    return;
  }
  // The workbook's screen scaling is 100 until the workbook object keeps one.
  const int32_t scaling = 100;
  const double divisor = objectType == TObjectType::Comment || scaling <= 0 ? 1.0 : scaling / 100.0;
  auto cell = [&](int32_t i) { return std::clamp(gs(parts, i, 1), 0, TZozConsts::Max_Columns() + 1); };
  auto row = [&](int32_t i) { return std::clamp(gs(parts, i, 1), 0, TZozConsts::Max_Rows() + 1); };
  // Offsets in pixels become anchor units of the very cell they lie in.
  TDrawingSheetSizes sizes(Settings.Xls, Sheet);
  TClientAnchor a = TClientAnchor::Create();
  a.FAnchorType = anchorType;
  a.FCol1 = cell(0);
  a.FDx1 = XlsxVml::PixToDx(&sizes, a.FCol1, gs(parts, 1, divisor));
  a.FRow1 = row(2);
  a.FDy1 = XlsxVml::PixToDy(&sizes, a.FRow1, gs(parts, 3, divisor));
  a.FCol2 = cell(4);
  a.FDx2 = XlsxVml::PixToDx(&sizes, a.FCol2, gs(parts, 5, divisor));
  a.FRow2 = row(6);
  a.FDy2 = XlsxVml::PixToDy(&sizes, a.FRow2, gs(parts, 7, divisor));
  // The text goes back as read while the anchor stays the one made of it.
  if (auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get()))
    options->LegacyKept.Anchor = XlsxVml::LegacyAnchorAsRead(anchorText, &sizes, a);
  // The anchor holds 1-based rows and columns while the sheet is read.
  props.FAnchor = a.Inc();
}

int32_t TXlsxRecordLoader::gs(const std::vector<UString>& parts, int32_t index, double divisor) {
  const UString t = Trim(parts[size_t(index)]);
  if (t.empty()) return 0;
  const int32_t value = Convert::ToInt32(t, CultureInfo::InvariantCulture);
  if (divisor == 1.0) return value;
  return int32_t(std::clamp<double>(std::nearbyint(value / divisor), INT32_MIN, INT32_MAX));
}

std::vector<bool> TXlsxRecordLoader::GetMultiSel(const UString& text) {
  std::vector<int32_t> numbers;
  int32_t largest = 0;
  for (const UString& item : StrSplit(text, u",", true)) {
    int32_t n = 0;
    if (!TryParse(Trim(item), NumberStyles::Integer, CultureInfo::InvariantCulture, n) || n <= 0) continue;
    // A selection index past any list the format allows is no selection.
    if (n > 32767) continue;
    numbers.push_back(n);
    largest = std::max(largest, n);
  }
  std::vector<bool> result(size_t(largest), false);
  for (int32_t n : numbers) result[size_t(n - 1)] = true;
  return result;
}

TListBoxSelectionType TXlsxRecordLoader::GetSelTypeLegacy(const UString& text) {
  if (text == u"Multi") return TListBoxSelectionType::Multi;
  if (text == u"Extend") return TListBoxSelectionType::Extend;
  return TListBoxSelectionType::Single;
}

THZozAlignment TXlsxRecordLoader::ReadLegacyHAlignment() {
  const UString t = DataStream.ReadValueAsString();
  if (t == u"Center") return THZozAlignment::center;
  if (t == u"Right") return THZozAlignment::right;
  if (t == u"Justify") return THZozAlignment::justify;
  if (t == u"Distributed") return THZozAlignment::distributed;
  return THZozAlignment::left;
}

TVZozAlignment TXlsxRecordLoader::ReadLegacyVAlignment() {
  const UString t = DataStream.ReadValueAsString();
  if (t == u"Center") return TVZozAlignment::center;
  if (t == u"Bottom") return TVZozAlignment::bottom;
  if (t == u"Justify") return TVZozAlignment::justify;
  if (t == u"Distributed") return TVZozAlignment::distributed;
  return TVZozAlignment::top;
}

void TXlsxRecordLoader::SetIsOCX(TObjectProperties& props, bool value) {
  auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
  if (!options) {
    auto made = std::make_shared<TShapeProperties>();
    options = made.get();
    props.FShapeOptions = std::move(made);
  }
  options->Set_IsActiveX(value);
}

// ---------------------------------------------------------------------------
// Lengths

namespace {

int64_t LegacyMeasure(const UString& text, bool pixels) {
  const UString t = Trim(text);
  if (t.empty()) return 0;
  UString number = t, unit;
  if (t.size() > 2 && (!IsDigit(t.back()) || !IsDigit(t[t.size() - 2]))) {
    unit = t.substr(t.size() - 2);
    number = Trim(std::u16string_view(t).substr(0, t.size() - 2));
  }
  double value = 0;
  if (!ConvertToNumber(number, CultureInfo::InvariantCulture, value)) return 0;
  double result;
  if (unit.empty()) result = value;
  else if (unit == u"cm") result = pixels ? value / 2.54 * 96 : value * 360000;
  else if (unit == u"mm") result = pixels ? value / 25.4 * 96 : value * 36000;
  else if (unit == u"in") result = pixels ? value * 96 : value * 914400;
  else if (unit == u"pt") result = pixels ? value * 96 / 72 : value * 12700;
  else if (unit == u"pc") result = pixels ? value * 1152 / 72 : value * 152400;
  else if (unit == u"px") result = pixels ? value : value * 9525;
  else return 0;
  return TXlsxRecordLoader::GetLong(result);
}

}  // namespace

int64_t TXlsxRecordLoader::GetLegacyMeasureInEMU(const UString& text) { return LegacyMeasure(text, false); }
int64_t TXlsxRecordLoader::GetLegacyMeasureInPix(const UString& text) { return LegacyMeasure(text, true); }

int64_t TXlsxRecordLoader::GetLong(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  return int64_t(value);
}

// ---------------------------------------------------------------------------
// Pictures

void TXlsxRecordLoader::ReadImageData(std::vector<uint8_t>& bytes, TXlsImgType& imageType,
                                      TBaseImageProperties& props) {
  TOpenXmlReader& r = DataStream;
  UString contentType;
  // The relationship's id is in the office namespace, not the usual one.
  const UString relId = r.GetAttribute(u"relid", OfficeNamespace);
  bytes.clear();
  if (!relId.empty()) {
    TRelationship rel;
    bytes = r.GetRelationshipDataById(relId, 0, 0, contentType, rel);
  }
  imageType = TDrawing::GetImageType(bytes, contentType);
  props.FFileName = r.GetAttribute(u"title", OfficeNamespace);
  props.FCropArea = TCropArea::Create(ReadLegacyPercentFF(u"croptop", 0), ReadLegacyPercentFF(u"cropbottom", 0),
                                      ReadLegacyPercentFF(u"cropleft", 0), ReadLegacyPercentFF(u"cropright", 0));
  props.FBrightness = ReadLegacyPercentFF(u"blacklevel", 0);
  props.FContrast = ReadLegacyPercentFF(u"gain", 0x10000);
  props.FGamma = ReadLegacyPercentFF(u"gamma", 0);
  props.FGrayscale = GetLegacyBoolean(r.GetAttribute(u"grayscale"));
  props.FBiLevel = GetLegacyBoolean(r.GetAttribute(u"bilevel"));
  TDrawingColor key;
  const UString chroma = r.GetAttribute(u"chromakey");
  if (!chroma.empty() && ReadLegacyColor(chroma, key, TDrawingColor::FromRgb(255, 255, 255)))
    props.FTransparentColor = key.ToColor(Settings.Xls).Value & 0xFFFFFF;
  r.FinishTag();
}

int32_t TXlsxRecordLoader::ReadLegacyPercentFF(std::u16string_view attName, int32_t defaultValue) {
  const UString t = Trim(DataStream.GetAttribute(attName));
  if (t.empty()) return defaultValue;
  if (t.back() == u'f') {
    int32_t v = 0;
    return TryParse(t.substr(0, t.size() - 1), NumberStyles::Integer, CultureInfo::InvariantCulture, v)
               ? v
               : defaultValue;
  }
  double d = 0;
  if (!ConvertToNumber(t, CultureInfo::InvariantCulture, d) || std::isnan(d)) return defaultValue;
  const double v = d * 65536;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return INT32_MIN;
  return int32_t(std::trunc(v));
}

// ---------------------------------------------------------------------------
// Values

bool TXlsxRecordLoader::GetLegacyBoolean(const UString& text) {
  return text == u"t" || text == u"T" || text == u"true" || text == u"True";
}

bool TXlsxRecordLoader::GetLegacyBoolean(const UString& text, bool defaultValue) {
  return text.empty() ? defaultValue : GetLegacyBoolean(text);
}

bool TXlsxRecordLoader::ReadLegacyBoolean() {
  const UString t = DataStream.ReadValueAsString();
  return !(t == u"false" || t == u"f" || t == u"False");
}

double TXlsxRecordLoader::GetLegacyDouble(std::u16string_view attName, double defaultValue) {
  double v = 0;
  return ReadLegacyDouble(DataStream.GetAttribute(attName), v) ? v : defaultValue;
}

bool TXlsxRecordLoader::ReadLegacyDouble(const UString& text, double& value) {
  value = 0;
  const UString t = Trim(text);
  if (t.empty()) return false;
  if (t.back() == u'f') {
    value = double(Convert::ToInt64(Trim(std::u16string_view(t).substr(0, t.size() - 1)))) / 65536.0;
    return true;
  }
  if (t.back() == u'%') {
    value = Convert::ToDouble(Trim(std::u16string_view(t).substr(0, t.size() - 1)), CultureInfo::InvariantCulture) /
            100.0;
    return true;
  }
  value = Convert::ToDouble(t, CultureInfo::InvariantCulture);
  return true;
}

bool TXlsxRecordLoader::ReadLegacyColor(const UString& text, TDrawingColor& color,
                                        const TDrawingColor& defaultColor) const {
  return XlsxVml::LegacyColorOfText(text, Settings.Xls, color, defaultColor);
}

bool TXlsxRecordLoader::TryGetSysColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor) {
  return XlsxVml::LegacySysColor(text, color, defaultColor);
}

bool TXlsxRecordLoader::GetLegacyIndexedColor(const UString& text, TDrawingColor& color,
                                              const TDrawingColor& defaultColor) const {
  return XlsxVml::LegacyIndexedColor(text, Settings.Xls, color, defaultColor);
}

TDrawingColor TXlsxRecordLoader::ReadLegacyColorDef(const UString& text, const TDrawingColor& defaultColor) const {
  TDrawingColor c;
  return ReadLegacyColor(text, c, defaultColor) ? c : defaultColor;
}

IFillStylePtr TXlsxRecordLoader::ReadLegacyFillColor(const UString& text, IFillStylePtr fallback,
                                                     const TDrawingColor& defaultColor) const {
  TDrawingColor c;
  if (ReadLegacyColor(text, c, defaultColor)) return TSolidFill_Create(c);
  return fallback;
}

IFillStylePtr TXlsxRecordLoader::ReadLegacyFill(double& opacity, const IFillStylePtr& currentSolidFill) {
  TOpenXmlReader& r = DataStream;
  opacity = GetLegacyDouble(u"opacity", -1.0);
  if (!GetLegacyBoolean(r.GetAttribute(u"on"), true)) {
    r.FinishTagAndIgnoreChildren();
    return std::make_shared<TNoFill>();
  }
  const UString type = r.GetAttribute(u"type");
  IFillStylePtr fill;
  if (type == u"frame" || type == u"pattern" || type == u"tile") {
    UString contentType;
    TRelationship rel;
    const UString relId = r.GetAttribute(u"relid", OfficeNamespace);
    std::vector<uint8_t> bytes;
    if (!relId.empty()) bytes = r.GetRelationshipDataById(relId, 0, 0, contentType, rel);
    const IBlipPtr blip = TBlip_Create(TBlipCompression::None, bytes, UString(), contentType);
    std::unique_ptr<TBlipFillMode> mode;
    if (type == u"frame") mode = TBlipFillStretch::Create({});
    else mode = TBlipFillTile::Create(TDrawingRectAlign::TopLeft, TFlipMode::None, {}, {}, 1, 1);
    fill = TBlipFill_Create(0, GetLegacyBoolean(r.GetAttribute(u"rotate")), blip.get(), {}, std::move(mode));
  } else if (type == u"gradient" || type == u"gradientRadial") {
    // The first colour is the fill's own when it names one, else the
    // shape's fill colour; each end colour has its own opacity.
    const TDrawingColor base = currentSolidFill ? static_cast<TSolidFill&>(*currentSolidFill).Get_Color()
                                                : TDrawingColor::FromRgb(255, 255, 255);
    UString first = r.GetAttribute(u"color");
    if (first.empty()) first = r.GetAttribute(u"color1");
    const TDrawingColor color1 = WithLegacyOpacity(ReadLegacyColorDef(first, base), opacity);
    double opacity2 = -1;
    if (!ReadLegacyDouble(r.GetAttribute(u"opacity2", OfficeNamespace), opacity2)) opacity2 = -1;
    const TDrawingColor color2 =
        WithLegacyOpacity(ReadLegacyColorDef(r.GetAttribute(u"color2"), TDrawingColor::FromRgb(255, 255, 255)),
                          opacity2);
    opacity = -1;
    std::vector<TDrawingGradientStop> stops =
        XlsxVml::LegacyFocusedStops(ReadLegacyGradientStops(color1, color2, r.GetAttribute(u"colors")),
                                    GetLegacyDouble(u"focus", 0));
    fill = TGradientFill_Create(NullableTDrawingRelativeRect(), GetLegacyBoolean(r.GetAttribute(u"rotate")),
                                TFlipMode::None, std::move(stops),
                                type == u"gradient" ? ReadLegacyLinearGradientDef() : ReadLegacyRadialGradientDef());
  } else {
    fill = ReadLegacyFillColor(r.GetAttribute(u"color"), currentSolidFill, TDrawingColor::FromRgb(255, 255, 255));
  }
  r.FinishTagAndIgnoreChildren();
  return fill;
}

std::vector<TDrawingGradientStop> TXlsxRecordLoader::ReadLegacyGradientStops(const TDrawingColor& color1,
                                                                                const TDrawingColor& color2,
                                                                                const UString& colors) const {
  std::vector<TDrawingGradientStop> stops{TDrawingGradientStop::Create(0, color1)};
  UString list = colors;
  std::replace(list.begin(), list.end(), u',', u';');
  for (const UString& entry : StrSplit(list, u";", true)) {
    const UString item = Trim(entry);
    const size_t space = item.find(u' ');
    if (space == UString::npos || space == 0) continue;
    double position = 0;
    if (!ReadLegacyDouble(item.substr(0, space), position)) continue;
    TDrawingColor color;
    if (!ReadLegacyColor(Trim(std::u16string_view(item).substr(space + 1)), color,
                         TDrawingColor::FromRgb(255, 255, 255)))
      continue;
    if (!(position > stops.back().Get_Position()) || position >= 1.0) continue;
    stops.push_back(TDrawingGradientStop::Create(position, color));
  }
  stops.push_back(TDrawingGradientStop::Create(1, color2));
  return stops;
}

std::unique_ptr<TDrawingGradientDef> TXlsxRecordLoader::ReadLegacyLinearGradientDef() {
  return TDrawingLinearGradient::Create(GetLegacyDouble(u"angle", 0), false);
}

std::unique_ptr<TDrawingGradientDef> TXlsxRecordLoader::ReadLegacyRadialGradientDef() {
  // The centre's corner and size, as fractions of the shape, become the
  // rectangle the gradient grows from.
  const UString position = DataStream.GetAttribute(u"focusposition");
  const UString size = DataStream.GetAttribute(u"focussize");
  NullableTDrawingRelativeRect fillTo;
  if (!Trim(position).empty() || !Trim(size).empty()) {
    auto pair = [](const UString& text, double& a, double& b) {
      a = b = 0;
      const size_t comma = text.find(u',');
      ReadLegacyDouble(text.substr(0, comma), a);
      if (comma != UString::npos) ReadLegacyDouble(text.substr(comma + 1), b);
    };
    double x, y, w, h;
    pair(position, x, y);
    pair(size, w, h);
    fillTo = TDrawingRelativeRect::Create(x, y, 1 - x - w, 1 - y - h);
  }
  return TDrawingPathGradient::Create(fillTo, TPathShadeType::Rect);
}

void TXlsxRecordLoader::ReadLegacyStroke(TObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  if (props.FShapeLine) {
    const ILineStylePtr old = props.FShapeLine->Get_LineStyle();
    // The stroke's colour stands for the shape's.
    IFillStylePtr color = old ? old->Get_Fill() : nullptr;
    if (const UString text = r.GetAttribute(u"color"); !text.empty())
      color = ReadLegacyFillColor(text, color, TDrawingColor::FromRgb(0, 0, 0));
    props.FShapeLine = TShapeLine_Create(
        props.FShapeLine->Get_HasLine(),
        TLineStyle_Create(color, old ? old->Get_Width() : NullableInt32(),
                          NullableTPenAlignment(), XlsxVml::GetLegacytLineCap(r.GetAttribute(u"endcap")),
                          XlsxVml::GetLegacyCompoundLineStyle(r.GetAttribute(u"linestyle")),
                          XlsxVml::GetLegacyLineDashing(r.GetAttribute(u"dashstyle")),
                          XlsxVml::GetLegacyJoinStyle(r.GetAttribute(u"joinstyle")), NullableRealNumber(),
                          ReadLegacyArrow(r, u"start"), ReadLegacyArrow(r, u"end")));
  }
  r.FinishTagAndIgnoreChildren();
}

void TXlsxRecordLoader::ReadLegacyShadow(TObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  // A shadow that names no colour is grey, as VML draws it; its opacity is
  // the colour's alpha, and its offset (2pt right and down when the shadow
  // names none) the distance and direction it is cast in.
  const TDrawingColor grey = TDrawingColor::FromRgb(128, 128, 128);
  const UString colorText = r.GetAttribute(u"color");
  TDrawingColor color = grey;
  if (GetLegacyBoolean(r.GetAttribute(u"on")) && (colorText.empty() || ReadLegacyColor(colorText, color, grey))) {
    double opacity = -1;
    if (!ReadLegacyDouble(r.GetAttribute(u"opacity"), opacity)) opacity = -1;
    color = WithLegacyOpacity(color, opacity);
    // Each part of the offset that is missing is the standard 2pt.
    const UString offsetText = r.GetAttribute(u"offset");
    const size_t comma = offsetText.find(u',');
    const UString x = Trim(offsetText.substr(0, comma));
    const UString y = comma == UString::npos ? UString() : Trim(offsetText.substr(comma + 1));
    const XlsxVml::TLegacyShadowOffset offset = XlsxVml::LegacyShadowOffset(
        x.empty() ? XlsxVml::LegacyShadowStep : GetLegacyMeasureInEMU(x),
        y.empty() ? XlsxVml::LegacyShadowStep : GetLegacyMeasureInEMU(y));
    if (!props.FEffectStyle) props.FEffectStyle = TEffectStyle_Create();
    props.FEffectStyle->EnsureEffectLst()->OuterShadow = std::make_unique<TOuterShadowEffect>(
        color, 0, offset.Distance, offset.Direction, 1.0, 1.0, 0.0, 0.0, TDrawingRectAlign::Center, false);
  }
  r.FinishTagAndIgnoreChildren();
}

void TXlsxRecordLoader::ReadTextBox(TObjectProperties& props) {
  ReadTextStyle(props);
  // The markup inside the box is kept as read; a comment's text comes from
  // the comments part alone.
  auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
  if (!options) {
    auto made = std::make_shared<TShapeProperties>();
    options = made.get();
    props.FShapeOptions = std::move(made);
  }
  options->LegacyTextBoxXml = DataStream.ReadLegacyValue();
}

void TXlsxRecordLoader::ReadTextStyle(TObjectProperties& props) {
  const UString style = DataStream.GetAttribute(u"style");
  if (style.empty()) return;
  bool vertical = false;
  int32_t alternative = 0;
  for (const auto& [name, value] : StyleItems(style)) {
    if (name == u"layout-flow") vertical = value == u"vertical";
    else if (name == u"mso-fit-shape-to-text") props.FAutoSize = GetLegacyBoolean(value);
    else if (name == u"mso-layout-flow-alt") {
      if (value == u"bottom-to-top") alternative = 1;
      else if (value == u"top-to-bottom") alternative = 3;
    }
  }
  if (!vertical) return;
  if (!props.FTextProperties) props.FTextProperties = std::make_unique<TObjectTextProperties>();
  props.FTextProperties->FTextRotation = alternative == 1   ? TTextRotation::Rotated90Degrees
                                         : alternative == 3 ? TTextRotation::Vertical
                                                            : TTextRotation::RotatedMinus90Degrees;
}

bool TXlsxRecordLoader::ReadShapeStyle(const UString& style) {
  for (const auto& [name, value] : StyleItems(style))
    if (name == u"visibility" && value == u"hidden") return true;
  return false;
}

bool TXlsxRecordLoader::ReadLock(bool defaultValue) {
  const bool result = GetLegacyBoolean(DataStream.GetAttribute(u"aspectratio"), defaultValue);
  DataStream.FinishTagAndIgnoreChildren();
  return result;
}

std::shared_ptr<TObjectProperties> TXlsxRecordLoader::CreateStandardObjProps() {
  auto props = std::make_shared<TObjectProperties>();
  props->FAnchor = TClientAnchor::Null();
  props->FCropArea = TCropArea::Create();
  props->FTransparentColor = -1;
  props->FBrightness = 0;
  props->FContrast = 65536;
  props->FGamma = 0;
  props->FLock = true;
  props->FPrint = true;
  props->FPublished = false;
  props->FDisabled = false;
  props->FDefaultSize = false;
  props->FAutoFill = false;
  props->FAutoLine = true;
  props->FAutoPic = false;
  props->FLockAspectRatio = false;
  props->FTextProperties = std::make_unique<TObjectTextProperties>();
  props->FAutoSize = false;
  props->FShapeFill = nullptr;
  props->FShapeLine = nullptr;
  props->FHidden = false;
  props->FIs3D = true;
  return props;
}

}  // namespace dedodiv
