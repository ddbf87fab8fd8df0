// The shared strings part. Each "si" becomes a transient record whose text
// and runs the table interns at once.

#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

// The table's stated count of strings, only a hint for the room to make: 0
// where it is absent or not a plain count.
int64_t StatedUniqueCount(TOpenXmlReader& r) {
  const UString& text = r.GetAttribute(u"uniqueCount");
  if (text.empty() || text.size() > 9) return 0;
  int64_t count = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    count = count * 10 + (c - u'0');
  }
  return count;
}

}  // namespace

void TXlsxSharedStringsReader::ReadActualSST(TOpenXmlReader& r, TSST& SST, TStyleWorkbook* xls) {
  SST.Reserve(SST.Count() + StatedUniqueCount(r));
  // Each string is read into one reused record: only the table's entry
  // keeps a copy of its text.
  TxSSTRecord item;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name.size() == 2 && name[0] == u's' && name[1] == u'i') {
      TxSSTRecord::LoadInto(r, xls, item);
      SST.LoadXml(xls, item.Text, item.RTFRuns);
    } else {
      const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
      SST.AddFutureStorage(&kept);
    }
  });
}

void TXlsxSharedStringsReader::ReadSST(TOpenXmlReader& r, TSST& SST, TStyleWorkbook* xls) {
  // A part just selected stands before its first tag.
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordLocalName() == u"sst")
      ReadActualSST(r, SST, xls);
    else  // child by child: skipping the root whole would run past the end of the part
      ReadXlsxChildren(r, [&] { r.FinishTagAndIgnoreChildren(); });
  }
}

}  // namespace dedodiv
