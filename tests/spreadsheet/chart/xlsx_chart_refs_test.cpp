// References and literals of xlsx charts: formulas that follow inserted and
// copied cells with the shortcut of their bounds, copies that own their
// tokens, literals that never move, and a formula that cannot follow a
// change keeping what it had.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_refs.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

TEST(XlsxChartFormulaRecord, InsertionsFollowTheCellsAndBoundsSkipWhatCannotReachThem) {
  auto xls = NewBook();
  auto f = Parse(*xls, u"=Data!$B$2:$B$5");
  TSheetInfo info = InfoFor(*xls, 0);
  EXPECT_FALSE(f->Bounds);

  // A column before B moves the reference and records what it covers.
  f->ArrangeInsertRange(ColumnsFrom(1, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$5");
  ASSERT_TRUE(f->Bounds);
  EXPECT_EQ(f->Bounds->Row1, 1);
  EXPECT_EQ(f->Bounds->Row2, 4);
  EXPECT_EQ(f->Bounds->Col1, 2);

  // Rows below the data change nothing, twice.
  f->ArrangeInsertRange(RowsFrom(10, 3), 3, 0, info);
  f->ArrangeInsertRange(RowsFrom(10, 3), 3, 0, info);
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$5");

  // The skip is decided by the bounds alone: bounds that say the formula
  // ends above row 4 make a row inserted there, inside the data, pass it by.
  f->Bounds->Row1 = 0;
  f->Bounds->Row2 = 1;
  f->ArrangeInsertRange(RowsFrom(3, 1), 1, 0, info);
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$5");
  // Without bounds the tokens are walked.
  f->Bounds.reset();
  f->ArrangeInsertRange(RowsFrom(3, 1), 1, 0, info);
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$6");

  // A change on another sheet leaves it.
  TSheetInfo onOther = InfoFor(*xls, 1);
  f->ArrangeInsertRange(ColumnsFrom(0, 2), 0, 2, onOther);
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$6");
}

// A chart copied with its cells: its references go along with them.
TEST(XlsxChartFormulaRecord, CopiesMoveReferencesWhateverTheBounds) {
  auto xls = NewBook();
  TSheetInfo info = InfoFor(*xls, 0);
  struct TCase {
    const char16_t* Text;
    const char16_t* After;
  };
  for (const TCase& c : {TCase{u"=Data!B2:B5", u"Data!B7:B10"}, TCase{u"=Data!$B$2:$B$5", u"Data!$B$7:$B$10"},
                         TCase{u"=Data!B$2:$C5", u"Data!B$7:$C10"}}) {
    auto f = Parse(*xls, c.Text);
    // Bounds that would exclude an insertion at the copy's rows.
    f->Bounds = std::make_unique<TFormulaBounds>();
    f->Bounds->Row1 = f->Bounds->Row2 = 5000;
    f->ArrangeCopyRange(5, 0, info);
    EXPECT_EQ(Text(*xls, *f), c.After) << std::string(c.Text, c.Text + 3);
  }
}

TEST(XlsxChartFormulaRecord, ClonesClearedBoundsAndExternalReferences) {
  auto xls = NewBook();
  TSheetInfo info = InfoFor(*xls, 0);
  auto f = Parse(*xls, u"=Data!$B$2:$B$5");
  f->ArrangeInsertRange(ColumnsFrom(0, 1), 0, 1, info);
  ASSERT_TRUE(f->Bounds);
  ASSERT_NE(f->Bounds->Sheet1, -1);

  // A clone has no bounds and tokens of its own.
  auto copy = f->Clone(false, nullptr);
  EXPECT_FALSE(copy->Bounds);
  EXPECT_NE(copy->Tokens.get(), f->Tokens.get());
  copy->ArrangeInsertRange(ColumnsFrom(0, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *copy), u"Data!$D$2:$D$5");
  EXPECT_EQ(Text(*xls, *f), u"Data!$C$2:$C$5");

  // Bounds that name a sheet go; bounds without one stay.
  f->ClearBoundsToExternalSheets();
  EXPECT_FALSE(f->Bounds);
  f->Bounds = std::make_unique<TFormulaBounds>();
  f->Bounds->Row1 = f->Bounds->Row2 = 3;
  f->ClearBoundsToExternalSheets();
  EXPECT_TRUE(f->Bounds);

  // Chart references are three-dimensional: they count as external ones.
  EXPECT_TRUE(f->HasExternRefs());
  EXPECT_FALSE(TXlsxChartFormulaRecord().HasExternRefs());
}

TEST(XlsxChartFormulaRecord, AFormulaThatCannotFollowKeepsItsTokens) {
  auto xls = NewBook();
  // An area followed by an array anchor, which cannot leave its sheet.
  const TBytes data = {0x3B, 0, 0, 1, 0, 4, 0, 4, 0, 4, 0, 0x01, 0xE8, 0xFD, 1, 0};
  bool subtotal = false, aggregate = false;
  TXlsxChartFormulaRecord f(TTokenManipulator::CreateFromBiff8(nullptr, -1, -1, data, 0, int32_t(data.size()),
                                                               false, nullptr, subtotal, aggregate));
  const auto before = f.Tokens->Clone(false, nullptr);
  std::vector<UString> reports;
  TDedoDivTrace::Set_OnError([&](const TDedoDivErrorInfo& e) { reports.push_back(e.Get_Message()); });
  TSheetInfo info = InfoFor(*xls, 0);
  f.ArrangeCopyRange(TZozConsts::Max_Rows(), 0, info);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_TRUE(f.Tokens->SameTokens(before.get()));
  EXPECT_FALSE(f.Bounds);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(u"Error in Chart formula"), UString::npos);
}

// A number literal of three points with indexes 0, 2 and 3.
std::unique_ptr<TXlsxChartNumRef> Literal() {
  auto lit = std::make_unique<TXlsxChartNumRef>();
  lit->NumCache = std::make_unique<TXlsxChartNumData>();
  lit->NumCache->FormatCode = u"0.0";
  for (int64_t i : {0, 2, 3}) lit->NumCache->Pt.push_back(TXlsxChartNumVal{u"", TCellValue(double(i) * 10), i});
  return lit;
}

TEST(XlsxChartRefs, EveryHolderPassesChangesToItsFormulaAndLiteralsNeverMove) {
  auto xls = NewBook();
  TSheetInfo info = InfoFor(*xls, 0);
  auto strRef = [&](const UString& text) {
    auto r = std::make_unique<TXlsxChartStrRef>();
    r->f = Parse(*xls, text);
    return r;
  };
  // Each holder over Data!$D$2:$D$5, and the formula it holds.
  struct THolder {
    const char* Name;
    std::function<void(TSheetInfo&)> Insert;
    std::function<bool()> External;
    std::function<const TXlsxChartFormulaRecord*()> Formula;
  };
  TXlsxChartTx tx;
  tx.StrRef = strRef(u"=Data!$D$2:$D$5");
  TXlsxChartAxDataSource cat(TAxDataSourceType::StrRef);
  cat.RefOrLit = strRef(u"=Data!$D$2:$D$5");
  TXlsxChartNumDataSource val;
  val.IsNumRef = true;
  val.NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
  val.NumRefOrLit->f = Parse(*xls, u"=Data!$D$2:$D$5");
  const std::vector<THolder> holders = {
      {"tx", [&](TSheetInfo& i) { tx.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, i); },
       [&] { return tx.HasExternRefs(); }, [&] { return tx.StrRef->f.get(); }},
      {"cat", [&](TSheetInfo& i) { cat.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, i); },
       [&] { return cat.HasExternRefs(); }, [&] { return cat.RefOrLit->f.get(); }},
      {"val", [&](TSheetInfo& i) { val.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, i); },
       [&] { return val.HasExternRefs(); }, [&] { return val.NumRefOrLit->f.get(); }},
  };
  for (const THolder& h : holders) {
    h.Insert(info);
    EXPECT_EQ(Text(*xls, *h.Formula()), u"Data!$E$2:$E$5") << h.Name;
    EXPECT_TRUE(h.External()) << h.Name;
  }

  // Literals: no formula, so nothing to change and nothing external.
  TXlsxChartNumDataSource numLit;
  numLit.NumRefOrLit = Literal();
  TXlsxChartAxDataSource strLit(TAxDataSourceType::StrLit);
  auto strings = std::make_unique<TXlsxChartStrRef>();
  strings->StrCache = std::make_unique<TXlsxChartStrData>();
  strings->StrCache->Pt.push_back(TXlsxChartStrVal{u"a", 0});
  strLit.RefOrLit = std::move(strings);
  TXlsxChartTx rich;
  // Every adjustment of the family, one after the other.
  const auto adjustAll = [&](auto& holder) {
    holder.ArrangeInsertRange(ColumnsFrom(0, 1), 0, 1, info);
    holder.ArrangeInsertRange(RowsFrom(0, 2), 2, 0, info);
    holder.ArrangeMoveRange(ColumnsFrom(0, 1), 0, 4, info);
    holder.ArrangeCopyRange(5, 5, info);
    holder.ArrangeCopySheet(info);
    holder.ArrangeRenameTable(u"T", u"U");
    holder.ClearBoundsToExternalSheets();
  };
  adjustAll(numLit);
  adjustAll(strLit);
  adjustAll(rich);
  ASSERT_EQ(numLit.NumRefOrLit->NumCache->Pt.size(), 3u);
  EXPECT_EQ(numLit.NumRefOrLit->NumCache->Pt[2].Value.AsNumber(), 30.0);
  EXPECT_EQ(static_cast<TXlsxChartStrRef&>(*strLit.RefOrLit).StrCache->Pt[0].Value, u"a");
  EXPECT_FALSE(numLit.HasExternRefs());
  EXPECT_FALSE(strLit.HasExternRefs());
  EXPECT_FALSE(rich.HasExternRefs());
  EXPECT_FALSE(TXlsxChartNumDataSource().HasExternRefs());
}

