// Through a shape's property record: the header or footer anchor of a
// picture, read and set (other objects have none and take none), and the
// package parts of an ActiveX control.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(OptHeaderAnchor, AHeaderPictureReadsAndTakesItsSize) {
  DAziZada xls;
  xls.NewFile(1);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  auto add = [&](const TClientAnchor& cells, const THeaderOrFooterAnchor& header) {
    std::unique_ptr<TEscherSpContainerRecord> container = dwg.CreateSPContainer(nullptr);
    TEscherSpContainerRecord* c = container.get();
    std::unique_ptr<TEscherOPTRecord> opt = TEscherOPTRecord::CreateFromDataShape(dwg.DwgGroupCache(), dwg.DwgCache(), c);
    TEscherOPTRecord* record = opt.get();
    dwg.AddNewObject(nullptr, nullptr, std::move(container), 75, cells, header, &sheet, std::move(opt), nullptr,
                     TDrawingPoint::Create(), TUISize::Create(0, 0), false, 0, false);
    return record;
  };
  TEscherOPTRecord* picture = add(TClientAnchor::Null(), THeaderOrFooterAnchor::Create(120, 45));
  TEscherOPTRecord* cellShape =
      add(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 3, 0, 3, 0), THeaderOrFooterAnchor::Null());
  EXPECT_TRUE(THeaderOrFooterAnchor::EqualValues(picture->GetHeaderAnchor(), THeaderOrFooterAnchor::Create(120, 45)));
  picture->SetAnchor(THeaderOrFooterAnchor::Create(0xFFFFFFFF, 7));
  const THeaderOrFooterAnchor changed = picture->GetHeaderAnchor();
  EXPECT_EQ(changed.Width, 0xFFFFFFFF) << "read as unsigned";
  EXPECT_EQ(changed.Height, 7);
  // A shape anchored to cells has no header anchor and takes none.
  EXPECT_TRUE(cellShape->GetHeaderAnchor().IsNull());
  cellShape->SetAnchor(THeaderOrFooterAnchor::Create(10, 10));
  EXPECT_TRUE(cellShape->GetHeaderAnchor().IsNull());
  std::optional<std::array<int64_t, 4>> bounds;
  EXPECT_EQ(cellShape->GetAnchor(bounds).FRow2, 3);
}

TEST(OptHeaderAnchor, TheRelatedPartsAreThoseOfTheClientData) {
  DAziZada xls;
  xls.NewFile(1);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  const TClientAnchor cells = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 3, 0, 3, 0);
  auto add = [&](std::unique_ptr<TBaseClientData> clientData) {
    std::unique_ptr<TEscherSpContainerRecord> container = dwg.CreateSPContainer(nullptr);
    std::unique_ptr<TEscherOPTRecord> opt =
        TEscherOPTRecord::CreateFromDataShape(dwg.DwgGroupCache(), dwg.DwgCache(), container.get());
    TEscherOPTRecord* record = opt.get();
    dwg.AddNewObject(std::move(container), 201, cells, &sheet, std::move(opt), std::move(clientData));
    return record;
  };
  auto parts = std::make_unique<TPartsAndRelationships>();
  parts->Data = {'<', 'a', 'x', '/', '>'};
  TPartsAndRelationships* held = parts.get();
  TEscherOPTRecord* control = add(ZUzObj::CreateEmptyActiveX(dwg.DwgCache()->MaxObjId, nullptr, u"Forms.TextBox.1",
                                                            std::move(parts), nullptr, nullptr));
  TEscherOPTRecord* plain = add(ZUzObj::CreateEmptyShape(dwg.DwgCache()->MaxObjId, nullptr, false));
  TEscherOPTRecord* bare = add(nullptr);
  EXPECT_EQ(control->GetRelatedParts(), held);
  EXPECT_EQ(plain->GetRelatedParts(), nullptr);
  EXPECT_EQ(bare->GetRelatedParts(), nullptr);
}

} }  // namespace
}  // namespace dedodiv
