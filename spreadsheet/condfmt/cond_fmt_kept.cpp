// Conditional formats kept as read, following their sheet. The kept
// elements are text: their "sqref" (the attribute of a body element, the
// "xm:sqref" child of an element of the 2010 block), the rules' "dxfId" and
// the formulas are found with a small scanner over that text and replaced
// in place, so everything else stays exactly as read. Text the scanner
// cannot follow is left as it is.

#include "spreadsheet/condfmt/cond_fmt_kept.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/range_list.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/sheet_info.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"
#include "spreadsheet/condfmt/cond_fmt_rules.h"

namespace dedodiv {

namespace {

using KeptXml::ApplyEdits;
using KeptXml::Escaped;
using KeptXml::ScanTags;
using KeptXml::TKeptAtt;
using KeptXml::TKeptEdit;
using KeptXml::TKeptTag;
using KeptXml::Unescaped;

bool SameRanges(const std::vector<TXlsCellRange>& a, const std::vector<TXlsCellRange>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TXlsCellRange& x, const TXlsCellRange& y) {
    return x.Top == y.Top && x.Left == y.Left && x.Bottom == y.Bottom && x.Right == y.Right;
  });
}

// What becomes of the cells of one format; an empty result means none are left.
using TRangesEdit = std::function<std::vector<TXlsCellRange>(const std::vector<TXlsCellRange>&)>;

// The ranges of a series as written; none for text holding a range that
// cannot be read.
std::optional<std::vector<TXlsCellRange>> ReadSqref(std::u16string_view text) {
  std::vector<TXlsCellRange> ranges;
  try {
    ranges = TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, UString(text));
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
  if (ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [](const TXlsCellRange& r) { return r.IsNull(); }))
    return std::nullopt;
  return ranges;
}

// The "dxfId" of every rule, mapped.
void EditDxfIds(const UString& xml, const std::vector<TKeptTag>& tags, const TXlsxCondFmtKept::TDxfMap& map,
                std::vector<TKeptEdit>& edits) {
  for (const TKeptTag& tag : tags) {
    if (!tag.Opens(u"cfRule")) continue;
    const TKeptAtt* att = tag.Att(u"dxfId");
    if (!att) continue;
    const std::u16string_view value = std::u16string_view(xml).substr(att->ValueBegin, att->ValueEnd - att->ValueBegin);
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
      continue;
    int32_t index = 0;
    for (char16_t c : value) index = index * 10 + (c - u'0');
    const int32_t mapped = map(index);
    if (mapped == index) continue;
    const std::string digits = std::to_string(mapped);
    edits.push_back({att->ValueBegin, att->ValueEnd, UString(digits.begin(), digits.end())});
  }
}

// --- The formats of a kept record and their formulas ---

// A stretch of the kept text: an attribute's value or an element's text.
struct TKeptSpan {
  size_t Begin = 0;
  size_t End = 0;
  bool Attribute = false;
};

// One "conditionalFormatting" element of a kept record.
struct TKeptFormat {
  size_t Begin = 0;  // from its start tag to one past its end tag
  size_t End = 0;
  std::optional<TKeptSpan> Sqref;   // the text of its cells
  std::vector<TKeptSpan> Formulas;  // its formulas, escaped as in the file
};

// Whether a value ("cfvo") of the type holds a formula in its "val".
bool ValueHoldsFormula(std::u16string_view type) {
  return type == u"formula" || type == u"num" || type == u"percent" || type == u"percentile";
}

std::u16string_view ValueOf(const UString& xml, const TKeptSpan& span) {
  return std::u16string_view(xml).substr(span.Begin, span.End - span.Begin);
}

// The text of the element tags[i] opens, when it holds text alone.
std::optional<TKeptSpan> TextOf(const std::vector<TKeptTag>& tags, size_t i, std::u16string_view local) {
  if (!tags[i].Opens(local) || tags[i].SelfClosing || i + 1 >= tags.size() || !tags[i + 1].Closes(local))
    return std::nullopt;
  return TKeptSpan{tags[i].End, tags[i + 1].Begin, false};
}

