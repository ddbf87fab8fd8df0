// Carried content that callers may inspect, drop or replace through the
// workbook object: the macro project (package parts of an .xlsm, or the
// "_VBA_PROJECT_CUR" storage of the compound file an .xls came in), the
// streams of a shared workbook, web add-in task panes, custom XML parts and
// the XML map.
//
// Dropping from the compound file rewrites the kept copy without the named
// entries; its workbook stream stays empty, as the save writes it anew.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_macro_project.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/values/custom_xml_part.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"

namespace dedodiv {

namespace {

const UString kRootPath = UString(u"\0Root Entry\0", 12);

// Whether the kept compound file holds an entry of that root path.
bool HasEntry(const std::vector<uint8_t>* compoundFile, const UString& name) {
  if (!compoundFile || compoundFile->empty()) return false;
  auto source = TMemoryStream_Create(*compoundFile);
  TOle2File file(*source, true);
  if (file.NotOleDoc()) return false;
  return file.FindDirWithPath(kRootPath + name) != nullptr;
}

}  // namespace

const std::vector<std::unique_ptr<TPartsAndRelationships>>& DAziZada::MacroParts() const {
  return FKeptParts->MacroData;
}

void DAziZada::DropOtherStreams(std::initializer_list<std::u16string_view> names) {
  if (!FOtherStreams || FOtherStreams->empty()) return;
  auto source = TMemoryStream_Create(*FOtherStreams);
  TMemoryStream copy;
  {
    TOle2File file(*source);
    std::vector<UString> drop;
    for (std::u16string_view n : names) drop.emplace_back(n);
    file.PrepareForWrite(copy, FOtherStreamsWorkbookName, drop);
    file.FinishStream();
  }
  FOtherStreams = std::make_shared<const std::vector<uint8_t>>(copy.Data());
}

bool DAziZada::HasMacros() const {
  CheckConnected();
  return HoldsMacros();
}

void DAziZada::RemoveMacros() {
  CheckConnected();
  FWorkbook->Globals().Set_HasMacro(false);
  FKeptParts->MacroData.clear();
  DropOtherStreams({u"_VBA_PROJECT_CUR", u"_VBA_PROJECT"});
}

std::vector<std::unique_ptr<TPartsAndRelationships>> DAziZada::GetMacroData() const {
  CheckConnected();
  std::vector<std::unique_ptr<TPartsAndRelationships>> result;
  if (!MacroParts().empty()) {
    for (const auto& part : MacroParts()) result.push_back(part->Clone());
    return result;
  }
  if (!FOtherStreams || FOtherStreams->empty()) return result;
  std::unique_ptr<TPartsAndRelationships> part = XlsMacroProject(*FOtherStreams);
  if (part) result.push_back(std::move(part));
  return result;
}

void DAziZada::SetMacrodata(std::vector<std::unique_ptr<TPartsAndRelationships>> parts) {
  if (parts.empty()) return;
  FKeptParts->MacroData = std::move(parts);
  if (FWorkbook) FWorkbook->Globals().Set_HasMacro(true);
}

bool DAziZada::IsSharedWorkbook() const {
  CheckConnected();
  return HasEntry(FOtherStreams.get(), u"User Names");
}

void DAziZada::UnshareWorkbook() {
  CheckConnected();
  DropOtherStreams({u"User Names", u"Revision Log"});
}

bool DAziZada::HasWebAddinTaskPanes() const {
  CheckConnected();
  for (const auto& part : FKeptParts->WebAddinTaskPanes)
    if (part && !part->Data.empty()) return true;
  return false;
}

void DAziZada::RemoveWebAddinTaskPanes() {
  CheckConnected();
  FKeptParts->WebAddinTaskPanes.clear();
}

void DAziZada::AddCustomXmlPart(const TCustomXmlPart& part) {
  FKeptParts->CustomXMLData.Add(TCustomDataStorage::Create(part.Id, part.Xml, part.Schemas,
                                                           TOpenXmlNamespaces::GetNamespaces(FStrictOpenXml)));
}

TCustomXmlPart DAziZada::GetCustomXmlPart(int32_t index) const {
  CheckConnected();
  CheckRange(index, 1, FKeptParts->CustomXMLData.Get_Count(), TZozParam::Position);
  return FKeptParts->CustomXMLData.GetItems(index - 1).ToCustomXmlPart();
}

void DAziZada::RemoveCustomXmlPart(int32_t index) {
  CheckConnected();
  CheckRange(index, 1, FKeptParts->CustomXMLData.Get_Count(), TZozParam::Position);
  FKeptParts->CustomXMLData.RemoveAt(index - 1);
}

const TXmlMap& DAziZada::GetXmlMap() const {
  CheckConnected();
  return FKeptParts->XmlMap;
}

void DAziZada::SetXmlMap(const TXmlMap& map) {
  CheckConnected();
  FKeptParts->XmlMap.Assign(&map);
}

}  // namespace dedodiv
