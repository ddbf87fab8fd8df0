// The tables of an .xls sheet as FEATHEADR11, FEAT11/FEATURE12 and LIST12
// records, both ways. Only range tables are written (source type 0); their
// columns carry id, name, totals function and label, and the formats of
// their data and totals; a LIST12 carries the formats of the table's parts. Records read
// are walked with a bounds-checked cursor: a record that ends early, or
// holds parts whose length cannot be known (XML maps, SharePoint lists,
// array totals formulas), leaves its table out of the model (the records
// themselves stay carried).

#include "spreadsheet/xls/xls_table_records.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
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
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

namespace {

constexpr uint16_t AutoFilter12RecordId = 0x087E;
constexpr uint16_t SortDataRecordId = 0x0895;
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
constexpr uint32_t ColumnLoadXmap = 1u << 2;
constexpr uint32_t ColumnLoadFormula = 1u << 3;
constexpr uint32_t ColumnLoadTotalFormula = 1u << 7;
constexpr uint32_t ColumnLoadTotalArray = 1u << 8;
constexpr uint32_t ColumnSaveStyleName = 1u << 9;
constexpr uint32_t ColumnLoadTotalText = 1u << 10;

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

uint32_t TotalsCode(TTableTotalsRowFunction f) {
  const auto i = size_t(f);
  return i < std::size(kTotalsCode) ? kTotalsCode[i] : 0;
}

TTableTotalsRowFunction TotalsFunction(uint32_t code) {
  for (size_t i = 0; i < std::size(kTotalsCode); ++i)
    if (kTotalsCode[i] == code) return TTableTotalsRowFunction(int32_t(i));
  return TTableTotalsRowFunction::None;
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
  if ((t.AutoFilter && HoldsKeptChildren(t.AutoFilter->FutureStorage)) || HoldsKeptChildren(t.KeptAutoFilter) ||
      HoldsKeptChildren(t.SortState))
    leftOut.Add(u"the filter criteria and sort states were left out of the .xls copy; the rows keep what they show.");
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
    if (c->CalculatedColumnFormula || c->CalculatedColumnFormulaTmp)
      leftOut.Add(u"the calculated column formulas were left out of the .xls copy; the cells keep their formulas.");
    if (c->TotalsRowFunction == TTableTotalsRowFunction::Custom)
      leftOut.Add(u"the custom totals formulas were left out of the .xls copy; the totals cells keep their formulas.");
    if (c->XmlProps || HoldsKeptChildren(c->FutureStorage) || c->QueryTableFieldId >= 0)
      leftOut.Add(u"the links of tables to XML maps and queries were left out of the .xls copy; the tables stay as "
                  u"ranges.");
  }
}

