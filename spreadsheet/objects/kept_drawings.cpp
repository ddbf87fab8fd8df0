// Kept DrawingML drawings following their cells (see kept_drawings.h). The
// part text is edited in place with the kept-XML scanner: only the numbers
// of moved anchors and the formulas whose printed text changed are
// replaced, everything else stays exactly as read.

#include "spreadsheet/objects/kept_drawings.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

namespace {

using KeptXml::TKeptEdit;
using KeptXml::TKeptTag;

// --- Part text ---

bool IsDrawingPart(const TPartsAndRelationships& part) {
  return EndsWith(part.ContentType, u"drawing+xml") || EndsWith(part.ContentType, u"chartshapes+xml");
}

bool IsChartPart(const TPartsAndRelationships& part) {
  return EndsWith(part.ContentType, u"chart+xml") || EndsWith(part.ContentType, u"chartex+xml");
}

// The part's bytes as text, when they are UTF-8 that decodes and encodes
// back to the same bytes; bom tells whether they start with a byte-order mark.
std::optional<UString> PartText(const std::vector<uint8_t>& data, bool& bom) {
  bom = data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  if (data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
    return std::nullopt;
  const std::span<const uint8_t> body(data.data() + (bom ? 3 : 0), data.size() - (bom ? 3 : 0));
  const TEncoding& utf8 = TUTF8EncodingNoBom::Instance();
  UString text = utf8.GetString(body);
  const std::vector<uint8_t> back = utf8.GetBytes(text);
  if (!std::equal(back.begin(), back.end(), body.begin(), body.end())) return std::nullopt;
  return text;
}

// The part holds the text from then on, in place of bytes it may have left
// in its package.
void SetPartText(TPartsAndRelationships& part, const UString& text, bool bom) {
  std::vector<uint8_t> bytes;
  if (bom) bytes = {0xEF, 0xBB, 0xBF};
  const std::vector<uint8_t> body = TUTF8EncodingNoBom::Instance().GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  SetKeptPartBytes(part, std::move(bytes));
}

// --- Formulas of a part ---

struct TTextSpan {
  size_t Begin = 0;
  size_t End = 0;
  bool Attribute = false;
};

// The tags FormulaSpans needs of the part's text: a drawing's every tag
// (any may have a text link), a chart's "f" elements only, with the tag
// after each (a chart's caches hold most of its tags); false for text the
// scanner cannot follow.
bool ScanFormulaTags(const TPartsAndRelationships& part, const UString& xml, std::vector<TKeptTag>& tags) {
  if (IsChartPart(part)) return KeptXml::ScanTagsNamed(xml, u"f", tags);
  return KeptXml::ScanTags(xml, tags);
}

// The formulas of a chart part ("f" elements of one text each) and the
// text links of a drawing part's shapes, from the tags of ScanFormulaTags.
std::vector<TTextSpan> FormulaSpans(const TPartsAndRelationships& part, const std::vector<TKeptTag>& tags) {
  std::vector<TTextSpan> spans;
  const bool chart = IsChartPart(part);
  const bool drawing = IsDrawingPart(part);
  for (size_t i = 0; i < tags.size(); ++i) {
    const TKeptTag& tag = tags[i];
    if (chart && tag.Opens(u"f") && !tag.SelfClosing && i + 1 < tags.size() && tags[i + 1].Closes(u"f"))
      spans.push_back({tag.End, tags[i + 1].Begin, false});
    if (drawing && !tag.Closing)
      if (const KeptXml::TKeptAtt* att = tag.Att(u"textlink"))
        if (att->ValueEnd > att->ValueBegin) spans.push_back({att->ValueBegin, att->ValueEnd, true});
  }
  return spans;
}

// The texts of a chart part's formulas, as FormulaSpans finds them, scanned
// in the part's UTF-8 bytes: only each formula's text is decoded (a chart's
// caches make most of the part). False where PartText or the scan refuses
// the part.
bool ChartFormulaTexts(const std::vector<uint8_t>& data, std::vector<std::optional<UString>>& texts) {
  if (data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
    return false;
  const bool bom = data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  const std::string_view body(reinterpret_cast<const char*>(data.data()) + (bom ? 3 : 0),
                              data.size() - (bom ? 3 : 0));
  if (!platform::IsValidUtf8(body)) return false;
  std::vector<KeptXml::TKeptTag8> tags;
  if (!KeptXml::ScanTagsNamed(body, "f", tags)) return false;
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i].Opens("f") && !tags[i].SelfClosing && i + 1 < tags.size() && tags[i + 1].Closes("f"))
      texts.push_back(
          KeptXml::Unescaped(platform::Utf8ToUtf16(body.substr(tags[i].End, tags[i + 1].Begin - tags[i].End))));
  return true;
}

std::optional<UString> Printed(TParsedTokenList& tokens, IFormulaPrintGlobals& print) {
  try {
    return TFormulaConvertInternalToText::AsString(tokens, 0, 0, nullptr, &print,
                                                   TZozConsts::Max_FormulaStringConstant(), true, false, false, true,
                                                   TWState());
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
}

// Every part of the tree in pre-order with its number.
template <class F>
void ForEachPart(TPartsAndRelationships& part, size_t& index, F&& f) {
  f(part, index++);
  for (const auto& child : part.RelatedParts) ForEachPart(*child, index, f);
}

size_t PartCount(TPartsAndRelationships& root) {
  size_t n = 0;
  ForEachPart(root, n, [](TPartsAndRelationships&, size_t) {});
  return n;
}

// Every kept formula's tokens through the change; a formula whose tokens
// cannot follow keeps its text from then on.
template <class F>
void EditTokens(TKeptDrawingList& list, F&& change) {
  for (const auto& drawing : list.Items)
    for (auto& formulas : drawing->Formulas)
      for (TKeptPartFormula& f : formulas) {
        if (!f.Tokens) continue;
        try {
          change(*f.Tokens);
        } catch (const EDedoDivException&) {
          f.Tokens.reset();
        }
      }
}

// --- Anchors ---

// One end of an anchor: the cell and the offset into it, with where their
// numbers stand in the text.
struct TAnchorPoint {
  int64_t Value[2] = {0, 0};   // row, column
  int64_t Offset[2] = {0, 0};  // rowOff, colOff
  std::optional<TTextSpan> ValueSpan[2];
  std::optional<TTextSpan> OffsetSpan[2];
  bool Changed = false;
};

enum class TAnchorKind { TwoCell, OneCell, Absolute };

struct TAnchor {
  TAnchorKind Kind = TAnchorKind::TwoCell;
  TAnchorPoint From;
  std::optional<TAnchorPoint> To;
};

std::optional<int64_t> Number(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\r' || s.front() == u'\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r' || s.back() == u'\n'))
    s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && s.front() == u'-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 15) return std::nullopt;
  int64_t v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  return negative ? -v : v;
}

// The point whose element opens at tags[i]; none when it is not complete.
std::optional<TAnchorPoint> ReadPoint(const UString& xml, const std::vector<TKeptTag>& tags, size_t i) {
  const std::u16string_view local = tags[i].LocalName;
  TAnchorPoint p;
  bool seen[4] = {false, false, false, false};
  for (size_t k = i + 1; k < tags.size() && !tags[k].Closes(local); ++k) {
    static constexpr std::u16string_view kNames[4] = {u"row", u"col", u"rowOff", u"colOff"};
    for (int n = 0; n < 4; ++n) {
      if (!tags[k].Opens(kNames[n]) || tags[k].SelfClosing || k + 1 >= tags.size() || !tags[k + 1].Closes(kNames[n]))
        continue;
      const TTextSpan span{tags[k].End, tags[k + 1].Begin, false};
      const std::optional<int64_t> v = Number(std::u16string_view(xml).substr(span.Begin, span.End - span.Begin));
      if (!v) return std::nullopt;
      seen[n] = true;
      if (n < 2) {
        p.Value[n] = *v;
        p.ValueSpan[n] = span;
      } else {
        p.Offset[n - 2] = *v;
        p.OffsetSpan[n - 2] = span;
      }
    }
  }
  if (!seen[0] || !seen[1] || p.Value[0] < 0 || p.Value[1] < 0) return std::nullopt;
  return p;
}

// The anchors of a drawing part, with the text of each.
// With controls, the anchors of a sheet's controls (controlPr's `anchor`).
std::vector<TAnchor> ReadAnchors(const UString& xml, const std::vector<TKeptTag>& tags, bool controls = false) {
  std::vector<TAnchor> anchors;
  for (size_t i = 0; i < tags.size(); ++i) {
    const TKeptTag& tag = tags[i];
    const bool control = controls && tag.Opens(u"anchor");
    const bool two = control || tag.Opens(u"twoCellAnchor");
    if ((!two && !tag.Opens(u"oneCellAnchor")) || tag.SelfClosing) continue;
    TAnchor a;
    a.Kind = two ? TAnchorKind::TwoCell : TAnchorKind::OneCell;
    if (control) {
      // A control's anchor says what it does with its cells in two flags,
      // both off unless set.
      const auto flag = [&](std::u16string_view name) {
        const KeptXml::TKeptAtt* att = tag.Att(name);
        if (att == nullptr) return false;
        const std::u16string_view v = std::u16string_view(xml).substr(att->ValueBegin, att->ValueEnd - att->ValueBegin);
        return v == u"1" || v == u"true";
      };
      a.Kind = !flag(u"moveWithCells") ? TAnchorKind::Absolute
               : flag(u"sizeWithCells") ? TAnchorKind::TwoCell
                                        : TAnchorKind::OneCell;
    } else if (two) {
      if (const KeptXml::TKeptAtt* editAs = tag.Att(u"editAs")) {
        const std::u16string_view v = std::u16string_view(xml).substr(editAs->ValueBegin,
                                                                      editAs->ValueEnd - editAs->ValueBegin);
        if (v == u"oneCell") a.Kind = TAnchorKind::OneCell;
        else if (v == u"absolute") a.Kind = TAnchorKind::Absolute;
      }
    }
    const std::u16string_view local = tag.LocalName;
    std::optional<TAnchorPoint> from, to;
    size_t k = i + 1;
    for (; k < tags.size() && !tags[k].Closes(local); ++k) {
      if (!from && tags[k].Opens(u"from") && !tags[k].SelfClosing) from = ReadPoint(xml, tags, k);
      else if (two && !to && tags[k].Opens(u"to") && !tags[k].SelfClosing) to = ReadPoint(xml, tags, k);
    }
    i = k;
    if (!from || (two && !to)) continue;  // not one the scanner can follow
    a.From = *from;
    a.To = to;
    anchors.push_back(std::move(a));
  }
  return anchors;
}

// The last line an end of an object covers in the direction (0 rows, 1
// columns): an end at the very start of a line covers the line before it.
int64_t LastLine(const TAnchor& a, int dir) {
  if (!a.To) return a.From.Value[dir];
  const int64_t v = a.To->Value[dir];
  return a.To->Offset[dir] == 0 && v > a.From.Value[dir] ? v - 1 : v;
}

// One line position through n lines inserted (n > 0) or deleted (n < 0)
// at first; a position in deleted lines goes to the start of what follows.
void ShiftPoint(TAnchorPoint& p, int dir, int64_t first, int64_t n, int64_t max) {
  int64_t& v = p.Value[dir];
  if (v < first || n == 0) return;
  if (n > 0) {
    v = std::min(v + n, max);
  } else if (v < first - n) {
    // An offset with nowhere to write its 0 leaves the point as it was.
    if (p.Offset[dir] != 0 && !p.OffsetSpan[dir]) return;
    v = first;
    p.Offset[dir] = 0;
  } else {
    v += n;
  }
  p.Changed = true;
}

void MoveBy(TAnchorPoint& p, int64_t rows, int64_t cols) {
  if (rows == 0 && cols == 0) return;
  p.Value[0] = std::clamp<int64_t>(p.Value[0] + rows, 0, TZozConsts::Max_Rows());
  p.Value[1] = std::clamp<int64_t>(p.Value[1] + cols, 0, TZozConsts::Max_Columns());
  p.Changed = true;
}

UString Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

void WritePoint(const TAnchorPoint& p, std::vector<TKeptEdit>& edits) {
  if (!p.Changed) return;
  for (int dir = 0; dir < 2; ++dir) {
    edits.push_back({p.ValueSpan[dir]->Begin, p.ValueSpan[dir]->End, Decimal(p.Value[dir])});
    if (p.OffsetSpan[dir] && p.Offset[dir] == 0)
      edits.push_back({p.OffsetSpan[dir]->Begin, p.OffsetSpan[dir]->End, u"0"});
  }
}

// One anchor through the block inserted (counts > 0) or deleted (counts <
// 0): rows shift within the block's columns, columns within its rows.
void InsertIntoAnchor(TAnchor& a, const TXlsCellRange& block, int32_t rowCount, int32_t colCount) {
  const int dir = rowCount != 0 ? 0 : 1;
  const int64_t n = rowCount != 0 ? int64_t(rowCount) * block.RowCount() : int64_t(colCount) * block.ColCount();
  const int64_t first = dir == 0 ? block.Top : block.Left;
  const int64_t across0 = dir == 0 ? block.Left : block.Top;
  const int64_t across1 = dir == 0 ? block.Right : block.Bottom;
  const int64_t max = dir == 0 ? TZozConsts::Max_Rows() : TZozConsts::Max_Columns();
  const int other = 1 - dir;
  if (a.From.Value[other] < across0 || LastLine(a, other) > across1) return;
  const int64_t was = a.From.Value[dir];
  ShiftPoint(a.From, dir, first, n, max);
  if (!a.To) return;
  if (a.Kind == TAnchorKind::TwoCell) {
    ShiftPoint(*a.To, dir, first, n, max);
  } else if (a.From.Value[dir] != was) {
    // Moves with its top-left cell and keeps its size in lines.
    a.To->Value[dir] = std::clamp<int64_t>(a.To->Value[dir] + a.From.Value[dir] - was, 0, max);
    a.To->Changed = true;
  }
}

// The anchors of the text through `change`; none when the text cannot be
// followed or no anchor moved.
template <class F>
std::optional<UString> EditAnchorText(const UString& xml, bool controls, F&& change) {
  std::vector<TKeptTag> tags;
  if (!KeptXml::ScanTags(xml, tags)) return std::nullopt;
  std::vector<TAnchor> anchors = ReadAnchors(xml, tags, controls);
  std::vector<TKeptEdit> edits;
  for (TAnchor& a : anchors) {
    if (a.Kind == TAnchorKind::Absolute) continue;
    change(a);
    WritePoint(a.From, edits);
    if (a.To) WritePoint(*a.To, edits);
  }
  if (edits.empty()) return std::nullopt;
  // Two points that read the same number cannot both be written: the edits
  // overlap, and the text stays as read.
  return KeptXml::ApplyEdits(xml, std::move(edits));
}

// The anchors of the drawing part through `change`, which edits the
// anchors it moves; the part's text changes only where an anchor moved.
template <class F>
void EditAnchors(TPartsAndRelationships& part, F&& change) {
  if (!IsDrawingPart(part)) return;
  bool bom = false;
  const std::optional<UString> xml = PartText(KeptPartBytes(part), bom);
  if (!xml) return;
  if (std::optional<UString> edited = EditAnchorText(*xml, false, change)) SetPartText(part, *edited, bom);
}

}  // namespace

std::unique_ptr<TKeptDrawing> TKeptDrawings::Keep(std::unique_ptr<TPartsAndRelationships> parts,
                                                  const TFormulaParser& parse, IFormulaPrintGlobals* print) {
  auto kept = std::make_unique<TKeptDrawing>();
  kept->Parts = std::move(parts);
  if (!kept->Parts) return kept;
  kept->Formulas.resize(PartCount(*kept->Parts));
  if (!parse || !print) return kept;
  size_t index = 0;
  ForEachPart(*kept->Parts, index, [&](TPartsAndRelationships& part, size_t n) {
    if (!IsChartPart(part) && !IsDrawingPart(part)) return;
    // Read, not held: a part left in its package stays there.
    std::vector<std::optional<UString>> texts;
    if (IsChartPart(part)) {
      if (!ChartFormulaTexts(KeptPartBytes(part), texts)) return;
    } else {
      bool bom = false;
      const std::optional<UString> xml = PartText(KeptPartBytes(part), bom);
      std::vector<TKeptTag> tags;
      if (!xml || !ScanFormulaTags(part, *xml, tags)) return;
      for (const TTextSpan& span : FormulaSpans(part, tags))
        texts.push_back(KeptXml::Unescaped(std::u16string_view(*xml).substr(span.Begin, span.End - span.Begin)));
    }
    for (const std::optional<UString>& text : texts) {
      TKeptPartFormula& f = kept->Formulas[n].emplace_back();
      if (!text || text->empty()) continue;
      try {
        f.Tokens = parse(*text);
      } catch (const EDedoDivException& e) {
        if (TDedoDivTrace::Get_HasListeners())
          TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(e.Message(), UString()));
      }
      if (!f.Tokens) continue;
      std::optional<UString> printed = Printed(*f.Tokens, *print);
      if (printed)
        f.Printed = std::move(*printed);
      else
        f.Tokens.reset();
    }
  });
  return kept;
}

