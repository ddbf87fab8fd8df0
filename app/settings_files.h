#pragma once
// The three settings files kept in the directory of the program: the prompt,
// the API key and the model name, each holding the bare value.

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kPromptFile = "prompt.txt";
inline constexpr std::string_view kKeyFile = "config.txt";
inline constexpr std::string_view kModelFile = "config2.txt";

// The code page of text files written by other tools without a byte-order
// mark that are not valid UTF-8: Shift-JIS under a Japanese locale, else
// Windows-1252.
std::string DefaultAnsiCodePage();

// The directory of the running executable.
std::filesystem::path ExecutableDir();

class TSettingsFiles {
 public:
  explicit TSettingsFiles(std::filesystem::path dir, std::string ansiCodePage = DefaultAnsiCodePage());

  const std::filesystem::path& Dir() const { return FDir; }
  std::filesystem::path PathOf(std::string_view name) const { return FDir / std::string(name); }
  bool Exists(std::string_view name) const;

  // The whole file: a byte-order mark selects the encoding; without one the
  // bytes are UTF-8 when they are valid UTF-8, else in the ANSI code page.
  // Empty when the file does not exist.
  std::optional<QString> ReadWholeText(std::string_view name) const;

  // The file as UTF-8, skipping a leading byte-order mark. Empty when absent.
  std::optional<QString> ReadUtf8Text(std::string_view name) const;

  // Replaces the file with `text` in UTF-8, with or without a byte-order mark.
  // The new content is written beside it first, so a failed write leaves the
  // old file as it was. `ownerOnly` creates the file readable by its owner only.
  void WriteUtf8(std::string_view name, const QString& text, bool withBom, bool ownerOnly) const;

 private:
  std::optional<std::string> ReadBytes(std::string_view name) const;

  std::filesystem::path FDir;
  std::string FAnsiCodePage;
};

// Decodes bytes of a text file that has no byte-order mark in `codePage`.
QString DecodeCodePage(std::string_view bytes, const std::string& codePage);
