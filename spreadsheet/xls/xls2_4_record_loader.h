#pragma once
// The loader of Excel 2.x, 3.0 and 4.0 worksheet files (BIFF2, BIFF3 and
// BIFF4): a plain record stream, no compound file, that holds one
// worksheet and keeps the workbook's records (fonts, formats, XFs, names)
// in the sheet's own section. Every record kept is rewritten in its BIFF8
// layout: fonts and XFs in the Excel 5.0 layouts the format records read,
// cells of BIFF2 with their XF index taken from the attribute bytes, and
// formulas as BIFF8 formula bytes. Column defaults of BIFF2 become the
// columns' formats. Pictures (an OBJ record and its IMDATA record) join
// the sheet's drawing, a BIFF3/4 picture formula through the defined name
// the object names; other objects are reported to the trace. What has no
// BIFF8 form here is read and dropped. Workbook
// files of BIFF4, chart and macro files are not read: CheckHeader tells.
//
// The XF list of a BIFF2 file starts with a style XF and a plain cell XF
// made from its first XF record, so the file's XF index i is position
// i + 2.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/xls/xls95_record_loader.h"

namespace dedodiv {

class TFontRecord;

class TXls2_4RecordLoader : public TXls95RecordLoader {
 public:
  // The BIFF version (2, 3 or 4) of a stream that starts with the BOF of a
  // worksheet of these versions; 0 for any other stream.
  static int32_t CheckHeader(std::span<const uint8_t> bytes);

  TXls2_4RecordLoader(TRecordInput& input, TWorkbookGlobals& globals, int32_t biffVersion,
                      TEncodingPtr forcedEncoding = nullptr);

  void ReadHeader() override;
  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX& rcx) override;
  // The file holds no section of another kind.
  void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) override;
  bool HasMultipleSheets() const override { return false; }

  // Loads the whole file into the workbook: one worksheet of that name.
  void LoadWorkbook(TWorkbook& workbook, const UString& sheetName);

  // XF layouts of BIFF2, 3 and 4 rewritten in the 16-byte Excel 5.0 layout
  // (public for the tests).
  static TBytes XF2ToBiff5(const TBytes& data, bool isStyle, bool isNormal);
  static TBytes XF3ToBiff5(const TBytes& data);
  static TBytes XF4ToBiff5(const TBytes& data);
  // A FONT of BIFF2 (no colour) or BIFF3/4 in the Excel 5.0 layout.
  static TBytes FontToBiff5(const TBytes& data, bool biff2);
  // The colour indexes 24 and 25 of BIFF3/4 are the window colours.
  static int32_t ConvertColor(int32_t color) { return color == 24 ? 64 : color == 25 ? 65 : color; }

 private:
  // The BIFF8 XF index of a BIFF2 cell's attribute byte.
  int32_t CellXF2(const TBytes& data) const;
  // A BIFF2 cell record's row, column and XF as BIFF8's 6 bytes, then
  // the data from `from` on.
  TBytes Cell2(const TBytes& data, int32_t from) const;
  void AddXF(const TBytes& biff5, bool isStyle);
  void LoadName(const TBytes& data, bool biff2);
  // Formula tokens at tokensAt of length cce as BIFF8 bytes: the fixed
  // prefix, the 16-bit length at lengthAt, the tokens and their extra data.
  TBytes ConvertFormula(const TBytes& data, int32_t tokensAt, int32_t cce, const TBytes& prefix, bool force3D);
  void ToWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);

  int32_t FBiffVersion;
  int32_t FNextXF = 0;
  int32_t FFormatPos = 0;
  TFontRecord* FLastFont = nullptr;
  TExternSheetInFileList FExternSheetsInFile;
};

}  // namespace dedodiv
