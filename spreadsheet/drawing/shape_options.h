#pragma once
// Shape options: the property ids of a drawing object's look (rotation, text
// margins, fill, line, shadow, 3D, picture, geometry, group flags...), the
// kind of value each id holds, and the public list in which a shape keeps
// them.
//
// Ids are open: a file may hold any 14-bit id, so tables and lists key by
// the number; TShapeOption only names the ids the library knows.
//
// Booleans live in groups: each run of consecutive boolean ids is stored
// under the run's last id as one 32-bit value, the option d ids below it
// owning value bit d and use bit d + 16 (the use bit says the flag was set
// on purpose). Fractions are signed 16.16 fixed point. Byte arrays are
// shared between copies of a value, and two values compare their arrays by
// identity.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_text.h"

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;
struct THyperLink;

enum class TShapeOption : uint16_t {
  None = 0, Rotation = 4, LockRotation = 119, fLockAspectRatio = 120, fLockPosition = 121, fLockAgainstSelect = 122,
  fLockCropping = 123, fLockVertices = 124, fLockText = 125, fLockAdjustHandles = 126, fLockAgainstGrouping = 127,
  lTxid = 128, dxTextLeft = 129, dyTextTop = 130, dxTextRight = 131, dyTextBottom = 132, WrapText = 133,
  scaleText = 134, anchorText = 135, txflTextFlow = 136, cdirFont = 137, hspNext = 138, txdir = 139,
  fSelectText = 187, fAutoTextMargin = 188, fRotateText = 189, fFitShapeToText = 190, fFitTextToShape = 191,
  gtextUNICODE = 192, gtextRTF = 193, gtextAlign = 194, gtextSize = 195, gtextSpacing = 196, gtextFont = 197,
  gtextFReverseRows = 240, fGtext = 241, gtextFVertical = 242, gtextFKern = 243, gtextFTight = 244,
  gtextFStretch = 245, gtextFShrinkFit = 246, gtextFBestFit = 247, gtextFNormalize = 248, gtextFDxMeasure = 249,
  gtextFBold = 250, gtextFItalic = 251, gtextFUnderline = 252, gtextFShadow = 253, gtextFSmallcaps = 254,
  gtextFStrikethrough = 255, cropFromTop = 256, cropFromBottom = 257, cropFromLeft = 258, cropFromRight = 259,
  pib = 260, pibName = 261, pibFlags = 262, pictureTransparent = 263, pictureContrast = 264, pictureBrightness = 265,
  pictureGamma = 266, pictureId = 267, pictureDblCrMod = 268, pibPrintName = 272, pibPrintFlags = 273,
  fNoHitTestPicture = 316, pictureGray = 317, pictureBiLevel = 318, pictureActive = 319, geoLeft = 320, geoTop = 321,
  geoRight = 322, geoBottom = 323, shapePath = 324, pVertices = 325, pSegmentInfo = 326, adjustValue = 327,
  adjust2Value = 328, adjust3Value = 329, adjust4Value = 330, adjust5Value = 331, adjust6Value = 332,
  adjust7Value = 333, adjust8Value = 334, adjust9Value = 335, adjust10Value = 336, pConnectionSites = 337,
  pConnectionSitesDir = 338, xLimo = 339, yLimo = 340, pAdjustHandles = 341, pGuides = 342, pInscribe = 343,
  fShadowOK = 378, f3DOK = 379, fLineOK = 380, fGtextOK = 381, fFillShadeShapeOK = 382, fFillOK = 383,
  fillType = 384, fillColor = 385, fillOpacity = 386, fillBackColor = 387, fillBackOpacity = 388, fillCrMod = 389,
  fillBlip = 390, fillBlipName = 391, fillBlipFlags = 392, fillWidth = 393, fillHeight = 394, fillAngle = 395,
  fillFocus = 396, fillToLeft = 397, fillToTop = 398, fillToRight = 399, fillToBottom = 400, fillRectLeft = 401,
  fillRectTop = 402, fillRectRight = 403, fillRectBottom = 404, fillDztype = 405, fillShadePreset = 406,
  fillShadeColors = 407, fillOriginX = 408, fillOriginY = 409, fillShapeOriginX = 410, fillShapeOriginY = 411,
  fillShadeType = 412, fFilled = 443, fHitTestFill = 444, fillShape = 445, fillUseRect = 446, fNoFillHitTest = 447,
  lineColor = 448, lineOpacity = 449, lineBackColor = 450, lineCrMod = 451, lineType = 452, lineFillBlip = 453,
  lineFillBlipName = 454, lineFillBlipFlags = 455, lineFillWidth = 456, lineFillHeight = 457, lineFillDztype = 458,
  lineWidth = 459, lineMiterLimit = 460, lineStyle = 461, lineDashing = 462, lineDashStyle = 463,
  lineStartArrowhead = 464, lineEndArrowhead = 465, lineStartArrowWidth = 466, lineStartArrowLength = 467,
  lineEndArrowWidth = 468, lineEndArrowLength = 469, lineJoinStyle = 470, lineEndCapStyle = 471, lineColorExt = 473,
  fInsetPen = 505, fInsetPenOK = 506, fArrowheadsOK = 507, fLine = 508, fHitTestLine = 509, lineFillShape = 510,
  fNoLineDrawDash = 511, shadowType = 512, shadowColor = 513, shadowHighlight = 514, shadowCrMod = 515,
  shadowOpacity = 516, shadowOffsetX = 517, shadowOffsetY = 518, shadowSecondOffsetX = 519,
  shadowSecondOffsetY = 520, shadowScaleXToX = 521, shadowScaleYToX = 522, shadowScaleXToY = 523,
  shadowScaleYToY = 524, shadowPerspectiveX = 525, shadowPerspectiveY = 526, shadowWeight = 527, shadowOriginX = 528,
  shadowOriginY = 529, fShadow = 574, fshadowObscured = 575, perspectiveType = 576, perspectiveOffsetX = 577,
  perspectiveOffsetY = 578, perspectiveScaleXToX = 579, perspectiveScaleYToX = 580, perspectiveScaleXToY = 581,
  perspectiveScaleYToY = 582, perspectivePerspectiveX = 583, perspectivePerspectiveY = 584, perspectiveWeight = 585,
  perspectiveOriginX = 586, perspectiveOriginY = 587, fPerspective = 639, c3DSpecularAmt = 640, c3DDiffuseAmt = 641,
  c3DShininess = 642, c3DEdgeThickness = 643, c3DExtrudeForward = 644, c3DExtrudeBackward = 645,
  c3DExtrudePlane = 646, c3DExtrusionColor = 647, c3DCrMod = 648, f3D = 700, fc3DMetallic = 701,
  fc3DUseExtrusionColor = 702, fc3DLightFace = 703, c3DYRotationAngle = 704, c3DXRotationAngle = 705,
  c3DRotationAxisX = 706, c3DRotationAxisY = 707, c3DRotationAxisZ = 708, c3DRotationAngle = 709,
  c3DRotationCenterX = 710, c3DRotationCenterY = 711, c3DRotationCenterZ = 712, c3DRenderMode = 713,
  c3DTolerance = 714, c3DXViewpoint = 715, c3DYViewpoint = 716, c3DZViewpoint = 717, c3DOriginX = 718,
  c3DOriginY = 719, c3DSkewAngle = 720, c3DSkewAmount = 721, c3DAmbientIntensity = 722, c3DKeyX = 723, c3DKeyY = 724,
  c3DKeyZ = 725, c3DKeyIntensity = 726, c3DFillX = 727, c3DFillY = 728, c3DFillZ = 729, c3DFillIntensity = 730,
  fc3DConstrainRotation = 763, fc3DRotationCenterAuto = 764, fc3DParallel = 765, fc3DKeyHarsh = 766,
  fc3DFillHarsh = 767, hspMaster = 769, cxstyle = 771, bWMode = 772, bWModePureBW = 773, bWModeBW = 774,
  wzEquationXML = 780, fOleIcon = 826, fPreferRelativeResize = 827, fLockShapeType = 828, fInitiator = 829,
  fDeleteAttachedObject = 830, fBackground = 831, spcot = 832, dxyCalloutGap = 833, spcoa = 834, spcod = 835,
  dxyCalloutDropSpecified = 836, dxyCalloutLengthSpecified = 837, fCallout = 889, fCalloutAccentBar = 890,
  fCalloutTextBorder = 891, fCalloutMinusX = 892, fCalloutMinusY = 893, fCalloutDropAuto = 894,
  fCalloutLengthSpecified = 895, wzName = 896, wzDescription = 897, pihlShape = 898, pWrapPolygonVertices = 899,
  dxWrapDistLeft = 900, dyWrapDistTop = 901, dxWrapDistRight = 902, dyWrapDistBottom = 903, lidRegroup = 904,
  hyperlinkHint = 909, tableRowProperties = 928, xlsxShapeDefinition = 937, fLayoutInCell = 944, fIsBullet = 945,
  fStandardHR = 946, fNoshadeHR = 947, fHorizRule = 948, fUserDrawn = 949, fAllowOverlap = 950, fReallyHidden = 951,
  fScriptAnchor = 952, fEditedWrap = 953, fBehindDocument = 954, fOnDblClickNotify = 955, fIsButton = 956,
  fOneD = 957, fHidden = 958, fPrint = 959, pRelationTbl = 1284, dgmConstrainBounds = 1288, lineLeftDashStyle = 1359,
  lineTopDashStyle = 1423, lineRightDashStyle = 1487, lineBottomDashStyle = 1551,
};
// The name of a known id ("fLine"); empty for any other number.
std::u16string_view TShapeOptionName(int32_t option);
inline std::u16string_view TShapeOptionName(TShapeOption option) { return TShapeOptionName(int32_t(option)); }

