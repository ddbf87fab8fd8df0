// Cell anchors of drawing objects: the 18-byte anchor loads and saves with
// its clamps and limits, objects move, stretch or stay by their anchor kind
// when rows or columns go in or out (over a real sheet with unequal column
// widths and row heights, as the answer column goes in before D), the saved
// rectangles follow the sheet's sizes, and the distance tables answer as a
// walk over the lines would.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/anchor_sheet_sizes.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr int32_t A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6;

// A sheet drawing built by hand: Dg container, Dg, patriarch, and shapes
// with their anchors, over the drawing group's Dgg.
struct TDrawingFixture {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherContainerRecord> GroupRoot;
  std::unique_ptr<TEscherContainerRecord> Root;
  TEscherSpgrContainerRecord* Patriarch = nullptr;

  TDrawingFixture() {
    DwgCache.CreateCaches();
    GroupRoot = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DggContainer, 0),
                                                         &GroupCache, nullptr, nullptr);
    GroupRoot->ContainedRecords().Add(std::make_unique<TEscherDggRecord>(&GroupCache, nullptr, GroupRoot.get()));
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &GroupCache,
                                                    &DwgCache, nullptr);
    int32_t dgId = 0, first = 0;
    GroupCache.Dgg->GetNewDgIdAndCluster(dgId, first);
    Root->ContainedRecords().Add(
        std::make_unique<TEscherDgRecord>(0, dgId, first, &GroupCache, &DwgCache, Root.get()));
    auto patriarch = std::make_unique<TEscherSpgrContainerRecord>(
        TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0), &GroupCache, &DwgCache, Root.get());
    Patriarch = patriarch.get();
    Root->ContainedRecords().Add(std::move(patriarch));
  }
  ~TDrawingFixture() {
    Root.reset();
    GroupRoot.reset();
  }

  TEscherImageAnchorRecord* AddObject(const TClientAnchor& anchor, const TAnchorSheetSizes* sheet = nullptr) {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                            &GroupCache, &DwgCache, Patriarch);
    TEscherSpContainerRecord* raw = shape.get();
    Patriarch->ContainedRecords().Add(std::move(shape));
    raw->ContainedRecords().Add(TEscherSpRecord::CreateNew(0x4B2, uint32_t(DwgCache.Dg->IncMaxShapeId()),
                                                           &GroupCache, &DwgCache, raw, false, false, false, true,
                                                           true, false));
    auto a = TEscherImageAnchorRecord::CreateFromData(anchor, &GroupCache, &DwgCache, raw, sheet, sheet != nullptr,
                                                      false);
    TEscherImageAnchorRecord* anchorRaw = a.get();
    raw->ContainedRecords().Add(std::move(a));
    return anchorRaw;
  }
};

TClientAnchor Anchor(TZozAnchorType kind, int32_t row1, int32_t col1, int32_t dx1, int32_t row2, int32_t col2,
                     int32_t dx2) {
  return TClientAnchor::Create(kind, row1, 30, col1, dx1, row2, 100, col2, dx2);
}

// Absolute horizontal place of a corner over the sheet's sizes.
int64_t X(const TAnchorSheetSizes& s, int32_t col, int32_t dx) {
  return TEscherImageAnchorRecord::CalcAbsCol(s, 0, col, dx);
}

TSheetInfo SameSheet() { return TSheetInfo(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false); }

