#pragma once
// DrawingML rich text: the text of shapes, text boxes, comments and chart
// labels as paragraphs of runs, each run with its own text properties, and
// the hyperlink of a shape or run.
//
// Every record here is a value: it is built whole and changed only by making
// a new value (ReplaceRun, ReplaceParagraph, WithNewFieldIds ...). A rich
// string shares its paragraph array between copies, since drawing code copies
// texts freely; the texts of a paragraph and of a rich string are computed
// once, when the value is built.
//
// Order: text properties compare field by field (fills, lines and effects
// by their own order, a value before none, nullable fields a value before
// null); kept paragraph XML compares ordinally.
//
// ToRichString and FromRichString convert to and from the cells' rich
// strings; the workbook gives the default font, the theme fonts and the
// colours (drawing/workbook_text_services.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/values/drawing_coordinate.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TStyleWorkbook;
class TShapeFont;
class IFillStyle;
class ILineStyle;
class IEffectProperties;
enum class THZozAlignment : int32_t;
using UString = std::u16string;

enum class TDrawingFontAlign : uint8_t { Automatic = 0, Top = 1, Center = 2, BaseLine = 3, Bottom = 4 };

// The underline line and underline fill of a run, kept as the XML read.
struct TDrawingUnderline {
  UString xmlLine;
  UString xmlFill;

  static TDrawingUnderline Create(const UString& line, const UString& fill) { return TDrawingUnderline{line, fill}; }
  bool IsNull() const { return xmlLine.empty() && xmlFill.empty(); }
  bool HasValue() const { return !IsNull(); }
  // The line XML, then the fill XML, ordinally.
  int32_t CompareTo(const TDrawingUnderline& other) const;
  friend bool operator==(const TDrawingUnderline&, const TDrawingUnderline&) = default;
};

struct TDrawingHyperlink {
  UString Url;
  UString BaseUrl;
  UString TargetFrame;
  bool AddToHistory = false;
  bool HighlightClick = false;
  bool EndsSounds = false;
  UString Hint;
  UString Action;

  static TDrawingHyperlink Create() { return TDrawingHyperlink{}; }
  static TDrawingHyperlink Null() { return TDrawingHyperlink{}; }
  static TDrawingHyperlink Create(const UString& url, const UString& baseUrl, const UString& targetFrame,
                                  const UString& hint, const UString& action, bool highlightClick, bool addToHistory,
                                  bool endsSounds) {
    return TDrawingHyperlink{url, baseUrl, targetFrame, addToHistory, highlightClick, endsSounds, hint, action};
  }
  TDrawingHyperlink Clone() const { return *this; }
  static TDrawingHyperlink CloneLink(const TDrawingHyperlink& link) { return link.IsNull() ? Null() : link.Clone(); }
  bool IsNull() const { return Url.empty(); }
  bool HasValue() const { return !IsNull(); }
  // The address resolved against the base address.
  UString Get_FullUrl() const;
  // CurrentWorkbook for an empty address or one that starts with "#", UNC
  // for "file:///\", LocalFile for "file:///", URL otherwise.
  THyperLinkType GetLinkType() const;
  // The text before the first "#" and the mark after it.
  static void ParseUrl(const UString& url, UString& text, UString& mark);
  static UString JoinTextAndMark(const UString& text, const UString& mark);
  // The workbook's form: kind, text and mark from the address, no description.
  THyperLink ToHyperLink() const;
  // Null for a workbook hyperlink that says nothing; the description and the
  // kind are not carried over.
  static TDrawingHyperlink FromHyperLink(const THyperLink& link);
  // Url, BaseUrl, TargetFrame, Hint, Action ordinally, then HighlightClick,
  // AddToHistory, EndsSounds (false first).
  int32_t CompareTo(const TDrawingHyperlink& other) const;
  bool Equals(const TDrawingHyperlink& other) const { return *this == other; }
  friend bool operator==(const TDrawingHyperlink&, const TDrawingHyperlink&) = default;
};

// The attributes of run properties, named after their XML attributes.
struct TDrawingTextAttributes {
  NullableBoolean Kumimoji;
  UString Lang;
  UString AltLang;
  NullableInt32 Size;  // hundredths of a point
  NullableBoolean Bold;
  NullableBoolean Italic;
  NullableTDrawingUnderlineStyle Underline;
  NullableTDrawingTextStrike Strike;
  NullableInt32 Kern;
  NullableTDrawingTextCapitalization Capitalization;
  NullableTDrawingCoordinate Spacing;
  NullableBoolean NormalizeH;
  NullableRealNumber Baseline;  // a fraction of the font size, up when positive
  NullableBoolean NoProof;
  bool Dirty = false;
  bool Err = false;
  bool SmartTagClean = false;
  int32_t SmartTagId = 0;
  UString BookmarkLinkTarget;

