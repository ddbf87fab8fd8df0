#pragma once
// The links between a sheet's notes and the comment boxes of its drawing.
// A note of an xls file finds its box by object id once the sheet is read;
// the notes of a copied sheet find the copies of their boxes. While linked,
// the box keeps its place relative to the note's cell, and before a save
// it is put back there and takes the note's text.

#include <cstdint>
#include <memory>

#include "spreadsheet/recordbase/copied_gen.h"

namespace dedodiv {

class TNoteList;
class TDrawing;
class IRecordSheet;
class TNoteRecord;
class TDrawingWorkbook;
class TCommentProperties;

// byId: after a load, by the notes' object ids; otherwise the copies of the
// boxes made in copiedGen. The sheet measures the boxes' places.
void FixNoteDwgIds(TNoteList& notes, TDrawing* drawing, const IRecordSheet* sheet, bool byId, const TCopiedGen& copiedGen);
// Every box back beside its cell, with its note's text (whose fonts join
// the workbook).
void FixNoteDwgOfs(TNoteList& notes, const IRecordSheet* sheet, TDrawingWorkbook* workbook);
// Before a binary save: each note without a shape (made by a program, read
// from an xlsx file, copied from another sheet) gets one in the sheet's
// drawing, from its box (the standard box when it has none) and its text,
// so that no comment is written without its box.
void AddMissingNoteShapes(TNoteList& notes, const IRecordSheet* sheet, TDrawingWorkbook* workbook);
// The box of a note linked to its shape, at the note's cell (row, col),
// 0-based, as the shape's records describe it, anchor counting from 0;
// none for a note without a shape, or whose shape stands for the standard
// box (TNoteRecord::StandardBoxShape): it is still a note without a box.
std::shared_ptr<TCommentProperties> GetCommentProperties(const TNoteRecord& note, int32_t row, int32_t col,
                                                         const IRecordSheet* sheet, const TDrawingWorkbook* workbook);

}  // namespace dedodiv
