#include "spreadsheet/records/page_setup_records.h"

#include <algorithm>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/record_guid.h"

namespace dedodiv {

namespace {

constexpr int32_t OptLandscapeBit = 0x0002;  // set: portrait
constexpr int32_t OptNotInit = 0x0004;
constexpr int32_t OptNotes = 0x0020;
constexpr int32_t OptUsePage = 0x0080;
constexpr int32_t OptNotesAtEnd = 0x0200;
constexpr int32_t OptErrorsMask = 0x0C00;

const TBytes& NewSetupData() {
  static const TBytes data = {0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x01,
                              0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x01, 0x00};
  return data;
}

void CheckRange(int64_t value, const char16_t* property, int64_t low, int64_t high) {
  if (value < low || value > high)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {value, UString(property), low, high});
}

double GetDouble(const TBytes& data, int32_t pos) { return BitConverter::ToDouble(data, pos); }

void SetDouble(TBytes& data, int32_t pos, double value) {
  const TBytes b = BitConverter::GetBytes(value);
  if (pos < 0 || static_cast<size_t>(pos) + b.size() > data.size()) throw ERangeError(u"Range check error");
  std::copy(b.begin(), b.end(), data.begin() + pos);
}

void WriteMarginDouble(IDataStream& dataStream, double value) {
  const TBytes b = BitConverter::GetBytes(value);
  dataStream.Write(b.data(), b.size());
}

void CheckHeaderFooterLength(const UString& text) {
  if (text.size() > static_cast<size_t>(TPageHeaderFooterRecord::MaxLen))
    XlsMessages::ThrowException(TXlsErr::ErrHeaderFooterStringTooLong, {text, TPageHeaderFooterRecord::MaxLen});
}

TExcelString HeaderFooterString(const UString& text) {
  CheckHeaderFooterLength(text);
  return TExcelString::Create(TStrLenLength::is16bits, text, false);
}

}  // namespace

// --- SETUP ---

TSetupRecord::TSetupRecord() : TxBaseRecord(Xlr::SETUP, NewSetupData()) {}

TSetupRecord::TSetupRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TxBaseRecord(id, std::move(data), continueRec) {
  if (Data.size() < static_cast<size_t>(DataLen)) {
    TBytes full = NewSetupData();
    std::copy(Data.begin(), Data.end(), full.begin());
    Data = std::move(full);
  }
}

std::unique_ptr<TBaseRecord> TSetupRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TSetupRecord>();
  CopyRawInto(*copy);
  return copy;
}

bool TSetupRecord::Get_PrintOptionsNotInit() const { return (Options() & OptNotInit) != 0; }

void TSetupRecord::SetOption(int32_t mask, bool value) {
  SetWord(10, value ? (Options() | mask) : (Options() & ~mask));
}

void TSetupRecord::InitPrintOptions() {
  if (Get_PrintOptionsNotInit()) {
    SetWord(2, 100);
    SetWord(0, 1);
    SetOption(OptLandscapeBit, true);
    SetWord(12, 600);
    SetWord(14, 600);
    SetWord(32, 1);
  }
  SetOption(OptNotInit, false);
}

void TSetupRecord::UnInitPrintOptions() { SetOption(OptNotInit, true); }

void TSetupRecord::InitXlsx() {
  SetWord(0, 1);
  SetWord(12, 600);
  SetWord(14, 600);
}

void TSetupRecord::WritePrinterDefaults() {
  if (Get_PrintOptionsNotInit()) {
    InitPrintOptions();
    UnInitPrintOptions();
  }
}

int32_t TSetupRecord::GetPrintOptions(bool defaultPortrait) const {
  int32_t result = Options();
  if (Get_PrintOptionsNotInit()) result = defaultPortrait ? (result | OptLandscapeBit) : (result & ~OptLandscapeBit);
  return result;
}

void TSetupRecord::SetPrintOptions(int32_t value) { SetWord(10, value); }

bool TSetupRecord::GetPageLandscape(bool defaultLandscape) const {
  if (Get_PrintOptionsNotInit()) return defaultLandscape;
  return (Options() & OptLandscapeBit) == 0;
}

