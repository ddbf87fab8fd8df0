// The ranges, criterion matches and results the conditional aggregates
// share within a recalculation pass.

#include "spreadsheet/formula/criteria_cache.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/work_limits.h"

namespace dedodiv {

namespace {

size_t Words(int64_t bits) { return static_cast<size_t>((bits + 63) / 64); }

void AppendInt(std::u16string& key, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<char16_t>((u >> (16 * i)) & 0xFFFF));
}

}  // namespace

void TCriteriaCache::KeyOf(const TCriteriaRange& range, std::u16string& key) {
  AppendInt(key, static_cast<int64_t>(reinterpret_cast<uintptr_t>(range.Xls)));
  AppendInt(key, range.Sheet);
  AppendInt(key, range.Row);
  AppendInt(key, range.Col);
  AppendInt(key, range.Rows);
  AppendInt(key, range.Cols);
}

namespace {

// The order of the nearest matches' values: numbers exactly, the rest as
// the comparison of values orders them.
int32_t OrderOf(const TFormulaValue& a, const TFormulaValue& b) {
  if (a.IsNumber() && b.IsNumber()) return a.AsNumber() < b.AsNumber() ? -1 : a.AsNumber() > b.AsNumber() ? 1 : 0;
  TZozFormulaErrorValue err = NoErrorValue;
  return TBaseParsedToken::CompareValues(a, b, err);
}

}  // namespace

void TCriteriaCache::KeyOfType(const std::type_info& type, std::u16string& key) {
  for (const char* c = type.name(); *c != 0; ++c) key.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  key.push_back(u'\0');
}

void TCriteriaCache::Break() {
  const std::lock_guard<std::mutex> lock(FLock);
  FBroken.store(true, std::memory_order_release);
  FRanges.clear();
  FMatches.clear();
  FResults.clear();
  FExtremes.clear();
  FBlocks.clear();
  FColumns.clear();
}

template <class T>
std::shared_ptr<TCriteriaCache::TMade<T>> TCriteriaCache::Slot(TMadeMap<T>& map, std::u16string key) {
  const std::lock_guard<std::mutex> lock(FLock);
  if (Broken()) return nullptr;
  std::shared_ptr<TMade<T>>& slot = map[std::move(key)];
  if (slot == nullptr) slot = std::make_shared<TMade<T>>();
  return slot;
}

std::shared_ptr<TCriteriaRangeData> TCriteriaCache::Entry(const TCriteriaRange& range, bool dates1904) {
  if (Broken() || range.Xls == nullptr || int64_t{range.Rows} * range.Cols < MinCells || range.Cols <= 0)
    return nullptr;
  std::u16string key;
  KeyOf(range, key);
  key.push_back(dates1904 ? u'1' : u'0');
  // The stored bits are read under the lock: they say which cells exist,
  // never what a formula gives, so no calculation runs while it is held.
  const std::lock_guard<std::mutex> lock(FLock);
  if (Broken()) return nullptr;
  auto it = FRanges.find(key);
  if (it != FRanges.end()) return it->second;
  const int64_t lastRow = range.Xls->GetRowCount(range.Sheet);
  const int64_t ownRows = std::clamp<int64_t>(lastRow - range.Row + 1, 0, range.Rows);
  const int64_t cells = ownRows * range.Cols;
  if (cells > MaxCells || FTotalCells + cells > MaxTotalCells) return nullptr;
  auto data = std::make_shared<TCriteriaRangeData>();
  data->OwnRows = static_cast<int32_t>(ownRows);
  data->Cols = range.Cols;
  if (!ReadStored(range, *data)) return nullptr;
  FTotalCells += cells;
  FRanges.emplace(std::move(key), data);
  return data;
}

