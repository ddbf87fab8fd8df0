// Reading chart parts into the chart model (see the header).

#include "spreadsheet/drawingml/xlsx_chart_reader.h"

#include <algorithm>
#include <limits>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/drawingml/xlsx_chart_kept_xml.h"

namespace dedodiv {

namespace {

constexpr char16_t kUriDataLabelsRange[] = u"{02D57815-91ED-43cb-92C2-25804820EDAC}";
constexpr char16_t kUriInvertSolidFill[] = u"{6F2FDCE9-48DA-4B69-8628-5D25D57E5C99}";
constexpr char16_t kUriLabelExtension[] = u"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}";

template <class E>
struct TWord {
  const char16_t* Word;
  E Value;
};

template <class E, size_t N>
E FromWord(const UString& word, const TWord<E> (&table)[N], E otherwise) {
  for (const TWord<E>& w : table)
    if (word == w.Word) return w.Value;
  return otherwise;
}

TPrimaryThemeColor ThemeSlot(const UString& word) {
  static const TWord<TPrimaryThemeColor> kSlots[] = {
      {u"dk1", TPrimaryThemeColor::Dark1},         {u"lt1", TPrimaryThemeColor::Light1},
      {u"dk2", TPrimaryThemeColor::Dark2},         {u"lt2", TPrimaryThemeColor::Light2},
      {u"accent1", TPrimaryThemeColor::Accent1},   {u"accent2", TPrimaryThemeColor::Accent2},
      {u"accent3", TPrimaryThemeColor::Accent3},   {u"accent4", TPrimaryThemeColor::Accent4},
      {u"accent5", TPrimaryThemeColor::Accent5},   {u"accent6", TPrimaryThemeColor::Accent6},
      {u"hlink", TPrimaryThemeColor::HyperLink},   {u"folHlink", TPrimaryThemeColor::FollowedHyperLink}};
  return FromWord(word, kSlots, TPrimaryThemeColor::Light1);
}

TStackedMode Grouping(const UString& word) {
  static const TWord<TStackedMode> kWords[] = {{u"percentStacked", TStackedMode::Stacked100},
                                               {u"stacked", TStackedMode::Stacked},
                                               {u"standard", TStackedMode::Standard}};
  return FromWord(word, kWords, TStackedMode::Clustered);
}

// An element kept whole whose name is extLst (any prefix).
bool IsExtLstXml(const UString& xml) {
  size_t end = 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/') ++end;
  const std::u16string_view name(xml.data() + std::min<size_t>(1, xml.size()), end > 1 ? end - 1 : 0);
  const size_t colon = name.find(u':');
  return (colon == std::u16string_view::npos ? name : name.substr(colon + 1)) == u"extLst";
}

TXlsxChartShape BarShape(const UString& word) {
  static const TWord<TXlsxChartShape> kWords[] = {
      {u"cone", TXlsxChartShape::Cone},       {u"coneToMax", TXlsxChartShape::ConeToMax},
      {u"cylinder", TXlsxChartShape::Cylinder}, {u"pyramid", TXlsxChartShape::Pyramid},
      {u"pyramidToMax", TXlsxChartShape::PyramidToMax}};
  return FromWord(word, kWords, TXlsxChartShape::Box);
}

// A number, an error, or (as some programs write dates) a text kept as read.
TCellValue NumCacheValue(const UString& text) {
  double value = 0;
  if (TryParseDouble(text, NumberCharsFor(CultureInfo::InvariantCulture), value)) return TCellValue::Create(value);
  TZozFormulaErrorValue error;
  if (TFormulaMessages::StringToErrCode(text, error) && static_cast<int32_t>(error) != NoFormulaError)
    return TCellValue::Create(error);
  return TCellValue::Create(text);
}

TXlsxChartLayoutMode LayoutMode(const UString& word) {
  return word == u"edge" ? TXlsxChartLayoutMode::Edge : TXlsxChartLayoutMode::Factor;
}

}  // namespace

TXlsxChartReader::TXlsxChartReader(TOpenXmlReader& dataStream, TFormulaParser parse)
    : DataStream(dataStream), Parse(std::move(parse)) {}

void TXlsxChartReader::ReadChart(const UString& relationshipId, TXlsxChartSpace& chartSpace) {
  // Whatever fails, the reader is given back standing where it stood (the
  // part may be selected already when a selection fails).
  TPackagePartReader* home = DataStream.CurrentPart();
  try {
    DataStream.SelectFromCurrentPartAndPush(relationshipId, DataStream.OpenXmlNamespaces->ChartNamespace, false);
    ReadPartRoots(DataStream, u"chartSpace", [&] { ReadChartSpace(chartSpace); });
    KeepRelatedParts(chartSpace);
  } catch (...) {
    while (DataStream.CurrentPart() != home) DataStream.PopPart();
    throw;
  }
  DataStream.PopPart();
}

void TXlsxChartReader::KeepRelatedParts(TXlsxChartSpace& chartSpace) {
  TPackagePartReader* part = DataStream.CurrentPart();
  if (!part) return;
  for (const TRelationship& rel : part->GetAllRelations()) {
    // Each id once: the writer grants every kept part the id it was read with.
    if (rel.Id.empty() || !FTakenIds.insert(rel.Id).second || rel.Target.empty() || rel.Target == u"NULL") continue;
    std::unique_ptr<TPartsAndRelationships> tree = DataStream.ReadAllParts(rel.Id);
    // A part that is missing gives an empty tree (the reader reported it).
    if (!tree || tree->ParentRelation.Target.empty()) continue;
    chartSpace.RelatedParts.push_back(std::move(tree));
  }
}

TFutureStorageRecord TXlsxChartReader::Take() {
  TFutureStorageRecord record = TFutureStorageRecord::Create(DataStream);
  NoteTaken(record);
  return record;
}

TFutureStorageRecord TXlsxChartReader::TakeWithIdsAsRead() {
  // Taken as any kept element, then given its ids back: the parts they name
  // stay with the chart part (KeepRelatedParts).
  const TFutureStorageRecord taken = TFutureStorageRecord::Create(DataStream);
  std::vector<UString> ids;
  if (taken.RelatedParts)
    for (const TFutureRelatedParts& part : *taken.RelatedParts) ids.push_back(part.Relationship.Id);
  return TFutureStorageRecord(taken.SubstituteIds(ids));
}

void TXlsxChartReader::NoteTaken(const TFutureStorageRecord& record) {
  if (record.RelatedParts)
    for (const TFutureRelatedParts& part : *record.RelatedParts)
      if (!part.Relationship.Id.empty()) FTakenIds.insert(part.Relationship.Id);
}

IObjectProperties TXlsxChartReader::ReadKeptSpPr() {
  IObjectProperties props = XlsxChartKeptXml::ReadSpPr(DataStream);
  if (const auto* kept = dynamic_cast<const TXlsxChartKeptSpPr*>(props.get())) NoteTaken(kept->Element);
  return props;
}

void TXlsxChartReader::Skip() {
  FSkipped.insert(DataStream.RecordLocalName());
  DataStream.GetXml();
}

void TXlsxChartReader::Keep(std::unique_ptr<TFutureStorage>& storage, bool idsAsRead) {
  // Kept before the owner's extension lists, which stay last.
  TFutureStorageRecord record = idsAsRead ? TakeWithIdsAsRead() : Take();
  if (!storage) storage = std::make_unique<TFutureStorage>();
  auto at = std::find_if(storage->Records.begin(), storage->Records.end(),
                         [](const TFutureStorageRecord& r) { return IsExtLstXml(r.Xml); });
  storage->Records.insert(at, std::move(record));
}

void TXlsxChartReader::TraceSkipped() {
  if (FSkipped.empty() || !TDedoDivTrace::Get_HasListeners()) return;
  UString names;
  for (const UString& n : FSkipped) names += (names.empty() ? u"" : u", ") + n;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::XlsxPartNotSaved, u"Chart elements that are not read were left out: " + names));
}

// --- typed leaves ---

bool TXlsxChartReader::ReadChartBool() {
  const bool v = DataStream.GetAttributeAsBool(u"val", true);
  DataStream.FinishTag();
  return v;
}

double TXlsxChartReader::ReadChartDouble() {
  // xsd:double's words for the values that are no numbers come back as them.
  const UString& text = DataStream.GetAttribute(u"val");
  const double v = text == u"NaN"    ? std::numeric_limits<double>::quiet_NaN()
                   : text == u"INF"  ? std::numeric_limits<double>::infinity()
                   : text == u"-INF" ? -std::numeric_limits<double>::infinity()
                                     : DataStream.GetAttributeAsDouble(u"val", 0);
  DataStream.FinishTag();
  return v;
}