// The answer column goes in before D on a sheet whose columns all have
// their own widths; each object follows its anchor kind.
TEST(ClientAnchors, AnswerColumnBeforeDMovesStretchesOrKeepsEachKind) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t c = 1; c <= 12; ++c) xls.SetColWidth(c, 900 + 370 * c);  // 1-based, all different
  xls.SetRowHeight(3, 600);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  const std::unique_ptr<TAnchorSheetSizes> before = MakeAnchorSheetSizes(sheet);

  using K = TZozAnchorType;
  struct TCase {
    K Kind;
    int32_t Col1, Col2;
  };
  const TCase cases[] = {{K::MoveAndResize, E, F},     {K::MoveAndResize, D, E},
                         {K::MoveAndResize, B, F},     {K::MoveAndResize, A, C},
                         {K::MoveAndDontResize, E, F}, {K::MoveAndDontResize, B, F},
                         {K::DontMoveAndDontResize, E, F}};
  TDrawingFixture dwg;
  std::vector<TEscherImageAnchorRecord*> anchors;
  for (const TCase& c : cases) anchors.push_back(dwg.AddObject(Anchor(c.Kind, 1, c.Col1, 200, 4, c.Col2, 700)));
  TAnchorWalks::SaveObjectCoords(*dwg.DwgCache.AnchorList, *before);

  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, TZozConsts::Max_Rows() + 1, 4), 1, 4, 1,
                         TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
  const std::unique_ptr<TAnchorSheetSizes> after = MakeAnchorSheetSizes(sheet);
  // The inserted column is not as wide as the one it pushed right.
  ASSERT_NE(after->ColWidth(D), before->ColWidth(D));
  ASSERT_EQ(after->ColWidth(E), before->ColWidth(D));
  TSheetInfo info = SameSheet();
  TAnchorWalks::ArrangeInsertRange(*dwg.DwgCache.AnchorList,
                                   TXlsCellRange::Create(0, D, TZozConsts::Max_Rows(), D), 0, 1, info, after.get());

  auto cols = [&](int i) { return std::pair(anchors[size_t(i)]->Col1, anchors[size_t(i)]->Col2); };
  EXPECT_EQ(cols(0), std::pair(F, G));  // E:F -> F:G
  EXPECT_EQ(cols(1), std::pair(E, F));  // D:E -> E:F
  EXPECT_EQ(cols(2), std::pair(B, G));  // B:F -> B:G, wider by the new column
  EXPECT_EQ(X(*after, G, 700) - X(*after, B, 200), X(*before, F, 700) - X(*before, B, 200) + 1024 * after->ColWidth(D));
  EXPECT_EQ(cols(3), std::pair(A, C));  // A:C stays
  EXPECT_EQ(cols(4), std::pair(F, G));  // move only: F:G with the same offsets
  EXPECT_EQ(anchors[4]->Dx1, 200);
  EXPECT_EQ(anchors[4]->Dx2, 700);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(anchors[size_t(i)]->Dx1, 200) << i;

  // Move only across the new column: starts at B and keeps its width.
  TEscherImageAnchorRecord& kept = *anchors[5];
  EXPECT_EQ(kept.Col1, B);
  EXPECT_EQ(kept.Dx1, 200);
  const int64_t widthBefore = X(*before, F, 700) - X(*before, B, 200);
  const int64_t widthAfter = X(*after, kept.Col2, kept.Dx2) - X(*after, B, 200);
  EXPECT_LE(std::abs(widthAfter - widthBefore), after->ColWidth(kept.Col2) / 2 + 1);
  EXPECT_LT(kept.Col2, G);

  // Fixed: the same distance from the sheet's origin, now in other cells.
  TEscherImageAnchorRecord& fixed = *anchors[6];
  EXPECT_LE(std::abs(X(*after, fixed.Col1, fixed.Dx1) - X(*before, E, 200)), after->ColWidth(fixed.Col1) / 2 + 1);
  EXPECT_LE(std::abs(X(*after, fixed.Col2, fixed.Dx2) - X(*before, F, 700)), after->ColWidth(fixed.Col2) / 2 + 1);
  EXPECT_NE(std::pair(fixed.Col1, fixed.Dx1), std::pair(E, 200));
  // Rows never moved.
  for (auto* a : anchors) EXPECT_EQ(std::pair(a->Row1, a->Row2), std::pair(1, 4));
}