  static TDrawingTextAttributes Create(NullableBoolean kumimoji, const UString& lang, const UString& altLang,
                                       NullableInt32 size, NullableBoolean bold, NullableBoolean italic,
                                       NullableTDrawingUnderlineStyle underline, NullableTDrawingTextStrike strike,
                                       NullableInt32 kern, NullableTDrawingTextCapitalization capitalization,
                                       NullableTDrawingCoordinate spacing, NullableBoolean normalizeH,
                                       NullableRealNumber baseline, NullableBoolean noProof, bool dirty, bool err,
                                       bool smartTagClean, int32_t smartTagId, const UString& bookmarkLinkTarget);
  // Nothing set.
  static TDrawingTextAttributes GetEmpty() { return TDrawingTextAttributes{}; }
  // Every field in declared order.
  int32_t CompareTo(const TDrawingTextAttributes& other) const;
  bool Equals(const TDrawingTextAttributes& other) const { return CompareTo(other) == 0; }
  friend bool operator==(const TDrawingTextAttributes& a, const TDrawingTextAttributes& b) { return a.Equals(b); }
};

// The properties of one run (or of a paragraph's end mark, or a paragraph's
// default for its runs). Fill, line and effects are shared immutable values.
struct TDrawingTextProperties {
  std::shared_ptr<IFillStyle> Fill;
  std::shared_ptr<ILineStyle> Line;
  std::shared_ptr<IEffectProperties> Effects;
  NullableTDrawingColor Highlight;
  TDrawingUnderline Underline;
  NullableTThemeTextFont Latin;
  NullableTThemeTextFont EastAsian;
  NullableTThemeTextFont ComplexScript;
  NullableTThemeTextFont Symbol;
  TDrawingHyperlink HyperlinkClick;
  TDrawingHyperlink HyperlinkMouseOver;
  bool RightToLeft = false;
  TDrawingTextAttributes Attributes;

  static TDrawingTextProperties Create(std::shared_ptr<IFillStyle> fill, std::shared_ptr<ILineStyle> line,
                                       std::shared_ptr<IEffectProperties> effects,
                                       const NullableTDrawingColor& highlight, const TDrawingUnderline& underline,
                                       const NullableTThemeTextFont& latin, const NullableTThemeTextFont& eastAsian,
                                       const NullableTThemeTextFont& complexScript,
                                       const NullableTThemeTextFont& symbol, const TDrawingHyperlink& hyperlinkClick,
                                       const TDrawingHyperlink& hyperlinkMouseOver, bool rightToLeft,
                                       const TDrawingTextAttributes& attributes);
  static TDrawingTextProperties CreateEmpty() { return TDrawingTextProperties{}; }
  static TDrawingTextProperties GetEmpty() { return TDrawingTextProperties{}; }
  // Nothing set at all.
  bool Get_IsEmpty() const;
  bool IsEmpty() const { return Get_IsEmpty(); }
  // Every field in declared order.
  int32_t CompareTo(const TDrawingTextProperties& other) const;
  bool Equals(const TDrawingTextProperties& other) const { return CompareTo(other) == 0; }
  friend bool operator==(const TDrawingTextProperties& a, const TDrawingTextProperties& b) { return a.Equals(b); }
};

// The same fields, set one by one while a reader collects them.
struct TMutableDrawingTextProperties : TDrawingTextProperties {
  static TMutableDrawingTextProperties Create() { return TMutableDrawingTextProperties{}; }
  static TMutableDrawingTextProperties Get_Empty() { return TMutableDrawingTextProperties{}; }
  TDrawingTextProperties GetProps() const { return static_cast<const TDrawingTextProperties&>(*this); }
};

// A piece of text with one set of properties; a run with a field name is a
// text field (its id a GUID in braces), a run holding one line feed a break.
struct TDrawingTextRun {
  UString Text;
  TDrawingTextProperties TextProperties;
  UString FieldName;
  UString FieldId;

  static TDrawingTextRun Create() { return TDrawingTextRun{}; }
  static TDrawingTextRun Create(const UString& text, const UString& fieldName, const UString& fieldId,
                                const TDrawingTextProperties& properties) {
    return TDrawingTextRun{text, properties, fieldName, fieldId};
  }
  static TDrawingTextRun Create(const UString& text, const TDrawingTextProperties& properties) {
    return TDrawingTextRun{text, properties, UString(), UString()};
  }
  static TDrawingTextRun CreateField(const UString& fieldName, const UString& fieldId, const UString& text,
                                     const TDrawingTextProperties& properties) {
    return TDrawingTextRun{text, properties, fieldName, fieldId};
  }
  bool Get_IsFieldName() const { return !FieldName.empty(); }
  bool Get_IsBreak() const { return Text == u"\n"; }
  // Unchanged without a field id; otherwise the same field with a new id.
  TDrawingTextRun WithNewFieldId() const;
  // Text, FieldName, FieldId ordinally, then the properties.
  int32_t CompareTo(const TDrawingTextRun& other) const;
  friend bool operator==(const TDrawingTextRun& a, const TDrawingTextRun& b) { return a.CompareTo(b) == 0; }
};