int64_t TXlsxChartReader::ReadChartLong() {
  const int64_t v = DataStream.GetAttributeAsLong(u"val", 0);
  DataStream.FinishTag();
  return v;
}

int32_t TXlsxChartReader::ReadChartInt() {
  const int32_t v = DataStream.GetAttributeAsInt(u"val", 0);
  DataStream.FinishTag();
  return v;
}

double TXlsxChartReader::ReadChartPercent(double defaultPercent) {
  const double v = DataStream.GetAttributeAsDouble(u"val", defaultPercent);
  DataStream.FinishTag();
  return v / 100.0;
}

UString TXlsxChartReader::ReadChartVal() {
  UString v = DataStream.GetAttribute(u"val");
  DataStream.FinishTag();
  return v;
}

// --- chart space ---

UString TXlsxChartReader::UserShapesPartUri() {
  const UString id = DataStream.GetRelationship(u"id");
  TRelationship rel;
  if (id.empty() || !DataStream.CurrentPart() || !DataStream.CurrentPart()->TryGetRelationship(id, rel) ||
      rel.TargetMode != TTargetMode::Internal || rel.Target.empty())
    return UString();
  return DataStream.ResolvePartUriFromCurrentPart(rel.Target);
}

void TXlsxChartReader::ReadChartSpace(TXlsxChartSpace& cs) {
  cs.Style = 2;
  UString userShapesUri;
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"date1904") cs.Date1904 = ReadChartBool();
    else if (name == u"lang") cs.Lang = ReadChartVal();
    else if (name == u"roundedCorners") cs.RoundedCorners = ReadChartBool();
    else if (name == u"style") {
      cs.Style = DataStream.GetAttributeAsInt(u"val", 2);
      DataStream.FinishTag();
    } else if (name == u"clrMapOvr") {
      auto map = std::make_unique<TColorMapOvr>();
      map->Bg1 = ThemeSlot(DataStream.GetAttribute(u"bg1"));
      map->Tx1 = ThemeSlot(DataStream.GetAttribute(u"tx1"));
      map->Bg2 = ThemeSlot(DataStream.GetAttribute(u"bg2"));
      map->Tx2 = ThemeSlot(DataStream.GetAttribute(u"tx2"));
      map->Accent1 = ThemeSlot(DataStream.GetAttribute(u"accent1"));
      map->Accent2 = ThemeSlot(DataStream.GetAttribute(u"accent2"));
      map->Accent3 = ThemeSlot(DataStream.GetAttribute(u"accent3"));
      map->Accent4 = ThemeSlot(DataStream.GetAttribute(u"accent4"));
      map->Accent5 = ThemeSlot(DataStream.GetAttribute(u"accent5"));
      map->Accent6 = ThemeSlot(DataStream.GetAttribute(u"accent6"));
      map->Hlink = ThemeSlot(DataStream.GetAttribute(u"hlink"));
      map->FolHlink = ThemeSlot(DataStream.GetAttribute(u"folHlink"));
      TColorMapOvr* m = map.get();
      cs.ClrMapOvr = std::move(map);
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() == u"extLst")
          TFutureStorage::Add(m->FutureStorage, Take());
        else
          Skip();
      });
    } else if (name == u"pivotSource") {
      cs.PivotSource = std::make_unique<TPivotSource>();
      TPivotSource* p = cs.PivotSource.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString n = DataStream.RecordLocalName();
        if (n == u"name") p->Name = DataStream.ReadValueAsString();
        else if (n == u"fmtId") p->FmtId = ReadChartInt();
        else if (n == u"extLst") TFutureStorage::Add(p->FutureStorage, Take());
        else Keep(p->FutureStorage);
      });
    } else if (name == u"protection") {
      cs.Protection = std::make_unique<TChartProtection>();
      TChartProtection* p = cs.Protection.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString n = DataStream.RecordLocalName();
        if (n == u"chartObject") p->ChartObject = ReadChartBool();
        else if (n == u"data") p->Data = ReadChartBool();
        else if (n == u"formatting") p->Formatting = ReadChartBool();
        else if (n == u"selection") p->Selection = ReadChartBool();
        else if (n == u"userInterface") p->UserInterface = ReadChartBool();
        else Skip();
      });
    } else if (name == u"chart") {
      cs.Chart = std::make_unique<TXlsxChartChartRecord>();
      ReadChartElement(*cs.Chart);
    } else if (name == u"spPr") cs.SpPr = ReadKeptSpPr();
    else if (name == u"txPr") cs.TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
    else if (name == u"extLst") TFutureStorage::Add(cs.FutureStorage, Take());
    // Kept as read, with the parts they refer to; the writer puts them back
    // in their place. Their ids stay as read: the parts they name (with the
    // parts those relate in turn) go whole to the related parts under the
    // same ids. The first user-shape part is read into the chart's drawing
    // as well; the writer writes it from there once the shapes change.
    else if (name == u"externalData" || name == u"printSettings" || name == u"userShapes") {
      if (name == u"userShapes" && ReadUserShapes && userShapesUri.empty()) userShapesUri = UserShapesPartUri();
      Keep(cs.FutureStorage, true);
    }
    else Skip();
  });
  if (!userShapesUri.empty()) ReadUserShapes(userShapesUri, cs);
  TraceSkipped();
}

// --- chart element ---

void TXlsxChartReader::ReadChartElement(TXlsxChartChartRecord& chart) {
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"title") chart.Title = ReadTitle();
    else if (name == u"autoTitleDeleted") chart.AutoTitleDeleted = ReadChartBool();
    else if (name == u"pivotFmts") {
      chart.PivotFmts = std::make_unique<TXlsxChartPivotFmts>();
      TXlsxChartPivotFmts* list = chart.PivotFmts.get();
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() != u"pivotFmt") {
          Skip();
          return;
        }
        auto f = std::make_unique<TXlsxChartPivotFmt>();
        TXlsxChartPivotFmt* fmt = f.get();
        list->PivotFmts.push_back(std::move(f));
        ReadXlsxChildren(DataStream, [&] {
          const UString c = DataStream.RecordLocalName();
          if (c == u"idx") fmt->Idx = ReadChartLong();
          else if (c == u"spPr") fmt->SpPr = ReadKeptSpPr();
          else if (c == u"txPr") fmt->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
          else if (c == u"marker") fmt->Marker = ReadMarker();
          else if (c == u"dLbl") fmt->DLbl = ReadDLbl();
          else if (c == u"extLst") fmt->AddFutureStorage(Take());
          else Keep(fmt->FutureStorage);
        });
      });
    }
    else if (name == u"view3D") chart.View3D = ReadView3D();
    else if (name == u"floor") chart.Floor = ReadSurface();
    else if (name == u"sideWall") chart.SideWall = ReadSurface();
    else if (name == u"backWall") chart.BackWall = ReadSurface();
    else if (name == u"plotArea") chart.PlotArea = ReadPlotArea();
    else if (name == u"legend") chart.Legend = ReadLegend();
    else if (name == u"plotVisOnly") chart.PlotVisOnly = ReadChartBool();
    else if (name == u"dispBlanksAs") {
      const UString w = ReadChartVal();
      chart.DispBlanksAs = w == u"gap" ? TPlotEmptyCells::NotPlotted
                           : w == u"span" ? TPlotEmptyCells::Interpolated
                                          : TPlotEmptyCells::Zero;
    } else if (name == u"showDLblsOverMax") chart.ShowDLblsOverMax = ReadChartBool();
    else if (name == u"extLst") chart.AddFutureStorage(Take());
    else Keep(chart.FutureStorage);
  });
}

std::unique_ptr<TXlsxChartTitle> TXlsxChartReader::ReadTitle() {
  if (DataStream.IsSimpleTag()) {
    DataStream.NextTag();
    return nullptr;
  }
  auto title = std::make_unique<TXlsxChartTitle>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"tx") title->Tx = ReadTx();
    else if (name == u"layout") title->Layout = ReadLayout();
    else if (name == u"overlay") title->Overlay = ReadChartBool();
    else if (name == u"spPr") title->SpPr = ReadKeptSpPr();
    else if (name == u"txPr") title->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
    else if (name == u"extLst") title->AddFutureStorage(Take());
    else Keep(title->FutureStorage);
  });
  return title;
}

std::unique_ptr<TXlsxChartTx> TXlsxChartReader::ReadTx() {
  auto tx = std::make_unique<TXlsxChartTx>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"strRef") tx->StrRef = ReadStrRef(false);
    else if (name == u"rich") tx->Rich = XlsxChartKeptXml::ReadTextBody(DataStream);
    else Skip();
  });
  return tx;
}

