// Rich strings: runs follow their text through joining, cutting and
// replacing, and survive the BIFF8 run bytes.

#include "spreadsheet/values/rich_string.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/values/fake_font_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeFontWorkbook;
using testing::NamedFont;

const TZozFont A = NamedFont(u"A");
const TZozFont B = NamedFont(u"B");
const TZozFont C = NamedFont(u"C");

struct RunSpec {
  int32_t at;
  TZozFont font;
};

TRichString Rich(const char16_t* text, std::initializer_list<RunSpec> runs) {
  std::vector<TRTFRun> v;
  for (const RunSpec& r : runs) v.push_back(TRTFRun::Create(r.at, r.font));
  return TRichString(text, v);
}

TEST(RichString, EqualityComparesTextAndRunsInOrder) {
  EXPECT_EQ(Rich(u"ab", {{0, A}, {1, B}}), Rich(u"ab", {{0, A}, {1, B}}));
  EXPECT_NE(Rich(u"ab", {{0, A}, {1, B}}), Rich(u"ab", {{1, B}, {0, A}}));
  EXPECT_NE(TRichString(u"ab"), Rich(u"ab", {{0, A}}));
  EXPECT_NE(TRichString(u"ab"), TRichString(u"AB"));
  EXPECT_NE(Rich(u"ab", {{0, A}}), Rich(u"ab", {{0, B}}));
  EXPECT_FALSE(Rich(u"", {{0, A}}).IsEmpty());
  EXPECT_TRUE(TRichString().IsEmpty());
}

TEST(RichString, ConcatenationMovesTheRightRuns) {
  EXPECT_EQ(Rich(u"ab", {{1, A}}) + Rich(u"cd", {{0, B}}), Rich(u"abcd", {{1, A}, {2, B}}));
  // An empty side gives the other side, even when the empty side has runs.
  EXPECT_EQ(Rich(u"", {{0, A}}) + Rich(u"cd", {{1, B}}), Rich(u"cd", {{1, B}}));
  EXPECT_EQ(Rich(u"ab", {{0, A}}) + Rich(u"", {{0, B}}), Rich(u"ab", {{0, A}}));
}

TEST(RichString, PieceTakesTheRunInForceAndRunsUpToItsEnd) {
  const TRichString hello = Rich(u"Hello", {{0, A}, {3, B}});
  struct Case {
    const char16_t* piece;
    int32_t from;
    TRichString expected;
  };
  const Case cases[] = {
      {u"el", 1, Rich(u"el", {{0, A}, {2, B}})},  // B starts exactly at the piece's end
      {u"ll", 2, Rich(u"ll", {{0, A}, {1, B}})},
      {u"lo", 3, Rich(u"lo", {{0, B}})},
      {u"H", 0, Rich(u"H", {{0, A}})},
  };
  for (const Case& c : cases) EXPECT_EQ(TRichString::Create(c.piece, hello, c.from), c.expected) << c.from;
  EXPECT_EQ(TRichString::Create(u"xy", TRichString(), 3), TRichString(u"xy"));
}

TEST(RichString, ReplaceKeepsRunsInPlace) {
  struct Case {
    TRichString source;
    const char16_t* oldText;
    const char16_t* newText;
    bool caseInsensitive;
    TRichString expected;
  };
  const Case cases[] = {
      // B started inside the replaced text and goes.
      {Rich(u"abcdef", {{2, A}, {3, B}}), u"cde", u"X", false, Rich(u"abXf", {{2, A}})},
      {Rich(u"abc", {{2, A}}), u"b", u"BB", false, Rich(u"aBBc", {{3, A}})},
      {Rich(u"abc", {{2, A}}), u"B", u"BB", true, Rich(u"aBBc", {{3, A}})},
      {Rich(u"abc", {{2, A}}), u"B", u"BB", false, Rich(u"abc", {{2, A}})},
      // A run at an occurrence moves to the start of the replacement.
      {Rich(u"xaxa", {{0, A}, {1, B}, {3, C}}), u"a", u"yyy", false, Rich(u"xyyyxyyy", {{0, A}, {1, B}, {5, C}})},
      {Rich(u"", {{0, A}}), u"a", u"b", false, TRichString()},
      {Rich(u"abc", {{1, A}}), u"", u"zz", false, Rich(u"abc", {{1, A}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.source.Replace(c.oldText, c.newText, c.caseInsensitive), c.expected)
        << std::string(c.source.Value().begin(), c.source.Value().end());
  }
}

TEST(RichString, ReplaceKeepsOnlyTheLastRunLandingOnOnePosition) {
  // Runs at 1 and 2 both land after the replacement of "b" by "" at 1.
  EXPECT_EQ(Rich(u"abc", {{1, A}, {2, B}}).Replace(u"b", u""), Rich(u"ac", {{1, B}}));
}

TEST(RichString, RunAccessOutsideTheRunsIsARangeError) {
  const TRichString s = Rich(u"ab", {{0, A}});
  EXPECT_EQ(s.RTFRun(0).Font, A);
  EXPECT_THROW(s.RTFRun(1), ERangeError);
  EXPECT_THROW(s.RTFRun(-1), ERangeError);

  TuList<TRTFRun> list;
  list.Add(TRTFRun::Create(1, B));
  list.Add(TRTFRun::Create(0, A));
  EXPECT_EQ(TRichString::Create(u"ab", &list), Rich(u"ab", {{1, B}, {0, A}}));
  EXPECT_EQ(TRichString::Create(u"ab", static_cast<const TuList<TRTFRun>*>(nullptr)), TRichString(u"ab"));
}

TEST(RichStringRuns, RawBytesSortAndKeepOneRunPerPosition) {
  FakeFontWorkbook wb;
  wb.AddFont(C);  // index 0, so font indexes differ from run order
  int32_t byteCount = -1;
  const std::vector<TRTFRun> runs = {TRTFRun::Create(5, A), TRTFRun::Create(0, B), TRTFRun::Create(5, C)};
  const TBytes bytes = TRTFRun::ToRawByteArray(wb, runs, byteCount);
  // The later run at 5 (font C, index 0) wins; B is appended as index 1, and
  // the dropped run's font A is never added.
  EXPECT_EQ(bytes, (TBytes{0, 0, 1, 0, 5, 0, 0, 0}));
  EXPECT_EQ(byteCount, 8);
  EXPECT_EQ(wb.Fonts, (std::vector<TZozFont>{C, B}));
}

TEST(RichStringRuns, RawBytesRoundTripAndIgnoreTrailingBytes) {
  FakeFontWorkbook wb;
  const TRichString s = Rich(u"abcdef", {{0, A}, {70000 - 65536, B}});
  int32_t byteCount = 0;
  TBytes bytes = TRTFRun::ToRawByteArray(wb, s.GetRuns(), byteCount);
  bytes.push_back(0xFF);  // 9 bytes: two runs and a stray byte
  const TRichString back = TRichString::Create(u"abcdef", bytes, wb);
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.RTFRunCount(), 2);
  // Positions are written as their low 16 bits.
  const std::vector<TRTFRun> far = {TRTFRun::Create(65536 + 3, A)};
  EXPECT_EQ(TRTFRun::ToRawByteArray(wb, far, byteCount), (TBytes{3, 0, 0, 0}));
}

} }  // namespace
}  // namespace dedodiv