// The properties of a paragraph; the defaults are those of GetEmpty.
struct TDrawingParagraphProperties {
  int32_t MarL = 347663;  // EMU
  int32_t MarR = 0;       // EMU
  int32_t Lvl = 0;
  TDrawingCoordinate Indent = TDrawingCoordinate::Create(-342900);
  NullableTDrawingAlignment Algn;
  TDrawingCoordinate DefTabSz;
  NullableBoolean Rtl;
  bool EaLnBrk = true;
  TDrawingFontAlign FontAlgn = TDrawingFontAlign::BaseLine;
  bool LatinLnBrk = true;
  bool HangingPunct = false;
  TDrawingTextProperties DefaultTextRunProperties;
  bool HasDefaultTextRunProperties = false;
  // Children of "pPr" the model does not interpret (spacing, bullets, tab
  // stops, extensions), as read, in order: those the file has before
  // "defRPr" and those after it, written back in the same places.
  UString UnknownXml;
  UString UnknownXmlAfterDefaults;

  static TDrawingParagraphProperties Create(int32_t marL, int32_t marR, int32_t lvl, TDrawingCoordinate indent,
                                            NullableTDrawingAlignment algn, TDrawingCoordinate defTabSz,
                                            NullableBoolean rtl, bool eaLnBrk, TDrawingFontAlign fontAlgn,
                                            bool latinLnBrk, bool hangingPunct,
                                            const TDrawingTextProperties& defaultTextRunProperties,
                                            bool hasDefaultTextRunProperties);
  static TDrawingParagraphProperties GetEmpty() { return TDrawingParagraphProperties{}; }
  // GetEmpty with the alignment.
  static TDrawingParagraphProperties FromAlign(TDrawingAlignment alignment);
  TDrawingParagraphProperties WithDefaultTextRunProperties(const TDrawingTextProperties& properties) const;
  // MarL, MarR, Lvl, Indent, Algn, DefTabSz, Rtl, EaLnBrk, FontAlgn,
  // LatinLnBrk, HangingPunct, then whether there are default run properties
  // and those properties, then the kept XML (ordinally).
  int32_t CompareTo(const TDrawingParagraphProperties& other) const;
  friend bool operator==(const TDrawingParagraphProperties& a, const TDrawingParagraphProperties& b) {
    return a.CompareTo(b) == 0;
  }
};

class TDrawingTextParagraph {
 public:
  TDrawingTextParagraph() = default;

  // The runs are copied; UnknownXml is paragraph XML the reader did not
  // interpret, written back as it was read.
  static TDrawingTextParagraph Create(std::span<const TDrawingTextRun> runs,
                                      const TDrawingParagraphProperties& properties,
                                      const TDrawingTextProperties& endParagraphProperties,
                                      const UString& unknownXml);
  static TDrawingTextParagraph Create(std::span<const TDrawingTextRun> runs,
                                      const TDrawingParagraphProperties& properties,
                                      const TDrawingTextProperties& endParagraphProperties);
  // One run with the whole text, line feeds included, and empty properties.
  static TDrawingTextParagraph Create(const UString& text, const TDrawingParagraphProperties& properties,
                                      const TDrawingTextProperties& endParagraphProperties);

  // ERangeError outside 0 .. Get_TextRunCount() - 1.
  const TDrawingTextRun& TextRun(int32_t index) const;
  int32_t Get_TextRunCount() const { return static_cast<int32_t>(FRuns.size()); }
  const std::vector<TDrawingTextRun>& Get_Runs() const { return FRuns; }
  const TDrawingParagraphProperties& Get_Properties() const { return FProperties; }
  const TDrawingTextProperties& Get_EndParagraphProperties() const { return FEndParagraphProperties; }
  const UString& Get_UnknownXml() const { return FUnknownXml; }
  // The run texts joined.
  const UString& Get_Text() const { return FText; }

  // A copy with the run at index replaced; an index outside the runs gives
  // an unchanged copy.
  TDrawingTextParagraph ReplaceRun(int32_t index, const TDrawingTextRun& run) const;
  // The runs with the one at index replaced (unchanged outside the runs).
  std::vector<TDrawingTextRun> ReplaceOneRun(int32_t index, const TDrawingTextRun& run) const;
  // Every field run gets a new id.
  TDrawingTextParagraph WithNewFieldIds() const;

