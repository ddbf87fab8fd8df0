#pragma once
// A sheet's drawing: every drawing object of the sheet (pictures, comment
// boxes, text boxes, form controls, shapes, groups, charts) as one tree of
// Office Drawing records rooted in a Dg container, with the caches that find
// objects by position, shape id and OBJ id. Every sheet owns two: one for
// its objects (MSODRAWING records) and one for the pictures of its page
// header and footer (HEADERIMG records, whose data carries a 14-byte
// prefix). The drawing loads from the sheet's drawing records with their
// OBJ and TXO records in between, writes them back the same way, is copied
// with ranges and sheets, and moves its objects with their cells as their
// anchors say. Rows and columns are 0-based here.
//
// Until the xlsx drawing parts write from the tree, the drawing also holds
// what the legacy VML drawings of xlsx files gave: the objects that no
// other drawing claimed and the header/footer pictures (by section and
// kind), and the shape properties an object of those drawings has (its
// object type and ActiveX flag).
//
// Ownership: the drawing owns its tree and caches, and the picture bytes of
// the legacy lists; it shares the objects' properties (reference-counted,
// as every holder of object properties does); the drawing group belongs to
// the workbook.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/apivalues/header_footer_image_properties.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/apivalues/page_setup_values.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TControlDefinition;
class TObjPropLoader;
class IRowColSize;
class IFormulaPrintGlobals;
class TObjFormula;
class TParsedTokenList;
class TPartsAndRelationships;
class TStream;
class TCellAddress;
class TCellAddressRange;
enum class TJpegOrientation : int32_t;
class TEscherSpContainerRecord;
class TEscherSpgrContainerRecord;
class TEscherOPTRecord;
class TEscherSpRecord;
class TBaseClientData;
class ZUzObj;
class IChartSubstream;
class TDrawingWorkbook;
class TDrawingGroup;
class TEscherContainerRecord;
class TEscherRecord;
class TEscherDwgCache;
class TEscherDwgGroupCache;
class TEscherClientDataRecord;
class TEscherBaseClientAnchorRecord;
class IRowColSize;
class TCoreBaseRecordLoader;
class IRecordGlobals;
class TExcelObjectList;
class IRecordSheet;
class TSheetInfo;
class TDeletedRanges;
class TxBaseRecord;
class IDataStream;
struct TSaveData;
struct TXlsCellRange;

// One picture of the page header or footer.
struct THeaderOrFooterPicture {
  THeaderAndFooterKind Kind = THeaderAndFooterKind::Default;
  THeaderAndFooterPos Pos = THeaderAndFooterPos::HeaderLeft;
  std::vector<uint8_t> Data;
  TXlsImgType ImageType = TXlsImgType::Unknown;
  IHeaderOrFooterImageProperties Properties;
};

class TDrawing : public TDedoDivObject {
 public:
  // A drawing of the objects without a drawing group: it holds the legacy
  // lists only until it gets one.
  TDrawing();
  // mainRecordId: MSODRAWING (0xEC) or HEADERIMG (0x866); a header-image
  // drawing has 14 bytes of extra data, its record prefix.
  TDrawing(TDrawingGroup* drawingGroup, int32_t mainRecordId, int32_t extraDataLength);
  ~TDrawing() override;
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  // The sheet whose rows and columns measure the anchors (borrowed).
  void SetSheet(const IRecordSheet* sheet) { FSheet = sheet; }
  const IRecordSheet* Sheet() const { return FSheet; }
  void SetDrawingGroup(TDrawingGroup* drawingGroup) { FDrawingGroup = drawingGroup; }
  TDrawingGroup* DrawingGroup() const { return FDrawingGroup; }

  // From here on, freed records leave the caches alone.
  void StartDestroying();
  // No tree any more.
  void Clear();

  // Builds the tree from the first drawing record of the sheet and the
  // records the loader hands after it: further drawing records, and the OBJ
  // or TXO record each client-data atom waits for. The drawing takes the
  // first record; a sheet has one drawing of each kind (a second load
  // raises ErrExcelInvalid), a client record of the wrong kind raises
  // ErrInvalidDrawing.
  void LoadFromStream(TCoreBaseRecordLoader* loader, IRecordGlobals* globals,
                      std::unique_ptr<TxBaseRecord> firstRecord, bool isChartSheet);
  // The tree as drawing records of at most 8224 bytes with the client
  // records in between; nothing without a tree.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  int64_t TotalSize() const;

  // Replaces this drawing with a copy of source, moved by the offsets.
  void CopyFrom(int32_t rowOffset, int32_t colOffset, const TDrawing* source, TSheetInfo& sheetInfo);
  // Copies the objects of source that lie in range (0-based), moved by the
  // offsets, in front of the objects here.
  void CopyObjectsFrom(bool includeDontMoveAndResize, int32_t rowOffset, int32_t colOffset, const TDrawing* source,
                       const TXlsCellRange& range, TSheetInfo& sheetInfo);
  bool HasExternRefs() const;

