#pragma once
// Reading one chart part of a package (root "chartSpace") into the chart
// model. The reader walks the part once, element by element; each model
// object it makes is stored in its owner at once, so a failure half way
// leaves nothing the chart space does not free.
//
// Elements are matched by local name, so the chart namespace may be the
// transitional or the strict one and the Office extensions' elements that
// carry chart data are found too. An element the model does not map is kept
// whole with its owner's uninterpreted XML, before the owner's extension
// lists, and written back there; where the owner keeps none (series, labels
// and the small leaves) it is dropped, and the dropped names are reported to
// the trace once per part. Extension lists are kept whole (or opened where
// the model takes their data). Shape and text properties are kept as read
// (xlsx_chart_kept_xml.h). A reference formula that does not parse keeps its
// text, which is written back unchanged, and is reported to the trace.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

using UString = std::u16string;
class TFutureStorage;
class TOpenXmlReader;
class TParsedTokenList;
class TXlsxChartSpace;
class TXlsxChartChartRecord;
class TXlsxChartTitle;
class TXlsxChartTx;
class TXlsxChartSerTx;
class TXlsxChartLayout;
class TXlsxChartStrRef;
class TXlsxChartNumRef;
class TXlsxChartStrData;
class TXlsxChartNumData;
class TXlsxChartNumPointsPool;
class TXlsxChartFormulaRecord;
class TXlsxChartAxDataSource;
class TXlsxChartNumDataSource;
class TXlsxChartPlotArea;
class TXlsxChartSerBase;
class TXlsxChartSerBaseWithAxis;
class TXlsxChartSerBaseWithAxisAndErrBars;
class TXlsxChartDefinition;
class TXlsxChartAxis;
class TXlsxChartLegend;
class TXlsxChartDLbls;
class TXlsxChartDLbl;
class TXlsxChartMarker;
class TXlsxChartSurface;
class TXlsxChartView3D;
class TXlsxChartTrendline;
class TXlsxChartErrBars;
class TXlsxChartUpDownBars;
class TXlsxChartDispUnits;
class TXlsxChartDPt;
class TXlsxChartPictureOptions;
class TXlsxChartMultiLvlStrRef;
struct TXlsxChartDLblShared;
struct TXlsxChartNumFmt;

class TXlsxChartReader {
 public:
  // Parses the text of an f element; null or an empty list for a text that
  // does not parse.
  using TFormulaParser = std::function<std::unique_ptr<TParsedTokenList>(const UString& text)>;

  TXlsxChartReader(TOpenXmlReader& dataStream, TFormulaParser parse);

  TOpenXmlReader& DataStream;
  TFormulaParser Parse;
  // Reads the chart's user-shape part (its absolute name) into the chart
  // space. Either way "userShapes" is kept as read, with the part it names.
  std::function<void(const UString& partUri, TXlsxChartSpace& chartSpace)> ReadUserShapes;
  // Where equal number caches of the load share their numbers; none keeps
  // each cache's own.
  TXlsxChartNumPointsPool* NumberPool = nullptr;

  // Opens the part the current part's relationship names, reads its
  // chartSpace into the chart space and returns to the current part, also
  // when reading fails. A relationship that names no part raises
  // ErrMissingPart. The part's relationships that nothing read names with
  // an id of its own (style, colours, theme override, pictures of kept
  // fills) go whole, as read, to the chart space's related parts.
  void ReadChart(const UString& relationshipId, TXlsxChartSpace& chartSpace);
  // The reader stands on the chartSpace element of a selected part.
  void ReadChartSpace(TXlsxChartSpace& chartSpace);

