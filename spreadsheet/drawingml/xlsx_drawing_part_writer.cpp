// Writing a sheet's drawing part from its Office Drawing records: one
// anchor element per object in the order of the drawing, members of
// groups inside their group, the cNvPr id of each object its shape id.
// Which objects go into the part at all, and which stand in a
// markup-compatibility wrapper, depends on the kind of their client data.
//
// The object bodies are written by the description writers: the
// description is made from the records (name, kind, options, fill, line,
// effects, text, hyperlinks, flips, and the transform from the child
// anchor, or at the top level from the anchor, with a group's own space).
// An object read from an xlsx drawing writes its anchor as the file wrote
// it while the anchor is the one read (the model's anchor rounds offsets
// to its own units), and the attributes its element carried. A preset shape gets the preset
// geometry of its shape type with the adjust values of its options.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_frame_namespaces.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

namespace {

constexpr double WrittenEmuPerPixel = 9525.0;

TDrawingCoordinate EmuOf(double pixels) {
  const double emu = std::nearbyint(pixels * WrittenEmuPerPixel);
  if (!(std::fabs(emu) < 9.2e18)) throw ERangeError(u"A drawing length is out of range.");
  return TDrawingCoordinate::Create(int64_t(emu));
}

UString EmuText(int64_t value) {
  const std::string text = std::to_string(value);
  return UString(text.begin(), text.end());
}

TObjectType ObjectTypeOf(const ZUzObj* obj) {
  return obj ? static_cast<TObjectType>(obj->Get_ObjType()) : TObjectType::Undefined;
}

const ZUzObj* ClientOf(const TEscherOPTRecord& opt) { return opt.GetObj(); }

TExtensionType ExtensionOf(const ZUzObj* obj) {
  return obj && obj->XlsxExtension ? obj->XlsxExtension->ExtensionType : TExtensionType::None;
}

// The chart space an object's chart holds; none for charts of .xls files.
TXlsxChartSpace* ChartSpaceOf(const ZUzObj* obj) {
  auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
  return chart && chart->Chart ? chart->Chart->GetXlsxChart() : nullptr;
}

// A preset geometry with the adjust values the options hold.
IShapeGeom PresetGeometry(TShapeType type, const IShapeOptionList& options) {
  const std::optional<std::u16string_view> name = TDrawingPresetGeom::FromShapeType(type);
  if (!name) return nullptr;
  IShapeGeom geom = TShapeGeom_Create(UString(*name));
  if (!options) return geom;
  const int32_t first = int32_t(TShapeOption::adjustValue);
  const std::vector<int32_t> keys = options->Get_Keys();
  const auto has = [&keys](int32_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  int32_t last = -1;
  for (int32_t i = 0; i < 10; ++i)
    if (has(first + i)) last = i;
  for (int32_t i = 0; i <= last; ++i) {
    if (!has(first + i)) continue;
    const int32_t value = TShapePresets::ConvertAdjustFromBiff8(int32_t(options->AsLong(TShapeOption(first + i), 0)));
    const UString guide = last == 0 ? UString(u"adj") : u"adj" + IntToString(i + 1);
    geom->AvList().Add(TShapeGuide::Create(guide, std::make_unique<TShapeVal>(double(value))));
  }
  return geom;
}

}  // namespace

UString TXlsxDrawingWriter::GetDrawingUri(int32_t drawingNumber) {
  return u"/xl/drawings/drawing" + IntToString(drawingNumber) + u".xml";
}

void TXlsxDrawingWriter::WriteDrawing(TSheet& sheet, int32_t drawingNumber, const UString& sheetUri) {
  TOpenXmlWriter& w = DataStream;
  const UString uri = GetDrawingUri(drawingNumber);
  w.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.drawing+xml");
  if (!sheetUri.empty())
    w.CreateRelationshipToUri(sheetUri, uri, TTargetMode::Internal, w.OpenXmlNamespaces->DrawingRelationshipType);
  WriteDrawingDocument(sheet, drawingNumber);
}

void TXlsxDrawingWriter::WriteDrawingDocument(TSheet& sheet, int32_t drawingNumber) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  {
    drawingml_xml::TDrawingMLPrefixScope scope(w, u"xdr");
    WriteActualDrawing(TSheetAndId::Create(&sheet, drawingNumber));
  }
  w.WriteEndDocument();
  w.DefaultNamespacePrefix.clear();
}

