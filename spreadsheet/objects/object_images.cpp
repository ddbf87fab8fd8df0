// Pictures of a sheet drawing: adding a picture object, replacing,
// clearing, reading and deleting its picture, its picture settings, the
// translation between picture, object index and object path, and the
// pictures of the page header and footer, which live in the sheet's
// header drawing named by their section.

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

namespace {

constexpr int32_t PictureFrameShape = 75;
constexpr int32_t PictureProperty = 260;
constexpr int32_t RotationProperty = 4;
constexpr int32_t DescriptionProperty = 897;

[[noreturn]] void ImagesLoadingError() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }
[[noreturn]] void ImageIndexOutOfRange() { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

bool SameNameIgnoringCase(const UString& a, const UString& b) {
  return a.size() == b.size() && String_ToUpperInvariant(a) == String_ToUpperInvariant(b);
}

struct TJpegTurn {
  double Angle;
  bool FlipH;
  bool FlipV;
};

TJpegTurn JpegTurnOf(TJpegOrientation orientation) {
  switch (orientation) {
    case TJpegOrientation::FlipHorizontal: return {0, true, false};
    case TJpegOrientation::Rotate180: return {180, false, false};
    case TJpegOrientation::FlipVertical: return {0, false, true};
    case TJpegOrientation::FlipHorizontalAndRotate270CW: return {270, false, true};
    case TJpegOrientation::Rotate90CW: return {90, false, false};
    case TJpegOrientation::FlipHorizontalAndRotate90CW: return {90, false, true};
    case TJpegOrientation::Rotate270CW: return {270, false, false};
    case TJpegOrientation::Normal: break;
  }
  return {0, false, false};
}

const TShapeProperties* ShapeOptionsOf(const TImageProperties* props) {
  return props ? dynamic_cast<const TShapeProperties*>(props->FShapeOptions.get()) : nullptr;
}

}  // namespace

const TBytes& TDrawing::EmptyBmp() {
  static const TBytes bitmap = {
      40, 0, 0, 0,  // header size
      1,  0, 0, 0,  // width
      1,  0, 0, 0,  // height
      1,  0,        // planes
      24, 0,        // bits per pixel
      0,  0, 0, 0,  // no compression
      4,  0, 0, 0,  // image size
      0,  0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolutions, colour counts
      0xFF, 0xFF, 0xFF};
  return bitmap;
}

