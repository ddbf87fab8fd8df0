#pragma once
// The drawing of a workbook's active sheet as the picture and object
// operations reach it, with the checks of their public indexes (pictures
// and objects count from 1, the drawing from 0).

#include <cstdint>
#include <exception>
#include <string>

namespace dedodiv {

class DAziZada;
class TDrawing;
class TSheet;
class TShapeProperties;

// None for a sheet without a drawing.
TDrawing* SheetObjectsDrawing(const TSheet& sheet);
// The pictures of a drawing; 0 for none.
int32_t PictureCountOf(const TDrawing* drawing);
TSheet& ImagesApiActiveSheet(const DAziZada& xls);
// After the picture index check (with usesObjectIndex, the object index
// check); a sheet without a drawing raises the drawing's loading error.
TDrawing& CheckedPictureDrawing(DAziZada& xls, int32_t imageIndex, bool usesObjectIndex,
                                const std::u16string& objectPath);
// After the object index check; skipPath: a path that names the object by
// itself skips the check.
TDrawing& CheckedObjectDrawing(DAziZada& xls, int32_t objectIndex, const std::u16string& objectPath, bool skipPath);
// The anchors of a description and of all its members, from 0-based to
// 1-based; a description without anchor keeps none.
void MoveImagesApiAnchorsToOneBased(TShapeProperties& props);
// The active sheet's objects changed: an xlsx save writes them in place of
// the drawing kept as read.
void MarkActiveSheetObjectsChanged(const DAziZada& xls);

// Marks the active sheet's objects changed when the operation it lives in
// ends without an exception.
class TObjectsChangeMark {
 public:
  explicit TObjectsChangeMark(const DAziZada& xls) : FXls(xls), FExceptions(std::uncaught_exceptions()) {}
  ~TObjectsChangeMark() {
    if (std::uncaught_exceptions() != FExceptions) return;
    try {
      MarkActiveSheetObjectsChanged(FXls);
    } catch (...) {  // a workbook without sheets has nothing to mark
    }
  }
  TObjectsChangeMark(const TObjectsChangeMark&) = delete;
  TObjectsChangeMark& operator=(const TObjectsChangeMark&) = delete;

 private:
  const DAziZada& FXls;
  int FExceptions;
};

}  // namespace dedodiv
