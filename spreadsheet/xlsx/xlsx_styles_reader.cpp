// The styles part: number formats, fonts, fills, borders, style and cell
// formats, named styles, differential formats and the palette. Children of
// the style sheet that are not read here are kept whole for the save;
// unknown children inside the lists are dropped.

#include "spreadsheet/xlsx/xlsx_styles_reader.h"

#include <cstdint>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/table_style_type.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

enum StyleSheetChild : int32_t {
  SsNumFmts = 1, SsFonts, SsFills, SsBorders, SsCellStyleXfs, SsCellXfs, SsCellStyles, SsDxfs, SsColors, SsTableStyles,
};

int32_t HashReadActualStyles(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<10> Words(std::array<TSwitchWord, 10>{{
      {u"tableStyles", SsTableStyles}, {u"numFmts", SsNumFmts}, {u"fonts", SsFonts}, {u"fills", SsFills}, {u"borders", SsBorders},
      {u"cellStyleXfs", SsCellStyleXfs}, {u"cellXfs", SsCellXfs}, {u"cellStyles", SsCellStyles}, {u"dxfs", SsDxfs},
      {u"colors", SsColors},
  }});
  return Words.Find(name);
}

enum DxfChild : int32_t { DxFont = 1, DxNumFmt, DxFill, DxAlignment, DxBorder, DxProtection };

int32_t HashReadDxf(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<6> Words(std::array<TSwitchWord, 6>{{
      {u"font", DxFont}, {u"numFmt", DxNumFmt}, {u"fill", DxFill}, {u"alignment", DxAlignment},
      {u"border", DxBorder}, {u"protection", DxProtection},
  }});
  return Words.Find(name);
}

void DropStyle(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }

// Reads the children named `child` of the current element with `read`,
// dropping any other child.
template <class F>
void ReadList(TOpenXmlReader& r, std::u16string_view child, F&& read) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == child)
      read();
    else
      DropStyle(r);
  });
}

std::unique_ptr<TFormatRecord> ReadNumFmt(TOpenXmlReader& r, bool recoveryMode, const UString& fileName) {
  const int32_t id = r.GetAttributeAsInt(u"numFmtId", -1);
  if (id > TXlsxStylesReader::MaxNumFmtId) XlsMessages::ThrowException(TXlsErr::ErrInvalidFormatId, {});
  const UString code = r.GetAttribute(u"formatCode");
  // A format longer than a format may be keeps the file (other programs open
  // it) with a trace entry; recovery mode traces it as before.
  auto record = recoveryMode || code.size() <= 255 || id < 0
                    ? std::make_unique<TFormatRecord>(code, id, recoveryMode, fileName)
                    : TFormatRecord::AsRead(code, id);
  DropStyle(r);
  return record;
}

THZozAlignment HAlignment(const UString& v, THZozAlignment current) {
  if (v == u"general") return THZozAlignment::general;
  if (v == u"left") return THZozAlignment::left;
  if (v == u"center") return THZozAlignment::center;
  if (v == u"right") return THZozAlignment::right;
  if (v == u"fill") return THZozAlignment::fill;
  if (v == u"justify") return THZozAlignment::justify;
  if (v == u"centerContinuous") return THZozAlignment::center_across_selection;
  if (v == u"distributed") return THZozAlignment::distributed;
  return current;
}

TVZozAlignment VAlignment(const UString& v, TVZozAlignment current) {
  if (v == u"top") return TVZozAlignment::top;
  if (v == u"center") return TVZozAlignment::center;
  if (v == u"bottom") return TVZozAlignment::bottom;
  if (v == u"justify") return TVZozAlignment::justify;
  if (v == u"distributed") return TVZozAlignment::distributed;
  return current;
}

