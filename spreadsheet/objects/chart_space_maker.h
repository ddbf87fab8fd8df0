#pragma once
// The chart a described chart space becomes when a sheet drawing adds it as
// an object. Charts belong to the sheet model, which stands above the
// drawing: the model registers the maker once (RegisterChartSpaceMaker) and
// the drawing asks it for each chart space a description brings.

#include <memory>

namespace dedodiv {

class IChartSubstream;
class IRecordSheet;
class TXlsxObjectExtension;

// A chart of the sheet's workbook that owns the chart space of a
// description's extension. The maker takes the extension over when it is a
// chart space, whether or not a chart can be made of it; none when it cannot.
using TChartSpaceMaker = std::unique_ptr<IChartSubstream> (*)(const IRecordSheet* sheet,
                                                             std::unique_ptr<TXlsxObjectExtension>& extension);
void SetChartSpaceMaker(TChartSpaceMaker maker);
TChartSpaceMaker GetChartSpaceMaker();

}  // namespace dedodiv
