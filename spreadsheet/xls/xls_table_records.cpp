// The tables of an .xls sheet as FEATHEADR11, FEAT11/FEATURE12 and LIST12
// records, both ways. Only range tables are written (source type 0); their
// columns carry id, name, totals function and label, the formats of their
// data and totals, their filter criteria and their calculated column and
// custom totals formulas; a LIST12 carries the formats of the table's
// parts. Records read are walked with a bounds-checked cursor: a record
// that ends early, or holds parts whose length cannot be known (XML maps,
// SharePoint lists, array totals formulas), leaves its table out of the
// model (the records themselves stay carried).

#include "spreadsheet/xls/xls_table_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include "spreadsheet/condfmt/xls_cond_fmt_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

namespace {

constexpr uint16_t AutoFilter12RecordId = 0x087E;
constexpr uint16_t SortDataRecordId = 0x0895;
constexpr uint16_t ContinueFrt12RecordId = 0x087F;
// The header of a future record (id, flags, 8 bytes of range or zeros).
constexpr size_t FrtHeaderSize = 12;
constexpr uint16_t ListSharedFeature = 5;  // ISFLIST
constexpr int32_t MaxTableRecordData = 8224;
constexpr int32_t LastXlsRow = 65535;
constexpr int32_t LastXlsCol = 255;
// The fixed part of a table's data, from its source type to its hash.
constexpr uint32_t FixedTableDataSize = 64;
constexpr uint32_t ExcelVersion12 = 0xC;

// Flags of a table (TableFeatureType).
constexpr uint32_t TableAutoFilter = 1u << 1;
constexpr uint32_t TableShowInsertRow = 1u << 3;
constexpr uint32_t TableInsertRowInsCells = 1u << 4;
constexpr uint32_t TableShownTotalRow = 1u << 6;
constexpr uint32_t TableSingleCellFlag = 1u << 9;
constexpr uint32_t TableLoadSharePointName = 1u << 14;
constexpr int32_t TableVersionShift = 16;
constexpr uint32_t TableLoadEntryId = 1u << 20;
constexpr uint32_t TablePublished = 1u << 24;

// Flags of a column (Feat11FieldDataItem).
constexpr uint32_t ColumnAutoFilter = 1u << 0;
constexpr uint32_t ColumnAutoFilterHidden = 1u << 1;
constexpr uint32_t ColumnLoadXmap = 1u << 2;
constexpr uint32_t ColumnLoadFormula = 1u << 3;
constexpr uint32_t ColumnLoadTotalFormula = 1u << 7;
constexpr uint32_t ColumnLoadTotalArray = 1u << 8;
constexpr uint32_t ColumnSaveStyleName = 1u << 9;
constexpr uint32_t ColumnLoadTotalText = 1u << 10;
constexpr uint32_t ColumnAutoCreateCalc = 1u << 11;

// Kinds of LIST12 data.
constexpr uint16_t ListBlockLevel = 0;
constexpr uint16_t ListStyleInfo = 1;
constexpr uint16_t ListDisplayName = 2;

// Source types.
constexpr uint32_t SourceRange = 0;
constexpr uint32_t SourceSharePoint = 1;
constexpr uint32_t SourceXml = 2;
constexpr uint32_t SourceExternalData = 3;

// Totals functions as the records number them, in the order of the model's
// (None, Sum, Min, Max, Average, Count, CountNums, StdDev, Variance, Custom).
constexpr uint32_t kTotalsCode[] = {0, 6, 5, 4, 1, 2, 3, 7, 8, 9};
constexpr uint32_t CustomTotalsCode = 9;

uint32_t TotalsCode(TTableTotalsRowFunction f) {
  const auto i = size_t(f);
  return i < std::size(kTotalsCode) ? kTotalsCode[i] : 0;
}

TTableTotalsRowFunction TotalsFunction(uint32_t code) {
  for (size_t i = 0; i < std::size(kTotalsCode); ++i)
    if (kTotalsCode[i] == code) return TTableTotalsRowFunction(int32_t(i));
  return TTableTotalsRowFunction::None;
}

// --- Filter criteria -------------------------------------------------------
//
// A column's filter goes both ways between the element filterColumn a
// table part holds (kept with the table's autofilter as read) and the
// AUTOFILTER block of the column's item. The block holds up to two
// criteria joined by "and" or "or", each a comparison with a number or a
// text, or a test for blank cells: value filters of one or two values
// (blank cells counting as one) and custom criteria. Top ten, dynamic,
// colour and icon filters, groups of dates and more values have no form
// there.

constexpr size_t MaxFilterText = 255;

// The namespace of the elements a table part holds, in the form the kept
// markup is written in.
const UString& MainNamespace() { return TOpenXmlNamespaces::GetNamespaces(false).MainNamespace; }

// Kinds of values of a comparison (vt).
constexpr uint8_t FilterNone = 0;
constexpr uint8_t FilterRk = 2;
constexpr uint8_t FilterNumber = 4;
constexpr uint8_t FilterText = 6;
constexpr uint8_t FilterBlanks = 0x0C;
constexpr uint8_t FilterNonBlanks = 0x0E;
// Comparisons (grbitSign).
constexpr uint8_t FilterEqual = 2;
constexpr uint8_t FilterNotEqual = 5;

struct TFilterCriterion {
  uint8_t Op = FilterEqual;  // 1 <, 2 =, 3 <=, 4 >, 5 <>, 6 >=
  bool Blank = false;        // a test for blank cells, without value
  bool IsNumber = false;
  double Number = 0;
  UString Text;
};

struct TColumnFilter {
  int32_t ColId = -1;  // the column in its table, from 0
  bool HiddenButton = false;
  bool And = false;  // both criteria hold (otherwise either)
  std::vector<TFilterCriterion> Criteria;
};

constexpr std::pair<std::u16string_view, uint8_t> kFilterOperators[] = {
    {u"lessThan", 1}, {u"equal", 2}, {u"lessThanOrEqual", 3}, {u"greaterThan", 4}, {u"notEqual", 5},
    {u"greaterThanOrEqual", 6}};

std::optional<double> FilterNumberOf(const UString& text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return std::nullopt;
    ascii.push_back(char(c));
  }
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

UString FilterNumberText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  UString out;
  if (error == std::errc())
    for (const char* p = buffer; p != end; ++p) out.push_back(char16_t(*p));
  return out;
}

// The value of a tag's attribute in kept XML text; none without it, or for
// a value that holds an entity the text cannot stand for. The kept text is
// in the form the XML writer gives it (a unit XML cannot hold as its "_x"
// escape).
std::optional<UString> KeptAtt(const UString& xml, const KeptXml::TKeptTag& tag, std::u16string_view name) {
  const KeptXml::TKeptAtt* a = tag.Att(name);
  if (!a) return std::nullopt;
  return KeptXml::Unescaped(std::u16string_view(xml).substr(a->ValueBegin, a->ValueEnd - a->ValueBegin), true);
}

// A text read from a record as an attribute value of kept XML, escaped as
// the XML writer escapes it: a control character such as U+0000 in a
// filter's value cannot stand in XML and goes as its "_x" escape.
UString AttText(const UString& text) { return TXmlWriter::DoEscape(text, 0, true, true); }

bool KeptTruth(const UString& xml, const KeptXml::TKeptTag& tag, std::u16string_view name, bool otherwise) {
  const std::optional<UString> v = KeptAtt(xml, tag, name);
  return v ? (*v == u"1" || *v == u"true") : otherwise;
}

// The filter a kept filterColumn element holds; none for another element.
// holdable is false when the block has no form for its criteria.
std::optional<TColumnFilter> ParseFilterColumn(const UString& xml, bool& holdable) {
  holdable = false;
  std::vector<KeptXml::TKeptTag> tags;
  if (!KeptXml::ScanTags(xml, tags) || tags.empty() || !tags[0].Opens(u"filterColumn")) return std::nullopt;
  const auto att = [&xml](const KeptXml::TKeptTag& tag, std::u16string_view name) { return KeptAtt(xml, tag, name); };
  const auto truth = [&xml](const KeptXml::TKeptTag& tag, std::u16string_view name, bool otherwise) {
    return KeptTruth(xml, tag, name, otherwise);
  };
  TColumnFilter filter;
  const std::optional<UString> colId = att(tags[0], u"colId");
  const std::optional<double> id = colId ? FilterNumberOf(*colId) : std::nullopt;
  if (!id || *id < 0 || *id > LastXlsCol || *id != std::floor(*id)) return std::nullopt;
  filter.ColId = int32_t(*id);
  filter.HiddenButton = truth(tags[0], u"hiddenButton", false) || !truth(tags[0], u"showButton", true);
  holdable = true;
  bool inFilters = false, inCustom = false;
  for (size_t i = 1; i < tags.size(); ++i) {
    const KeptXml::TKeptTag& tag = tags[i];
    if (tag.Closing) {
      if (tag.LocalName == u"filters") inFilters = false;
      if (tag.LocalName == u"customFilters") inCustom = false;
      continue;
    }
    if (tag.LocalName == u"filters" && !inCustom) {
      inFilters = true;
      if (truth(tag, u"blank", false)) filter.Criteria.push_back(TFilterCriterion{FilterEqual, true, false, 0, {}});
      if (tag.SelfClosing) inFilters = false;
    } else if (tag.LocalName == u"filter" && inFilters) {
      const std::optional<UString> value = att(tag, u"val");
      if (!value || value->size() > MaxFilterText) holdable = false;
      TFilterCriterion c;
      c.Text = value.value_or(UString());
      filter.Criteria.push_back(std::move(c));
    } else if (tag.LocalName == u"customFilters" && !inFilters) {
      inCustom = !tag.SelfClosing;
      filter.And = truth(tag, u"and", false);
    } else if (tag.LocalName == u"customFilter" && inCustom) {
      TFilterCriterion c;
      const std::optional<UString> op = att(tag, u"operator");
      c.Op = 0;
      for (const auto& [word, code] : kFilterOperators)
        if (word == op.value_or(u"equal")) c.Op = code;
      const std::optional<UString> value = att(tag, u"val");
      if (c.Op == 0 || !value || value->size() > MaxFilterText) holdable = false;
      c.Text = value.value_or(UString());
      if (const std::optional<double> number = FilterNumberOf(c.Text)) {
        c.IsNumber = true;
        c.Number = *number;
      }
      filter.Criteria.push_back(std::move(c));
    } else {
      // Top ten, dynamic, colour and icon filters, groups of dates, and
      // what the element holds beyond.
      holdable = false;
    }
  }
  if (filter.Criteria.size() > 2) holdable = false;
  return filter;
}