  // Kept XML first decides: a paragraph without it first, two with it by
  // their XML (ordinally) alone. Otherwise the run count, the runs, the
  // properties, the end properties.
  int32_t CompareTo(const TDrawingTextParagraph& other) const;
  friend bool operator==(const TDrawingTextParagraph& a, const TDrawingTextParagraph& b) {
    return a.CompareTo(b) == 0;
  }

 private:
  TDrawingTextParagraph(std::vector<TDrawingTextRun> runs, const TDrawingParagraphProperties& properties,
                        const TDrawingTextProperties& endParagraphProperties, const UString& unknownXml);

  std::vector<TDrawingTextRun> FRuns;
  TDrawingParagraphProperties FProperties;
  TDrawingTextProperties FEndParagraphProperties;
  UString FUnknownXml;
  UString FText;
};

// The text a field run stands for, by field name; used by ToRichString.
using TDrawingFieldText = std::function<TRichString(const UString& fieldName)>;

class TDrawingRichString {
 public:
  TDrawingRichString() = default;
  // Create(text).
  TDrawingRichString(const UString& text);  // NOLINT(google-explicit-constructor)

  static TDrawingRichString Null() { return TDrawingRichString{}; }
  // One paragraph of one run with the whole text and empty properties.
  static TDrawingRichString Create(const UString& text);
  // The same, the paragraph aligned.
  static TDrawingRichString Create(const UString& text, TDrawingAlignment alignment);
  // The paragraphs are copied.
  static TDrawingRichString Create(std::span<const TDrawingTextParagraph> paragraphs);

  // ERangeError outside 0 .. Get_ParagraphCount() - 1.
  const TDrawingTextParagraph& Paragraph(int32_t index) const;
  int32_t Get_ParagraphCount() const { return FParagraphs ? static_cast<int32_t>(FParagraphs->size()) : 0; }
  std::span<const TDrawingTextParagraph> Get_Paragraphs() const;
  // The paragraph texts joined with line feeds.
  const UString& Get_Value() const { return FValue; }
  const UString& ToString() const { return FValue; }
  int32_t Get_Length() const { return static_cast<int32_t>(FValue.size()); }
  bool Get_IsEmpty() const { return FValue.empty(); }
  // No paragraphs.
  bool IsNull() const { return Get_ParagraphCount() == 0; }
  bool HasValue() const { return !IsNull(); }
  // Some paragraph holds XML the reader did not interpret.
  bool HasUnknownXml() const;

  // A copy with the paragraph at index replaced; unchanged outside the range.
  TDrawingRichString ReplaceParagraph(int32_t index, const TDrawingTextParagraph& paragraph) const;
  // Every field run gets a new id (copied text must not share field ids).
  TDrawingRichString WithNewFieldIds() const;

  // The paragraph count, then the paragraphs.
  int32_t CompareTo(const TDrawingRichString& other) const;
  bool Equals(const TDrawingRichString& other) const { return CompareTo(other) == 0; }
  friend bool operator==(const TDrawingRichString& a, const TDrawingRichString& b) { return a.Equals(b); }

  // The paragraph alignment for a cell's horizontal alignment.
  static TDrawingAlignment DrawingHAlignFromAlign(THZozAlignment alignment);

  // --- Cell rich strings ---

  // The text as a cell rich string: paragraphs joined with line feeds, one
  // font run wherever the resulting font changes. The workbook may be none
  // (every run is then 8-point black Tahoma); the shape font may be none.
  // The default font stands in for the workbook's default font when it has
  // a value; fieldText, when given, supplies the text of field runs.
  TRichString ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont) const;
  TRichString ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont,
                           const TZozFont& defaultFont) const;
  TRichString ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont, const TZozFont& defaultFont,
                           const TDrawingFieldText& fieldText) const;
  // The font run of the first run at 0, or (-1, the null font) when the
  // first paragraph says nothing about fonts. defaultFont is the chart
  // font's font, or the null font for a chart font without one.
  TRTFRun FirstRun(const TStyleWorkbook* xls, const TShapeFont* shapeFont, const TZozFont& defaultFont) const;

  // A cell rich string as drawing text, one paragraph per line when
  // splitLines is set. Paragraph and run formatting come from the first
  // paragraph of `existing`, or from the alignment when it is null.
  static TDrawingRichString FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                           const TDrawingRichString& existing, TDrawingAlignment alignment,
                                           bool splitLines);
  static TDrawingRichString FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                           const TDrawingRichString& existing, TDrawingAlignment alignment);
  static TDrawingRichString FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                           TDrawingAlignment alignment);
  // New text in the formatting of this text.
  TDrawingRichString ReplaceText(const TRichString& text, const TStyleWorkbook* xls) const;

 private:
  explicit TDrawingRichString(std::vector<TDrawingTextParagraph> paragraphs);

  std::shared_ptr<const std::vector<TDrawingTextParagraph>> FParagraphs;
  UString FValue;
};

}  // namespace dedodiv
