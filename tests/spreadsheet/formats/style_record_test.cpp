#include "spreadsheet/formats/style_record.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

TSaveData IdentitySave() {
  TSaveData save;
  for (int i = 0; i < 100; ++i) save.StylesSavedAtPos.push_back(i);
  return save;
}

std::vector<uint8_t> Save(TStyleRecord& rec) {
  TMemoryDataStream out;
  TSaveData save = IdentitySave();
  rec.SaveToStream(out, save, 0);
  EXPECT_EQ(static_cast<int32_t>(out.Bytes.size()), rec.TotalSize());
  return out.Bytes;
}

TEST(BuiltInStyles, NamesAndIds) {
  int32_t level = -5;
  struct Case {
    const char16_t* name;
    int32_t id, level;
  };
  for (Case c : {Case{u" heading 1 ", 16, 0}, Case{u"rowlevel_3", 1, 2}, Case{u"COLLEVEL_7", 2, 6},
                 Case{u"RowLevel_0", -1, 0}, Case{u"RowLevel_10", -1, 0}, Case{u"RowLevel_", -1, 0},
                 Case{u"Emphasis 1 (obsolete)", 12, 0}, Case{u"", 0, 0}, Case{u"normal", 0, 0},
                 Case{u"60% - accent6", 52, 0}, Case{u"My style", -1, 0}}) {
    EXPECT_EQ(TBuiltInStyles::GetIdAndLevel(c.name, level), c.id) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    if (c.id >= 0) {
      EXPECT_EQ(level, c.level);
    }
  }
  EXPECT_EQ(TBuiltInStyles::GetName(1, 0), u"RowLevel_1");
  EXPECT_EQ(TBuiltInStyles::GetName(60, 0), u"INTERNAL__60");
  EXPECT_EQ(TBuiltInStyles::GetName(33, 0), u"Accent2");
  EXPECT_EQ(TBuiltInStyles::GetCategory(27), TStyleCategory::GoodBadNeutral);
  EXPECT_EQ(TBuiltInStyles::GetCategory(25), TStyleCategory::TitleHeading);
  EXPECT_EQ(TBuiltInStyles::GetCategory(53), TStyleCategory::DataModel);
  EXPECT_EQ(TBuiltInStyles::GetCategory(54), TStyleCategory::Custom);
}

