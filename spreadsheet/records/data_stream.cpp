// Checks shared by every record stream: the row and column limits of the
// binary format, applied before a row or column word is written.

#include "spreadsheet/records/data_stream.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

void CheckBiff8Row(int32_t row) {
  if (row < 0 || row > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {int64_t(row) + 1, 65536});
}

void CheckBiff8Col(int32_t col) {
  if (col < 0 || col > 0xFF) XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {int64_t(col) + 1, 256});
}

void IDataStream::WriteRow(int32_t row) {
  CheckBiff8Row(row);
  Write16(static_cast<uint16_t>(row));
}

void IDataStream::WriteCol(int32_t col) {
  CheckBiff8Col(col);
  Write16(static_cast<uint16_t>(col));
}

int64_t IDataStream::Position() const { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

}  // namespace dedodiv
