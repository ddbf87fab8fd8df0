#pragma once
// The shared strings part read into the workbook's string table: the n-th
// "si" of the part is the string that a cell value n names, and equal
// strings share one entry of the table. Children of "sst" other than "si"
// are kept with the table for the save.

namespace dedodiv {

class TOpenXmlReader;
class TSST;
class TStyleWorkbook;

namespace TXlsxSharedStringsReader {

// Reads the part the reader has selected, standing before or on its root:
// every top-level "sst" element (in any namespace); other top-level
// elements are dropped. `xls` gives the fonts of formatted runs.
void ReadSST(TOpenXmlReader& DataStream, TSST& SST, TStyleWorkbook* xls);
// The children of the "sst" element the reader stands on.
void ReadActualSST(TOpenXmlReader& DataStream, TSST& SST, TStyleWorkbook* xls);

}  // namespace TXlsxSharedStringsReader

}  // namespace dedodiv
