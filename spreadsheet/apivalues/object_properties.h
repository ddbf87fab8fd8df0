#pragma once
// The public properties of a drawing object that is not a plain picture:
// autoshapes, text boxes, form controls, OLE objects, chart frames, groups
// and (through TCommentProperties) comment boxes. They extend the picture
// properties with the object's text, fill, line and effects, hyperlinks,
// control settings, OLE data, group children and what an xlsx file needs
// to be written again.
//
// Ownership: the object owns its text properties, extension, combo box
// settings and group list; fills, lines, effects and the group's children
// are shared. Clone gives the copy its own instances of all of them.
// Equality is symmetric: text bodies compare every setting, and the effect
// style compares by value, so a clone equals its source.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_coordinate.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/text_overflow.h"

namespace dedodiv {

class TStyleWorkbook;

class TPartsAndRelationships;
class TObjectProperties;
using IObjectProperties = std::shared_ptr<TObjectProperties>;

enum class TCheckboxState : int32_t { Unchecked = 0, Checked = 1, Indeterminate = 2 };
enum class TTextVerticalType : int32_t {
  Horz = 0, Vert = 1, Vert270 = 2, WordArtVert = 3, EaVert = 4, MongolianVert = 5, WordArtVertRtl = 6
};
enum class TListBoxSelectionType : int32_t { Single = 0, Multi = 1, Extend = 2 };
enum class TExtensionType : int32_t { None = 0, Chart = 1, Slicer = 2, TableSlicer = 3, Timeline = 4, WebExtension = 5 };

// Lock, alignment and rotation of an object's text.
class TObjectTextProperties : public TDedoDivObject {
 public:
  TObjectTextProperties() = default;
  TObjectTextProperties(bool lockText, THZozAlignment hAlignment, TVZozAlignment vAlignment,
                        TTextRotation textRotation)
      : FLockText(lockText), FHAlignment(hAlignment), FVAlignment(vAlignment), FTextRotation(textRotation) {}

  bool FLockText = true;
  THZozAlignment FHAlignment = THZozAlignment::left;
  TVZozAlignment FVAlignment = TVZozAlignment::top;
  TTextRotation FTextRotation = TTextRotation::Normal;

  virtual std::unique_ptr<TObjectTextProperties> MemberwiseClone() const {
    return std::make_unique<TObjectTextProperties>(FLockText, FHAlignment, FVAlignment, FTextRotation);
  }
  std::unique_ptr<TObjectTextProperties> Clone() const { return MemberwiseClone(); }
  // Both absent, or both present with the four values equal.
  static bool EqualValues(const TObjectTextProperties* a, const TObjectTextProperties* b);
  const char* ClassName() const noexcept override { return "TObjectTextProperties"; }
};

// The settings of a DrawingML text body (bodyPr).
struct TBodyPr {
  std::optional<TDrawingCoordinate> l, t, r, b;  // inner margins in EMU
  TVZozAlignment VAlign = TVZozAlignment::top;
  bool CenterInShape = false;
  bool Upright = false;
  TTextVerticalType VerticalType = TTextVerticalType::Horz;
  std::optional<double> Rotation;
  UString xml;  // the children of bodyPr as read, written back
  bool FHasValue = false;
  bool Autofit = false;
  bool Wrap = false;
  TTextVertOverflow TextVertOverflow = TTextVertOverflow::Overflow;
  TTextHorzOverflow TextHorzOverflow = TTextHorzOverflow::Overflow;

