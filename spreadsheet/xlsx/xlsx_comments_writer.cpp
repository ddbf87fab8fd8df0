// The comments part of a worksheet: the authors, then one comment per note
// (row by row, column by column) with its rich text, then the part's kept
// extension XML. The boxes of the notes go to the legacy drawing part.

#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xlsx/xlsx_cell_writer.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {
constexpr char16_t CommentsContentType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
}

bool TXlsxRecordWriter::WriteCommentPart(TSheet& sheet, int32_t n, const TSheetRelationship& sheetRel,
                                         const TNoteAuthorList& authors) {
  DataStream.CreatePart(u"/xl/comments" + Convert::ToString(n, CultureInfo::InvariantCulture) + u".xml",
                        CommentsContentType);
  DataStream.CreateRelationshipFromUri(sheetRel.Uri, OpenXmlNamespaces.CommentsRelationshipType);
  DataStream.WriteStartDocument(u"comments", false);
  WriteActualComments(sheet, authors);
  DataStream.WriteEndDocument();
  return true;
}

void TXlsxRecordWriter::WriteActualComments(TSheet& sheet, const TNoteAuthorList& authors) {
  WriteAuthors(authors);
  WriteCommentList(sheet, authors);
  WriteComments_ExtLst(sheet);
}

void TXlsxRecordWriter::WriteAuthors(const TNoteAuthorList& authors) {
  DataStream.WriteStartElement(u"authors", false);
  WriteActualAuthors(authors);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteActualAuthors(const TNoteAuthorList& authors) {
  for (const UString& author : authors.AuthorsById()) DataStream.WriteElement(u"author", author);
}

void TXlsxRecordWriter::WriteCommentList(TSheet& sheet, const TNoteAuthorList& authors) {
  DataStream.WriteStartElement(u"commentList", false);
  const TNoteList& notes = *sheet.Notes;
  for (int32_t row = 0; row < notes.Count(); ++row) {
    const TBaseRowColRecordList* r = notes.RowAt(row);
    for (int32_t i = 0; r && i < r->Count(); ++i)
      if (auto* note = static_cast<const TNoteRecord*>(r->Item(i).Get_AsRecord()))
        WriteOneComment(authors, row, r->Item(i).Get_Col(), *note);
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOneComment(const TNoteAuthorList& authors, int32_t row, int32_t col,
                                        const TNoteRecord& note) {
  DataStream.WriteStartElement(u"comment", false);
  DataStream.WriteAtt(u"ref", TCellAddress::Create(row + 1, col + 1).CellRef());
  DataStream.WriteAtt(u"authorId", authors.GetId(note.Author));
  // Strict packages name the note's shape; its id is that of the box the
  // legacy drawing writer gives the note.
  WriteCommentText(note);
  WriteCommentPr(note);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCommentText(const TNoteRecord& note) {
  DataStream.WriteStartElement(u"text", false);
  TXlsxRichStringWriter::WriteRichOrPlainText(xls, DataStream, xls, note.Text, ConvertIndexedColorsToRGB);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCommentPr(const TNoteRecord&) {}

void TXlsxRecordWriter::WriteComments_ExtLst(TSheet& sheet) {
  DataStream.WriteFutureStorage(sheet.Notes->FutureStorage.get());
}

}  // namespace dedodiv
