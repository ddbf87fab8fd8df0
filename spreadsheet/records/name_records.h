#pragma once
// The fixed layouts of the NAME and NAMECMT records as read from a file,
// formula bytes left unconverted. Every length read from a body is checked
// against the body: a string or formula that would run past its end makes
// the record corrupt (ErrExcelInvalid); a formula that starts at or past the
// end is an empty formula, as older writers leave it out.
//
// Then TNameRecord, one defined name of the workbook: its text (a built-in
// name keeps its one-character code), scope, options, formula and texts,
// read from and written to NAME (and NAMECMT) records. The name list owns
// the records; Name, RangeSheet and NameIndex are the fields its sorted
// cache reads.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class IRecordGlobals;

using UString = std::u16string;

struct TNameRecordBody {
  int32_t OptionFlags = 0;
  UString KeyboardShortcut;  // one character or empty
  UString Name;
  int32_t RangeSheet = -1;  // 0-based; -1 for the whole workbook
  int32_t FormulaLength = 0;
  std::vector<uint8_t> Formula;  // the cce bytes
  int32_t FormulaStart = 0;      // where they start in the body (array constants follow them)
  UString Menu;
  UString Description;
  UString Help;
  UString StatusBar;
};

namespace TNameRecords {

constexpr int32_t NameRecordId = 0x0018;
constexpr int32_t NameCmtRecordId = 0x0894;

TNameRecordBody ReadName(std::span<const uint8_t> body);

// The shortcut byte written for a shortcut text: the letter itself for one
// letter A-Z or a-z, else 0.
uint8_t ShortcutByte(const UString& shortcut);
// The text a name keeps when renamed: a change of case alone is not stored.
UString RenamedText(const UString& oldName, const UString& newName);

}  // namespace TNameRecords

// A NAMECMT record as loaded: the comment of the name of that text, which
// the name list gives to the name. The name record writes its comment
// itself, so this record is never copied nor written on its own.
class TNameCmtRecord : public TBaseRecord {
 public:
  // Reads a body; a text running past its end makes the record corrupt
  // (ErrExcelInvalid).
  TNameCmtRecord(int32_t id, std::span<const uint8_t> body);
  TNameCmtRecord(UString name, UString comment) : Name(std::move(name)), Comment(std::move(comment)) {}

  int32_t Id = TNameRecords::NameCmtRecordId;
  UString Name;
  UString Comment;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return nullptr; }
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}
  int32_t TotalSize() const override { return 0; }
  int32_t TotalSizeNoHeaders() const override { return 0; }
};

// ---------------------------------------------------------------------------

class TFormulaWorkbook;
class TDeletedRanges;
class TFunctionCache;
class TNameRecordList;
class TParsedTokenList;
class TSheetInfo;
class IDataStream;
class TPxlStream;
struct TXlsCellRange;
struct TXlsNamedRange;

class TNameRecord {
 public:
  static constexpr int32_t OptionHidden = 0x0001;
  static constexpr int32_t OptionFunction = 0x0002;
  static constexpr int32_t OptionMacroProc = 0x0004;
  static constexpr int32_t OptionProc = 0x0008;
  static constexpr int32_t OptionBuiltIn = 0x0020;
  static constexpr int32_t MaxNameLength = 255;
  static constexpr int32_t MaxSheet = 0xFFFB;

  // The full form; takes the tokens (none: an empty formula).
  TNameRecord(int32_t id, std::unique_ptr<TParsedTokenList> tokens, int32_t optionFlags, const UString& name,
              const UString& shortcut, int32_t sheet, const UString& menu, const UString& description,
              const UString& help, const UString& statusBar, const UString& comment);
  ~TNameRecord();
  TNameRecord(const TNameRecord&) = delete;
  TNameRecord& operator=(const TNameRecord&) = delete;

  // A loaded NAME body; its formula is read with relative 3-D references.
  static std::unique_ptr<TNameRecord> CreateFromBiff8(const TNameRecordList* names, int32_t id,
                                                      std::span<const uint8_t> body, TFunctionCache* functionCache);
  // From the public description (0-based coordinates, NameSheetIndex the
  // 0-based sheet or -1) and the workbook it is parsed for.
  static std::unique_ptr<TNameRecord> Create(const TXlsNamedRange& range, TFormulaWorkbook* xls);
  static std::unique_ptr<TNameRecord> CreateTempName(const UString& name, int32_t sheet);
  // The workbook-level name that stands for an add-in or future function.
  static std::unique_ptr<TNameRecord> CreateAddin(const UString& name, bool future);

  int32_t Id = 0x0018;
  UString Name;
  int32_t OptionFlags = 0;
  UString Comment;
  int32_t NameIndex = 0;
  UString KeyboardShortcut;
  int32_t RangeSheet = -1;  // 0-based; -1 for the whole workbook
  UString Menu;
  UString Description;
  UString Help;
  UString StatusBar;
  // Made by CreateAddin for a call of a function the workbook does not
  // define (no file held it): an xlsx file names such a function in its
  // formulas alone.
  bool MadeForCall = false;

  // A rename that only changes the case keeps the old text.
  void SetName(const UString& name);
  bool IsAddin() const { return (OptionFlags & OptionFunction) != 0 && (OptionFlags & OptionProc) != 0; }
  TParsedTokenList* FormulaData() const { return Data.get(); }
  // Takes the formula (none: an empty one), as a reader that parses the
  // definitions after all names are known sets it.
  void SetFormulaData(std::unique_ptr<TParsedTokenList> tokens);
  bool HasFormulaData() const;

  // --- Copies ---
  // Every field copied, the formula cloned for the destination.
  std::unique_ptr<TNameRecord> DoCopyTo(TSheetInfo* sheetInfo) const;
  std::unique_ptr<TNameRecord> CopyWithoutFormulaData() const;
  // A copy for another sheet with the copy offsets applied.
  std::unique_ptr<TNameRecord> CopyTo(int32_t sheet, int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) const;

  // --- Sheets and ranges ---
  // The scope moves with sheets inserted (count > 0) or deleted (count < 0)
  // at or before it; past 65531 raises ErrTooManySheets.
  void ArrangeInsertSheets(int32_t firstSheet, int32_t count);
  // Adapted to the copy of its sheet: the scope becomes InsSheet.
  TNameRecord* ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

  // The cells the formula refers to: one cell or one rectangle; -1 in all
  // five otherwise. sheet is -1 when the rectangle spans sheets.
  void CalcRC(TFormulaWorkbook* xls, int32_t& sheet, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const;
  int32_t RefersToSheet(TFormulaWorkbook* xls) const;

  // --- Saving ---
  // The NAME record and, with a comment, the NAMECMT record behind it.
  void SaveToStream(IDataStream& dataStream, const TNameRecordList* names) const;
  int32_t TotalSizeNoHeaders() const;
  int32_t TotalSize() const;
  // The Pocket Excel NAME; nothing when the format cannot hold the formula.
  // 3-D references are written with the sheets the references of globals
  // give; without globals a name that holds one is left out.
  // sheetPositions: each sheet's position in the file, -1 for a sheet it
  // leaves out (a name of such a sheet is not written); empty: as they are.
  void SaveToPxl(TPxlStream& pxlStream, const TNameRecordList* names, const IRecordGlobals* globals = nullptr,
                 std::span<const int32_t> sheetPositions = {}) const;

 private:
  TNameRecord() = default;
  std::vector<uint8_t> FormulaBytes(const TNameRecordList* names, int32_t& cce) const;
  std::unique_ptr<TParsedTokenList> Data;
};

}  // namespace dedodiv
