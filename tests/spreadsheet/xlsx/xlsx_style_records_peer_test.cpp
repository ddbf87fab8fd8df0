// Fonts, fills and borders of a styles part written by openpyxl, read with
// the library and compared with openpyxl's own reading of the same part:
// tests/fixtures/xlsx_styles_openpyxl.xml and .txt, recorded by
// tests/fixtures/make_xlsx_styles_openpyxl.py. The library's output for the
// same records is well-formed XML and reads back equal.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(name) + " missing");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A double as Python's repr writes it.
std::string PyFloat(double v) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string Colour(const TExcelColor& c) {
  char buf[32];
  switch (c.Get_ColorType()) {
    case TColorType::RGB:
      std::snprintf(buf, sizeof buf, "rgb:%08llX", static_cast<unsigned long long>(c.Get_RGB() & 0xFFFFFFFF));
      return buf;
    case TColorType::Theme:
      return "theme:" + std::to_string(int(c.Get_Theme())) + ":" + PyFloat(c.Get_Tint());
    case TColorType::Indexed:
      return "indexed:" + std::to_string(c.Get_Index() + 7);
    default:
      return "auto";
  }
}

// openpyxl's words for what the library reads as automatic: no colour at
// all ("-"), its stand-in rgb 00000000 for a pattern colour that is absent,
// and palette indexes outside the 56 entries.
std::string Expected(const std::string& colour) {
  if (colour == "-" || colour == "rgb:00000000") return "auto";
  if (colour.rfind("indexed:", 0) == 0) {
    const int n = std::stoi(colour.substr(8));
    if (n < 8 || n > 63) return "auto";
  }
  return colour;
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

const char* Underline(TZozUnderline u) {
  switch (u) {
    case TZozUnderline::Single: return "single";
    case TZozUnderline::Double: return "double";
    case TZozUnderline::SingleAccounting: return "singleAccounting";
    case TZozUnderline::DoubleAccounting: return "doubleAccounting";
    default: return "-";
  }
}

std::string FontLine(const TZozFont& f) {
  auto flag = [&](TZozFontStyles s) { return std::string(f.FStyle.Contains(s) ? "1" : "0"); };
  const char* vert = f.FStyle.Contains(TZozFontStyles::Subscript)     ? "subscript"
                     : f.FStyle.Contains(TZozFontStyles::Superscript) ? "superscript"
                                                                      : "-";
  const char* scheme = f.FScheme == TFontScheme::Minor ? "minor" : f.FScheme == TFontScheme::Major ? "major" : "-";
  return "font\t" + Utf8(f.FName) + "\t" + PyFloat(f.FSize20 / 20.0) + "\t" + flag(TZozFontStyles::Bold) + "\t" +
         flag(TZozFontStyles::Italic) + "\t" + flag(TZozFontStyles::StrikeOut) + "\t" + flag(TZozFontStyles::Outline) +
         "\t" + flag(TZozFontStyles::Shadow) + "\t" + Underline(f.FUnderline) + "\t" + vert + "\t" +
         std::to_string(f.FFamily) + "\t" + std::to_string(f.FCharSet) + "\t" + scheme + "\t" + Colour(f.FColor);
}

std::string FillLine(const TZozFillPattern& p) {
  if (p.Pattern == TZozPatternStyle::Gradient) {
    const IExcelGradientRef g = p.Get_Gradient();
    std::string out;
    if (g->Get_GradientType() == TGradientType::Linear) {
      const auto& l = static_cast<const TExcelLinearGradient&>(*g);
      out = "gradient\tlinear\t" + PyFloat(l.Get_RotationAngle()) + "\t0.0\t0.0\t0.0\t0.0\t";
    } else {
      const auto& r = static_cast<const TExcelRectangularGradient&>(*g);
      out = "gradient\tpath\t0.0\t" + PyFloat(r.Get_Left()) + "\t" + PyFloat(r.Get_Right()) + "\t" +
            PyFloat(r.Get_Top()) + "\t" + PyFloat(r.Get_Bottom()) + "\t";
    }
    bool first = true;
    for (const TGradientStop& s : g->Get_Stops()) {
      if (!first) out += ";";
      first = false;
      out += PyFloat(s.Get_Position()) + "=" + Colour(s.Get_Color());
    }
    return out;
  }
  if (p.Pattern == TZozPatternStyle::None) return "fill\t-\tauto\tauto";
  return "fill\t" + Utf8(std::u16string(TXlsxFillReaderWriter::GetStyleString(p.Pattern))) + "\t" +
         Colour(p.FgColor) + "\t" + Colour(p.BgColor);
}

std::string BorderLine(const TZozBorders& b) {
  auto side = [](const TZozOneBorder& s) {
    if (s.FStyle == TZozBorderStyle::None) return std::string("none=-");
    return Utf8(std::u16string(TXlsxBorderReaderWriter::GetBorderString(s.FStyle))) + "=" + Colour(s.FColor);
  };
  const bool up = b.DiagonalStyle == TZozDiagonalBorder::DiagUp || b.DiagonalStyle == TZozDiagonalBorder::Both;
  const bool down = b.DiagonalStyle == TZozDiagonalBorder::DiagDown || b.DiagonalStyle == TZozDiagonalBorder::Both;
  return std::string("border\t") + (up ? "1" : "0") + "\t" + (down ? "1" : "0") + "\t" + side(b.Left) + "\t" +
         side(b.Right) + "\t" + side(b.Top) + "\t" + side(b.Bottom) + "\t" + side(b.Diagonal);
}

// The fixture's expected line with openpyxl's colour words put in the
// library's terms.
std::string Normalise(const std::string& line) {
  std::vector<std::string> f = Split(line, '\t');
  if (f[0] == "font") {
    f.back() = Expected(f.back());
  } else if (f[0] == "fill") {
    f[2] = Expected(f[2]);
    f[3] = Expected(f[3]);
  } else if (f[0] == "gradient") {
    std::string stops;
    for (const std::string& s : Split(f.back(), ';')) {
      const size_t eq = s.find('=');
      stops += (stops.empty() ? "" : ";") + s.substr(0, eq + 1) + Expected(s.substr(eq + 1));
    }
    f.back() = stops;
  } else if (f[0] == "border") {
    for (size_t i = 3; i < f.size(); ++i) {
      const size_t eq = f[i].find('=');
      if (f[i].substr(0, eq) != "none") f[i] = f[i].substr(0, eq + 1) + Expected(f[i].substr(eq + 1));
    }
  }
  std::string out;
  for (const std::string& s : f) out += (out.empty() ? "" : "\t") + s;
  return out;
}

struct StyleRecords {
  std::vector<TZozFont> Fonts;
  std::vector<TZozFillPattern> Fills;
  std::vector<TZozBorders> Borders;
};

StyleRecords ReadStyles(const std::string& xml) {
  StyleRecords out;
  Doc d(xml);
  TOpenXmlReader& r = d.R();
  ReadXlsxChildren(r, [&] {
    const UString list = r.RecordLocalName();  // a copy: the reader moves on
    if (list != u"fonts" && list != u"fills" && list != u"borders") {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    ReadXlsxChildren(r, [&] {
      if (list == u"fonts") {
        TZozFont font = TZozFont::Create();
        TZozApplyFont none;
        TXlsxFontReaderWriter::ReadFont(r, font, none);
        out.Fonts.push_back(font);
      } else if (list == u"fills") {
        TCondFmtApplyFill apply;
        out.Fills.push_back(TXlsxFillReaderWriter::LoadFromXml(r, false, apply));
      } else {
        TZozApplyBorders none;
        out.Borders.push_back(TXlsxBorderReaderWriter::LoadFromXml(r, none, nullptr));
      }
    });
  });
  return out;
}

std::vector<std::string> Lines(const StyleRecords& s) {
  std::vector<std::string> out;
  for (const TZozFont& f : s.Fonts) out.push_back(FontLine(f));
  for (const TZozFillPattern& p : s.Fills) out.push_back(FillLine(p));
  for (const TZozBorders& b : s.Borders) out.push_back(BorderLine(b));
  return out;
}

TEST(XlsxStyleRecordsPeer, ReadAsOpenpyxlReadsThem) {
  const StyleRecords styles = ReadStyles(ReadFixture("xlsx_styles_openpyxl.xml"));
  std::vector<std::string> expected;
  for (const std::string& line : Split(ReadFixture("xlsx_styles_openpyxl.txt"), '\n'))
    if (!line.empty() && line[0] != '#') expected.push_back(Normalise(line));
  EXPECT_EQ(Lines(styles), expected);
}

TEST(XlsxStyleRecordsPeer, WrittenBackWellFormedAndEqual) {
  const StyleRecords styles = ReadStyles(ReadFixture("xlsx_styles_openpyxl.xml"));
  Fragment f;
  TOpenXmlWriter& w = f.W();
  w.WriteStartElement(u"fonts", false);
  for (const TZozFont& font : styles.Fonts) {
    w.WriteStartElement(u"font", false);
    TXlsxFontReaderWriter::WriteFont(nullptr, w, font, true, TZozApplyFont::Null(), false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
  w.WriteStartElement(u"fills", false);
  for (const TZozFillPattern& fill : styles.Fills) {
    w.WriteStartElement(u"fill", false);
    TXlsxFillReaderWriter::SaveToXml(nullptr, w, fill, false, TCondFmtApplyFill::Create(true), false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
  w.WriteStartElement(u"borders", false);
  for (const TZozBorders& border : styles.Borders) {
    w.WriteStartElement(u"border", false);
    TXlsxBorderReaderWriter::SaveToXml(nullptr, w, border, TZozApplyBorders::Null(), nullptr, false, false, false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
  const std::string doc = f.Document();

  const std::string path = ::testing::TempDir() + "xlsx_style_records.xml";
  std::ofstream(path, std::ios::binary) << doc;
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << doc;
  std::remove(path.c_str());
  EXPECT_EQ(Lines(ReadStyles(doc)), Lines(styles)) << doc;
}

} }  // namespace
}  // namespace dedodiv
