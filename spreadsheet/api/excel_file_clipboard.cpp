// The data a clipboard carries for a range of cells, made and taken by the
// workbook object without touching any clipboard: tab-separated UTF-16
// text, or a small binary workbook holding the range of the active sheet.
//
// A paste reads the data into a temporary workbook and copies its used
// range in with the range insertion, so pasted cells shift the others as
// the insert mode says and bring their formats and formulas along.

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/text_delim.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/render_factory.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {

namespace {

void CheckPasteCell(int32_t row, int32_t col) {
  DAziZada::CheckRow(row);
  DAziZada::CheckCol(col);
}

// The temporary workbook's autofilter kept only where it meets the pasted
// range: dropped when its header row lies above the range, else narrowed to
// the range's columns.
void CheckAutofilters(DAziZada& source, const TXlsCellRange& range) {
  const TXlsCellRange filter = source.GetAutoFilterRange();
  if (!filter.HasValue) return;
  if (filter.Top < range.Top) {
    source.RemoveAutoFilter();
    return;
  }
  const int32_t left = std::max(filter.Left, range.Left), right = std::min(filter.Right, range.Right);
  if (left != filter.Left || right != filter.Right) {
    if (left > right) source.RemoveAutoFilter();
    else source.SetAutoFilter(filter.Top, left, right);
  }
}

}  // namespace

void DAziZada::CopyToClipboardFormat(TDedoDivClipboardFormat clipboardFormat, const TXlsCellRange& range,
                                     TStream* outStream) {
  if (outStream == nullptr) return;
  CheckConnected();
  CheckRow(range.Top);
  CheckCol(range.Left);
  CheckRow(range.Bottom);
  CheckCol(range.Right);
  Recalc(false);
  switch (clipboardFormat) {
    case TDedoDivClipboardFormat::Text: {
      TUnicodeEncodingNoBom utf16;
      TXmlStreamWriter writer(*outStream, TEncoding::Shared(utf16), 8192, false);
      TextDelim::Write(writer, *this, u'\t', range, true, u"\r\n");
      writer.Close();
      break;
    }
    case TDedoDivClipboardFormat::Xls: {
      TMemoryStream source;
      UString workbookName = u"Workbook";
      if (FOtherStreams && !FOtherStreams->empty()) {
        source.WriteAll(FOtherStreams->data(), int64_t(FOtherStreams->size()));
        workbookName = FOtherStreamsWorkbookName;
      } else {
        const std::vector<uint8_t> empty = TOle2File::EmptyCompoundFile(workbookName);
        source.WriteAll(empty.data(), int64_t(empty.size()));
      }
      source.SetPosition(0);
      EnsureBiffSections();
      TOle2File file(source);
      file.PrepareForWrite(*outStream, workbookName, {});
      TSaveData saveData;
      saveData.Globals = &FWorkbook->Globals();
      saveData.Palette = this;
      TXlsRecordWriter(*FWorkbook).SaveRange(
          file, saveData, FActiveSheet - 1,
          TXlsCellRange::Create(range.Top - 1, range.Left - 1, range.Bottom - 1, range.Right - 1));
      file.FinishStream();
      break;
    }
    case TDedoDivClipboardFormat::Html:
      // The HTML form is the render engine's: without one installed this
      // raises the engine's own error, and no engine here writes HTML.
      RenderFactory();
      throw Exception(u"The installed render engine does not write cells as HTML.");
    default: XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
}

void DAziZada::PasteFromXlsClipboardFormat(int32_t row, int32_t col, TZozInsertMode insertMode, TStream& data,
                                           bool convertFormulasToValues) {
  CheckConnected();
  CheckPasteCell(row, col);
  auto source = std::make_unique<DAziZada>();
  source->Open(data, TFileFormats::Automatic);
  Set_NeedsRecalc(true);
  if (source->Get_SheetCount() < 1) return;
  const TSheet& first = source->Workbook().Sheets().Item(0);
  if (first.SheetType() != TSheetType::Worksheet) return;
  source->Set_ActiveSheet(1);
  const int32_t lastRow = source->Get_RowCount(), lastCol = source->Get_ColCount();
  if (lastRow < 1 || lastCol < 1) return;
  const TXlsCellRange used = TXlsCellRange::Create(1, 1, lastRow, lastCol);
  CheckAutofilters(*source, used);
  if (convertFormulasToValues) source->ConvertFormulasToValues(false, false);
  InsertAndCopyRange(used, row, col, 1, insertMode, TRangeCopyMode::All, source.get(), 1);
}

void DAziZada::PasteFromTextClipboardFormat(int32_t row, int32_t col, TZozInsertMode insertMode,
                                            const UString& data) {
  CheckConnected();
  CheckPasteCell(row, col);
  if (data.empty()) return;
  Set_NeedsRecalc(true);
  const int32_t active = FActiveSheet;
  auto source = std::make_unique<DAziZada>();
  source->NewFile(1);
  {
    TUnicodeEncodingNoBom utf16;
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(data.data()),
                                                            reinterpret_cast<const uint8_t*>(data.data()) +
                                                                data.size() * sizeof(char16_t)));
    TDedoDivStreamReader reader(*stream, TEncoding::Shared(utf16), false);
    TextDelim::Read(reader, *source, u'\t', u'"', 1, 1, {}, {});
  }
  const int32_t rows = source->Get_RowCount(), cols = source->Get_ColCountOnlyData();
  if (rows == 0 || cols == 0) return;
  InsertAndCopyRange(TXlsCellRange::Create(1, 1, rows, cols), row, col, 1, insertMode, TRangeCopyMode::All,
                     source.get(), 1);
  Set_ActiveSheet(active);
}

}  // namespace dedodiv