void TSetupRecord::SetPageLandscape(bool value) {
  InitPrintOptions();
  SetOption(OptLandscapeBit, !value);
}

int32_t TSetupRecord::Get_PaperSize() const { return Get_PrintOptionsNotInit() ? 0 : GetWord(0); }
void TSetupRecord::Set_PaperSize(TPaperSize value) {
  InitPrintOptions();
  SetWord(0, static_cast<int32_t>(value));
}

int32_t TSetupRecord::Get_Scale() const { return Get_PrintOptionsNotInit() ? 100 : GetWord(2); }
void TSetupRecord::Set_Scale(int32_t value) {
  CheckRange(value, u"PrintScale", 0, 0xFFFF);
  InitPrintOptions();
  SetWord(2, value);
}

int32_t TSetupRecord::Get_HPrintRes() const { return Get_PrintOptionsNotInit() ? 100 : GetWord(12); }
void TSetupRecord::Set_HPrintRes(int32_t value) {
  CheckRange(value, u"PrintXResolution", 0, 0xFFFF);
  InitPrintOptions();
  SetWord(12, value);
}

int32_t TSetupRecord::Get_VPrintRes() const { return Get_PrintOptionsNotInit() ? 100 : GetWord(14); }
void TSetupRecord::Set_VPrintRes(int32_t value) {
  CheckRange(value, u"PrintYResolution", 0, 0xFFFF);
  InitPrintOptions();
  SetWord(14, value);
}

int32_t TSetupRecord::Get_Copies() const { return Get_PrintOptionsNotInit() ? 1 : GetWord(32); }
void TSetupRecord::Set_Copies(int32_t value) {
  CheckRange(value, u"PrintCopies", 0, 0xFFFF);
  InitPrintOptions();
  SetWord(32, value);
}

TPrintErrors TSetupRecord::Get_PrintErrors() const {
  if (Get_PrintOptionsNotInit()) return TPrintErrors::AsDisplayed;
  return static_cast<TPrintErrors>((Options() & OptErrorsMask) >> 10);
}
void TSetupRecord::Set_PrintErrors(TPrintErrors value) {
  InitPrintOptions();
  SetWord(10, (Options() & ~OptErrorsMask) | ((static_cast<int32_t>(value) & 3) << 10));
}

TPrintComments TSetupRecord::Get_PrintComments() const {
  if (Get_PrintOptionsNotInit() || (Options() & OptNotes) == 0) return TPrintComments::None;
  return (Options() & OptNotesAtEnd) != 0 ? TPrintComments::AtEndOfSheet : TPrintComments::AsDisplayed;
}
void TSetupRecord::Set_PrintComments(TPrintComments value) {
  InitPrintOptions();
  switch (value) {
    case TPrintComments::None:
      SetOption(OptNotes | OptNotesAtEnd, false);
      break;
    case TPrintComments::AtEndOfSheet:
      SetOption(OptNotes | OptNotesAtEnd, true);
      break;
    case TPrintComments::AsDisplayed:
      SetOption(OptNotes, true);
      SetOption(OptNotesAtEnd, false);
      break;
  }
}

NullableInt32 TSetupRecord::Get_PageStart() const {
  if (!Get_PageStartInitialized()) return NullableInt32::Null();
  return NullableInt32(GetInt16(4));
}
void TSetupRecord::Set_PageStart(const NullableInt32& value) {
  if (value.IsNull()) {
    Set_PageStartInitialized(false);
    return;
  }
  CheckRange(value.Value(), u"PageStart", -32768, 32767);
  Set_PageStartInitialized(true);
  SetWord(4, value.Value());
}

bool TSetupRecord::Get_PageStartInitialized() const { return (Options() & OptUsePage) != 0; }
void TSetupRecord::Set_PageStartInitialized(bool value) { SetOption(OptUsePage, value); }

int32_t TSetupRecord::Get_FitWidth() const { return GetWord(6); }
void TSetupRecord::Set_FitWidth(int32_t value) {
  CheckRange(value, u"PrintNumberHorizontalPages", 0, 0xFFFF);
  SetWord(6, value);
}

