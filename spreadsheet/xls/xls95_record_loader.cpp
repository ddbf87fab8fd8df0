// Reading Excel 5.0/95 workbooks: each record kept is rewritten in BIFF8
// layout and placed by the record dispatcher, or built here where the
// record class reads the older layout itself (fonts, XFs, styles, names).

#include "spreadsheet/xls/xls95_record_loader.h"

#include <algorithm>
#include <span>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/chart_siindex_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/imdata_record.h"
#include "spreadsheet/objects/obj95_record.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/sheet_drawing.h"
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

namespace Id95 {
constexpr uint16_t FORMULA = 0x0006;
constexpr uint16_t EOF_ = 0x000A;
constexpr uint16_t HEADER = 0x0014;
constexpr uint16_t FOOTER = 0x0015;
constexpr uint16_t EXTERNSHEET = 0x0017;
constexpr uint16_t NAME = 0x0018;
constexpr uint16_t VERTICALPAGEBREAKS = 0x001A;
constexpr uint16_t HORIZONTALPAGEBREAKS = 0x001B;
constexpr uint16_t NOTE = 0x001C;
constexpr uint16_t ARRAY2 = 0x0021;
constexpr uint16_t FILEPASS = 0x002F;
constexpr uint16_t FONT = 0x0031;
constexpr uint16_t CONTINUE = 0x003C;
constexpr uint16_t CODEPAGE = 0x0042;
constexpr uint16_t FILESHARING = 0x005B;
constexpr uint16_t WRITEACCESS = 0x005C;
constexpr uint16_t COLINFO = 0x007D;
constexpr uint16_t BOUNDSHEET = 0x0085;
constexpr uint16_t RSTRING = 0x00D6;
constexpr uint16_t XF = 0x00E0;
constexpr uint16_t LABEL = 0x0204;
constexpr uint16_t STRING = 0x0207;
constexpr uint16_t ARRAY = 0x0221;
constexpr uint16_t WINDOW2 = 0x023E;
constexpr uint16_t STYLE = 0x0293;
constexpr uint16_t FORMULA4 = 0x0406;
constexpr uint16_t FORMAT = 0x041E;
constexpr uint16_t SHRFMLA = 0x04BC;
constexpr uint16_t BOF = 0x0809;
}  // namespace Id95

// Records whose BIFF5 layout is their BIFF8 layout; they go to the
// dispatcher as read.
bool SameLayoutAsBiff8(uint16_t id) {
  switch (id) {
    case 0x000A:  // EOF
    case 0x000C:  // CALCCOUNT
    case 0x000D:  // CALCMODE
    case 0x000E:  // PRECISION
    case 0x000F:  // REFMODE
    case 0x0010:  // DELTA
    case 0x0011:  // ITERATION
    case 0x0012:  // PROTECT
    case 0x0013:  // PASSWORD
    case 0x0019:  // WINDOWPROTECT
    case 0x001D:  // SELECTION
    case 0x0022:  // 1904
    case 0x0026:  // LEFTMARGIN
    case 0x0027:  // RIGHTMARGIN
    case 0x0028:  // TOPMARGIN
    case 0x0029:  // BOTTOMMARGIN
    case 0x002A:  // PRINTHEADERS
    case 0x002B:  // PRINTGRIDLINES
    case 0x003D:  // WINDOW1
    case 0x0040:  // BACKUP
    case 0x0041:  // PANE
    case 0x0055:  // DEFCOLWIDTH
    case 0x005F:  // SAVERECALC
    case 0x0060:  // TEMPLATE
    case 0x0061:  // INTL
    case 0x0063:  // OBJPROTECT
    case 0x0080:  // GUTS
    case 0x0081:  // WSBOOL
    case 0x0082:  // GRIDSET
    case 0x0083:  // HCENTER
    case 0x0084:  // VCENTER
    case 0x0086:  // WRITEPROT
    case 0x008C:  // COUNTRY
    case 0x008D:  // HIDEOBJ
    case 0x0092:  // PALETTE
    case 0x0099:  // STANDARDWIDTH
    case 0x00A0:  // SCL
    case 0x00A1:  // SETUP
    case 0x00AB:  // GCW
    case 0x00BD:  // MULRK
    case 0x00BE:  // MULBLANK
    case 0x00DA:  // BOOKBOOL
    case 0x00DD:  // SCENPROTECT
    case 0x00E5:  // MERGECELLS
    case 0x01AF:  // PROT4REV
    case 0x01B7:  // REFRESHALL
    case 0x01BC:  // PROT4REVPASS
    case 0x0201:  // BLANK
    case 0x0203:  // NUMBER
    case 0x0205:  // BOOLERR
    case 0x0208:  // ROW
    case 0x0225:  // DEFAULTROWHEIGHT
    case 0x0236:  // TABLE
    case 0x027E:  // RK
    case 0x0033:  // PRINTSIZE
    case 0x1001:  // UNITS
      return true;
    default:
      return false;
  }
}

