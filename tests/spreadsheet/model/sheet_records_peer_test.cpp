// Checks the hyperlink and page-break writers against xlrd: a workbook
// stream is assembled around one sheet holding links of every kind and a
// few manual breaks, and xlrd's view of them is compared with what was
// written. Skipped when python3 with xlrd is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/peer_script.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;

// An empty text prints as "-".
std::string Hex16(const UString& s) { return s.empty() ? "-" : ::testing_support::Utf16Hex(s); }

TEST(SheetRecordsPeer, XlrdReadsHyperlinksAndPageBreaks) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd"))
    GTEST_SKIP() << "python3 with xlrd not available";

  THLinkList links;
  struct Want {
    TXlsCellRange range;
    THyperLink link;
    std::string kind;
  };
  const std::vector<Want> wants = {
      {TXlsCellRange::Create(0, 0, 0, 0),
       THyperLink::Create(THyperLinkType::URL, u"https://example.com/a?b=1", u"Example", u"_blank", u"top",
                          u"A tip \u00E9"),
       "url"},
      {TXlsCellRange::Create(2, 1, 3, 2), THyperLink::Create(THyperLinkType::LocalFile, u"..\\dir\\Book.xls", u"", u"", u""),
       "local_file"},
      {TXlsCellRange::Create(4, 0, 4, 0), THyperLink::Create(THyperLinkType::UNC, u"\\\\server\\share\\f.xls", u"Share", u"", u""),
       "unc"},
      {TXlsCellRange::Create(5, 3, 5, 3),
       THyperLink::Create(THyperLinkType::CurrentWorkbook, u"", u"Jump", u"", u"Sheet1!B2"), "workbook"},
  };
  for (const Want& w : wants) links.Add(THLinkRecord::CreateNew(w.range, w.link));
  THPageBreakList hBreaks;
  hBreaks.AddBreak(10, false);
  hBreaks.AddBreak(3, 0, 5, false);
  TVPageBreakList vBreaks;
  vBreaks.AddBreak(4, false);

  TSaveData save;
  auto bof = TBOFRecord::CreateEmptyWorkbook(4, -1);
  std::vector<std::unique_ptr<TxBaseRecord>> xfs;
  for (int i = 0; i < 16; ++i) {
    TBytes xf(20, 0);
    byte_fields::SetWord(xf, 4, i < 15 ? 0xFFF5 : 0x0001);
    xfs.push_back(std::make_unique<TxBaseRecord>(0x00E0, xf));
  }
  TBoundSheetRecord sheetEntry(0, 0, u"Sheet1");
  TEOFRecord eof;
  int64_t globalsSize = bof->TotalSize() + sheetEntry.TotalSize() + eof.TotalSize();
  for (auto& xf : xfs) globalsSize += xf->TotalSize();
  sheetEntry.SetOffset(globalsSize);

  TPositionStream out;
  bof->SaveToStream(out, save, 0);
  for (auto& xf : xfs) xf->SaveToStream(out, save, 0);
  sheetEntry.SaveToStream(out, save, 0);
  eof.SaveToStream(out, save, 0);
  TBOFRecord::CreateEmptyWorksheet(TSheetType::Worksheet)->SaveToStream(out, save, 0);
  hBreaks.SaveToStream(out, save, TXlsCellRange::Null());
  vBreaks.SaveToStream(out, save, TXlsCellRange::Null());
  TWindow2Record(false).SaveToStream(out, save, 0);
  const size_t linksStart = out.Bytes.size();
  links.SaveToStream(out, save, TXlsCellRange::Null());
  EXPECT_EQ(int32_t(out.Bytes.size() - linksStart), links.TotalSize(TXlsCellRange::Null()));
  eof.SaveToStream(out, save, 0);

  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_sheet_links", out.Bytes, text));

  std::set<std::string> expected;
  for (const Want& w : wants) {
    std::ostringstream line;
    line << "link " << w.range.Top << " " << w.range.Bottom << " " << w.range.Left << " " << w.range.Right << " "
         << w.kind << " " << Hex16(w.link.FText) << " " << Hex16(w.link.FDescription) << " "
         << Hex16(w.link.FTargetFrame) << " " << Hex16(w.link.FTextMark) << " " << Hex16(w.link.FHint);
    expected.insert(line.str());
  }
  expected.insert("hbreak 3 0 5");
  expected.insert("hbreak 10 0 255");
  expected.insert("vbreak 4 0 65535");
  std::set<std::string> got;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) got.insert(line);
  EXPECT_EQ(got, expected) << text;
}

} }  // namespace
}  // namespace dedodiv
