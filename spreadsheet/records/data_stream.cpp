// Checks shared by every record stream: the row and column limits of the
// binary format, applied before a row or column word is written.

#include "spreadsheet/records/data_stream.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

void IDataStream::WriteRow(int32_t row) {
  if (row < 0 || row > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {row + 1, 65536});
  Write16(static_cast<uint16_t>(row));
}

void IDataStream::WriteCol(int32_t col) {
  if (col < 0 || col > 0xFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {col + 1, 256});
  Write16(static_cast<uint16_t>(col));
}

int64_t IDataStream::Position() const { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

}  // namespace dedodiv
