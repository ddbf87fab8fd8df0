#include "spreadsheet/formats/xf_record_list.h"

#include <algorithm>
#include <array>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_ext.h"

namespace dedodiv {


bool TXFRecordList::FindFormat(const TXFRecord& xf, int32_t& index) const {
  index = FSortedXfCache.Find(xf);
  return index >= 0;
}

void TXFRecordList::OnAdd(TXFRecord* record, int32_t index) { FSortedXfCache.Added(record, index, Count()); }

void TXFRecordList::OnDelete(TXFRecord* record, int32_t index) { FSortedXfCache.Deleting(record, index, FList); }

void TXFRecordList::Clear() {
  FSortedXfCache.Clear();
  TBaseRecordList::Clear();
}

void TXFRecordList::InvalidateCache(int32_t index, const std::function<void(TXFRecord&)>& change) {
  TXFRecord* xf = Item(index);
  FSortedXfCache.Replace(xf, index, false, FList);
  xf->InvalidateCachedHashCode();
  change(*xf);
  xf->InvalidateCachedHashCode();
  FSortedXfCache.Set(xf, index);
}

void TXFRecordList::UpdateChangedStyleInCellXF(int32_t styleIndex, const TXFRecord& style, bool removeParent) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (FList[size_t(i)]->FParent != styleIndex) continue;
    InvalidateCache(i, [&](TXFRecord& xf) {
      if (removeParent)
        xf.FParent = 0;
      else
        xf.MergeWithParentStyle(style);
    });
  }
}

void TXFRecordList::AddExt(const TXFExtRecord& ext, int32_t index, TStyleStore& globals) {
  InvalidateCache(index, [&](TXFRecord& xf) { xf.AddExt(ext, globals); });
}

void TXFRecordList::EnsureMinimumCellXFs(TStyleStore& globals) {
  if (Count() > 0) return;
  Add(std::make_unique<TXFRecord>(TZozFormat::CreateStandard2007(), true, globals, true));
}

void TXFRecordList::EnsureMinimumStyles(TStyleStore& globals) {
  if (Count() == 0) {
    TZozFormat format = TZozFormat::CreateStandard2007();
    if (globals.Fonts->Count() > 0) format.Font = globals.Fonts->GetFontRecord(0)->ZozFont();
    format.IsStyle = true;
    Add(std::make_unique<TXFRecord>(format, true, globals, false));
  }
  const UString normal = TBuiltInStyles::GetName(0, 0);
  if (!globals.Styles->HasStyle(normal)) globals.Styles->SetStyle(normal, 0);
}

bool TXFRecordList::NeedsXFExt(const TStyleStore& globals) const {
  for (const auto& xf : FList)
    if (xf && xf->NeedsXFExt(globals)) return true;
  return false;
}

int32_t TXFRecordList::Get_TotalSize() const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

void TXFRecordList::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

namespace {

// The style XFs written at positions 1 to 14, the outline styles RowLevel
// and ColLevel alternating for levels 1 to 7; -1 where the default outline
// is written instead: no such style, or a style XF that has a position
// already (XF 0, or one that two outline styles name).
std::array<int32_t, 14> OutlineSlots(const TStyleStore& globals, int32_t styleCount) {
  std::array<int32_t, 14> slots{};
  size_t slot = 0;
  for (int32_t level = 0; level < 7; ++level)
    for (int32_t id = 1; id <= 2; ++id) {
      int32_t style = globals.Styles->GetStyle(TBuiltInStyles::GetName(id, level));
      if (style <= 0 || style >= styleCount || std::find(slots.begin(), slots.begin() + slot, style) != slots.begin() + slot)
        style = -1;
      slots[slot++] = style;
    }
  return slots;
}

}  // namespace

bool TXFRecordList::SaveAllToStream(IDataStream& dataStream, TSaveData& saveData, TXFRecordList& cellXF) {
  const TStyleStore& globals = TXFRecord::StylesOf(saveData);
  int64_t total = int64_t(Count()) + cellXF.Count();
  if (total < 0 || total > MaxXFs) XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
  if (Count() == 0 || cellXF.Count() == 0) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  uint32_t crc = 0;
  Item(0)->SaveToStream(dataStream, saveData, nullptr, crc);
  saveData.StylesSavedAtPos.assign(size_t(Count()), 0);
  if (saveData.AddedRecords.empty()) saveData.AddedRecords.resize(1);
  saveData.AddedRecords[0] = 0;
  int32_t pos = 1;
  for (const int32_t style : OutlineSlots(globals, Count())) {
    if (style < 0) {
      ++saveData.AddedRecords[0];
      TXFRecord::SaveDefaultOutline(dataStream, crc);
    } else {
      Item(style)->SaveToStream(dataStream, saveData, nullptr, crc);
      saveData.StylesSavedAtPos[size_t(style)] = pos;
    }
    ++pos;
  }
  cellXF.Item(0)->SaveToStream(dataStream, saveData, &saveData.StylesSavedAtPos, crc);
  pos = 16;
  for (int32_t i = 1; i < Count(); ++i) {
    if (saveData.StylesSavedAtPos[size_t(i)] != 0) continue;
    saveData.StylesSavedAtPos[size_t(i)] = pos++;
    Item(i)->SaveToStream(dataStream, saveData, nullptr, crc);
  }
  for (int32_t i = 1; i < cellXF.Count(); ++i)
    cellXF.Item(i)->SaveToStream(dataStream, saveData, &saveData.StylesSavedAtPos, crc);
  const bool ownExt = NeedsXFExt(globals) || cellXF.NeedsXFExt(globals);
  if (ownExt) SaveXFExt(dataStream, saveData, cellXF, crc);
  return SaveUnappliedXFExt(dataStream, saveData, ownExt);
}