// The row examples: full rows inserted and deleted, shifts in some columns.
TEST(ClientAnchors, RowsInsertedAndDeletedMoveOrStretchByKind) {
  const int32_t maxCol = TZozConsts::Max_Columns();
  struct TCase {
    const char* Name;
    TZozAnchorType Kind;
    int32_t Row1, Col1, Row2, Col2;
    TXlsCellRange Range;
    int32_t RowCount;
    int32_t WantRow1, WantRow2, WantDy1;
  };
  using K = TZozAnchorType;
  const TCase cases[] = {
      {"stretches", K::MoveAndResize, 2, 1, 8, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 2, 11, 30},
      {"moves", K::MoveAndResize, 6, 1, 8, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 9, 11, 30},
      {"deleted top", K::MoveAndResize, 6, 1, 12, 3, TXlsCellRange::Create(5, 0, 9, maxCol), -1, 5, 7, 0},
      {"other columns", K::MoveAndResize, 6, 5, 8, 6, TXlsCellRange::Create(5, 0, 5, 2), 3, 6, 8, 30},
      {"shifted columns", K::MoveAndResize, 6, 1, 8, 2, TXlsCellRange::Create(5, 0, 5, 2), 3, 9, 11, 30},
      {"block", K::MoveAndDontResize, 6, 1, 8, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 9, 11, 30},
      {"above", K::MoveAndResize, 1, 1, 3, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 1, 3, 30},
      // A flags word of 1 reads as MoveAndResize but moves as a block: it
      // does not stretch across the inserted rows.
      {"flags 1 spanning", static_cast<K>(1), 2, 1, 8, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 2, 8, 30},
      {"flags 1 below", static_cast<K>(1), 6, 1, 8, 3, TXlsCellRange::Create(5, 0, 5, maxCol), 3, 9, 11, 30},
  };
  const TAnchorSizeTable sizes({}, 300, {}, 2048);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawingFixture dwg;
    TEscherImageAnchorRecord* a = dwg.AddObject(Anchor(c.Kind, c.Row1, c.Col1, 0, c.Row2, c.Col2, 0), &sizes);
    TSheetInfo info = SameSheet();
    TAnchorWalks::ArrangeInsertRange(*dwg.DwgCache.AnchorList, c.Range, c.RowCount, 0, info, &sizes);
    EXPECT_EQ(a->Row1, c.WantRow1);
    EXPECT_EQ(a->Row2, c.WantRow2);
    EXPECT_EQ(a->Dy1, c.WantDy1);
    EXPECT_EQ(a->Dy2, 100);
  }
}

// Shifting cells down in a few columns: a move-only object whose left
// column is among them moves down and keeps its height over the rows at
// its new place; another sheet's insertion moves nothing.
TEST(ClientAnchors, MoveOnlyObjectKeepsItsHeightWhereRowsDiffer) {
  std::vector<int32_t> heights(40, 255);
  for (int r = 10; r < 20; ++r) heights[size_t(r)] = 510;  // rows 10-19 twice as high
  const TAnchorSizeTable sizes(heights, 255, {}, 2048);
  TDrawingFixture dwg;
  TEscherImageAnchorRecord* a =
      dwg.AddObject(Anchor(TZozAnchorType::MoveAndDontResize, 4, 1, 0, 8, 2, 0), &sizes);
  const int64_t height = TEscherImageAnchorRecord::CalcAbsRow(sizes, 4, 8, 100) -
                         TEscherImageAnchorRecord::CalcAbsRow(sizes, 4, 4, 30);
  TSheetInfo other(1, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  TAnchorWalks::ArrangeInsertRange(*dwg.DwgCache.AnchorList, TXlsCellRange::Create(2, 0, 2, 3), 8, 0, other, &sizes);
  EXPECT_EQ(a->Row1, 4);
  TSheetInfo info = SameSheet();
  TAnchorWalks::ArrangeInsertRange(*dwg.DwgCache.AnchorList, TXlsCellRange::Create(2, 0, 2, 3), 8, 0, info, &sizes);
  EXPECT_EQ(a->Row1, 12);
  const int64_t now = TEscherImageAnchorRecord::CalcAbsRow(sizes, 12, a->Row2, a->Dy2) -
                      TEscherImageAnchorRecord::CalcAbsRow(sizes, 12, 12, a->Dy1);
  EXPECT_LE(std::abs(now - height), 510 / 2 + 1);
  EXPECT_LT(a->Row2, 16);  // the rows there are higher: fewer of them
}

// Copies and moves through the tree find the destination sheet's sizes:
// from a scope made once for the operation, else from the sheet model.
TEST(ClientAnchors, CopiesAndTreeMovesMeasureTheDestinationSheet) {
  std::vector<int32_t> heights(20, 255);
  const TAnchorSizeTable source(heights, 255, {}, 2048);
  for (auto& h : heights) h = 510;
  const TAnchorSizeTable dest(heights, 510, {}, 2048);
  TDrawingFixture from, to;
  TEscherImageAnchorRecord* a = from.AddObject(Anchor(TZozAnchorType::MoveAndDontResize, 2, 1, 0, 6, 2, 0), &source);
  DAziZada xls;
  xls.NewFile(1);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, &sheet, false);
  std::unique_ptr<TEscherRecord> copy;
  {
    TAnchorSizesScope scope(&sheet, &dest);
    copy = TEscherRecord::Clone(a, 0, 0, &to.DwgCache, &to.GroupCache, info);
  }
  auto& c = static_cast<TEscherImageAnchorRecord&>(*copy);
  // Four rows and a bit at 255 are two rows and a bit at 510.
  EXPECT_EQ(std::pair(c.Row1, c.Row2), std::pair(2, 4));
  EXPECT_EQ(std::pair(a->Row1, a->Row2), std::pair(2, 6));

  // Through the tree, with the sheet model's sizes: cells shifted down in
  // a few columns move the object, which gets its height back over the
  // sheet's rows, twice as high as those it was measured on.
  for (int32_t r = 1; r <= 40; ++r) xls.SetRowHeight(r, 510);
  RegisterAnchorSheetSizes();
  TSheetInfo same(0, 0, 0, nullptr, nullptr, nullptr, &sheet, false);
  // The provider stays registered: a workbook object registers it once for
  // the process, and the suites after this one rely on it.
  from.Root->ArrangeInsertRange(TXlsCellRange::Create(0, 0, 0, 3), 2, 0, same, false);
  EXPECT_EQ(std::pair(a->Row1, a->Row2), std::pair(4, 6));
  EXPECT_EQ(a->Dy1, 15);
}

