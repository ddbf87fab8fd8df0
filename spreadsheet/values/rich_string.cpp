// Rich strings: joining, cutting and replacing text while keeping the font
// runs in their places, and the BIFF8 run entries (4 bytes per run).

#include "spreadsheet/values/rich_string.h"

#include <algorithm>

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

const RTFFirstCharComparer& RTFFirstCharComparerMethod() {
  static const RTFFirstCharComparer instance;
  return instance;
}

TBytes TRTFRun::ToRawByteArray(TStyleWorkbook& workbook, std::span<const TRTFRun> runs, int32_t& byteCount) {
  std::vector<TRTFRun> sorted(runs.begin(), runs.end());
  // A stable sort keeps the last of equal positions in build order, so the
  // run that survives below does not depend on the sort.
  const RTFFirstCharComparer& cmp = RTFFirstCharComparerMethod();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&cmp](const TRTFRun& a, const TRTFRun& b) { return cmp.Compare(a, b) < 0; });
  for (size_t i = sorted.size(); i-- > 1;) {
    if (sorted[i - 1].FirstChar == sorted[i].FirstChar) sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
  TBytes bytes(sorted.size() * 4);
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int32_t pos = static_cast<int32_t>(i * 4);
    BitOps::SetWord(bytes, pos, sorted[i].FirstChar);
    BitOps::SetWord(bytes, pos + 2, workbook.AddFont(sorted[i].Font));
  }
  byteCount = static_cast<int32_t>(bytes.size());
  return bytes;
}

std::vector<TRTFRun> TRTFRun_ToRTFRunArray(const TStyleWorkbook& workbook, std::span<const uint8_t> runBytes) {
  std::vector<TRTFRun> runs(runBytes.size() / 4);
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t pos = static_cast<int32_t>(i * 4);
    runs[i].FirstChar = BitOps::GetWord(runBytes, pos);
    runs[i].Font = workbook.GetFont(BitOps::GetWord(runBytes, pos + 2));
  }
  return runs;
}

TRichString TRichString::CreateWithoutCopy(UString text, std::vector<TRTFRun>&& runs) {
  TRichString r(std::move(text));
  r.FRTFRuns = std::move(runs);
  return r;
}

TRichString TRichString::Create(UString text, const TuList<TRTFRun>* runList) {
  TRichString r(std::move(text));
  if (runList) {
    r.FRTFRuns.reserve(static_cast<size_t>(runList->Get_Count()));
    for (int32_t i = 0; i < runList->Get_Count(); ++i) r.FRTFRuns.push_back(runList->GetItem(i));
  }
  return r;
}

TRichString TRichString::Create(UString text, std::span<const uint8_t> runBytes, const TStyleWorkbook& workbook) {
  return CreateWithoutCopy(std::move(text), TRTFRun_ToRTFRunArray(workbook, runBytes));
}

TRichString TRichString::Create(UString text, const TRichString& source, int32_t fromPos) {
  TRichString r(std::move(text));
  if (source.IsEmpty()) return r;
  const int64_t pieceEnd = static_cast<int64_t>(fromPos) + r.Get_Length();
  const TRTFRun* inForce = nullptr;
  for (const TRTFRun& run : source.FRTFRuns) {
    if (run.FirstChar <= fromPos && (!inForce || run.FirstChar > inForce->FirstChar)) inForce = &run;
  }
  if (inForce && inForce->FirstChar < fromPos) r.FRTFRuns.push_back(TRTFRun::Create(0, inForce->Font));
  for (const TRTFRun& run : source.FRTFRuns) {
    if (run.FirstChar >= fromPos && run.FirstChar <= pieceEnd)
      r.FRTFRuns.push_back(TRTFRun::Create(run.FirstChar - fromPos, run.Font));
  }
  return r;
}

const TRTFRun& TRichString::RTFRun(int32_t index) const {
  if (index < 0 || index >= Get_RTFRunCount()) throw ERangeError(u"Range check error");
  return FRTFRuns[static_cast<size_t>(index)];
}

bool operator==(const TRichString& a, const TRichString& b) {
  if (a.FValue != b.FValue || a.FRTFRuns.size() != b.FRTFRuns.size()) return false;
  for (size_t i = a.FRTFRuns.size(); i-- > 0;) {
    if (!(a.FRTFRuns[i] == b.FRTFRuns[i])) return false;
  }
  return true;
}

TRichString operator+(const TRichString& a, const TRichString& b) {
  if (a.FValue.empty()) return b;
  if (b.FValue.empty()) return a;
  TRichString r(a.FValue + b.FValue, a.FRTFRuns);
  r.FRTFRuns.reserve(a.FRTFRuns.size() + b.FRTFRuns.size());
  const int32_t shift = a.Get_Length();
  for (const TRTFRun& run : b.FRTFRuns) r.FRTFRuns.push_back(TRTFRun::Create(run.FirstChar + shift, run.Font));
  return r;
}

namespace {

// Copies the source runs from `nextRun` on while they start at or before
// `to`: runs that started before `from` (inside a replaced text) go, the
// others move by `offset`; a run landing where the last kept one starts
// replaces it, one landing before it is dropped. Returns the first run not
// walked.
size_t CopyRunsUpTo(const std::vector<TRTFRun>& source, size_t nextRun, int64_t from, int64_t to, int64_t offset,
                    std::vector<TRTFRun>& out) {
  while (nextRun < source.size() && source[nextRun].FirstChar <= to) {
    const TRTFRun& run = source[nextRun++];
    if (run.FirstChar < from) continue;
    const int32_t moved = static_cast<int32_t>(run.FirstChar + offset);
    if (!out.empty() && out.back().FirstChar == moved) {
      out.back() = TRTFRun::Create(moved, run.Font);
    } else if (out.empty() || out.back().FirstChar < moved) {
      out.push_back(TRTFRun::Create(moved, run.Font));
    }
  }
  return nextRun;
}

}  // namespace

TRichString TRichString::Replace(const UString& oldText, const UString& newText, bool caseInsensitive) const {
  if (FValue.empty()) return TRichString();
  if (oldText.empty()) return *this;
  const UString haystack = caseInsensitive ? String_ToUpperInvariant(FValue) : FValue;
  const UString needle = caseInsensitive ? String_ToUpperInvariant(oldText) : oldText;
  const int64_t delta = static_cast<int64_t>(newText.size()) - static_cast<int64_t>(oldText.size());
  UString out;
  std::vector<TRTFRun> runs;
  size_t nextRun = 0;
  int64_t offset = 0;
  size_t pos = 0;
  for (size_t found; (found = haystack.find(needle, pos)) != UString::npos;) {
    out.append(FValue, pos, found - pos);
    out += newText;
    nextRun = CopyRunsUpTo(FRTFRuns, nextRun, static_cast<int64_t>(pos), static_cast<int64_t>(found), offset, runs);
    offset += delta;
    pos = found + needle.size();
  }
  if (pos < FValue.size()) {
    out.append(FValue, pos, UString::npos);
    CopyRunsUpTo(FRTFRuns, nextRun, static_cast<int64_t>(pos), static_cast<int64_t>(FValue.size()), offset, runs);
  }
  return CreateWithoutCopy(std::move(out), std::move(runs));
}

}  // namespace dedodiv
