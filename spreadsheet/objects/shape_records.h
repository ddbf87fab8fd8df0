#pragma once
// The shape containers of a drawing and their small records: the group
// container (the first one of a drawing is its patriarch), the shape
// container, the shape record (shape id, kind and flags), the rule
// container and the split-menu colours of the drawing group.

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/header_footer_image_properties.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/text_overflow.h"

namespace dedodiv {

class TEscherSpRecord;
class TEscherBSERecord;
class TEscherOPTRecord;
class TDrawingWorkbook;
class TShapeFill;
class TEscherBaseClientAnchorRecord;
class TEscherChildAnchorRecord;
class TEscherClientDataRecord;
class TPartsAndRelationships;
class TEscherSpContainerRecord;
class TEscherXlsxShapeRecord;
class IRowColSize;
class IRecordSheet;
class TStream;
class TTXO;
class ZUzObj;
class TAnchorSheetSizes;
class IFormulaPrintGlobals;
class TBaseImageProperties;
enum class THZozAlignment : int32_t;
enum class TVZozAlignment : int32_t;
enum class TTextRotation : uint8_t;
using UString = std::u16string;

// A group of shapes; the first one loaded into a drawing is its patriarch.
class TEscherSpgrContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSpgrContainerRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                             TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherSpgrContainerRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherSpgrContainerRecord(*this));
  }
  // The copy of a drawing's patriarch becomes the patriarch of a
  // destination that has none.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

 protected:
  TEscherSpgrContainerRecord(const TEscherSpgrContainerRecord& other) = default;
};

// One shape: its shape record and the records that describe it. The slots
// point at its own children; each child sets its slot when it is created,
// loaded or copied and clears it when it goes.
class TEscherSpContainerRecord : public TEscherContainerRecord {
 public:
  using TEscherContainerRecord::TEscherContainerRecord;
  ~TEscherSpContainerRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherSpContainerRecord(*this));
  }

  TEscherSpRecord* SP() const { return FSP; }
  TEscherOPTRecord* Opt() const { return FOpt; }
  TEscherBaseClientAnchorRecord* ClientAnchor() const { return FClientAnchor; }
  TEscherChildAnchorRecord* ChildAnchor() const { return FChildAnchor; }
  // The first row of the client anchor, 0 without one.
  int32_t Row() const;
  // The first client-data child holds a chart kept for xlsx files only:
  // such a shape takes no byte in an xls file.
  bool IsXlsxChart() const;
  // The client data of the first client-data child (not a text box), none
  // without.
  TBaseClientData* ClientData() const;

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  int64_t TotalSizeNoSplit() const override;
  void SplitRecords(TSplitState& state, TBreakList* breakList) const override;

  TEscherSpRecord* FSP = nullptr;
  TEscherOPTRecord* FOpt = nullptr;
  TEscherBaseClientAnchorRecord* FClientAnchor = nullptr;
  TEscherChildAnchorRecord* FChildAnchor = nullptr;

 protected:
  // The copy's slots stay empty until its children's copies take them.
  TEscherSpContainerRecord(const TEscherSpContainerRecord& other) : TEscherContainerRecord(other) {}
};

// A slot of the parent shape container, when the parent is one.
inline TEscherSpContainerRecord* ShapeContainerOf(TEscherContainerRecord* parent) {
  return dynamic_cast<TEscherSpContainerRecord*>(parent);
}

// The rules of a drawing; one per drawing.
class TEscherSolverContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSolverContainerRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                               TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherSolverContainerRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherSolverContainerRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  // The header's instance is the number of rules.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;

  int64_t MaxRuleId = 0;
  int64_t IncMaxRuleId() { return MaxRuleId += 2; }
  void CheckMax(int64_t value) {
    if (value > MaxRuleId) MaxRuleId = value;
  }

 protected:
  TEscherSolverContainerRecord(const TEscherSolverContainerRecord& other) = default;
};

// Shape flags of the shape record.
struct TShapeFlags {
  static constexpr uint32_t Group = 0x001;
  static constexpr uint32_t Child = 0x002;
  static constexpr uint32_t Patriarch = 0x004;
  static constexpr uint32_t Deleted = 0x008;
  static constexpr uint32_t OleShape = 0x010;
  static constexpr uint32_t HaveMaster = 0x020;
  static constexpr uint32_t FlipH = 0x040;
  static constexpr uint32_t FlipV = 0x080;
  static constexpr uint32_t Connector = 0x100;
  static constexpr uint32_t HaveAnchor = 0x200;
  static constexpr uint32_t Background = 0x400;
  static constexpr uint32_t HaveSpt = 0x800;
};

// The shape record: the instance is the shape type; the body holds the
// shape id and the flags.
class TEscherSpRecord : public TEscherDataRecord {
 public:
  // Loader form; the record enters the shape cache and its container's slot.
  TEscherSpRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                  TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A complete record with the given body.
  TEscherSpRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* dwgGroupCache,
                  TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A new shape: the flags from the arguments.
  static std::unique_ptr<TEscherSpRecord> CreateNew(int32_t pre, uint32_t shapeId,
                                                    TCoreEscherDwgGroupCache* dwgGroupCache,
                                                    TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent,
                                                    bool isGroup, bool hasParent, bool isPatriarch,
                                                    bool hasShapeType, bool hasAnchor, bool isConnector);
  // Gives the shape id back to the drawing and leaves the caches, unless the
  // whole drawing is going.
  ~TEscherSpRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherSpRecord(*this));
  }
  // The copy takes a new shape id from the destination drawing.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  int32_t ShapeType() const { return Instance(); }
  void SetShapeType(int32_t value) { Pre = ((value & 0xFFF) << 4) | (Pre & 0xF); }
  // 0 while the body is shorter than the field.
  uint32_t ShapeId() const;
  uint32_t Flags() const;
  void SetShapeId(uint32_t value);
  void SetFlags(uint32_t value);
  // Shape types that exist only in DrawingML are written as the nearest
  // binary type; the record in memory keeps its own.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;

 protected:
  TEscherSpRecord(const TEscherSpRecord& other) = default;

 private:
  void Init();
};

