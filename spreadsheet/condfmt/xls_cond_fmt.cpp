// Reading an .xls sheet's conditional-format records into its store, and
// writing the store back as records (see xls_cond_fmt.h).

#include "spreadsheet/condfmt/xls_cond_fmt.h"

#include <algorithm>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

// --- Reading ---

bool TXlsConditionalFormatLoader::IsCondFmtRecord(int32_t id) {
  return id == TCondFmtRecord::RecordId || id == TCondFmtRecord::RecordId12 || id == TCFRecord::RecordId ||
         id == TCF12Record::RecordId || id == TCFExRecord::RecordId;
}

TXlsConditionalFormatLoader::TXlsConditionalFormatLoader(const TNameRecordList* names, TFormatRecordList* formats,
                                                         TFunctionCache* functionCache, const IRecordReferences* references,
                                                         int32_t sheetIndex)
    : FNames(names), FFormats(formats), FFunctionCache(functionCache), FReferences(references),
      FSheetIndex(sheetIndex) {
  FRules.reserve(4);
}

TXlsConditionalFormatLoader::~TXlsConditionalFormatLoader() = default;

void TXlsConditionalFormatLoader::Load(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  std::unique_ptr<TxBaseRecord> record;
  switch (id) {
    case TCondFmtRecord::RecordId:
    case TCondFmtRecord::RecordId12: record = std::make_unique<TCondFmtRecord>(id, std::move(data), chain); break;
    case TCFRecord::RecordId: record = std::make_unique<TCFRecord>(id, std::move(data), chain); break;
    case TCF12Record::RecordId: record = std::make_unique<TCF12Record>(id, std::move(data), chain); break;
    default: record = std::make_unique<TCFExRecord>(id, std::move(data), chain); break;
  }
  std::unique_ptr<TBaseRecord> copy = record->DoCopyTo(nullptr);
  FAsRead.push_back(std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(copy.release())));
  if (FFailed) return;
  // A rule record too short to hold its kind and formula sizes (some writers
  // leave one empty for a rule the format cannot hold) is no rule: the
  // sheet's other rules are read as usual.
  if (id == TCFRecord::RecordId && record->DataSize() < 6) {
    if (!FEmptyRules.empty()) ++FEmptyRules.back();
    return;
  }
  try {
    switch (id) {
      case TCondFmtRecord::RecordId:
      case TCondFmtRecord::RecordId12: StartNewCondFmt(static_cast<const TCondFmtRecord&>(*record)); break;
      case TCFRecord::RecordId: AddCF(static_cast<const TCFRecord&>(*record)); break;
      case TCF12Record::RecordId: AddCF12(static_cast<const TCF12Record&>(*record)); break;
      default:
        AddCFEx(std::unique_ptr<TCFExRecord>(static_cast<TCFExRecord*>(record.release())), true);
        break;
    }
  } catch (const EDedoDivException&) {
    // A formula the reader does not know or a damaged record: the sheet's
    // records travel as read.
    FFailed = true;
  }
}

void TXlsConditionalFormatLoader::StartNewCondFmt(const TCondFmtRecord& condFmt) {
  const int32_t id = condFmt.NID();
  FFormatsRead.push_back(std::make_unique<TConditionalFormatDXF>(false, TRuleList(), condFmt.GetRanges()));
  FRules.emplace_back();
  FEmptyRules.push_back(0);
  FCFMap[id] = int32_t(FRules.size()) - 1;
}

void TXlsConditionalFormatLoader::AddCF(const TCFRecord& rec) {
  if (FRules.empty()) return;
  FRules.back().push_back(rec.GetConditionalRule(Lists()));
}

void TXlsConditionalFormatLoader::AddCF12(const TCF12Record& rec) {
  int32_t target = FLastCFExID;
  FLastCFExID = -1;
  if (target < 0) target = int32_t(FRules.size()) - 1;
  std::unique_ptr<Rule> rule = rec.GetConditionalRule(Lists());
  if (target >= 0 && rule) FRules[size_t(target)].push_back(std::move(rule));
}

void TXlsConditionalFormatLoader::AddCFEx(std::unique_ptr<TCFExRecord> rec, bool canDelayLoad) {
  if (FCFMap.find(rec->NID()) == FCFMap.end()) {
    if (canDelayLoad) FPendingCFEx.push_back(std::move(rec));
    return;
  }
  ApplyCFEx(*rec);
}

