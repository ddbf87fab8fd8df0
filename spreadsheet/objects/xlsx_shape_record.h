#pragma once
// The DrawingML data record of a shape (0xF122): a second property table,
// next to the shape's property record, holding what only DrawingML can say
// of the shape: its hyperlink tooltip (hyperlinkHint, 909) and a complete
// DrawingML description of it as a package (xlsxShapeDefinition, 937).
//
// The record is a data record: its bytes are the record, copied with the
// shape and written back as they stand, properties it does not know
// included. The parsed fields are computed from the bytes on first use and
// again after each edit. Editing keeps the table sorted by id; entries this
// record writes carry 0xC000 on their id word.
//
// Reading the description needs the DrawingML reader of the file layer,
// which registers itself (SetShapeDefinitionReader); until one is
// registered the DrawingML fields stay empty and the bytes still travel.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawing/shape_type.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/text_overflow.h"

namespace dedodiv {

class TDrawingWorkbook;
class TEscherOPTRecord;

// What a shape's DrawingML description says beyond the binary properties.
struct TXlsxShapeData {
  bool RotateText = false;
  UString Title;
  UString Description;
  TTxPr TxPr;
  std::shared_ptr<TShapeFont> ShapeFont;
  IShapeLine ShapeLine;
  IShapeFill ShapeFill;
  IShapeEffects ShapeEffects;
  IShapeOptionList ShapeOptions;
  IShapeGeom ShapeGeom;
  TShapeType XShapeType = TShapeType(0);
  std::optional<TChildAnchor> XlsxChartAnchor;
  std::optional<TTextHorzOverflow> HorzOverflow;
  std::optional<TTextVertOverflow> VertOverflow;
};

class TEscherXlsxShapeRecord : public TEscherDataRecord {
 public:
  static constexpr int32_t RecordType = 0xF122;
  static constexpr int32_t hyperlinkHint = 909;
  static constexpr int32_t xlsxShapeDefinition = 937;

  // Reads the DrawingML description (an Open XML package) into data; set by
  // the DrawingML reader of the file layer.
  using TShapeDefinitionReader = void (*)(TDrawingWorkbook* workbook, std::span<const uint8_t> package,
                                          TXlsxShapeData& data);
  static void SetShapeDefinitionReader(TShapeDefinitionReader reader);

  // Loader form; opt is the property record right before this one in the
  // shape container, or none.
  TEscherXlsxShapeRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                         TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent, TEscherOPTRecord* opt);
  // A complete record with the given body.
  TEscherXlsxShapeRecord(const TEscherRecordHeader& header, TBytes body, TCoreEscherDwgGroupCache* dwgGroupCache,
                         TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherXlsxShapeRecord(*this));
  }

  // Hands what the description says to the property record before it (when
  // a description reader is registered), then forgets that record.
  void AfterCreate() override;
  // The workbook for the reading of the description is optional: without
  // one the DrawingML fields stay empty; the tooltip is read always.
  // A table that runs past the record raises ErrLoadingEscher.
  bool RotateTextWithShape(TDrawingWorkbook* workbook) { return Parsed(workbook).RotateText; }
  UString Title(TDrawingWorkbook* workbook) { return Parsed(workbook).Title; }
  UString Description(TDrawingWorkbook* workbook) { return Parsed(workbook).Description; }
  const TTxPr& TxPr(TDrawingWorkbook* workbook) { return Parsed(workbook).TxPr; }
  const TBodyPr& ShapeBodyPr(TDrawingWorkbook* workbook) { return Parsed(workbook).TxPr.BodyPr; }
  std::shared_ptr<TShapeFont> ShapeFont(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeFont; }
  IShapeLine ShapeLine(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeLine; }
  IShapeFill ShapeFill(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeFill; }
  IShapeEffects ShapeEffects(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeEffects; }
  IShapeOptionList ShapeOptions(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeOptions; }
  IShapeGeom ShapeGeom(TDrawingWorkbook* workbook) { return Parsed(workbook).ShapeGeom; }
  TShapeType ShapeType(TDrawingWorkbook* workbook) { return Parsed(workbook).XShapeType; }
  std::optional<TChildAnchor> XlsxChartAnchor(TDrawingWorkbook* workbook) { return Parsed(workbook).XlsxChartAnchor; }
  UString HLinkHint(TDrawingWorkbook* workbook) { return Parsed(workbook).HLinkHint; }
  // The bytes of the DrawingML package, empty without one.
  std::span<const uint8_t> ShapeDefinition() const;

  // An empty hint removes the tooltip (the record stays, even without
  // properties).
  void SetHint(const UString& hint);
  // A new record holding only the tooltip.
  static std::unique_ptr<TEscherXlsxShapeRecord> FromHyperlinkHint(const UString& hint,
                                                                   TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                   TCoreEscherDwgCache* dwgCache,
                                                                   TEscherContainerRecord* parent);
  // DrawingML geometries are not written into binary files: the encoder
  // gives no bytes (a custom geometry, which the shape type cannot stand
  // for, is reported to the trace). So setting a geometry changes nothing
  // and no record is made from one.
  static TBytes EncodeShapeGeom(const IShapeGeom& geom);
  void SetShapeGeom(const IShapeGeom& geom);
  static std::unique_ptr<TEscherXlsxShapeRecord> FromShapeGeom(const IShapeGeom& geom,
                                                               TCoreEscherDwgGroupCache* dwgGroupCache,
                                                               TCoreEscherDwgCache* dwgCache,
                                                               TEscherContainerRecord* parent);

  // One entry of the table: its position, id word, value and where its
  // data starts.
  struct TEntry {
    int32_t Index;
    uint16_t Word;
    uint32_t Value;
    int64_t DataOfs;
    int32_t Id() const { return Word & 0x3FFF; }
    bool Complex() const { return (Word & 0x8000) != 0; }
    int64_t DataLength() const { return Complex() ? int64_t(Value) : 0; }
  };
  // The whole table; ErrLoadingEscher when it or an entry's data runs past
  // the record.
  std::vector<TEntry> Entries() const;

 protected:
  // The copy forgets the property record (it is only set while loading).
  TEscherXlsxShapeRecord(const TEscherXlsxShapeRecord& other)
      : TEscherDataRecord(other), FCached(other.FCached), FCachedWithWorkbook(other.FCachedWithWorkbook),
        FData(other.FData) {}

 private:
  struct TParsed : TXlsxShapeData {
    UString HLinkHint;
  };
  const TParsed& Parsed(TDrawingWorkbook* workbook);
  void CalcExtraShapeOptions(TDrawingWorkbook* workbook);
  void SetProp(int32_t spo, const TBytes* bytes, int32_t extra);
  void SetInstance(int32_t instance) { Pre = ((instance & 0xFFF) << 4) | (Pre & 0xF); }
  void Edited();

  bool FCached = false;
  // Whether the description was read with a workbook.
  bool FCachedWithWorkbook = false;
  TParsed FData;
  TEscherOPTRecord* Opt = nullptr;
};

}  // namespace dedodiv
