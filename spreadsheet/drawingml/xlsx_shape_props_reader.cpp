// Reading a drawing object's shape properties ("spPr") and style references
// ("style"). The flags left by the hidden fill and line extensions of spPr
// are read back by the fill and line references of the style that follows.

#include <cmath>
#include <functional>
#include <memory>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/drawing/shape_xml_reader.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

using namespace drawingml_xml;

namespace {

bool IsNoFill(const IFillStylePtr& fill) { return fill && dynamic_cast<const TNoFill*>(fill.get()) != nullptr; }

}  // namespace

TShapeProperties& TXlsxDrawingLoader::EnsureShapeOptions(TObjectProperties& props) {
  auto shape = std::dynamic_pointer_cast<TShapeProperties>(props.FShapeOptions);
  if (!shape) {
    shape = TShapeProperties::Create();
    props.FShapeOptions = shape;
  }
  if (!shape->Get_ShapeOptions()) shape->Set_ShapeOptions(TShapeOptionList::TShapeOptionList_Create());
  return *shape;
}

TBwMode TXlsxDrawingLoader::GetBwMode(std::u16string_view text) {
  static constexpr std::pair<std::u16string_view, TBwMode> kModes[] = {
      {u"auto", TBwMode::Automatic},       {u"gray", TBwMode::GrayScale},
      {u"ltGray", TBwMode::LightGrayScale}, {u"invGray", TBwMode::InverseGray},
      {u"grayWhite", TBwMode::GrayOutline}, {u"blackGray", TBwMode::BlackTextLine},
      {u"blackWhite", TBwMode::HighContrast}, {u"black", TBwMode::Black},
      {u"white", TBwMode::White},          {u"hidden", TBwMode::DontShow},
  };
  for (const auto& [name, mode] : kModes)
    if (text == name) return mode;
  return TBwMode::Color;
}

void TXlsxDrawingLoader::ReadSpPr(const IObjectProperties& props, TSpPrType context) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  TShapeProperties& shape = EnsureShapeOptions(*props);
  shape.Get_ShapeOptions()->SetLong(TShapeOption::bWMode, int64_t(GetBwMode(r.GetAttribute(u"bwMode"))), 0);
  // A shape standing for a legacy shape keeps its look as read as well: its
  // object's records hold it in their own terms only.
  std::shared_ptr<TXlsxLookAsRead> look;
  if (context == TSpPrType::All && !props->LegacyId.empty()) {
    look = std::make_shared<TXlsxLookAsRead>();
    if (const TXlsxObjectAsRead* asRead = props->_XlsxAsRead.get()) {
      look->HasMacro = asRead->HasMacro;
      look->HasTextLink = asRead->HasTextLink;
    }
  }
  ReadXlsxChildren(r, [&] {
    const UString name = r.RecordName();
    // The transform and the geometry are the model's; a picture fill names
    // a part of the package, which a kept copy does not follow.
    if (!look || name == u"xfrm" || name == u"custGeom" || name == u"prstGeom") {
      ReadSpPrChild(props, context);
      return;
    }
    if (name == u"blipFill") {
      look.reset();
      ReadSpPrChild(props, context);
      return;
    }
    const UString xml = r.GetXml();
    if (name == u"extLst")
      ReadKeptFragment(xml, [&](TXlsxDrawingLoader& kept) {
        TOpenXmlReader& k = kept.DataStream;
        ReadXlsxChildren(k, [&] { look->Extensions.push_back(k.GetXml()); });
      });
    else
      look->Items.push_back(xml);
    ReadKeptFragment(xml, [&](TXlsxDrawingLoader& kept) { kept.ReadSpPrChild(props, context); });
  });
  if (look) props->_XlsxLookAsRead = std::move(look);
}

