// The namespace scope stack: deferred scope ends, shadowing, the fixed first
// binding and the two declaration listings.

#include "spreadsheet/package/xml_namespaces_scope.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_writer.h"
#include "tests/spreadsheet/package/xml_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::u16string Lookup(TNamespaceStack& s, std::u16string_view pref) {
  std::u16string_view nm;
  return s.TryGetValue(pref, nm) ? std::u16string(nm) : u"(none)";
}

TEST(TNamespaceStackTest, ScopeEndsAtTheNextLevelChange) {
  TNamespaceStack s;
  EXPECT_EQ(Lookup(s, u"xml"), u"xml");
  EXPECT_EQ(Lookup(s, u""), u"");
  s.IncLevel();  // depth 2
  s.Add(u"p", u"urn:parent", false);
  s.IncLevel();  // depth 3
  s.Add(u"p", u"urn:child", false);
  EXPECT_EQ(Lookup(s, u"p"), u"urn:child");
  s.DecLevel();  // the child's end tag: still in scope
  EXPECT_EQ(Lookup(s, u"p"), u"urn:child");
  s.IncLevel();  // the next sibling: the child's binding is gone, the cache too
  EXPECT_EQ(Lookup(s, u"p"), u"urn:parent");
  EXPECT_TRUE(s.AlreadyExists(u"p", u"urn:parent"));
  EXPECT_FALSE(s.AlreadyExists(u"p", u"urn:child"));
  s.DecLevel();
  s.DecLevel();
  s.DecLevel();
  s.IncLevel();
  EXPECT_EQ(Lookup(s, u"p"), u"(none)");
  // More decreases than increases: the first binding stays.
  for (int i = 0; i < 5; ++i) s.DecLevel();
  s.IncLevel();
  EXPECT_EQ(Lookup(s, u"xml"), u"xml");
}

// A kept fragment lists its declarations in the order it read them, so that
// writing it again and again gives the same text.
TEST(TNamespaceStackTest, ListingsKeepTheOrderOfDeclaration) {
  TNamespaceStack s;
  s.IncLevel();
  s.Add(u"a", u"urn:a", false);
  s.Add(u"", u"urn:d", false);
  s.Add(u"b", u"urn:b", true);
  std::unordered_set<UString> used;
  EXPECT_EQ(s.GetPrefixes(used), u" xmlns:a=\"urn:a\" xmlns=\"urn:d\" xmlns:b=\"urn:b\"");
  EXPECT_EQ(used, (std::unordered_set<UString>{u"a", u"", u"b"}));

  // The writer's form: key = namespace, value = prefix; written ones skipped.
  TNamespaceStack w;
  w.IncLevel();
  w.Add(u"urn:a", u"a", false);
  w.Add(u"urn:d", u"", false);
  w.Add(u"urn:b", u"b", true);
  TMemoryStream ms;
  {
    TXmlStreamWriter st(ms, nullptr, 4096, false);
    w.WritePrefixes(st);
    st.Flush();
  }
  EXPECT_EQ(xml_test::StreamText(ms), u" xmlns=\"urn:d\" xmlns:a=\"urn:a\"");
  EXPECT_FALSE(w.EmptyCached());
  std::u16string_view nm;
  ASSERT_TRUE(w.TryGetValue(u"", nm));
  EXPECT_TRUE(w.EmptyCached());
}

} }  // namespace
}  // namespace dedodiv
