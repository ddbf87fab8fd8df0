// Cell hyperlinks: the HLINK body per kind (flags and moniker), the tip
// record, reading back, malformed bodies, and the list following inserted,
// deleted and moved cells.

#include "spreadsheet/model/hyperlinks.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

THyperLink Link(THyperLinkType type, const UString& text, const UString& description = u"",
                const UString& textMark = u"", const UString& hint = u"") {
  return THyperLink::Create(type, text, description, u"", textMark, hint);
}

uint32_t FlagsOf(const TBytes& body) { return byte_fields::GetCardinal(body, 28); }

// Saves one link and reads its records back.
std::vector<std::pair<uint16_t, TBytes>> SaveOne(THLinkRecord& link) {
  TMemoryDataStream stream;
  TSaveData saveData;
  const int32_t size = link.TotalSize();
  link.SaveToStream(stream, saveData);
  EXPECT_EQ(size, int32_t(stream.Bytes.size()));
  return SplitRecords(stream.Bytes);
}

TEST(HLink, EachKindWrittenAndReadBack) {
  struct Case {
    THyperLink link;
    uint32_t flags;
  };
  const Case cases[] = {
      {Link(THyperLinkType::URL, u"http://example.com/a"), 0x003},
      {Link(THyperLinkType::URL, u"http://example.com/a", u"Home"), 0x017},
      {Link(THyperLinkType::CurrentWorkbook, u"", u"", u"Sheet2!A1"), 0x008},
      {Link(THyperLinkType::UNC, u"\\\\server\\share\\f.xls"), 0x103},
      {Link(THyperLinkType::LocalFile, u"..\\..\\dir\\f.x"), 0x001},
      {Link(THyperLinkType::LocalFile, u"C:\\dir\\f.xls", u"", u"A1"), 0x00B},
      {Link(THyperLinkType::LocalFile, u"dir\\\x4E2D.xls"), 0x001},
  };
  for (const Case& c : cases) {
    auto link = THLinkRecord::CreateNew(TXlsCellRange::Create(2, 1, 3, 1), c.link);
    auto recs = SaveOne(*link);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].first, 0x01B8);
    EXPECT_EQ(FlagsOf(recs[0].second), c.flags) << int(c.link.FLinkType);
    auto back = THLinkRecord::CreateFromBiff8(recs[0].second);
    EXPECT_EQ(back->GetProperties(u""), c.link);
    EXPECT_EQ(back->GetCellRange().Top, 2);
    EXPECT_EQ(back->GetCellRange().Bottom, 3);
  }
}

TEST(HLink, FileMonikerBody) {
  auto link = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                      Link(THyperLinkType::LocalFile, u"..\\..\\abc\\d.x"));
  TBytes body = SaveOne(*link)[0].second;
  // Range, class id, version and flags, then the file moniker class id.
  size_t p = 32 + 16;
  EXPECT_EQ(byte_fields::GetWord(body, p), 2);
  EXPECT_EQ(byte_fields::GetCardinal(body, p + 2), 8u);
  EXPECT_EQ(TBytes(body.begin() + p + 6, body.begin() + p + 14), (TBytes{'a', 'b', 'c', '\\', 'd', '.', 'x', 0}));
  // A character above 255 gets "?" in the one-byte copy and a UTF-16 part that reading prefers.
  auto wide = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                      Link(THyperLinkType::LocalFile, u"\x4E2D"));
  body = SaveOne(*wide)[0].second;
  EXPECT_EQ(body[p + 6], '?');
  EXPECT_EQ(THLinkRecord::CreateFromBiff8(body)->FText, u"\x4E2D");
}

TEST(HLink, TipIsWrittenTrimmedAndRemovedWithAnEmptyHint) {
  const UString longTip(300, u't');
  auto link = THLinkRecord::CreateNew(TXlsCellRange::Create(4, 2, 4, 2),
                                      Link(THyperLinkType::URL, u"http://x", u"", u"", longTip));
  EXPECT_EQ(link->GetProperties(u"").FHint, longTip);
  auto recs = SaveOne(*link);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].first, 0x0800);
  EXPECT_EQ(recs[1].second.size(), size_t(12 + 2 * 255));
  auto tip = TScreenTipRecord::CreateFromBiff8(recs[1].second);
  EXPECT_EQ(tip->FText, UString(255, u't'));
  EXPECT_EQ(tip->FirstRow, 4);
  EXPECT_EQ(tip->LastCol, 2);
  // A surrogate pair across the cut is not split.
  UString pairs = UString(254, u'a') + u"\xD83D\xDE00";
  EXPECT_EQ(TScreenTipRecord::CreateNew(pairs)->TrimmedText(), UString(254, u'a'));

  link->SetProperties(Link(THyperLinkType::URL, u"http://x"));
  EXPECT_EQ(SaveOne(*link).size(), 1u);
}

TEST(HLink, MalformedBodiesAreRefused) {
  auto link = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                      Link(THyperLinkType::URL, u"http://example.com", u"Desc", u"mark"));
  TBytes body = SaveOne(*link)[0].second;
  for (size_t cut : {size_t(0), size_t(20), size_t(31), body.size() - 1, body.size() - 10}) {
    TBytes shortBody(body.begin(), body.begin() + cut);
    EXPECT_EQ(XlsErrorOf([&] { THLinkRecord::CreateFromBiff8(shortBody); }), TXlsErr::ErrInvalidHyperLink) << cut;
  }
  // A count claiming more than the data holds.
  TBytes huge = body;
  byte_fields::SetCardinal(huge, 32, 0x7FFFFFFF);
  EXPECT_EQ(XlsErrorOf([&] { THLinkRecord::CreateFromBiff8(huge); }), TXlsErr::ErrInvalidHyperLink);
  EXPECT_EQ(XlsErrorOf([] { TScreenTipRecord::CreateFromBiff8(TBytes(8)); }), TXlsErr::ErrInvalidHyperLink);
  // A body too large for one record is refused by the size pass.
  auto big = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                     Link(THyperLinkType::URL, UString(5000, u'u')));
  EXPECT_EQ(XlsErrorOf([&] { big->TotalSize(); }), TXlsErr::ErrInvalidHyperLink);
  auto far = THLinkRecord::CreateNew(TXlsCellRange::Create(70000, 0, 70000, 0), Link(THyperLinkType::URL, u"x"));
  TMemoryDataStream stream;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { far->SaveToStream(stream, saveData); }), TXlsErr::ErrTooManyRows);
  EXPECT_TRUE(stream.Bytes.empty());
}

