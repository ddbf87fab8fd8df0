// Reading DrawingML text: text bodies (body properties, list style,
// paragraphs of runs, line breaks and fields) and the character properties
// of runs.

#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

using namespace drawingml_xml;

namespace {

template <class E, size_t N>
int32_t IndexIn(const std::u16string_view (&names)[N], std::u16string_view text) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == text) return int32_t(i);
  return -1;
}

constexpr std::u16string_view kUnderlineNames[] = {
    u"none",    u"words",       u"sng",     u"dbl",          u"heavy",         u"dotted",
    u"dottedHeavy", u"dash",    u"dashHeavy", u"dashLong",   u"dashLongHeavy", u"dotDash",
    u"dotDashHeavy", u"dotDotDash", u"dotDotDashHeavy", u"wavy", u"wavyHeavy", u"wavyDbl"};
constexpr std::u16string_view kStrikeNames[] = {u"noStrike", u"sngStrike", u"dblStrike"};
constexpr std::u16string_view kCapNames[] = {u"none", u"small", u"all"};
constexpr std::u16string_view kAlignNames[] = {u"l", u"ctr", u"r", u"just", u"justLow", u"dist", u"thaiDist"};
constexpr std::u16string_view kFontAlignNames[] = {u"auto", u"t", u"ctr", u"base", u"b"};
constexpr std::u16string_view kVerticalNames[] = {u"horz",          u"vert",          u"vert270", u"wordArtVert",
                                                  u"eaVert",        u"mongolianVert", u"wordArtVertRtl"};

// A byte of the file, signed ("-128" is the character set 128) or not; the
// default for anything else.
uint8_t ByteOf(TOpenXmlReader& r, std::u16string_view name, int32_t def) {
  const int32_t v = r.GetAttributeAsInt(name, def);
  return uint8_t(v < -128 || v > 255 ? def : v & 0xFF);
}

TThemeTextFont ReadRunFont(TOpenXmlReader& r) {
  TThemeTextFont font = TThemeTextFont::Create(r.GetAttribute(u"typeface"), r.GetAttribute(u"panose"),
                                               TPitchFamily(ByteOf(r, u"pitchFamily", 0)),
                                               TFontCharSet(ByteOf(r, u"charset", 1)));
  r.FinishTagAndIgnoreChildren();
  return font;
}

// An element of the given local name anywhere in the XML text.
bool HoldsElement(const UString& xml, std::u16string_view local) {
  for (size_t i = xml.find(local); i != UString::npos; i = xml.find(local, i + 1)) {
    const char16_t before = i > 0 ? xml[i - 1] : u' ';
    const char16_t after = i + local.size() < xml.size() ? xml[i + local.size()] : u' ';
    if ((before == u'<' || before == u':') && (after == u' ' || after == u'/' || after == u'>')) return true;
  }
  return false;
}

}  // namespace

NullableTDrawingUnderlineStyle TXlsxDrawingLoader::GetUnderline(std::u16string_view text) {
  const int32_t i = IndexIn<TDrawingUnderlineStyle>(kUnderlineNames, text);
  NullableTDrawingUnderlineStyle v;
  if (i >= 0) v = TDrawingUnderlineStyle(i);
  return v;
}

NullableTDrawingTextStrike TXlsxDrawingLoader::GetStrike(std::u16string_view text) {
  const int32_t i = IndexIn<TDrawingTextStrike>(kStrikeNames, text);
  NullableTDrawingTextStrike v;
  if (i >= 0) v = TDrawingTextStrike(i);
  return v;
}

NullableTDrawingTextCapitalization TXlsxDrawingLoader::GetCap(std::u16string_view text) {
  const int32_t i = IndexIn<TDrawingTextCapitalization>(kCapNames, text);
  NullableTDrawingTextCapitalization v;
  if (i >= 0) v = TDrawingTextCapitalization(i);
  return v;
}

