// Values real .xls files hold beyond what the format's own writer would put
// there: a merged range reaching column 0xFFFF, a text longer than a cell
// holds. The file opens, and what was read saves as .xls again (other
// readers take the copy).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"
#include "spreadsheet/xls/cfb_builder.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using Bytes = std::vector<uint8_t>;

const std::u16string kWorkbook = std::u16string(u"\0Root Entry\0Workbook", 20);

Bytes WorkbookStream(const Bytes& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(kWorkbook));
  Bytes stream(size_t(ole.Length()));
  if (!stream.empty()) ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

// A compound file with the Workbook stream of a corpus file, every record
// body handed to `patch` first (which keeps its size: the sheets' offsets
// stay right).
Bytes Patched(const std::string& name, const std::function<void(uint16_t id, uint8_t* body, size_t size)>& patch) {
  Bytes stream = WorkbookStream(ReadBytes(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name));
  for (size_t p = 0; p + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[p] | stream[p + 1] << 8);
    const size_t size = size_t(stream[p + 2] | stream[p + 3] << 8);
    if (p + 4 + size > stream.size()) break;
    patch(id, stream.data() + p + 4, size);
    p += 4 + size;
  }
  return cfb_test::Build({{u"Workbook", 2, 0, stream}}).Write();
}

// The Workbook stream of a corpus file with its shared strings replaced by
// `strings` (8-bit characters; one string may run over several CONTINUE
// records), the sheets' offsets moved to match.
Bytes WithSharedStrings(const std::string& name, const std::vector<std::string>& strings) {
  const Bytes stream = WorkbookStream(ReadBytes(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name));
  struct TRec {
    uint16_t Id;
    Bytes Body;
  };
  std::vector<TRec> records;
  for (size_t p = 0; p + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[p] | stream[p + 1] << 8);
    const size_t size = size_t(stream[p + 2] | stream[p + 3] << 8);
    records.push_back({id, Bytes(stream.begin() + std::ptrdiff_t(p + 4), stream.begin() + std::ptrdiff_t(p + 4 + size))});
    p += 4 + size;
  }
  // The new SST and its CONTINUE records.
  std::vector<Bytes> sst(1);
  auto put = [&](uint8_t b) {
    if (sst.back().size() == 8224) sst.emplace_back();
    sst.back().push_back(b);
  };
  for (uint32_t v : {uint32_t(strings.size()), uint32_t(strings.size())})
    for (int i = 0; i < 4; ++i) put(uint8_t(v >> (8 * i)));
  for (const std::string& text : strings) {
    if (sst.back().size() + 4 > 8224) sst.emplace_back();
    put(uint8_t(text.size()));
    put(uint8_t(text.size() >> 8));
    put(0);
    for (char ch : text) {
      if (sst.back().size() == 8224) {
        sst.emplace_back();
        sst.back().push_back(0);  // the characters go on 8-bit
      }
      sst.back().push_back(uint8_t(ch));
    }
  }
  std::vector<TRec> out;
  bool inSst = false;
  for (TRec& r : records) {
    if (r.Id == 0x00FC) {
      inSst = true;
      for (size_t i = 0; i < sst.size(); ++i) out.push_back({uint16_t(i == 0 ? 0x00FC : 0x003C), sst[i]});
      continue;
    }
    if (inSst && r.Id == 0x003C) continue;
    inSst = false;
    if (r.Id == 0x00FF) continue;  // EXTSST would point into the old table
    out.push_back(std::move(r));
  }
  const auto size = [](const std::vector<TRec>& list, uint16_t until) {
    size_t n = 0;
    for (const TRec& r : list) {
      if (r.Id == until) return n;
      n += 4 + r.Body.size();
    }
    return n;
  };
  // Every BOUNDSHEET's offset moves by what the globals grew.
  const int64_t delta = int64_t(size(out, 0x000A)) - int64_t(size(records, 0x000A));
  Bytes result;
  for (TRec& r : out) {
    if (r.Id == 0x0085 && r.Body.size() >= 4) {
      uint32_t at = uint32_t(r.Body[0] | r.Body[1] << 8 | r.Body[2] << 16 | uint32_t(r.Body[3]) << 24);
      at = uint32_t(int64_t(at) + delta);
      for (int i = 0; i < 4; ++i) r.Body[size_t(i)] = uint8_t(at >> (8 * i));
    }
    result.push_back(uint8_t(r.Id));
    result.push_back(uint8_t(r.Id >> 8));
    result.push_back(uint8_t(r.Body.size()));
    result.push_back(uint8_t(r.Body.size() >> 8));
    result.insert(result.end(), r.Body.begin(), r.Body.end());
  }
  return cfb_test::Build({{u"Workbook", 2, 0, result}}).Write();
}

