#pragma once
// A sheet's manual page breaks: horizontal breaks (above a row) and
// vertical breaks (left of a column), each list sorted by its position on
// demand, written as HORIZONTALPAGEBREAKS / VERTICALPAGEBREAKS records.
//
// Only the first 1023 breaks in order reach a file. The loaded records are
// read entry by entry with their stated count checked against the data. A
// list read from a record is written as a record again, an empty one too, so
// that a sheet comes back with the records it was read with. A break read
// beyond the sheet's last row (column) stays where it is when lines move.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TPageBreak {
 public:
  static constexpr int32_t Biff8Length = 6;
  virtual ~TPageBreak() = default;

  // The break stays with the row (column) before it when rows (columns)
  // are inserted or deleted at its position.
  bool GoesAfter = false;

  virtual int32_t GetSearchId() const = 0;
  virtual void SetSearchId(int32_t value) = 0;
  int32_t Get_Id() const { return GetSearchId(); }
  virtual int32_t Get_Min() const = 0;
  virtual int32_t Get_Max() const = 0;
  // The 6 bytes of the break's entry; rows and columns are checked against
  // the binary format's limits, but for a vertical break's column, which
  // only has to fit its 16-bit field.
  virtual void Biff8Data(uint8_t* out) const = 0;
  virtual std::unique_ptr<TPageBreak> Clone() const = 0;
  int32_t CompareTo(const TPageBreak& other) const;
};

class THPageBreak : public TPageBreak {
 public:
  THPageBreak(int32_t row, int32_t col1, int32_t col2, bool goesAfter);
  int32_t Row, Col1, Col2;
  int32_t GetSearchId() const override { return Row; }
  void SetSearchId(int32_t value) override { Row = value; }
  int32_t Get_Min() const override { return Col1; }
  int32_t Get_Max() const override { return Col2; }
  void Biff8Data(uint8_t* out) const override;
  std::unique_ptr<TPageBreak> Clone() const override;
};

class TVPageBreak : public TPageBreak {
 public:
  TVPageBreak(int32_t col, int32_t row1, int32_t row2, bool goesAfter);
  int32_t Col, Row1, Row2;
  int32_t GetSearchId() const override { return Col; }
  void SetSearchId(int32_t value) override { Col = value; }
  int32_t Get_Min() const override { return Row1; }
  int32_t Get_Max() const override { return Row2; }
  void Biff8Data(uint8_t* out) const override;
  std::unique_ptr<TPageBreak> Clone() const override;
};

// What the workbook API and the xlsx reader and writer use of a list.
class IPageBreakList {
 public:
  virtual ~IPageBreakList() = default;
  virtual void AddBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) = 0;
  virtual int32_t RealCount() const = 0;
  virtual int32_t VirtualCount() const = 0;
  virtual const TPageBreak* GetItem(int32_t index) const = 0;
  virtual bool TooManyPageBreaks() const = 0;
};

class TPageBreakList : public IPageBreakList {
 public:
  ~TPageBreakList() override = default;
  TPageBreakList(const TPageBreakList&) = delete;
  TPageBreakList& operator=(const TPageBreakList&) = delete;

  const int32_t MaxPageBreaks = 1023;
  const int32_t RecordId;

  const TPageBreak* GetItem(int32_t index) const override;
  const TPageBreak* Item(int32_t index) const { return GetItem(index); }
  int32_t RealCount() const override { return static_cast<int32_t>(FList.size()); }
  int32_t VirtualCount() const override { return std::min(RealCount(), MaxPageBreaks); }
  bool TooManyPageBreaks() const override { return RealCount() > MaxPageBreaks; }

