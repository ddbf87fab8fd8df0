// Reading Pocket Excel files: each compact record is rewritten in BIFF8
// layout; cells are built here, with their XF shifted past the formats of
// the workbook the file is merged into, everything else goes through the
// record dispatcher.

#include "spreadsheet/xls/pxl_record_loader.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/xls/legacy_record_bytes.h"
#include "spreadsheet/xls/record_dispatcher.h"

namespace dedodiv {

namespace {

// Record ids of the file.
namespace Pxl {
constexpr uint8_t BLANK = 1;
constexpr uint8_t NUMBER = 3;
constexpr uint8_t LABEL = 4;
constexpr uint8_t BOOLERR = 5;
constexpr uint8_t FORMULA = 6;
constexpr uint8_t STRING = 7;
constexpr uint8_t ROW = 8;
constexpr uint8_t BOF = 9;
constexpr uint8_t EOF_ = 10;
constexpr uint8_t NAME = 24;
constexpr uint8_t SELECTION = 29;
constexpr uint8_t FORMAT = 30;
constexpr uint8_t DEFAULTROWHEIGHT = 37;
constexpr uint8_t FILEPASS = 47;
constexpr uint8_t FONT = 49;
constexpr uint8_t WINDOW1 = 61;
constexpr uint8_t WINDOW2 = 62;
constexpr uint8_t PANE = 65;
constexpr uint8_t CODEPAGE = 66;
constexpr uint8_t DEFCOLWIDTH = 85;
constexpr uint8_t COLINFO = 125;
constexpr uint8_t BOUNDSHEET = 133;
constexpr uint8_t COUNTRY = 140;
constexpr uint8_t XF = 224;
}  // namespace Pxl

struct TPxlRecordKind {
  uint8_t PxlId;
  uint16_t Biff8Id;
  uint8_t Length10;
  uint8_t Length20;
};

constexpr TPxlRecordKind RecordTable[] = {
    {Pxl::BLANK, 0x0201, 5, 5},      {Pxl::NUMBER, 0x0203, 13, 13},   {Pxl::LABEL, 0x0204, 7, 7},
    {Pxl::BOOLERR, 0x0205, 7, 7},    {Pxl::FORMULA, 0x0006, 16, 16},  {Pxl::STRING, 0x0207, 2, 2},
    {Pxl::ROW, 0x0208, 8, 8},        {Pxl::BOF, 0x0809, 4, 4},        {Pxl::EOF_, 0x000A, 0, 0},
    {Pxl::NAME, 0x0018, 5, 7},       {Pxl::SELECTION, 0x001D, 9, 9},  {Pxl::FORMAT, 0x041E, 1, 1},
    {Pxl::DEFAULTROWHEIGHT, 0x0225, 4, 4}, {Pxl::FILEPASS, 0x002F, 14, 14}, {Pxl::FONT, 0x0031, 15, 15},
    {Pxl::WINDOW1, 0x003D, 4, 4},    {Pxl::WINDOW2, 0x023E, 3, 5},    {Pxl::PANE, 0x0041, 9, 9},
    {Pxl::CODEPAGE, 0x0042, 2, 2},   {Pxl::DEFCOLWIDTH, 0x0055, 6, 6}, {Pxl::COLINFO, 0x007D, 6, 9},
    {Pxl::BOUNDSHEET, 0x0085, 2, 2}, {Pxl::COUNTRY, 0x008C, 4, 4},    {Pxl::XF, 0x00E0, 22, 22},
};

const TPxlRecordKind& KindOf(uint8_t pxlId) {
  for (const TPxlRecordKind& k : RecordTable)
    if (k.PxlId == pxlId) return k;
  XlsMessages::ThrowException(TXlsErr::ErrPxlIsInvalidToken, {int64_t(pxlId)});
}

[[noreturn]] void InvalidPxl() { XlsMessages::ThrowException(TXlsErr::ErrPxlIsInvalid); }

using legacy_bytes::PutWord;

}  // namespace

bool TPxlRecordLoader::CheckHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < 5 || bytes[0] != Pxl::BOF) return false;
  const int32_t version = bytes[1] | (bytes[2] << 8);
  const int32_t type = bytes[3] | (bytes[4] << 8);
  return (version == 9 || version == 270 || version == 271) && type == 5;
}

