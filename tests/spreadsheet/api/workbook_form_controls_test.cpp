// Form controls of the active sheet through the workbook: states read from
// a usable linked cell and written to it, option-button groups sharing one
// cell, list selections and spin values, the null-anchor check, and
// controls saved as .xls and read back here and by gnumeric
// (fixtures/form_controls_api/peers.txt, made by
// make_form_controls_api_peers.py from the recorded controls.xls).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TClientAnchor ControlCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

TCellAddress Cell(int32_t row, int32_t col) { return TCellAddress::Create(row, col); }

struct TControlsBook {
  DAziZada Xls;
  TWorkbookDrawingApi Api{Xls};
  TControlsBook() { Xls.NewFile(2); }
};

TEST(WorkbookFormControls, CheckBoxReadsAUsableLinkedCellElseItsOwnState) {
  TControlsBook b;
  const int32_t box =
      b.Api.AddCheckbox(ControlCells(2, 3, 3, 5), TRichString(u"Agree"), TCheckboxState::Checked, Cell(1, 1), u"Agree");
  EXPECT_EQ(box, 1);
  EXPECT_EQ(b.Xls.GetCellValue(1, 1), TCellValue(true)) << "the state is written to the new link";

  struct TCase {
    const char* What;
    TCellValue Value;
    TCheckboxState Expected;
  };
  const TCase cases[] = {
      {"empty cell", TCellValue(), TCheckboxState::Unchecked},
      {"#N/A", TCellValue(TZozFormulaErrorValue::ErrNA), TCheckboxState::Indeterminate},
      {"another error: the control", TCellValue(TZozFormulaErrorValue::ErrDiv0), TCheckboxState::Checked},
      {"text that is no boolean: the control", TCellValue(u"maybe"), TCheckboxState::Checked},
      {"FALSE", TCellValue(false), TCheckboxState::Unchecked},
      {"text true", TCellValue(u"true"), TCheckboxState::Checked},
      {"0", TCellValue(0.0), TCheckboxState::Unchecked},
      {"2", TCellValue(2.0), TCheckboxState::Checked},
  };
  for (const TCase& c : cases) {
    b.Xls.SetCellValue(1, 1, c.Value, -1);
    EXPECT_EQ(b.Api.GetCheckboxState(box, u""), c.Expected) << c.What;
  }

  b.Api.SetCheckboxState(box, u"", TCheckboxState::Indeterminate);
  EXPECT_EQ(b.Xls.GetCellValue(1, 1), TCellValue(TZozFormulaErrorValue::ErrNA));
  b.Api.SetCheckboxState(box, u"", TCheckboxState::Unchecked);
  EXPECT_EQ(b.Xls.GetCellValue(1, 1), TCellValue(false));

  // Without a link only the control holds the state.
  const int32_t loose = b.Api.AddCheckbox(ControlCells(5, 3, 6, 5), TRichString(u"Loose"), TCheckboxState::Unchecked,
                                          TCellAddress(), u"");
  b.Xls.SetCellValue(1, 1, TCellValue(true), -1);
  b.Api.SetCheckboxState(loose, u"", TCheckboxState::Checked);
  EXPECT_EQ(b.Api.GetCheckboxState(loose, u""), TCheckboxState::Checked);
  EXPECT_EQ(b.Xls.GetCellValue(1, 1), TCellValue(true));
  // A path naming the object skips the index check.
  EXPECT_EQ(b.Api.GetCheckboxState(99, u"@Agree"), TCheckboxState::Checked);
}

TEST(WorkbookFormControls, ALinkToAnotherSheetFollowsThatSheet) {
  TControlsBook b;
  const int32_t box = b.Api.AddCheckbox(ControlCells(2, 3, 3, 5), TRichString(u"Far"), TCheckboxState::Checked,
                                        TCellAddress::Create(u"Sheet2", 1, 1, false, false), u"Far");
  int32_t xf = -1;
  EXPECT_EQ(b.Xls.GetCellValue(2, 1, 1, xf), TCellValue(true));
  EXPECT_TRUE(b.Xls.GetCellValue(1, 1).IsEmpty()) << "not the active sheet's cell";
  b.Xls.SetCellValue(2, 1, 1, TCellValue(false), -1);
  EXPECT_EQ(b.Api.GetCheckboxState(box, u""), TCheckboxState::Unchecked);
  // Without its sheet the link goes, and the control keeps the state.
  b.Xls.DeleteSheet(2, 1);
  EXPECT_FALSE(b.Xls.GetObjectLinkedCell(box).HasValue());
  b.Api.SetCheckboxState(box, u"", TCheckboxState::Indeterminate);
  EXPECT_EQ(b.Api.GetCheckboxState(box, u""), TCheckboxState::Indeterminate);
}

