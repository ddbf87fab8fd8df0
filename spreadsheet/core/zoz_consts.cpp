#include "spreadsheet/core/zoz_consts.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace dedodiv {

int32_t TZozConsts::ConvertZLibCompressionLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::Fastest: return Z_BEST_SPEED;
    case TCompressionLevel::NoCompression: return Z_NO_COMPRESSION;
    case TCompressionLevel::Maximum: return Z_BEST_COMPRESSION;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

UString ZozParamName(int32_t value) {
  static constexpr std::array<std::u16string_view, 31> kNames = {
      u"ActiveSheet", u"SheetFrom", u"SheetDest", u"SheetCount", u"CellMergedIndex",
      u"NamedRangeIndex", u"ImageIndex", u"ObjectIndex", u"CommentIndex", u"SourceSheet",
      u"HyperLinkIndex", u"OutlineLevel", u"IgnoreCase", u"AutoShapeIndex", u"ChartIndex",
      u"SeriesIndex", u"ConditionalFormatIndex", u"PercentOfUsedSheet", u"Level", u"PageScale",
      u"DataValidationIndex", u"FormatIndex", u"NumberOfThreads", u"Index", u"FirstSheetVisible",
      u"ScreenScaling", u"Position", u"SubchartPos", u"AxisIndex", u"Window", u"SheetIndex"};
  if (value < 0 || value >= static_cast<int32_t>(kNames.size())) return UString();
  return UString(kNames[static_cast<size_t>(value)]);
}

bool IsValidInternalNameRange(int32_t code) { return code >= 0 && code <= 13; }

}  // namespace dedodiv
