#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Resources, RegisteredTablesAreFoundByExactName) {
  static const unsigned char kFirst[] = {'a', 'b', 'c'};
  static const unsigned char kSecond[] = {0x00, 0xFF};
  static const platform::TResourceEntry kTable[] = {
      {"Test_Resources/first.bin", kFirst, sizeof(kFirst)},
      {"Test_Resources/empty.bin", kFirst, 0},
  };
  platform::RegisterResources(kTable, std::size(kTable));

  const auto first = platform::FindResource("Test_Resources/first.bin");
  ASSERT_TRUE(first);
  EXPECT_EQ(std::string(first->begin(), first->end()), "abc");
  const auto empty = platform::FindResource("Test_Resources/empty.bin");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  for (const char* missing : {"Test_Resources/FIRST.bin", "Test_Resources/first", "", "Test_Resources/first.bin "})
    EXPECT_FALSE(platform::FindResource(missing)) << missing;

  // A name registered again is found with its latest bytes.
  static const platform::TResourceEntry kReplacement[] = {{"Test_Resources/first.bin", kSecond, sizeof(kSecond)}};
  platform::RegisterResources(kReplacement, 1);
  const auto replaced = platform::FindResource("Test_Resources/first.bin");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->size(), 2u);
  EXPECT_EQ((*replaced)[1], 0xFF);
}

}  // namespace
