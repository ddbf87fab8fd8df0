#include "spreadsheet/formats/format_record.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {


namespace {

constexpr int32_t MaxFormatId = 382;

const char16_t* const kXlsBuiltInFormatsUs[50] = {
    u"", u"0", u"0.00", u"#,##0", u"#,##0.00", u"", u"", u"", u"", u"0%",
    u"0.00%", u"0.00E+00", u"# ?/?", u"# ?\?/??", u"", u"d-mmm-yy", u"d-mmm", u"mmm-yy", u"h:mm AM/PM",
    u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss", u"", u"", u"", u"", u"", u"", u"", u"",
    u"", u"", u"", u"", u"", u"", u"", u"#,##0 _$;-#,##0 _$", u"#,##0 _$;[Red]-#,##0 _$",
    u"#,##0.00 _$;-#,##0.00 _$", u"#,##0.00 _$;[Red]-#,##0.00 _$", u"", u"", u"", u"", u"mm:ss", u"[h]:mm:ss",
    u"mm:ss.0", u"##0.0E+0", u"@"};

const char16_t* const kXlsDxfBuiltInFormatsUs[32] = {
    u"", u"0", u"0.00", u"#,##0", u"#,##0.00", u"#,##0_);\\(#,##0\\)", u"#,##0_);[Red]\\(#,##0\\)",
    u"#,##0.00_);\\(#,##0.00\\)", u"#,##0.00_);[Red]\\(#,##0.00\\)", u"$#,##0_);\\($#,##0\\)",
    u"$#,##0_);[Red]\\($#,##0\\)", u"$#,##0.00_);\\($#,##0.00\\)", u"$#,##0.00_);[Red]\\$(#,##0.00\\)", u"0%",
    u"0.00%", u"0.00E+00", u"##0.0E+0", u"# ?/?", u"# ?\?/??", u"", u"d-mmm-yy", u"d-mmm", u"mmm-yy",
    u"h:mm AM/PM", u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss", u"", u"mm:ss", u"mm:ss.0", u"@", u"[h]:mm:ss"};

struct PxlTable {
  const char16_t* Items[TFormatRecordList::PxlBuiltInCount];
  PxlTable() {
    for (auto& item : Items) item = u"";
    const char16_t* first[] = {
        u"", u"0.00", u"0.00_);(0.00)", u"#,##0.00", u"#,##0.00_);(#,##0.00)", u"#,##0", u"#,##0_);(#,##0)",
        u"0", u"0);(0)", u"$#,##0.00", u"$#,##0.00_);($#,##0.00)", u"$#,##0", u"$#,##0_);($#,##0)",
        u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
        u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)", u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", u"m/d",
        u"m/d/yy", u"mm/dd/yy", u"d-mmm", u"d-mmm-yy", u"dd-mmm-yy", u"mmm-yy", u"mmmm-yy", u"mmmm d\\, yyyy",
        u"m/d/yy h:mm AM/PM", u"m/d/yy h:mm", u"h:mm AM/PM", u"h:mm", u"h:mm:ss AM/PM", u"h:mm:ss", u"0.00%",
        u"0%", u"?/?", u"# ?\?/??", u"# ??\?/???", u"0.00E+00", u"0.E+00", u"@", u"mm:ss.0", u"[hh]:mm:ss"};
    for (size_t i = 0; i < std::size(first); ++i) Items[i] = first[i];
    Items[50] = u"yyyy/m/d";
    Items[51] = u"yyyy/m/d h:mm AM/PM";
    Items[52] = u"yy-mm-dd";
    Items[53] = u"d\\.m";
    Items[54] = u"d\\.m\\.yy";
    Items[58] = u"d\\. mmm";
    Items[59] = u"d\\. mmm yy";
    Items[60] = u"mmmm yy";
    Items[61] = u"d\\. mmmm yyyy";
    Items[62] = u"d\\.m\\.yy h:mm AM/PM";
    Items[63] = u"d\\.m\\.yy h:mm";
    Items[64] = u"dd mm yy";
    Items[65] = u"d/m";
    Items[66] = u"d/m/yy";
    Items[67] = u"dd/mm/yy";
    Items[68] = u"d mmmm yyyy";
    Items[69] = u"d/m/yy h:mm AM/PM";
    Items[70] = u"d/m/yy h:mm";
    Items[71] = u"d \\d\\e mmmm \\d\\e yyyy";
    Items[155] = u"mmmm";
    Items[156] = u"m/d/yyyy";
    Items[157] = u"m/d/yyyy h:mm AM/PM";
  }
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

TExcelString FormatString(const UString& text) { return TExcelString::Create(TStrLenLength::is16bits, text, false); }

}  // namespace

UString RegionalDateString() {
  const UString& pattern = TDedoDivFormatSettings::Current().Get_Format().ShortDateFormat;
  int d = 0, m = 0, y = 0;
  struct Part {
    size_t first;
    UString text;
  };
  std::vector<Part> parts;
  size_t firstD = UString::npos, firstM = UString::npos, firstY = UString::npos;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = Lower(pattern[i]);
    if (c == u'd') {
      if (!d++) firstD = i;
    } else if (c == u'm') {
      if (!m++) firstM = i;
    } else if (c == u'y') {
      if (!y++) firstY = i;
    }
  }
  if (!d && !m && !y) return u"mm/dd/yyyy";
  if (y) parts.push_back({firstY, y >= 4 ? u"yyyy" : u"yy"});
  if (m) parts.push_back({firstM, m >= 2 ? u"mm" : u"m"});
  if (d) parts.push_back({firstD, d >= 2 ? u"dd" : u"d"});
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.first < b.first; });
  UString result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += u'/';
    result += parts[i].text;
  }
  return result;
}