bool TXFRecordList::SaveUnappliedXFExt(IDataStream& dataStream, TSaveData& saveData, bool ownExt) {
  const TStyleStore& styles = TXFRecord::StylesOf(saveData);
  TMiscRecordList& kept = styles.UnappliedXFExt;
  if (kept.Count() == 0 || styles.XlsBiffVersion == TXlsBiffVersion::Excel2003) return false;
  // One checksum record goes before the extensions: the file's stale ones
  // cannot stand beside those written for the XFs saved now.
  if (ownExt) return true;
  kept.SaveToStream(dataStream, saveData, 0);
  return false;
}

void TXFRecordList::SaveXFExt(IDataStream& dataStream, TSaveData& saveData, TXFRecordList& cellXF, uint32_t crc) {
  TXFCRCRecord::Save(dataStream, Count() + cellXF.Count() + saveData.AddedRecords[0], crc);
  int32_t last = 15;
  for (int32_t i = 0; i < Count(); ++i) {
    int32_t pos = saveData.StylesSavedAtPos[size_t(i)];
    last = std::max(last, pos);
    Item(i)->SaveXFExt(pos, dataStream, saveData);
  }
  cellXF.Item(0)->SaveXFExt(15, dataStream, saveData);
  for (int32_t i = 1; i < cellXF.Count(); ++i) cellXF.Item(i)->SaveXFExt(last + i, dataStream, saveData);
}

int32_t TXFRecordList::SizeWithXFExt(const TStyleStore& globals, const TXFRecordList& cellXF) const {
  int32_t size = SizeWithoutExt() + cellXF.SizeWithoutExt();
  for (const int32_t style : OutlineSlots(globals, Count()))
    if (style < 0) size += 24;
  if (NeedsXFExt(globals) || cellXF.NeedsXFExt(globals)) {
    size += 24;
    for (const TXFRecordList* list : {this, &cellXF})
      for (int32_t i = 0; i < list->Count(); ++i) {
        int32_t len = list->Item(i)->XFExtLen(globals);
        if (len > 0) size += len + 4;
      }
  }
  return size;
}

