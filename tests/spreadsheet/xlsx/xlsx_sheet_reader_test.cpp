// The sheet part's dispatch: which elements go to which reader, which are
// kept for the save and which are passed over; the kind of sheet a root
// element makes; merged cells, hyperlinks without relationships, sheet
// protection and allow-edit ranges.

#include "spreadsheet/xlsx/xlsx_sheet_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string KeptText(const TSheet& sheet) {
  std::string all;
  if (sheet.FutureStorage)
    for (const TFutureStorageRecord& r : sheet.FutureStorage->Records) all += Utf8(r.Xml) + "|";
  return all;
}

TEST(XlsxSheetReader, DispatchKeepsWhatNobodyReadsAndDropsWhatASaveRecreates) {
  SheetRead s;
  s.Read("<sheetPr/><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"1\"/></cols>"
         "<sheetData><row><c><v>1</v></c></row></sheetData><sheetCalcPr/><phoneticPr/>"
         "<printOptions/><pageMargins left=\"1\"/><pageSetup/><headerFooter/><rowBreaks/><colBreaks/>"
         "<ignoredErrors><ignoredError sqref=\"A1\"/></ignoredErrors><smartTags/>"
         "<drawing r:id=\"rId3\"/><legacyDrawing r:id=\"rId4\"/><legacyDrawingHF r:id=\"rId5\"/>"
         "<drawingHF r:id=\"rId6\"/><x:mine xmlns:x=\"urn:other\"><x:deep/></x:mine>"
         "<tableParts count=\"0\"/><webPublishItems/>");
  EXPECT_EQ(s.Value(0, 0).AsNumber(), 1);
  const std::vector<TXlsxSheetSetting> asked = {
      TXlsxSheetSetting::SheetPr,     TXlsxSheetSetting::SheetViews,   TXlsxSheetSetting::SheetFormatPr,
      TXlsxSheetSetting::Cols,        TXlsxSheetSetting::PrintOptions, TXlsxSheetSetting::PageMargins,
      TXlsxSheetSetting::PageSetup,   TXlsxSheetSetting::HeaderFooter, TXlsxSheetSetting::RowBreaks,
      TXlsxSheetSetting::ColBreaks,   TXlsxSheetSetting::TableParts};
  EXPECT_EQ(s.Settings, asked);
  const std::string kept = KeptText(s.Sheet);
  for (const char* k : {"<sheetPr", "<cols", "<pageSetup", "drawingHF", "urn:other", "<tableParts", "sheetCalcPr",
                        "phoneticPr", "<ignoredError sqref=\"A1\"/>", "webPublishItems"})
    EXPECT_NE(kept.find(k), std::string::npos) << k << " is kept while no reader takes it";
  for (const char* d : {"dimension", "smartTags"})
    EXPECT_EQ(kept.find(d), std::string::npos) << d << " is passed over";
  EXPECT_EQ(s.Legacy.OXmlDrawingRels, std::vector<UString>{u"rId3"});
  EXPECT_EQ(s.Legacy.LegDrawingRels, std::vector<UString>{u"rId4"});
  EXPECT_EQ(s.Legacy.DrawingHFRels, std::vector<UString>{u"rId5"});
}

TEST(XlsxSheetReader, SettingReadersTakeTheirElements) {
  SheetRead s;
  TXlsxSheetReadOptions o = s.Options();
  int cols = 0;
  // A reader that says it read the element has consumed it, through the
  // part reader it shares with the sheet reader.
  Doc d(std::string("<worksheet xmlns=\"") + MainNs + "\"><cols><col/></cols><sheetData/></worksheet>");
  d.R().DefaultNamespace = U16(MainNs);
  o.ReadSetting = [&](TXlsxSheetSetting setting, TSheet&, int32_t sheetNumber) {
    if (setting != TXlsxSheetSetting::Cols) return false;
    EXPECT_EQ(sheetNumber, 1);
    ++cols;
    d.R().FinishTagAndIgnoreChildren();
    return true;
  };
  TXlsxSheetReader reader(d.R(), std::move(o));
  reader.ReadSheet(s.Sheet, 1, s.Legacy);
  EXPECT_EQ(cols, 1);
  EXPECT_EQ(KeptText(s.Sheet), "");
}