// The AUTOFILTER block of the filter.
std::vector<uint8_t> AutoFilterBlock(const TColumnFilter& filter) {
  std::vector<uint8_t> b;
  const auto u8 = [&b](uint32_t v) { b.push_back(uint8_t(v)); };
  const auto u16 = [&](uint32_t v) {
    u8(v & 0xFF);
    u8(v >> 8);
  };
  u16(uint32_t(std::max(filter.ColId, 0)));
  uint32_t flags = filter.And || filter.Criteria.size() < 2 ? 0 : 1;
  for (size_t i = 0; i < filter.Criteria.size() && i < 2; ++i) {
    const TFilterCriterion& c = filter.Criteria[i];
    if (c.Op == FilterEqual && !c.Blank && !c.IsNumber) flags |= 1u << (2 + i);  // a simple equality
  }
  u16(flags);
  for (size_t i = 0; i < 2; ++i) {
    if (i >= filter.Criteria.size()) {
      b.insert(b.end(), 10, 0);
      continue;
    }
    const TFilterCriterion& c = filter.Criteria[i];
    if (c.Blank) {
      u8(FilterBlanks);
      u8(FilterEqual);
      b.insert(b.end(), 8, 0);
    } else if (c.IsNumber) {
      u8(FilterNumber);
      u8(c.Op);
      uint64_t bits = 0;
      std::memcpy(&bits, &c.Number, 8);
      for (int k = 0; k < 8; ++k) u8(uint32_t(bits >> (8 * k)) & 0xFF);
    } else {
      u8(FilterText);
      u8(c.Op);
      b.insert(b.end(), 4, 0);
      u8(uint32_t(std::min(c.Text.size(), MaxFilterText)));
      b.insert(b.end(), 3, 0);
    }
  }
  for (size_t i = 0; i < filter.Criteria.size() && i < 2; ++i) {
    const TFilterCriterion& c = filter.Criteria[i];
    if (c.Blank || c.IsNumber) continue;
    const size_t count = std::min(c.Text.size(), MaxFilterText);
    const bool wide = std::any_of(c.Text.begin(), c.Text.begin() + ptrdiff_t(count), [](char16_t ch) { return ch > 0xFF; });
    u8(wide ? 1 : 0);
    for (size_t k = 0; k < count; ++k) wide ? u16(c.Text[k]) : u8(c.Text[k]);
  }
  return b;
}

enum class TFilterBlockRead { Read, NotRead, Malformed };

// The filter of an AUTOFILTER block as column colId: NotRead for criteria
// the library has no element for (top ten, truth values and errors),
// Malformed for a block whose parts pass its end.
TFilterBlockRead ReadAutoFilterBlock(std::span<const uint8_t> block, int32_t colId, TColumnFilter& filter) {
  constexpr size_t FixedSize = 24;
  if (block.size() < FixedSize) return TFilterBlockRead::Malformed;
  const auto u16 = [&block](size_t at) { return uint32_t(block[at] | block[at + 1] << 8); };
  filter = TColumnFilter();
  filter.ColId = colId;
  const uint32_t flags = u16(2);
  if (flags & (1u << 4)) return TFilterBlockRead::NotRead;  // top ten
  filter.And = (flags & 3) == 0;
  size_t at = FixedSize;
  bool readable = true;
  for (size_t i = 0; i < 2; ++i) {
    const size_t doper = 4 + 10 * i;
    const uint8_t kind = block[doper];
    TFilterCriterion c;
    c.Op = block[doper + 1];
    if (kind == FilterNone) continue;
    if (c.Op < 1 || c.Op > 6) readable = false;
    if (kind == FilterBlanks || kind == FilterNonBlanks) {
      c.Op = kind == FilterBlanks ? FilterEqual : FilterNotEqual;
      if (kind == FilterBlanks) c.Blank = true;
      else c.Text = u" ";
    } else if (kind == FilterNumber) {
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits |= uint64_t(block[doper + 2 + size_t(k)]) << (8 * k);
      std::memcpy(&c.Number, &bits, 8);
      c.IsNumber = std::isfinite(c.Number);
      readable = readable && c.IsNumber;
    } else if (kind == FilterRk) {
      const uint32_t rk = uint32_t(block[doper + 2]) | uint32_t(block[doper + 3]) << 8 |
                          uint32_t(block[doper + 4]) << 16 | uint32_t(block[doper + 5]) << 24;
      double value = 0;
      if (rk & 2) {
        value = double(int32_t(rk) >> 2);
      } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
      }
      if (rk & 1) value /= 100;
      c.IsNumber = std::isfinite(value);
      c.Number = value;
      readable = readable && c.IsNumber;
    } else if (kind == FilterText) {
      const size_t count = block[doper + 6];
      if (at >= block.size()) return TFilterBlockRead::Malformed;
      const bool wide = (block[at++] & 1) != 0;
      if (count * (wide ? 2 : 1) > block.size() - at) return TFilterBlockRead::Malformed;
      for (size_t k = 0; k < count; ++k) {
        c.Text.push_back(wide ? char16_t(u16(at)) : char16_t(block[at]));
        at += wide ? 2 : 1;
      }
    } else {
      readable = false;  // truth values and errors
    }
    filter.Criteria.push_back(std::move(c));
  }
  return readable ? TFilterBlockRead::Read : TFilterBlockRead::NotRead;
}

// The filterColumn element of a table part for the filter: the values of
// equalities joined by "or" as a value filter, other criteria as custom
// ones.
UString FilterColumnXml(const TColumnFilter& filter) {
  const auto hasWildcard = [](const UString& s) { return s.find_first_of(u"*?~") != UString::npos; };
  const bool values =
      !filter.Criteria.empty() && (!filter.And || filter.Criteria.size() == 1) &&
      std::all_of(filter.Criteria.begin(), filter.Criteria.end(), [&](const TFilterCriterion& c) {
        return c.Op == FilterEqual && !c.IsNumber && (c.Blank || (!c.Text.empty() && !hasWildcard(c.Text)));
      });
  UString xml = u"<filterColumn xmlns=\"" + MainNamespace() + u"\" colId=\"" +
                IntToString(filter.ColId) + u"\"";
  if (filter.HiddenButton) xml += u" hiddenButton=\"1\"";
  if (filter.Criteria.empty()) return xml + u"/>";
  xml += u">";
  if (values) {
    const bool blank = std::any_of(filter.Criteria.begin(), filter.Criteria.end(),
                                   [](const TFilterCriterion& c) { return c.Blank; });
    xml += blank ? u"<filters blank=\"1\">" : u"<filters>";
    for (const TFilterCriterion& c : filter.Criteria)
      if (!c.Blank) xml += u"<filter val=\"" + AttText(c.Text) + u"\"/>";
    xml += u"</filters>";
  } else {
    xml += filter.And && filter.Criteria.size() > 1 ? u"<customFilters and=\"1\">" : u"<customFilters>";
    for (const TFilterCriterion& c : filter.Criteria) {
      xml += u"<customFilter";
      for (const auto& [word, code] : kFilterOperators)
        if (code == c.Op && c.Op != FilterEqual) xml += u" operator=\"" + UString(word) + u"\"";
      const UString value = c.Blank ? UString() : c.IsNumber ? FilterNumberText(c.Number) : c.Text;
      xml += u" val=\"" + AttText(value) + u"\"/>";
    }
    xml += u"</customFilters>";
  }
  return xml + u"</filterColumn>";
}

// --- Sort states -----------------------------------------------------------
//
// A table's sort state goes both ways between the element sortState a
// table part holds (kept with the table as read) and a SORTDATA record of
// the table's kind, after the table's records, with the CONTINUEFRT12
// records of its conditions after it: the range sorted, whether the sort
// is case-sensitive and by columns, and up to 64 conditions, each a range
// sorted by value, descending or not, in a custom list's order or not.
// Sorts by colour or icon and other sort methods have no form there.

constexpr uint32_t SortOfTable = 1;  // sfp
constexpr size_t MaxSortConditions = 64;

struct TSortCondition {
  TXlsCellRange Ref;  // 0-based
  bool Descending = false;
  UString CustomList;
};

struct TTableSort {
  TXlsCellRange Ref;  // 0-based
  bool CaseSensitive = false;
  bool ColumnSort = false;
  std::vector<TSortCondition> Conditions;
};

// The range of an attribute's text, 0-based; none for text that names no
// range of the format's grid.
std::optional<TXlsCellRange> SortRange(const std::optional<UString>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    const TXlsCellRange r = TOpenXmlReader::GetOneRangeAtt(*text, false);
    if (r.IsNull() || r.Top < 0 || r.Left < 0 || r.Bottom < r.Top || r.Right < r.Left || r.Bottom > LastXlsRow ||
        r.Right > LastXlsCol)
      return std::nullopt;
    return r;
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
}

