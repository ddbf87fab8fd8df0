#include "spreadsheet/objects/xlsx_shape_record.h"

#include <algorithm>
#include <atomic>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {

namespace {

std::atomic<TEscherXlsxShapeRecord::TShapeDefinitionReader>& DefinitionReader() {
  static std::atomic<TEscherXlsxShapeRecord::TShapeDefinitionReader> reader{nullptr};
  return reader;
}

uint16_t Word(const TBytes& data, int64_t at) { return uint16_t(data[size_t(at)] | (data[size_t(at) + 1] << 8)); }

uint32_t Cardinal(const TBytes& data, int64_t at) {
  return uint32_t(data[size_t(at)]) | (uint32_t(data[size_t(at) + 1]) << 8) | (uint32_t(data[size_t(at) + 2]) << 16) |
         (uint32_t(data[size_t(at) + 3]) << 24);
}

void PutCardinal(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

TBytes Utf16Bytes(const UString& text) {
  TBytes out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

[[noreturn]] void BadTable() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

// A record of one complex property: the entry and its data.
TBytes OnePropertyBody(int32_t id, const TBytes& bytes, int32_t extra) {
  TBytes body(6);
  body[0] = uint8_t(id & 0xFF);
  body[1] = uint8_t(((id >> 8) & 0x3F) | 0xC0);
  PutCardinal(body.data() + 2, uint32_t(bytes.size() + size_t(extra)));
  body.insert(body.end(), bytes.begin(), bytes.end());
  body.insert(body.end(), size_t(extra), uint8_t(0));
  return body;
}

TEscherRecordHeader NewHeader(int64_t size) {
  TEscherRecordHeader header;
  header.Pre = (1 << 4) | 3;
  header.Id = TEscherXlsxShapeRecord::RecordType;
  header.Size = size;
  return header;
}

}  // namespace

void TEscherXlsxShapeRecord::SetShapeDefinitionReader(TShapeDefinitionReader reader) {
  DefinitionReader().store(reader);
}

TEscherXlsxShapeRecord::TEscherXlsxShapeRecord(const TEscherRecordHeader& header,
                                               TCoreEscherDwgGroupCache* dwgGroupCache,
                                               TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent,
                                               TEscherOPTRecord* opt)
    : TEscherDataRecord(header, dwgGroupCache, dwgCache, parent), Opt(opt) {}

TEscherXlsxShapeRecord::TEscherXlsxShapeRecord(const TEscherRecordHeader& header, TBytes body,
                                               TCoreEscherDwgGroupCache* dwgGroupCache,
                                               TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent)
    : TEscherDataRecord(header, std::move(body), dwgGroupCache, dwgCache, parent) {}

void TEscherXlsxShapeRecord::AfterCreate() {
  TEscherOPTRecord* opt = Opt;
  Opt = nullptr;
  if (!opt || !DefinitionReader().load() || ShapeDefinition().empty()) return;
  // The workbook is what the registered reader resolves themes and styles
  // against; the property record's drawing knows none here, so the reader
  // is given none and takes the workbook-free path.
  const TParsed& data = Parsed(nullptr);
  // The fill and outline stay those of the property record: the
  // description's may take parts of themselves (an outline's width) from
  // the theme's styles, which are not resolved here, while the binary
  // properties state them whole. The record's own getters still give them.
  if (data.ShapeFont) opt->SetShapeFont(data.ShapeFont);
  if (!data.Title.empty()) opt->SetTitle(data.Title);
  if (data.TxPr.BodyPr.HasValue()) opt->TxPr.BodyPr = data.TxPr.BodyPr;
  // The table's adjust values stay the binary ones (an arrow's measured
  // along the shape).
  if (data.ShapeGeom) opt->SetShapeGeomFromXls(data.ShapeGeom);
  if (data.ShapeEffects) opt->SetShapeEffects(data.ShapeEffects);
  if (data.HorzOverflow) opt->FTextHorizontalOverflow = data.HorzOverflow;
  if (data.VertOverflow) opt->FTextVerticalOverflow = data.VertOverflow;
}

std::vector<TEscherXlsxShapeRecord::TEntry> TEscherXlsxShapeRecord::Entries() const {
  const int32_t count = Instance();
  std::vector<TEntry> entries;
  entries.reserve(size_t(count));
  int64_t dataOfs = int64_t(count) * 6;
  for (int32_t p = 0; p < count; ++p) {
    if (int64_t(Data.size()) < int64_t(p) * 6 + 6) BadTable();
    TEntry e{p, Word(Data, int64_t(p) * 6), Cardinal(Data, int64_t(p) * 6 + 2), dataOfs};
    if (e.Complex()) {
      dataOfs += e.Value;
      // The data of an entry lies inside the record.
      if (dataOfs > int64_t(Data.size())) BadTable();
    }
    entries.push_back(e);
  }
  return entries;
}

std::span<const uint8_t> TEscherXlsxShapeRecord::ShapeDefinition() const {
  for (const TEntry& e : Entries()) {
    if (e.Id() != xlsxShapeDefinition) continue;
    if (e.DataOfs >= int64_t(Data.size())) return {};
    return std::span<const uint8_t>(Data).subspan(size_t(e.DataOfs), size_t(e.DataLength()));
  }
  return {};
}

const TEscherXlsxShapeRecord::TParsed& TEscherXlsxShapeRecord::Parsed(TDrawingWorkbook* workbook) {
  if (!FCached || (workbook && !FCachedWithWorkbook)) {
    CalcExtraShapeOptions(workbook);
    FCached = true;
    FCachedWithWorkbook = workbook != nullptr;
  }
  return FData;
}

void TEscherXlsxShapeRecord::CalcExtraShapeOptions(TDrawingWorkbook* workbook) {
  FData = TParsed();
  for (const TEntry& e : Entries()) {
    if (e.Id() == xlsxShapeDefinition) break;
    if (e.Id() == hyperlinkHint) {
      const int64_t length = e.DataLength();
      if (length > 2) {
        FData.HLinkHint.resize(size_t((length - 2) / 2));
        for (size_t i = 0; i < FData.HLinkHint.size(); ++i)
          FData.HLinkHint[i] = char16_t(Word(Data, e.DataOfs + int64_t(i) * 2));
      }
    }
  }
  const TShapeDefinitionReader reader = DefinitionReader().load();
  const std::span<const uint8_t> package = ShapeDefinition();
  if (reader && !package.empty()) {
    TXlsxShapeData& data = FData;
    reader(workbook, package, data);
  }
}

void TEscherXlsxShapeRecord::Edited() {
  TotalDataSize = int32_t(Data.size());
  LoadedDataSize = TotalDataSize;
  FCached = false;
}

void TEscherXlsxShapeRecord::SetProp(int32_t spo, const TBytes* bytes, int32_t extra) {
  // A damaged table can name the property more than once, or after the shape
  // definition where the reader no longer looks: every entry of it goes, and a
  // new value gets one entry in its place by number, so that the record reads
  // back what was set. A table that names it once keeps its layout.
  for (;;) {
    const std::vector<TEntry> entries = Entries();
    const auto found =
        std::find_if(entries.begin(), entries.end(), [spo](const TEntry& e) { return e.Id() == spo; });
    if (found == entries.end()) break;
    const size_t at = size_t(found->DataOfs);
    const size_t length = size_t(found->DataLength());
    Data.erase(Data.begin() + ptrdiff_t(at), Data.begin() + ptrdiff_t(at + length));
    Data.erase(Data.begin() + ptrdiff_t(found->Index) * 6, Data.begin() + ptrdiff_t(found->Index) * 6 + 6);
    SetInstance(Instance() - 1);
    Edited();
  }
  if (!bytes) return;
  const std::vector<TEntry> entries = Entries();
  const auto nearest =
      std::find_if(entries.begin(), entries.end(), [spo](const TEntry& e) { return e.Id() > spo; });
  // After the last property's data when no property comes after the new
  // one: bytes a record may hold past its properties stay behind them.
  const size_t index = nearest != entries.end() ? size_t(nearest->Index) : entries.size();
  const size_t dataOfs = nearest != entries.end() ? size_t(nearest->DataOfs)
                         : entries.empty()        ? 0
                                                  : size_t(entries.back().DataOfs + entries.back().DataLength());
  const TBytes one = OnePropertyBody(spo, *bytes, extra);
  // The data first (it lies after the table), then the entry.
  Data.insert(Data.begin() + ptrdiff_t(dataOfs), one.begin() + 6, one.end());
  Data.insert(Data.begin() + ptrdiff_t(index) * 6, one.begin(), one.begin() + 6);
  SetInstance(Instance() + 1);
  Edited();
}

void TEscherXlsxShapeRecord::SetHint(const UString& hint) {
  if (hint.empty()) {
    SetProp(hyperlinkHint, nullptr, 2);
    return;
  }
  const TBytes bytes = Utf16Bytes(hint);
  SetProp(hyperlinkHint, &bytes, 2);
}

std::unique_ptr<TEscherXlsxShapeRecord> TEscherXlsxShapeRecord::FromHyperlinkHint(
    const UString& hint, TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
    TEscherContainerRecord* parent) {
  TBytes body = OnePropertyBody(hyperlinkHint, Utf16Bytes(hint), 2);
  const int64_t size = int64_t(body.size());
  return std::make_unique<TEscherXlsxShapeRecord>(NewHeader(size), std::move(body), dwgGroupCache, dwgCache, parent);
}

TBytes TEscherXlsxShapeRecord::EncodeShapeGeom(const IShapeGeom& geom) {
  if (geom && geom->Get_Name().empty() && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
        u"The custom outline of a shape is not written to .xls files; the shape keeps its shape type there.",
        UString(), UString()));
  return TBytes();
}

void TEscherXlsxShapeRecord::SetShapeGeom(const IShapeGeom& geom) {
  const TBytes bytes = EncodeShapeGeom(geom);
  if (bytes.empty()) return;
  SetProp(xlsxShapeDefinition, &bytes, 0);
}

std::unique_ptr<TEscherXlsxShapeRecord> TEscherXlsxShapeRecord::FromShapeGeom(const IShapeGeom& geom,
                                                                               TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                               TCoreEscherDwgCache* dwgCache,
                                                                               TEscherContainerRecord* parent) {
  const TBytes bytes = EncodeShapeGeom(geom);
  if (bytes.empty()) return nullptr;
  TBytes body = OnePropertyBody(xlsxShapeDefinition, bytes, 0);
  const int64_t size = int64_t(body.size());
  return std::make_unique<TEscherXlsxShapeRecord>(NewHeader(size), std::move(body), dwgGroupCache, dwgCache, parent);
}

}  // namespace dedodiv
