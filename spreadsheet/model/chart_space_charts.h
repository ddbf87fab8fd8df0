#pragma once
// Charts that sheet drawings make for the chart spaces their described
// objects bring (a chart inside a group of an xlsx drawing among them).

namespace dedodiv {

// Lets every sheet drawing turn a chart space into an embedded chart of
// its sheet's workbook; once for the process.
void RegisterChartSpaceMaker();

}  // namespace dedodiv