using legacy_bytes::AppendWord;
using legacy_bytes::Need;

constexpr uint16_t ChartBofType = 0x0020;

// The records of a chart's tree.
bool IsChartRecordId(uint16_t id) { return id >= 0x1000 && id <= 0x10FF; }

// A record's data with the data of its continuation records behind it: a
// long text or a formula's array constants may run on in CONTINUE records,
// and the record is read as one.
TBytes JoinedWithContinues(TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  for (const TContinueRecord* part = chain.get(); part != nullptr; part = part->ContinueRec.get())
    data.insert(data.end(), part->Data.begin(), part->Data.end());
  chain.reset();
  return data;
}

// The BIFF8 angle of an older text orientation: 0 horizontal, 1 stacked,
// 2 turned 90 degrees up, 3 turned 90 degrees down.
uint16_t RotationOfOrientation(int32_t orientation) {
  switch (orientation) {
    case 1: return 255;
    case 2: return 90;
    case 3: return 180;
    default: return 0;
  }
}

// A string at pos with an 8-bit count, as a BIFF8 string with a 16-bit
// count; no bytes stay none.
TBytes Biff8String16(const TBytes& data, int32_t pos, bool lengthIs16, const TEncoding* encoding) {
  return StrOps::GetBiff8StringFromBiff5(lengthIs16, data, 0, pos, encoding);
}

}  // namespace

TXls95RecordLoader::TXls95RecordLoader(TRecordInput& input, TWorkbookGlobals& globals, TEncodingPtr forcedEncoding)
    : TXlsRecordLoader(input, globals) {
  Dispatcher().ExternSheetsLoaded = false;  // FinishLoading adds them
  if (forcedEncoding) {
    FCodePage = std::move(forcedEncoding);
    FForcedEncoding = true;
  } else {
    FCodePage = EncodingOfCodePage(1252);
  }
}

TXls95RecordLoader::~TXls95RecordLoader() = default;

TEncodingPtr TXls95RecordLoader::EncodingOfCodePage(int32_t value) {
  int32_t codePage = value;
  if (value == 367) codePage = 20127;
  if (value == 0x8000) codePage = 10000;
  if (value == 0x8001) codePage = 1252;
  if (codePage == 1200) return TEncoding::Shared(TEncoding::Unicode());
  try {
    return std::make_shared<const TEncoding>(codePage);
  } catch (const Exception&) {
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
}

int32_t TXls95RecordLoader::CodePageOfCharSet(int32_t charSet) {
  switch (charSet) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 0;
  }
}

const TEncoding* TXls95RecordLoader::CellEncoding(const TBytes& data, int32_t pos) {
  if (data.size() < size_t(pos) + 2) return WorkbookEncoding();
  const int32_t xf = byte_fields::GetWord(data, pos);
  // An XF not read yet, or a font not read yet, leaves the workbook's.
  if (xf >= int32_t(FXFFonts.size())) return WorkbookEncoding();
  int32_t font = FXFFonts[size_t(xf)];
  // Font index 4 is never stored: the ones above it count from 5.
  if (font > 4) --font;
  if (font >= int32_t(FFontCharSets.size())) return WorkbookEncoding();
  const int32_t codePage = CodePageOfCharSet(FFontCharSets[size_t(font)]);
  if (codePage == 0 || FForcedEncoding) return WorkbookEncoding();
  auto it = FCharSetEncodings.find(codePage);
  if (it == FCharSetEncodings.end()) it = FCharSetEncodings.emplace(codePage, EncodingOfCodePage(codePage)).first;
  return it->second.get();
}