// The sort a kept sortState element holds; none for another element, or
// for one the record has no form for.
std::optional<TTableSort> ParseSortState(const UString& xml) {
  std::vector<KeptXml::TKeptTag> tags;
  if (!KeptXml::ScanTags(xml, tags) || tags.empty() || !tags[0].Opens(u"sortState")) return std::nullopt;
  const auto att = [&xml](const KeptXml::TKeptTag& tag, std::u16string_view name) { return KeptAtt(xml, tag, name); };
  const auto truth = [&xml](const KeptXml::TKeptTag& tag, std::u16string_view name) {
    return KeptTruth(xml, tag, name, false);
  };
  TTableSort sort;
  const std::optional<TXlsCellRange> ref = SortRange(att(tags[0], u"ref"));
  const std::optional<UString> method = att(tags[0], u"sortMethod");
  if (!ref || (method && *method != u"none")) return std::nullopt;
  sort.Ref = *ref;
  sort.CaseSensitive = truth(tags[0], u"caseSensitive");
  sort.ColumnSort = truth(tags[0], u"columnSort");
  for (size_t i = 1; i < tags.size(); ++i) {
    const KeptXml::TKeptTag& tag = tags[i];
    if (tag.Closing) continue;
    if (tag.LocalName != u"sortCondition") return std::nullopt;  // what the element holds beyond
    const std::optional<UString> by = att(tag, u"sortBy");
    if ((by && *by != u"value") || tag.Att(u"dxfId") || tag.Att(u"iconSet") || tag.Att(u"iconId")) return std::nullopt;
    TSortCondition c;
    const std::optional<TXlsCellRange> conditionRef = SortRange(att(tag, u"ref"));
    if (!conditionRef) return std::nullopt;
    c.Ref = *conditionRef;
    c.Descending = truth(tag, u"descending");
    c.CustomList = att(tag, u"customList").value_or(UString());
    if (c.CustomList.size() > 0x7FFF) return std::nullopt;
    sort.Conditions.push_back(std::move(c));
  }
  if (sort.Conditions.size() > MaxSortConditions) return std::nullopt;
  return sort;
}