  // Element readers, each standing on its element and leaving after it.
  void ReadChartElement(TXlsxChartChartRecord& chart);
  std::unique_ptr<TXlsxChartTitle> ReadTitle();
  std::unique_ptr<TXlsxChartTx> ReadTx();
  std::unique_ptr<TXlsxChartSerTx> ReadSerTx();
  std::unique_ptr<TXlsxChartLayout> ReadLayout();
  std::unique_ptr<TXlsxChartFormulaRecord> ReadF();
  std::unique_ptr<TXlsxChartStrRef> ReadStrRef(bool literal);
  std::unique_ptr<TXlsxChartNumRef> ReadNumRef(bool literal);
  std::unique_ptr<TXlsxChartMultiLvlStrRef> ReadMultiLvlStrRef();
  // stated: the points the element around it states (a level of a
  // multi-level cache states none of its own), for room made ahead.
  std::unique_ptr<TXlsxChartStrData> ReadStrCache(int64_t stated = 0);
  std::unique_ptr<TXlsxChartNumData> ReadNumCache();
  std::unique_ptr<TXlsxChartAxDataSource> ReadAxDataSource();
  std::unique_ptr<TXlsxChartNumDataSource> ReadNumDataSource();
  std::unique_ptr<TXlsxChartPlotArea> ReadPlotArea();
  std::unique_ptr<TXlsxChartLegend> ReadLegend();
  std::unique_ptr<TXlsxChartDLbls> ReadDLbls();
  std::unique_ptr<TXlsxChartMarker> ReadMarker();
  std::unique_ptr<TXlsxChartSurface> ReadSurface();
  std::unique_ptr<TXlsxChartView3D> ReadView3D();
  std::unique_ptr<TXlsxChartTrendline> ReadTrendLine();
  std::unique_ptr<TXlsxChartErrBars> ReadErrBars();
  std::unique_ptr<TXlsxChartUpDownBars> ReadUpDownBars();
  std::unique_ptr<TXlsxChartDispUnits> ReadDispUnits();
  std::unique_ptr<TXlsxChartPictureOptions> ReadPictureOptions();

  // Typed leaves: read the val attribute and step past the element.
  bool ReadChartBool();
  double ReadChartDouble();
  int64_t ReadChartLong();
  int32_t ReadChartInt();
  double ReadChartPercent(double defaultPercent = 0.0);
  double ReadChartGap() { return ReadChartPercent(150.0); }
  UString ReadChartVal();

 private:
  std::set<UString> FSkipped;
  // Relationship ids of the chart part that the model writes anew under
  // ids of the save: those of kept fragments, and the user shapes read.
  std::set<UString> FTakenIds;

  // The current element whole, as a kept fragment; its relationship ids
  // are noted as taken.
  TFutureStorageRecord Take();
  TFutureStorageRecord TakeWithIdsAsRead();
  void NoteTaken(const TFutureStorageRecord& record);
  IObjectProperties ReadKeptSpPr();
  void KeepRelatedParts(TXlsxChartSpace& chartSpace);
  // Drops the current element and notes its name for the trace.
  void Skip();
  // Keeps the current element, which the model does not map, with the
  // owner's uninterpreted XML, before the owner's extension lists. With
  // idsAsRead its relationship ids are not replaced: the parts they name
  // stay among the chart part's related parts.
  void Keep(std::unique_ptr<TFutureStorage>& storage, bool idsAsRead = false);
  std::unique_ptr<TXlsxChartDefinition> ReadChartGroup(const UString& name);
  void ReadSeries(TXlsxChartDefinition& group);
  bool ReadSerChild(const UString& name, TXlsxChartSerBase& ser, std::vector<std::unique_ptr<TXlsxChartDPt>>& points);
  void ReadSerExtLst(TXlsxChartSerBase& ser);
  std::unique_ptr<TXlsxChartDPt> ReadDPt();
  std::unique_ptr<TXlsxChartAxis> ReadAxis(const UString& name);
  std::unique_ptr<TXlsxChartDLbl> ReadDLbl();
  bool ReadDLblShared(const UString& name, TXlsxChartDLblShared& shared);
  void ReadDLblExtLst(TXlsxChartDLblShared& shared, TXlsxChartDLbls* group, TXlsxChartDLbl* label);
  TXlsxChartNumFmt ReadNumFmt();
  void TraceSkipped();
  // The part the current "userShapes" names; empty when it names none.
  UString UserShapesPartUri();
};

}  // namespace dedodiv