void ReadXf(TOpenXmlReader& r, TXFRecordList& list, bool isStyle) {
  TLinkedStyle linked = TLinkedStyle::Create();
  // A style names what it carries; a cell format names what it does not
  // take from its style.
  auto link = [&](std::u16string_view att) {
    return isStyle ? r.GetAttributeAsBool(att, true) : !r.GetAttributeAsBool(att, false);
  };
  linked.FLinkedNumericFormat = link(u"applyNumberFormat");
  linked.FLinkedFont = link(u"applyFont");
  linked.FLinkedFill = link(u"applyFill");
  linked.FLinkedBorder = link(u"applyBorder");
  linked.FLinkedAlignment = link(u"applyAlignment");
  linked.FLinkedProtection = link(u"applyProtection");
  auto xf = std::make_unique<TXFRecord>(
      TXlsxStylesReader::FixFont4(r.GetAttributeAsInt(u"fontId", 0)), r.GetAttributeAsInt(u"numFmtId", 0),
      r.GetAttributeAsInt(u"fillId", 0), r.GetAttributeAsInt(u"borderId", 0), isStyle, r.GetAttributeAsInt(u"xfId", 0),
      THZozAlignment::general, TVZozAlignment::bottom, true, false, false, false,
      r.GetAttributeAsBool(u"quotePrefix", false), 0, 0, 0, r.GetAttributeAsBool(u"pivotButton", false), linked);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"alignment") {
      TXlsxStylesReader::ReadAlignment(r, xf->FAlignment);
      DropStyle(r);
    } else if (name == u"protection") {
      TXlsxStylesReader::ReadProtection(r, xf->FProtection);
      DropStyle(r);
    } else {
      const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
      xf->AddFutureStorage(&kept);
    }
  });
  list.Add(std::move(xf));
}

void ReadCellStyle(TOpenXmlReader& r, TStyleRecordList& styles) {
  auto style = TStyleRecord::CreateFromXlsx(r.GetAttribute(u"name"), r.GetAttributeAsInt(u"xfId", 0),
                                            r.GetAttributeAsInt(u"builtinId", -1), r.GetAttributeAsInt(u"iLevel", -1),
                                            r.GetAttributeAsBool(u"hidden", false),
                                            r.GetAttributeAsBool(u"customBuiltin", false));
  ReadXlsxChildren(r, [&] {
    const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
    style->AddFutureStorage(&kept);
  });
  styles.Add(std::move(style));
}

void ReadColors(TOpenXmlReader& r, TXlsxStyleLists& lists) {
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"indexedColors") {
      int32_t i = 0;
      ReadList(r, u"rgbColor", [&] {
        const int64_t rgb = r.GetAttributeAsHex(u"rgb", 0);
        if (i >= 8 && i <= 63 && lists.SetColorPalette)
          lists.SetColorPalette(i - 8, TUIColor::Create(int64_t(uint32_t(rgb) | 0xFF000000u)));
        ++i;
        DropStyle(r);
      });
    } else if (name == u"mruColors" && lists.MruColors) {
      const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
      TFutureStorage::Add(*lists.MruColors, &kept);
    } else {
      DropStyle(r);
    }
  });
}

}  // namespace

void TXlsxStylesReader::ReadAlignment(TOpenXmlReader& r, TZozCellAlignment& a) {
  a.HAlignment = HAlignment(r.GetAttribute(u"horizontal"), a.HAlignment);
  a.VAlignment = VAlignment(r.GetAttribute(u"vertical"), a.VAlignment);
  a.Rotation = uint8_t(r.GetAttributeAsInt(u"textRotation", 0));
  a.WrapText = r.GetAttributeAsBool(u"wrapText", false);
  a.Indent = uint8_t(r.GetAttributeAsInt(u"indent", 0));
  a.JustLast = r.GetAttributeAsBool(u"justifyLastLine", false);
  a.ShrinkToFit = r.GetAttributeAsBool(u"shrinkToFit", false);
  a.IReadOrder = uint8_t(r.GetAttributeAsInt(u"readingOrder", 0));
  a.RelativeIndent = r.GetAttributeAsInt(u"relativeIndent", 0);
}

