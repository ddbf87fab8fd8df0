// Fill and spacing positions of a rendered number-format text.

#include "spreadsheet/values/adaptative_formats.h"

namespace dedodiv {

void TAdaptativeFormats::AddSeparator(const UString& format, int32_t formatPos, int32_t outputPos) {
  if (format.empty() || formatPos < 0 || formatPos >= static_cast<int32_t>(format.size())) return;
  size_t len = 1;
  const char16_t c = format[static_cast<size_t>(formatPos)];
  if (c >= 0xD800 && c <= 0xDBFF && static_cast<size_t>(formatPos) + 1 < format.size()) {
    const char16_t next = format[static_cast<size_t>(formatPos) + 1];
    if (next >= 0xDC00 && next <= 0xDFFF) len = 2;
  }
  AddSeparator(format.substr(static_cast<size_t>(formatPos), len), outputPos);
}

void TAdaptativeFormats::AddSeparator(const UString& text, int32_t outputPos) {
  for (size_t i = 0; i < FSeparators.size(); ++i) {
    if (FSeparators[i].FPos == outputPos) {
      FSeparators[i].FChar = text;
      return;
    }
    if (FSeparators[i].FPos > outputPos) {
      FSeparators.insert(FSeparators.begin() + static_cast<std::ptrdiff_t>(i), TCharAndPos{outputPos, text});
      return;
    }
  }
  FSeparators.push_back(TCharAndPos{outputPos, text});
}

void TAdaptativeFormats::Mix(const TAdaptativeFormats& other, int32_t offset) {
  if (FWildcardPos < 0 && other.FWildcardPos >= 0) FWildcardPos = other.FWildcardPos + offset;
  for (const TCharAndPos& s : other.FSeparators) FSeparators.push_back(TCharAndPos{s.FPos + offset, s.FChar});
}

void TAdaptativeFormats::InsertedPosition(int32_t pos, int32_t count) {
  if (FWildcardPos >= pos) FWildcardPos += count;
  for (size_t i = FSeparators.size(); i-- > 0;) {
    if (FSeparators[i].FPos < pos) break;
    FSeparators[i].FPos += count;
  }
}

void TAdaptativeFormats::RemovedPosition(int32_t pos, int32_t count) {
  if (FWildcardPos >= pos && FWildcardPos < pos + count) FWildcardPos = -1;
  else if (FWildcardPos >= pos + count) FWildcardPos -= count;
  for (size_t i = FSeparators.size(); i-- > 0;) {
    if (FSeparators[i].FPos > pos) {
      FSeparators[i].FPos -= count;
    } else {
      if (FSeparators[i].FPos == pos) FSeparators.erase(FSeparators.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

}  // namespace dedodiv