std::vector<TXlsCellRange> Ranges(const THLinkList& list) {
  std::vector<TXlsCellRange> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i)->GetCellRange());
  return out;
}

bool Same(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right;
}

TEST(HLinkList, FollowsAnInsertedColumn) {
  THLinkList list;
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0), Link(THyperLinkType::URL, u"a")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(1, 2, 1, 3), Link(THyperLinkType::URL, u"b")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(2, 1, 2, 1), Link(THyperLinkType::URL, u"c")));
  // One whole column inserted at B.
  const TXlsCellRange column = TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1);
  list.InsertAndCopyRange(column, TZozInsertMode::ShiftColRight, 0, 1, 0, 1, TRangeCopyMode::None, true);
  auto r = Ranges(list);
  EXPECT_TRUE(Same(r[0], TXlsCellRange::Create(0, 0, 0, 0)));
  EXPECT_TRUE(Same(r[1], TXlsCellRange::Create(1, 3, 1, 4)));
  EXPECT_TRUE(Same(r[2], TXlsCellRange::Create(2, 2, 2, 2)));
  // Another sheet's change leaves the links alone.
  list.InsertAndCopyRange(column, TZozInsertMode::ShiftColRight, 0, 1, 0, 1, TRangeCopyMode::None, false);
  EXPECT_TRUE(Same(list.Item(2)->GetCellRange(), TXlsCellRange::Create(2, 2, 2, 2)));
}

TEST(HLinkList, DeleteMoveAndCopy) {
  const TXlsCellRange rows5to9 = TXlsCellRange::Create(5, 0, 9, TZozConsts::Max_Columns());
  THLinkList list;
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(6, 0, 7, 0), Link(THyperLinkType::URL, u"inside")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(3, 1, 12, 1), Link(THyperLinkType::URL, u"through")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(20, 2, 21, 2), Link(THyperLinkType::URL, u"below")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(8, 3, 14, 3), Link(THyperLinkType::URL, u"tail")));
  list.DeleteRange(rows5to9, 1, 0, true);
  auto r = Ranges(list);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(Same(r[0], TXlsCellRange::Create(3, 1, 7, 1)));
  EXPECT_TRUE(Same(r[1], TXlsCellRange::Create(15, 2, 16, 2)));
  EXPECT_TRUE(Same(r[2], TXlsCellRange::Create(5, 3, 9, 3)));

  THLinkList moved;
  moved.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0), Link(THyperLinkType::URL, u"src")));
  moved.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 2, 0, 2), Link(THyperLinkType::URL, u"dest")));
  moved.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(1, 1, 2, 1), Link(THyperLinkType::URL, u"overlap")));
  moved.MoveRange(TXlsCellRange::Create(0, 0, 1, 1), 0, 2, true);
  ASSERT_EQ(moved.Count(), 2);
  EXPECT_EQ(moved.Item(0)->FText, u"src");
  EXPECT_TRUE(Same(moved.Item(0)->GetCellRange(), TXlsCellRange::Create(0, 2, 0, 2)));
  EXPECT_EQ(moved.Item(1)->FText, u"overlap");

  // Two copies of row 0 inserted above row 1.
  THLinkList copied;
  copied.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 1, 0, 1), Link(THyperLinkType::URL, u"x")));
  const TXlsCellRange row0 = TXlsCellRange::Create(0, 0, 0, TZozConsts::Max_Columns());
  copied.InsertAndCopyRange(row0, TZozInsertMode::ShiftRowDown, 1, 0, 2, 0, TRangeCopyMode::All, true);
  r = Ranges(copied);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].Top, 1);
  EXPECT_EQ(r[2].Top, 2);
  EXPECT_EQ(XlsErrorOf([&] { copied.CopyFrom(&copied); }), TXlsErr::ErrInternal);
  copied.ClearRange(TXlsCellRange::Create(1, 0, 5, 5));
  EXPECT_EQ(copied.Count(), 1);
}

TEST(HLinkList, SavedSortedAndByRange) {
  THLinkList list;
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(9, 0, 9, 0), Link(THyperLinkType::URL, u"late")));
  list.Add(THLinkRecord::CreateNew(TXlsCellRange::Create(1, 0, 1, 0), Link(THyperLinkType::URL, u"early")));
  TMemoryDataStream stream;
  TSaveData saveData;
  const TXlsCellRange block = TXlsCellRange::Create(0, 0, 5, 5);
  EXPECT_EQ(list.TotalSize(block), list.Item(1)->TotalSize());
  list.SaveToStream(stream, saveData, TXlsCellRange::Null());
  auto recs = SplitRecords(stream.Bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(THLinkRecord::CreateFromBiff8(recs[0].second)->FText, u"early");
  int32_t seen = 0;
  list.Loop(TXlsCellRange::Create(0, 0, 9, 0), true, [&](THLinkRecord&) { ++seen; });
  EXPECT_EQ(seen, 2);
}

} }  // namespace
}  // namespace dedodiv
