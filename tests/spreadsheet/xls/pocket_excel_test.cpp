// The Pocket Excel form of the workbook: the output stream's primitives,
// the windows and selections, whole workbooks written and read back by the
// record table a Pocket Excel reader goes by (a one-byte id, a fixed part
// whose length the id gives, and the texts or formula bytes behind it), and
// a workbook read from such a file brought into another.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/pxl_stream.h"
#include "spreadsheet/xls/record_writer.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::XlsErrorOf;

// --- A reader of the written records, by the format's record table ---

struct TPxlRec {
  uint8_t Id = 0;
  std::vector<uint8_t> Fixed;
  std::vector<uint8_t> Tail;  // the texts or formula bytes behind the fixed part

  int32_t Word(size_t at) const { return Fixed.at(at) | (Fixed.at(at + 1) << 8); }
  std::u16string Text() const {
    std::u16string t;
    for (size_t i = 0; i + 1 < Tail.size(); i += 2) t += char16_t(Tail[i] | (Tail[i + 1] << 8));
    return t;
  }
};

// The fixed lengths of a version 2.0 file.
const std::map<uint8_t, size_t> FixedLength = {
    {1, 5},  {3, 13}, {4, 7},  {5, 7},  {6, 16},  {7, 2},   {8, 8},  {9, 4},  {10, 0},   {24, 7},   {29, 9},
    {30, 1}, {37, 4}, {49, 15}, {61, 4}, {62, 5}, {65, 9}, {66, 2}, {85, 6}, {125, 9}, {133, 2}, {140, 4}, {224, 22}};