std::unique_ptr<TKeptDrawingList> TKeptDrawings::Clone(const TKeptDrawingList& source, const TSheetInfo* sheetInfo) {
  auto copy = std::make_unique<TKeptDrawingList>();
  // Tokens naming other sheets or defined names are of their workbook.
  const bool otherWorkbook = sheetInfo && sheetInfo->DiffWorkbook();
  for (const auto& drawing : source.Items) {
    auto c = std::make_unique<TKeptDrawing>();
    if (drawing->Parts) c->Parts = drawing->Parts->Clone();
    for (const auto& formulas : drawing->Formulas) {
      auto& cf = c->Formulas.emplace_back();
      for (const TKeptPartFormula& f : formulas) {
        TKeptPartFormula& n = cf.emplace_back();
        n.Printed = f.Printed;
        if (!f.Tokens) continue;
        n.Tokens = TTokenManipulator::CloneForDestination(*f.Tokens, sheetInfo);
        if (n.Tokens && otherWorkbook && TTokenManipulator::HasExternRefs(*n.Tokens, true)) n.Tokens.reset();
      }
    }
    copy->Items.push_back(std::move(c));
  }
  copy->ObjectsChanged = source.ObjectsChanged;
  copy->ObjectsIncomplete = source.ObjectsIncomplete;
  copy->LeftOutByLoad = source.LeftOutByLoad;
  copy->LeftOutByLoadUnnamed = source.LeftOutByLoadUnnamed;
  return copy;
}