TEST(ClientAnchors, BytesLoadClampAndSaveWithTheXlsLimits) {
  TDrawingFixture dwg;
  // flags 0x0012, Col1 3, Dx1 2000 (clamped), Row1 7, Dy1 300 (clamped),
  // Col2 2, Dx2 5, Row2 6: reversed corners take the first corner.
  const TBytes body{0x12, 0, 3, 0, 0xD0, 0x07, 7, 0, 0x2C, 1, 2, 0, 5, 0, 6, 0, 9, 0};
  TEscherImageAnchorRecord a(TEscherRecordHeader(0, Msofbt::ClientAnchor, 18), &dwg.GroupCache, nullptr, nullptr,
                             false);
  a.LoadBiff8(body);
  EXPECT_EQ(a.Flag, 0x12);
  EXPECT_EQ(a.Get_AnchorType(), TZozAnchorType::MoveAndDontResize);
  EXPECT_EQ(a.Dx1, 1024);
  EXPECT_EQ(a.Dy1, 255);
  EXPECT_EQ(std::pair(a.Row2, a.Dy2), std::pair(7, 255));
  EXPECT_EQ(std::pair(a.Col2, a.Dx2), std::pair(3, 1024));

  // Chart coordinates: 0xFFFF reads as -1 and is written as 0 with offset 0.
  TEscherImageAnchorRecord chart(TEscherRecordHeader(0, Msofbt::ClientAnchor, 18), nullptr, nullptr, nullptr, true);
  chart.LoadBiff8(TBytes{0, 0, 0xFF, 0xFF, 9, 0, 10, 0, 11, 0, 0xA0, 0x0F, 0, 0, 0x70, 0x17, 0, 0});
  EXPECT_EQ(chart.Col1, -1);
  const TBytes saved = chart.GetBiff8Data(nullptr);
  EXPECT_EQ(saved[2], 0);
  EXPECT_EQ(saved[4], 0);  // its offset too
  EXPECT_EQ(saved[14] | (saved[15] << 8), 4000);  // 6000 clamped

  // Col1 256 passes as 255 and is written as 256; row 70000 is moved up
  // with the object's height; Col1 257 is too many.
  const TAnchorSizeTable sizes({}, 255, {}, 2048);
  TEscherImageAnchorRecord big(TEscherRecordHeader(0, Msofbt::ClientAnchor, 18), nullptr, nullptr, nullptr, false);
  big.Row1 = 65530;
  big.Row2 = 70000;
  big.Col1 = 256;
  big.Col2 = 256;
  big.Dy2 = 255;
  const TBytes moved = big.GetBiff8Data(&sizes);
  EXPECT_EQ(moved[2] | (moved[3] << 8), 256);
  // The same 4471 rows' height, ending at the bottom of row 65535.
  EXPECT_EQ(moved[6] | (moved[7] << 8), 65536 - 4471);
  EXPECT_EQ(moved[8], 0);
  EXPECT_EQ(moved[14] | (moved[15] << 8), 65535);
  EXPECT_EQ(moved[16], 255);
  EXPECT_EQ(big.Row1, 65530);  // the record itself is unchanged
  big.Col1 = 257;
  EXPECT_THROW(big.GetBiff8Data(&sizes), EDedoDivException);
}

