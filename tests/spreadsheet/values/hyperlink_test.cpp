#include "spreadsheet/values/hyperlink.h"

#include <gtest/gtest.h>

#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(HyperLink, NullDependsOnKindAndTheFourTexts) {
  EXPECT_TRUE(THyperLink::Create().IsNull());
  THyperLink hintOnly = THyperLink::Create(THyperLinkType::URL, u"", u"", u"", u"", u"tip");
  EXPECT_TRUE(hintOnly.IsNull());
  hintOnly.FBaseUrl = u"x://h/";
  EXPECT_TRUE(hintOnly.IsNull());
  EXPECT_FALSE(THyperLink::Create(THyperLinkType::LocalFile, u"", u"", u"", u"").IsNull());
  EXPECT_FALSE(THyperLink::Create(THyperLinkType::URL, u"", u"", u"_blank", u"").IsNull());
  THyperLink full = THyperLink::Create(THyperLinkType::URL, u"a.htm", u"x://h/dir/", u"desc", u"frame", u"mark", u"tip");
  EXPECT_EQ(full.FBaseUrl, u"x://h/dir/");
  EXPECT_EQ(full.FDescription, u"desc");
  EXPECT_EQ(full.FHint, u"tip");
}

TEST(HyperLink, FullUrlJoinsBaseTargetAndMark) {
  struct Case {
    THyperLinkType type;
    const char16_t *text, *base, *mark, *expected;
  } cases[] = {
      {THyperLinkType::URL, u"x://h/p.htm", u"", u"", u"x://h/p.htm"},
      {THyperLinkType::URL, u"img.png", u"x://h/dir/page.htm", u"", u"x://h/dir/img.png"},
      {THyperLinkType::URL, u"/root.htm", u"x://h/dir/p", u"top", u"x://h/root.htm#top"},
      {THyperLinkType::LocalFile, u"o.xlsx", u"C:\\docs\\f.xlsx", u"Sheet1!A1", u"C:\\docs\\o.xlsx#Sheet1!A1"},
      {THyperLinkType::LocalFile, u"C:\\x.xlsx", u"C:\\docs\\f.xlsx", u"#B2", u"C:\\x.xlsx#B2"},
      {THyperLinkType::UNC, u"\\\\srv\\share\\f.xls", u"", u"", u"\\\\srv\\share\\f.xls"},
      {THyperLinkType::URL, u"", u"", u"A1", u"#A1"},
      {THyperLinkType::CurrentWorkbook, u"Sheet2!B3", u"x://ignored/", u"", u"#Sheet2!B3"},
      {THyperLinkType::CurrentWorkbook, u"", u"", u"Name1", u"#Name1"},
      {THyperLinkType::CurrentWorkbook, u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    THyperLink l = THyperLink::Create(c.type, c.text, c.base, u"", u"", c.mark, u"");
    EXPECT_EQ(l.Get_FullUrl(), c.expected) << static_cast<int>(c.type);
  }
}

TEST(DataValidationInfo, EmptyEqualsTheRecordMadeFromDefaults) {
  TDataValidationInfo made = TDataValidationInfo::Create(
      TDataValidationDataType::AnyValue, TDataValidationConditionType::Between, u"", u"", false, false, false, false,
      u"", u"", false, u"", u"", TDataValidationIcon::Stop);
  EXPECT_EQ(made, TDataValidationInfo::Empty());
  TDataValidationInfo list = TDataValidationInfo::Create(
      TDataValidationDataType::List, TDataValidationConditionType::Between, u"\"a,b\"", u"", true, true, true, true,
      u"Err", u"Bad", true, u"In", u"Pick", TDataValidationIcon::Warning);
  EXPECT_EQ(list.FImeMode, TDataValidationImeMode::NoControl);
  EXPECT_EQ(list.FInputBoxText, u"Pick");
  EXPECT_FALSE(list == TDataValidationInfo::Empty());
  TSheetView v = TSheetView::Create(TSheetViewType::PageLayout, true, false, 100, 85, 60);
  EXPECT_EQ(v.FZoomPageLayout, 85);
  EXPECT_EQ(TPrintOptionSet({TPrintOptions::NoPls, TPrintOptions::UsePage}).ToBits(), 0x84u);
}

} }  // namespace
}  // namespace dedodiv
