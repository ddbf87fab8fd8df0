#pragma once
// Shape and text properties of chart elements, kept as the XML they were
// read with until the DrawingML readers of shape properties and text bodies
// fill the drawing model for charts.
//
// Shape properties (spPr) become a TObjectProperties of the subclass below,
// which holds the element whole (relationship ids of picture fills replaced
// by placeholders, with the parts they point to), so that copies and saves
// keep every fill, line and effect. Text bodies (txPr, rich) go into TTxPr:
// the bodyPr element whole in BodyPr.xml (its rotation and vertical kind
// read into the settings too), the lstStyle element whole in
// LstStyle, and each paragraph with its XML kept (and its text as one run,
// so that readers of the model see the words).

#include <memory>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TDrawingWorkbook;
class TOpenXmlReader;
class TOpenXmlWriter;

class TXlsxChartKeptSpPr : public TObjectProperties {
 public:
  TFutureStorageRecord Element;

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  std::shared_ptr<TBaseImageProperties> Clone() const override { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TXlsxChartKeptSpPr"; }
};

namespace XlsxChartKeptXml {

// The kept element read as fills, lines and effects by the chart
// shape-properties reader, with a fill or line set on the properties since
// they were read put over what the XML says; none when the XML cannot be
// read.
IObjectProperties ReadKeptAsModel(const TXlsxChartKeptSpPr& kept, TDrawingWorkbook* workbook);

// The reader stands on an spPr element (any prefix); it is taken whole.
IObjectProperties ReadSpPr(TOpenXmlReader& reader);
// The reader stands on a text body (txPr, rich); it is taken whole.
TTxPr ReadTextBody(TOpenXmlReader& reader);

// Writes the kept element, or, when a fill or line was set on the
// properties since they were read, the element read with them put over it;
// properties that were not read from a file write their fill, line and
// effects in an spPr element, which is left out when it would hold nothing
// (an element of another name is written so too).
void WriteSpPr(TOpenXmlWriter& writer, const IObjectProperties& props, std::u16string_view name = u"spPr");
// Writes a text body element of the name ("txPr" or "rich") with the
// writer's default prefix; a body without settings or paragraphs gets an
// empty bodyPr and one empty paragraph, which the schema asks for.
void WriteTextBody(TOpenXmlWriter& writer, const TTxPr& body, std::u16string_view name);

}  // namespace XlsxChartKeptXml

}  // namespace dedodiv
