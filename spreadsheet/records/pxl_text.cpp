// The cut of texts longer than a Pocket Excel count holds, traced.

#include "spreadsheet/records/pxl_text.h"

#include <algorithm>
#include <memory>

#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

int32_t PxlCountedLength(const std::u16string& text, size_t maxLength) {
  int32_t length = int32_t(std::min(text.size(), maxLength));
  if (size_t(length) < text.size()) {
    CharUtils::SameOrLess(text, 0, length);
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::PxlDataDropped,
          StringFormatInvariant(u"A text of {0} characters was cut to {1} characters in a Pocket Excel file.",
                                {int64_t(text.size()), int64_t(length)})));
  }
  return length;
}

void WritePxlCellText(TPxlStream& pxlStream, const std::u16string& text) {
  pxlStream.WriteString16(text.substr(0, size_t(PxlCountedLength(text, 255))));
}

}  // namespace dedodiv
