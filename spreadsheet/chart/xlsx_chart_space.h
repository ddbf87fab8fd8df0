#pragma once
// The whole of one xlsx chart part in memory: the chart space with its chart
// element (title, walls, plot area, legend), print settings, user-shape
// anchors, colour-map override, pivot source and protection.
//
// Ownership is a strict tree: every member is owned and freed with its
// owner; only shape properties are reference-counted, and every copy clones
// them. ZozChart is a back reference that is never copied. A chart space
// without a chart element (or a chart without plot area, groups or axes)
// has nothing to move and copies as such.
//
// Adjustments reach every reference of the chart once, in the order of the
// chart element's walk: title; each chart group (its series with their
// categories, values, labels, error bars, trendline labels and bubble sizes,
// then its own labels); each axis title and display-units label. Only
// references move: caches, layout and formatting stay. A reference that
// cannot follow keeps its tokens and is reported to the trace, so a walk
// never stops half way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_plot_area.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TCoreEscherDwgCache;
class TEscherOPTRecord;
class TEscherRecord;
class TPageSetup;
class TPartsAndRelationships;
class IRecordSheet;

// Where one user shape is anchored on the chart: the from and to points as
// fractions of the chart, or the from point and an extent.
class TChartShapeProps : public TDedoDivObject {
 public:
  double px1 = 0.0, py1 = 0.0;
  double px2 = 0.0, py2 = 0.0;
  double cx = 0.0, cy = 0.0;
  // An absolute-size anchor (from and extent); else a relative-size anchor
  // (from and to).
  bool Absolute = false;
  // The group container of the chart's user shapes; borrowed.
  TEscherRecord* Patriarch = nullptr;

  // The anchor, pointing at the patriarch of the destination drawing.
  std::unique_ptr<TChartShapeProps> Clone(TCoreEscherDwgCache* dwgCache) const;
  // A relative-size anchor for the patriarch's child at the index, over the
  // corners of its anchor in chart coordinates (4000ths of the chart), each
  // fraction brought into 0..1.
  static std::unique_ptr<TChartShapeProps> FromChild(TEscherRecord* patriarch, int32_t index);
  // The shape options of the patriarch's child at the index (a group gives
  // its own shape's), or none.
  TEscherOPTRecord* OptRec(int32_t index) const;
  const char* ClassName() const noexcept override { return "TChartShapeProps"; }
};

// Entry i describes child i + 1 of the patriarch.
class TChartShapePropsList : public TDedoDivObject {
 public:
  std::vector<std::unique_ptr<TChartShapeProps>> Items;

  int32_t Count() const { return int32_t(Items.size()); }
  std::unique_ptr<TChartShapePropsList> Clone(TCoreEscherDwgCache* dwgCache) const;
  // Every entry pointed at the patriarch; an entry past its last child
  // goes, and a child past the last entry gets one made from its anchor.
  void FitTo(TEscherRecord* patriarch);
  const char* ClassName() const noexcept override { return "TChartShapePropsList"; }
};

// How the chart maps the theme's colour slots.
class TColorMapOvr : public TDedoDivObject {
 public:
  TPrimaryThemeColor Bg1 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Tx1 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Bg2 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Tx2 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent1 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent2 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent3 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent4 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent5 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Accent6 = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor Hlink = TPrimaryThemeColor::Light1;
  TPrimaryThemeColor FolHlink = TPrimaryThemeColor::Light1;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TColorMapOvr> Clone() const;
  const char* ClassName() const noexcept override { return "TColorMapOvr"; }
};

// The pivot table behind a pivot chart.
class TPivotSource : public TDedoDivObject {
 public:
  UString Name;
  int32_t FmtId = 0;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TPivotSource> Clone() const;
  const char* ClassName() const noexcept override { return "TPivotSource"; }
};

class TChartProtection : public TDedoDivObject {
 public:
  bool ChartObject = false;
  bool Data = false;
  bool Formatting = false;
  bool Selection = false;
  bool UserInterface = false;

  std::unique_ptr<TChartProtection> Clone() const { return std::make_unique<TChartProtection>(*this); }
  const char* ClassName() const noexcept override { return "TChartProtection"; }
};

// The chart element of a chart space.
class TXlsxChartChartRecord : public TDedoDivObject {
 public:
  ~TXlsxChartChartRecord() override;