void TXFRecordList::MergeFromPxlXF(TXFRecordList& source, int32_t fontOffset, TStyleStore& globals,
                                   const TStyleStore& sourceGlobals) {
  if (&source == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  // All are taken out before any moves, so that the source keeps no cache
  // entry for an XF it no longer holds, even when a move fails.
  std::vector<std::unique_ptr<TXFRecord>> taken;
  taken.reserve(size_t(source.Count()));
  for (int32_t i = 0; i < source.Count(); ++i) taken.push_back(source.NilRecord(i));
  source.Clear();
  for (std::unique_ptr<TXFRecord>& xf : taken) {
    if (!xf) continue;
    if (xf->FFontIndex > 0) {
      xf->FFontIndex += fontOffset;
      if (xf->FFontIndex > 3) ++xf->FFontIndex;  // font index 4 does not exist
    }
    // The source's format numbers are those of a Pocket Excel file.
    xf->NumberFormat = globals.Formats->AddFormat(sourceGlobals.Formats->FormatFromPxl(xf->NumberFormat));
    xf->MoveBordersAndPatternsToOtherFile(*sourceGlobals.Borders, *globals.Borders, *sourceGlobals.Patterns,
                                          *globals.Patterns);
    xf->InvalidateCachedHashCode();
    Add(std::move(xf));
  }
}

// ---------------------------------------------------------------------------
// Colours used by the XFs.

void TUsedColorDictionary::AddColor(int32_t color, bool indexed) {
  if (indexed)
    Dict.SetItem(color, true);
  else if (!Dict.ContainsKey(color))
    Dict.Add(color, false);
}

namespace {

struct TUsedColorSink {
  std::vector<bool>& Used;
  TUsedColorDictionary* Colors;
  const TStyleWorkbook* Workbook;

  void DoOneColor(const TExcelColor& color) const {
    const bool indexed = color.Get_ColorType() == TColorType::Indexed;
    if (Colors) Colors->AddColor(color.ToColor(Workbook).ToArgb(), indexed);
    if (!indexed) return;
    const int32_t index = color.Get_Index();
    if (index >= 0 && size_t(index) < Used.size()) Used[size_t(index)] = true;
  }

  void DoOneBorder(const TZozOneBorder& border) const {
    if (border.FStyle != TZozBorderStyle::None) DoOneColor(border.FColor);
  }
};

}  // namespace

void TXFRecord::FillUsedColors(std::vector<bool>& usedColors, const TFontRecordList& fonts,
                               const TBorderList& borders, const TPatternList& patterns,
                               TUsedColorDictionary* colors, const TStyleWorkbook* workbook) const {
  const TUsedColorSink sink{usedColors, colors, workbook};
  if (FBorders >= 0 && FBorders < borders.Count()) {
    const TZozBorders& b = borders.ItemRef(FBorders);
    for (const TZozOneBorder* one : {&b.Left, &b.Right, &b.Top, &b.Bottom, &b.Diagonal}) sink.DoOneBorder(*one);
  }
  if (FFillPattern >= 0 && FFillPattern < patterns.Count()) {
    const TZozFillPattern& fill = patterns.ItemRef(FFillPattern);
    if (fill.Pattern == TZozPatternStyle::Gradient) {
      // Every stop: a stop that named a palette entry must keep it.
      if (fill.FGradient)
        for (const TGradientStop& stop : fill.FGradient->Get_Stops()) sink.DoOneColor(stop.Get_Color());
    } else if (fill.Pattern != TZozPatternStyle::None) {
      sink.DoOneColor(fill.FgColor);
      if (fill.Pattern != TZozPatternStyle::Solid) sink.DoOneColor(fill.BgColor);
    }
  }
  if (fonts.Count() > 0) sink.DoOneColor(fonts.Item(GetActualFontIndex(fonts))->Color());
}

std::vector<bool> TXFRecordList::GetUsedColors(int32_t count, const TFontRecordList& fonts,
                                               const TBorderList& borders, const TPatternList& patterns) const {
  std::vector<bool> used(size_t(std::max(count, 0)), false);
  for (const auto& xf : FList)
    if (xf) xf->FillUsedColors(used, fonts, borders, patterns, nullptr, nullptr);
  return used;
}

void TXFRecordList::OptimizeColorPalette(int32_t count, TStyleStore& globals, const TStyleWorkbook* workbook) {
  std::vector<bool> used(size_t(std::max(count, 0)), false);
  TUsedColorDictionary colors;
  for (const auto& xf : FList)
    if (xf) xf->FillUsedColors(used, *globals.Fonts, *globals.Borders, *globals.Patterns, &colors, workbook);
  // Entries that style XFs name by index keep their colours too, or the
  // styles would change colour; their other colours claim no entry.
  if (globals.StyleXF && globals.StyleXF.get() != this)
    for (int32_t i = 0; i < globals.StyleXF->Count(); ++i)
      if (const TXFRecord* style = globals.StyleXF->Item(i))
        style->FillUsedColors(used, *globals.Fonts, *globals.Borders, *globals.Patterns, nullptr, nullptr);
  auto keys = colors.GetEnumerator();
  auto next = keys.begin();
  for (int32_t entry = 3; entry < count; ++entry) {
    if (used[size_t(entry)]) continue;
    while (next != keys.end() && colors.Dict.GetItem(*next)) ++next;
    if (!(next != keys.end())) break;
    globals.SetColorPalette(entry - 1, TUIColor::FromArgb(*next));
    ++next;
  }
}

// ---------------------------------------------------------------------------

void TBiff8XFMap::Add(std::unique_ptr<TXFRecord> xf) {
  TXFRecordList& list = xf->FIsStyle ? StyleXFList : CellXFList;
  Biff8XF22007XF.push_back(TBiff8XFPos{list.Count(), &list, xf->FIsStyle});
  list.Add(std::move(xf));
}

int32_t TBiff8XFMap::GetCellXF2007(int32_t pos) const {
  if (pos <= 0 || size_t(pos) >= Biff8XF22007XF.size() || Biff8XF22007XF[size_t(pos)].IsStyle) return 0;
  return Biff8XF22007XF[size_t(pos)].XF2007;
}

int32_t TBiff8XFMap::GetStyleXF2007(int32_t pos) const {
  if (pos < 0 || size_t(pos) >= Biff8XF22007XF.size() || !Biff8XF22007XF[size_t(pos)].IsStyle) return 0;
  return Biff8XF22007XF[size_t(pos)].XF2007;
}

int32_t TBiff8XFMap::GetXF2007(int32_t pos, bool& isStyle) const {
  if (pos < 0 || size_t(pos) >= Biff8XF22007XF.size()) {
    isStyle = false;
    return 0;
  }
  isStyle = Biff8XF22007XF[size_t(pos)].IsStyle;
  return Biff8XF22007XF[size_t(pos)].XF2007;
}

void TBiff8XFMap::AddExt(const TXFExtRecordList& list, TStyleStore& globals) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TXFExtRecord* ext = list.Item(i);
    int32_t xf = ext->XF();
    if (xf < 0 || size_t(xf) >= Biff8XF22007XF.size()) continue;
    const TBiff8XFPos& p = Biff8XF22007XF[size_t(xf)];
    p.XFList->AddExt(*ext, p.XF2007, globals);
  }
}

}  // namespace dedodiv
