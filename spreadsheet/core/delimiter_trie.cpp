#include "spreadsheet/core/delimiter_trie.h"

#include <algorithm>

#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

int32_t CharComparerIgnoreCaseCurrentCulture::Compare(const char16_t& a, const char16_t& b) const {
  const char16_t ua = Char_ToUpper(a, CultureInfo::CurrentCulture);
  const char16_t ub = Char_ToUpper(b, CultureInfo::CurrentCulture);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

size_t TTrieNode::LowerBound(char16_t c) const {
  size_t lo = 0, hi = Children.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (FComparer->Compare(Children[mid].first, c) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

TTrieNode* TTrieNode::Add(char16_t c) {
  const size_t at = LowerBound(c);
  if (at < Children.size() && FComparer->Compare(Children[at].first, c) == 0) return Children[at].second.get();
  auto child = std::make_unique<TTrieNode>(FComparer);
  TTrieNode* result = child.get();
  Children.emplace(Children.begin() + static_cast<std::ptrdiff_t>(at), c, std::move(child));
  return result;
}

TTrieNode* TTrieNode::Get(char16_t c) const {
  const size_t at = LowerBound(c);
  if (at < Children.size() && FComparer->Compare(Children[at].first, c) == 0) return Children[at].second.get();
  return nullptr;
}

TTrie::TTrie(const std::vector<std::vector<UString>>& groups, bool caseSensitive, bool reversed)
    : FComparer(caseSensitive ? std::shared_ptr<const IComparer<char16_t>>(std::shared_ptr<void>(),
                                                                           &TDefaultComparer<char16_t>::Instance())
                              : std::make_shared<CharComparerIgnoreCaseCurrentCulture>()),
      Root(std::make_unique<TTrieNode>(FComparer.get())),
      IsReversed(reversed) {
  if (groups.empty()) return;
  const size_t width = groups.front().size();
  for (const auto& row : groups) {
    const size_t n = std::min(width, row.size());
    for (size_t j = 0; j < n; ++j) AddString(row[j]);
  }
}

void TTrie::AddString(const UString& s) {
  if (s.empty()) return;
  TTrieNode* node = Root.get();
  if (IsReversed) {
    for (auto it = s.rbegin(); it != s.rend(); ++it) node = node->Add(*it);
  } else {
    for (char16_t c : s) node = node->Add(c);
  }
  node->Set_Eof(true);
}

int32_t TTrie::GetLongestString(const UString& text, int32_t start) const {
  if (IsReversed) return GetLongestStringInReverse(text, start);
  const int64_t length = static_cast<int64_t>(text.size());
  if (start < 0 || start >= length) return 0;
  int32_t result = 0;
  const TTrieNode* node = Root.get();
  for (int64_t i = start; i < length; ++i) {
    node = node->Get(text[static_cast<size_t>(i)]);
    if (node == nullptr) break;
    if (node->Get_Eof()) result = static_cast<int32_t>(i - start + 1);
  }
  return result;
}

int32_t TTrie::GetLongestStringInReverse(const UString& text, int32_t start) const {
  const int64_t length = static_cast<int64_t>(text.size());
  if (start < 0 || start >= length) return 0;
  int32_t result = 0;
  const TTrieNode* node = Root.get();
  for (int64_t i = start; i >= 0; --i) {
    node = node->Get(text[static_cast<size_t>(i)]);
    if (node == nullptr) break;
    if (node->Get_Eof()) result = static_cast<int32_t>(start - i + 1);
  }
  return result;
}

}  // namespace dedodiv
