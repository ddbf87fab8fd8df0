// The styles part: the format tables of the workbook written by index as
// the model holds them, so every index elsewhere in the package stays valid.
// The one exception is the font index, which skips the font 4 that the
// binary format never uses (FixFont4). Optional list elements are opened
// lazily and vanish when the model has nothing for them; "cellStyles" and
// "dxfs" always carry a count and so are always present.

#include "spreadsheet/xlsx/xlsx_record_writer.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/table_style_type.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

const char16_t StylesContentType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// Puts the writer's default element prefix back on every exit.
struct TPrefixScope {
  TOpenXmlWriter& W;
  UString Saved;
  TPrefixScope(TOpenXmlWriter& w, std::u16string_view prefix) : W(w), Saved(w.DefaultNamespacePrefix) {
    W.DefaultNamespacePrefix = UString(prefix);
  }
  ~TPrefixScope() { W.DefaultNamespacePrefix = std::move(Saved); }
};

bool IsDefaultAlignment(const TZozCellAlignment& a) {
  return a.HAlignment == THZozAlignment::general && a.VAlignment == TVZozAlignment::bottom && a.Rotation == 0 &&
         !a.WrapText && a.Indent == 0 && a.RelativeIndent == 0 && !a.JustLast && !a.ShrinkToFit &&
         a.IReadOrder == 0;
}

bool AnyApplied(const TZozApplyCellAlignment& a) {
  return a.HAlignment || a.VAlignment || a.Rotation || a.WrapText || a.Indent || a.JustLast || a.ShrinkToFit ||
         a.IReadOrder || a.RelativeIndent;
}

std::u16string_view HorizontalWord(THZozAlignment h) {
  switch (h) {
    case THZozAlignment::left: return u"left";
    case THZozAlignment::center: return u"center";
    case THZozAlignment::right: return u"right";
    case THZozAlignment::fill: return u"fill";
    case THZozAlignment::justify: return u"justify";
    case THZozAlignment::center_across_selection: return u"centerContinuous";
    case THZozAlignment::distributed: return u"distributed";
    default: return u"general";
  }
}

std::u16string_view VerticalWord(TVZozAlignment v) {
  switch (v) {
    case TVZozAlignment::top: return u"top";
    case TVZozAlignment::center: return u"center";
    case TVZozAlignment::justify: return u"justify";
    case TVZozAlignment::distributed: return u"distributed";
    default: return u"bottom";
  }
}

bool AnyBorderApplied(const TZozApplyBorders& a) {
  return a.Left || a.Right || a.Top || a.Bottom || a.Diagonal || a.DiagonalStyle;
}

bool FontHasValue(const TZozApplyFont& a) {
  return a.Name || a.Size20 || a.Color || !a.StyleEx.Empty() || a.Underline || a.Family || a.CharSet || a.Scheme;
}

}  // namespace

