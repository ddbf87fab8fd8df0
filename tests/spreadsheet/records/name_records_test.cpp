// NAME and NAMECMT bodies as read: fields, optional texts, and lengths that
// run past the body.

#include "spreadsheet/records/name_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A local name "Rate" on the second sheet with shortcut k, a 3-byte formula
// and the help text "hi".
std::vector<uint8_t> NameBody() {
  return {0x01, 0x00, 'k', 4, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0,  // fixed part
          0, 'R', 'a', 't', 'e',                                // name
          0x1E, 0x05, 0x00,                                     // formula
          0, 'h', 'i'};                                         // help text
}

TEST(NameRecordsTest, NameBodyReadsItsFields) {
  const TNameRecordBody r = TNameRecords::ReadName(NameBody());
  EXPECT_EQ(r.OptionFlags, 1);
  EXPECT_EQ(r.KeyboardShortcut, u"k");
  EXPECT_EQ(r.Name, u"Rate");
  EXPECT_EQ(r.RangeSheet, 1);
  EXPECT_EQ(r.Formula, (std::vector<uint8_t>{0x1E, 0x05, 0x00}));
  EXPECT_EQ(r.Help, u"hi");
  EXPECT_TRUE(r.Menu.empty());
}

TEST(NameRecordsTest, LengthsPastTheBodyAreRefused) {
  std::vector<uint8_t> body = NameBody();
  // A body that ends where the formula would start: an empty formula.
  std::vector<uint8_t> noFormula(body.begin(), body.begin() + 19);
  noFormula[12] = 0;
  EXPECT_TRUE(TNameRecords::ReadName(noFormula).Formula.empty());
  // A formula that starts inside but ends outside.
  std::vector<uint8_t> cut(body.begin(), body.begin() + 21);
  cut[12] = 0;
  EXPECT_THROW(TNameRecords::ReadName(cut), EDedoDivException);
  // A name longer than the body, and an optional text longer than the body.
  body[3] = 40;
  EXPECT_THROW(TNameRecords::ReadName(body), EDedoDivException);
  body = NameBody();
  body[12] = 9;
  EXPECT_THROW(TNameRecords::ReadName(body), EDedoDivException);
  EXPECT_THROW(TNameRecords::ReadName(std::vector<uint8_t>(13, 0)), EDedoDivException);
}

TEST(NameRecordsTest, NameCmtBody) {
  std::vector<uint8_t> body = {0x94, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0,
                               0, 'R', 'a', 't', 'e', 1, 'o', 0, 'k', 0};
  const TNameCmtRecord r(TNameRecords::NameCmtRecordId, body);
  EXPECT_EQ(r.Name, u"Rate");
  EXPECT_EQ(r.Comment, u"ok");
  // Never written nor copied on its own: the name record writes its comment.
  EXPECT_EQ(r.GetId(), 0x0894);
  EXPECT_EQ(r.TotalSize(), 0);
  EXPECT_EQ(r.DoCopyTo(nullptr), nullptr);
  body[14] = 3;
  EXPECT_THROW(TNameCmtRecord(TNameRecords::NameCmtRecordId, body), EDedoDivException);
}

TEST(NameRecordsTest, ShortcutsAndRenames) {
  EXPECT_EQ(TNameRecords::ShortcutByte(u"k"), 0x6B);
  EXPECT_EQ(TNameRecords::ShortcutByte(u"1"), 0);
  EXPECT_EQ(TNameRecords::ShortcutByte(u"ab"), 0);
  EXPECT_EQ(TNameRecords::ShortcutByte(u""), 0);
  EXPECT_EQ(TNameRecords::RenamedText(u"Total", u"TOTAL"), u"Total");
  EXPECT_EQ(TNameRecords::RenamedText(u"Total", u"Sum"), u"Sum");
}

} }  // namespace
}  // namespace dedodiv
