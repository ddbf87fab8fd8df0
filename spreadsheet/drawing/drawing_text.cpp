#include "spreadsheet/drawing/drawing_text.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

bool TDrawingRichString::IsNull() const { return !Paragraphs || Paragraphs->empty(); }

TRichString TDrawingRichString::ToRichString(const TCoreExcelFile*, const TShapeFont*) const {
  // The paragraph model and its conversion are not in place yet.
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TDrawingRichString.ToRichString")});
}

}  // namespace dedodiv