// The formats of a record: the body element of a 2007 record (none when
// the text is not one), the elements of a 2010 block, in text order.
std::vector<TKeptFormat> FormatsOf(const UString& xml, const std::vector<TKeptTag>& tags, bool is2010) {
  std::vector<TKeptFormat> formats;
  if (!is2010) {
    if (tags.empty() || !tags.front().Opens(u"conditionalFormatting")) return formats;
    TKeptFormat f;
    f.Begin = tags.front().Begin;
    f.End = tags.back().End;
    if (const TKeptAtt* att = tags.front().Att(u"sqref")) f.Sqref = TKeptSpan{att->ValueBegin, att->ValueEnd, true};
    for (size_t i = 1; i < tags.size(); ++i) {
      if (std::optional<TKeptSpan> text = TextOf(tags, i, u"formula")) {
        f.Formulas.push_back(*text);
      } else if (tags[i].Opens(u"cfvo")) {
        const TKeptAtt* type = tags[i].Att(u"type");
        const TKeptAtt* val = tags[i].Att(u"val");
        if (type && val && ValueHoldsFormula(ValueOf(xml, {type->ValueBegin, type->ValueEnd})))
          f.Formulas.push_back({val->ValueBegin, val->ValueEnd, true});
      }
    }
    formats.push_back(std::move(f));
    return formats;
  }
  std::optional<TKeptFormat> open;
  for (size_t i = 0; i < tags.size(); ++i) {
    const TKeptTag& tag = tags[i];
    if (tag.Opens(u"conditionalFormatting") && !tag.SelfClosing) {
      open = TKeptFormat{};
      open->Begin = tag.Begin;
    } else if (!open) {
      continue;
    } else if (tag.Closes(u"conditionalFormatting")) {
      open->End = tag.End;
      formats.push_back(std::move(*open));
      open.reset();
    } else if (std::optional<TKeptSpan> sqref = TextOf(tags, i, u"sqref")) {
      open->Sqref = sqref;
    } else if (std::optional<TKeptSpan> f = TextOf(tags, i, u"f")) {
      open->Formulas.push_back(*f);
    }
  }
  return formats;
}

size_t FormulaCount(const std::vector<TKeptFormat>& formats) {
  size_t n = 0;
  for (const TKeptFormat& f : formats) n += f.Formulas.size();
  return n;
}

// The tokens of one formula read against the cell, references as cells;
// none for an empty text or one the parser refuses (traced).
std::unique_ptr<TParsedTokenList> ParseFormula(TXlsxFormulaBuilder& parser, int32_t sheet, int32_t row, int32_t col,
                                               std::u16string_view escaped) {
  const std::optional<UString> text = Unescaped(escaped);
  if (!text || text->empty()) return nullptr;
  try {
    return parser.Parse(sheet, row, col, *text, false);
  } catch (const EDedoDivException& e) {
    if (TDedoDivTrace::Get_Enabled())
      TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(e.Message(), UString()));
  }
  return nullptr;
}