std::vector<TPxlRec> ReadPxl(const std::vector<uint8_t>& bytes) {
  std::vector<TPxlRec> out;
  size_t p = 0;
  while (p < bytes.size()) {
    TPxlRec r;
    r.Id = bytes[p++];
    const auto len = FixedLength.find(r.Id);
    if (len == FixedLength.end()) {
      ADD_FAILURE() << "record id " << int(r.Id) << " at " << p - 1 << " is not a Pocket Excel record";
      return out;
    }
    if (p + len->second > bytes.size()) {
      ADD_FAILURE() << "record " << int(r.Id) << " runs past the end";
      return out;
    }
    r.Fixed.assign(bytes.begin() + long(p), bytes.begin() + long(p + len->second));
    p += len->second;
    size_t tail = 0;
    switch (r.Id) {
      case 4: tail = 2 * size_t(r.Word(5)); break;                    // LABEL
      case 7: tail = 2 * size_t(r.Word(0)); break;                    // STRING
      case 30: tail = 2 * size_t(r.Fixed[0]); break;                  // FORMAT
      case 49: tail = 2 * size_t(r.Fixed[14]); break;                 // FONT
      case 133: tail = 2 * size_t(r.Fixed[1]); break;                 // BOUNDSHEET
      case 24: tail = 2 * size_t(r.Fixed[2]) + size_t(r.Word(3)); break;  // NAME
      case 6: tail = size_t(r.Word(14)); break;                      // FORMULA
      default: break;
    }
    if (p + tail > bytes.size()) {
      ADD_FAILURE() << "the text of record " << int(r.Id) << " runs past the end";
      return out;
    }
    r.Tail.assign(bytes.begin() + long(p), bytes.begin() + long(p + tail));
    p += tail;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<int> Ids(const std::vector<TPxlRec>& recs) {
  std::vector<int> ids;
  for (const TPxlRec& r : recs) ids.push_back(r.Id);
  return ids;
}

template <typename Write>
std::vector<uint8_t> Written(Write write) {
  TMemoryStream memory;
  TPxlOutputStream stream(memory);
  write(stream);
  return memory.Data();
}

// --- The output stream ---

TEST(PocketExcelStream, PrimitivesWriteLittleEndianCountedUtf16) {
  struct {
    const char* Name;
    void (*Write)(TPxlOutputStream&);
    std::vector<uint8_t> Expected;
  } cases[] = {
      {"16 bits, low byte first", [](TPxlOutputStream& s) { s.Write16(0x1234); }, {0x34, 0x12}},
      {"8-bit counted", [](TPxlOutputStream& s) { s.WriteString8(u"abc"); }, {3, 'a', 0, 'b', 0, 'c', 0}},
      {"16-bit counted", [](TPxlOutputStream& s) { s.WriteString16(u"abc"); }, {3, 0, 'a', 0, 'b', 0, 'c', 0}},
      {"empty 8-bit", [](TPxlOutputStream& s) { s.WriteString8(u""); }, {0}},
      {"empty 16-bit", [](TPxlOutputStream& s) { s.WriteString16(u""); }, {0, 0}},
      {"beyond Latin-1", [](TPxlOutputStream& s) { s.WriteString8(u"\u20AC"); }, {1, 0xAC, 0x20}},
      {"a span of bytes", [](TPxlOutputStream& s) { s.Write(TBytes{1, 2, 3, 4}, 1, 2); }, {2, 3}},
      {"no bytes from anywhere", [](TPxlOutputStream& s) { s.Write(TBytes{}, 7, 0); }, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.Write), c.Expected) << c.Name;

  EXPECT_THROW(Written([](TPxlOutputStream& s) { s.Write(TBytes{1, 2}, 1, 2); }), ERangeError);
  EXPECT_THROW(Written([](TPxlOutputStream& s) { s.Write(TBytes{1, 2}, -1, 1); }), ERangeError);
}

TEST(PocketExcelStream, ATextLongerThanItsCountHoldsIsCutWholeAndTraced) {
  std::vector<std::u16string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == TDedoDivError::PxlDataDropped) traced.push_back(e.Get_Message());
  });
  // 254 letters, then a pair that would end at 256: the pair goes whole.
  const std::u16string text = std::u16string(254, u'x') + u"\U0001F600";
  const std::vector<uint8_t> bytes = Written([&](TPxlOutputStream& s) { s.WriteString8(text); });
  ASSERT_EQ(bytes[0], 254);
  EXPECT_EQ(bytes.size(), 1u + 2 * 254);
  EXPECT_EQ(traced.size(), 1u);
  const std::vector<uint8_t> wide =
      Written([&](TPxlOutputStream& s) { s.WriteString16(std::u16string(70000, u'y')); });
  EXPECT_EQ(wide[0] | (wide[1] << 8), 65535);
  EXPECT_EQ(wide.size(), 2u + 2 * 65535);
  EXPECT_EQ(traced.size(), 2u);
  TDedoDivTrace::Set_OnError(nullptr);
}

TEST(PocketExcelStream, CellFormatsOutsideTheGlobalsAreWrittenAsTheFirst) {
  TWorkbookGlobals globals(nullptr);
  globals.EnsureRequiredRecords(true);
  const TPxlSaveData data = CreatePxlSaveData(&globals);
  const int32_t n = globals.CellXF->Count();
  ASSERT_GE(n, 1);
  EXPECT_EQ(data.CellXFCount, n);
  for (int32_t xf : {-1, n, n + 100}) EXPECT_EQ(data.GetBiff8FromCellXF(xf), 0) << xf;
  EXPECT_EQ(data.GetBiff8FromCellXF(n - 1), n - 1);
  EXPECT_EQ(CreatePxlSaveData(nullptr).GetBiff8FromCellXF(7), 7);
}

// --- Windows ---

std::vector<TPxlRec> WindowRecords(const TWindow& w) {
  TPxlSaveData data;
  return ReadPxl(Written([&](TPxlOutputStream& s) {
    w.SaveToPxl(s, data);
    w.Selection->SaveToPxl(s);
  }));
}

