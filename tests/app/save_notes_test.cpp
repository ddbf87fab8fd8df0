// The notes beside the write-back's success message: what the library's
// trace says a save left out, and nothing else it traces.

#include "app/save_notes.h"

#include <gtest/gtest.h>

#include <memory>

#include "spreadsheet/core/trace.h"

namespace {

using namespace dedodiv;

TEST(SaveNotes, ListsWhatTheSaveLeftOutBesideTheMessage) {
  const bool wasEnabled = TDedoDivTrace::Get_Enabled();
  {
    TSaveNotes notes;
    EXPECT_EQ(notes.Beside("Data has been exported to Excel."), "Data has been exported to Excel.");
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(u"The sheet \"Chart1\" was left out.", u"a.xlsx",
                                                                  u""));
    // Other entries of the trace are no business of the message.
    TDedoDivTrace::Write(std::make_unique<TXlsxMissingPartError>(u"A part is missing.", u"a.xlsx", u"/xl/x.xml"));
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(u"A drawing was left out.", u"a.xlsx", u"/d.xml"));
    EXPECT_EQ(notes.Beside("Data has been exported to Excel."),
              "Data has been exported to Excel.\nThe sheet \"Chart1\" was left out.\nA drawing was left out.");
  }
  EXPECT_EQ(TDedoDivTrace::Get_Enabled(), wasEnabled);
  // Gone with the object: later entries go nowhere.
  EXPECT_FALSE(TDedoDivTrace::Get_HasListeners());
}

}  // namespace
