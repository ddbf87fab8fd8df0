#pragma once
// The links between a sheet's notes and the comment boxes of its drawing.
// A note of an xls file finds its box by object id once the sheet is read;
// the notes of a copied sheet find the copies of their boxes. While linked,
// the box keeps its place relative to the note's cell, and before a save
// it is put back there and takes the note's text.

#include "spreadsheet/records/copied_gen.h"

namespace dedodiv {

class TNoteList;
class TDrawing;
class TSheet;

// byId: after a load, by the notes' object ids; otherwise the copies of the
// boxes made in copiedGen. The sheet measures the boxes' places.
void FixNoteDwgIds(TNoteList& notes, TDrawing* drawing, const TSheet* sheet, bool byId, const TCopiedGen& copiedGen);
// Every box back beside its cell, with its note's text.
void FixNoteDwgOfs(TNoteList& notes, const TSheet* sheet);

}  // namespace dedodiv