UString RegionalDateTimeString() {
  const UString& time = TDedoDivFormatSettings::Current().Get_Format().LongTimeFormat;
  size_t h = UString::npos;
  for (size_t i = 0; i < time.size(); ++i)
    if (Lower(time[i]) == u'h') {
      h = i;
      break;
    }
  bool twoDigits = h == UString::npos || (h + 1 < time.size() && Lower(time[h + 1]) == u'h');
  return RegionalDateString() + u" " + (twoDigits ? u"hh" : u"h") + u":mm";
}

TFormatRecord::TFormatRecord(int32_t, const TBytes& data) {
  FFormatId = byte_fields::GetWord(data, 0);
  int32_t size = 0;
  // A plain string whose count runs past the record (some writers count
  // one character more than they write) is read as far as the record
  // goes, as other programs read it; the trace says so.
  const int64_t count = data.size() >= 5 ? byte_fields::GetWord(data, 2) : 0;
  const uint8_t options = data.size() >= 5 ? data[4] : 0;
  const int64_t held = (int64_t(data.size()) - 5) / ((options & 0x01) ? 2 : 1);
  if (data.size() >= 5 && (options & 0x0C) == 0 && count > held) {
    StrOps::GetSimpleString(true, data, 4, true, int32_t(held), FFormatDef, size);
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidFormat, u"The number format " + IntToString(FFormatId) + u" counts " +
                                                    IntToString(int32_t(count)) + u" characters and holds " +
                                                    IntToString(int32_t(held)) + u": it was read as it stands."));
    return;
  }
  StrOps::GetSimpleString(true, data, 2, false, 0, FFormatDef, size);
}

TFormatRecord::TFormatRecord(const UString& formatDef, int32_t formatId, bool recoveryMode,
                             const UString& fileName) {
  if (formatDef.size() > 255) {
    if (!recoveryMode) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatStringLength, {formatDef});
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormat>(
          XlsMessages::GetString(TXlsErr::RecoveryInvalidFormat), fileName, formatDef));
  }
  if (formatId < 0) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatId);
  FFormatId = formatId;
  FFormatDef = formatDef;
}

std::unique_ptr<TFormatRecord> TFormatRecord::AsRead(const UString& formatDef, int32_t formatId) {
  auto record = std::make_unique<TFormatRecord>(UString(), formatId, false, UString());
  if (formatDef.size() <= 255) {
    record->FFormatDef = formatDef;
    return record;
  }
  const bool kept = formatDef.size() <= MaxReadChars;
  record->FFormatDef = kept ? formatDef : UString(u"General");
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::RecoveryInvalidFormat,
        u"The number format " + IntToString(formatId) + u" is " + IntToString(int32_t(formatDef.size())) +
            u" characters long, more than the 255 a format may have: " +
            (kept ? u"it was read as it stands." : u"the cells that use it show General.")));
  return record;
}

