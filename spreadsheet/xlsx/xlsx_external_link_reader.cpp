// External link parts: each external book, OLE link or DDE link becomes one
// entry of the workbook's reference table, in the order the workbook part
// lists the links, after the workbook's own entry. Cached values of the
// other book are kept per sheet as cell records by 0-based row and column.
//
// A cached cell's column comes from its own reference when it has one and
// counts on from the previous cell otherwise; its row always comes from the
// enclosing row element. Rows and columns outside the sheet are refused, so
// a file cannot make the holder grow without bound.

#include <array>
#include <memory>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace dedodiv {

namespace {

enum LinkChild : int32_t { LkExternalBook = 1, LkOleLink, LkDdeLink };

int32_t HashReadActualExternalLink(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"externalBook", LkExternalBook}, {u"oleLink", LkOleLink}, {u"ddeLink", LkDdeLink},
  }});
  return Words.Find(name);
}

enum BookChild : int32_t { BkSheetNames = 1, BkDefinedNames, BkSheetDataSet };

int32_t HashReadExternalBook(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"sheetNames", BkSheetNames}, {u"definedNames", BkDefinedNames}, {u"sheetDataSet", BkSheetDataSet},
  }});
  return Words.Find(name);
}

bool IsBlank(const UString& s) {
  for (const char16_t c : s)
    if (c > u' ') return false;
  return true;
}

using TCellHolder = TExternalSheetData::TCellHolder;

TCellHolder Hold(std::unique_ptr<TBaseRecord> record) { return TCellHolder(record.release()); }

TCellHolder NumberCell(double value) {
  if (TRKRecord::IsRK(value)) return Hold(std::make_unique<TRKRecord>(value));
  return Hold(std::make_unique<TNumberRecord>(value));
}

}  // namespace

void TXlsxRecordLoader::ReadExternalLink(TWorkbookGlobals& Globals, const UString& LinkId) {
  DataStream.SelectPart(LinkId, OpenXmlNamespaces->MainNamespace);
  ReadPartRoots(DataStream, u"externalLink", [&] { ReadActualExternalLink(Globals); });
}

void TXlsxRecordLoader::ReadActualExternalLink(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  TReferences& references = *Globals.References;
  TSupBookRecord* lastLink = nullptr;
  auto add = [&](std::unique_ptr<TSupBookRecord> link) {
    lastLink = link.get();
    references.AddSupBook(std::move(link));
  };
  ReadXlsxChildren(r, [&] {
    switch (HashReadActualExternalLink(r.RecordName())) {
      case LkExternalBook: add(ReadExternalBook(Globals.Dates1904)); break;
      case LkOleLink: add(ReadOleLink()); break;
      case LkDdeLink: add(ReadDdeLink()); break;
      default:
        if (lastLink) {
          const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
          lastLink->AddFutureStorage(&kept);
        } else {
          r.GetXml();
        }
        break;
    }
  });
}

