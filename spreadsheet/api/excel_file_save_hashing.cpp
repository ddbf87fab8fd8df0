// The repeatable save: the workbook written as an xlsx package whose bytes
// depend on the workbook only. The package's entries already carry fixed
// times; the document's creation and modification dates, when it holds
// none, are written as a fixed time instead of the time of the save.

#include "spreadsheet/api/excel_file.h"

namespace dedodiv {

UString DAziZada::RepeatableSaveTime() { return u"1980-01-01T00:00:00Z"; }

void DAziZada::SaveForHashing(TStream& stream) {
  CheckConnected();
  struct TRepeatable {
    bool& Flag;
    ~TRepeatable() { Flag = false; }
  } repeatable{FRepeatableSave};
  FRepeatableSave = true;
  // A workbook with macros keeps them in what is hashed.
  const bool macros = FFileFormatWhenOpened == TFileFormats::Xlsm && !FStrictOpenXml;
  Save(stream, macros ? TFileFormats::Xlsm : TFileFormats::Xlsx);
}

}  // namespace dedodiv