// The flat points give back every point as it was put in: plain numbers,
// points of other kinds or with a format of their own, indexes that are
// not positions, and an ordering by index that keeps equal indexes in order.
TEST(XlsxChartNumPoints, PointsComeBackAsPutInAndSortByIndexStably) {
  TXlsxChartNumPoints points;
  points.PushNumber(0, 1.5);
  points.push_back(TXlsxChartNumVal{u"", TCellValue(-0.0), 1});
  points.push_back(TXlsxChartNumVal{u"0%", TCellValue(0.25), 2});
  points.push_back(TXlsxChartNumVal{u"", TCellValue(TZozFormulaErrorValue::ErrNA), 3});
  points.push_back(TXlsxChartNumVal{u"", TCellValue(UString(u"2024-01-01")), 4});
  points.push_back(TXlsxChartNumVal{u"", TCellValue(), 5});
  ASSERT_EQ(points.size(), 6u);
  EXPECT_TRUE(std::signbit(points[1].Value.AsNumber()));
  EXPECT_EQ(points[2].FormatCode, u"0%");
  EXPECT_EQ(points[2].Value.AsNumber(), 0.25);
  EXPECT_EQ(points[3].Value.AsError(), TZozFormulaErrorValue::ErrNA);
  EXPECT_EQ(points[4].Value.ToSimpleString(), u"2024-01-01");
  EXPECT_TRUE(points[5].Value.IsEmpty());
  EXPECT_EQ(points.back().idx, 5);

  // Out of order, with a repeated index and a gap.
  TXlsxChartNumPoints mixed;
  mixed.PushNumber(7, 70);
  mixed.push_back(TXlsxChartNumVal{u"0.0", TCellValue(20.0), 2});
  mixed.PushNumber(2, 21);
  mixed.PushNumber(0, 0);
  mixed.SortByIdx();
  std::vector<int64_t> indexes;
  std::vector<double> values;
  std::vector<UString> formats;
  for (const TXlsxChartNumVal& p : mixed) {
    indexes.push_back(p.idx);
    values.push_back(p.Value.AsNumber());
    formats.push_back(p.FormatCode);
  }
  EXPECT_EQ(indexes, (std::vector<int64_t>{0, 2, 2, 7}));
  EXPECT_EQ(values, (std::vector<double>{0, 20, 21, 70}));
  EXPECT_EQ(formats, (std::vector<UString>{u"", u"0.0", u"", u""}));
  mixed.clear();
  mixed.PushNumber(0, 1);
  EXPECT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].idx, 0);
  EXPECT_EQ(mixed[0].Value.AsNumber(), 1.0);
}

