// Reading Excel 2.x to 4.0 worksheet files: the records of the one sheet
// rewritten in BIFF8 layout, the workbook's records among them sent to the
// globals.

#include "spreadsheet/xls/xls2_4_record_loader.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/xls/legacy_record_bytes.h"
#include "spreadsheet/xls/record_dispatcher.h"

namespace dedodiv {

namespace {

using legacy_bytes::AppendWord;
using legacy_bytes::Need;
using legacy_bytes::PutWord;

// Records whose layout is their BIFF8 layout and that belong to the
// worksheet.
bool SheetRecordAsRead(uint16_t id) {
  switch (id) {
    case 0x000A:  // EOF
    case 0x000C:  // CALCCOUNT
    case 0x000D:  // CALCMODE
    case 0x0012:  // PROTECT
    case 0x0013:  // PASSWORD
    case 0x001D:  // SELECTION
    case 0x0026:  // LEFTMARGIN
    case 0x0027:  // RIGHTMARGIN
    case 0x0028:  // TOPMARGIN
    case 0x0029:  // BOTTOMMARGIN
    case 0x002A:  // PRINTHEADERS
    case 0x002B:  // PRINTGRIDLINES
    case 0x0041:  // PANE
    case 0x0055:  // DEFCOLWIDTH
    case 0x0063:  // OBJPROTECT
    case 0x0080:  // GUTS
    case 0x0081:  // WSBOOL
    case 0x0082:  // GRIDSET
    case 0x0083:  // HCENTER
    case 0x0084:  // VCENTER
    case 0x0099:  // STANDARDWIDTH
    case 0x00A0:  // SCL
    case 0x00AB:  // GCW
    case 0x00DD:  // SCENPROTECT
    case 0x0201:  // BLANK
    case 0x0203:  // NUMBER
    case 0x0205:  // BOOLERR
    case 0x0208:  // ROW
    case 0x0225:  // DEFAULTROWHEIGHT
    case 0x0236:  // TABLE
    case 0x027E:  // RK
      return true;
    default:
      return false;
  }
}

// The same for the workbook's records.
bool WorkbookRecordAsRead(uint16_t id) {
  switch (id) {
    case 0x000E:  // PRECISION
    case 0x000F:  // REFMODE
    case 0x0010:  // DELTA
    case 0x0011:  // ITERATION
    case 0x0019:  // WINDOWPROTECT
    case 0x0022:  // 1904
    case 0x0040:  // BACKUP
    case 0x005F:  // SAVERECALC
    case 0x0060:  // TEMPLATE
    case 0x0086:  // WRITEPROT
    case 0x008C:  // COUNTRY
    case 0x008D:  // HIDEOBJ
    case 0x0092:  // PALETTE
    case 0x01AF:  // PROT4REV
    case 0x01B7:  // REFRESHALL
    case 0x01BC:  // PROT4REVPASS
      return true;
    default:
      return false;
  }
}

const char16_t* const kBuiltInNames[] = {u"Consolidate_Area", u"Auto_Open", u"Auto_Close", u"Extract",
                                         u"Database",         u"Criteria",  u"Print_Area", u"Print_Titles",
                                         u"Recorder",         u"Data_Form"};

}  // namespace

int32_t TXls2_4RecordLoader::CheckHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return 0;
  const int32_t size = bytes[2] | (bytes[3] << 8);
  if (size != 4 && (size < 6 || size > 15)) return 0;
  if (bytes.size() < size_t(size) + 4) return 0;
  if (bytes[0] != 0x09) return 0;
  int32_t version = 0;
  switch (bytes[1]) {
    case 0x00: version = 2; break;
    case 0x02: version = 3; break;
    case 0x04: version = 4; break;
    default: return 0;  // BIFF5 and later come in a compound file
  }
  const int32_t type = bytes[6] | (bytes[7] << 8);
  return type == 0x0010 ? version : 0;
}

