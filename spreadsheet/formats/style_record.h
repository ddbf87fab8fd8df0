#pragma once
// Named cell styles: the 54 built-in styles, STYLE (0x0293) and STYLEEX
// (0x0892) records, and the workbook's style list with lookup by name,
// creation, renaming and deletion.

#include "spreadsheet/core/core_enums.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/package/future_storage.h"

namespace dedodiv {

class TEncoding;

using UString = std::u16string;

// The built-in cell styles by their id; RowLevel and ColLevel carry an
// outline level besides.
enum class TBuiltInStyle : int32_t {
  Normal = 0, RowLevel, ColLevel, Comma, Currency, Percent, Comma0, Currency0, Hyperlink, Followed_Hyperlink,
  Note, Warning_Text, Emphasis_1, Emphasis_2, Emphasis_3, Title, Heading_1, Heading_2, Heading_3, Heading_4,
  Input, Output, Calculation, Check_Cell, Linked_Cell, Total, Good, Bad, Neutral,
  Accent1, Accent1_20_percent, Accent1_40_percent, Accent1_60_percent,
  Accent2, Accent2_20_percent, Accent2_40_percent, Accent2_60_percent,
  Accent3, Accent3_20_percent, Accent3_40_percent, Accent3_60_percent,
  Accent4, Accent4_20_percent, Accent4_40_percent, Accent4_60_percent,
  Accent5, Accent5_20_percent, Accent5_40_percent, Accent5_60_percent,
  Accent6, Accent6_20_percent, Accent6_40_percent, Accent6_60_percent,
  Explanatory_Text
};

struct TBuiltInStyles {
  static constexpr int32_t Count = 54;
  static UString GetName(int32_t id, int32_t level);
  // The built-in id of a style name (ignoring case and surrounding blanks), or -1.
  static int32_t GetIdAndLevel(const UString& name, int32_t& level);
  static TStyleCategory GetCategory(int32_t id);
  static bool IsBuiltInGlobal(int32_t id) { return id >= 0; }
  // The default format of a built-in style: the null format for a negative
  // id, else the standard format as a style with the style's own changes.
  static TZozFormat GetInternalNameDef(int32_t id);
  // The same; the level plays no part.
  static TZozFormat GetDefaultStyle(int32_t id, int32_t level);
};

class TStyleExRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  bool IsBuiltIn() const { return (byte_fields::GetByte(Data, 12) & 1) != 0; }
  bool Hidden() const { return (byte_fields::GetByte(Data, 12) & 2) != 0; }
  bool CustomBuitIn() const { return (byte_fields::GetByte(Data, 12) & 4) != 0; }
  TStyleCategory Category() const { return static_cast<TStyleCategory>(byte_fields::GetByte(Data, 13)); }
  int32_t BuiltInId() const { return byte_fields::GetByte(Data, 14); }
  // The built-in name for a built-in style, else the name the record holds.
  UString Name() const;
  // The name the record holds: for a built-in style the one the writer
  // showed (a localized "Good" or "Normal").
  UString StoredName() const;
  TBytes XFProps() const;
};

class TStyleRecord : public TBaseRecord {
 public:
  TStyleRecord(const UString& name, int32_t xf, int32_t builtinId, int32_t iLevel, bool hidden, bool customBuiltin,
               TStyleCategory category);
  // Loader form. xfMap translates the stored XF index when given; with an
  // encoding (BIFF5/7) a user-defined name is an 8-bit count and 8-bit
  // characters in that code page, else a BIFF8 string with a 16-bit count.
  TStyleRecord(int32_t recordId, const TBytes& data, const std::function<int32_t(int32_t)>& xfMap = nullptr,
               const TEncoding* encoding = nullptr);

  static std::unique_ptr<TStyleRecord> CreateBuiltIn(int32_t builtinId, int32_t xf, int32_t level);
  static std::unique_ptr<TStyleRecord> CreateUserDefined(const UString& name, int32_t xf, bool hidden);
  static std::unique_ptr<TStyleRecord> CreateFromXlsx(const UString& name, int32_t xf, int32_t builtinId,
                                                      int32_t iLevel, bool hidden, bool customBuiltin);
  static UString ValidateName(const UString& name);
  static UString ValidateNameNoError(const UString& name);

  const UString& Name() const { return FName; }
  void SetName(const UString& name) {
    FName = ValidateName(name);
    StyleExName.clear();
  }

  TStyleCategory Category = TStyleCategory::Custom;
  int32_t XF = 0;
  int32_t BuiltinId = -1;
  int32_t iLevel = -1;
  bool Hidden = false;
  bool CustomBuiltin = false;
  TBytes XFProps;
  // The name a STYLEEX record gave this style where it differs from Name()
  // (the localized name of a built-in style written by id); written back in
  // its STYLEEX.
  UString StyleExName;
  bool IgnoreIt = false;
  // Open XML extension data of the style that no reader interprets; each
  // record owns its own.
  std::unique_ptr<TFutureStorage> FutureStorage;

  int32_t iLevelBiff8() const { return iLevel < 0 ? 255 : iLevel; }
  bool IsBiff8BuiltIn() const { return BuiltinId >= 0 && BuiltinId <= 9; }
  bool NeedsStyleEx() const { return BuiltinId > 9 || !XFProps.empty(); }
  bool IsBuiltInStyle() const { return BuiltinId >= 0; }

  void AddStyleEx(const TStyleExRecord& styleEx);
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Xlr::STYLE; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;
  int32_t CompareTo(const TBaseRecord* other) const override;

  int32_t StyleSize() const;
  int32_t SizeExNoHeaders() const;
  const UString& NameInStyleEx() const { return StyleExName.empty() ? FName : StyleExName; }

 private:
  UString FName;
};

class TStyleRecordList : public TBaseRecordList<TStyleRecord> {
 public:
  TStyleRecordList();

  TStyleRecord* Normal() const { return FNormal; }
  bool Find(const UString& name, TStyleRecord*& record) const;
  bool HasStyle(const UString& name) const;
  void AddStyleEx(const TStyleExRecord& styleEx);
  UString GetStyleName(int32_t index) const;
  int32_t GetStyle(int32_t index) const;
  int32_t GetStyle(const UString& name) const;
  UString GetStyleNameFromXF(int32_t xf) const;
  void SetStyle(const UString& name, int32_t xf);
  void RenameStyle(const UString& oldName, const UString& newName);
  // Afterwards updateCellXFs is told the deleted style's XF, so the cell
  // formats that used it can be updated.
  void DeleteStyle(const UString& name, const std::function<void(int32_t)>& updateCellXFs);
  void AddBiff8Outlines();

 protected:
  void OnAdd(TStyleRecord* record, int32_t index) override;
  void OnDelete(TStyleRecord* record, int32_t index) override;

 private:
  bool SearchByName(const UString& name, int32_t& index);
  static UString Key(const UString& name);
  std::unordered_map<UString, TStyleRecord*> FStylesByName;
  TStyleRecord* FNormal = nullptr;
};

}  // namespace dedodiv
