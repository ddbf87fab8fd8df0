#pragma once
// Process-wide limits and defaults of the library. Every sheet and record
// limit is asked here, never written as a literal, so that switching the
// process to the 97-2003 format changes all limits at once.
//
// The settings are meant to be set at start-up, before workbooks are
// processed; they are held in relaxed atomics so that a late change is at
// worst seen late, never a data race.

#include <atomic>
#include <cstdint>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

class TZozConsts {
 public:
  TZozConsts() = delete;

  // --- Settings ---
  static TExcelVersion Get_ExcelVersion() { return FExcelVersion.load(std::memory_order_relaxed); }
  static void Set_ExcelVersion(TExcelVersion v) { FExcelVersion.store(v, std::memory_order_relaxed); }

  // Read by the conversions of BIFF8/BIFF5 row and column numbers: while
  // false, the last row and column of those formats map to the last row and
  // column of the grid and back; while true, numbers pass unchanged.
  static bool Get_KeepMaxRowsAndColumnsWhenUpdating() { return FKeepMaxRowsAndColumns.load(std::memory_order_relaxed); }
  static void Set_KeepMaxRowsAndColumnsWhenUpdating(bool v) { FKeepMaxRowsAndColumns.store(v, std::memory_order_relaxed); }

  static double Get_DpiForImages() { return FDpiForImages.load(std::memory_order_relaxed); }
  static void Set_DpiForImages(double v) { FDpiForImages.store(v, std::memory_order_relaxed); }

  static double Get_DpiForReadingImages() { return FDpiForReadingImages.load(std::memory_order_relaxed); }
  static void Set_DpiForReadingImages(double v) { FDpiForReadingImages.store(v, std::memory_order_relaxed); }

  static TCompressionLevel Get_XlsxCompressionLevel() { return FXlsxCompressionLevel.load(std::memory_order_relaxed); }
  static void Set_XlsxCompressionLevel(TCompressionLevel v) { FXlsxCompressionLevel.store(v, std::memory_order_relaxed); }

  static TCompressionLevel Get_PdfPngCompressionLevel() { return FPdfPngCompressionLevel.load(std::memory_order_relaxed); }
  static void Set_PdfPngCompressionLevel(TCompressionLevel v) { FPdfPngCompressionLevel.store(v, std::memory_order_relaxed); }

  static int32_t Get_MaxNestedCameraObjects() { return FMaxNestedCameraObjects.load(std::memory_order_relaxed); }
  static void Set_MaxNestedCameraObjects(int32_t v) { FMaxNestedCameraObjects.store(v, std::memory_order_relaxed); }

  // --- Limits (first value in the 97-2003 mode, second otherwise) ---
  static int32_t Max_Rows() { return Is97() ? 65535 : 1048575; }            // last row, 0-based
  static int32_t MaxRowCount() { return Max_Rows() + 1; }
  static int32_t Max_Columns() { return Is97() ? 255 : 16383; }             // last column, 0-based
  static int32_t MaxColCount() { return Max_Columns() + 1; }
  static int32_t Max_LettersInColumnName() { return Is97() ? 2 : 3; }
  static int32_t Max_FormulaLen() { return Is97() ? Max_FormulaLen97_2003() : Max_FormulaLen2007(); }
  static int32_t Max_FormulaLen97_2003() { return 1024; }
  static int32_t Max_FormulaLen2007() { return 8192; }
  static int32_t Max_FormulaStringConstant() { return 255; }
  static int32_t Max_DvErrorTitleLen() { return 32; }
  static int32_t Max_DvErrorTextLen() { return 225; }
  static int32_t Max_DvInputTitleLen() { return 32; }
  static int32_t Max_DvInputTextLen() { return 255; }
  static int32_t Max_CommentAuthor() { return 54; }
  static int32_t Max_ChartSeries() { return 255; }
  static int32_t MaxRowHeight() { return 8190; }  // twentieths of a point
  static double Min_FontSize() { return 1.0; }
  static double Max_FontSize() { return 409.0; }

  // The zlib level for the configured compression levels.
  static int32_t XlsxCompressionLevelZLib() { return ConvertZLibCompressionLevel(Get_XlsxCompressionLevel()); }
  static int32_t PdfPngCompressionLevelZLib() { return ConvertZLibCompressionLevel(Get_PdfPngCompressionLevel()); }
  static int32_t ConvertZLibCompressionLevel(TCompressionLevel level);

 private:
  static bool Is97() { return Get_ExcelVersion() == TExcelVersion::v97_2003; }

  static inline std::atomic<TExcelVersion> FExcelVersion{TExcelVersion::v2007};
  static inline std::atomic<bool> FKeepMaxRowsAndColumns{false};
  static inline std::atomic<double> FDpiForImages{96.0};
  static inline std::atomic<double> FDpiForReadingImages{0.0};
  static inline std::atomic<TCompressionLevel> FXlsxCompressionLevel{TCompressionLevel::Optimal};
  static inline std::atomic<TCompressionLevel> FPdfPngCompressionLevel{TCompressionLevel::Optimal};
  static inline std::atomic<int32_t> FMaxNestedCameraObjects{16};
};

}  // namespace dedodiv