std::unique_ptr<TXlsxChartSerTx> TXlsxChartReader::ReadSerTx() {
  auto tx = std::make_unique<TXlsxChartSerTx>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"strRef") {
      tx->StrRef = ReadStrRef(false);
      tx->V.clear();
    } else if (name == u"v") {
      tx->V = DataStream.ReadValueAsString();
      tx->StrRef.reset();
    } else Skip();
  });
  return tx;
}

std::unique_ptr<TXlsxChartLayout> TXlsxChartReader::ReadLayout() {
  auto layout = std::make_unique<TXlsxChartLayout>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"manualLayout") {
      layout->ManualLayout = std::make_unique<TXlsxChartManualLayout>();
      TXlsxChartManualLayout* m = layout->ManualLayout.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString n = DataStream.RecordLocalName();
        if (n == u"layoutTarget") {
          m->LayoutTarget = ReadChartVal() == u"inner" ? TXlsxChartLayoutTarget::Inner : TXlsxChartLayoutTarget::Outer;
        } else if (n == u"xMode") m->XMode = LayoutMode(ReadChartVal());
        else if (n == u"yMode") m->YMode = LayoutMode(ReadChartVal());
        else if (n == u"wMode") m->WMode = LayoutMode(ReadChartVal());
        else if (n == u"hMode") m->HMode = LayoutMode(ReadChartVal());
        else if (n == u"x") m->X = ReadChartDouble();
        else if (n == u"y") m->Y = ReadChartDouble();
        else if (n == u"w") m->W = ReadChartDouble();
        else if (n == u"h") m->H = ReadChartDouble();
        else if (n == u"extLst") m->AddFutureStorage(Take());
        else Keep(m->FutureStorage);
      });
    } else if (name == u"extLst") layout->AddFutureStorage(Take());
    else Keep(layout->FutureStorage);
  });
  return layout;
}

// --- references and caches ---

std::unique_ptr<TXlsxChartFormulaRecord> TXlsxChartReader::ReadF() {
  const UString text = DataStream.ReadValueAsString();
  std::unique_ptr<TParsedTokenList> tokens;
  if (Parse && !text.empty()) {
    try {
      tokens = Parse(text);
    } catch (const Exception&) {
      tokens.reset();
    }
  }
  auto f = std::make_unique<TXlsxChartFormulaRecord>(std::move(tokens));
  if (f->Tokens->Count() == 0 && !text.empty()) {
    // Kept so that the save writes the reference as it was read.
    f->Text = text;
    if (Parse && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::RecoveryInvalidFormulaTokens, u"The chart reference \"" + text + u"\" could not be read and is kept as it is."));
  }
  return f;
}

namespace {

// Room for the points a cache states it holds, at most 8 MiB of it: a part
// may state any count, and points beyond the room grow the array as they
// come.
template <class TPoint>
size_t StatedRoom(int64_t stated) {
  constexpr int64_t kMost = (int64_t(8) << 20) / int64_t(sizeof(TPoint));
  return size_t(std::clamp<int64_t>(stated, 0, kMost));
}

}  // namespace

std::unique_ptr<TXlsxChartStrData> TXlsxChartReader::ReadStrCache(int64_t stated) {
  auto cache = std::make_unique<TXlsxChartStrData>();
  cache->Pt.reserve(StatedRoom<TXlsxChartStrVal>(stated));
  ReadXlsxChildren(DataStream, [&] {
    // Compared before the reader moves: no copy of each point's name.
    const UString& name = DataStream.RecordLocalName();
    if (name == u"pt") {
      TXlsxChartStrVal v;
      v.idx = DataStream.GetAttributeAsLong(u"idx", 0);
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() == u"v") v.Value = DataStream.ReadValueAsString();
        else Skip();
      });
      cache->Pt.push_back(std::move(v));
    } else if (name == u"extLst") cache->AddFutureStorage(Take());
    else if (name == u"ptCount") {
      cache->PtCount = std::max<int64_t>(ReadChartLong(), 0);
      if (cache->Pt.empty()) cache->Pt.reserve(StatedRoom<TXlsxChartStrVal>(cache->PtCount));
    } else Keep(cache->FutureStorage);
  });
  return cache;
}

std::unique_ptr<TXlsxChartNumData> TXlsxChartReader::ReadNumCache() {
  auto cache = std::make_unique<TXlsxChartNumData>();
  ReadXlsxChildren(DataStream, [&] {
    // Compared before the reader moves: no copy of each point's name.
    const UString& name = DataStream.RecordLocalName();
    if (name == u"formatCode") cache->FormatCode = DataStream.ReadValueAsString();
    else if (name == u"pt") {
      TXlsxChartNumVal v;
      v.idx = DataStream.GetAttributeAsLong(u"idx", 0);
      v.FormatCode = DataStream.GetAttribute(u"formatCode");
      ReadXlsxChildren(DataStream, [&] {
        // The text is parsed from the reader's buffer: most points are numbers.
        if (DataStream.RecordLocalName() == u"v") v.Value = NumCacheValue(DataStream.ReadValueText());
        else Skip();
      });
      if (v.Value.IsNumber() && v.FormatCode.empty()) cache->Pt.PushNumber(v.idx, v.Value.AsNumber());
      else cache->Pt.push_back(v);
    } else if (name == u"extLst") cache->AddFutureStorage(Take());
    else if (name == u"ptCount") {
      cache->PtCount = std::max<int64_t>(ReadChartLong(), 0);
      if (cache->Pt.empty()) cache->Pt.reserve(StatedRoom<double>(cache->PtCount));
    } else Keep(cache->FutureStorage);
  });
  cache->Pt.SortByIdx();
  if (NumberPool) NumberPool->Share(cache->Pt);
  return cache;
}

std::unique_ptr<TXlsxChartStrRef> TXlsxChartReader::ReadStrRef(bool literal) {
  auto ref = std::make_unique<TXlsxChartStrRef>();
  if (literal) {
    ref->StrCache = ReadStrCache();
    return ref;
  }
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"f") ref->f = ReadF();
    else if (name == u"strCache") ref->StrCache = ReadStrCache();
    else if (name == u"extLst") ref->AddFutureStorage(Take());
    else Keep(ref->FutureStorage);
  });
  return ref;
}

std::unique_ptr<TXlsxChartNumRef> TXlsxChartReader::ReadNumRef(bool literal) {
  auto ref = std::make_unique<TXlsxChartNumRef>();
  if (literal) {
    ref->NumCache = ReadNumCache();
    return ref;
  }
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"f") ref->f = ReadF();
    else if (name == u"numCache") ref->NumCache = ReadNumCache();
    else if (name == u"extLst") ref->AddFutureStorage(Take());
    else Keep(ref->FutureStorage);
  });
  return ref;
}

std::unique_ptr<TXlsxChartMultiLvlStrRef> TXlsxChartReader::ReadMultiLvlStrRef() {
  auto ref = std::make_unique<TXlsxChartMultiLvlStrRef>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"f") ref->f = ReadF();
    else if (name == u"multiLvlStrCache") {
      ref->MultiLvlStrCache = std::make_unique<TXlsxChartMultiLvlStrData>();
      TXlsxChartMultiLvlStrData* cache = ref->MultiLvlStrCache.get();
      // The count comes before the levels: each level gets room for it, all
      // of them within the room one cache may take, however many there are.
      size_t roomLeft = StatedRoom<TXlsxChartStrVal>(std::numeric_limits<int64_t>::max());
      ReadXlsxChildren(DataStream, [&] {
        const UString n = DataStream.RecordLocalName();
        if (n == u"lvl") {
          auto lvl = std::make_unique<TXlsxChartLvl>();
          const size_t room = std::min(StatedRoom<TXlsxChartStrVal>(cache->PtCount), roomLeft);
          roomLeft -= room;
          std::unique_ptr<TXlsxChartStrData> pts = ReadStrCache(int64_t(room));
          lvl->Pt = std::move(pts->Pt);
          cache->Lvl.push_back(std::move(lvl));
        } else if (n == u"extLst") cache->AddFutureStorage(Take());
        else if (n == u"ptCount") cache->PtCount = std::max<int64_t>(ReadChartLong(), 0);
        else Skip();
      });
    } else if (name == u"extLst") ref->AddFutureStorage(Take());
    else Keep(ref->FutureStorage);
  });
  return ref;
}