// The formula as the file writes it; none when it cannot be printed.
std::optional<UString> Printed(TParsedTokenList& tokens, const TWorkbookGlobals& globals) {
  try {
    TWorkbookPrintGlobals print(globals);
    return TFormulaConvertInternalToText::AsString(tokens, 0, 0, nullptr, &print,
                                                   TZozConsts::Max_FormulaStringConstant(), true, true, false, true,
                                                   TWState());
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
}

using TKeptTokens = std::vector<std::unique_ptr<TParsedTokenList>>;

// What a change does to the tokens of one formula of a format, given the
// format's first range before and after the change (null where its cells
// do not change).
using TFormulaEdit =
    std::function<void(TParsedTokenList& tokens, const TXlsCellRange* before, const TXlsCellRange* after)>;

// The parts of a record a change edits; absent parts stay.
struct TRecordEdit {
  const TRangesEdit* Ranges = nullptr;
  const TXlsxCondFmtKept::TDxfMap* Dxf = nullptr;
  const TFormulaEdit* Formulas = nullptr;
  const TWorkbookGlobals* Globals = nullptr;  // prints the formulas a change moved
};

// The formula's tokens through the edit; its text replaced where the
// printed formula changed. False when the tokens could not follow: the
// formula then keeps its text, and its tokens are of no use any more.
bool EditFormula(const TKeptSpan& span, TParsedTokenList& tokens, const TRecordEdit& edit,
                 const TXlsCellRange* before, const TXlsCellRange* after, std::vector<TKeptEdit>& edits) {
  const std::optional<UString> was = Printed(tokens, *edit.Globals);
  try {
    (*edit.Formulas)(tokens, before, after);
  } catch (const EDedoDivException&) {
    return false;
  }
  const std::optional<UString> now = Printed(tokens, *edit.Globals);
  if (!was || !now) return false;
  if (*was != *now) edits.push_back({span.Begin, span.End, Escaped(*now, span.Attribute)});
  return true;
}

// Edits one kept record and the tokens of its formulas (when they match
// its text). False when no format of the record is left, so that the
// record goes.
bool EditKeptRecord(TFutureStorageRecord& record, TKeptTokens* tokens, const TRecordEdit& edit) {
  const UString& xml = record.Xml;
  std::vector<TKeptTag> tags;
  if (!ScanTags(xml, tags) || tags.empty()) return true;
  const bool is2010 = !record.ExtUri().empty();
  const std::vector<TKeptFormat> formats = FormatsOf(xml, tags, is2010);
  if (formats.empty()) return true;
  // Tokens that do not match the text are of no use any more.
  if (tokens && tokens->size() != FormulaCount(formats)) tokens->clear();
  const bool withTokens = tokens && !tokens->empty();
  const bool moveFormulas = withTokens && edit.Formulas && edit.Globals;
  std::vector<TKeptEdit> edits;
  TKeptTokens keptTokens;
  int32_t kept = 0;
  size_t first = 0;  // the format's first formula
  for (const TKeptFormat& f : formats) {
    std::vector<TXlsCellRange> before, after;
    bool removed = false;
    if (edit.Ranges && f.Sqref) {
      if (std::optional<std::vector<TXlsCellRange>> read = ReadSqref(ValueOf(xml, *f.Sqref))) {
        before = std::move(*read);
        after = (*edit.Ranges)(before);
        removed = after.empty();
        if (!removed && !SameRanges(before, after))
          edits.push_back({f.Sqref->Begin, f.Sqref->End, TOpenXmlWriter::GetSeriesOfRanges(after, false)});
      }
    }
    if (removed) {
      if (!is2010) return false;
      edits.push_back({f.Begin, f.End, UString()});
      first += f.Formulas.size();
      continue;
    }
    ++kept;
    for (size_t k = 0; k < f.Formulas.size(); ++k) {
      if (!withTokens) continue;
      std::unique_ptr<TParsedTokenList>& t = (*tokens)[first + k];
      if (moveFormulas && t &&
          !EditFormula(f.Formulas[k], *t, edit, before.empty() ? nullptr : &before.front(),
                       after.empty() ? nullptr : &after.front(), edits))
        t.reset();
      keptTokens.push_back(std::move(t));
    }
    first += f.Formulas.size();
  }
  if (kept == 0) return false;
  if (edit.Dxf && !is2010) EditDxfIds(xml, tags, *edit.Dxf, edits);
  if (!edits.empty()) record.Xml = ApplyEdits(xml, std::move(edits));
  if (withTokens) *tokens = std::move(keptTokens);
  return true;
}

// Every record of the list through the edit; records left without formats go.
void EditKeptRecords(TXlsxCondFmtList& list, const TRecordEdit& edit) {
  if (!list.FutureStorage) return;
  std::vector<TFutureStorageRecord>& records = list.FutureStorage->Records;
  list.KeptFormulas.resize(records.size());
  std::vector<TFutureStorageRecord> left;
  std::vector<TKeptTokens> leftTokens;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!EditKeptRecord(records[i], &list.KeptFormulas[i], edit)) continue;
    left.push_back(std::move(records[i]));
    leftTokens.push_back(std::move(list.KeptFormulas[i]));
  }
  records = std::move(left);
  list.KeptFormulas = std::move(leftTokens);
}

// Where a cell is after a block was inserted (counts > 0) or deleted
// (counts < 0) the given number of times (forward), or where the cell
// that is now there was before (back); none for a cell deleted, or
// inserted, or pushed off the sheet.
std::optional<std::pair<int32_t, int32_t>> MapCell(int32_t row, int32_t col, const TXlsCellRange& block,
                                                   int32_t rowCount, int32_t colCount, bool forward) {
  const auto moveLine = [forward](int32_t& at, int32_t first, int64_t count, int32_t max) {
    if (at < first) return true;
    if (!forward) count = -count;
    // Deleted going forward, inserted going back.
    if (count < 0 && at < first - count) return false;
    const int64_t moved = at + count;
    if (moved < 0 || moved > max) return false;
    at = int32_t(moved);
    return true;
  };
  if (rowCount != 0 && col >= block.Left && col <= block.Right &&
      !moveLine(row, block.Top, int64_t(rowCount) * block.RowCount(), TZozConsts::Max_Rows()))
    return std::nullopt;
  if (colCount != 0 && row >= block.Top && row <= block.Bottom &&
      !moveLine(col, block.Left, int64_t(colCount) * block.ColCount(), TZozConsts::Max_Columns()))
    return std::nullopt;
  return std::make_pair(row, col);
}