TEST(PocketExcelWindows, TheSelectionIsTheUpperLeftPaneAsOneRangeTheFormatHolds) {
  struct {
    const char* Name;
    std::vector<TXlsCellRange> Ranges;
    int32_t ActiveRow, ActiveCol;
    bool Written;
    std::vector<int32_t> Expected;  // first row, first col, last row, last col, active row, active col
  } cases[] = {
      {"the first range", {TXlsCellRange::Create(2, 1, 4, 3), TXlsCellRange::Create(9, 9, 9, 9)}, 3, 2, true,
       {2, 1, 4, 3, 3, 2}},
      {"a range past the rows: the active cell", {TXlsCellRange::Create(0, 0, 20000, 0)}, 5, 0, true,
       {5, 0, 5, 0, 5, 0}},
      {"whole columns: the active cell", {TXlsCellRange::Create(0, 2, 1048575, 2)}, 0, 2, true, {0, 2, 0, 2, 0, 2}},
      {"the active cell past the rows", {TXlsCellRange::Create(1, 1, 1, 1)}, 16384, 1, false, {}},
      {"the last cell the format holds", {TXlsCellRange::Create(16383, 255, 16383, 255)}, 16383, 255, true,
       {16383, 255, 16383, 255, 16383, 255}},
  };
  for (const auto& c : cases) {
    TWindow w;
    w.EnsureRequiredRecords(false);
    w.Selection->Select(int32_t(TPanePosition::UpperLeft), c.Ranges, c.ActiveRow, c.ActiveCol, 0);
    const std::vector<TPxlRec> recs = WindowRecords(w);
    ASSERT_EQ(recs.size(), c.Written ? 2u : 1u) << c.Name;
    EXPECT_EQ(recs[0].Id, 62) << c.Name;
    if (!c.Written) continue;
    const TPxlRec& sel = recs[1];
    ASSERT_EQ(sel.Id, 29);
    EXPECT_EQ((std::vector<int32_t>{sel.Word(0), sel.Fixed[2], sel.Word(3), sel.Fixed[5], sel.Word(6), sel.Fixed[8]}),
              c.Expected)
        << c.Name;
  }
}

TEST(PocketExcelWindows, FrozenPanesWriteWindowAndPaneButNoOtherPane) {
  TSheetWindows sheet;
  sheet.FixWindows(1, false);
  TWindow& w = *sheet.Window[0];
  sheet.ScrollWindow(TPanePosition::UpperLeft, 300, 4, 0);
  w.Selection->Select(int32_t(TPanePosition::UpperLeft), {TXlsCellRange::Create(7, 7, 7, 7)}, -1, -1, 0);
  sheet.FreezePanes(2, 1, 0);
  const std::vector<TPxlRec> recs = WindowRecords(w);
  // The selection went to the lower-right pane, which the format has not.
  ASSERT_EQ(Ids(recs), (std::vector<int>{62, 65}));
  const TPxlRec& w2 = recs[0];
  EXPECT_EQ(w2.Word(0), 300);
  EXPECT_EQ(w2.Fixed[2], 4);
  EXPECT_EQ(w2.Fixed[3] & 0x08, 0x08) << "frozen";
  EXPECT_EQ(w2.Fixed[4] & 0x01, 0x01) << "frozen without split";
  const TPxlRec& pane = recs[1];
  EXPECT_EQ(pane.Word(0), 1) << "column split";
  EXPECT_EQ(pane.Word(2), 2) << "row split";
  EXPECT_EQ(pane.Fixed[8], uint8_t(TPanePosition::LowerRight));

  TWindow other;
  other.MergeFromPxl(w);
  EXPECT_EQ(w.Window2, nullptr);
  EXPECT_EQ(w.Pane, nullptr);
  ASSERT_NE(other.Pane, nullptr);
  EXPECT_EQ(other.Window2->FirstRow, 300);
}

// --- Whole workbooks ---

class PocketExcelBook : public ::testing::Test {
 protected:
  TWorkbook Book{nullptr};