void PutRfx(std::vector<uint8_t>& b, const TXlsCellRange& r) {
  for (int32_t v : {r.Top, r.Bottom, r.Left, r.Right})
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

// The data of the records of the table listId's sort, as the spreadsheet
// program writes them: the SORTDATA record up to its count of conditions
// and the table's id, then each condition in a CONTINUEFRT12 record of its
// own (after a header without a range). None when a condition does not fit
// its record.
std::vector<std::vector<uint8_t>> SortDataRecords(const TTableSort& sort, uint32_t listId) {
  std::vector<uint8_t> b;
  const auto u16 = [&b](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  const auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  std::vector<std::vector<uint8_t>> records;
  u16(SortDataRecordId);
  u16(0);
  b.insert(b.end(), 8, 0);
  u16((sort.ColumnSort ? 1u : 0u) | (sort.CaseSensitive ? 2u : 0u) | SortOfTable << 3);
  PutRfx(b, sort.Ref);
  u32(uint32_t(sort.Conditions.size()));
  u32(listId);
  records.push_back(std::move(b));
  for (const TSortCondition& c : sort.Conditions) {
    b.clear();
    u16(ContinueFrt12RecordId);
    b.insert(b.end(), FrtHeaderSize - 2, 0);
    u16(c.Descending ? 1 : 0);  // sorted by value
    PutRfx(b, c.Ref);
    b.insert(b.end(), 8, 0);  // the condition's data: none for a sort by value
    u32(uint32_t(c.CustomList.size()));
    if (!c.CustomList.empty()) {
      const bool wide =
          std::any_of(c.CustomList.begin(), c.CustomList.end(), [](char16_t ch) { return ch > 0xFF; });
      b.push_back(wide ? 1 : 0);
      for (char16_t ch : c.CustomList) wide ? u16(ch) : b.push_back(uint8_t(ch));
    }
    if (b.size() > size_t(MaxTableRecordData)) return {};
    records.push_back(std::move(b));
  }
  return records;
}

enum class TSortRead { Read, NotRead, Malformed };

// The sort of a SORTDATA record of a table, and the id of its table:
// NotRead for a sort by colour or icon or by another method, Malformed for
// a record whose parts pass its end.
// conditionData: the bytes of data each condition holds between its range
// and its custom list (8, as the spreadsheet program writes them; none in
// the files of this library's earlier versions); toTheEnd: a record that
// goes on past its last condition is Malformed.
TSortRead ReadSortData(std::span<const uint8_t> data, TTableSort& sort, uint32_t& listId, size_t conditionData,
                       bool toTheEnd) {
  size_t at = 12;
  const auto need = [&](size_t n) { return n <= data.size() && at <= data.size() - n; };
  const auto u16 = [&]() {
    const uint32_t v = uint32_t(data[at] | data[at + 1] << 8);
    at += 2;
    return v;
  };
  const auto u32 = [&]() {
    const uint32_t lo = u16();
    return lo | u16() << 16;
  };
  const auto rfx = [&]() {
    TXlsCellRange r = TXlsCellRange::Create(0, 0, 0, 0);
    r.Top = int32_t(u32());
    r.Bottom = int32_t(u32());
    r.Left = int32_t(u32());
    r.Right = int32_t(u32());
    return r;
  };
  const auto inGrid = [](const TXlsCellRange& r) {
    return r.Top >= 0 && r.Left >= 0 && r.Top <= r.Bottom && r.Left <= r.Right && r.Bottom <= LastXlsRow &&
           r.Right <= LastXlsCol;
  };
  if (!need(2 + 16 + 8)) return TSortRead::Malformed;
  sort = TTableSort();
  const uint32_t flags = u16();
  if (((flags >> 3) & 7) != SortOfTable) return TSortRead::NotRead;
  sort.ColumnSort = (flags & 1) != 0;
  sort.CaseSensitive = (flags & 2) != 0;
  sort.Ref = rfx();
  const uint32_t count = u32();
  listId = u32();
  bool readable = (flags & 4) == 0 && inGrid(sort.Ref) && count <= MaxSortConditions;
  // Each condition takes at least 22 bytes and its data: a count past what
  // the record holds ends it early.
  if (count > (data.size() - at) / (22 + conditionData)) return TSortRead::Malformed;
  for (uint32_t i = 0; i < count; ++i) {
    if (!need(2 + 16)) return TSortRead::Malformed;
    TSortCondition c;
    const uint32_t conditionFlags = u16();
    c.Descending = (conditionFlags & 1) != 0;
    // A sort by colour or icon holds data of its kind, which the library
    // does not read.
    if (((conditionFlags >> 1) & 0xF) != 0) return TSortRead::NotRead;
    c.Ref = rfx();
    readable = readable && inGrid(c.Ref);
    if (!need(conditionData + 4)) return TSortRead::Malformed;
    at += conditionData;
    const uint32_t chars = u32();
    if (chars > 0) {
      if (chars > 0x7FFF || !need(1)) return TSortRead::Malformed;
      const bool wide = (data[at++] & 1) != 0;
      if (!need(size_t(chars) * (wide ? 2 : 1))) return TSortRead::Malformed;
      for (uint32_t k = 0; k < chars; ++k) c.CustomList.push_back(wide ? char16_t(u16()) : char16_t(data[at++]));
    }
    sort.Conditions.push_back(std::move(c));
  }
  if (toTheEnd && at != data.size()) return TSortRead::Malformed;
  return readable ? TSortRead::Read : TSortRead::NotRead;
}

// The sort of a SORTDATA record as the spreadsheet program writes it, or
// else as this library's earlier versions wrote it (no data of the
// conditions): the layout that holds the record to its end, else the
// program's with bytes after the conditions.
TSortRead ReadSortData(std::span<const uint8_t> data, TTableSort& sort, uint32_t& listId) {
  for (const auto& [conditionData, toTheEnd] : {std::pair{size_t(8), true}, std::pair{size_t(0), true}}) {
    const TSortRead read = ReadSortData(data, sort, listId, conditionData, toTheEnd);
    if (read != TSortRead::Malformed) return read;
  }
  return ReadSortData(data, sort, listId, 8, false);
}

// The data of a SORTDATA record followed by the conditions the
// CONTINUEFRT12 records after it hold, each without its header: the
// spreadsheet program ends the record at the table's id and writes the
// conditions in those records (a record that holds its conditions itself
// has none after it). None for a part that is not such a record or is too
// short for its header.
std::optional<std::vector<uint8_t>> SortDataWithConditions(const TxBaseRecord& record) {
  std::vector<uint8_t> data = record.Data;
  for (const TxBaseRecord* part = record.ContinueRec.get(); part; part = part->ContinueRec.get()) {
    if (part->Id != ContinueFrt12RecordId || part->Data.size() < FrtHeaderSize) return std::nullopt;
    data.insert(data.end(), part->Data.begin() + ptrdiff_t(FrtHeaderSize), part->Data.end());
  }
  return data;
}

// The sortState element of a table part for the sort.
UString SortStateXml(const TTableSort& sort) {
  UString xml = u"<sortState xmlns=\"" + MainNamespace() + u"\"";
  if (sort.ColumnSort) xml += u" columnSort=\"1\"";
  if (sort.CaseSensitive) xml += u" caseSensitive=\"1\"";
  xml += u" ref=\"" + KeptXml::RangeText(sort.Ref, false) + u"\"";
  if (sort.Conditions.empty()) return xml + u"/>";
  xml += u">";
  for (const TSortCondition& c : sort.Conditions) {
    xml += u"<sortCondition";
    if (c.Descending) xml += u" descending=\"1\"";
    xml += u" ref=\"" + KeptXml::RangeText(c.Ref, false) + u"\"";
    if (!c.CustomList.empty()) xml += u" customList=\"" + AttText(c.CustomList) + u"\"";
    xml += u"/>";
  }
  return xml + u"</sortState>";
}

// --- Writing ---------------------------------------------------------------

class TRecordBytes {
 public:
  void U8(uint32_t v) { FData.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Zeros(size_t n) { FData.insert(FData.end(), n, 0); }
  void Bytes(const std::vector<uint8_t>& bytes) { FData.insert(FData.end(), bytes.begin(), bytes.end()); }
  // An XLUnicodeString: the count, a byte saying whether the characters
  // take two bytes, then the characters (one byte each when all fit).
  void Text(const UString& s) {
    const bool wide = std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
    U16(uint32_t(std::min<size_t>(s.size(), 0xFFFF)));
    U8(wide ? 1 : 0);
    for (size_t i = 0; i < s.size() && i < 0xFFFF; ++i) wide ? U16(s[i]) : U8(s[i]);
  }
  // A header of a future record whose reference is the range.
  void RefHeader(uint16_t id, const TXlsxTable& t) {
    U16(id);
    U16(1);  // the header holds a reference
    Ref(t);
  }
  void FrtHeader(uint16_t id) {
    U16(id);
    U16(0);
    Zeros(8);
  }
  void Ref(const TXlsxTable& t) {
    U16(uint32_t(t.R1));
    U16(uint32_t(t.R2));
    U16(uint32_t(t.C1));
    U16(uint32_t(t.C2));
  }
  size_t Size() const { return FData.size(); }
  std::vector<uint8_t>& Data() { return FData; }

 private:
  std::vector<uint8_t> FData;
};

// What one sheet's tables leave out, named once per kind.
class TLeftOut {
 public:
  void Add(const UString& what) {
    if (std::find(FKinds.begin(), FKinds.end(), what) == FKinds.end()) FKinds.push_back(what);
  }
  const std::vector<UString>& Kinds() const { return FKinds; }
  void Trace(const UString& sheetName) const {
    if (!TDedoDivTrace::Get_HasListeners()) return;
    for (const UString& what : FKinds)
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved, u"Tables of sheet \"" + sheetName + u"\": " + what));
  }

 private:
  std::vector<UString> FKinds;
};

bool HoldsKeptChildren(const std::unique_ptr<TFutureStorage>& storage) { return storage && storage->Count() > 0; }

// The differential format of the workbook at dxfId as the table records
// hold one (its blocks and their extension list); none for no format.
std::vector<uint8_t> TableDxfBytes(const TSheet& sheet, int32_t dxfId) {
  const TWorkbookGlobals* globals = sheet.FWorkbookGlobals;
  const TDXFRecord* dxf = globals ? TCFRecord::RuleDxf(globals->DXF.get(), dxfId) : nullptr;
  if (!dxf) return {};
  TCfBytes w(false);
  TCFRecord::SaveBiff8Format(w, globals->Workbook, dxf, true, TCFRecord::IncludesFont(dxf),
                             TCFRecord::IncludesBorder(dxf), TCFRecord::IncludesPattern(dxf));
  w.Put(TCFExRecord::XFExtBytes(*dxf));
  return w.Take();
}

// The formats of the table as a whole: header, data, totals, the table's
// border and the borders of its header and totals rows.
std::array<int32_t, 6> TablePartDxfIds(const TXlsxTable& t) {
  return {t.HeaderRowDxfId, t.DataDxfId, t.TotalsRowDxfId, t.TableBorderDxfId, t.HeaderRowBorderDxfId,
          t.TotalsRowBorderDxfId};
}

// What a table holds that its records have no place for.
void NoteWhatRecordsLeaveOut(const TXlsxTable& t, TLeftOut& leftOut) {
  if (!t.HeaderRowCellStyle.empty() || !t.DataCellStyle.empty() || !t.TotalsRowCellStyle.empty())
    leftOut.Add(u"the cell styles named for table parts were left out of the .xls copy; the cells keep their own "
                u"formats.");
  if (t.TableType != TTableType::Worksheet || t.QueryTable || t.ConnectionId >= 0)
    leftOut.Add(u"the links of tables to XML maps and queries were left out of the .xls copy; the tables stay as "
                u"ranges.");
  if (HoldsKeptChildren(t.FutureStorage))
    leftOut.Add(u"the extensions of tables (such as alternative texts) were left out of the .xls copy.");
  for (const auto& c : t.Columns) {
    if (c->HeaderRowDxfId >= 0)
      leftOut.Add(u"the formats set on the header cells of single columns were left out of the .xls copy; the cells "
                  u"keep their own formats.");
    if (!c->HeaderRowCellStyle.empty() || !c->DataCellStyle.empty() || !c->TotalsRowCellStyle.empty())
      leftOut.Add(u"the cell styles named for table parts were left out of the .xls copy; the cells keep their own "
                  u"formats.");
    if (c->XmlProps || HoldsKeptChildren(c->FutureStorage) || c->QueryTableFieldId >= 0)
      leftOut.Add(u"the links of tables to XML maps and queries were left out of the .xls copy; the tables stay as "
                  u"ranges.");
  }
}

// How the column formulas go into the records: as parsed formulas, or as
// their text, which tells whether the tables changed since they were read
// (a save turns table references into the cells they cover, which nothing
// does while a file is read).
enum class TFormulaForm { Tokens, Text };

// What one column's item holds beyond its names and formats: the
// AUTOFILTER block of its filter and whether its filter button is hidden,
// and its formulas, each a parsed formula (the length of its tokens, then
// the tokens); empty for none.
struct TColumnItemParts {
  std::vector<uint8_t> Filter;
  bool HiddenButton = false;
  std::vector<uint8_t> Calculated;
  std::vector<uint8_t> Totals;
};

// The copy of the formula a table reference to "this row" is written into
// reads that row relative, as the column's formula moves down its rows.
void ThisRowRelative(const TParsedTokenList& tokens, TParsedTokenList& plain) {
  for (int32_t i = 0; i < tokens.Count() && i < plain.Count(); ++i) {
    const auto* ref = dynamic_cast<const TStructRefToken*>(tokens.GetToken(i));
    if (!ref || (ref->Args().Section & (1u << uint32_t(TStructRefSection::ThisRow))) == 0) continue;
    TBaseParsedToken* written = plain.GetToken(i);
    if (auto* cell = dynamic_cast<TRefToken*>(written)) {
      cell->RowAbs = false;
    } else if (auto* area = dynamic_cast<TAreaToken*>(written)) {
      area->RowAbs1 = false;
      area->RowAbs2 = false;
    }
  }
}

// The formula as a parsed formula of the records, written as the formula
// of the cell at row and col (ownRow: a data cell, whose row "this row"
// names); empty when the records cannot hold it (array constants have no
// place there, and the converter refuses some formulas).
std::vector<uint8_t> ListFormulaBytes(const TParsedTokenList& tokens, const TNameRecordList* names, int32_t row,
                                      int32_t col, bool ownRow) {
  const TTableRefAreas::THolder holder(row, col, false, ownRow);
  std::unique_ptr<TParsedTokenList> plain;
  if (TTableRefAreas* areas = TTableRefAreas::InForce()) plain = areas->Plain(tokens, TFormulaType::Normal);
  if (plain) ThisRowRelative(tokens, *plain);
  int32_t length = 0;
  TBytes bytes;
  try {
    bytes = TTokenManipulator::GetTokenData(names, plain ? *plain : tokens, TFormulaType::Normal, length, row, col);
  } catch (const EDedoDivException&) {
    return {};
  }
  if (length <= 0 || size_t(length) != bytes.size() || length > 0xFFFF - 2) return {};
  TRecordBytes b;
  b.U16(uint32_t(length));
  b.Bytes(bytes);
  return std::move(b.Data());
}

// The text of the formula as the comparison form holds it.
std::vector<uint8_t> FormulaTextBytes(const TTableTotalFormula* formula, const std::optional<TTableFormula>& held,
                                      const TSheet& sheet) {
  UString text;
  try {
    text = TableFormulaText(formula, held, sheet.Cells.get(), false);
  } catch (const EDedoDivException&) {
    text = u"?";
  }
  if (text.empty()) return {};
  TRecordBytes b;
  b.U16(uint32_t(std::min<size_t>(text.size(), 0x7FFF)));
  for (size_t i = 0; i < text.size() && i < 0x7FFF; ++i) b.U16(text[i]);
  return std::move(b.Data());
}

// The calculated column formula and the custom totals formula of each
// column; those the records cannot hold (array formulas, array constants,
// formulas held as text the library could not read) are named in leftOut.
void AddColumnFormulas(const TXlsxTable& t, const TSheet& sheet, TFormulaForm form, TLeftOut& leftOut,
                       std::vector<TColumnItemParts>& out) {
  const TNameRecordList* names = sheet.FWorkbookGlobals ? sheet.FWorkbookGlobals->Names.get() : nullptr;
  const int32_t firstDataRow = t.R1 + std::max(t.HeaderRowCount, 0);
  const auto bytesOf = [&](const std::unique_ptr<TTableTotalFormula>& formula,
                           const std::optional<TTableFormula>& held, int32_t row, int32_t col, bool ownRow) {
    if (form == TFormulaForm::Text) return FormulaTextBytes(formula.get(), held, sheet);
    if (!formula || !formula->Tokens || formula->IsArray) return std::vector<uint8_t>();
    return ListFormulaBytes(*formula->Tokens, names, row, col, ownRow);
  };
  for (size_t k = 0; k < t.Columns.size(); ++k) {
    const TXlsxTableColumn& c = *t.Columns[k];
    const int32_t col = t.C1 + int32_t(k);
    const bool hasCalculated = (c.CalculatedColumnFormula && !c.CalculatedColumnFormula->IsEmpty()) ||
                               c.CalculatedColumnFormulaTmp;
    if (hasCalculated) {
      out[k].Calculated = bytesOf(c.CalculatedColumnFormula, c.CalculatedColumnFormulaTmp, firstDataRow, col, true);
      if (out[k].Calculated.empty())
        leftOut.Add(u"the calculated column formulas the table records cannot hold (array formulas, formulas with "
                    u"array constants or not read) were left out of the .xls copy; the cells keep their formulas.");
    }
    const bool hasTotals =
        c.TotalsRowFunction == TTableTotalsRowFunction::Custom &&
        ((c.TotalsRowFormula && !c.TotalsRowFormula->IsEmpty()) || c.TotalsRowFormulaTmp);
    if (hasTotals) {
      out[k].Totals = bytesOf(c.TotalsRowFormula, c.TotalsRowFormulaTmp, t.R2, col, false);
      if (out[k].Totals.empty())
        leftOut.Add(u"the custom totals formulas the table records cannot hold (array formulas, formulas with array "
                    u"constants or not read) were left out of the .xls copy; the totals cells keep their formulas.");
    }
  }
}

const UString FiltersLeftOut = u"the filter criteria the table records cannot hold (more than two values or criteria, "
                               u"top ten, dynamic, colour and icon filters, groups of dates) were left out of the .xls "
                               u"copy; the rows keep what they show.";
const UString SortStatesLeftOut = u"the sort states the table records cannot hold (sorts by colour or icon or in "
                                  u"stroke or phonetic order, a second one of a table) were left out of the .xls copy; "
                                  u"the rows keep their order.";

bool IsSortState(const TFutureStorageRecord& record) {
  std::vector<KeptXml::TKeptTag> tags;
  return KeptXml::ScanTags(record.Xml, tags) && !tags.empty() && tags[0].Opens(u"sortState");
}

// The filters of the table's autofilter, each in the item of its column;
// what the items cannot hold is named in leftOut.
void AddColumnFilters(const TXlsxTable& t, TLeftOut& leftOut, std::vector<TColumnItemParts>& out) {
  if (HoldsKeptChildren(t.KeptAutoFilter)) leftOut.Add(FiltersLeftOut);
  if (!t.AutoFilter || !t.AutoFilter->FutureStorage) return;
  for (const TFutureStorageRecord& record : t.AutoFilter->FutureStorage->Records) {
    bool holdable = false;
    const std::optional<TColumnFilter> filter = ParseFilterColumn(record.Xml, holdable);
    if (!filter) {
      if (!IsSortState(record)) leftOut.Add(FiltersLeftOut);
      continue;
    }
    if (filter->ColId >= int32_t(out.size()) || t.HeaderRowCount <= 0) continue;
    TColumnItemParts& parts = out[size_t(filter->ColId)];
    if (!holdable || !parts.Filter.empty()) {
      leftOut.Add(FiltersLeftOut);
      continue;
    }
    parts.HiddenButton = filter->HiddenButton;
    if (!filter->Criteria.empty()) parts.Filter = AutoFilterBlock(*filter);
  }
}

// The data of the records of the table's sort state (the table's own, else
// its autofilter's): SORTDATA, then its conditions; none without one the
// records can hold, which leftOut then names.
std::vector<std::vector<uint8_t>> TableSortData(const TXlsxTable& t, TLeftOut& leftOut) {
  std::vector<const TFutureStorageRecord*> states;
  if (t.SortState)
    for (const TFutureStorageRecord& record : t.SortState->Records) states.push_back(&record);
  if (t.AutoFilter && t.AutoFilter->FutureStorage)
    for (const TFutureStorageRecord& record : t.AutoFilter->FutureStorage->Records)
      if (IsSortState(record)) states.push_back(&record);
  if (states.empty()) return {};
  const std::optional<TTableSort> sort = ParseSortState(states.front()->Xml);
  std::vector<std::vector<uint8_t>> records;
  if (sort) records = SortDataRecords(*sort, uint32_t(std::max(t.Id, 0)));
  if (records.empty() || states.size() > 1) leftOut.Add(SortStatesLeftOut);
  return records;
}

// The data of a FEAT11 or FEATURE12 record for the table: each column
// with its totals format and its data format (the format of new rows), its
// filter and its formulas (a custom totals formula only in a FEATURE12).
std::vector<uint8_t> FeatureData(const TXlsxTable& t, const TSheet& sheet, uint16_t id,
                                 const std::vector<TColumnItemParts>& parts) {
  TRecordBytes b;
  b.RefHeader(id, t);
  b.U16(ListSharedFeature);
  b.U8(0);
  b.U32(0);
  b.U16(1);  // one range
  const size_t sizeAt = b.Size();
  b.U32(0);  // the size of the table's data, set below
  b.U16(0);
  b.Ref(t);
  const size_t dataStart = b.Size();
  const bool header = t.HeaderRowCount > 0;
  const bool totals = t.Get_TotalsRowRealCount() > 0;
  // The id the next new column gets: one past the largest, which a column
  // id of 0x7FFFFFFF (the most a file gives) takes past the int range.
  int64_t nextField = 1;
  for (const auto& c : t.Columns) nextField = std::max(nextField, int64_t(c->Id) + 1);
  b.U32(SourceRange);
  b.U32(uint32_t(std::max(t.Id, 0)));
  b.U32(header ? 1 : 0);
  b.U32(totals ? 1 : 0);
  b.U32(uint32_t(nextField));
  b.U32(FixedTableDataSize);
  b.U16(0);  // build number, not given
  b.U16(0);
  uint32_t flags = ExcelVersion12 << TableVersionShift;
  if (t.AutoFilter && header) flags |= TableAutoFilter;
  if (t.InsertRow) flags |= TableShowInsertRow;
  if (t.InsertRowShift) flags |= TableInsertRowInsCells;
  if (t.TotalsRowShown || totals) flags |= TableShownTotalRow;
  if (t.IsPublished) flags |= TablePublished;
  b.U32(flags);
  b.Zeros(16);  // no cache stream, normal edit mode
  b.Zeros(16);  // no hash
  b.Text(t.Name);
  b.U16(uint32_t(t.Columns.Count()));
  for (size_t k = 0; k < t.Columns.size(); ++k) {
    const auto& c = t.Columns[k];
    const std::vector<uint8_t>& filter = parts[k].Filter;
    const std::vector<uint8_t>& calculated = parts[k].Calculated;
    const std::vector<uint8_t>& totalsFormula = parts[k].Totals;
    const bool label = totals && !c->TotalsRowLabel.empty();
    const TTableTotalsRowFunction function =
        c->TotalsRowFunction == TTableTotalsRowFunction::Custom && totalsFormula.empty() ? TTableTotalsRowFunction::None
                                                                                         : c->TotalsRowFunction;
    uint32_t columnFlags = label ? ColumnLoadTotalText : 0;
    if (!filter.empty()) columnFlags |= ColumnAutoFilter;
    if (parts[k].HiddenButton) columnFlags |= ColumnAutoFilterHidden;
    if (!calculated.empty()) columnFlags |= ColumnLoadFormula | ColumnAutoCreateCalc;
    if (!totalsFormula.empty()) columnFlags |= ColumnLoadTotalFormula;
    const std::vector<uint8_t> totalsFormat = TableDxfBytes(sheet, c->TotalsRowDxfId);
    const std::vector<uint8_t> dataFormat = TableDxfBytes(sheet, c->DataDxfId);
    b.U32(uint32_t(c->Id));
    b.U32(0);  // no SharePoint data type
    b.U32(0);  // no XML data type
    b.U32(TotalsCode(function));
    b.U32(uint32_t(totalsFormat.size()));
    b.U32(0xFFFFFFFF);  // no totals style
    b.U32(columnFlags);
    b.U32(uint32_t(dataFormat.size()));
    b.U32(0xFFFFFFFF);  // no insert-row style
    b.Text(c->Name);
    b.Text(c->Name);
    b.Bytes(totalsFormat);
    b.Bytes(dataFormat);
    if (!filter.empty()) {
      b.U32(uint32_t(filter.size()));
      b.U16(0);
      b.Bytes(filter);
    }
    if (!calculated.empty()) {
      b.U16(uint32_t(calculated.size()));
      b.Bytes(calculated);
    }
    b.Bytes(totalsFormula);
    if (label) b.Text(c->TotalsRowLabel);
    if (!header) b.U32(0);  // the cached header holds no format
  }
  const uint32_t dataSize = uint32_t(b.Size() - dataStart);
  for (int i = 0; i < 4; ++i) b.Data()[sizeAt + size_t(i)] = uint8_t(dataSize >> (8 * i));
  return std::move(b.Data());
}

std::unique_ptr<TBaseRecord> MakeTableRecord(uint16_t id, std::vector<uint8_t> data) {
  if (id == FeatHdr11RecordId) return std::make_unique<TFeatHdr11Record>(id, std::move(data));
  if (id == List12RecordId) return std::make_unique<TList12Record>(id, std::move(data));
  if (id == SortDataRecordId) return std::make_unique<TSortDataRecord>(id, std::move(data));
  return std::make_unique<TFeat1112Record>(id, std::move(data));
}

// The records of one table; none when it cannot be written.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> OneTableRecords(TXlsxTable& t, TSheet& sheet,
                                                                        TFormulaForm form, TLeftOut& leftOut,
                                                                        bool& refused) {
  refused = false;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
  if (t.R1 < 0 || t.C1 < 0 || t.R2 > LastXlsRow || t.C2 > LastXlsCol || t.R2 < t.R1 || t.C2 < t.C1) {
    refused = true;
    return out;
  }
  try {
    if (sheet.Cells) t.Columns.UpdateColumns(t, sheet.Cells.get());
  } catch (const EDedoDivException&) {
    refused = true;
    return out;
  }
  if (t.Columns.Count() != t.C2 - t.C1 + 1) {
    refused = true;
    return out;
  }
  NoteWhatRecordsLeaveOut(t, leftOut);
  std::vector<TColumnItemParts> parts(t.Columns.size());
  AddColumnFilters(t, leftOut, parts);
  AddColumnFormulas(t, sheet, form, leftOut, parts);
  bool needs12 = t.HeaderRowCount <= 0;
  if (t.Get_TotalsRowRealCount() > 0)
    for (const auto& c : t.Columns) needs12 = needs12 || !c->TotalsRowLabel.empty();
  const bool hasTotalsFormula =
      std::any_of(parts.begin(), parts.end(), [](const TColumnItemParts& p) { return !p.Totals.empty(); });
  uint16_t id = needs12 || hasTotalsFormula ? Feature12RecordId : Feature11RecordId;
  std::vector<uint8_t> feature = FeatureData(t, sheet, id, parts);
  if (feature.size() > size_t(MaxTableRecordData) &&
      std::any_of(parts.begin(), parts.end(), [](const TColumnItemParts& p) {
        return !p.Filter.empty() || !p.Calculated.empty() || !p.Totals.empty();
      })) {
    // The table without the filters and formulas that make it too large.
    leftOut.Add(u"the filter criteria and column formulas of tables too large for their record were left out of the "
                u".xls copy; the rows keep what they show and the cells their formulas.");
    parts.assign(t.Columns.size(), TColumnItemParts());
    id = needs12 ? Feature12RecordId : Feature11RecordId;
    feature = FeatureData(t, sheet, id, parts);
  }
  if (feature.size() > size_t(MaxTableRecordData)) {
    refused = true;
    return out;
  }
  out.emplace_back(id, std::move(feature));
  // The formats of the table's parts: the sizes of the six, none named by
  // a style, then the formats there are.
  std::vector<std::vector<uint8_t>> partFormats;
  for (int32_t dxfId : TablePartDxfIds(t)) partFormats.push_back(TableDxfBytes(sheet, dxfId));
  if (std::any_of(partFormats.begin(), partFormats.end(), [](const auto& f) { return !f.empty(); })) {
    TRecordBytes b;
    b.FrtHeader(List12RecordId);
    b.U16(ListBlockLevel);
    b.U32(uint32_t(std::max(t.Id, 0)));
    for (size_t i = 0; i < partFormats.size(); ++i) {
      b.U32(uint32_t(partFormats[i].size()));
      if (i < 3) b.U32(0xFFFFFFFF);
    }
    for (const auto& format : partFormats) b.Bytes(format);
    if (b.Size() <= size_t(MaxTableRecordData)) out.emplace_back(List12RecordId, std::move(b.Data()));
    else leftOut.Add(u"the formats set on table parts were left out of the .xls copy, too large for their record; the "
                     u"cells keep their own formats.");
  }
  if (t.StyleInfo) {
    TRecordBytes b;
    b.FrtHeader(List12RecordId);
    b.U16(ListStyleInfo);
    b.U32(uint32_t(std::max(t.Id, 0)));
    const TTableStyleInfo& s = *t.StyleInfo;
    b.U16((s.ShowFirstColumn ? 1u : 0u) | (s.ShowLastColumn ? 2u : 0u) | (s.ShowRowStripes ? 4u : 0u) |
          (s.ShowColumnStripes ? 8u : 0u));
    b.Text(s.Name);
    out.emplace_back(List12RecordId, std::move(b.Data()));
  }
  TRecordBytes b;
  b.FrtHeader(List12RecordId);
  b.U16(ListDisplayName);
  b.U32(uint32_t(std::max(t.Id, 0)));
  b.Text(t.DisplayName.empty() ? t.Name : t.DisplayName);
  b.Text(t.Comment);
  if (b.Size() <= size_t(MaxTableRecordData)) out.emplace_back(List12RecordId, std::move(b.Data()));
  std::vector<std::vector<uint8_t>> sort = TableSortData(t, leftOut);
  for (size_t i = 0; i < sort.size(); ++i)
    out.emplace_back(i == 0 ? SortDataRecordId : ContinueFrt12RecordId, std::move(sort[i]));
  return out;
}

