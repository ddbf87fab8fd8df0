#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

TDataValidationInfo TDataValidationInfo::Create(
    TDataValidationDataType aValidationType, TDataValidationConditionType aCondition, const UString& aFirstFormula,
    const UString& aSecondFormula, bool aIgnoreEmptyCells, bool aInCellDropDown, bool aExplicitList,
    bool aShowErrorBox, const UString& aErrorBoxCaption, const UString& aErrorBoxText, bool aShowInputBox,
    const UString& aInputBoxCaption, const UString& aInputBoxText, TDataValidationIcon aErrorIcon) {
  TDataValidationInfo r;
  r.FValidationType = aValidationType;
  r.FCondition = aCondition;
  r.FFirstFormula = aFirstFormula;
  r.FSecondFormula = aSecondFormula;
  r.FIgnoreEmptyCells = aIgnoreEmptyCells;
  r.FInCellDropDown = aInCellDropDown;
  r.FExplicitList = aExplicitList;
  r.FShowErrorBox = aShowErrorBox;
  r.FErrorBoxCaption = aErrorBoxCaption;
  r.FErrorBoxText = aErrorBoxText;
  r.FShowInputBox = aShowInputBox;
  r.FInputBoxCaption = aInputBoxCaption;
  r.FInputBoxText = aInputBoxText;
  r.FErrorIcon = aErrorIcon;
  r.FImeMode = TDataValidationImeMode::NoControl;
  return r;
}

}  // namespace dedodiv