TDrawingTextProperties TXlsxDrawingLoader::ReadRPr() {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  TMutableDrawingTextProperties p = TMutableDrawingTextProperties::Get_Empty();
  TDrawingTextAttributes& a = p.Attributes;
  a.Kumimoji = r.GetAttributeAsNullableBool(u"kumimoji");
  a.Lang = r.GetAttribute(u"lang");
  a.AltLang = r.GetAttribute(u"altLang");
  a.Size = r.GetAttributeAsNullableInt(u"sz");
  a.Bold = r.GetAttributeAsNullableBool(u"b");
  a.Italic = r.GetAttributeAsNullableBool(u"i");
  a.Underline = GetUnderline(r.GetAttribute(u"u"));
  a.Strike = GetStrike(r.GetAttribute(u"strike"));
  a.Kern = r.GetAttributeAsNullableInt(u"kern");
  a.Capitalization = GetCap(r.GetAttribute(u"cap"));
  a.Spacing = r.GetAttributeAsNullableDrawingCoord(u"spc");
  a.NormalizeH = r.GetAttributeAsNullableBool(u"normalizeH");
  a.Baseline = r.GetAttributeAsNullablePercent(u"baseline");
  a.NoProof = r.GetAttributeAsNullableBool(u"noProof");
  a.Dirty = r.GetAttributeAsBool(u"dirty", false);
  a.Err = r.GetAttributeAsBool(u"err", false);
  a.SmartTagClean = r.GetAttributeAsBool(u"smtClean", false);
  a.SmartTagId = r.GetAttributeAsInt(u"smtId", 0);
  a.BookmarkLinkTarget = r.GetAttribute(u"bmk");
  ReadXlsxChildren(r, [&] {
    IFillStylePtr fill;
    if (ReadEG_Fill(fill)) {
      p.Fill = fill;
      return;
    }
    const UString& name = r.RecordName();
    if (name == u"ln") {
      p.Line = ReadLineStyle();
    } else if (name == u"effectLst") {
      std::unique_ptr<TEffectList> list = ReadEffectLst();
      if (!p.Effects) p.Effects = TEffectProperties_Create();
      p.Effects->Set_EffectLst(std::move(list));
    } else if (name == u"effectDag") {
      std::unique_ptr<TEffectContainer> dag = ReadEffectDag();
      if (!p.Effects) p.Effects = TEffectProperties_Create();
      p.Effects->Set_EffectDag(std::move(dag));
    } else if (name == u"highlight") {
      p.Highlight = GetDrawingColor();
    } else if (name == u"uLn" || name == u"uLnTx") {
      p.Underline.xmlLine = r.GetXml();
    } else if (name == u"uFill" || name == u"uFillTx") {
      p.Underline.xmlFill = r.GetXml();
    } else if (name == u"latin") {
      p.Latin = ReadRunFont(r);
    } else if (name == u"ea") {
      p.EastAsian = ReadRunFont(r);
    } else if (name == u"cs") {
      p.ComplexScript = ReadRunFont(r);
    } else if (name == u"sym") {
      p.Symbol = ReadRunFont(r);
    } else if (name == u"hlinkClick") {
      p.HyperlinkClick = ReadHlink();
    } else if (name == u"hlinkMouseOver") {
      p.HyperlinkMouseOver = ReadHlink();
    } else if (name == u"rtl") {
      p.RightToLeft = r.GetAttributeAsBool(u"val", false);
      r.FinishTagAndIgnoreChildren();
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
  return p.GetProps();
}

TVZozAlignment TXlsxDrawingLoader::GetVAlign(std::u16string_view text) {
  if (text == u"ctr") return TVZozAlignment::center;
  if (text == u"b") return TVZozAlignment::bottom;
  if (text == u"just") return TVZozAlignment::justify;
  if (text == u"dist") return TVZozAlignment::distributed;
  return TVZozAlignment::top;
}

TTextVerticalType TXlsxDrawingLoader::GetVerticalText(std::u16string_view text) {
  const int32_t i = IndexIn<TTextVerticalType>(kVerticalNames, text);
  return i < 0 ? TTextVerticalType::Horz : TTextVerticalType(i);
}

NullableTDrawingAlignment TXlsxDrawingLoader::GetDrawingAlign(std::u16string_view text) {
  const int32_t i = IndexIn<TDrawingAlignment>(kAlignNames, text);
  NullableTDrawingAlignment v;
  if (i >= 0) v = TDrawingAlignment(i);
  return v;
}

TDrawingFontAlign TXlsxDrawingLoader::GetDrawingFontAlign(std::u16string_view text) {
  const int32_t i = IndexIn<TDrawingFontAlign>(kFontAlignNames, text);
  return i < 0 ? TDrawingFontAlign::BaseLine : TDrawingFontAlign(i);
}

THZozAlignment TXlsxDrawingLoader::GetHAlign(const NullableTDrawingAlignment& align) {
  if (!align.HasValue()) return THZozAlignment::left;
  switch (align.Value()) {
    case TDrawingAlignment::Center: return THZozAlignment::center;
    case TDrawingAlignment::Right: return THZozAlignment::right;
    case TDrawingAlignment::Justified: case TDrawingAlignment::JustLow: return THZozAlignment::justify;
    case TDrawingAlignment::Distributed: return THZozAlignment::distributed;
    default: return THZozAlignment::left;
  }
}

void TXlsxDrawingLoader::ReadTxBody(TTxPr& txPr, TObjectTextProperties* textProps) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  std::vector<TDrawingTextParagraph> paragraphs;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"bodyPr") ReadBodyPr(txPr.BodyPr, textProps);
    else if (name == u"lstStyle") txPr.LstStyle = r.GetXml();
    else if (name == u"p") ReadP(paragraphs);
    else r.FinishTagAndIgnoreChildren();
  });
  if (!paragraphs.empty() && textProps)
    textProps->FHAlignment = GetHAlign(paragraphs[0].Get_Properties().Algn);
  txPr.TextExt = TDrawingRichString::Create(paragraphs);
}