  // References: the anchors move when the change is on this sheet; the
  // objects' formulas follow on every sheet.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ClearBoundsToExternalSheets();
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  // The drawing's part of inserting rowCount (or colCount) copies of the
  // source range at destRow (destCol): objects move, and unless the copy
  // mode leaves objects out, those of the source range are copied.
  void InsertAndCopyRange(bool includeDontMoveAndResize, const TXlsCellRange& sourceRange, TZozInsertMode insertMode,
                          int32_t destRow, int32_t destCol, int32_t rowCount, int32_t colCount,
                          TRangeCopyMode copyMode, TSheetInfo& sheetInfo);
  // Objects wholly inside go (unless they keep their place or belong to a
  // note), the others move or shrink.
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ClearRange(const TXlsCellRange& range);
  // The objects in the rows and columns: objectList gets (1-based index,
  // shape id) in ascending order, indexList 0-based indexes descending.
  void GetObjectsInRange(bool includeDontMoveAndResize, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                         int32_t lastCol, TExcelObjectList* objectList, std::vector<int32_t>* indexList) const;
  void AddCopyToCache(TSheetInfo& sheetInfo, int32_t copyNumber, TEscherRecord* copiedAnchor) const;
  // The object index with that shape id, -2 when none.
  int32_t FindShapeIdIndex(int64_t shapeId) const;
  // The client-data record of the object with that OBJ id, none when absent.
  TEscherClientDataRecord* FindObjId(int32_t objId) const;
  // The same for many ids while the drawing stays as it is (TEscherObjCache).
  TEscherClientDataRecord* FindObjId(int32_t objId,
                                     std::optional<std::unordered_map<int32_t, TEscherClientDataRecord*>>& objects) const;
  // Objects that keep their size or place save (restore) their rectangle
  // over the sheet's rows and columns; comment boxes are the notes'.
  void SaveObjectCoords(const IRecordSheet* sheet);
  void RestoreObjectCoords(const IRecordSheet* sheet);

  bool Get_HeaderImage() const { return !ExtraData.empty(); }
  bool HasTree() const { return FDgContainer != nullptr; }
  TEscherContainerRecord* DgContainer() const { return FDgContainer.get(); }
  TEscherDwgCache* DwgCache() const { return FRecordCache.get(); }
  TEscherDwgGroupCache* DwgGroupCache() const;
  int32_t Get_DrawingCount() const;
  int32_t Get_BlipCount() const;
  int32_t Get_ObjectCount() const;
  // The option buttons of each group show the choice of the group's linked
  // cell (sheetIndex 0-based); nothing without option buttons.
  void FixRadioButtons(TDrawingWorkbook* workbook, int32_t sheetIndex);

  // The skeleton of a drawing without objects: Dg container, Dg record and
  // the patriarch with its own shape.
  void CreateBasicDrawingInfo();

  // --- New objects ---
  // A shape (group) container below parent, or below the patriarch; the
  // skeleton comes first when the drawing has none. It is the caller's
  // until AddNewObject (or AddGroup) hangs it in.
  std::unique_ptr<TEscherSpContainerRecord> CreateSPContainer(TEscherContainerRecord* parent);
  std::unique_ptr<TEscherSpgrContainerRecord> CreateSPGrContainer(TEscherContainerRecord* parent);
  // Gives a new object its shape record (a new shape id), its property
  // record, its anchor (a header anchor, else the cell anchor, else a
  // child anchor in its group from offs and ext) and its client data, then
  // appends the container to target (none: the patriarch). The new
  // client-data record, none without client data.
  TEscherClientDataRecord* AddNewObject(TEscherContainerRecord* parent, TEscherContainerRecord* target,
                                        std::unique_ptr<TEscherSpContainerRecord> container, int32_t shapeType,
                                        const TClientAnchor& clientAnchor, const THeaderOrFooterAnchor& headerAnchor,
                                        const IRecordSheet* sheet, std::unique_ptr<TEscherOPTRecord> opt,
                                        std::unique_ptr<TBaseClientData> clientData, const TDrawingPoint& offs,
                                        const TUISize& ext, bool isGroup, double rotation, bool isConnector);
  TEscherClientDataRecord* AddNewObject(std::unique_ptr<TEscherSpContainerRecord> container, int32_t shapeType,
                                        const TClientAnchor& clientAnchor, const IRecordSheet* sheet,
                                        std::unique_ptr<TEscherOPTRecord> opt,
                                        std::unique_ptr<TBaseClientData> clientData);
  // A shape from its description; none when it has no shape options. The
  // description's extension moves to the new object.
  TEscherClientDataRecord* AddShape(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                    TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx);
  // A group without members (they are added with it as their parent).
  TEscherContainerRecord* AddGroup(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                   TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx);
  // Replaces the description of the shape at the index or path; nothing
  // when there is none.
  void SetShape(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                int32_t sheetIndex, TObjectProperties& objProps, bool readingXlsx, bool setAnchor);
  // A connector's rule, in a rule container made when the drawing has none.
  void SetConnectors(const IRecordSheet* sheet, TEscherSpRecord* spRecord, const TObjectProperties& objProps,
                     bool readingXlsx);
  void ProcessWebExtension(TObjectProperties* objProps, ZUzObj* msObj);
  // One auto-filter drop-down per pair of first and last column.
  void AddAutoFilter(int32_t row, const std::vector<std::pair<int32_t, int32_t>>& columns, const IRecordSheet* sheet);
  void AddAutoFilter(int32_t row, int32_t firstCol, int32_t lastCol, const IRecordSheet* sheet);
  void RemoveAutoFilter();
  // The chart of the object at the index or path, none when it has none.
  IChartSubstream* GetChart(int32_t objectIndex, const UString& path);

