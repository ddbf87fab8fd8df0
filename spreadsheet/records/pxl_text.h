#pragma once
// Texts in a Pocket Excel file, whose counts hold fewer characters than a
// workbook's texts: the cut, shared by the cell writers and the stream's
// counted strings.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dedodiv {

class TPxlStream;

// How much of the text a count of at most maxLength keeps: a longer text is
// cut (never inside a surrogate pair) and the cut traced.
int32_t PxlCountedLength(const std::u16string& text, size_t maxLength);
// A cell's text as the format holds it: at most 255 characters in the 16-bit
// string form.
void WritePxlCellText(TPxlStream& pxlStream, const std::u16string& text);

}  // namespace dedodiv