TEST(XlsxSheetReader, TheSettingsReadersAreWiredIn) {
  SheetRead s;
  const std::string xml = std::string("<worksheet xmlns=\"") + MainNs +
                          "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
                          "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                          "<cols><col min=\"2\" max=\"3\" width=\"20\" customWidth=\"1\"/></cols>"
                          "<sheetData><row><c><v>1</v></c></row></sheetData>"
                          "<autoFilter ref=\"A1:B5\"/>"
                          "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"expression\" priority=\"1\">"
                          "<formula>A1&gt;0</formula></cfRule></conditionalFormatting>"
                          "<dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"B1\">"
                          "<formula1>1</formula1></dataValidation></dataValidations>"
                          "<pageMargins left=\"0.5\" right=\"0.6\" top=\"0.7\" bottom=\"0.8\" header=\"0.3\" "
                          "footer=\"0.3\"/><rowBreaks count=\"1\" manualBreakCount=\"1\">"
                          "<brk id=\"4\" max=\"16383\" man=\"1\"/></rowBreaks>"
                          "<tableParts count=\"0\"/></worksheet>";
  Doc d(xml);
  d.R().DefaultNamespace = U16(MainNs);
  TXlsxSheetReadOptions o = s.Options();
  o.ReadSetting = TXlsxSheetReader::SettingsReader(d.R(), TXlsxSheetSettingsContext{});
  TXlsxSheetReader reader(d.R(), std::move(o));
  reader.ReadSheet(s.Sheet, 1, s.Legacy);
  EXPECT_EQ(s.Value(0, 0).AsNumber(), 1);
  EXPECT_GT(s.Sheet.Columns->Count(), 0);
  EXPECT_DOUBLE_EQ(s.Sheet.PageSetup->LeftMargin, 0.5);
  EXPECT_EQ(s.Sheet.SheetGlobals->HPageBreaks->RealCount(), 1);
  // Without a name list the range has nowhere to go; the autofilter is still the sheet's.
  EXPECT_TRUE(s.Sheet.HasAutoFilter());
  EXPECT_EQ(s.Sheet.SortAndFilter->AutoFilter->AutoFilterInfo, 2);
  ASSERT_TRUE(s.Sheet.XlsxConditionalFormats);
  EXPECT_EQ(s.Sheet.XlsxConditionalFormats->Count(), 1);
  ASSERT_TRUE(s.Sheet.XlsxValidations);
  EXPECT_EQ(s.Sheet.XlsxValidations->Validations.size(), 1u);
  EXPECT_EQ(KeptText(s.Sheet).find("cols"), std::string::npos);
  EXPECT_NE(KeptText(s.Sheet).find("tableParts"), std::string::npos) << "tables need the loader's table cache";
}

TEST(XlsxSheetReader, ExtensionEntriesByUriInAnyCase) {
  SheetRead s;
  s.Read("<extLst><ext uri=\"{78c0d931-6437-407D-a8ee-f0aad7539e65}\"><x/></ext>"
         "<ext uri=\"{ABCDEF00-0000-0000-0000-000000000000}\"><y/></ext><other/></extLst>");
  EXPECT_EQ(s.Settings, std::vector<TXlsxSheetSetting>{TXlsxSheetSetting::ConditionalFormatting2010});
  ASSERT_TRUE(s.Sheet.FutureStorage);
  ASSERT_EQ(s.Sheet.FutureStorage->Count(), 3) << "the unread one, the unknown one and the stray child";
  EXPECT_EQ(Utf8(s.Sheet.FutureStorage->Item(1).ExtUri()), "{ABCDEF00-0000-0000-0000-000000000000}");
  for (const TFutureStorageRecord& kept : s.Sheet.FutureStorage->Records)
    EXPECT_EQ(Utf8(kept.ParentTag().Name), "extLst") << "entries go back into one extension list";
  SheetRead empty;
  empty.Read("<extLst/>");
  EXPECT_FALSE(empty.Sheet.FutureStorage) << "an empty list holds nothing to keep";
}

