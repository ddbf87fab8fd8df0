#pragma once
// Small value records and option sets of the workbook interface: data
// validation settings, the view of a sheet, the window, print and pane
// options, and the state records of merged-cell walks and used-range loops.
// The option values follow the bits of the binary window and page setup
// records, so TSheetOptions stays a plain mask; the other sets are bit
// numbers of a TEnumSet.

#include <cstdint>
#include <string>

#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

using UString = std::u16string;

enum class TDataValidationDataType : int32_t {
  AnyValue = 0, WholeNumber = 1, Decimal = 2, List = 3, Date = 4, Time = 5, TextLenght = 6, Custom = 7
};
enum class TDataValidationConditionType : int32_t {
  Between = 0, NotBetween = 1, EqualTo = 2, NotEqualTo = 3, GreaterThan = 4, LessThan = 5,
  GreaterThanOrEqualTo = 6, LessThanOrEqualTo = 7
};
enum class TDataValidationIcon : int32_t { Stop = 0, Warning = 1, Information = 2 };
enum class TDataValidationImeMode : int32_t {
  NoControl = 0, Off = 1, On = 2, Disabled = 3, Hiragana = 4, FullKatakana = 5, HalfKatakana = 6,
  FullAlpha = 7, HalfAlpha = 8, FullHangul = 9, HalfHangul = 10
};

// The box texts' length limits live in TZozConsts; this record does not apply them.
struct TDataValidationInfo {
  TDataValidationDataType FValidationType = TDataValidationDataType::AnyValue;
  TDataValidationConditionType FCondition = TDataValidationConditionType::Between;
  UString FFirstFormula;   // for a list, its source
  UString FSecondFormula;  // upper bound of Between and NotBetween
  bool FIgnoreEmptyCells = false;
  bool FInCellDropDown = false;
  bool FExplicitList = false;
  bool FShowErrorBox = false;
  UString FErrorBoxCaption;
  UString FErrorBoxText;
  bool FShowInputBox = false;
  UString FInputBoxCaption;
  UString FInputBoxText;
  TDataValidationIcon FErrorIcon = TDataValidationIcon::Stop;
  TDataValidationImeMode FImeMode = TDataValidationImeMode::NoControl;

  // ImeMode is always NoControl.
  static TDataValidationInfo Create(TDataValidationDataType aValidationType,
                                    TDataValidationConditionType aCondition, const UString& aFirstFormula,
                                    const UString& aSecondFormula, bool aIgnoreEmptyCells, bool aInCellDropDown,
                                    bool aExplicitList, bool aShowErrorBox, const UString& aErrorBoxCaption,
                                    const UString& aErrorBoxText, bool aShowInputBox,
                                    const UString& aInputBoxCaption, const UString& aInputBoxText,
                                    TDataValidationIcon aErrorIcon);
  static TDataValidationInfo Empty() { return TDataValidationInfo{}; }
  friend bool operator==(const TDataValidationInfo&, const TDataValidationInfo&) = default;
};

enum class TSheetViewType : int32_t { Normal = 0, PageLayout = 1, PageBreakPreview = 2 };

struct TSheetView {
  TSheetViewType FViewType = TSheetViewType::Normal;
  bool FShowWhitespace = false;
  bool FShowRulers = false;
  int32_t FZoomNormal = 0;  // percent, per view
  int32_t FZoomPageLayout = 0;
  int32_t FZoomPageBreakPreview = 0;

  static TSheetView Create(TSheetViewType aViewType, bool aShowWhitespace, bool aShowRulers, int32_t aZoomNormal,
                           int32_t aZoomPageLayout, int32_t aZoomPageBreakPreview) {
    return TSheetView{aViewType, aShowWhitespace, aShowRulers, aZoomNormal, aZoomPageLayout, aZoomPageBreakPreview};
  }
  friend bool operator==(const TSheetView&, const TSheetView&) = default;
};

// Flag values of the sheet window, combined by or.
struct TSheetOptions {
  static constexpr int32_t None = 0;
  static constexpr int32_t ShowFormulaText = 1;
  static constexpr int32_t ShowGridLines = 2;
  static constexpr int32_t ShowRowAndColumnHeaders = 4;
  static constexpr int32_t ZeroValues = 16;
  static constexpr int32_t AutomaticGridLineColors = 32;
  static constexpr int32_t RightToLeft = 64;
  static constexpr int32_t OutlineSymbols = 128;
  static constexpr int32_t PageBreakView = 2048;
};

enum class TSheetWindowOptions : int32_t {
  HideWindow = 0, MinimizeWindow = 1, ShowHorizontalScrollBar = 3, ShowVerticalScrollBar = 4, ShowSheetTabBar = 5
};
using TSheetWindowOptionSet = TEnumSet<TSheetWindowOptions>;

enum class TPrintOptions : int32_t {
  LeftToRight = 0, Orientation = 1, NoPls = 2, NoColor = 3, Draft = 4, Notes = 5, NoOrient = 6, UsePage = 7
};
using TPrintOptionSet = TEnumSet<TPrintOptions>;

enum class TPrintComments : int32_t { None = 0, AtEndOfSheet = 1, AsDisplayed = 2 };

// What printing leaves out.
enum class THidePrintObjects : int32_t { Images = 0, Comments = 1, Hyperlynks = 2, Headers = 3, Footers = 4, PageBreaks = 5 };
using THidePrintObjectSet = TEnumSet<THidePrintObjects>;

enum class TPanePosition : int32_t { LowerRight = 0, UpperRight = 1, LowerLeft = 2, UpperLeft = 3 };
enum class TUserDefinedFunctionLocation : int32_t { External = 0, Internal = 1 };
enum class TUserDefinedFunctionScope : int32_t { Global = 0, Local = 1 };

// The cursor of a walk over a sheet's merged cells.
struct TCellMergedState {
  int32_t Position = 0;
};

// The cell handed to each call of a used-range loop.
struct TLoopOverUsedRangeParameters {
  int32_t FRow = 0;
  int32_t FCol = 0;
  TCellValue FValue;

  int32_t Get_Row() const { return FRow; }
  int32_t Get_Col() const { return FCol; }
  const TCellValue& Get_Value() const { return FValue; }
};

}  // namespace dedodiv