void TXlsConditionalFormatLoader::ApplyCFEx(const TCFExRecord& rec) {
  const int32_t target = FCFMap.at(rec.NID());
  if (rec.IsCF12()) FLastCFExID = target;
  TRuleList& rules = FRules[size_t(target)];
  const int32_t pos = rec.CFPos();
  if (pos >= 0 && pos < int32_t(rules.size())) rec.UpdateDXF(*rules[size_t(pos)], FDXFList, FFormats);
}

void TXlsConditionalFormatLoader::EndAllCondFmt(TConditionalFormatDXFList& store, TDXFRecordList& workbookDxfs,
                                                std::vector<std::unique_ptr<TxBaseRecord>>& carried,
                                                const UString& sheetName) {
  if (!FFailed) {
    try {
      for (const auto& pending : FPendingCFEx)
        if (FCFMap.find(pending->NID()) != FCFMap.end()) ApplyCFEx(*pending);
    } catch (const EDedoDivException&) {
      FFailed = true;
    }
  }
  if (FFailed) {
    for (auto& record : FAsRead) carried.push_back(std::move(record));
    FAsRead.clear();
    return;
  }
  FAsRead.clear();
  // The formats that hold no rule: their ranges, and how many of them had
  // only empty rule records.
  std::vector<TXlsCellRange> withoutRules;
  int32_t emptyRecords = 0;
  for (size_t i = 0; i < FFormatsRead.size(); ++i) {
    if (FRules[i].empty() && FFormatsRead[i]->Ranges().Count() > 0) {
      for (const TXlsCellRange& r : FFormatsRead[i]->XlsRanges(false)) withoutRules.push_back(r);
      if (i < FEmptyRules.size()) emptyRecords += FEmptyRules[i];
      continue;
    }
    // Its ranges all left out (they started past the sheet's last column):
    // the format applies to no cell.
    if (FFormatsRead[i]->Ranges().Count() == 0) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::RecoveryInvalidCell, u"A conditional format without a range in the sheet was left out."));
      continue;
    }
    for (auto& rule : FRules[i]) {
      const int32_t dxfId = rule->DxfId;
      if (dxfId < 0 || dxfId >= FDXFList.Count() || FDXFList.Item(dxfId) == nullptr) continue;
      std::unique_ptr<TDXFRecord> dxf = FDXFList.NilRecord(dxfId);
      const auto entriesRead = dxf->EntriesRead;
      bool existed = false;
      rule->DxfId = workbookDxfs.AddIfNotExists(dxf, existed);
      // An equal format the workbook lists already (the file's own DXF
      // records repeat its rules' formats) takes the palette entries the
      // rule was read with where it has none.
      if (TDXFRecord* listed = existed ? workbookDxfs.Item(rule->DxfId) : nullptr)
        for (size_t slot = 0; slot < entriesRead.size(); ++slot)
          if (listed->EntriesRead[slot].Biff8Index < 0) listed->EntriesRead[slot] = entriesRead[slot];
    }
    FFormatsRead[i]->Rules() = std::move(FRules[i]);
    store.Add(std::move(FFormatsRead[i]));
  }
  FFormatsRead.clear();
  FRules.clear();
  FEmptyRules.clear();
  if (!withoutRules.empty() && TDedoDivTrace::Get_HasListeners()) {
    UString text = u"Conditional formats";
    if (!sheetName.empty()) text += u" of the sheet \"" + sheetName + u"\"";
    text += u" over " + KeptXml::RangeListText(withoutRules, false) + u" hold no rule";
    if (emptyRecords > 0)
      text += u" (" + UString(emptyRecords == 1 ? u"a rule record is" : u"rule records are") +
              u" empty, as a writer leaves a rule the records cannot hold)";
    text += u": they format no cell and were left out.";
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::RecoveryInvalidCell, text));
  }
}

// --- Writing ---

