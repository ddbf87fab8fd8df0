#pragma once
// A workbook's custom table styles as the workbook keeps them: named styles
// whose elements point into the workbook's DXF list, converted to and from
// the public table-style model. Also the BIFF8 table-style records
// (TABLESTYLES, TABLESTYLE, TABLESTYLEELEMENT), which a binary workbook
// carries from load to save without reading them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/formats/table_style_type.h"
#include "spreadsheet/formats/custom_table_style.h"

namespace dedodiv {

class TStyleStore;

class TXlsxTableStyleElementRecord : public TDedoDivObject {
 public:
  TXlsxTableStyleElementRecord(TTableStyleType tableStyleType, int32_t size, int32_t dxf)
      : TableStyleType(tableStyleType), Size(size), DXF(dxf) {}

  TTableStyleType TableStyleType;
  // The band size of a stripe element.
  int32_t Size;
  // Position in the workbook's DXF list.
  int32_t DXF;

  std::unique_ptr<TXlsxTableStyleElementRecord> Clone() const {
    return std::make_unique<TXlsxTableStyleElementRecord>(TableStyleType, Size, DXF);
  }

  // Nothing for an empty section.
  static std::unique_ptr<TXlsxTableStyleElementRecord> FromCustomTableStyle(TTableStyleType tableStyleType,
                                                                            const TCustomTableStyleSection* section,
                                                                            TStyleStore& globals);
  // The position in the workbook's DXF list of a DXF equal to the format.
  static int32_t GetFormatDXF(const TTableFormat& format, TStyleStore& globals);
  static TZozFontStyleSet GetApplyFontStyle(bool boldAndItalic, bool strikeout);
  void ToCustomTableStyle(TCustomTableStyleSection& section, const TStyleStore& globals) const;
  // Nothing for a negative position.
  static void ConvertFormatToPublic(int32_t dxf, TTableFormat& format, const TStyleStore& globals);
  const char* ClassName() const noexcept override { return "TXlsxTableStyleElementRecord"; }
};

class TXlsxTableStyleRecord : public TDedoDivObject {
 public:
  TXlsxTableStyleRecord(const UString& name, bool canBeUsedAsPivot, bool canBeUsedAsTable)
      : Name(name), CanBeUsedAsPivot(canBeUsedAsPivot), CanBeUsedAsTable(canBeUsedAsTable) {}

  UString Name;
  bool CanBeUsedAsPivot;
  bool CanBeUsedAsTable;

  // Ignored for a negative DXF, a type outside the enumeration, or a slot
  // already filled (the first element of a type wins).
  void AddElement(int32_t tableStyleType, int32_t size, int32_t dxf);
  int32_t ElementCount() const { return FElementCount; }
  int32_t AllElements() const { return TableStyleTypeCount; }
  // The element in the slot, or none.
  const TXlsxTableStyleElementRecord* Element(TTableStyleType tableStyleType) const;

  ICustomTableStyleRef ToCustomTableStyle(const TStyleStore& globals) const;
  static std::unique_ptr<TXlsxTableStyleRecord> FromCustomTableStyle(const ICustomTableStyle& style,
                                                                     TStyleStore& globals);
  std::unique_ptr<TXlsxTableStyleRecord> WithNewName(const UString& name) const;
  const char* ClassName() const noexcept override { return "TXlsxTableStyleRecord"; }

 private:
  std::array<std::unique_ptr<TXlsxTableStyleElementRecord>, TableStyleTypeCount> Elements;
  int32_t FElementCount = 0;
};

class TXlsxTableStyleRecordList : public TDedoDivObject {
 public:
  TXlsxTableStyleRecordList();
  ~TXlsxTableStyleRecordList() override;

  // The names of the workbook's default table and pivot styles; empty when
  // not given.
  UString DefaultTableStyle;
  UString DefaultPivotStyle;

  // Appends the record; its name now finds it.
  void Add(std::unique_ptr<TXlsxTableStyleRecord> record);
  bool TryGetValue(const UString& name, TXlsxTableStyleRecord*& record) const;
  bool ContainsName(const UString& name) const;
  // The public form of a style, or none for a name that no style has.
  ICustomTableStyleRef GetTableStyle(const UString& name, const TStyleStore& globals) const;
  ICustomTableStyleRef GetTableStyle(int32_t index, const TStyleStore& globals) const;
  // Replaces the style of the same name in its position, or appends.
  void SetTableStyle(const ICustomTableStyle& style, TStyleStore& globals);
  // Raises for an empty name or one of 256 characters or more; else its length.
  static int32_t ValidateName(const UString& name);
  void Rename(const UString& oldName, const UString& newName);
  void RemoveAt(int32_t index);
  void Remove(const UString& name);
  void Clear();
  int32_t Count() const { return int32_t(FList.size()); }
  TXlsxTableStyleRecord* Item(int32_t index) const;
  const char* ClassName() const noexcept override { return "TXlsxTableStyleRecordList"; }

 private:
  int32_t IndexOf(const TXlsxTableStyleRecord* record) const;
  // Puts record at index in place of the record there, which is freed.
  void ReplaceAt(int32_t index, std::unique_ptr<TXlsxTableStyleRecord> record);
  void DeleteAt(int32_t index);

  std::vector<std::unique_ptr<TXlsxTableStyleRecord>> FList;
  std::unique_ptr<TuDictionary<UString, TXlsxTableStyleRecord*>> FLookup;
};

// The BIFF8 table-style records, kept as read.
template <uint16_t RecordIdValue>
class TTableStyleRawRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = RecordIdValue;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    auto copy = std::make_unique<TTableStyleRawRecord>(Id, Data);
    copy->ContinueRec = CloneChain();
    return copy;
  }
};
using TTableStylesRecord = TTableStyleRawRecord<0x088E>;
using TTableStyleRecord = TTableStyleRawRecord<0x088F>;
using TTableStyleElementRecord = TTableStyleRawRecord<0x0890>;

// The table-style records of a binary workbook, written back in the order read.
class TTableStyleRecordList : public TMiscRecordList {};

}  // namespace dedodiv
