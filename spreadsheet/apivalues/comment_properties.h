#pragma once
// The box of a cell comment: object properties with the comment's object
// id and its comment-level settings, and the standard box a comment gets
// when the caller gives none: 130 by 75 pixels, hidden, filled with the
// system tooltip colour, 8 pixels into the row above and 14 pixels into the
// column right of the cell's merged block.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TFormulaWorkbook;
class TCommentProperties;
using ICommentProperties = std::shared_ptr<TCommentProperties>;

class TCommentProperties : public TObjectProperties {
 public:
  // Object properties with horizontal overflow Clip and vertical Overflow,
  // whatever other objects use; a given effect style is cloned.
  TCommentProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName,
                     const TCropArea& cropArea, int64_t transparentColor, int32_t brightness, int32_t contrast,
                     int32_t gamma, bool lock, bool print, bool published, bool disabled, bool defaultSize,
                     bool autoFill, bool autoLine, bool autoPic, const UString& title, const UString& altText,
                     const UString& macro, bool lockAspectRatio, std::unique_ptr<TObjectTextProperties> textProperties,
                     bool autoSize, IShapeFill shapeFill, IShapeLine shapeLine, bool hidden, bool is3D,
                     IEffectStylePtr effects, bool dontCopyAnchor, bool autoMargins, int32_t objId);

  // Every setting of `box` (the copy shares what a memberwise copy
  // shares: clone the box first for an independent one) and the object id.
  TCommentProperties(const TObjectProperties& box, int32_t objId);

  int32_t ObjId = 0;  // the box's object id in binary files; 0 for a new box

  // The standard box for a comment on the cell (row, col), counted from 1,
  // of the workbook's active sheet.
  static ICommentProperties CreateStandard(int32_t row, int32_t col, TFormulaWorkbook* workbook);

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  // A copy's ObjId is 0.
  std::shared_ptr<TBaseImageProperties> Clone() const override;
  const char* ClassName() const noexcept override { return "TCommentProperties"; }

  TObjectTextProperties* Get_TextProperties() const { return FTextProperties.get(); }
  // Takes ownership; none gives default text properties.
  void Set_TextProperties(std::unique_ptr<TObjectTextProperties> value);
  bool Get_AutoSize() const { return FAutoSize; }
  void Set_AutoSize(bool value) { FAutoSize = value; }
  bool Get_Hidden() const { return FHidden; }
  void Set_Hidden(bool value) { FHidden = value; }
  bool Get_AutoTextMargins() const { return FForceAutoMargins; }
  void Set_AutoTextMargins(bool value) { FForceAutoMargins = value; }

 protected:
  TCommentProperties(const TCommentProperties& other) = default;
};

// The object made by the constructor with the same arguments.
template <class... Args>
ICommentProperties TCommentProperties_Create(Args&&... args) {
  return std::make_shared<TCommentProperties>(std::forward<Args>(args)...);
}
ICommentProperties TCommentProperties_CreateStandard(int32_t row, int32_t col, TFormulaWorkbook* workbook);

// One comment read from an xlsx comments part, kept until its box is found.
class TXlsxCommentInfo : public TDedoDivObject {
 public:
  TXlsxCommentInfo(const TCellAddress& cellRef, const TRichString& commentText, const UString& author)
      : CellRef(cellRef), CommentText(commentText), Author(author) {}
  TCellAddress CellRef;  // counted from 1
  TRichString CommentText;
  UString Author;  // empty when the author index is missing or outside the author list
  UString Uid;     // the comment's own id, linking a threaded comment to it; empty for none
  const char* ClassName() const noexcept override { return "TXlsxCommentInfo"; }
};

// Joins, while one xlsx sheet is read, the comments with the boxes found in
// its drawings: boxes by cell (not owned), comments by shape id (owned).
class TCommentLocator : public TDedoDivObject {
 public:
  // Cells with a negative row or column are not kept; a later box for the
  // same cell replaces the earlier one. A box whose fill, line or effect
  // style (or its legacy shape's effects or empty option list) equals that
  // of the box added before it takes the one already held (a note's box is
  // never changed in place: an edit or a copy clones it), so that a sheet of
  // many notes alike holds their look once.
  void AddBox(int32_t row, int32_t col, IObjectProperties box);
  // None when no box was drawn at the cell.
  IObjectProperties FindBox(int32_t row, int32_t col) const;
  // The box drawn at the cell, for the comment there: the first comment
  // asking takes the box read itself (`first` set), a comment repeated at
  // the cell a copy of it as the first one left it; none when no box was
  // drawn there. A sheet of many notes holds each box once.
  IObjectProperties TakeBox(int32_t row, int32_t col, bool& first);
  // Kept only for a shape id of 0 or more that is not yet present.
  bool AddComment(int32_t shapeId, std::unique_ptr<TXlsxCommentInfo> info);
  const TXlsxCommentInfo* FindComment(int32_t shapeId) const;
  // The comment parked for the shape id, forgotten here; none when none is.
  std::unique_ptr<TXlsxCommentInfo> TakeComment(int32_t shapeId) {
    const auto found = ShapesById.find(shapeId);
    if (found == ShapesById.end()) return nullptr;
    std::unique_ptr<TXlsxCommentInfo> info = std::move(found->second);
    ShapesById.erase(found);
    return info;
  }
  // Hands over the comments still parked, by shape id, and forgets them.
  std::map<int32_t, std::unique_ptr<TXlsxCommentInfo>> TakeComments() { return std::exchange(ShapesById, {}); }
  bool HasBoxes() const { return !FBoxes.empty(); }
  const char* ClassName() const noexcept override { return "TCommentLocator"; }

 private:
  struct TBox {
    IObjectProperties Box;
    bool Taken = false;
  };
  std::map<std::pair<int32_t, int32_t>, TBox> FBoxes;
  std::map<int32_t, std::unique_ptr<TXlsxCommentInfo>> ShapesById;
  // The look of the box added last.
  IShapeFill FLastFill;
  IShapeLine FLastLine;
  IEffectStylePtr FLastEffects;
  IShapeOptionList FLastOptionList;
  IEffectStylePtr FLastShapeEffects;
};

}  // namespace dedodiv