TEST(WorkbookFormControls, OptionButtonsOfAGroupShareTheirCell) {
  TControlsBook b;
  const int32_t first = b.Api.AddRadioButton(ControlCells(2, 2, 3, 4), TRichString(u"One"), u"One");
  const int32_t second = b.Api.AddRadioButton(ControlCells(4, 2, 5, 4), TRichString(u"Two"), u"Two");
  const int32_t third = b.Api.AddRadioButton(ControlCells(6, 2, 7, 4), TRichString(u"Three"), u"Three");
  b.Xls.SetObjectLinkedCell(first, u"", Cell(5, 1));

  b.Api.SetRadioButtonState(second, u"", true);
  EXPECT_EQ(b.Xls.GetCellValue(5, 1), TCellValue(2.0));
  EXPECT_FALSE(b.Api.GetRadioButtonState(first, u""));
  EXPECT_TRUE(b.Api.GetRadioButtonState(second, u""));
  EXPECT_FALSE(b.Api.GetRadioButtonState(third, u""));

  // The cell rules: 3 selects the third button.
  b.Xls.SetCellValue(5, 1, TCellValue(3.0), -1);
  EXPECT_FALSE(b.Api.GetRadioButtonState(second, u""));
  EXPECT_TRUE(b.Api.GetRadioButtonState(third, u""));

  b.Xls.SetCellValue(5, 1, TCellValue(2.0), -1);
  b.Api.SetRadioButtonState(second, u"", false);
  EXPECT_TRUE(b.Xls.GetCellValue(5, 1).IsEmpty()) << "a deselection that changes the group empties the cell";
}

TEST(WorkbookFormControls, SpinValuesComeFromTheLinkedCellWithinTheirLimits) {
  TControlsBook b;
  const int32_t spin =
      b.Api.AddSpinner(ControlCells(2, 4, 3, 5), u"Spin", Cell(1, 2), TSpinProperties::Create(0, 100, 1, 10, 16));
  const TSpinProperties props = b.Api.GetObjectSpinProperties(spin, u"");
  EXPECT_EQ(props.Min, 0);
  EXPECT_EQ(props.Max, 100);
  EXPECT_EQ(props.Page, 10);
  b.Api.SetObjectSpinValue(spin, u"", 12);
  EXPECT_EQ(b.Xls.GetCellValue(1, 2), TCellValue(12.0));

  struct TCase {
    const char* What;
    TCellValue Value;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"-5", TCellValue(-5.0), 0},
      {"7.9", TCellValue(7.9), 7},
      {"2147483647", TCellValue(2147483647.0), 0},
      {"3e9", TCellValue(3e9), 0},
      {"empty", TCellValue(), 0},
      {"#N/A", TCellValue(TZozFormulaErrorValue::ErrNA), 0},
      {"#VALUE!: the control", TCellValue(TZozFormulaErrorValue::ErrValue), 12},
      {"text of no number: the control", TCellValue(u"many"), 12},
      {"text of a number", TCellValue(u"9"), 9},
      {"TRUE", TCellValue(true), 1},
  };
  for (const TCase& c : cases) {
    b.Xls.SetCellValue(1, 2, c.Value, -1);
    EXPECT_EQ(b.Api.GetObjectSpinValue(spin, u""), c.Expected) << c.What;
  }

  // Setting the limits leaves the cell alone.
  b.Xls.SetCellValue(1, 2, TCellValue(4.0), -1);
  b.Api.SetObjectSpinProperties(spin, u"", TSpinProperties::Create(1, 5, 1, 2, 16));
  EXPECT_EQ(b.Xls.GetCellValue(1, 2), TCellValue(4.0));
  EXPECT_EQ(b.Api.GetObjectSpinProperties(spin, u"").Max, 5);
}

