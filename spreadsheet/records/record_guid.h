#pragma once
// GUIDs inside record data: 16 bytes in the Windows field order (the first
// three fields little-endian, then eight single bytes).

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

// Reads the 16 bytes at pos; the bytes must lie inside the data.
TGUID ReadGuid(const TBytes& data, int32_t pos);
void WriteGuid(TBytes& data, int32_t pos, const TGUID& guid);
bool IsEmptyGuid(const TGUID& guid);

}  // namespace dedodiv
