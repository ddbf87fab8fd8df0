#pragma once
// The public hyperlink record of the workbook interface, copied by value.
// FullUrl is the address a link opens: the target resolved against the base
// address, then "#" and the text mark; a link into the current workbook is
// "#" and its reference.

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
  static THyperLink Null() { return THyperLink{}; }
  static THyperLink Create(THyperLinkType aLinkType, const std::u16string& aText, const std::u16string& aDescription,
                           const std::u16string& aTargetFrame, const std::u16string& aTextMark,
                           const std::u16string& aHint = std::u16string()) {
    return THyperLink{aLinkType, aDescription, aTargetFrame, aTextMark, aText, aHint, std::u16string()};
  }
  static THyperLink Create(THyperLinkType aLinkType, const std::u16string& aText, const std::u16string& aBaseUrl,
                           const std::u16string& aDescription, const std::u16string& aTargetFrame,
                           const std::u16string& aTextMark, const std::u16string& aHint) {
    return THyperLink{aLinkType, aDescription, aTargetFrame, aTextMark, aText, aHint, aBaseUrl};
  }

  // A URL link without text, description, target frame or text mark (the
  // hint and the base address are not looked at).
  bool IsNull() const {
    return FLinkType == THyperLinkType::URL && FText.empty() && FDescription.empty() && FTargetFrame.empty() &&
           FTextMark.empty();
  }
  bool HasValue() const { return !IsNull(); }

  THyperLinkType Get_LinkType() const { return FLinkType; }
  const std::u16string& Get_Text() const { return FText; }
  const std::u16string& Get_BaseUrl() const { return FBaseUrl; }
  const std::u16string& Get_Description() const { return FDescription; }
  const std::u16string& Get_TargetFrame() const { return FTargetFrame; }
  const std::u16string& Get_TextMark() const { return FTextMark; }
  const std::u16string& Get_Hint() const { return FHint; }
  std::u16string Get_FullUrl() const;

  friend bool operator==(const THyperLink&, const THyperLink&) = default;
};

}  // namespace dedodiv