void TXlsxStylesReader::ReadApplyAlignment(TOpenXmlReader& r, TZozApplyCellAlignment& a) {
  a.HAlignment = r.HasAttribute(u"horizontal");
  a.VAlignment = r.HasAttribute(u"vertical");
  a.Rotation = r.HasAttribute(u"textRotation");
  a.WrapText = r.HasAttribute(u"wrapText");
  a.Indent = r.HasAttribute(u"indent");
  a.JustLast = r.HasAttribute(u"justifyLastLine");
  a.ShrinkToFit = r.HasAttribute(u"shrinkToFit");
  a.IReadOrder = r.HasAttribute(u"readingOrder");
  a.RelativeIndent = r.HasAttribute(u"relativeIndent");
}

void TXlsxStylesReader::ReadProtection(TOpenXmlReader& r, TZozProtection& p) {
  p.Locked = r.GetAttributeAsBool(u"locked", true);
  p.Hidden = r.GetAttributeAsBool(u"hidden", false);
}

void TXlsxStylesReader::ReadApplyProtection(TOpenXmlReader& r, TZozProtection& p) {
  p.Locked = r.HasAttribute(u"locked");
  p.Hidden = r.HasAttribute(u"hidden");
}

void TXlsxStylesReader::ReadDxf(TOpenXmlReader& r, TDXFRecord& dxf, bool RecoveryMode, const UString& FileName) {
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) return;
  // Children are read by local name also inside an extension of another
  // namespace; the reader's default namespace is put back on every exit.
  struct Restore {
    TOpenXmlReader& R;
    UString Saved;
    ~Restore() { R.DefaultNamespace = std::move(Saved); }
  } restore{r, r.DefaultNamespace};
  r.DefaultNamespace = UString(r.RecordNamespace());
  while (!r.AtEndElement(start)) {
    switch (HashReadDxf(r.RecordLocalName())) {
      case DxFont:
        dxf.EnsureFont();
        TXlsxFontReaderWriter::ReadFont(r, dxf.Font, dxf.ApplyFont);
        break;
      case DxNumFmt:
        dxf.SetFormat(ReadNumFmt(r, RecoveryMode, FileName));
        break;
      case DxFill: {
        TCondFmtApplyFill apply;
        const TZozFillPattern fill = TXlsxFillReaderWriter::LoadFromXml(r, true, apply);
        dxf.SetFill(fill, apply);
        break;
      }
      case DxAlignment:
        ReadAlignment(r, dxf.Align);
        ReadApplyAlignment(r, dxf.ApplyAlign);
        DropStyle(r);
        break;
      case DxBorder: {
        dxf.EnsureBorders();
        if (!dxf.InsideBorders) dxf.InsideBorders = std::make_unique<TZozOutsideBorders>();
        dxf.Borders = TXlsxBorderReaderWriter::LoadFromXml(r, dxf.ApplyBorders, dxf.InsideBorders.get());
        break;
      }
      case DxProtection:
        ReadProtection(r, dxf.Protection);
        ReadApplyProtection(r, dxf.ApplyProtection);
        DropStyle(r);
        break;
      default: {
        const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
        dxf.AddFutureStorage(&kept);
        break;
      }
    }
  }
}

void TXlsxStylesReader::ReadDxfs(TOpenXmlReader& r, TDXFRecordList& DXFList, bool RecoveryMode,
                                 const UString& FileName) {
  ReadList(r, u"dxf", [&] {
    auto dxf = std::make_unique<TDXFRecord>();
    ReadDxf(r, *dxf, RecoveryMode, FileName);
    DXFList.Add(std::move(dxf));
  });
}

