// Strings of a package read into text and font runs.

#include "spreadsheet/xlsx/xlsx_shared_string.h"

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

// The font of text in a run without properties.
TZozFont PlainRunFont(const TStyleWorkbook* workbook) {
  if (workbook) {
    try {
      return workbook->GetFont(0);
    } catch (const EDedoDivException&) {
      // a workbook without fonts yet: the default font below
    }
  }
  return TZozFont::Create();
}

// The children of a string item read into result (empty before).
void LoadStringItem(TOpenXmlReader& r, const TStyleWorkbook* workbook, TxSSTRecord& result) {
  std::vector<TRichTextRun> runs;
  bool plainFontKnown = false;
  TZozFont plainFont;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name.size() == 1 && name[0] == u'r') {
      TRichTextRun run{int32_t(result.Text.size()), TZozFont::Null()};
      TxSSTRecord::LoadRichTextRun(r, run, result);
      if (run.Font.HasValue()) {
        runs.push_back(std::move(run));
      } else if (!runs.empty()) {
        if (!plainFontKnown) {
          plainFont = PlainRunFont(workbook);
          plainFontKnown = true;
        }
        if (!(runs.back().Font == plainFont)) runs.push_back({run.FirstChar, plainFont});
      }
    } else if (name.size() == 1 && name[0] == u't') {
      result.Text += r.ReadValueText();
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
  const int32_t length = int32_t(result.Text.size());
  while (!runs.empty() && runs.back().FirstChar >= length) runs.pop_back();
  result.RTFRuns.reserve(runs.size());
  for (TRichTextRun& run : runs) result.RTFRuns.push_back(TRTFRun::Create(run.FirstChar, run.Font));
}

}  // namespace

void TxSSTRecord::LoadRichTextRun(TOpenXmlReader& r, TRichTextRun& run, TxSSTRecord& Result) {
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"t") {
      Result.Text += r.ReadValueText();
    } else if (name == u"rPr") {
      run.Font = TZozFont::Create();
      TZozApplyFont none;
      TXlsxFontReaderWriter::ReadFont(r, run.Font, none);
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
}

std::unique_ptr<TxSSTRecord> TxSSTRecord::LoadFromXml(TOpenXmlReader& r, const TStyleWorkbook* workbook) {
  auto result = std::make_unique<TxSSTRecord>();
  LoadStringItem(r, workbook, *result);
  return result;
}

TRichString TxSSTRecord::LoadRichStringFromXml(TOpenXmlReader& r, const TStyleWorkbook* FontList) {
  TxSSTRecord record;
  LoadStringItem(r, FontList, record);
  return TRichString::CreateWithoutCopy(std::move(record.Text), std::move(record.RTFRuns));
}

void TxSSTRecord::LoadInto(TOpenXmlReader& r, const TStyleWorkbook* FontList, TxSSTRecord& reused) {
  reused.Text.clear();
  reused.RTFRuns.clear();
  LoadStringItem(r, FontList, reused);
}

std::unique_ptr<TBaseRecord> TxSSTRecord::MemberwiseClone() const {
  auto copy = std::make_unique<TxSSTRecord>();
  copy->Text = Text;
  copy->RTFRuns = RTFRuns;
  return copy;
}

}  // namespace dedodiv