  std::unique_ptr<TXlsxChartTitle> Title;
  NullableBoolean AutoTitleDeleted;
  std::unique_ptr<TXlsxChartPivotFmts> PivotFmts;
  std::unique_ptr<TXlsxChartView3D> View3D;
  std::unique_ptr<TXlsxChartSurface> Floor;
  std::unique_ptr<TXlsxChartSurface> SideWall;
  std::unique_ptr<TXlsxChartSurface> BackWall;
  std::unique_ptr<TXlsxChartPlotArea> PlotArea;
  // Absent: no legend.
  std::unique_ptr<TXlsxChartLegend> Legend;
  bool PlotVisOnly = false;
  TPlotEmptyCells DispBlanksAs = TPlotEmptyCells::NotPlotted;
  NullableBoolean ShowDLblsOverMax;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // A deep copy for the destination of the copy context: into another
  // workbook, formulas take that workbook's function cache.
  std::unique_ptr<TXlsxChartChartRecord> Clone(const TSheetInfo* sheetInfo) const;
  std::unique_ptr<TXlsxChartChartRecord> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  using TTextVisitor = std::function<void(TXlsxChartTx&)>;
  using TGroupVisitor = std::function<void(TXlsxChartDefinition&)>;
  // Calls onText with every text outside the chart groups that may refer to
  // cells (the title, then each axis's title and extra text) and onGroup
  // with every chart group, each once.
  void UpdateRefs(const TTextVisitor& onText, const TGroupVisitor& onGroup) const;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  // Asks every reference; the walk is not cut short.
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartChartRecord"; }
};

class TXlsxChartSpace : public TXlsxObjectExtension {
 public:
  TXlsxChartSpace();
  ~TXlsxChartSpace() override;

  bool Date1904 = false;
  // Empty when the part names none.
  UString Lang;
  bool RoundedCorners = false;
  // Below 100 a plain style number; from 100 an extended one (plain: less
  // 100).
  int32_t Style = 0;
  std::unique_ptr<TColorMapOvr> ClrMapOvr;
  std::unique_ptr<TPivotSource> PivotSource;
  std::unique_ptr<TChartProtection> Protection;
  std::unique_ptr<TXlsxChartChartRecord> Chart;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TPageSetup> PrintSettings;
  std::unique_ptr<TChartShapePropsList> UserShapes;
  // The user shapes were changed through the chart since they were read:
  // the save writes them from the drawing (UserShapes) in place of the
  // userShapes element and part kept as read.
  bool UserShapesChanged = false;
  // The user-shape part could not be read into the drawing: it is written as
  // read, whatever changed.
  bool UserShapesIncomplete = false;
  // The chart sheet that shows this chart, as records hold a sheet (the
  // model's chart sheet); borrowed, never copied.
  IRecordSheet* ZozChart = nullptr;
  // The frame a chart sheet's drawing shows this chart in, as read (name,
  // description, title, hyperlinks, macro, locks, position); none for an
  // embedded chart (its drawing object keeps its frame) or one made here.
  IObjectProperties FrameProps;
  // The locks of an embedded chart's frame other than the aspect's, as read
  // (a graphicFrameLocks element); its drawing object holds no others.
  UString EmbeddedFrameLocks;
  // Where a chart sheet's drawing places that frame, as read: the position
  // and size of its absolute anchor in EMU (the lock and print flags of the
  // anchor's client data are FrameProps' FLock and FPrint). None for a
  // chart placed otherwise or made here: the writer gives the usual page.
  struct TSheetAnchor {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Cx = 0;
    int64_t Cy = 0;
  };
  std::optional<TSheetAnchor> SheetAnchor;
  std::unique_ptr<TFutureStorage> FutureStorage;
  // Parts the chart part relates that nothing above writes (the chart's
  // style and colours, a theme override, a picture a kept fill names), as
  // read: each is written beside the chart part under the relationship type
  // and id it was read with, so kept XML naming the id still finds it.
  // Immutable, shared by copies.
  std::vector<std::shared_ptr<const TPartsAndRelationships>> RelatedParts;
  // A chart part the reader refused, kept whole (bytes, content type and the
  // parts it relates) and written back as read under a fresh name; the
  // chart space then holds nothing else and nothing in it moves with cells.
  // Immutable, shared by copies.
  std::shared_ptr<const TPartsAndRelationships> KeptPart;

  // A new, independent chart space for the destination of the copy context;
  // user-shape anchors point at the patriarch of the drawing cache. The copy
  // has no back reference and no extension kind.
  std::unique_ptr<TXlsxChartSpace> Clone(const TSheetInfo* sheetInfo, TCoreEscherDwgCache* dwgCache) const;
  // Deep as well: a copy within the workbook, without user-shape patriarch.
  std::unique_ptr<TXlsxObjectExtension> MemberwiseClone() const override;
  std::unique_ptr<TXlsxObjectExtension> Clone() const override { return MemberwiseClone(); }

  // Each forwarded to the chart element when there is one.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartSpace"; }
};

}  // namespace dedodiv
