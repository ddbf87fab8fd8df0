// The comments parts of a worksheet, joined with the note boxes of its
// legacy drawings: by cell in a transitional package, parked by shape id for
// the drawing reader in a strict one.
//
// A comment whose cell has no note box (a producer that wrote no VML, or a
// VML that lacks the box's row and column, or one that could not be read)
// is kept with no box of its own: it is shown with the standard box. Its
// text and author are never dropped for want of a box. A comment keeps its
// uid, the link of the threaded comment beside it; the threaded comments
// parts are kept as read.

#include <utility>

#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_threaded_comments.h"

namespace dedodiv {

void TXlsxRecordLoader::AddOneComment(TCommentLocator& Locator, std::shared_ptr<TObjectProperties> props,
                                      int32_t cellRow, int32_t cellCol) {
  if (cellRow < 0 || cellCol < 0) return;
  Locator.AddBox(cellRow, cellCol, std::move(props));
}

namespace {

// The threaded comments parts the sheet part relates to, with the parts
// below them, kept beside the notes.
void KeepThreadedComments(TOpenXmlReader& r, TNoteList& notes) {
  const TPackagePartReader* sheetPart = r.CurrentPart();
  if (!sheetPart) return;
  for (const TRelationship& rel : sheetPart->GetAllRelations()) {
    if (rel.RelType != XlsxThreadedComments::RelationshipType || rel.TargetMode != TTargetMode::Internal) continue;
    std::unique_ptr<TPartsAndRelationships> parts = r.ReadAllParts(rel.Id);
    // A missing part was reported by the reader; there is nothing to keep.
    if (!parts || parts->ParentRelation.Target.empty() || parts->ContentType.empty()) continue;
    notes.ThreadedComments.push_back(std::move(parts));
  }
}

}  // namespace

void TXlsxRecordLoader::ReadComments(TSheet* Sheet, TCommentLocator& Locator) {
  if (!Sheet) return;
  TOpenXmlReader& r = DataStream;
  const std::vector<UString> names = r.GetUrisForCurrentPartRelationship(OpenXmlNamespaces->CommentsRelationshipType);
  if (!names.empty()) {
    r.PushPart();
    for (const UString& name : names) ReadCommentPart(*Sheet, name, Locator);
    r.PopPart();
  }
  KeepThreadedComments(r, *Sheet->Notes);
}

void TXlsxRecordLoader::ReadCommentPart(TSheet& Sheet, const UString& PartName, TCommentLocator& Locator) {
  TOpenXmlReader& r = DataStream;
  r.SelectMasterPartFromUri(PartName, OpenXmlNamespaces->MainNamespace);
  if (!r.CurrentPart()) return;
  ReadPartRoots(r, u"comments", [&] { ReadActualComments(Sheet, Locator); });
}

void TXlsxRecordLoader::ReadActualComments(TSheet& Sheet, TCommentLocator& Locator) {
  TOpenXmlReader& r = DataStream;
  std::vector<UString> authors;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"authors")
      ReadAuthors(authors);
    else if (name == u"commentList")
      ReadCommentList(authors, Sheet, Locator);
    else
      Sheet.Notes->AddFutureStorage(TFutureStorageRecord::Create(r));
  });
}

void TXlsxRecordLoader::ReadAuthors(std::vector<UString>& Authors) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"author")
      Authors.push_back(r.ReadValueAsString());
    else
      r.GetXml();
  });
}

void TXlsxRecordLoader::ReadCommentList(const std::vector<UString>& Authors, TSheet& Sheet,
                                        TCommentLocator& Locator) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"comment")
      ReadComment(Authors, Sheet, Locator);
    else
      r.GetXml();
  });
}

void TXlsxRecordLoader::ReadComment(const std::vector<UString>& Authors, TSheet& Sheet, TCommentLocator& Locator) {
  TOpenXmlReader& r = DataStream;
  TRichString text;
  const TCellAddress ref = r.GetAttributeAsAddress(u"ref");
  const UString refText = r.GetAttribute(u"ref");
  const int32_t authorId = r.GetAttributeAsInt(u"authorId", -1);
  const int32_t shapeId = r.GetAttributeAsInt(u"shapeId", -1);
  const UString uid = r.GetAttribute(u"uid", RevisionNamespace);
  const UString author =
      authorId >= 0 && authorId < int32_t(Authors.size()) ? Authors[size_t(authorId)] : UString();
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"text")
      text = TxSSTRecord::LoadRichStringFromXml(r, Settings.Xls);
    else
      r.GetXml();
  });
  if (refText.empty()) return;
  const int32_t row = ref.Get_Row(), col = ref.Get_Col();
  if (OpenXmlNamespaces->IsStrict) {
    if (shapeId >= 0) {
      auto info = std::make_unique<TXlsxCommentInfo>(ref, text, author);
      info->Uid = uid;
      Locator.AddComment(shapeId, std::move(info));
    }
    return;
  }
  if (row < 1 || col < 1) return;
  // The box's anchor was read with rows and columns counted from 1; the
  // note takes the box read (a copy of 262,144 boxes cost as much again).
  bool first = false;
  std::shared_ptr<TObjectProperties> box = Locator.TakeBox(row, col, first);
  if (box && first) box->DecNoCopy();
  Sheet.Notes->AddNewComment(row - 1, col - 1, text, author, std::move(box)).Uid = uid;
}

}  // namespace dedodiv
