#include "spreadsheet/apivalues/comment_properties.h"

#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

TCommentProperties::TCommentProperties(
    const TClientAnchor& anchor, const UString& fileName, const UString& shapeName, const TCropArea& cropArea,
    int64_t transparentColor, int32_t brightness, int32_t contrast, int32_t gamma, bool lock, bool print,
    bool published, bool disabled, bool defaultSize, bool autoFill, bool autoLine, bool autoPic, const UString& title,
    const UString& altText, const UString& macro, bool lockAspectRatio,
    std::unique_ptr<TObjectTextProperties> textProperties, bool autoSize, IShapeFill shapeFill, IShapeLine shapeLine,
    bool hidden, bool is3D, IEffectStylePtr effects, bool dontCopyAnchor, bool autoMargins, int32_t objId)
    : TObjectProperties(anchor, fileName, shapeName, cropArea, transparentColor, brightness, contrast, gamma, lock,
                        print, published, disabled, defaultSize, autoFill, autoLine, autoPic, title, altText, macro,
                        lockAspectRatio, std::move(textProperties), autoSize, std::move(shapeFill),
                        std::move(shapeLine), hidden, is3D, dontCopyAnchor, false, TTextHorzOverflow::Clip,
                        TTextVertOverflow::Overflow),
      ObjId(objId) {
  if (effects) FEffectStyle = effects->Clone();
  FForceAutoMargins = autoMargins;
}

TCommentProperties::TCommentProperties(const TObjectProperties& box, int32_t objId)
    : TObjectProperties(box), ObjId(objId) {}

std::shared_ptr<TBaseImageProperties> TCommentProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new TCommentProperties(*this));
}

std::shared_ptr<TBaseImageProperties> TCommentProperties::Clone() const {
  std::shared_ptr<TBaseImageProperties> copy = TObjectProperties::Clone();
  static_cast<TCommentProperties*>(copy.get())->ObjId = 0;
  return copy;
}

void TCommentProperties::Set_TextProperties(std::unique_ptr<TObjectTextProperties> value) {
  if (value.get() == FTextProperties.get()) {
    (void)value.release();  // the same object: keep it, owned once
    return;
  }
  FTextProperties = value ? std::move(value) : std::make_unique<TObjectTextProperties>();
}

ICommentProperties TCommentProperties::CreateStandard(int32_t row, int32_t col, TFormulaWorkbook* workbook) {
  IRowColSize* sizes = workbook ? workbook->Get_RowColSize() : nullptr;
  const TXlsCellRange block = (workbook && workbook->Get_ActiveSheet() >= 1)
                                  ? workbook->CellMergedBounds(row, col)
                                  : TXlsCellRange::Create(row, col, row, col);
  TClientAnchor anchor = TClientAnchor::Create(TZozAnchorType::DontMoveAndDontResize, row - 1, 8,
                                               col + (block.Right - block.Left) + 1, 14, 75, 130, sizes);
  IShapeFill fill = TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromSystem(TSystemColor::InfoBk)));
  IShapeLine line = TShapeLine_Create(true, TLineStyle_Create(nullptr));
  return std::make_shared<TCommentProperties>(
      anchor, UString(), UString(), TCropArea::Create(), -1, 0, 65536, 0, true, true, false, false, false, false,
      true, false, UString(), UString(), UString(), false, std::make_unique<TObjectTextProperties>(), false,
      std::move(fill), std::move(line), true, false, nullptr, true, true, 0);
}

ICommentProperties TCommentProperties_CreateStandard(int32_t row, int32_t col, TFormulaWorkbook* workbook) {
  return TCommentProperties::CreateStandard(row, col, workbook);
}

namespace {

// The box's part takes the last box's when the two are equal; else it is
// the one the next box is measured against.
template <class T>
void ShareWithLast(std::shared_ptr<T>& part, std::shared_ptr<T>& last) {
  if (!part) return;
  if (last && part != last && EqualsRef(part, last))
    part = last;
  else
    last = part;
}

}  // namespace

void TCommentLocator::AddBox(int32_t row, int32_t col, IObjectProperties box) {
  if (row < 0 || col < 0) return;
  if (box) {
    ShareWithLast(box->FShapeFill, FLastFill);
    ShareWithLast(box->FShapeLine, FLastLine);
    ShareWithLast(box->FEffectStyle, FLastEffects);
    // The legacy shape's own option list (empty ones only: the order of a
    // list's options is its own) and effects.
    if (auto* options = dynamic_cast<TShapeProperties*>(box->FShapeOptions.get())) {
      if (IShapeOptionList list = options->Get_ShapeOptions(); list && list->Count() == 0) {
        ShareWithLast(list, FLastOptionList);
        options->Set_ShapeOptions(std::move(list));
      }
      IEffectStylePtr effects = options->Get_ShapeEffects();
      ShareWithLast(effects, FLastShapeEffects);
      TShapeProperties::SetEffects(*options, std::move(effects));
    }
  }
  FBoxes[{row, col}] = TBox{std::move(box)};
}

IObjectProperties TCommentLocator::FindBox(int32_t row, int32_t col) const {
  auto it = FBoxes.find({row, col});
  return it == FBoxes.end() ? nullptr : it->second.Box;
}

IObjectProperties TCommentLocator::TakeBox(int32_t row, int32_t col, bool& first) {
  first = false;
  auto it = FBoxes.find({row, col});
  if (it == FBoxes.end() || !it->second.Box) return nullptr;
  if (it->second.Taken) return std::static_pointer_cast<TObjectProperties>(it->second.Box->Clone());
  it->second.Taken = first = true;
  return it->second.Box;
}

bool TCommentLocator::AddComment(int32_t shapeId, std::unique_ptr<TXlsxCommentInfo> info) {
  if (shapeId < 0 || ShapesById.count(shapeId)) return false;
  ShapesById.emplace(shapeId, std::move(info));
  return true;
}

const TXlsxCommentInfo* TCommentLocator::FindComment(int32_t shapeId) const {
  auto it = ShapesById.find(shapeId);
  return it == ShapesById.end() ? nullptr : it->second.get();
}

}  // namespace dedodiv
