// Shape and text properties of chart elements kept as read (see the header).

#include "spreadsheet/drawingml/xlsx_chart_kept_xml.h"

#include <charconv>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawingml/chart_shape_props_reader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

std::shared_ptr<TBaseImageProperties> TXlsxChartKeptSpPr::MemberwiseClone() const {
  auto copy = std::make_shared<TXlsxChartKeptSpPr>();
  copy->Element = Element;
  copy->FInvertedFill = FInvertedFill;
  copy->FShapeFill = FShapeFill;
  copy->FShapeLine = FShapeLine;
  return copy;
}

namespace XlsxChartKeptXml {

namespace {

void AppendUnescaped(UString& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(u';', i);
    if (end == std::u16string_view::npos) {
      out.push_back(text[i]);
      continue;
    }
    const std::u16string_view ent = text.substr(i + 1, end - i - 1);
    char16_t c = 0;
    if (ent == u"amp") c = u'&';
    else if (ent == u"lt") c = u'<';
    else if (ent == u"gt") c = u'>';
    else if (ent == u"quot") c = u'"';
    else if (ent == u"apos") c = u'\'';
    else if (!ent.empty() && ent[0] == u'#') {
      uint32_t v = 0;
      bool hex = ent.size() > 1 && (ent[1] == u'x' || ent[1] == u'X');
      for (size_t k = hex ? 2 : 1; k < ent.size(); ++k) {
        const char16_t d = ent[k];
        uint32_t digit = 0;
        if (d >= u'0' && d <= u'9') digit = d - u'0';
        else if (hex && d >= u'a' && d <= u'f') digit = d - u'a' + 10;
        else if (hex && d >= u'A' && d <= u'F') digit = d - u'A' + 10;
        else { v = 0xFFFD; break; }
        v = v * (hex ? 16 : 10) + digit;
        if (v > 0x10FFFF) { v = 0xFFFD; break; }
      }
      if (v >= 0x10000) {
        v -= 0x10000;
        out.push_back(char16_t(0xD800 + (v >> 10)));
        out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        i = end;
        continue;
      }
      c = char16_t(v);
    }
    if (c == 0) {
      out.append(text.substr(i, end - i + 1));
    } else {
      out.push_back(c);
    }
    i = end;
  }
}

// The words of a paragraph's runs and fields ("t" elements), line breaks as
// line feeds.
UString ParagraphText(const UString& xml) {
  UString text;
  size_t pos = 0;
  while (pos < xml.size()) {
    const size_t lt = xml.find(u'<', pos);
    if (lt == UString::npos) break;
    size_t nameEnd = lt + 1;
    while (nameEnd < xml.size() && xml[nameEnd] != u'>' && xml[nameEnd] != u' ' && xml[nameEnd] != u'/' &&
           xml[nameEnd] != u'\t' && xml[nameEnd] != u'\r' && xml[nameEnd] != u'\n')
      ++nameEnd;
    std::u16string_view name(xml.data() + lt + 1, nameEnd - lt - 1);
    const size_t colon = name.find(u':');
    const std::u16string_view local = colon == std::u16string_view::npos ? name : name.substr(colon + 1);
    const size_t gt = xml.find(u'>', nameEnd);
    if (gt == UString::npos) break;
    if (local == u"br") text.push_back(u'\n');
    if (local == u"t" && xml[gt - 1] != u'/') {
      const size_t close = xml.find(u"</", gt + 1);
      if (close == UString::npos) break;
      AppendUnescaped(text, std::u16string_view(xml.data() + gt + 1, close - gt - 1));
      pos = close;
      continue;
    }
    pos = gt + 1;
  }
  return text;
}

// How a text body turns its text (rot, in 60000ths of a degree clockwise,
// and vert), read into the body's settings beside the XML kept, so that
// readers of the model see it; a value of no meaning is passed over.
void ReadTurn(TOpenXmlReader& reader, TBodyPr& body) {
  const std::string rot = platform::Utf16ToUtf8(reader.GetAttribute(u"rot"));
  int64_t angle = 0;
  if (const auto [end, error] = std::from_chars(rot.data(), rot.data() + rot.size(), angle);
      !rot.empty() && error == std::errc() && end == rot.data() + rot.size() && angle >= -21600000 &&
      angle <= 21600000)
    body.Rotation = double(angle) / 60000.0;
  static constexpr std::pair<std::u16string_view, TTextVerticalType> kinds[] = {
      {u"horz", TTextVerticalType::Horz},
      {u"vert", TTextVerticalType::Vert},
      {u"vert270", TTextVerticalType::Vert270},
      {u"wordArtVert", TTextVerticalType::WordArtVert},
      {u"eaVert", TTextVerticalType::EaVert},
      {u"mongolianVert", TTextVerticalType::MongolianVert},
      {u"wordArtVertRtl", TTextVerticalType::WordArtVertRtl},
  };
  const UString& vert = reader.GetAttribute(u"vert");
  for (const auto& [name, kind] : kinds)
    if (vert == name) body.VerticalType = kind;
}

}  // namespace

