#pragma once
// The OBJ record (0x5D) that follows the drawing record of an object on an
// xls sheet: a list of subrecords, each a kind (Ft), a size and data. The
// record keeps them in one canonical order whatever order the file had,
// interprets the few the library needs (the common object data Cmo, the
// subrecords that carry formulas, the list-box data) and keeps every other
// subrecord as its bytes, so that a loaded record writes back as read apart
// from the values the library edits and a few normalisations (the reserved
// bytes of Cmo are zero, scroll values are kept in their range, the size
// words of the list-box and picture formulas are recomputed).
//
// Object formulas (linked cells, input ranges, macros, picture formulas)
// are token lists, each owned by exactly one formula, and follow the cells
// when ranges are inserted, moved or copied.
//
// Every size in the record is checked before it is used: a subrecord or a
// formula that runs past the record data raises ErrExcelInvalid, and a
// record that would not fit one BIFF record (8224 data bytes) is refused
// when it is written, never written corrupt.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class TParsedTokenList;
class TNameRecordList;
class TFunctionCache;
class TSheetInfo;
class TPartsAndRelationships;
class TDrawingWorkbook;
class TDeletedRanges;
class TCellAddress;
class TCellAddressRange;
struct TXlsCellRange;
using UString = std::u16string;

// Subrecord kinds; codes outside these are kept as bytes.
struct Ft {
  static constexpr int32_t Endft = 0;
  static constexpr int32_t Macro = 4;
  static constexpr int32_t Button = 5;
  static constexpr int32_t Gmo = 6;
  static constexpr int32_t Cf = 7;
  static constexpr int32_t PioGrbit = 8;
  static constexpr int32_t PictFmla = 9;
  static constexpr int32_t Cbls = 10;
  static constexpr int32_t Rbo = 11;
  static constexpr int32_t Sbs = 12;
  static constexpr int32_t Nts = 13;
  static constexpr int32_t SbsFmla = 14;
  static constexpr int32_t GboData = 15;
  static constexpr int32_t EdoData = 16;
  static constexpr int32_t RboData = 17;
  static constexpr int32_t CblsData = 18;
  static constexpr int32_t LbsData = 19;
  static constexpr int32_t CblsFmla = 20;
  static constexpr int32_t Cmo = 21;
};

enum class TCheckboxState : int32_t;

// One object formula: size word, token byte count, 4 reserved bytes, the
// tokens and EmbedInfo (a pad byte of the file is kept in EmbedInfo).
class TObjFormula {
 public:
  explicit TObjFormula(std::unique_ptr<TParsedTokenList> tokens, TBytes embedInfo = {});
  ~TObjFormula();
  TObjFormula(const TObjFormula&) = delete;
  TObjFormula& operator=(const TObjFormula&) = delete;

  // Reads a formula at position and leaves position after it. Sizes that
  // run past the data raise ErrExcelInvalid.
  static std::unique_ptr<TObjFormula> Read(std::span<const uint8_t> data, int32_t& position,
                                           const TNameRecordList* names, TFunctionCache* functionCache);

  TParsedTokenList* Tokens() const { return FTokens.get(); }
  void SetTokens(std::unique_ptr<TParsedTokenList> tokens);
  // The tokens went to another owner: an empty list takes their place.
  std::unique_ptr<TParsedTokenList> ReleaseTokens();
  bool IsTable() const;
  // The cells the last token names: a cell or area, on the sheet a 3-D
  // reference names (null when that sheet is not in the workbook), rows and
  // columns from 1, absolute flags kept; a name, the cells it names on a
  // sheet of the workbook, relative. Null for any other token.
  TCellAddressRange Range(TDrawingWorkbook* workbook) const;
  // The top-left cell of Range, empty for a null range.
  TCellAddress Address(TDrawingWorkbook* workbook) const;

  void SaveToStream(IDataStream& dataStream, const TNameRecordList* names) const;
  // Bytes written, size word included.
  int32_t TotalSize() const;
  std::unique_ptr<TObjFormula> Clone(TSheetInfo* sheetInfo) const;

  // References follow the cells.
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  bool HasExternRefs() const;

  TBytes EmbedInfo;

 private:
  TBytes TokenData(const TNameRecordList* names) const;
  std::unique_ptr<TParsedTokenList> FTokens;
};

class TObjSubrecord {
 public:
  virtual ~TObjSubrecord() = default;
  virtual int32_t SubrecordType() const = 0;
  // offset: where the subrecord starts inside the record data.
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) = 0;
  virtual int32_t TotalSize() const = 0;
  virtual std::unique_ptr<TObjSubrecord> Clone(TSheetInfo* sheetInfo) const = 0;
  virtual bool HasExternRefs() const = 0;
  virtual void ArrangeCopyRange(int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeInsertRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeMoveRange(const TXlsCellRange&, int32_t, int32_t, TSheetInfo&) {}
  virtual void ArrangeRenameTable(const UString&, const UString&) {}
  virtual void ArrangeCopySheet(TSheetInfo&) {}
  virtual void UpdateDeletedRanges(TDeletedRanges&) {}
};

