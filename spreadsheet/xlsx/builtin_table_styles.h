#pragma once
// The reader of the preset table style document that the built-in table and
// pivot styles (formats/table_style_presets.h) are read from, with the xlsx
// styles reader, and its registration.

#include <memory>

#include "spreadsheet/formats/table_style_presets.h"

namespace dedodiv {
class TStream;
}
namespace dedodiv {

namespace BuiltinTableStyles {

// The styles of a preset table style document (the embedded one, or another
// in tests), keyed by element name; ErrInternal when it ends early or is not
// laid out as expected.
std::unique_ptr<TStyleMap> ReadTableStyles(TStream& stream);

}  // namespace BuiltinTableStyles

// Makes ReadTableStyles the reader of the built-in styles (once a process;
// the workbook object does it).
void RegisterBuiltinTableStyleReader();

}  // namespace dedodiv
