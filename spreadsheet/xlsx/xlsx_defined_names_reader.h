#pragma once
// The workbook's defined names, read in two stages: while the workbook part
// is read every "definedName" becomes a name with its options, scope and
// formula text (ReadDefinedNames); once the external links are known the
// texts are parsed into token lists (LoadNameDefinitions), a text that does
// not parse becoming #REF! unless the workbook asks to stop.
//
// The parser is handed in, so this file knows nothing of the formula
// parser's construction. A scope past the last sheet is refused, or taken
// as workbook scope with a trace entry in recovery mode; the function group
// keeps to its six bits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

using UString = std::u16string;
class TOpenXmlReader;

// One defined name as the workbook part states it.
struct TXlsxDefinedName {
  // The name as written, or the one-character internal name of a built-in name.
  UString Name;
  int32_t OptionFlags = 0;
  UString KeyboardShortcut;
  // 0-based sheet the name belongs to; -1 for the whole workbook.
  int32_t RangeSheet = -1;
  UString Menu;
  UString Description;
  UString Help;
  UString StatusBar;
  UString Comment;
  // The formula text as written, without "=".
  UString Definition;
  // The parsed formula; none until LoadNameDefinitions.
  std::unique_ptr<TParsedTokenList> Data;
};

// What the readers need of the workbook being loaded.
struct TXlsxNameContext {
  int32_t SheetCount = 0;
  bool RecoveryMode = false;
  // Stop the load on a formula that does not parse (outside recovery mode).
  bool ErrorOnInvalidName = false;
  UString FileName;
  // The name of a sheet by 0-based index.
  std::function<UString(int32_t)> GetSheetName;
};

// Parses "=" and a name's text; unqualified references go to the sheet
// named. With throwOnError false, parts it does not support stay in the
// list as unsupported tokens.
using TXlsxNameParser = std::function<std::unique_ptr<TParsedTokenList>(
    const UString& formulaText, const UString& defaultSheetName, bool throwOnError)>;

namespace TXlsxDefinedNamesReader {

// The "definedNames" element: each "definedName" is appended to Names.
void ReadDefinedNames(TOpenXmlReader& DataStream, std::vector<TXlsxDefinedName>& Names, const TXlsxNameContext& Context);
void ReadDefinedName(TOpenXmlReader& DataStream, std::vector<TXlsxDefinedName>& Names, const TXlsxNameContext& Context);
// Parses every name's Definition into Data.
void LoadNameDefinitions(std::vector<TXlsxDefinedName>& Names, const TXlsxNameContext& Context,
                         const TXlsxNameParser& Parse);

}  // namespace TXlsxDefinedNamesReader

}  // namespace dedodiv