TEST(WorkbookFormControls, ListSelectionsGoToTheControlAndTheLinkedCell) {
  TControlsBook b;
  for (int32_t r = 10; r <= 12; ++r) b.Xls.SetCellValue(r, 1, TCellValue(double(r)), -1);
  const TCellAddressRange entries = TCellAddressRange::Create(Cell(10, 1), Cell(12, 1));

  // No link: the selection stays in the control and no cell is written.
  const int32_t combo = b.Api.AddComboBox(ControlCells(2, 3, 3, 5), u"Combo", TCellAddress(), entries, 3);
  EXPECT_EQ(b.Api.GetObjectSelection(combo, u""), 3);
  EXPECT_TRUE(b.Xls.GetCellValue(1, 1).IsEmpty());
  EXPECT_EQ(b.Api.GetObjectInputRange(combo, u"").TopLeft().CellRef(), u"A10");

  const int32_t list =
      b.Api.AddListBox(ControlCells(5, 3, 9, 5), u"List", Cell(1, 2), entries, TListBoxSelectionType::Single, 2);
  EXPECT_EQ(b.Xls.GetCellValue(1, 2), TCellValue(2.0));
  EXPECT_EQ(b.Api.GetObjectSelection(list, u""), 2);
  b.Xls.SetCellValue(1, 2, TCellValue(1.0), -1);
  EXPECT_EQ(b.Api.GetObjectSelection(list, u""), 1) << "the cell rules";
  b.Api.SetObjectSelection(list, u"", 3);
  EXPECT_EQ(b.Xls.GetCellValue(1, 2), TCellValue(3.0));
  EXPECT_EQ(b.Api.GetObjectInputRange(list, u"").BottomRight().CellRef(), u"A12");

  const int32_t button = b.Api.AddButton(ControlCells(11, 3, 12, 5), TRichString(u"Score"), u"Run", u"ScoreAll");
  EXPECT_EQ(b.Xls.GetObjectMacro(button), u"ScoreAll");
  EXPECT_EQ(b.Xls.GetObjectName(button), u"Run");
  EXPECT_EQ(b.Xls.Get_ObjectCount(), 3);
}

TEST(WorkbookFormControls, ControlsWithoutAPlaceOrIndexesOutsideAreRefused) {
  DAziZada closed;
  TWorkbookDrawingApi api(closed);
  const TClientAnchor none = TClientAnchor::Null();
  const TRichString text(u"x");
  const TSpinProperties spin = TSpinProperties::Null();
  const std::pair<const char*, std::function<void()>> adds[] = {
      {"check box", [&] { api.AddCheckbox(none, text, TCheckboxState::Unchecked, TCellAddress(), u""); }},
      {"option button", [&] { api.AddRadioButton(none, text, u""); }},
      {"group box", [&] { api.AddGroupBox(none, text, u""); }},
      {"combo box", [&] { api.AddComboBox(none, u"", TCellAddress(), TCellAddressRange(), 0); }},
      {"list box",
       [&] { api.AddListBox(none, u"", TCellAddress(), TCellAddressRange(), TListBoxSelectionType::Single, 0); }},
      {"button", [&] { api.AddButton(none, text, u"", u""); }},
      {"label", [&] { api.AddLabel(none, text, u""); }},
      {"spinner", [&] { api.AddSpinner(none, u"", TCellAddress(), spin); }},
      {"scroll bar", [&] { api.AddScrollBar(none, u"", TCellAddress(), spin); }},
  };
  // The anchor is checked before the open workbook.
  for (const auto& [what, add] : adds) EXPECT_NE(api_test::MessageOf(add).find("anchor"), std::string::npos) << what;
  EXPECT_THROW(api.AddLabel(ControlCells(1, 1, 2, 2), text, u""), EDedoDivException) << "no workbook open";

  TControlsBook b;
  b.Api.AddLabel(ControlCells(1, 1, 2, 2), text, u"Label");
  EXPECT_THROW(b.Api.GetCheckboxState(2, u""), EDedoDivException);
  EXPECT_THROW(b.Api.SetObjectSpinValue(0, u"", 1), EDedoDivException);
  EXPECT_THROW(b.Api.GetObjectSelection(-1, u""), EDedoDivException);
}

// --- Saved as .xls ---