enum class TShapeOptionType : int32_t {
  FixedPoint = 0, SignedInt = 1, UnsignedInt = 2, Hyperlink = 3, Bool = 4, String = 5, ByteArray = 6, Image = 7,
  Unknown = 8
};

enum class TShapeOptionValueType : int32_t { Empty = 0, Number = 1, ByteArray = 2, ImageByteArray = 3 };
std::u16string_view TShapeOptionValueTypeText(TShapeOptionValueType type);

// One stored option. Copies share the byte array.
class TShapeOptionValue {
 public:
  TShapeOptionValue() = default;
  static TShapeOptionValue Null() { return TShapeOptionValue(); }
  static TShapeOptionValue Create(int64_t number) { return Create(false, number); }
  static TShapeOptionValue Create(bool isBSE, int64_t number);
  static TShapeOptionValue Create(std::shared_ptr<const TBytes> bytes, bool isImage = false);
  // A copy: kind, number, bytes and the picture-store mark.
  static TShapeOptionValue Create(const TShapeOptionValue& other) { return other; }
  TShapeOptionValue Clone() const { return *this; }

  TShapeOptionValueType ValueType() const { return FValueType; }
  bool IsNull() const { return FValueType == TShapeOptionValueType::Empty; }
  bool Get_IsEmpty() const { return IsNull(); }
  bool HasValue() const { return !IsNull(); }
  bool Get_IsNumber() const { return FValueType == TShapeOptionValueType::Number; }
  bool Get_IsByteArray() const { return FValueType == TShapeOptionValueType::ByteArray; }
  bool Get_IsImageByteArray() const { return FValueType == TShapeOptionValueType::ImageByteArray; }
  // A hyperlink is kept as its byte form.
  bool Get_IsHyperlink() const { return Get_IsByteArray(); }
  // The number is a 1-based position in the workbook's picture store.
  bool IsBSE() const { return FIsBSE; }