  static TBodyPr Create() { return TBodyPr{}; }
  static TBodyPr Create(TTextVertOverflow vertOverflow, TTextHorzOverflow horzOverflow);
  static TBodyPr Create(std::optional<TDrawingCoordinate> al, std::optional<TDrawingCoordinate> at,
                        std::optional<TDrawingCoordinate> ar, std::optional<TDrawingCoordinate> ab,
                        TVZozAlignment aVAlign, bool aCenterInShape, bool aUpright, TTextVerticalType aVerticalType,
                        std::optional<double> aRotation, const UString& axml, bool aAutofit, bool aWrap,
                        TTextVertOverflow aTextVertOverflow, TTextHorzOverflow aTextHorzOverflow);
  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }
  // Always has a value, even made from a null record.
  TBodyPr Clone() const;
  // 0 top, 1 middle, 2 bottom.
  int32_t AnchorTextV() const;
  // AnchorTextV, plus 3 when centred in the shape.
  int32_t AnchorText() const { return AnchorTextV() + (CenterInShape ? 3 : 0); }
  // Both null, or both with a value and every setting equal.
  bool Equals(const TBodyPr& other) const;
  friend bool operator==(const TBodyPr& a, const TBodyPr& b) { return a.Equals(b); }
};

// A DrawingML text body: settings, list styles and paragraphs.
struct TTxPr {
  TBodyPr BodyPr;
  UString LstStyle;
  TDrawingRichString TextExt;

  static TTxPr Create() { return TTxPr{}; }
  bool IsEmpty() const { return BodyPr.IsNull() && LstStyle.empty() && TextExt.IsNull(); }
  // The paragraphs stay shared.
  TTxPr Clone() const;
  friend bool operator==(const TTxPr& a, const TTxPr& b) {
    return a.BodyPr == b.BodyPr && a.LstStyle == b.LstStyle && a.TextExt == b.TextExt;
  }
};

// Range settings of spinners and scroll bars.
struct TSpinProperties {
  int32_t FVal = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Incr = 0;
  int32_t Page = 0;
  int32_t Dx = 0;
  bool IsHorizontal = false;

  // Null, with Dx 16.
  static TSpinProperties Create() {
    TSpinProperties s;
    s.Dx = 16;
    return s;
  }
  static TSpinProperties Create(int32_t aMin, int32_t aMax, int32_t aIncr, int32_t aPage, int32_t aDx,
                                bool aHorizontal = false) {
    return TSpinProperties{0, aMin, aMax, aIncr, aPage, aDx, aHorizontal};
  }
  static TSpinProperties Null() { return TSpinProperties{}; }
  // The current value and the direction take no part.
  bool IsNull() const { return Min == 0 && Max == 0 && Incr == 0 && Page == 0 && Dx == 0; }
  bool HasValue() const { return !IsNull(); }
  // The copy keeps the current value.
  TSpinProperties Clone() const { return *this; }
};

// List settings of list and combo boxes.
class TComboBoxProperties : public TDedoDivObject {
 public:
  TComboBoxProperties() = default;
  TComboBoxProperties(int32_t dropLines, const UString& formulaRange, int32_t sel, std::vector<bool> multiSel,
                      TListBoxSelectionType selectionType)
      : FDropLines(dropLines), FFormulaRange(formulaRange), FSel(sel), FSelectionType(selectionType),
        FMultiSel(std::move(multiSel)) {}

  int32_t FDropLines = 8;
  UString FFormulaRange;
  int32_t FSel = 0;
  TListBoxSelectionType FSelectionType = TListBoxSelectionType::Single;
  std::vector<bool> FMultiSel;

  std::unique_ptr<TComboBoxProperties> Clone() const {
    return std::make_unique<TComboBoxProperties>(FDropLines, FFormulaRange, FSel, FMultiSel, FSelectionType);
  }
  const char* ClassName() const noexcept override { return "TComboBoxProperties"; }
};

// Extension data of a DrawingML graphic frame (slicers, timelines, web add-ins).
class TXlsxObjectExtension : public TDedoDivObject {
 public:
  TXlsxObjectExtension() = default;
  TXlsxObjectExtension(const UString& xml, TExtensionType type) : ExtensionXML(xml), ExtensionType(type) {}
  UString ExtensionXML;
  TExtensionType ExtensionType = TExtensionType::None;

  virtual std::unique_ptr<TXlsxObjectExtension> MemberwiseClone() const {
    return std::make_unique<TXlsxObjectExtension>(ExtensionXML, ExtensionType);
  }
  virtual std::unique_ptr<TXlsxObjectExtension> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TXlsxObjectExtension"; }
};

