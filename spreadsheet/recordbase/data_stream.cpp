// Checks shared by every record stream: the row and column limits of the
// binary format, applied before a row or column word is written.

#include "spreadsheet/recordbase/data_stream.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

void IDataStream::WriteRow(int32_t row) {
  Biff8Utils::CheckRow(row);
  Write16(static_cast<uint16_t>(row));
}

void IDataStream::WriteCol(int32_t col) {
  Biff8Utils::CheckCol(col);
  Write16(static_cast<uint16_t>(col));
}

int64_t IDataStream::Position() const { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

}  // namespace dedodiv