TXls2_4RecordLoader::TXls2_4RecordLoader(TRecordInput& input, TWorkbookGlobals& globals, int32_t biffVersion,
                                         TEncodingPtr forcedEncoding)
    : TXls95RecordLoader(input, globals, std::move(forcedEncoding)), FBiffVersion(biffVersion) {
  FObjectVersion = biffVersion;
}

void TXls2_4RecordLoader::ReadHeader() {
  TXlsRecordLoader::ReadHeader();
  // The BOF of every version reads as one.
  if (!Eof() && (FHeader.Id == 0x0009 || FHeader.Id == 0x0209 || FHeader.Id == 0x0409)) FHeader.Id = 0x0809;
}

std::unique_ptr<TBOFRecord> TXls2_4RecordLoader::LoadBOFRecord() {
  if (Eof()) return nullptr;
  const uint16_t id = RecordHeader().Id;
  std::unique_ptr<TContinueRecord> chain;
  ReadData(chain);
  FDispatcher->SetLastId(id);
  if (id != 0x0809) return nullptr;
  return TBOFRecord::CreateSheetFromBiff2_4();
}

void TXls2_4RecordLoader::LoadUnsupportedRecord(TMiscRecordList&, int32_t& level) {
  SkipRecord();
  level = 0;
}

void TXls2_4RecordLoader::LoadWorkbook(TWorkbook& workbook, const UString& sheetName) {
  TWorkbookGlobals& g = workbook.Globals();
  // The map from the file's XF numbers lives only while the file is read.
  if (!g.Biff8XF) g.InitBiff8X();
  struct TMapGuard {
    TWorkbookGlobals& Globals;
    ~TMapGuard() { Globals.Biff8XF.reset(); }
  } mapGuard{g};
  g.BoundSheets->AddFromFile(std::make_unique<TBoundSheetRecord>(0, 0, sheetName));
  ReadHeader();
  std::unique_ptr<TBOFRecord> bof = LoadBOFRecord();
  if (!bof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  ActiveSheet = 0;
  // In virtual mode the application may read the one sheet or none.
  bool read = true;
  TVirtualReader* reader = TVirtualReader::Of(VirtualReader);
  if (reader) {
    reader->StartReading();
    read = !reader->StopReadingFile();
    if (read && reader->NextSheet() != sheetName)
      TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {reader->NextSheet()});
  }
  if (read) {
    auto created = std::make_unique<TWorkSheet>(&g);
    TSheet* sheet = created.get();
    workbook.Sheets().Add(std::move(created));
    sheet->LoadFromStream(*this, std::move(bof));
    if (reader && !reader->StopReading()) reader->Flush(1);
  } else {
    workbook.AddEmptySheets(1);
  }
  g.EnsureRequiredRecords(true);
  g.MakeXFUnique();
  FinishLoading(workbook);
  workbook.EndLoading();
}

int32_t TXls2_4RecordLoader::CellXF2(const TBytes& data) const {
  const int32_t index = data[4] & 0x3F;
  if (index == 63 && FNextXF > 0) return FNextXF + 2;
  return index + 2;
}

TBytes TXls2_4RecordLoader::Cell2(const TBytes& data, int32_t from) const {
  Need(data, size_t(from));
  TBytes out(data.begin(), data.begin() + 4);
  AppendWord(out, CellXF2(data));
  out.insert(out.end(), data.begin() + from, data.end());
  return out;
}

