// The entity table and the bidirectional class table against Python's
// standard library (html.entities, unicodedata): every entity name gives
// Python's code point, and every code point Python's database assigns has
// Python's class (Python's database may be older; the classes of what it
// assigns have not changed since).

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "spreadsheet/values/html_entities.h"
#include "spreadsheet/values/text_reading_order.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kPython = "/usr/bin/python3";

std::string RunTables(const std::string& which) {
  std::string out;
  if (!::testing_support::RunPeerScript(kPython, "python_html_unicode", std::vector<uint8_t>(which.begin(), which.end()),
                                        out))
    return std::string();
  return out;
}

TEST(PythonTablesPeer, EntityNamesEqualHtmlEntities) {
  const std::string out = RunTables("entities");
  if (out.empty()) GTEST_SKIP() << "python3 did not run";
  std::istringstream lines(out);
  std::string line;
  int32_t count = 0;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::u16string name(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(tab));
    const int32_t code = std::stoi(line.substr(tab + 1));
    int32_t ours = -1;
    EXPECT_TRUE(THtmlEntities::TryNameToCode(name, ours)) << line;
    EXPECT_EQ(ours, code) << line;
    const char16_t* back = THtmlEntities::CodeToName(code, false);
    ASSERT_NE(back, nullptr) << line;
    EXPECT_EQ(std::u16string(back), name);
    ++count;
  }
  EXPECT_EQ(count, 252);
}

TEST(PythonTablesPeer, BidiClassesEqualUnicodedata) {
  const std::string out = RunTables("bidi");
  if (out.empty()) GTEST_SKIP() << "python3 did not run";
  static const char* names[] = {"L",  "LRE", "LRO", "R",  "AL", "RLE", "RLO", "PDF", "EN",  "ES",  "ET", "AN",
                                "CS", "NSM", "BN",  "B",  "S",  "WS",  "ON",  "LRI", "RLI", "FSI", "PDI"};
  std::istringstream lines(out);
  std::string line;
  int32_t checked = 0, differ = 0;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const int32_t cp = static_cast<int32_t>(std::stol(line.substr(0, tab), nullptr, 16));
    const std::string cls = line.substr(tab + 1);
    const std::string ours = names[static_cast<int>(BidiReference::DirectionOfCodePoint(cp))];
    if (ours != cls && differ++ < 10) ADD_FAILURE() << line << " ours " << ours;
    ++checked;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(checked, 100000);
}

} }  // namespace
}  // namespace dedodiv
