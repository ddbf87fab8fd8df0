// The fill of a shape property table. Converting the fill options into a
// shape fill comes with the conversions of the shape look; until then the
// call says so.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {

std::shared_ptr<TShapeFill> TEscherOPTRecord::GetFillColor(TCoreExcelFile*, bool, bool) const {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TEscherOPTRecord.GetFillColor")});
}

}  // namespace dedodiv
