#pragma once
// The chart a described chart space becomes when a sheet drawing adds it as
// an object. Charts belong to the sheet model, which stands above the
// drawing: the model registers the maker once (RegisterChartSpaceMaker) and
// the drawing asks it for each chart space a description brings.

#include <memory>

namespace dedodiv {

class IChartSubstream;
class TSheet;
class TXlsxChartSpace;

// A chart of the sheet's workbook that owns the chart space; none when it
// cannot be made.
using TChartSpaceMaker = std::unique_ptr<IChartSubstream> (*)(const TSheet* sheet,
                                                             std::unique_ptr<TXlsxChartSpace> chartSpace);
void SetChartSpaceMaker(TChartSpaceMaker maker);
TChartSpaceMaker GetChartSpaceMaker();

}  // namespace dedodiv