bool TFormatRecord::Equals(const TBaseRecord* other) const {
  auto* f = dynamic_cast<const TFormatRecord*>(other);
  return f && f->FFormatId == FFormatId && f->FFormatDef == FFormatDef;
}

int32_t TFormatRecord::GetHashCode() const {
  const HashCoder::TValue values[] = {FFormatId, FFormatDef};
  return HashCoder::GetHashObj(values);
}

std::unique_ptr<TBaseRecord> TFormatRecord::DoCopyTo(TSheetInfo*) const {
  // The fields are copied as they are: a format text loaded from a file may
  // be longer than a new one is allowed to be.
  auto copy = std::make_unique<TFormatRecord>(UString(), 0, false, u"");
  copy->FFormatId = FFormatId;
  copy->FFormatDef = FFormatDef;
  return copy;
}

void TFormatRecord::CheckSaveId() const {
  if (FFormatId < 0 || FFormatId > MaxFormatId) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatId);
}

int32_t TFormatRecord::TotalSizeNoHeaders() const { return 2 + FormatString(FFormatDef).TotalSize(); }

void TFormatRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  CheckSaveId();
  TExcelString s = FormatString(FFormatDef);
  TBytes data(static_cast<size_t>(2 + s.TotalSize()));
  byte_fields::SetWord(data, 0, static_cast<uint16_t>(FFormatId));
  s.CopyToPtr(data, 2);
  dataStream.WriteHeader(Xlr::FORMAT, static_cast<uint16_t>(data.size()));
  dataStream.Write(data.data(), data.size());
}

void TFormatRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  CheckSaveId();
  pxlStream.WriteByte(30);
  // A Pocket Excel file counts a format's characters in a byte.
  if (FFormatDef.size() > 255 && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::PxlDataDropped, u"The number format " + IntToString(FFormatId) +
                                           u" is longer than the 255 characters a Pocket Excel file holds: the cells "
                                           u"that use it show General there."));
  pxlStream.WriteString8(FFormatDef.size() > 255 ? UString(u"General") : FFormatDef);
}

TFormatRecordList::TFormatRecordList() { FRecords.reserve(300); }
TFormatRecordList::~TFormatRecordList() = default;

UString TFormatRecordList::XlsBuiltInFormats(int32_t index) {
  if (index < 0 || index > 49) throw ERangeError(u"Range check error");
  if (index == 14) return RegionalDateString();
  if (index == 22) return RegionalDateTimeString();
  return kXlsBuiltInFormatsUs[index];
}

UString TFormatRecordList::XlsDxfBuiltInFormats(int32_t index) {
  if (index < 0 || index > 31) throw ERangeError(u"Range check error");
  if (index == 19) return RegionalDateString();
  if (index == 27) return RegionalDateTimeString();
  return kXlsDxfBuiltInFormatsUs[index];
}

const char16_t* const* TFormatRecordList::PxlBuiltInFormats() {
  static const PxlTable table;
  return table.Items;
}

TFormatRecord* TFormatRecordList::Item(int32_t id) const {
  if (id < 0 || id >= Count()) throw ERangeError(u"Range check error");
  return FRecords[static_cast<size_t>(id)].get();
}

UString TFormatRecordList::Format(int32_t id) const {
  if (id >= 0 && id < Count() && FRecords[static_cast<size_t>(id)]) return FRecords[static_cast<size_t>(id)]->FormatDef();
  if (id >= 0 && id <= 49) return XlsBuiltInFormats(id);
  return UString();
}

UString TFormatRecordList::DxfFormat(int32_t id) const {
  if (id >= 0 && id <= 31) return XlsDxfBuiltInFormats(id);
  return UString();
}