TEscherSpContainerRecord* TDrawing::AddImage(TDrawingWorkbook* workbook, TBytes data, TXlsImgType imgType,
                                             const TBaseImageProperties* props, bool isHeaderImage,
                                             const UString& shapeName, const IRecordSheet* sheet, int32_t sheetIndex,
                                             TEscherContainerRecord* parent, bool readingXlsx,
                                             std::unique_ptr<TObjFormula> cameraFormula,
                                             TJpegOrientation jpegOrientation, const TSVGBlip& svgBlip,
                                             const TPictureSource& source) {
  if (source) {
    if (!EscherGraphToBSE::CanLeaveInPackage(imgType)) ImagesLoadingError();
  } else {
    if (data.empty()) {
      data = EmptyBmp();
      imgType = TXlsImgType::Bmp;
    }
    TImageUtils::CheckImgValid(data, imgType, true);
  }
  // A workbook read without pictures may have a drawing group without a
  // picture store: it gets one now.
  if (FDrawingGroup) FDrawingGroup->EnsureDwgGroup();
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  TEscherSpContainerRecord* c = container.get();
  std::unique_ptr<TEscherOPTRecord> opt =
      TEscherOPTRecord::CreateFromDataImg(data, imgType, props, shapeName, DwgGroupCache(), FRecordCache.get(), c,
                                          source);
  TEscherOPTRecord* optRecord = opt.get();
  opt->SetBlipSVG(svgBlip);

  TClientAnchor anchor = TClientAnchor::Null();
  THeaderOrFooterAnchor headerAnchor = THeaderOrFooterAnchor::Null();
  TDrawingPoint offs = TDrawingPoint::Create();
  TUISize ext = TUISize::Create(0, 0);
  const auto* imageProps = dynamic_cast<const TImageProperties*>(props);
  const auto* objProps = dynamic_cast<const TObjectProperties*>(props);
  if (objProps) {
    offs = objProps->Offs;
    ext = objProps->Ext;
  }
  std::unique_ptr<ZUzObj> obj;
  if (isHeaderImage) {
    if (const auto* header = dynamic_cast<const THeaderOrFooterImageProperties*>(props)) headerAnchor = header->FAnchor;
  } else {
    if (imageProps) anchor = imageProps->FAnchor;
    if (imageProps && imageProps->FIsCameraObject && cameraFormula)
      obj = ZUzObj::CreateEmptyCamera(FRecordCache->MaxObjId, props, std::move(cameraFormula));
    else
      obj = ZUzObj::CreateEmptyImg(FRecordCache->MaxObjId, props);
  }
  ZUzObj* msObj = obj.get();
  if (objProps && msObj) {
    // The description's extension moves to the new object; descriptions
    // are never const objects, only seen through a const pointer here.
    ProcessWebExtension(const_cast<TObjectProperties*>(objProps), msObj);
    msObj->TakeXlsxKept(*objProps);
  }
  if (objProps) {
    const auto* fill = dynamic_cast<const TBlipFill*>(objProps->BlipFill.get());
    if (const IBlip* blip = fill ? fill->Get_Blip().get() : nullptr) {
      optRecord->SetBlipTransforms(workbook, blip->Get_BlipTransforms());
      optRecord->SetBlipPhotoLayer(blip->Get_PhotoLayer());
      optRecord->SetBlipSVG(blip->Get_SVGBlip());
      optRecord->SetBlipFutureStorage(blip->Get_FutureStorage());
      optRecord->BlipExtra.Compression = blip->Get_CompressionState();
      optRecord->BlipExtra.Link = blip->Get_Link();
      optRecord->BlipExtra.LinkOnly = !blip->Get_Link().empty() && !blip->HasPictureData();
    }
  }
  AddNewObject(parent, parent, std::move(container), PictureFrameShape, anchor, headerAnchor, sheet, std::move(opt),
               std::move(obj), offs, ext, false, 0, false);

  // The description's shape options (flips, options by id), its macro,
  // then the rest of it: names, fill, outline, shadow, effects, hyperlinks,
  // text body and geometry. Pictures have no line of their own and take
  // the tooltip colour when filled without a colour. The description is
  // the caller's copy to consume (its fill, outline, effects and hyperlinks
  // move to the record); it is only seen through a const pointer here.
  bool flipH = false, flipV = false;
  if (imageProps) {
    const TShapeProperties* options = ShapeOptionsOf(imageProps);
    SetShapeProps(options, optRecord, c);
    if (msObj) AssignMacro(workbook, sheetIndex, props, msObj, readingXlsx);
    if (options) {
      flipH = options->Get_FlipH();
      flipV = options->Get_FlipV();
    }
    SetExtendedProps(workbook, nullptr, const_cast<TImageProperties*>(imageProps), optRecord, TSystemColor::None,
                     TSystemColor::InfoBk, readingXlsx);
  }
  if (jpegOrientation != TJpegOrientation::Normal) {
    optRecord->SetInt1616Property(RotationProperty, GetJpegAngle(jpegOrientation), 0.0);
    Mirror(flipH != GetJpegFlipH(jpegOrientation), flipV != GetJpegFlipV(jpegOrientation), c);
  }
  return c;
}

TEscherSpContainerRecord* TDrawing::AddImage(TDrawingWorkbook* workbook, TBytes data, TXlsImgType imgType,
                                             const TBaseImageProperties* props, bool isHeaderImage,
                                             const UString& shapeName, const IRecordSheet* sheet, int32_t sheetIndex,
                                             TEscherContainerRecord* parent, bool readingXlsx,
                                             TJpegOrientation jpegOrientation, const TSVGBlip& svgBlip) {
  return AddImage(workbook, std::move(data), imgType, props, isHeaderImage, shapeName, sheet, sheetIndex, parent,
                  readingXlsx, nullptr, jpegOrientation, svgBlip);
}

