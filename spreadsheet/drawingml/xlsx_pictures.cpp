// Pictures of drawing parts and the media parts behind every picture the
// package holds: names, content types, the relationship from the part
// being written, and one media part for equal pictures across the save.

#include <algorithm>

#include "platform/crypto.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_media.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/parts_left_in_package.h"

namespace dedodiv {

namespace {

struct TPictureTypeInfo {
  TXlsImgType Type;
  std::u16string_view ContentType;
  std::u16string_view Extension;
};

constexpr TPictureTypeInfo kPictureTypes[] = {
    {TXlsImgType::Emf, u"image/x-emf", u".emf"},    {TXlsImgType::Wmf, u"image/x-wmf", u".wmf"},
    {TXlsImgType::Jpeg, u"image/jpeg", u".jpeg"},   {TXlsImgType::Png, u"image/png", u".png"},
    {TXlsImgType::Bmp, u"image/bmp", u".bmp"},      {TXlsImgType::Pict, u"image/pict", u".pic"},
    {TXlsImgType::Tiff, u"image/tiff", u".tiff"},   {TXlsImgType::Gif, u"image/gif", u".gif"},
    {TXlsImgType::Svg, u"image/svg+xml", u".svg"},
};

TEscherBStoreRecord* PictureStoreOf(const TDrawingGroup* group) {
  return group ? const_cast<TDrawingGroup*>(group)->RecordCache().BStore : nullptr;
}

}  // namespace

// --- reading -----------------------------------------------------------------

void TXlsxDrawingLoader::ReadPic(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  EnsureShapeOptions(*props).Set_ObjectType(TObjectType::Picture);
  props->FMacro = r.GetAttribute(u"macro");
  props->FPublished = r.GetAttributeAsBool(u"fPublished", false);
  FPictureWithoutBytes.clear();
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"blipFill") props->BlipFill = ReadBlipFill();
    else if (name == u"nvPicPr") ReadNvPicPr(props);
    else if (name == u"spPr") ReadSpPr(props, TSpPrType::All);
    else if (name == u"style") ReadStyle(props);
    else r.FinishTagAndIgnoreChildren();
  });
  // The object stands with an empty picture in place of the one named:
  // the drawing is not kept as read for it, as the copy would name a
  // picture that is not there either, which readers refuse.
  if (!FPictureWithoutBytes.empty() && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"The picture (relationship \"" + FPictureWithoutBytes + u"\") of " + ObjectWords(u"pic", *props) +
            u" leads to no bytes: an empty picture stands in its place in the sheet's objects and in a copy."));
  FPictureWithoutBytes.clear();
}

// --- writing -----------------------------------------------------------------

void TXlsxDrawingWriter::InitImages() { ImageRelsInSheet.clear(); }

void TXlsxDrawingWriter::WritePic(const TObjectProperties& props) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"pic", false);
  WriteObjectAttributes(props, false);
  WriteNvPicPr(props, props.XlsxId, props.FShapeName);
  if (auto fill = std::dynamic_pointer_cast<TBlipFill>(props.BlipFill)) WriteDrawingBlipFill(*fill);
  WriteSpPr(props);
  w.WriteEndElement();
}

double TXlsxDrawingWriter::GetCrop(int32_t value) { return value / 65536.0; }

NullableTDrawingRelativeRect TXlsxDrawingWriter::GetSrcRect(const TCropArea& crop) {
  return TDrawingRelativeRect::Create(GetCrop(crop.CropFromLeft), GetCrop(crop.CropFromTop),
                                      GetCrop(crop.CropFromRight), GetCrop(crop.CropFromBottom));
}

std::shared_ptr<TBlipFill> TXlsxDrawingWriter::GetBlipFill(const TEscherOPTRecord& opt) {
  constexpr int32_t picture = 260;
  const std::unique_ptr<TBlipTransformList> transforms = opt.GetBlipTransforms();
  // A stored picture of a type without content type is named by its bytes
  // when the media part is made.
  // A linked picture the file held no bytes for names only its link: the
  // stored picture stands in for it in the workbook alone.
  const bool linkOnly = opt.BlipExtra.LinkOnly && !opt.BlipExtra.Link.empty();
  const IBlipPtr blip = TBlip_Create(opt.BlipExtra.Compression, TBytes(), linkOnly ? UString() : opt.FileName(),
                                     linkOnly ? UString() : GetContentTypeOrEmpty(opt.ImageType(picture)),
                                     transforms.get(), linkOnly ? -1 : opt.BStorePos(picture),
                                     opt.BlipExtra.PhotoLayer.get(), opt.BlipExtra.FutureStorage,
                                     opt.BlipExtra.SVGBlip, opt.BlipExtra.Link);
  return TBlipFill_Create(0, true, blip.get(), GetSrcRect(opt.CropArea()),
                          TBlipFillStretch::Create(TDrawingRelativeRect::Create(0, 0, 0, 0)));
}

