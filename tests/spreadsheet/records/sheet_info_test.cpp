#include "spreadsheet/recordbase/sheet_info.h"

#include <gtest/gtest.h>

#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(SheetInfo, CopyDXFKeepsIndexesInOneWorkbookAndSharesEqualFormatsAcross) {
  TWorkbookGlobals source, dest;
  source.DXF->Add(std::make_unique<TDXFRecord>());
  source.DXF->Add(std::make_unique<TDXFRecord>());

  TSheetInfo same(-1, 0, 0, &source, &source, nullptr, nullptr, false);
  EXPECT_EQ(same.CopyDXF(-1), -1);
  EXPECT_EQ(same.CopyDXF(3), 3);
  EXPECT_FALSE(same.DiffWorkbook());

  TSheetInfo across(-1, 0, 0, &source, &dest, nullptr, nullptr, false);
  EXPECT_TRUE(across.DiffWorkbook());
  EXPECT_EQ(across.CopyDXF(-1), -1);
  EXPECT_EQ(across.CopyDXF(1), 0);
  EXPECT_EQ(across.CopyDXF(0), 0);  // an equal format is already there
  EXPECT_EQ(dest.DXF->Count(), 1);
  EXPECT_NE(dest.DXF->Item(0), source.DXF->Item(1));
}

TEST(SheetInfo, CopyGenerationIsSavedAndRestoredWhole) {
  TWorkbookGlobals globals;
  TSheetInfo info(-1, 0, 1, &globals, &globals, nullptr, nullptr, false);
  info.IncCopiedGen();
  info.IncCopiedGen();
  TCopiedGen saved = info.PushCopiedGen();
  EXPECT_EQ(info.CopiedGen(), (TCopiedGen{1, 0}));
  info.IncCopiedGen();
  info.PopCopiedGen(saved);
  EXPECT_EQ(globals.CopiedGen, (TCopiedGen{0, 2}));
  EXPECT_EQ(TSheetInfo::EmptyInstance().InsSheet, -1);
  EXPECT_EQ(TSheetInfo::EmptyInstance().SourceGlobals, nullptr);
}

TEST(SheetInfo, SheetsAreTakenFromTheListsAtTheFormulaSheets) {
  IRecordSheet* const sheets[] = {reinterpret_cast<IRecordSheet*>(0x10), reinterpret_cast<IRecordSheet*>(0x20)};
  TSheetInfo info(-1, 1, 0, nullptr, nullptr, std::span<IRecordSheet* const>(sheets),
                  std::span<IRecordSheet* const>(sheets), false);
  EXPECT_EQ(info.SourceSheet, sheets[1]);
  EXPECT_EQ(info.DestSheet, sheets[0]);
  TSheetInfo none(-1, -1, 0, nullptr, nullptr, std::span<IRecordSheet* const>(sheets), {}, false);
  EXPECT_EQ(none.SourceSheet, nullptr);
  EXPECT_EQ(none.DestSheet, nullptr);
}

} }  // namespace
}  // namespace dedodiv