TEST(ClientAnchors, CopyRulesAndDeleteRulesByKind) {
  TDrawingFixture dwg;
  TEscherImageAnchorRecord* resize = dwg.AddObject(Anchor(TZozAnchorType::MoveAndResize, 2, 2, 0, 4, 4, 0));
  bool inRange = false;
  EXPECT_TRUE(resize->AllowCopy(false, 0, 10, 0, 10, inRange));
  EXPECT_TRUE(inRange);
  EXPECT_FALSE(resize->AllowCopy(false, 3, 10, 0, 10, inRange));
  EXPECT_FALSE(inRange);
  resize->Flag = 1;  // reads as MoveAndResize, is not copied
  EXPECT_EQ(resize->Get_AnchorType(), TZozAnchorType::MoveAndResize);
  EXPECT_FALSE(resize->AllowCopy(true, 0, 10, 0, 10, inRange));
  resize->Flag = 3;
  EXPECT_FALSE(resize->AllowCopy(false, 0, 10, 0, 10, inRange));
  EXPECT_TRUE(resize->AllowCopy(true, 0, 10, 0, 10, inRange));
  EXPECT_FALSE(resize->AllowDelete(0, 10, 0, 10));
  resize->Flag = 0;
  EXPECT_TRUE(resize->AllowDelete(0, 10, 0, 10));
  resize->Linked = true;
  EXPECT_FALSE(resize->AllowDelete(0, 10, 0, 10));
  EXPECT_FALSE(resize->AllowCopy(false, 0, 10, 0, 10, inRange));
}

// A comment's anchor is never restored: its client data says so.
class TCommentData : public TBaseClientData {
 public:
  TCommentData() {
    TBytes data{0x15, 0, 0x12, 0, 25, 0, 1, 0, 0x11, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0,    0, 0,    0, 0,  0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
    Obj = TObjRecord::Load(data, nullptr, nullptr);
  }
  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo&) override { return std::make_unique<TCommentData>(); }
  TObjRecord* ObjRecord() const override { return Obj.get(); }
  int32_t GetId() const override { return Obj->ObjId(); }
  void SaveToStream(IDataStream&, TSaveData&) override {}
  int64_t TotalSize() const override { return 0; }
  std::unique_ptr<TObjRecord> Obj;
};

TEST(ClientAnchors, CommentsKeepTheirCornersAndSaveCommentCoordinates) {
  const TAnchorSizeTable sizes({}, 255, {500, 600, 700, 800, 900}, 1000);
  TDrawingFixture dwg;
  TEscherImageAnchorRecord* a = dwg.AddObject(Anchor(TZozAnchorType::DontMoveAndDontResize, 1, 1, 10, 3, 3, 20));
  auto* shape = static_cast<TEscherSpContainerRecord*>(a->Parent());
  auto data = std::make_unique<TEscherClientDataRecord>(&dwg.GroupCache, &dwg.DwgCache, shape);
  data->AssignClientData(std::make_unique<TCommentData>(), false);
  shape->ContainedRecords().Add(std::move(data));
  ASSERT_TRUE(a->IsThisComment());
  // Reversed corners stay reversed for a comment set with a sheet.
  a->SetAnchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 5, 0, 4, 0, 2, 0, 1, 0), &sizes);
  EXPECT_EQ(std::pair(a->Row1, a->Row2), std::pair(5, 2));
  EXPECT_EQ(a->SaveRect, nullptr);
  a->SetAnchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 10, 2, 100, 3, 20, 4, 200), &sizes);
  const auto rect = a->SaveCommentCoords(&sizes, 1, 1);
  EXPECT_EQ(rect->Fx1, 100 * 700);  // from the left edge of column C, right of the cell
  EXPECT_EQ(rect->Fy1, 10 * 255);
  a->Row1 = a->Col1 = a->Row2 = a->Col2 = 0;
  a->RestoreCommentCoords(*rect, &sizes, 1, 1);
  EXPECT_EQ(std::tuple(a->Row1, a->Dy1, a->Col1, a->Dx1), std::tuple(1, 10, 2, 100));
  EXPECT_EQ(std::tuple(a->Row2, a->Dy2, a->Col2, a->Dx2), std::tuple(3, 20, 4, 200));
  EXPECT_EQ(dwg.DwgCache.MaxObjId, 1);
}