TXlsxChartNumPoints Numbers(const std::vector<double>& values) {
  TXlsxChartNumPoints points;
  for (size_t i = 0; i < values.size(); ++i) points.PushNumber(int64_t(i), values[i]);
  return points;
}

std::vector<double> Values(const TXlsxChartNumPoints& points) {
  std::vector<double> out;
  for (size_t i = 0; i < points.size(); ++i) out.push_back(points[i].Value.AsNumber());
  return out;
}

// Caches pooled while a drawing loads share one array only when their
// doubles are the same bit for bit, and a change to one of them, or to a
// copy, never reaches the others.
TEST(XlsxChartNumPoints, PooledAndCopiedPointsStayApartWhenOneChanges) {
  struct TChange {
    const char* Name;
    std::function<void(TXlsxChartNumPoints&)> Apply;
    std::vector<double> After;
  };
  const std::vector<TChange> changes = {
      {"a number added", [](TXlsxChartNumPoints& p) { p.PushNumber(3, 9); }, {1, 2, 3, 9}},
      {"a point of a format added", [](TXlsxChartNumPoints& p) { p.push_back({u"0%", TCellValue(0.5), 3}); },
       {1, 2, 3, 0.5}},
      {"cleared and refilled", [](TXlsxChartNumPoints& p) { p.clear(); p.PushNumber(0, 7); }, {7}},
      {"room made", [](TXlsxChartNumPoints& p) { p.reserve(100); }, {1, 2, 3}},
      {"an index out of order, sorted", [](TXlsxChartNumPoints& p) { p.PushNumber(0, 5); p.SortByIdx(); },
       {1, 5, 2, 3}},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    TXlsxChartNumPointsPool pool;
    TXlsxChartNumPoints first = Numbers({1, 2, 3}), second = Numbers({1, 2, 3});
    pool.Share(first);
    pool.Share(second);
    TXlsxChartNumPoints copy = second;
    change.Apply(second);
    EXPECT_EQ(Values(second), change.After);
    EXPECT_EQ(Values(first), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(copy), (std::vector<double>{1, 2, 3}));
    change.Apply(first);
    EXPECT_EQ(Values(first), change.After);
    EXPECT_EQ(Values(copy), (std::vector<double>{1, 2, 3}));
  }

  // Equal as numbers is not enough: the sign of a zero stays; nor are
  // points with indexes of their own or of other kinds pooled.
  TXlsxChartNumPointsPool pool;
  TXlsxChartNumPoints zero = Numbers({0.0, 1}), negativeZero = Numbers({-0.0, 1});
  pool.Share(zero);
  pool.Share(negativeZero);
  EXPECT_FALSE(std::signbit(zero[0].Value.AsNumber()));
  EXPECT_TRUE(std::signbit(negativeZero[0].Value.AsNumber()));
  TXlsxChartNumPoints gap;
  gap.PushNumber(0, 0.0);
  gap.PushNumber(2, 1);
  pool.Share(gap);
  EXPECT_EQ(gap[1].idx, 2);
  TXlsxChartNumPoints error = Numbers({0.0});
  error.push_back({u"", TCellValue(TZozFormulaErrorValue::ErrNA), 1});
  pool.Share(error);
  EXPECT_EQ(error[1].Value.AsError(), TZozFormulaErrorValue::ErrNA);
  TXlsxChartNumPoints empty;
  pool.Share(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(XlsxChartRefs, ClonesAreDeepAndKeepTheirClassAndPointIndexes) {
  auto xls = NewBook();
  TXlsxChartNumDataSource source;
  source.NumRefOrLit = Literal();
  source.NumRefOrLit->AddFutureStorage(TFutureStorageRecord(u"<c:ext/>"));
  auto copy = source.Clone(false, nullptr);
  EXPECT_FALSE(copy->IsNumRef);
  ASSERT_TRUE(copy->NumRefOrLit && copy->NumRefOrLit->NumCache);
  EXPECT_NE(copy->NumRefOrLit->NumCache.get(), source.NumRefOrLit->NumCache.get());
  EXPECT_EQ(copy->NumRefOrLit->NumCache->FormatCode, u"0.0");
  std::vector<int64_t> indexes;
  for (const auto& p : copy->NumRefOrLit->NumCache->Pt) indexes.push_back(p.idx);
  EXPECT_EQ(indexes, (std::vector<int64_t>{0, 2, 3}));
  ASSERT_TRUE(copy->NumRefOrLit->FutureStorage);
  EXPECT_EQ(copy->NumRefOrLit->FutureStorage->Count(), 1);

  // A category source keeps its kind and the class of what it holds.
  TXlsxChartAxDataSource cat(TAxDataSourceType::NumRef);
  cat.RefOrLit = std::make_unique<TXlsxChartNumRef>();
  cat.RefOrLit->f = Parse(*xls, u"=Data!$A$1:$A$3");
  auto catCopy = cat.Clone(false, nullptr);
  EXPECT_EQ(catCopy->SourceType, TAxDataSourceType::NumRef);
  ASSERT_NE(dynamic_cast<TXlsxChartNumRef*>(catCopy->RefOrLit.get()), nullptr);
  EXPECT_NE(catCopy->RefOrLit->f.get(), cat.RefOrLit->f.get());
  EXPECT_EQ(Text(*xls, *catCopy->RefOrLit->f), u"Data!$A$1:$A$3");

  // A text keeps its rich text and its reference.
  TXlsxChartTx tx;
  tx.Rich.LstStyle = u"<a:lstStyle/>";
  tx.StrRef = std::make_unique<TXlsxChartStrRef>();
  tx.StrRef->StrCache = std::make_unique<TXlsxChartStrData>();
  tx.StrRef->StrCache->Pt.push_back(TXlsxChartStrVal{u"Title", 0});
  auto txCopy = tx.Clone(false, nullptr);
  EXPECT_EQ(txCopy->Rich.LstStyle, u"<a:lstStyle/>");
  EXPECT_EQ(txCopy->StrRef->StrCache->Pt[0].Value, u"Title");
  EXPECT_FALSE(txCopy->StrRef->f);
}

} }  // namespace
}  // namespace dedodiv