uint16_t TPxlRecordLoader::Biff8Id(uint8_t pxlId) { return KindOf(pxlId).Biff8Id; }

int32_t TPxlRecordLoader::FixedLength(uint8_t pxlId, TPxlVersion version) {
  const TPxlRecordKind& k = KindOf(pxlId);
  return version == TPxlVersion::v10 ? k.Length10 : k.Length20;
}

double TPxlRecordLoader::NewWorkbookColMult() {
  // A new sheet shows values, not formula texts: no halving.
  return 256 / TExcelMetrics::Font0WidthOf(TZozFont::Create(), 100);
}

TPxlRecordLoader::TPxlRecordLoader(std::span<const uint8_t> bytes, TWorkbookGlobals& globals,
                                   TExternSheetList& externSheets, int32_t mainXFCount, double colMult,
                                   const UString& fileName)
    : TBinRecordLoader(globals),
      FBytes(bytes),
      FExternSheets(externSheets),
      FMainXFCount(mainXFCount),
      FColMult(colMult),
      FFileName(fileName) {
  Dispatcher().ExternSheetsLoaded = false;  // its own list, added after the load
}

TPxlRecordLoader::~TPxlRecordLoader() = default;

TBytes TPxlRecordLoader::Read(int32_t count) {
  if (count < 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int64_t missing = FPos + count - int64_t(FBytes.size());
  if (missing > 0) XlsMessages::ThrowException(TXlsErr::ErrEofReached, {missing});
  TBytes out(FBytes.begin() + FPos, FBytes.begin() + FPos + count);
  FPos += count;
  return out;
}

UString TPxlRecordLoader::ReadString(int32_t length) {
  UString text;
  if (FVersion == TPxlVersion::v10) {
    const TBytes b = Read(length);
    text.assign(b.begin(), b.end());
  } else {
    const TBytes b = Read(2 * length);
    text.resize(size_t(length));
    for (int32_t i = 0; i < length; ++i) text[size_t(i)] = char16_t(b[2 * size_t(i)] | (b[2 * size_t(i) + 1] << 8));
  }
  return text;
}

void TPxlRecordLoader::ReadHeader() { NextHeader(); }

void TPxlRecordLoader::NextHeader() {
  if (FPos >= int64_t(FBytes.size())) {
    // A stream that ends without an EOF reads as if one followed.
    if (!FSyntheticEof && FHeader.Id != Xlr::EOF_ && FHeader.Id != 0) {
      FSyntheticEof = true;
      FPxlId = Pxl::EOF_;
      FHeader.Id = Xlr::EOF_;
      FHeader.Set_Size(0);
      return;
    }
    FEof = true;
    FHeader.Id = 0;
    FHeader.Set_Size(0);
    return;
  }
  FPxlId = FBytes[size_t(FPos)];
  ++FPos;
  // The version is known once the first BOF is read; that BOF has the
  // same length in both.
  const TPxlVersion version = FVersion == TPxlVersion::Undefined ? TPxlVersion::v20 : FVersion;
  FHeader.Id = Biff8Id(FPxlId);
  FHeader.Set_Size(uint16_t(FixedLength(FPxlId, version)));
}

TBytes TPxlRecordLoader::ReadFixed() {
  if (FSyntheticEof && FHeader.Id == Xlr::EOF_) return TBytes();
  return Read(FHeader.FSize);
}

int32_t TPxlRecordLoader::CellXF(const TBytes& data, int32_t pos) const {
  const int32_t xf = byte_fields::GetWord(data, pos) + FMainXFCount;
  if (xf > 0xFFFF) InvalidPxl();
  return xf;
}

std::unique_ptr<TBOFRecord> TPxlRecordLoader::LoadBOFRecord() {
  if (Eof()) return nullptr;
  const uint16_t id = FHeader.Id;
  if (id != Xlr::BOF) return nullptr;
  const TBytes data = ReadFixed();
  const int32_t version = byte_fields::GetWord(data, 0);
  const uint16_t type = byte_fields::GetWord(data, 2);
  if (FVersion == TPxlVersion::Undefined) {
    if (version == 9)
      FVersion = TPxlVersion::v10;
    else if (version == 270 || version == 271)
      FVersion = TPxlVersion::v20;
    else
      InvalidPxl();
  }
  // Only the workbook's globals and worksheets have a Pocket Excel form.
  if (type != 0x0005 && type != 0x0010) InvalidPxl();
  TBytes bof(16, 0);
  PutWord(bof, 0, 0x0600);
  PutWord(bof, 2, type);
  PutWord(bof, 4, 0x18D3);
  PutWord(bof, 6, 0x07CD);
  bof[12] = 6;
  bof[13] = 3;
  NextHeader();
  FDispatcher->SetLastId(id);
  return std::make_unique<TBOFRecord>(Xlr::BOF, std::move(bof));
}

void TPxlRecordLoader::LoadUnsupportedRecord(TMiscRecordList&, int32_t&) {
  XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

void TPxlRecordLoader::SkipRecord() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

std::unique_ptr<TxBaseRecord> TPxlRecordLoader::LoadxBaseRecord() {
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

void TPxlRecordLoader::Dispatch(TRCX& rcx, uint16_t id, TBytes data) {
  std::unique_ptr<TContinueRecord> chain;
  FDispatcher->Dispatch(rcx, id, std::move(data), chain);
}

TBytes TPxlRecordLoader::ReadFormula(TBytes prefix, int32_t cce, int32_t lenPos) {
  const TBytes tokens = Read(cce);
  TBytes data = prefix;
  data.insert(data.end(), tokens.begin(), tokens.end());
  TBiff5FormulaConverter converter;
  converter.LoadBiff5(data, int32_t(prefix.size()), int32_t(data.size()), &FExternSheets, nullptr, FVersion, 1252,
                      5, false);
  const int32_t length = converter.Size() - converter.ExtraSize();
  if (length > 0xFFFF) InvalidPxl();
  prefix.insert(prefix.end(), converter.Converted().begin(), converter.Converted().end());
  PutWord(prefix, size_t(lenPos), length);
  return prefix;
}

TBytes TPxlRecordLoader::XFToBiff8(const TBytes& data, TPxlVersion version) {
  if (data.size() < 22) InvalidPxl();
  const size_t o = version == TPxlVersion::v10 ? 2 : 0;
  TBytes xf(20, 0);
  PutWord(xf, 0, byte_fields::GetWord(data, 0));
  PutWord(xf, 2, byte_fields::GetWord(data, o + 2));
  PutWord(xf, 4, 1);  // a locked cell format with no parent style
  const uint8_t align = data[o + 10];
  xf[6] = uint8_t((align & 0x0F) | ((((align >> 4) & 3) + 3) & 3) << 4);
  xf[9] = 0xFC;
  const uint8_t lines = data[o + 11];
  const uint32_t left = (lines & 0x02) ? 1 : 0;
  const uint32_t right = (lines & 0x08) ? 1 : 0;
  const uint32_t top = (lines & 0x01) ? 1 : 0;
  const uint32_t bottom = (lines & 0x04) ? 1 : 0;
  const bool v20 = version != TPxlVersion::v10;
  const uint32_t topColor = v20 ? uint32_t(GetColor(data[16])) : 64;
  const uint32_t leftColor = v20 ? uint32_t(GetColor(data[17])) : 64;
  const uint32_t bottomColor = v20 ? uint32_t(GetColor(data[18])) : 64;
  const uint32_t rightColor = v20 ? uint32_t(GetColor(data[19])) : 64;
  const uint32_t borders = left | (right << 4) | (top << 8) | (bottom << 12) | (leftColor << 16) | (rightColor << 23);
  byte_fields::SetCardinal(xf, 10, borders);
  const bool filled = data[14] != 255;
  const uint32_t fill = topColor | (bottomColor << 7) | (uint32_t(filled ? 1 : 0) << 26);
  byte_fields::SetCardinal(xf, 14, fill);
  const uint32_t fore = filled ? uint32_t(GetColor(data[14])) : 64;
  PutWord(xf, 18, int32_t(fore | (65u << 7)));
  return xf;
}

TBytes TPxlRecordLoader::RowToBiff8(const TBytes& data, TPxlVersion version, int32_t mainXFCount) {
  if (data.size() < 8) InvalidPxl();
  TBytes row(20, 0);
  PutWord(row, 0, byte_fields::GetWord(data, 0));
  const int32_t height = byte_fields::GetWord(data, 2);
  // Version 1.0 counts heights in pixels.
  PutWord(row, 6, version == TPxlVersion::v10 ? std::min(height * 15, 0x7FFF) : height);
  row[12] = (data[4] & 1) ? 0xE0 : 0xC0;
  PutWord(row, 14, (byte_fields::GetWord(data, 6) + mainXFCount) & 0x0FFF);
  return row;
}

TBytes TPxlRecordLoader::ColInfoToBiff8(const TBytes& data, TPxlVersion version, int32_t mainXFCount,
                                        double colMult) {
  TBytes col(12, 0);
  if (version == TPxlVersion::v10) {
    if (data.size() < 6) InvalidPxl();
    const int32_t column = byte_fields::GetWord(data, 0);
    const int32_t width = byte_fields::GetWord(data, 2);
    PutWord(col, 0, column);
    PutWord(col, 2, column);
    PutWord(col, 4, std::clamp(int32_t((width & 0x3FFF) * colMult + 0.00001), 0, 0xFFFF));
    PutWord(col, 6, byte_fields::GetWord(data, 4) + mainXFCount);
    PutWord(col, 8, (width & 0x4000) ? 1 : 0);
  } else {
    if (data.size() < 9) InvalidPxl();
    std::copy_n(data.begin(), 6, col.begin());
    PutWord(col, 6, byte_fields::GetWord(data, 6) + mainXFCount);
    PutWord(col, 8, data[8] & 1);
  }
  return col;
}

TBytes TPxlRecordLoader::Window1ToBiff8(const TBytes& data) {
  if (data.size() < 4) InvalidPxl();
  TBytes w(18, 0);
  PutWord(w, 8, 0x38);
  PutWord(w, 10, byte_fields::GetWord(data, 2));
  PutWord(w, 16, 600);
  return w;
}

TBytes TPxlRecordLoader::Window2ToBiff8(const TBytes& data) {
  if (data.size() < 3) InvalidPxl();
  TBytes w(18, 0);
  int32_t options = 0xB6;
  if (data.size() > 3 && (data[3] & 0x08)) options |= 0x08;
  if (data.size() > 4 && (data[4] & 0x01)) options |= 0x100;
  PutWord(w, 0, options);
  PutWord(w, 2, byte_fields::GetWord(data, 0));
  PutWord(w, 4, data[2]);
  PutWord(w, 6, 64);
  return w;
}

TBytes TPxlRecordLoader::SelectionToBiff8(const TBytes& data) {
  if (data.size() < 9) InvalidPxl();
  TBytes s(15, 0);
  s[0] = 3;
  PutWord(s, 1, byte_fields::GetWord(data, 6));
  PutWord(s, 3, data[8]);
  PutWord(s, 5, 0);
  PutWord(s, 7, 1);
  PutWord(s, 9, byte_fields::GetWord(data, 0));
  PutWord(s, 11, byte_fields::GetWord(data, 3));
  s[13] = data[2];
  s[14] = data[5];
  return s;
}

void TPxlRecordLoader::LoadCell(TRCX& rcx, uint16_t id, const TBytes& data) {
  TCellList* cells = FDispatcher->Cells;
  // Cells belong in a worksheet.
  if (!cells) InvalidPxl();
  rcx.rRow = byte_fields::GetWord(data, 0);
  rcx.rCol = data.at(2);
  rcx.rXF = CellXF(data, 3);
  TCell cell;
  switch (id) {
    case 0x0201:
      cell = TCell::CreateBlank(rcx.rCol, rcx.rXF);
      break;
    case 0x0203: {
      TBytes number(14, 0);
      std::copy_n(data.begin() + 5, 8, number.begin() + 6);
      cell = TCell::Create(rcx.rCol, rcx.rXF, std::make_unique<TNumberRecord>(number));
      break;
    }
    case 0x0204: {
      const UString text = ReadString(byte_fields::GetWord(data, 5));
      cell = TCell::Create(rcx.rCol, rcx.rXF,
                           TSST::CreateEntryFromOtherString(*FDispatcher->Globals->SST, cells->Get_Workbook(),
                                                            TCellValue(text)));
      break;
    }
    case 0x0205: {
      TBytes boolErr(8, 0);
      boolErr[6] = data[5];
      boolErr[7] = data[6];
      cell = TCell::Create(rcx.rCol, rcx.rXF, std::make_unique<TBoolErrRecord>(boolErr));
      break;
    }
    default:
      InvalidPxl();
  }
  FDispatcher->StoreCell(cell, rcx.rRow);
}

void TPxlRecordLoader::LoadFormula(TRCX& rcx, const TBytes& data) {
  TCellList* cells = FDispatcher->Cells;
  if (!cells) InvalidPxl();
  rcx.rRow = byte_fields::GetWord(data, 0);
  rcx.rCol = data[2];
  rcx.rXF = CellXF(data, 3);
  TBytes prefix(22, 0);
  PutWord(prefix, 0, rcx.rRow);
  PutWord(prefix, 2, rcx.rCol);
  PutWord(prefix, 4, rcx.rXF & 0xFFFF);
  std::copy_n(data.begin() + 5, 8, prefix.begin() + 6);
  prefix[14] = uint8_t(data[13] & 0x5B);
  const TBytes bytes = ReadFormula(std::move(prefix), byte_fields::GetWord(data, 14), 20);
  std::unique_ptr<TFormulaRecord> formula =
      TFormulaRecord::CreateFromBiff8(FDispatcher->Globals->Names.get(), bytes, nullptr);
  FDispatcher->Loader.LastFormula = formula.get();
  FDispatcher->Loader.LastFormulaRow = rcx.rRow;
  FDispatcher->Loader.LastFormulaCol = rcx.rCol;
  FDispatcher->StoreCell(TCell::Create(rcx.rCol, rcx.rXF, formula.release()), rcx.rRow);
}

void TPxlRecordLoader::LoadName(const TBytes& data) {
  const size_t o = FVersion == TPxlVersion::v10 ? 0 : 2;
  const int32_t nameLength = data.at(o);
  const int32_t cce = byte_fields::GetWord(data, o + 1);
  const int32_t sheet = byte_fields::GetWord(data, o + 3);
  UString name;
  bool wide = false;
  if (FVersion == TPxlVersion::v10) {
    name = ReadString(nameLength);
  } else {
    name = ReadString(nameLength);
    wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
  }
  const int32_t nameBytes = wide ? 2 * nameLength : nameLength;
  TBytes out(15 + size_t(nameBytes), 0);
  PutWord(out, 0, FVersion == TPxlVersion::v10 ? 0 : (data[0] & 1));
  out[3] = uint8_t(nameLength);
  if (sheet != 0xFFFF) {
    PutWord(out, 6, sheet);
    PutWord(out, 8, sheet);
  }
  out[14] = wide ? 1 : 0;
  for (int32_t i = 0; i < nameLength; ++i) {
    if (wide)
      PutWord(out, 15 + 2 * size_t(i), name[size_t(i)]);
    else
      out[15 + size_t(i)] = uint8_t(name[size_t(i)]);
  }
  TBytes bytes = ReadFormula(std::move(out), cce, 4);
  TRCX rcx;
  Dispatch(rcx, 0x0018, std::move(bytes));
}

void TPxlRecordLoader::LoadFont(const TBytes& data) {
  const UString name = ReadString(data.at(14));
  TBytes font(data.begin(), data.begin() + 14);
  PutWord(font, 4, GetColor(data[4]));
  const TExcelString s = TExcelString::Create(TStrLenLength::is8bits, name, false);
  font.resize(14 + size_t(s.TotalSize()));
  s.CopyToPtr(font, 14);
  TRCX rcx;
  Dispatch(rcx, 0x0031, std::move(font));
}

void TPxlRecordLoader::LoadRecord(TRCX& rcx) {
  if (Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = FHeader.Id;
  const uint8_t pxlId = FPxlId;
  TBytes data = ReadFixed();
  TWorkbookGlobals& g = *FDispatcher->Globals;
  switch (pxlId) {
    case Pxl::BLANK:
    case Pxl::NUMBER:
    case Pxl::LABEL:
    case Pxl::BOOLERR:
      LoadCell(rcx, id, data);
      break;
    case Pxl::FORMULA:
      LoadFormula(rcx, data);
      break;
    case Pxl::STRING: {
      // The text result of the formula before.
      const UString text = ReadString(FVersion == TPxlVersion::v10 ? data[0] : byte_fields::GetWord(data, 0));
      const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
      TBytes out(size_t(s.TotalSize()));
      s.CopyToPtr(out, 0);
      Dispatch(rcx, id, std::move(out));
      break;
    }
    case Pxl::ROW: {
      if (!FDispatcher->Cells) InvalidPxl();
      const int32_t row = byte_fields::GetWord(data, 0);
      FDispatcher->Cells->AddRowRecord(row, TRowRecord(RowToBiff8(data, FVersion, FMainXFCount), nullptr));
      break;
    }
    case Pxl::EOF_:
      Dispatch(rcx, id, TBytes());
      break;
    case Pxl::NAME:
      LoadName(data);
      break;
    case Pxl::SELECTION:
      if (!FDispatcher->ws) InvalidPxl();
      Dispatch(rcx, id, SelectionToBiff8(data));
      break;
    case Pxl::FORMAT: {
      const UString text = ReadString(data[0]);
      g.Formats->SetBucket(std::make_unique<TFormatRecord>(text, FFormatId, false, FFileName));
      ++FFormatId;
      break;
    }
    case Pxl::DEFAULTROWHEIGHT: {
      if (!FDispatcher->ws) InvalidPxl();
      TBytes out(4, 0);
      PutWord(out, 0, (data[0] & 1) ? 2 : 0);
      PutWord(out, 2, byte_fields::GetWord(data, 2));
      Dispatch(rcx, id, std::move(out));
      break;
    }
    case Pxl::FILEPASS:
      XlsMessages::ThrowException(TXlsErr::ErrFileIsPasswordProtected, {FFileName});
    case Pxl::FONT:
      if (FDispatcher->ws) InvalidPxl();
      LoadFont(data);
      break;
    case Pxl::WINDOW1:
      Dispatch(rcx, id, Window1ToBiff8(data));
      break;
    case Pxl::WINDOW2:
      if (!FDispatcher->ws) InvalidPxl();
      Dispatch(rcx, id, Window2ToBiff8(data));
      break;
    case Pxl::PANE: {
      if (!FDispatcher->ws) InvalidPxl();
      data.resize(10, 0);
      Dispatch(rcx, id, std::move(data));
      break;
    }
    case Pxl::CODEPAGE:
    case Pxl::COUNTRY:
      // Kept as read; the texts of the file do not depend on them.
      if (FDispatcher->ws) InvalidPxl();
      Dispatch(rcx, id, std::move(data));
      break;
    case Pxl::DEFCOLWIDTH: {
      if (!FDispatcher->ws) InvalidPxl();
      TBytes out(2, 0);
      out[0] = data[3];
      Dispatch(rcx, id, std::move(out));
      break;
    }
    case Pxl::COLINFO: {
      if (!FDispatcher->ws) InvalidPxl();
      std::unique_ptr<TContinueRecord> chain;
      FDispatcher->ws->Columns->AddBiff8Record(
          TColInfoRecord(id, ColInfoToBiff8(data, FVersion, FMainXFCount, FColMult), nullptr, chain));
      break;
    }
    case Pxl::BOUNDSHEET: {
      if (FDispatcher->ws) InvalidPxl();
      UString name = ReadString(data[1]);
      g.BoundSheets->AddFromFile(std::make_unique<TBoundSheetRecord>(int64_t(0), uint16_t(0), std::move(name)));
      break;
    }
    case Pxl::XF:
      if (FDispatcher->ws) InvalidPxl();
      Dispatch(rcx, id, XFToBiff8(data, FVersion));
      ++FXFCount;
      break;
    default:
      // A BOF inside a section, or a record this loader has no place for.
      InvalidPxl();
  }
  NextHeader();
  FDispatcher->SetLastId(id);
}

}  // namespace dedodiv
