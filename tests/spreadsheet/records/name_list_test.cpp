// The sorted name view over a small owning list: look-ups by text and
// scope ignoring case, lazy renumbering, unique global names, and the
// deletion ledger.

#include "spreadsheet/records/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TName {
  std::u16string Name;
  int32_t RangeSheet = -1;
  int32_t NameIndex = -1;
};

// The owning list as the workbook keeps it: positions are what formulas use.
class TNames {
 public:
  TNames() : Cache([this] { Renumber(); }) {}
  int32_t Add(const std::u16string& name, int32_t scope) {
    List.push_back(std::make_unique<TName>(TName{name, scope}));
    Cache.OnAdd(List.back().get(), true);
    return static_cast<int32_t>(List.size()) - 1;
  }
  void Remove(int32_t pos) {
    const bool last = pos == static_cast<int32_t>(List.size()) - 1;
    Cache.OnDelete(List[static_cast<size_t>(pos)].get(), last);
    List.erase(List.begin() + pos);
  }
  void Renumber() {
    ++Renumbers;
    for (size_t i = 0; i < List.size(); ++i) List[i]->NameIndex = static_cast<int32_t>(i);
  }

  std::vector<std::unique_ptr<TName>> List;
  TNameCache<TName> Cache;
  int32_t Renumbers = 0;
};

TEST(NameListTest, LookupsIgnoreCaseAndTellScopesApart) {
  TNames n;
  n.Add(u"Zeta", -1);
  n.Add(u"Sales", 0);
  n.Add(u"SALES", -1);
  n.Add(u"alpha", 2);
  EXPECT_EQ(n.Cache.IndexOf(u"sales", 0), 1);
  EXPECT_EQ(n.Cache.IndexOf(u"sales", -1), 2);
  EXPECT_EQ(n.Cache.IndexOf(u"sales", 1), -1);
  EXPECT_EQ(n.Cache.IndexOf(u"ALPHA", 2), 3);
  EXPECT_TRUE(n.Cache.HasName(u"zeta"));
  EXPECT_FALSE(n.Cache.HasName(u"zet"));
  EXPECT_EQ(n.Renumbers, 0) << "appending keeps positions valid";

  std::vector<int32_t> seen;
  n.Cache.Process(u"sAlEs", [&](int32_t pos) {
    seen.push_back(pos);
    return false;
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
  int32_t calls = 0;
  n.Cache.Process(u"sales", [&](int32_t) { return ++calls == 1; });
  EXPECT_EQ(calls, 1) << "the walk stops at the first true";
}

TEST(NameListTest, RemovingAnythingButTheLastRenumbersOnTheNextQuery) {
  TNames n;
  for (const char16_t* s : {u"a", u"b", u"c", u"d"}) n.Add(s, -1);
  n.Remove(3);
  EXPECT_TRUE(n.Cache.ValidNameIndex);
  n.Remove(0);
  EXPECT_FALSE(n.Cache.ValidNameIndex);
  EXPECT_EQ(n.Cache.IndexOf(u"c", -1), 1);
  EXPECT_EQ(n.Cache.IndexOf(u"b", -1), 0);
  EXPECT_EQ(n.Renumbers, 1);
  EXPECT_EQ(n.Cache.IndexOf(u"a", -1), -1);
  EXPECT_EQ(n.Cache.Count(), 2);
}

TEST(NameListTest, ALocalNameTurnedGlobalGetsAUniqueText) {
  TNames n;
  n.Add(u"Total", -1);
  n.Add(u"ref?0_Total", -1);
  n.Add(u"Total", 1);
  n.Add(u"Other", 1);
  TName* local = n.List[2].get();
  local->RangeSheet = -1;
  n.Cache.AdaptSheetChanged(local);
  EXPECT_EQ(local->Name, u"ref?1_Total");
  EXPECT_EQ(n.Cache.IndexOf(u"REF?1_TOTAL", -1), 2);
  EXPECT_EQ(n.Cache.IndexOf(u"Total", 1), -1);
  // A record that is alone in its new scope keeps its text.
  TName* other = n.List[3].get();
  other->RangeSheet = -1;
  n.Cache.AdaptSheetChanged(other);
  EXPECT_EQ(other->Name, u"Other");
  EXPECT_EQ(n.Cache.IndexOf(u"other", -1), 3);
  EXPECT_EQ(n.Cache.Count(), 4);
}

TEST(NameListTest, DeletionLedgerShiftsLaterReferences) {
  TDeletedRanges ledger(5);
  EXPECT_FALSE(ledger.Get_NeedsUpdate());
  ledger.Reference(1);
  EXPECT_TRUE(ledger.Referenced(1));
  EXPECT_FALSE(ledger.Referenced(2));
  ledger.AddNameForDelete(2);
  EXPECT_TRUE(ledger.Get_NeedsUpdate());
  // References to names 3 and 4 move to 2 and 3.
  EXPECT_EQ(3 - ledger.Offset(3), 2);
  EXPECT_EQ(4 - ledger.Offset(4), 3);
  EXPECT_EQ(ledger.Offset(1), 0);
  EXPECT_THROW(ledger.Offset(5), ERangeError);
  EXPECT_THROW(ledger.Reference(-1), ERangeError);
  EXPECT_FALSE(TDeletedRanges(0).Get_NeedsUpdate());
}

} }  // namespace
}  // namespace dedodiv