  void SetUp() override {
    Book.Globals().EnsureRequiredRecords(true);
    Book.Globals().InsertSheets(0, 0, u"Sheet", 2);
    for (int32_t i = 0; i < 2; ++i) {
      Book.Sheets().Add(std::make_unique<TWorkSheet>(&Book.Globals()));
      Book.Sheets().Item(i).EnsureRequiredRecords();
    }
    Book.SetActiveSheet(0, 0);
  }
  TSheet& Sheet(int32_t i) { return Book.Sheets().Item(i); }
  std::vector<TPxlRec> Save() {
    return ReadPxl(Written([&](TPxlOutputStream& s) { TXlsRecordWriter(Book).SavePxl(s); }));
  }
  // The records of section n (0: the globals), BOF to EOF.
  static std::vector<TPxlRec> Section(const std::vector<TPxlRec>& recs, int32_t n) {
    std::vector<TPxlRec> out;
    int32_t section = -1;
    for (const TPxlRec& r : recs) {
      if (r.Id == 9) ++section;
      if (section == n) out.push_back(r);
    }
    return out;
  }
};

TEST_F(PocketExcelBook, GlobalsThenEveryWorksheetInTheirRecordOrder) {
  TSheet& s = Sheet(0);
  s.Cells->SetValue(0, 0, 2.5, -1);
  s.Cells->SetValue(0, 2, UString(u"Antwort \u00FC"), -1);
  s.Cells->SetValue(40, 1, TCellValue(true), -1);
  s.Columns->SetColWidth(1, 2, 3000);
  s.SheetGlobals->DefRowHeight->Set_Height(300);
  s.Windows->Window[0]->Selection->Select(int32_t(TPanePosition::UpperLeft), {TXlsCellRange::Create(0, 2, 0, 2)},
                                          -1, -1, 0);
  const std::vector<TPxlRec> recs = Save();

  const std::vector<TPxlRec> globals = Section(recs, 0);
  std::vector<int> kinds;
  for (const TPxlRec& r : globals)
    if (kinds.empty() || kinds.back() != r.Id) kinds.push_back(r.Id);
  // (No FORMAT records: the workbook has only built-in number formats.)
  EXPECT_EQ(kinds, (std::vector<int>{9, 61, 49, 224, 133, 10}));
  EXPECT_EQ(globals[0].Word(0), 271) << "version 2.0";
  EXPECT_EQ(globals[0].Word(2), 0x0005) << "the globals";
  std::vector<std::u16string> names;
  for (const TPxlRec& r : globals)
    if (r.Id == 133) names.push_back(r.Text());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Sheet1", u"Sheet2"}));

  const std::vector<TPxlRec> sheet = Section(recs, 1);
  ASSERT_GE(sheet.size(), 2u);
  EXPECT_EQ(sheet.front().Word(2), 0x0010) << "a worksheet";
  EXPECT_EQ(sheet[1].Id, 37);
  EXPECT_EQ(sheet[1].Word(2), 300) << "default row height";
  EXPECT_EQ(sheet[2].Id, 85);
  // The columns cover 0..255 without holes.
  int32_t next = 0;
  for (const TPxlRec& r : sheet)
    if (r.Id == 125) {
      EXPECT_EQ(r.Word(0), next);
      if (r.Word(0) == 1) {
        EXPECT_EQ(r.Word(4), 3000);
      }
      next = r.Word(2) + 1;
    }
  EXPECT_EQ(next, 256);

  // Rows 0..31 are one block: its ROW records, then its cells; row 40 the next.
  std::vector<int> body;
  for (const TPxlRec& r : sheet)
    if (r.Id != 125 && r.Id != 85 && r.Id != 37) body.push_back(r.Id);
  EXPECT_EQ(body, (std::vector<int>{9, 8, 3, 4, 8, 5, 62, 29, 10}));
  for (const TPxlRec& r : sheet) {
    if (r.Id == 3) {
      double d = 0;
      std::memcpy(&d, r.Fixed.data() + 5, 8);
      EXPECT_EQ(d, 2.5);
    }
    if (r.Id == 4) {
      EXPECT_EQ(r.Fixed[2], 2) << "column";
      EXPECT_EQ(r.Text(), u"Antwort \u00FC");
    }
    if (r.Id == 5) {
      EXPECT_EQ((std::vector<int>{r.Word(0), r.Fixed[5], r.Fixed[6]}), (std::vector<int>{40, 1, 0}));
    }
    if (r.Id == 29) {
      EXPECT_EQ(r.Fixed[2], 2) << "the selection's column";
    }
  }
  // An empty worksheet: BOF, row height, column width, one run of columns,
  // WINDOW2, EOF.
  EXPECT_EQ(Ids(Section(recs, 2)), (std::vector<int>{9, 37, 85, 125, 62, 10}));
  EXPECT_EQ(Section(recs, 3).size(), 0u);
}

