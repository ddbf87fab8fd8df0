#pragma once
// Option buttons in groups. A group is a group box with the option buttons
// that lie inside it, or the sheet's one group of the buttons inside no
// group box. Buttons register when they get their OBJ record and wait in
// pending lists; BuildTree places them by where they lie, the next time a
// group is needed. Placing a button writes the ring its OBJ record stores
// (first-button flag, next button's id) and moves its linked cell to the
// group's first button, which holds the group's one linked cell: the
// 1-based position of the checked button.
//
// The cache owns none of the records: each leaves when it is freed.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "spreadsheet/drawing/client_anchor.h"

namespace dedodiv {

class TEscherClientDataRecord;
class TEscherContainerRecord;
class TCellAddress;
class TDrawingWorkbook;
class IRowColSize;
class TParsedTokenList;
class ZUzObj;

// One group: its group box (none for the sheet group) and its buttons in
// group order. Copies share the button list.
struct TRadioGroupCache {
  using TButtons = std::vector<TEscherClientDataRecord*>;
  static TRadioGroupCache Create(TEscherClientDataRecord* groupBox) {
    return TRadioGroupCache{groupBox, std::make_shared<TButtons>()};
  }
  TEscherClientDataRecord* Group = nullptr;
  std::shared_ptr<TButtons> Buttons;
};

class TRadioButtonCache {
 public:
  static constexpr int32_t OptionButtonType = 12;
  static constexpr int32_t GroupBoxType = 19;

  TRadioButtonCache();
  TRadioButtonCache(const TRadioButtonCache&) = delete;
  TRadioButtonCache& operator=(const TRadioButtonCache&) = delete;

  // A button waits for placement; a group box becomes a group; any other
  // object is not kept.
  void Add(TEscherClientDataRecord* record, bool copied);
  // Never throws: a freed record calls it.
  void Remove(TEscherClientDataRecord* record) noexcept;
  // Places every pending button. Two pending buttons not flagged first that
  // share an object id raise "Duplicated key in uDictionary".
  void BuildTree(IRowColSize* sizes);
  // The buttons of the group that holds the container's button; false for
  // anything that is not a placed option button.
  bool Find(TEscherContainerRecord* container, std::shared_ptr<const TRadioGroupCache::TButtons>& buttons,
            IRowColSize* sizes);
  // Checks the buttons of every group as its linked cell says. The sheet
  // index is 0-based.
  void FixLinks(TDrawingWorkbook* workbook, int32_t sheetIndex);
  // Sets the linked cell of an option button's group (on its first button),
  // else of the record itself.
  void ChangeFmla(TDrawingWorkbook* workbook, TEscherClientDataRecord* record, std::unique_ptr<TParsedTokenList> tokens,
                  bool skipBuild);

  // The place of a record's object on the sheet: its own client anchor;
  // inside groups, with the sheet's sizes, its exact place in its groups,
  // else the place of the group that holds it.
  static TClientAnchor AnchorOf(const TEscherClientDataRecord* record, IRowColSize* sizes = nullptr);
  static ZUzObj* ObjOf(const TEscherClientDataRecord* record);

  const std::vector<TRadioGroupCache>& Tree() const { return FTree; }
  int32_t PendingCount() const { return int32_t(FNewEntries.size() + FCopiedEntries.size()); }

 private:
  void ProcessNewEntries(IRowColSize* sizes);
  bool AddToTree(TEscherClientDataRecord* button, bool copied, IRowColSize* sizes);
  void AddRadioButton(TEscherClientDataRecord* button, size_t group);
  void CheckRadioButtons(TDrawingWorkbook* workbook, int32_t sheetIndex, size_t group, const TCellAddress& cell);
  void CheckGroup(size_t group, int64_t checked);

  std::unordered_map<int32_t, TRadioGroupCache> FRadioButtonsById;
  std::vector<TRadioGroupCache> FTree;
  std::vector<TEscherClientDataRecord*> FNewEntries;
  std::vector<TEscherClientDataRecord*> FCopiedEntries;
};

}  // namespace dedodiv
