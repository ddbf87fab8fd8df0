// The 61 option buttons of a real file through the scoring cycle (open, an
// answer written, saved, opened again): one group in file order, as
// LibreOffice and gnumeric read the source (recorded in
// fixtures/option_buttons), and a linked cell set on a later button that
// lives on the first and checks the button its value names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/radio_button_cache.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TPeerButton {
  UString Group;
  int32_t State = 0;
  UString Link;
};

struct TPeers {
  std::vector<TPeerButton> LibreOffice;
  std::vector<std::pair<int32_t, int32_t>> GnumericCells;  // row, column; 0-based
};

TPeers ReadPeers() {
  TPeers peers;
  std::ifstream in(api_test::Fixture("option_buttons/39512_peers.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string peer;
    int n = 0;
    s >> peer >> n;
    if (peer == "libreoffice") {
      std::string group, link;
      TPeerButton b;
      s >> group >> b.State >> link;
      b.Group = api_test::U16(group);
      b.Link = api_test::U16(link);
      peers.LibreOffice.push_back(b);
    } else if (peer == "ssconvert") {
      std::string cell;
      double dy = 0;
      s >> cell >> dy;
      size_t i = 0;
      int32_t col = 0;
      while (i < cell.size() && std::isalpha(static_cast<unsigned char>(cell[i]))) col = col * 26 + (cell[i++] - 'A' + 1);
      // A top edge on a row boundary: gnumeric names the row above.
      const int32_t row = std::stoi(cell.substr(i)) - 1 + (dy >= 1 ? 1 : 0);
      peers.GnumericCells.emplace_back(row, col - 1);
    }
  }
  return peers;
}

struct TLinkedPeer {
  std::string State, Link;
};

// How a peer read the saved file with the linked cell set to 2: gnumeric
// ("linked": Active and linked cell) or LibreOffice ("linked-libreoffice":
// checked state and bound cell).
std::vector<TLinkedPeer> ReadLinkedPeers(const std::string& key) {
  std::vector<TLinkedPeer> peers;
  std::ifstream in(api_test::Fixture("option_buttons/39512_peers.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string peer;
    int n = 0;
    TLinkedPeer p;
    if (s >> peer >> n >> p.State >> p.Link && peer == key) peers.push_back(p);
  }
  return peers;
}

TBytes WorkbookStream(const TBytes& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  TBytes bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

TBytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<TEscherClientDataRecord*> Buttons(TDrawing& drawing) {
  std::vector<TEscherClientDataRecord*> out;
  for (TEscherClientDataRecord* r : drawing.DwgCache()->Obj->Snapshot()) {
    const ZUzObj* obj = TRadioButtonCache::ObjOf(r);
    if (obj && obj->Get_ObjType() == TRadioButtonCache::OptionButtonType) out.push_back(r);
  }
  return out;
}

std::filesystem::path Cycle(DAziZada& xls, const std::string& name) {
  xls.SetCellValue(1, 30, TCellValue(UString(u"scored")), 0);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  return path;
}

TEST(OptionButtonsCycle, GroupsAndLinksSurviveAsThePeersReadTheSource) {
  const TPeers peers = ReadPeers();
  ASSERT_EQ(peers.LibreOffice.size(), 61u);
  ASSERT_EQ(peers.GnumericCells.size(), 61u);
  DAziZada first;
  first.Open(api_test::U16(api_test::Fixture("../corpus/poi/39512.xls")));
  const std::filesystem::path saved = Cycle(first, "option_buttons_cycle_a.xls");
  DAziZada xls;
  xls.Open(api_test::U16(saved.string()));
  std::filesystem::remove(saved);
  TDrawing& drawing = *xls.Workbook().Sheets().Item(0).Notes->Drawing;
  const std::vector<TEscherClientDataRecord*> buttons = Buttons(drawing);
  ASSERT_EQ(buttons.size(), peers.LibreOffice.size());
  // LibreOffice names no group: all the buttons are one.
  for (const TPeerButton& b : peers.LibreOffice) EXPECT_EQ(b.Group, u"-");
  std::shared_ptr<const TRadioGroupCache::TButtons> group;
  ASSERT_TRUE(drawing.DwgCache()->RadioButtons->Find(buttons[30]->Parent(), group, nullptr));
  EXPECT_EQ(*group, buttons);
  for (size_t k = 0; k < buttons.size(); ++k) {
    const ZUzObj& obj = *TRadioButtonCache::ObjOf(buttons[k]);
    EXPECT_EQ(obj.GetRbFirstInGroup(), k == 0) << k;
    EXPECT_EQ(obj.GetRbNextId(), buttons[(k + 1) % buttons.size()]->ObjId()) << k;
    EXPECT_EQ(obj.GetCheckbox() == TCheckboxState::Checked, peers.LibreOffice[k].State == 1) << k;
    EXPECT_EQ(obj.GetObjectLink(&xls).IsNull(), peers.LibreOffice[k].Link == u"-") << k;
    const TClientAnchor anchor = TRadioButtonCache::AnchorOf(buttons[k]);
    EXPECT_EQ(std::make_pair(anchor.FRow1, anchor.FCol1), peers.GnumericCells[k]) << k;
  }
}

TEST(OptionButtonsCycle, ALinkedCellOfTwoChecksTheSecondButton) {
  DAziZada first;
  first.Open(api_test::U16(api_test::Fixture("../corpus/poi/39512.xls")));
  TDrawing& before = *first.Workbook().Sheets().Item(0).Notes->Drawing;
  const std::vector<TEscherClientDataRecord*> buttons = Buttons(before);
  ASSERT_GT(buttons.size(), 3u);
  // The link is given on the third button; the group keeps it on its first.
  auto tokens = std::make_unique<TParsedTokenList>(
      std::vector<TBaseParsedToken*>{new TRefToken(0x24, 0, int16_t(25), false, false)});
  before.DwgCache()->RadioButtons->ChangeFmla(&first, buttons[2], std::move(tokens), false);
  first.SetCellValue(1, 26, TCellValue(2.0), 0);
  const std::filesystem::path saved = Cycle(first, "option_buttons_cycle_b.xls");
  const TBytes written = ReadAll(saved);
  DAziZada xls;
  xls.Open(api_test::U16(saved.string()));
  std::filesystem::remove(saved);
  // The peers read option_buttons/linked_two.xls (the "linked" lines of the
  // peers file): what is written now must be that file.
  const std::filesystem::path recorded = api_test::Fixture("option_buttons/linked_two.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  // The workbook stream: the document properties carry the time of saving.
  EXPECT_EQ(WorkbookStream(written), WorkbookStream(ReadAll(recorded)))
      << "the saved file changed: run the test with MARKVANE_RECORD_FIXTURES=1, "
         "then tests/fixtures/make_option_buttons_peers.py";
  // Both peers find the group's link on its first button, at Z1. Neither
  // reads the value as the number of the checked button: LibreOffice binds
  // the linked button as a true-or-false value (2 checks it, the others
  // follow it as its group), and gnumeric's Active flag is 1 on every button
  // without a link, in the source too. Our own reading above checks the
  // second.
  const std::vector<TLinkedPeer> libreoffice = ReadLinkedPeers("linked-libreoffice");
  const std::vector<TLinkedPeer> gnumeric = ReadLinkedPeers("linked");
  ASSERT_EQ(libreoffice.size(), buttons.size());
  ASSERT_EQ(gnumeric.size(), buttons.size());
  for (size_t k = 0; k < buttons.size(); ++k) {
    EXPECT_EQ(libreoffice[k].State, k == 0 ? "1" : "0") << "LibreOffice's button " << k + 1;
    EXPECT_EQ(libreoffice[k].Link, k == 0 ? "0,25" : "-") << "LibreOffice's button " << k + 1;
    EXPECT_EQ(gnumeric[k].Link, k == 0 ? "Z1" : "-") << "gnumeric's button " << k + 1;
  }
  const std::vector<TEscherClientDataRecord*> after = Buttons(*xls.Workbook().Sheets().Item(0).Notes->Drawing);
  ASSERT_EQ(after.size(), buttons.size());
  for (size_t k = 0; k < after.size(); ++k) {
    const ZUzObj& obj = *TRadioButtonCache::ObjOf(after[k]);
    EXPECT_EQ(obj.GetCheckbox(), k == 1 ? TCheckboxState::Checked : TCheckboxState::Unchecked) << k;
    const TCellAddress link = obj.GetObjectLink(&xls);
    EXPECT_EQ(link.IsNull(), k != 0) << k;
    if (k == 0) EXPECT_EQ(std::make_pair(link.Get_Row(), link.Get_Col()), std::make_pair(1, 26));
  }
}

} }  // namespace
}  // namespace dedodiv
