#include "spreadsheet/records/record_guid.h"

namespace dedodiv {

TGUID ReadGuid(const TBytes& data, int32_t pos) {
  TGUID g;
  g.D1 = byte_fields::GetCardinal(data, pos);
  g.D2 = byte_fields::GetWord(data, pos + 4);
  g.D3 = byte_fields::GetWord(data, pos + 6);
  for (int i = 0; i < 8; ++i) g.D4[i] = byte_fields::GetByte(data, pos + 8 + i);
  return g;
}

void WriteGuid(TBytes& data, int32_t pos, const TGUID& guid) {
  byte_fields::SetCardinal(data, pos, guid.D1);
  byte_fields::SetWord(data, pos + 4, guid.D2);
  byte_fields::SetWord(data, pos + 6, guid.D3);
  for (int i = 0; i < 8; ++i) byte_fields::SetByte(data, pos + 8 + i, guid.D4[i]);
}

bool IsEmptyGuid(const TGUID& guid) { return SameGuid(guid, TGUID{}); }

}  // namespace dedodiv