void TKeptDrawings::InsertRange(TKeptDrawingList& list, const TXlsCellRange& block, int32_t rowCount,
                                int32_t colCount, TSheetInfo* sheetInfo) {
  if (rowCount == 0 && colCount == 0) return;
  // Rows shift within the block's columns, columns within its rows.
  for (const auto& drawing : list.Items) {
    if (!drawing->Parts) continue;
    EditAnchors(*drawing->Parts, [&](TAnchor& a) { InsertIntoAnchor(a, block, rowCount, colCount); });
  }
  if (sheetInfo)
    EditTokens(list, [&](TParsedTokenList& tokens) {
      TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, *sheetInfo,
                                                   true, nullptr);
    });
}

std::optional<UString> TKeptDrawings::InsertRangeInControlAnchors(const UString& xml, const TXlsCellRange& block,
                                                                   int32_t rowCount, int32_t colCount) {
  if (rowCount == 0 && colCount == 0) return std::nullopt;
  return EditAnchorText(xml, true, [&](TAnchor& a) { InsertIntoAnchor(a, block, rowCount, colCount); });
}

void TKeptDrawings::MoveRange(TKeptDrawingList& list, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                              TSheetInfo* sheetInfo, bool arrangeReferences) {
  const int64_t rows = int64_t(newRow) - range.Top;
  const int64_t cols = int64_t(newCol) - range.Left;
  for (const auto& drawing : list.Items) {
    if (!drawing->Parts) continue;
    EditAnchors(*drawing->Parts, [&](TAnchor& a) {
      if (a.From.Value[0] < range.Top || a.From.Value[1] < range.Left || LastLine(a, 0) > range.Bottom ||
          LastLine(a, 1) > range.Right)
        return;
      MoveBy(a.From, rows, cols);
      if (a.To) MoveBy(*a.To, rows, cols);
    });
  }
  if (sheetInfo && arrangeReferences) ArrangeMoveFormulas(list, range, newRow, newCol, *sheetInfo);
}

