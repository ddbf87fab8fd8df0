#include "spreadsheet/formats/table_style_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/dxf_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

const TExcelColor kRed = TExcelColor::FromArgb(255, 0, 0, 0);
const TExcelColor kBlue = TExcelColor::FromArgb(0, 0, 255, 0);

TZozErr CoreError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "nothing raised";
  return TZozErr::ErrInternal;
}

// A style with a fill-only whole table, a header with font and borders, and
// a first row stripe of size 2.
ICustomTableStyleRef SampleStyle(const std::u16string& name) {
  ICustomTableStyleRef style = TCustomTableStyle_Create();
  style->Set_Name(name);
  style->Set_CanBeUsedAsTable(true);
  TTableFormat& whole = *style->CreateSection(TTableStyleType::WholeTable)->Format;
  whole.ApplyFill = TTableApplyFill::Create(true, true, false);
  whole.Fill = TZozFillPattern::Create();
  whole.Fill.Pattern = TZozPatternStyle::Solid;
  whole.Fill.FgColor = kRed;

  TCustomTableStyleSection* header = style->CreateSection(TTableStyleType::HeaderRow);
  header->Format->ApplyFont.BoldAndItalic = true;
  header->Format->ApplyFont.Color = true;
  header->Format->Font.Style = {TZozFontStyles::Bold};
  header->Format->Font.Color = kBlue;
  header->Format->ApplyBorders.Bottom = true;
  header->Format->ApplyBorders.InsideVertical = true;
  header->Format->Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Double, kBlue);
  header->Format->Borders.InsideVertical = TZozOneBorder::Create(TZozBorderStyle::Thin, kRed);

  TCustomTableStyleSection* stripe = style->CreateSection(TTableStyleType::FirstRowStripe);
  stripe->SectionSize = 2;
  stripe->Format->ApplyFont.Strikeout = true;
  stripe->Format->Font.Style = {TZozFontStyles::StrikeOut};
  return style;
}

bool SameStyle(const ICustomTableStyleRef& a, const ICustomTableStyleRef& b) {
  return dynamic_cast<const TCustomTableStyle&>(*a).Equals(dynamic_cast<const TCustomTableStyle*>(b.get()));
}

TEST(CustomTableStyle, ConvertedToTheWorkbookAndBackComesBackEqual) {
  TWorkbookGlobals globals;
  ICustomTableStyleRef style = SampleStyle(u"Mine");
  globals.XlsxTableStyles->SetTableStyle(*style, globals);
  ASSERT_EQ(globals.XlsxTableStyles->Count(), 1);
  const TXlsxTableStyleRecord& record = *globals.XlsxTableStyles->Item(0);
  EXPECT_EQ(record.ElementCount(), 3);
  EXPECT_EQ(record.Element(TTableStyleType::FirstRowStripe)->Size, 2);

  // The fill-only section makes a DXF with the fill and no font or borders.
  const TDXFRecord& whole = *globals.DXF->Item(record.Element(TTableStyleType::WholeTable)->DXF);
  EXPECT_TRUE(whole.Font.IsNull());
  EXPECT_TRUE(whole.Borders.IsNull());
  EXPECT_EQ(whole.ApplyFill, TCondFmtApplyFill::Create(true, true, false));

  ICustomTableStyleRef back = globals.XlsxTableStyles->GetTableStyle(u"MINE", globals);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SameStyle(back, style));
  EXPECT_EQ(dynamic_cast<TCustomTableStyle&>(*back).GetHashCode(),
            dynamic_cast<TCustomTableStyle&>(*style).GetHashCode());
  EXPECT_TRUE(SameStyle(globals.XlsxTableStyles->GetTableStyle(0, globals), style));
  EXPECT_FALSE(globals.XlsxTableStyles->GetTableStyle(u"Other", globals));
  EXPECT_THROW(globals.XlsxTableStyles->GetTableStyle(1, globals), ERangeError);
}