bool TCriteriaCache::ReadStored(const TCriteriaRange& range, TCriteriaRangeData& data) {
  data.Stored.assign(Words(data.Positions()), 0);
  const int32_t lastCol = range.Col + range.Cols - 1;
  for (int32_t r = 0; r < data.OwnRows; ++r) {
    const int32_t row = range.Row + r;
    if (range.Xls->ColCountInRow(range.Sheet, row) <= 0) continue;
    for (int32_t k = range.Xls->ColToIndex(range.Sheet, row, lastCol); k >= 1; --k) {
      const int32_t c = range.Xls->ColFromIndex(range.Sheet, row, k);
      if (c == 0 || c > lastCol) continue;
      if (c < range.Col) break;
      const int64_t p = int64_t{r} * data.Cols + (c - range.Col);
      data.Stored[size_t(p >> 6)] |= uint64_t{1} << (p & 63);
    }
  }
  return true;
}

std::shared_ptr<const TCriteriaRangeData> TCriteriaCache::Values(const TCriteriaRange& range, bool dates1904,
                                                                 TCalcState& calcState, TCalcStack calcStack) {
  std::shared_ptr<TCriteriaRangeData> data = Entry(range, dates1904);
  if (data == nullptr) return nullptr;
  if (data->HasValues.load(std::memory_order_acquire)) return data;
  const std::lock_guard<std::recursive_mutex> fill(data->Fill);
  if (data->HasValues.load(std::memory_order_acquire)) return data;
  // Filled apart and kept only once every cell was read without a stop or a cycle.
  std::vector<TFormulaValue> values(static_cast<size_t>(data->Positions()));
  for (int64_t p = 0; p < data->Positions(); ++p) {
    if (!data->IsStored(p)) continue;
    const auto row = static_cast<int32_t>(range.Row + p / data->Cols);
    const auto col = static_cast<int32_t>(range.Col + p % data->Cols);
    values[size_t(p)] = TBaseParsedToken::ConvertToAllowedObject(
        range.Xls->GetCellValueAndRecalc(range.Sheet, row, col, -1, calcState, calcStack).ToFormulaValue(),
        dates1904);
    if (calcState.Aborted || Broken()) return nullptr;
  }
  // A read nested in this one (on this thread) may have filled them: what
  // was handed out stays as it is.
  if (data->HasValues.load(std::memory_order_acquire)) return data;
  data->Values = std::move(values);
  data->HasValues.store(true, std::memory_order_release);
  return data;
}

std::shared_ptr<const TCriteriaRangeData> TCriteriaCache::Numbers(const TCriteriaRange& range, TCalcState& calcState,
                                                                  TCalcStack calcStack) {
  std::shared_ptr<TCriteriaRangeData> data = Entry(range, false);
  if (data == nullptr) return nullptr;
  if (data->HasNumbers.load(std::memory_order_acquire)) return data;
  const std::lock_guard<std::recursive_mutex> fill(data->Fill);
  if (data->HasNumbers.load(std::memory_order_acquire)) return data;
  const auto n = static_cast<size_t>(data->Positions());
  std::vector<double> numbers(n, 0.0);
  std::vector<TCellValueType> kinds(n, TCellValueType::Empty);
  std::vector<bool> errors(n, false);
  for (int64_t p = 0; p < data->Positions(); ++p) {
    if (!data->IsStored(p)) continue;
    const auto row = static_cast<int32_t>(range.Row + p / data->Cols);
    const auto col = static_cast<int32_t>(range.Col + p % data->Cols);
    TCellValueType kind = TCellValueType::Empty;
    TZozFormulaErrorValue error = NoErrorValue;
    numbers[size_t(p)] =
        range.Xls->GetCellValueNumericAndRecalc(range.Sheet, row, col, -1, calcState, calcStack, kind, error);
    if (calcState.Aborted || Broken()) return nullptr;
    kinds[size_t(p)] = kind;
    errors[size_t(p)] = error != NoErrorValue;
  }
  if (data->HasNumbers.load(std::memory_order_acquire)) return data;
  data->Numbers = std::move(numbers);
  data->Kinds = std::move(kinds);
  data->Errors = std::move(errors);
  data->HasNumbers.store(true, std::memory_order_release);
  return data;
}

