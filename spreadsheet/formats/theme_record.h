#pragma once
// THEME record (0x0896) with its CONTINUEFRT (0x087F) continuations: the
// workbook theme and the record bytes it was read from. A theme read from a
// file keeps its bytes and is written back unchanged; a record that names
// one of Excel's default themes gets the built-in copy of that theme, and its
// bytes are computed again at save.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/package/future_storage.h"

namespace dedodiv {

class TStyleWorkbook;
class TThemeRecord;

// What the theme record needs of the xlsx reader: fill a record's Theme and
// kept fragments from a DrawingML theme, given either as an Open XML package
// whose main part is the theme (isPackage) or as the theme part itself.
// Failures are raised as library exceptions.
class IXlsxThemeLoader {
 public:
  virtual ~IXlsxThemeLoader() = default;
  virtual void ReadTheme(TThemeRecord& record, std::span<const uint8_t> bytes, bool isPackage) = 0;
};

// What the theme record needs of the DrawingML writer: the Open XML package
// (theme manager part and theme part) of a record's theme.
class IThemePackageWriter {
 public:
  virtual ~IThemePackageWriter() = default;
  virtual TBytes WriteThemePackage(const TThemeRecord& record, const TStyleWorkbook* workbook) = 0;
};

class TThemeRecord : public TBaseRecord {
 public:
  static constexpr int32_t HeaderSize = 16;
  // Data bytes of the THEME record and of each CONTINUEFRT record at most.
  static constexpr int32_t MaxRecordData = 8223;
  static constexpr int32_t FrtHeaderSize = 12;

  // A new default theme, no data.
  TThemeRecord();
  // Record data from a file with its CONTINUEFRT chain (taken over and freed).
  TThemeRecord(TBytes data, std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory);

  // The record for THEME data read from a file: a copy of the built-in theme
  // when the data names a default theme (the chain is then left to the
  // caller), else a record read from the data and its chain.
  static std::unique_ptr<TThemeRecord> GetBiff8Theme(TBytes data, std::unique_ptr<TContinueRecord>& continueRec,
                                                     IXlsxThemeLoader* factory);

  // The theme version a record's data names: the value at offset 12, or 0.
  static int32_t GetThemeVersion(const TBytes& data);
  // The default-theme part of a file format: empty for v2003 and v2007.
  static UString GetEmptyThemeFileName(TExcelFileFormat fileFormat);
  // A copy of the built-in default theme of this version, when there is one.
  // The default themes are read with the installed theme reader the first
  // time one is asked for; before a reader is installed there are none.
  static bool TryGetTheme(int32_t version, std::unique_ptr<TThemeRecord>& theme);

  // Installs the theme-part reader the built-in default themes are read with
  // and the package writer CalcData writes themes with (the workbook object
  // installs the DrawingML ones). Without a writer, CalcData of a theme that
  // is not the standard 2007 one raises ErrInternal.
  static void SetThemePart(std::shared_ptr<IXlsxThemeLoader> reader, std::shared_ptr<IThemePackageWriter> writer);
  // A writer CalcData uses in place of the installed one while it is set
  // (tests set a double); null goes back to the installed one.
  static void SetPackageWriter(std::shared_ptr<IThemePackageWriter> writer);

  // Computes Data when it is absent.
  void CalcData(const TStyleWorkbook* workbook);
  // Called whenever the theme changes: the next save writes the theme itself.
  void InvalidateData();

  void AddFutureStorage(const TFutureStorageRecord* fragment);
  void AddElementsFutureStorage(const TFutureStorageRecord* fragment);
  void AddColorFutureStorage(const TFutureStorageRecord* fragment);
  void AddFontFutureStorage(const TFutureStorageRecord* fragment);
  // Keeps the fragment with the theme's major or minor font, whichever this
  // font is; raises ErrInternal for any other font.
  void AddMajorMinorFontFutureStorage(const TThemeFont* font, const TFutureStorageRecord* fragment);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return 0x0896; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

  // Parts of the theme XML that the reader kept unread, for the writer: at
  // the theme level, the theme elements, the colour scheme, the font scheme,
  // the major and the minor font. Absent until something is kept.
  std::unique_ptr<TFutureStorage> FutureStorage, ElementsFutureStorage, ColorFutureStorage, FontFutureStorage,
      MajorFontFutureStorage, MinorFontFutureStorage;
  // The record data from offset 0 with every continuation joined; absent
  // when it must be computed at save.
  std::optional<TBytes> Data;
  std::shared_ptr<ITheme> Theme;

 private:
  void LoadFromBiff8(std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory);
  void ClearFragments();
};

}  // namespace dedodiv
