#pragma once
// Data validation of a worksheet part, in both of its forms: the body's
// "dataValidations" and the "x14:dataValidations" block of the sheet's
// extension list. Each validation is read into a rule with its formula
// texts ("=" in front, explicit lists with U+0000 between their items), its
// cells and the base cell its relative references are read against.
//
// The rules are collected in the order read; ApplyValidations hands them
// to the sheet's validation list, turning the formula texts into the
// list's token bytes with the converter given. The list's header values are
// set straight away, each only from an attribute the element has.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TOpenXmlReader;
class TDataValidationList;
struct TDvFormula;

// Turns a formula text ("=" and the formula) into validation token bytes,
// relative references read against the 0-based base cell.
using TDvFormulaConverter = std::function<TDvFormula(const UString& text, const TCellAddress& base)>;

namespace TXlsxValidationReader {

inline constexpr char16_t DvExtensionUri[] = u"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}";


// A "dataValidations" element (2007 form), or "x14:dataValidations" with is2010.
void ReadDataValidations(TOpenXmlReader& DataStream, TXlsxValidationTarget& Target, bool is2010);
// The sheet's extension "ext" element holding the 2010 block.
void ReadDataValidations2010(TOpenXmlReader& DataStream, TXlsxValidationTarget& Target);

TDataValidationDataType GetValidationType(std::u16string_view word);
TDataValidationConditionType GetValidationCondition(std::u16string_view word);
TDataValidationIcon GetValidationIcon(std::u16string_view word);
TDataValidationImeMode GetImeMode(std::u16string_view word);
// The top-left-most start of the ranges as the validation base (see the
// rule in the source); null for none.
TCellAddress GetMinCellBase0(const std::vector<TXlsCellRange>& ranges);

// Adds every validation read to the list, one rule an element.
void ApplyValidations(const std::vector<TXlsxDataValidation>& Validations, TDataValidationList& List,
                      const TDvFormulaConverter& Convert);
// The same through a reading of the list that later rules may go on with
// (TDataValidationReading::Finish is the caller's).
void ApplyValidations(const std::vector<TXlsxDataValidation>& Validations, TDataValidationReading& Reading,
                      const TDvFormulaConverter& Convert);

}  // namespace TXlsxValidationReader

}  // namespace dedodiv