std::unique_ptr<TXlsxChartAxDataSource> TXlsxChartReader::ReadAxDataSource() {
  auto source = std::make_unique<TXlsxChartAxDataSource>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"strRef") {
      source->SourceType = TAxDataSourceType::StrRef;
      source->RefOrLit = ReadStrRef(false);
    } else if (name == u"numRef") {
      source->SourceType = TAxDataSourceType::NumRef;
      source->RefOrLit = ReadNumRef(false);
    } else if (name == u"multiLvlStrRef") {
      source->SourceType = TAxDataSourceType::MultiStrRef;
      source->RefOrLit = ReadMultiLvlStrRef();
    } else if (name == u"strLit") {
      source->SourceType = TAxDataSourceType::StrLit;
      source->RefOrLit = ReadStrRef(true);
    } else if (name == u"numLit") {
      source->SourceType = TAxDataSourceType::NumLit;
      source->RefOrLit = ReadNumRef(true);
    } else Skip();
  });
  return source;
}

std::unique_ptr<TXlsxChartNumDataSource> TXlsxChartReader::ReadNumDataSource() {
  auto source = std::make_unique<TXlsxChartNumDataSource>();
  ReadXlsxChildren(DataStream, [&] {
    const UString name = DataStream.RecordLocalName();
    if (name == u"numRef") {
      source->IsNumRef = true;
      source->NumRefOrLit = ReadNumRef(false);
    } else if (name == u"numLit") {
      source->IsNumRef = false;
      source->NumRefOrLit = ReadNumRef(true);
    } else Skip();
  });
  return source;
}

// --- small leaves ---

std::unique_ptr<TXlsxChartView3D> TXlsxChartReader::ReadView3D() {
  auto v = std::make_unique<TXlsxChartView3D>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"rotX") v->RotX = ReadChartInt();
    else if (n == u"hPercent") v->HPercent = ReadChartPercent();
    else if (n == u"rotY") v->RotY = ReadChartInt();
    else if (n == u"depthPercent") v->DepthPercent = ReadChartPercent();
    else if (n == u"rAngAx") v->RAngAx = ReadChartBool();
    else if (n == u"perspective") v->Perspective = ReadChartInt();
    else if (n == u"extLst") v->AddFutureStorage(Take());
    else Keep(v->FutureStorage);
  });
  return v;
}

std::unique_ptr<TXlsxChartPictureOptions> TXlsxChartReader::ReadPictureOptions() {
  auto p = std::make_unique<TXlsxChartPictureOptions>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"applyToFront") p->ApplyToFront = ReadChartBool();
    else if (n == u"applyToSides") p->ApplyToSides = ReadChartBool();
    else if (n == u"applyToEnd") p->ApplyToEnd = ReadChartBool();
    else if (n == u"pictureFormat") {
      const UString w = ReadChartVal();
      p->PictureFormat = w == u"stack"        ? TXlsxChartPictureFormat::Stack
                         : w == u"stackScale" ? TXlsxChartPictureFormat::StackScale
                                              : TXlsxChartPictureFormat::Stretch;
    } else if (n == u"pictureStackUnit") p->PictureStackUnit = ReadChartDouble();
    else Skip();
  });
  return p;
}

std::unique_ptr<TXlsxChartSurface> TXlsxChartReader::ReadSurface() {
  auto s = std::make_unique<TXlsxChartSurface>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"thickness") s->Thickness = ReadChartDouble();
    else if (n == u"spPr") s->SpPr = ReadKeptSpPr();
    else if (n == u"pictureOptions") s->PictureOptions = ReadPictureOptions();
    else if (n == u"extLst") s->AddFutureStorage(Take());
    else Keep(s->FutureStorage);
  });
  return s;
}

TXlsxChartNumFmt TXlsxChartReader::ReadNumFmt() {
  TXlsxChartNumFmt f;
  f.FormatCode = DataStream.GetAttribute(u"formatCode");
  f.SourceLinked = DataStream.GetAttributeAsBool(u"sourceLinked", false);
  DataStream.FinishTag();
  return f;
}

std::unique_ptr<TXlsxChartMarker> TXlsxChartReader::ReadMarker() {
  if (DataStream.IsSimpleTag()) {
    DataStream.NextTag();
    return nullptr;
  }
  auto m = std::make_unique<TXlsxChartMarker>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"symbol") {
      static const TWord<TChartMarkerType> kSymbols[] = {
          {u"circle", TChartMarkerType::Circle},   {u"dash", TChartMarkerType::StandardDeviation},
          {u"diamond", TChartMarkerType::Diamond}, {u"dot", TChartMarkerType::DowJones},
          {u"picture", TChartMarkerType::Image},   {u"plus", TChartMarkerType::Plus},
          {u"square", TChartMarkerType::Square},   {u"star", TChartMarkerType::Star},
          {u"triangle", TChartMarkerType::Triangle}, {u"x", TChartMarkerType::X}};
      const UString w = ReadChartVal();
      m->IsAutomaticShape = w == u"auto";
      m->Symbol = FromWord(w, kSymbols, TChartMarkerType::None);
    } else if (n == u"size") {
      int32_t size = DataStream.GetAttributeAsInt(u"val", 5);
      DataStream.FinishTag();
      if (size == 0) size = 5;
      m->Size = size <= 1 ? 2 : std::min(size, 72);
    } else if (n == u"spPr") m->SpPr = ReadKeptSpPr();
    else if (n == u"extLst") m->AddFutureStorage(Take());
    else Keep(m->FutureStorage);
  });
  return m;
}

// --- plot area ---

std::unique_ptr<TXlsxChartPlotArea> TXlsxChartReader::ReadPlotArea() {
  auto area = std::make_unique<TXlsxChartPlotArea>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"layout") area->Layout = ReadLayout();
    else if (n == u"valAx" || n == u"catAx" || n == u"dateAx" || n == u"serAx") {
      area->Axis.push_back(ReadAxis(n));
    } else if (n == u"dTable") {
      if (DataStream.IsSimpleTag()) {
        DataStream.NextTag();
        return;
      }
      area->DTable = std::make_unique<TXlsxChartDTable>();
      TXlsxChartDTable* t = area->DTable.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString c = DataStream.RecordLocalName();
        if (c == u"showHorzBorder") t->ShowHorzBorder = ReadChartBool();
        else if (c == u"showVertBorder") t->ShowVertBorder = ReadChartBool();
        else if (c == u"showOutline") t->ShowOutline = ReadChartBool();
        else if (c == u"showKeys") t->ShowKeys = ReadChartBool();
        else if (c == u"spPr") t->SpPr = ReadKeptSpPr();
        else if (c == u"txPr") t->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
        else if (c == u"extLst") t->AddFutureStorage(Take());
        else Keep(t->FutureStorage);
      });
    } else if (n == u"spPr") area->SpPr = ReadKeptSpPr();
    else if (n == u"extLst") area->AddFutureStorage(Take());
    else if (std::unique_ptr<TXlsxChartDefinition> group = ReadChartGroup(n)) area->Charts.push_back(std::move(group));
    else Keep(area->FutureStorage);
  });
  return area;
}

namespace {

std::unique_ptr<TXlsxChartDefinition> NewGroup(const UString& n) {
  if (n == u"areaChart") return std::make_unique<TXlsxAreaChart>();
  if (n == u"area3DChart") return std::make_unique<TXlsxArea3DChart>();
  if (n == u"lineChart") return std::make_unique<TXlsxLineChart>();
  if (n == u"line3DChart") return std::make_unique<TXlsxLine3DChart>();
  if (n == u"stockChart") return std::make_unique<TXlsxStockChart>();
  if (n == u"radarChart") return std::make_unique<TXlsxRadarChart>();
  if (n == u"scatterChart") return std::make_unique<TXlsxScatterChart>();
  if (n == u"pieChart") return std::make_unique<TXlsxPieChart>();
  if (n == u"pie3DChart") return std::make_unique<TXlsxPie3DChart>();
  if (n == u"doughnutChart") return std::make_unique<TXlsxDoughnutChart>();
  if (n == u"ofPieChart") return std::make_unique<TXlsxOfPieChart>();
  if (n == u"barChart") return std::make_unique<TXlsxBarChart>();
  if (n == u"bar3DChart") return std::make_unique<TXlsxBar3DChart>();
  if (n == u"surfaceChart") return std::make_unique<TXlsxSurfaceChart>();
  if (n == u"surface3DChart") return std::make_unique<TXlsxSurface3DChart>();
  if (n == u"bubbleChart") return std::make_unique<TXlsxBubbleChart>();
  return nullptr;
}

IObjectProperties ReadLines(TOpenXmlReader& r) {
  IObjectProperties props = std::make_shared<TObjectProperties>();
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"spPr") props = XlsxChartKeptXml::ReadSpPr(r);
    else r.GetXml();
  });
  return props;
}

}  // namespace