TEST(BuiltInStyles, DefaultFormats) {
  const TZozFormat standard = [] {
    TZozFormat f = TZozFormat::CreateStandard2007();
    f.IsStyle = true;
    return f;
  }();
  EXPECT_TRUE(TBuiltInStyles::GetInternalNameDef(-1).IsNull());
  // Normal, the outline styles, Percent, the obsolete emphases and ids past the table keep the standard format.
  for (int32_t id : {0, 1, 2, 5, 12, 14, 54, 200}) EXPECT_EQ(TBuiltInStyles::GetInternalNameDef(id), standard) << id;
  // The level plays no part.
  EXPECT_EQ(TBuiltInStyles::GetDefaultStyle(17, 3), TBuiltInStyles::GetInternalNameDef(17));

  auto rgb = [](uint8_t r, uint8_t g, uint8_t b) { return TExcelColor::FromArgb(r, g, b, 0); };
  auto theme = [](TThemeColor c, double tint = 0) { return TExcelColor::FromTheme(c, tint); };

  EXPECT_EQ(TBuiltInStyles::GetInternalNameDef(3).Format, uR"x(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))x");
  EXPECT_EQ(TBuiltInStyles::GetInternalNameDef(7).Format,
            uR"x(_("$"\ * #,##0_);_("$"\ * \(#,##0\);_("$"\ * "-"_);_(@_))x");

  TZozFormat link = TBuiltInStyles::GetInternalNameDef(9);
  EXPECT_EQ(link.Font.FColor, theme(TThemeColor::FollowedHyperLink));
  EXPECT_EQ(link.Font.FUnderline, TZozUnderline::Single);
  EXPECT_EQ(link.VAlignment, TVZozAlignment::top);
  EXPECT_FALSE(link.Locked);
  EXPECT_TRUE(link.IsStyle);

  TZozFormat note = TBuiltInStyles::GetInternalNameDef(10);
  for (const TZozOneBorder* side : {&note.Borders.Left, &note.Borders.Right, &note.Borders.Top, &note.Borders.Bottom})
    EXPECT_EQ(*side, TZozOneBorder::Create(TZozBorderStyle::Thin, rgb(178, 178, 178)));
  EXPECT_EQ(note.Borders.DiagonalStyle, TZozDiagonalBorder::None);
  EXPECT_EQ(note.FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(note.FillPattern.FgColor, rgb(255, 255, 204));

  TZozFormat title = TBuiltInStyles::GetInternalNameDef(15);
  EXPECT_EQ(title.Font, TZozFont::Create(u"Cambria", 360, theme(TThemeColor::Foreground2), {TZozFontStyles::Bold},
                                         TZozUnderline::None, 2, 0, TFontScheme::Major));

  TZozFormat heading2 = TBuiltInStyles::GetInternalNameDef(17);
  EXPECT_EQ(heading2.Font, TZozFont::Create(u"Calibri", 260, theme(TThemeColor::Foreground2), {TZozFontStyles::Bold},
                                            TZozUnderline::None, 2, 0, TFontScheme::Minor));
  EXPECT_EQ(heading2.Borders.Bottom,
            TZozOneBorder::Create(TZozBorderStyle::Thick, theme(TThemeColor::Accent1, 0.499984740745262)));
  EXPECT_EQ(heading2.Borders.Top.FStyle, TZozBorderStyle::None);

  TZozFormat total = TBuiltInStyles::GetInternalNameDef(25);
  EXPECT_TRUE(total.Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_EQ(total.Borders.Top, TZozOneBorder::Create(TZozBorderStyle::Thin, theme(TThemeColor::Accent1)));
  EXPECT_EQ(total.Borders.Bottom, TZozOneBorder::Create(TZozBorderStyle::Double, theme(TThemeColor::Accent1)));
  EXPECT_EQ(total.Borders.Left.FStyle, TZozBorderStyle::None);

  // The accent rows: n = 2 is ids 33 to 36.
  struct Accent {
    int32_t id;
    double tint;
    bool lightText;
  };
  for (Accent a : {Accent{33, 0, true}, Accent{34, 0.799981688894314, false}, Accent{35, 0.599993896298105, false},
                   Accent{36, 0.399975585192419, true}, Accent{52, 0.399975585192419, true}}) {
    TZozFormat f = TBuiltInStyles::GetInternalNameDef(a.id);
    const TThemeColor accent = a.id == 52 ? TThemeColor::Accent6 : TThemeColor::Accent2;
    EXPECT_EQ(f.FillPattern.Pattern, TZozPatternStyle::Solid) << a.id;
    EXPECT_EQ(f.FillPattern.FgColor, theme(accent, a.tint)) << a.id;
    EXPECT_EQ(f.Font.FColor, a.lightText ? theme(TThemeColor::Background1) : theme(TThemeColor::Foreground1)) << a.id;
  }

  TZozFormat explanatory = TBuiltInStyles::GetInternalNameDef(53);
  EXPECT_EQ(explanatory.Font.FColor, rgb(127, 127, 127));
  EXPECT_EQ(explanatory.Font.FStyle, TZozFontStyleSet{TZozFontStyles::Italic});
}

TEST(StyleRecord, Biff5NamesAreReadInTheWorkbookCodePage) {
  TEncoding cp1252(1252);
  TStyleRecord user(Xlr::STYLE, TBytes{0x15, 0x00, 4, 'C', 'a', 'f', 0xE9}, nullptr, &cp1252);
  EXPECT_EQ(user.Name(), u"Caf\u00E9");
  EXPECT_EQ(user.XF, 0x15);
  EXPECT_EQ(user.BuiltinId, -1);
  // A built-in style has no name bytes whatever the version.
  TStyleRecord comma(Xlr::STYLE, TBytes{0x10, 0x80, 3, 0xFF}, nullptr, &cp1252);
  EXPECT_EQ(comma.Name(), u"Comma");
  // A count past the end of the record is refused, never read.
  EXPECT_THROW(TStyleRecord(Xlr::STYLE, TBytes{0x15, 0x00, 9, 'C', 'a'}, nullptr, &cp1252), ERangeError);
}

// Loaded records copy as they are, names the validating constructor would
// refuse included; a name count with nothing behind it is refused at load.
TEST(StyleRecord, LoadedRecordsCopyAsTheyAre) {
  TBytes longName = {0x09, 0x00, 0x2C, 0x01, 0x00};
  longName.insert(longName.end(), 300, 'n');
  for (const TBytes& data : {longName, TBytes{0x09, 0x00, 0x00, 0x00, 0x00}}) {
    TStyleRecord loaded(Xlr::STYLE, data);
    std::unique_ptr<TBaseRecord> copy = loaded.DoCopyTo(nullptr);
    auto* copied = dynamic_cast<TStyleRecord*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Name(), loaded.Name());
    EXPECT_EQ(copied->XF, 9);
  }
  EXPECT_THROW(TStyleRecord(Xlr::STYLE, TBytes{0x09, 0x00, 0x1E, 0x00}), ERangeError);
}

TEST(StyleRecord, CopiesOwnTheirKeptFragments) {
  auto style = TStyleRecord::CreateUserDefined(u"Mine", 21, false);
  TFutureRelatedParts related;
  related.Data = {1, 2};
  related.Relationship.Id = u"rId1";
  related.Relationship.Target = u"/xl/styles.xml";
  related.ContentType = u"application/xml";
  TFutureStorageRecord fragment{u"<extLst><ext uri=\"x\"/></extLst>",
                                std::make_shared<const std::vector<TFutureRelatedParts>>(1, related)};
  style->AddFutureStorage(&fragment);
  style->AddFutureStorage(nullptr);
  ASSERT_TRUE(style->FutureStorage);
  EXPECT_EQ(style->FutureStorage->Records.size(), 1u);

  std::unique_ptr<TBaseRecord> copy = style->DoCopyTo(nullptr);
  auto* copied = dynamic_cast<TStyleRecord*>(copy.get());
  ASSERT_NE(copied, nullptr);
  ASSERT_TRUE(copied->FutureStorage);
  EXPECT_NE(copied->FutureStorage.get(), style->FutureStorage.get());
  EXPECT_TRUE(TFutureStorage::Equals(copied->FutureStorage.get(), style->FutureStorage.get()));
  style.reset();  // the copy's fragments outlive their source
  EXPECT_EQ(copied->FutureStorage->Records[0], fragment);
}

TEST(StyleRecord, MissingBuiltInParentIsAddedWithItsDefaultFormat) {
  TWorkbookGlobals globals;
  struct Case {
    const char16_t* parent;
    TExcelColor fill;
    UString numberFormat;
  };
  for (const Case& c : {Case{u"Good", TExcelColor::FromArgb(198, 239, 206, 0), u""},
                        Case{u"20% - Accent3", TExcelColor::FromTheme(TThemeColor::Accent3, 0.799981688894314), u""},
                        Case{u"currency", TExcelColor(), TBuiltInStyles::GetInternalNameDef(4).Format}}) {
    TZozFormat cell = TZozFormat::CreateStandard2007();
    cell.ParentStyle = c.parent;
    TXFRecord xf(cell, false, globals, true);
    const int32_t styleXF = globals.Styles->GetStyle(c.parent);
    ASSERT_GE(styleXF, 0) << std::string(c.parent, c.parent + std::char_traits<char16_t>::length(c.parent));
    EXPECT_EQ(xf.FParent, styleXF);
    TZozFormat style = globals.StyleXF->Item(styleXF)->ZozFormat(*globals.Styles, *globals.Fonts, *globals.Formats,
                                                                   *globals.Borders, *globals.Patterns);
    EXPECT_TRUE(style.IsStyle);
    EXPECT_EQ(style.Format, c.numberFormat);
    if (c.fill.IsAutomatic()) {
      EXPECT_EQ(style.FillPattern.Pattern, TZozPatternStyle::None);
    } else {
      EXPECT_EQ(style.FillPattern.Pattern, TZozPatternStyle::Solid);
      EXPECT_EQ(style.FillPattern.FgColor, c.fill);
    }
  }
  // A name that is no built-in style gets no parent style.
  TZozFormat cell = TZozFormat::CreateStandard2007();
  cell.ParentStyle = u"Nobody's style";
  EXPECT_EQ(TXFRecord(cell, false, globals, true).FParent, 0);
  EXPECT_EQ(globals.Styles->GetStyle(u"Nobody's style"), -1);
}

TEST(StyleRecord, FileRecordsRoundTripByteForByte) {
  const std::vector<TBytes> cases = {
      {0x00, 0x80, 0, 0xFF},                        // Normal
      {0x10, 0x80, 3, 0xFF},                        // Comma at XF 16
      {0x02, 0x80, 2, 1},                           // ColLevel_2
      {0x15, 0x00, 3, 0, 0, 'A', 'b', 'c'},         // user style "Abc" at XF 21
      {0x16, 0x00, 1, 0, 1, 0x42, 0x30},            // user style with a wide name
  };
  for (const TBytes& data : cases) {
    TStyleRecord rec(Xlr::STYLE, data);
    EXPECT_EQ(Save(rec), RecordBytes(Xlr::STYLE, data));
  }
  TStyleRecord comma(Xlr::STYLE, cases[1]);
  EXPECT_EQ(comma.Name(), u"Comma");
  EXPECT_EQ(comma.iLevel, -1);
  TStyleRecord col(Xlr::STYLE, cases[2]);
  EXPECT_EQ(col.Name(), u"ColLevel_2");
  EXPECT_THROW(TStyleRecord(Xlr::STYLE, TBytes{0x00, 0x80, 3}), ERangeError);
}

TEST(StyleRecord, BuiltInAboveNineIsWrittenByNameWithStyleEx) {
  auto input = TStyleRecord::CreateBuiltIn(20, 5, 0);
  auto bytes = Save(*input);
  TBytes style = {5, 0, 5, 0, 0, 'I', 'n', 'p', 'u', 't'};
  TBytes ex = {0x92, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 20, 0, 5, 0,
               'I', 0, 'n', 0, 'p', 0, 'u', 0, 't', 0, 0, 0, 0, 0};
  auto expected = RecordBytes(Xlr::STYLE, style);
  auto exBytes = RecordBytes(Xlr::STYLEEX, ex);
  expected.insert(expected.end(), exBytes.begin(), exBytes.end());
  EXPECT_EQ(bytes, expected);

  auto comma = TStyleRecord::CreateBuiltIn(3, 7, 0);
  EXPECT_EQ(Save(*comma), RecordBytes(Xlr::STYLE, {7, 0x80, 3, 0xFF}));
}

TEST(StyleRecord, StyleExWithPropertiesIsKeptAndWrittenBack) {
  auto user = TStyleRecord::CreateUserDefined(u"Mine", 30, false);
  EXPECT_FALSE(user->NeedsStyleEx());
  TBytes ex = {0x92, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0xFF, 0xFF, 4, 0,
               'M', 0, 'i', 0, 'n', 0, 'e', 0, 1, 2, 3, 4, 5, 6};
  TStyleExRecord styleEx(Xlr::STYLEEX, ex);
  TStyleRecordList list;
  list.Add(std::move(user));
  list.AddStyleEx(styleEx);
  TStyleRecord* r = list.Item(0);
  EXPECT_TRUE(r->Hidden);
  EXPECT_EQ(r->XFProps, (TBytes{1, 2, 3, 4, 5, 6}));
  auto bytes = Save(*r);
  TBytes style = {30, 0, 4, 0, 0, 'M', 'i', 'n', 'e'};
  auto expected = RecordBytes(Xlr::STYLE, style);
  auto exBytes = RecordBytes(Xlr::STYLEEX, ex);
  expected.insert(expected.end(), exBytes.begin(), exBytes.end());
  EXPECT_EQ(bytes, expected);
}

TEST(StyleRecord, SavedIndexIsChecked) {
  auto style = TStyleRecord::CreateUserDefined(u"S", 1, false);
  TMemoryDataStream out;
  TSaveData save;
  save.StylesSavedAtPos = {0, 4051};
  EXPECT_THROW(style->SaveToStream(out, save, 0), EDedoDivZizAduzuviException);
  save.StylesSavedAtPos = {0, 4050};
  EXPECT_NO_THROW(style->SaveToStream(out, save, 0));
}

TEST(StyleList, SetStyleSortsOnceAndInsertsInNameOrder) {
  TStyleRecordList list;
  list.Add(TStyleRecord::CreateUserDefined(u"zeta", 3, false));
  list.Add(TStyleRecord::CreateBuiltIn(0, 0, 0));
  EXPECT_FALSE(list.Sorted());
  list.SetStyle(u"heading 1", 4);
  EXPECT_TRUE(list.Sorted());
  list.SetStyle(u"Alpha", 5);
  std::vector<UString> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetStyleName(i));
  EXPECT_EQ(names, (std::vector<UString>{u"Alpha", u"Heading 1", u"Normal", u"zeta"}));
  EXPECT_EQ(list.Item(1)->BuiltinId, 16);
  EXPECT_EQ(list.GetStyle(u"HEADING 1"), 4);
  EXPECT_EQ(list.GetStyle(u""), -1);
  EXPECT_EQ(list.GetStyleNameFromXF(0), u"Normal");
  // Redefining a style clears its properties and makes an ignored style saved.
  list.Item(0)->XFProps = {1, 2, 3, 4};
  list.Item(0)->IgnoreIt = true;
  list.SetStyle(u"ALPHA", 9);
  EXPECT_EQ(list.Item(0)->XF, 9);
  EXPECT_TRUE(list.Item(0)->XFProps.empty());
  EXPECT_FALSE(list.Item(0)->IgnoreIt);
  EXPECT_THROW(list.GetStyleName(4), EDedoDivCoreException);
}