  // --- Embedded charts ---
  // A chart object (a host-control frame) holding chart, below parent or
  // the patriarch, at the description's anchor (0-based). Nothing without
  // a description; the new client-data record otherwise.
  TEscherClientDataRecord* AddChart(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                    TObjectProperties* objProps, TEscherContainerRecord* parent, bool readingXlsx,
                                    std::unique_ptr<IChartSubstream> chart);
  // The same from public shape properties whose anchor counts rows and
  // columns from 1: the description takes their anchor, name, options,
  // click hyperlink, text, text overflow, print and lock flags. Nothing
  // without shape properties or without their shape options.
  TEscherClientDataRecord* AddChartFrom1BasedAnchor(TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                                                    int32_t sheetIndex, const TShapeProperties* shapeProps,
                                                    TEscherContainerRecord* parent, bool readingXlsx,
                                                    std::unique_ptr<IChartSubstream> chart);
  // The shape container at the index (0-based among the top-level
  // objects) or path; none when there is none.
  TEscherContainerRecord* FindObjectContainer(int32_t objectIndex, const UString& path);


  // --- Pictures, comment boxes, form controls and described objects ---
  // Objects are taken by their object index (0-based, the z-order of the
  // top-level objects) and, where a path is given, by an object path below
  // it; pictures by their image index (0-based among the pictures).

  // The placeholder picture: a 1 x 1 white 24-bit device-independent bitmap.
  static const TBytes& EmptyBmp();
  // A new picture object below parent (none: the top level). Empty data is
  // the placeholder; the picture is checked (an unknown kind or 32-bit
  // bitmap is converted, ErrInvalidImage when it stays unknown). props (a
  // header picture's for isHeaderImage) place it; their shape options and
  // looks go to the record, taken out of props. A camera formula makes a
  // camera object when props say so; a JPEG orientation other than Normal
  // turns and mirrors the shape. The new shape container.
  TEscherSpContainerRecord* AddImage(TDrawingWorkbook* workbook, TBytes data, TXlsImgType imgType,
                                     const TBaseImageProperties* props, bool isHeaderImage, const UString& shapeName,
                                     const IRecordSheet* sheet, int32_t sheetIndex, TEscherContainerRecord* parent,
                                     bool readingXlsx, std::unique_ptr<TObjFormula> cameraFormula,
                                     TJpegOrientation jpegOrientation, const TSVGBlip& svgBlip,
                                     const TPictureSource& source = nullptr);
  TEscherSpContainerRecord* AddImage(TDrawingWorkbook* workbook, TBytes data, TXlsImgType imgType,
                                     const TBaseImageProperties* props, bool isHeaderImage, const UString& shapeName,
                                     const IRecordSheet* sheet, int32_t sheetIndex, TEscherContainerRecord* parent,
                                     bool readingXlsx, TJpegOrientation jpegOrientation, const TSVGBlip& svgBlip);
  // The picture of the description's picture fill (none without one), with
  // its file name and crop taken into the description. A bitmap the store
  // keeps as it is stays in the package it was read from, when it was left
  // there.
  TEscherSpContainerRecord* AddImage(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                     TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx,
                                     std::unique_ptr<TObjFormula> cameraFormula);
  // Replaces the picture (empty data: the placeholder); the object stays.
  void AssignDrawing(int32_t imageIndex, const TBytes& data, TXlsImgType imgType, bool usePath,
                     const UString& objectPath, const TSVGBlip& svgBlip);
  void AssignDrawing(TEscherOPTRecord* opt, const TBytes& data, TXlsImgType imgType, const TSVGBlip& svgBlip);
  void ClearImage(int32_t imageIndex, bool usePath, const UString& objectPath);
  void ClearImage(TEscherOPTRecord* opt);
  // Frees the top-level object that holds the picture (a whole group).
  void DeleteImage(int32_t imageIndex, bool usePath, const UString& objectPath);
  // Writes the picture of the property (260: the picture, 390: the fill
  // picture) to stream (none: only the kind) and its kind to imgType;
  // preferSvg gives the SVG picture the object keeps beside it. allBlips
  // counts every property record with a picture, not just the pictures.
  void GetDrawingFromStream(int32_t imageIndex, const UString& objectPath, TStream* stream, TXlsImgType& imgType,
                            bool usePath, int32_t blipProperty, bool allBlips, bool preferSvg);
  TCellAddressRange GetImageLink(int32_t imageIndex, const UString& objectPath, bool usePath,
                                 TDrawingWorkbook* workbook);
  bool HasImageAlternate(int32_t imageIndex, const UString& objectPath, bool usePath);
  IImageProperties GetImageProperties(TDrawingWorkbook* workbook, int32_t imageIndex, bool usePath,
                                      const UString& objectPath);
  // Sets the anchor, the shape name and the alternative text only.
  void SetImageProperties(int32_t imageIndex, const TImageProperties& props, const IRecordSheet* sheet,
                          const UString& objectPath, bool usePath);
  TEscherOPTRecord* GetBlip(int32_t imageIndex) const;
  // The crop of a picture fill's source rectangle (fractions to 1/65536).
  static TCropArea GetCropArea(const NullableTDrawingRelativeRect& sourceRect);
  static bool GetJpegFlipH(TJpegOrientation orientation);
  static bool GetJpegFlipV(TJpegOrientation orientation);
  static double GetJpegAngle(TJpegOrientation orientation);
  int32_t ObjectIndexToImageIndex(int32_t objectIndex) const;
  int32_t ImageIndexToObjectIndex(int32_t imageIndex) const;
  UString ImageIndexToObjectPath(int32_t imageIndex) const;
  int32_t ObjectPathToImageIndex(int32_t objectIndex, const UString& objectPath);