TEscherSpContainerRecord* TDrawing::AddImage(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                             TObjectProperties& objProps, TEscherContainerRecord* parent,
                                             bool readingXlsx, std::unique_ptr<TObjFormula> cameraFormula) {
  const auto* fill = dynamic_cast<const TBlipFill*>(objProps.BlipFill.get());
  const IBlipPtr blip = fill ? fill->Get_Blip() : nullptr;
  if (!blip) return nullptr;
  objProps.FFileName = blip->Get_ImageFileName();
  objProps.SetCropArea(GetCropArea(fill->Get_SourceRect()));
  if (const TPictureSource& source = blip->Get_PictureSource()) {
    // A picture left in its package stays there when the store keeps it as
    // it is; the kind is told by its first bytes, as for one in memory.
    const TXlsImgType imgType = GetImageType(source->ReadHead(64), blip->Get_ContentType());
    if (EscherGraphToBSE::CanLeaveInPackage(imgType))
      return AddImage(workbook, TBytes(), imgType, &objProps, false, objProps.FShapeName, sheet, sheetIndex, parent,
                      readingXlsx, std::move(cameraFormula), TJpegOrientation::Normal, TSVGBlip::Get_Empty(), source);
  }
  const TBytes data = blip->Get_PictureData();
  const TXlsImgType imgType = GetImageType(data, blip->Get_ContentType());
  return AddImage(workbook, data, imgType, &objProps, false, objProps.FShapeName, sheet, sheetIndex, parent,
                  readingXlsx, std::move(cameraFormula), TJpegOrientation::Normal, TSVGBlip::Get_Empty());
}

// --- Finding a picture ---

TEscherOPTRecord* TDrawing::GetBlip(int32_t imageIndex) const {
  if (!FRecordCache || !FRecordCache->Blip) return nullptr;
  if (imageIndex < 0 || imageIndex >= FRecordCache->Blip->ImageCount()) return nullptr;
  return FRecordCache->Blip->Image(imageIndex);
}

namespace {

// The property record of a picture by index (the pictures, or with all
// every record with a picture) or by path; none when there is none.
TEscherOPTRecord* PictureOpt(TDrawing& drawing, int32_t imageIndex, bool usePath, const UString& path, bool all) {
  if (usePath) {
    TEscherSpContainerRecord* shape = ShapeContainerOf(drawing.FindObjectContainer(imageIndex, path));
    return shape ? shape->Opt() : nullptr;
  }
  TEscherBlipCache* blips = drawing.DwgCache() ? drawing.DwgCache()->Blip.get() : nullptr;
  if (!blips) return nullptr;
  const int32_t count = all ? blips->AllCount() : blips->ImageCount();
  if (imageIndex < 0 || imageIndex >= count) return nullptr;
  return all ? blips->All(imageIndex) : blips->Image(imageIndex);
}

void CheckPatriarch(const TDrawing& drawing) {
  if (!drawing.DwgCache() || !drawing.DwgCache()->Patriarch) ImagesLoadingError();
}

void CheckImageIndex(const TDrawing& drawing, int32_t imageIndex, bool usePath, bool all) {
  if (usePath) return;
  const TEscherBlipCache* blips = drawing.DwgCache()->Blip.get();
  const int32_t count = !blips ? 0 : all ? blips->AllCount() : blips->ImageCount();
  if (imageIndex < 0 || imageIndex >= count) ImageIndexOutOfRange();
}

}  // namespace

void TDrawing::AssignDrawing(int32_t imageIndex, const TBytes& data, TXlsImgType imgType, bool usePath,
                             const UString& objectPath, const TSVGBlip& svgBlip) {
  AssignDrawing(PictureOpt(*this, imageIndex, usePath, objectPath, false), data, imgType, svgBlip);
}