TBytes TXls2_4RecordLoader::XF2ToBiff5(const TBytes& data, bool isStyle, bool isNormal) {
  Need(data, 4);
  TBytes r(16, 0);
  r[0] = data[0];
  r[2] = isNormal ? 0 : uint8_t(data[2] & 0x3F);
  int32_t word4 = ((data[2] >> 6) & 1) | (((data[2] >> 7) & 1) << 1);
  if (isStyle) word4 |= 0x0004 | 0xFFF0;
  PutWord(r, 4, word4);
  r[6] = uint8_t((data[3] & 0x07) | 0x20);
  r[7] = 0xB4;
  r[8] = 0xC0;
  r[9] = 0x20;
  if (!isNormal) {
    if (data[3] & 0x80) r[10] = uint8_t(r[10] | 17);
    // A thin line in colour 64 on each side the record sets.
    int32_t w10 = r[10] | (r[11] << 8);
    int32_t w12 = 0;
    int32_t w14 = 0;
    if (data[3] & 0x40) w10 |= (1 << 6) | (64 << 9);   // bottom
    if (data[3] & 0x20) w12 |= 1 | (64 << 9);          // top
    if (data[3] & 0x08) {                              // left
      w12 |= 1 << 3;
      w14 |= 64;
    }
    if (data[3] & 0x10) {                              // right
      w12 |= 1 << 6;
      w14 |= 64 << 7;
    }
    PutWord(r, 10, w10);
    PutWord(r, 12, w12);
    PutWord(r, 14, w14);
  }
  return r;
}

namespace {

void FillArea34(const TBytes& data, size_t p, TBytes& r) {
  const int32_t w = data[p] | (data[p + 1] << 8);
  const int32_t pattern = w & 0x3F;
  const int32_t fore = TXls2_4RecordLoader::ConvertColor((w >> 6) & 0x1F);
  const int32_t back = TXls2_4RecordLoader::ConvertColor((w >> 11) & 0x1F);
  PutWord(r, 8, fore | (back << 7));
  r[10] = uint8_t(r[10] | pattern);
}

void FillBorder34(const TBytes& data, size_t p, TBytes& r) {
  auto style = [&](size_t i) { return data[p + i] & 0x07; };
  auto color = [&](size_t i) { return TXls2_4RecordLoader::ConvertColor(data[p + i] >> 3); };
  int32_t w10 = r[10] | (r[11] << 8);
  w10 |= (style(2) << 6) | (color(2) << 9);
  PutWord(r, 10, w10);
  PutWord(r, 12, style(0) | (style(1) << 3) | (style(3) << 6) | (color(0) << 9));
  PutWord(r, 14, color(1) | (color(3) << 7));
}

}  // namespace

TBytes TXls2_4RecordLoader::XF3ToBiff5(const TBytes& data) {
  Need(data, 12);
  TBytes r(16, 0);
  r[0] = data[0];
  r[2] = data[1];
  const int32_t word4 = (data[2] & 0x07) | ((data[4] | (data[5] << 8)) & 0xFFF0);
  PutWord(r, 4, word4);
  r[6] = uint8_t((data[4] & 0x0F) | 0x20);
  r[7] = uint8_t(data[3] & 0xFC);
  FillArea34(data, 6, r);
  FillBorder34(data, 8, r);
  return r;
}

TBytes TXls2_4RecordLoader::XF4ToBiff5(const TBytes& data) {
  Need(data, 12);
  TBytes r(16, 0);
  r[0] = data[0];
  r[2] = data[1];
  r[4] = data[2];
  r[5] = data[3];
  r[6] = uint8_t(data[4] & 0x3F);
  r[7] = uint8_t((data[5] & 0xFC) | ((data[4] >> 6) & 0x03));
  FillArea34(data, 6, r);
  FillBorder34(data, 8, r);
  return r;
}

TBytes TXls2_4RecordLoader::FontToBiff5(const TBytes& data, bool biff2) {
  const size_t nameAt = biff2 ? 4 : 6;
  Need(data, nameAt + 1);
  const int32_t options = data[2] | (data[3] << 8);
  TBytes r(14, 0);
  r[0] = data[0];
  r[1] = data[1];
  r[2] = data[2];
  r[3] = data[3];
  PutWord(r, 4, biff2 ? 8 : ConvertColor(data[4] | (data[5] << 8)));
  PutWord(r, 6, (options & 1) ? 700 : 400);
  r[10] = (options & 4) ? 1 : 0;
  r.insert(r.end(), data.begin() + long(nameAt), data.end());
  return r;
}

