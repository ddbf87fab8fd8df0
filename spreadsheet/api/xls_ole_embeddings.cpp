// Embedded objects of an .xls lent their storages for a package save.

#include "spreadsheet/api/xls_ole_embeddings.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

constexpr char16_t OleObjectContentType[] = u"application/vnd.openxmlformats-officedocument.oleObject";
constexpr char16_t OleObjectRelationshipType[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";

// The storage of an embedded object: the number after its formula, which
// is a table token for objects whose data the file holds.
bool StorageName(const TPicFmlaObjSubrecord& picture, UString& name) {
  if (!picture.OFmla || !picture.OFmla->IsTable() || picture.After.size() < 4) return false;
  const uint32_t id = uint32_t(picture.After[0]) | (uint32_t(picture.After[1]) << 8) |
                      (uint32_t(picture.After[2]) << 16) | (uint32_t(picture.After[3]) << 24);
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  name = u"MBD";
  for (int shift = 28; shift >= 0; shift -= 4) name += Hex[(id >> shift) & 0xF];
  return true;
}

// The new file's root takes the class of the storage it was made of (the
// copy's root has the class of the workbook's root): the class says which
// program the object belongs to.
void SetRootClass(std::vector<uint8_t>& file, const std::array<uint8_t, Ole2::DirEntrySize>& storage) {
  constexpr size_t ClassAt = 80, ClassSize = 16, HeaderSize = 512;
  if (file.size() < HeaderSize) return;
  const uint32_t shift = uint32_t(file[30]) | (uint32_t(file[31]) << 8);
  if (shift < 9 || shift > 12) return;
  const uint32_t dirStart = uint32_t(file[48]) | (uint32_t(file[49]) << 8) | (uint32_t(file[50]) << 16) |
                            (uint32_t(file[51]) << 24);
  const uint64_t root = HeaderSize + (uint64_t(dirStart) << shift);
  if (root + ClassAt + ClassSize > file.size()) return;
  std::copy(storage.begin() + ClassAt, storage.begin() + ClassAt + ClassSize, file.begin() + std::ptrdiff_t(root + ClassAt));
}

UString NumberText(int64_t value) {
  const std::string text = std::to_string(value);
  return UString(text.begin(), text.end());
}

void Trace(const UString& message, const UString& fileName) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(message, fileName, UString()));
}

}  // namespace

TLentOleEmbeddings::TLentOleEmbeddings(TWorkbook& workbook, const std::vector<uint8_t>* compoundFile,
                                       const UString& fileName) {
  // Only a workbook read from an .xls holds the storages.
  const bool lends = compoundFile && !compoundFile->empty();
  std::unique_ptr<TStream> source;
  std::unique_ptr<TOle2File> file;
  for (int32_t s = 0; s < workbook.Sheets().Count(); ++s) {
    TSheet& sheet = workbook.Sheets().Item(s);
    TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
    if (!drawing || !drawing->HasTree()) continue;
    auto lend = [&](TEscherOPTRecord& opt) {
      ZUzObj* obj = opt.GetObj();
      // An ActiveX control of an .xls keeps its state in the file's
      // controls stream, which a package has no place for.
      if (obj && obj->Get_IsActiveX() && !obj->HasRelatedParts()) {
        Trace(u"The ActiveX control \"" + opt.ShapeName() + u"\" of the sheet \"" +
                  workbook.Globals().GetSheetName(s) +
                  u"\" has no data a package can carry: it was left out of the copy.",
              fileName);
        return;
      }
      if (!lends) return;
      TObjRecord* record = obj ? obj->FObjRecord.get() : nullptr;
      // An object whose formula names a storage of the file is embedded,
      // whatever its DDE flag says (some files set it on embedded
      // documents); a DDE link names no storage and stays a link.
      if (!record || !record->IsOleObject() || record->GetRelatedParts()) return;
      TPicFmlaObjSubrecord* picture = record->recpf();
      UString storage;
      if (!picture || !StorageName(*picture, storage)) return;
      const UString what = u"The embedded object \"" + opt.ShapeName() + u"\" of the sheet \"" +
                           workbook.Globals().GetSheetName(s) + u"\"";
      TMemoryStream data;
      std::array<uint8_t, Ole2::DirEntrySize> clsid{};
      try {
        if (!file) {
          source = TMemoryStream_Create(*compoundFile);
          file = std::make_unique<TOle2File>(*source);
        }
        const UString path = UString(u"\0Root Entry\0", 12) + storage;
        file->GetStorages(path, data);
        if (data.Size() > 0)
          if (const std::unique_ptr<TOle2Directory> entry = file->FindDirWithPath(path)) clsid = entry->Data;
      } catch (const Exception& e) {
        Trace(what + u" could not be read from its storage \"" + storage + u"\" (" + e.Message() +
                  u"): it is saved as its picture.",
              fileName);
        return;
      }
      if (data.Size() == 0) {
        Trace(what + u" has no storage \"" + storage + u"\" in the file: it is saved as its picture.", fileName);
        return;
      }
      auto part = std::make_unique<TPartsAndRelationships>();
      part->Data = data.Data();
      SetRootClass(part->Data, clsid);
      part->ContentType = OleObjectContentType;
      // A name of its own: the sheet part names each object's part by it.
      part->ParentRelation.Target = u"../embeddings/oleObject" + NumberText(int64_t(FLent.size()) + 1) + u".bin";
      part->ParentRelation.RelType = OleObjectRelationshipType;
      picture->SetRelatedParts(std::move(part));
      FLent.push_back(picture);
    };
    ForEachDrawingShape(*drawing, lend);
  }
}

TLentOleEmbeddings::~TLentOleEmbeddings() {
  for (TPicFmlaObjSubrecord* picture : FLent) picture->SetRelatedParts(nullptr);
}

}  // namespace dedodiv
