// Cell notes: NOTE records written and read back, the author rules, the
// author list, and notes following inserted and copied cells.

#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/sheet_drawing.h"

#include <gtest/gtest.h>

#include <tuple>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

std::vector<std::pair<uint16_t, TBytes>> Saved(TNoteList& notes, const TXlsCellRange& range) {
  TMemoryDataStream stream;
  TSaveData saveData;
  const int64_t size = notes.TotalSize(range);
  notes.SaveToStream(stream, saveData, range);
  EXPECT_EQ(size, int64_t(stream.Bytes.size()));
  return SplitRecords(stream.Bytes);
}

TEST(Notes, WrittenAndReadBack) {
  TNoteList notes;
  auto note = TNoteRecord::CreateNew(u"Ana");
  note->ObjId = 7;
  note->OptionFlags = 2;
  notes.AddRecord(3, 1, std::move(note));
  notes.AddRecord(0, 4, TNoteRecord::CreateNew(u"\x4E2D"));
  auto recs = Saved(notes, TXlsCellRange::Null());
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].first, 0x001C);
  // Row, column, no format index; the author in one byte a character.
  EXPECT_EQ(recs[1].second, (TBytes{3, 0, 1, 0, 2, 0, 7, 0, 3, 0, 0, 'A', 'n', 'a', 0}));
  EXPECT_EQ(recs[0].second[10], 1);  // wide author
  auto back = TNoteRecord::CreateFromData(recs[1].second);
  EXPECT_EQ(back->Author, u"Ana");
  EXPECT_EQ(back->ObjId, 7);
  EXPECT_EQ(back->OptionFlags, 2);
  EXPECT_EQ(TNoteRecord::CreateFromData(recs[0].second)->Author, u"\x4E2D");
  // Only the notes inside a block.
  EXPECT_EQ(Saved(notes, TXlsCellRange::Create(2, 0, 5, 5)).size(), 1u);
}

// The older NOTE record: the cell made 1-based and the text behind the
// fixed part in the workbook's code page. It is only ever read.
TEST(Notes, OlderFormatNotesAreReadWithTheirCodePage) {
  const TEncoding cp1252(1252), cp1251(1251);
  struct {
    const char* Name;
    TBytes Data;
    const TEncoding* Encoding;
    int32_t Row, Col;
    std::u16string Note;
  } cases[] = {
      {"Western", {4, 0, 2, 0, 5, 0, 'C', 'a', 'f', 0xE9, 0x80}, &cp1252, 5, 3, u"Caf\u00E9\u20AC"},
      {"Cyrillic", {0, 0, 0, 0, 2, 0, 0xC4, 0xE0}, &cp1251, 1, 1, u"\u0414\u0430"},
      {"no code page: a character a byte", {0xFF, 0xFF, 0xFF, 0, 2, 0, 'o', 0xE9}, nullptr, 65536, 256, u"o\u00E9"},
      {"no text", {1, 0, 1, 0, 0, 0}, &cp1252, 2, 2, u""},
  };
  for (const auto& c : cases) {
    const TBiff5NoteRecord note(c.Data, c.Encoding);
    EXPECT_EQ(note.Row, c.Row) << c.Name;
    EXPECT_EQ(note.Col, c.Col) << c.Name;
    EXPECT_EQ(note.Note, c.Note) << c.Name;
    EXPECT_EQ(note.Get_GetId(), 0x001C);
    EXPECT_EQ(note.GetPxlId(), 0);
    auto copy = note.DoCopyTo(nullptr);
    const auto& back = dynamic_cast<const TBiff5NoteRecord&>(*copy);
    EXPECT_EQ((std::tuple{back.Row, back.Col, back.Note}), (std::tuple{note.Row, note.Col, note.Note})) << c.Name;
  }
  EXPECT_EQ(XlsErrorOf([] { TBiff5NoteRecord(TBytes{1, 0, 1, 0, 0}, nullptr); }), TXlsErr::ErrExcelInvalid);
  TBiff5NoteRecord note(TBytes{1, 0, 1, 0, 1, 0, 'x'}, nullptr);
  TMemoryDataStream stream;
  TSaveData saveData;
  EXPECT_THROW(note.SaveToStream(stream, saveData, 0), EDedoDivException);
  EXPECT_TRUE(stream.Bytes.empty());
}