// The value of one entry of a shape property record.
enum class TEscherSubRecordValueType : int32_t { Empty = 0, Number = 1, BSE = 2, ComplexData = 3, EmptyBlip = 4 };
std::u16string_view TEscherSubRecordValueTypeText(TEscherSubRecordValueType type);

class TEscherSubRecordValue {
 public:
  explicit TEscherSubRecordValue(bool emptyBlip = false)
      : FValueType(emptyBlip ? TEscherSubRecordValueType::EmptyBlip : TEscherSubRecordValueType::Empty) {}
  explicit TEscherSubRecordValue(int32_t number) : FValueType(TEscherSubRecordValueType::Number), FNumber(number) {}
  explicit TEscherSubRecordValue(TEscherBSERecord* bse) : FValueType(TEscherSubRecordValueType::BSE), FBSE(bse) {}
  TEscherSubRecordValue(bool isBlip, std::shared_ptr<TBytes> bytes)
      : FValueType(TEscherSubRecordValueType::ComplexData), FNumber(isBlip ? 1 : 0), FByteArray(std::move(bytes)) {}
  // A copy with its own bytes.
  TEscherSubRecordValue Clone() const;

  TEscherSubRecordValueType ValueType() const { return FValueType; }
  bool IsNull() const { return FValueType == TEscherSubRecordValueType::Empty; }
  bool IsNumber() const { return FValueType == TEscherSubRecordValueType::Number; }
  bool IsBSE() const { return FValueType == TEscherSubRecordValueType::BSE; }
  bool IsComplexData() const { return FValueType == TEscherSubRecordValueType::ComplexData; }
  bool IsEmptyBlip() const { return FValueType == TEscherSubRecordValueType::EmptyBlip; }
  static TEscherSubRecordValue EmptyBlip() { return TEscherSubRecordValue(true); }
  // Each raises ErrValueIsNotOfType on a value of another kind.
  int32_t AsNumber() const;
  TEscherBSERecord* AsBSE() const;
  const std::shared_ptr<TBytes>& AsComplexDataArray() const;
  bool AsComplexDataSetBlip() const;

 private:
  void CheckValueType(TEscherSubRecordValueType type) const;
  TEscherSubRecordValueType FValueType;
  int32_t FNumber = 0;
  std::shared_ptr<TBytes> FByteArray;
  TEscherBSERecord* FBSE = nullptr;
};

// The shape property record (0xF00B): the table of a shape's options, each
// an id with a 32-bit number, a picture of the workbook's picture store or
// a block of bytes. Once loaded, the table is the record: the body is made
// from it only while the record is written, ids in ascending order, and
// the header's instance and size always follow it. Every picture entry
// holds one reference on its store entry. The record takes its shape
// container's Opt slot; PosInList is its place among the drawing's
// records with pictures.
class TEscherOPTRecord : public TEscherDataRecord {
 public:
  using TEntry = std::pair<int32_t, TEscherSubRecordValue>;

  TEscherOPTRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                   TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A complete record from its body.
  TEscherOPTRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* dwgGroupCache,
                   TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherOPTRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherOPTRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  // The workbook's default shape properties of a new drawing group.
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataGlobalGroup(TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                     TCoreEscherDwgCache* dwgCache,
                                                                     TEscherContainerRecord* parent);
  // Gives a record its body and reads it.
  static TEscherOPTRecord* CreateEmpty(TEscherOPTRecord* record, TBytes data);
  // The properties each kind of new object starts with (the caller puts
  // the record into the object's shape container).
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataShape(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                               TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataGroup(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                               TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataNote(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                              TEscherContainerRecord* parent, int32_t unused = 0);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataAutoFilter(TCoreEscherDwgGroupCache* g,
                                                                    TCoreEscherDwgCache* d,
                                                                    TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataRadioOrCheckbox(TCoreEscherDwgGroupCache* g,
                                                                         TCoreEscherDwgCache* d,
                                                                         TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataButton(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                                TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataGroupBox(TCoreEscherDwgGroupCache* g,
                                                                  TCoreEscherDwgCache* d,
                                                                  TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataLabel(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                               TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataComboBox(TCoreEscherDwgGroupCache* g,
                                                                  TCoreEscherDwgCache* d,
                                                                  TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataListBox(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                                 TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataSpinScroll(TCoreEscherDwgGroupCache* g,
                                                                    TCoreEscherDwgCache* d,
                                                                    TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataChart(TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                               TEscherContainerRecord* parent);
  // Picture objects: the picture joins the store (an equal one is shared)
  // and the picture settings of the properties apply. With a source, the
  // picture is the one left there (data is not used).
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataImg(const TBytes& data, TXlsImgType imgType,
                                                             const TBaseImageProperties* props,
                                                             const UString& shapeName, TCoreEscherDwgGroupCache* g,
                                                             TCoreEscherDwgCache* d, TEscherContainerRecord* parent,
                                                             const TPictureSource& source = nullptr);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataActiveX(const TBytes& data, TXlsImgType imgType,
                                                                 const TBaseImageProperties* props,
                                                                 const UString& shapeName,
                                                                 TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                                 TEscherContainerRecord* parent);
  static std::unique_ptr<TEscherOPTRecord> CreateFromDataOleObject(const TBytes& data, TXlsImgType imgType,
                                                                   const TBaseImageProperties* props,
                                                                   const UString& shapeName, bool asIcon,
                                                                   TCoreEscherDwgGroupCache* g,
                                                                   TCoreEscherDwgCache* d,
                                                                   TEscherContainerRecord* parent);

  // Reads the table from the body: an entry or its data past the body
  // raises ErrLoadingEscher; a repeated id keeps its last value; picture
  // entries without a picture store load as empty pictures.
  void AfterCreate() override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  // The body the table makes. A shape whose arrow adjust values are
  // measured the DrawingML way (ArrowAdjustsFromDrawingML) is written with
  // them measured along the shape on the sheet of the sizes (GetArrowExtra).
  TBytes GetBiff8Data(IRowColSize* sizes = nullptr) const;
  // The row and column sizes of the sheet being saved (measured with the
  // fonts of the sheet's own workbook), which such arrows are measured on;
  // registered by the DrawingML layer. Without one they are measured as
  // shapes without anchor.
  using TSheetSizesProvider = std::unique_ptr<IRowColSize> (*)(IRecordSheet& sheet);
  static void SetSheetSizesProvider(TSheetSizesProvider provider);

  // --- Reading ---
  int32_t GetInt(int32_t id, int32_t def) const;
  uint32_t GetUInt(int32_t id, uint32_t def) const;
  double Get1616(int32_t id, double def) const;
  // Every bit of the mask set.
  bool GetBool(int32_t id, uint32_t mask) const;
  // The flag when its use bit is set, else the default (false when none).
  bool GetBoolDef(int32_t id, uint32_t flag, std::optional<bool> def) const;
  TEscherBSERecord* GetBlip(int32_t id) const;
  TBytes GetByteArrayProp(int32_t id) const;
  UString GetString(int32_t id) const;
  int64_t PropLen(int32_t id) const;
  bool HasFill(std::optional<bool> def) const { return GetBoolDef(447, 0x10, def); }
  bool HasProperty(int32_t id) const { return FindEntry(id) != nullptr; }
  const std::vector<TEntry>& Records() const { return FRecords; }
  const std::vector<int32_t>& Blips() const { return FBlips; }

  // --- Changing ---
  void SetIntProperty(int32_t id, int32_t value, std::optional<int32_t> def);
  void SetUIntProperty(int32_t id, uint32_t value, std::optional<uint32_t> def);
  void SetLongProperty(int32_t id, int64_t value) { SetIntProperty(id, int32_t(uint32_t(value)), std::nullopt); }
  void SetInt1616Property(int32_t id, double value, std::optional<double> def);
  void SetBoolProperty(int32_t id, uint32_t bits, bool andExisting, bool orExisting);
  void SetByteArrayProperty(int32_t id, const TBytes& bytes);
  void SetStringProperty(int32_t id, const UString& text);
  void RemoveProperty(int32_t id);
  void RemoveProperties(int32_t first, int32_t last);
  void RemoveProperties();
  static uint32_t To1616(double value);

  // The table as a public option list, made fresh.
  IShapeOptionList ShapeOptions();

  // --- Simple properties ---
  UString ShapeName() const { return GetString(896); }
  void SetShapeName(const UString& name);
  int32_t ShapeType() const;
  void SetShapeType(int32_t value);
  bool Visible() const { return !GetBool(959, 0x20002); }
  void SetVisible(bool value);
  int32_t BwMode() const { return GetInt(772, 0); }
  bool PreferRelativeSize() const { return GetBoolDef(831, 0x10, LockByDefault); }
  void SetPreferRelativeSize(bool value);
  bool LockAspectRatio() const { return GetBoolDef(127, 0x80, LockByDefault); }
  void SetLockAspectRatio(bool value);
  bool Grayscale() const { return GetBool(319, 0x40004); }
  void SetGrayscale(bool value);
  bool BiLevel() const { return GetBool(319, 0x20002); }
  void SetBiLevel(bool value);
  UString FileName() const { return GetString(261); }
  void SetFileName(const UString& name) { SetStringProperty(261, name); }
  UString AltText() const;
  int64_t TransparentColor() const;
  void SetTransparentColor(int64_t value) { SetUIntProperty(263, uint32_t(value), 0xFFFFFFFFu); }
  bool HasLine() const { return GetBool(511, 0x80008); }
  int32_t Brightness() const { return GetInt(265, 0); }
  void SetBrightness(int32_t value) { SetIntProperty(265, value, 0); }
  int32_t Contrast() const { return GetInt(264, 0x10000); }
  void SetContrast(int32_t value) { SetIntProperty(264, value, 0x10000); }
  int32_t Gamma() const { return GetInt(266, 0); }
  void SetGamma(int32_t value) { SetIntProperty(266, value, 0); }
  double Rotation() const { return Get1616(4, 0); }
  // 256 to 259 (top, bottom, left, right), 0 when absent; a null area
  // removes them.
  TCropArea CropArea() const;
  void SetCropArea(const TCropArea& area);
  // The cached title of the shape.
  UString GetTitle() const { return FTitle; }
  void SetTitle(const UString& text) { FTitle = text; }
  // The fixed row, else the row of the root shape's anchor on a sheet with
  // a patriarch, else 0.
  int32_t Row() const;
  // The kinds of the shape's OBJ client data; false without one.
  bool Get_IsOleIcon() const;
  bool Get_IsOleDDE() const;
  bool Get_IsOleAutoload() const;
  bool Get_IsActiveXWithData() const;
  bool Get_IsFormControl() const;
  bool Get_IsOleObject() const;
  bool Get_IsActiveXOrFormControl() const;

  // --- Pictures ---
  // Puts a picture into the store (an equal one is shared) with one more
  // reference; its 0-based store position. With a source, the picture is
  // the one left there (data is not used).
  static int32_t AddImg(TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache, const TBytes& data,
                        TXlsImgType imgType, const TPictureSource& source = nullptr);
  int32_t AddImg(const TBytes& data, TXlsImgType imgType) { return AddImg(DwgGroupCache, DwgCache, data, imgType); }
  // Every picture entry shows the picture.
  void ReplaceImg(const TBytes& data, TXlsImgType imgType);
  // Every picture entry points at the store entry; ErrChangingEscher when
  // there is none.
  void ChangeRef(TEscherBSERecord* entry);
  // A picture entry of the store entry at a 0-based position.
  void SetPicture(int32_t id, int32_t storeIndex);
  bool HasBlip() const { return !FBlips.empty(); }
  bool HasImgBlip() const;
  TEscherBSERecord* GetBlipImgNull(int32_t id) const;
  int32_t BStorePos(int32_t id) const;
  TXlsImgType ImageType(int32_t id) const;
  // The picture of the entry in its own format; nothing when it has none.
  void GetImageFromStream(TStream* stream, TXlsImgType& imgType, int32_t id) const;
  // Transforms the table says: a transparent colour and a fill opacity.
  std::unique_ptr<TBlipTransformList> GetXlsTransforms() const;
  // A copy of the picture's (picture fill's) transforms when it has its
  // own, else those of the table.
  std::unique_ptr<TBlipTransformList> GetBlipTransforms() const;
  std::unique_ptr<TBlipTransformList> GetBgTransforms() const;
  // The extras keep a copy of the list (none: no list); the table takes
  // what it can hold of it.
  void SetBlipTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList* list);
  void SetBgTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList* list);
  // A change from an opaque colour to the same colour fully transparent
  // becomes the transparent colour; an alpha modulation scales the fill
  // opacity; other transforms stay in the extras only.
  void CopyTransforms(const TDrawingWorkbook* workbook, const TBlipTransformList& list);
  void SetBlipPhotoLayer(const TBlipPhotoLayer* layer);
  void SetBgPhotoLayer(const TBlipPhotoLayer* layer);
  void SetBlipSVG(const TSVGBlip& svg) { BlipExtra.SVGBlip = svg; }
  void SetBlipFutureStorage(const std::vector<UString>& xml) { BlipExtra.FutureStorage = xml; }
  void SetBgFutureStorage(const std::vector<UString>& xml) { BgExtra.FutureStorage = xml; }
  // The cells the picture is to show (on its 260 store entry).
  void SetBSEImageLink(const TCellAddressRange& range);
  // For a camera object, the cells its picture formula shows (a null range
  // otherwise), and that formula as text.
  TCellAddressRange GetImageLink(TDrawingWorkbook* workbook) const;
  UString GetImageLinkAsText(IFormulaPrintGlobals* globals) const;

  // --- Colours ---
  // A colour value (fillColor, lineColor, shadowColor and the colours of a
  // gradient): explicit, an entry of the eight fixed colours or of the
  // workbook's palette, a system colour, or a colour of another property of
  // this shape, modified. Chains of references end, transparent, past 20
  // levels.
  TDrawingColor InternalColorFromLong(uint32_t value, const TDrawingWorkbook* workbook, bool whiteDefault,
                                      int32_t level) const;
  // As above, with an Alpha transform when the opacity is below 1.
  TDrawingColor ColorFromLong(uint32_t value, double opacity, const TDrawingWorkbook* workbook, bool whiteDefault,
                              int32_t level) const;
  // The colour of a property (def when absent).
  TDrawingColor ColorFromLong(int32_t id, uint32_t def, double opacity, const TDrawingWorkbook* workbook,
                              bool whiteDefault, int32_t level) const;
  TDrawingColor GetSysIndexColor(const TDrawingWorkbook* workbook, uint32_t value, int32_t level) const;
  // The system colour of numbers 0 to 19, transparent for 20, else the
  // default colour.
  static TDrawingColor GetSystemColor(int32_t number);
  static uint8_t ChangeComponent(int32_t c, int32_t delta);
  static uint8_t Light(int32_t c, double factor);
  static TDrawingColor ChangeColor(const TDrawingWorkbook* workbook, const TDrawingColor& color, int32_t delta);
  static TDrawingColor ChangeColor(const TDrawingWorkbook* workbook, const TDrawingColor& color, int32_t dr,
                                   int32_t dg, int32_t db);
  static TDrawingColor DarkColor(const TDrawingWorkbook* workbook, const TDrawingColor& color, double factor);
  static TDrawingColor LightColor(const TDrawingWorkbook* workbook, const TDrawingColor& color, double factor);
  // The value of a colour: system colours by their index (that of the
  // default when they have none), any other colour resolved to RGB; its
  // transparency is not part of the value.
  static uint32_t GetBiff8Fill(const TDrawingWorkbook* workbook, TSystemColor defaultSystemColor,
                               const TDrawingColor& color);
  void SetBiff8Fill(const TDrawingWorkbook* workbook, int32_t id, TSystemColor defaultSystemColor,
                    const TDrawingColor& color);
  // The Alpha transforms into fillOpacity, or fillBackOpacity when back.
  void SetBiff8Transform(const std::vector<TColorTransform>& transforms, bool back);

  // --- Gradients ---
  // Stores a gradient: fill type, first and last colour with their
  // opacity, angle or fill-to rectangle, and the colour array with the
  // stops' transparency in GradientBlendAlpha when there are more than two.
  void SetGradient(const TGradientFill& gradient, const TDrawingWorkbook* workbook, TSystemColor defaultSystemColor);
  static TBytes GetBiff8Blending(const std::vector<TDrawingGradientStop>& stops, const TDrawingWorkbook* workbook,
                                 TSystemColor defaultSystemColor, bool invert);
  static TBytes GetBiff8AlphaBlending(const std::vector<TDrawingGradientStop>& stops);
  // The gradient the table describes.
  IShapeFill GetGradientBrush(const TDrawingWorkbook* workbook, TFillType fillType, std::optional<bool> fillDefault) const;
  TDrawingRelativeRect CalcFillToRect() const;
  std::vector<TDrawingGradientStop> GetBlending(const TDrawingWorkbook* workbook, const TBytes* colorArray,
                                                double firstOpacity, double lastOpacity, const TBytes& alphaBytes,
                                                double middle, bool swapped, bool negativeFocus,
                                                const TDrawingColor& firstColor, const TDrawingColor& lastColor,
                                                bool invert) const;
  static void EnsureMinimumAndMaximum(const TDrawingColor& firstColor, const TDrawingColor& lastColor,
                                      std::vector<TDrawingGradientStop>& stops);
  static void InvertColorBlend(std::vector<TDrawingGradientStop>& stops);
  static std::vector<TDrawingGradientStop> ChangeFocus(const std::vector<TDrawingGradientStop>& stops, double focus);
  static void SwapColors(double& opacity1, TDrawingColor& color1, double& opacity2, TDrawingColor& color2);

  // --- Fill, line and shadow ---
  // Sets a flag of a boolean group explicitly (its use bit set).
  void SetBoolFillProp(bool value, int32_t id, int32_t bit);
  // Stores a fill (solid colour, gradient or picture) and keeps the fill
  // object for xlsx.
  void SetFillColor(const TDrawingWorkbook* workbook, const IShapeFill& shapeFill, TSystemColor defaultSystemColor,
                    bool fillDefault);
  // Stores a line's colour, presence, width, dashing and arrows, and keeps
  // the line object.
  void SetLineStyle(const TDrawingWorkbook* workbook, const IShapeLine& line, TSystemColor defaultSystemColor);
  void SetShadowColor(const TDrawingWorkbook* workbook, bool hasShadow, const TDrawingColor& color, double opacity,
                      TSystemColor defaultSystemColor);
  // The kept fill object, else (when asked always or the table holds a
  // fill type or colour) the fill the table describes; none otherwise.
  IShapeFill GetFillColor(const TDrawingWorkbook* workbook, std::optional<bool> fillDefault, bool always) const;
  IShapeFill GetSolidBrush(const TDrawingWorkbook* workbook, TFillType fillType, std::optional<bool> fillDefault) const;
  IShapeFill GetPatternBrush(const TDrawingWorkbook* workbook, TFillType fillType,
                             std::optional<bool> fillDefault) const;
  // A picture or texture fill: the picture kept in the table comes with its
  // bytes, one of the picture store is named by its store position.
  IShapeFill GetTextureBrush(const TDrawingWorkbook* workbook, TFillType fillType,
                             std::optional<bool> fillDefault) const;
  // A stretched picture becomes a picture fill, any other a texture fill;
  // the picture goes into the store by its bytes, or, without bytes, is the
  // entry of this workbook's store at the picture's store position.
  // Nothing is stored for a picture that has neither.
  void SetBlipFill(const TBlipFill& blipFill);
  // A picture entry under the id holding the picture (an equal one of the
  // store is shared); the id is expected not to hold a picture yet.
  void AddBlip(int32_t id, const TBytes& data);
  // The bytes of a pattern fill's picture recoloured with the fill's two
  // colours (as PNG); other fills' bytes, and any bytes while no graphics
  // back-end is installed, come back unchanged.
  TBytes ColorImage(const TDrawingWorkbook* workbook, TFillType fillType, const TBytes& bytes) const;
  // Tiled for pattern and texture fills, else stretched over the shape.
  std::unique_ptr<TBlipFillMode> GetBlipStretch() const;
  // The kept line object, else the line the table describes (a shadow's
  // outline when forShadow); none when there is none.
  IShapeLine GetLine(const TDrawingWorkbook* workbook, bool forceLine, bool lineDefault, bool forShadow,
                     int32_t shadowKind, bool always) const;
  IShapeLine GetLine(const TDrawingWorkbook* workbook) const { return GetLine(workbook, false, true, false, 0, true); }
  bool HasOuterShadowEffect() const { return EffectProps && EffectProps->HasOuterShadowEffect(); }
  bool HasShadow() const;
  TDrawingColor GetShadowColor(const TDrawingWorkbook* workbook) const;
  // EMU.
  int64_t GetShadowDistance() const;
  // Degrees.
  double GetShadowDirection() const;

  // The fill, line and shadow entries of the table (ids 384 to 575), as
  // bytes that stay equal while none of them changes.
  TBytes LookEntries() const;

  // What a DrawingML shape was given, kept for xlsx round trips; setting
  // the fill colour (385) drops the fill.
  IShapeFill ShapeFill;
  IShapeLine ShapeLine;
  IEffectStylePtr EffectProps;

  // --- Siblings ---
  TEscherSpContainerRecord* GetSP() const;
  // The OBJ client data and the text object of the shape, none when absent.
  ZUzObj* GetObj() const;
  TTXO* GetTXO() const;
  // The shape's anchor, empty without patriarch or anchor record. Inside a
  // group the child anchor is measured in bounds (the group's coordinate
  // space); a group's own shape hands its space to its members in bounds.
  TClientAnchor GetAnchor(std::optional<std::array<int64_t, 4>>& bounds) const;
  // To the anchor record of the root shape; nothing without patriarch or
  // anchor record.
  void SetAnchor(const TClientAnchor& anchor, const TAnchorSheetSizes* sheet);
  // The header or footer anchor of the root shape, the null one (0, 0)
  // without header anchor record; setting it does nothing then.
  THeaderOrFooterAnchor GetHeaderAnchor() const;
  void SetAnchor(const THeaderOrFooterAnchor& anchor);
  // The package parts of the object's client data (an ActiveX control or
  // OLE object read from an xlsx file); none without client data.
  TPartsAndRelationships* GetRelatedParts() const;
  int32_t ShapeId() const;
  bool IsConnector() const;
  // The child rectangle relative to the group's (left, top, right, bottom);
  // none for a group without area.
  static std::optional<std::array<double, 4>> CalcChildCoords(const std::array<int64_t, 4>& bounds,
                                                              const std::array<int64_t, 4>& child);

  std::optional<int32_t> FixedRow;
  std::optional<bool> LockByDefault;
  TDrawingHyperlink HLinkClick, HLinkHover;
  TBytes GradientBlendAlpha;
  UString FTitle;
  // The DrawingML text body of the shape (its text kept for xlsx with
  // paragraph formatting) and its theme font.
  TTxPr TxPr;
  std::shared_ptr<TShapeFont> ShapeFont;
  void SetTextExt(const TDrawingRichString& text) { TxPr.TextExt = text; }
  const TTxPr& GetRawTxPr() const { return TxPr; }
  void SetShapeFont(std::shared_ptr<TShapeFont> font) { ShapeFont = std::move(font); }
  int32_t PosInList = 0;
  TBlipExtra BlipExtra, BgExtra;

  // --- DrawingML geometry, text body, tooltip and effects (opt_drawingml.cpp) ---
  // The geometry a DrawingML shape was given, or the one the DrawingML data
  // record of an .xls shape describes; none for other shapes of xls files.
  IShapeGeom ShapeGeom;
  bool Is2007() const { return ShapeGeom != nullptr; }
  // The table's arrow adjust values (327, 328) are the binary file's own,
  // measured along the shape, although the shape has a geometry: it came
  // with the shape's DrawingML data record when an .xls file was read.
  // Without it a shape with a geometry holds them the DrawingML way (the
  // geometry's adj1 and adj2 in the binary scale), and they are converted
  // when the shape is written to an .xls file.
  bool BinaryArrowAdjusts = false;
  bool ArrowAdjustsFromDrawingML() const { return Is2007() && !BinaryArrowAdjusts && IsArrow(); }
  // Keeps the geometry (the table's adjust values then count the DrawingML
  // way; an arrow takes the constant adj1 and adj2 of the geometry, and the
  // DrawingML default for one neither gives, so that both are written to
  // .xls files); with an owner, the shape's DrawingML data record takes it
  // too (or one is made from it and put after this record).
  void SetShapeGeom(TDrawingWorkbook* workbook, bool owner, const IShapeGeom& geom);
  // Takes a geometry a DrawingML data record of an .xls file describes: the
  // table's values stay the binary ones.
  void SetShapeGeomFromXls(const IShapeGeom& geom);
  // A description's options hold arrow adjust values the way a shape with a
  // geometry keeps them: for a shape whose table holds the binary ones, the
  // geometry's adj1 and adj2 in the binary scale replace them. Nothing
  // otherwise.
  void DescribeArrowAdjusts(TShapeOptionList& options) const;
  void TakeArrowAdjusts(const TShapeGeom& geom);
  // The geometry to write: a custom one cloned, a preset the table knows
  // with this shape's adjust values, else a clone; none without one.
  IShapeGeom GetFinalShapeGeom() const;
  // The DrawingML geometry: the kept one, else the preset of the shape type
  // with the table's adjust values; none when the type has no preset.
  IShapeGeom GetGeom(IRowColSize* sizes) const;
  IShapeGeom CreateGeom(const UString& presetName, IRowColSize* sizes) const;
  int32_t ConvertAdjustFromBiff8(IRowColSize* sizes, int32_t id, int32_t value, const UString& name) const;
  // Arrows measure their adjust values by the shape's length and thickness
  // in DrawingML; the anchor gives both (0 without anchor).
  int32_t GetArrowAdjust1FromBiff8(int32_t value, IRowColSize* sizes) const;
  void CalcArrowDimensions(IRowColSize* sizes, double& length, double& thickness) const;
  // The two adjust values an arrow is written with: (GetArrowAdj1, value)
  // and (GetArrowAdj2, value); the table stays as it is.
  std::array<std::pair<int32_t, int32_t>, 2> GetArrowExtra(IRowColSize* sizes) const;
  static bool IsArrow(int32_t shapeType);
  bool IsArrow() const;
  bool IsVertArrow() const;
  bool IsReverseArrow() const;
  int32_t GetArrowAdj1() const;
  int32_t GetArrowAdj2() const;
  // Body settings into the table: insets (none stored at their defaults),
  // anchor, fit flag, wrap; the overflows kept.
  void SetBodyPr(const TBodyPr& body, bool keepMarginFlag);
  void ClearIgnoreTextMargins();
  void SetDrawingCoordProperty(int32_t id, const std::optional<TDrawingCoordinate>& value, int32_t def);
  void SetLstStyle(const UString& xml) { TxPr.LstStyle = xml; }
  bool UseTextMargins() const;
  // The text properties; the first call takes those of the shape's
  // DrawingML data record when the record has none computed.
  const TTxPr& GetRawTxPr(TDrawingWorkbook* workbook);
  bool TxPrCalculated = false;
  std::optional<TTextHorzOverflow> FTextHorizontalOverflow;
  std::optional<TTextVertOverflow> FTextVerticalOverflow;
  // The tooltip goes into the shape's DrawingML data record, made when
  // needed; nothing without a parent.
  void SetHint(const UString& text);
  // The click hyperlink (898) is kept both as the DrawingML hyperlink and,
  // for xls files, as the body of a hyperlink record without its cell range
  // (made by the installed hyperlink factory); its tooltip goes to the
  // DrawingML data record. A null hyperlink removes the option and the
  // tooltip. Other ids only take the record body.
  void SetHLinkProperty(int32_t id, const TDrawingHyperlink& link);
  void SetHlinkClick(const TDrawingHyperlink& link) { SetHLinkProperty(898, link); }
  // The kept click hyperlink, else the one the stored record body describes
  // (addresses relative to baseUrl) with the tooltip of the DrawingML data
  // record; null without either. A body that does not parse raises
  // ErrInvalidHyperLink.
  TDrawingHyperlink GetRawHLinkClick(const UString& baseUrl) const;
  void SetHlinkHover(const TDrawingHyperlink& link) { HLinkHover = link; }
  const TDrawingHyperlink& GetRawHLinkHover() const { return HLinkHover; }
  void SetEffectProps(const IEffectStylePtr& style);
  IEffectStylePtr GetRawEffectProps() const { return EffectProps; }
  // The kept effects, else an outer shadow made from the table's shadow.
  IEffectStylePtr GetEffectProps(const TDrawingWorkbook* workbook) const;
  IShapeEffects ShapeEffects;
  void SetShapeEffects(IShapeEffects effects) { ShapeEffects = std::move(effects); }
  IShapeFill GetRawShapeFill(TDrawingWorkbook* workbook);
  IShapeLine GetRawShapeLine(TDrawingWorkbook* workbook);
  std::shared_ptr<TShapeFont> GetRawShapeFont(TDrawingWorkbook* workbook);
  IShapeEffects GetRawShapeEffects(TDrawingWorkbook* workbook);
  // The DrawingML data record of the shape container, none without.
  TEscherXlsxShapeRecord* XlsxShapeRecord() const;

 protected:
  // The fields without the table: the copy's entries come one by one, so
  // that each picture entry holds its own reference.
  TEscherOPTRecord(const TEscherOPTRecord& other)
      : TEscherDataRecord(other), ShapeFill(other.ShapeFill), ShapeLine(other.ShapeLine),
        EffectProps(other.EffectProps), FixedRow(other.FixedRow), LockByDefault(other.LockByDefault),
        HLinkClick(other.HLinkClick), HLinkHover(other.HLinkHover), GradientBlendAlpha(other.GradientBlendAlpha),
        FTitle(other.FTitle), TxPr(other.TxPr), ShapeFont(other.ShapeFont), PosInList(other.PosInList),
        BlipExtra(other.BlipExtra), BgExtra(other.BgExtra), ShapeGeom(other.ShapeGeom),
        BinaryArrowAdjusts(other.BinaryArrowAdjusts), TxPrCalculated(other.TxPrCalculated), FTextHorizontalOverflow(other.FTextHorizontalOverflow),
        FTextVerticalOverflow(other.FTextVerticalOverflow), ShapeEffects(other.ShapeEffects),
        FTail(other.FTail) {}

 private:
  void Init();
  static TEscherSubRecordValue ClonePropFor(const TSheetInfo& sheetInfo, int32_t id,
                                            const TEscherSubRecordValue& value);
  const TEscherSubRecordValue* FindEntry(int32_t id) const;
  // Stores a value, keeping the picture list and the references in step.
  void SetEntry(int32_t id, TEscherSubRecordValue value);
  void DropEntry(int32_t id);
  // The instance and the sizes follow the table.
  void UpdateSizes();
  void EnterBlipCache();
  void LeaveBlipCache() noexcept;

  std::vector<TEntry> FRecords;
  std::vector<int32_t> FBlips;
  // Array entries whose file gave a length other than their data's (some
  // writers leave the array header out of it): written back as read while
  // the data stays.
  std::vector<std::pair<int32_t, uint32_t>> FStoredLengths;
  // Bytes of a body past its last entry's data, kept as read.
  TBytes FTail;
};

// The four coordinates of a child anchor or of a group's coordinate space,
// signed 32-bit at offsets 0, 4, 8 and 12 of the body, kept as read.
class TEscherBaseChildAnchorRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // x1, y1, x2, y2; 0 where the body is too short.
  std::array<int64_t, 4> Bounds64() const;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherBaseChildAnchorRecord(*this));
  }

 protected:
  TEscherBaseChildAnchorRecord(const TEscherBaseChildAnchorRecord& other) = default;
};

// The coordinate space of a group (0xF009).
class TEscherSpgrRecord : public TEscherBaseChildAnchorRecord {
 public:
  using TEscherBaseChildAnchorRecord::TEscherBaseChildAnchorRecord;
  // A new group shape record: origin, then the far corner at origin plus
  // width and height.
  static std::unique_ptr<TEscherSpgrRecord> CreateNew(TCoreEscherDwgGroupCache* dwgGroupCache,
                                                      TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent,
                                                      int32_t x, int32_t y, int32_t height, int32_t width);
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherSpgrRecord(*this));
  }

 protected:
  TEscherSpgrRecord(const TEscherSpgrRecord& other) = default;
};

// A shape's place inside its group (0xF00F); takes its container's
// ChildAnchor slot.
class TEscherChildAnchorRecord : public TEscherBaseChildAnchorRecord {
 public:
  TEscherChildAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                           TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherChildAnchorRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherChildAnchorRecord(*this));
  }
  // A shape's place in its group: origin, then origin plus width and
  // height (each kept inside 32 bits), turned as the rotation says.
  static std::unique_ptr<TEscherChildAnchorRecord> CreateFromData(TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                  TCoreEscherDwgCache* dwgCache,
                                                                  TEscherContainerRecord* parent, int64_t x,
                                                                  int64_t y, int64_t height, int64_t width,
                                                                  double rotation);
  // A rotation near 90 or 270 degrees turns the box about its centre.
  // With newCoords the box goes there (left, top, right, bottom) and the
  // record stays; without, the record takes it.
  void SwapCoords(std::array<int64_t, 4>* newCoords, double rotation);
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

 protected:
  TEscherChildAnchorRecord(const TEscherChildAnchorRecord& other) = default;
};

// The client-data atom (0xF011) and the client text box (0xF00D): on an
// xls sheet the OBJ or TXO records after the drawing record belong to them.
// The record owns its client data from the hand-over on, passes range
// changes and copies to it and writes its BIFF records right after its own
// bytes.
class TEscherClientDataRecord : public TEscherDataRecord {
 public:
  TEscherClientDataRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                          TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A new atom without bytes.
  TEscherClientDataRecord(TCoreEscherDwgGroupCache* dwgGroupCache, TCoreEscherDwgCache* dwgCache,
                          TEscherContainerRecord* parent, int32_t id = Msofbt::ClientData);
  ~TEscherClientDataRecord() override;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherClientDataRecord(*this));
  }
  // The copy owns a copy of the client data, with a new object id of the
  // destination drawing, its formulas moved by the offsets.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  bool WaitingClientData(TClientType& clientType) const override;
  void AssignClientData(std::unique_ptr<TBaseClientData> clientData, bool copied) override;
  bool HasExternRefs() const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  void SplitRecords(TSplitState& state, TBreakList* breakList) const override;
  int32_t ObjId() const { return ClientData ? ClientData->GetId() : 0; }
  // The save data for the client records: a list box gets its anchor's
  // height over the saved sheet's rows, so that its scroll page fits it.
  TSaveData CalcAnchorIfNeeded(const TSaveData& saveData) const;
  bool IsTextBox() const { return Id == Msofbt::ClientTextbox; }

  // The text box's text object; a record that holds none raises
  // ErrInvalidDrawing.
  TTXO& TextObject() const;
  bool Get_LockText() const;
  void Set_LockText(bool value);
  THZozAlignment Get_HAlign() const;
  TVZozAlignment Get_VAlign() const;
  void Set_HAlign(THZozAlignment value);
  void Set_VAlign(TVZozAlignment value);
  TTextRotation Get_TextRotation() const;
  void Set_TextRotation(TTextRotation value);

  std::unique_ptr<TBaseClientData> ClientData;

 protected:
  // The client data is not shared: the copy's comes in DoCopyTo.
  TEscherClientDataRecord(const TEscherClientDataRecord& other) : TEscherDataRecord(other) {}

 private:
  void Init();
};