void TXlsxDrawingLoader::ReadKeptFragment(const UString& xml, const std::function<void(TXlsxDrawingLoader&)>& read) {
  auto stream = TMemoryStream_Create(TUTF8EncodingNoBom::Instance().GetBytes(xml));
  std::unique_ptr<TOpenXmlReader> reader =
      TOpenXmlReader::CreateFromSimpleStream(*stream, DataStream.OpenXmlNamespaces->IsStrict);
  reader->DefaultNamespace = DataStream.DefaultNamespace;
  if (!reader->NextTag() || reader->Eof()) return;
  TXlsxDrawingLoader loader(*reader, xls);
  loader.HyperlinkBase = HyperlinkBase;
  loader.ErrorOnInvalidHyperlink = ErrorOnInvalidHyperlink;
  loader.RecoveryMode = RecoveryMode;
  read(loader);
}

void TXlsxDrawingLoader::ReadSpPrChild(const IObjectProperties& props, TSpPrType context) {
  TOpenXmlReader& r = DataStream;
  const bool c15 = context == TSpPrType::C15Chart;
  if (!c15) {
    IFillStylePtr fill;
    if (ReadEG_Fill(fill)) {
      if (fill) props->FShapeFill = TShapeFill_Create(!IsNoFill(fill), fill);
      return;
    }
    if (ParseEffectStyle(props->FEffectStyle)) return;
  }
  const UString& name = r.RecordName();
  if (name == u"xfrm") {
    if (context == TSpPrType::All) ReadXfrm(props);
    else r.FinishTagAndIgnoreChildren();
  } else if (name == u"custGeom" || name == u"prstGeom") {
    if (context == TSpPrType::Chart) r.FinishTagAndIgnoreChildren();
    else if (name == u"custGeom") ReadCustGeom(props);
    else ReadPrstGeom(props);
  } else if (name == u"ln") {
    if (c15) r.FinishTagAndIgnoreChildren();
    else ReadLn(props->FShapeLine, true);
  } else if (name == u"extLst") {
    if (c15) r.FinishTagAndIgnoreChildren();
    else ReadSpPr_ExtLst(props);
  } else if (c15) {
    r.FinishTagAndIgnoreChildren();
  } else {
    props->_XlsxSpPrKept.push_back(r.GetXml());
  }
}

void TXlsxDrawingLoader::ReadXfrm(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  TShapeProperties& shape = EnsureShapeOptions(*props);
  shape.Set_FlipH(r.GetAttributeAsBool(u"flipH", false));
  shape.Set_FlipV(r.GetAttributeAsBool(u"flipV", false));
  double rotation = r.GetAttributeAsAngle(u"rot", 0);
  if (shape.Get_FlipH() != shape.Get_FlipV()) rotation = -rotation;
  shape.Get_ShapeOptions()->Set1616(TShapeOption::Rotation, rotation, 0);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"off") props->Offs = ReadPoint();
    else if (name == u"ext") props->Ext = ReadSize();
    else if (name == u"chOff") props->ChOffs = ReadPoint();
    else if (name == u"chExt") props->ChExt = ReadSize();
    else r.FinishTagAndIgnoreChildren();
  });
}

TDrawingPoint TXlsxDrawingLoader::ReadPoint() {
  TOpenXmlReader& r = DataStream;
  const TDrawingPoint p = TDrawingPoint::Create(r.GetAttributeAsDrawingCoord(u"x", TDrawingCoordinate::Create(0)),
                                                r.GetAttributeAsDrawingCoord(u"y", TDrawingCoordinate::Create(0)));
  r.FinishTagAndIgnoreChildren();
  return p;
}

TUISize TXlsxDrawingLoader::ReadSize() {
  TOpenXmlReader& r = DataStream;
  const TUISize s = TUISize::Create(double(r.GetAttributeAsLong(u"cx", 0)), double(r.GetAttributeAsLong(u"cy", 0)));
  r.FinishTagAndIgnoreChildren();
  return s;
}

TShapeType TXlsxDrawingLoader::GetAutoShapeKind(std::u16string_view presetName) {
  return TDrawingPresetGeom::FromString(presetName).value_or(TShapeType::NotPrimitive);
}

