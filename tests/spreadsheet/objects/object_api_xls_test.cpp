// Pictures, a comment, form controls and header pictures added through the
// sheet drawing to a loaded .xls file and saved: the file's records must be
// those the peers read (fixtures/object_api/peers.txt, made by
// make_object_api_peers.py), and it must read back the same here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Workbook stream of a compound file (its document properties hold
// the time of each save).
TBytes WorkbookStreamOf(const TBytes& file) {
  TMemoryStream in;
  in.WriteAll(file.data(), int64_t(file.size()));
  in.SetPosition(0);
  TOle2File ole(in);
  for (const UString& path : ole.ListStreams()) {
    if (path.size() < 9 || path.compare(path.size() - 9, 9, UString(1, u'\0') + u"Workbook") != 0) continue;
    ole.SelectStream(path);
    TBytes data(size_t(ole.Length()));
    ole.Read(data.data(), int64_t(data.size()));
    // A list's scroll page follows the row heights this process measures,
    // which other tests of the run may change: it is left out.
    for (size_t at = 0; at + 4 <= data.size();) {
      const size_t size = data[at + 2] | data[at + 3] << 8;
      if ((data[at] | data[at + 1] << 8) == 0x5D)
        for (size_t sub = at + 4; sub + 4 <= at + 4 + size && sub + 4 <= data.size();) {
          const size_t subSize = data[sub + 2] | data[sub + 3] << 8;
          if ((data[sub] | data[sub + 1] << 8) == 0x0C && sub + 18 <= data.size()) data[sub + 16] = data[sub + 17] = 0;
          if ((data[sub] | data[sub + 1] << 8) == 0x13) break;  // the list data runs to the record's end
          sub += 4 + subSize;
        }
      at += 4 + size;
    }
    return data;
  }
  return {};
}