void TXls2_4RecordLoader::AddXF(const TBytes& biff5, bool isStyle) {
  (void)isStyle;
  TWorkbookGlobals& g = *FDispatcher->Globals;
  if (!g.Biff8XF) g.InitBiff8X();
  g.Biff8XF->Add(TXFRecord::CreateBiff5(0x00E0, biff5, *g.Borders, *g.Patterns, g.Biff8XF.get()));
  FXFFonts.push_back(uint16_t(biff5[0] | (biff5[1] << 8)));
  ++FXFCount;
  TXFCRCRecord::UpdateCRC(biff5, FXFCRC);
}

TBytes TXls2_4RecordLoader::ConvertFormula(const TBytes& data, int32_t tokensAt, int32_t cce, const TBytes& prefix,
                                           bool force3D) {
  if (tokensAt < 0 || int64_t(tokensAt) + cce > int64_t(data.size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TBiff5FormulaConverter converter;
  converter.LoadBiff5(data, tokensAt, tokensAt + cce, &FExternSheets, &FExternSheetsInFile, TPxlVersion::v10,
                      WorkbookCodePage(), FBiffVersion, force3D);
  TBytes out = prefix;
  AppendWord(out, converter.Size() - converter.ExtraSize());
  out.insert(out.end(), converter.Converted().begin(), converter.Converted().end());
  return out;
}

void TXls2_4RecordLoader::LoadName(const TBytes& data, bool biff2) {
  const size_t nameAt = biff2 ? 5 : 6;
  Need(data, nameAt);
  int32_t options = 0;
  UString shortcut;
  const int32_t cch = data[3];
  const int32_t cce = biff2 ? data[4] : (data[4] | (data[5] << 8));
  UString name = StrOps::GetBiff5String(false, data, int32_t(nameAt), cch, WorkbookEncoding());
  if (biff2) {
    if (data[0] & 0x02) {
      options = data[1] == 1 ? 0x0A : 0x08;
      if (options == 0x08 && data[2] != 0) shortcut = UString(1, char16_t(data[2]));
    }
    if (data[0] & 0x04) options |= 0x10;
    for (int32_t i = 0; i < 10; ++i)
      if (name == kBuiltInNames[i]) {
        name = UString(1, char16_t(i));
        options |= 0x20;
      }
  } else {
    options = data[0];
    if (data[2] != 0) shortcut = UString(1, char16_t(data[2]));
  }
  std::unique_ptr<TParsedTokenList> tokens;
  const int32_t formulaAt = int32_t(nameAt) + cch;
  if (cce > 0 && int64_t(formulaAt) + cce <= int64_t(data.size())) {
    const TBytes bytes = ConvertFormula(data, formulaAt, cce, TBytes(), true);
    bool hasSubtotal = false;
    bool hasAggregate = false;
    tokens = TTokenManipulator::CreateFromBiff8(FDispatcher->Globals->Names.get(), -1, -1, bytes, 2,
                                                byte_fields::GetWord(bytes, 0), true, nullptr, hasSubtotal,
                                                hasAggregate);
  }
  // A built-in name belongs to the sheet, any other to the workbook.
  const int32_t rangeSheet = (options & 0x20) != 0 ? 0 : -1;
  FDispatcher->Globals->Names->Add(std::make_unique<TNameRecord>(0x0018, std::move(tokens), options, name, shortcut,
                                                                 rangeSheet, UString(), UString(), UString(),
                                                                 UString(), UString()));
}

void TXls2_4RecordLoader::ToWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  FDispatcher->SetLastId(id);
  FDispatcher->DispatchToWorkbook(id, std::move(data), chain);
}

void TXls2_4RecordLoader::LoadRecord(TRCX& rcx) {
  if (Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = RecordHeader().Id;
  if (id == 0x002F) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  // A substream inside the sheet (an embedded chart) is passed over.
  if (id == 0x0809) {
    SkipSubstream();
    return;
  }
  if (id != 0x007F) ForgetPictureObject();
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  TFontRecord* lastFont = FLastFont;
  FLastFont = nullptr;
  if (SheetRecordAsRead(id)) {
    Dispatch(rcx, id, std::move(data), chain);
    return;
  }
  if (WorkbookRecordAsRead(id)) {
    ToWorkbook(id, std::move(data), chain);
    return;
  }
  TWorkbookGlobals& g = *FDispatcher->Globals;
  switch (id) {
    case 0x0001:  // BLANK2
      Need(data, 7);
      Dispatch(rcx, 0x0201, Cell2(data, 7), chain);
      return;
    case 0x0002: {  // INTEGER
      Need(data, 9);
      TBytes out = Cell2(data, 9);
      const double value = double(byte_fields::GetWord(data, 7));
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
      out.insert(out.end(), bytes, bytes + 8);
      Dispatch(rcx, 0x0203, std::move(out), chain);
      return;
    }
    case 0x0003:  // NUMBER2
      Need(data, 15);
      Dispatch(rcx, 0x0203, Cell2(data, 7), chain);
      return;
    case 0x0004: {  // LABEL2
      Need(data, 8);
      const TBytes text = StrOps::GetBiff8StringFromBiff5(false, data, 0, 7, WorkbookEncoding());
      TBytes out = Cell2(data, 7);
      out.resize(6);
      out.insert(out.end(), text.begin(), text.end());
      Dispatch(rcx, 0x0204, std::move(out), chain);
      return;
    }
    case 0x0005:  // BOOLERR2
      Need(data, 9);
      Dispatch(rcx, 0x0205, Cell2(data, 7), chain);
      return;
    case 0x0006: {  // FORMULA of BIFF2
      Need(data, 17);
      TBytes prefix = Cell2(data, 7);
      prefix.resize(6 + 8);
      std::copy_n(data.begin() + 7, 8, prefix.begin() + 6);
      prefix.resize(20, 0);
      Dispatch(rcx, 0x0006, ConvertFormula(data, 17, data[16], prefix, false), chain);
      return;
    }
    case 0x0206:    // FORMULA of BIFF3
    case 0x0406: {  // FORMULA of BIFF4
      Need(data, 18);
      TBytes prefix(data.begin(), data.begin() + 16);
      prefix.resize(20, 0);
      Dispatch(rcx, 0x0006, ConvertFormula(data, 18, byte_fields::GetWord(data, 16), prefix, false), chain);
      return;
    }
    case 0x0021: {  // ARRAY of BIFF2
      Need(data, 8);
      TBytes prefix(data.begin(), data.begin() + 7);
      prefix.resize(12, 0);
      Dispatch(rcx, 0x0221, ConvertFormula(data, 8, data[7], prefix, false), chain);
      return;
    }
    case 0x0221: {  // ARRAY of BIFF3/4
      Need(data, 10);
      TBytes prefix(data.begin(), data.begin() + 8);
      prefix.resize(12, 0);
      Dispatch(rcx, 0x0221, ConvertFormula(data, 10, byte_fields::GetWord(data, 8), prefix, false), chain);
      return;
    }
    case 0x0007:  // STRING2
      Dispatch(rcx, 0x0207, StrOps::GetBiff8StringFromBiff5(false, data, 0, 0, WorkbookEncoding()), chain);
      return;
    case 0x0207:
      Dispatch(rcx, 0x0207, StrOps::GetBiff8StringFromBiff5(true, data, 0, 0, WorkbookEncoding()), chain);
      return;
    case 0x0204:  // LABEL of BIFF3/4
      Need(data, 8);
      Dispatch(rcx, 0x0204, StrOps::GetBiff8StringFromBiff5(true, data, 6, 6, WorkbookEncoding()), chain);
      return;
    case 0x0008: {  // ROW2
      Need(data, 8);
      TBytes out(data.begin(), data.begin() + 8);
      out.resize(16, 0);
      Dispatch(rcx, 0x0208, std::move(out), chain);
      return;
    }
    case 0x0014:
    case 0x0015:
      Dispatch(rcx, id, StrOps::GetBiff8StringFromBiff5(false, data, 0, 0, WorkbookEncoding()), chain);
      return;
    case 0x0017:  // EXTERNSHEET: the names 3-D references of this file count
      FDispatcher->SetLastId(id);
      FExternSheetsInFile.Add(data.empty() ? UString() : StrOps::GetBiff5String(false, data, 0, WorkbookEncoding()));
      return;
    case 0x0018:
    case 0x0218:
      FDispatcher->SetLastId(id);
      LoadName(data, id == 0x0018);
      return;
    case 0x001A:
    case 0x001B:
      Dispatch(rcx, id, PageBreaksToBiff8(data, id == 0x001A), chain);
      return;
    case 0x001C:
      FDispatcher->SetLastId(id);
      LoadNote(data);
      return;
    case 0x001E:    // FORMAT2
    case 0x041E: {  // FORMAT of BIFF4: the index it holds is not the one XFs use
      const int32_t at = id == 0x041E ? 2 : 0;
      Need(data, size_t(at) + 1);
      TBytes out;
      AppendWord(out, FFormatPos++);
      const TBytes text = StrOps::GetBiff8StringFromBiff5(false, data, 0, at, WorkbookEncoding());
      out.insert(out.end(), text.begin(), text.end());
      ToWorkbook(0x041E, std::move(out), chain);
      return;
    }
    case 0x0024: {  // COLWIDTH
      Need(data, 4);
      TBytes out;
      AppendWord(out, data[0]);
      AppendWord(out, data[1]);
      AppendWord(out, byte_fields::GetWord(data, 2));
      AppendWord(out, 0);
      AppendWord(out, 0x0002);
      AppendWord(out, 0);
      Dispatch(rcx, 0x007D, std::move(out), chain);
      return;
    }
    case 0x007D:
      Need(data, 10);
      data[8] = uint8_t(data[8] | 0x02);
      Dispatch(rcx, id, std::move(data), chain);
      return;
    case 0x0025: {  // DEFAULTROWHEIGHT2
      Need(data, 2);
      TBytes out;
      AppendWord(out, 0);
      AppendWord(out, byte_fields::GetWord(data, 0) & 0x7FFF);
      Dispatch(rcx, 0x0225, std::move(out), chain);
      return;
    }
    case 0x0036:    // TABLE of BIFF2, one input
    case 0x0037: {  // TABLE of BIFF2, two inputs
      Need(data, id == 0x0036 ? 12 : 16);
      TBytes out(data.begin(), data.begin() + 7);
      if (id == 0x0036 && data[7] != 0) out[6] = uint8_t(out[6] | 0x04);
      if (id == 0x0037) out[6] = uint8_t(out[6] | 0x08);
      out.resize(8, 0);
      out.insert(out.end(), data.begin() + 8, data.begin() + (id == 0x0036 ? 12 : 16));
      out.resize(16, 0);
      Dispatch(rcx, 0x0236, std::move(out), chain);
      return;
    }
    case 0x0031:    // FONT of BIFF2
    case 0x0231: {  // FONT of BIFF3/4
      const TBytes font = FontToBiff5(data, id == 0x0031);
      FDispatcher->SetLastId(id);
      FFontCharSets.push_back(0);
      auto record = std::make_unique<TFontRecord>(0x0031, font, WorkbookEncoding());
      FLastFont = id == 0x0031 ? record.get() : nullptr;
      g.Fonts->Add(std::move(record));
      return;
    }
    case 0x0045:  // FONTCOLOR: the colour of the BIFF2 font just read
      FDispatcher->SetLastId(id);
      if (lastFont && data.size() >= 2)
        lastFont->FColor = TExcelColor::FromBiff8ColorIndex(ConvertColor(byte_fields::GetWord(data, 0)));
      return;
    case 0x003D: {  // WINDOW1
      Need(data, 9);
      TBytes out(data.begin(), data.begin() + 8);
      out.push_back(uint8_t((data[8] & 1) | 0x38));
      out.push_back(0);
      AppendWord(out, 0);
      AppendWord(out, 0);
      AppendWord(out, 1);
      AppendWord(out, 600);
      ToWorkbook(id, std::move(out), chain);
      return;
    }
    case 0x003E: {  // WINDOW2 of BIFF2: five flag bytes
      Need(data, 9);
      int32_t options = 0;
      for (int32_t i = 0; i < 5; ++i)
        if (data[size_t(i)] != 0) options |= 1 << i;
      TBytes w;
      AppendWord(w, options);
      AppendWord(w, byte_fields::GetWord(data, 5));
      AppendWord(w, byte_fields::GetWord(data, 7));
      Dispatch(rcx, 0x023E, Window2ToBiff8(w), chain);
      return;
    }
    case 0x023E:
      Dispatch(rcx, id, Window2ToBiff8(data), chain);
      return;
    case 0x0042:
      FDispatcher->SetLastId(id);
      LoadCodePage(data);
      return;
    case 0x0043:  // XF of BIFF2
      FDispatcher->SetLastId(id);
      if (FXFCount == 0) {
        // The first one gives the style XF and the plain cell XF too.
        AddXF(XF2ToBiff5(data, true, true), true);
        AddXF(XF2ToBiff5(data, false, true), false);
      }
      AddXF(XF2ToBiff5(data, false, false), false);
      return;
    case 0x0020: {  // COLUMNDEFAULT of BIFF2: the cell format of columns
      FDispatcher->SetLastId(id);
      Need(data, 4);
      const int32_t first = byte_fields::GetWord(data, 0);
      const int32_t end = byte_fields::GetWord(data, 2);  // one past the last
      if (end > 256 || size_t(4) + 3 * size_t(std::max(end - first, 0)) > data.size())
        XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      TSheet* ws = FDispatcher->ws;
      if (!ws || !g.Biff8XF) return;
      for (int32_t col = first; col < end; ++col) {
        const int32_t index = data[4 + 3 * size_t(col - first)] & 0x3F;
        const int32_t xf = index > 0 ? g.Biff8XF->GetCellXF2007(index + 2) : 0;
        if (xf > 0) ws->RowColProps().SetColFormat(col, xf, false);
      }
      return;
    }
    case 0x0044:  // IXFE
      FDispatcher->SetLastId(id);
      Need(data, 2);
      FNextXF = byte_fields::GetWord(data, 0);
      return;
    case 0x00E0:
      FDispatcher->SetLastId(id);
      Need(data, 16);
      AddXF(data, false);
      return;
    case 0x0243:
      FDispatcher->SetLastId(id);
      AddXF(XF3ToBiff5(data), false);
      return;
    case 0x0443:
      FDispatcher->SetLastId(id);
      AddXF(XF4ToBiff5(data), false);
      return;
    case 0x0293:  // STYLE
      FDispatcher->SetLastId(id);
      LoadStyle(id, data);
      return;
    case 0x005B:
      Need(data, 5);
      ToWorkbook(id, StrOps::GetBiff8StringFromBiff5(false, data, 4, 4, WorkbookEncoding()), chain);
      return;
    case 0x00A1: {  // SETUP
      Need(data, 12);
      TBytes out(data.begin(), data.begin() + 10);
      AppendWord(out, byte_fields::GetWord(data, 10) & 0x000F);
      out.resize(34, 0);
      Dispatch(rcx, id, std::move(out), chain);
      return;
    }
    case 0x005D:  // OBJ
      FDispatcher->SetLastId(id);
      LoadObject(std::move(data), chain);
      return;
    case 0x007F:  // IMDATA
      FDispatcher->SetLastId(id);
      LoadImData(std::move(data), chain);
      return;
    case 0x003C:
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    default:
      // Read and dropped: WRITEACCESS
      // and every record not listed.
      FDispatcher->SetLastId(id);
      return;
  }
}

}  // namespace dedodiv
