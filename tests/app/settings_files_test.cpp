#include "app/settings_files.h"

#include <gtest/gtest.h>

#include "app/app_errors.h"
#include "app/support/workbench_fixture.h"

namespace {

TEST(SettingsFiles, WholeFileReadingHonoursByteOrderMarksAndFallsBackToTheCodePage) {
  TTempDir dir;
  struct Case { const char* what; std::string bytes; const char* codePage; QString text; };
  const Case cases[] = {
      {"UTF-8 without mark", "sk-\xE3\x81\x82", "windows-1252", QStringLiteral("sk-あ")},
      {"UTF-8 with mark", "\xEF\xBB\xBFgpt-5", "windows-1252", "gpt-5"},
      {"UTF-16LE with mark", std::string("\xFF\xFEs\0k\0\x42\x30", 8), "windows-1252", QStringLiteral("skあ")},
      {"UTF-16BE with mark", std::string("\xFE\xFF\0s\0k", 6), "windows-1252", "sk"},
      {"ANSI Windows-1252", "caf\xE9", "windows-1252", QStringLiteral("café")},
      {"ANSI Shift-JIS", "\x82\xA0\x82\xA2", "windows-31j", QStringLiteral("あい")},
      {"trailing line break kept", "o3\r\n", "windows-1252", "o3\r\n"},
      {"empty file", "", "windows-1252", ""},
  };
  for (const Case& c : cases) {
    dir.WriteBytes("config.txt", c.bytes);
    TSettingsFiles files(dir.Path(), c.codePage);
    EXPECT_EQ(files.ReadWholeText(kKeyFile), std::optional<QString>(c.text)) << c.what;
  }
  EXPECT_EQ(TSettingsFiles(dir.Path()).ReadWholeText(kModelFile), std::nullopt);
}

TEST(SettingsFiles, WritesExactBytesAndReplacesTheOldFile) {
  TTempDir dir;
  TSettingsFiles files(dir.Path(), "windows-1252");
  files.WriteUtf8(kPromptFile, QStringLiteral("採点\r\nしてください"), true, false);
  EXPECT_EQ(dir.ReadBytes("prompt.txt"), "\xEF\xBB\xBF" + QStringLiteral("採点\r\nしてください").toStdString());
  EXPECT_EQ(files.ReadUtf8Text(kPromptFile), std::optional<QString>(QStringLiteral("採点\r\nしてください")));

  files.WriteUtf8(kModelFile, "gpt-5.1 and more", false, false);
  files.WriteUtf8(kModelFile, "o3", false, false);
  EXPECT_EQ(dir.ReadBytes("config2.txt"), "o3");
  // Nothing is left beside the files.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(SettingsFiles, AFileTooLargeForASettingIsRefused) {
  TTempDir dir;
  dir.WriteBytes("config.txt", std::string(17u << 20, 'k'));
  EXPECT_THROW(TSettingsFiles(dir.Path()).ReadWholeText(kKeyFile), EFileError);
}

}  // namespace
