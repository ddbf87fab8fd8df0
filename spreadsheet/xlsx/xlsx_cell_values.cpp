// The value part of a cell in a worksheet part, inside the "c" element the
// row writer opened: the type attribute and the "v", "f" or "is" element of
// each kind of cell record. Numbers the workbook cannot hold as numbers
// (infinite, NaN) are written as #NUM!, subnormal ones as 0; a number of a
// date format, when asked, as an ISO date text.

#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/xlsx/xlsx_cell_values.h"

#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

void IXlsxValueWriter::WriteStartElement(const UString&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }
void IXlsxValueWriter::WriteEndElement() { TZozMessages::ThrowException(TZozErr::ErrInternal); }
void IXlsxValueWriter::WriteString(const UString&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

namespace {

// Whether a number of a date format is written as the ISO text of its date:
// not past the last date, and not the 1900 system's 29 February (serial 60),
// which no other reader takes for a date and which its number keeps.
bool WritesIsoDate(double serial, const TXlsxSaveData& saveData) {
  if (!saveData.SaveNumbersAsDates || !(serial >= 0 && serial < TZozDateTime::OADateMaxAsDouble)) return false;
  return saveData.Dates1904 || !(serial >= 60 && serial < 61);
}

// xlsx value of a number: an error for what no number can hold, a date
// text when asked for one, else the number.
void NumberToXlsx(IXlsxValueWriter& writer, double value, const TXlsxSaveData& saveData, bool fromNumberRecord) {
  if (fromNumberRecord && !std::isfinite(value)) {
    saveData.NotFiniteWritten = true;
    writer.WriteAtt(u"t", u"e");
    writer.WriteElement(u"v", TFormulaMessages::ErrString(int32_t(TZozFormulaErrorValue::ErrNum)));
    return;
  }
  if (fromNumberRecord && ZozUtils::IsSubnormal(value)) {
    writer.WriteElement(u"v", int64_t(0));
    return;
  }
  if (WritesIsoDate(value, saveData)) {
    writer.WriteAtt(u"t", u"d");
    writer.WriteElement(u"v", TZozDateTime::ToISO8601Local(value, saveData.Dates1904));
    return;
  }
  writer.WriteElement(u"v", value);
}

void WriteNumberRecord(IXlsxValueWriter& writer, const TNumberRecord& record, const TXlsxSaveData& saveData) {
  NumberToXlsx(writer, record.NumValue, saveData, true);
}

void WriteRKRecord(IXlsxValueWriter& writer, const TRKRecord& record, const TXlsxSaveData& saveData) {
  NumberToXlsx(writer, TRKRecord::GetValue(record.RK), saveData, false);
}

void WriteBoolErrRecord(IXlsxValueWriter& writer, const TBoolErrRecord& record) {
  if (record.ErrFlag != 0) {
    writer.WriteAtt(u"t", u"e");
    writer.WriteElement(u"v", TFormulaMessages::ErrString(
                                  int32_t(TBoolErrRecord::ErrCodeToZozFormulaErrorValue(record.BoolErr, false))));
  } else {
    writer.WriteAtt(u"t", u"b");
    writer.WriteElement(u"v", UString(record.BoolErr == 1 ? u"1" : u"0"));
  }
}

void WriteSharedString(IXlsxValueWriter& writer, const TSSTEntry& record) {
  writer.WriteAtt(u"t", u"s");
  writer.WriteElement(u"v", int64_t(record.PosInTable));
}

void WriteLabelRecord(IXlsxValueWriter& writer, const TLabelRecord& record, const TCellList* cells) {
  writer.WriteAtt(u"t", u"inlineStr");
  // An inline string holds its text in a "t" element of "is".
  writer.WriteStartElement(u"is");
  writer.WriteElement(u"t", record.GetValue(cells).ToSimpleString());
  writer.WriteEndElement();
}

void WriteTableDef(IXlsxValueWriter& writer, const TTableRecord& table) {
  auto flag = [&](const char16_t* name, bool on) {
    if (on) writer.WriteAtt(name, u"1");
  };
  flag(u"dtr", table.CellInputIsRow());
  flag(u"dt2D", table.Has2Entries());
  flag(u"del1", table.IsDeleted1());
  flag(u"del2", table.IsDeleted2());
  auto a1 = [](int32_t row, int32_t col) { return TFormulaResults::ArrayRef(row, col, 1, 1); };
  if (!table.IsDeleted1() && table.RwInpRw >= 0 && table.ColInpRw >= 0)
    writer.WriteAtt(u"r1", a1(table.RwInpRw, table.ColInpRw));
  if (table.Has2Entries() && !table.IsDeleted2() && table.RwInpCol >= 0 && table.ColInpCol >= 0)
    writer.WriteAtt(u"r2", a1(table.RwInpCol, table.ColInpCol));
}

void WriteFormulaRecord(IXlsxValueWriter& writer, const TFormulaRecord& record, const TCellList* cells,
                        const TXlsxSaveData& saveData) {
  // The serial a date text of the cached result would name.
  const TSingleFormulaValue& result = record.FormulaValue();
  const bool number = result.IsNumber() || result.IsDateTime();
  const double serial = !number                                  ? 0
                        : result.IsNumber()                      ? result.AsNumber()
                        : saveData.Dates1904                     ? result.AsDateTime() - 1462
                                                                 : result.AsDateTime();
  const bool asDate = number && WritesIsoDate(serial, saveData);
  const UString type = TFormulaResults::XlsxType(result, asDate);
  if (!type.empty()) writer.WriteAtt(u"t", type);

  const bool arrayCell = record.Get_IsArrayFormula();
  const bool tableCell = record.Get_IsTableFormula();
  const bool anchor =
      (!arrayCell || record.ArrayRecord() != nullptr) && (!tableCell || record.TableRecord() != nullptr);
  if (anchor) {
    UString text;
    writer.WriteStartElement(u"f");
    if (const TArrayRecord* a = record.ArrayRecord(); arrayCell && a != nullptr) {
      writer.WriteAtt(u"t", u"array");
      writer.WriteAtt(u"ref", TFormulaResults::ArrayRef(record.Row(), record.Col(), a->RowCount(), a->ColCount()));
      if ((a->OptionFlags & TArrayRecord::OptionAlwaysCalc) != 0) writer.WriteAtt(u"aca", u"1");
      text = record.XlsxFormulaText(*a->Data, cells);
    } else if (const TTableRecord* t = record.TableRecord(); tableCell && t != nullptr) {
      writer.WriteAtt(u"t", u"dataTable");
      writer.WriteAtt(u"ref", TFormulaResults::ArrayRef(t->FirstRow, t->FirstCol, t->LastRow - t->FirstRow + 1,
                                                        t->LastCol - t->FirstCol + 1));
      WriteTableDef(writer, *t);
    } else {
      text = record.XlsxFormulaText(*record.GetData(), cells);
    }
    if ((record.OptionFlags & TFormulaResults::OptionAlwaysCalc) != 0) writer.WriteAtt(u"ca", u"1");
    if (record.bx()) writer.WriteAtt(u"bx", u"1");
    if (!text.empty()) writer.WriteString(text);
    writer.WriteEndElement();
  }

  if (asDate) {
    writer.WriteElement(u"v", TZozDateTime::ToISO8601Local(serial, saveData.Dates1904));
    return;
  }
  bool hasValue = false;
  const UString v = TFormulaResults::XlsxValueText(record.FormulaValue(), saveData.Dates1904, hasValue);
  if (hasValue) writer.WriteElement(u"v", v);
}

}  // namespace

void WriteCellValue(IXlsxValueWriter& writer, const TCell& cell, const TCellList* cells,
                    const TXlsxSaveData& saveData) {
  if (cell.IsRK()) {
    NumberToXlsx(writer, TRKRecord::GetValue(cell.RecOrRK.RK), saveData, false);
    return;
  }
  if (cell.IsNumber()) {
    // Written as its NUMBER record would be.
    NumberToXlsx(writer, cell.RecOrRK.Number, saveData, true);
    return;
  }
  if (const TCellRecord* record = cell.Get_AsCell()) WriteCellValue(writer, *record, cells, saveData);
}

void WriteCellValue(IXlsxValueWriter& writer, const TCellRecord& record, const TCellList* cells,
                    const TXlsxSaveData& saveData) {
  switch (record.Get_GetId()) {
    case TNumberRecord::RecordId:
      WriteNumberRecord(writer, static_cast<const TNumberRecord&>(record), saveData);
      return;
    case TRKRecord::RecordId:
      WriteRKRecord(writer, static_cast<const TRKRecord&>(record), saveData);
      return;
    case TBoolErrRecord::RecordId:
      WriteBoolErrRecord(writer, static_cast<const TBoolErrRecord&>(record));
      return;
    case TSSTEntry::RecordId:
      WriteSharedString(writer, static_cast<const TSSTEntry&>(record));
      return;
    case TLabelRecord::RecordId:
    case TRStringRecord::RecordId:
      // A text kept outside the string table (a cached value of an external
      // reference) shares the LABEL id and is never written.
      if (const auto* label = dynamic_cast<const TLabelRecord*>(&record)) {
        WriteLabelRecord(writer, *label, cells);
        return;
      }
      break;
    case TFormulaRecord::RecordId:
      // A cell that answers as a formula without being a formula record
      // has nothing of its own to write.
      if (const TFormulaRecord* formula = record.AsFormula()) WriteFormulaRecord(writer, *formula, cells, saveData);
      return;
    case TBlankRecord::RecordId:
      return;
    default:
      break;
  }
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

}  // namespace dedodiv