TEST(Notes, AuthorRulesAndMalformedRecords) {
  EXPECT_EQ(TNoteRecord::CreateNew(u"")->GetAuthor(), u"a");
  EXPECT_EQ(TNoteRecord::CreateNew(UString(60, u'x'))->GetAuthor(), UString(54, u'x'));
  EXPECT_EQ(TNoteRecord::CreateNew(UString(53, u'x') + u"\xD83D\xDE00")->GetAuthor(), UString(53, u'x'));
  for (const TBytes& bad : {TBytes{0, 0, 0, 0, 0, 0}, TBytes{0, 0, 0, 0, 0, 0, 1, 0, 9, 0, 0, 'a', 'b', 0}}) {
    EXPECT_EQ(XlsErrorOf([&] { TNoteRecord::CreateFromData(bad); }), TXlsErr::ErrExcelInvalid) << bad.size();
  }
  TNoteList notes;
  auto note = TNoteRecord::CreateNew(u"x");
  note->ObjId = 70000;
  notes.AddRecord(0, 0, std::move(note));
  TMemoryDataStream stream;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { notes.SaveToStream(stream, saveData, TXlsCellRange::Null()); }),
            TXlsErr::ErrTooManyEntries);
  EXPECT_TRUE(stream.Bytes.empty());
  EXPECT_EQ(XlsErrorOf([&] { notes.AddRecord(0, 20000, TNoteRecord::CreateNew(u"x")); }),
            TXlsErr::ErrXlsIndexOutBounds);
}

TEST(Notes, AuthorsInOrderOfFirstAppearance) {
  TNoteList notes;
  notes.AddRecord(0, 3, TNoteRecord::CreateNew(u"B"));
  notes.AddRecord(1, 0, TNoteRecord::CreateNew(u"A"));
  notes.AddRecord(2, 2, TNoteRecord::CreateNew(u"B"));
  auto authors = notes.GetAuthors();
  EXPECT_EQ(authors->GetId(u"B"), 0);
  EXPECT_EQ(authors->GetId(u"A"), 1);
  EXPECT_EQ(authors->Count(), 2);
  EXPECT_THROW(authors->GetId(u"C"), EDedoDivException);
  // A note put where one is replaces it.
  notes.AddRecord(1, 0, TNoteRecord::CreateNew(u"C"));
  EXPECT_EQ(notes.GetNote(1, 0)->Author, u"C");
  EXPECT_FALSE(notes.HasNotes(10));
}

TEST(Notes, FollowInsertedColumnsAndCopiedRows) {
  TWorkbookGlobals globals(nullptr);
  TSheetInfo info{0, 0, 0, &globals, &globals, nullptr, nullptr, false};
  TNoteList notes;
  notes.AddRecord(0, 0, TNoteRecord::CreateNew(u"left"));
  notes.AddRecord(0, 2, TNoteRecord::CreateNew(u"right"));
  notes.AddRecord(4, 1, TNoteRecord::CreateNew(u"at B"));
  // One whole column inserted at B.
  notes.InsertAndCopyRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight, 0,
                           1, 0, 1, TRangeCopyMode::None, &info);
  EXPECT_EQ(notes.GetNote(0, 0)->Author, u"left");
  EXPECT_EQ(notes.GetNote(0, 3)->Author, u"right");
  EXPECT_EQ(notes.GetNote(4, 2)->Author, u"at B");
  EXPECT_EQ(notes.GetNote(4, 1), nullptr);

  // Row 0 copied into a new row 1: the copy is a note of its own.
  notes.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 0, TZozConsts::Max_Columns()), TZozInsertMode::ShiftRowDown,
                           1, 0, 1, 0, TRangeCopyMode::All, &info);
  ASSERT_NE(notes.GetNote(1, 3), nullptr);
  EXPECT_NE(notes.GetNote(1, 3), notes.GetNote(0, 3));
  EXPECT_EQ(notes.GetNote(1, 3)->Author, u"right");
  EXPECT_EQ(notes.GetNote(5, 2)->Author, u"at B");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A box two columns right of the note's cell and one row above it.
IObjectProperties BoxBeside(int32_t row, int32_t col) {
  auto box = std::make_shared<TObjectProperties>();
  box->FAnchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, row - 1, 10, col + 2, 20, row + 3, 30, col + 4, 40);
  box->FHidden = true;
  return box;
}