void TDrawing::AssignDrawing(TEscherOPTRecord* opt, const TBytes& data, TXlsImgType imgType,
                             const TSVGBlip& svgBlip) {
  if (!opt) return;
  opt->SetBlipSVG(svgBlip);
  if (data.empty()) {
    ClearImage(opt);
    return;
  }
  opt->ReplaceImg(data, imgType);
}

void TDrawing::ClearImage(int32_t imageIndex, bool usePath, const UString& objectPath) {
  ClearImage(PictureOpt(*this, imageIndex, usePath, objectPath, false));
}

void TDrawing::ClearImage(TEscherOPTRecord* opt) {
  if (opt) opt->ReplaceImg(EmptyBmp(), TXlsImgType::Bmp);
}

void TDrawing::DeleteImage(int32_t imageIndex, bool usePath, const UString& objectPath) {
  if (!FRecordCache || !FRecordCache->Blip) return;
  CheckPatriarch(*this);
  TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, false);
  TEscherRecord* root = opt ? opt->FindRoot() : nullptr;
  if (root) FRecordCache->Patriarch->ContainedRecords().Remove(root);
}

void TDrawing::GetDrawingFromStream(int32_t imageIndex, const UString& objectPath, TStream* stream,
                                    TXlsImgType& imgType, bool usePath, int32_t blipProperty, bool allBlips,
                                    bool preferSvg) {
  CheckPatriarch(*this);
  CheckImageIndex(*this, imageIndex, usePath, allBlips);
  const TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, allBlips);
  if (!opt) return;
  const TSVGBlip& svg = opt->BlipExtra.SVGBlip;
  if (preferSvg && blipProperty == PictureProperty && !svg.Get_IsEmpty()) {
    imgType = TXlsImgType::Svg;
    if (stream) stream->WriteAll(svg.FPictureData.data(), int64_t(svg.FPictureData.size()));
    return;
  }
  opt->GetImageFromStream(stream, imgType, blipProperty);
}

TCellAddressRange TDrawing::GetImageLink(int32_t imageIndex, const UString& objectPath, bool usePath,
                                         TDrawingWorkbook* workbook) {
  CheckPatriarch(*this);
  CheckImageIndex(*this, imageIndex, usePath, false);
  const TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, false);
  return opt ? opt->GetImageLink(workbook) : TCellAddressRange::Null();
}

bool TDrawing::HasImageAlternate(int32_t imageIndex, const UString& objectPath, bool usePath) {
  CheckPatriarch(*this);
  const TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, false);
  return opt && !opt->BlipExtra.SVGBlip.Get_IsEmpty();
}

IImageProperties TDrawing::GetImageProperties(TDrawingWorkbook*, int32_t imageIndex, bool usePath,
                                              const UString& objectPath) {
  TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, false);
  if (!opt) return nullptr;
  std::optional<std::array<int64_t, 4>> bounds;
  const TClientAnchor anchor = opt->GetAnchor(bounds);
  const ZUzObj* obj = opt->GetObj();
  const bool locked = obj ? obj->Get_IsLocked() : true;
  const bool printable = obj ? obj->Get_IsPrintable() : true;
  auto props = std::make_shared<TImageProperties>(
      anchor, opt->FileName(), opt->ShapeName(), opt->CropArea(), opt->TransparentColor(), opt->Brightness(),
      opt->Contrast(), opt->Gamma(), locked, printable, obj && obj->Get_IsPublished(), obj && obj->Get_IsDisabled(),
      obj && obj->Get_IsDefaultSize(), obj && obj->Get_IsAutoFill(), obj && obj->Get_IsAutoLine(),
      !obj || obj->Get_IsAutoPic(), opt->GetTitle(), opt->AltText(), UString(), opt->PreferRelativeSize(),
      opt->LockAspectRatio(), opt->BiLevel(), opt->Grayscale(), false, obj && obj->Get_IsCamera());
  // The crop area as stored, also when it is all zero.
  props->FCropArea = opt->CropArea();
  return props;
}