void TXlsxDrawingLoader::ReadPrstGeom(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TShapeProperties& shape = EnsureShapeOptions(*props);
  const UString preset = r.GetAttribute(u"prst");
  shape.Set_ShapeType(GetAutoShapeKind(preset));
  TXlsxShapeReader reader(r);
  shape.Set_ShapeGeom(reader.ReadShapeDef(preset));
  ReadGeomGuideList(props);
}

void TXlsxDrawingLoader::ReadCustGeom(const IObjectProperties& props) {
  TShapeProperties& shape = EnsureShapeOptions(*props);
  TXlsxShapeReader reader(DataStream);
  shape.Set_ShapeGeom(reader.ReadShapeDef(UString()));
}

void TXlsxDrawingLoader::ReadGeomGuideList(const IObjectProperties& props) {
  TShapeProperties& shape = EnsureShapeOptions(*props);
  const IShapeGeom geom = shape.Get_ShapeGeom();
  if (!geom) return;
  for (int32_t i = 0; i < geom->AvList().Count(); ++i) ReadGd(shape, geom->AvList().Item(i));
}

void TXlsxDrawingLoader::ReadGd(TShapeProperties& shape, const IShapeGuide& guide) {
  if (!guide) return;
  const std::optional<TShapeOption> option = TShapePresets::GetBiff8Adjust(guide->Name());
  if (!option) return;
  const auto* constant = dynamic_cast<const TShapeVal*>(guide->Fmla());
  if (!constant) return;
  int64_t def = 0;
  const int64_t value = TShapePresets::ConvertAdjustToBiff8(*option, shape.Get_ShapeType(), constant->Val, def);
  shape.Get_ShapeOptions()->SetLong(*option, value, def);
}

void TXlsxDrawingLoader::ReadSpPr_ExtLst(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"ext") {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    const UString uri = r.GetAttribute(u"uri");
    if (uri == kShadowObscuredUri || uri == kHiddenFillUri || uri == kHiddenLineUri)
      ReadSpPr_Ext(props);
    else
      props->_XlsxSpPrExtKept.push_back(r.GetXml());
  });
}

void TXlsxDrawingLoader::ReadSpPr_Ext(const IObjectProperties& props) {
  const UString uri = DataStream.GetAttribute(u"uri");
  if (uri == kShadowObscuredUri) ReadShadowObscured(props);
  else if (uri == kHiddenFillUri) ReadHiddenFill(props);
  else if (uri == kHiddenLineUri) ReadHiddenLine(props);
  else DataStream.FinishTagAndIgnoreChildren();
}

void TXlsxDrawingLoader::ReadShadowObscured(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (IsA14Element(r, u"shadowObscured")) {
      const bool value = r.GetAttributeAsBool(u"val", false);
      EnsureShapeOptions(*props).Get_ShapeOptions()->SetBool(TShapeOption::fshadowObscured, value, 0);
    }
    r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadHiddenFill(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (!IsA14Element(r, u"hiddenFill")) {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    bool first = true;
    ReadXlsxChildren(r, [&] {
      IFillStylePtr fill;
      if (!first || !ReadEG_Fill(fill)) {
        r.FinishTagAndIgnoreChildren();
        first = false;
        return;
      }
      first = false;
      if (fill && IsEmptyFill(props->FShapeFill)) {
        props->FForceNoFill = props->FShapeFill && IsNoFill(props->FShapeFill->Get_FillStyle());
        props->FIsHiddenFill = true;
        props->FShapeFill = TShapeFill_Create(false, fill);
      }
    });
  });
}

void TXlsxDrawingLoader::ReadHiddenLine(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (!IsA14Element(r, u"hiddenLine") || !IsEmptyLine(props->FShapeLine)) {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    const IShapeLine& line = props->FShapeLine;
    props->FForceNoLine = line && line->Get_LineStyle() && IsNoFill(line->Get_LineStyle()->Get_Fill());
    props->FIsHiddenLine = true;
    ReadLn(props->FShapeLine, false);
  });
}

bool TXlsxDrawingLoader::IsEmptyFill(const IShapeFill& fill) {
  return !fill || !fill->Get_FillStyle() || IsNoFill(fill->Get_FillStyle()) || !fill->Get_HasFill();
}

