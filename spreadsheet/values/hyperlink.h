#pragma once
// The public hyperlink record of the workbook interface.

#include <cstdint>
#include <string>

namespace dedodiv {

enum class THyperLinkType : uint8_t { URL = 0, LocalFile = 1, UNC = 2, CurrentWorkbook = 3 };

struct THyperLink {
  THyperLinkType FLinkType = THyperLinkType::URL;
  std::u16string FDescription;  // the text shown for the link
  std::u16string FTargetFrame;
  std::u16string FTextMark;     // the location inside the target (after "#")
  std::u16string FText;         // URL, file path, UNC path or, inside the workbook, a reference
  std::u16string FHint;         // the screen tip
  std::u16string FBaseUrl;      // what relative targets resolve against

  // An empty link of kind URL.
  static THyperLink Create() { return THyperLink{}; }
  // A URL link without text, description, target frame or text mark.
  bool IsNull() const {
    return FLinkType == THyperLinkType::URL && FText.empty() && FDescription.empty() && FTargetFrame.empty() &&
           FTextMark.empty();
  }
};

}  // namespace dedodiv
