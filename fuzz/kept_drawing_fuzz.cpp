// libFuzzer target of the kept DrawingML drawings: the bytes are a drawing
// part kept as read, whose anchors then follow inserted, deleted and moved
// columns and rows, and a copy of it. A part the scanner cannot follow is
// left as it is; nothing may crash, hang or raise.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/package/parts_and_relationships.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dedodiv;
  auto parts = std::make_unique<TPartsAndRelationships>();
  parts->ContentType = u"application/vnd.openxmlformats-officedocument.drawing+xml";
  parts->ParentRelation.Target = u"../drawings/drawing1.xml";
  parts->Data.assign(data, data + size);
  TKeptDrawingList list;
  list.Items.push_back(TKeptDrawings::Keep(std::move(parts), nullptr, nullptr));
  const TXlsCellRange column = TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3);
  const TXlsCellRange row = TXlsCellRange::Create(2, 0, 2, TZozConsts::Max_Columns());
  TKeptDrawings::InsertRange(list, column, 0, 2, nullptr);
  TKeptDrawings::InsertRange(list, row, 1, 0, nullptr);
  TKeptDrawings::InsertRange(list, column, 0, -1, nullptr);
  TKeptDrawings::InsertRange(list, row, -3, 0, nullptr);
  TKeptDrawings::MoveRange(list, TXlsCellRange::Create(0, 0, 20, 10), 30, 5, nullptr, false);
  std::unique_ptr<TKeptDrawingList> copy = TKeptDrawings::Clone(list, nullptr);
  TKeptDrawings::InsertRange(*copy, column, 0, 1, nullptr);
  return 0;
}