  // ErrValueIsNotOfType unless the value is a number.
  int64_t Get_AsNumber() const;
  // The bytes of a byte-array or image value; empty for any other kind.
  TBytes Get_AsByteArray() const;
  const std::shared_ptr<const TBytes>& SharedBytes() const { return FByteArray; }
  // The stored bytes are the body of a BIFF8 hyperlink record without its
  // cell range; the installed hyperlink factory reads them.
  // ErrValueIsNotOfType unless the value is a byte array.
  THyperLink AsHyperlink(const UString& baseUrl) const;
  void CheckValueType(TShapeOptionValueType expected) const;

  // Numbers by value, byte arrays by identity; the picture-store mark takes
  // no part.
  bool Equals(const TShapeOptionValue& other) const;
  friend bool operator==(const TShapeOptionValue& a, const TShapeOptionValue& b) { return a.Equals(b); }

 private:
  TShapeOptionValueType FValueType = TShapeOptionValueType::Empty;
  int64_t FNumber = 0;
  std::shared_ptr<const TBytes> FByteArray;
  bool FIsBSE = false;
};

// What reading some options needs of the workbook: its hyperlink base and
// the pictures of its picture store. The workbook layer implements it.
class TShapeOptionWorkbook {
 public:
  virtual ~TShapeOptionWorkbook() = default;
  // The document's hyperlink base.
  virtual UString LinksBase() const = 0;
  // The picture at a 1-based position of the picture store in its own
  // format, as the shape at the object path shows it.
  virtual TBytes PictureFromStore(int32_t index, const UString& objectPath, bool fillPicture, bool alternate) = 0;
};

class TShapeOptionList;
using IShapeOptionList = std::shared_ptr<TShapeOptionList>;

// The options of one shape. Setting a value equal to the caller's default
// removes the option; reading a missing or differently typed option gives
// the default.
class TShapeOptionList : public TRefCountObject {
 public:
  TShapeOptionList() = default;
  static IShapeOptionList TShapeOptionList_Create() { return std::make_shared<TShapeOptionList>(); }
  const char* ClassName() const noexcept override { return "TShapeOptionList"; }

