// The preset geometries of the embedded table: names, publication and the
// values their guides give.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/drawing/shape_presets.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ShapePresetTable, HoldsTheNamesOfThePresetTypes) {
  const TPresetShapeList& list = TShapePresets::ShapeList();
  std::set<std::u16string> names;
  for (int32_t t = 0; t <= 4095; ++t)
    if (const auto name = TDrawingPresetGeom::FromShapeType(TShapeType(t))) names.emplace(*name);
  std::set<std::u16string> keys;
  for (const auto& [name, geom] : list) {
    keys.insert(name);
    ASSERT_TRUE(geom);
    EXPECT_EQ(geom->Get_Name(), name);
    EXPECT_TRUE(TDrawingPresetGeom::FromString(name)) << platform::Utf16ToUtf8(name);
  }
  EXPECT_EQ(keys.size(), 187u);
  EXPECT_EQ(keys, names);

  // Given twice in the table, kept once; lookups are exact.
  const IShapeGeom upDown = TShapePresets::Find(u"upDownArrow");
  ASSERT_TRUE(upDown);
  EXPECT_EQ(upDown->AvList().Count(), 2);
  EXPECT_EQ(upDown->PathList().Count(), 1);
  EXPECT_FALSE(TShapePresets::Find(u"RECT"));
  EXPECT_FALSE(TShapePresets::Find(u"Rect"));
  const IShapeGeom rect = TShapePresets::Find(u"rect");
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->AvList().Count(), 0);
  ASSERT_TRUE(rect->TextRect());
}

TEST(ShapePresetTable, OneDictionaryIsPublished) {
  const TPresetShapeList* seen[4] = {};
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&s] { s = &TShapePresets::ShapeList(); });
  for (auto& t : threads) t.join();
  for (const auto* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(&TShapePresets::ShapeList(), seen[0]);
  // Reading again makes a dictionary of its own, equal in content.
  const std::unique_ptr<TPresetShapeList> again = TShapePresets::ReadShapes();
  EXPECT_NE(again.get(), seen[0]);
  ASSERT_EQ(again->size(), seen[0]->size());
  for (const auto& [name, geom] : *again) {
    const TShapeGeom& published = *seen[0]->at(name);
    EXPECT_NE(geom.get(), &published);
    EXPECT_EQ(geom->GdList().Count(), published.GdList().Count()) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(geom->PathList().Count(), published.PathList().Count()) << platform::Utf16ToUtf8(name);
  }
}

// The values recorded by tests/fixtures/make_preset_guides.py: every preset's
// adjust values and guides on three rectangles.
TEST(ShapePresetTable, GuideValuesAgreeWithTheRecordedEvaluator) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/preset_guides.txt");
  ASSERT_TRUE(in.good());
  int32_t lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++lines;
    const size_t bar = line.find('|');
    std::istringstream head(line.substr(0, bar));
    std::string name;
    double w = 0, h = 0;
    head >> name >> w >> h;
    SCOPED_TRACE(line.substr(0, bar));
    const IShapeGeom geom = TShapePresets::Find(platform::Utf8ToUtf16(name));
    ASSERT_TRUE(geom);
    std::vector<IShapeGuide> guides;
    for (int32_t i = 0; i < geom->AvList().Count(); ++i) guides.push_back(geom->AvList().Item(i));
    for (int32_t i = 0; i < geom->GdList().Count(); ++i) guides.push_back(geom->GdList().Item(i));
    std::istringstream values(line.substr(bar + 1));
    const TDrawingRelativeRect rect = TDrawingRelativeRect::Create(0, 0, w, h);
    TShapeEvaluation evaluation;
    size_t i = 0;
    for (std::string text; values >> text; ++i) {
      ASSERT_LT(i, guides.size());
      const double expected = std::stod(text);
      const double v = guides[i]->Value(0, rect, evaluation);
      EXPECT_NEAR(v, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << platform::Utf16ToUtf8(guides[i]->Name());
    }
    EXPECT_EQ(i, guides.size());
  }
  EXPECT_EQ(lines, 187 * 3);
}

} }  // namespace
}  // namespace dedodiv