std::shared_ptr<const TCriteriaCache::TBlockValues> TCriteriaCache::Block(
    const TCriteriaRange& range, bool dates1904, const std::function<void(TFormulaValue*)>& fill,
    const TCalcState& calcState) {
  const int64_t cells = int64_t{range.Rows} * range.Cols;
  if (Broken() || range.Xls == nullptr || range.Rows <= 0 || range.Cols <= 0 || cells < MinCells || cells > MaxCells)
    return nullptr;
  std::u16string key;
  KeyOf(range, key);
  key.push_back(dates1904 ? u'1' : u'0');
  std::shared_ptr<TMade<const TBlockValues>> slot;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (Broken()) return nullptr;
    const auto known = FBlocks.find(key);
    if (known != FBlocks.end()) {
      slot = known->second;
    } else {
      if (FBlockCells + cells > MaxTotalCells) return nullptr;
      FBlockCells += cells;
      slot = std::make_shared<TMade<const TBlockValues>>();
      FBlocks.emplace(std::move(key), slot);
    }
  }
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  const std::lock_guard<std::recursive_mutex> lock(slot->Fill);
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  auto values = std::make_shared<TBlockValues>(static_cast<size_t>(cells));
  fill(values->data());
  // A read nested in this one (on this thread) may have kept the block:
  // what was handed out stays as it is.
  if (calcState.Aborted || Broken() || slot->Ready.load(std::memory_order_acquire)) return values;
  slot->Value = values;
  slot->Ready.store(true, std::memory_order_release);
  return values;
}

bool TKeptColumn::NoErrorIn(int64_t row1, int64_t row2) const {
  const auto at = std::lower_bound(ErrorRows.begin(), ErrorRows.end(), row1);
  return at == ErrorRows.end() || *at > row2;
}

double TKeptColumn::SumOf(int64_t row1, int64_t row2) const {
  // The rows holding no number add +0, which leaves every partial sum as it
  // is: a sum started from +0 is never -0.
  double sum = 0;
  const double* numbers = Numbers.data();
  for (int64_t r = row1 - 1; r < row2; ++r) sum += numbers[r];
  return sum;
}

std::shared_ptr<const TCriteriaCache::TColumnNumbers> TCriteriaCache::ColumnNumbers(
    IFormulaCells* xls, ICellReader& reader, int32_t sheet, int32_t col, int64_t cells, const TCalcState& calcState,
    bool& settled) {
  settled = true;
  if (Broken() || xls == nullptr) return nullptr;
  const int64_t rows = reader.LastRow(sheet);
  if (rows < MinCells || rows > MaxCells) return nullptr;
  std::u16string key;
  KeyOf(TCriteriaRange{xls, sheet, 1, col, static_cast<int32_t>(rows), 1}, key);
  std::shared_ptr<TColumnSlot> slot;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (Broken()) return nullptr;
    std::shared_ptr<TColumnSlot>& known = FColumns[std::move(key)];
    if (known == nullptr) known = std::make_shared<TColumnSlot>();
    slot = known;
  }
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  if ((slot->Asked.fetch_add(cells, std::memory_order_relaxed) + cells) * 2 < rows) {
    settled = false;
    return nullptr;
  }
  // The first thread past the mark sets the read up; every thread that asks
  // then takes the parts left, and walks its own cells when none is left
  // while others still read theirs. No formula is calculated by the read (a
  // column holding one is refused), so Fill is never asked for again while
  // it is held.
  if (!slot->Started.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> fill(slot->Fill);
    if (!slot->Started.load(std::memory_order_relaxed)) {
      bool kept = false;
      {
        const std::lock_guard<std::mutex> count(FLock);
        kept = FColumnCells + rows <= MaxTotalCells;
        if (kept) FColumnCells += rows;
      }
      if (kept) {
        auto column = std::make_shared<TColumnNumbers>();
        TNumberCell absent;
        absent.Stored = false;
        column->Cells.assign(static_cast<size_t>(rows), absent);
        column->Numbers.assign(static_cast<size_t>(rows), 0.0);
        slot->Rows = rows;
        slot->Parts = (rows + ColumnPartRows - 1) / ColumnPartRows;
        slot->PartErrors.resize(static_cast<size_t>(slot->Parts));
        slot->Reading = std::move(column);
      } else {
        slot->Ready.store(true, std::memory_order_release);
      }
      slot->Started.store(true, std::memory_order_release);
    }
  }
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  for (int64_t part = slot->NextPart.fetch_add(1); part < slot->Parts; part = slot->NextPart.fetch_add(1))
    if (ReadColumnPart(*slot, reader, sheet, col, part, calcState)) return slot->Value;
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  settled = false;
  return nullptr;
}