void TXlsxStylesReader::ReadTableStyles(TOpenXmlReader& r, TXlsxTableStyleRecordList& XlsxTableStyles,
                                        int32_t offset) {
  XlsxTableStyles.DefaultTableStyle = r.GetAttribute(u"defaultTableStyle");
  XlsxTableStyles.DefaultPivotStyle = r.GetAttribute(u"defaultPivotStyle");
  ReadList(r, u"tableStyle", [&] {
    auto style = std::make_unique<TXlsxTableStyleRecord>(r.GetAttribute(u"name"), r.GetAttributeAsBool(u"pivot", true),
                                                         r.GetAttributeAsBool(u"table", true));
    TXlsxTableStyleRecord& added = *style;
    XlsxTableStyles.Add(std::move(style));
    ReadList(r, u"tableStyleElement", [&] {
      const UString& word = r.GetAttribute(u"type");
      int32_t type = -1;
      for (int32_t t = 0; t < TableStyleTypeCount && type < 0; ++t)
        if (TableStyleTypeName(TTableStyleType(t)) == word) type = t;
      const NullableInt32 dxf = r.GetAttributeAsNullableInt(u"dxfId");
      // Wide addition: an id near the int32 limit plus the offset must not overflow.
      const int64_t index = dxf.HasValue() ? int64_t(dxf.Value()) + offset : -1;
      added.AddElement(type, r.GetAttributeAsInt(u"size", 1),
                       index >= INT32_MIN && index <= INT32_MAX ? int32_t(index) : -1);
      DropStyle(r);
    });
  });
}

void TXlsxStylesReader::ReadStyleSheet(TOpenXmlReader& r, TXlsxStyleLists& lists) {
  bool bordersRead = false;
  ReadXlsxChildren(r, [&] {
    switch (HashReadActualStyles(r.RecordName())) {
      case SsNumFmts:
        ReadList(r, u"numFmt", [&] { lists.Formats->SetBucket(ReadNumFmt(r, lists.RecoveryMode, lists.FileName)); });
        return;
      case SsFonts: {
        // A font that states no size has the size of the list's first font,
        // the Normal style's, as readers show it (11 pt for the first one).
        constexpr int32_t noSize = INT32_MIN;
        int32_t firstSize = noSize;
        ReadList(r, u"font", [&] {
          TZozFont font = TZozFont::Create();
          font.FSize20 = noSize;
          TZozApplyFont none;
          TXlsxFontReaderWriter::ReadFont(r, font, none);
          if (font.FSize20 == noSize) font.FSize20 = firstSize != noSize ? firstSize : 220;
          if (firstSize == noSize) firstSize = font.FSize20;
          lists.Fonts->Add(std::make_unique<TFontRecord>(font));
        });
        return;
      }
      case SsFills:
        ReadList(r, u"fill", [&] {
          TCondFmtApplyFill apply;
          lists.Patterns->AddForced(TXlsxFillReaderWriter::LoadFromXml(r, false, apply));
        });
        return;
      case SsBorders:
        ReadList(r, u"border", [&] {
          TZozApplyBorders none;
          lists.Borders->AddForced(TXlsxBorderReaderWriter::LoadFromXml(r, none, nullptr));
        });
        bordersRead = true;
        return;
      case SsCellStyleXfs:
        ReadList(r, u"xf", [&] { ReadXf(r, *lists.StyleXF, true); });
        return;
      case SsCellXfs:
        ReadList(r, u"xf", [&] { ReadXf(r, *lists.CellXF, false); });
        return;
      case SsCellStyles:
        ReadList(r, u"cellStyle", [&] { ReadCellStyle(r, *lists.Styles); });
        return;
      case SsDxfs:
        ReadDxfs(r, *lists.DXF, lists.RecoveryMode, lists.FileName);
        return;
      case SsColors:
        ReadColors(r, lists);
        return;
      case SsTableStyles:
        if (!lists.TableStyles) break;
        ReadTableStyles(r, *lists.TableStyles, 0);
        return;
      default:
        break;
    }
    const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
    if (lists.StylesFutureStorage) TFutureStorage::Add(*lists.StylesFutureStorage, &kept);
  });
  // The file's first border set is kept as it stands: formats that name it
  // move to where it now lives, entry 0 staying the empty set.
  if (bordersRead) {
    const int32_t first = lists.Borders->KeepFirstForcedBorder();
    if (first != 0) {
      for (TXFRecordList* list : {lists.StyleXF, lists.CellXF})
        for (int32_t i = 0; i < list->Count(); ++i)
          if (list->Item(i)->FBorders == 0) list->InvalidateCache(i, [first](TXFRecord& xf) { xf.FBorders = first; });
    }
  }
}

}  // namespace dedodiv
