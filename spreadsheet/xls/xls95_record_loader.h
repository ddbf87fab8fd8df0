#pragma once
// The loader of Excel 5.0/95 workbooks (BIFF5 and BIFF7 share one record
// format): the "Book" stream of a compound file. Every record kept is
// rewritten in its BIFF8 layout before the record dispatcher sees it:
// 8-bit strings become BIFF8 strings (decoded in the workbook's code page,
// or in the code page of the cell font's character set for cell texts),
// formulas become BIFF8 formula bytes, and page breaks, rich strings,
// windows and names take their BIFF8 form. A chart sheet becomes a chart
// sheet: its records take their BIFF8 layout (formulas, texts, and the
// fields BIFF8 added behind the older ones) and the series values it kept
// are read again from the cells. What has no BIFF8 form here is read and
// dropped: DIMENSIONS, INDEX, the external-name, filter, sort, scenario and
// pivot records among them. A module sheet is read as an empty worksheet
// of its name, so that the sheets keep their places. Of the drawing objects
// only pictures are taken (an OBJ record followed by its IMDATA record);
// every other object, and the embedded charts, are reported to the trace.
//
// The 3-D references of formulas are collected in an extern-sheet list;
// FinishLoading hands its entries to the workbook's reference table in
// order, so that the indexes the formulas hold point at them. NOTE records
// are collected per sheet; the workbook object turns them into comments
// once the workbook is loaded (TakeNotes).
//
// Encrypted files (FILEPASS) are refused.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/xls/record_loader.h"
#include "spreadsheet/xls/biff5_formula_converter.h"

namespace dedodiv {

class TWorkbook;

class ZUzObj95;
class TImDataRecord;

class TXls95RecordLoader : public TXlsRecordLoader {
 public:
  // forcedEncoding, when given, decodes every 8-bit string; CODEPAGE
  // records are then ignored. Without it the workbook starts in code page
  // 1252 until its CODEPAGE record says otherwise.
  TXls95RecordLoader(TRecordInput& input, TWorkbookGlobals& globals, TEncodingPtr forcedEncoding = nullptr);
  ~TXls95RecordLoader() override;

  std::unique_ptr<TBOFRecord> LoadBOFRecord() override;
  void LoadRecord(TRCX& rcx) override;
  void LoadUnsupportedRecord(TMiscRecordList& list, int32_t& level) override;
  // The records of this format are never read raw by the model.
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override;
  int32_t PeekRecordId() const override { return -1; }

  // Adds the extern-sheet entries the formulas point at to the workbook's
  // references, entry i at index i.
  void FinishLoading(TWorkbook& workbook);
  // The same for any list the formulas of a file collected; the entries
  // must be the first the references receive.
  static void AddToReferences(TWorkbookGlobals& globals, const TExternSheetList& externSheets);

  // The notes read, by 0-based sheet index, in file order; the loader
  // keeps none afterwards.
  std::map<int32_t, std::vector<std::unique_ptr<TBiff5NoteRecord>>> TakeNotes() { return std::move(FNotes); }

  // The encoding of a CODEPAGE value: 367 ASCII, 1200 UTF-16LE, 0x8000 Mac
  // Roman (10000), 0x8001 1252, any other the code page of that number. A
  // code page this platform cannot decode is refused with ErrExcelInvalid.
  static TEncodingPtr EncodingOfCodePage(int32_t value);
  // The code page of a font character set; 0 for a set that has none of
  // its own (the workbook's code page applies).
  static int32_t CodePageOfCharSet(int32_t charSet);

  // BIFF5 layouts rewritten as BIFF8 ones (public for the tests).
  // A BIFF5 page-break list (count, then one word per break): entries of
  // (row or column, 0, end). The count comes from the record length.
  static TBytes PageBreaksToBiff8(const TBytes& data, bool vertical);
  // The first 6 bytes, the text as a BIFF8 string, then the runs with
  // 16-bit character and font indexes.
  static TBytes RStringToBiff8(const TBytes& data, const TEncoding* encoding);
  // Options, first row and first column kept; the rest of the BIFF8
  // record is filled as a new window's.
  static TBytes Window2ToBiff8(const TBytes& data);
  // A record of a chart's tree: the formula of a link and the text of a
  // series or title in BIFF8 form; the fields BIFF8 added behind the older
  // ones (colour indexes, rotations, marker size, bubble fields) filled from
  // what the older record says. A record shorter than its older layout is
  // left as it is, for its class to refuse.
  TBytes ChartRecordToBiff8(uint16_t id, TBytes data);

 protected:
  // The encoding of the text of a cell with the file XF index at pos.
  const TEncoding* CellEncoding(const TBytes& data, int32_t pos);
  const TEncoding* WorkbookEncoding() const { return FCodePage.get(); }
  int32_t WorkbookCodePage() const { return FCodePage ? FCodePage->CodePage() : 1252; }
  // Formula bytes: the BIFF5 tokens with their length at p rewritten in
  // BIFF8 form, the bytes before p kept.
  TBytes ConvertTokens(const TBytes& data, int32_t p, int32_t codePage);
  TBytes ConvertTokens(const TBytes& data, int32_t p, int32_t length, int32_t& newLength, int32_t codePage);
  void LoadName(TBytes& data);
  void LoadNote(const TBytes& data);
  // CODEPAGE: the encoding of the 8-bit texts that follow, unless one was
  // forced.
  void LoadCodePage(const TBytes& data);
  // STYLE in its Excel 5.0 layout (texts in the workbook's code page).
  void LoadStyle(uint16_t id, const TBytes& data);
  // The index of the workbook palette's colour nearest to a chart record's
  // colour (red in the low byte).
  uint16_t PaletteIndexOf(uint32_t rgb) const;
  // Reads and drops a substream up to its EOF (the current record is its
  // BOF).
  void SkipSubstream();
  // OBJ: a picture object is kept for the IMDATA record that must follow
  // it; a chart object must be followed by its chart's BOF (else
  // ErrExcelInvalid); every object not taken is reported to the trace.
  void LoadObject(TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // IMDATA: the picture of the object just before it; data after no
  // picture object is reported to the trace.
  void LoadImData(TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // Any record but IMDATA: a picture object still waiting for its data is
  // dropped and reported.
  void ForgetPictureObject();
  // A picture object's IMDATA record: the picture joins the sheet's drawing.
  void LoadPicture(TImDataRecord& imData);
  // Reports what the workbook does not take of the file's drawing objects,
  // naming the sheet.
  void TracePictureLeftOut(const UString& what);
  void Dispatch(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);

  TEncodingPtr FCodePage;
  bool FForcedEncoding = false;
  // The section being read is a chart's or a module's, read as an empty
  // worksheet.
  bool FSkippingSection = false;
  // The section being read is a chart sheet's.
  bool FChartSection = false;
  // The record read last was a sheet's BOF: a BOF right after it repeats it
  // (gnumeric opens its chart sheets with two) and opens no substream.
  bool FAfterBof = false;
  // Encodings made for font character sets, by code page.
  std::map<int32_t, TEncodingPtr> FCharSetEncodings;
  // Per FONT record read, its character set; per XF record, its font index.
  std::vector<uint8_t> FFontCharSets;
  std::vector<uint16_t> FXFFonts;
  TExternSheetList FExternSheets;
  std::map<int32_t, std::vector<std::unique_ptr<TBiff5NoteRecord>>> FNotes;
  // The last picture object of the sheet, waiting for its IMDATA record.
  std::unique_ptr<ZUzObj95> FLastObj;
  // The file version the object records are read for (5, or 2 to 4).
  int32_t FObjectVersion = 5;
};

}  // namespace dedodiv
