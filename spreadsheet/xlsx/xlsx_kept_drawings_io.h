#pragma once
// Reading and writing the drawings a sheet carries as read
// (objects/kept_drawings.h): the drawing parts a sheet part relates to,
// each with every part it reaches, and the whole part of a chart sheet
// carried whole (one whose chart could not be read into the workbook).

#include <string>
#include <vector>

#include "spreadsheet/objects/kept_drawings.h"

namespace dedodiv {

using UString = std::u16string;

class IFormulaPrintGlobals;
class TOpenXmlReader;
class TSheet;

namespace XlsxKeptDrawings {

// The drawings the sheet part (selected in the reader) relates to by the
// ids, into the sheet's list, their formulas read with the parser.
void Read(TOpenXmlReader& reader, TSheet& sheet, const std::vector<UString>& relIds,
          const TKeptDrawings::TFormulaParser& parse, IFormulaPrintGlobals* print);

// Whether the part selected in the reader is a chart sheet's.
bool IsChartSheetPart(const TOpenXmlReader& reader);

// The selected sheet part into KeptSheetPart with every part it relates
// to but the drawings of the ids, which the sheet keeps in its list.
void KeepSheetPart(TOpenXmlReader& reader, TSheet& sheet, const std::vector<UString>& drawingRelIds);

}  // namespace XlsxKeptDrawings

}  // namespace dedodiv