int32_t TSetupRecord::Get_FitHeight() const { return GetWord(8); }
void TSetupRecord::Set_FitHeight(int32_t value) {
  CheckRange(value, u"PrintNumberVerticalPages", 0, 0xFFFF);
  SetWord(8, value);
}

double TSetupRecord::Get_HeaderMargin() const { return GetDouble(Data, 16); }
void TSetupRecord::Set_HeaderMargin(double value) { SetDouble(Data, 16, value); }
double TSetupRecord::Get_FooterMargin() const { return GetDouble(Data, 24); }
void TSetupRecord::Set_FooterMargin(double value) { SetDouble(Data, 24, value); }

// --- PLS ---

std::unique_ptr<TPlsRecord> TPlsRecord::FromLongData(const TBytes& bytes) {
  const size_t first = std::min(bytes.size(), static_cast<size_t>(BlockSize));
  auto record = std::make_unique<TPlsRecord>(Xlr::PLS, TBytes(bytes.begin(), bytes.begin() + first));
  TxBaseRecord* tail = record.get();
  for (size_t pos = first; pos < bytes.size(); pos += BlockSize) {
    const size_t end = std::min(bytes.size(), pos + BlockSize);
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes(bytes.begin() + pos, bytes.begin() + end));
    TxBaseRecord* next = part.get();
    tail->AddContinue(std::move(part));
    tail = next;
  }
  return record;
}

std::unique_ptr<TBaseRecord> TPlsRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TPlsRecord>(Id, TBytes());
  CopyRawInto(*copy);
  return copy;
}

// --- HEADER and FOOTER ---

UString TPageHeaderFooterRecord::Text(const TBytes& data) {
  if (data.empty()) return UString();
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, data, 0, false, 0, text, size);
  return text;
}

int32_t TPageHeaderFooterRecord::StandardSize(const UString& text) {
  if (text.empty()) return TRecordHeader::Len;
  return TRecordHeader::Len + HeaderFooterString(text).TotalSize();
}

void TPageHeaderFooterRecord::SaveRecord(IDataStream& dataStream, uint16_t id, const UString& text) {
  if (text.empty()) {
    dataStream.WriteHeader(id, 0);
    return;
  }
  const TExcelString s = HeaderFooterString(text);
  TBytes bytes(static_cast<size_t>(s.TotalSize()));
  s.CopyToPtr(bytes, 0);
  dataStream.WriteHeader(id, static_cast<uint16_t>(bytes.size()));
  dataStream.Write(bytes.data(), bytes.size());
}

// --- HEADERFOOTER ---

bool THeaderFooterExtRecord::Parse(const TBytes& data, const TSetupFinder& findSetup, THeaderAndFooter& values) {
  values = THeaderAndFooter::Create();
  if (data.size() <= 28) return false;
  if (!findSetup || !findSetup(ReadGuid(data, 12))) return false;
  const uint16_t flags = byte_fields::GetWord(data, 28);
  values.FDiffEvenPages = (flags & 1) != 0;
  values.FDiffFirstPage = (flags & 2) != 0;
  values.FScaleWithDoc = (flags & 4) != 0;
  values.FAlignMargins = (flags & 8) != 0;
  if (data.size() <= 38) return true;

  int32_t pos = 38;
  auto readText = [&](int32_t countPos, UString& text) {
    if (byte_fields::GetWord(data, countPos) == 0) return;
    int32_t size = 0;
    StrOps::GetSimpleString(true, data, pos, false, 0, text, size);
    pos += size;
  };
  if (values.FDiffEvenPages) {
    readText(30, values.FEvenHeader);
    readText(32, values.FEvenFooter);
  }
  if (values.FDiffFirstPage) {
    readText(34, values.FFirstHeader);
    readText(36, values.FFirstFooter);
  }
  return true;
}

bool THeaderFooterExtRecord::NeedsToSave(const THeaderAndFooter& hf) {
  return hf.FDiffEvenPages || hf.FDiffFirstPage || hf.FAlignMargins || !hf.FScaleWithDoc;
}

int32_t THeaderFooterExtRecord::SizeOneString(const UString& text) {
  CheckHeaderFooterLength(text);
  if (text.empty()) return 0;
  return HeaderFooterString(text).TotalSize();
}

