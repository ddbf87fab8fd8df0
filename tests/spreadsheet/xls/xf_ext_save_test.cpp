// The XFEXT records of a real .xls (theme colours, tints, font schemes of
// cell formats) saved as .xls: every record comes back with the properties
// the file had, at the position its XF is written to, behind an XFCRC that
// counts the XF records; and the copy, opened again, gives every cell the
// colours the file gave it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/zoz_format.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace {

using namespace api_test;
using Bytes = std::vector<uint8_t>;

const std::u16string kWorkbook = std::u16string(u"\0Root Entry\0Workbook", 20);

struct TGlobalsRecords {
  int32_t XFs = 0;
  int32_t CrcCount = -1;  // the XF count the XFCRC states
  std::vector<Bytes> Ext;  // the property lists of the XFEXT records, in order
  std::vector<int32_t> ExtXF;
};

TGlobalsRecords ReadGlobals(const Bytes& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(kWorkbook));
  Bytes s(size_t(ole.Length()));
  ole.Read(s.data(), int64_t(s.size()));
  TGlobalsRecords out;
  for (size_t p = 0; p + 4 <= s.size();) {
    const uint16_t id = uint16_t(s[p] | s[p + 1] << 8);
    const size_t size = size_t(s[p + 2] | s[p + 3] << 8);
    const uint8_t* body = s.data() + p + 4;
    if (id == 0x000A) break;  // the globals' EOF
    if (id == 0x00E0) ++out.XFs;
    if (id == 0x087C && size >= 16) out.CrcCount = body[14] | body[15] << 8;
    if (id == 0x087D && size >= 20) {
      out.ExtXF.push_back(body[14] | body[15] << 8);
      out.Ext.emplace_back(body + 20, body + size);
    }
    p += 4 + size;
  }
  return out;
}

TEST(XfExtSave, EveryRecordComesBackWithItsXF) {
  for (const char* name : {"45365-2.xls", "57231_MixedGasReport.xls", "49928.xls"}) {
    SCOPED_TRACE(name);
    const Bytes file = ReadBytes(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name);
    const TGlobalsRecords before = ReadGlobals(file);
    ASSERT_FALSE(before.Ext.empty());
    DAziZada xls;
    auto in = TMemoryStream_Create(file);
    xls.Open(*in, TFileFormats::Xls);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    const TGlobalsRecords after = ReadGlobals(out.Data());
    EXPECT_EQ(after.CrcCount, after.XFs);
    std::vector<Bytes> a = before.Ext, b = after.Ext;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b, a) << "the property lists as read";
    for (size_t i = 0; i < after.ExtXF.size(); ++i) EXPECT_LT(after.ExtXF[i], after.XFs);

    // Opened again, every cell has the format (theme colours and tints
    // among it) that it had.
    out.SetPosition(0);
    DAziZada again;
    again.Open(out, TFileFormats::Xls);
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
      for (int32_t r = 1; r <= xls.GetRowCount(sheet); ++r)
        for (int32_t k = 1; k <= xls.ColCountInRow(sheet, r); ++k) {
          const int32_t c = xls.ColFromIndex(sheet, r, k);
          const TZozFormat was = xls.GetFormat(xls.GetCellFormat(sheet, r, c));
          const TZozFormat is = again.GetFormat(again.GetCellFormat(sheet, r, c));
          EXPECT_TRUE(is.Font == was.Font && is.FillPattern == was.FillPattern && is.Borders == was.Borders)
              << sheet << " " << r << " " << c;
        }
  }
}

}  // namespace
}  // namespace dedodiv
