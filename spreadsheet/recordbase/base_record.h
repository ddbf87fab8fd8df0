#pragma once
// Base of every record of a binary workbook stream, held as one object from
// loading to saving. A record that the model does not interpret stays a
// TxBaseRecord (id, data bytes, CONTINUE chain) and is written back unchanged.
//
// A record owns its CONTINUE chain; the chain is walked and freed part by
// part, never recursively, so chains of any length are safe. The readers
// here (BitOpsXls) run on from part to part and check every byte they take.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TSheetInfo;
class TContinueRecord;
class TCoreBaseRecordLoader;

using TBytes = std::vector<uint8_t>;

// Record ids of the binary format, by their names in the published format
// (EOF_ because EOF is a macro of the C library).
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

  // Workbook structure and options.
  static constexpr uint16_t BOUNDSHEET = 0x0085;
  static constexpr uint16_t TABID = 0x013D;
  static constexpr uint16_t CODENAME = 0x01BA;
  static constexpr uint16_t WINDOW1 = 0x003D;
  static constexpr uint16_t BOOKBOOL = 0x00DA;
  static constexpr uint16_t RECALCID = 0x01C1;
  static constexpr uint16_t BOOKEXT = 0x0863;
  static constexpr uint16_t COMPAT12 = 0x088C;
  static constexpr uint16_t MTRSETTINGS = 0x089A;
  static constexpr uint16_t COMPRESSPICTURES = 0x089B;
  static constexpr uint16_t FORCEFULLCALCULATION = 0x08A3;
  static constexpr uint16_t INTERFACEHDR = 0x00E1;
  static constexpr uint16_t INTERFACEEND = 0x00E2;
  static constexpr uint16_t WRITEACCESS = 0x005C;
  static constexpr uint16_t FILESHARING = 0x005B;
  static constexpr uint16_t FILEPASS = 0x002F;
  static constexpr uint16_t CODEPAGE = 0x0042;
  static constexpr uint16_t COUNTRY = 0x008C;
  static constexpr uint16_t DATEMODE = 0x0022;
  static constexpr uint16_t PRECISION = 0x000E;
  static constexpr uint16_t BACKUP = 0x0040;
  static constexpr uint16_t HIDEOBJ = 0x008D;
  static constexpr uint16_t PROTECT = 0x0012;
  static constexpr uint16_t PASSWORD = 0x0013;
  static constexpr uint16_t WINDOWPROTECT = 0x0019;
  static constexpr uint16_t PROT4REV = 0x01AF;
  static constexpr uint16_t PROT4REVPASS = 0x01BC;
  static constexpr uint16_t OBJPROTECT = 0x0063;
  static constexpr uint16_t SCENPROTECT = 0x00DD;
  static constexpr uint16_t XF = 0x00E0;
  static constexpr uint16_t DXF = 0x088D;
  static constexpr uint16_t TABLESTYLES = 0x088E;
  static constexpr uint16_t TABLESTYLE = 0x088F;
  static constexpr uint16_t TABLESTYLEELEMENT = 0x0890;
  static constexpr uint16_t SUPBOOK = 0x01AE;
  static constexpr uint16_t EXTERNSHEET = 0x0017;
  static constexpr uint16_t EXTERNNAME = 0x0023;
  static constexpr uint16_t NAME = 0x0018;
  static constexpr uint16_t MSODRAWINGGROUP = 0x00EB;
  static constexpr uint16_t MSODRAWING = 0x00EC;
  static constexpr uint16_t MSODRAWINGSELECTION = 0x00ED;
  static constexpr uint16_t OBJ = 0x005D;
  static constexpr uint16_t TXO = 0x01B6;
  static constexpr uint16_t NOTE = 0x001C;

  // Shared strings and cells.
  static constexpr uint16_t SST = 0x00FC;
  static constexpr uint16_t EXTSST = 0x00FF;
  static constexpr uint16_t LABELSST = 0x00FD;
  static constexpr uint16_t LABEL = 0x0204;
  static constexpr uint16_t RSTRING = 0x00D6;
  static constexpr uint16_t STRING = 0x0207;
  static constexpr uint16_t NUMBER = 0x0203;
  static constexpr uint16_t RK = 0x027E;
  static constexpr uint16_t MULRK = 0x00BD;
  static constexpr uint16_t BOOLERR = 0x0205;
  static constexpr uint16_t BLANK = 0x0201;
  static constexpr uint16_t MULBLANK = 0x00BE;
  static constexpr uint16_t FORMULA = 0x0006;
  static constexpr uint16_t ARRAY = 0x0221;
  static constexpr uint16_t SHRFMLA = 0x04BC;
  static constexpr uint16_t TABLE = 0x0236;
  static constexpr uint16_t ROW = 0x0208;
  static constexpr uint16_t DIMENSIONS = 0x0200;
  static constexpr uint16_t INDEX = 0x020B;
  static constexpr uint16_t DBCELL = 0x00D7;

  // Sheet settings.
  static constexpr uint16_t CALCCOUNT = 0x000C;
  static constexpr uint16_t CALCMODE = 0x000D;
  static constexpr uint16_t REFMODE = 0x000F;
  static constexpr uint16_t DELTA = 0x0010;
  static constexpr uint16_t ITERATION = 0x0011;
  static constexpr uint16_t SAVERECALC = 0x005F;
  static constexpr uint16_t UNCALCED = 0x005E;
  static constexpr uint16_t GUTS = 0x0080;
  static constexpr uint16_t WSBOOL = 0x0081;
  static constexpr uint16_t GRIDSET = 0x0082;
  static constexpr uint16_t DEFAULTROWHEIGHT = 0x0225;
  static constexpr uint16_t DEFCOLWIDTH = 0x0055;
  static constexpr uint16_t COLINFO = 0x007D;
  static constexpr uint16_t SHEETEXT = 0x0862;
  static constexpr uint16_t MERGECELLS = 0x00E5;
  static constexpr uint16_t WINDOW2 = 0x023E;
  static constexpr uint16_t PLV = 0x088B;
  static constexpr uint16_t SCL = 0x00A0;
  static constexpr uint16_t PANE = 0x0041;
  static constexpr uint16_t SELECTION = 0x001D;
  static constexpr uint16_t SYNC = 0x0097;
  static constexpr uint16_t HORIZONTALPAGEBREAKS = 0x001B;
  static constexpr uint16_t VERTICALPAGEBREAKS = 0x001A;
  static constexpr uint16_t HEADER = 0x0014;
  static constexpr uint16_t FOOTER = 0x0015;
  static constexpr uint16_t HCENTER = 0x0083;
  static constexpr uint16_t VCENTER = 0x0084;
  static constexpr uint16_t LEFTMARGIN = 0x0026;
  static constexpr uint16_t RIGHTMARGIN = 0x0027;
  static constexpr uint16_t TOPMARGIN = 0x0028;
  static constexpr uint16_t BOTTOMMARGIN = 0x0029;
  static constexpr uint16_t PRINTHEADERS = 0x002A;
  static constexpr uint16_t PRINTGRIDLINES = 0x002B;
  static constexpr uint16_t PLS = 0x004D;
  static constexpr uint16_t SETUP = 0x00A1;
  static constexpr uint16_t HEADERFOOTER = 0x089C;
  static constexpr uint16_t HFPICTURE = 0x0866;
  static constexpr uint16_t BKHIM = 0x00E9;
  static constexpr uint16_t FEATHDR = 0x0867;
  static constexpr uint16_t FEAT = 0x0868;
  static constexpr uint16_t HLINK = 0x01B8;
  static constexpr uint16_t DVAL = 0x01B2;
  static constexpr uint16_t DV = 0x01BE;
  static constexpr uint16_t CONDFMT = 0x01B0;
  static constexpr uint16_t CF = 0x01B1;
  static constexpr uint16_t AUTOFILTERINFO = 0x009D;
  static constexpr uint16_t AUTOFILTER = 0x009E;
  static constexpr uint16_t FILTERMODE = 0x009B;
  static constexpr uint16_t SORT = 0x0090;
};