void TDrawing::SetImageProperties(int32_t imageIndex, const TImageProperties& props, const IRecordSheet* sheet,
                                  const UString& objectPath, bool usePath) {
  TEscherOPTRecord* opt = PictureOpt(*this, imageIndex, usePath, objectPath, false);
  if (!opt) return;
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
  opt->SetAnchor(props.FAnchor, sizes.get());
  opt->SetShapeName(props.FShapeName);
  opt->SetStringProperty(DescriptionProperty, props.FAltText);
}

TCropArea TDrawing::GetCropArea(const NullableTDrawingRelativeRect& sourceRect) {
  if (!sourceRect.HasValue()) return TCropArea::Create();
  const TDrawingRelativeRect& r = sourceRect.Value();
  const auto fixed = [](double side) { return int32_t(std::lround(side * 65536.0)); };
  return TCropArea::Create(fixed(r.FTop), fixed(r.FBottom), fixed(r.FLeft), fixed(r.FRight));
}

bool TDrawing::GetJpegFlipH(TJpegOrientation orientation) { return JpegTurnOf(orientation).FlipH; }
bool TDrawing::GetJpegFlipV(TJpegOrientation orientation) { return JpegTurnOf(orientation).FlipV; }
double TDrawing::GetJpegAngle(TJpegOrientation orientation) { return JpegTurnOf(orientation).Angle; }

// --- Pictures, objects and paths ---

int32_t TDrawing::ObjectIndexToImageIndex(int32_t objectIndex) const {
  if (!FRecordCache || !FRecordCache->AnchorList || !FRecordCache->Blip) return -1;
  if (objectIndex < 0 || objectIndex >= FRecordCache->AnchorList->Count()) return -1;
  TEscherRecord* object = FRecordCache->AnchorList->Item(objectIndex)->FindRoot();
  if (!object) return -1;
  for (int32_t i = 0; i < FRecordCache->Blip->ImageCount(); ++i)
    if (FRecordCache->Blip->Image(i)->FindRoot() == object) return i;
  return -1;
}

int32_t TDrawing::ImageIndexToObjectIndex(int32_t imageIndex) const {
  TEscherOPTRecord* opt = GetBlip(imageIndex);
  TEscherRecord* object = opt ? opt->FindRoot() : nullptr;
  if (!object || !FRecordCache->AnchorList) return -1;
  for (int32_t i = 0; i < FRecordCache->AnchorList->Count(); ++i)
    if (FRecordCache->AnchorList->Item(i)->FindRoot() == object) return i;
  return -1;
}

UString TDrawing::ImageIndexToObjectPath(int32_t imageIndex) const {
  TEscherOPTRecord* opt = GetBlip(imageIndex);
  TEscherRecord* at = opt ? opt->Parent() : nullptr;
  TEscherRecord* object = opt ? opt->FindRoot() : nullptr;
  const int32_t objectIndex = ImageIndexToObjectIndex(imageIndex);
  if (!at || !object || objectIndex < 0) return UString();
  // Below the top level each step is the place among its siblings,
  // counted from 0; the top level counts from 1.
  UString below;
  while (at && at != object) {
    TEscherContainerRecord* parent = at->Parent();
    if (!parent) return UString();
    const int32_t place = parent->ContainedRecords().IndexOf(at);
    below = u"\\" + IntToString(place) + below;
    at = parent;
  }
  return u"\\" + IntToString(objectIndex + 1) + below;
}

int32_t TDrawing::ObjectPathToImageIndex(int32_t objectIndex, const UString& objectPath) {
  if (!FRecordCache || !FRecordCache->Blip) return -1;
  TEscherContainerRecord* container = FindObjectContainer(objectIndex, objectPath);
  if (!container) return -1;
  for (int32_t i = 0; i < FRecordCache->Blip->ImageCount(); ++i)
    if (FRecordCache->Blip->Image(i)->Parent() == container) return i;
  return -1;
}

// --- Header and footer pictures ---

UString TDrawing::GetSString(THeaderAndFooterPos pos) {
  switch (pos) {
    case THeaderAndFooterPos::HeaderLeft: return u"LH";
    case THeaderAndFooterPos::HeaderCenter: return u"CH";
    case THeaderAndFooterPos::HeaderRight: return u"RH";
    case THeaderAndFooterPos::FooterLeft: return u"LF";
    case THeaderAndFooterPos::FooterCenter: return u"CF";
    case THeaderAndFooterPos::FooterRight: return u"RF";
  }
  return UString();
}