std::vector<uint8_t> JoinedTableRecords(const std::vector<std::unique_ptr<TBaseRecord>>& records) {
  std::vector<uint8_t> out;
  for (const auto& record : records) {
    const auto* raw = dynamic_cast<const TxBaseRecord*>(record.get());
    if (!raw || raw->Id == FeatHdr11RecordId) continue;
    for (const TxBaseRecord* part = raw; part; part = part->ContinueRec.get()) {
      out.push_back(uint8_t(part->Id));
      out.push_back(uint8_t(part->Id >> 8));
      out.insert(out.end(), part->Data.begin(), part->Data.end());
    }
  }
  return out;
}

// The records of a sheet's tables, the header first (none without a table
// the records can hold), with what they leave out and the display names of
// the tables they cannot hold.
struct TSheetTableRecords {
  std::vector<std::unique_ptr<TBaseRecord>> Records;
  TLeftOut LeftOut;
  std::vector<UString> Refused;
};

TSheetTableRecords MakeSheetTableRecords(TSheet& sheet, uint32_t nextListId, TFormulaForm form) {
  TSheetTableRecords made;
  if (!sheet.XlsxTables) return made;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
  for (int32_t i = 0; i < sheet.XlsxTables->Count(); ++i) {
    TXlsxTable& t = *sheet.XlsxTables->Item(i);
    bool refused = false;
    auto one = OneTableRecords(t, sheet, form, made.LeftOut, refused);
    if (refused) {
      made.Refused.push_back(t.DisplayName);
      continue;
    }
    for (auto& r : one) records.push_back(std::move(r));
  }
  if (records.empty()) return made;
  TRecordBytes header;
  header.FrtHeader(FeatHdr11RecordId);
  header.U16(ListSharedFeature);
  header.U8(1);
  header.U32(0xFFFFFFFF);
  header.U32(0xFFFFFFFF);
  header.U32(nextListId);
  header.U16(0);
  made.Records.push_back(MakeTableRecord(FeatHdr11RecordId, std::move(header.Data())));
  for (auto& [id, data] : records) {
    if (id != ContinueFrt12RecordId) {
      made.Records.push_back(MakeTableRecord(id, std::move(data)));
      continue;
    }
    // A continuation goes behind the last part of the record before it.
    auto* last = dynamic_cast<TxBaseRecord*>(made.Records.back().get());
    while (last->ContinueRec) last = last->ContinueRec.get();
    last->AddContinue(std::make_unique<TContinueRecord>(id, std::move(data)));
  }
  return made;
}