// A web add-in, with the package parts it was read with.
class TXlsxWebExtension : public TXlsxObjectExtension {
 public:
  explicit TXlsxWebExtension(std::unique_ptr<TPartsAndRelationships> related);
  ~TXlsxWebExtension() override;
  std::unique_ptr<TPartsAndRelationships> Related;
  std::unique_ptr<TXlsxObjectExtension> MemberwiseClone() const override;
  // The copy owns a copy of the parts; a failure while copying them passes on
  // and leaves no partial copy.
  std::unique_ptr<TXlsxObjectExtension> Clone() const override;
  const char* ClassName() const noexcept override { return "TXlsxWebExtension"; }
};

// An anchor element as an xlsx drawing part wrote it.
struct TXlsxAnchorAsRead {
  TCellAnchorType Kind = TCellAnchorType::TwoCell;
  // Markers 1-based as the model counts them; EMU as written.
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  int64_t RowOff1 = 0, ColOff1 = 0, RowOff2 = 0, ColOff2 = 0;
  int64_t X = 0, Y = 0, Cx = 0, Cy = 0;
  // The element named how it moves with its cells although it said the
  // default ("twoCell").
  bool StatesEditAs = false;
  // The model's anchor that reading made of them (0-based): while the
  // object's anchor is still this one, the values above are its exact form.
  TClientAnchor Made;
};

// What an xlsx drawing part said of an object beyond what the model holds,
// so that the object written back says it again: which optional attributes
// its element carried, and its anchor as written (cells and EMU offsets,
// which the model's anchor rounds to its own units). Shared between copies
// of the object: never changed after the read.
struct TXlsxObjectAsRead {
  bool HasMacro = false;
  // The macro's text as the file wrote it ("[0]!Name" names one of the
  // workbook's own, which reads back in another form).
  UString MacroAsRead;
  bool HasTextLink = false;
  bool HasPublished = false;
  // The published flag reading gave the object.
  bool PublishedAsRead = false;
  // A picture's "cNvPicPr" extensions the model does not know, in order.
  UString CNvPicPrExt;
  std::optional<TXlsxAnchorAsRead> Anchor;
};

// How a DrawingML shape standing for a legacy shape (an embedded object's,
// an ActiveX control's) looked as the file wrote it: the children of its
// shape properties past the transform and the geometry (fills, outline,
// effects, scene) and the extensions of their extLst, each as read. The
// object's records hold the look in their own terms; a copy of an object
// whose look did not change since says the file's words again. Shared
// between copies of the object: never changed after the read.
struct TXlsxLookAsRead {
  std::vector<UString> Items;
  std::vector<UString> Extensions;
  // The shape carried a macro or a text link, even empty ones.
  bool HasMacro = false;
  bool HasTextLink = false;
};