// The tables answer as a walk over the lines: distances, and the line at a
// distance (zero-size lines included), on random sizes.
TEST(AnchorSizes, TableAnswersAsTheWalk) {
  std::mt19937 rng(53);
  for (int round = 0; round < 20; ++round) {
    std::vector<int32_t> rows(size_t(rng() % 40)), cols(size_t(rng() % 40));
    for (auto& h : rows) h = int32_t(rng() % 4 == 0 ? 0 : rng() % 500);
    for (auto& w : cols) w = int32_t(rng() % 4 == 0 ? 0 : rng() % 3000);
    const int32_t defRow = int32_t(rng() % 3 == 0 ? 0 : 255), defCol = int32_t(rng() % 3 == 0 ? 0 : 2048);
    const TAnchorSizeTable table(rows, defRow, cols, defCol);
    struct TWalk : TAnchorSheetSizes {
      const TAnchorSizeTable* T;
      int32_t RowHeight(int32_t r) const override { return T->RowHeight(r); }
      int32_t ColWidth(int32_t c) const override { return T->ColWidth(c); }
    } walk;
    walk.T = &table;
    for (int i = 0; i < 200; ++i) {
      const int32_t a = int32_t(rng() % 60), b = int32_t(rng() % 60), max = int32_t(rng() % 70);
      ASSERT_EQ(table.RowsDistance(a, b), walk.RowsDistance(a, b));
      ASSERT_EQ(table.ColsDistance(a, b), walk.ColsDistance(a, b));
      const int64_t d = int64_t(rng() % 40000) - 15000;
      if (a <= max) {
        ASSERT_EQ(table.RowAtDistance(a, d, max), walk.RowAtDistance(a, d, max)) << a << " " << d << " " << max;
        ASSERT_EQ(table.ColAtDistance(a, d * 4, max), walk.ColAtDistance(a, d * 4, max));
      }
    }
  }
}

// The sheet's table lists the columns up to its last run of column
// properties and gives every column after them one width: whatever the
// runs, each column measures as the sheet says, and distances and the
// column at a distance answer as a walk over the sheet's own widths.
TEST(AnchorSizes, SheetTableMeasuresEveryColumnAsTheSheet) {
  const int32_t last = TZozConsts::Max_Columns() + 1;  // 1-based
  struct TLayout {
    const char* Name;
    std::function<void(DAziZada&)> Set;
  };
  const TLayout layouts[] = {
      {"no runs", [](DAziZada&) {}},
      {"a run in the middle", [](DAziZada& x) { x.SetColWidth(300, 310, 5000); }},
      {"hidden columns", [](DAziZada& x) { x.SetColHidden(4, 6, true); }},
      {"the last column alone", [last](DAziZada& x) { x.SetColWidth(last, 700); }},
      {"a run to the last column", [last](DAziZada& x) {
         x.SetColWidth(2, 900);
         x.SetColWidth(5000, last, 4100);
       }},
      {"every column", [last](DAziZada& x) { x.SetColWidth(1, last, 1234); }},
      {"hidden to the last column", [last](DAziZada& x) { x.SetColHidden(20, last, true); }},
  };
  for (const TLayout& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    DAziZada xls;
    xls.NewFile(1);
    layout.Set(xls);
    TSheet& sheet = xls.Workbook().Sheets().Item(0);
    const std::unique_ptr<TAnchorSheetSizes> table = MakeAnchorSheetSizes(sheet);
    const TSheetRowColProps props = sheet.RowColProps();
    struct TWalk : TAnchorSheetSizes {
      const TSheetRowColProps* P;
      int32_t RowHeight(int32_t r) const override { return P->GetRowHeight(r, true); }
      int32_t ColWidth(int32_t c) const override {
        return P->GetColWidth(std::min(c, TZozConsts::Max_Columns()), true);
      }
    } walk;
    walk.P = &props;
    for (int32_t c = 0; c <= last + 2; ++c) ASSERT_EQ(table->ColWidth(c), walk.ColWidth(c)) << c;
    for (const int32_t c : {0, 1, 5, 300, 310, 311, 4999, 5000, last - 1, last, last + 3}) {
      ASSERT_EQ(table->ColsDistance(0, c), walk.ColsDistance(0, c)) << c;
      ASSERT_EQ(table->ColsDistance(c, 7), walk.ColsDistance(c, 7)) << c;
      for (const int64_t d : {int64_t(0), int64_t(1), int64_t(2340) * 1024, int64_t(5000) * 1024 * 12, -int64_t(3000) * 1024})
        ASSERT_EQ(table->ColAtDistance(std::min(c, last - 1), d, last - 1),
                  walk.ColAtDistance(std::min(c, last - 1), d, last - 1))
            << c << " " << d;
    }
  }
}

} }  // namespace
}  // namespace dedodiv