std::unique_ptr<TXlsxCfRule> CloneRule(const TXlsxCfRule& r, const TXlsxCondFmtKept::TDxfMap& mapDxf) {
  auto c = std::make_unique<TXlsxCfRule>();
  c->Kind = r.Kind;
  c->ID = r.ID;
  c->DxfId = (mapDxf && r.DxfId >= 0) ? mapDxf(r.DxfId) : r.DxfId;
  c->Priority = r.Priority;
  c->StopIfTrue = r.StopIfTrue;
  c->Formula1 = r.Formula1;
  c->Formula2 = r.Formula2;
  c->Formula1IsLiteral = r.Formula1IsLiteral;
  c->ConditionType = r.ConditionType;
  if (r.ColorScale) c->ColorScale = std::make_unique<TXlsxColorScale>(*r.ColorScale);
  if (r.DataBar) c->DataBar = std::make_unique<TXlsxDataBar>(*r.DataBar);
  if (r.IconSet) c->IconSet = std::make_unique<TXlsxIconSet>(*r.IconSet);
  c->IsBottom = r.IsBottom;
  c->IsPercent = r.IsPercent;
  c->Rank = r.Rank;
  c->TimePeriod = r.TimePeriod;
  c->IsBelowAverage = r.IsBelowAverage;
  c->IncludeAverage = r.IncludeAverage;
  c->StdDev = r.StdDev;
  return c;
}

}  // namespace

void TXlsxCondFmtKept::ParseLastRecord(TXlsxCondFmtList& list, TXlsxFormulaBuilder* parser, int32_t sheet) {
  if (!list.FutureStorage || list.FutureStorage->Records.empty()) return;
  const std::vector<TFutureStorageRecord>& records = list.FutureStorage->Records;
  list.KeptFormulas.resize(records.size());
  if (!parser) return;
  const UString& xml = records.back().Xml;
  std::vector<TKeptTag> tags;
  if (!ScanTags(xml, tags)) return;
  TKeptTokens tokens;
  for (const TKeptFormat& f : FormatsOf(xml, tags, !records.back().ExtUri().empty())) {
    // Relative references count from the top-left cell of the first range.
    std::optional<std::vector<TXlsCellRange>> ranges;
    if (f.Sqref) ranges = ReadSqref(ValueOf(xml, *f.Sqref));
    for (const TKeptSpan& span : f.Formulas)
      tokens.push_back(ranges ? ParseFormula(*parser, sheet, ranges->front().Top, ranges->front().Left,
                                             ValueOf(xml, span))
                              : nullptr);
  }
  list.KeptFormulas.back() = std::move(tokens);
}

std::unique_ptr<TXlsxCondFmtList> TXlsxCondFmtKept::Clone(const TXlsxCondFmtList& source, const TDxfMap& mapDxf,
                                                          const TSheetInfo* sheetInfo) {
  auto copy = std::make_unique<TXlsxCondFmtList>();
  for (const auto& format : source.Formats) {
    auto f = std::make_unique<TXlsxCondFmt>();
    f->Pivot = format->Pivot;
    f->Ranges = format->Ranges;
    for (const auto& rule : format->Rules) f->Rules.push_back(CloneRule(*rule, mapDxf));
    copy->Formats.push_back(std::move(f));
  }
  // The id index serves only while a sheet is read: the copy has none.
  copy->FutureStorage = TFutureStorage::Clone(source.FutureStorage.get());
  // Tokens naming other sheets or defined names are of their workbook: a
  // copy into another workbook keeps those formulas as written.
  const bool otherWorkbook = sheetInfo && sheetInfo->DiffWorkbook();
  for (const TKeptTokens& tokens : source.KeptFormulas) {
    TKeptTokens& c = copy->KeptFormulas.emplace_back();
    for (const auto& t : tokens) {
      std::unique_ptr<TParsedTokenList> ct = t ? TTokenManipulator::CloneForDestination(*t, sheetInfo) : nullptr;
      if (ct && otherWorkbook && TTokenManipulator::HasExternRefs(*ct, true)) ct.reset();
      c.push_back(std::move(ct));
    }
  }
  if (copy->FutureStorage && mapDxf) {
    const TRecordEdit edit{nullptr, &mapDxf, nullptr, nullptr};
    for (TFutureStorageRecord& record : copy->FutureStorage->Records) EditKeptRecord(record, nullptr, edit);
  }
  return copy;
}

