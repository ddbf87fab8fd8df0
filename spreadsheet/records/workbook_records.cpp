// Workbook structure records. The BOF version bytes are rewritten on every
// save; everything else of a loaded BOF is written back as read.

#include "spreadsheet/records/workbook_records.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {

namespace {

TBytes CheckedBof(TBytes data) {
  if (data.size() < 2 || byte_fields::GetWord(data, 0) != 0x0600)
    XlsMessages::ThrowException(TXlsErr::ErrInvalidVersion);
  if (data.size() < 16) data.resize(16, 0);
  return data;
}

}  // namespace

TBOFRecord::TBOFRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TParsedRecord(id, CheckedBof(std::move(data)), continueRec) {}

TBOFRecord::TBOFRecord(int32_t id, TBytes data) : TParsedRecord(id, CheckedBof(std::move(data))) {}

std::unique_ptr<TBOFRecord> TBOFRecord::FromWorkbookBof(uint16_t type) {
  auto bof = std::make_unique<TBOFRecord>(RecordId, TBytes(std::begin(WorkbookBof), std::end(WorkbookBof)));
  bof->SetWord(2, type);
  return bof;
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateEmptyWorkbook(int32_t lastEdited, int32_t rupBuild) {
  auto bof = FromWorkbookBof(0x0005);
  if (rupBuild > 0) bof->SetWord(4, rupBuild);
  if (lastEdited == 5) {
    bof->Data[13] = 6;
  } else if (lastEdited > 5) {
    if (rupBuild < 14420) {
      bof->Data[13] = 7;
      bof->Data[10] = 1;
      bof->Data[9] |= 0xC0;
    } else {
      bof->Data[13] = 8;
      bof->Data[10] = 2;
      bof->Data[9] &= uint8_t(~0xC0);
    }
  }
  return bof;
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateEmptyWorksheet(TSheetType sheetType) {
  switch (sheetType) {
    case TSheetType::Chart:
      return FromWorkbookBof(0x0020);
    case TSheetType::Macro:
      return FromWorkbookBof(0x0040);
    default:
      return FromWorkbookBof(0x0010);
  }
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateFromBiff5(const TBytes& data) {
  const uint16_t type = byte_fields::GetWord(data, 2);
  return type == 0x0005 ? CreateEmptyWorkbook(4, -1) : FromWorkbookBof(type);
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateSheetFromBiff2_4() { return FromWorkbookBof(0x0010); }

TExcelFileFormat TBOFRecord::BiffFileFormat() const {
  const uint8_t v = Data[13];
  if (v <= 3) return TExcelFileFormat::v2003;
  switch (v) {
    case 4:
      return TExcelFileFormat::v2007;
    case 6:
      return TExcelFileFormat::v2010;
    case 7:
      return TExcelFileFormat::v2013;
    case 8:
      return GetWord(4) <= 16729 ? TExcelFileFormat::v2016 : TExcelFileFormat::v2023;
    default:
      return TExcelFileFormat::v2023;
  }
}

void TBOFRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  if (saveData.ExcludedRecords.Contains(TExcludedRecords::Version)) return;
  TBytes out = Data;
  const bool is2003 = saveData.BiffVersion == TXlsBiffVersion::Excel2003;
  std::copy(std::begin(is2003 ? Excel2003Build : Excel2007Build), std::end(is2003 ? Excel2003Build : Excel2007Build),
            out.begin() + 4);
  out[13] = is2003 ? Excel2003Version : Excel2007Version;
  dataStream.WriteHeader(uint16_t(Id), uint16_t(out.size()));
  dataStream.WriteRaw(out.data(), out.size());
  if (ContinueRec) ContinueRec->SaveToStream(dataStream, saveData, row);
}

void TBOFRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  pxlStream.WriteByte(9);
  pxlStream.Write16(0x010F);
  pxlStream.Write16(BOFType());
}

void TEOFRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) { pxlStream.WriteByte(10); }

TBoundSheetRecord::TBoundSheetRecord(int32_t, const TBytes& data, std::unique_ptr<TContinueRecord>& continueRec) {
  continueRec.reset();
  FOffset = byte_fields::GetCardinal(data, 0);
  OptionFlags = byte_fields::GetWord(data, 4);
  int32_t size = 0;
  StrOps::GetSimpleString(false, data, 6, false, 0, FSheetName, size);
}

TBoundSheetRecord::TBoundSheetRecord(int64_t offset, uint16_t optionFlags, UString sheetName,
                                     UString xlsxRelationshipId)
    : XlsxRelationshipId(std::move(xlsxRelationshipId)), OptionFlags(optionFlags),
      FSheetName(std::move(sheetName)), FOffset(offset) {}

std::unique_ptr<TBaseRecord> TBoundSheetRecord::DoCopyTo(TSheetInfo*) const {
  return std::make_unique<TBoundSheetRecord>(FOffset, OptionFlags, FSheetName, XlsxRelationshipId);
}

int32_t TBoundSheetRecord::TotalSizeNoHeaders() const {
  return TExcelString::Create(TStrLenLength::is8bits, FSheetName, false).TotalSize() + 6;
}

void TBoundSheetRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  const TExcelString name = TExcelString::Create(TStrLenLength::is8bits, FSheetName, false);
  TBytes bytes(size_t(name.TotalSize()));
  name.CopyToPtr(bytes, 0);
  if (FOffset < 0 || FOffset > int64_t(UINT32_MAX)) throw ERangeError(u"Range check error");
  const uint32_t offset = uint32_t(FOffset);
  const uint8_t offsetBytes[4] = {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                  uint8_t(offset >> 24)};
  dataStream.WriteHeader(RecordId, uint16_t(bytes.size() + 6));
  dataStream.WriteRaw(offsetBytes, 4);
  dataStream.Write16(OptionFlags);
  dataStream.Write(bytes.data(), bytes.size());
}

void TBoundSheetRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  if (OptionFlags2() != 0) return;
  pxlStream.WriteByte(0x85);
  pxlStream.WriteByte(0);
  pxlStream.WriteString8(FSheetName);
}

TXlsSheetVisible TBoundSheetRecordList::GetSheetVisible(int32_t index) const {
  switch (Item(index)->OptionFlags & 0x03) {
    case 1:
      return TXlsSheetVisible::Hidden;
    case 2:
      return TXlsSheetVisible::VeryHidden;
    default:
      return TXlsSheetVisible::Visible;
  }
}

void TBoundSheetRecordList::SetSheetVisible(int32_t index, TXlsSheetVisible value) {
  TBoundSheetRecord* r = Item(index);
  const uint16_t bits = value == TXlsSheetVisible::Hidden ? 1 : value == TXlsSheetVisible::VeryHidden ? 2 : 0;
  r->OptionFlags = uint16_t((r->OptionFlags & ~0x03) | bits);
}

TCodeNameRecord::TCodeNameRecord(const UString& name) : TParsedRecord(RecordId, TBytes()) {
  const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, name, false);
  Data.resize(size_t(s.TotalSize()));
  s.CopyToPtr(Data, 0);
}

UString TCodeNameRecord::Get_SheetName() const {
  // The chain is only read (no loader is given), never changed.
  TxBaseRecord* rec = const_cast<TCodeNameRecord*>(this);
  int32_t pos = 0;
  return TExcelString::Create(TStrLenLength::is16bits, rec, pos, false).Data;
}

namespace {
bool IsNameAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsCodeNameChar(char16_t c) { return IsNameAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
}  // namespace

bool TCodeNameRecord::Validate(const UString& name, bool raiseError) {
  if (name.empty()) return true;
  auto fail = [&](TXlsErr code, FmtArgs args) {
    if (raiseError) XlsMessages::ThrowException(code, args);
    return false;
  };
  if (!IsNameAsciiLetter(name[0])) return fail(TXlsErr::ErrInvalidCodeNameStart, {name});
  if (name.size() >= 32) return fail(TXlsErr::ErrInvalidCodeNameLen, {name});
  for (size_t i = 1; i < name.size(); ++i)
    if (!IsCodeNameChar(name[i])) return fail(TXlsErr::ErrInvalidCodeNameChar, {name, int32_t(i)});
  return true;
}

UString TCodeNameRecord::GetRoot(const UString& name) {
  const auto first = std::find_if(name.begin(), name.end(), IsNameAsciiLetter);
  const size_t start = size_t(first - name.begin());
  // A letter found only past the 25th character leaves nothing to build on.
  if (first == name.end() || start > 24) return u"Sheet";
  UString root = name.substr(start, 25 - start);
  for (char16_t& c : root)
    if (!IsCodeNameChar(c)) c = u'_';
  return root;
}

}  // namespace dedodiv
