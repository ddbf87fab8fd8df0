#pragma once
// The drawing objects of a workbook's active sheet as IEmbeddedObjects, the
// interface charts and sheets share for their pictures and shapes. Indexes
// count from 1 here and from 0 in the sheet drawing. The object refers to
// the workbook object, which must outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/drawing/shape_options.h"

namespace dedodiv {

class DAziZada;
class TDrawing;
class TCellAddressRange;

// It also gives the shape options of the workbook's objects what reading
// their pictures and hyperlinks asks of the workbook.
class TWorkbookEmbeddedObjects final : public IEmbeddedObjects, public TShapeOptionWorkbook {
 public:
  explicit TWorkbookEmbeddedObjects(DAziZada& workbook) : FWorkbook(workbook) {}

  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t objectIndex, bool getShapeOptions) override;
  // The text of the object at the index, or at the path: plain, as a cell
  // rich string, or as DrawingML text with its paragraphs.
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TDrawingRichString& text) override;
  // The whole object; with a path only the container it finds.
  void DeleteObject(int32_t objectIndex) override;
  void DeleteObject(int32_t objectIndex, const std::u16string& objectPath) override;
  // Pictures by their index among the pictures (or, usesObjectIndex, by
  // object index and path). A camera picture is drawn from its cells,
  // which needs a render engine; cameras nested too deep show an empty
  // picture.
  void GetImage(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType, TStream& stream,
                bool usesObjectIndex) override;
  bool HasImageAlternate(int32_t imageIndex, const std::u16string& objectPath, bool usesObjectIndex) override;
  void GetImageAlternate(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                         TStream& stream, bool usesObjectIndex) override;
  void AddImageAlternate(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties,
                         const std::vector<uint8_t>& svg) override;
  std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex) override;
  void DeleteImage(int32_t imageIndex) override;
  // The formula a shape's text is linked to (a camera picture's cells), as
  // text; an address without value unlinks.
  std::u16string GetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath) override;
  void SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                          const TCellAddress& linkedCell) override;
  std::u16string ImageIndexToObjectPath(int32_t imageIndex) override;
  int32_t Get_ObjectCount() override;
  int32_t Get_ImageCount() override;

  // With usesObjectIndex an object index (not checked when the path names
  // the object by itself), else a picture index; both messages name the
  // parameter ImageIndex.
  void CheckRangeObjPathOrImageIndex(int32_t index, bool usesObjectIndex, const std::u16string& objectPath);

  // Writes a picture's bytes to the stream (none: only the type) and sets
  // its type; the fill picture of the shape rather than its main picture
  // when isFillImage. searchAllImages: the index is the 1-based place of the
  // shape among the active sheet's shapes that hold pictures, as shape
  // options name their pictures, and camera pictures are not drawn.
  // Otherwise as GetImage.
  void GetImageInternal(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                        TStream* stream, bool usesObjectIndex, bool isFillImage, bool searchAllImages,
                        bool alternateImage);

  // The document's hyperlink base.
  UString LinksBase() const override;
  // A picture a shape option names, in its own format (GetImageInternal
  // with searchAllImages).
  TBytes PictureFromStore(int32_t index, const UString& objectPath, bool fillPicture, bool alternate) override;

 private:
  // The active sheet's drawing, none when the sheet has no objects.
  TDrawing* ActiveDrawing();
  void SetText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& richText,
               const TDrawingRichString& drawingText, int32_t kind);
  // The drawing after the picture index (or object index) check.
  TDrawing& PictureDrawing(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath);
  // True when the picture is a camera picture and has been produced.
  bool ProcessCameraObject(TXlsImgType& imageType, TStream* stream, const TCellAddressRange& linkedImage);

  DAziZada& FWorkbook;
  // Camera pictures being drawn inside one another.
  int32_t FNestedCameras = 0;
};

}  // namespace dedodiv