UString TXlsxDrawingWriter::GetContentTypeOrEmpty(TXlsImgType type) {
  for (const TPictureTypeInfo& info : kPictureTypes)
    if (info.Type == type) return UString(info.ContentType);
  return {};
}

UString TXlsxDrawingWriter::GetContentType(TXlsImgType type) {
  UString result = GetContentTypeOrEmpty(type);
  if (result.empty()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return result;
}

std::u16string_view TXlsxDrawingWriter::GetDefaultExt(std::u16string_view contentType) {
  for (const TPictureTypeInfo& info : kPictureTypes)
    if (info.ContentType == contentType) return info.Extension;
  if (contentType == xlsx_media::kHdPhotoContentType) return u".wdp";
  return {};
}

UString TXlsxDrawingWriter::GetMediaFileName(std::u16string_view contentType, int32_t number) {
  const UString n = IntToString(number);
  if (contentType == xlsx_media::kHdPhotoContentType) return u"hdphoto" + n + u".wdp";
  return u"image" + n + UString(GetDefaultExt(contentType));
}

UString TXlsxDrawingWriter::GetMediaUri(const UString& baseUri, const UString& fileName, std::u16string_view prefix) {
  const size_t slash = fileName.find_last_of(u"/\\");
  const UString name = slash == UString::npos ? fileName : fileName.substr(slash + 1);
  return TOpenXmlManager::ResolvePartUri(baseUri, UString(prefix) + u"media/" + name);
}

UString TXlsxDrawingWriter::GetBlipFileName(std::u16string_view contentType, int32_t number) const {
  return GetMediaUri(DataStream.CurrentUri(), GetMediaFileName(contentType, number), u"../");
}

void TXlsxDrawingWriter::WriteBlipData(const UString& contentType, int32_t storePos, const TBytes& data,
                                       bool writeAttribute) {
  WriteBlipData(contentType, storePos, data, writeAttribute, u"embed");
}

void TXlsxDrawingWriter::WriteBlipDataId(const UString& contentType, int32_t storePos, const TBytes& data,
                                         bool writeAttribute) {
  WriteBlipData(contentType, storePos, data, writeAttribute, u"id");
}

UString TXlsxDrawingWriter::WriteBlipData(const UString& contentType, int32_t storePos, const TBytes& data,
                                          bool writeAttribute, std::u16string_view attributeName) {
  TOpenXmlWriter& w = DataStream;
  // A picture whose type has no content type is named by its bytes; one
  // that cannot be named stops the save rather than write a part no
  // program can open.
  UString type = contentType;
  if (type.empty() && !data.empty()) type = GetContentTypeOrEmpty(TImageUtils::GetImageType(data));
  if (type.empty()) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);

  int32_t number = storePos;
  bool shared = false;
  const bool inStore = storePos >= 1;
  if (!inStore) {
    if (!FExtraImagesReady) {
      ExtraImageFileId = std::max(ExtraImageFileId, StoredPictureCount());
      FExtraImagesReady = true;
    }
    FillExtraImages();
    shared = true;
    const TPictureKey key = data.empty() ? TPictureKey() : PictureKey(data);
    if (!data.empty()) TakeLeftStoreImages(key.first);
    if (data.empty() || !ImageExists(key, number)) {
      if (ExtraImageFileId == INT32_MAX) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      number = ++ExtraImageFileId;
      if (!data.empty()) ExtraImages.emplace(key, number);
      shared = false;
    }
  }

  const UString& source = w.CurrentUri();
  const bool named = MediaUris.contains(number);
  const UString target = MediaUriOf(type, number);
  if (writeAttribute) w.WriteRelationship(attributeName, source, target);
  UString key = source;
  key += u'\0';
  key += w.GetRId(source, target, false);
  if (ImageRelsInSheet.contains(key)) return target;
  const UString relationshipType = type == xlsx_media::kHdPhotoContentType
                                       ? UString(xlsx_media::kHdPhotoRelationshipType)
                                       : w.OpenXmlNamespaces->imageRelationshipType;
  w.CreateRelationshipToUri(source, target, TTargetMode::Internal, relationshipType);
  ImageRelsInSheet.insert(std::move(key));
  if (!inStore && !shared) {
    w.PushWritePart(target, type, data);
  } else if (WritesStoreMedia && !named) {
    // The store's picture gets its part with the first drawing naming it,
    // so that no part written later takes the name; its bytes are copied
    // out of the store only when the part is written, so that a drawing of
    // many pictures never holds them all twice.
    // A picture left in the package it was read from is copied from there
    // a block at a time.
    if (const TEscherBSERecord* entry = StoreEntry(number)) {
      if (entry->PictureLeftInPackage())
        w.PushStreamedPart(target, type, [entry](TStream& out) {
          TXlsImgType imgType = TXlsImgType::Unknown;
          entry->SaveGraphicToStream(&out, imgType);
        });
      else
        w.PushWritePart(target, type, [entry] {
          TXlsImgType imgType = TXlsImgType::Unknown;
          return entry->GraphicBytes(imgType);
        });
    }
  }
  return target;
}