IObjectProperties ReadSpPr(TOpenXmlReader& reader) {
  auto props = std::make_shared<TXlsxChartKeptSpPr>();
  props->Element = TFutureStorageRecord::Create(reader);
  return props;
}

TTxPr ReadTextBody(TOpenXmlReader& reader) {
  TTxPr body = TTxPr::Create();
  std::vector<TDrawingTextParagraph> paragraphs;
  ReadXlsxChildren(reader, [&] {
    const UString local = reader.RecordLocalName();
    if (local == u"bodyPr") {
      body.BodyPr.FHasValue = true;
      ReadTurn(reader, body.BodyPr);
      body.BodyPr.xml = reader.GetXml();
    } else if (local == u"lstStyle") {
      body.LstStyle = reader.GetXml();
    } else if (local == u"p") {
      const UString xml = reader.GetXml();
      const UString text = ParagraphText(xml);
      std::vector<TDrawingTextRun> runs;
      if (!text.empty()) runs.push_back(TDrawingTextRun::Create(text, TDrawingTextProperties{}));
      paragraphs.push_back(TDrawingTextParagraph::Create(runs, TDrawingParagraphProperties::GetEmpty(),
                                                         TDrawingTextProperties{}, xml));
    } else {
      reader.GetXml();
    }
  });
  if (!paragraphs.empty()) body.TextExt = TDrawingRichString::Create(paragraphs);
  return body;
}

IObjectProperties ReadKeptAsModel(const TXlsxChartKeptSpPr& kept, TDrawingWorkbook* workbook) {
  if (kept.Element.Xml.empty()) return nullptr;
  const std::string xml = platform::Utf16ToUtf8(kept.Element.Xml);
  IObjectProperties read =
      ReadChartShapeProps(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), workbook);
  if (!read) return nullptr;
  if (kept.Get_ShapeFill()) read->Set_ShapeFill(kept.Get_ShapeFill());
  if (kept.Get_ShapeBorder()) read->Set_ShapeBorder(kept.Get_ShapeBorder());
  return read;
}

void WriteSpPr(TOpenXmlWriter& writer, const IObjectProperties& props, std::u16string_view name) {
  if (!props) return;
  if (auto* kept = dynamic_cast<const TXlsxChartKeptSpPr*>(props.get()); kept && !kept->Element.Xml.empty()) {
    // A fill or line set since the element was read: the element read, with
    // them over it (the kept element when it cannot be read).
    if (name == u"spPr" && (kept->Get_ShapeFill() || kept->Get_ShapeBorder()))
      if (const IObjectProperties read = ReadKeptAsModel(*kept, nullptr)) {
        TXlsxDrawingWriter(writer).WriteChartSpPr(*read);
        return;
      }
    kept->Element.WriteFutureStorage(writer);
    return;
  }
  // Properties made through the workbook (or carried over from an .xls
  // chart): their fill, line and effects, left out when they write
  // nothing.
  if (name == u"spPr") {
    TXlsxDrawingWriter(writer).WriteChartSpPr(*props, true);
    return;
  }
  writer.WriteStartElement(name);
  writer.WriteEndElement();
}

namespace {

bool IsElementText(const UString& xml, std::u16string_view local) {
  if (xml.empty() || xml[0] != u'<') return false;
  size_t end = 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/') ++end;
  std::u16string_view name(xml.data() + 1, end - 1);
  const size_t colon = name.find(u':');
  return (colon == std::u16string_view::npos ? name : name.substr(colon + 1)) == local;
}

void WriteEscapedRun(TOpenXmlWriter& writer, const UString& text) {
  writer.WriteStartElement(u"r", u"a", false, {});
  writer.WriteStartElement(u"t", u"a", false, {});
  writer.WriteString(text);
  writer.WriteEndElement();
  writer.WriteEndElement();
}

}  // namespace

void WriteTextBody(TOpenXmlWriter& writer, const TTxPr& body, std::u16string_view name) {
  writer.WriteStartElement(name);
  if (IsElementText(body.BodyPr.xml, u"bodyPr")) {
    writer.WriteRaw(body.BodyPr.xml);
  } else {
    writer.WriteStartElement(u"bodyPr", u"a", false, {});
    writer.WriteEndElement();
  }
  if (IsElementText(body.LstStyle, u"lstStyle")) writer.WriteRaw(body.LstStyle);
  const int32_t count = body.TextExt.Get_ParagraphCount();
  for (int32_t i = 0; i < count; ++i) {
    const TDrawingTextParagraph& p = body.TextExt.Paragraph(i);
    if (IsElementText(p.Get_UnknownXml(), u"p")) {
      writer.WriteRaw(p.Get_UnknownXml());
      continue;
    }
    writer.WriteStartElement(u"p", u"a", false, {});
    for (const TDrawingTextRun& run : p.Get_Runs())
      if (!run.Text.empty()) WriteEscapedRun(writer, run.Text);
    writer.WriteEndElement();
  }
  // A text body holds at least one paragraph.
  if (count == 0) {
    writer.WriteStartElement(u"p", u"a", false, {});
    writer.WriteEndElement();
  }
  writer.WriteEndElement();
}

}  // namespace XlsxChartKeptXml

}  // namespace dedodiv
