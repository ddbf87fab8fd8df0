// The hyperlink service: a drawing object's stored hyperlink reads as the
// cell hyperlink of the same bytes once a workbook object exists.

#include "spreadsheet/api/hlink_factory.h"

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/records/encryption_engines.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes HLinkBody(const THyperLink& link) {
  auto record = THLinkRecord::CreateNew(TXlsCellRange::Create(4, 2, 4, 2), link);
  testing_support::TMemoryDataStream stream;
  TSaveData saveData;
  record->SaveToStream(stream, saveData);
  return testing_support::SplitRecords(stream.Bytes)[0].second;
}

TEST(HLinkFactory, ShapeHyperlinksReadAsCellHyperlinks) {
  DAziZada workbook;  // installs the service
  ASSERT_NE(THLinkFactory::Installed(), nullptr);
  struct Book : TShapeOptionWorkbook {
    UString LinksBase() const override { return u"http://base/dir/"; }
    TBytes PictureFromStore(int32_t, const UString&, bool, bool) override { return {}; }
  } book;
  for (const THyperLink& link :
       {THyperLink::Create(THyperLinkType::URL, u"http://example.com/a", u"Home", u"", u"part", u"tip"),
        THyperLink::Create(THyperLinkType::CurrentWorkbook, u"", u"", u"", u"Sheet2!A1"),
        THyperLink::Create(THyperLinkType::LocalFile, u"..\\dir\\f.xls", u"", u"", u""),
        THyperLink::Create(THyperLinkType::UNC, u"\\\\server\\share\\f.xls", u"", u"", u"")}) {
    const TBytes body = HLinkBody(link);
    const THyperLink cell = THLinkRecord::CreateFromBiff8(body)->GetProperties(u"http://base/dir/");
    // The shape keeps the body without its cell range.
    const auto stored = std::make_shared<const TBytes>(body.begin() + 8, body.end());
    const TShapeOptionValue value = TShapeOptionValue::Create(stored);
    EXPECT_EQ(value.AsHyperlink(u"http://base/dir/"), cell);

    TShapeOptionList list;
    list.Add(TShapeOption::pihlShape, value);
    const TDrawingHyperlink read = list.AsHyperLink(&book, TShapeOption::pihlShape, TDrawingHyperlink::Null());
    EXPECT_EQ(read, TDrawingHyperlink::FromHyperLink(cell));
  }
  EXPECT_EQ(HLinkFactory().CalcHash(u"secret"), TXorEncryption::CalcHash(u"secret"));
}

TEST(HLinkFactory, ReplacedAndReleased) {
  InitDedoDivHLink();
  THLinkFactory* first = THLinkFactory::Installed();
  ASSERT_NE(first, nullptr);
  ShutdownDedoDivHLink();
  EXPECT_EQ(THLinkFactory::Installed(), nullptr);
  EXPECT_THROW(HLinkFactory(), Exception);
  InitDedoDivHLink();
  EXPECT_NE(THLinkFactory::Installed(), nullptr);
}

} }  // namespace
}  // namespace dedodiv