void TXlsxDrawingLoader::ReadBodyPr(TBodyPr& bodyPr, TObjectTextProperties* textProps) {
  TOpenXmlReader& r = DataStream;
  const auto l = r.GetAttributeAsDrawingCoord(u"lIns", TDrawingCoordinate::Create(91440));
  const auto t = r.GetAttributeAsDrawingCoord(u"tIns", TDrawingCoordinate::Create(45720));
  const auto rr = r.GetAttributeAsDrawingCoord(u"rIns", TDrawingCoordinate::Create(91440));
  const auto b = r.GetAttributeAsDrawingCoord(u"bIns", TDrawingCoordinate::Create(45720));
  const TVZozAlignment anchor = GetVAlign(r.GetAttribute(u"anchor"));
  const bool anchorCtr = r.GetAttributeAsBool(u"anchorCtr", false);
  const bool upright = r.GetAttributeAsBool(u"upright", false);
  std::optional<double> rotation;
  if (!r.GetAttribute(u"rot").empty()) rotation = r.GetAttributeAsAngle(u"rot", 0);
  const UString vo = r.GetAttribute(u"vertOverflow");
  const TTextVertOverflow vertOverflow = vo == u"clip" ? TTextVertOverflow::Clip
                                         : vo == u"ellipsis" ? TTextVertOverflow::Ellipsis
                                                             : TTextVertOverflow::Overflow;
  const TTextHorzOverflow horzOverflow =
      r.GetAttribute(u"horzOverflow") == u"clip" ? TTextHorzOverflow::Clip : TTextHorzOverflow::Overflow;
  const UString verticalText = r.GetAttribute(u"vert");
  const TTextVerticalType vertical = GetVerticalText(verticalText);
  const bool wrap = r.GetAttribute(u"wrap") != u"none";
  const UString xml = r.GetXml();
  bodyPr = TBodyPr::Create(l, t, rr, b, anchor, anchorCtr, upright, vertical, rotation, xml,
                           HoldsElement(xml, u"spAutoFit"), wrap, vertOverflow, horzOverflow);
  if (textProps) {
    textProps->FTextRotation = verticalText == u"vert"          ? TTextRotation::RotatedMinus90Degrees
                               : verticalText == u"vert270"     ? TTextRotation::Rotated90Degrees
                               : verticalText == u"wordArtVert" ? TTextRotation::Vertical
                                                                : TTextRotation::Normal;
    textProps->FVAlignment = anchor;
    textProps->FHAlignment = anchorCtr ? THZozAlignment::center : THZozAlignment::left;
  }
}

