// The comments part of a worksheet: the authors, then one comment per note
// (row by row, column by column) with its rich text, then the part's kept
// extension XML, and the threaded comments kept beside the notes. The boxes
// of the notes go to the legacy drawing part.

#include <map>
#include <optional>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xlsx/xlsx_cell_writer.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_threaded_comments.h"

namespace dedodiv {

namespace {
constexpr char16_t CommentsContentType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";

// Row by row, column by column.
template <class F>
void ForEachNote(const TNoteList& notes, F&& visit) {
  for (int32_t row = 0; row < notes.Count(); ++row) {
    const TBaseRowColRecordList* r = notes.RowAt(row);
    for (int32_t i = 0; r && i < r->Count(); ++i)
      if (auto* note = static_cast<const TNoteRecord*>(r->Item(i).Get_AsRecord()))
        visit(row, r->Item(i).Get_Col(), *note);
  }
}

bool HasNoteUid(const TNoteList& notes) {
  bool any = false;
  ForEachNote(notes, [&](int32_t, int32_t, const TNoteRecord& note) { any = any || !note.Uid.empty(); });
  return any;
}

}  // namespace

bool TXlsxRecordWriter::WriteCommentPart(TSheet& sheet, int32_t n, const TSheetRelationship& sheetRel,
                                         const TNoteAuthorList& authors) {
  DataStream.CreatePart(u"/xl/comments" + Convert::ToString(n, CultureInfo::InvariantCulture) + u".xml",
                        CommentsContentType);
  DataStream.CreateRelationshipFromUri(sheetRel.Uri, OpenXmlNamespaces.CommentsRelationshipType);
  DataStream.WriteStartDocument(u"comments", false);
  // The uids of the comments are for the readers that know them.
  if (HasNoteUid(*sheet.Notes)) {
    DataStream.WriteAttRaw(u"xmlns", {}, u"mc", MarkupCompatibilityNamespace);
    DataStream.WriteAttRaw(u"mc", MarkupCompatibilityNamespace, u"Ignorable", u"xr");
    DataStream.WriteAttRaw(u"xmlns", {}, u"xr", RevisionNamespace);
  }
  WriteActualComments(sheet, authors);
  DataStream.WriteEndDocument();
  return true;
}

void TXlsxRecordWriter::WriteThreadedCommentParts(const TSheet& sheet, const TSheetRelationship& sheetRel) {
  const TNoteList& notes = *sheet.Notes;
  if (notes.ThreadedComments.empty()) return;
  std::map<UString, UString> cellsByUid;
  ForEachNote(notes, [&](int32_t row, int32_t col, const TNoteRecord& note) {
    if (!note.Uid.empty()) cellsByUid.emplace(note.Uid, TCellAddress::Create(row + 1, col + 1).CellRef());
  });
  for (const std::unique_ptr<TPartsAndRelationships>& kept : notes.ThreadedComments) {
    std::optional<XlsxThreadedComments::TEdited> edited =
        XlsxThreadedComments::ForNotes(KeptPartBytes(*kept), cellsByUid);
    if (edited && edited->LeftOut > 0 && TDedoDivTrace::Get_HasListeners()) {
      const UString sheetName = Get_Globals().GetSheetName(SheetIndexOf(sheet));
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          IntToString(edited->LeftOut) + u" threaded comment(s) of the sheet \"" + sheetName +
              u"\" are left out: the notes they stood beside are gone or say something else.",
          ActiveFileName, kept->ParentRelation.Target));
    }
    if (edited && edited->Threads == 0) continue;
    std::unique_ptr<TPartsAndRelationships> part = kept->Clone();
    if (edited) SetKeptPartBytes(*part, std::move(edited->Data));
    DataStream.WriteAllParts(sheetRel.Uri, *part, true);
  }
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
  ForEachNote(*sheet.Notes, [&](int32_t row, int32_t col, const TNoteRecord& note) {
    WriteOneComment(authors, row, col, note);
  });
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOneComment(const TNoteAuthorList& authors, int32_t row, int32_t col,
                                        const TNoteRecord& note) {
  DataStream.WriteStartElement(u"comment", false);
  DataStream.WriteAtt(u"ref", TCellAddress::Create(row + 1, col + 1).CellRef());
  DataStream.WriteAtt(u"authorId", authors.GetId(note.Author));
  if (!note.Uid.empty()) DataStream.WriteAttRaw(u"xr", RevisionNamespace, u"uid", note.Uid);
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
