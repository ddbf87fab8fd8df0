// Link formulas of a picture formula that its object's flags do not
// announce (an OLE object given a linked cell is written so): read as the
// object's linked cell and list-fill range when the bytes after the
// picture data are exactly that, kept as bytes otherwise, and written back
// as read either way; an OLE object's linked cell through an .xls save, a
// row inserted above it, and a second save.
//
// The saved copies were walked with python3-olefile by
// tests/fixtures/make_ole_links_peers.py; the test, run with
// MARKVANE_RECORD_FIXTURES=1, writes the copies it reads
// (tests/fixtures/ole_links/), and otherwise checks that the Workbook
// streams saved today are those the peer read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;

void Put16(TBytes& b, int32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
TBytes Cat(const std::vector<TBytes>& parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
TBytes Sub(int32_t kind, const TBytes& body) {
  TBytes b;
  Put16(b, kind);
  Put16(b, int32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// Cmo of a picture (type 8) with id 1, then the picture option flags.
TBytes PictureHead(int32_t flags) {
  TBytes cmo;
  Put16(cmo, 8);
  Put16(cmo, 1);
  Put16(cmo, 0x6011);
  cmo.resize(18, 0);
  TBytes pio;
  Put16(pio, flags);
  return Cat({Sub(Ft::Cmo, cmo), Sub(Ft::PioGrbit, pio)});
}
// An object formula of a single relative reference to (row, col): 5 token
// bytes, size word 12 with the pad byte, 14 bytes in all.
TBytes RefFormula(int32_t row, int32_t col) {
  TBytes f;
  Put16(f, 12);
  Put16(f, 5);
  f.insert(f.end(), {0, 0, 0, 0, 0x24});
  Put16(f, row);
  Put16(f, col | 0xC000);
  f.push_back(0);
  return f;
}
// The table formula of an embedded object, then 4 bytes of picture data.
TBytes TableFormula() {
  TBytes f;
  Put16(f, 12);
  Put16(f, 5);
  f.insert(f.end(), {0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0});
  return f;
}
TBytes PictFmla(const TBytes& behindPictureData) {
  return Sub(Ft::PictFmla, Cat({TableFormula(), TBytes{1, 0, 0, 0}, behindPictureData}));
}
TBytes Endft() { return TBytes{0, 0, 0, 0}; }

TBytes Saved(TObjRecord& r) {
  TPositionStream out;
  TSaveData saveData;
  r.SaveToStream(out, saveData, 0);
  return TBytes(out.Bytes.begin() + 4, out.Bytes.end());
}

int32_t TokenCount(const TParsedTokenList* tokens) { return tokens ? tokens->Count() : -1; }

TEST(OleLinkFormulas, UnannouncedLinksAreReadWhenTheyAreExactlyThat) {
  struct TCase {
    const char* What;
    int32_t Flags;
    TBytes Behind;
    int32_t AddressTokens, RangeTokens;  // -1: no formula
    size_t AfterSize;
  };
  const TBytes empty{0, 0};
  const TCase cases[] = {
      {"link and range behind zero padding, as written here", 0x0001,
       Cat({TBytes(8, 0), RefFormula(0, 0), RefFormula(4, 1)}), 1, 1, 12},
      {"a link alone", 0x0001, RefFormula(2, 3), 1, -1, 4},
      {"an empty link and a range", 0x0001, Cat({empty, RefFormula(4, 1)}), 0, 1, 4},
      {"two empty formulas stay bytes", 0x0001, Cat({empty, empty}), -1, -1, 8},
      {"bytes that are no formula", 0x0001, TBytes{1, 2, 3, 4}, -1, -1, 8},
      {"a formula running past the subrecord", 0x0001, Cat({TBytes{40, 0}, TBytes(6, 0)}), -1, -1, 12},
      {"padding that is not zero", 0x0001, Cat({TBytes{7, 0}, RefFormula(0, 0)}), -1, -1, 20},
      {"three formulas", 0x0001, Cat({RefFormula(0, 0), RefFormula(1, 1), RefFormula(2, 2)}), -1, -1, 46},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TBytes data = Cat({PictureHead(c.Flags), PictFmla(c.Behind), Endft()});
    auto r = TObjRecord::Load(data, nullptr, nullptr);
    TPicFmlaObjSubrecord* pict = r->recpf();
    ASSERT_NE(pict, nullptr);
    EXPECT_FALSE(r->IsActiveX());
    EXPECT_TRUE(r->IsOleObject());
    EXPECT_EQ(TokenCount(pict->AddressTokens()), c.AddressTokens);
    EXPECT_EQ(TokenCount(pict->RangeTokens()), c.RangeTokens);
    EXPECT_EQ(pict->After.size(), c.AfterSize);
    EXPECT_EQ(Saved(*r), data) << "written back as read";
  }
}

TEST(OleLinkFormulas, ReadLinksFollowInsertedRowsAndTheLinkedCellReadsBack) {
  DAziZada xls;
  xls.NewFile(1);
  const TBytes data = Cat({PictureHead(0x0001), PictFmla(Cat({TBytes(8, 0), RefFormula(0, 0), RefFormula(4, 1)})),
                           Endft()});
  auto r = TObjRecord::Load(data, nullptr, nullptr);
  const TCellAddress link = r->recpf()->Address(&xls);
  EXPECT_EQ(link.Get_Row(), 1);
  EXPECT_EQ(link.Get_Col(), 1);
  TWorkbook& book = xls.Workbook();
  TSheet& sheet = book.Sheets().Item(0);
  TSheetInfo info(0, 0, 0, &book.Globals(), &book.Globals(), &sheet, &sheet, false);
  r->ArrangeInsertRange(TXlsCellRange::Create(0, 0, 0, TZozConsts::Max_Columns()), 2, 0, info);
  EXPECT_EQ(r->recpf()->Address(&xls).Get_Row(), 3) << "two rows inserted above";
  EXPECT_EQ(r->recpf()->Range(&xls).TopLeft().Get_Row(), 7);
}

TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Workbook stream of a compound file (its document properties hold the
// time of each save).
TBytes WorkbookStreamOf(const TBytes& file) {
  TMemoryStream in;
  in.WriteAll(file.data(), int64_t(file.size()));
  in.SetPosition(0);
  TOle2File ole(in);
  for (const UString& path : ole.ListStreams()) {
    if (path.size() < 9 || path.compare(path.size() - 9, 9, UString(1, u'\0') + u"Workbook") != 0) continue;
    ole.SelectStream(path);
    TBytes stream(size_t(ole.Length()));
    ole.Read(stream.data(), int64_t(stream.size()));
    return stream;
  }
  return {};
}

TBytes SavedXls(DAziZada& xls, const std::string& recordedName) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("ole_links_" + recordedName);
  std::filesystem::remove(path);
  xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  const TBytes written = FileBytes(path);
  std::filesystem::remove(path);
  const std::filesystem::path recorded = api_test::Fixture("ole_links/" + recordedName);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(recorded.parent_path());
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  }
  EXPECT_EQ(WorkbookStreamOf(written), WorkbookStreamOf(FileBytes(recorded)))
      << recordedName << ": the peer read another file; record again and rerun make_ole_links_peers.py";
  return written;
}

std::map<std::string, std::string> RecordedPeers() {
  std::map<std::string, std::string> out;
  std::ifstream in(api_test::Fixture("ole_links/peers.txt"));
  for (std::string key, value; in >> key >> value;) out[key] = value;
  return out;
}

UString LinkOf(DAziZada& xls) {
  TDrawing& dwg = *xls.Workbook().Sheets().Item(0).Notes->Drawing;
  return dwg.GetObjectLink(0, u"", &xls).CellRef();
}

// An OLE object given a linked cell keeps it through an .xls save (its
// flags stay those of an OLE object); read back, the link follows a row
// inserted above and is saved moved.
TEST(OleLinkFormulas, AnOleObjectKeepsItsLinkedCellThroughXlsSaves) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, u"linked", 0);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  TObjectProperties props(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 3, 0, 1, 0, 8, 0, 4, 0), u"");
  const TBytes png = FileBytes(api_test::Fixture("object_api/picture.png"));
  ASSERT_FALSE(png.empty());
  const IBlipPtr blip = TBlip_Create(TBlipCompression::Print, png, u"/xl/media/image1.png", u"image/png", nullptr,
                                     -1, nullptr, {}, TSVGBlip::Get_Empty());
  props.BlipFill = std::make_shared<TBlipFill>(96, true, blip.get(), NullableTDrawingRelativeRect(), nullptr);
  props.OleProgId = u"Package";
  dwg.AddOleObject(props.FAnchor, &xls, &sheet, props, nullptr, TDrawing::GetActiveXObjFmla(&xls, 0, u"$A$1"),
                   TDrawing::GetActiveXObjFmla(&xls, 0, u""), nullptr);
  ASSERT_EQ(LinkOf(xls), u"$A$1");

  const TBytes first = SavedXls(xls, "ole_link.xls");
  DAziZada back;
  back.Open(*TMemoryStream_Create(first), TFileFormats::Xls);
  EXPECT_EQ(LinkOf(back), u"$A$1") << "read back as the linked cell";
  back.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, TZozConsts::Max_Columns() + 1), 1, 1, 1,
                          TZozInsertMode::ShiftRowDown, TRangeCopyMode::None);
  EXPECT_EQ(LinkOf(back), u"$A$2") << "the link follows the inserted row";
  const TBytes moved = SavedXls(back, "moved.xls");
  DAziZada again;
  again.Open(*TMemoryStream_Create(moved), TFileFormats::Xls);
  EXPECT_EQ(LinkOf(again), u"$A$2");

  // python3-olefile's walk finds one OBJ record of a picture with the OLE
  // object's flags (no control flag) and, behind its picture data, the
  // linked cell: A1 in the first copy, A2 in the second.
  const std::map<std::string, std::string> peers = RecordedPeers();
  const std::map<std::string, std::string> expected = {
      {"ole_link.xls.objs", "1"},   {"ole_link.xls.type", "8"}, {"ole_link.xls.flags", "0x0001"},
      {"ole_link.xls.link", "0,0"}, {"moved.xls.objs", "1"},    {"moved.xls.flags", "0x0001"},
      {"moved.xls.link", "1,0"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(peers.count(key)) << key << ": run make_ole_links_peers.py";
    EXPECT_EQ(peers.at(key), value) << key;
  }
}

} }  // namespace
}  // namespace dedodiv