bool TXlsxDrawingLoader::IsEmptyLine(const IShapeLine& line) {
  if (!line || !line->Get_LineStyle()) return true;
  const IFillStylePtr fill = line->Get_LineStyle()->Get_Fill();
  return !fill || IsNoFill(fill) || !line->Get_HasLine();
}

void TXlsxDrawingLoader::ReadLn(IShapeLine& line, bool hasLine) {
  ILineStylePtr style = ReadLineStyle();
  if (!line) {
    line = TShapeLine_Create(hasLine, std::move(style));
    return;
  }
  line->Set_LineStyle(std::move(style));
  line->Set_HasLine(hasLine);
}

// --- style references ---

void TXlsxDrawingLoader::ReadStyle(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"lnRef") ReadLnRef(props);
    else if (name == u"fillRef") ReadFillRef(props);
    else if (name == u"effectRef") ReadEffectRef(props);
    else if (name == u"fontRef") ReadFontRef(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

TFormattingType TXlsxDrawingLoader::GetFormattingType(int32_t index) {
  if (index >= 1000) index -= 1000;
  return index <= 0 ? TFormattingType::Subtle : TFormattingType(index - 1);
}

void TXlsxDrawingLoader::ReadLnRef(const IObjectProperties& props) {
  const int32_t index = DataStream.GetAttributeAsInt(u"idx", 0);
  const TDrawingColor color = GetDrawingColor();
  const bool hasLine = index != 0 && index != 1000;
  IShapeLine& line = props->FShapeLine;
  if (props->FForceNoLine || line) {
    if (!line) line = TShapeLine_Create(false, nullptr);
    if (props->FForceNoLine) line->Set_HasLine(false);
    else if (!line->Get_HasLine()) line->Set_HasLine(hasLine);
    line->Set_ThemeStyle(GetFormattingType(index));
    line->Set_ThemeColor(color);
  } else {
    line = TShapeLine_Create(hasLine, nullptr, color, GetFormattingType(index));
  }
}

IShapeFill TXlsxDrawingLoader::GetShapeFill(int32_t index, const TDrawingColor& color, const IShapeFill& current,
                                            bool forceNoFill, bool isHidden) {
  const bool useThemeBk = index >= 1000;
  if (useThemeBk) index -= 1000;
  // The index names a column of the theme's style matrix: none below the first.
  if (index < 0) index = 0;
  IFillStylePtr style = current ? current->Get_FillStyle() : nullptr;
  const bool noFill = forceNoFill || IsNoFill(style) || (index == 0 && !style);
  if (isHidden && !noFill) style = nullptr;
  const TFormattingType themeStyle = index != 0 ? TFormattingType(index - 1) : TFormattingType::Subtle;
  return TShapeFill_Create(std::move(style), !noFill, themeStyle, color, useThemeBk);
}

void TXlsxDrawingLoader::ReadFillRef(const IObjectProperties& props) {
  const int32_t index = DataStream.GetAttributeAsInt(u"idx", 0);
  const TDrawingColor color = GetDrawingColor();
  props->FShapeFill = GetShapeFill(index, color, props->FShapeFill, props->FForceNoFill, props->FIsHiddenFill);
}

void TXlsxDrawingLoader::ReadEffectRef(const IObjectProperties& props) {
  const int32_t index = DataStream.GetAttributeAsInt(u"idx", 0);
  const TDrawingColor color = GetDrawingColor();
  props->FShapeEffects = TShapeEffects_Create(TFormattingType(index), color);
}

void TXlsxDrawingLoader::ReadFontRef(const IObjectProperties& props) {
  const UString idx = DataStream.GetAttribute(u"idx");
  const TDrawingColor color = GetDrawingColor();
  const TFontScheme scheme =
      idx == u"major" ? TFontScheme::Major : (idx == u"minor" ? TFontScheme::Minor : TFontScheme::None);
  EnsureShapeOptions(*props).Set_ShapeThemeFont(TShapeFont_Create(scheme, color));
}

}  // namespace dedodiv
