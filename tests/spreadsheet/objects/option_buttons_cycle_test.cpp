// The 61 option buttons of a real file through the scoring cycle (open, an
// answer written, saved, opened again): one group in file order, as
// LibreOffice and gnumeric read the source (recorded in
// fixtures/option_buttons), and a linked cell set on a later button that
// lives on the first and checks the button its value names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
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
#include "spreadsheet/values/object_properties.h"

namespace dedodiv {
namespace {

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
  DAziZada xls;
  xls.Open(api_test::U16(saved.string()));
  std::filesystem::remove(saved);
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

}  // namespace
}  // namespace dedodiv