class TObjectProperties : public TImageProperties {
 public:
  // Default text properties and effect style, no fill or line.
  TObjectProperties();
  // No text properties: the caller sets them when the object has text.
  TObjectProperties(const TClientAnchor& anchor, const UString& shapeName);
  // Text properties are taken over, or made default when none are given.
  TObjectProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName,
                    const TCropArea& cropArea, int64_t transparentColor, int32_t brightness, int32_t contrast,
                    int32_t gamma, bool lock, bool print, bool published, bool disabled, bool defaultSize,
                    bool autoFill, bool autoLine, bool autoPic, const UString& title, const UString& altText,
                    const UString& macro, bool lockAspectRatio, std::unique_ptr<TObjectTextProperties> textProperties,
                    bool autoSize, IShapeFill shapeFill, IShapeLine shapeLine, bool hidden, bool is3D,
                    bool dontCopyAnchor, bool isCameraObject, TTextHorzOverflow horzOverflow,
                    TTextVertOverflow vertOverflow);
  ~TObjectProperties() override;

  std::unique_ptr<TObjectTextProperties> FTextProperties;
  bool FAutoSize = false;
  bool FHidden = false;
  TCheckboxState FCheckboxState = TCheckboxState::Unchecked;
  UString FLinkedFmla;
  bool FIs3D = false;
  int32_t XlsxId = -1;
  bool FForceNoFill = false;
  bool FIsHiddenFill = false;
  bool FForceNoLine = false;
  bool FIsHiddenLine = false;
  IShapeFill FShapeFill;
  IShapeFill FInvertedFill;
  IShapeLine FShapeLine;
  bool OleIcon = false;
  UString OleProgId;
  UString OleLink;
  UString OleUpdate;
  bool OleAutoLoad = false;
  bool OleDDE = false;
  bool FForceAutoMargins = false;
  TTxPr FText;
  std::optional<TTextVertOverflow> FTextVerticalOverflow;
  std::optional<TTextHorzOverflow> FTextHorizontalOverflow;
  TDrawingHyperlink HLinkClick;
  TDrawingHyperlink HLinkHover;
  IEffectStylePtr FEffectStyle;
  IShapeEffects FShapeEffects;
  std::unique_ptr<TXlsxObjectExtension> XlsxExtension;
  UString _XlsxNvPrExt;
  std::unique_ptr<TComboBoxProperties> FComboBoxProperties;
  TSpinProperties FSpinProperties;
  std::vector<IObjectProperties> FGroupedShapes;
  TDrawingPoint Offs;
  TUISize Ext;
  std::optional<TDrawingPoint> ChOffs;
  std::optional<TUISize> ChExt;
  UString LegacyId;
  bool Loaded = false;
  // DrawingML of the object that the model does not interpret, kept as read
  // and written back: children of its shape properties (a group's fills and
  // effects among them) and extensions of their extLst, the kind-specific
  // non-visual element ("cNvSpPr", "cNvGrpSpPr") and "nvPr" whole, and the
  // locks of a connector ("cxnSpLocks") or a picture ("picLocks").
  std::vector<UString> _XlsxSpPrKept;
  std::vector<UString> _XlsxSpPrExtKept;
  UString _XlsxCNvKindPr;
  UString _XlsxNvPr;
  // Made by the xlsx reader only; none for an object made in code.
  std::shared_ptr<const TXlsxObjectAsRead> _XlsxAsRead;
  // Made by the xlsx reader for a shape that names a legacy shape only.
  std::shared_ptr<const TXlsxLookAsRead> _XlsxLookAsRead;

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  std::shared_ptr<TBaseImageProperties> Clone() const override;
  // The picture properties, then text properties, auto size, fills, line,
  // shape effects and effect style by value, hyperlinks, text body, both
  // overflows, hidden and 3-D. Control state, linked cell, ids, OLE data,
  // extensions, group children, offsets and legacy bookkeeping take no part.
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TObjectProperties"; }

  TDrawingPoint GetChOffs() const { return ChOffs ? *ChOffs : Offs; }
  TUISize GetChExt() const { return ChExt ? *ChExt : Ext; }
  // Empty for an object without text.
  TRichString GetRichText(const TStyleWorkbook* xls) const;
  void EnsureComboBoxProperties();
  IShapeFill Get_ShapeFill() const { return FShapeFill; }
  void Set_ShapeFill(IShapeFill value) { FShapeFill = std::move(value); }
  IShapeFill Get_InvertedFill() const { return FInvertedFill; }
  void Set_InvertedFill(IShapeFill value) { FInvertedFill = std::move(value); }
  IShapeLine Get_ShapeBorder() const { return FShapeLine; }
  void Set_ShapeBorder(IShapeLine value) { FShapeLine = std::move(value); }
  IEffectStylePtr Get_EffectStyle() const { return FEffectStyle; }
  bool Get_IsWebAddin() const {
    return XlsxExtension && XlsxExtension->ExtensionType == TExtensionType::WebExtension;
  }

 protected:
  TObjectProperties(const TObjectProperties& other);
};

// The object made by the constructor with the same arguments.
template <class... Args>
IObjectProperties TObjectProperties_Create(Args&&... args) {
  return std::make_shared<TObjectProperties>(std::forward<Args>(args)...);
}

}  // namespace dedodiv