// The 4-byte header in front of each record's data.
struct TRecordHeader {
  static constexpr int32_t Len = 4;
  static constexpr int32_t MaxDataSize = 8233;
  uint16_t Id = 0;
  uint16_t FSize = 0;
  // The data size, refused when a file states more than a record may hold.
  uint16_t Get_Size() const;
  uint16_t Size() const { return Get_Size(); }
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
  // Frees the record. Records shared by reference count (the shared
  // strings) drop one reference instead.
  virtual void ReleaseRecVirt();

  int32_t GetId() const { return Get_GetId(); }
  bool IsNaN() const { return Get_IsNaN(); }

  // Nothing for no record, else the record's DoCopyTo.
  static std::unique_ptr<TBaseRecord> Clone(const TBaseRecord* record, TSheetInfo* sheetInfo);
  // ReleaseRecVirt of the record; nothing for no record.
  static void ReleaseRec(TBaseRecord* record);
};

// Deleter for owners of records that may be reference-counted.
struct TReleaseRec {
  void operator()(TBaseRecord* record) const { TBaseRecord::ReleaseRec(record); }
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

// Operations for the records that hold one word; they are read into plain
// values of their owners and never kept as objects.
class TWordRecord : public TNotStorableRecord {
 public:
  // The word at offset 0; 0 when the data is shorter than 2 bytes.
  static uint16_t Value(const TBytes& data);
  // Header and one word.
  static constexpr int32_t StandardSize = 6;
};

// Readers of record data that run on into the CONTINUE parts of a record.
struct BitOpsXls {
  // Copies `count` bytes from `pos` of `record` into `dest` at `destPos`
  // (with an empty `dest` the bytes are skipped), moving into the next part
  // when one is used up. On return `record` and `pos` point just behind the
  // bytes read. When the chain ends and a loader is given, a following record
  // with the same id joins the chain (its own parts behind it); reading goes
  // on at offset 14 in a header and footer picture record. Anything else
  // raises ErrReadingRecord.
  static void ReadMem(TxBaseRecord*& record, int32_t& pos, std::span<uint8_t> dest, int32_t destPos, int32_t count,
                      TCoreBaseRecordLoader* loader);
  // The same into an array; a non-zero count that does not fit is a range error.
  static void ReadMem(TxBaseRecord*& record, int32_t& pos, TBytes& destArray, int32_t destPos, int32_t count,
                      TCoreBaseRecordLoader* loader);
  // Fills the whole array, without a loader.
  static void ReadMem(TxBaseRecord*& record, int32_t& pos, TBytes& destArray);