TEST_F(PocketExcelBook, OnlyWorksheetsAndRowsAndCellsTheFormatHoldsAreWritten) {
  Sheet(0).Cells->SetValue(16383, 255, 1.0, -1);
  Sheet(0).Cells->SetValue(16384, 0, 2.0, -1);
  Sheet(0).Cells->SetValue(0, 256, 3.0, -1);
  // A macro sheet and a chart sheet take the place of the second sheet.
  for (bool macro : {true, false}) {
    std::unique_ptr<TSheet> other;
    if (macro)
      other = std::make_unique<TMacroSheet>(&Book.Globals());
    else
      other = std::make_unique<TZozChart>(&Book.Globals(), false, nullptr);
    other->EnsureRequiredRecords();
    Book.Sheets().Delete(1);
    Book.Sheets().Insert(1, std::move(other));
    const std::vector<TPxlRec> recs = Save();
    EXPECT_EQ(Section(recs, 2).size(), 0u) << macro;
    int cells = 0;
    for (const TPxlRec& r : Section(recs, 1))
      if (r.Id == 3) {
        ++cells;
        EXPECT_EQ(r.Word(0), 16383);
        EXPECT_EQ(r.Fixed[2], 255);
      }
    EXPECT_EQ(cells, 1) << macro;
  }
}

// The file's sheet entries follow the sections it holds, not the kind an
// entry names: a worksheet whose entry calls it a chart keeps its entry (a
// section without one makes a copy the reader refuses), and a chart sheet's
// entry goes with its section.
TEST_F(PocketExcelBook, SheetEntriesFollowTheSectionsWritten) {
  auto entryNames = [](const std::vector<TPxlRec>& recs) {
    std::vector<std::u16string> names;
    for (const TPxlRec& r : Section(recs, 0))
      if (r.Id == 133) names.push_back(r.Text());
    return names;
  };
  Book.Globals().BoundSheets->BoundSheets().Item(0)->OptionFlags = 0x0200;
  std::vector<TPxlRec> recs = Save();
  EXPECT_EQ(entryNames(recs), (std::vector<std::u16string>{u"Sheet1", u"Sheet2"}));
  EXPECT_EQ(Section(recs, 2).front().Word(2), 0x0010);

  auto chart = std::make_unique<TZozChart>(&Book.Globals(), false, nullptr);
  chart->EnsureRequiredRecords();
  Book.Sheets().Delete(0);
  Book.Sheets().Insert(0, std::move(chart));
  Book.SetActiveSheet(0, 1);
  recs = Save();
  EXPECT_EQ(entryNames(recs), (std::vector<std::u16string>{u"Sheet2"}));
  EXPECT_EQ(Section(recs, 2).size(), 0u);
}