std::unique_ptr<TXlsxChartDefinition> TXlsxChartReader::ReadChartGroup(const UString& n) {
  std::unique_ptr<TXlsxChartDefinition> group = NewGroup(n);
  if (!group) return nullptr;
  TXlsxChartDefinition& g = *group;
  auto* withAxis = dynamic_cast<TXlsxChartDefinitionWithAxis*>(&g);
  auto* area = dynamic_cast<TXlsxAreaChartShared*>(&g);
  auto* line = dynamic_cast<TXlsxLineChartShared*>(&g);
  auto* bar = dynamic_cast<TXlsxBarChartShared*>(&g);
  auto* pie = dynamic_cast<TXlsxPieChartShared*>(&g);
  auto* surface = dynamic_cast<TXlsxSurfaceChartShared*>(&g);
  ReadXlsxChildren(DataStream, [&] {
    const UString c = DataStream.RecordLocalName();
    // The kind's own children.
    if (auto* k = dynamic_cast<TXlsxArea3DChart*>(&g); k && c == u"gapDepth") k->GapDepth = ReadChartGap();
    else if (auto* k = dynamic_cast<TXlsxLine3DChart*>(&g); k && c == u"gapDepth") k->GapDepth = ReadChartGap();
    else if (auto* k = dynamic_cast<TXlsxLineChart*>(&g); k && c == u"hiLowLines") k->HiLowLines = ReadLines(DataStream);
    else if (k && c == u"marker") k->Marker = ReadChartBool();
    else if (k && c == u"smooth") k->Smooth = ReadChartBool();
    else if (k && c == u"upDownBars") k->UpDownBars = ReadUpDownBars();
    else if (auto* k = dynamic_cast<TXlsxStockChart*>(&g); k && c == u"dropLines") k->DropLines = ReadLines(DataStream);
    else if (k && c == u"hiLowLines") k->HiLowLines = ReadLines(DataStream);
    else if (k && c == u"upDownBars") k->UpDownBars = ReadUpDownBars();
    else if (auto* k = dynamic_cast<TXlsxRadarChart*>(&g); k && c == u"radarStyle") {
      const UString w = ReadChartVal();
      k->RadarStyle = w == u"filled"   ? TXlsxChartRadarStyle::Filled
                      : w == u"marker" ? TXlsxChartRadarStyle::Marker
                                       : TXlsxChartRadarStyle::Standard;
    } else if (k && c == u"varyColors") k->VaryColors = ReadChartBool();
    else if (auto* k = dynamic_cast<TXlsxScatterChart*>(&g); k && c == u"scatterStyle") {
      static const TWord<TXlsxChartScatterStyle> kWords[] = {{u"line", TXlsxChartScatterStyle::Line},
                                                             {u"lineMarker", TXlsxChartScatterStyle::LineMarker},
                                                             {u"none", TXlsxChartScatterStyle::None},
                                                             {u"smooth", TXlsxChartScatterStyle::Smooth},
                                                             {u"smoothMarker", TXlsxChartScatterStyle::SmoothMarker}};
      k->ScatterStyle = FromWord(ReadChartVal(), kWords, TXlsxChartScatterStyle::Marker);
    } else if (k && c == u"varyColors") k->VaryColors = ReadChartBool();
    else if (auto* k = dynamic_cast<TXlsxPieChart*>(&g); k && c == u"firstSliceAng") k->FirstSliceAng = ReadChartInt();
    else if (auto* k = dynamic_cast<TXlsxDoughnutChart*>(&g); k && c == u"firstSliceAng") k->FirstSliceAng = ReadChartInt();
    else if (k && c == u"holeSize") k->HoleSize = ReadChartPercent(10);
    else if (auto* k = dynamic_cast<TXlsxOfPieChart*>(&g); k && c == u"custSplit") {
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() == u"secondPiePt") k->CustSplit.push_back(ReadChartLong());
        else Skip();
      });
    } else if (k && c == u"gapWidth") k->GapWidth = ReadChartGap();
    else if (k && c == u"ofPieType") k->OfPieType = ReadChartVal() == u"bar" ? TXlsxChartOfPieType::Bar : TXlsxChartOfPieType::Pie;
    else if (k && c == u"secondPieSize") k->SecondPieSize = ReadChartPercent(75);
    else if (k && c == u"serLines") k->SerLines.push_back(ReadLines(DataStream));
    else if (k && c == u"splitPos") k->SplitPos = ReadChartDouble();
    else if (k && c == u"splitType") {
      static const TWord<TXlsxChartSplitType> kWords[] = {{u"cust", TXlsxChartSplitType::Cust},
                                                          {u"percent", TXlsxChartSplitType::Percent},
                                                          {u"pos", TXlsxChartSplitType::Pos},
                                                          {u"val", TXlsxChartSplitType::Val}};
      k->SplitType = FromWord(ReadChartVal(), kWords, TXlsxChartSplitType::Auto);
    } else if (auto* k = dynamic_cast<TXlsxBarChart*>(&g); k && c == u"gapWidth") k->GapWidth = ReadChartGap();
    else if (k && c == u"overlap") k->Overlap = ReadChartPercent();
    else if (k && c == u"serLines") k->SerLines.push_back(ReadLines(DataStream));
    else if (auto* k = dynamic_cast<TXlsxBar3DChart*>(&g); k && c == u"gapWidth") k->GapWidth = ReadChartGap();
    else if (k && c == u"gapDepth") k->GapDepth = ReadChartGap();
    else if (k && c == u"shape") k->Shape = BarShape(ReadChartVal());
    else if (auto* k = dynamic_cast<TXlsxBubbleChart*>(&g); k && c == u"bubble3D") k->Bubble3D = ReadChartBool();
    else if (k && c == u"bubbleScale") k->BubbleScale = ReadChartPercent(100);
    else if (k && c == u"showNegBubbles") k->ShowNegBubbles = ReadChartBool();
    else if (k && c == u"sizeRepresents") k->SizeRepresents = ReadChartVal() == u"w" ? TXlsxChartSizeRepresents::Width : TXlsxChartSizeRepresents::Area;
    else if (k && c == u"varyColors") k->VaryColors = ReadChartBool();
    // The family's children.
    else if (withAxis && c == u"axId") withAxis->AxId.push_back(ReadChartLong());
    else if (c == u"ser") ReadSeries(g);
    else if (area && c == u"dropLines") area->DropLines = ReadLines(DataStream);
    else if (area && c == u"grouping") area->Grouping = Grouping(ReadChartVal());
    else if (area && c == u"varyColors") area->VaryColors = ReadChartBool();
    else if (line && c == u"dropLines") line->DropLines = ReadLines(DataStream);
    else if (line && c == u"grouping") line->Grouping = Grouping(ReadChartVal());
    else if (line && c == u"varyColors") line->VaryColors = ReadChartBool();
    else if (bar && c == u"barDir") bar->BarDir = ReadChartVal() == u"bar" ? TXlsxChartBarDir::Bar : TXlsxChartBarDir::Col;
    else if (bar && c == u"grouping") bar->Grouping = Grouping(ReadChartVal());
    else if (bar && c == u"varyColors") bar->VaryColors = ReadChartBool();
    else if (pie && c == u"varyColors") pie->VaryColors = ReadChartBool();
    else if (surface && c == u"wireframe") surface->Wireframe = ReadChartBool();
    else if (surface && c == u"bandFmts") {
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() != u"bandFmt" || DataStream.IsSimpleTag()) {
          DataStream.GetXml();
          return;
        }
        auto band = std::make_unique<TXlsxChartBandFmt>();
        ReadXlsxChildren(DataStream, [&] {
          const UString b = DataStream.RecordLocalName();
          if (b == u"idx") band->Idx = ReadChartLong();
          else if (b == u"spPr") band->SpPr = ReadKeptSpPr();
          else Skip();
        });
        surface->BandFmts.push_back(std::move(band));
      });
    }
    // Every group's.
    else if (c == u"dLbls") g.DLbls = ReadDLbls();
    else if (c == u"extLst") g.AddFutureStorage(Take());
    else Keep(g.FutureStorage);
  });
  return group;
}

// --- series ---

void TXlsxChartReader::ReadSeries(TXlsxChartDefinition& group) {
  group.AddSeries();
  TXlsxChartSerBase& ser = *group.Series(group.SeriesCount() - 1);
  std::vector<std::unique_ptr<TXlsxChartDPt>> points;
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (!ReadSerChild(n, ser, points)) Skip();
  });
  if (auto* withAxis = dynamic_cast<TXlsxChartSerBaseWithAxis*>(&ser); withAxis && !points.empty()) {
    withAxis->DPts = std::make_unique<TXlsxChartDPtList>();
    withAxis->DPts->Points = std::move(points);
  }
}