TEST(XlsxSheetReader, SheetKinds) {
  const std::u16string_view macro = u"http://schemas.microsoft.com/office/excel/2006/main";
  const std::u16string_view main = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(u"worksheet", u"worksheet", main), TSheetType::Worksheet);
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(u"chartsheet", u"chartsheet", main), TSheetType::Chart);
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(u"dialogsheet", u"dialogsheet", main), TSheetType::Dialog);
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(u"macrosheet", u"macrosheet", main), TSheetType::Macro);
  const UString qualified = UString(macro) + u":macrosheet";
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(qualified, u"macrosheet", macro), TSheetType::Macro);
  EXPECT_EQ(TXlsxSheetReader::SheetKindOf(u"urn:x:worksheet", u"worksheet", u"urn:x"), TSheetType::Other)
      << "a worksheet of another namespace is not read";
}

TEST(XlsxSheetReader, EmptyRootAndEmptySheetData) {
  SheetRead s;
  Doc d(std::string("<worksheet xmlns=\"") + MainNs + "\"/>");
  TXlsxSheetReader reader(d.R(), s.Options());
  reader.ReadSheet(s.Sheet, 1, s.Legacy);
  s.Read("<sheetData/>");
  EXPECT_EQ(s.Sheet.Cells->Count(), 0);
}

TEST(XlsxSheetReader, MergedCells) {
  SheetRead s;
  s.Read("<mergeCells count=\"3\"><mergeCell ref=\"B2:C3\"/><mergeCell/><other/><mergeCell ref=\"E1:E4\"/>"
         "</mergeCells><mergeCells/>");
  ASSERT_EQ(s.Sheet.CellMergedListCount(), 2) << "a mergeCell without ref is passed over";
  const TXlsCellRange b = s.Sheet.CellMergedBounds(2, 2);
  EXPECT_EQ(b.Top, 1);
  EXPECT_EQ(b.Left, 1);
  EXPECT_EQ(b.Bottom, 2);
  EXPECT_EQ(b.Right, 2);
  EXPECT_EQ(s.Sheet.CellMergedBounds(3, 4).Top, 0);
}

TEST(XlsxSheetReader, HyperlinksWithoutRelationship) {
  SheetRead s;
  TXlsxSheetReadOptions o = s.Options();
  o.ErrorOnInvalidHyperlink = true;
  s.ReadWith("<hyperlinks><hyperlink ref=\"A1\" location=\"Sheet2!B2\" tooltip=\"tip\" display=\"go\"/>"
             "<junk/></hyperlinks>",
             std::move(o));
  ASSERT_EQ(s.Sheet.HLinks->Count(), 1) << "a link with only a location loads whatever the error actions say";
  const THyperLink link = s.Sheet.HLinks->Item(0)->GetProperties(u"");
  EXPECT_EQ(link.FLinkType, THyperLinkType::CurrentWorkbook);
  EXPECT_EQ(Utf8(link.FTextMark), "Sheet2!B2");
  EXPECT_EQ(Utf8(link.FHint), "tip");
  EXPECT_EQ(Utf8(link.FDescription), "go");

  // Neither target nor location: refused when asked, else loaded.
  SheetRead strict;
  TXlsxSheetReadOptions so = strict.Options();
  so.ErrorOnInvalidHyperlink = true;
  try {
    strict.ReadWith("<hyperlinks><hyperlink ref=\"A1\"/></hyperlinks>", std::move(so));
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidHyperLink);
  }
  SheetRead lax;
  lax.Read("<hyperlinks><hyperlink ref=\"A1\"/></hyperlinks>");
  EXPECT_EQ(lax.Sheet.HLinks->Count(), 1);
}