bool TXlsxDrawingWriter::DrawingMustBeSaved(TSheetType sheetType, const ZUzObj* obj, const TEscherOPTRecord* opt,
                                            bool isStrict) {
  if (!obj) return false;
  const bool drawingSheet = sheetType == TSheetType::Worksheet || sheetType == TSheetType::Chart;
  switch (ObjectTypeOf(obj)) {
    case TObjectType::Group: return true;
    case TObjectType::Line:
    case TObjectType::Rectangle:
    case TObjectType::Oval:
    case TObjectType::Arc:
    case TObjectType::Text:
    case TObjectType::Button:
    case TObjectType::Polygon:
    case TObjectType::CheckBox:
    case TObjectType::OptionButton:
    case TObjectType::EditBox:
    case TObjectType::LabelObj:
    case TObjectType::Spinner:
    case TObjectType::ScrollBar:
    case TObjectType::ListBox:
    case TObjectType::GroupBox:
    case TObjectType::MicrosoftOfficeDrawing: return drawingSheet;
    // Charts of .xls files have no chart part to be written as.
    case TObjectType::Chart: return ChartSpaceOf(obj) != nullptr;
    case TObjectType::Picture: {
      if (!opt || !opt->HasBlip()) return false;
      if (!obj->Get_IsActiveXWithData()) return true;
      return obj->HasRelatedParts() && opt->ShapeId() >= 0;
    }
    case TObjectType::ComboBox: return sheetType == TSheetType::Worksheet && !obj->Get_IsSpecialDropdown();
    case TObjectType::Comment: return isStrict;
    default: return false;
  }
}

void TXlsxDrawingWriter::WriteMarker(std::u16string_view elementName, std::u16string_view prefix, int32_t row,
                                     int32_t col, const TDrawingCoordinate& rowOff,
                                     const TDrawingCoordinate& colOff) {
  if (row < 1 || col < 1) throw ERangeError(u"A drawing marker is out of range.");
  TOpenXmlWriter& w = DataStream;
  drawingml_xml::TDrawingMLPrefixScope scope(w, prefix);
  w.WriteStartElement(elementName, false);
  w.WriteElement(u"col", col - 1);
  w.WriteElement(u"colOff", EmuText(colOff.Get_Emu()));
  w.WriteElement(u"row", row - 1);
  w.WriteElement(u"rowOff", EmuText(rowOff.Get_Emu()));
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteActualDrawing(const TSheetAndId& sheetAndId) {
  TSheet& sheet = *sheetAndId.Sheet;
  if (sheet.SheetType() == TSheetType::Chart) {
    WriteSheetChartDrawing(sheetAndId);
    return;
  }
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  if (!drawing || !drawing->HasTree()) return;
  for (int32_t i = 0; i < drawing->Get_ObjectCount(); ++i) {
    TEscherOPTRecord* opt = drawing->GetOPT(i);
    if (!opt) continue;
    std::optional<std::array<int64_t, 4>> bounds;
    const TClientAnchor anchor = opt->GetAnchor(bounds);
    if (!anchor.HasValue()) continue;
    WriteOneActualDrawing(anchor.Inc(), sheetAndId, *opt);
  }
}

void TXlsxDrawingWriter::WriteSheetChartDrawing(const TSheetAndId& sheetAndId) {
  auto* chartSheet = dynamic_cast<TZozChart*>(sheetAndId.Sheet);
  if (!chartSheet || !chartSheet->Chart || !chartSheet->Chart->GetXlsxChart()) return;
  // The chart covers the sheet: position and size are the reader's to fit,
  // unless the chart was read with its own.
  const TXlsxChartSpace& chart = *chartSheet->Chart->GetXlsxChart();
  TXlsxChartSpace::TSheetAnchor anchor{0, 0, 9294091, 6070145};
  if (chart.SheetAnchor) anchor = *chart.SheetAnchor;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"absoluteAnchor", false);
  w.WriteStartElement(u"pos", false);
  w.WriteAtt(u"x", anchor.X);
  w.WriteAtt(u"y", anchor.Y);
  w.WriteEndElement();
  w.WriteStartElement(u"ext", false);
  w.WriteAtt(u"cx", anchor.Cx);
  w.WriteAtt(u"cy", anchor.Cy);
  w.WriteEndElement();
  WriteSheetChart(sheetAndId, *chartSheet);
  const TObjectProperties* frame = chart.FrameProps.get();
  WriteClientData(frame ? frame->FLock : true, frame ? frame->FPrint : true);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteOneActualDrawing(const TClientAnchor& anchor, const TSheetAndId& sheetAndId,
                                               TEscherOPTRecord& opt) {
  const bool wrapped = WriteStartAlternateContent(sheetAndId.Sheet->SheetType(), opt);
  switch (anchor.CellAnchorType) {
    case TCellAnchorType::Absolute: WriteAbsoluteAnchor(anchor, sheetAndId, opt); break;
    case TCellAnchorType::OneCell: WriteOneCellAnchor(anchor, sheetAndId, opt); break;
    case TCellAnchorType::TwoCell: WriteTwoCellAnchor(anchor, sheetAndId, opt); break;
  }
  WriteEndAlternateContent(wrapped);
}

bool TXlsxDrawingWriter::WriteStartAlternateContent(TSheetType sheetType, TEscherOPTRecord& opt) {
  const ZUzObj* obj = ClientOf(opt);
  if (!obj || !obj->Get_IsActiveXOrFormControlOrCameraOrOle()) return false;
  if (!DrawingMustBeSaved(sheetType, obj, &opt, DataStream.OpenXmlNamespaces->IsStrict)) return false;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartAlternateContent();
  w.WriteChoice(u"a14", drawingml_xml::kA14Namespace);
  return true;
}

void TXlsxDrawingWriter::WriteEndAlternateContent(bool wrapped) {
  if (!wrapped) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteEndElement();
  w.WriteStartElement(u"Fallback", u"mc", false, MarkupCompatibilityNamespace);
  w.WriteEndElement();
  w.WriteEndElement();
}

namespace {

template <class Start>
void WriteAnchorElement(TXlsxDrawingWriter& writer, const TSheetAndId& sheetAndId, TEscherOPTRecord& opt,
                        Start&& start) {
  const ZUzObj* obj = opt.GetObj();
  if (!TXlsxDrawingWriter::DrawingMustBeSaved(sheetAndId.Sheet->SheetType(), obj, &opt,
                                              writer.DataStream.OpenXmlNamespaces->IsStrict))
    return;
  start();
  writer.WriteEG_ObjectChoices(sheetAndId, opt, obj);
  // An object an extension draws (a slicer's or a timeline's frame) reports
  // itself as not printable; its part keeps the print setting it was read or
  // made with.
  const bool printable = obj->IsExtension() ? (obj->Get_ObjFlags() & 0x0010) != 0 : obj->Get_IsPrintable();
  writer.WriteClientData(obj->Get_IsLocked(), printable);
  writer.DataStream.WriteEndElement();
}

}  // namespace

void TXlsxDrawingWriter::WriteAbsoluteAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId,
                                             TEscherOPTRecord& opt) {
  WriteAnchorElement(*this, sheetAndId, opt, [&] { WriteStartAbsoluteAnchor(anchor, *sheetAndId.Sheet, &opt); });
}