UString TFormatRecordList::FormatFromPxl(int32_t id) const {
  if (id >= 0 && id < Count() && FRecords[static_cast<size_t>(id)]) return FRecords[static_cast<size_t>(id)]->FormatDef();
  if (id >= 0 && id < PxlBuiltInCount) return PxlBuiltInFormats()[id];
  return UString();
}

int32_t TFormatRecordList::GetPxlIndex(const UString& formatDef) const {
  const char16_t* const* table = PxlBuiltInFormats();
  for (int32_t i = 0; i < PxlBuiltInCount; ++i)
    if (formatDef == table[i]) return i;
  auto it = FRecordDictionary.find(formatDef);
  if (it == FRecordDictionary.end()) return 0;
  int32_t before = 0;
  for (int32_t id = std::max(FStartFmt, 0); id < it->second && id < Count(); ++id)
    if (FRecords[static_cast<size_t>(id)]) ++before;
  return 233 + before;
}

void TFormatRecordList::SetBucket(std::unique_ptr<TFormatRecord> record) {
  int32_t id = record->FormatId();
  FStartFmt = FRecords.empty() ? id : std::min(FStartFmt, id);
  if (id >= Count()) FRecords.resize(static_cast<size_t>(id) + 1);
  auto& slot = FRecords[static_cast<size_t>(id)];
  if (slot) {
    // A file may repeat an id; the old text is only unmapped when it still names this slot.
    auto it = FRecordDictionary.find(slot->FormatDef());
    if (it != FRecordDictionary.end() && it->second == id) FRecordDictionary.erase(it);
  }
  FRecordDictionary[record->FormatDef()] = id;
  slot = std::move(record);
}

const std::unordered_map<UString, int32_t>& TFormatRecordList::BuiltInDictionary() {
  if (!FBuiltInDictionary) {
    FBuiltInDictionary = std::make_unique<std::unordered_map<UString, int32_t>>();
    for (int32_t id = 49; id >= 0; --id) (*FBuiltInDictionary)[XlsBuiltInFormats(id)] = id;
  }
  return *FBuiltInDictionary;
}

int32_t TFormatRecordList::NewFormatId() const {
  int32_t id = std::max(164, Count());
  // A file may have used the largest id a format holds (0xFFFF): a new
  // format then takes the first free id after the built-in ones, as an id
  // past it is one no file holds.
  if (id > 0xFFFF) {
    id = 164;
    while (id < Count() && FRecords[static_cast<size_t>(id)]) ++id;
    if (id > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatId);
  }
  return id;
}

int32_t TFormatRecordList::AddFormat(const UString& formatDef) {
  auto it = FRecordDictionary.find(formatDef);
  if (it != FRecordDictionary.end()) return it->second;
  const auto& builtIn = BuiltInDictionary();
  auto bi = builtIn.find(formatDef);
  if (bi != builtIn.end()) return bi->second;
  const int32_t id = NewFormatId();
  SetBucket(std::make_unique<TFormatRecord>(formatDef, id, false, u""));
  return id;
}

int32_t TFormatRecordList::AddFormatAsRead(const UString& formatDef) {
  if (formatDef.size() <= 255) return AddFormat(formatDef);
  auto it = FRecordDictionary.find(formatDef);
  if (it != FRecordDictionary.end()) return it->second;
  const int32_t id = NewFormatId();
  SetBucket(TFormatRecord::AsRead(formatDef, id));
  return id;
}

void TFormatRecordList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  for (int32_t id = std::max(FStartFmt, 0); id < Count(); ++id)
    if (FRecords[static_cast<size_t>(id)]) FRecords[static_cast<size_t>(id)]->SaveToStream(dataStream, saveData, row);
}

void TFormatRecordList::SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) {
  for (int32_t id = std::max(FStartFmt, 0); id < Count(); ++id)
    if (FRecords[static_cast<size_t>(id)]) FRecords[static_cast<size_t>(id)]->SaveToPxl(pxlStream, pass, saveData);
}

int32_t TFormatRecordList::TotalSize() const {
  int32_t total = 0;
  for (int32_t id = std::max(FStartFmt, 0); id < Count(); ++id)
    if (FRecords[static_cast<size_t>(id)]) total += FRecords[static_cast<size_t>(id)]->TotalSize();
  return total;
}

}  // namespace dedodiv
