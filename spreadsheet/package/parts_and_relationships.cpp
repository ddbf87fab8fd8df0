#include "spreadsheet/package/parts_and_relationships.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

std::unique_ptr<TPartsAndRelationships> TPartsAndRelationships::Clone() const {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TPartsAndRelationships.Clone")});
}

}  // namespace dedodiv