  // Adds delta to the word at pos and stores it when the result lies in
  // 0..max; otherwise raises errorCode with the result + 1 and max + 1.
  static void IncWord(TBytes& data, int32_t pos, int32_t delta, int32_t max, TXlsErr errorCode);
  static void IncWord(int32_t& value, int32_t delta, int32_t max, TXlsErr errorCode);
};

// Row and column numbers between the limits of the BIFF8 format and the
// model's, and the checks of values written to BIFF8 records.
struct Biff8Utils {
  // The last BIFF8 row (0xFFFF) and column (0xFF) become the model's last
  // ones, unless the process keeps them.
  static int32_t ExpandBiff8Row(int32_t row);
  static int32_t ExpandBiff8Col(int32_t col);
  // The model's last row and column become BIFF8's; other values are checked.
  static int32_t CheckAndContractBiff8Row(int32_t row);
  static int32_t CheckAndContractBiff8Col(int32_t col);
  // 0..65535 and 0..255; else ErrTooManyRows / ErrTooManyColumns.
  static void CheckRow(int32_t row);
  static void CheckCol(int32_t col);
  // Relative offsets of BIFF8 formula tokens: the low 16 or 8 bits of an
  // offset within -32768..32766 or -128..126.
  static int32_t CheckAndContractRelativeBiff8Row(int32_t offset);
  static int32_t CheckAndContractRelativeBiff8Col(int32_t offset);
  // Raises ErrTooManyXFDefs unless 0 <= xf <= 4050.
  static void CheckXF(int32_t xf);
  // Clamps a chart coordinate to 0..4000, clearing flag when it clamps.
  static void CheckChart(int32_t& value, bool& flag);
};

struct XlsConsts {
  static int32_t Get_MaxRowHeight();
  // 4050 in the 97-2003 mode, else 0xFFFF.
  static int32_t Get_MaxXFDefs();
};

struct XlsTokens {
  // True when the BIFF8 formula token id (of any reference class) is an operand.
  static bool Is_tk_Operand(int32_t ptg);
};

// Office Drawing picture constants of each image type.
struct XlsEscherConsts {
  // Blip type.
  static int32_t XlsImgConv(TXlsImgType type);
  // Record type of the blip.
  static int32_t XlsBlipHeaderConv(TXlsImgType type);
  // Signature of the blip.
  static int32_t XlsBlipSignConv(TXlsImgType type);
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
