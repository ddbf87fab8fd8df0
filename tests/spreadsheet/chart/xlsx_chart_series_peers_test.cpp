// Series of xlsx charts defined over the cells of real workbooks evaluate to
// the values and number formats python3-openpyxl reads from those cells
// (tests/fixtures/xlsx_chart_series_openpyxl.txt, made by
// make_xlsx_chart_series_peers.py): names, values down a column and along a
// row, and a category range two columns wide read as two levels a point.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;
using api_test::Fixture;
using api_test::U16;

struct TCellAnswer {
  int32_t Row = 0, Col = 0;
  std::string Kind, Value, Format;
};

// The answers by file and range, in the order recorded.
std::map<std::string, std::map<std::string, std::vector<TCellAnswer>>> Answers() {
  std::map<std::string, std::map<std::string, std::vector<TCellAnswer>>> out;
  std::ifstream in(Fixture("xlsx_chart_series_openpyxl.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    std::string one;
    while (std::getline(fields, one, '\t')) f.push_back(one);
    if (f.size() == 6) f.push_back("");  // an empty value is followed by the format
    if (f.size() != 7) continue;
    out[f[0]][f[1]].push_back(TCellAnswer{std::stoi(f[2]), std::stoi(f[3]), f[4], f[5], f[6]});
  }
  return out;
}

// The model holds the General format as the empty format.
UString FormatOf(const TCellAnswer& a) { return a.Format == "General" ? UString() : U16(a.Format); }

std::string Utf8(const UString& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// Empty when the value is what the peer read; else what differs.
std::string Compare(const TCellValue& v, const TCellAnswer& a) {
  if (a.Kind == "e") return v.IsEmpty() ? "" : "not empty";
  if (a.Kind == "s") return v.ToSimpleString() == U16(a.Value) ? "" : "text " + Utf8(v.ToSimpleString());
  if (a.Kind == "b") return v.IsBoolean() && v.AsBoolean() == (a.Value == "1") ? "" : "not the logical value";
  double expected = 0;
  std::from_chars(a.Value.data(), a.Value.data() + a.Value.size(), expected);
  return v.IsNumber() && v.AsNumber() == expected ? "" : "not the number " + a.Value;
}

TEST(XlsxChartSeriesPeers, SeriesEvaluateToWhatOpenpyxlReadsOfTheirCells) {
  const auto answers = Answers();
  ASSERT_EQ(answers.size(), 2u);
  for (const auto& [file, ranges] : answers) {
    DAziZada xls;
    xls.Open(U16(Fixture(file)));
    TBookPrintCells cells(xls);
    for (const auto& [range, expected] : ranges) {
      SCOPED_TRACE(file + " " + range);
      const UString definition = u"=" + U16(range);
      int32_t rows = 0, cols = 0;
      for (const TCellAnswer& a : expected) rows = std::max(rows, a.Row + 1), cols = std::max(cols, a.Col + 1);
      TTestSeries s;
      IChartSeries pub = TChartSeries_Create();
      if (rows == 1 && cols == 1)
        pub->Set_TitleDefinition(definition);
      else if (rows > 1 && cols > 1)
        pub->Set_CategoriesDefinition(definition);
      else
        pub->Set_DataDefinition(definition);
      s.SetValue(&xls, 1, pub, 0);
      IChartSeries read = s.GetValuesAndDefinition(&xls, &cells, 1, true, true, false, TWState(), false, 0);

      if (rows == 1 && cols == 1) {
        EXPECT_EQ(read->Get_TitleDefinition(), definition);
        EXPECT_EQ(read->Get_TitleValue().ToSimpleString(), U16(expected[0].Value));
      } else if (rows > 1 && cols > 1) {
        EXPECT_EQ(read->Get_CategoriesDefinition(), definition);
        const auto& values = read->Get_CategoriesValuesArray();
        const auto& formats = read->Get_CategoriesFormatsArray();
        ASSERT_EQ(values.size(), size_t(rows));
        ASSERT_EQ(formats.size(), size_t(rows));
        ASSERT_EQ(read->Get_CategoriesValues().size(), size_t(rows)) << "one point a row";
        for (const TCellAnswer& a : expected) {
          EXPECT_EQ(Compare(TCellValue(values[size_t(a.Row)][size_t(a.Col)]), a), "") << a.Row << "," << a.Col;
          EXPECT_EQ(formats[size_t(a.Row)][size_t(a.Col)], FormatOf(a)) << a.Row << "," << a.Col;
        }
      } else {
        EXPECT_EQ(read->Get_DataDefinition(), definition);
        const auto& values = read->Get_DataValues();
        const auto& formats = read->Get_DataFormats();
        ASSERT_EQ(values.size(), expected.size());
        ASSERT_EQ(formats.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
          EXPECT_EQ(Compare(values[i], expected[i]), "") << "point " << i;
          EXPECT_EQ(formats[i], FormatOf(expected[i])) << "point " << i;
        }
      }
    }
  }
}

} }  // namespace
}  // namespace dedodiv
