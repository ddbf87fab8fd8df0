#pragma once
// Base of every record of a binary workbook stream, held as one object from
// loading to saving. A record that the model does not interpret stays a
// TxBaseRecord (id, data bytes, CONTINUE chain) and is written back unchanged.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/records/data_stream.h"
#include "spreadsheet/records/save_data.h"

namespace dedodiv {

class TSheetInfo;
class TContinueRecord;

using TBytes = std::vector<uint8_t>;

// Record ids of the binary format used by the record layer.
struct Xlr {
  static constexpr uint16_t BOF = 0x0809;
  static constexpr uint16_t EOF_ = 0x000A;
  static constexpr uint16_t CONTINUE = 0x003C;
  static constexpr uint16_t FONT = 0x0031;
  static constexpr uint16_t PALETTE = 0x0092;
  static constexpr uint16_t CLRTCLIENT = 0x105C;
  static constexpr uint16_t THEME = 0x0896;
  static constexpr uint16_t CONTINUEFRT = 0x087F;
  static constexpr uint16_t FORMAT = 0x041E;
  static constexpr uint16_t STYLE = 0x0293;
  static constexpr uint16_t STYLEEX = 0x0892;
};

// The 4-byte header in front of each record's data.
struct TRecordHeader {
  static constexpr int32_t Len = 4;
  static constexpr int32_t MaxDataSize = 8233;
  uint16_t Id = 0;
  uint16_t FSize = 0;
  // The data size, refused when a file states more than a record may hold.
  uint16_t Get_Size() const;
  void Set_Size(uint16_t value) { FSize = value; }
};

class TBaseRecord {
 public:
  TBaseRecord() = default;
  virtual ~TBaseRecord() = default;
  TBaseRecord(const TBaseRecord&) = delete;
  TBaseRecord& operator=(const TBaseRecord&) = delete;

  // An independent copy of the record for another sheet or workbook.
  virtual std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const = 0;
  virtual int32_t Get_GetId() const = 0;
  virtual bool Get_IsNaN() const { return false; }
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) = 0;
  virtual void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData);
  virtual int32_t TotalSize() const = 0;
  virtual int32_t TotalSizeNoHeaders() const = 0;
  virtual int32_t CompareTo(const TBaseRecord* other) const;

  // Nothing for no record, else the record's DoCopyTo.
  static std::unique_ptr<TBaseRecord> Clone(const TBaseRecord* record, TSheetInfo* sheetInfo);
};

// A record kept as its id, its data and the CONTINUE records that followed it.
class TxBaseRecord : public TBaseRecord {
 public:
  // Loader form: takes over the data and the chain (the caller's chain is emptied).
  TxBaseRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  TxBaseRecord(int32_t id, TBytes data);
  ~TxBaseRecord() override;

  int32_t Id;
  TBytes Data;
  std::unique_ptr<TContinueRecord> ContinueRec;

  int32_t DataSize() const { return static_cast<int32_t>(Data.size()); }
  uint16_t GetWord(int32_t pos) const;
  int16_t GetInt16(int32_t pos) const;
  void SetWord(int32_t pos, int32_t value);
  uint32_t GetCardinal(int32_t pos) const;
  void SetCardinal(int32_t pos, uint32_t value);
  TBytes GetArray(int32_t pos, int32_t count) const;

  // Attaches a continuation; a record holds at most one directly.
  void AddContinue(std::unique_ptr<TContinueRecord> part);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Id; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

 protected:
  void SaveDataToStream(IDataStream& dataStream, const TBytes& bytes) const;
  // Copies id, data and chain into a record made by a subclass's copy.
  void CopyRawInto(TxBaseRecord& target) const;
  std::unique_ptr<TContinueRecord> CloneChain() const;
};

class TContinueRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

// A record object that lives in a record list but must never reach a file.
class TNotStorableRecord : public TBaseRecord {
 public:
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return -1; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;
};

struct Biff8Utils {
  // Raises ErrTooManyXFDefs unless 0 <= xf <= 4050.
  static void CheckXF(int32_t xf);
};

// Little-endian access to byte arrays read from files; every access is checked.
namespace byte_fields {
uint8_t GetByte(const TBytes& data, int64_t pos);
uint16_t GetWord(const TBytes& data, int64_t pos);
uint32_t GetCardinal(const TBytes& data, int64_t pos);
void SetByte(TBytes& data, int64_t pos, uint8_t value);
void SetWord(TBytes& data, int64_t pos, uint16_t value);
void SetCardinal(TBytes& data, int64_t pos, uint32_t value);
}  // namespace byte_fields

}  // namespace dedodiv
