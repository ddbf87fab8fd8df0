// The repeatable save: the workbook written in a form whose bytes depend on
// its content only, to be hashed when workbooks are compared. It is not a
// file any program opens: a fixed header, the streams of the compound file
// an .xls was read from (but the workbook stream, the two property sets
// whose times change on every save, and the macro project's text), the
// package parts a package carries unread, and then the workbook's BIFF8
// records, written with fixed times and without the records that change on
// every save when asked.

#include <algorithm>
#include <string_view>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"

namespace dedodiv {

namespace {

void WriteAscii(TStream& stream, std::u16string_view text) {
  std::string bytes(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] < 0x80) bytes[i] = char(text[i]);
  if (!bytes.empty()) stream.WriteAll(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
}

void WriteBytes(TStream& stream, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) stream.WriteAll(bytes.data(), int64_t(bytes.size()));
}

}  // namespace

UString DAziZada::RepeatableSaveTime() { return u"1980-01-01T00:00:00Z"; }

std::vector<uint8_t> DAziZada::RepeatableOtherStreams() const {
  TMemoryStream out;
  if (!FOtherStreams) return {};
  auto in = TMemoryStream_Create(*FOtherStreams);
  TOle2File file(*in);
  std::vector<UString> paths = file.ListStreams();
  std::sort(paths.begin(), paths.end());
  for (const UString& path : paths) {
    const UString last = path.substr(path.rfind(u'\0') + 1);
    if (last == u"Workbook" || last == FOtherStreamsWorkbookName || last == u"\x05SummaryInformation" ||
        last == u"\x05" u"DocumentSummaryInformation" || last == u"PROJECT")
      continue;
    WriteAscii(out, u"*ZOZ");
    WriteAscii(out, path);
    WriteAscii(out, u"*");
    file.SelectStream(path);
    std::vector<uint8_t> data(size_t(file.Length()));
    file.Read(data.data(), int64_t(data.size()));
    WriteBytes(out, data);
  }
  return out.Data();
}

void DAziZada::SaveForHashing(TStream& stream, TExcludedRecordsSet excludedRecords) {
  CheckConnected();
  struct TRepeatable {
    bool& Flag;
    ~TRepeatable() { Flag = false; }
  } repeatable{FRepeatableSave};
  FRepeatableSave = true;
  Recalc(false);

  WriteAscii(stream, u"DedoDiv Repeatable File Format 1.0");
  WriteBytes(stream, RepeatableOtherStreams());
  // What a package carries unread: the macro project first.
  for (const auto& part : FKeptParts->MacroData) WriteBytes(stream, part->Data);
  WriteBytes(stream, FKeptParts->UserCustomization);
  for (const TPartsAndRelationshipsList* list :
       {&FKeptParts->WebAddinTaskPanes, &FKeptParts->DataModels, &FKeptParts->WorkbookParts, &FKeptParts->UnknownParts})
    for (const auto& part : *list) WriteBytes(stream, part->Data);
  WriteAscii(stream, u"*ZOZWORKBOOK*");

  EnsureBiffSections();
  MemOle2 records(stream);
  FWorkbook->Globals().RecalcVersion = FNeedsRecalc ? TRecalcVersion::AlwaysRecalc : FRecalcVersion;
  TSaveData saveData;
  saveData.Globals = &FWorkbook->Globals();
  saveData.Palette = this;
  saveData.Repeatable = true;
  saveData.ExcludedRecords = excludedRecords;
  TXlsRecordWriter(*FWorkbook).Save(records, saveData);
}

}  // namespace dedodiv
