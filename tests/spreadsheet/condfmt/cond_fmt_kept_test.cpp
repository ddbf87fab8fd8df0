// Conditional formats kept as read follow their sheet: the cells of each
// format (the body element's "sqref", the 2010 block's "xm:sqref") move
// with inserted and deleted rows and columns, formats left without cells
// go, copies take the differential formats of their workbook, and text the
// scanner cannot follow stays as it is.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/condfmt/cond_fmt_kept.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"

namespace dedodiv {
namespace {

const UString kX14Start =
    u"<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
    u"xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings>";
const UString kX14End = u"</x14:conditionalFormattings></ext>";

UString Body(const UString& sqref, const UString& rules = u"<cfRule type=\"cellIs\" dxfId = \"0\" priority=\"1\" "
                                                           u"operator=\"greaterThan\"><formula>5</formula></cfRule>") {
  // Attributes spaced as the kept text writes them.
  return u"<conditionalFormatting sqref = \"" + sqref + u"\">" + rules + u"</conditionalFormatting>";
}

UString Element2010(const UString& sqref) {
  return u"<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
         u"<x14:cfRule type=\"dataBar\" id=\"{1}\"><x14:dataBar/></x14:cfRule><xm:sqref>" +
         sqref + u"</xm:sqref></x14:conditionalFormatting>";
}

TFutureStorageRecord Record2010(const UString& inner) {
  TFutureStorageRecord r(kX14Start + inner + kX14End);
  r.FUri = TXlsxCondFmtReader::CfExtensionUri;
  return r;
}

TXlsCellRange Columns(int32_t first, int32_t last) {
  return TXlsCellRange::Create(0, first, 1048575, last);
}

// One body element and its parsed format over the same cells.
std::unique_ptr<TXlsxCondFmtList> OneFormat(const UString& sqref, std::vector<TXlsCellRange> ranges) {
  auto list = std::make_unique<TXlsxCondFmtList>();
  auto format = std::make_unique<TXlsxCondFmt>();
  format->Ranges = std::move(ranges);
  auto rule = std::make_unique<TXlsxCfRule>();
  rule->DxfId = 0;
  format->Rules.push_back(std::move(rule));
  list->Formats.push_back(std::move(format));
  TFutureStorage::Add(list->FutureStorage, TFutureStorageRecord(Body(sqref)));
  return list;
}

TEST(XlsxCondFmtKept, TheCellsOfABodyElementFollowInsertedAndDeletedLines) {
  const TXlsCellRange row2AllColumns = TXlsCellRange::Create(1, 0, 1, 16383);
  struct {
    const char16_t* Sqref;
    TXlsCellRange Block;
    int32_t Rows, Cols;
    const char16_t* After;  // empty: the element goes
  } cases[] = {
      {u"D2:D6", Columns(3, 3), 0, 1, u"E2:E6"},              // a column before the format
      {u"A2:E6", Columns(3, 3), 0, 1, u"A2:F6"},              // inside it: it grows
      {u"B2:B5 D2:D5", Columns(2, 2), 0, 1, u"B2:B5 E2:E5"},  // between two ranges
      {u"D2:D6", Columns(3, 4), 0, 1, u"F2:F6"},              // two columns at once
      {u"C2:E6", Columns(3, 3), 0, -1, u"C2:D6"},             // a column deleted inside it
      {u"C2:C6", Columns(2, 2), 0, -1, u""},                  // its only column deleted
      {u"A3:B4", row2AllColumns, 1, 0, u"A4:B5"},             // a row above it
      {u"A1:A1048576", row2AllColumns, 1, 0, u"A1:A1048576"},  // whole columns stay whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sqref, c.Sqref + std::char_traits<char16_t>::length(c.Sqref)));
    auto list = OneFormat(c.Sqref, {});
    TXlsxCondFmtKept::ArrangeInsertRange(*list, c.Block, c.Rows, c.Cols);
    if (UString(c.After).empty()) {
      EXPECT_EQ(list->FutureStorage->Count(), 0);
      continue;
    }
    ASSERT_EQ(list->FutureStorage->Count(), 1);
    EXPECT_EQ(list->FutureStorage->Item(0).Xml, Body(c.After)) << "only the cells change";
  }
}

TEST(XlsxCondFmtKept, ParsedFormatsFollowTooAndGoWithTheirCells) {
  auto list = OneFormat(u"C2:C6", {TXlsCellRange::Create(1, 2, 5, 2)});
  auto second = std::make_unique<TXlsxCondFmt>();
  second->Ranges = {TXlsCellRange::Create(1, 4, 5, 4)};
  list->Formats.push_back(std::move(second));
  list->RulesByID[u"{1}"] = list->Formats[0]->Rules[0].get();
  TXlsxCondFmtKept::ArrangeInsertRange(*list, Columns(2, 2), 0, -1);
  ASSERT_EQ(list->Formats.size(), 1u);
  EXPECT_EQ(list->Formats[0]->Ranges[0].Left, 3);
  EXPECT_TRUE(list->RulesByID.empty()) << "no index into rules that went";
}

TEST(XlsxCondFmtKept, ElementsOfThe2010BlockMoveOrGoOneByOne) {
  auto list = std::make_unique<TXlsxCondFmtList>();
  TFutureStorage::Add(list->FutureStorage, Record2010(Element2010(u"C2:C6") + Element2010(u"F2:F6")));
  TXlsxCondFmtKept::ArrangeInsertRange(*list, Columns(2, 2), 0, -1);
  ASSERT_EQ(list->FutureStorage->Count(), 1);
  EXPECT_EQ(list->FutureStorage->Item(0).Xml, kX14Start + Element2010(u"E2:E6") + kX14End);
  EXPECT_EQ(list->FutureStorage->Item(0).ExtUri(), TXlsxCondFmtReader::CfExtensionUri);
  // The last element gone: the whole block goes.
  TXlsxCondFmtKept::ArrangeInsertRange(*list, Columns(4, 4), 0, -1);
  EXPECT_EQ(list->FutureStorage->Count(), 0);
}

TEST(XlsxCondFmtKept, TextTheScannerCannotFollowStaysAsItIs) {
  const UString comment = u"<!-- <xm:sqref>C2:C6</xm:sqref> -->";
  const UString texts[] = {
      u"<conditionalFormatting sqref=\"D2:D6><cfRule/></conditionalFormatting>",  // unterminated value
      u"<conditionalFormatting sqref=\"D2:D6\"",                                 // unterminated tag
      u"<conditionalFormatting sqref=\"not a range\"><cfRule/></conditionalFormatting>",
      u"<other sqref=\"D2:D6\"/>",
  };
  for (const UString& text : texts) {
    auto list = std::make_unique<TXlsxCondFmtList>();
    TFutureStorage::Add(list->FutureStorage, TFutureStorageRecord(text));
    TXlsxCondFmtKept::ArrangeInsertRange(*list, Columns(0, 0), 0, 1);
    ASSERT_EQ(list->FutureStorage->Count(), 1);
    EXPECT_EQ(list->FutureStorage->Item(0).Xml, text);
  }
  // A comment is passed over; the real element after it moves.
  auto list = std::make_unique<TXlsxCondFmtList>();
  TFutureStorage::Add(list->FutureStorage, Record2010(comment + Element2010(u"C2:C6")));
  TXlsxCondFmtKept::ArrangeInsertRange(*list, Columns(0, 0), 0, 1);
  EXPECT_EQ(list->FutureStorage->Item(0).Xml, kX14Start + comment + Element2010(u"D2:D6") + kX14End);
}

TEST(XlsxCondFmtKept, ACopyTakesTheDifferentialFormatsItIsGiven) {
  const UString rules =
      u"<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\"><formula>5</formula></cfRule>"
      u"<cfRule type=\"expression\" dxfId='12' priority=\"2\"><formula>$D2&gt;8</formula></cfRule>"
      u"<cfRule type=\"dataBar\" priority=\"3\"><dataBar/></cfRule>";
  auto list = std::make_unique<TXlsxCondFmtList>();
  TFutureStorage::Add(list->FutureStorage, TFutureStorageRecord(Body(u"D2:D6", rules)));
  TFutureStorage::Add(list->FutureStorage, Record2010(Element2010(u"D2:D6")));
  auto format = std::make_unique<TXlsxCondFmt>();
  format->Ranges = {TXlsCellRange::Create(1, 3, 5, 3)};
  for (int32_t dxf : {0, 12, -1}) {
    auto rule = std::make_unique<TXlsxCfRule>();
    rule->DxfId = dxf;
    rule->DataBar = dxf < 0 ? std::make_unique<TXlsxDataBar>() : nullptr;
    format->Rules.push_back(std::move(rule));
  }
  list->Formats.push_back(std::move(format));

  auto copy = TXlsxCondFmtKept::Clone(*list, [](int32_t index) { return index + 5; });
  ASSERT_EQ(copy->FutureStorage->Count(), 2);
  const UString mapped =
      u"<cfRule type=\"cellIs\" dxfId=\"5\" priority=\"1\"><formula>5</formula></cfRule>"
      u"<cfRule type=\"expression\" dxfId='17' priority=\"2\"><formula>$D2&gt;8</formula></cfRule>"
      u"<cfRule type=\"dataBar\" priority=\"3\"><dataBar/></cfRule>";
  EXPECT_EQ(copy->FutureStorage->Item(0).Xml, Body(u"D2:D6", mapped));
  EXPECT_EQ(copy->FutureStorage->Item(1).Xml, list->FutureStorage->Item(1).Xml);
  EXPECT_EQ(copy->FutureStorage->Item(1).ExtUri(), TXlsxCondFmtReader::CfExtensionUri);
  ASSERT_EQ(copy->Formats.size(), 1u);
  EXPECT_EQ(copy->Formats[0]->Rules[0]->DxfId, 5);
  EXPECT_EQ(copy->Formats[0]->Rules[1]->DxfId, 17);
  EXPECT_EQ(copy->Formats[0]->Rules[2]->DxfId, -1);
  ASSERT_TRUE(copy->Formats[0]->Rules[2]->DataBar);
  EXPECT_NE(copy->Formats[0]->Rules[2]->DataBar.get(), list->Formats[0]->Rules[2]->DataBar.get());
  // Without a map the copy is the same text.
  auto same = TXlsxCondFmtKept::Clone(*list, nullptr);
  EXPECT_EQ(same->FutureStorage->Item(0).Xml, list->FutureStorage->Item(0).Xml);
  EXPECT_EQ(same->Formats[0]->Rules[1]->DxfId, 12);
}

}  // namespace
}  // namespace dedodiv