void TPendingCFEx::SetRule(int32_t pos, const Rule* rule) {
  switch (pos) {
    case 0: Rule0 = rule; break;
    case 1: Rule1 = rule; break;
    case 2: Rule2 = rule; break;
    default: XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
}

int32_t TPendingCFEx::CFPos(const Rule* rule) const {
  if (rule == Rule0) return 0;
  if (rule == Rule1) return 1;
  if (rule == Rule2) return 2;
  return -1;
}

namespace TXlsConditionalFormatWriter {

namespace {

constexpr int32_t MaxRecordBody = 8224;
constexpr int32_t MaxCFPerCondFmt = 3;

// Where records go: a stream, or nowhere while only sizes are summed.
struct TSink {
  IDataStream* Stream;
  TSaveData& SaveData;
  TCondFmtWriteLists Lists;
  int64_t Total = 0;

  bool Counting() const { return Stream == nullptr; }
  void Record(uint16_t id, const TBytes& body, int32_t size) {
    if (size > MaxRecordBody) XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {size, MaxRecordBody});
    if (Stream) {
      Stream->WriteHeader(id, uint16_t(size));
      Stream->Write(body.data(), body.size());
    }
    Total += 4 + size;
  }
};

void WriteCF12(TSink& sink, const Rule& rule, const TConditionalFormatDXF& format) {
  int32_t size = 0;
  const TBytes body = TCF12Record::ToBiff8(sink.Lists, rule, format.Ranges(), sink.Counting(), size);
  sink.Record(TCF12Record::RecordId, body, size);
}

std::vector<const Rule*> SortedByPriority(const TConditionalFormatDXF& format) {
  std::vector<const Rule*> sorted;
  for (const auto& rule : format.Rules()) sorted.push_back(rule.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Rule* a, const Rule* b) { return a->Priority < b->Priority; });
  return sorted;
}

void SaveFormat(TSink& sink, const TConditionalFormatDXF& format, int32_t& nID, const TXlsCellRange& cellRange,
                std::vector<std::unique_ptr<TPendingCFEx>>& pending) {
  if (format.Rules().empty()) return;
  const TRangeValuesList& ranges = format.Ranges();
  const int32_t rangeCount = cellRange.IsNull() ? ranges.Count() : ranges.CountRangeRecords(cellRange);
  if (rangeCount == 0) return;
  ranges.CheckBiff8(cellRange);
  const int32_t repeat = ranges.RepeatCountR(rangeCount);
  const bool needs12 = CalcNeedsCondFmt12(sink.Lists.DXFList, format);
  const uint16_t recId = needs12 ? TCondFmtRecord::RecordId12 : TCondFmtRecord::RecordId;
  const int32_t fixedSize = needs12 ? 24 : 12;

  // Every rule a CF record can hold goes out as one, by priority, three to
  // a CONDFMT, so that readers of the older records see them all. The
  // CONDFMT of the three most important rules comes last: a reader that
  // keeps one CONDFMT per range (gnumeric) keeps the last.
  std::vector<const Rule*> cfRules;
  if (!needs12)
    for (const Rule* rule : SortedByPriority(format))
      if (!CalcNeedsCondFmt12(sink.Lists.DXFList, *rule, ranges)) cfRules.push_back(rule);
  const size_t chunks = needs12 ? 1 : std::max<size_t>(1, (cfRules.size() + MaxCFPerCondFmt - 1) / MaxCFPerCondFmt);
  uint8_t allRange[8];
  format.AllRange().CopyData(true, allRange);

  for (int32_t i = 0; i < repeat; ++i) {
    const int32_t recSize = ranges.RecordSizeR(i, rangeCount, fixedSize);
    for (size_t written = 0; written < chunks; ++written, ++nID) {
      const size_t chunk = chunks - 1 - written;
      const size_t first = chunk * MaxCFPerCondFmt;
      const size_t last = std::min(cfRules.size(), first + MaxCFPerCondFmt);
      const int32_t cfCount = needs12 ? int32_t(format.Rules().size()) : int32_t(last - first);
      if (sink.Stream) {
        IDataStream& s = *sink.Stream;
        s.WriteHeader(recId, uint16_t(recSize));
        if (needs12) {
          s.Write16(TCondFmtRecord::RecordId12);
          s.Write16(1);
          s.Write(allRange, 8);
        }
        s.Write16(uint16_t(std::min(cfCount, 0xFFFF)));
        s.Write16(uint16_t((nID & 0x7FFF) << 1));
        s.Write(allRange, 8);
        if (cellRange.IsNull())
          ranges.SaveToStreamR(s, sink.SaveData, i);
        else
          ranges.SaveRangeToStreamR(s, sink.SaveData, i, rangeCount, cellRange);
      }
      sink.Total += 4 + recSize;
      if (needs12) {
        for (const auto& rule : format.Rules()) WriteCF12(sink, *rule, format);
        continue;
      }
      auto entry = std::make_unique<TPendingCFEx>();
      for (size_t k = first; k < last; ++k) {
        int32_t size = 0;
        const TBytes body = TCFRecord::ToBiff8(sink.Lists, *cfRules[k], ranges, sink.Counting(), size);
        sink.Record(TCFRecord::RecordId, body, size);
        entry->SetRule(int32_t(k - first), cfRules[k]);
      }
      if (first == last) continue;
      entry->nID = nID;
      entry->CF = &format;
      entry->CarriesCF12Rules = chunk == 0;
      pending.push_back(std::move(entry));
    }
  }
}

void SaveCFEx(TSink& sink, const TPendingCFEx& entry) {
  const TConditionalFormatDXF& format = *entry.CF;
  for (const auto& rule : format.Rules()) {
    const int32_t cfPos = entry.CFPos(rule.get());
    const bool needsBiff12 = cfPos < 0;
    // A rule of another CONDFMT of the format has its extension there.
    if (needsBiff12 && (!entry.CarriesCF12Rules || !CalcNeedsCondFmt12(sink.Lists.DXFList, *rule, format.Ranges())))
      continue;
    int32_t size = 0;
    const TBytes body = TCFExRecord::ToBiff8(sink.Lists, *rule, format.AllRange(), sink.Counting(), needsBiff12,
                                             entry.nID & 0x7FFF, cfPos, size);
    sink.Record(TCFExRecord::RecordId, body, size);
    if (needsBiff12) WriteCF12(sink, *rule, format);
  }
}

}  // namespace

