#pragma once
// The DrawingML drawings of a sheet as read: each drawing part a sheet part
// relates to, with every part it reaches (pictures, chart parts with their
// style, colour and user-shape parts, embedded packages). The save writes a
// sheet's drawing from its objects; the tree is what it writes where the
// objects cannot stand for the drawing (the load could not read it into
// them, or it relates parts they do not hold), byte for byte but where what
// they say about cells has to follow the cells:
//
// - the anchors of the drawing part ("xdr:from"/"xdr:to" of one-cell and
//   two-cell anchors) move with inserted, deleted and moved rows and
//   columns, as their "editAs" says: a two-cell anchor moves and sizes with
//   its cells, a one-cell anchor moves with its top-left cell and keeps its
//   size in cells, an absolute anchor never moves. An object moves only
//   when the whole of it lies in the lines that shift.
// - the formulas of the chart parts (every "f" element: series, titles,
//   data-label ranges) and the "textlink" of shapes are parsed once, when
//   the file is read, and kept as tokens beside the text. Range changes
//   move the tokens as they move cell formulas (on this sheet and on the
//   sheets a formula names, sheet copies too); `UpdateTexts` prints them
//   back into the part text, before a save, only where the printed formula
//   is no longer the one printed when it was read, so untouched formulas
//   keep their text as written. A formula the parser refuses keeps its
//   text.
//
// Parts are UTF-8 text; a part that is not (or holds XML the scanner cannot
// follow) is carried unchanged. The lists own their trees.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

using UString = std::u16string;

class IFormulaPrintGlobals;
class TDeletedRanges;
class TSheetInfo;
struct TXlsCellRange;

// One formula of a kept part.
struct TKeptPartFormula {
  // None: the formula could not be read or stopped following its cells,
  // and keeps its text.
  std::unique_ptr<TParsedTokenList> Tokens;
  // What the tokens printed when they were read.
  UString Printed;
};

struct TKeptDrawing {
  // The drawing part, reached from the sheet part by ParentRelation.
  std::unique_ptr<TPartsAndRelationships> Parts;
  // The formulas of every part of the tree, numbered in pre-order (the root
  // is 0), each part's in document order.
  std::vector<std::vector<TKeptPartFormula>> Formulas;
};

struct TKeptDrawingList {
  std::vector<std::unique_ptr<TKeptDrawing>> Items;
  // The sheet's drawing objects were changed through the workbook's
  // operations after the load: an xlsx save writes them in place of the
  // trees. Inserted, deleted and moved cells move both and change nothing.
  bool ObjectsChanged = false;
  // The drawing objects lack a tree the load could not read into them: the
  // trees are written whatever changed.
  bool ObjectsIncomplete = false;
  // What the load found in the trees but could not make objects of (an
  // anchor that places nothing, an element of a kind it does not read), as
  // the trace names it: while the objects do not change the trees go back
  // as read, and a save from changed objects names each as left out. The
  // first MaxLeftOutNamed are named, the rest only counted.
  static constexpr size_t MaxLeftOutNamed = 32;
  std::vector<UString> LeftOutByLoad;
  int32_t LeftOutByLoadUnnamed = 0;
  bool HasLeftOutByLoad() const { return !LeftOutByLoad.empty() || LeftOutByLoadUnnamed > 0; }
  void NoteLeftOutByLoad(UString what) {
    if (LeftOutByLoad.size() < MaxLeftOutNamed) LeftOutByLoad.push_back(std::move(what));
    else if (LeftOutByLoadUnnamed < INT32_MAX) ++LeftOutByLoadUnnamed;
  }
};

namespace TKeptDrawings {

// Marks the objects of the list's sheet changed; nothing without a list.
inline void MarkObjectsChanged(TKeptDrawingList* list) {
  if (list) list->ObjectsChanged = true;
}

// Reads the text of one formula; none for a text it refuses.
using TFormulaParser = std::function<std::unique_ptr<TParsedTokenList>(const UString& text)>;

// The drawing tree kept with its formulas parsed (none with no parser or
// no printer: every formula then keeps its text).
std::unique_ptr<TKeptDrawing> Keep(std::unique_ptr<TPartsAndRelationships> parts, const TFormulaParser& parse,
                                   IFormulaPrintGlobals* print);

// A copy for the context's destination; formulas naming other sheets or
// defined names keep their text when the copy goes into another workbook.
std::unique_ptr<TKeptDrawingList> Clone(const TKeptDrawingList& source, const TSheetInfo* sheetInfo);

// The block (0-based) inserted (counts > 0) or deleted (counts < 0) the
// given number of times on the drawings' own sheet: anchors move, and with
// the context the formulas too.
void InsertRange(TKeptDrawingList& list, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                 TSheetInfo* sheetInfo);
// The same for the anchors (the `anchor` of controlPr or objectPr, with
// xdr:from and xdr:to) in the kept text of a sheet's controls or embedded
// objects, as their moveWithCells and sizeWithCells say; none when no
// anchor moved.
std::optional<UString> InsertRangeInControlAnchors(const UString& xml, const TXlsCellRange& block,
                                                   int32_t rowCount, int32_t colCount);
// The cells of range moved to newRow, newCol on the drawings' sheet:
// objects lying wholly in the range move along; with arrangeReferences and
// the context, formulas follow the cells.
void MoveRange(TKeptDrawingList& list, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
               TSheetInfo* sheetInfo, bool arrangeReferences);
// Formulas after a change on another sheet, or a copy of the sheet.
void ArrangeInsertFormulas(TKeptDrawingList& list, const TXlsCellRange& block, int32_t rowCount,
                           int32_t colCount, TSheetInfo& sheetInfo);
void ArrangeMoveFormulas(TKeptDrawingList& list, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                         TSheetInfo& sheetInfo);
void ArrangeCopySheet(TKeptDrawingList& list, TSheetInfo& sheetInfo);
void UpdateDeletedRanges(TKeptDrawingList& list, TDeletedRanges& deletedRanges);

// Prints every followed formula and puts the text into its part where it
// changed since it was read.
void UpdateTexts(TKeptDrawingList& list, IFormulaPrintGlobals& print);

}  // namespace TKeptDrawings

}  // namespace dedodiv