bool TCriteriaCache::ReadColumnPart(TColumnSlot& slot, ICellReader& reader, int32_t sheet, int32_t col,
                                    int64_t part, const TCalcState& calcState) {
  TColumnNumbers& column = *slot.Reading;
  const int64_t first = part * ColumnPartRows;
  const int64_t end = std::min(slot.Rows, first + ColumnPartRows);
  if (!slot.Failed.load(std::memory_order_relaxed)) {
    if (!reader.ReadColumnNumbers(sheet, col, static_cast<int32_t>(first + 1), static_cast<int32_t>(end), calcState,
                                  column.Cells.data() + first)) {
      slot.Failed.store(true, std::memory_order_relaxed);
    } else {
      std::vector<int32_t>& errors = slot.PartErrors[static_cast<size_t>(part)];
      for (int64_t r = first; r < end; ++r) {
        const TNumberCell& cell = column.Cells[static_cast<size_t>(r)];
        if (!cell.Stored) continue;
        if (cell.Error != NoErrorValue || cell.Kind == TCellValueType::Error)
          errors.push_back(static_cast<int32_t>(r + 1));
        else if (cell.Kind == TCellValueType::Number || cell.Kind == TCellValueType::DateTime)
          column.Numbers[static_cast<size_t>(r)] = cell.Value;
      }
    }
  }
  // The parts' writes are seen by the thread that ends the last one.
  if (slot.DoneParts.fetch_add(1, std::memory_order_acq_rel) + 1 != slot.Parts) return false;
  if (!slot.Failed.load(std::memory_order_relaxed)) {
    for (const std::vector<int32_t>& errors : slot.PartErrors)
      column.ErrorRows.insert(column.ErrorRows.end(), errors.begin(), errors.end());
    slot.Value = std::move(slot.Reading);
  }
  slot.Reading.reset();
  slot.PartErrors.clear();
  slot.Ready.store(true, std::memory_order_release);
  return true;
}

std::shared_ptr<const TCriteriaMatches> TCriteriaCache::Matches(
    const TCriteriaRange& range, bool dates1904, const std::u16string& criterionKey,
    const std::function<bool(const TFormulaValue&)>& meets, TCalcState& calcState, TCalcStack calcStack) {
  std::shared_ptr<const TCriteriaRangeData> data = Values(range, dates1904, calcState, calcStack);
  if (data == nullptr) return nullptr;
  std::u16string key;
  KeyOf(range, key);
  key.push_back(dates1904 ? u'1' : u'0');
  key += criterionKey;
  const auto slot = Slot<const TCriteriaMatches>(FMatches, std::move(key));
  if (slot == nullptr) return nullptr;
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  const std::lock_guard<std::recursive_mutex> fill(slot->Fill);
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  const int64_t n = data->Positions();
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (FMatchPositions + n > MaxMatchPositions) return nullptr;
    FMatchPositions += n;
  }
  if (!ChargeWork(n)) return nullptr;
  auto matches = std::make_shared<TCriteriaMatches>();
  matches->EmptyMeets = meets(TFormulaValue());
  matches->Positions = n;
  matches->Bits.assign(Words(n), 0);
  for (int64_t p = 0; p < n; ++p) {
    const bool met = data->IsStored(p) ? meets(data->Values[size_t(p)]) : matches->EmptyMeets;
    if (met) matches->Bits[size_t(p >> 6)] |= uint64_t{1} << (p & 63);
  }
  if (matches->EmptyMeets && (n & 63) != 0) matches->Bits.back() |= ~uint64_t{0} << (n & 63);
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  slot->Value = matches;
  slot->Ready.store(true, std::memory_order_release);
  return matches;
}