bool TXlsxChartReader::ReadSerChild(const UString& n, TXlsxChartSerBase& ser,
                                    std::vector<std::unique_ptr<TXlsxChartDPt>>& points) {
  // The kind's own children.
  if (n == u"dPt") {
    if (std::unique_ptr<TXlsxChartDPt> p = ReadDPt()) points.push_back(std::move(p));
    return true;
  }
  if (auto* s = dynamic_cast<TXlsxChartAreaSer*>(&ser); s && n == u"pictureOptions") {
    s->PictureOptions = ReadPictureOptions();
    return true;
  }
  if (auto* s = dynamic_cast<TXlsxChartLineSer*>(&ser)) {
    if (n == u"marker") return s->Marker = ReadMarker(), true;
    if (n == u"smooth") return s->Smooth = ReadChartBool(), true;
  }
  if (auto* s = dynamic_cast<TXlsxChartScatterSer*>(&ser)) {
    if (n == u"marker") return s->Marker = ReadMarker(), true;
    if (n == u"smooth") return s->Smooth = ReadChartBool(), true;
  }
  if (auto* s = dynamic_cast<TXlsxChartRadarSer*>(&ser); s && n == u"marker") return s->Marker = ReadMarker(), true;
  if (auto* s = dynamic_cast<TXlsxChartBarSer*>(&ser)) {
    if (n == u"invertIfNegative") return s->InvertIfNegative = ReadChartBool(), true;
    if (n == u"pictureOptions") return s->PictureOptions = ReadPictureOptions(), true;
    if (n == u"shape") return s->Shape = BarShape(ReadChartVal()), true;
  }
  if (auto* s = dynamic_cast<TXlsxChartPieSer*>(&ser); s && n == u"explosion") return s->Explosion = ReadChartInt(), true;
  if (auto* s = dynamic_cast<TXlsxChartBubbleSer*>(&ser)) {
    if (n == u"bubble3D") return s->Bubble3D = ReadChartBool(), true;
    if (n == u"invertIfNegative") return s->InvertIfNegative = ReadChartBool(), true;
    if (n == u"bubbleSize") return s->BubbleSize = ReadNumDataSource(), true;
  }
  // Error bars and trendlines.
  if (auto* s = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars*>(&ser)) {
    if (n == u"errBars") return s->ErrBars.push_back(ReadErrBars()), true;
    if (n == u"trendline") return s->Trendline = ReadTrendLine(), true;
  }
  if (auto* s = dynamic_cast<TXlsxChartSerBaseWithAxis*>(&ser)) {
    if (n == u"cat" || n == u"xVal") return s->Cat = ReadAxDataSource(), true;
    if (n == u"val" || n == u"yVal") return s->Val = ReadNumDataSource(), true;
    if (n == u"dLbls") return s->DLbls = ReadDLbls(), true;
  }
  if (n == u"idx") return ser.Idx = ReadChartLong(), true;
  if (n == u"order") return ser.Order = ReadChartLong(), true;
  if (n == u"tx") return ser.Tx = ReadSerTx(), true;
  if (n == u"spPr") return ser.SpPr = ReadKeptSpPr(), true;
  if (n == u"extLst") return ReadSerExtLst(ser), true;
  return false;
}

void TXlsxChartReader::ReadSerExtLst(TXlsxChartSerBase& ser) {
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordLocalName() != u"ext") {
      DataStream.GetXml();
      return;
    }
    const UString uri = DataStream.GetAttribute(u"uri");
    auto* withAxis = dynamic_cast<TXlsxChartSerBaseWithAxis*>(&ser);
    if (uri == kUriDataLabelsRange && withAxis) {
      ReadXlsxChildren(DataStream, [&] {
        if (DataStream.RecordLocalName() != u"datalabelsRange") {
          DataStream.GetXml();
          return;
        }
        auto ref = std::make_unique<TXlsxChartStrRef>();
        ReadXlsxChildren(DataStream, [&] {
          const UString n = DataStream.RecordLocalName();
          if (n == u"f") ref->f = ReadF();
          else if (n == u"dlblRangeCache") ref->StrCache = ReadStrCache();
          else DataStream.GetXml();
        });
        withAxis->DatalabelsRange = std::move(ref);
      });
    } else if (uri == kUriInvertSolidFill) {
      // The fill has no place of its own in the model: the extension is kept
      // whole, so the save writes it back as read.
      ser.AddFutureStorage(Take());
    } else {
      ser.AddFutureStorage(Take());
    }
  });
}

std::unique_ptr<TXlsxChartDPt> TXlsxChartReader::ReadDPt() {
  if (DataStream.IsSimpleTag()) {
    DataStream.NextTag();
    return nullptr;
  }
  auto p = std::make_unique<TXlsxChartDPt>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"idx") p->Idx = ReadChartLong();
    else if (n == u"invertIfNegative") p->InvertIfNegative = ReadChartBool();
    else if (n == u"bubble3D") p->Bubble3D = ReadChartBool();
    else if (n == u"marker") p->Marker = ReadMarker();
    else if (n == u"explosion") p->Explosion = ReadChartLong();
    else if (n == u"spPr") p->SpPr = ReadKeptSpPr();
    else if (n == u"pictureOptions") p->PictureOptions = ReadPictureOptions();
    else if (n == u"extLst") p->AddFutureStorage(Take());
    else Keep(p->FutureStorage);
  });
  return p;
}

std::unique_ptr<TXlsxChartTrendline> TXlsxChartReader::ReadTrendLine() {
  auto t = std::make_unique<TXlsxChartTrendline>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"name") t->Name = DataStream.ReadValueAsString();
    else if (n == u"spPr") t->SpPr = ReadKeptSpPr();
    else if (n == u"trendlineType") {
      static const TWord<TXlsxChartTrendlineType> kWords[] = {{u"exp", TXlsxChartTrendlineType::Exp},
                                                              {u"log", TXlsxChartTrendlineType::Log},
                                                              {u"movingAvg", TXlsxChartTrendlineType::MovingAvg},
                                                              {u"poly", TXlsxChartTrendlineType::Poly},
                                                              {u"power", TXlsxChartTrendlineType::Power}};
      t->TrendlineType = FromWord(ReadChartVal(), kWords, TXlsxChartTrendlineType::Linear);
    } else if (n == u"order") {
      const int32_t order = ReadChartInt();
      t->Order = order < 2 || order > 6 ? 2 : order;
    } else if (n == u"period") t->Period = std::max<int64_t>(ReadChartLong(), 2);
    else if (n == u"forward") t->Forward = ReadChartDouble();
    else if (n == u"backward") t->Backward = ReadChartDouble();
    else if (n == u"intercept") t->Intercept = ReadChartDouble();
    else if (n == u"dispRSqr") t->DispRSqr = ReadChartBool();
    else if (n == u"dispEq") t->DispEq = ReadChartBool();
    else if (n == u"trendlineLbl") {
      t->TrendlineLbl = std::make_unique<TXlsxChartTrendlineLbl>();
      TXlsxChartTrendlineLbl* l = t->TrendlineLbl.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString c = DataStream.RecordLocalName();
        if (c == u"layout") l->Layout = ReadLayout();
        else if (c == u"tx") l->Tx = ReadTx();
        else if (c == u"numFmt") l->NumFmt = ReadNumFmt();
        else if (c == u"spPr") l->SpPr = ReadKeptSpPr();
        else if (c == u"txPr") l->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
        else if (c == u"extLst") l->AddFutureStorage(Take());
        else Keep(l->FutureStorage);
      });
    } else if (n == u"extLst") t->AddFutureStorage(Take());
    else Keep(t->FutureStorage);
  });
  return t;
}

std::unique_ptr<TXlsxChartErrBars> TXlsxChartReader::ReadErrBars() {
  auto e = std::make_unique<TXlsxChartErrBars>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"errDir") e->ErrDir = ReadChartVal() == u"y" ? TXlsxChartErrDir::Y : TXlsxChartErrDir::X;
    else if (n == u"errBarType") {
      const UString w = ReadChartVal();
      e->ErrBarType = w == u"minus" ? TXlsxChartErrBarType::Minus
                      : w == u"plus" ? TXlsxChartErrBarType::Plus
                                     : TXlsxChartErrBarType::Both;
    } else if (n == u"errValType") {
      static const TWord<TXlsxChartErrValType> kWords[] = {{u"cust", TXlsxChartErrValType::Cust},
                                                           {u"percentage", TXlsxChartErrValType::Percentage},
                                                           {u"stdDev", TXlsxChartErrValType::StdDev},
                                                           {u"stdErr", TXlsxChartErrValType::StdErr}};
      e->ErrValType = FromWord(ReadChartVal(), kWords, TXlsxChartErrValType::FixedVal);
    } else if (n == u"noEndCap") e->NoEndCap = ReadChartBool();
    else if (n == u"plus") e->Plus = ReadNumDataSource();
    else if (n == u"minus") e->Minus = ReadNumDataSource();
    else if (n == u"val") e->Val = ReadChartDouble();
    else if (n == u"spPr") e->SpPr = ReadKeptSpPr();
    else if (n == u"extLst") e->AddFutureStorage(Take());
    else Keep(e->FutureStorage);
  });
  return e;
}