TEST(CustomTableStyle, EqualFormatsShareOneDxf) {
  TWorkbookGlobals globals;
  globals.XlsxTableStyles->SetTableStyle(*SampleStyle(u"One"), globals);
  const int32_t dxfs = globals.DXF->Count();
  globals.XlsxTableStyles->SetTableStyle(*SampleStyle(u"Two"), globals);
  EXPECT_EQ(globals.DXF->Count(), dxfs);
  EXPECT_EQ(globals.XlsxTableStyles->Item(0)->Element(TTableStyleType::HeaderRow)->DXF,
            globals.XlsxTableStyles->Item(1)->Element(TTableStyleType::HeaderRow)->DXF);
}

TEST(CustomTableStyle, ElementsKeepTheFirstOfAType) {
  TXlsxTableStyleRecord record(u"S", true, true);
  record.AddElement(28, 1, 0);
  record.AddElement(-1, 1, 0);
  record.AddElement(1, 1, -1);
  EXPECT_EQ(record.ElementCount(), 0);
  record.AddElement(1, 3, 4);
  record.AddElement(1, 1, 7);
  EXPECT_EQ(record.ElementCount(), 1);
  EXPECT_EQ(record.Element(TTableStyleType::HeaderRow)->DXF, 4);
  EXPECT_EQ(record.AllElements(), 28);

  auto renamed = record.WithNewName(u"T");
  EXPECT_EQ(renamed->Name, u"T");
  EXPECT_EQ(renamed->ElementCount(), 1);
  EXPECT_NE(renamed->Element(TTableStyleType::HeaderRow), record.Element(TTableStyleType::HeaderRow));
}

TEST(CustomTableStyle, ListNamesIgnoreCaseAndRefuseBadNames) {
  TWorkbookGlobals globals;
  TXlsxTableStyleRecordList& list = *globals.XlsxTableStyles;
  list.Add(std::make_unique<TXlsxTableStyleRecord>(u"First", true, true));
  list.Add(std::make_unique<TXlsxTableStyleRecord>(u"MyStyle", true, true));
  list.Add(std::make_unique<TXlsxTableStyleRecord>(u"Last", true, true));
  EXPECT_TRUE(list.ContainsName(u"MYSTYLE"));

  // Replacing keeps the position.
  list.SetTableStyle(*SampleStyle(u"mystyle"), globals);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(1)->Name, u"mystyle");
  EXPECT_EQ(list.Item(1)->ElementCount(), 3);

  EXPECT_EQ(CoreError([&] { list.Rename(u"mystyle", u"MYSTYLE"); }), TZozErr::ErrTableStyleAlreadyExists);
  EXPECT_EQ(CoreError([&] { list.Rename(u"Nope", u"Other"); }), TZozErr::ErrTableStyleDoesntExist);
  EXPECT_EQ(CoreError([&] { list.Rename(u"mystyle", u""); }), TZozErr::ErrEmptyTableStyleName);
  EXPECT_EQ(CoreError([&] { list.Rename(u"mystyle", std::u16string(256, u'a')); }), TZozErr::ErrNameTooLong);
  EXPECT_EQ(CoreError([&] { list.Remove(u"Nope"); }), TZozErr::ErrTableStyleDoesntExist);
  EXPECT_EQ(list.ValidateName(std::u16string(255, u'a')), 255);
  EXPECT_EQ(list.Item(1)->Name, u"mystyle");

  list.Rename(u"MyStyle", u"Renamed");
  EXPECT_EQ(list.Item(1)->Name, u"Renamed");
  EXPECT_EQ(list.Item(1)->ElementCount(), 3);
  EXPECT_FALSE(list.ContainsName(u"mystyle"));

  list.Remove(u"renamed");
  list.RemoveAt(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0)->Name, u"Last");
  EXPECT_FALSE(list.ContainsName(u"First"));
  EXPECT_THROW(list.RemoveAt(1), ERangeError);

  // A style added over another of its name; removing the newer one leaves
  // the older findable.
  list.Add(std::make_unique<TXlsxTableStyleRecord>(u"last", false, false));
  list.Remove(u"LAST");
  TXlsxTableStyleRecord* found = nullptr;
  ASSERT_TRUE(list.TryGetValue(u"Last", found));
  EXPECT_EQ(found, list.Item(0));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.ContainsName(u"Last"));
}

