#pragma once
// The loader of Pocket Excel files (versions 1.0 and 2.0): a plain stream
// of compact records, each a one-byte id and a fixed part whose length the
// id and the file version give, followed for some records by texts or
// formula bytes. Every record is rewritten in its BIFF8 layout and placed
// by the record dispatcher, so the file reads as a small BIFF8 workbook.
//
// The file is read into a workbook of its own, which the workbook object
// then merges into the one it holds: cell XF indexes are written already
// shifted by the number of cell formats that workbook holds (mainXFCount),
// since the file's formats are appended after them. Formulas come in the
// Excel 5.0 token layout and are converted to BIFF8 bytes; their 3-D
// references collect in the caller's extern-sheet list.
//
// Texts have no code page: 8-bit characters in version 1.0, UTF-16LE in
// version 2.0. Encrypted files (FILEPASS) are refused; so is any record id
// outside the format's table.

#include <cstdint>
#include <span>

#include "spreadsheet/xls/record_loader.h"
#include "spreadsheet/xls/biff5_formula_converter.h"

namespace dedodiv {

class TPxlRecordLoader : public TBinRecordLoader {
 public:
  // True when the bytes start with the BOF of a Pocket Excel workbook:
  // record id 9, version 9, 270 or 271, type 5.
  static bool CheckHeader(std::span<const uint8_t> bytes);

  // The record id of the file as the BIFF8 record it is read as, and the
  // length of its fixed part in the version; an id outside the table is
  // refused with ErrPxlIsInvalidToken.
  static uint16_t Biff8Id(uint8_t pxlId);
  static int32_t FixedLength(uint8_t pxlId, TPxlVersion version);
  // A colour of the file as a BIFF8 palette index (64 for automatic).
  static int32_t GetColor(uint8_t color) { return (color & 0x80) ? 64 : (color + 8) % 128; }

  // What the reader needs of the one-sheet workbook a file is read into
  // (the workbook object's NewFile(1)), known before that workbook is
  // built: its number of cell formats, after which the file's own come,
  // and the colMult of its default font, Arial 10.
  static constexpr int32_t NewWorkbookXFCount = 1;
  static double NewWorkbookColMult();

  // bytes must outlive the loader. colMult turns the pixel widths of
  // version 1.0 columns into widths in 1/256 of a character; fileName fills
  // the message that refuses an encrypted file.
  TPxlRecordLoader(std::span<const uint8_t> bytes, TWorkbookGlobals& globals, TExternSheetList& externSheets,
                   int32_t mainXFCount, double colMult, const UString& fileName = UString());
  ~TPxlRecordLoader() override;

  void ReadHeader() override;
  bool Eof() const override { return FEof; }
  const TRecordHeader& RecordHeader() const override { return FHeader; }
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX& rcx) override;
  // A Pocket Excel file holds worksheets only and passes over nothing.
  void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) override;
  void SkipRecord() override;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  int32_t XFCount() const override { return FXFCount; }
  uint32_t XFCRC() const override { return 0; }

  TPxlVersion Version() const { return FVersion; }

  // Fixed parts rewritten in their BIFF8 layout (public for the tests).
  static TBytes XFToBiff8(const TBytes& data, TPxlVersion version);
  static TBytes RowToBiff8(const TBytes& data, TPxlVersion version, int32_t mainXFCount);
  static TBytes ColInfoToBiff8(const TBytes& data, TPxlVersion version, int32_t mainXFCount, double colMult);
  static TBytes Window1ToBiff8(const TBytes& data);
  static TBytes Window2ToBiff8(const TBytes& data);
  static TBytes SelectionToBiff8(const TBytes& data);

 private:
  // Exactly count bytes from the stream; past its end ErrEofReached.
  TBytes Read(int32_t count);
  // A text of length characters in the version's form.
  UString ReadString(int32_t length);
  // The fixed part of the record the loader stands on.
  TBytes ReadFixed();
  // Formula tokens of cce bytes from the stream appended to prefix as
  // BIFF8 bytes; their length (without extra data) goes at lenPos.
  TBytes ReadFormula(TBytes prefix, int32_t cce, int32_t lenPos);
  void NextHeader();
  int32_t CellXF(const TBytes& data, int32_t pos) const;
  void LoadCell(TRCX& rcx, uint16_t id, const TBytes& data);
  void LoadFormula(TRCX& rcx, const TBytes& data);
  void LoadName(const TBytes& data);
  void LoadFont(const TBytes& data);
  void Dispatch(TRCX& rcx, uint16_t id, TBytes data);

  std::span<const uint8_t> FBytes;
  int64_t FPos = 0;
  TRecordHeader FHeader;
  uint8_t FPxlId = 0;
  bool FEof = false;
  bool FSyntheticEof = false;
  TPxlVersion FVersion = TPxlVersion::Undefined;
  TExternSheetList& FExternSheets;
  int32_t FMainXFCount;
  double FColMult;
  UString FFileName;
  int32_t FFormatId = 233;
  int32_t FXFCount = 0;
};

}  // namespace dedodiv