void TXlsxDrawingWriter::WriteOneCellAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId,
                                            TEscherOPTRecord& opt) {
  WriteAnchorElement(*this, sheetAndId, opt, [&] { WriteStartOneCellAnchor(anchor, *sheetAndId.Sheet, &opt); });
}

void TXlsxDrawingWriter::WriteTwoCellAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId,
                                            TEscherOPTRecord& opt) {
  WriteAnchorElement(*this, sheetAndId, opt, [&] { WriteStartTwoCellAnchor(anchor, *sheetAndId.Sheet, &opt); });
}

TXlsxDrawingWriter::TAnchorValues TXlsxDrawingWriter::AnchorValues(const TClientAnchor& anchor, TSheet& sheet,
                                                                   const TEscherOPTRecord* opt, bool withRectangle) {
  TDrawingSheetSizes sizes(const_cast<TDrawingWorkbook*>(xls), sheet);
  // Where a cell starts on the sheet, in EMU.
  const auto cellStart = [&](int32_t row, int32_t col, int64_t& x, int64_t& y) {
    TClientAnchor corner = anchor;
    corner.FRow1 = row;
    corner.FCol1 = col;
    corner.FDx1 = corner.FDy1 = 0;
    double top = 0, left = 0, height = 0, width = 0;
    corner.CalcImageCoords(top, left, height, width, &sizes);
    x = EmuOf(left).Get_Emu();
    y = EmuOf(top).Get_Emu();
  };
  TAnchorValues v;
  const ZUzObj* obj = opt ? opt->GetObj() : nullptr;
  const TXlsxObjectAsRead* asRead = obj ? obj->XlsxAsRead.get() : nullptr;
  if (asRead && asRead->Anchor && asRead->Anchor->Kind == anchor.CellAnchorType &&
      asRead->Anchor->Made == anchor.Dec()) {
    const TXlsxAnchorAsRead& a = *asRead->Anchor;
    v.Row1 = a.Row1;
    v.Col1 = a.Col1;
    v.Row2 = a.Row2;
    v.Col2 = a.Col2;
    v.RowOff1 = a.RowOff1;
    v.ColOff1 = a.ColOff1;
    v.RowOff2 = a.RowOff2;
    v.ColOff2 = a.ColOff2;
    v.X = a.X;
    v.Y = a.Y;
    v.Cx = a.Cx;
    v.Cy = a.Cy;
    v.StatesEditAs = a.StatesEditAs;
  } else {
    v.Row1 = anchor.FRow1;
    v.Col1 = anchor.FCol1;
    v.Row2 = anchor.FRow2;
    v.Col2 = anchor.FCol2;
    v.RowOff1 = EmuOf(anchor.Dy1Pix(&sizes)).Get_Emu();
    v.ColOff1 = EmuOf(anchor.Dx1Pix(&sizes)).Get_Emu();
    v.RowOff2 = EmuOf(anchor.Dy2Pix(&sizes)).Get_Emu();
    v.ColOff2 = EmuOf(anchor.Dx2Pix(&sizes)).Get_Emu();
    if (anchor.CellAnchorType != TCellAnchorType::TwoCell) {
      double top = 0, left = 0, height = 0, width = 0;
      anchor.CalcImageCoords(top, left, height, width, &sizes);
      v.X = EmuOf(left).Get_Emu();
      v.Y = EmuOf(top).Get_Emu();
      v.Cx = EmuOf(width).Get_Emu();
      v.Cy = EmuOf(height).Get_Emu();
    }
  }
  if (const auto& editAs = obj ? obj->LegacyKept.Control().DrawingEditAs : std::nullopt;
      editAs && editAs->Made == anchor.Dec())
    v.EditAs = editAs->Type;
  // The rectangle from the markers, so that it says what they say.
  if (withRectangle && anchor.CellAnchorType != TCellAnchorType::Absolute && v.Row1 >= 1 && v.Col1 >= 1) {
    int64_t x = 0, y = 0;
    cellStart(v.Row1, v.Col1, x, y);
    v.X = x + v.ColOff1;
    v.Y = y + v.RowOff1;
    if (anchor.CellAnchorType == TCellAnchorType::TwoCell && v.Row2 >= 1 && v.Col2 >= 1) {
      cellStart(v.Row2, v.Col2, x, y);
      v.Cx = std::max<int64_t>(0, x + v.ColOff2 - v.X);
      v.Cy = std::max<int64_t>(0, y + v.RowOff2 - v.Y);
    }
  }
  return v;
}

