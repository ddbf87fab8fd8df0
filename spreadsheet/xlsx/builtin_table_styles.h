#pragma once
// The built-in table and pivot styles every spreadsheet application knows by
// name but no file stores (TableStyleLight1 … PivotStyleDark28). They are
// read from the embedded preset table style file on the first lookup, once
// per process, and only read afterwards. A missing or broken resource
// raises ErrInternal at that lookup, not at start-up.

#include <map>
#include <memory>
#include <string>

#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/table_style_records.h"

namespace dedodiv {
class TStream;
}
namespace dedodiv {

class TBuiltinTableStyle : public TDedoDivObject {
 public:
  TBuiltinTableStyle();
  ~TBuiltinTableStyle() override;
  // Exactly one style record, whose element indexes point into DXFList.
  std::unique_ptr<TXlsxTableStyleRecordList> TableStyles;
  std::unique_ptr<TDXFRecordList> DXFList;
  const char* ClassName() const noexcept override { return "TBuiltinTableStyle"; }
};

namespace BuiltinTableStyles {

// Looks the name up ignoring case. The outputs stay owned by the styles;
// both are null when the name is none of them.
bool TryGetValue(const UString& name, const TXlsxTableStyleRecord*& style, const TDXFRecordList*& dxfList);
// How many styles there are (144).
int32_t Count();

struct TNameLess {
  bool operator()(const UString& a, const UString& b) const;
};
using TStyleMap = std::map<UString, std::unique_ptr<TBuiltinTableStyle>, TNameLess>;
// The styles of a preset table style document (the embedded one, or another
// in tests), keyed by element name; ErrInternal when it ends early or is not
// laid out as expected.
std::unique_ptr<TStyleMap> ReadTableStyles(TStream& stream);

}  // namespace BuiltinTableStyles

}  // namespace dedodiv
