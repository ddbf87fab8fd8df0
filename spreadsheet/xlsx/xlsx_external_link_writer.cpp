// External link parts: one per supporting book of the reference table that
// an xlsx file can hold (another workbook, a DDE or an OLE link), numbered
// by the book's position so the workbook part's references match: the link
// structure (path, sheet names, defined names, DDE or OLE items) and the
// values of the other book's cells as they were last read, so that formulas
// reading them show the same results in other programs.

#include <initializer_list>
#include <string>

#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t PathMissingRelationshipType[] =
    u"http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/xlPathMissing";
constexpr char16_t LinkSeparator = u'\u0003';

UString LinkDecimal(int32_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

struct TItemFlag {
  std::u16string_view Name;
  uint16_t Bit;
};

// The items of a DDE or OLE link: one element per EXTERNNAME with its name
// and the flags given, each left out when not set.
void WriteLinkItems(TOpenXmlWriter& w, const TSupBookRecord& record, std::u16string_view listName,
                    std::u16string_view itemName, std::initializer_list<TItemFlag> flags) {
  const TExternNameRecordList& names = record.ExternNames();
  w.WriteStartElement(listName);
  for (int32_t i = 0; i < names.Count(); ++i) {
    const uint16_t options = names[i]->OptionFlags();
    w.WriteStartElement(itemName, false);
    w.WriteAtt(u"name", names[i]->Name());
    for (const TItemFlag& flag : flags) w.WriteAtt(flag.Name, (options & flag.Bit) != 0, false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

// The cached cells of every sheet of the book that has some, whose last
// refresh failed, or whose cache the file listed (empty too), as read.
void WriteExternalSheetDataSet(TOpenXmlWriter& w, const TSupBookRecord& record) {
  w.WriteStartElement(u"sheetDataSet");
  for (int32_t sheet = 0; sheet < record.ExternalSheetDataCount(); ++sheet) {
    const TExternalSheetData* data = record.SheetData(sheet);
    if (data == nullptr || (data->Count() == 0 && !data->RefreshError && !data->Listed)) continue;
    w.WriteStartElement(u"sheetData", false);
    w.WriteAtt(u"sheetId", sheet);
    w.WriteAtt(u"refreshError", data->RefreshError, false);
    int32_t openRow = -1;
    data->ForEach([&](int32_t row, int32_t col, const TBaseRecord* cell) {
      const TCellRecord* value = dynamic_cast<const TCellRecord*>(cell);
      if (value == nullptr) return;
      if (row != openRow) {
        if (openRow >= 0) w.WriteEndElement();
        w.WriteStartElement(u"row", false);
        w.WriteAtt(u"r", row + 1);
        openRow = row;
      }
      const TCellValue v = value->GetValue(nullptr);
      w.WriteStartElement(u"cell", false);
      w.WriteAtt(u"r", TCellAddress::Create(row + 1, col + 1).Get_CellRef());
      switch (v.ValueType()) {
        case TCellValueType::Number:
          w.WriteElement(u"v", v.AsNumber());
          break;
        case TCellValueType::Boolean:
          w.WriteAtt(u"t", u"b");
          w.WriteElement(u"v", v.AsBoolean() ? u"1" : u"0");
          break;
        case TCellValueType::Error:
          w.WriteAtt(u"t", u"e");
          w.WriteElement(u"v", v.ToSimpleString());
          break;
        case TCellValueType::StringValue:
          w.WriteAtt(u"t", u"str");
          w.WriteElement(u"v", v.ToSimpleString());
          break;
        default:
          w.WriteElement(u"v", u"");  // a blank cell: read back as one
          break;
      }
      w.WriteEndElement();
    });
    if (openRow >= 0) w.WriteEndElement();
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

bool IsAbsolutePath(const UString& path) {
  return path.starts_with(u"\\\\") || (path.size() > 1 && path[1] == u':');
}

}  // namespace

UString TXlsxRecordWriter::ExternalLinkTarget(const UString& path) {
  const bool absolute = IsAbsolutePath(path);
  UString target = absolute ? u"file:///" : u"";
  static constexpr char16_t hex[] = u"0123456789abcdef";
  for (char16_t c : path) {
    switch (c) {
      case u' ': case u'#': case u'%': case u'^': case u'`': case u'{': case u'}':
        target += u'%';
        target += hex[(c >> 4) & 0xF];
        target += hex[c & 0xF];
        break;
      case u'\\':
        target += absolute ? u'\\' : u'/';
        break;
      default:
        target += c;
    }
  }
  return target;
}

void TXlsxRecordWriter::WriteExternalLinks() {
  const TReferences* refs = Get_Globals().References.get();
  if (refs == nullptr) return;
  const TSupBookRecordList& books = refs->Supbooks();
  for (int32_t i = 0; i < books.Count(); ++i) WriteExternalLink(i, *books[i]);
}

bool TXlsxRecordWriter::SupBookNeedsSaving(const TSupBookRecord& record) { return record.NeedsSavingXlsx(); }

void TXlsxRecordWriter::WriteExternalLink(int32_t index, const TSupBookRecord& record) {
  if (!SupBookNeedsSaving(record)) return;
  const UString uri = u"/xl/externalLinks/externalLink" + LinkDecimal(index + 1) + u".xml";
  DataStream.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml");
  DataStream.CreateRelationshipFromUri(TOpenXmlNamespaces::WorkbookURI().ToString(),
                                       OpenXmlNamespaces.ExternalLinkRelationshipType);
  DataStream.WriteStartDocument(u"externalLink", false);
  WriteActualExternalLink(record);
  DataStream.WriteFutureStorage(record.FutureStorage.get());
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualExternalLink(const TSupBookRecord& record) {
  const UString link = record.OleOrDdeLink();
  // A book whose path was lost reads like a link text "#REF!"; written as a
  // link without items it would lose the book, so it stays a book.
  if (!link.empty() && record.BookName() != u"#REF!")
    WriteOleOrDDELink(record, link);
  else
    WriteExternalBooks(record);
}

void TXlsxRecordWriter::WriteExternalBooks(const TSupBookRecord& record) {
  DataStream.WriteStartElement(u"externalBook");
  const UString book = record.BookName();
  const UString source = DataStream.CurrentUri();
  const bool missing = book == u"#REF!";
  const UString target = missing ? book : ExternalLinkTarget(book);
  DataStream.CreateRelationshipToUri(source, target, TTargetMode::External,
                                     missing ? UString(PathMissingRelationshipType)
                                             : OpenXmlNamespaces.externalRelationshipType);
  DataStream.WriteRelationship(u"id", source, target);
  if (!record.IsAddin()) WriteExternalSheetNames(record);
  WriteExternalDefinedNames(record);
  if (!record.IsAddin()) WriteExternalSheetDataSet(DataStream, record);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteExternalSheetNames(const TSupBookRecord& record) {
  // The list, when written, holds one name at least.
  if (record.SheetCount() == 0) return;
  DataStream.WriteStartElement(u"sheetNames");
  for (int32_t i = 0; i < record.SheetCount(); ++i) {
    DataStream.WriteStartElement(u"sheetName", false);
    DataStream.WriteAtt(u"val", record.SheetName(i, nullptr));
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteExternalDefinedNames(const TSupBookRecord& record) {
  const TExternNameRecordList& names = record.ExternNames();
  DataStream.WriteStartElement(u"definedNames");
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TExternNameRecord& name = *names[i];
    DataStream.WriteStartElement(u"definedName", false);
    DataStream.WriteAtt(u"name", name.Name());
    if (name.SheetIndexInOtherFile() > 0) DataStream.WriteAtt(u"sheetId", name.SheetIndexInOtherFile() - 1);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOleOrDDELink(const TSupBookRecord& record, const UString& link) {
  const TExternNameRecordList& names = record.ExternNames();
  // Without items nothing tells a DDE link from an OLE one, and a link part
  // must hold one of the three: the link is written as a book by its text
  // (it was an empty part, which other readers refuse).
  if (names.Count() == 0) {
    WriteExternalBooks(record);
    return;
  }
  if (names[0]->IsDdeLink())
    WriteDdeLink(record, link);
  else
    WriteOleLink(record, link);
}

namespace {
// The part after the separator (the whole text without one) and the part
// before it (empty without one).
void SplitLink(const UString& link, UString& before, UString& after) {
  const size_t p = link.find(LinkSeparator);
  before = p == UString::npos ? UString() : link.substr(0, p);
  after = p == UString::npos ? link : link.substr(p + 1);
}
}  // namespace

void TXlsxRecordWriter::WriteDdeLink(const TSupBookRecord& record, const UString& link) {
  UString service, topic;
  SplitLink(link, service, topic);
  DataStream.WriteStartElement(u"ddeLink", false);
  DataStream.WriteAtt(u"ddeTopic", topic);
  DataStream.WriteAtt(u"ddeService", service, true);
  WriteLinkItems(DataStream, record, u"ddeItems", u"ddeItem", {{u"advise", 0x2}, {u"preferPic", 0x4}, {u"ole", 0x8}});
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOleLink(const TSupBookRecord& record, const UString& link) {
  DataStream.WriteStartElement(u"oleLink", false);
  WriteOleOrDdeRelationship(link, u"progId");
  WriteLinkItems(DataStream, record, u"oleItems", u"oleItem",
                 {{u"icon", 0x8000}, {u"advise", 0x2}, {u"preferPic", 0x4}});
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOleOrDdeRelationship(const UString& link, std::u16string_view beforeName) {
  UString before, after;
  SplitLink(link, before, after);
  const UString source = DataStream.CurrentUri();
  DataStream.CreateRelationshipToUri(source, after, TTargetMode::External, OpenXmlNamespaces.OleRelationshipType);
  DataStream.WriteRelationship(u"id", source, after);
  DataStream.WriteAtt(beforeName, before);
}

}  // namespace dedodiv