// The data of a FEAT11 or FEATURE12 record for the table: each column
// with its totals format and its data format (the format of new rows).
std::vector<uint8_t> FeatureData(const TXlsxTable& t, const TSheet& sheet, uint16_t id) {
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
  int32_t nextField = 1;
  for (const auto& c : t.Columns) nextField = std::max(nextField, c->Id + 1);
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
  for (const auto& c : t.Columns) {
    const bool label = totals && !c->TotalsRowLabel.empty();
    const TTableTotalsRowFunction function =
        c->TotalsRowFunction == TTableTotalsRowFunction::Custom ? TTableTotalsRowFunction::None : c->TotalsRowFunction;
    const std::vector<uint8_t> totalsFormat = TableDxfBytes(sheet, c->TotalsRowDxfId);
    const std::vector<uint8_t> dataFormat = TableDxfBytes(sheet, c->DataDxfId);
    b.U32(uint32_t(c->Id));
    b.U32(0);  // no SharePoint data type
    b.U32(0);  // no XML data type
    b.U32(TotalsCode(function));
    b.U32(uint32_t(totalsFormat.size()));
    b.U32(0xFFFFFFFF);  // no totals style
    b.U32(label ? ColumnLoadTotalText : 0);
    b.U32(uint32_t(dataFormat.size()));
    b.U32(0xFFFFFFFF);  // no insert-row style
    b.Text(c->Name);
    b.Text(c->Name);
    b.Bytes(totalsFormat);
    b.Bytes(dataFormat);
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
  return std::make_unique<TFeat1112Record>(id, std::move(data));
}

// The records of one table; none when it cannot be written.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> OneTableRecords(TXlsxTable& t, TSheet& sheet,
                                                                        TLeftOut& leftOut, bool& refused) {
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
  bool needs12 = t.HeaderRowCount <= 0;
  if (t.Get_TotalsRowRealCount() > 0)
    for (const auto& c : t.Columns) needs12 = needs12 || !c->TotalsRowLabel.empty();
  const uint16_t id = needs12 ? Feature12RecordId : Feature11RecordId;
  std::vector<uint8_t> feature = FeatureData(t, sheet, id);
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
  return out;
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
    c->TotalsRowFunction = TotalsFunction(function);
    if (c->TotalsRowFunction == TTableTotalsRowFunction::Custom) {
      c->TotalsRowFunction = TTableTotalsRowFunction::None;
      leftOut.Add(u"the custom totals formulas are kept for .xls copies and left out of the .xlsx copy; the totals "
                  u"cells keep their formulas.");
    }
    const uint32_t aggFormatSize = r.U32();
    r.Skip(4);
    const uint32_t columnFlags = r.U32();
    const uint32_t insertFormatSize = r.U32();
    r.Skip(4);
    c->Name = r.Text();
    if ((flags & TableSingleCellFlag) == 0) r.Text();  // the caption
    c->TotalsRowDxfId = ReadTableDxf(r, aggFormatSize, globals);
    c->DataDxfId = ReadTableDxf(r, insertFormatSize, globals);
    if (columnFlags & ColumnAutoFilter) {
      const uint32_t size = r.U32();
      r.Skip(2 + size_t(size));
      leftOut.Add(u"the filter criteria are kept for .xls copies and left out of the .xlsx copy; the rows keep what "
                  u"they show.");
    }
    if (columnFlags & ColumnLoadXmap) {
      reason = u"it is linked to an XML map.";
      return nullptr;
    }
    if (columnFlags & ColumnLoadFormula) {
      const uint32_t size = r.U16();
      r.Skip(size);
      leftOut.Add(u"the calculated column formulas are kept for .xls copies and left out of the .xlsx copy; the "
                  u"cells keep their formulas.");
    }
    if (columnFlags & ColumnLoadTotalFormula) {
      if (columnFlags & ColumnLoadTotalArray) {
        reason = u"a totals formula is an array formula.";
        return nullptr;
      }
      const uint32_t size = r.U16();
      r.Skip(size);
      leftOut.Add(u"the custom totals formulas are kept for .xls copies and left out of the .xlsx copy; the totals "
                  u"cells keep their formulas.");
    }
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

std::vector<uint8_t> JoinedTableRecords(const std::vector<std::unique_ptr<TBaseRecord>>& records) {
  std::vector<uint8_t> out;
  for (const auto& record : records) {
    const auto* raw = dynamic_cast<const TxBaseRecord*>(record.get());
    if (!raw || raw->Id == FeatHdr11RecordId) continue;
    out.push_back(uint8_t(raw->Id));
    out.push_back(uint8_t(raw->Id >> 8));
    out.insert(out.end(), raw->Data.begin(), raw->Data.end());
  }
  return out;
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
              t->NoteHeadersWithoutText(*sheet.Cells);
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
        leftOut.Add(u"the sort states are kept for .xls copies and left out of the .xlsx copy.");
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
  sheet.TablesAsRead = JoinedTableRecords(XlsTableRecords(sheet, 0, false, sheetName));
  // The kinds go with the sheet to the .xlsx save that leaves them out.
  sheet.TablesLeftOutOfXlsx.clear();
  for (const UString& what : leftOut.Kinds())
    sheet.TablesLeftOutOfXlsx.push_back(u"Tables of sheet \"" + sheetName + u"\": " + what);
}

}  // namespace

std::vector<std::unique_ptr<TBaseRecord>> XlsTableRecords(TSheet& sheet, uint32_t nextListId, bool trace,
                                                          const UString& sheetName) {
  std::vector<std::unique_ptr<TBaseRecord>> out;
  if (!sheet.XlsxTables || sheet.XlsxTables->Count() == 0) return out;
  TLeftOut leftOut;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
  for (int32_t i = 0; i < sheet.XlsxTables->Count(); ++i) {
    TXlsxTable& t = *sheet.XlsxTables->Item(i);
    bool refused = false;
    auto one = OneTableRecords(t, sheet, leftOut, refused);
    if (refused) {
      if (trace && TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::XlsxPartNotSaved,
            u"The table \"" + t.DisplayName + u"\" of sheet \"" + sheetName +
                u"\" was left out of the .xls copy, which cannot hold it (its range passes the format's last row "
                u"or column, its columns do not match its header cells, or it is too large for its record); its "
                u"cells keep their values and formats."));
      continue;
    }
    for (auto& r : one) records.push_back(std::move(r));
  }
  if (trace) leftOut.Trace(sheetName);
  if (records.empty()) return out;
  TRecordBytes header;
  header.FrtHeader(FeatHdr11RecordId);
  header.U16(ListSharedFeature);
  header.U8(1);
  header.U32(0xFFFFFFFF);
  header.U32(0xFFFFFFFF);
  header.U32(nextListId);
  header.U16(0);
  out.push_back(MakeTableRecord(FeatHdr11RecordId, std::move(header.Data())));
  for (auto& [id, data] : records) out.push_back(MakeTableRecord(id, std::move(data)));
  return out;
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
  if (!sheet.TablesAsRead.empty() && JoinedTableRecords(XlsTableRecords(sheet, 0, false, sheetName)) == sheet.TablesAsRead)
    return;
  std::vector<std::unique_ptr<TBaseRecord>> records = XlsTableRecords(sheet, nextListId, true, sheetName);
  if (sheet.Feat11.Count() > 0 && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"The tables of sheet \"" + sheetName +
            u"\" changed after they were read: the .xls copy writes them anew, without the filter criteria, "
            u"sort states and column formulas their records held."));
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