std::unique_ptr<TXlsxChartUpDownBars> TXlsxChartReader::ReadUpDownBars() {
  auto u = std::make_unique<TXlsxChartUpDownBars>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"gapWidth") u->GapWidth = ReadChartGap();
    else if (n == u"upBars") u->UpBars = ReadLines(DataStream);
    else if (n == u"downBars") u->DownBars = ReadLines(DataStream);
    else if (n == u"extLst") u->AddFutureStorage(Take());
    else Keep(u->FutureStorage);
  });
  return u;
}

// --- labels ---

bool TXlsxChartReader::ReadDLblShared(const UString& n, TXlsxChartDLblShared& s) {
  if (n == u"dLblPos") {
    static const TWord<TXlsxChartDLblPos> kWords[] = {
        {u"b", TXlsxChartDLblPos::Bottom},        {u"bestFit", TXlsxChartDLblPos::BestFit},
        {u"ctr", TXlsxChartDLblPos::Center},      {u"inBase", TXlsxChartDLblPos::InsideBase},
        {u"inEnd", TXlsxChartDLblPos::InsideEnd}, {u"l", TXlsxChartDLblPos::Left},
        {u"outEnd", TXlsxChartDLblPos::OutsideEnd}, {u"r", TXlsxChartDLblPos::Right},
        {u"t", TXlsxChartDLblPos::Top}};
    s.DLblPos = FromWord(ReadChartVal(), kWords, TXlsxChartDLblPos::NotSpecified);
  } else if (n == u"numFmt") s.NumFmt = ReadNumFmt();
  else if (n == u"separator") s.Separator = DataStream.ReadValueAsString();
  else if (n == u"showLegendKey") s.ShowLegendKey = ReadChartBool();
  else if (n == u"showVal") s.ShowVal = ReadChartBool();
  else if (n == u"showCatName") s.ShowCatName = ReadChartBool();
  else if (n == u"showSerName") s.ShowSerName = ReadChartBool();
  else if (n == u"showPercent") s.ShowPercent = ReadChartBool();
  else if (n == u"showBubbleSize") s.ShowBubbleSize = ReadChartBool();
  else if (n == u"showDataLabelsRange") s.ShowDataLabelsRange = ReadChartBool();
  else if (n == u"spPr") s.SpPr = ReadKeptSpPr();
  else if (n == u"txPr") s.TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
  else return false;
  return true;
}

std::unique_ptr<TXlsxChartDLbls> TXlsxChartReader::ReadDLbls() {
  auto d = std::make_unique<TXlsxChartDLbls>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"dLbl") {
      if (std::unique_ptr<TXlsxChartDLbl> l = ReadDLbl()) d->Labels.push_back(std::move(l));
    } else if (n == u"delete") d->Delete = ReadChartBool();
    else if (n == u"leaderLines") d->Group.LeaderLines = ReadLines(DataStream);
    else if (n == u"showLeaderLines") d->Group.ShowLeaderLines = ReadChartBool();
    else if (n == u"extLst") ReadDLblExtLst(d->Group.Shared, d.get(), nullptr);
    else if (!ReadDLblShared(n, d->Group.Shared)) Skip();
  });
  return d;
}

std::unique_ptr<TXlsxChartDLbl> TXlsxChartReader::ReadDLbl() {
  if (DataStream.IsSimpleTag()) {
    DataStream.NextTag();
    return nullptr;
  }
  auto l = std::make_unique<TXlsxChartDLbl>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"idx") l->Idx = ReadChartLong();
    else if (n == u"delete") l->Delete = ReadChartBool();
    else if (n == u"layout") l->Group.Layout = ReadLayout();
    else if (n == u"tx") l->Group.Tx = ReadTx();
    else if (n == u"extLst") ReadDLblExtLst(l->Group.Shared, nullptr, l.get());
    else if (!ReadDLblShared(n, l->Group.Shared)) Skip();
  });
  return l;
}

void TXlsxChartReader::ReadDLblExtLst(TXlsxChartDLblShared& shared, TXlsxChartDLbls* group, TXlsxChartDLbl* label) {
  ReadXlsxChildren(DataStream, [&] {
    if (DataStream.RecordLocalName() != u"ext") {
      DataStream.GetXml();
      return;
    }
    if (DataStream.GetAttribute(u"uri") != kUriLabelExtension) {
      if (group) group->AddFutureStorage(Take());
      else label->AddFutureStorage(Take());
      return;
    }
    // The label extension: its members land where their plain forms do. The
    // parts the model does not take (label geometry, field tables) are kept
    // as the whole extension of the owner.
    UString unknown;
    ReadXlsxChildren(DataStream, [&] {
      const UString n = DataStream.RecordLocalName();
      if (group && n == u"showLeaderLines") group->Group.ShowLeaderLines = ReadChartBool();
      else if (group && n == u"leaderLines") group->Group.LeaderLines = ReadLines(DataStream);
      else if (label && n == u"xForSave") label->Group.XForSave = ReadChartBool();
      else if (label && n == u"layout") {
        std::unique_ptr<TXlsxChartLayout> size = ReadLayout();
        if (size->ManualLayout) {
          if (!label->Group.Layout) label->Group.Layout = std::make_unique<TXlsxChartLayout>();
          if (!label->Group.Layout->ManualLayout)
            label->Group.Layout->ManualLayout = std::make_unique<TXlsxChartManualLayout>();
          TXlsxChartManualLayout& m = *label->Group.Layout->ManualLayout;
          m.W = size->ManualLayout->W;
          m.H = size->ManualLayout->H;
          m.WMode = size->ManualLayout->WMode;
          m.HMode = size->ManualLayout->HMode;
        }
      } else if (n == u"showDataLabelsRange") shared.ShowDataLabelsRange = ReadChartBool();
      else if (n == u"spPr") shared.SpPr = ReadKeptSpPr();
      else Skip();
    });
  });
}

// --- axes ---

