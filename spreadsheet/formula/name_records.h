#pragma once
// The fixed layouts of the NAME and NAMECMT records as read from a file,
// formula bytes left unconverted. Every length read from a body is checked
// against the body: a string or formula that would run past its end makes
// the record corrupt (ErrExcelInvalid); a formula that starts at or past the
// end is an empty formula, as older writers leave it out.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

struct TNameRecordBody {
  int32_t OptionFlags = 0;
  UString KeyboardShortcut;  // one character or empty
  UString Name;
  int32_t RangeSheet = -1;  // 0-based; -1 for the whole workbook
  int32_t FormulaLength = 0;
  std::vector<uint8_t> Formula;  // the cce bytes
  UString Menu;
  UString Description;
  UString Help;
  UString StatusBar;
};

struct TNameCmtRecordBody {
  UString Name;
  UString Comment;
};

namespace TNameRecords {

constexpr int32_t NameRecordId = 0x0018;
constexpr int32_t NameCmtRecordId = 0x0894;

TNameRecordBody ReadName(std::span<const uint8_t> body);
TNameCmtRecordBody ReadNameCmt(std::span<const uint8_t> body);

// The shortcut byte written for a shortcut text: the letter itself for one
// letter A-Z or a-z, else 0.
uint8_t ShortcutByte(const UString& shortcut);
// The text a name keeps when renamed: a change of case alone is not stored.
UString RenamedText(const UString& oldName, const UString& newName);

}  // namespace TNameRecords

}  // namespace dedodiv