UString TXlsxRecordLoader::GetExternalFilename(const UString& relationshipId) {
  UString target = DataStream.GetExternalLink(relationshipId);
  constexpr std::u16string_view prefix = u"file:///";
  if (target.starts_with(prefix)) target.erase(0, prefix.size());
  return TUri::UnescapeDataString(target);
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadExternalBook(bool Dates1904) {
  TOpenXmlReader& r = DataStream;
  auto link = TSupBookRecord::CreateExternalRef(GetExternalFilename(r.GetRelationship(u"id")), UString());
  ReadXlsxChildren(r, [&] {
    switch (HashReadExternalBook(r.RecordName())) {
      case BkSheetNames: ReadExternalSheetNames(*link); break;
      case BkDefinedNames: ReadExternalDefinedNames(*link); break;
      case BkSheetDataSet: ReadExternalSheetDataSet(*link, Dates1904); break;
      default: r.GetXml(); break;
    }
  });
  return link;
}

void TXlsxRecordLoader::ReadExternalSheetNames(TSupBookRecord& link) {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  std::vector<UString> names;
  ReadXlsxList(r, u"sheetName", [&] {
    names.push_back(r.GetAttribute(u"val"));
    r.FinishTag();
  });
  link.AddExternalSheets(names);
}

void TXlsxRecordLoader::ReadExternalDefinedNames(TSupBookRecord& link) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxList(r, u"definedName", [&] {
    const int32_t sheetId = r.GetAttributeAsInt(u"sheetId", -1);
    // The record keeps the sheet number in 16 bits.
    if (sheetId < -1 || sheetId >= 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    link.AddExternName(TExternNameRecord::CreateExternName(sheetId + 1, r.GetAttribute(u"name")));
    r.FinishTag();
  });
}

void TXlsxRecordLoader::ReadExternalSheetDataSet(TSupBookRecord& link, bool Dates1904) {
  ReadXlsxList(DataStream, u"sheetData", [&] { ReadExternalSheetData(link, Dates1904); });
}

void TXlsxRecordLoader::ReadExternalSheetData(TSupBookRecord& link, bool Dates1904) {
  TOpenXmlReader& r = DataStream;
  const int32_t sheetId = r.GetAttributeAsInt(u"sheetId", -1);
  TExternalSheetData* data = link.GetSheet(sheetId);
  if (!data) {
    r.FinishTagAndIgnoreChildren();
    return;
  }
  data->RefreshError = r.GetAttributeAsBool(u"refreshError", false);
  data->Listed = true;
  ReadXlsxList(r, u"row", [&] { ReadExternalRow(link, sheetId, Dates1904); });
}

void TXlsxRecordLoader::ReadExternalRow(TSupBookRecord& link, int32_t sheet, bool Dates1904) {
  TOpenXmlReader& r = DataStream;
  const int32_t row = r.GetAttributeAsInt(u"r", 0) - 1;
  if (row < 0 || row > TZozConsts::Max_Rows()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  int32_t col = -1;
  ReadXlsxList(r, u"cell", [&] { ReadExternalCell(link, sheet, row, col, Dates1904); });
}

void TXlsxRecordLoader::ReadExternalCell(TSupBookRecord& link, int32_t sheet, int32_t row, int32_t& col,
                                         bool Dates1904) {
  TOpenXmlReader& r = DataStream;
  const UString& ref = r.GetAttribute(u"r");
  if (!IsBlank(ref)) {
    size_t start = 0;
    while (start < ref.size() && ref[start] <= u' ') ++start;
    int32_t column = 0;
    if (TCellAddress::ReadSimpleCol(ref, static_cast<int32_t>(start), true, column) < 0 || column < 1 ||
        column - 1 > TZozConsts::Max_Columns())
      TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {ref});
    col = column - 1;
  } else {
    ++col;
    if (col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  const UString type = r.GetAttribute(u"t");
  TExternalSheetData* data = link.GetSheet(sheet);
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName().starts_with(u"v"))
      data->Add(row, col, GetSimpleExternalCell(r.ReadValueAsString(), type, Dates1904));
    else
      r.FinishTagAndIgnoreChildren();
  });
}

TExternalSheetData::TCellHolder TXlsxRecordLoader::GetSimpleExternalCell(const UString& value, const UString& type,
                                                                         bool Dates1904) {
  if (value.empty() && type != u"inlineStr") return TCellHolder(TBlankRecord::Instance());
  if (type.empty()) return NumberCell(Convert::ToDouble(value, CultureInfo::InvariantCulture));
  if (type.size() == 1) {
    switch (type[0]) {
      case u'b': return Hold(std::make_unique<TBoolErrRecord>(ZozConvert::ToXlsxBoolean(value)));
      case u'd':
        return NumberCell(TZozDateTime::ToOADate(Convert::ToISODateTime(value), Dates1904));
      case u'e':
        return Hold(std::make_unique<TBoolErrRecord>(
            static_cast<TZozFormulaErrorValue>(TFormulaMessages::StringToErrCode(value, true))));
      case u'n': return NumberCell(Convert::ToDouble(value, CultureInfo::InvariantCulture));
      default: return TCellHolder();
    }
  }
  if (type == u"str") return Hold(std::make_unique<TxLabelRecord>(value));
  return TCellHolder();
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadOleLink() {
  TOpenXmlReader& r = DataStream;
  const UString fileName = GetExternalFilename(r.GetRelationship(u"id"));
  auto link = TSupBookRecord::CreateOleOrDdeLink(r.GetAttribute(u"progId"), fileName);
  ReadXlsxList(r, u"oleItems", [&] {
    ReadXlsxList(r, u"oleItem", [&] {
      link->AddExternName(TExternNameRecord::CreateOleLink(r.GetAttribute(u"name"),
                                                           r.GetAttributeAsBool(u"icon", false),
                                                           r.GetAttributeAsBool(u"advise", false),
                                                           r.GetAttributeAsBool(u"preferPic", false)));
      r.FinishTag();
    });
  });
  return link;
}

std::unique_ptr<TSupBookRecord> TXlsxRecordLoader::ReadDdeLink() {
  TOpenXmlReader& r = DataStream;
  auto link = TSupBookRecord::CreateOleOrDdeLink(r.GetAttribute(u"ddeService"), r.GetAttribute(u"ddeTopic"));
  ReadXlsxList(r, u"ddeItems", [&] {
    ReadXlsxList(r, u"ddeItem", [&] {
      link->AddExternName(TExternNameRecord::CreateDdeLink(r.GetAttribute(u"name"),
                                                           r.GetAttributeAsBool(u"ole", false),
                                                           r.GetAttributeAsBool(u"advise", false),
                                                           r.GetAttributeAsBool(u"preferPic", false)));
      r.FinishTagAndIgnoreChildren();
    });
  });
  return link;
}

}  // namespace dedodiv
