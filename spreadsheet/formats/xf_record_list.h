#pragma once
// The workbook's two XF lists (style XFs and cell XFs) with their value
// lookup, the minimum content every workbook has, the BIFF8 write order with
// XFCRC and XFEXT, the map from BIFF8 XF positions to the two lists, the
// palette colours the XFs use and the merge of a Pocket Excel load.

#include <cstdint>
#include <functional>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/recordbase/record_value_cache.h"
#include "spreadsheet/formats/xf_record.h"

namespace dedodiv {

class TXFExtRecordList;
class TStyleWorkbook;

// The colours the XFs use, as ARGB values in the order they were first
// added, each true when at least one XF refers to it by palette index.
class TUsedColorDictionary : public TDedoDivObject {
 public:
  TuDictionary<int32_t, bool> Dict;

  // An indexed use marks the colour true; another use adds it as false
  // unless it is already there.
  void AddColor(int32_t color, bool indexed);
  auto GetEnumerator() const { return Dict.Keys(); }
  const char* ClassName() const noexcept override { return "TUsedColorDictionary"; }
};

class TXFRecordList : public TBaseRecordList<TXFRecord> {
 public:
  static constexpr int32_t MaxXFs = 4050;

  // Position of an XF equal to xf (the one added last), or false and -1.
  bool FindFormat(const TXFRecord& xf, int32_t& index) const;
  // The only way to change an XF in the list: keeps the lookup and the
  // cached hash right around the change.
  void InvalidateCache(int32_t index, const std::function<void(TXFRecord&)>& change);
  void UpdateChangedStyleInCellXF(int32_t styleIndex, const TXFRecord& style, bool removeParent);
  void AddExt(const TXFExtRecord& ext, int32_t index, TStyleStore& globals);
  void EnsureMinimumCellXFs(TStyleStore& globals);
  void EnsureMinimumStyles(TStyleStore& globals);

  // Called on the style list with the cell list. True when extension
  // records a load kept unapplied (TStyleStore::UnappliedXFExt) were left
  // out, because the XFs saved need extension records of their own.
  bool SaveAllToStream(IDataStream& dataStream, TSaveData& saveData, TXFRecordList& cellXF);
  int32_t SizeWithXFExt(const TStyleStore& globals, const TXFRecordList& cellXF) const;
  bool NeedsXFExt(const TStyleStore& globals) const;
  int32_t SizeWithoutExt() const { return TBaseRecordList::Get_TotalSize(); }

  // Takes over every XF of a Pocket Excel load, moving its font index past
  // the fonts already here and its number format, borders and fill into
  // this workbook's lists. The source list is left empty.
  void MergeFromPxlXF(TXFRecordList& source, int32_t fontOffset, TStyleStore& globals,
                      const TStyleStore& sourceGlobals);
  // count entries; entry i (1-based palette entry) is true when an XF of
  // the list refers to palette entry i by index.
  std::vector<bool> GetUsedColors(int32_t count, const TFontRecordList& fonts, const TBorderList& borders,
                                  const TPatternList& patterns) const;
  // Called on the cell list with the palette size: gives the palette
  // entries from 3 that no XF refers to by index to the colours the XFs use
  // otherwise, in order of first use.
  void OptimizeColorPalette(int32_t count, TStyleStore& globals, const TStyleWorkbook* workbook);

  int32_t Get_TotalSize() const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void Clear() override;

 protected:
  void OnAdd(TXFRecord* record, int32_t index) override;
  void OnDelete(TXFRecord* record, int32_t index) override;

 private:
  struct XFHash {
    size_t operator()(const TXFRecord* xf) const { return size_t(uint32_t(xf->GetHashCode())); }
  };
  struct XFEqual {
    bool operator()(const TXFRecord* a, const TXFRecord* b) const { return a->Equals(*b); }
  };
  void SaveXFExt(IDataStream& dataStream, TSaveData& saveData, TXFRecordList& cellXF, uint32_t crc);
  // The extension records a load kept unapplied: written as read when the
  // save writes none of its own (ownExt false), else left out (true).
  static bool SaveUnappliedXFExt(IDataStream& dataStream, TSaveData& saveData, bool ownExt);

  TRecordValueCache<TXFRecord, XFHash, XFEqual> FSortedXfCache;
};

struct TBiff8XFPos {
  int32_t XF2007 = 0;
  TXFRecordList* XFList = nullptr;
  bool IsStyle = false;
};

class TBiff8XFMap {
 public:
  TBiff8XFMap(TXFRecordList& styleXF, TXFRecordList& cellXF) : StyleXFList(styleXF), CellXFList(cellXF) {}

  void Add(std::unique_ptr<TXFRecord> xf);
  int32_t GetCellXF2007(int32_t pos) const;
  int32_t GetStyleXF2007(int32_t pos) const;
  int32_t GetXF2007(int32_t pos, bool& isStyle) const;
  int32_t GetPxlCellXF2007(int32_t a, int32_t b) const { return GetCellXF2007(a + b); }
  void AddExt(const TXFExtRecordList& list, TStyleStore& globals);
  int32_t Count() const { return StyleXFList.Count() + CellXFList.Count(); }

 private:
  TXFRecordList& StyleXFList;
  TXFRecordList& CellXFList;
  std::vector<TBiff8XFPos> Biff8XF22007XF;
};

}  // namespace dedodiv