TBytes TXls95RecordLoader::ConvertTokens(const TBytes& data, int32_t p, int32_t length, int32_t& newLength,
                                         int32_t codePage) {
  if (p < 0 || length < 0 || int64_t(p) + length > int64_t(data.size()))
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TBiff5FormulaConverter converter;
  converter.LoadBiff5(data, p, p + length, &FExternSheets, nullptr, TPxlVersion::v10, codePage, 5, false);
  TBytes result(data.begin(), data.begin() + p);
  result.insert(result.end(), converter.Converted().begin(), converter.Converted().end());
  newLength = converter.Size() - converter.ExtraSize();
  return result;
}

TBytes TXls95RecordLoader::ConvertTokens(const TBytes& data, int32_t p, int32_t codePage) {
  if (data.size() < size_t(p) + 2) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const int32_t cce = byte_fields::GetWord(data, p);
  int32_t newLength = 0;
  TBytes result = ConvertTokens(data, p + 2, cce, newLength, codePage);
  if (newLength > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  result[size_t(p)] = uint8_t(newLength & 0xFF);
  result[size_t(p) + 1] = uint8_t(newLength >> 8);
  return result;
}

TBytes TXls95RecordLoader::PageBreaksToBiff8(const TBytes& data, bool vertical) {
  const int32_t count = data.size() < 2 ? 0 : int32_t((data.size() - 2) / 2);
  TBytes out;
  out.reserve(2 + size_t(count) * 6);
  AppendWord(out, count);
  for (int32_t i = 0; i < count; ++i) {
    AppendWord(out, byte_fields::GetWord(data, 2 + 2 * i));
    AppendWord(out, 0);
    // A column break runs down every row, a row break across every column.
    AppendWord(out, vertical ? 0xFFFF : 0x00FF);
  }
  return out;
}

TBytes TXls95RecordLoader::RStringToBiff8(const TBytes& data, const TEncoding* encoding) {
  Need(data, 8);
  const int32_t length = byte_fields::GetWord(data, 6);
  const UString text = StrOps::GetBiff5String(true, data, 8, length, encoding);
  const size_t runsAt = 8 + size_t(length);
  const int32_t runs = runsAt < data.size() ? data[runsAt] : 0;
  if (runsAt + 1 + size_t(runs) * 2 > data.size()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, text, false);
  TBytes out(6 + size_t(s.TotalSize()));
  std::copy_n(data.begin(), 6, out.begin());
  s.CopyToPtr(out, 6);
  AppendWord(out, runs);
  for (int32_t i = 0; i < runs; ++i) {
    AppendWord(out, data[runsAt + 1 + 2 * size_t(i)]);
    AppendWord(out, data[runsAt + 2 + 2 * size_t(i)]);
  }
  return out;
}

TBytes TXls95RecordLoader::Window2ToBiff8(const TBytes& data) {
  Need(data, 6);
  TBytes out(data.begin(), data.begin() + 6);
  AppendWord(out, 0x40);  // gridlines in the automatic colour
  AppendWord(out, 0);
  AppendWord(out, 0);     // zoom of the page-break preview: the default
  AppendWord(out, 0);     // normal zoom: the default
  AppendWord(out, 0);
  AppendWord(out, 0);
  return out;
}

void TXls95RecordLoader::LoadName(TBytes& data) {
  Need(data, 14);
  const int32_t options = byte_fields::GetWord(data, 0);
  const uint8_t key = data[2];
  const int32_t cch = data[3];
  const int32_t cce = byte_fields::GetWord(data, 4);
  const int32_t rangeSheet = int32_t(byte_fields::GetWord(data, 8)) - 1;
  const int32_t textLengths[4] = {data[10], data[11], data[12], data[13]};
  const TEncoding* encoding = WorkbookEncoding();
  const bool wide = WorkbookCodePage() == 1200;
  // Under code page 1200 the counts of a name count characters, each two
  // bytes unless the text is plain ASCII.
  const auto bytesOf = [&](int64_t at, int32_t chars) {
    if (!wide || at + chars > int64_t(data.size())) return chars;
    return StrOps::IsPlainAsciiText(std::span<const uint8_t>(data.data() + at, size_t(chars))) ? chars : 2 * chars;
  };
  // A built-in name is the one byte of its code, whatever the code page.
  const int32_t nameBytes = (options & 0x0020) != 0 ? cch : bytesOf(14, cch);
  const UString name = StrOps::GetBiff5String(false, data, 14, nameBytes, encoding);
  const int32_t formulaAt = 14 + nameBytes;
  std::unique_ptr<TParsedTokenList> tokens;
  if (cce > 0 && int64_t(formulaAt) + cce <= int64_t(data.size())) {
    int32_t newLength = 0;
    const TBytes bytes = ConvertTokens(data, formulaAt, cce, newLength, WorkbookCodePage());
    bool hasSubtotal = false;
    bool hasAggregate = false;
    tokens = TTokenManipulator::CreateFromBiff8(FDispatcher->Globals->Names.get(), -1, -1, bytes, formulaAt,
                                                newLength, true, nullptr, hasSubtotal, hasAggregate);
  } else if (cce > 0) {
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  // Menu text, description, help topic and status-bar text, each there
  // only when it has a length and the record reaches it.
  UString texts[4];
  int64_t pos = int64_t(formulaAt) + cce;
  for (int32_t i = 0; i < 4; ++i) {
    if (textLengths[i] == 0) continue;
    const int32_t bytes = bytesOf(pos, textLengths[i]);
    if (pos + bytes > int64_t(data.size())) break;
    texts[i] = StrOps::GetBiff5String(false, data, int32_t(pos), bytes, encoding);
    pos += bytes;
  }
  const UString shortcut = key != 0 ? UString(1, char16_t(key)) : UString();
  FDispatcher->Globals->Names->Add(std::make_unique<TNameRecord>(Id95::NAME, std::move(tokens), options, name,
                                                                 shortcut, rangeSheet, texts[0], texts[1],
                                                                 texts[2], texts[3], UString()));
}

void TXls95RecordLoader::LoadNote(const TBytes& data) {
  // A note before any sheet belongs to none.
  if (ActiveSheet < 0 || FDispatcher->ws == nullptr) return;
  Need(data, 6);
  std::vector<std::unique_ptr<TBiff5NoteRecord>>& notes = FNotes[ActiveSheet];
  // A long note goes on in NOTE records with row 0xFFFF.
  if (byte_fields::GetWord(data, 0) == 0xFFFF) {
    if (notes.empty()) return;
    const TBytes rest(data.begin() + 6, data.end());
    notes.back()->Note += StrOps::GetBiff5String(false, rest, 0, int32_t(rest.size()), WorkbookEncoding());
    return;
  }
  notes.push_back(std::make_unique<TBiff5NoteRecord>(data, WorkbookEncoding()));
}

void TXls95RecordLoader::LoadCodePage(const TBytes& data) {
  Need(data, 2);
  if (!FForcedEncoding) FCodePage = EncodingOfCodePage(byte_fields::GetWord(data, 0));
}

void TXls95RecordLoader::LoadStyle(uint16_t id, const TBytes& data) {
  TWorkbookGlobals& g = *FDispatcher->Globals;
  const TBiff8XFMap* map = g.Biff8XF.get();
  g.Styles->Add(std::make_unique<TStyleRecord>(
      id, data, map ? std::function<int32_t(int32_t)>([map](int32_t xf) { return map->GetStyleXF2007(xf); })
                    : nullptr,
      WorkbookEncoding()));
}

uint16_t TXls95RecordLoader::PaletteIndexOf(uint32_t rgb) const {
  const TDrawingWorkbook* book = FDispatcher->Globals->Workbook;
  // The palette's entries are colour indexes 8 to 63; 0x4D is automatic.
  if (!book) return 0x4D;
  return uint16_t(book->NearestColorIndex(TChartBaseRecord::ColorFromLong(int32_t(rgb))) + 7);
}

TBytes TXls95RecordLoader::ChartRecordToBiff8(uint16_t id, TBytes data) {
  const auto colorAt = [&](int32_t pos) { return int32_t(PaletteIndexOf(byte_fields::GetCardinal(data, pos))); };
  switch (id) {
    case XlrChart::AI:
      Need(data, 8);
      return ConvertTokens(data, 6, WorkbookCodePage());
    case XlrChart::SERIESTEXT: {
      // The text's id, then the text with an 8-bit count.
      Need(data, 3);
      const UString text = StrOps::GetBiff5String(false, data, 2, WorkbookEncoding());
      const TExcelString biff8 = TExcelString::Create(TStrLenLength::is8bits, text, false);
      TBytes out(data.begin(), data.begin() + 2);
      out.resize(2 + size_t(biff8.TotalSize()));
      biff8.CopyToPtr(out, 2);
      return out;
    }
    default:
      break;
  }
  // The fields BIFF8 added behind the older ones, appended only to a
  // record of exactly the older length.
  std::vector<int32_t> added;
  const auto older = [&data](size_t length) { return data.size() == length; };
  switch (id) {
    case XlrChart::SERIES:
      // Bubble sizes: numbers, none of them.
      if (older(8)) added = {1, 0};
      break;
    case XlrChart::LINEFORMAT:
      if (older(10)) added = {colorAt(0)};
      break;
    case XlrChart::AREAFORMAT:
      if (older(12)) added = {colorAt(0), colorAt(4)};
      break;
    case XlrChart::MARKERFORMAT:
      // A marker of 5 points, in twips.
      if (older(12)) added = {colorAt(0), colorAt(4), 100, 0};
      break;
    case XlrChart::TEXT:
      if (older(26)) added = {colorAt(4), 0, RotationOfOrientation((byte_fields::GetWord(data, 24) >> 8) & 0x07)};
      break;
    case XlrChart::TICK:
      if (older(26)) added = {colorAt(4), RotationOfOrientation((byte_fields::GetWord(data, 24) >> 2) & 0x07)};
      break;
    case XlrChart::PIE:
      if (older(4)) added = {0};
      break;
    case XlrChart::SCATTER:
      // Bubbles sized by area at 100 %.
      if (older(0)) added = {100, 1, 0};
      break;
    case XlrChart::SHTPROPS:
      // Empty cells leave gaps.
      if (older(2)) added = {0};
      break;
    default:
      break;
  }
  for (const int32_t word : added) AppendWord(data, word);
  return data;
}

void TXls95RecordLoader::SkipSubstream() {
  int32_t level = 0;
  do {
    if (Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    const uint16_t id = RecordHeader().Id;
    std::unique_ptr<TContinueRecord> chain;
    ReadData(chain);
    if (id == Id95::BOF) ++level;
    if (id == Id95::EOF_) --level;
  } while (level > 0);
}

void TXls95RecordLoader::Dispatch(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  FDispatcher->SetLastId(id);
  FDispatcher->Dispatch(rcx, id, std::move(data), chain);
}

std::unique_ptr<TBOFRecord> TXls95RecordLoader::LoadBOFRecord() {
  if (Eof()) return nullptr;
  const uint16_t id = RecordHeader().Id;
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  FDispatcher->SetLastId(id);
  if (id != Id95::BOF) return nullptr;
  // Too short to name its kind of section.
  if (data.size() < 4) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // A chart sheet is read as one. The records of a module have no BIFF8
  // form here: such a sheet becomes an empty worksheet of its name, and its
  // records are passed over.
  const uint16_t type = byte_fields::GetWord(data, 2);
  FAfterBof = true;
  FChartSection = type == ChartBofType;
  FSkippingSection = type != 0x0005 && type != 0x0010 && type != 0x0040 && !FChartSection;
  if (FSkippingSection) {
    data[2] = 0x10;
    data[3] = 0x00;
  }
  return TBOFRecord::CreateFromBiff5(data);
}

void TXls95RecordLoader::LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) {
  if (Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = RecordHeader().Id;
  std::unique_ptr<TContinueRecord> chain;
  // The records inside a chart's tree, in their BIFF8 form.
  if (FChartSection && id != Id95::BOF && id != Id95::EOF_) {
    TBytes data = ReadData(chain);
    list.Add(std::make_unique<TxBaseRecord>(id, ChartRecordToBiff8(id, std::move(data)), chain));
    return;
  }
  TBytes data = ReadData(chain, false);
  // Only the bounds of the section are kept: its records have no BIFF8
  // form here.
  if (id == Id95::BOF) {
    ++level;
    list.Add(TBOFRecord::CreateFromBiff5(data));
  } else if (id == Id95::EOF_) {
    --level;
    list.Add(std::make_unique<TEOFRecord>());
  }
}

std::unique_ptr<TxBaseRecord> TXls95RecordLoader::LoadxBaseRecord() {
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

void TXls95RecordLoader::LoadRecord(TRCX& rcx) {
  if (Eof()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const uint16_t id = RecordHeader().Id;
  if (id == Id95::FILEPASS) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  if (id != TImDataRecord::RecordId) ForgetPictureObject();
  const bool afterBof = FAfterBof;
  FAfterBof = false;
  // A substream inside a sheet (an embedded chart) has no BIFF8 form here;
  // a BOF that repeats the sheet's own is passed over.
  if (id == Id95::BOF && FDispatcher->ws != nullptr && !afterBof) {
    SkipSubstream();
    return;
  }
  std::unique_ptr<TContinueRecord> chain;
  TBytes data = ReadData(chain);
  if (id == Id95::BOF) {
    FDispatcher->SetLastId(id);
    return;
  }
  // The records of a chart or module sheet (read as a worksheet) have no
  // BIFF8 form here: the sheet keeps only its bounds.
  if (FSkippingSection && id != Id95::EOF_) {
    FDispatcher->SetLastId(id);
    return;
  }
  if (id == Id95::EOF_) {
    FSkippingSection = false;
    FChartSection = false;
  }
  if (FChartSection) {
    // The series values a chart keeps of its cells are read again from
    // them; the older cell records of a chart are not kept.
    if (TChartCellList::IsCellRecord(id)) {
      FDispatcher->SetLastId(id);
      return;
    }
    if (IsChartRecordId(id)) {
      Dispatch(rcx, id, ChartRecordToBiff8(id, std::move(data)), chain);
      return;
    }
  }
  if (SameLayoutAsBiff8(id)) {
    Dispatch(rcx, id, std::move(data), chain);
    return;
  }
  TWorkbookGlobals& g = *FDispatcher->Globals;
  switch (id) {
    case Id95::FORMULA:
    case Id95::FORMULA4:
      data = JoinedWithContinues(std::move(data), chain);
      Dispatch(rcx, Xlr::FORMULA, ConvertTokens(data, 20, [&] {
                 const TEncoding* e = CellEncoding(data, 4);
                 return e ? e->CodePage() : 1252;
               }()),
               chain);
      return;
    case Id95::ARRAY2:
    case Id95::ARRAY:
    case Id95::SHRFMLA:
      data = JoinedWithContinues(std::move(data), chain);
      Dispatch(rcx, id, ConvertTokens(data, id == Id95::SHRFMLA ? 8 : 12, WorkbookCodePage()), chain);
      return;
    case Id95::NAME:
      FDispatcher->SetLastId(id);
      LoadName(data);
      return;
    case Id95::LABEL:
      data = JoinedWithContinues(std::move(data), chain);
      Need(data, 8);
      Dispatch(rcx, id, StrOps::GetBiff8StringFromBiff5(true, data, 6, 6, CellEncoding(data, 4)), chain);
      return;
    case Id95::RSTRING:
      data = JoinedWithContinues(std::move(data), chain);
      Dispatch(rcx, id, RStringToBiff8(data, CellEncoding(data, 4)), chain);
      return;
    case Id95::STRING:
      data = JoinedWithContinues(std::move(data), chain);
      Dispatch(rcx, id, Biff8String16(data, 0, true, WorkbookEncoding()), chain);
      return;
    case Id95::HEADER:
    case Id95::FOOTER:
      Dispatch(rcx, id, Biff8String16(data, 0, false, WorkbookEncoding()), chain);
      return;
    case Id95::FILESHARING:
      Need(data, 5);
      Dispatch(rcx, id, StrOps::GetBiff8StringFromBiff5(false, data, 4, 4, WorkbookEncoding()), chain);
      return;
    case Id95::WRITEACCESS: {
      // The user name padded with blanks to the record's 112 bytes.
      TBytes out = data.empty() ? TBytes() : Biff8String16(data, 0, false, WorkbookEncoding());
      if (out.size() < 112) out.resize(112, 0x20);
      if (data.empty()) std::fill_n(out.begin(), 3, 0);
      Dispatch(rcx, id, std::move(out), chain);
      return;
    }
    case Id95::BOUNDSHEET: {
      Need(data, 7);
      const int64_t offset = byte_fields::GetCardinal(data, 0);
      uint16_t options = byte_fields::GetWord(data, 4);
      // A module sheet is read as an empty worksheet.
      if ((options >> 8) > 0x02) options &= 0x00FF;
      UString name = StrOps::GetBiff5String(false, data, 6, WorkbookEncoding());
      // A sheet needs a name (the chart of an embedded object has none).
      if (name.empty()) {
        const std::string number = std::to_string(g.Get_SheetCount() + 1);
        name = u"Sheet" + UString(number.begin(), number.end());
      }
      FDispatcher->SetLastId(id);
      g.BoundSheets->AddFromFile(std::make_unique<TBoundSheetRecord>(offset, options, name));
      return;
    }
    case Id95::FORMAT:
      Need(data, 3);
      Dispatch(rcx, id, StrOps::GetBiff8StringFromBiff5(false, data, 2, 2, WorkbookEncoding()), chain);
      return;
    case Id95::FONT:
      Need(data, 15);
      FDispatcher->SetLastId(id);
      FFontCharSets.push_back(data[12]);
      g.Fonts->Add(std::make_unique<TFontRecord>(id, std::move(data), WorkbookEncoding()));
      return;
    case Id95::XF: {
      Need(data, 16);
      FDispatcher->SetLastId(id);
      if (!g.Biff8XF) g.InitBiff8X();
      g.Biff8XF->Add(TXFRecord::CreateBiff5(id, data, *g.Borders, *g.Patterns, g.Biff8XF.get()));
      FXFFonts.push_back(byte_fields::GetWord(data, 0));
      ++FXFCount;
      TXFCRCRecord::UpdateCRC(data, FXFCRC);
      return;
    }
    case Id95::STYLE:
      FDispatcher->SetLastId(id);
      LoadStyle(id, data);
      return;
    case Id95::COLINFO:
      Need(data, 10);
      data[8] = uint8_t(data[8] | 0x02);
      Dispatch(rcx, id, std::move(data), chain);
      return;
    case Id95::VERTICALPAGEBREAKS:
    case Id95::HORIZONTALPAGEBREAKS:
      Dispatch(rcx, id, PageBreaksToBiff8(data, id == Id95::VERTICALPAGEBREAKS), chain);
      return;
    case Id95::WINDOW2:
      Dispatch(rcx, id, Window2ToBiff8(data), chain);
      return;
    case Id95::NOTE:
      FDispatcher->SetLastId(id);
      LoadNote(data);
      return;
    case Id95::CODEPAGE:
      FDispatcher->SetLastId(id);
      LoadCodePage(data);
      return;
    case ZUzObj95::RecordId:
      FDispatcher->SetLastId(id);
      LoadObject(std::move(data), chain);
      return;
    case TImDataRecord::RecordId:
      FDispatcher->SetLastId(id);
      LoadImData(std::move(data), chain);
      return;
    case Id95::CONTINUE:
      // A continuation with no record before it to continue.
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    default:
      // Read and dropped: EXTERNSHEET (the formulas collect their own
      // entries), drawing objects, DIMENSIONS and every record not listed.
      FDispatcher->SetLastId(id);
      return;
  }
}

void TXls95RecordLoader::TracePictureLeftOut(const UString& what) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  const int32_t index = ActiveSheet < 0 ? 0 : ActiveSheet;
  const TWorkbookGlobals& g = *FDispatcher->Globals;
  const UString name = index < g.Get_SheetCount() ? g.GetSheetName(index) : UString();
  const UString where = StringFormatInvariant(u" (sheet {0}, \"{1}\")", {int64_t(index) + 1, name});
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::XlsxPartNotSaved, what + where));
}

void TXls95RecordLoader::ForgetPictureObject() {
  if (!FLastObj) return;
  FLastObj.reset();
  TracePictureLeftOut(u"A picture object without its picture data was left out.");
}

void TXls95RecordLoader::LoadObject(TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  auto obj = std::make_unique<ZUzObj95>(std::move(data), nullptr, chain, FCodePage);
  const TObjectType type = obj->ObjType();
  // A picture waits for the IMDATA record right after it.
  if (type == TObjectType::Picture) {
    FLastObj = std::move(obj);
    return;
  }
  if (type == TObjectType::Chart) {
    // The chart's own substream follows; it is passed over when it comes.
    if (Eof() || RecordHeader().Id != 0x0809) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    TracePictureLeftOut(u"An embedded chart was left out.");
    return;
  }
  // No other kind of object of these files is taken into the workbook.
  const std::u16string_view kind = TObjectTypeRTTI(int32_t(type));
  TracePictureLeftOut(type == TObjectType::Undefined
                          ? StringFormatInvariant(u"An object of type {0} was left out.", {int64_t(obj->ObjTypeWord())})
                          : StringFormatInvariant(u"An object of kind {0} was left out.", {UString(kind)}));
}

void TXls95RecordLoader::LoadImData(TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  TImDataRecord imData(std::move(data), std::move(FLastObj), chain);
  if (!imData.LastObj) {
    TracePictureLeftOut(u"Picture data without a picture object before it was left out.");
    return;
  }
  LoadPicture(imData);
}

void TXls95RecordLoader::LoadPicture(TImDataRecord& imData) {
  TSheet* sheet = FDispatcher->ws;
  const auto* obj = dynamic_cast<const ZUzObj95*>(imData.LastObj.get());
  if (!sheet || !obj || !sheet->Notes || !sheet->Notes->Drawing) return;
  // A picture the workbook cannot hold (a format other than a metafile or a
  // bitmap, or a bitmap that does not decode) is left out, and said so.
  const TXlsImgType type = imData.ImgType();
  if (type != TXlsImgType::Wmf && type != TXlsImgType::Png) {
    TracePictureLeftOut(StringFormatInvariant(
        u"A picture of format {0} (environment {1}) is not a metafile or a bitmap and was left out.",
        {int64_t(imData.Format()), int64_t(imData.Environment())}));
    return;
  }
  TBytes picture = imData.ImgData();
  if (picture.empty()) {
    TracePictureLeftOut(type == TXlsImgType::Wmf ? UString(u"A metafile picture without data was left out.")
                                                 : UString(u"A bitmap picture that cannot be decoded was left out."));
    return;
  }
  std::unique_ptr<TObjFormula> formula = obj->GetObjectFormula(
      FObjectVersion, FDispatcher->Globals->Names.get(), nullptr, [&](std::span<const uint8_t> tokens, int32_t& extraSize) {
        const TBytes bytes(tokens.begin(), tokens.end());
        int32_t tokenLength = 0;
        TBytes converted = ConvertTokens(bytes, 0, int32_t(bytes.size()), tokenLength, WorkbookCodePage());
        extraSize = int32_t(converted.size()) - tokenLength;
        return converted;
      });
  const IImageProperties props = imData.GetImgProps(WorkbookEncoding(), formula != nullptr, FObjectVersion);
  const int32_t sheetIndex = ActiveSheet < 0 ? 0 : ActiveSheet;
  sheet->Notes->Drawing->AddImage(nullptr, std::move(picture), type, props.get(), false, props->FShapeName, sheet,
                                  sheetIndex, nullptr, false, std::move(formula), TJpegOrientation::Normal,
                                  TSVGBlip::Get_Empty());
}

void TXls95RecordLoader::FinishLoading(TWorkbook& workbook) { AddToReferences(workbook.Globals(), FExternSheets); }

void TXls95RecordLoader::AddToReferences(TWorkbookGlobals& g, const TExternSheetList& externSheets) {
  const int32_t sheetCount = g.Get_SheetCount();
  const std::vector<TExternSheetList::TEntry>& entries = externSheets.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const TExternSheetList::TEntry& e = entries[i];
    int32_t index = 0;
    if (e.Local) {
      // A sheet outside the workbook reads as a deleted one.
      const bool inBook = e.FirstSheet >= 0 && e.LastSheet >= e.FirstSheet && e.LastSheet < sheetCount;
      index = inBook ? g.References->AddSheet(sheetCount, e.FirstSheet, e.LastSheet)
                     : g.References->AddSheet(sheetCount, 0xFFFF, 0xFFFF);
    } else {
      index = g.References->AddSheetFromExternalFile(e.FileName, e.FirstSheetName, e.LastSheetName);
    }
    // The formulas hold the entry's position: both must agree.
    if (index != int32_t(i)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
}

}  // namespace dedodiv
