// The shape property records new objects start with: each kind's entries
// are laid out as a file holds them and the record reads them, so a new
// record is exactly what loading those bytes would give. Picture kinds then
// put their picture into the workbook's store and take the caller's
// picture settings through the record's own properties.

#include <initializer_list>
#include <utility>

#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/apivalues/image_properties.h"

namespace dedodiv {

namespace {

using TEntries = std::initializer_list<std::pair<uint16_t, uint32_t>>;

constexpr uint16_t PictureEntry = 0x4104;  // id 260 with the picture flag

TBytes Body(TEntries entries) {
  TBytes body;
  body.reserve(entries.size() * 6);
  for (const auto& [id, value] : entries) {
    body.push_back(uint8_t(id));
    body.push_back(uint8_t(id >> 8));
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(value >> (8 * i)));
  }
  return body;
}

std::unique_ptr<TEscherOPTRecord> Make(TBytes body, TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                       TEscherContainerRecord* parent) {
  const int64_t count = int64_t(body.size()) / 6;
  return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader((count << 4) | 3, Msofbt::OPT, int64_t(body.size())),
                                            std::move(body), g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> Make(TEntries entries, TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                       TEscherContainerRecord* parent) {
  return Make(Body(entries), g, d, parent);
}

void ApplyPictureSettings(TEscherOPTRecord& r, const TBaseImageProperties* props, const UString& shapeName) {
  r.LockByDefault = true;
  if (props) r.SetFileName(props->FFileName);
  r.SetShapeName(shapeName);
  if (props) {
    r.SetCropArea(props->FCropArea);
    r.SetTransparentColor(props->FTransparentColor);
    r.SetBrightness(props->FBrightness);
    r.SetContrast(props->FContrast);
    r.SetGamma(props->FGamma);
    if (!props->FPreferRelativeSize) r.SetPreferRelativeSize(false);
    if (!props->FLockAspectRatio) r.SetLockAspectRatio(false);
    if (props->FBiLevel) r.SetBiLevel(true);
    if (props->FGrayscale) r.SetGrayscale(true);
  }
  r.LoadedDataSize = r.TotalDataSize;
}

uint32_t StorePosition(const TBytes& data, TXlsImgType imgType, TCoreEscherDwgGroupCache* g,
                       TCoreEscherDwgCache* d, const TPictureSource& source = nullptr) {
  return uint32_t(TEscherOPTRecord::AddImg(g, d, data, imgType, source) + 1);
}

}  // namespace

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataShape(TCoreEscherDwgGroupCache* g,
                                                                        TCoreEscherDwgCache* d,
                                                                        TEscherContainerRecord* parent) {
  return Make({{191, 0x00080008}, {447, 0x00110010}}, g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataGroup(TCoreEscherDwgGroupCache* g,
                                                                        TCoreEscherDwgCache* d,
                                                                        TEscherContainerRecord* parent) {
  return Make({{4, 0}, {127, 0x00040004}, {959, 0}}, g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataNote(TCoreEscherDwgGroupCache* g,
                                                                       TCoreEscherDwgCache* d,
                                                                       TEscherContainerRecord* parent, int32_t) {
  return Make({{128, 0},
               {191, 0x00080008},
               {344, 0},
               {385, 0x08000050},
               {387, 0x08000050},
               {447, 0x00110010},
               {513, 0},
               {575, 0x00030003},
               {959, 0x000A0002}},
              g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataAutoFilter(TCoreEscherDwgGroupCache* g,
                                                                             TCoreEscherDwgCache* d,
                                                                             TEscherContainerRecord* parent) {
  return Make({{127, 0x01040104}, {191, 0x00080008}, {511, 0x00080000}, {959, 0x00020000}}, g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataRadioOrCheckbox(TCoreEscherDwgGroupCache* g,
                                                                                  TCoreEscherDwgCache* d,
                                                                                  TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100},
               {128, 0},
               {133, 1},
               {139, 2},
               {191, 0x001A0008},
               {383, 0x00290029},
               {385, 0x08000041},
               {447, 0x00100000},
               {448, 0x08000040},
               {511, 0x00080000}},
              g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataButton(TCoreEscherDwgGroupCache* g,
                                                                         TCoreEscherDwgCache* d,
                                                                         TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100},
               {128, 0},
               {133, 1},
               {139, 2},
               {191, 0x001A0008},
               {385, 0x08000043},
               {387, 0x08000043},
               {447, 0x00110011},
               {448, 0x08000040},
               {959, 0x00080008}},
              g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataGroupBox(TCoreEscherDwgGroupCache* g,
                                                                           TCoreEscherDwgCache* d,
                                                                           TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100},
               {128, 0},
               {133, 1},
               {139, 2},
               {191, 0x001A0008},
               {447, 0x00100000},
               {448, 0x08000040},
               {511, 0x00080008}},
              g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataLabel(TCoreEscherDwgGroupCache* g,
                                                                        TCoreEscherDwgCache* d,
                                                                        TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100},
               {128, 0},
               {133, 1},
               {139, 2},
               {191, 0x001A0008},
               {385, 0x08000041},
               {447, 0x00100000},
               {448, 0x08000040},
               {511, 0x00080000}},
              g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataComboBox(TCoreEscherDwgGroupCache* g,
                                                                           TCoreEscherDwgCache* d,
                                                                           TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100}, {133, 1}, {191, 0x00080008}, {448, 0x08000040}, {511, 0x00080000}}, g, d,
              parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataListBox(TCoreEscherDwgGroupCache* g,
                                                                          TCoreEscherDwgCache* d,
                                                                          TEscherContainerRecord* parent) {
  return Make({{127, 0x01000100}, {191, 0x00080008}, {448, 0x08000040}, {511, 0x00080000}}, g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataSpinScroll(TCoreEscherDwgGroupCache* g,
                                                                             TCoreEscherDwgCache* d,
                                                                             TEscherContainerRecord* parent) {
  return Make({{127, 0x01040104}, {191, 0x00080008}, {448, 0x08000040}}, g, d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataChart(TCoreEscherDwgGroupCache* g,
                                                                        TCoreEscherDwgCache* d,
                                                                        TEscherContainerRecord* parent) {
  return Make({{127, 0x01040104}, {191, 0x00080008}, {385, 0x0800004E}, {447, 0x00100010}, {959, 0x00020000}}, g,
              d, parent);
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataImg(const TBytes& data, TXlsImgType imgType,
                                                                      const TBaseImageProperties* props,
                                                                      const UString& shapeName,
                                                                      TCoreEscherDwgGroupCache* g,
                                                                      TCoreEscherDwgCache* d,
                                                                      TEscherContainerRecord* parent,
                                                                      const TPictureSource& source) {
  const uint32_t position = StorePosition(data, imgType, g, d, source);
  std::unique_ptr<TEscherOPTRecord> r =
      Make({{PictureEntry, position}, {447, 0x00010000}, {959, 0x00080000}}, g, d, parent);
  ApplyPictureSettings(*r, props, shapeName);
  return r;
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataActiveX(const TBytes& data, TXlsImgType imgType,
                                                                          const TBaseImageProperties* props,
                                                                          const UString& shapeName,
                                                                          TCoreEscherDwgGroupCache* g,
                                                                          TCoreEscherDwgCache* d,
                                                                          TEscherContainerRecord* parent) {
  const uint32_t position = StorePosition(data, imgType, g, d);
  std::unique_ptr<TEscherOPTRecord> r = Make({{191, 0x00080008},
                                              {PictureEntry, position},
                                              {267, 1},
                                              {385, 0x08000009},
                                              {387, 0x08000009},
                                              {511, 0x00080000}},
                                             g, d, parent);
  ApplyPictureSettings(*r, props, shapeName);
  return r;
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataOleObject(
    const TBytes& data, TXlsImgType imgType, const TBaseImageProperties* props, const UString& shapeName, bool asIcon,
    TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d, TEscherContainerRecord* parent) {
  const uint32_t position = StorePosition(data, imgType, g, d);
  // The file's order: 448 after 511; the record writes them sorted.
  std::unique_ptr<TEscherOPTRecord> r = Make({{191, 0x00080008},
                                              {PictureEntry, position},
                                              {267, 1},
                                              {385, 0x08000041},
                                              {387, 0x08000041},
                                              {511, 0x00080008},
                                              {448, 0x08000040},
                                              {831, asIcon ? 0x00100010u : 0u}},
                                             g, d, parent);
  ApplyPictureSettings(*r, props, shapeName);
  return r;
}

}  // namespace dedodiv