  static TShapeOptionType ShapeOptionType(int32_t option);
  static TShapeOptionType ShapeOptionType(TShapeOption option) { return ShapeOptionType(int32_t(option)); }
  static bool IsASCII(int32_t option) { return option == int32_t(TShapeOption::gtextRTF); }
  static bool IsUTF8(int32_t option) { return option == int32_t(TShapeOption::wzEquationXML); }
  // The option a boolean is stored under and its bit; an option that is no
  // boolean is its own key with bit 0.
  static int32_t CalcBoolKey(int32_t option, int32_t& bit);
  static double Get1616(int64_t raw);
  static int64_t To1616(double value);
  // Text with one NUL appended, in the option's encoding; and back, every
  // trailing NUL dropped.
  static TBytes EncodeString(int32_t option, const UString& text);
  static UString DecodeString(int32_t option, const TBytes& bytes);

  void Add(int32_t option, const TShapeOptionValue& value);
  void Add(TShapeOption option, const TShapeOptionValue& value) { Add(int32_t(option), value); }
  void Remove(int32_t option);
  int64_t AsLong(TShapeOption option, int64_t def) const;
  void SetLong(TShapeOption option, int64_t value, int64_t def);
  void SetString(TShapeOption option, const UString& text);
  void SetByteArray(TShapeOption option, const TBytes& bytes, bool isImage);
  int64_t AsSignedLong(TShapeOption option, int64_t def) const { return int32_t(uint32_t(AsLong(option, def))); }
  int32_t AsInt32(TShapeOption option, int32_t def) const { return int32_t(uint32_t(AsLong(option, def))); }
  uint32_t AsUInt32(TShapeOption option, uint32_t def) const { return uint32_t(AsLong(option, def)); }
  double As1616(TShapeOption option, double def) const;
  void Set1616(TShapeOption option, double value, double def);
  bool AsBool(TShapeOption key, bool def, int32_t bit) const;
  bool AsBool(TShapeOption option, bool def) const;
  void SetBool(TShapeOption option, bool value);
  void SetBool(TShapeOption key, bool value, int32_t bit);
  UString AsUnicodeString(TShapeOption option, const UString& def) const;
  TBytes AsByteArray(TShapeOption option) const;
  void SetDrawingHyperLink(const TDrawingHyperlink& link) { DrawingHLink = link; }
  void SetGradientStopAlpha(const TBytes* bytes);
  TBytes GetGradientStopAlpha() const { return GradientStopAlpha; }
  TDrawingHyperlink AsHyperLink(TShapeOption option, const TDrawingHyperlink& def) const {
    return AsHyperLink(nullptr, option, def);
  }
  TDrawingHyperlink AsHyperLink(const TShapeOptionWorkbook* workbook, TShapeOption option,
                                const TDrawingHyperlink& def) const;
  // A new list with the same entries and gradient-stop alphas.
  IShapeOptionList Clone() const;
  TBytes AsImage(TShapeOptionWorkbook* workbook, const UString& objectPath, TShapeOption option) const {
    return AsImage(workbook, objectPath, option, false);
  }
  TBytes AsImageAlternate(TShapeOptionWorkbook* workbook, const UString& objectPath, TShapeOption option) const {
    return AsImage(workbook, objectPath, option, true);
  }
  // Each raises ErrInvalidTypeForShapeOption for an option of another type.
  void SetValue(TShapeOption option, double value);
  void SetValue(TShapeOption option, bool value);
  void SetValue(TShapeOption option, const TDrawingHyperlink& value);
  void SetValue(TShapeOption option, const UString& value);
  void SetValue(TShapeOption option, const char16_t* value) { SetValue(option, UString(value)); }
  void SetImage(TShapeOption option, const TBytes& bytes);
  void SetBytes(TShapeOption option, const TBytes& bytes);
  // The stored ids in the order they were added.
  std::vector<int32_t> Get_Keys() const;
  TShapeOptionValue Get_Item(int32_t option) const;
  TShapeOptionValue Get_Item(TShapeOption option) const { return Get_Item(int32_t(option)); }
  int32_t Count() const { return int32_t(FList.size()); }

  bool Equals(const TRefCountObject* other) const override;

  TDrawingHyperlink DrawingHLink;
  TBytes GradientStopAlpha;

 private:
  TBytes AsImage(TShapeOptionWorkbook* workbook, const UString& objectPath, TShapeOption option,
                 bool alternate) const;
  const TShapeOptionValue* Find(int32_t option) const;
  void CheckType(TShapeOption option, TShapeOptionType type) const;
  std::vector<std::pair<int32_t, TShapeOptionValue>> FList;
};

}  // namespace dedodiv