TEST_F(PocketExcelBook, SectionsWithoutBofOrEofAndHiddenSelectedSheetsAreRefused) {
  Sheet(1).sEOF.reset();
  EXPECT_EQ(XlsErrorOf([&] { Save(); }), TXlsErr::ErrSectionNotLoaded);
  Sheet(1).sEOF = std::make_unique<TEOFRecord>();
  Book.Globals().sBOF.reset();
  EXPECT_EQ(XlsErrorOf([&] { Save(); }), TXlsErr::ErrSectionNotLoaded);
  Book.Globals().EnsureRequiredRecords(true);
  Book.Globals().SetSheetVisible(0, TXlsSheetVisible::Hidden);
  EXPECT_EQ(XlsErrorOf([&] { Save(); }), TXlsErr::ErrHiddenSheetSelected);
}

TEST_F(PocketExcelBook, AWorkbookReadFromAPocketExcelFileComesOverSheetForSheet) {
  // What a Pocket Excel load leaves in its own workbook.
  TWorkbook read{nullptr};
  read.Globals().EnsureRequiredRecords(true);
  read.Globals().InsertSheets(0, 0, u"Loaded", 2);
  for (int32_t i = 0; i < 2; ++i) {
    read.Sheets().Add(std::make_unique<TWorkSheet>(&read.Globals()));
    read.Sheets().Item(i).EnsureRequiredRecords();
  }
  TSheet& src = read.Sheets().Item(1);
  src.Cells->SetValue(3, 1, 42.0, -1);
  src.Columns->SetColWidth(4, 4, 5000);
  src.SheetGlobals->DefRowHeight->Set_Height(400);
  TSheetWindows& srcWindows = *src.Windows;
  srcWindows.FreezePanes(1, 0, 0);
  srcWindows.Window[0]->Selection->Select(int32_t(TPanePosition::LowerLeft), {TXlsCellRange::Create(5, 5, 5, 5)}, -1,
                                          -1, 0);
  TDefaultRowHeightRecord* oldHeight = Sheet(1).SheetGlobals->DefRowHeight.get();
  Sheet(1).Columns->SetColWidth(0, 0, 9999);

  Book.MergeFromPxlWorkbook(read);
  EXPECT_EQ(Book.Globals().GetSheetName(1), u"Loaded2");
  TSheet& dest = Sheet(1);
  EXPECT_EQ(dest.Cells->GetValue(3, 1).AsNumber(), 42.0);
  EXPECT_EQ(src.Cells->Count(), 0);
  EXPECT_EQ(dest.Columns->ColumnAtCol(4)->FWidth, 5000);
  EXPECT_EQ(dest.Columns->ColumnAtCol(0), nullptr) << "the columns are the loaded ones alone";
  EXPECT_EQ(dest.SheetGlobals->DefRowHeight->Get_Height(), 400);
  EXPECT_EQ(src.SheetGlobals->DefRowHeight.get(), oldHeight) << "each keeps one record";
  EXPECT_TRUE(dest.Windows->Window[0]->Window2->Get_IsFrozen());
  EXPECT_NE(dest.Windows->Window[0]->Pane, nullptr);
  EXPECT_EQ(dest.Windows->Window[0]->Selection->GetSelection(int32_t(TPanePosition::LowerLeft)).size(), 1u);

  // Workbooks that do not pair up are refused before anything comes over.
  TWorkbook single{nullptr};
  single.Globals().EnsureRequiredRecords(true);
  single.Globals().InsertSheets(0, 0, u"One", 1);
  single.Sheets().Add(std::make_unique<TWorkSheet>(&single.Globals()));
  EXPECT_EQ(XlsErrorOf([&] { Book.MergeFromPxlWorkbook(single); }), TXlsErr::ErrInternal);
  EXPECT_EQ(Book.Globals().GetSheetName(0), u"Loaded1");
  EXPECT_EQ(single.Globals().GetSheetName(0), u"One1");
}