std::map<std::string, std::string> FormControlsPeers() {
  std::map<std::string, std::string> out;
  std::ifstream in(api_test::Fixture("form_controls_api/peers.txt"));
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

TEST(WorkbookFormControls, ControlsSurviveAnXlsSaveAndThePeersReadThem) {
  TControlsBook b;
  for (int32_t r = 10; r <= 12; ++r) b.Xls.SetCellValue(r, 1, TCellValue(u"Choice"), -1);
  const int32_t check =
      b.Api.AddCheckbox(ControlCells(2, 3, 3, 5), TRichString(u"Agree"), TCheckboxState::Checked, Cell(1, 1), u"Check");
  const int32_t list =
      b.Api.AddListBox(ControlCells(4, 3, 8, 5), u"List", Cell(1, 2),
                       TCellAddressRange::Create(Cell(10, 1), Cell(12, 1)), TListBoxSelectionType::Single, 2);
  const int32_t spin =
      b.Api.AddSpinner(ControlCells(9, 3, 10, 4), u"Spin", Cell(1, 3), TSpinProperties::Create(1, 20, 1, 5, 16));
  b.Api.SetObjectSpinValue(spin, u"", 5);
  const int32_t scroll =
      b.Api.AddScrollBar(ControlCells(11, 3, 12, 6), u"Scroll", Cell(1, 4), TSpinProperties::Create(0, 50, 2, 10, 16));
  b.Api.SetObjectSpinValue(scroll, u"", 30);
  const int32_t first = b.Api.AddRadioButton(ControlCells(14, 3, 15, 5), TRichString(u"Yes"), u"Yes");
  const int32_t second = b.Api.AddRadioButton(ControlCells(16, 3, 17, 5), TRichString(u"No"), u"No");
  b.Xls.SetObjectLinkedCell(first, u"", Cell(1, 5));
  b.Api.SetRadioButtonState(second, u"", true);
  const int32_t button = b.Api.AddButton(ControlCells(19, 3, 20, 5), TRichString(u"Score"), u"Run", u"ScoreAll");

  api_test::TTempFolder folder;
  const std::u16string file = folder.File("controls.xls");
  b.Xls.Save(file);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(api_test::Fixture("form_controls_api"));
    std::filesystem::copy_file(std::string(file.begin(), file.end()),
                               api_test::Fixture("form_controls_api/controls.xls"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  DAziZada back;
  back.Open(file);
  TWorkbookDrawingApi api(back);
  EXPECT_EQ(back.Get_ObjectCount(), 7);
  EXPECT_EQ(api.GetCheckboxState(check, u""), TCheckboxState::Checked);
  back.SetCellValue(1, 1, TCellValue(), -1);
  EXPECT_EQ(api.GetCheckboxState(check, u""), TCheckboxState::Unchecked) << "the link came back";
  EXPECT_EQ(api.GetObjectSelection(list, u""), 2);
  EXPECT_EQ(api.GetObjectInputRange(list, u"").TopLeft().CellRef(), u"A10");
  EXPECT_EQ(api.GetObjectSpinValue(spin, u""), 5);
  EXPECT_EQ(api.GetObjectSpinProperties(spin, u"").Max, 20);
  EXPECT_EQ(api.GetObjectSpinValue(scroll, u""), 30);
  EXPECT_EQ(api.GetObjectSpinProperties(scroll, u"").Page, 10);
  EXPECT_TRUE(api.GetRadioButtonState(second, u""));
  EXPECT_FALSE(api.GetRadioButtonState(first, u""));
  EXPECT_EQ(back.GetObjectMacro(button), u"ScoreAll");

  // gnumeric's reading of the recorded file, and ours of the same file.
  const std::map<std::string, std::string> peers = FormControlsPeers();
  DAziZada recorded;
  recorded.Open(api_test::U16(api_test::Fixture("form_controls_api/controls.xls")));
  TWorkbookDrawingApi ours(recorded);
  auto said = [&](const std::string& key) { return peers.count(key) ? peers.at(key) : std::string("absent"); };
  const std::string checked = ours.GetCheckboxState(check, u"") == TCheckboxState::Checked ? "1" : "0";
  const TSpinProperties spinLimits = ours.GetObjectSpinProperties(spin, u"");
  const TSpinProperties scrollLimits = ours.GetObjectSpinProperties(scroll, u"");
  const std::pair<std::string, std::string> expected[] = {
      {"ssconvert.checkbox.value", checked},
      {"ssconvert.checkbox.link", "A1"},
      {"ssconvert.list.content", "A10:A12"},
      {"ssconvert.list.link", "B1"},
      {"ssconvert.spinner.link", "C1"},
      {"ssconvert.spinner.value", std::to_string(ours.GetObjectSpinValue(spin, u""))},
      {"ssconvert.spinner.min", std::to_string(spinLimits.Min)},
      {"ssconvert.spinner.page", std::to_string(spinLimits.Page)},
      // gnumeric holds the upper limit one below the file's.
      {"ssconvert.spinner.max", std::to_string(spinLimits.Max - 1)},
      {"ssconvert.scrollbar.link", "D1"},
      {"ssconvert.scrollbar.value", std::to_string(ours.GetObjectSpinValue(scroll, u""))},
      {"ssconvert.scrollbar.page", std::to_string(scrollLimits.Page)},
      {"ssconvert.scrollbar.max", std::to_string(scrollLimits.Max - 1)},
      {"ssconvert.radios", "2"},
      {"libreoffice.Check.State", checked},
      {"libreoffice.List.SelectedItems", std::to_string(ours.GetObjectSelection(list, u""))},
      {"libreoffice.Spin.SpinValue", std::to_string(ours.GetObjectSpinValue(spin, u""))},
      {"libreoffice.Spin.SpinValueMin", std::to_string(spinLimits.Min)},
      {"libreoffice.Spin.SpinValueMax", std::to_string(spinLimits.Max)},
      {"libreoffice.Scroll.ScrollValue", std::to_string(ours.GetObjectSpinValue(scroll, u""))},
      {"libreoffice.Scroll.ScrollValueMax", std::to_string(scrollLimits.Max)},
      {"libreoffice.Scroll.BlockIncrement", std::to_string(scrollLimits.Page)},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(said(key), value) << key;
}

} }  // namespace
}  // namespace dedodiv