TEST(Notes, TextAuthorAndBoxTravelWithTheNote) {
  TWorkbookGlobals globals(nullptr);
  TSheetInfo info{0, 0, 0, &globals, &globals, nullptr, nullptr, false};
  TNoteList notes;
  notes.AddNewComment(4, 1, TRichString(u"answer note"), u"Teacher", BoxBeside(4, 1));
  notes.AddNewComment(0, 0, TRichString(u"no box"), u"", nullptr);
  // A column inserted at B: the note and its box move one column right.
  notes.InsertAndCopyRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight, 0,
                           1, 0, 1, TRangeCopyMode::None, &info);
  TNoteRecord* moved = notes.GetNote(4, 2);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->Text.ToString(), u"answer note");
  EXPECT_EQ(moved->Author, u"Teacher");
  const TClientAnchor a = moved->GetAnchor(4, 2);
  EXPECT_EQ(a.FCol1, 4);
  EXPECT_EQ(a.FCol2, 6);
  EXPECT_EQ(a.FRow1, 3);
  EXPECT_EQ(a.FDx1, 20);
  EXPECT_FALSE(notes.GetNote(0, 0)->GetAnchor(0, 0).HasValue());

  // Row 4 copied into a new row 5: the copy has its own box, text and author.
  notes.InsertAndCopyRange(TXlsCellRange::Create(4, 0, 4, TZozConsts::Max_Columns()), TZozInsertMode::ShiftRowDown,
                           5, 0, 1, 0, TRangeCopyMode::All, &info);
  TNoteRecord* copy = notes.GetNote(5, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Author, u"Teacher");
  EXPECT_EQ(copy->Text.ToString(), u"answer note");
  ASSERT_TRUE(copy->Box);
  EXPECT_NE(copy->Box.get(), notes.GetNote(4, 2)->Box.get());
  EXPECT_EQ(copy->GetAnchor(5, 2).FRow1, 4);
  // A copy of the list (a copied sheet) keeps every note with its author,
  // and the legacy objects, each its own.
  notes.EnsureDrawing().AddLegacyObject(std::make_shared<TObjectProperties>());
  TNoteList copied;
  copied.CopyFrom(notes, &info);
  ASSERT_NE(copied.GetNote(5, 2), nullptr);
  EXPECT_EQ(copied.GetNote(5, 2)->Author, u"Teacher");
  ASSERT_TRUE(copied.Drawing);
  EXPECT_NE(copied.Drawing->LegacyObjects()[0].get(), notes.Drawing->LegacyObjects()[0].get());
  // Empty authors are authors too, in order of first appearance.
  auto authors = notes.GetAuthors();
  EXPECT_EQ(authors->GetId(u""), 0);
  EXPECT_EQ(authors->GetId(u"Teacher"), 1);
}

TEST(Notes, BoxesNearTheSheetEdgeStayInside) {
  TNoteList notes;
  auto box = std::make_shared<TObjectProperties>();
  box->FAnchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 0, 0, 0, 0, 2, 0, 3, 0);
  notes.AddNewComment(1, 1, TRichString(u"x"), u"a", box);
  // Read back for a note moved far right: the columns are kept in the sheet.
  const TClientAnchor a = notes.GetNote(1, 1)->GetAnchor(1, TZozConsts::Max_Columns());
  EXPECT_LE(a.FCol2, TZozConsts::Max_Columns());
  EXPECT_GE(a.FCol1, 0);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(Notes, LegacyObjectsFollowInsertedAndDeletedColumnsAsTheirAnchorSays) {
  TWorkbookGlobals globals(nullptr);
  TSheetInfo info{0, 0, 0, &globals, &globals, nullptr, nullptr, false};
  TNoteList notes;
  auto object = [&](TZozAnchorType type, int32_t col1, int32_t col2) {
    auto p = std::make_shared<TObjectProperties>();
    p->FAnchor = TClientAnchor::Create(type, 1, 0, col1, 0, 2, 0, col2, 0);
    notes.EnsureDrawing().AddLegacyObject(p);
    return p;
  };
  EXPECT_FALSE(notes.NeedsLegacyDrawing());
  auto resizing = object(TZozAnchorType::MoveAndResize, 1, 4);
  EXPECT_TRUE(notes.NeedsLegacyDrawing());
  EXPECT_FALSE(notes.HasAnyNote());
  EXPECT_FALSE(notes.NeedsHeaderImagesDrawing());
  auto moving = object(TZozAnchorType::MoveAndDontResize, 3, 4);
  auto fixed = object(TZozAnchorType::DontMoveAndDontResize, 3, 4);
  // Two columns inserted at C: the resizing object grows, the moving one moves.
  notes.InsertAndCopyRange(TXlsCellRange::Create(0, 2, TZozConsts::Max_Rows(), 2), TZozInsertMode::ShiftColRight, 0,
                           2, 0, 2, TRangeCopyMode::None, &info);
  EXPECT_EQ(resizing->FAnchor.FCol1, 1);
  EXPECT_EQ(resizing->FAnchor.FCol2, 6);
  EXPECT_EQ(moving->FAnchor.FCol1, 5);
  EXPECT_EQ(moving->FAnchor.FCol2, 6);
  EXPECT_EQ(fixed->FAnchor.FCol1, 3);
  // Columns B..F deleted: corners inside land on B, corners past move back.
  notes.DeleteRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 5), 0, 1, &info);
  EXPECT_EQ(resizing->FAnchor.FCol1, 1);
  EXPECT_EQ(resizing->FAnchor.FCol2, 1);
  EXPECT_EQ(fixed->FAnchor.FCol2, 4);
}

} }  // namespace
}  // namespace dedodiv