TBytes THeaderFooterExtRecord::GetOneString(const UString& text, int32_t& count) {
  CheckHeaderFooterLength(text);
  count = static_cast<int32_t>(text.size());
  if (text.empty()) return TBytes();
  const TExcelString s = HeaderFooterString(text);
  TBytes bytes(static_cast<size_t>(s.TotalSize()));
  s.CopyToPtr(bytes, 0);
  return bytes;
}

int32_t THeaderFooterExtRecord::StandardSize(const THeaderAndFooter& hf, bool evenWithDefaults) {
  // Every text is checked, written or not, so a too long one never slips through.
  for (const UString* t : {&hf.FEvenHeader, &hf.FEvenFooter, &hf.FFirstHeader, &hf.FFirstFooter})
    CheckHeaderFooterLength(*t);
  if (!evenWithDefaults && !NeedsToSave(hf)) return 0;
  int32_t size = 42;
  if (hf.FDiffEvenPages) size += SizeOneString(hf.FEvenHeader) + SizeOneString(hf.FEvenFooter);
  if (hf.FDiffFirstPage) size += SizeOneString(hf.FFirstHeader) + SizeOneString(hf.FFirstFooter);
  return size;
}

void THeaderFooterExtRecord::SaveRecord(IDataStream& dataStream, const TGUID& view, const THeaderAndFooter& hf,
                                        bool evenWithDefaults) {
  const int32_t total = StandardSize(hf, evenWithDefaults);
  if (total == 0) return;
  TBytes strings[4];
  int32_t counts[4] = {0, 0, 0, 0};
  if (hf.FDiffEvenPages) {
    strings[0] = GetOneString(hf.FEvenHeader, counts[0]);
    strings[1] = GetOneString(hf.FEvenFooter, counts[1]);
  }
  if (hf.FDiffFirstPage) {
    strings[2] = GetOneString(hf.FFirstHeader, counts[2]);
    strings[3] = GetOneString(hf.FFirstFooter, counts[3]);
  }
  TBytes fixed(38, 0);
  byte_fields::SetWord(fixed, 0, Xlr::HEADERFOOTER);
  WriteGuid(fixed, 12, view);
  const uint16_t flags = static_cast<uint16_t>((hf.FDiffEvenPages ? 1 : 0) | (hf.FDiffFirstPage ? 2 : 0) |
                                               (hf.FScaleWithDoc ? 4 : 0) | (hf.FAlignMargins ? 8 : 0));
  byte_fields::SetWord(fixed, 28, flags);
  for (int i = 0; i < 4; ++i) byte_fields::SetWord(fixed, 30 + 2 * i, static_cast<uint16_t>(counts[i]));

  dataStream.WriteHeader(Xlr::HEADERFOOTER, static_cast<uint16_t>(total - TRecordHeader::Len));
  dataStream.Write(fixed.data(), fixed.size());
  for (const TBytes& s : strings)
    if (!s.empty()) dataStream.Write(s.data(), s.size());
}

// --- one-value records ---

bool TBoolRecord::Value(const TBytes& data) { return data.size() >= 2 && byte_fields::GetWord(data, 0) == 1; }

void TBoolRecord::SaveBool(IDataStream& dataStream, uint16_t id, bool value) {
  dataStream.WriteHeader(id, 2);
  dataStream.Write16(value ? 1 : 0);
}

double TDoubleRecord::Value(const TBytes& data) { return data.size() > 7 ? GetDouble(data, 0) : 0; }

void TMarginRecord::SaveMargins(uint16_t id, IDataStream& dataStream, double value) {
  if (value < 0) return;
  dataStream.WriteHeader(id, 8);
  WriteMarginDouble(dataStream, std::min(value, MaxMargin));
}

void TPrintSizeRecord::SaveRecord(IDataStream& dataStream, TChartPrintSize value) {
  dataStream.WriteHeader(XlrPageSetup::PRINTSIZE, 2);
  dataStream.Write16(static_cast<uint16_t>(static_cast<int32_t>(value)));
}

}  // namespace dedodiv