std::map<std::string, std::string> RecordedAnswers(const std::string& name) {
  std::map<std::string, std::string> out;
  std::ifstream in(api_test::Fixture(name));
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

TClientAnchor Span(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

TEST(ObjectApiXls, AddedObjectsAreReadByThePeers) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("xls_props_libreoffice.xls")));
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  TDrawing& header = *sheet.Notes->HeaderImages;

  // A PNG and two turned JPEGs over C3:E8.
  for (const char* name : {"picture.png", "exif6.jpg", "exif8.jpg"}) {
    const TBytes data = FileBytes(api_test::Fixture(std::string("object_api/") + name));
    ASSERT_FALSE(data.empty()) << name;
    const TXlsImgType type = TDrawing::GetImageType(data, UString());
    TImageProperties props(Span(2, 2, 8, 5), UString(), UString());
    dwg.AddImage(&xls, data, type, &props, false, UString(), &sheet, 0, nullptr, false,
                 TImageUtils::GetJPEGOrientation(data), TSVGBlip());
  }
  ASSERT_EQ(dwg.Get_DrawingCount(), 3);
  EXPECT_EQ(dwg.GetBlip(1)->Rotation(), 90);
  EXPECT_EQ(dwg.GetBlip(2)->Rotation(), 270);

  // A comment on B2: its box here, its text and author on the note.
  auto boxProps = std::make_shared<TObjectProperties>(Span(0, 2, 4, 4), UString());
  TEscherSpContainerRecord* box = dwg.AddNewComment(&xls, *boxProps, &sheet, true);
  TNoteRecord& note = sheet.Notes->AddNewComment(1, 1, TRichString(u"Check this"), u"Teacher", nullptr);
  for (int32_t i = 0; i < box->ContainedRecords().Count(); ++i)
    if (auto* r = dynamic_cast<TEscherClientDataRecord*>(box->ContainedRecords().Item(i)); r && !r->IsTextBox())
      note.Dwg = r;
  ASSERT_NE(note.Dwg, nullptr);
  note.ObjId = note.Dwg->ObjId();

  // A check box linked to A1 and checked, a list box over A10:A12.
  TEscherClientDataRecord* record = nullptr;
  const int32_t checkIndex = dwg.AddCheckbox(Span(9, 6, 10, 8), TRichString(u"Agree"), TCheckboxState::Unchecked,
                                             &xls, &sheet, nullptr, nullptr, nullptr, record);
  TObjectProperties links(TClientAnchor::Null(), UString());
  links.FLinkedFmla = u"A1";
  dwg.SetObjLink(&xls, 0, &links, record);
  EXPECT_TRUE(dwg.SetCheckbox(checkIndex, u"", TCheckboxState::Checked));
  // The linked cell holds what the box shows.
  xls.SetCellValue(1, 1, TCellValue::Create(true), 0);
  dwg.AddListBox(Span(12, 6, 16, 8), &xls, &sheet, nullptr, nullptr, TListBoxSelectionType::Single, nullptr, record);
  links.EnsureComboBoxProperties();
  links.FComboBoxProperties->FFormulaRange = u"$A$10:$A$12";
  dwg.SetObjectRange(&xls, 0, &links, record);

  // Header pictures: the first page's left header, the even pages' centre
  // footer.
  const TBytes png = FileBytes(api_test::Fixture("object_api/picture.png"));
  THeaderOrFooterImageProperties size;
  size.FAnchor = THeaderOrFooterAnchor::Create(60, 30);
  header.AssignHeaderOrFooterImage(THeaderAndFooterKind::FirstPage, THeaderAndFooterPos::HeaderLeft, png,
                                   TXlsImgType::Png, &size);
  header.AssignHeaderOrFooterImage(THeaderAndFooterKind::EvenPages, THeaderAndFooterPos::FooterCenter, png,
                                   TXlsImgType::Png, &size);

  const std::filesystem::path path = std::filesystem::temp_directory_path() / "object_api_added.xls";
  std::filesystem::remove(path);
  xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  const TBytes written = FileBytes(path);
  const std::filesystem::path recorded = api_test::Fixture("object_api/added.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  const TBytes stream = WorkbookStreamOf(written);
  EXPECT_FALSE(stream.empty());
  EXPECT_EQ(stream, WorkbookStreamOf(FileBytes(recorded)));

  const std::map<std::string, std::string> peers = RecordedAnswers("object_api/peers.txt");
  EXPECT_EQ(peers.at("openpyxl.images"), "3");
  for (const char* key : {"openpyxl.image0.from", "openpyxl.image1.from", "openpyxl.image2.from"})
    EXPECT_EQ(peers.at(key), "2,2") << key;
  EXPECT_EQ(peers.at("xlrd.notes"), "1");
  EXPECT_EQ(peers.at("xlrd.note.1,1"), "Check_this");
  EXPECT_EQ(peers.at("ssconvert.checkbox.value"), "1");
  EXPECT_EQ(peers.at("ssconvert.checkbox.link"), "A1");
  EXPECT_EQ(peers.at("ssconvert.list.content"), "$A$10:$A$12");
  EXPECT_EQ(peers.at("olefile.headerimg.names"), "LHFIRST,CFEVEN");
  EXPECT_EQ(peers.at("olefile.headerimg.prefix").substr(0, 4), "6608");

  // And here.
  DAziZada back;
  back.Open(api_test::U16(path.string()));
  std::filesystem::remove(path);
  TSheet& read = back.Workbook().Sheets().Item(0);
  TDrawing& readDwg = *read.Notes->Drawing;
  EXPECT_EQ(readDwg.Get_DrawingCount(), 3);
  EXPECT_EQ(readDwg.GetCheckbox(checkIndex, u""), TCheckboxState::Checked);
  EXPECT_EQ(readDwg.GetObjectLink(checkIndex, u"", &back).CellRef(), u"A1");
  EXPECT_EQ(readDwg.GetObjectInputRange(checkIndex + 1, u"", &back).BottomRight().Row(), 12);
  IHeaderOrFooterImageProperties first =
      read.Notes->HeaderImages->GetHeaderOrFooterImageProperties(THeaderAndFooterKind::FirstPage,
                                                                 THeaderAndFooterPos::HeaderLeft);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FAnchor.Width, 60);
  EXPECT_NE(read.Notes->HeaderImages->GetHeaderOrFooterImageProperties(THeaderAndFooterKind::EvenPages,
                                                                        THeaderAndFooterPos::FooterCenter),
            nullptr);
}

} }  // namespace
}  // namespace dedodiv
