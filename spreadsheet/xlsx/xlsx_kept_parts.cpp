// Which parts of the workbook part are carried whole, whether the cells'
// metadata indices have a metadata part to point into, and the timelines of
// each sheet.

#include "spreadsheet/xlsx/xlsx_kept_parts.h"

#include <algorithm>

namespace dedodiv {

namespace {

constexpr std::u16string_view CellMetadataTypes[] = {
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sheetMetadata",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/sheetMetadata",
};

constexpr std::u16string_view KeptTypes[] = {
    CellMetadataTypes[0],
    CellMetadataTypes[1],
    // The rich values that value metadata points to (pictures in cells,
    // linked data types) and what they hold.
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdRichValue",
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueStructure",
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueTypes",
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdArray",
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdSupportingPropertyBag",
    u"http://schemas.microsoft.com/office/2017/06/relationships/rdSupportingPropertyBagStructure",
    u"http://schemas.microsoft.com/office/2020/07/relationships/rdRichValueWebImage",
    u"http://schemas.microsoft.com/office/2022/10/relationships/richValueRel",
    u"http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag",
    u"http://schemas.microsoft.com/office/2017/10/relationships/person",
};

}  // namespace

std::span<const std::u16string_view> KeptWorkbookRelationshipTypes() { return KeptTypes; }

bool TXlsxKeptParts::HasCellMetadata() const {
  return std::ranges::any_of(WorkbookParts, [](const auto& part) {
    return std::ranges::find(CellMetadataTypes, std::u16string_view(part->ParentRelation.RelType)) !=
           std::end(CellMetadataTypes);
  });
}

std::vector<UString>* TXlsxKeptParts::TimelinesOf(const TGUID& sheet, bool add) {
  for (auto& [id, parts] : Timelines)
    if (SameGuid(id, sheet)) return &parts;
  if (!add) return nullptr;
  Timelines.emplace_back(sheet, std::vector<UString>());
  return &Timelines.back().second;
}

const std::vector<UString>* TXlsxKeptParts::TimelinesOf(const TGUID& sheet) const {
  return const_cast<TXlsxKeptParts*>(this)->TimelinesOf(sheet, false);
}

bool TXlsxKeptParts::UsesPrinterDefaults(const TGUID& sheet) const {
  return std::ranges::none_of(PrinterDefaultsUnused, [&](const TGUID& id) { return SameGuid(id, sheet); });
}

}  // namespace dedodiv