// Saved through the workbook object under a .pxl name: the file holds the
// values and the formula in their Pocket Excel form, and the object still
// works as before.
TEST(PocketExcelSave, TheWorkbookObjectWritesPocketExcelByTheExtension) {
  api_test::TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(4.0), -1);
  xls.SetCellValue(1, 2, TCellValue(UString(u"Antwort")), -1);
  xls.SetCellValue(2, 1, api_test::Formula(u"=A1*2"), -1);
  xls.Save(folder.File("book.pxl"));
  const std::vector<TPxlRec> recs = ReadPxl(api_test::ReadBytes(folder.Path / "book.pxl"));
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.front().Id, 9);
  EXPECT_EQ(recs.back().Id, 10);
  bool number = false, label = false, formula = false;
  for (const TPxlRec& r : recs) {
    if (r.Id == 3) {
      double d = 0;
      std::memcpy(&d, r.Fixed.data() + 5, 8);
      number = number || (r.Word(0) == 0 && d == 4.0);
    }
    if (r.Id == 4) label = r.Text() == u"Antwort";
    if (r.Id == 6) {
      double d = 0;
      std::memcpy(&d, r.Fixed.data() + 5, 8);
      // Row 1, column 0, the result, and A1*2 with A1 as a plain reference.
      formula = r.Word(0) == 1 && r.Fixed[2] == 0 && d == 8.0 &&
                r.Tail == std::vector<uint8_t>{0x44, 0x00, 0xC0, 0x00, 0x1E, 0x02, 0x00, 0x05};
    }
  }
  EXPECT_TRUE(number);
  EXPECT_TRUE(label);
  EXPECT_TRUE(formula);
  EXPECT_EQ(xls.GetCellValue(1, 2).AsString().Value(), u"Antwort");
}

// A cell holds at most 255 characters in the format: a longer text, or the
// text result of a formula the format cannot hold, is cut, with a trace
// entry for each.
// A workbook read from a package has no section records of its own: its
// Pocket Excel copy gets them as an .xls copy does, holds the worksheets
// around the chart sheet, and opens again.
TEST(PocketExcelSave, AWorkbookReadFromAPackageGoesOutAndComesBack) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("chartsheet_xlsxwriter.xlsx")));
  TMemoryStream out;
  xls.Save(out, TFileFormats::Pxl);
  out.SetPosition(0);
  DAziZada copy;
  copy.Open(out, TFileFormats::Pxl);
  ASSERT_EQ(copy.Get_SheetCount(), 2);
  copy.Set_ActiveSheet(1);
  EXPECT_EQ(copy.Get_SheetName(), u"Data");
  EXPECT_EQ(copy.GetCellValue(2, 2), TCellValue(4.0));
  copy.Set_ActiveSheet(2);
  EXPECT_EQ(copy.Get_SheetName(), u"Notes");
  EXPECT_EQ(copy.GetCellValue(1, 1).AsString().Value(), u"After the chart");
}

// The chart sheet has no place in the copy (the trace says so): a name of the
// sheet after it, and references to that sheet, name the sheet that follows
// the chart in the copy.
TEST(PocketExcelSave, NamesAndReferencesPastAChartSheetKeepTheirSheet) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("chartsheet_xlsxwriter.xlsx")));
  xls.SetNamedRange(TXlsNamedRange::Create(u"Note", 3, 0, u"=Notes!$A$1"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"Squares", 1, 0, u"=Data!$B$1:$B$4"));
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(6, 1, api_test::Formula(u"=LEN(Notes!A1)"), -1);
  xls.Set_ActiveSheet(3);
  xls.SetCellValue(2, 1, api_test::Formula(u"=SUM(Data!B1:B4)"), -1);
  xls.Recalc();
  std::vector<std::u16string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == TDedoDivError::PxlDataDropped) traced.push_back(e.Get_Message());
  });
  TMemoryStream out;
  xls.Save(out, TFileFormats::Pxl);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_EQ(traced, std::vector<std::u16string>{
                        u"The sheet \"Chart1\" is not a worksheet and was left out of a Pocket Excel file."});
  out.SetPosition(0);
  DAziZada copy;
  copy.Open(out, TFileFormats::Pxl);
  ASSERT_EQ(copy.Get_SheetCount(), 2);
  ASSERT_EQ(copy.NamedRangeCount(), 2);
  std::map<UString, std::pair<int32_t, UString>> names;
  for (int32_t i = 1; i <= copy.NamedRangeCount(); ++i)
    names[copy.GetNamedRange(i).Name] = {copy.GetNamedRange(i).NameSheetIndex, copy.GetNamedRange(i).RangeFormula};
  EXPECT_EQ(names[u"Note"], std::make_pair(2, UString(u"Notes!$A$1")));
  EXPECT_EQ(names[u"Squares"], std::make_pair(1, UString(u"Data!$B$1:$B$4")));
  EXPECT_EQ(api_test::FormulaText(copy, 1, 6, 1), u"=LEN(Notes!A1)");
  EXPECT_EQ(api_test::FormulaText(copy, 2, 2, 1), u"=SUM(Data!B1:B4)");
  copy.Recalc();
  EXPECT_EQ(api_test::FormulaNumber(copy, 1, 6, 1), 15.0);
  EXPECT_EQ(api_test::FormulaNumber(copy, 2, 2, 1), 30.0);
}