std::unique_ptr<TXlsxChartAxis> TXlsxChartReader::ReadAxis(const UString& kind) {
  std::unique_ptr<TXlsxChartAxis> axis;
  if (kind == u"valAx") axis = std::make_unique<TXlsxChartValueAxis>();
  else if (kind == u"catAx") axis = std::make_unique<TXlsxChartCategoryAxis>();
  else if (kind == u"dateAx") axis = std::make_unique<TXlsxChartDateAxis>();
  else axis = std::make_unique<TXlsxChartSeriesAxis>();
  TXlsxChartAxis& a = *axis;
  auto timeUnit = [](const UString& w) -> NullableTDateUnits {
    if (w == u"days") return TDateUnits::Days;
    if (w == u"months") return TDateUnits::Months;
    if (w == u"years") return TDateUnits::Years;
    return NullableTDateUnits::Null();
  };
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (auto* v = dynamic_cast<TXlsxChartValueAxis*>(&a); v && n == u"crossBetween")
      v->CrossBetween = ReadChartVal() == u"midCat" ? TXlsxChartCrossBetween::MidpointOfCategory
                                                    : TXlsxChartCrossBetween::Between;
    else if (v && n == u"dispUnits") v->DispUnits = ReadDispUnits();
    else if (v && n == u"majorUnit") v->MajorUnit = ReadChartDouble();
    else if (v && n == u"minorUnit") v->MinorUnit = ReadChartDouble();
    else if (auto* c = dynamic_cast<TXlsxChartCategoryAxis*>(&a); c && n == u"auto") c->Auto = ReadChartBool();
    else if (c && n == u"lblAlgn") {
      const UString w = ReadChartVal();
      c->LblAlgn = w == u"l" ? TXlsxChartLabelAlign::Left : w == u"r" ? TXlsxChartLabelAlign::Right : TXlsxChartLabelAlign::Center;
    } else if (c && n == u"lblOffset") c->LblOffset = ReadChartPercent();
    else if (c && n == u"noMultiLvlLbl") c->NoMultiLvlLbl = ReadChartBool();
    else if (c && n == u"tickLblSkip") c->TickLblSkip = ReadChartLong();
    else if (c && n == u"tickMarkSkip") c->TickMarkSkip = ReadChartLong();
    else if (auto* d = dynamic_cast<TXlsxChartDateAxis*>(&a); d && n == u"auto") d->Auto = ReadChartBool();
    else if (d && n == u"lblOffset") d->LblOffset = ReadChartPercent();
    else if (d && n == u"baseTimeUnit") d->BaseTimeUnit = timeUnit(ReadChartVal());
    else if (d && n == u"majorTimeUnit") {
      NullableTDateUnits u = timeUnit(ReadChartVal());
      d->MajorTimeUnit = u.HasValue() ? u : NullableTDateUnits(TDateUnits::Days);
    } else if (d && n == u"minorTimeUnit") {
      NullableTDateUnits u = timeUnit(ReadChartVal());
      d->MinorTimeUnit = u.HasValue() ? u : NullableTDateUnits(TDateUnits::Days);
    } else if (d && n == u"majorUnit") d->MajorUnit = ReadChartDouble();
    else if (d && n == u"minorUnit") d->MinorUnit = ReadChartDouble();
    else if (auto* s = dynamic_cast<TXlsxChartSeriesAxis*>(&a); s && n == u"tickLblSkip") s->TickLblSkip = ReadChartLong();
    else if (s && n == u"tickMarkSkip") s->TickMarkSkip = ReadChartLong();
    // Every axis's.
    else if (n == u"axId") a.AxId = ReadChartLong();
    else if (n == u"scaling") {
      if (DataStream.IsSimpleTag()) {
        DataStream.NextTag();
        return;
      }
      a.Scaling = std::make_unique<TXlsxChartScaling>();
      TXlsxChartScaling* sc = a.Scaling.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString c2 = DataStream.RecordLocalName();
        if (c2 == u"logBase") sc->LogBase = ReadChartDouble();
        else if (c2 == u"orientation")
          sc->Orientation = ReadChartVal() == u"maxMin" ? TXlsxChartOrientation::MaxMin : TXlsxChartOrientation::MinMax;
        else if (c2 == u"max") sc->Max = ReadChartDouble();
        else if (c2 == u"min") sc->Min = ReadChartDouble();
        else if (c2 == u"extLst") sc->AddFutureStorage(Take());
        else Keep(sc->FutureStorage);
      });
    } else if (n == u"delete") a.Delete = ReadChartBool();
    else if (n == u"axPos") {
      const UString w = ReadChartVal();
      a.AxPos = w == u"b"   ? TXlsxChartAxisPos::Bottom
                : w == u"r" ? TXlsxChartAxisPos::Right
                : w == u"t" ? TXlsxChartAxisPos::Top
                            : TXlsxChartAxisPos::Left;
    } else if (n == u"majorGridlines") a.MajorGridlines = ReadLines(DataStream);
    else if (n == u"minorGridlines") a.MinorGridlines = ReadLines(DataStream);
    else if (n == u"title") a.Title = ReadTitle();
    else if (n == u"numFmt") a.NumFmt = ReadNumFmt();
    else if (n == u"majorTickMark" || n == u"minorTickMark") {
      const UString w = ReadChartVal();
      const TTickType t = w == u"in" ? TTickType::Inside : w == u"none" ? TTickType::None : w == u"out" ? TTickType::Outside : TTickType::Cross;
      (n == u"majorTickMark" ? a.MajorTickMark : a.MinorTickMark) = t;
    } else if (n == u"tickLblPos") {
      const UString w = ReadChartVal();
      a.TickLblPos = w == u"high"  ? TAxisLabelPosition::HighEnd
                     : w == u"low" ? TAxisLabelPosition::LowEnd
                     : w == u"none" ? TAxisLabelPosition::None
                                    : TAxisLabelPosition::NextToAxis;
    } else if (n == u"spPr") a.SpPr = ReadKeptSpPr();
    else if (n == u"txPr") a.TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
    else if (n == u"crossAx") a.CrossAx = ReadChartLong();
    else if (n == u"crosses") {
      const UString w = ReadChartVal();
      a.Crosses = w == u"autoZero" ? TXlsxChartCrosses::AutoZero
                  : w == u"max"    ? TXlsxChartCrosses::Max
                  : w == u"min"    ? TXlsxChartCrosses::Min
                                   : TXlsxChartCrosses::None;
      a.CrossesAt = 0;
    } else if (n == u"crossesAt") {
      a.Crosses = TXlsxChartCrosses::Manual;
      a.CrossesAt = ReadChartDouble();
    } else if (n == u"extLst") a.AddFutureStorage(Take());
    else Keep(a.FutureStorage);
  });
  return axis;
}

std::unique_ptr<TXlsxChartDispUnits> TXlsxChartReader::ReadDispUnits() {
  auto d = std::make_unique<TXlsxChartDispUnits>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"builtInUnit") {
      static const TWord<TXlsxChartBuiltInUnit> kWords[] = {
          {u"hundreds", TXlsxChartBuiltInUnit::Hundreds},
          {u"thousands", TXlsxChartBuiltInUnit::Thousands},
          {u"tenThousands", TXlsxChartBuiltInUnit::TenThousands},
          {u"hundredThousands", TXlsxChartBuiltInUnit::HundredThousands},
          {u"millions", TXlsxChartBuiltInUnit::Millions},
          {u"tenMillions", TXlsxChartBuiltInUnit::TenMillions},
          {u"hundredMillions", TXlsxChartBuiltInUnit::HundredMillions},
          {u"billions", TXlsxChartBuiltInUnit::Billions},
          {u"trillions", TXlsxChartBuiltInUnit::Trillions}};
      d->BuiltInUnit = FromWord(ReadChartVal(), kWords, TXlsxChartBuiltInUnit::Custom);
      d->CustUnit = 0;
    } else if (n == u"custUnit") {
      d->BuiltInUnit = TXlsxChartBuiltInUnit::Custom;
      d->CustUnit = ReadChartDouble();
    } else if (n == u"dispUnitsLbl") {
      d->DispUnitsLbl = std::make_unique<TXlsxChartDispUnitsLbl>();
      TXlsxChartDispUnitsLbl* l = d->DispUnitsLbl.get();
      ReadXlsxChildren(DataStream, [&] {
        const UString c = DataStream.RecordLocalName();
        if (c == u"layout") l->Layout = ReadLayout();
        else if (c == u"tx") l->Tx = ReadTx();
        else if (c == u"spPr") l->SpPr = ReadKeptSpPr();
        else if (c == u"txPr") l->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
        else Skip();
      });
    } else if (n == u"extLst") d->AddFutureStorage(Take());
    else Keep(d->FutureStorage);
  });
  return d;
}

// --- legend ---

std::unique_ptr<TXlsxChartLegend> TXlsxChartReader::ReadLegend() {
  if (DataStream.IsSimpleTag()) {
    DataStream.NextTag();
    return nullptr;
  }
  auto legend = std::make_unique<TXlsxChartLegend>();
  ReadXlsxChildren(DataStream, [&] {
    const UString n = DataStream.RecordLocalName();
    if (n == u"legendPos") {
      const UString w = ReadChartVal();
      legend->LegendPlacement = w == u"b"    ? TChartLegendPlacement::Bottom
                                : w == u"tr" ? TChartLegendPlacement::Corner
                                : w == u"l"  ? TChartLegendPlacement::Left
                                : w == u"t"  ? TChartLegendPlacement::Top
                                             : TChartLegendPlacement::Right;
    } else if (n == u"legendEntry") {
      auto e = std::make_unique<TXlsxChartLegendEntry>();
      ReadXlsxChildren(DataStream, [&] {
        const UString c = DataStream.RecordLocalName();
        if (c == u"idx") e->Idx = ReadChartLong();
        else if (c == u"delete") e->Delete = ReadChartBool();
        else if (c == u"txPr") e->Data.TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
        else if (c == u"extLst") e->AddFutureStorage(Take());
        else Keep(e->FutureStorage);
      });
      legend->LegendEntries.push_back(std::move(e));
    } else if (n == u"layout") legend->Layout = ReadLayout();
    else if (n == u"overlay") legend->Overlay = ReadChartBool();
    else if (n == u"spPr") legend->SpPr = ReadKeptSpPr();
    else if (n == u"txPr") legend->TxPr = XlsxChartKeptXml::ReadTextBody(DataStream);
    else if (n == u"extLst") legend->AddFutureStorage(Take());
    else Keep(legend->FutureStorage);
  });
  return legend;
}

}  // namespace dedodiv