// Styles are kept, and so saved, in the invariant culture's collation
// without case, not in code-unit order: an accented name sorts by its letter.
TEST(StyleList, StylesAreOrderedByInvariantCollation) {
  TStyleRecordList list;
  for (const char16_t* name : {u"Fecha", u"\u00C9nfasis", u"apple", u"zeta", u"\u00E9nfasis 2"})
    list.SetStyle(name, 20);
  std::vector<UString> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetStyleName(i));
  EXPECT_EQ(names, (std::vector<UString>{u"apple", u"\u00C9nfasis", u"\u00E9nfasis 2", u"Fecha", u"zeta"}));
  // Lookups search the same order.
  list.SetStyle(u"\u00E9NFASIS", 21);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Item(1)->XF, 21);
}

TEST(StyleList, RenameAndDeleteRules) {
  TStyleRecordList list;
  list.SetStyle(u"Good", 2);
  list.SetStyle(u"Mine", 3);
  list.SetStyle(u"Other", 4);
  auto code = [](auto&& fn) {
    try {
      fn();
    } catch (const EDedoDivCoreException& e) {
      return e.ErrorCode();
    }
    return TZozErr::ErrInternal;
  };
  EXPECT_EQ(code([&] { list.RenameStyle(u"Good", u"Nice"); }), TZozErr::ErrCantRenameBuiltInStyle);
  EXPECT_EQ(code([&] { list.RenameStyle(u"Mine", u"Title"); }), TZozErr::ErrCantRenameBuiltInStyle);
  EXPECT_EQ(code([&] { list.RenameStyle(u"Mine", u"other"); }), TZozErr::ErrStyleAlreadyExists);
  EXPECT_EQ(code([&] { list.RenameStyle(u"Nope", u"New"); }), TZozErr::ErrStyleDoesntExists);
  EXPECT_EQ(code([&] { list.RenameStyle(u"", u"New"); }), TZozErr::ErrInvalidEmptyName);
  list.RenameStyle(u"mine", u"Yours");
  EXPECT_EQ(list.GetStyle(u"yours"), 3);
  EXPECT_EQ(list.GetStyle(u"Mine"), -1);

  EXPECT_EQ(code([&] { list.DeleteStyle(u"Good", nullptr); }), TZozErr::ErrCantDeleteBuiltInStyle);
  int32_t updated = -1;
  list.DeleteStyle(u"YOURS", [&](int32_t xf) { updated = xf; });
  EXPECT_EQ(updated, 3);
  EXPECT_FALSE(list.HasStyle(u"Yours"));
  EXPECT_EQ(list.Count(), 2);
}

TEST(StyleList, Biff8OutlinesExistInMemoryOnly) {
  TStyleRecordList list;
  list.Add(TStyleRecord::CreateBuiltIn(0, 0, 0));
  list.Add(TStyleRecord::CreateBuiltIn(1, 1, 0));  // RowLevel_1 already stored
  list.AddBiff8Outlines();
  EXPECT_EQ(list.Count(), 15);
  EXPECT_EQ(list.GetStyle(u"RowLevel_1"), 1);
  EXPECT_EQ(list.GetStyle(u"ColLevel_1"), 2);
  EXPECT_EQ(list.GetStyle(u"ColLevel_7"), 14);
  TMemoryDataStream out;
  TSaveData save = IdentitySave();
  list.SaveToStream(out, save, 0);
  EXPECT_EQ(out.Bytes.size(), 2u * 8);  // Normal and the stored RowLevel_1
  EXPECT_EQ(list.Get_TotalSize(), 16);
}

} }  // namespace
}  // namespace dedodiv