// The split-menu colours of the drawing group.
class TEscherSplitMenuRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // The default record: four colours.
  static std::unique_ptr<TEscherSplitMenuRecord> CreateDefault(TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                TCoreEscherDwgCache* dwgCache,
                                                                TEscherContainerRecord* parent);
};

// Object paths: "\2\1" (the first member of the second object, counted
// from 1 at the top and from 0 below), "@name" and "|shape id".
class TEscherNavigator {
 public:
  // The top-level object at a 0-based index, none outside the objects.
  using TObjectAt = std::function<TEscherRecord*(int32_t index)>;
  // Finds the shape container a name or shape id names, none when absent.
  using TFindShape = std::function<TEscherRecord*(const UString& key)>;
  // ErrObjectNotFound (with the whole path) when the path names nothing.
  static TEscherContainerRecord* Navigate(int32_t objectIndex, const UString& objectPath, const TObjectAt& objectAt,
                                          const TFindShape& findByName, const TFindShape& findByShapeId);
  // Reads "\n\rest": index n - 1 (-2 when n is no number) and the rest.
  static void ReadAbsolutePath(const UString& path, int32_t& objectIndex, UString& rest);
  // Walks the children below the container along the path.
  static TEscherContainerRecord* Walk(TEscherContainerRecord* container, const UString& path);
};

}  // namespace dedodiv
