#pragma once
// Formula bytes between BIFF8 and the older layouts: BIFF2-4 and BIFF5/7
// formulas (and those of Pocket Excel files) rewritten as BIFF8 bytes, and
// BIFF8 bytes rewritten in the layout Pocket Excel files keep (the BIFF5
// token layout, with BIFF8 short strings).
//
// Reading the older layouts: jumps of IF, CHOOSE and GOTO and the memory
// tokens are left out (operands change size, so their offsets would be
// wrong); a relative row of RefN and AreaN is a signed 14-bit offset and
// keeps its sign; the range list of a memory area is taken out of the
// extra data with its token, so the next array constant is read where it
// is. 3-D references go through the extern-sheet list the loader keeps.
//
// Writing the older layout:
// Operands shrink or grow (cell references lose a byte, names gain ten),
// so the jumps of optimised IF, CHOOSE and GOTO and the memory tokens are
// left out: they only speed up calculation. What the older layout cannot
// hold makes the conversion fail with the id of the token: array
// constants, pointers to shared and table formulas, rows past 16383 (whole
// columns too), and 3-D references to other workbooks' sheets (or past the
// 255th sheet).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dedodiv {

using TBytes = std::vector<uint8_t>;
using UString = std::u16string;

enum class TFmlaConvert : int32_t { Biff5To8 = 0, Biff8To5 = 1 };
enum class TPxlVersion : int32_t { Undefined = 0, v10 = 1, v20 = 2 };

// The extern-sheet entries that converted 3-D references point to, in the
// order they were first needed: an entry's position is its BIFF8
// extern-sheet index once the loader hands the list to the workbook.
class TExternSheetList {
 public:
  struct TEntry {
    bool Local = true;
    int32_t FirstSheet = 0;  // local entries
    int32_t LastSheet = 0;
    UString FileName;  // external entries
    UString FirstSheetName;
    UString LastSheetName;
  };
  // The index of the local entry for the sheet range, added when missing.
  int32_t AddExternSheet(int32_t firstSheet, int32_t lastSheet);
  // The same for a range of another file; names compare ignoring case.
  int32_t AddExternSheet(const UString& fileName, const UString& firstSheet, const UString& lastSheet);
  const std::vector<TEntry>& Entries() const { return FList; }

 private:
  std::vector<TEntry> FList;
};

// The EXTERNSHEET names of a BIFF2-4 file as read, each with its leading
// control character. Indexes outside the list answer false or empty.
class TExternSheetInFileList {
 public:
  void Add(UString sheetName) { FList.push_back(std::move(sheetName)); }
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  bool IsRefToLocalSheet(int32_t index) const;
  bool IsAddin(int32_t index) const;
  UString FileName(int32_t index) const;
  // The file name without its extension: a BIFF2-4 file holds one sheet,
  // named after its file.
  UString SheetName(int32_t index) const;

 private:
  bool InBounds(int32_t index) const { return index >= 0 && index < Count(); }
  std::vector<UString> FList;
};

// The id byte of the token a conversion stopped at.
struct TFormulaErrorValue {
  int32_t Token = 0;
};

class TBiff5FormulaConverter {
 public:
  // Converts data[pos, fPos) of a BIFF version 2 to 5 formula, and its
  // extra data from fPos to the end, to BIFF8. externSheets receives the
  // sheet ranges of 3-D references (none: such references are refused);
  // inFile is the EXTERNSHEET list of a BIFF2-4 file; with force3D every
  // reference becomes 3-D (the names of BIFF2-4 files). Texts of v10 are
  // 8-bit in codePage. Raises ErrBadToken with the id of a token that has
  // no BIFF8 form, ERangeError for bytes that end inside a token.
  void LoadBiff5(std::span<const uint8_t> data, int32_t pos, int32_t fPos, TExternSheetList* externSheets,
                 const TExternSheetInFileList* inFile, TPxlVersion pxlVersion, int32_t codePage,
                 int32_t biffVersion, bool force3D);

  // The sheets of this workbook (0-based, first and last) a BIFF8
  // extern-sheet index spans; false for another workbook's sheets. Both
  // -1 for a sheet the workbook no longer has: the reference is written as
  // a plain #REF! reference (what it gives).
  using TLocalSheets = std::function<bool(int32_t externSheet, int32_t& firstSheet, int32_t& lastSheet)>;

  // Converts the formulaLength token bytes at the start of data (the extra
  // data behind them, memory-area lists only, is consumed); nothing on
  // success. 3-D references are written with the sheets localSheets gives
  // (without it, or for sheets it does not give, the conversion fails).
  // Bytes that end inside a token raise ERangeError.
  std::optional<TFormulaErrorValue> LoadBiff8(std::span<const uint8_t> data, int32_t formulaLength,
                                              const TLocalSheets& localSheets = nullptr);

  // The converted formula: token part, then extra data (none after
  // LoadBiff8, which refuses array constants).
  const TBytes& Converted() const { return FConverted; }
  int32_t Size() const { return static_cast<int32_t>(FConverted.size()); }
  int32_t ExtraSize() const { return FExtraSize; }

 private:
  TBytes FConverted;
  int32_t FExtraSize = 0;
};

}  // namespace dedodiv