  // Header and footer pictures in the record tree, named by their section
  // ("LH", "CF", ... with "FIRST" or "EVEN" for those pages). The last
  // picture of a name is the one found (names compare ignoring case).
  static UString GetSString(THeaderAndFooterPos pos);
  static UString GetSectionString(THeaderAndFooterKind kind, THeaderAndFooterPos pos);
  // Sets, replaces or (empty data) clears the picture of a section. (The
  // xlsx reader's pictures go to AssignHeaderOrFooterDrawing's list.)
  void AssignHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos, const TBytes& data,
                                 TXlsImgType imgType, const THeaderOrFooterImageProperties* props);
  void GetDrawingFromStream(THeaderAndFooterKind kind, THeaderAndFooterPos pos, TStream* stream,
                            TXlsImgType& imgType);
  IHeaderOrFooterImageProperties GetHeaderOrFooterImageProperties(THeaderAndFooterKind kind,
                                                                  THeaderAndFooterPos pos) const;
  static IHeaderOrFooterImageProperties HeaderOrFooterProps(const TEscherOPTRecord& opt);
  void DeleteHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos);

  // Comment boxes and form controls. New controls return their object
  // index; record gets the new client-data record.
  TEscherSpContainerRecord* AddNewComment(TDrawingWorkbook* workbook, const TObjectProperties& props,
                                          const IRecordSheet* sheet, bool takeAutoFillAndLine);
  int32_t AddCheckbox(const TClientAnchor& anchor, const TRichString& text, TCheckboxState state,
                      TDrawingWorkbook* workbook, const IRecordSheet* sheet, const TBaseImageProperties* props,
                      const UString* name, TEscherContainerRecord* parent, TEscherClientDataRecord*& record);
  int32_t AddRadioButton(const TClientAnchor& anchor, const TRichString& text, TCheckboxState state,
                         TDrawingWorkbook* workbook, const IRecordSheet* sheet, const TBaseImageProperties* props,
                         const UString* name, TEscherContainerRecord* parent, TEscherClientDataRecord*& record);
  int32_t AddGroupBox(const TClientAnchor& anchor, const TRichString& text, TDrawingWorkbook* workbook,
                      const IRecordSheet* sheet, const TBaseImageProperties* props, const UString* name,
                      TEscherContainerRecord* parent, TEscherClientDataRecord*& record);
  int32_t AddComboBox(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                      const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                      TEscherClientDataRecord*& record);
  int32_t AddListBox(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                     const TBaseImageProperties* props, const UString* name, TListBoxSelectionType selectionType,
                     TEscherContainerRecord* parent, TEscherClientDataRecord*& record);
  int32_t AddLabel(const TClientAnchor& anchor, const TRichString& text, TDrawingWorkbook* workbook,
                   const IRecordSheet* sheet, const TBaseImageProperties* props, const UString* name,
                   TEscherContainerRecord* parent, TEscherClientDataRecord*& record);
  int32_t AddSpinner(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                     const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                     TEscherClientDataRecord*& record);
  int32_t AddScrollBar(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                       const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                       TEscherClientDataRecord*& record);
  int32_t AddButton(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                    const TBaseImageProperties* props, TEscherContainerRecord* parent,
                    TEscherClientDataRecord*& record);
  // A form control read from a file, its records made by one of the
  // functions above from the description read: it takes the look its legacy
  // shape gave it over that of a new control of its kind, and its drawing
  // shape keeps the words the file wrote while that look stays.
  void KeepControlAsRead(TDrawingWorkbook* workbook, TEscherClientDataRecord* record,
                         const TObjectProperties& objProps);
  TCheckboxState GetCheckbox(int32_t objectIndex, const UString& path);
  bool GetRadioButton(int32_t objectIndex, const UString& path);
  TCheckboxState GetCheckboxOrRadioButton(int32_t objectIndex, const UString& path, int32_t kind);
  bool SetCheckbox(int32_t objectIndex, const UString& path, TCheckboxState state);
  bool SetCheckOrRadio(int32_t objectIndex, const UString& path, TCheckboxState state, int32_t kind,
                       TEscherContainerRecord*& container);
  void SetRadioButton(int32_t objectIndex, const UString& path, bool checked, int32_t& position,
                      IRowColSize* rowColSize, bool& changed);
  void UncheckOthersInGroup(TEscherContainerRecord* container, IRowColSize* rowColSize, int32_t& position);
  int32_t GetRbPosition(int32_t objectIndex, const UString& path, IRowColSize* rowColSize);
  int32_t GetObjectSelection(int32_t objectIndex, const UString& path);
  void SetObjectSelection(int32_t objectIndex, const UString& path, int32_t value);
  int32_t GetObjectSpinValue(int32_t objectIndex, const UString& path);
  void SetObjectSpinValue(int32_t objectIndex, const UString& path, int32_t value);
  TSpinProperties GetObjectSpinProperties(int32_t objectIndex, const UString& path);
  void SetObjectSpinProperties(int32_t objectIndex, const UString& path, const TSpinProperties& props);
  TCellAddress GetObjectLink(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook);
  // The client data given, else the first of the object at the index or
  // path; kinds without a linked cell (input range) are left alone.
  void SetObjectLink(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                     const TCellAddress& cell, std::unique_ptr<TParsedTokenList> tokens, TDrawingWorkbook* workbook);
  TCellAddressRange GetObjectInputRange(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook);
  void SetFormulaRange(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                       const TCellAddressRange& range, std::unique_ptr<TParsedTokenList> tokens,
                       TDrawingWorkbook* workbook);
  UString GetObjectMacro(int32_t objectIndex, const UString& path, IFormulaPrintGlobals* globals);
  void SetButtonMacro(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                      std::unique_ptr<TParsedTokenList> tokens);
  // The text a shape shows from a cell, or the cells a camera picture shows.
  UString GetShapeLink(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook,
                       IFormulaPrintGlobals* globals);
  void SetShapeLink(TEscherContainerRecord* container, std::unique_ptr<TParsedTokenList> tokens);
  void SetShapeLink(TDrawingWorkbook* workbook, int32_t sheetIndex, const UString& formula,
                    TEscherClientDataRecord* clientData);
  // The cells a camera picture shows, as formula text; empty for any
  // other object.
  static UString GetCameraLink(TEscherContainerRecord* container, IFormulaPrintGlobals* globals);
  // The formula a shape's text is linked to, as text (a camera picture:
  // the cells it shows); empty when it has none.
  UString GetShapeLinkFormula(int32_t objectIndex, const UString& path, IFormulaPrintGlobals* globals);
  // Links the text of the object at the index or path to the formula (an
  // empty one unlinks it), or, for a camera picture, the cells it shows.
  // Fields of the object's DrawingML text get new ids.
  void SetShapeLinkAndGetNewFieldId(TDrawingWorkbook* workbook, int32_t sheetIndex, const UString& formula,
                                    int32_t objectIndex, const UString& path);
  // A formula text as a reference formula on the sheet (0-based); none for
  // an empty text. Errors of the text are raised.
  static std::unique_ptr<TParsedTokenList> GetFmlaTokens(TDrawingWorkbook* workbook, int32_t sheetIndex,
                                                         const UString& formula);
  static std::unique_ptr<TObjFormula> GetActiveXObjFmla(TDrawingWorkbook* workbook, int32_t sheetIndex,
                                                        const UString& formula);
  // A new object's linked cell, input range and macro from its description.
  void SetObjLink(TDrawingWorkbook* workbook, int32_t sheetIndex, const TObjectProperties* objProps,
                  TEscherClientDataRecord* clientData);
  void SetObjectRange(TDrawingWorkbook* workbook, int32_t sheetIndex, const TObjectProperties* objProps,
                      TEscherClientDataRecord* clientData);
  void SetMacro(TDrawingWorkbook* workbook, int32_t sheetIndex, const TBaseImageProperties* objProps,
                TEscherClientDataRecord* clientData);
  void AssignMacro(TDrawingWorkbook* workbook, int32_t sheetIndex, const TBaseImageProperties* objProps,
                   ZUzObj* clientData, bool readingXlsx);
  static bool CanHandleObjLink(int32_t objType);
  static bool CanHandleFmlaRange(int32_t objType);
  static bool CanHandleSpinner(int32_t objType);
  static bool GetDefault3D(int32_t objType);

  // Described objects: a group (the group container), a legacy control, a
  // picture or a shape (its client-data record); a chart space, a chart
  // object with the model's chart. The legacy data of an xlsx sheet: its
  // control definitions by id and the descriptions of its legacy drawing.
  using TLegacyControls = std::map<int32_t, std::unique_ptr<TControlDefinition>>;
  TEscherRecord* AddObject(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                           TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx,
                           const TLegacyControls* legacyControls, TObjPropLoader* legacyObjProps);
  // A control or camera picture of a legacy drawing. Anchors of
  // descriptions from the legacy drawing (fromLegacy) count from 1.
  void AddLegacyObject(TDrawingWorkbook* workbook, TEscherContainerRecord* parent, int32_t sheetIndex,
                       const IRecordSheet* sheet, TObjectProperties& objProps, const TPartsAndRelationships* relationships,
                       bool fromLegacy);
  static void MixShapeWithLegacy(const TObjectProperties& shape, TObjectProperties& legacy);
  void AddCameraImage(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex, TObjectProperties& objProps,
                      std::unique_ptr<TObjFormula> cameraFormula, TEscherContainerRecord* parent);
  // An ActiveX control or an OLE object showing the picture of the
  // description's picture fill (an empty picture without one), with the
  // package parts it was read with (copied) and its linked cell and
  // list-fill range. Its object index.
  int32_t AddActiveX(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                     TObjectProperties& objProps, const TPartsAndRelationships* relationships,
                     std::unique_ptr<TObjFormula> linkFmla, std::unique_ptr<TObjFormula> rangeFmla,
                     TEscherContainerRecord* parent);
  int32_t AddOleObject(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                       TObjectProperties& objProps, const TPartsAndRelationships* relationships,
                       std::unique_ptr<TObjFormula> linkFmla, std::unique_ptr<TObjFormula> rangeFmla,
                       TEscherContainerRecord* parent);
  // Which objects an xlsx file also writes into its legacy drawing.
  bool LegacyMustBeSaved(int32_t objectIndex) const;
  static bool LegacyMustBeSaved(const TEscherContainerRecord* container);
  static bool LegacyMustBeSaved(const ZUzObj& msObj);
  static bool IsComboButNotSpecial(const ZUzObj& msObj, int32_t objType);
  bool HasLegacy() const;
  // The number of a legacy shape id (U+0000, "s", digits); -1 otherwise.
  static int32_t GetLegacyId(const UString& text);

  // --- Finding objects; their names, descriptions, anchors, options, ---
  // --- z-order, deletion and text (object_addressing.cpp,           ---
  // --- object_description.cpp, object_text.cpp)                     ---
  // Object indexes count from 0 in the anchor list (the z-order: 0 is drawn
  // first). A path is empty (the object itself), relative ("1\2": child
  // positions from the object's top-level container), absolute ("\3\2":
  // 1-based patriarch position first), "@name" or "|shape id".

  // The container of the index and path. ErrObjectNotFound (with the path)
  // when there is none.
  TEscherContainerRecord* NavigateObject(int32_t objectIndex, const UString& path);
  // With usePath the container the path finds, else the shape container of
  // picture index (0-based among the pictures).
  TEscherContainerRecord* GetRecFromIndexOrPath(int32_t index, const UString& path, bool usePath);
  // The property record of that container; ErrObjectNotFound when it has none.
  TEscherOPTRecord* GetOptFromIndexOrPath(int32_t index, const UString& path, bool usePath);
  // The property record of the container the path finds (of a group's own
  // shape for a group); none when it has none. ErrLoadingEscher without
  // objects, ErrObjectNotFound when the path finds nothing.
  TEscherOPTRecord* FindOpt(int32_t index, const UString& path);
  // The object index whose top-level object is the container found (its
  // top-level object when goToRoot); -1 when none.
  int32_t FindRootObject(int32_t index, bool usePath, const UString& path, bool goToRoot);
  // The property record and the client-data record of object i; none when
  // it has none.
  TEscherOPTRecord* GetOPT(int32_t objectIndex) const;
  TEscherClientDataRecord* GetDwg(int32_t objectIndex) const;
  UString ObjectName(int32_t objectIndex) const;
  // -1 when the object has no property record.
  int64_t ShapeId(int32_t objectIndex) const;
  UString DrawingName(int32_t index, bool usePath, const UString& path);
  void SetObjectName(int32_t index, const UString& path, const UString& name);
  // "@name" when exactly one object has the name, else empty.
  UString FindPath(const UString& name) const;
  // The container's position among its parent's children; ErrInternal when
  // the parent does not hold it.
  static int32_t GetObjPath(const TEscherRecord* container);
  // "\3\2": the positions from the patriarch down to the container.
  static UString CalcObjPathAbsolute(const TEscherRecord* container);

  // The public description of an object and its members: the container
  // given, else the one of the index and path.
  std::shared_ptr<TShapeProperties> GetObjectProperties(TDrawingWorkbook* workbook, TEscherContainerRecord* container,
                                                        int32_t objectIndex, const UString& path,
                                                        bool includeOptions);
  // The description of the top-level object holding the shape id; none
  // when no object has it.
  std::shared_ptr<TShapeProperties> GetObjectPropertiesByShapeId(TDrawingWorkbook* workbook, int64_t shapeId,
                                                                 bool includeOptions);

  // The anchor of the shape found (of a group's own shape for a group);
  // empty when none. Inside a group it carries the child anchor.
  TClientAnchor GetObjectAnchor(int32_t index, const UString& path);
  void SetObjectAnchor(int32_t index, const UString& path, const TClientAnchor& anchor, const IRecordSheet* sheet);
  // The anchor of a property record's shape; inside a group its child
  // anchor is measured in the space of the group around it.
  static TClientAnchor AnchorInItsGroup(const TEscherOPTRecord& opt);
  // Where a shape inside groups lies on the sheet: its top-level object's
  // anchor narrowed by every child anchor on the way down.
  static TClientAnchor GetObjectAnchorAbsolute(const TEscherOPTRecord* opt, IRowColSize* rowColSize);
  // A 1-based anchor made 0-based; a null anchor stays null.
  static TClientAnchor DecAnchor(const TClientAnchor& anchor);

  // Single shape options of the shape found; nothing when it has no
  // property record.
  void SetObjectProperty(int32_t index, const UString& path, int32_t option, int64_t value);
  // One flag of a boolean group: bit is the value bit, its use bit 16 higher.
  void SetObjectProperty(int32_t index, const UString& path, int32_t option, int32_t bit, bool value);
  void SetObjectProperty(int32_t index, const UString& path, int32_t option, const UString& text);
  // A hyperlink option: the hyperlink, and for xls files hlinkStream, the
  // workbook's hyperlink record body without its cell range (made by the
  // installed hyperlink factory when empty). The click hyperlink's tooltip
  // goes to the shape's DrawingML data record. A null hyperlink removes the
  // option (and the shape's tooltip with the click hyperlink).
  void SetObjectProperty(int32_t index, const UString& path, int32_t option, const TDrawingHyperlink& hyperlink,
                         const TBytes& hlinkStream);
  // Sets one flag (bit 0 to 15) of a property record's boolean group with
  // its use bit.
  static void SetOptionFlag(TEscherOPTRecord& opt, int32_t option, int32_t bit, bool value);

  // Z-order. Indexes outside the objects change nothing.
  void SwapObjects(int32_t a, int32_t b);
  void SendToBack(int32_t objectIndex);
  void BringToFront(int32_t objectIndex);
  void SendBack(int32_t objectIndex);
  void SendForward(int32_t objectIndex);
  // Deletes object i with all its members, or only the container the path
  // finds (a member of a group can go alone).
  void DeleteObject(int32_t objectIndex);
  void DeleteObject(int32_t objectIndex, const UString& path);

  // Text kinds of SetObjectText: plain text (given as drawing text whose
  // formatting is not used), a cell rich string, a drawing rich string.
  static constexpr int32_t PlainTextKind = 0;
  static constexpr int32_t RichTextKind = 1;
  static constexpr int32_t DrawingTextKind = 2;
  // Sets the text of the shape of opt, else of the index and path (nothing
  // when it has no property record): the TXO text and the DrawingML text
  // change together, the new text keeping the formatting of the old where
  // it brings none of its own.
  void SetObjectText(TDrawingWorkbook* workbook, TEscherOPTRecord* opt, int32_t objectIndex, const UString& path,
                     const TRichString& richText, const TDrawingRichString& drawingText, int32_t textKind,
                     const TObjectTextProperties* textProps);
  // The text of a new shape from its DrawingML text.
  static void SetObjectTextExt(TEscherOPTRecord* opt, const TDrawingRichString& drawingText,
                               TDrawingWorkbook* workbook, const TShapeProperties* shapeProps,
                               const TObjectTextProperties* textProps);
  // The TXO text of a container: an empty text removes the client text box
  // and the text options 128 to 255; without a text box a shape container
  // gets one. text may gain the form-control font.
  static void SetObjectText(TEscherContainerRecord* container, TRichString& text, TDrawingWorkbook* workbook,
                            const TObjectTextProperties* textProps);
  // Check boxes, option buttons and group boxes whose text does not start
  // with a font run get Tahoma 8 points at character 0.
  static TRichString CheckObjectFont(const TRichString& text, const TEscherRecord* clientData);
  // The DrawingML text to keep: rebuilt from the rich string only when the
  // TXO side put a font run at its start.
  static TDrawingRichString GetFinalText(TDrawingWorkbook* workbook, const TDrawingRichString& drawingText,
                                         const TRichString& richText, int32_t runCount, TDrawingAlignment align);
  static TDrawingAlignment GetAlign(const TObjectTextProperties* textProps);
  static void SetObjectTextProps(const TObjectTextProperties* textProps, TEscherClientDataRecord* textBox);
  // Flips and shape options of a public description; a connector shape
  // without a connector style gets the one of its shape type.
  static void SetShapeProps(const TShapeProperties* shapeProps, TEscherOPTRecord* opt,
                            TEscherContainerRecord* container);
  // Name, alternative text, title, flags, fill, line, shadow, effects,
  // hyperlinks, text body, visibility and font of a public description.
  // The fill, line, effects and hyperlinks are taken out of imageProps.
  static void SetExtendedProps(TDrawingWorkbook* workbook, const IRecordSheet* sheet, TImageProperties* imageProps,
                               TEscherOPTRecord* opt, TSystemColor lineSystemColor, TSystemColor fillSystemColor,
                               bool readingXlsx);
  static void SetShadow(TDrawingWorkbook* workbook, TEscherOPTRecord* opt, const IEffectStylePtr& effectStyle);
  static void Mirror(bool flipH, bool flipV, TEscherContainerRecord* container);
  // Degrees, from the description's shape options; 0 without.
  static double GetRotation(const TObjectProperties& objectProps);
  // The geometry a shape keeps: a copy, none for none.
  static IShapeGeom GetFinalShapeGeom(const IShapeGeom& geom);

  TBytes ExtraData;
  int32_t MainRecordId = 0xEC;

  // The kind of picture the bytes hold, else the one the content type
  // names, else Unknown.
  static TXlsImgType GetImageType(const std::vector<uint8_t>& data, const UString& contentType);
  // The content type of a picture kind; empty for Unknown.
  static UString ContentTypeOf(TXlsImgType type);
  // The file extension of a picture kind, without the dot.
  static UString ExtensionOf(TXlsImgType type);

  // An object described by a legacy VML shape that no other drawing
  // claimed; kept in the order added.
  void AddLegacyObject(IObjectProperties props);
  const std::vector<IObjectProperties>& LegacyObjects() const { return FLegacyObjects; }

  // Stores the picture of one section and kind; a later picture for the
  // same section and kind replaces the earlier one.
  void AssignHeaderOrFooterDrawing(THeaderAndFooterKind kind, THeaderAndFooterPos pos, std::vector<uint8_t> data,
                                   TXlsImgType imageType, IHeaderOrFooterImageProperties properties);
  const std::vector<THeaderOrFooterPicture>& HeaderOrFooterPictures() const { return FHeaderPictures; }

  // No legacy objects and no header/footer pictures of the legacy lists.
  bool IsEmpty() const { return FLegacyObjects.empty() && FHeaderPictures.empty(); }
  // Copies the legacy lists' objects and pictures over these.
  void CopyLegacyFrom(const TDrawing& source);
  // A drawing (without group or tree) holding clones of the legacy lists.
  std::unique_ptr<TDrawing> Clone() const;
  const char* ClassName() const noexcept override { return "TDrawing"; }

 private:
  void ResetCaches();
  // The rules of shapes copied in the current copy generation follow them.
  void CopyRules(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void DeleteObject(TEscherBaseClientAnchorRecord* anchor);

  std::unique_ptr<TEscherContainerRecord> FDgContainer;
  std::unique_ptr<TEscherDwgCache> FRecordCache;
  TDrawingGroup* FDrawingGroup = nullptr;
  const IRecordSheet* FSheet = nullptr;
  std::vector<IObjectProperties> FLegacyObjects;
  std::vector<THeaderOrFooterPicture> FHeaderPictures;
};

}  // namespace dedodiv
