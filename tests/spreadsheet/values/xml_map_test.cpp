// XML map values: emptiness, copies that compare and hash alike, and a data
// binding reset from no source.

#include <gtest/gtest.h>

#include "spreadsheet/values/xml_map.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(XmlMap, EmptinessCopiesAndResets) {
  TXmlMap map;
  EXPECT_TRUE(map.Get_IsEmpty());
  map.Set_SelectionNamespaces(u"xmlns:a='urn:a'");
  EXPECT_FALSE(map.Get_IsEmpty()) << "selection namespaces alone make a map";
  map.AddSchema().Id = u"Schema1";
  TXmlMapMap& m = map.AddMap();
  m.ID = 5;
  m.DataBinding.ConnectionID = 9;
  m.DataBinding.DataBindingLoadMode = TDataBindingLoadMode::DelayLoad;

  std::unique_ptr<TXmlMap> copy = map.Clone();
  EXPECT_TRUE(copy->Equals(map));
  EXPECT_EQ(copy->GetHashCode(), map.GetHashCode());
  map.Assign(&map);  // onto itself: nothing lost
  EXPECT_EQ(map.Get_SchemaCount(), 1);
  EXPECT_EQ(map.Get_MapCount(), 1);
  copy->AddMap();
  EXPECT_FALSE(copy->Equals(map));

  TXmlMapDataBinding binding = m.DataBinding;
  binding.Assign(nullptr);
  EXPECT_EQ(binding.DataBindingLoadMode, TDataBindingLoadMode::None);
  EXPECT_EQ(binding.ConnectionID, 0);
  TXmlMap cleared;
  cleared.Assign(&map);
  cleared.Assign(nullptr);
  EXPECT_TRUE(cleared.Get_IsEmpty());
}

} }  // namespace
}  // namespace dedodiv