UString TXlsxDrawingWriter::MediaUriOf(std::u16string_view contentType, int32_t number) {
  if (const auto found = MediaUris.find(number); found != MediaUris.end()) return found->second;
  // The number's own name unless the package holds it already (a picture
  // kept as read, a background): then the first free number after it.
  std::unordered_set<UString> given;
  for (const auto& entry : MediaUris) given.insert(entry.second);
  UString uri = GetBlipFileName(contentType, number);
  for (int64_t n = number; DataStream.CreateUniqueUri(uri) != uri || given.contains(uri);) {
    if (++n > INT32_MAX) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    uri = GetBlipFileName(contentType, int32_t(n));
  }
  MediaUris.emplace(number, uri);
  return uri;
}

const TEscherBSERecord* TXlsxDrawingWriter::StoreEntry(int32_t number) const {
  if (!Workbook || number < 1) return nullptr;
  TEscherBStoreRecord* store = PictureStoreOf(Workbook->Globals().DrawingGroup.get());
  if (!store || number > store->Get_Count()) return nullptr;
  return store->Entry(number - 1);
}

TBytes TXlsxDrawingWriter::StorePictureBytes(int32_t number) const {
  const TEscherBSERecord* entry = StoreEntry(number);
  if (!entry) return {};
  TXlsImgType type = TXlsImgType::Unknown;
  return entry->GraphicBytes(type);
}

TXlsxDrawingWriter::TPictureKey TXlsxDrawingWriter::PictureKey(const TBytes& data) {
  TPictureKey key(int64_t(data.size()), {});
  platform::ShaHasher sha(256);
  sha.Update(data);
  sha.Final(key.second);
  return key;
}

bool TXlsxDrawingWriter::ImageExists(const TPictureKey& key, int32_t& number) const {
  const auto found = ExtraImages.find(key);
  if (found == ExtraImages.end()) return false;
  number = found->second;
  return true;
}

void TXlsxDrawingWriter::FillExtraImages() {
  if (FExtraImagesFilled) return;
  FExtraImagesFilled = true;
  if (!Workbook) return;
  TEscherBStoreRecord* store = PictureStoreOf(Workbook->Globals().DrawingGroup.get());
  if (!store) return;
  for (int32_t i = 0; i < store->Get_Count(); ++i) {
    const TEscherBSERecord* entry = store->Entry(i);
    if (!entry->PictureDigestsTaken()) {
      LeftStoreImages.emplace(entry->LeftPicture()->Size(), i + 1);
      continue;
    }
    TPictureKey key;
    try {
      key.second = entry->GraphicDigest(key.first);
    } catch (const EDedoDivException&) {
      continue;  // a stored picture whose bytes cannot be read back is shared with none
    }
    // Of two equal pictures in the store the first keeps its number.
    ExtraImages.emplace(key, i + 1);
  }
}

void TXlsxDrawingWriter::TakeLeftStoreImages(int64_t size) {
  const auto [from, to] = LeftStoreImages.equal_range(size);
  for (auto it = from; it != to; ++it) {
    const TEscherBSERecord* entry = StoreEntry(it->second);
    if (!entry) continue;
    TPictureKey key;
    try {
      key.second = entry->GraphicDigest(key.first);
    } catch (const EDedoDivException&) {
      continue;  // as above
    }
    // The first of two equal store pictures keeps its number, whichever
    // was digested first.
    const auto [found, added] = ExtraImages.emplace(key, it->second);
    if (!added && found->second > it->second) found->second = it->second;
  }
  LeftStoreImages.erase(from, to);
}

int32_t TXlsxDrawingWriter::StoredPictureCount() const {
  if (!Workbook) return 0;
  const TWorkbookGlobals& globals = Workbook->Globals();
  int32_t count = 0;
  for (const TDrawingGroup* group : {globals.DrawingGroup.get(), globals.HeaderImages.get()})
    if (const TEscherBStoreRecord* store = PictureStoreOf(group)) count += store->Get_Count();
  return std::max(Workbook->FullDrawingCount(), count);
}

}  // namespace dedodiv