void TXlsxDrawingWriter::WriteStartAbsoluteAnchor(const TClientAnchor& anchor, TSheet& sheet,
                                                  const TEscherOPTRecord* opt) {
  TOpenXmlWriter& w = DataStream;
  const TAnchorValues v = AnchorValues(anchor, sheet, opt);
  w.WriteStartElement(u"absoluteAnchor", false);
  w.WriteStartElement(u"pos", false);
  w.WriteAtt(u"x", v.X);
  w.WriteAtt(u"y", v.Y);
  w.WriteEndElement();
  w.WriteStartElement(u"ext", false);
  w.WriteAtt(u"cx", v.Cx);
  w.WriteAtt(u"cy", v.Cy);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteStartOneCellAnchor(const TClientAnchor& anchor, TSheet& sheet,
                                                 const TEscherOPTRecord* opt) {
  TOpenXmlWriter& w = DataStream;
  const TAnchorValues v = AnchorValues(anchor, sheet, opt);
  w.WriteStartElement(u"oneCellAnchor", false);
  WriteMarker(u"from", u"xdr", v.Row1, v.Col1, TDrawingCoordinate::Create(v.RowOff1),
              TDrawingCoordinate::Create(v.ColOff1));
  w.WriteStartElement(u"ext", false);
  w.WriteAtt(u"cx", v.Cx);
  w.WriteAtt(u"cy", v.Cy);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteStartTwoCellAnchor(const TClientAnchor& anchor, TSheet& sheet,
                                                 const TEscherOPTRecord* opt) {
  TOpenXmlWriter& w = DataStream;
  const TAnchorValues v = AnchorValues(anchor, sheet, opt);
  w.WriteStartElement(u"twoCellAnchor", false);
  const std::u16string_view editAs = GetZozAnchor(v.EditAs ? *v.EditAs : anchor.FAnchorType);
  w.WriteAtt(u"editAs", editAs.empty() && (v.StatesEditAs || v.EditAs) ? u"twoCell" : editAs);
  WriteMarker(u"from", u"xdr", v.Row1, v.Col1, TDrawingCoordinate::Create(v.RowOff1),
              TDrawingCoordinate::Create(v.ColOff1));
  WriteMarker(u"to", u"xdr", v.Row2, v.Col2, TDrawingCoordinate::Create(v.RowOff2),
              TDrawingCoordinate::Create(v.ColOff2));
}

std::u16string_view TXlsxDrawingWriter::GetZozAnchor(TZozAnchorType anchorType) {
  switch (anchorType) {
    case TZozAnchorType::MoveAndDontResize: return u"oneCell";
    case TZozAnchorType::DontMoveAndDontResize: return u"absolute";
    default: return {};
  }
}

void TXlsxDrawingWriter::WriteClientData(bool locked, bool printable) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"clientData", false);
  if (!locked) w.WriteAtt(u"fLocksWithSheet", false);
  if (!printable) w.WriteAtt(u"fPrintsWithSheet", false);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteEG_ObjectChoices(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt,
                                               const ZUzObj* obj) {
  if (!DrawingMustBeSaved(sheetAndId.Sheet->SheetType(), obj, &opt, DataStream.OpenXmlNamespaces->IsStrict)) return;
  // A form control is written as its control's drawing shape.
  if (IsFormControlKind(ObjectTypeOf(obj))) {
    WriteActiveXDrawing(sheetAndId, opt);
    return;
  }
  switch (ObjectTypeOf(obj)) {
    case TObjectType::Group: WriteGroup(sheetAndId, opt, obj); break;
    case TObjectType::Line:
    case TObjectType::Rectangle:
    case TObjectType::Oval:
    case TObjectType::Arc:
    case TObjectType::Text:
    case TObjectType::Polygon:
    case TObjectType::EditBox:
    case TObjectType::MicrosoftOfficeDrawing: WriteOfficeDrawing(sheetAndId, opt, obj); break;
    case TObjectType::Chart: WriteChartOrExtension(sheetAndId, opt, obj); break;
    case TObjectType::Picture:
      if (obj->Get_IsActiveXWithData() || obj->Get_IsOleObject()) WriteActiveXDrawing(sheetAndId, opt);
      else if (ExtensionOf(obj) == TExtensionType::WebExtension) WriteWebExtension(sheetAndId, opt, obj);
      else WritePicture(*sheetAndId.Sheet, opt);
      break;
    case TObjectType::Comment: WriteComment(sheetAndId, opt); break;
    default: break;
  }
}

void TXlsxDrawingWriter::WritePicture(TSheet& sheet, TEscherOPTRecord& opt) {
  // The picture fill from the property table: the store's picture, its
  // crop and transforms.
  constexpr int32_t kPictureOption = 260;
  const IObjectProperties props = DescribeFromRecords(sheet, opt);
  if (!props->BlipFill && opt.BStorePos(kPictureOption) > 0) props->BlipFill = GetBlipFill(opt);
  WritePic(*props);
}

void TXlsxDrawingWriter::WriteComment(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt) {
  WriteShape(*DescribeFromRecords(*sheetAndId.Sheet, opt), true);
}

void TXlsxDrawingWriter::WriteActiveXDrawing(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt) {
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  // Its own name and description where the control's entry, written from
  // the same object, gives others.
  if (const ZUzObj* obj = opt.GetObj()) {
    const TLegacyVmlControlKept& kept = obj->LegacyKept.Control();
    if (kept.DrawingName && props->FShapeName == kept.DrawingName->Entry) props->FShapeName = kept.DrawingName->Drawing;
    if (kept.DrawingDescr && props->FAltText == kept.DrawingDescr->Entry) props->FAltText = kept.DrawingDescr->Drawing;
  }
  // The drawing's shape as the file wrote it; the legacy shape, written from
  // the same description, keeps the table's look.
  if (const ZUzObj* obj = opt.GetObj(); obj && obj->XlsxLookAsRead) {
    const TXlsxLookAsRead& look = *obj->XlsxLookAsRead;
    GiveLookAsRead(look, obj->XlsxLookEntries, opt, *props);
    // The macro and text link it carried, empty ones too, beside what else
    // the description keeps as read (its anchor).
    if (look.HasMacro || look.HasTextLink) {
      auto asRead = props->_XlsxAsRead ? std::make_shared<TXlsxObjectAsRead>(*props->_XlsxAsRead)
                                       : std::make_shared<TXlsxObjectAsRead>();
      asRead->HasMacro = asRead->HasMacro || look.HasMacro;
      asRead->HasTextLink = asRead->HasTextLink || look.HasTextLink;
      props->_XlsxAsRead = std::move(asRead);
    }
  }
  WriteShape(*props, true);
}

void TXlsxDrawingWriter::WriteOfficeDrawing(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj) {
  TOpenXmlWriter& w = DataStream;
  const TExtensionType extension = ExtensionOf(obj);
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  auto wrap = [&](std::u16string_view prefix, std::u16string_view ns, const std::function<void()>& choice,
                  bool fallbackKeptXml) {
    w.WriteStartAlternateContent();
    w.WriteChoice(prefix, ns);
    choice();
    w.WriteEndElement();
    w.WriteStartElement(u"Fallback", u"mc", false, MarkupCompatibilityNamespace);
    WriteShape(*props, fallbackKeptXml);
    w.WriteEndElement();
    w.WriteEndElement();
  };
  switch (extension) {
    case TExtensionType::Slicer:
      wrap(u"a14", drawingml_xml::kA14Namespace, [&] { WriteChartOrExtension(sheetAndId, opt, obj); }, false);
      break;
    case TExtensionType::TableSlicer:
      wrap(u"sle15", drawingml_xml::kSlicer2012Namespace, [&] { WriteChartOrExtension(sheetAndId, opt, obj); },
           false);
      break;
    case TExtensionType::Timeline:
      wrap(u"tsle", drawingml_xml::kTimeslicerNamespace, [&] { WriteChartOrExtension(sheetAndId, opt, obj); },
           false);
      break;
    case TExtensionType::WebExtension: WriteWebExtension(sheetAndId, opt, obj); break;
    default:
      if (ShapeNeeds2010(opt)) wrap(u"a14", drawingml_xml::kA14Namespace, [&] { WriteShape(*props, true); }, false);
      else WriteShape(*props, false);
      break;
  }
}

bool TXlsxDrawingWriter::ShapeNeeds2010(const TEscherOPTRecord& opt) {
  const TDrawingRichString& text = opt.GetRawTxPr().TextExt;
  return text.HasValue() && text.HasUnknownXml();
}

void TXlsxDrawingWriter::WriteGroup(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj*) {
  TOpenXmlWriter& w = DataStream;
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  w.WriteStartElement(u"grpSp", false);
  WriteNvGrpSpPr(*props, props->XlsxId, props->FShapeName);
  w.WriteStartElement(u"grpSpPr", false);
  // The group's black-and-white mode, as its shapes' is written.
  if (const auto* shape = dynamic_cast<const TShapeProperties*>(props->FShapeOptions.get()))
    if (const IShapeOptionList options = shape->Get_ShapeOptions()) {
      const std::u16string_view bw = GetBWMode(TBwMode(options->AsInt32(TShapeOption::bWMode, 0)));
      if (!bw.empty()) w.WriteAtt(u"bwMode", bw);
    }
  {
    drawingml_xml::TDrawingMLPrefixScope scope(w, u"a");
    WriteXfrm(*props);
    // The group's fills, effects and scene, kept as read.
    for (const UString& xml : props->_XlsxSpPrKept) w.WriteRaw(xml);
  }
  w.WriteEndElement();
  TEscherSpContainerRecord* own = opt.GetSP();
  auto* group = own ? dynamic_cast<TEscherContainerRecord*>(own->Parent()) : nullptr;
  // The members follow the group's own shape in its container; a shape
  // inside another group that its object calls a group (a damaged file's)
  // has none, and is not written again as its container's members.
  if (group && (group->ContainedRecords().Count() == 0 || group->ContainedRecords().Item(0) != own)) group = nullptr;
  if (group) {
    const TEscherRecordList& members = group->ContainedRecords();
    for (int32_t i = 1; i < members.Count(); ++i) {
      TEscherRecord* member = members.Item(i);
      auto* container = dynamic_cast<TEscherContainerRecord*>(member);
      if (auto* nested = dynamic_cast<TEscherSpgrContainerRecord*>(member))
        container = nested->ContainedRecords().Count() > 0
                        ? dynamic_cast<TEscherContainerRecord*>(nested->ContainedRecords().Item(0))
                        : nullptr;
      TEscherSpContainerRecord* shape = ShapeContainerOf(container);
      TEscherOPTRecord* memberOpt = shape ? shape->Opt() : nullptr;
      if (!memberOpt) continue;
      const bool wrapped = WriteStartAlternateContent(sheetAndId.Sheet->SheetType(), *memberOpt);
      WriteEG_ObjectChoices(sheetAndId, *memberOpt, memberOpt->GetObj());
      WriteEndAlternateContent(wrapped);
    }
  }
  w.WriteEndElement();
}

namespace {

// The local name of the element a kept XML text starts with.
std::u16string_view KeptElementName(std::u16string_view xml) {
  size_t start = xml.find(u'<');
  if (start == std::u16string_view::npos) return {};
  ++start;
  size_t end = start;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'/' && xml[end] != u'>' && xml[end] != u'\t' &&
         xml[end] != u'\r' && xml[end] != u'\n')
    ++end;
  std::u16string_view name = xml.substr(start, end - start);
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

// What the shape table holds of a shape's look.
bool IsLookOfTable(std::u16string_view name) {
  return name == u"noFill" || name == u"solidFill" || name == u"gradFill" || name == u"pattFill" ||
         name == u"grpFill" || name == u"ln" || name == u"effectLst" || name == u"effectDag";
}

}  // namespace

void TXlsxDrawingWriter::GiveLookAsRead(const TXlsxLookAsRead& look, const TBytes& entries,
                                        const TEscherOPTRecord& opt, TObjectProperties& props) {
  if (!opt.EffectProps && opt.LookEntries() == entries) {
    props.FShapeFill = nullptr;
    props.FShapeLine = nullptr;
    props.FEffectStyle = nullptr;
    props._XlsxSpPrKept = look.Items;
    props._XlsxSpPrExtKept = look.Extensions;
    return;
  }
  // The look changed: the table's fill, line and effects stand, with what
  // the table does not hold of the file's (a scene, other extensions).
  for (const UString& xml : look.Items)
    if (!IsLookOfTable(KeptElementName(xml))) props._XlsxSpPrKept.push_back(xml);
  for (const UString& xml : look.Extensions)
    if (xml.find(drawingml_xml::kHiddenFillUri) == UString::npos &&
        xml.find(drawingml_xml::kHiddenLineUri) == UString::npos)
      props._XlsxSpPrExtKept.push_back(xml);
}

IObjectProperties TXlsxDrawingWriter::DescribeFromRecords(TSheet& sheet, TEscherOPTRecord& opt) {
  IObjectProperties props = TObjectProperties_Create();
  TEscherSpContainerRecord* sp = opt.GetSP();
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  TDrawingWorkbook* workbook = const_cast<TDrawingWorkbook*>(xls);
  std::shared_ptr<TShapeProperties> shape;
  if (drawing && drawing->HasTree() && sp)
    shape = drawing->GetObjectProperties(workbook, sp, -1, UString(), true);
  if (!shape) shape = TShapeProperties::Create();
  if (!shape->Get_ShapeOptions()) shape->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  // The outline of a shape read from an .xls file: its preset with the
  // adjust values converted (an arrow's measured on the sheet), or its
  // shape type's preset.
  if (!shape->Get_ShapeGeom() && shape->Get_ObjectType() != TObjectType::Group) {
    TDrawingSheetSizes sizes(workbook, sheet);
    IShapeGeom geom = opt.GetGeom(&sizes);
    shape->Set_ShapeGeom(geom ? geom : PresetGeometry(shape->Get_ShapeType(), shape->Get_ShapeOptions()));
  }
  props->FShapeOptions = shape;
  props->XlsxId = opt.ShapeId();
  props->FShapeName = opt.ShapeName();
  props->FAltText = opt.AltText();
  props->FTitle = opt.GetTitle();
  props->FHidden = !opt.Visible();
  // A hyperlink read from an .xls file is held as the record's bytes.
  props->HLinkClick = opt.HLinkClick;
  if (props->HLinkClick.IsNull()) {
    try {
      props->HLinkClick = opt.GetRawHLinkClick(UString());
    } catch (const EDedoDivException&) {  // bytes that do not parse stay with the .xls form alone
    }
  }
  props->HLinkHover = opt.HLinkHover;
  props->FShapeFill = opt.ShapeFill ? opt.ShapeFill : opt.GetFillColor(workbook, std::nullopt, false);
  props->FShapeLine = opt.ShapeLine ? opt.ShapeLine : opt.GetLine(workbook, false, true, false, 0, false);
  props->FEffectStyle = opt.EffectProps;
  // The theme's effect the shape's style names, with its line, fill and
  // font references.
  props->FShapeEffects = opt.GetRawShapeEffects(workbook);
  props->FText = opt.GetRawTxPr();
  if (props->FText.TextExt.IsNull() && shape->Get_Text().HasValue()) props->FText.TextExt = shape->Get_Text();
  props->FTextProperties = std::make_unique<TObjectTextProperties>();
  // Without a text object the text lock keeps its default, on.
  const TTXO* textObject = opt.GetTXO();
  props->FTextProperties->FLockText = textObject ? textObject->Get_LockText() : true;
  if (const ZUzObj* obj = opt.GetObj()) {
    props->FLock = obj->Get_IsLocked();
    props->FPrint = obj->Get_IsPrintable();
    props->FPublished = obj->Get_IsPublished();
    // A control, embedded object or camera picture is shown by the legacy
    // shape of its id; the drawing's shape holds its place and names it.
    if (obj->Get_IsActiveXOrFormControlOrCameraOrOle() && TDrawing::LegacyMustBeSaved(*obj))
      props->LegacyId = UString(1, u'\0') + u"s" + IntToString(int32_t(opt.ShapeId()));
    // A camera picture names the cells it shows from its link formula, which
    // follows inserted cells and renamed sheets.
    if (obj->Get_IsCamera()) {
      props->FIsCameraObject = true;
      if (Print) props->FLinkedFmla = obj->GetFmlaLinkXlsx(Print);
    }
    // The aspect lock of a picture read from an xlsx drawing lives in its
    // options; a camera picture is made from its legacy shape, which keeps
    // only the anchor its drawing shape was read with.
    if (obj->XlsxAsRead && ObjectTypeOf(obj) == TObjectType::Picture && !obj->Get_IsCamera())
      props->FLockAspectRatio = opt.LockAspectRatio();
    obj->GiveXlsxKept(*props);
    // An object read from an xlsx drawing has the description it was read
    // with, never its picture's file name in place of a missing one.
    if (obj->XlsxAsRead) props->FAltText = opt.GetString(897);
    if (Print) props->FMacro = obj->GetObjectMacro(Print);
    // A macro read from the file and not set since is written as the file
    // wrote it ("[0]!Name" would print as a name of a sheet "0").
    if (Print && obj->XlsxAsRead && !obj->XlsxAsRead->MacroAsRead.empty() && !props->FMacro.empty())
      props->FMacro = obj->XlsxAsRead->MacroAsRead;
  }
  if (TTXO* txo = opt.GetTXO(); txo && Print && txo->LinkedText && txo->LinkedText->Tokens() &&
                                 txo->LinkedText->Tokens()->Count() > 0)
    props->FLinkedFmla = TFormulaConvertInternalToText::AsString(*txo->LinkedText->Tokens(), 0, 0, nullptr, Print,
                                                                 TZozConsts::Max_FormulaStringConstant(), true,
                                                                 TWState());
  // The transform: the child anchor inside a group, the anchor's rectangle
  // at the top level (else none: the anchor places the object), and a
  // group's own space.
  std::optional<std::array<int64_t, 4>> bounds;
  const TClientAnchor anchor = opt.GetAnchor(bounds);
  const ZUzObj* client = opt.GetObj();
  // An object read from an xlsx drawing states its place in its transform
  // as well; a chart or another frame keeps the empty transform its kind is
  // written with, and so do objects of other origins for now.
  const bool placed = client && client->XlsxAsRead && ObjectTypeOf(client) != TObjectType::Chart &&
                      ExtensionOf(client) == TExtensionType::None;
  if (sp && sp->ChildAnchor()) {
    std::array<int64_t, 4> child = sp->ChildAnchor()->Bounds64();
    if (auto* childAnchor = dynamic_cast<TEscherChildAnchorRecord*>(sp->ChildAnchor()))
      childAnchor->SwapCoords(&child, opt.Rotation());
    props->Offs = TDrawingPoint::Create(TDrawingCoordinate::Create(child[0]), TDrawingCoordinate::Create(child[1]));
    props->Ext = TUISize::Create(double(child[2] - child[0]), double(child[3] - child[1]));
  } else if (placed && sp && sp->ClientAnchor() && anchor.HasValue() && !anchor.FChartCoords) {
    // At the top level: the object's place on the sheet as its anchor
    // element states it; a shape turned by a quarter has its frame across
    // the anchor's rectangle.
    const TAnchorValues v = AnchorValues(anchor.Inc(), sheet, &opt, true);
    std::array<int64_t, 4> box{v.X, v.Y, v.X + v.Cx, v.Y + v.Cy};
    double r = std::fmod(opt.Rotation(), 360.0);
    if (r < 0) r += 360;
    if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
      const double cx = (double(box[0]) + double(box[2])) / 2, cy = (double(box[1]) + double(box[3])) / 2;
      const int64_t left = int64_t(ZozMath::Round(cx - double(v.Cy) / 2));
      const int64_t top = int64_t(ZozMath::Round(cy - double(v.Cx) / 2));
      box = {left, top, left + v.Cy, top + v.Cx};
    }
    props->Offs = TDrawingPoint::Create(TDrawingCoordinate::Create(box[0]), TDrawingCoordinate::Create(box[1]));
    props->Ext = TUISize::Create(double(box[2] - box[0]), double(box[3] - box[1]));
  } else if (bounds) {
    props->Offs = TDrawingPoint::Create(TDrawingCoordinate::Create((*bounds)[0]),
                                        TDrawingCoordinate::Create((*bounds)[1]));
    props->Ext = TUISize::Create(double((*bounds)[2] - (*bounds)[0]), double((*bounds)[3] - (*bounds)[1]));
  }
  if (bounds) {
    props->ChOffs = TDrawingPoint::Create(TDrawingCoordinate::Create((*bounds)[0]),
                                          TDrawingCoordinate::Create((*bounds)[1]));
    props->ChExt = TUISize::Create(double((*bounds)[2] - (*bounds)[0]), double((*bounds)[3] - (*bounds)[1]));
  }
  return props;
}

}  // namespace dedodiv