// The sheet's tables as the comparison form of their records holds them.
std::vector<uint8_t> TablesAsTheyAre(TSheet& sheet) {
  return JoinedTableRecords(MakeSheetTableRecords(sheet, 0, TFormulaForm::Text).Records);
}

// --- Reading ---------------------------------------------------------------

struct TBadTableRecord {};

class TRecordCursor {
 public:
  explicit TRecordCursor(const std::vector<uint8_t>& data) : FData(data) {}
  uint32_t U8() {
    Need(1);
    return FData[FAt++];
  }
  uint32_t U16() {
    const uint32_t lo = U8();
    return lo | (U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (U16() << 16);
  }
  void Skip(size_t n) {
    Need(n);
    FAt += n;
  }
  std::vector<uint8_t> Take(size_t n) {
    Need(n);
    FAt += n;
    return std::vector<uint8_t>(FData.begin() + std::ptrdiff_t(FAt - n), FData.begin() + std::ptrdiff_t(FAt));
  }
  UString Text() {
    const uint32_t count = U16();
    const bool wide = (U8() & 1) != 0;
    Need(size_t(count) * (wide ? 2 : 1));
    UString s;
    s.reserve(count);
    for (uint32_t i = 0; i < count; ++i) s.push_back(char16_t(wide ? U16() : U8()));
    return s;
  }
  size_t Position() const { return FAt; }
  size_t Size() const { return FData.size(); }

 private:
  void Need(size_t n) const {
    if (n > FData.size() - FAt) throw TBadTableRecord();
  }
  const std::vector<uint8_t>& FData;
  size_t FAt = 0;
};

// A differential format of size bytes at the cursor, added to the
// workbook's formats; its index there, or -1 for none.
int32_t ReadTableDxf(TRecordCursor& r, uint32_t size, TWorkbookGlobals& globals) {
  if (size == 0) return -1;
  const std::vector<uint8_t> bytes = r.Take(size);
  auto dxf = std::make_unique<TDXFRecord>();
  int32_t pos = 0;
  try {
    TCFRecord::ModifyDXF(globals.Formats.get(), bytes, pos, *dxf);
    if (pos < int32_t(bytes.size())) TCFExRecord::ReadXFExtNoFRT(bytes, pos, int32_t(bytes.size()), *dxf);
  } catch (const EDedoDivException&) {
    throw TBadTableRecord();
  }
  if (!globals.DXF) globals.DXF = std::make_unique<TDXFRecordList>();
  bool existed = false;
  return globals.DXF->AddIfNotExists(dxf, existed);
}

// The tokens of a column formula of the records, length bytes at start;
// none when the converter cannot read them (such as table references of
// other writers, which the library reads in no .xls formula).
std::unique_ptr<TTableTotalFormula> ReadListFormula(const std::vector<uint8_t>& bytes, size_t start, size_t length,
                                                   const TWorkbookGlobals& globals) {
  if (length == 0 || start + length > bytes.size()) return nullptr;
  bool hasSubtotal = false, hasAggregate = false;
  try {
    std::unique_ptr<TParsedTokenList> tokens = Biff8FormulaConverter().ParseRPN(
        globals.Names.get(), -1, -1, bytes, int32_t(start), int32_t(length), false, hasSubtotal, hasAggregate, false,
        nullptr);
    if (!tokens || tokens->IsEmpty()) return nullptr;
    return std::make_unique<TTableTotalFormula>(std::move(tokens), false);
  } catch (const EDedoDivException&) {
    return nullptr;
  }
}

// A table read from a FEAT11 or FEATURE12 record; none (with why in
// reason) when the record holds what cannot be read. The formats of its
// columns join the workbook's.
std::unique_ptr<TXlsxTable> ReadFeature(const std::vector<uint8_t>& data, TWorkbookGlobals& globals,
                                        TLeftOut& leftOut, UString& reason) {
  TRecordCursor r(data);
  r.Skip(4);
  TXlsCellRange ref = TXlsCellRange::Create(0, 0, 0, 0);
  ref.Top = int32_t(r.U16());
  ref.Bottom = int32_t(r.U16());
  ref.Left = int32_t(r.U16());
  ref.Right = int32_t(r.U16());
  if (r.U16() != ListSharedFeature) {
    reason = u"it is no table.";
    return nullptr;
  }
  r.Skip(5);
  const uint32_t refCount = r.U16();
  r.Skip(4 + 2);
  if (refCount > 0) {
    // The first range of the table is its range.
    ref.Top = int32_t(r.U16());
    ref.Bottom = int32_t(r.U16());
    ref.Left = int32_t(r.U16());
    ref.Right = int32_t(r.U16());
    r.Skip(size_t(refCount - 1) * 8);
  }
  if (ref.Bottom < ref.Top || ref.Right < ref.Left) {
    reason = u"its range is empty.";
    return nullptr;
  }
  if (ref.Bottom > LastXlsRow || ref.Right > LastXlsCol) {
    reason = u"its range passes the sheet's last column.";
    return nullptr;
  }
  auto t = std::make_unique<TXlsxTable>();
  t->SetRef(ref);
  const uint32_t source = r.U32();
  t->Id = int32_t(std::min<uint32_t>(r.U32(), 0x7FFFFFFF));
  const bool header = r.U32() != 0;
  const bool totals = r.U32() != 0;
  r.Skip(4);  // next column id
  const uint32_t fixedSize = r.U32();
  if (fixedSize < FixedTableDataSize) {
    reason = u"its data is shorter than the format's.";
    return nullptr;
  }
  r.Skip(4);
  const uint32_t flags = r.U32();
  r.Skip(fixedSize - 32);
  if (source == SourceSharePoint || source == SourceXml || (flags & TableSingleCellFlag) != 0) {
    reason = u"it is linked to a SharePoint list or an XML map.";
    return nullptr;
  }
  if (source == SourceExternalData)
    leftOut.Add(u"the links of tables to queries are kept for .xls copies and left out of the .xlsx copy; the "
                u"tables stay as ranges.");
  t->HeaderRowCount = header ? 1 : 0;
  t->TotalsRowCount = totals ? 1 : 0;
  t->TotalsRowShown = totals || (flags & TableShownTotalRow) != 0;
  t->InsertRow = (flags & TableShowInsertRow) != 0;
  t->InsertRowShift = (flags & TableInsertRowInsCells) != 0;
  t->IsPublished = (flags & TablePublished) != 0;
  t->Name = r.Text();
  t->DisplayName = t->Name;
  const uint32_t columnCount = r.U16();
  if (flags & TableLoadSharePointName) r.Text();
  if (flags & TableLoadEntryId) r.Text();
  if (header && (flags & TableAutoFilter)) {
    t->AutoFilter = std::make_unique<TXlsxAutoFilter>();
    t->AutoFilter->Ref = TXlsCellRange::Create(t->R1, t->C1, t->R2 - t->TotalsRowCount, t->C2);
  }
  for (uint32_t i = 0; i < columnCount; ++i) {
    auto c = std::make_unique<TXlsxTableColumn>();
    c->Id = int32_t(std::min<uint32_t>(r.U32(), 0x7FFFFFFF));
    r.Skip(8);
    const uint32_t function = r.U32();
    // A custom function stays one with its formula, read below.
    c->TotalsRowFunction = TotalsFunction(function);
    if (c->TotalsRowFunction == TTableTotalsRowFunction::Custom) c->TotalsRowFunction = TTableTotalsRowFunction::None;
    const uint32_t aggFormatSize = r.U32();
    r.Skip(4);
    const uint32_t columnFlags = r.U32();
    const uint32_t insertFormatSize = r.U32();
    r.Skip(4);
    // The field name, then the caption: the program writes "0" for every
    // field name and the header's text as the caption, so the caption
    // names the column wherever it has one.
    c->Name = r.Text();
    if ((flags & TableSingleCellFlag) == 0) {
      UString caption = r.Text();
      if (!caption.empty()) c->Name = std::move(caption);
    }
    c->TotalsRowDxfId = ReadTableDxf(r, aggFormatSize, globals);
    c->DataDxfId = ReadTableDxf(r, insertFormatSize, globals);
    if (columnFlags & (ColumnAutoFilter | ColumnAutoFilterHidden)) {
      TColumnFilter filter;
      filter.ColId = int32_t(i);
      TFilterBlockRead read = TFilterBlockRead::Read;
      if (columnFlags & ColumnAutoFilter) {
        const uint32_t size = r.U32();
        r.Skip(2);
        // An empty block is a column whose button filters nothing.
        if (size > 0) read = ReadAutoFilterBlock(r.Take(size), int32_t(i), filter);
        if (read == TFilterBlockRead::Malformed) throw TBadTableRecord();
      }
      filter.HiddenButton = (columnFlags & ColumnAutoFilterHidden) != 0;
      // A column without criteria whose button shows has nothing for the
      // table part to hold.
      const bool nothing = read == TFilterBlockRead::Read && filter.Criteria.empty() && !filter.HiddenButton;
      if (!nothing && read == TFilterBlockRead::Read && t->AutoFilter)
        TFutureStorage::Add(t->AutoFilter->FutureStorage, TFutureStorageRecord(FilterColumnXml(filter)));
      else if (!nothing && (columnFlags & ColumnAutoFilter))
        leftOut.Add(u"the filter criteria the library cannot read (top ten, truth values and errors) are kept for "
                    u".xls copies and left out of the .xlsx copy; the rows keep what they show.");
    }
    if (columnFlags & ColumnLoadXmap) {
      reason = u"it is linked to an XML map.";
      return nullptr;
    }
    if (columnFlags & ColumnLoadFormula) {
      // The size of the parsed formula, then the formula: the length of its
      // tokens and the tokens.
      const std::vector<uint8_t> formula = r.Take(r.U16());
      if (formula.size() < 2) throw TBadTableRecord();
      const size_t length = size_t(formula[0] | formula[1] << 8);
      if (length > formula.size() - 2) throw TBadTableRecord();
      c->CalculatedColumnFormula = ReadListFormula(formula, 2, length, globals);
      if (!c->CalculatedColumnFormula)
        leftOut.Add(u"the calculated column formulas the library cannot read are kept for .xls copies and left out "
                    u"of the .xlsx copy; the cells keep their formulas.");
    }
    if (columnFlags & ColumnLoadTotalFormula) {
      if (columnFlags & ColumnLoadTotalArray) {
        reason = u"a totals formula is an array formula.";
        return nullptr;
      }
      const size_t length = r.U16();
      const std::vector<uint8_t> formula = r.Take(length);
      if (function == CustomTotalsCode) {
        c->TotalsRowFormula = ReadListFormula(formula, 0, length, globals);
        if (c->TotalsRowFormula) c->TotalsRowFunction = TTableTotalsRowFunction::Custom;
      }
    }
    if (c->TotalsRowFunction == TTableTotalsRowFunction::None && function == CustomTotalsCode && !c->TotalsRowFormula)
      leftOut.Add(u"the custom totals formulas the library cannot read are kept for .xls copies and left out of "
                  u"the .xlsx copy; the totals cells keep their formulas.");
    if (columnFlags & ColumnLoadTotalText) c->TotalsRowLabel = r.Text();
    if (source == SourceExternalData) r.Skip(4);
    if (!header && (flags & TableSingleCellFlag) == 0) {
      const uint32_t size = r.U32();
      r.Skip(size);
      if (columnFlags & ColumnSaveStyleName) r.Text();
    }
    t->AddColumn(std::move(c));
  }
  return t;
}

// Applies a LIST12 record to the table of its id.
void ReadList12(const std::vector<uint8_t>& data, const std::map<uint32_t, TXlsxTable*>& tables,
                TWorkbookGlobals& globals) {
  TRecordCursor r(data);
  r.Skip(12);
  const uint32_t kind = r.U16();
  const auto found = tables.find(r.U32());
  if (found == tables.end()) return;
  TXlsxTable& t = *found->second;
  if (kind == ListBlockLevel) {
    // The sizes of the six formats, the first three each with the style
    // it names (-1 for none), the formats, then the names of the styles.
    uint32_t sizes[6];
    int32_t styles[3];
    for (size_t i = 0; i < 6; ++i) {
      sizes[i] = r.U32();
      if (i < 3) styles[i] = int32_t(r.U32());
    }
    int32_t ids[6];
    for (size_t i = 0; i < 6; ++i) ids[i] = ReadTableDxf(r, sizes[i], globals);
    t.HeaderRowDxfId = ids[0];
    t.DataDxfId = ids[1];
    t.TotalsRowDxfId = ids[2];
    t.TableBorderDxfId = ids[3];
    t.HeaderRowBorderDxfId = ids[4];
    t.TotalsRowBorderDxfId = ids[5];
    UString* names[] = {&t.HeaderRowCellStyle, &t.DataCellStyle, &t.TotalsRowCellStyle};
    for (size_t i = 0; i < 3; ++i)
      if (styles[i] != -1) *names[i] = r.Text();
  } else if (kind == ListStyleInfo) {
    const uint32_t flags = r.U16();
    auto s = std::make_unique<TTableStyleInfo>();
    s->ShowFirstColumn = (flags & 1) != 0;
    s->ShowLastColumn = (flags & 2) != 0;
    s->ShowRowStripes = (flags & 4) != 0;
    s->ShowColumnStripes = (flags & 8) != 0;
    s->Name = r.Text();
    t.StyleInfo = std::move(s);
  } else if (kind == ListDisplayName) {
    const UString name = r.Text();
    if (!name.empty()) t.DisplayName = name;
    t.Comment = r.Text();
  }
}

void ReadSheetTables(TSheet& sheet, const UString& sheetName, TXlsxTableCache& cache, std::set<int32_t>& usedIds) {
  TLeftOut leftOut;
  std::vector<std::unique_ptr<TXlsxTable>> read;
  std::map<uint32_t, TXlsxTable*> byId;
  for (int32_t i = 0; i < sheet.Feat11.Count(); ++i) {
    const auto* raw = dynamic_cast<const TxBaseRecord*>(sheet.Feat11.Item(i));
    if (!raw) continue;
    try {
      if (raw->Id == Feature11RecordId || raw->Id == Feature12RecordId) {
        UString reason;
        std::unique_ptr<TXlsxTable> t;
        if (raw->ContinueRec)
          reason = u"its record is continued.";
        else
          t = ReadFeature(raw->Data, *sheet.FWorkbookGlobals, leftOut, reason);
        if (t && t->Columns.Count() != t->C2 - t->C1 + 1) {
          reason = u"its columns do not fill its range.";
          t.reset();
        }
        if (t) {
          // A table part needs a valid name, and header cells that name
          // the columns one by one.
          try {
            TXlsxTable::ValidateTableName(t->Name);
            if (sheet.Cells) {
              // No .xls formula calls a column by its name: the header
              // texts name the columns, as the program names them.
              t->NoteHeadersAsRead(*sheet.Cells, false);
              t->Columns.UpdateColumns(*t, sheet.Cells.get());
            }
          } catch (const EDedoDivException& e) {
            reason = e.Message();
            t.reset();
          }
        }
        if (!t) {
          if (TDedoDivTrace::Get_HasListeners())
            TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
                TDedoDivError::XlsxPartNotSaved, u"A table of sheet \"" + sheetName +
                                                     u"\" is kept for .xls copies only: " + reason));
          continue;
        }
        byId[uint32_t(t->Id)] = t.get();
        read.push_back(std::move(t));
      } else if (raw->Id == List12RecordId) {
        ReadList12(raw->Data, byId, *sheet.FWorkbookGlobals);
      } else if (raw->Id == AutoFilter12RecordId) {
        leftOut.Add(u"the filter criteria are kept for .xls copies and left out of the .xlsx copy; the rows keep "
                    u"what they show.");
      } else if (raw->Id == SortDataRecordId) {
        TTableSort sort;
        uint32_t listId = 0;
        const std::optional<std::vector<uint8_t>> data = SortDataWithConditions(*raw);
        const TSortRead read = data ? ReadSortData(*data, sort, listId) : TSortRead::Malformed;
        if (read == TSortRead::Malformed) {
          // Only the sort is lost: its table goes on.
          if (TDedoDivTrace::Get_HasListeners())
            TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
                TDedoDivError::XlsxPartNotSaved, u"The sort state of a table of sheet \"" + sheetName +
                                                     u"\" ends before its data: it is kept for .xls copies only."));
          continue;
        }
        const auto found = byId.find(listId);
        if (read == TSortRead::Read && found != byId.end() && !found->second->SortState)
          TFutureStorage::Add(found->second->SortState, TFutureStorageRecord(SortStateXml(sort)));
        else
          leftOut.Add(u"the sort states the library cannot read (sorts by colour or icon or in stroke or phonetic "
                      u"order) are kept for .xls copies and left out of the .xlsx copy.");
      }
    } catch (const TBadTableRecord&) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::XlsxPartNotSaved, u"A table record of sheet \"" + sheetName +
                                                 u"\" ends before its data: it is kept for .xls copies only."));
    }
  }
  if (read.empty()) return;
  if (!sheet.XlsxTables) sheet.XlsxTables = std::make_unique<TXlsxTableList>();
  for (auto& t : read) {
    t->SheetID = sheet.SheetID;
    if (t->Id <= 0 || usedIds.count(t->Id)) t->Id = cache.GetNextId();
    usedIds.insert(t->Id);
    cache.UpdateMaxId(t->Id);
    TXlsxTable* table = t.get();
    sheet.XlsxTables->AddTable(std::move(t));
    cache.Add(table);
  }
  sheet.TablesAsRead = TablesAsTheyAre(sheet);
  // The kinds go with the sheet to the .xlsx save that leaves them out.
  sheet.TablesLeftOutOfXlsx.clear();
  for (const UString& what : leftOut.Kinds())
    sheet.TablesLeftOutOfXlsx.push_back(u"Tables of sheet \"" + sheetName + u"\": " + what);
}

}  // namespace