void TKeptDrawings::ArrangeInsertFormulas(TKeptDrawingList& list, const TXlsCellRange& block, int32_t rowCount,
                                          int32_t colCount, TSheetInfo& sheetInfo) {
  if (rowCount == 0 && colCount == 0) return;
  EditTokens(list, [&](TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                                 nullptr);
  });
}

void TKeptDrawings::ArrangeMoveFormulas(TKeptDrawingList& list, const TXlsCellRange& range, int32_t newRow,
                                        int32_t newCol, TSheetInfo& sheetInfo) {
  EditTokens(list, [&](TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeMoveRange(tokens, range, -1, -1, newRow, newCol, sheetInfo, nullptr);
  });
}

void TKeptDrawings::ArrangeCopySheet(TKeptDrawingList& list, TSheetInfo& sheetInfo) {
  EditTokens(list, [&](TParsedTokenList& tokens) { TTokenManipulator::ArrangeInsertSheets(tokens, sheetInfo); });
}

void TKeptDrawings::UpdateDeletedRanges(TKeptDrawingList& list, TDeletedRanges& deletedRanges) {
  EditTokens(list, [&](TParsedTokenList& tokens) {
    TTokenManipulator::UpdateDeletedRanges(tokens, deletedRanges, deletedRanges.Names());
  });
}

