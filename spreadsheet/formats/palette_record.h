#pragma once
// PALETTE (0x0092) and CLRTCLIENT (0x105C) records. The palette record also
// answers colour lookups: the ARGB and Lab form of each of its 56 entries,
// whether a colour is in it, and a version that changes with every edit.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {

class TPaletteRecord : public TxBaseRecord {
 public:
  static constexpr int32_t Count = 56;
  static constexpr int32_t RecordDataSize = 2 + 4 * Count;

  // Loader form; a short record or a count below 56 is completed from the standard palette.
  TPaletteRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  static std::unique_ptr<TPaletteRecord> CreateStandard();

  // The 56 standard entries as 0x00BBGGRR values.
  static const std::array<uint32_t, Count>& StandardPaletteData();
  // Shared by every workbook without a PALETTE record.
  static const TPaletteRecord& StandardPalette();

  uint32_t GetColor(int32_t entry) const;
  TUIColor GetRgbColor(int32_t entry) const;
  TLabColor GetLabColor(int32_t entry) const;
  void SetColor(int32_t entry, TUIColor color);
  // True while any entry holds the colour.
  bool ContainsColor(TUIColor color) const;
  bool IsStandard() const;
  int32_t Version() const { return FVersion; }

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;

 private:
  void BuildCaches();
  void CheckEntry(int32_t entry) const;

  std::unordered_map<int32_t, int32_t> FColorCounts;  // ARGB -> entries holding it
  std::array<TUIColor, Count> FRgbColorCache{};
  std::array<TLabColor, Count> FLabColorCache{};
  int32_t FVersion = 0;
};

// Chart-sheet colours, carried unchanged.
class TClrtClientRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

}  // namespace dedodiv
