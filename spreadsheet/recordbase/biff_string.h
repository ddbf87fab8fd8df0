#pragma once
// The counted string of BIFF8 records: a character count of one or two
// bytes, an option byte (bit 0: 16-bit characters; bit 2: far-east data;
// bit 3: rich-text runs), then the characters, runs and far-east bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class TEncoding;
using UString = std::u16string;

enum class TStrLenLength : int32_t { is8bits = 1, is16bits = 2 };

// The run and far-east blocks of a string, held apart: most strings have
// neither, and a table of many strings pays only a pointer for them.
struct TExcelStringBlocks {
  TBytes RichTextFormats;
  TBytes FarEastData;
  // Lengths of the blocks as the string states them; they differ from the
  // blocks' sizes only after a read that skipped the blocks.
  int32_t RunBytesStated = 0;
  int32_t FarEastBytesStated = 0;
};

// A BIFF8 string as a value, ready to be written into record data.
struct TExcelString {
  TStrLenLength StrLenLength = TStrLenLength::is16bits;
  int32_t Hash = 0;
  uint8_t OptionFlags = 0;
  UString Data;

  TExcelString() = default;
  TExcelString(const TExcelString& other)
      : StrLenLength(other.StrLenLength),
        Hash(other.Hash),
        OptionFlags(other.OptionFlags),
        Data(other.Data),
        FBlocks(other.FBlocks ? std::make_unique<TExcelStringBlocks>(*other.FBlocks) : nullptr) {}
  TExcelString(TExcelString&&) noexcept = default;
  TExcelString& operator=(const TExcelString& other) {
    if (this != &other) *this = TExcelString(other);
    return *this;
  }
  TExcelString& operator=(TExcelString&&) noexcept = default;

  // The blocks; empty (and stated 0) when the string has none.
  const TBytes& RichTextFormats() const { return FBlocks ? FBlocks->RichTextFormats : EmptyBlock(); }
  const TBytes& FarEastData() const { return FBlocks ? FBlocks->FarEastData : EmptyBlock(); }
  int32_t RunBytesStated() const { return FBlocks ? FBlocks->RunBytesStated : 0; }
  int32_t FarEastBytesStated() const { return FBlocks ? FBlocks->FarEastBytesStated : 0; }
  // The blocks to fill, made on first use.
  TExcelStringBlocks& Blocks() {
    if (!FBlocks) FBlocks = std::make_unique<TExcelStringBlocks>();
    return *FBlocks;
  }

  // A string to write; an 8-bit count cannot hold 256 characters or more.
  static TExcelString Create(TStrLenLength lengthSize, const UString& text, bool forceWide);
  // The same with formatting runs already in their 4-byte BIFF8 form.
  static TExcelString Create(TStrLenLength lengthSize, const UString& text, TBytes runBytes, bool forceWide);
  // Reads a string from pos of record, running on into its CONTINUE parts;
  // record and pos end just behind it. Without readData the run and far-east
  // bytes are neither read nor skipped (pos stays behind the characters).
  // A block larger than the bytes left in the chain is refused before it is
  // allocated.
  static TExcelString Create(TStrLenLength lengthSize, TxBaseRecord*& record, int32_t& pos, bool readData);

  bool HasRichText() const { return (OptionFlags & 0x08) != 0; }
  bool HasFarInfo() const { return (OptionFlags & 0x04) != 0; }
  int32_t CharSize() const { return (OptionFlags & 0x01) ? 2 : 1; }
  int32_t RichTextFormatsLen() const {
    return RichTextFormats().empty() ? RunBytesStated() : static_cast<int32_t>(RichTextFormats().size());
  }
  int32_t FarEastDataLen() const {
    return FarEastData().empty() ? FarEastBytesStated() : static_cast<int32_t>(FarEastData().size());
  }

  int32_t TotalSize() const;
  void CopyToPtr(TBytes& bytes, int32_t pos, bool includeLength = true) const;