void Put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

std::vector<TXlsCellRange> Merged(DAziZada& xls) {
  std::vector<TXlsCellRange> out;
  TMergedCellList& list = *xls.Workbook().Sheets().Item(0).MergedCells;
  for (int32_t i = 0; i < list.CellMergedListCount(); ++i) out.push_back(list.CellMergedList(i));
  return out;
}

// 12843-1.xls merges cells of its first sheet; here its first range reaches
// column 0xFFFF, as some writers store "to the end of the row".
TEST(XlsReadLimits, AMergedRangeToColumn65535EndsAtTheLastColumn) {
  bool patched = false;
  const Bytes file = Patched("12843-1.xls", [&](uint16_t id, uint8_t* body, size_t size) {
    if (id != 0x00E5 || patched || size < 10) return;
    Put16(body + 2 + 6, 0xFFFF);
    patched = true;
  });
  ASSERT_TRUE(patched);
  DAziZada xls;
  auto in = TMemoryStream_Create(file);
  xls.Open(*in, TFileFormats::Xls);
  const std::vector<TXlsCellRange> merged = Merged(xls);
  ASSERT_FALSE(merged.empty());
  EXPECT_EQ(merged[0].Right, 256) << "the sheet's last column (1-based)";
  TMemoryStream out;
  ASSERT_NO_THROW(xls.Save(out, TFileFormats::Xls));
  out.SetPosition(0);
  DAziZada again;
  again.Open(out, TFileFormats::Xls);
  EXPECT_EQ(Merged(again), merged);

  std::string seen;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_sheets_merged", out.Data(), seen));
  EXPECT_NE(seen.find("merged"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("rror"), std::string::npos) << seen;
}

// Column fields of 16 bits that other writers fill with 0xFFFF: the file
// opens and saves as .xls, and the copy opens again.
TEST(XlsReadLimits, ColumnsOf65535InRecordsThatHoldColumnsSaveAsXls) {
  const struct {
    const char* File;
    uint16_t Id;
    size_t At;
    const char* What;
  } cases[] = {
      {"12843-1.xls", 0x00E5, 2 + 6, "merged range, last column"},
      {"46445.xls", 0x01B8, 6, "hyperlink, last column"},
      {"12561-1.xls", 0x001D, 3, "selection, active column"},
      {"36947.xls", 0x001B, 2 + 4, "horizontal page break, last column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool patched = false;
    const Bytes file = Patched(c.File, [&](uint16_t id, uint8_t* body, size_t size) {
      if (id != c.Id || patched || size < c.At + 2) return;
      Put16(body + c.At, 0xFFFF);
      patched = true;
    });
    ASSERT_TRUE(patched);
    DAziZada xls;
    auto in = TMemoryStream_Create(file);
    xls.Open(*in, TFileFormats::Xls);
    TMemoryStream out;
    try {
      xls.Save(out, TFileFormats::Xls);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    out.SetPosition(0);
    DAziZada again;
    EXPECT_NO_THROW(again.Open(out, TFileFormats::Xls));
  }
}

// Opens the file, the trace entries of the open caught.
std::vector<UString> OpenTraced(DAziZada& xls, const Bytes& file) {
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
  auto in = TMemoryStream_Create(file);
  EXPECT_NO_THROW(xls.Open(*in, TFileFormats::Xls));
  return traced;
}

bool AnyHolds(const std::vector<UString>& messages, const char16_t* part) {
  return std::any_of(messages.begin(), messages.end(), [&](const UString& m) { return m.find(part) != UString::npos; });
}

// The workbook's .xls and .xlsx copies open again.
void ExpectCopiesOpen(DAziZada& xls) {
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    TMemoryStream out;
    ASSERT_NO_THROW(xls.Save(out, format));
    out.SetPosition(0);
    DAziZada again;
    EXPECT_NO_THROW(again.Open(out, format)) << (format == TFileFormats::Xls ? "xls" : "xlsx");
  }
}

// Sheet positions of 16 bits that a file fills past the sheet's last column
// (0xFFFF, or 0x4000, one past an xlsx sheet's): the file opens with the
// position moved to the last column, or the range that starts there left
// out, each with a trace entry, and its .xls and .xlsx copies open again.
TEST(XlsReadLimits, PositionsPastTheLastColumnAreMovedInBeforeAnyCopy) {
  const struct {
    const char* File;
    uint16_t Id;
    size_t At;
    uint16_t Value;
    const char* What;
    const char16_t* Traced;  // part of the trace entry
  } cases[] = {
      {"51670.xls", 0x023E, 4, 0xFFFF, "window, first column 0xFFFF", u"sheet window that starts beyond"},
      {"51670.xls", 0x023E, 4, 0x4000, "window, first column 0x4000", u"sheet window that starts beyond"},
      {"51670.xls", 0x0041, 6, 0xFFFF, "pane, first column", u"sheet pane that starts beyond"},
      {"47251_1.xls", 0x01B0, 18, 0xFFFF, "conditional format, first column", u"range that starts beyond"},
      {"47251_1.xls", 0x01B0, 20, 0xFFFF, "conditional format, last column", u"range that ends beyond"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool patched = false;
    const Bytes file = Patched(c.File, [&](uint16_t id, uint8_t* body, size_t size) {
      if (id != c.Id || patched || size < c.At + 2) return;
      Put16(body + c.At, c.Value);
      patched = true;
    });
    ASSERT_TRUE(patched);
    DAziZada xls;
    EXPECT_TRUE(AnyHolds(OpenTraced(xls, file), c.Traced));
    TSheet& sheet = xls.Workbook().Sheets().Item(0);
    if (c.Id == 0x023E) EXPECT_EQ(sheet.Windows->Window[0]->Window2->FirstCol, 255);
    if (c.Id == 0x0041) EXPECT_EQ(sheet.Windows->Window[0]->Pane->FirstVisibleCol, 255);
    if (c.Id == 0x01B0) {
      const TConditionalFormatDXFList& formats = sheet.ConditionalFormats();
      if (c.At == 18) {
        EXPECT_EQ(formats.Count(), 0) << "its one range left out, the format applies nowhere";
      } else {
        ASSERT_EQ(formats.Count(), 1);
        EXPECT_EQ(formats.Item(0).Ranges().Item(0).C2, 16383) << "to the end of the row";
      }
    }
    ExpectCopiesOpen(xls);
  }
}

// 27394.xls with its first XFEXT record claiming 767 properties (it holds
// 4) and an XF's has-extension bit set: the checksum no longer matches, so
// the extensions are not applied; a save writes that bit afresh, and the
// checksum would match the copy's XFs. The record is left out with a trace
// entry, and the copy opens.
TEST(XlsReadLimits, AnExtensionRecordThatCannotBeReadIsNotCarriedIntoACopy) {
  bool countPatched = false, xfPatched = false;
  const Bytes file = Patched("27394.xls", [&](uint16_t id, uint8_t* body, size_t size) {
    if (id == 0x087D && !countPatched && size >= 20) {
      Put16(body + 18, 767);
      countPatched = true;
    } else if (id == 0x00E0 && !xfPatched && size >= 20) {
      body[17] ^= 0x02;
      xfPatched = true;
    }
  });
  ASSERT_TRUE(countPatched && xfPatched);
  DAziZada xls;
  EXPECT_TRUE(AnyHolds(OpenTraced(xls, file), u"format extension record that cannot be read"));
  ExpectCopiesOpen(xls);
}

// A text of 40,000 characters (the format's length field holds 65,535; a
// cell holds 32,767): the file opens, the text cut to 32,767 characters
// with a trace entry, and saves as .xls and as .xlsx.
TEST(XlsReadLimits, ATextLongerThanACellHoldsIsCutOnOpen) {
  const Bytes file = WithSharedStrings("53404.xls", {std::string(40000, 'x')});
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
  DAziZada xls;
  auto in = TMemoryStream_Create(file);
  EXPECT_NO_THROW(xls.Open(*in, TFileFormats::Xls));
  capture.Stop();
  int32_t xf = -1;
  int32_t longest = 0;
  for (int32_t r = 1; r <= xls.GetRowCount(1); ++r)
    for (int32_t k = 1; k <= xls.ColCountInRow(1, r); ++k) {
      const TCellValue v = xls.GetCellValue(1, r, xls.ColFromIndex(1, r, k), xf);
      if (v.IsString()) longest = std::max(longest, int32_t(v.AsString().ToString().size()));
    }
  EXPECT_EQ(longest, 32767);
  EXPECT_FALSE(traced.empty());
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    TMemoryStream out;
    EXPECT_NO_THROW(xls.Save(out, format));
  }
}

// A NaN in a NUMBER record (1900DateWindowing.xls's A1 made one here): an
// .xls save writes the record back as read, as LibreOffice does; an xlsx
// file, which has no such number, gets #NUM!.
TEST(XlsReadLimits, ANaNReadFromANumberRecordIsWrittenBackAsRead) {
  const uint8_t nan[8] = {0x01, 0, 0, 0, 0, 0, 0xF8, 0x7F};
  bool patched = false;
  const Bytes file = Patched("1900DateWindowing.xls", [&](uint16_t id, uint8_t* body, size_t size) {
    if (id != 0x0203 || patched || size < 14) return;
    std::memcpy(body + 6, nan, 8);
    patched = true;
  });
  ASSERT_TRUE(patched);
  auto numberAt00 = [](const Bytes& compound) {
    const Bytes s = WorkbookStream(compound);
    for (size_t p = 0; p + 4 <= s.size();) {
      const size_t size = size_t(s[p + 2] | s[p + 3] << 8);
      if (s[p] == 0x03 && s[p + 1] == 0x02 && size >= 14 && s[p + 4] == 0 && s[p + 5] == 0 && s[p + 6] == 0 &&
          s[p + 7] == 0)
        return Bytes(s.begin() + std::ptrdiff_t(p + 10), s.begin() + std::ptrdiff_t(p + 18));
      p += 4 + size;
    }
    return Bytes();
  };
  DAziZada xls;
  auto in = TMemoryStream_Create(file);
  xls.Open(*in, TFileFormats::Xls);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  EXPECT_EQ(numberAt00(out.Data()), Bytes(nan, nan + 8));
  TMemoryStream package;
  xls.Save(package, TFileFormats::Xlsx);
  package.SetPosition(0);
  DAziZada fromPackage;
  fromPackage.Open(package, TFileFormats::Xlsx);
  int32_t xf = -1;
  EXPECT_EQ(fromPackage.GetCellValue(1, 1, 1, xf), TCellValue(TZozFormulaErrorValue::ErrNum));
}

// Files both peers open though their container or records break the
// format's rules: 46904.xls counts a MiniFAT sector whose chain its header
// starts nowhere, 61045_govdocs1_626534.xls counts 51 characters for the 50
// a FORMAT record holds. Each opens and saves as .xls, and xlrd reads the
// copy's sheets, their sizes and the cells of their first 200 rows as it
// reads the file's.
TEST(XlsReadLimits, FilesThePeersOpenSaveAsXlsWithTheirCells) {
  for (const char* file : {"46904.xls", "61045_govdocs1_626534.xls"}) {
    SCOPED_TRACE(file);
    const Bytes original = ReadBytes(Fixture(std::string("../corpus/poi/") + file));
    ASSERT_FALSE(original.empty());
    DAziZada xls;
    auto in = TMemoryStream_Create(original);
    try {
      xls.Open(*in, TFileFormats::Xls);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) continue;
    std::string theirs, ours;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_first_rows", original, theirs));
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_first_rows", out.Data(), ours));
    // xlrd warns of the original's container on its output; the cells are what is compared.
    const auto cells = [](const std::string& text) {
      std::vector<std::string> lines;
      for (std::string& line : SplitLines(text))
        if (line.rfind("WARNING", 0) != 0) lines.push_back(std::move(line));
      return lines;
    };
    const std::vector<std::string> expected = cells(theirs);
    EXPECT_GT(expected.size(), 10u);
    const std::vector<std::string> copied = cells(ours);
    EXPECT_EQ(copied.size(), expected.size());
    const auto [theirLine, ourLine] = std::mismatch(expected.begin(), expected.end(), copied.begin(), copied.end());
    if (theirLine != expected.end() || ourLine != copied.end())
      ADD_FAILURE() << "first difference: " << (theirLine != expected.end() ? *theirLine : "(end)") << " read as "
                    << (ourLine != copied.end() ? *ourLine : "(end)");
  }
}

} }  // namespace
}  // namespace dedodiv