// A subrecord kept as its bytes, kind and size words included.
class TxObjSubrecord : public TObjSubrecord {
 public:
  explicit TxObjSubrecord(TBytes data) : Data(std::move(data)) {}
  int32_t SubrecordType() const override { return Data.size() >= 2 ? Data[0] | (Data[1] << 8) : 0; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) override;
  int32_t TotalSize() const override { return int32_t(Data.size()); }
  std::unique_ptr<TObjSubrecord> Clone(TSheetInfo*) const override { return std::make_unique<TxObjSubrecord>(Data); }
  bool HasExternRefs() const override { return false; }

  // 16-bit values inside Data; 0 and nothing written past its end.
  int32_t GetWord(int32_t offset) const;
  void SetWord(int32_t offset, int32_t value);
  void SetBoolWord(int32_t offset, int32_t mask, bool value);
  // Scroll data kept in its range; a list box's page size from its height.
  void FixValues(double objectHeight, bool fixPage);

  TBytes Data;
};

// A subrecord that carries a formula: kind, Before, the formula, After.
class TFmlaObjSubrecord : public TObjSubrecord {
 public:
  TFmlaObjSubrecord(int32_t kind, std::unique_ptr<TObjFormula> formula, TBytes before, TBytes after);
  ~TFmlaObjSubrecord() override;
  int32_t SubrecordType() const override { return FType; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) override;
  int32_t TotalSize() const override;
  std::unique_ptr<TObjSubrecord> Clone(TSheetInfo* sheetInfo) const override;
  bool HasExternRefs() const override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) override;
  // The list-box data's size word: 8220 less the offset of the subrecord.
  virtual void CalcBefOffs(int32_t offset);

  TParsedTokenList* Tokens() const;
  void SetFormula(std::unique_ptr<TParsedTokenList> tokens);
  void RemoveTokens();
  bool CanBeFullyRemoved() const { return Before.empty() && After.empty(); }
  int32_t GetAfterWord(int32_t offset) const;
  void SetAfterWord(int32_t offset, int32_t value);
  void SetAfterBoolWord(int32_t offset, int32_t mask, bool value);
  bool IsAutoFilter() const;
  bool IsSpecialDropdown() const;
  // The linked cell and input range of a control.
  virtual TCellAddress Address(TDrawingWorkbook* workbook) const;
  virtual TCellAddressRange Range(TDrawingWorkbook* workbook) const;

  int32_t FType;
  std::unique_ptr<TObjFormula> OFmla;
  TBytes Before;
  TBytes After;

 protected:
  void SaveFormulaPart(IDataStream& dataStream, TSaveData& saveData);
};

// The list-box data: the input range, then the list data to the end of the
// record (the end marker travels inside it).
class TLbsDataSubrecord : public TFmlaObjSubrecord {
 public:
  TLbsDataSubrecord(std::unique_ptr<TObjFormula> formula, TBytes before, TBytes after, std::vector<bool> multiSel);
  std::unique_ptr<TObjSubrecord> Clone(TSheetInfo* sheetInfo) const override;
  // Which items are selected; in memory only, never in an xls file.
  std::vector<bool> MultiSel;
};

// The picture formula: the picture's class or range formula, the picture
// data and, for ActiveX controls, the linked cell and the list-fill range.
class TPicFmlaObjSubrecord : public TFmlaObjSubrecord {
 public:
  TPicFmlaObjSubrecord(std::unique_ptr<TObjFormula> formula, std::unique_ptr<TObjFormula> fmlaAddress,
                       std::unique_ptr<TObjFormula> fmlaRange, TBytes before, TBytes after);
  ~TPicFmlaObjSubrecord() override;
  // A camera picture showing the formula's range.
  static std::unique_ptr<TPicFmlaObjSubrecord> CreateCamera(std::unique_ptr<TObjFormula> formula);
  // An ActiveX or OLE object's formula: a table token with the program id
  // (an 8-bit-length string of at most 255 bytes, else ErrInternal) and 12
  // bytes of picture data.
  static std::unique_ptr<TPicFmlaObjSubrecord> CreateBlank(const UString& progId,
                                                          std::unique_ptr<TObjFormula> fmlaAddress,
                                                          std::unique_ptr<TObjFormula> fmlaRange);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t offset) override;
  int32_t TotalSize() const override;
  std::unique_ptr<TObjSubrecord> Clone(TSheetInfo* sheetInfo) const override;
  bool HasExternRefs() const override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) override;
  // The size word: the sizes of everything that follows it.
  void CalcBefOffs(int32_t offset) override;

  TParsedTokenList* AddressTokens() const;
  TParsedTokenList* RangeTokens() const;
  void SetAddressFormula(std::unique_ptr<TParsedTokenList> tokens);
  void SetRangeFormula(std::unique_ptr<TParsedTokenList> tokens);
  void RemoveLinks(bool isRange);
  // One reference or name token.
  bool IsCamera() const;
  // The ActiveX control's linked cell; the camera's shown range, else the
  // list-fill range.
  TCellAddress Address(TDrawingWorkbook* workbook) const override;
  TCellAddressRange Range(TDrawingWorkbook* workbook) const override;

  std::unique_ptr<TObjFormula> FmlaAddress;
  std::unique_ptr<TObjFormula> FmlaRange;

  // The package parts of an ActiveX control or OLE object read from an xlsx
  // file (its control or embedding part with what it refers to), copied
  // with the subrecord; none when there are none. Never written to an xls.
  TPartsAndRelationships* GetRelatedParts() const { return FRelatedParts.get(); }
  void SetRelatedParts(std::unique_ptr<TPartsAndRelationships> parts);
  std::unique_ptr<TPartsAndRelationships> CloneRelatedParts() const;

 private:
  std::unique_ptr<TPartsAndRelationships> FRelatedParts;
};

