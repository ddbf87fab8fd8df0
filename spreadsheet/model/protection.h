#pragma once
// What a workbook knows about protection against editing: the workbook's
// structure, window and shared-workbook flags, each sheet's protection with
// its sixteen options and allow-edit ranges, and TProtection, through which
// the workbook API exposes the open password and the password request.
//
// The state lives in the records that carry it (hashes only, never plain
// passwords); records are made on demand by the setters and never removed,
// and an object without records writes nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/records/protected_range.h"
#include "spreadsheet/records/protection_records.h"

namespace dedodiv {

class TDrawingWorkbook;

struct TWorkbookProtectionOptions {
  bool Window = false;
  bool Structure = false;
};

struct TSharedWorkbookProtectionOptions {
  bool SharingWithTrackChanges = false;
};

enum class TProtectionType : int32_t { All = 0, None = 1 };

// The first three say what is protected, the rest what users may still do.
struct TSheetProtectionOptions {
  bool Contents = false;
  bool Objects = false;
  bool Scenarios = false;
  bool CellFormatting = false;
  bool ColumnFormatting = false;
  bool RowFormatting = false;
  bool InsertColumns = false;
  bool InsertRows = false;
  bool InsertHyperlinks = false;
  bool DeleteColumns = false;
  bool DeleteRows = false;
  bool SelectLockedCells = false;
  bool SortCellRange = false;
  bool EditAutoFilters = false;
  bool EditPivotTables = false;
  bool SelectUnlockedCells = false;
  friend bool operator==(const TSheetProtectionOptions&, const TSheetProtectionOptions&) = default;
};

// Allow-edit ranges in saving order, titles unique ignoring case.
class TProtectedRangeList : public TDedoDivObject {
 public:
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // A copy of the entry.
  TProtectedRange Item(int32_t index) const;
  // Validates, then appends a copy; a refused range leaves the list as it was.
  void Add(const TProtectedRange& range);
  // For ranges read from a file: the title is kept as read, but an empty or
  // repeated one drops the range with a trace, so that a range users cannot
  // see never stops a file from opening. False when dropped.
  bool AddLoaded(const TProtectedRange& range);
  void Delete(int32_t index);
  void Clear();
  // Copies the entries as they are, titles kept as loaded.
  std::unique_ptr<TProtectedRangeList> Clone() const;

  void Validate(const TProtectedRange& range) const;
  // A title starts with a letter (or another character a defined name may
  // start with, from 'A' up) and holds no character a defined name may not,
  // white space aside.
  static bool ValidateName(const UString& name);
  const char* ClassName() const noexcept override { return "TProtectedRangeList"; }

 private:
  TCaseInsensitiveHashtableStrInt FDict;  // the titles; values unused
  std::vector<TProtectedRange> FList;
};

class TSheetProtection : public TDedoDivObject {
 public:
  std::unique_ptr<TProtectRecord> Protect;
  std::unique_ptr<TScenProtectRecord> ScenProtect;
  std::unique_ptr<TObjProtectRecord> ObjProtect;
  std::unique_ptr<TPasswordRecord> Password;
  std::unique_ptr<TSheetProtectRecord> SheetProtect;
  std::unique_ptr<TProtectedRangeList> ProtectedRanges = std::make_unique<TProtectedRangeList>();

  // A new empty object for none.
  static std::unique_ptr<TSheetProtection> Clone(const TSheetProtection* source, TSheetInfo* sheetInfo);

  TSheetProtectionOptions GetSheetProtectionOptions() const;
  // Makes the missing flag records and the feature header; the password is
  // not touched.
  void SetSheetProtectionOptions(const TSheetProtectionOptions& options);

  // PROTECT, OBJPROTECT and PASSWORD read from a BIFF file: written back
  // whatever they say (a sheet not protected, no password), as the file had
  // them. Those the setters or an xlsx file made are written only when they
  // protect or hold a hash.
  bool ProtectRead = false;
  bool ObjProtectRead = false;
  bool PasswordRead = false;

  // PROTECT and OBJPROTECT when protected or read, SCENPROTECT whenever
  // present, PASSWORD when its 16-bit hash is set or it was read.
  int32_t TotalSizeFirst() const;
  void SaveFirstPart(IDataStream& dataStream, TSaveData& saveData) const;
  // Dialog sheets: PROTECT and PASSWORD only.
  int32_t TotalSizeDialogSheet() const;
  void SaveDialogSheetProtect(IDataStream& dataStream, TSaveData& saveData) const;
  // The feature header whenever present, then one FEAT per allow-edit range.
  int32_t TotalSizeSecond() const;
  void SaveSecondPart(IDataStream& dataStream, TSaveData& saveData) const;
  const char* ClassName() const noexcept override { return "TSheetProtection"; }

 private:
  bool WritesProtect() const;
  bool WritesObjProtect() const;
  bool WritesPassword() const;
};

class TWorkbookProtection : public TDedoDivObject {
 public:
  std::unique_ptr<TWindowProtectRecord> WindowProtect;
  std::unique_ptr<TProtectRecord> Protect;
  std::unique_ptr<TPasswordRecord> Password;
  std::unique_ptr<TProt4RevRecord> Prot4Rev;
  std::unique_ptr<TProt4RevPassRecord> Prot4RevPass;

  // Every present record, in the order above, whatever its flag or hash.
  int32_t TotalSize() const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) const;
  const char* ClassName() const noexcept override { return "TWorkbookProtection"; }
};

// The workbook API's view of passwords and encryption.
class TProtection : public TDedoDivObject {
 public:
  explicit TProtection(TDrawingWorkbook* xls) : FXls(xls) {}

  TEncryptionType EncryptionType = TEncryptionType::Standard;
  TEncryptionAlgorithm EncryptionAlgorithmXlsx = TEncryptionAlgorithm::AES_128;
  UString OpenPassword;
  OnPasswordEventHandler OnPassword;

  TDrawingWorkbook* Xls() const { return FXls; }
  bool AssignedOnPassword() const { return static_cast<bool>(OnPassword); }
  void DoOnPassword(TOnPasswordEventArgs& args) const {
    if (OnPassword) OnPassword(args);
  }
  const char* ClassName() const noexcept override { return "TProtection"; }

 private:
  TDrawingWorkbook* FXls;  // not owned
};

}  // namespace dedodiv