void TKeptDrawings::UpdateTexts(TKeptDrawingList& list, IFormulaPrintGlobals& print) {
  for (const auto& drawing : list.Items) {
    if (!drawing->Parts) continue;
    size_t index = 0;
    ForEachPart(*drawing->Parts, index, [&](TPartsAndRelationships& part, size_t n) {
      if (n >= drawing->Formulas.size() || drawing->Formulas[n].empty()) return;
      std::vector<TKeptPartFormula>& formulas = drawing->Formulas[n];
      // The formulas print first: the text of a part none of whose formulas
      // changed is not read again.
      std::vector<std::optional<UString>> now(formulas.size());
      bool changed = false;
      for (size_t k = 0; k < formulas.size(); ++k) {
        if (!formulas[k].Tokens) continue;
        now[k] = Printed(*formulas[k].Tokens, print);
        changed = changed || (now[k] && *now[k] != formulas[k].Printed);
      }
      if (!changed) return;
      bool bom = false;
      const std::optional<UString> xml = PartText(KeptPartBytes(part), bom);
      std::vector<TKeptTag> tags;
      if (!xml || !ScanFormulaTags(part, *xml, tags)) return;
      const std::vector<TTextSpan> spans = FormulaSpans(part, tags);
      if (spans.size() != formulas.size()) return;
      std::vector<TKeptEdit> edits;
      for (size_t k = 0; k < spans.size(); ++k) {
        const TKeptPartFormula& f = formulas[k];
        if (!now[k] || *now[k] == f.Printed) continue;
        edits.push_back({spans[k].Begin, spans[k].End, KeptXml::Escaped(*now[k], spans[k].Attribute)});
      }
      if (edits.empty()) return;
      const std::optional<UString> edited = KeptXml::ApplyEdits(*xml, std::move(edits));
      if (!edited) return;
      SetPartText(part, *edited, bom);
      for (size_t k = 0; k < formulas.size(); ++k)
        if (now[k]) formulas[k].Printed = std::move(*now[k]);
    });
  }
}

}  // namespace dedodiv
