// Writing DrawingML text: text bodies and the character properties of runs.

#include <cmath>

#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

using namespace drawingml_xml;

namespace {

template <size_t N>
std::u16string_view NameAt(const std::u16string_view (&names)[N], int32_t i) {
  return i >= 0 && size_t(i) < N ? names[i] : std::u16string_view();
}

constexpr std::u16string_view kUnderlineText[] = {
    u"none",    u"words",       u"sng",     u"dbl",          u"heavy",         u"dotted",
    u"dottedHeavy", u"dash",    u"dashHeavy", u"dashLong",   u"dashLongHeavy", u"dotDash",
    u"dotDashHeavy", u"dotDotDash", u"dotDotDashHeavy", u"wavy", u"wavyHeavy", u"wavyDbl"};
constexpr std::u16string_view kStrikeText[] = {u"noStrike", u"sngStrike", u"dblStrike"};
constexpr std::u16string_view kCapText[] = {u"none", u"small", u"all"};
constexpr std::u16string_view kAlignText[] = {u"l", u"ctr", u"r", u"just", u"justLow", u"dist", u"thaiDist"};
constexpr std::u16string_view kFontAlignText[] = {u"auto", u"t", u"ctr", u"base", u"b"};
constexpr std::u16string_view kVerticalText[] = {u"horz",   u"vert",          u"vert270",       u"wordArtVert",
                                                 u"eaVert", u"mongolianVert", u"wordArtVertRtl"};

void WriteRunFont(TOpenXmlWriter& w, std::u16string_view element, const TThemeTextFont& font) {
  w.WriteStartElement(element, false);
  if (font.FTypeface.empty()) w.WriteEmptyAtt(u"typeface");
  else w.WriteAtt(u"typeface", font.FTypeface);
  w.WriteAtt(u"panose", font.FPanose, true);
  w.WriteAtt(u"pitchFamily", int32_t(font.FPitch), 0);
  // The schema's character set is a signed byte.
  const int32_t charset = int32_t(font.FCharSet) & 0xFF;
  w.WriteAtt(u"charset", charset > 127 ? charset - 256 : charset, int32_t(TFontCharSet::Default));
  w.WriteEndElement();
}

void WriteNullableBool(TOpenXmlWriter& w, std::u16string_view name, const NullableBoolean& v) {
  if (v.HasValue()) w.WriteAtt(name, v.Value());
}

}  // namespace