void TXlsxDrawingLoader::ReadP(std::vector<TDrawingTextParagraph>& paragraphs) {
  TOpenXmlReader& r = DataStream;
  TDrawingParagraphProperties props = TDrawingParagraphProperties::GetEmpty();
  TDrawingTextProperties endProps = TDrawingTextProperties::GetEmpty();
  std::vector<TDrawingTextRun> runs;
  UString unknown;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"pPr") props = ReadPPr();
    else if (name == u"r") runs.push_back(ReadR());
    else if (name == u"br") runs.push_back(ReadBr());
    else if (name == u"fld") runs.push_back(ReadFld());
    else if (name == u"endParaRPr") endProps = ReadRPr();
    else unknown += r.GetXml();  // every one of them, in order
  });
  paragraphs.push_back(TDrawingTextParagraph::Create(runs, props, endProps, unknown));
}

TDrawingParagraphProperties TXlsxDrawingLoader::ReadPPr() {
  TOpenXmlReader& r = DataStream;
  TDrawingParagraphProperties p = TDrawingParagraphProperties::GetEmpty();
  p.MarL = r.GetAttributeAsInt(u"marL", p.MarL);
  p.MarR = r.GetAttributeAsInt(u"marR", p.MarR);
  p.Lvl = r.GetAttributeAsInt(u"lvl", p.Lvl);
  p.Indent = r.GetAttributeAsDrawingCoord(u"indent", p.Indent);
  p.DefTabSz = r.GetAttributeAsDrawingCoord(u"defTabSz", p.DefTabSz);
  p.Algn = GetDrawingAlign(r.GetAttribute(u"algn"));
  p.Rtl = r.GetAttributeAsNullableBool(u"rtl");
  p.EaLnBrk = r.GetAttributeAsBool(u"eaLnBrk", p.EaLnBrk);
  p.FontAlgn = GetDrawingFontAlign(r.GetAttribute(u"fontAlgn"));
  p.LatinLnBrk = r.GetAttributeAsBool(u"latinLnBrk", p.LatinLnBrk);
  p.HangingPunct = r.GetAttributeAsBool(u"hangingPunct", p.HangingPunct);
  // Spacing, bullets, tab stops and extensions are kept as read, on the
  // side of "defRPr" the file has them.
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"defRPr") {
      p.DefaultTextRunProperties = ReadRPr();
      p.HasDefaultTextRunProperties = true;
    } else if (p.HasDefaultTextRunProperties) {
      p.UnknownXmlAfterDefaults += r.GetXml();
    } else {
      p.UnknownXml += r.GetXml();
    }
  });
  return p;
}

namespace {

template <class Loader>
void ReadRunChildren(Loader& loader, UString& text, TDrawingTextProperties& props) {
  TOpenXmlReader& r = loader.DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"t") text = loader.ReadT();
    else if (name == u"rPr") props = loader.ReadRPr();
    else r.FinishTagAndIgnoreChildren();
  });
}

}  // namespace

TDrawingTextRun TXlsxDrawingLoader::ReadR() {
  UString text;
  TDrawingTextProperties props = TDrawingTextProperties::GetEmpty();
  ReadRunChildren(*this, text, props);
  return TDrawingTextRun::Create(text, props);
}

TDrawingTextRun TXlsxDrawingLoader::ReadBr() {
  UString text = u"\n";
  TDrawingTextProperties props = TDrawingTextProperties::GetEmpty();
  ReadRunChildren(*this, text, props);
  return TDrawingTextRun::Create(text, props);
}

TDrawingTextRun TXlsxDrawingLoader::ReadFld() {
  const UString type = DataStream.GetAttribute(u"type");
  const UString id = DataStream.GetAttribute(u"id");
  UString text;
  TDrawingTextProperties props = TDrawingTextProperties::GetEmpty();
  ReadRunChildren(*this, text, props);
  return TDrawingTextRun::CreateField(type, id, text, props);
}

UString TXlsxDrawingLoader::ReadT() {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return UString();
  }
  return r.ReadValueAsString();
}

}  // namespace dedodiv
