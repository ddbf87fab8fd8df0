// Anchors of a drawing part kept as read following inserted, deleted and
// moved lines, as their kind and "editAs" say, with the rest of the part's
// bytes left as they are. Formulas of kept charts are tested with whole
// workbooks (tests/spreadsheet/api/excel_file_drawings_test.cpp).

#include "spreadsheet/objects/kept_drawings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
const char kTail[] = "</xdr:wsDr>";

std::string Point(const char* name, int col, long colOff, int row, long rowOff) {
  return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(colOff) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(rowOff) + "</xdr:rowOff></xdr:" + name + ">";
}

// A two-cell anchor (editAs as given, none for "") with a shape.
std::string TwoCell(const std::string& editAs, int c1, int r1, int c2, int r2, long c1Off = 0, long c2Off = 0) {
  return "<xdr:twoCellAnchor" + (editAs.empty() ? std::string() : " editAs=\"" + editAs + "\"") + ">" +
         Point("from", c1, c1Off, r1, 0) + Point("to", c2, c2Off, r2, 0) +
         "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box 1\"/></xdr:nvSpPr></xdr:sp>"
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

std::string OneCell(int c1, int r1) {
  return "<xdr:oneCellAnchor>" + Point("from", c1, 0, r1, 0) +
         "<xdr:ext cx=\"100\" cy=\"100\"/><xdr:pic/><xdr:clientData/></xdr:oneCellAnchor>";
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TKeptDrawingList DrawingOf(const std::vector<uint8_t>& data, bool withChild = false) {
  auto parts = std::make_unique<TPartsAndRelationships>();
  if (withChild) parts->Add(std::make_unique<TPartsAndRelationships>());
  parts->ContentType = u"application/vnd.openxmlformats-officedocument.drawing+xml";
  parts->ParentRelation.Target = u"../drawings/drawing1.xml";
  parts->Data = data;
  TKeptDrawingList list;
  list.Items.push_back(TKeptDrawings::Keep(std::move(parts), nullptr, nullptr));
  return list;
}

const int kMaxRow = TZozConsts::Max_Rows();
const int kMaxCol = TZozConsts::Max_Columns();

// Column D (0-based 3) over every row, and the same over rows 1 to 6 alone.
const TXlsCellRange kColumnD = TXlsCellRange::Create(0, 3, kMaxRow, 3);
const TXlsCellRange kColumnDRows1To6 = TXlsCellRange::Create(0, 3, 5, 3);
const TXlsCellRange kRow3 = TXlsCellRange::Create(2, 0, 2, kMaxCol);

TEST(KeptDrawings, AnchorsFollowInsertedAndDeletedLinesAsTheirKindSays) {
  struct {
    const char* Name;
    std::string Before;
    TXlsCellRange Block;
    int RowCount, ColCount;
    std::string After;
  } cases[] = {
      {"two-cell right of D moves", TwoCell("", 6, 1, 13, 15), kColumnD, 0, 1, TwoCell("", 7, 1, 14, 15)},
      {"two-cell left of D stays", TwoCell("oneCell", 2, 2, 2, 2), kColumnD, 0, 1, TwoCell("oneCell", 2, 2, 2, 2)},
      {"two-cell over D grows", TwoCell("", 2, 5, 5, 8), kColumnD, 0, 1, TwoCell("", 2, 5, 6, 8)},
      {"one-cell over D keeps its size", TwoCell("oneCell", 2, 5, 5, 8), kColumnD, 0, 1,
       TwoCell("oneCell", 2, 5, 5, 8)},
      {"one-cell right of D moves whole", TwoCell("oneCell", 4, 5, 6, 8), kColumnD, 0, 1,
       TwoCell("oneCell", 5, 5, 7, 8)},
      {"absolute never moves", TwoCell("absolute", 6, 1, 8, 3), kColumnD, 0, 1, TwoCell("absolute", 6, 1, 8, 3)},
      {"one-cell anchor moves", OneCell(5, 0), kColumnD, 0, 1, OneCell(6, 0)},
      {"one-cell anchor at D moves", OneCell(3, 0), kColumnD, 0, 3, OneCell(6, 0)},
      {"inserted cells below the object leave it", TwoCell("", 6, 1, 13, 15), kColumnDRows1To6, 0, 1,
       TwoCell("", 6, 1, 13, 15)},
      {"inserted cells beside the whole object move it", TwoCell("", 6, 1, 8, 4), kColumnDRows1To6, 0, 1,
       TwoCell("", 7, 1, 9, 4)},
      {"an object ending at the start of row 7 lies in rows 1 to 6", TwoCell("", 6, 1, 8, 6), kColumnDRows1To6, 0,
       1, TwoCell("", 7, 1, 9, 6)},
      {"rows inserted above", TwoCell("", 1, 5, 3, 9), kRow3, 1, 0, TwoCell("", 1, 6, 3, 10)},
      {"rows inserted at the top row move it", TwoCell("", 1, 2, 3, 9), kRow3, 2, 0, TwoCell("", 1, 4, 3, 11)},
      {"deleted column right of the object", TwoCell("", 0, 1, 2, 3), kColumnD, 0, -1, TwoCell("", 0, 1, 2, 3)},
      {"deleted column under the start", TwoCell("", 3, 1, 5, 3, 5000, 700), kColumnD, 0, -1,
       TwoCell("", 3, 1, 4, 3, 0, 700)},
      {"deleted column under the whole object", TwoCell("", 3, 1, 3, 3, 10, 900), kColumnD, 0, -1,
       TwoCell("", 3, 1, 3, 3, 0, 0)},
      {"deleted column left of the object", OneCell(7, 2), kColumnD, 0, -1, OneCell(6, 2)},
      {"pushed off the sheet stops at the last column", TwoCell("", kMaxCol - 1, 1, kMaxCol, 3), kColumnD, 0, 1,
       TwoCell("", kMaxCol, 1, kMaxCol, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TKeptDrawingList list = DrawingOf(Bytes(kHead + c.Before + kTail));
    TKeptDrawings::InsertRange(list, c.Block, c.RowCount, c.ColCount, nullptr);
    EXPECT_EQ(Text(list.Items[0]->Parts->Data), kHead + c.After + kTail);
  }
}

TEST(KeptDrawings, ObjectsLyingWhollyInAMovedRangeMoveAlong) {
  // C3:E10 moved to C21.
  const TXlsCellRange range = TXlsCellRange::Create(2, 2, 9, 4);
  // The first ends where F starts, so it lies in C:E; the second reaches into F.
  const std::string before = TwoCell("", 2, 2, 5, 9) + TwoCell("", 2, 2, 5, 9, 0, 100) + OneCell(4, 9) +
                             TwoCell("absolute", 2, 2, 3, 3);
  const std::string after = TwoCell("", 2, 20, 5, 27) + TwoCell("", 2, 2, 5, 9, 0, 100) + OneCell(4, 27) +
                            TwoCell("absolute", 2, 2, 3, 3);
  TKeptDrawingList list = DrawingOf(Bytes(kHead + before + kTail));
  TKeptDrawings::MoveRange(list, range, 20, 2, nullptr, true);
  EXPECT_EQ(Text(list.Items[0]->Parts->Data), kHead + after + kTail);
}

TEST(KeptDrawings, PartsTheScannerCannotFollowAreLeftAsRead) {
  const std::string anchor = TwoCell("", 6, 1, 13, 15);
  std::string openFrom = Point("from", 6, 0, 1, 0);
  openFrom.erase(openFrom.rfind("</xdr:from>"));
  const std::string fromOpen = "<xdr:twoCellAnchor>" + openFrom + Point("to", 13, 0, 15, 0) + "</xdr:twoCellAnchor>";
  const std::string toFirst = "<xdr:twoCellAnchor>" + Point("to", 13, 0, 15, 0) + openFrom + "</xdr:twoCellAnchor>";
  struct {
    const char* Name;
    std::string Data;
    std::string After;
  } cases[] = {
      {"byte-order mark kept", "\xEF\xBB\xBF" + std::string(kHead) + anchor + kTail,
       "\xEF\xBB\xBF" + std::string(kHead) + TwoCell("", 7, 1, 14, 15) + kTail},
      {"not UTF-8", std::string(kHead) + "<!-- \xFF -->" + anchor + kTail,
       std::string(kHead) + "<!-- \xFF -->" + anchor + kTail},
      {"not well formed", std::string(kHead) + anchor + "<xdr:oops", std::string(kHead) + anchor + "<xdr:oops"},
      {"a column that is no number", std::string(kHead) + "<xdr:twoCellAnchor>" + Point("from", 6, 0, 1, 0) +
                                         "<xdr:to><xdr:col>x</xdr:col><xdr:row>2</xdr:row></xdr:to>" +
                                         "</xdr:twoCellAnchor>" + kTail,
       std::string(kHead) + "<xdr:twoCellAnchor>" + Point("from", 6, 0, 1, 0) +
           "<xdr:to><xdr:col>x</xdr:col><xdr:row>2</xdr:row></xdr:to>" + "</xdr:twoCellAnchor>" + kTail},
      // The open point reads on into the next point's numbers: written
      // twice over, they doubled the text at every edit.
      {"a from never closed", std::string(kHead) + fromOpen + kTail, std::string(kHead) + fromOpen + kTail},
      {"a from closed in the next anchor", std::string(kHead) + toFirst + anchor + kTail,
       std::string(kHead) + toFirst + anchor + kTail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TKeptDrawingList list = DrawingOf(Bytes(c.Data));
    TKeptDrawings::InsertRange(list, kColumnD, 0, 1, nullptr);
    EXPECT_EQ(Text(list.Items[0]->Parts->Data), c.After);
  }
}

TEST(KeptDrawings, ACopyOwnsItsPartsAndMovesAlone) {
  TKeptDrawingList list = DrawingOf(Bytes(kHead + TwoCell("", 6, 1, 13, 15) + kTail), true);
  std::unique_ptr<TKeptDrawingList> copy = TKeptDrawings::Clone(list, nullptr);
  ASSERT_EQ(copy->Items.size(), 1u);
  EXPECT_EQ(copy->Items[0]->Parts->RelatedParts.size(), 1u);
  EXPECT_EQ(copy->Items[0]->Formulas.size(), 2u);
  TKeptDrawings::InsertRange(*copy, kColumnD, 0, 1, nullptr);
  EXPECT_EQ(Text(list.Items[0]->Parts->Data), kHead + TwoCell("", 6, 1, 13, 15) + kTail);
  EXPECT_EQ(Text(copy->Items[0]->Parts->Data), kHead + TwoCell("", 7, 1, 14, 15) + kTail);
}

} }  // namespace
}  // namespace dedodiv