std::u16string_view TXlsxDrawingWriter::GetUnderline(TDrawingUnderlineStyle value) {
  return NameAt(kUnderlineText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetStrike(TDrawingTextStrike value) {
  return NameAt(kStrikeText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetCap(TDrawingTextCapitalization value) {
  return NameAt(kCapText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetDrawingAlign(TDrawingAlignment value) {
  return NameAt(kAlignText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetDrawingFontAlign(TDrawingFontAlign value) {
  return NameAt(kFontAlignText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetVerticalText(TTextVerticalType value) {
  return NameAt(kVerticalText, int32_t(value));
}
std::u16string_view TXlsxDrawingWriter::GetTextVertOverflow(TTextVertOverflow value) {
  switch (value) {
    case TTextVertOverflow::Clip: return u"clip";
    case TTextVertOverflow::Ellipsis: return u"ellipsis";
    default: return u"overflow";
  }
}
std::u16string_view TXlsxDrawingWriter::GetTextHorzOverflow(TTextHorzOverflow value) {
  return value == TTextHorzOverflow::Clip ? u"clip" : u"overflow";
}
std::u16string_view TXlsxDrawingWriter::GetAnchorFromVAlign(TVZozAlignment value) {
  switch (value) {
    case TVZozAlignment::center: case TVZozAlignment::justify: case TVZozAlignment::distributed: return u"ctr";
    case TVZozAlignment::bottom: return u"b";
    default: return u"t";
  }
}

void TXlsxDrawingWriter::WriteRpr(std::u16string_view elementName, const TDrawingTextProperties& props,
                                  bool deferred) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, deferred);
  WriteRprAtts(props);
  WriteRprElements(props);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteRprAtts(const TDrawingTextProperties& props) {
  TOpenXmlWriter& w = DataStream;
  const TDrawingTextAttributes& a = props.Attributes;
  WriteNullableBool(w, u"kumimoji", a.Kumimoji);
  w.WriteAtt(u"lang", a.Lang, true);
  w.WriteAtt(u"altLang", a.AltLang, true);
  if (a.Size.HasValue()) w.WriteAtt(u"sz", a.Size.Value());
  WriteNullableBool(w, u"b", a.Bold);
  WriteNullableBool(w, u"i", a.Italic);
  if (a.Underline.HasValue()) w.WriteAtt(u"u", GetUnderline(a.Underline.Value()), true);
  if (a.Strike.HasValue()) w.WriteAtt(u"strike", GetStrike(a.Strike.Value()), true);
  if (a.Kern.HasValue()) w.WriteAtt(u"kern", a.Kern.Value());
  if (a.Capitalization.HasValue()) w.WriteAtt(u"cap", GetCap(a.Capitalization.Value()), true);
  if (a.Spacing.HasValue()) w.WriteAtt(u"spc", a.Spacing.Value().Get_Emu());
  WriteNullableBool(w, u"normalizeH", a.NormalizeH);
  if (a.Baseline.HasValue()) w.WriteAttPercent(u"baseline", a.Baseline.Value());
  WriteNullableBool(w, u"noProof", a.NoProof);
  if (a.Dirty) w.WriteAtt(u"dirty", true);
  if (a.Err) w.WriteAtt(u"err", true);
  if (a.SmartTagClean) w.WriteAtt(u"smtClean", true);
  if (a.SmartTagId != 0) w.WriteAtt(u"smtId", a.SmartTagId);
  w.WriteAtt(u"bmk", a.BookmarkLinkTarget, true);
}

void TXlsxDrawingWriter::WriteRprElements(const TDrawingTextProperties& props) {
  TOpenXmlWriter& w = DataStream;
  if (props.Line) WriteLn(props.Line.get(), true, false);
  if (props.Fill) WriteFill(props.Fill.get(), true);
  if (props.Effects) WriteEffectProperties(props.Effects.get());
  if (props.Highlight.HasValue()) {
    w.WriteStartElement(u"highlight", false);
    WriteColorDef(props.Highlight.Value());
    w.WriteEndElement();
  }
  if (props.Underline.HasValue()) {
    if (!props.Underline.xmlLine.empty()) w.WriteRaw(props.Underline.xmlLine);
    if (!props.Underline.xmlFill.empty()) w.WriteRaw(props.Underline.xmlFill);
  }
  if (props.Latin.HasValue()) WriteRunFont(w, u"latin", props.Latin.Value());
  if (props.EastAsian.HasValue()) WriteRunFont(w, u"ea", props.EastAsian.Value());
  if (props.ComplexScript.HasValue()) WriteRunFont(w, u"cs", props.ComplexScript.Value());
  if (props.Symbol.HasValue()) WriteRunFont(w, u"sym", props.Symbol.Value());
  WriteDrawingHLink(u"hlinkClick", props.HyperlinkClick);
  WriteDrawingHLink(u"hlinkMouseOver", props.HyperlinkMouseOver);
  if (props.RightToLeft) {
    w.WriteStartElement(u"rtl", false);
    w.WriteAtt(u"val", true);
    w.WriteEndElement();
  }
}

void TXlsxDrawingWriter::WriteTxBody(std::u16string_view elementName, const TTxPr& txPr, bool keptXml) {
  if (txPr.IsEmpty()) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    WriteBodyPr(txPr.BodyPr);
    WriteLstStyle(txPr.LstStyle);
    WritePs(txPr.TextExt, keptXml);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteShapeTxBody(const TTxPr& txPr, bool keptXml) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"txBody", false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    if (txPr.BodyPr.HasValue() && !txPr.BodyPr.xml.empty()) w.WriteRaw(txPr.BodyPr.xml);
    else WriteBodyPr(txPr.BodyPr);
    WriteLstStyle(txPr.LstStyle);
    WritePs(txPr.TextExt, keptXml);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteBodyPr(const TBodyPr& bodyPr) {
  TOpenXmlWriter& w = DataStream;
  if (bodyPr.IsNull() && !bodyPr.xml.empty()) {
    w.WriteRaw(bodyPr.xml);
    return;
  }
  w.WriteStartElement(u"bodyPr", false);
  if (bodyPr.HasValue()) {
    if (bodyPr.Rotation) {
      const double units = *bodyPr.Rotation * 60000;
      if (std::isfinite(units) && std::llround(units) != 0) w.WriteAttAsAngle(u"rot", *bodyPr.Rotation);
    }
    w.WriteAtt(u"vertOverflow", GetTextVertOverflow(bodyPr.TextVertOverflow));
    w.WriteAtt(u"horzOverflow", GetTextHorzOverflow(bodyPr.TextHorzOverflow));
    if (bodyPr.VerticalType != TTextVerticalType::Horz) w.WriteAtt(u"vert", GetVerticalText(bodyPr.VerticalType));
    if (bodyPr.Wrap) w.WriteAtt(u"wrap", u"square");
    auto inset = [&](std::u16string_view name, const std::optional<TDrawingCoordinate>& v, int64_t def) {
      if (v && v->Get_Emu() != def) w.WriteAtt(name, v->Get_Emu());
    };
    inset(u"lIns", bodyPr.l, 91440);
    inset(u"tIns", bodyPr.t, 45720);
    inset(u"rIns", bodyPr.r, 91440);
    inset(u"bIns", bodyPr.b, 45720);
    w.WriteAtt(u"anchor", GetAnchorFromVAlign(bodyPr.VAlign));
    if (bodyPr.CenterInShape) w.WriteAtt(u"anchorCtr", true);
    if (bodyPr.Upright) w.WriteAtt(u"upright", true);
    if (bodyPr.Autofit) {
      w.WriteStartElement(u"spAutoFit", false);
      w.WriteEndElement();
    }
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteShapeBodyPr(const TShapeOptionList& options, TVZozAlignment vAlign,
                                          int32_t rotationCode, bool useTextMargins,
                                          std::optional<TTextVertOverflow> vertOverflow,
                                          std::optional<TTextHorzOverflow> horzOverflow) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"bodyPr", false);
  const TTextVertOverflow vo = vertOverflow.value_or(TTextVertOverflow::Clip);
  if (vo != TTextVertOverflow::Overflow) w.WriteAtt(u"vertOverflow", GetTextVertOverflow(vo));
  const TTextHorzOverflow ho = horzOverflow.value_or(TTextHorzOverflow::Clip);
  if (ho != TTextHorzOverflow::Overflow) w.WriteAtt(u"horzOverflow", GetTextHorzOverflow(ho));
  if (rotationCode > 0)
    w.WriteAtt(u"vert", rotationCode == 1 ? u"wordArtVert" : rotationCode == 2 ? u"vert270" : rotationCode == 3 ? u"vert" : u"horz");
  w.WriteAtt(u"wrap", options.AsInt32(TShapeOption::WrapText, 0) == 2 ? u"none" : u"square");
  if (useTextMargins) {
    auto inset = [&](std::u16string_view name, TShapeOption option, int32_t def) {
      const int32_t v = options.AsInt32(option, def);
      if (v != def) w.WriteAtt(name, v);
    };
    inset(u"lIns", TShapeOption::dxTextLeft, 91440);
    inset(u"tIns", TShapeOption::dyTextTop, 45720);
    inset(u"rIns", TShapeOption::dxTextRight, 91440);
    inset(u"bIns", TShapeOption::dyTextBottom, 45720);
  } else {
    w.WriteAtt(u"lIns", int32_t(18288));
    w.WriteAtt(u"tIns", int32_t(22860));
    w.WriteAtt(u"rIns", int32_t(0));
    w.WriteAtt(u"bIns", int32_t(0));
  }
  const int32_t anchor = options.AsInt32(TShapeOption::anchorText, -1);
  std::u16string_view anchorText;
  if (anchor <= 0) anchorText = GetAnchorFromVAlign(vAlign);
  else if (anchor == 1 || anchor == 4) anchorText = u"ctr";
  else if (anchor == 2 || anchor == 5 || anchor == 7 || anchor == 9) anchorText = u"b";
  else anchorText = u"t";
  w.WriteAtt(u"anchor", anchorText);
  w.WriteAtt(u"anchorCtr", anchor >= 3 && anchor <= 5);
  if ((options.AsUInt32(TShapeOption::fFitTextToShape, 0) & 0x20002u) == 0x20002u) {
    w.WriteStartElement(u"spAutoFit", false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteLstStyle(const UString& xml) {
  if (!xml.empty()) DataStream.WriteRaw(xml);
}

void TXlsxDrawingWriter::WritePs(const TDrawingRichString& text, bool keptXml) {
  TOpenXmlWriter& w = DataStream;
  if (text.Get_ParagraphCount() == 0) {
    w.WriteStartElement(u"p", false);
    w.WriteEndElement();
    return;
  }
  for (const TDrawingTextParagraph& p : text.Get_Paragraphs()) {
    w.WriteStartElement(u"p", false);
    WritePpr(p.Get_Properties());
    for (const TDrawingTextRun& run : p.Get_Runs()) WriteR(run);
    // Paragraph content the model does not interpret goes back after the
    // runs it was read with, never in their place.
    if (keptXml && !p.Get_UnknownXml().empty()) w.WriteRaw(p.Get_UnknownXml());
    WriteRpr(u"endParaRPr", p.Get_EndParagraphProperties(), true);
    w.WriteEndElement();
  }
}

void TXlsxDrawingWriter::WritePpr(const TDrawingParagraphProperties& props) {
  TOpenXmlWriter& w = DataStream;
  const TDrawingParagraphProperties empty = TDrawingParagraphProperties::GetEmpty();
  w.WriteStartElement(u"pPr", true);
  if (props.MarL != empty.MarL) w.WriteAtt(u"marL", props.MarL);
  if (props.MarR != empty.MarR) w.WriteAtt(u"marR", props.MarR);
  if (props.Lvl != empty.Lvl) w.WriteAtt(u"lvl", props.Lvl);
  if (props.Indent != empty.Indent) w.WriteAtt(u"indent", props.Indent.Get_Emu());
  if (props.Algn.HasValue()) w.WriteAtt(u"algn", GetDrawingAlign(props.Algn.Value()), true);
  if (props.DefTabSz != empty.DefTabSz) w.WriteAtt(u"defTabSz", props.DefTabSz.Get_Emu());
  if (props.Rtl.HasValue()) w.WriteAtt(u"rtl", props.Rtl.Value());
  if (!props.EaLnBrk) w.WriteAtt(u"eaLnBrk", false);
  if (props.FontAlgn != TDrawingFontAlign::BaseLine) w.WriteAtt(u"fontAlgn", GetDrawingFontAlign(props.FontAlgn), true);
  if (!props.LatinLnBrk) w.WriteAtt(u"latinLnBrk", false);
  if (props.HangingPunct) w.WriteAtt(u"hangingPunct", true);
  if (!props.UnknownXml.empty()) w.WriteRaw(props.UnknownXml);
  if (props.HasDefaultTextRunProperties) WriteRpr(u"defRPr", props.DefaultTextRunProperties, false);
  if (!props.UnknownXmlAfterDefaults.empty()) w.WriteRaw(props.UnknownXmlAfterDefaults);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteR(const TDrawingTextRun& run) {
  TOpenXmlWriter& w = DataStream;
  if (run.Get_IsBreak()) {
    w.WriteStartElement(u"br", false);
    WriteRpr(u"rPr", run.TextProperties, true);
    w.WriteEndElement();
    return;
  }
  if (run.Get_IsFieldName()) {
    w.WriteStartElement(u"fld", false);
    w.WriteAtt(u"id", run.FieldId, true);
    w.WriteAtt(u"type", run.FieldName);
  } else {
    w.WriteStartElement(u"r", false);
  }
  WriteRpr(u"rPr", run.TextProperties, true);
  w.WriteElement(u"t", run.Text);
  w.WriteEndElement();
}

}  // namespace dedodiv