bool CalcNeedsCondFmt12(const TDXFRecordList* dxfs, const Rule& rule, const TRangeValuesList& ranges) {
  if (rule.Kind == K::ColorScale || rule.Kind == K::DataBar || rule.Kind == K::IconSet) return true;
  // The formula a CF record holds for a top or bottom or average rule names
  // the format's first range (for unique or duplicate values it counts in
  // each range), so it stands for the rule only when that is the only
  // range, or when the rule was read from such a record (its file said so);
  // the text, blank, error and date rules test the evaluated cell alone,
  // over any number of ranges.
  const bool overTheRange = rule.Kind == K::TopN || rule.Kind == K::UniqueValues ||
                            rule.Kind == K::DuplicateValues || rule.Kind == K::AboveAverage;
  if (overTheRange && ranges.Count() != 1 && !rule.FromCFRecord) return true;
  return dxfs && rule.HasNumericBlock(*dxfs);
}

bool CalcNeedsCondFmt12(const TDXFRecordList* dxfs, const TConditionalFormatDXF& format) {
  for (const auto& rule : format.Rules())
    if (!CalcNeedsCondFmt12(dxfs, *rule, format.Ranges())) return false;
  return true;
}

int64_t SaveToStream(const TConditionalFormatDXFList& list, IDataStream* dataStream, TSaveData& saveData,
                     const TXlsCellRange& cellRange, const IRecordReferences* references, int32_t sheetIndex) {
  TFunctionCache cache;
  TSink sink{dataStream, saveData, {}};
  if (saveData.Globals) {
    sink.Lists.DXFList = saveData.Globals->StyleLists().DXF.get();
    sink.Lists.Names = RecordWorkbook().NamesOf(*saveData.Globals);
  }
  sink.Lists.References = references;
  sink.Lists.SheetIndex = sheetIndex;
  sink.Lists.Workbook = saveData.Palette;
  sink.Lists.FunctionCache = &cache;
  std::vector<std::unique_ptr<TPendingCFEx>> pending;
  int32_t nID = 1;
  for (int32_t i = 0; i < list.Count(); ++i) SaveFormat(sink, list.Item(i), nID, cellRange, pending);
  for (const auto& entry : pending) SaveCFEx(sink, *entry);
  return sink.Total;
}

int64_t TotalSize(const TConditionalFormatDXFList& list, const TXlsCellRange& cellRange, TSaveData& saveData,
                  const IRecordReferences* references, int32_t sheetIndex) {
  return SaveToStream(list, nullptr, saveData, cellRange, references, sheetIndex);
}

}  // namespace TXlsConditionalFormatWriter

}  // namespace dedodiv