// The format holds a worksheet's cells, columns, rows and first window only:
// what else a sheet holds is named in one trace entry a sheet, in the copy of
// the workbook and in the copy of its .xls copy (whose notes stand in the
// drawing as objects, and are still notes, not drawing objects).
TEST(PocketExcelSave, WhatASheetHoldsBeyondItsCellsIsNamedInTheTrace) {
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, TCellValue(1.0), -1);
  xls.SetComment(1, 1, u"Check the units", u"Reviewer", nullptr);
  xls.MergeCells(3, 1, 4, 2);
  xls.AddHyperLink(TXlsCellRange::Create(UString(u"C1")),
                   THyperLink::Create(THyperLinkType::URL, u"https://example.org/", UString(), UString(), UString(),
                                      UString()));
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, TCellValue(2.0), -1);
  const auto traced = [](DAziZada& book) {
    std::vector<std::u16string> messages;
    TMemoryStream out;
    {
      const ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
        if (e.Get_Error() == TDedoDivError::PxlDataDropped) messages.push_back(e.Get_Message());
      });
      book.Save(out, TFileFormats::Pxl);
    }
    out.SetPosition(0);
    DAziZada copy;
    copy.Open(out, TFileFormats::Pxl);
    EXPECT_EQ(copy.Get_SheetCount(), 2);
    return messages;
  };
  const std::vector<std::u16string> expected{
      u"The sheet \"Sheet1\" holds notes, hyperlinks and merged cells, which a Pocket Excel file has no place for: "
      u"they were left out of it."};
  EXPECT_EQ(traced(xls), expected);
  TMemoryStream binary;
  xls.Save(binary, TFileFormats::Xls);
  binary.SetPosition(0);
  DAziZada reopened;
  reopened.Open(binary, TFileFormats::Xls);
  EXPECT_EQ(traced(reopened), expected);
}

TEST(PocketExcelSave, LongTextsAreCutWithATraceEntry) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(UString(300, u'x')), -1);
  // A reference past the format's grid: the formula goes as its value.
  xls.SetCellValue(2, 1, api_test::Formula(u"=REPT(\"y\",300)&T(A16385)"), -1);
  std::vector<std::u16string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == TDedoDivError::PxlDataDropped) traced.push_back(e.Get_Message());
  });
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Pxl);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_EQ(traced, std::vector<std::u16string>(
                        2, u"A text of 300 characters was cut to 255 characters in a Pocket Excel file."));
  std::vector<std::u16string> texts;
  for (const TPxlRec& r : ReadPxl(saved.Data()))
    if (r.Id == 4) texts.push_back(r.Text());
  EXPECT_EQ(texts, (std::vector<std::u16string>{UString(255, u'x'), UString(255, u'y')}));
}

} }  // namespace
}  // namespace dedodiv
