#pragma once
// The workbook-level content of a package that the library carries from
// load to save without interpreting it: custom XML and custom data, the
// user interface customisation, web add-in task panes, data models, parts
// of relationship types nobody reads, the connections part, the XML maps,
// slicer and timeline cache texts, the sheets' timeline texts, the macro
// project with the parts related to it, and the words of the workbook and
// sheet parts the model has no place for. The xlsx loader fills one of these
// and the xlsx writer writes it back; the workbook object owns it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/values/xml_map.h"

namespace dedodiv {

using TPartsAndRelationshipsList = std::vector<std::unique_ptr<TPartsAndRelationships>>;

// The relationship types of the workbook part whose parts are carried whole
// (TXlsxKeptParts::WorkbookParts); the first ones are the cell metadata's.
std::span<const std::u16string_view> KeptWorkbookRelationshipTypes();

struct TXlsxKeptParts {
  TCustomDataStorageList CustomXMLData;
  TCustomDataStorageList CustomData;
  std::vector<uint8_t> UserCustomization;
  TPartsAndRelationshipsList WebAddinTaskPanes;
  TPartsAndRelationshipsList DataModels;
  // Parts the workbook part relates to that no reader interprets: the cell
  // metadata part and the rich values it points to (pictures in cells),
  // feature property bags, the persons of threaded comments. Cells keep
  // their indices into the metadata (TXlsxCellMetadataList).
  TPartsAndRelationshipsList WorkbookParts;
  bool HasCellMetadata() const;
  TPartsAndRelationshipsList UnknownParts;
  TXmlMap XmlMap;
  // The root element of each slicer cache and timeline cache part, in
  // workbook order.
  std::vector<UString> PivotSlicerCache;
  std::vector<UString> TableSlicerCache;
  std::vector<UString> TimelineCache;
  // The root element of each timeline part of a sheet, under the sheet's id,
  // in the order the sheet refers to them. A copy of a sheet has an id of
  // its own and goes without them, as a timeline's name is the workbook's.
  std::vector<std::pair<TGUID, std::vector<UString>>> Timelines;
  // The sheet's list; an empty one is added with `add`, else none.
  std::vector<UString>* TimelinesOf(const TGUID& sheet, bool add);
  const std::vector<UString>* TimelinesOf(const TGUID& sheet) const;
  // The workbook's dates said not to keep the old leap-year rule of the 1900
  // date system ("dateCompatibility" false).
  bool DateCompatibility = true;
  // The sheets whose page setup says the printer's defaults are not in use
  // beside paper, orientation, scale or resolutions of its own: the page
  // setup record keeps those values, and its mark of settings not in use
  // would stand for none. A copy of a sheet has an id of its own and goes
  // without the word.
  std::vector<TGUID> PrinterDefaultsUnused;
  bool UsesPrinterDefaults(const TGUID& sheet) const;
  // The hash of the password that reserves the workbook for writing, in the
  // form the file-sharing record has no place for (algorithm, hash and salt
  // as Base64, spin count), with the legacy hash read beside it: it is
  // written back while the record still holds that legacy hash.
  struct TSharingHash {
    UString AlgorithmName, HashValue, SaltValue, SpinCount;
    uint16_t LegacyHash = 0;
  };
  TSharingHash FileSharingHash;
  // The macro project part with everything it relates to.
  TPartsAndRelationshipsList MacroData;
  bool HasMacros() const { return !MacroData.empty(); }
};

}  // namespace dedodiv
