#pragma once
// DrawingML text values that shapes carry: the hyperlink of a shape and the
// rich text of its text body. The paragraphs themselves (runs, paragraph and
// run properties) and the conversions to and from cell rich strings come
// with the rich text model; here the rich string holds them by reference, as
// copies share them, and compares them by identity until they can compare
// by value.

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TCoreExcelFile;
class TShapeFont;
struct TDrawingTextParagraph;  // one paragraph of DrawingML text (rich text model)
using UString = std::u16string;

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
  friend bool operator==(const TDrawingHyperlink&, const TDrawingHyperlink&) = default;
};

struct TDrawingRichString {
  std::shared_ptr<const std::vector<TDrawingTextParagraph>> Paragraphs;
  UString CachedValue;

  static TDrawingRichString Null() { return TDrawingRichString{}; }
  bool IsNull() const;
  bool HasValue() const { return !IsNull(); }
  // The text as a cell rich string, fonts resolved against the workbook and
  // the shape's font.
  TRichString ToRichString(const TCoreExcelFile* xls, const TShapeFont* font) const;
  friend bool operator==(const TDrawingRichString& a, const TDrawingRichString& b) {
    return a.Paragraphs == b.Paragraphs && a.CachedValue == b.CachedValue;
  }
};

}  // namespace dedodiv