  // Appends a break with exactly these values, in the order given (the
  // xlsx reader's form).
  void AddBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) override;
  // A full-width break at the position unless one is there already.
  void AddBreak(int32_t id, bool goesAfter);
  void DeleteBreak(int32_t id);
  bool HasPageBreak(int32_t id);
  void Clear() { FList.clear(); }
  void Sort();
  // Binary search by position; index is the match or the insertion point.
  bool Find(int32_t id, int32_t& index);
  void CopyFrom(const TPageBreakList* other);

  // Adds the entries of a loaded record; an entry for a position that has
  // a break already is ignored. A count larger than the data is refused.
  // The list is written as a record from then on, with no break left too.
  void AddRecord(const TxBaseRecord& record);
  bool Get_RecordRead() const { return FRecordRead; }

  // Shifts the breaks for whole rows (columns) inserted or deleted.
  void InsertLines(int32_t id, int32_t count);
  void DeleteLines(int32_t id, int32_t count);

  // A null range saves every break, otherwise those inside the block.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int32_t TotalSize(const TXlsCellRange& range);
  void CalcIncludedRangeRecords(const TXlsCellRange& range, int32_t& first, int32_t& count);

 protected:
  explicit TPageBreakList(int32_t recordId) : RecordId(recordId) {}
  virtual std::unique_ptr<TPageBreak> NewBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) const = 0;
  virtual std::unique_ptr<TPageBreak> LoadedBreak(const TBytes& data, int32_t i) const = 0;
  virtual int32_t FullMax() const = 0;
  virtual int32_t RangeFirst(const TXlsCellRange& range) const = 0;
  virtual int32_t RangeLast(const TXlsCellRange& range) const = 0;
  virtual int32_t MaxPosition() const = 0;
  virtual TXlsErr PositionError() const = 0;

 private:
  std::vector<std::unique_ptr<TPageBreak>> FList;
  bool FSorted = false;
  bool FRecordRead = false;  // a whole-sheet save writes the record even when empty

  int32_t ShiftStart(int32_t id);
  void ReportTooMany(TSaveData& saveData) const;
  void SaveToStreamExt(IDataStream& dataStream, int32_t first, int32_t count, bool evenEmpty);
  static int32_t TotalSizeExt(int32_t n, bool evenEmpty) { return n == 0 && !evenEmpty ? 0 : 6 * n + 6; }
};

class THPageBreakList : public TPageBreakList {
 public:
  THPageBreakList() : TPageBreakList(Xlr::HORIZONTALPAGEBREAKS) {}
  void InsertRows(int32_t row, int32_t count) { InsertLines(row, count); }
  void DeleteRows(int32_t row, int32_t count) { DeleteLines(row, count); }

 protected:
  std::unique_ptr<TPageBreak> NewBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) const override;
  std::unique_ptr<TPageBreak> LoadedBreak(const TBytes& data, int32_t i) const override;
  int32_t FullMax() const override;
  int32_t RangeFirst(const TXlsCellRange& range) const override { return range.Top; }
  int32_t RangeLast(const TXlsCellRange& range) const override { return range.Bottom; }
  int32_t MaxPosition() const override;
  TXlsErr PositionError() const override { return TXlsErr::ErrTooManyRows; }
};

class TVPageBreakList : public TPageBreakList {
 public:
  TVPageBreakList() : TPageBreakList(Xlr::VERTICALPAGEBREAKS) {}
  void InsertCols(int32_t col, int32_t count) { InsertLines(col, count); }
  void DeleteCols(int32_t col, int32_t count) { DeleteLines(col, count); }

 protected:
  std::unique_ptr<TPageBreak> NewBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) const override;
  std::unique_ptr<TPageBreak> LoadedBreak(const TBytes& data, int32_t i) const override;
  int32_t FullMax() const override;
  int32_t RangeFirst(const TXlsCellRange& range) const override { return range.Left; }
  int32_t RangeLast(const TXlsCellRange& range) const override { return range.Right; }
  int32_t MaxPosition() const override;
  TXlsErr PositionError() const override { return TXlsErr::ErrTooManyColumns; }
};

}  // namespace dedodiv