std::shared_ptr<const TRunningExtremes> TCriteriaCache::RunningExtremes(const TCriteriaRange& line, bool dates1904,
                                                                        bool largest, TCalcState& calcState,
                                                                        TCalcStack calcStack) {
  if (Broken() || (line.Rows != 1 && line.Cols != 1)) return nullptr;
  std::u16string key;
  KeyOf(line, key);
  key.push_back(dates1904 ? u'1' : u'0');
  key.push_back(largest ? u'>' : u'<');
  const auto slot = Slot<const TRunningExtremes>(FExtremes, std::move(key));
  if (slot == nullptr) return nullptr;
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  const std::lock_guard<std::recursive_mutex> fill(slot->Fill);
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value;
  // A line found unfit is kept as such (Ready with no value).
  const auto unfit = [&slot]() {
    slot->Ready.store(true, std::memory_order_release);
    return nullptr;
  };
  // A scan stops at the first value beyond its key and calculates no
  // formula past it; reading the whole line could meet a formula that
  // depends on the lookup. A line holding formulas is left to the scan.
  std::shared_ptr<TCriteriaRangeData> stored = Entry(line, dates1904);
  if (stored == nullptr) return nullptr;
  for (int64_t p = 0; p < stored->Positions(); ++p) {
    if (!stored->IsStored(p)) continue;
    const auto row = static_cast<int32_t>(line.Row + p / stored->Cols);
    const auto col = static_cast<int32_t>(line.Col + p % stored->Cols);
    if (line.Xls->GetCellValueNoRecalc(line.Sheet, row, col, -1, calcState, calcStack).IsFormula()) return unfit();
  }
  std::shared_ptr<const TCriteriaRangeData> data = Values(line, dates1904, calcState, calcStack);
  if (data == nullptr) return nullptr;
  auto extremes = std::make_shared<TRunningExtremes>();
  extremes->Data = data;
  int32_t extreme = -1;
  for (int64_t p = 0; p < data->Positions(); ++p) {
    if (!data->IsStored(p)) continue;
    const TFormulaValue& v = data->Values[size_t(p)];
    if (v.IsEmpty() || v.IsError()) continue;
    if ((v.IsNumber() && std::isnan(v.AsNumber())) || (!v.IsNumber() && !v.IsString() && !v.IsBoolean()))
      return unfit();
    // A search passes over the values of another kind than its key's: a
    // line of mixed kinds is left to the scan.
    if (extreme >= 0 && v.GetValueType() != data->Values[size_t(extreme)].GetValueType()) return unfit();
    if (extreme < 0) {
      extreme = static_cast<int32_t>(p);
    } else {
      const int32_t o = OrderOf(v, data->Values[size_t(extreme)]);
      if (largest ? o > 0 : o < 0) extreme = static_cast<int32_t>(p);
    }
    extremes->Offsets.push_back(static_cast<int32_t>(p));
    extremes->Extremes.push_back(extreme);
  }
  slot->Value = extremes;
  slot->Ready.store(true, std::memory_order_release);
  return extremes;
}

bool TCriteriaCache::TryGetResult(const std::u16string& key, TFormulaValue& value) const {
  const std::lock_guard<std::mutex> lock(FLock);
  if (Broken()) return false;
  auto it = FResults.find(key);
  if (it == FResults.end()) return false;
  value = it->second;
  return true;
}

void TCriteriaCache::AddResult(const std::u16string& key, const TFormulaValue& value) {
  const std::lock_guard<std::mutex> lock(FLock);
  if (!Broken()) FResults[key] = value;
}

}  // namespace dedodiv