void TXlsxRecordWriter::WriteStyles() {
  DataStream.CreatePart(TOpenXmlNamespaces::StylesURI().ToString(), StylesContentType);
  DataStream.CreateRelationshipFromUri(TOpenXmlNamespaces::WorkbookURI().ToString(),
                                       OpenXmlNamespaces.stylesRelationshipType);
  DataStream.WriteStartDocument(u"styleSheet", false);
  WriteActualStyles();
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualStyles() {
  WriteNumFmts();
  WriteFonts();
  WriteFills();
  WriteBorders();
  WriteCellStyleXfs();
  WriteCellXfs();
  WriteCellStyles();
  WriteDxfs();
  WriteTableStyles();
  WriteColors();
  WriteStyles_ExtLst();
}

void TXlsxRecordWriter::WriteNumFmts() {
  const TFormatRecordList& formats = *Get_Globals().Formats;
  int32_t count = 0;
  for (int32_t id = 0; id < formats.Count(); ++id)
    if (formats.Item(id) != nullptr) ++count;
  if (count == 0) return;
  DataStream.WriteStartElement(u"numFmts");
  DataStream.WriteAtt(u"count", count);
  for (int32_t id = 0; id < formats.Count(); ++id)
    if (const TFormatRecord* f = formats.Item(id)) WriteNumFmt(f->FormatId(), f->FormatDef());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteNumFmt(int32_t id, const UString& formatCode) {
  DataStream.WriteStartElement(u"numFmt", false);
  DataStream.WriteAtt(u"numFmtId", id);
  // The attribute is required: an empty code is written empty.
  DataStream.WriteAtt(u"formatCode", formatCode, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteFonts() {
  const TFontRecordList& fonts = *Get_Globals().Fonts;
  if (fonts.Count() == 0) return;
  DataStream.WriteStartElement(u"fonts");
  DataStream.WriteAtt(u"count", fonts.Count());
  for (int32_t i = 0; i < fonts.Count(); ++i) {
    DataStream.WriteStartElement(u"font", false);
    TXlsxFontReaderWriter::WriteFont(xls, DataStream, fonts.Item(i)->ZozFont(), true, TZozApplyFont::Null(),
                                     ConvertIndexedColorsToRGB);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteFills() {
  const TPatternList& fills = *Get_Globals().Patterns;
  FFillIds.assign(size_t(fills.Count()), 0);
  if (fills.Count() == 0) return;
  // The fills in the order written: the workbook's first fill stays first
  // when it fills nothing and its second stays second when it is the plain
  // grey pattern; readers' own take those places otherwise.
  TZozFillPattern none = TZozFillPattern::Create(), grey = TZozFillPattern::Create();
  none.Pattern = TZozPatternStyle::None;
  grey.Pattern = TZozPatternStyle::Gray16;
  std::vector<const TZozFillPattern*> written(2, nullptr);
  for (int32_t i = 0; i < fills.Count(); ++i) {
    const TZozFillPattern& fill = fills.ItemRef(i);
    if (i == 0 && fill.Pattern == TZozPatternStyle::None) {
      written[0] = &fill;
    } else if (i == 1 && fill == grey) {
      written[1] = &fill;
      FFillIds[1] = 1;
    } else {
      FFillIds[size_t(i)] = int32_t(written.size());
      written.push_back(&fill);
    }
  }
  if (!written[0]) written[0] = &none;
  if (!written[1]) written[1] = &grey;
  DataStream.WriteStartElement(u"fills");
  DataStream.WriteAtt(u"count", int32_t(written.size()));
  for (const TZozFillPattern* fill : written) {
    DataStream.WriteStartElement(u"fill", false);
    TXlsxFillReaderWriter::SaveToXml(xls, DataStream, *fill, false, TCondFmtApplyFill::Create(true),
                                     ConvertIndexedColorsToRGB);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBorders() {
  const TBorderList& borders = *Get_Globals().Borders;
  if (borders.Count() == 0) return;
  DataStream.WriteStartElement(u"borders");
  DataStream.WriteAtt(u"count", borders.Count());
  for (int32_t i = 0; i < borders.Count(); ++i) {
    DataStream.WriteStartElement(u"border", false);
    TXlsxBorderReaderWriter::SaveToXml(xls, DataStream, borders.ItemRef(i), TZozApplyBorders::Create(), nullptr,
                                       false, ConvertIndexedColorsToRGB, OpenXmlNamespaces.IsStrict);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

TXlsxRecordWriter::TNamedStyleXfs TXlsxRecordWriter::NamedStyleXfs() const {
  const TStyleRecordList& styles = *Get_Globals().Styles;
  const int32_t formats = Get_Globals().StyleXF->Count();
  TNamedStyleXfs result;
  result.XfOfStyle.assign(styles.Count(), -1);
  std::vector<bool> taken(formats, false);
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyleRecord& style = *styles.Item(i);
    // A binary file may hold a user style without a name, which a package
    // cannot: it is left out (its cell style format stays).
    if (style.Name().empty()) continue;
    const bool known = style.XF >= 0 && style.XF < formats;
    if (known && !taken[style.XF]) {
      taken[style.XF] = true;
      result.XfOfStyle[i] = style.XF;
      continue;
    }
    // A style whose format is missing looks like Normal, the first format.
    result.XfOfStyle[i] = formats + int32_t(result.CopiesOf.size());
    result.CopiesOf.push_back(known ? style.XF : 0);
  }
  return result;
}

void TXlsxRecordWriter::WriteCellStyleXfs() {
  const TXFRecordList& list = *Get_Globals().StyleXF;
  const std::vector<int32_t> copies = NamedStyleXfs().CopiesOf;
  if (list.Count() == 0 && copies.empty()) return;
  DataStream.WriteStartElement(u"cellStyleXfs");
  DataStream.WriteAtt(u"count", list.Count() + int32_t(copies.size()));
  for (int32_t i = 0; i < list.Count(); ++i) WriteXF(*list.Item(i), true);
  for (const int32_t source : copies) {
    if (source < list.Count()) {
      WriteXF(*list.Item(source), true);
      continue;
    }
    // No style format at all: the plain one.
    DataStream.WriteStartElement(u"xf", false);
    for (const char16_t* att : {u"numFmtId", u"fontId", u"fillId", u"borderId"}) DataStream.WriteAtt(att, 0);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCellXfs() { WriteXFS(u"cellXfs", *Get_Globals().CellXF, false); }

void TXlsxRecordWriter::WriteXFS(std::u16string_view name, const TXFRecordList& list, bool isStyle) {
  if (list.Count() == 0) return;
  DataStream.WriteStartElement(name);
  DataStream.WriteAtt(u"count", list.Count());
  for (int32_t i = 0; i < list.Count(); ++i) WriteXF(*list.Item(i), isStyle);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteXF(const TXFRecord& xf, bool isStyle) {
  DataStream.WriteStartElement(u"xf", false);
  WriteXFAttrs(xf, isStyle);
  WriteAlignment(xf.FAlignment, TZozApplyCellAlignment::Create());
  WriteProtection(xf.FProtection, TZozProtection{false, false});
  DataStream.WriteFutureStorage(xf.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteXFAttrs(const TXFRecord& xf, bool isStyle) {
  WriteLinkedStyle(xf.FLinkedStyle, isStyle);
  DataStream.WriteAtt(u"fontId", FixFont4(xf.FFontIndex));
  DataStream.WriteAtt(u"numFmtId", xf.NumberFormat);
  DataStream.WriteAtt(u"fillId", xf.FFillPattern >= 0 && size_t(xf.FFillPattern) < FFillIds.size()
                                     ? FFillIds[size_t(xf.FFillPattern)]
                                     : xf.FFillPattern);
  DataStream.WriteAtt(u"borderId", xf.FBorders);
  if (!isStyle) DataStream.WriteAtt(u"xfId", xf.FParent);
  DataStream.WriteAtt(u"quotePrefix", xf.F123Prefix, false);
  DataStream.WriteAtt(u"pivotButton", xf.FSxButton, false);
}

void TXlsxRecordWriter::WriteLinkedStyle(const TLinkedStyle& linked, bool isStyle) {
  // A style names what it carries (default: everything); a cell format
  // names what it sets itself instead of taking it from its style.
  auto write = [&](std::u16string_view name, bool flag) {
    if (isStyle)
      DataStream.WriteAtt(name, flag, true);
    else
      DataStream.WriteAtt(name, !flag, false);
  };
  write(u"applyNumberFormat", linked.FLinkedNumericFormat);
  write(u"applyFont", linked.FLinkedFont);
  write(u"applyFill", linked.FLinkedFill);
  write(u"applyBorder", linked.FLinkedBorder);
  write(u"applyAlignment", linked.FLinkedAlignment);
  write(u"applyProtection", linked.FLinkedProtection);
}

int32_t TXlsxRecordWriter::FixFont4(int32_t fontIndex) const {
  int32_t result = fontIndex > 3 ? fontIndex - 1 : fontIndex;
  if (result >= Get_Globals().Fonts->Count() || result < 0) result = 0;
  return result;
}

void TXlsxRecordWriter::WriteAlignment(const TZozCellAlignment& a, const TZozApplyCellAlignment& apply) {
  if (!AnyApplied(apply) && IsDefaultAlignment(a)) return;
  DataStream.WriteStartElement(u"alignment", false);
  if (apply.HAlignment || a.HAlignment != THZozAlignment::general)
    DataStream.WriteAtt(u"horizontal", HorizontalWord(a.HAlignment));
  if (apply.VAlignment || a.VAlignment != TVZozAlignment::bottom)
    DataStream.WriteAtt(u"vertical", VerticalWord(a.VAlignment));
  if (apply.Rotation || a.Rotation != 0) DataStream.WriteAtt(u"textRotation", int32_t(a.Rotation));
  if (apply.WrapText || a.WrapText) DataStream.WriteAtt(u"wrapText", a.WrapText);
  if (apply.Indent || a.Indent != 0) DataStream.WriteAtt(u"indent", int32_t(a.Indent));
  if (apply.RelativeIndent || a.RelativeIndent != 0) DataStream.WriteAtt(u"relativeIndent", a.RelativeIndent);
  if (apply.JustLast || a.JustLast) DataStream.WriteAtt(u"justifyLastLine", a.JustLast);
  if (apply.ShrinkToFit || a.ShrinkToFit) DataStream.WriteAtt(u"shrinkToFit", a.ShrinkToFit);
  if (apply.IReadOrder || a.IReadOrder != 0) DataStream.WriteAtt(u"readingOrder", int32_t(a.IReadOrder));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteProtection(const TZozProtection& p, const TZozProtection& forced) {
  if (!forced.Locked && !forced.Hidden && !p.Hidden && p.Locked) return;
  DataStream.WriteStartElement(u"protection", false);
  if (forced.Hidden || p.Hidden) DataStream.WriteAtt(u"hidden", p.Hidden);
  if (forced.Locked || !p.Locked) DataStream.WriteAtt(u"locked", p.Locked);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCellStyles() {
  const TStyleRecordList& styles = *Get_Globals().Styles;
  const std::vector<int32_t> xfs = NamedStyleXfs().XfOfStyle;
  const int32_t named = int32_t(std::count_if(xfs.begin(), xfs.end(), [](int32_t xf) { return xf >= 0; }));
  DataStream.WriteStartElement(u"cellStyles", false);
  DataStream.WriteAtt(u"count", named);
  for (int32_t i = 0; i < styles.Count(); ++i)
    if (xfs[i] >= 0) WriteStyle(*styles.Item(i), xfs[i]);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteStyle(const TStyleRecord& style, int32_t xfId) {
  DataStream.WriteStartElement(u"cellStyle", false);
  DataStream.WriteAtt(u"name", style.Name(), true);
  DataStream.WriteAtt(u"xfId", xfId);
  if (style.IsBuiltInStyle()) DataStream.WriteAtt(u"builtinId", style.BuiltinId);
  if (style.iLevel >= 0 && style.iLevel != 255) DataStream.WriteAtt(u"iLevel", style.iLevel);
  DataStream.WriteAtt(u"hidden", style.Hidden, false);
  DataStream.WriteAtt(u"customBuiltin", style.CustomBuiltin, false);
  DataStream.WriteFutureStorage(style.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDxfs() {
  const TDXFRecordList& dxfs = *Get_Globals().DXF;
  DataStream.WriteStartElement(u"dxfs", false);
  DataStream.WriteAtt(u"count", dxfs.Count());
  for (int32_t i = 0; i < dxfs.Count(); ++i) WriteDXF(*dxfs.Item(i));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDXF(const TDXFRecord& dxf) {
  DataStream.WriteStartElement(u"dxf", false);
  {
    const TPrefixScope noPrefix(DataStream, u"");
    if (dxf.ApplyFont.HasValue() && FontHasValue(dxf.ApplyFont)) {
      DataStream.WriteStartElement(u"font", false);
      TXlsxFontReaderWriter::WriteFont(xls, DataStream, dxf.Font, true, dxf.ApplyFont, ConvertIndexedColorsToRGB);
      DataStream.WriteEndElement();
    }
    if (dxf.Format) WriteNumFmt(dxf.Format->FormatId(), dxf.Format->FormatDef());
    if (dxf.HasAnyFill()) {
      DataStream.WriteStartElement(u"fill", false);
      TXlsxFillReaderWriter::SaveToXml(xls, DataStream, dxf.Fill, true, dxf.ApplyFill, ConvertIndexedColorsToRGB);
      DataStream.WriteEndElement();
    }
    WriteAlignment(dxf.Align, dxf.ApplyAlign);
    if (dxf.ApplyBorders.HasValue() && AnyBorderApplied(dxf.ApplyBorders)) {
      DataStream.WriteStartElement(u"border", false);
      TXlsxBorderReaderWriter::SaveToXml(xls, DataStream, dxf.Borders, dxf.ApplyBorders, dxf.InsideBorders.get(),
                                         true, ConvertIndexedColorsToRGB, OpenXmlNamespaces.IsStrict);
      DataStream.WriteEndElement();
    }
    WriteProtection(dxf.Protection, dxf.ApplyProtection);
    DataStream.WriteFutureStorage(dxf.FutureStorage.get());
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableStyles() {
  const TXlsxTableStyleRecordList& styles = *Get_Globals().XlsxTableStyles;
  if (styles.Count() == 0 && styles.DefaultTableStyle.empty() && styles.DefaultPivotStyle.empty()) return;
  DataStream.WriteStartElement(u"tableStyles", false);
  DataStream.WriteAtt(u"count", styles.Count());
  DataStream.WriteAtt(u"defaultTableStyle", styles.DefaultTableStyle, true);
  DataStream.WriteAtt(u"defaultPivotStyle", styles.DefaultPivotStyle, true);
  for (int32_t i = 0; i < styles.Count(); ++i) WriteTableStyle(*styles.Item(i));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableStyle(const TXlsxTableStyleRecord& style) {
  DataStream.WriteStartElement(u"tableStyle");
  DataStream.WriteAtt(u"name", style.Name);
  DataStream.WriteAtt(u"pivot", style.CanBeUsedAsPivot, true);
  DataStream.WriteAtt(u"table", style.CanBeUsedAsTable, true);
  DataStream.WriteAtt(u"count", style.ElementCount());
  if (style.ElementCount() > 0) {
    for (int32_t t = 0; t < style.AllElements(); ++t)
      if (const TXlsxTableStyleElementRecord* e = style.Element(TTableStyleType(t)))
        WriteTableStyleElement(e->TableStyleType, e->Size, e->DXF);
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableStyleElement(TTableStyleType type, int32_t size, int32_t dxf) {
  DataStream.WriteStartElement(u"tableStyleElement", false);
  DataStream.WriteAtt(u"type", GetStyleElementType(type));
  DataStream.WriteAtt(u"size", size, 1);
  DataStream.WriteAtt(u"dxfId", dxf);
  DataStream.WriteEndElement();
}

UString TXlsxRecordWriter::GetStyleElementType(TTableStyleType type) {
  if (!IsTableStyleType(int32_t(type))) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return TableStyleTypeName(type);
}

void TXlsxRecordWriter::WriteColors() {
  DataStream.WriteStartElement(u"colors");
  const TPaletteRecord* palette = Get_Globals().Palette.get();
  if (palette != nullptr && !palette->IsStandard()) WriteIndexedColors(*palette);
  WriteMRUColors();
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteIndexedColors(const TPaletteRecord& palette) {
  DataStream.WriteStartElement(u"indexedColors", false);
  // Indexes 0 to 7 of the indexed colours are fixed, whatever the palette
  // holds. Each entry has 00 in its first byte, as the spreadsheet program
  // writes them: LibreOffice reads that byte as transparency and shows an
  // entry with FF there as no colour at all, while the program and our
  // reader take every entry as opaque.
  for (int32_t fixed = 0; fixed < 8; ++fixed) WriteIndexedColor(FixedIndexedColor(fixed) & 0x00FFFFFFu);
  for (int32_t i = 0; i < TPaletteRecord::Count; ++i)
    WriteIndexedColor(uint32_t(palette.GetRgbColor(i).ToArgb()) & 0x00FFFFFFu);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteIndexedColor(uint32_t argb) {
  DataStream.WriteStartElement(u"rgbColor", false);
  DataStream.WriteAttHex(u"rgb", int64_t(argb), 8);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteMRUColors() { DataStream.WriteFutureStorage(Get_Globals().MruColors.get()); }

void TXlsxRecordWriter::WriteStyles_ExtLst() {
  DataStream.WriteFutureStorage(Get_Globals().StylesFutureStorage.get());
}

}  // namespace dedodiv