class TObjRecord : public TBaseRecord {
 public:
  static constexpr int32_t MaxDataSize = 8224;

  TObjRecord() = default;
  ~TObjRecord() override;
  // From the data of a loaded OBJ record; takes the CONTINUE records over.
  static std::unique_ptr<TObjRecord> Load(std::span<const uint8_t> data, const TNameRecordList* names,
                                          TFunctionCache* functionCache,
                                          std::unique_ptr<TContinueRecord>* continueRec = nullptr);

  // Inserts a subrecord at its canonical place; a kind already there is an
  // error (ErrExcelInvalid).
  void Add(std::unique_ptr<TObjSubrecord> subrecord);
  TObjSubrecord* rec(int32_t kind) const;
  TxObjSubrecord* recx(int32_t kind) const;
  TFmlaObjSubrecord* recf(int32_t kind) const;
  TPicFmlaObjSubrecord* recpf() const;
  int32_t IndexOf(int32_t kind) const;
  int32_t Count() const { return int32_t(SubRecords.size()); }
  TObjSubrecord* Item(int32_t index) const { return SubRecords.at(size_t(index)).get(); }

  // The record header, then each subrecord at its offset. Over 8224 data
  // bytes raises ErrTooManyEntries and writes nothing.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int32_t TotalSizeNoHeaders() const override;
  int32_t Get_GetId() const override { return Xlr::OBJ; }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TObjRecord> Copy(TSheetInfo* sheetInfo) const;

  bool ObjsHaveExternRefs() const;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  // Formula subrecords.
  void SetObjectFormula(int32_t kind, std::unique_ptr<TParsedTokenList> tokens);
  void RemoveFmla(int32_t kind);
  static TBytes CalcBefore(int32_t kind);
  static TBytes CalcAfter(int32_t kind);
  void SetPictFormula(std::unique_ptr<TParsedTokenList> tokens, bool isRange);
  void RemovePictFmla(bool isRange);
  void AddPicFmlaCamera(std::unique_ptr<TObjFormula> formula);
  void AddPicFmla(const UString& progId, std::unique_ptr<TObjFormula> fmlaAddress,
                  std::unique_ptr<TObjFormula> fmlaRange);
  // The same, holding the object's package parts.
  void AddPicFmla(const UString& progId, std::unique_ptr<TPartsAndRelationships> relatedParts,
                  std::unique_ptr<TObjFormula> fmlaAddress, std::unique_ptr<TObjFormula> fmlaRange);
  // The picture formula's package parts; none without them.
  TPartsAndRelationships* GetRelatedParts() const;

  // Values; a missing subrecord gives the neutral value and takes no write.
  TxObjSubrecord* cmo() const { return recx(Ft::Cmo); }
  int32_t ObjType() const;
  int32_t ObjId() const;
  void SetObjId(int32_t value);
  int32_t ObjFlags() const;
  void SetObjFlags(int32_t value);
  TCheckboxState GetCheckbox() const;
  bool SetCheckbox(TCheckboxState state);
  bool GetPioGrBit(int32_t mask) const;
  void SetPioGrBit(int32_t mask, bool value);
  bool Get_Obj3D() const;
  void Set_Obj3D(bool value);
  bool IsAutoFilter() const;
  bool IsSpecialDropdown() const;
  bool HasPictFormula() const { return rec(Ft::PictFmla) != nullptr; }
  bool IsOleDDE() const { return GetPioGrBit(0x0002); }
  bool IsOleIcon() const { return GetPioGrBit(0x0008); }
  bool IsOleAutoLoad() const { return GetPioGrBit(0x0200); }
  bool IsActiveX() const { return HasPictFormula() && GetPioGrBit(0x0010); }
  bool IsAutoPic() const { return !HasPictFormula() || GetPioGrBit(0x0001); }
  void SetAutoPic(bool value) { SetPioGrBit(0x0001, value); }
  bool IsCamera() const;
  bool IsOleObject() const;
  // Selected item, drop-down lines, scroll value, radio chain.
  int32_t GetSelection() const;
  void SetSelection(int32_t value);
  int32_t GetScrollValue() const;
  void SetScrollValue(int32_t value);

  std::vector<std::unique_ptr<TObjSubrecord>> SubRecords;
  std::unique_ptr<TContinueRecord> ContinueRec;

  // The rank of a kind in the canonical order; -1 for kinds without one.
  static int32_t ObjPos(int32_t kind);
};

}  // namespace dedodiv