TEST(CustomTableStyle, PublicStyleSlotsAndValueSemantics) {
  ICustomTableStyleRef style = TCustomTableStyle_Create();
  EXPECT_EQ(style->Get_SectionCount(), 28);
  EXPECT_EQ(style->Get_Item(TTableStyleType::HeaderRow), nullptr);
  for (int32_t bad : {-1, 28}) {
    try {
      style->CreateSection(TTableStyleType(bad));
      ADD_FAILURE();
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
      EXPECT_EQ(e.Message(), u"Invalid value for parameter \"section\": " + std::u16string(bad < 0 ? u"-1" : u"28") +
                                 u" is not on the range 0 - 27");
    }
  }
  ICustomTableStyleRef a = SampleStyle(u"Name");
  ICustomTableStyleRef b = SampleStyle(u"NAME");
  EXPECT_TRUE(SameStyle(a, b));

  // Unapplied font colours do not count; an unapplied fill colour does.
  ICustomTableStyleRef clone = a->Clone();
  clone->Get_Item(TTableStyleType::FirstRowStripe)->Format->Font.Color = kRed;
  EXPECT_TRUE(SameStyle(a, clone));
  clone->Get_Item(TTableStyleType::HeaderRow)->Format->Fill.BgColor = kRed;
  EXPECT_FALSE(SameStyle(a, clone));
  EXPECT_TRUE(a->Get_Item(TTableStyleType::HeaderRow)->Format->Fill.BgColor.IsAutomatic());

  // An empty slot differs from a present but empty section.
  ICustomTableStyleRef c = a->Clone();
  c->CreateSection(TTableStyleType::LastColumn);
  EXPECT_FALSE(SameStyle(a, c));
  c->DeleteSection(TTableStyleType::LastColumn);
  EXPECT_TRUE(SameStyle(a, c));
}

TEST(TableStyleRecords, BinaryRecordsAreWrittenBackUnchanged) {
  const TBytes styles = {0x8E, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  const TBytes style = {0x8F, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 3, 0, 'a', 'b', 'c'};
  const TBytes element = {0x90, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0, 0};
  const TBytes tail = {1, 2, 3};
  TWorkbookGlobals globals;
  TTableStyleRecordList& list = *globals.TableStyles;
  list.Add(std::make_unique<TTableStylesRecord>(TTableStylesRecord::RecordId, styles));
  std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(0x003C, tail);
  list.Add(std::make_unique<TTableStyleRecord>(TTableStyleRecord::RecordId, style, chain));
  EXPECT_FALSE(chain);
  list.Add(std::make_unique<TTableStyleElementRecord>(TTableStyleElementRecord::RecordId, element));

  TBytes expected = RecordBytes(0x088E, styles);
  for (const TBytes& part : {RecordBytes(0x088F, style), RecordBytes(0x003C, tail), RecordBytes(0x0890, element)})
    expected.insert(expected.end(), part.begin(), part.end());

  TSaveData save;
  TMemoryDataStream out;
  list.SaveToStream(out, save, 0);
  EXPECT_EQ(out.Bytes, expected);
  EXPECT_EQ(list.Get_TotalSize(), int32_t(expected.size()));

  // A copied list writes the same bytes.
  TTableStyleRecordList copy;
  copy.CopyFrom(&list, nullptr);
  TMemoryDataStream copied;
  copy.SaveToStream(copied, save, 0);
  EXPECT_EQ(copied.Bytes, expected);
  EXPECT_TRUE(dynamic_cast<TTableStyleRecord*>(copy[1]));
}

} }  // namespace
}  // namespace dedodiv
