#pragma once
// The built-in table and pivot styles every spreadsheet application knows by
// name but no file stores (TableStyleLight1 … PivotStyleDark28). They are
// read from the embedded preset table style file on the first lookup, once
// per process, with the reader the xlsx layer registers
// (xlsx/builtin_table_styles.h), and only read afterwards. A missing reader
// or a missing or broken resource raises ErrInternal at that lookup, not at
// start-up.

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

// Reads the styles of a preset table style document; raises ErrInternal
// when the document is not one.
using TStyleMapReader = std::unique_ptr<TStyleMap> (*)(TStream& stream);
// Installs the reader the first lookup reads the embedded document with;
// a lookup made before one is installed raises ErrInternal.
void SetStyleMapReader(TStyleMapReader reader);

}  // namespace BuiltinTableStyles

}  // namespace dedodiv
