#pragma once
// The rest of the picture, shape and form-control operations of a workbook's
// active sheet, beside those the workbook object has itself: alternate SVG
// pictures, the sheet background, object text, flag and hyperlink options,
// shapes from a description, objects in a range, input ranges and text
// links, and the form controls with their states. Indexes, anchors and
// ranges count from 1 here and from 0 in the sheet drawing. The object
// refers to the workbook object, which must outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class DAziZada;
class TRichString;
class TCellAddress;
class TCellAddressRange;
class TDrawingRichString;
class TExcelObjectList;
class TImageProperties;
class IShapeProperties;
class TShapeProperties;
struct TClientAnchor;
struct TDrawingHyperlink;
struct TSpinProperties;
struct TSVGBlip;
struct TXlsCellRange;
enum class TXlsImgType : uint8_t;
enum class TCheckboxState : int32_t;
enum class TListBoxSelectionType : int32_t;

class TWorkbookDrawingApi {
 public:
  explicit TWorkbookDrawingApi(DAziZada& workbook) : FWorkbook(workbook) {}

  // --- Pictures ---
  // The picture becomes the PNG data with the SVG picture beside it; empty
  // data changes nothing.
  void SetImageAlternate(int32_t imageIndex, const std::vector<uint8_t>& data, bool usesObjectIndex,
                         const UString& objectPath, const TSVGBlip& svgBlip);
  bool HasImageAlternate(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath);
  // A new PNG picture with the SVG picture beside it.
  void AddImageAlternate(const std::vector<uint8_t>& pngData, const std::shared_ptr<TImageProperties>& properties,
                         const TSVGBlip& svgBlip);
  // The sheet's background picture, its kind found from the bytes; empty
  // data removes it, bytes of no known picture kind are refused. Reading a
  // sheet without one gives no bytes and Unknown.
  void SetSheetBackground(const std::vector<uint8_t>& data);
  std::vector<uint8_t> GetSheetBackground(TXlsImgType& imageType);

  // --- Drawing objects ---
  // None when no top-level object has the id.
  std::shared_ptr<TShapeProperties> GetObjectPropertiesByShapeId(int64_t shapeId, bool getShapeOptions);
  void SetObjectText(int32_t objectIndex, const UString& objectPath, const UString& text);
  void SetObjectText(int32_t objectIndex, const UString& objectPath, const TRichString& text);
  void SetObjectText(int32_t objectIndex, const UString& objectPath, const TDrawingRichString& text);
  // A flag of a boolean group option, named by its own option id.
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption, bool value);
  // A null hyperlink removes the option.
  void SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                         const TDrawingHyperlink& value);
  // Replaces the object's shape by the description (anchor counting from 1);
  // sheets other than worksheets and chart sheets are left alone.
  void SetObjectProperties(int32_t objectIndex, const UString& objectPath,
                           const std::shared_ptr<IShapeProperties>& shapeProperties, bool applyAnchor);
  // The new object's index; -1 when the active sheet takes no shapes.
  int32_t AddAutoShape(const std::shared_ptr<IShapeProperties>& shapeProperties);
  // Adds (object index, shape id) of every object wholly inside the range,
  // in ascending order, after what the list holds.
  void GetObjectsInRange(const TXlsCellRange& range, TExcelObjectList& objects);
  TCellAddressRange GetObjectInputRange(int32_t objectIndex, const UString& objectPath);
  void SetObjectInputRange(int32_t objectIndex, const UString& objectPath, const TCellAddressRange& inputRange);
  // The formula a shape's text shows, as text; empty when none.
  UString GetShapeLinkedCell(int32_t objectIndex, const UString& objectPath);
  void SetShapeLinkedCell(int32_t objectIndex, const UString& objectPath, const UString& formula);

  // --- Form controls ---
  // A control linked to a cell reads its state from the cell when the cell
  // holds something usable; setting a state writes the control and the
  // linked cell. Every Add returns the new object's index; an anchor
  // without value is refused before anything else.
  TCheckboxState GetCheckboxState(int32_t objectIndex, const UString& objectPath);
  void SetCheckboxState(int32_t objectIndex, const UString& objectPath, TCheckboxState value);
  int32_t AddCheckbox(const TClientAnchor& anchor, const TRichString& text, TCheckboxState value,
                      const TCellAddress& linkedCell, const UString& name);
  bool GetRadioButtonState(int32_t objectIndex, const UString& objectPath);
  void SetRadioButtonState(int32_t objectIndex, const UString& objectPath, bool selected);
  int32_t AddRadioButton(const TClientAnchor& anchor, const TRichString& text, const UString& name);
  int32_t AddGroupBox(const TClientAnchor& anchor, const TRichString& text, const UString& name);
  // The selected entry of a list or combo box, from 1; 0 for none.
  int32_t GetObjectSelection(int32_t objectIndex, const UString& objectPath);
  void SetObjectSelection(int32_t objectIndex, const UString& objectPath, int32_t selectedItem);
  TSpinProperties GetObjectSpinProperties(int32_t objectIndex, const UString& objectPath);
  // The linked cell is not written.
  void SetObjectSpinProperties(int32_t objectIndex, const UString& objectPath, const TSpinProperties& spinProps);
  int32_t GetObjectSpinValue(int32_t objectIndex, const UString& objectPath);
  void SetObjectSpinValue(int32_t objectIndex, const UString& objectPath, int32_t value);
  int32_t AddComboBox(const TClientAnchor& anchor, const UString& name, const TCellAddress& linkedCell,
                      const TCellAddressRange& inputRange, int32_t selectedItem);
  int32_t AddListBox(const TClientAnchor& anchor, const UString& name, const TCellAddress& linkedCell,
                     const TCellAddressRange& inputRange, TListBoxSelectionType selectionType,
                     int32_t selectedItem);
  int32_t AddButton(const TClientAnchor& anchor, const TRichString& text, const UString& name,
                    const UString& macro);
  int32_t AddLabel(const TClientAnchor& anchor, const TRichString& text, const UString& name);
  // spinProps and linkedCell apply when they have a value.
  int32_t AddSpinner(const TClientAnchor& anchor, const UString& name, const TCellAddress& linkedCell,
                     const TSpinProperties& spinProps);
  int32_t AddScrollBar(const TClientAnchor& anchor, const UString& name, const TCellAddress& linkedCell,
                       const TSpinProperties& spinProps);

 private:
  DAziZada& FWorkbook;
};

}  // namespace dedodiv