  bool IsNull() const { return Data.empty(); }
  bool HasValue() const { return !IsNull(); }
  friend bool operator==(const TExcelString& a, const TExcelString& b) {
    return a.OptionFlags == b.OptionFlags && a.Data == b.Data && a.RichTextFormats() == b.RichTextFormats() &&
           a.FarEastData() == b.FarEastData();
  }

 private:
  static const TBytes& EmptyBlock();
  std::unique_ptr<TExcelStringBlocks> FBlocks;
};

struct StrOps {
  // Reads a string lying wholly in data from pos. size receives the bytes
  // the whole string takes (count, option byte, run and far-east fields,
  // characters, runs and far-east bytes). Characters past the end of the
  // data are an error, never read.
  static void GetSimpleString(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                              int32_t knownLength, UString& text, int32_t& size);
  static int32_t GetStrLen(bool lengthIs16, const TBytes& data, int32_t pos, bool lengthKnown,
                           int32_t knownLength);
  // The string form of BIFF5 and earlier: a 2-byte or 1-byte count, then
  // that many bytes in the workbook's code page. Without an encoding the
  // BIFF8 form is read. Bytes past the end of the data are an error.
  static UString GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, const TEncoding* encoding);
  // The same with the count given and no count field.
  static UString GetBiff5String(bool lengthIs16, const TBytes& data, int32_t pos, int32_t count,
                                const TEncoding* encoding);
  // A string of a BIFF5 workbook whose code page is 1200: the writers of
  // such files put a text of plain ASCII characters in 8-bit bytes and any
  // other text in UTF-16LE. Bytes that are all printable ASCII (tab, CR and
  // LF included), or an odd count of them, read as 8-bit; others as UTF-16LE.
  static bool IsPlainAsciiText(std::span<const uint8_t> bytes);
  static UString GetBiff5TextOfCodePage1200(std::span<const uint8_t> bytes);
  static UString UnCompressUnicode(const TBytes& data, int32_t pos, int32_t count);
  static bool CompressUnicode(const UString& text, TBytes& data, int32_t pos);
  static bool CompressBestUnicode(const UString& text, TBytes& data, int32_t pos);
  static bool IsWide(const UString& text);

  // Appends characters to text until it holds charCount, reading from pos of
  // record and on into its CONTINUE parts, each of which opens with its own
  // option byte (bit 0: 16-bit characters in that part). resultFlags gains
  // bit 0 when any part is 16-bit.
  static void ReadStr(TxBaseRecord*& record, int32_t& pos, UString& text, uint8_t optionFlags,
                      uint8_t& resultFlags, int32_t charCount);
  // A BIFF5 record's data rebuilt in BIFF8 layout: the first prefixLen bytes,
  // then the string read at strPos written with a 2-byte count.
  static TBytes GetBiff8StringFromBiff5(bool lengthIs16, const TBytes& data, int32_t prefixLen, int32_t strPos,
                                        const TEncoding* encoding);
  static TBytes GetBiff8StringFromBiff5(bool lengthIs16, const TBytes& data, int32_t pos, const TEncoding* encoding) {
    return GetBiff8StringFromBiff5(lengthIs16, data, pos, pos, encoding);
  }
};

// Bytes from pos to the end of record and every CONTINUE part behind it:
// the most any count or size read there may claim.
int64_t BytesLeftInChain(const TxBaseRecord* record, int32_t pos);

// A loaded STRING record: the text result of the formula before it. It only
// carries that text to the formula record and never reaches a file itself.
class TStringRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0207;
  using TxBaseRecord::TxBaseRecord;
  explicit TStringRecord(const UString& text);

  UString Value() const;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return nullptr; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}
  int32_t TotalSize() const override { return 0; }
  int32_t TotalSizeNoHeaders() const override { return 0; }
};

// The STRING record a formula with a text result writes behind itself,
// prepared as whole records (header and data), CONTINUE parts included.
class TStringRecordData {
 public:
  explicit TStringRecordData(const UString& text);

  std::vector<TBytes> Values;
  int32_t Length() const;
  void SaveToStream(IDataStream& dataStream) const;
  void SaveToPxl(TPxlStream& pxlStream) const;
};

}  // namespace dedodiv
