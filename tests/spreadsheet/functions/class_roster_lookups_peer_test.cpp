// Lookups over a class roster as teachers write them: MATCH, INDEX, ROWS,
// LOOKUP and VLOOKUP over an IF with an array condition (the name of the
// best of the class), the "last match" idiom LOOKUP(2,1/(...),...), and the
// add-in functions over arrays inside SUMPRODUCT, each entered plainly and as
// an array formula. The workbook tests/fixtures/functions/
// class_roster_lookups.xlsx is recalculated by the library and compared with
// what LibreOffice computed for it (class_roster_lookups_peers.txt, made by
// make_class_roster_lookups.py, which records gnumeric beside it): numbers
// within 1e-12 relative, errors by code. Where the library's rules depart
// from LibreOffice, the line names the library's result and why.

#include <gtest/gtest.h>

#include <vector>

#include "tests/spreadsheet/functions/recorded_answers.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ClassRosterLookupPeers, EveryFormGivesLibreOfficesResultOrTheOneTheLineNames) {
  const std::vector<testing_support::TRecordedAnswer> answers =
      testing_support::ReadRecordedAnswers("functions/class_roster_lookups_peers.txt", 2);
  ASSERT_GT(answers.size(), 60u);
  testing_support::ExpectRecordedAnswers("functions/class_roster_lookups.xlsx", u"Roster", answers,
                                         {"LibreOffice", "gnumeric"});
}

} }  // namespace
}  // namespace dedodiv
