// Objects that keep their size or place on the active sheet get their saved
// rectangle back when the workbook is asked to restore object sizes after
// rows changed height behind its back.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEscherImageAnchorRecord* AnchorOf(TEscherClientDataRecord* record) {
  return dynamic_cast<TEscherImageAnchorRecord*>(ShapeContainerOf(record->Parent())->ClientAnchor());
}

TEST(ExcelFileObjectSizes, RestoreObjectSizesPutsFixedObjectsBackOnTheActiveSheet) {
  DAziZada xls;
  xls.NewFile(2);
  std::vector<TEscherClientDataRecord*> records;
  for (int32_t sheet = 0; sheet < 2; ++sheet) {
    TSheet& s = xls.Workbook().Sheets().Item(sheet);
    struct TCase {
      TZozAnchorType Type;
      const char16_t* Name;
    };
    for (const TCase& c : {TCase{TZozAnchorType::DontMoveAndDontResize, u"Fixed"},
                           TCase{TZozAnchorType::MoveAndResize, u"Loose"}}) {
      TObjectProperties props(TClientAnchor::Create(c.Type, 6, 0, 1, 0, 8, 0, 3, 0), c.Name);
      props.FShapeOptions = std::make_shared<TShapeProperties>();
      records.push_back(s.Notes->Drawing->AddShape(nullptr, &s, sheet, props, nullptr, false));
    }
  }
  // Rows 1 to 5 twice as high on both sheets, without the workbook knowing.
  for (int32_t sheet = 0; sheet < 2; ++sheet)
    for (int32_t row = 0; row < 6; ++row)
      xls.Workbook().Sheets().Item(sheet).RowColProps().SetRowHeight(row, 510);
  xls.Set_ActiveSheet(2);  // counted from 1
  xls.RestoreObjectSizes();
  // The first sheet is not the active one: unchanged.
  EXPECT_EQ(AnchorOf(records[0])->Row1, 6);
  EXPECT_EQ(AnchorOf(records[1])->Row1, 6);
  // On the active sheet the fixed object is back at its place (row 7 began
  // where row 4 begins now) with its height (two old rows, one new one);
  // the other one stays with its cells.
  TEscherImageAnchorRecord* fixed = AnchorOf(records[2]);
  EXPECT_EQ(fixed->Row1, 3);
  EXPECT_EQ(fixed->Dy1, 0);
  EXPECT_EQ(fixed->Row2, 4);
  EXPECT_EQ(AnchorOf(records[3])->Row1, 6);
}

} }  // namespace
}  // namespace dedodiv
