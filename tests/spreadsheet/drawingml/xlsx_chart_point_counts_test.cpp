// Caches written as they were read keep the number of points they stated:
// blank points have no entry of their own, so only the stated count says
// how many there are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/drawingml/xlsx_chart_reader.h"
#include "spreadsheet/drawingml/xlsx_chart_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The part read (references are not parsed, so their caches stay as read)
// and written again without a workbook.
std::string ThroughTheModel(const std::string& part) {
  auto input = TMemoryStream_Create(std::vector<uint8_t>(part.begin(), part.end()));
  std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*input, false);
  r->DefaultNamespace = r->OpenXmlNamespaces->ChartNamespace;
  TXlsxChartSpace space;
  TXlsxChartReader reader(*r, nullptr);
  ReadPartRoots(*r, u"chartSpace", [&] { reader.ReadChartSpace(space); });
  TMemoryStream out;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(out, false);
  TXlsxChartWriter writer(w, nullptr, 1, nullptr);
  writer.WriteChartPart(space);
  w.Flush();
  return std::string(out.Data().begin(), out.Data().end());
}

// The val of the first ptCount inside the first element of the name.
std::string CountIn(const std::string& xml, const std::string& element) {
  const size_t at = xml.find("<c:" + element);
  if (at == std::string::npos) return "<no " + element + ">";
  const size_t count = xml.find("<c:ptCount val=\"", at);
  if (count == std::string::npos) return "<no ptCount>";
  const size_t start = count + 16;
  return xml.substr(start, xml.find('"', start) - start);
}

TEST(XlsxChartPointCounts, StatedCountsSurviveCachesKeptAsRead) {
  struct TCase {
    const char* What;
    std::string Source;  // inside c:ser, after idx and order
    const char* Element;
    const char* Count;
  };
  const std::string numPts = "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"3\"><c:v>4</c:v></c:pt>";
  const TCase cases[] = {
      {"values with blank points", "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache><c:formatCode>General"
                                   "</c:formatCode><c:ptCount val=\"8\"/>" + numPts + "</c:numCache></c:numRef></c:val>",
       "numCache", "8"},
      {"a name", "<c:tx><c:strRef><c:f>Sheet1!$B$1:$D$1</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>"
                 "Marks</c:v></c:pt></c:strCache></c:strRef></c:tx>",
       "strCache", "3"},
      {"a literal", "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/>" + numPts +
                        "</c:numLit></c:val>",
       "numLit", "4"},
      {"two levels of categories",
       "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$7</c:f><c:multiLvlStrCache><c:ptCount val=\"6\"/><c:lvl><c:pt "
       "idx=\"0\"><c:v>a</c:v></c:pt></c:lvl><c:lvl><c:pt idx=\"2\"><c:v>b</c:v></c:pt></c:lvl></c:multiLvlStrCache>"
       "</c:multiLvlStrRef></c:cat>",
       "multiLvlStrCache", "6"},
      // Counts far beyond the points given: room is not made for them all.
      {"names stating billions", "<c:tx><c:strRef><c:f>Sheet1!$B$1:$D$1</c:f><c:strCache><c:ptCount val=\"4000000000\"/>"
                                 "<c:pt idx=\"0\"><c:v>Marks</c:v></c:pt></c:strCache></c:strRef></c:tx>",
       "strCache", "4000000000"},
      {"levels stating billions", "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$9</c:f><c:multiLvlStrCache>"
                                  "<c:ptCount val=\"4000000000\"/><c:lvl><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:lvl>"
                                  "<c:lvl><c:pt idx=\"2\"><c:v>b</c:v></c:pt></c:lvl></c:multiLvlStrCache>"
                                  "</c:multiLvlStrRef></c:cat>",
       "multiLvlStrCache", "4000000000"},
      {"values stating billions", "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache><c:formatCode>General"
                                  "</c:formatCode><c:ptCount val=\"4000000000\"/>" + numPts + "</c:numCache></c:numRef></c:val>",
       "numCache", "4000000000"},
      {"no count stated", "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache>" + numPts +
                              "</c:numCache></c:numRef></c:val>",
       "numCache", "4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string part =
        "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:barChart>"
        "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" +
        c.Source + "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart></c:chartSpace>";
    const std::string once = ThroughTheModel(part);
    EXPECT_EQ(CountIn(once, c.Element), c.Count) << once;
    EXPECT_EQ(ThroughTheModel(once), once);
  }
}

} }  // namespace
}  // namespace dedodiv