TEST(XlsxSheetReader, HyperLinkTypes) {
  const struct {
    const char* full;
    bool absolute;
    const char* text;
    THyperLinkType type;
    const char* after;
  } cases[] = {
      {"", true, "", THyperLinkType::CurrentWorkbook, ""},
      {"FILE:///c:/a.xlsx", true, "FILE:///c:/a.xlsx", THyperLinkType::UNC, "c:/a.xlsx"},
      {"https://x.org", true, "https://x.org", THyperLinkType::URL, "https://x.org"},
      {"book.xlsx", false, "book.xlsx", THyperLinkType::LocalFile, "book.xlsx"},
  };
  for (const auto& c : cases) {
    THyperLink link;
    link.FText = U16(c.text);
    EXPECT_EQ(TXlsxSheetReader::GetHyperLinkType(U16(c.full), c.absolute, link), c.type) << c.full;
    EXPECT_EQ(Utf8(link.FText), c.after);
  }
}

TEST(XlsxSheetReader, SheetProtectionSaysWhatIsAllowed) {
  SheetRead s;
  s.Read("<sheetProtection sheet=\"1\"/>");
  const TSheetProtectionOptions o = s.Sheet.SheetProtection->GetSheetProtectionOptions();
  EXPECT_TRUE(o.Contents);
  EXPECT_FALSE(o.Objects);
  EXPECT_FALSE(o.CellFormatting) << "locked by default";
  EXPECT_FALSE(o.InsertRows);
  EXPECT_FALSE(o.SortCellRange);
  EXPECT_TRUE(o.SelectLockedCells) << "allowed by default";
  EXPECT_TRUE(o.SelectUnlockedCells);
  EXPECT_FALSE(s.Sheet.SheetProtection->Password && s.Sheet.SheetProtection->Password->Get_HasAnyValue());

  SheetRead p;
  p.Read("<sheetProtection password=\"CC3D\" sheet=\"1\" formatCells=\"0\" selectLockedCells=\"1\"/>");
  ASSERT_TRUE(p.Sheet.SheetProtection->Password);
  EXPECT_EQ(p.Sheet.SheetProtection->Password->GetHash(), 0xCC3D);
  const TSheetProtectionOptions po = p.Sheet.SheetProtection->GetSheetProtectionOptions();
  EXPECT_TRUE(po.CellFormatting);
  EXPECT_FALSE(po.SelectLockedCells);

  SheetRead h;
  h.Read("<sheetProtection password=\"zz\" algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" "
         "spinCount=\"100000\" sheet=\"1\"/>");
  ASSERT_TRUE(h.Sheet.SheetProtection->Password) << "a password that is no number is no legacy hash";
  EXPECT_EQ(Utf8(h.Sheet.SheetProtection->Password->XlsxAlgorithmName), "SHA-512");
  EXPECT_EQ(Utf8(h.Sheet.SheetProtection->Password->XlsxHashValue), "aGFzaA==");
  EXPECT_EQ(h.Sheet.SheetProtection->Password->XlsxSpinCount, 100000);
}

TEST(XlsxSheetReader, ProtectedRanges) {
  SheetRead s;
  s.Read("<protectedRanges><protectedRange sqref=\"A1:B2 D4\" name=\"Edit\" password=\"CC3D\" "
         "securityDescriptor=\"O:WD\"/><other/><protectedRange sqref=\"C1\" name=\"\"/></protectedRanges>");
  const TProtectedRangeList& list = *s.Sheet.SheetProtection->ProtectedRanges;
  ASSERT_EQ(list.Count(), 1) << "a range without title is dropped";
  const TProtectedRange r = list.Item(0);
  ASSERT_EQ(r.Ranges.size(), 2u);
  EXPECT_EQ(r.Ranges[1].Top, 3);
  EXPECT_EQ(r.Ranges[1].Left, 3);
  EXPECT_EQ(Utf8(r.Name), "Edit");
  EXPECT_EQ(Utf8(r.PasswordHash), "CC3D");
  EXPECT_EQ(Utf8(r.SecurityDescriptorXLSX), "O:WD");
}

} }  // namespace
}  // namespace dedodiv