std::vector<std::unique_ptr<TBaseRecord>> XlsTableRecords(TSheet& sheet, uint32_t nextListId, bool trace,
                                                          const UString& sheetName) {
  if (!sheet.XlsxTables || sheet.XlsxTables->Count() == 0) return {};
  // Table references in the column formulas go in as the cells they cover,
  // as in every other formula of the file.
  std::unique_ptr<TTableRefAreas> areas;
  if (const TWorkbookGlobals* globals = sheet.FWorkbookGlobals; globals && globals->Workbook) {
    auto* xls = const_cast<TDrawingWorkbook*>(globals->Workbook);
    areas = std::make_unique<TTableRefAreas>(*xls, [globals](int32_t sheetNumber) {
      const TReferences* references = globals->References.get();
      if (references == nullptr || references->LocalSupBook() < 0) return -1;
      return references->FindExternSheet(references->LocalSupBook(), sheetNumber - 1, sheetNumber - 1);
    });
    areas->SetSheet(xls->GetTableSheet(sheet.XlsxTables->Item(0)->DisplayName), sheetName);
  }
  TSheetTableRecords made = MakeSheetTableRecords(sheet, nextListId, TFormulaForm::Tokens);
  // A reference to another sheet's table needs the external-sheet entry of
  // that sheet: once added, the records are made again.
  if (areas && areas->AddMissingSheetRefs()) made = MakeSheetTableRecords(sheet, nextListId, TFormulaForm::Tokens);
  if (trace) {
    if (TDedoDivTrace::Get_HasListeners())
      for (const UString& name : made.Refused)
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::XlsxPartNotSaved,
            u"The table \"" + name + u"\" of sheet \"" + sheetName +
                u"\" was left out of the .xls copy, which cannot hold it (its range passes the format's last row "
                u"or column, its columns do not match its header cells, or it is too large for its record); its "
                u"cells keep their values and formats."));
    made.LeftOut.Trace(sheetName);
    if (areas) areas->TraceUnresolved();
  }
  return std::move(made.Records);
}