std::vector<TXlsCellRange> TXlsxCondFmtKept::ShiftRanges(const std::vector<TXlsCellRange>& ranges,
                                                         const TXlsCellRange& block, int32_t rowCount,
                                                         int32_t colCount) {
  // The options a conditional format's range list has: up to 513 ranges a
  // record, single cells allowed, full lines widened, no joining, parts copied.
  TRangeValuesList list(513, true, true, false, true);
  for (const TXlsCellRange& r : ranges) list.AddForced(TExcelRange::FromXlsCellRange(r, false));
  list.ArrangeInsertRange(block, rowCount, colCount, TSheetInfo::EmptyInstance());
  return list.GetXlsCellRanges(false);
}

void TXlsxCondFmtKept::ArrangeInsertRange(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount,
                                          int32_t colCount, TSheetInfo* sheetInfo, const TWorkbookGlobals* globals) {
  if (rowCount == 0 && colCount == 0) return;
  const TRangesEdit shift = [&](const std::vector<TXlsCellRange>& ranges) {
    return ShiftRanges(ranges, block, rowCount, colCount);
  };
  // The formulas move as those of a cell at the top-left of the first
  // range. Where that cell is not the one it was (its lines deleted, or the
  // first range gone), the formulas are first those of the cell that is
  // there now, as a cell formula copied there would be.
  const TFormulaEdit moveFormula = [&](TParsedTokenList& tokens, const TXlsCellRange* before,
                                       const TXlsCellRange* after) {
    if (before && after) {
      const auto was = MapCell(before->Top, before->Left, block, rowCount, colCount, true);
      if (!was || was->first != after->Top || was->second != after->Left) {
        const auto from = MapCell(after->Top, after->Left, block, rowCount, colCount, false);
        if (from)
          TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, 0, 0, from->first - before->Top,
                                                       from->second - before->Left, *sheetInfo, true, nullptr);
      }
    }
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, *sheetInfo, true,
                                                 nullptr);
  };
  // Rules may go with their formats: the id index must not outlive them.
  list.RulesByID.clear();
  std::vector<std::unique_ptr<TXlsxCondFmt>> kept;
  for (auto& format : list.Formats) {
    format->Ranges = shift(format->Ranges);
    if (!format->Ranges.empty()) kept.push_back(std::move(format));
  }
  list.Formats = std::move(kept);
  const bool formulas = sheetInfo && globals;
  EditKeptRecords(list, TRecordEdit{&shift, nullptr, formulas ? &moveFormula : nullptr, globals});
}

void TXlsxCondFmtKept::ArrangeInsertFormulas(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount,
                                             int32_t colCount, TSheetInfo& sheetInfo,
                                             const TWorkbookGlobals& globals) {
  if (rowCount == 0 && colCount == 0) return;
  const TFormulaEdit moveFormula = [&](TParsedTokenList& tokens, const TXlsCellRange*, const TXlsCellRange*) {
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                                 nullptr);
  };
  EditKeptRecords(list, TRecordEdit{nullptr, nullptr, &moveFormula, &globals});
}

void TXlsxCondFmtKept::ArrangeCopySheet(TXlsxCondFmtList& list, TSheetInfo& sheetInfo,
                                        const TWorkbookGlobals& globals) {
  const TFormulaEdit moveFormula = [&](TParsedTokenList& tokens, const TXlsCellRange*, const TXlsCellRange*) {
    TTokenManipulator::ArrangeInsertSheets(tokens, sheetInfo);
  };
  EditKeptRecords(list, TRecordEdit{nullptr, nullptr, &moveFormula, &globals});
}

void TXlsxCondFmtKept::UpdateDeletedRanges(TXlsxCondFmtList& list, TDeletedRanges& deletedRanges) {
  for (TKeptTokens& tokens : list.KeptFormulas)
    for (const auto& t : tokens)
      if (t) TTokenManipulator::UpdateDeletedRanges(*t, deletedRanges, deletedRanges.Names());
}

}  // namespace dedodiv
