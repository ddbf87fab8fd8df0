#pragma once
// The reader of conditional formats in a worksheet part: the body's
// "conditionalFormatting" elements and the sheet's 2010 extension block,
// read into the sheet's store (condfmt/cond_fmt_store.h).

#include <string_view>

#include "spreadsheet/condfmt/cond_fmt_enums.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"

namespace dedodiv {

class TOpenXmlReader;
class TDXFRecordList;
class TConditionalFormatDXFList;
struct TCondFmtContext;

namespace TXlsxCondFmtReader {

TConditionalFormatKind GetConditionalFormatType(std::u16string_view word, bool& known);
TConditionType GetCFConditionTypeForCellIs(std::u16string_view word);
// An unknown word is an invalid file.
TCfvoType GetCfvo(std::u16string_view word);
TCondFmtIconSet GetIconSet(std::u16string_view word);
TDataBarDirection GetDataBarDirection(std::u16string_view word);
TDataBarAxisPosition GetDataBarAxisPosition(std::u16string_view word);
TTimePeriod GetTimePeriod(std::u16string_view word, bool& known);

inline constexpr char16_t CfExtensionUri[] = u"{78C0D931-6437-407d-A8EE-F0AAD7539E65}";

// A body "conditionalFormatting" element. The workbook's differential
// formats take the inline formats of 2010 rules. Formulas are parsed with
// the context's workbook and sheet; without a workbook they are kept as text.
void ReadConditionalFormatting(TOpenXmlReader& DataStream, TConditionalFormatDXFList& List, TDXFRecordList* Dxfs,
                               const TCondFmtContext& Context);
// The sheet's extension "ext" element holding the 2010 block.
void ReadConditionalFormatting2010(TOpenXmlReader& DataStream, TConditionalFormatDXFList& List,
                                   TDXFRecordList* Dxfs, const TCondFmtContext& Context);

}  // namespace TXlsxCondFmtReader

}  // namespace dedodiv