void ReadXlsTables(TWorkbook& workbook) {
  TWorkbookGlobals& globals = workbook.Globals();
  if (!globals.TableCache) return;
  std::set<int32_t> usedIds;
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    TSheet& sheet = workbook.Sheets().Item(i);
    if (sheet.SheetType() != TSheetType::Worksheet || sheet.Feat11.Count() == 0) continue;
    ReadSheetTables(sheet, globals.GetSheetName(i), *globals.TableCache, usedIds);
  }
}

uint32_t NextXlsListId(TWorkbook& workbook) {
  int32_t top = 0;
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    const TXlsxTableList* tables = workbook.Sheets().Item(i).XlsxTables.get();
    if (!tables) continue;
    for (int32_t k = 0; k < tables->Count(); ++k) top = std::max(top, tables->Item(k)->Id);
  }
  return uint32_t(top) + 1;
}

TLentXlsTableRecords::TLentXlsTableRecords(TSheet& sheet, uint32_t nextListId, const UString& sheetName)
    : FSheet(sheet) {
  const bool hasTables = sheet.XlsxTables && sheet.XlsxTables->Count() > 0;
  if (sheet.SheetType() != TSheetType::Worksheet || (!hasTables && sheet.TablesAsRead.empty())) return;
  // Tables as they were read write the records read, byte for byte.
  if (!sheet.TablesAsRead.empty() && TablesAsTheyAre(sheet) == sheet.TablesAsRead)
    return;
  std::vector<std::unique_ptr<TBaseRecord>> records = XlsTableRecords(sheet, nextListId, true, sheetName);
  if (sheet.Feat11.Count() > 0 && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"The tables of sheet \"" + sheetName +
            u"\" changed after they were read: the .xls copy writes them anew, without the filter criteria, "
            u"sort states and column formulas the tables did not take from their records."));
  for (int32_t i = 0; i < sheet.Feat11.Count(); ++i) FOwn.push_back(sheet.Feat11.NilRecord(i));
  sheet.Feat11.Clear();
  for (auto& record : records) sheet.Feat11.Add(std::move(record));
  FLent = true;
}

TLentXlsTableRecords::~TLentXlsTableRecords() {
  if (!FLent) return;
  FSheet.Feat11.Clear();
  for (auto& record : FOwn) FSheet.Feat11.Add(std::move(record));
}

}  // namespace dedodiv
