#pragma once
// Enumerations shared by the workbook interface and the file layers. Their
// member values are part of the interface and of some file formats; do not
// renumber them.

#include <cstdint>
#include <string>

#include "spreadsheet/core/enum_set.h"

namespace dedodiv {

using UString = std::u16string;

// The limit set in force (see TZozConsts).
enum class TExcelVersion : uint8_t { v2007 = 0, v97_2003 = 1 };

// Problems of loading and saving that raise instead of being corrected or
// traced.
enum class TExcelFileErrorActions : uint8_t {
  ErrorOnTooManyPageBreaks = 0,
  ErrorOnFormulaConstantTooLong = 1,
  ErrorOnRowHeightTooBig = 2,
  ErrorOnXlsxInvalidName = 3,
  ErrorOnXlsxMissingPart = 4,
  ErrorOnXlsxInvalidFormula = 5,
  ErrorOnXlsxInvalidHyperlink = 6,
};
using TExcelFileErrorActionsSet = TEnumSet<TExcelFileErrorActions>;

// The Excel generation a new workbook or theme is made for.
enum class TExcelFileFormat : uint8_t {
  v2003 = 0, v2007 = 1, v2010 = 2, v2013 = 3, v2016 = 4, v2019 = 5, v2021 = 6, v2023 = 7
};

// The format asked for when a workbook is opened or saved.
enum class TFileFormats : uint8_t { Automatic = 0, Xls = 1, Text = 2, Pxl = 3, Xlsx = 4, Xlsm = 5 };

// The record generation a new worksheet is created for.
enum class TXlsBiffVersion : uint8_t { Excel2007 = 0, Excel2003 = 1 };

enum class TReferenceStyle : uint8_t { A1 = 0, R1C1 = 1 };

enum class TRecalcMode : uint8_t { Smart = 0, Forced = 1, Manual = 2, OnEveryChange = 3 };

enum class TFullRecalcOnLoadMode : uint8_t { Automatic = 0, AlwaysRecalc = 1, NeverRecalc = 2 };

enum class TSheetCalcMode : uint8_t { Manual = 0, Automatic = 1, AutomaticExceptTables = 2 };

enum class TRecalcVersion : uint8_t {
  AlwaysRecalc = 0, SameAsInputFile = 1, LatestKnownExcelVersion = 2, Excel2003 = 3,
  Excel2007 = 4, Excel2010 = 5, Excel2013 = 6, Excel2016 = 7, Excel2019 = 8, Excel2021 = 9,
  Excel2023 = 10
};

enum class TZozInsertMode : uint8_t {
  NoneDown = 0, NoneRight = 1, ShiftRowDown = 2, ShiftColRight = 3, ShiftRangeDown = 4,
  ShiftRangeRight = 5
};

enum class TRangeCopyMode : uint8_t {
  All = 0, OnlyFormulas = 1, None = 2, OnlyFormulasAndNoObjects = 3,
  AllIncludingDontMoveAndSizeObjects = 4, Formats = 5
};

enum class TSortOrder : uint8_t { Ascending = 0, Descending = 1 };

enum class TSortFormulaMode : uint8_t { MoveFormulas = 0, ExcelLike = 1 };

enum class TCollapseChildrenMode : uint8_t { DontModify = 0, Collapsed = 1, Expanded = 2 };

enum class TAutofitMerged : uint8_t {
  None = 0, OnLastCell = 1, OnLastCellMinusOne = 2, OnLastCellMinusTwo = 3,
  OnLastCellMinusThree = 4, OnLastCellMinusFour = 5, OnFirstCell = 6, OnSecondCell = 7,
  OnThirdCell = 8, OnFourthCell = 9, OnFifthCell = 10, Balanced = 11
};

enum class TSheetType : uint8_t { Worksheet = 0, Chart = 1, Dialog = 2, Macro = 3, Other = 4 };

enum class TXlsSheetVisible : uint8_t { Hidden = 0, VeryHidden = 1, Visible = 2 };

enum class TIgnoredErrors : uint8_t {
  None = 0, CalculatedColumn = 1, EmptyCellReference = 2, EvalError = 3, Formula = 4,
  FormulaRange = 5, ListDataValidation = 6, NumberStoredAsText = 7, TwoDigitTextYear = 8,
  UnlockedFormula = 9
};

// The built-in defined names, by their code in the BIFF8 format.
enum class TInternalNameRange : uint8_t {
  Consolidate_Area = 0, Auto_Open = 1, Auto_Close = 2, Extract = 3, Database = 4, Criteria = 5,
  Print_Area = 6, Print_Titles = 7, Recorder = 8, Data_Form = 9, Auto_Activate = 10,
  Auto_Deactivate = 11, Sheet_Title = 12, Filter_DataBase = 13
};

enum class TColumnImportType : uint8_t { General = 0, Text = 1, Skip = 2 };

enum class TExcludedRecords : uint8_t { WriteAccess = 0, CellSelection = 1, SheetSelected = 2, Version = 3 };

enum class TDedoDivClipboardFormat : uint8_t { Text = 0, Xls = 1, Html = 2 };

enum class TSVGExportType : uint8_t { All = 0, NoXmlDeclaration = 1 };

enum class TCellIndentationRendering : uint8_t {
  ScaleIndentationWithPrintScale = 0, DontScaleIndentationWithPrintScale = 1,
  DontScaleIndentationWithPrintScaleExceptWhenPrintHeadings = 2
};

enum class TTextRotation : uint8_t { Normal = 0, Rotated90Degrees = 1, RotatedMinus90Degrees = 2, Vertical = 3 };

enum class TFunctionGroup : uint8_t {
  None = 0, Financial = 1, DateAndTime = 2, MathAndTrig = 3, Statistical = 4,
  LookupAndReference = 5, Database = 6, Text = 7, Logical = 8, Information = 9, Commands = 10,
  Customizing = 11, MacroControl = 12, DDE_External = 13, UserDefined = 14, Engineering = 15,
  Cube = 16
};

enum class TStyleCategory : uint8_t {
  Custom = 0, GoodBadNeutral = 1, DataModel = 2, TitleHeading = 3, ThemedCell = 4, NumberFormat = 5
};

// Worksheet error values with their codes in the BIFF8 format.
enum class TZozFormulaErrorValue : uint8_t {
  ErrNull = 0, ErrDiv0 = 7, ErrValue = 15, ErrRef = 23, ErrName = 29, ErrNum = 36, ErrNA = 42,
  ErrGettingData = 43, ErrCalc = 48, ErrSpill = 49, ErrField = 50
};

// Compression of package members and of PDF/PNG output.
enum class TCompressionLevel : uint8_t { Optimal = 0, Fastest = 1, NoCompression = 2, Maximum = 3 };

// The parameter that a range check of the workbook interface found invalid.
enum class TZozParam : uint8_t {
  ActiveSheet, SheetFrom, SheetDest, SheetCount, CellMergedIndex, NamedRangeIndex, ImageIndex,
  ObjectIndex, CommentIndex, SourceSheet, HyperLinkIndex, OutlineLevel, IgnoreCase,
  AutoShapeIndex, ChartIndex, SeriesIndex, ConditionalFormatIndex, PercentOfUsedSheet, Level,
  PageScale, DataValidationIndex, FormatIndex, NumberOfThreads, Index, FirstSheetVisible,
  ScreenScaling, Position, SubchartPos, AxisIndex, Window, SheetIndex
};

// The member name of a parameter ("ActiveSheet" for 0); empty outside 0..30.
UString ZozParamName(int32_t value);
inline UString ZozParamName(TZozParam param) { return ZozParamName(static_cast<int32_t>(param)); }

// True when `code` is the BIFF8 code of a built-in defined name (0..13).
bool IsValidInternalNameRange(int32_t code);

}  // namespace dedodiv