UString TDrawing::GetSectionString(THeaderAndFooterKind kind, THeaderAndFooterPos pos) {
  const UString section = GetSString(pos);
  if (kind == THeaderAndFooterKind::FirstPage) return section + u"FIRST";
  if (kind == THeaderAndFooterKind::EvenPages) return section + u"EVEN";
  return section;
}

namespace {

// The last picture with the name; none without pictures.
TEscherOPTRecord* NamedPicture(const TEscherDwgCache* cache, const UString& name) {
  if (!cache || !cache->Blip) return nullptr;
  for (int32_t i = cache->Blip->ImageCount() - 1; i >= 0; --i)
    if (SameNameIgnoringCase(cache->Blip->Image(i)->ShapeName(), name)) return cache->Blip->Image(i);
  return nullptr;
}

}  // namespace

void TDrawing::AssignHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos, const TBytes& data,
                                         TXlsImgType imgType, const THeaderOrFooterImageProperties* props) {
  const UString name = GetSectionString(kind, pos);
  if (TEscherOPTRecord* opt = NamedPicture(FRecordCache.get(), name)) {
    if (data.empty())
      ClearImage(opt);
    else
      opt->ReplaceImg(data, imgType);
    TEscherSpContainerRecord* shape = opt->GetSP();
    if (auto* anchor = dynamic_cast<TEscherHeaderAnchorRecord*>(shape ? shape->ClientAnchor() : nullptr))
      anchor->SetAnchor(props ? props->FAnchor : THeaderOrFooterAnchor::Null());
    return;
  }
  AddImage(nullptr, data, imgType, props, true, name, nullptr, 0, nullptr, false,
           TImageUtils::GetJPEGOrientation(data), TSVGBlip::Get_Empty());
}

void TDrawing::GetDrawingFromStream(THeaderAndFooterKind kind, THeaderAndFooterPos pos, TStream* stream,
                                    TXlsImgType& imgType) {
  if (const TEscherOPTRecord* opt = NamedPicture(FRecordCache.get(), GetSectionString(kind, pos)))
    opt->GetImageFromStream(stream, imgType, PictureProperty);
}

IHeaderOrFooterImageProperties TDrawing::GetHeaderOrFooterImageProperties(THeaderAndFooterKind kind,
                                                                          THeaderAndFooterPos pos) const {
  const TEscherOPTRecord* opt = NamedPicture(FRecordCache.get(), GetSectionString(kind, pos));
  return opt ? HeaderOrFooterProps(*opt) : nullptr;
}

IHeaderOrFooterImageProperties TDrawing::HeaderOrFooterProps(const TEscherOPTRecord& opt) {
  const TEscherSpContainerRecord* shape = opt.GetSP();
  const auto* anchor = dynamic_cast<const TEscherHeaderAnchorRecord*>(shape ? shape->ClientAnchor() : nullptr);
  return std::make_shared<THeaderOrFooterImageProperties>(
      anchor ? anchor->GetHeaderAnchor() : THeaderOrFooterAnchor::Null(), opt.FileName(), opt.CropArea(),
      opt.TransparentColor(), opt.Brightness(), opt.Contrast(), opt.Gamma(), true, true, false, false, false, false,
      false, true, UString(), opt.PreferRelativeSize(), opt.LockAspectRatio(), opt.BiLevel(), opt.Grayscale(), true);
}

void TDrawing::DeleteHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos) {
  if (!FRecordCache || !FRecordCache->Blip) return;
  CheckPatriarch(*this);
  TEscherOPTRecord* opt = NamedPicture(FRecordCache.get(), GetSectionString(kind, pos));
  TEscherRecord* root = opt ? opt->FindRoot() : nullptr;
  if (root) FRecordCache->Patriarch->ContainedRecords().Remove(root);
}

}  // namespace dedodiv
