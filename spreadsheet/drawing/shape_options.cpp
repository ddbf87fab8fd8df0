// The shape option ids with their names and value kinds, and the option
// list. The id table is sorted by id and searched by halving.

#include "spreadsheet/drawing/shape_options.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/hyperlink_factory.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {

namespace {

struct TOptionInfo {
  uint16_t Id;
  std::u16string_view Name;
  TShapeOptionType Type;
};

using K = TShapeOptionType;

constexpr TOptionInfo OptionTable[] = {
    {0, u"None", K::Unknown},
    {4, u"Rotation", K::FixedPoint},
    {119, u"LockRotation", K::Bool},
    {120, u"fLockAspectRatio", K::Bool},
    {121, u"fLockPosition", K::Bool},
    {122, u"fLockAgainstSelect", K::Bool},
    {123, u"fLockCropping", K::Bool},
    {124, u"fLockVertices", K::Bool},
    {125, u"fLockText", K::Bool},
    {126, u"fLockAdjustHandles", K::Bool},
    {127, u"fLockAgainstGrouping", K::Bool},
    {128, u"lTxid", K::SignedInt},
    {129, u"dxTextLeft", K::SignedInt},
    {130, u"dyTextTop", K::SignedInt},
    {131, u"dxTextRight", K::SignedInt},
    {132, u"dyTextBottom", K::SignedInt},
    {133, u"WrapText", K::SignedInt},
    {134, u"scaleText", K::SignedInt},
    {135, u"anchorText", K::SignedInt},
    {136, u"txflTextFlow", K::SignedInt},
    {137, u"cdirFont", K::SignedInt},
    {138, u"hspNext", K::UnsignedInt},
    {139, u"txdir", K::SignedInt},
    {187, u"fSelectText", K::Bool},
    {188, u"fAutoTextMargin", K::Bool},
    {189, u"fRotateText", K::Bool},
    {190, u"fFitShapeToText", K::Bool},
    {191, u"fFitTextToShape", K::Bool},
    {192, u"gtextUNICODE", K::String},
    {193, u"gtextRTF", K::String},
    {194, u"gtextAlign", K::UnsignedInt},
    {195, u"gtextSize", K::FixedPoint},
    {196, u"gtextSpacing", K::FixedPoint},
    {197, u"gtextFont", K::String},
    {240, u"gtextFReverseRows", K::Bool},
    {241, u"fGtext", K::Bool},
    {242, u"gtextFVertical", K::Bool},
    {243, u"gtextFKern", K::Bool},
    {244, u"gtextFTight", K::Bool},
    {245, u"gtextFStretch", K::Bool},
    {246, u"gtextFShrinkFit", K::Bool},
    {247, u"gtextFBestFit", K::Bool},
    {248, u"gtextFNormalize", K::Bool},
    {249, u"gtextFDxMeasure", K::Bool},
    {250, u"gtextFBold", K::Bool},
    {251, u"gtextFItalic", K::Bool},
    {252, u"gtextFUnderline", K::Bool},
    {253, u"gtextFShadow", K::Bool},
    {254, u"gtextFSmallcaps", K::Bool},
    {255, u"gtextFStrikethrough", K::Bool},
    {256, u"cropFromTop", K::FixedPoint},
    {257, u"cropFromBottom", K::FixedPoint},
    {258, u"cropFromLeft", K::FixedPoint},
    {259, u"cropFromRight", K::FixedPoint},
    {260, u"pib", K::Image},
    {261, u"pibName", K::String},
    {262, u"pibFlags", K::SignedInt},
    {263, u"pictureTransparent", K::UnsignedInt},
    {264, u"pictureContrast", K::SignedInt},
    {265, u"pictureBrightness", K::SignedInt},
    {266, u"pictureGamma", K::SignedInt},
    {267, u"pictureId", K::SignedInt},
    {268, u"pictureDblCrMod", K::UnsignedInt},
    {272, u"pibPrintName", K::String},
    {273, u"pibPrintFlags", K::UnsignedInt},
    {316, u"fNoHitTestPicture", K::Bool},
    {317, u"pictureGray", K::Bool},
    {318, u"pictureBiLevel", K::Bool},
    {319, u"pictureActive", K::Bool},
    {320, u"geoLeft", K::SignedInt},
    {321, u"geoTop", K::SignedInt},
    {322, u"geoRight", K::SignedInt},
    {323, u"geoBottom", K::SignedInt},
    {324, u"shapePath", K::SignedInt},
    {325, u"pVertices", K::ByteArray},
    {326, u"pSegmentInfo", K::ByteArray},
    {327, u"adjustValue", K::SignedInt},
    {328, u"adjust2Value", K::SignedInt},
    {329, u"adjust3Value", K::SignedInt},
    {330, u"adjust4Value", K::SignedInt},
    {331, u"adjust5Value", K::SignedInt},
    {332, u"adjust6Value", K::SignedInt},
    {333, u"adjust7Value", K::SignedInt},
    {334, u"adjust8Value", K::SignedInt},
    {335, u"adjust9Value", K::SignedInt},
    {336, u"adjust10Value", K::SignedInt},
    {337, u"pConnectionSites", K::ByteArray},
    {338, u"pConnectionSitesDir", K::ByteArray},
    {339, u"xLimo", K::SignedInt},
    {340, u"yLimo", K::SignedInt},
    {341, u"pAdjustHandles", K::ByteArray},
    {342, u"pGuides", K::ByteArray},
    {343, u"pInscribe", K::ByteArray},
    {378, u"fShadowOK", K::Bool},
    {379, u"f3DOK", K::Bool},
    {380, u"fLineOK", K::Bool},
    {381, u"fGtextOK", K::Bool},
    {382, u"fFillShadeShapeOK", K::Bool},
    {383, u"fFillOK", K::Bool},
    {384, u"fillType", K::UnsignedInt},
    {385, u"fillColor", K::UnsignedInt},
    {386, u"fillOpacity", K::FixedPoint},
    {387, u"fillBackColor", K::UnsignedInt},
    {388, u"fillBackOpacity", K::FixedPoint},
    {389, u"fillCrMod", K::UnsignedInt},
    {390, u"fillBlip", K::Image},
    {391, u"fillBlipName", K::String},
    {392, u"fillBlipFlags", K::UnsignedInt},
    {393, u"fillWidth", K::SignedInt},
    {394, u"fillHeight", K::SignedInt},
    {395, u"fillAngle", K::FixedPoint},
    {396, u"fillFocus", K::SignedInt},
    {397, u"fillToLeft", K::FixedPoint},
    {398, u"fillToTop", K::FixedPoint},
    {399, u"fillToRight", K::FixedPoint},
    {400, u"fillToBottom", K::FixedPoint},
    {401, u"fillRectLeft", K::SignedInt},
    {402, u"fillRectTop", K::SignedInt},
    {403, u"fillRectRight", K::SignedInt},
    {404, u"fillRectBottom", K::SignedInt},
    {405, u"fillDztype", K::UnsignedInt},
    {406, u"fillShadePreset", K::SignedInt},
    {407, u"fillShadeColors", K::ByteArray},
    {408, u"fillOriginX", K::FixedPoint},
    {409, u"fillOriginY", K::FixedPoint},
    {410, u"fillShapeOriginX", K::FixedPoint},
    {411, u"fillShapeOriginY", K::FixedPoint},
    {412, u"fillShadeType", K::UnsignedInt},
    {443, u"fFilled", K::Bool},
    {444, u"fHitTestFill", K::Bool},
    {445, u"fillShape", K::Bool},
    {446, u"fillUseRect", K::Bool},
    {447, u"fNoFillHitTest", K::Bool},
    {448, u"lineColor", K::UnsignedInt},
    {449, u"lineOpacity", K::SignedInt},
    {450, u"lineBackColor", K::UnsignedInt},
    {451, u"lineCrMod", K::UnsignedInt},
    {452, u"lineType", K::UnsignedInt},
    {453, u"lineFillBlip", K::Image},
    {454, u"lineFillBlipName", K::String},
    {455, u"lineFillBlipFlags", K::UnsignedInt},
    {456, u"lineFillWidth", K::SignedInt},
    {457, u"lineFillHeight", K::SignedInt},
    {458, u"lineFillDztype", K::UnsignedInt},
    {459, u"lineWidth", K::SignedInt},
    {460, u"lineMiterLimit", K::FixedPoint},
    {461, u"lineStyle", K::UnsignedInt},
    {462, u"lineDashing", K::UnsignedInt},
    {463, u"lineDashStyle", K::ByteArray},
    {464, u"lineStartArrowhead", K::UnsignedInt},
    {465, u"lineEndArrowhead", K::UnsignedInt},
    {466, u"lineStartArrowWidth", K::UnsignedInt},
    {467, u"lineStartArrowLength", K::UnsignedInt},
    {468, u"lineEndArrowWidth", K::UnsignedInt},
    {469, u"lineEndArrowLength", K::UnsignedInt},
    {470, u"lineJoinStyle", K::UnsignedInt},
    {471, u"lineEndCapStyle", K::UnsignedInt},
    {473, u"lineColorExt", K::UnsignedInt},
    {505, u"fInsetPen", K::Unknown},
    {506, u"fInsetPenOK", K::Unknown},
    {507, u"fArrowheadsOK", K::Bool},
    {508, u"fLine", K::Bool},
    {509, u"fHitTestLine", K::Bool},
    {510, u"lineFillShape", K::Bool},
    {511, u"fNoLineDrawDash", K::Bool},
    {512, u"shadowType", K::UnsignedInt},
    {513, u"shadowColor", K::UnsignedInt},
    {514, u"shadowHighlight", K::UnsignedInt},
    {515, u"shadowCrMod", K::UnsignedInt},
    {516, u"shadowOpacity", K::FixedPoint},
    {517, u"shadowOffsetX", K::SignedInt},
    {518, u"shadowOffsetY", K::SignedInt},
    {519, u"shadowSecondOffsetX", K::SignedInt},
    {520, u"shadowSecondOffsetY", K::SignedInt},
    {521, u"shadowScaleXToX", K::FixedPoint},
    {522, u"shadowScaleYToX", K::FixedPoint},
    {523, u"shadowScaleXToY", K::FixedPoint},
    {524, u"shadowScaleYToY", K::FixedPoint},
    {525, u"shadowPerspectiveX", K::FixedPoint},
    {526, u"shadowPerspectiveY", K::FixedPoint},
    {527, u"shadowWeight", K::UnsignedInt},
    {528, u"shadowOriginX", K::FixedPoint},
    {529, u"shadowOriginY", K::FixedPoint},
    {574, u"fShadow", K::Bool},
    {575, u"fshadowObscured", K::Bool},
    {576, u"perspectiveType", K::UnsignedInt},
    {577, u"perspectiveOffsetX", K::SignedInt},
    {578, u"perspectiveOffsetY", K::SignedInt},
    {579, u"perspectiveScaleXToX", K::FixedPoint},
    {580, u"perspectiveScaleYToX", K::FixedPoint},
    {581, u"perspectiveScaleXToY", K::FixedPoint},
    {582, u"perspectiveScaleYToY", K::FixedPoint},
    {583, u"perspectivePerspectiveX", K::FixedPoint},
    {584, u"perspectivePerspectiveY", K::FixedPoint},
    {585, u"perspectiveWeight", K::UnsignedInt},
    {586, u"perspectiveOriginX", K::FixedPoint},
    {587, u"perspectiveOriginY", K::FixedPoint},
    {639, u"fPerspective", K::Bool},
    {640, u"c3DSpecularAmt", K::FixedPoint},
    {641, u"c3DDiffuseAmt", K::FixedPoint},
    {642, u"c3DShininess", K::FixedPoint},
    {643, u"c3DEdgeThickness", K::SignedInt},
    {644, u"c3DExtrudeForward", K::SignedInt},
    {645, u"c3DExtrudeBackward", K::SignedInt},
    {646, u"c3DExtrudePlane", K::UnsignedInt},
    {647, u"c3DExtrusionColor", K::UnsignedInt},
    {648, u"c3DCrMod", K::UnsignedInt},
    {700, u"f3D", K::Bool},
    {701, u"fc3DMetallic", K::Bool},
    {702, u"fc3DUseExtrusionColor", K::Bool},
    {703, u"fc3DLightFace", K::Bool},
    {704, u"c3DYRotationAngle", K::FixedPoint},
    {705, u"c3DXRotationAngle", K::FixedPoint},
    {706, u"c3DRotationAxisX", K::FixedPoint},
    {707, u"c3DRotationAxisY", K::FixedPoint},
    {708, u"c3DRotationAxisZ", K::FixedPoint},
    {709, u"c3DRotationAngle", K::FixedPoint},
    {710, u"c3DRotationCenterX", K::FixedPoint},
    {711, u"c3DRotationCenterY", K::FixedPoint},
    {712, u"c3DRotationCenterZ", K::FixedPoint},
    {713, u"c3DRenderMode", K::UnsignedInt},
    {714, u"c3DTolerance", K::FixedPoint},
    {715, u"c3DXViewpoint", K::FixedPoint},
    {716, u"c3DYViewpoint", K::FixedPoint},
    {717, u"c3DZViewpoint", K::FixedPoint},
    {718, u"c3DOriginX", K::FixedPoint},
    {719, u"c3DOriginY", K::FixedPoint},
    {720, u"c3DSkewAngle", K::FixedPoint},
    {721, u"c3DSkewAmount", K::SignedInt},
    {722, u"c3DAmbientIntensity", K::FixedPoint},
    {723, u"c3DKeyX", K::FixedPoint},
    {724, u"c3DKeyY", K::FixedPoint},
    {725, u"c3DKeyZ", K::FixedPoint},
    {726, u"c3DKeyIntensity", K::FixedPoint},
    {727, u"c3DFillX", K::FixedPoint},
    {728, u"c3DFillY", K::FixedPoint},
    {729, u"c3DFillZ", K::FixedPoint},
    {730, u"c3DFillIntensity", K::FixedPoint},
    {763, u"fc3DConstrainRotation", K::Bool},
    {764, u"fc3DRotationCenterAuto", K::Bool},
    {765, u"fc3DParallel", K::Bool},
    {766, u"fc3DKeyHarsh", K::Bool},
    {767, u"fc3DFillHarsh", K::Bool},
    {769, u"hspMaster", K::UnsignedInt},
    {771, u"cxstyle", K::UnsignedInt},
    {772, u"bWMode", K::UnsignedInt},
    {773, u"bWModePureBW", K::UnsignedInt},
    {774, u"bWModeBW", K::UnsignedInt},
    {780, u"wzEquationXML", K::String},
    {826, u"fOleIcon", K::Bool},
    {827, u"fPreferRelativeResize", K::Bool},
    {828, u"fLockShapeType", K::Bool},
    {829, u"fInitiator", K::Bool},
    {830, u"fDeleteAttachedObject", K::Bool},
    {831, u"fBackground", K::Bool},
    {832, u"spcot", K::SignedInt},
    {833, u"dxyCalloutGap", K::SignedInt},
    {834, u"spcoa", K::UnsignedInt},
    {835, u"spcod", K::UnsignedInt},
    {836, u"dxyCalloutDropSpecified", K::SignedInt},
    {837, u"dxyCalloutLengthSpecified", K::SignedInt},
    {889, u"fCallout", K::Bool},
    {890, u"fCalloutAccentBar", K::Bool},
    {891, u"fCalloutTextBorder", K::Bool},
    {892, u"fCalloutMinusX", K::Bool},
    {893, u"fCalloutMinusY", K::Bool},
    {894, u"fCalloutDropAuto", K::Bool},
    {895, u"fCalloutLengthSpecified", K::Bool},
    {896, u"wzName", K::String},
    {897, u"wzDescription", K::String},
    {898, u"pihlShape", K::Hyperlink},
    {899, u"pWrapPolygonVertices", K::ByteArray},
    {900, u"dxWrapDistLeft", K::SignedInt},
    {901, u"dyWrapDistTop", K::SignedInt},
    {902, u"dxWrapDistRight", K::SignedInt},
    {903, u"dyWrapDistBottom", K::SignedInt},
    {904, u"lidRegroup", K::UnsignedInt},
    {909, u"hyperlinkHint", K::String},
    {928, u"tableRowProperties", K::ByteArray},
    {937, u"xlsxShapeDefinition", K::ByteArray},
    {944, u"fLayoutInCell", K::Bool},
    {945, u"fIsBullet", K::Bool},
    {946, u"fStandardHR", K::Bool},
    {947, u"fNoshadeHR", K::Bool},
    {948, u"fHorizRule", K::Bool},
    {949, u"fUserDrawn", K::Bool},
    {950, u"fAllowOverlap", K::Bool},
    {951, u"fReallyHidden", K::Bool},
    {952, u"fScriptAnchor", K::Bool},
    {953, u"fEditedWrap", K::Bool},
    {954, u"fBehindDocument", K::Bool},
    {955, u"fOnDblClickNotify", K::Bool},
    {956, u"fIsButton", K::Bool},
    {957, u"fOneD", K::Bool},
    {958, u"fHidden", K::Bool},
    {959, u"fPrint", K::Bool},
    {1284, u"pRelationTbl", K::ByteArray},
    {1288, u"dgmConstrainBounds", K::ByteArray},
    {1359, u"lineLeftDashStyle", K::ByteArray},
    {1423, u"lineTopDashStyle", K::ByteArray},
    {1487, u"lineRightDashStyle", K::ByteArray},
    {1551, u"lineBottomDashStyle", K::ByteArray},};

const TOptionInfo* FindOption(int32_t option) {
  const auto* end = std::end(OptionTable);
  const auto* it = std::lower_bound(std::begin(OptionTable), end, option,
                                    [](const TOptionInfo& info, int32_t id) { return int32_t(info.Id) < id; });
  return it != end && int32_t(it->Id) == option ? it : nullptr;
}

constexpr uint32_t Bit(int32_t n) { return uint32_t(1) << n; }

}  // namespace

std::u16string_view TShapeOptionName(int32_t option) {
  const TOptionInfo* info = FindOption(option);
  return info ? info->Name : std::u16string_view();
}

std::u16string_view TShapeOptionValueTypeText(TShapeOptionValueType type) {
  switch (type) {
    case TShapeOptionValueType::Empty: return u"Empty";
    case TShapeOptionValueType::Number: return u"Number";
    case TShapeOptionValueType::ByteArray: return u"ByteArray";
    case TShapeOptionValueType::ImageByteArray: return u"ImageByteArray";
  }
  return {};
}

// --- Values ---

TShapeOptionValue TShapeOptionValue::Create(bool isBSE, int64_t number) {
  TShapeOptionValue v;
  v.FValueType = TShapeOptionValueType::Number;
  v.FNumber = number;
  v.FIsBSE = isBSE;
  return v;
}

TShapeOptionValue TShapeOptionValue::Create(std::shared_ptr<const TBytes> bytes, bool isImage) {
  TShapeOptionValue v;
  v.FValueType = isImage ? TShapeOptionValueType::ImageByteArray : TShapeOptionValueType::ByteArray;
  v.FByteArray = bytes ? std::move(bytes) : std::make_shared<const TBytes>();
  return v;
}

void TShapeOptionValue::CheckValueType(TShapeOptionValueType expected) const {
  if (FValueType != expected)
    TZozMessages::ThrowException(TZozErr::ErrValueIsNotOfType,
                                 {UString(TShapeOptionValueTypeText(FValueType)),
                                  UString(TShapeOptionValueTypeText(expected))});
}

int64_t TShapeOptionValue::Get_AsNumber() const {
  CheckValueType(TShapeOptionValueType::Number);
  return FNumber;
}

TBytes TShapeOptionValue::Get_AsByteArray() const {
  if ((Get_IsByteArray() || Get_IsImageByteArray()) && FByteArray) return *FByteArray;
  return {};
}

THyperLink TShapeOptionValue::AsHyperlink(const UString& baseUrl) const {
  CheckValueType(TShapeOptionValueType::ByteArray);
  TBytes record(8, 0);
  if (FByteArray) record.insert(record.end(), FByteArray->begin(), FByteArray->end());
  return HLinkFactory().GetHyperlinkProperties(record, baseUrl);
}

bool TShapeOptionValue::Equals(const TShapeOptionValue& other) const {
  if (IsNull() && other.IsNull()) return true;
  if (other.IsNull() || FValueType != other.FValueType) return false;
  if (FValueType == TShapeOptionValueType::Number) return FNumber == other.FNumber;
  return FByteArray == other.FByteArray;
}

// --- Class-level helpers ---

TShapeOptionType TShapeOptionList::ShapeOptionType(int32_t option) {
  const TOptionInfo* info = FindOption(option);
  return info ? info->Type : TShapeOptionType::Unknown;
}

int32_t TShapeOptionList::CalcBoolKey(int32_t option, int32_t& bit) {
  bit = -1;
  int32_t key = option;
  for (int32_t id = option; ShapeOptionType(id) == TShapeOptionType::Bool; ++id) {
    key = id;
    ++bit;
  }
  if (bit < 0) bit = 0;
  return key;
}

double TShapeOptionList::Get1616(int64_t raw) {
  const uint32_t v = uint32_t(raw);
  return double(int16_t(uint16_t(v >> 16))) + double(v & 0xFFFF) / 65536.0;
}

int64_t TShapeOptionList::To1616(double value) {
  const double whole = ZozMath::Floor(value, true);
  // A number whose whole part does not fit 48 bits has no 16.16 form.
  if (!std::isfinite(whole) || std::fabs(whole) > 140737488355327.0)
    throw ERangeError(u"The number is outside the range of a 16.16 fixed-point value.");
  const int64_t fraction = int64_t(std::trunc((value - whole) * 65536.0)) & 0xFFFF;
  return int64_t(whole) * 65536 + fraction;
}

TBytes TShapeOptionList::EncodeString(int32_t option, const UString& text) {
  const UString withNul = text + u'\0';
  if (IsASCII(option)) {
    TBytes out;
    out.reserve(withNul.size());
    for (char16_t c : withNul) out.push_back(c < 0x80 ? uint8_t(c) : uint8_t('?'));
    return out;
  }
  return (IsUTF8(option) ? TUTF8EncodingNoBom::Instance() : TEncoding::Unicode()).GetBytes(withNul);
}

UString TShapeOptionList::DecodeString(int32_t option, const TBytes& bytes) {
  UString text;
  if (IsASCII(option)) {
    for (uint8_t b : bytes) text.push_back(b < 0x80 ? char16_t(b) : u'?');
  } else if (IsUTF8(option)) {
    text = TUTF8EncodingNoBom::Instance().GetString(bytes);
  } else {
    // An odd last byte is no character.
    text = TEncoding::Unicode().GetString(std::span<const uint8_t>(bytes.data(), bytes.size() & ~size_t(1)));
  }
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// --- The list ---

const TShapeOptionValue* TShapeOptionList::Find(int32_t option) const {
  for (const auto& [id, value] : FList)
    if (id == option) return &value;
  return nullptr;
}

void TShapeOptionList::Add(int32_t option, const TShapeOptionValue& value) {
  for (auto& [id, stored] : FList)
    if (id == option) {
      stored = value;
      return;
    }
  FList.emplace_back(option, value);
}

void TShapeOptionList::Remove(int32_t option) {
  std::erase_if(FList, [option](const auto& entry) { return entry.first == option; });
}

int64_t TShapeOptionList::AsLong(TShapeOption option, int64_t def) const {
  const TShapeOptionValue* v = Find(int32_t(option));
  return v && v->Get_IsNumber() ? v->Get_AsNumber() : def;
}

void TShapeOptionList::SetLong(TShapeOption option, int64_t value, int64_t def) {
  if (value == def)
    Remove(int32_t(option));
  else
    Add(int32_t(option), TShapeOptionValue::Create(value));
}

void TShapeOptionList::SetString(TShapeOption option, const UString& text) {
  if (text.empty()) {
    Remove(int32_t(option));
    return;
  }
  Add(int32_t(option), TShapeOptionValue::Create(std::make_shared<const TBytes>(EncodeString(int32_t(option), text))));
}

void TShapeOptionList::SetByteArray(TShapeOption option, const TBytes& bytes, bool isImage) {
  if (bytes.empty()) {
    Remove(int32_t(option));
    return;
  }
  Add(int32_t(option), TShapeOptionValue::Create(std::make_shared<const TBytes>(bytes), isImage));
}

double TShapeOptionList::As1616(TShapeOption option, double def) const {
  const TShapeOptionValue* v = Find(int32_t(option));
  return v && v->Get_IsNumber() ? Get1616(v->Get_AsNumber()) : def;
}

void TShapeOptionList::Set1616(TShapeOption option, double value, double def) {
  if (value == def)
    Remove(int32_t(option));
  else
    Add(int32_t(option), TShapeOptionValue::Create(To1616(value)));
}

bool TShapeOptionList::AsBool(TShapeOption key, bool def, int32_t bit) const {
  const TShapeOptionValue* v = Find(int32_t(key));
  if (!v || !v->Get_IsNumber() || bit < 0 || bit > 15) return def;
  const uint32_t n = uint32_t(v->Get_AsNumber());
  if ((n & Bit(bit + 16)) == 0) return def;
  return (n & Bit(bit)) != 0;
}

bool TShapeOptionList::AsBool(TShapeOption option, bool def) const {
  int32_t bit = 0;
  const int32_t key = CalcBoolKey(int32_t(option), bit);
  return AsBool(TShapeOption(key), def, bit);
}

void TShapeOptionList::SetBool(TShapeOption option, bool value) {
  int32_t bit = 0;
  const int32_t key = CalcBoolKey(int32_t(option), bit);
  SetBool(TShapeOption(key), value, bit);
}

void TShapeOptionList::SetBool(TShapeOption key, bool value, int32_t bit) {
  if (bit < 0 || bit > 15) return;
  const TShapeOptionValue* stored = Find(int32_t(key));
  uint32_t v = stored && stored->Get_IsNumber() ? uint32_t(stored->Get_AsNumber()) : 0;
  v |= Bit(bit + 16);
  v = value ? (v | Bit(bit)) : (v & ~Bit(bit));
  // Always stored: a cleared flag with its use bit says something.
  Add(int32_t(key), TShapeOptionValue::Create(int64_t(v)));
}

UString TShapeOptionList::AsUnicodeString(TShapeOption option, const UString& def) const {
  const TShapeOptionValue* v = Find(int32_t(option));
  if (!v || !v->Get_IsByteArray()) return def;
  return DecodeString(int32_t(option), v->Get_AsByteArray());
}

TBytes TShapeOptionList::AsByteArray(TShapeOption option) const {
  const TShapeOptionValue* v = Find(int32_t(option));
  return v && v->Get_IsByteArray() ? v->Get_AsByteArray() : TBytes();
}

void TShapeOptionList::SetGradientStopAlpha(const TBytes* bytes) {
  if (bytes)
    GradientStopAlpha = *bytes;
  else
    GradientStopAlpha.clear();
}

TDrawingHyperlink TShapeOptionList::AsHyperLink(const TShapeOptionWorkbook* workbook, TShapeOption option,
                                                const TDrawingHyperlink& def) const {
  if (option == TShapeOption::pihlShape && DrawingHLink.HasValue()) return TDrawingHyperlink::CloneLink(DrawingHLink);
  const TShapeOptionValue* v = Find(int32_t(option));
  if (!v || !v->Get_IsHyperlink()) return def;
  const UString baseUrl = workbook ? workbook->LinksBase() : UString();
  return TDrawingHyperlink::FromHyperLink(v->AsHyperlink(baseUrl));
}

IShapeOptionList TShapeOptionList::Clone() const {
  auto copy = std::make_shared<TShapeOptionList>();
  for (const auto& [id, value] : FList) copy->FList.emplace_back(id, value.Clone());
  copy->GradientStopAlpha = GradientStopAlpha;
  // A hyperlink set on a description (SetValue) lives only here: a copy of
  // the description must not lose it.
  copy->DrawingHLink = DrawingHLink;
  return copy;
}

TBytes TShapeOptionList::AsImage(TShapeOptionWorkbook* workbook, const UString& objectPath, TShapeOption option,
                                 bool alternate) const {
  const TShapeOptionValue* v = Find(int32_t(option));
  if (!v) return {};
  if (v->Get_IsByteArray()) return v->Get_AsByteArray();
  if (!v->IsBSE()) return {};
  const int64_t index = v->Get_IsNumber() ? v->Get_AsNumber() : 0;
  if (index <= 0 || index > INT32_MAX) return {};
  if (!workbook) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return workbook->PictureFromStore(int32_t(index), objectPath, option == TShapeOption::fillBlip, alternate);
}

void TShapeOptionList::CheckType(TShapeOption option, TShapeOptionType type) const {
  if (ShapeOptionType(option) != type)
    TZozMessages::ThrowException(TZozErr::ErrInvalidTypeForShapeOption, {UString(TShapeOptionName(option))});
}

void TShapeOptionList::SetValue(TShapeOption option, double value) {
  switch (ShapeOptionType(option)) {
    case TShapeOptionType::FixedPoint: Set1616(option, value, 0.0); break;
    case TShapeOptionType::SignedInt:
    case TShapeOptionType::UnsignedInt: {
      const double t = std::trunc(value);
      if (!(t >= -9.2e18 && t <= 9.2e18))
        throw ERangeError(u"The number is outside the range of a shape option.");
      SetLong(option, int64_t(t), 0);
      break;
    }
    default: TZozMessages::ThrowException(TZozErr::ErrInvalidTypeForShapeOption, {UString(TShapeOptionName(option))});
  }
}

void TShapeOptionList::SetValue(TShapeOption option, bool value) {
  CheckType(option, TShapeOptionType::Bool);
  SetBool(option, value);
}

void TShapeOptionList::SetValue(TShapeOption option, const TDrawingHyperlink& value) {
  CheckType(option, TShapeOptionType::Hyperlink);
  SetDrawingHyperLink(value);
}

void TShapeOptionList::SetValue(TShapeOption option, const UString& value) {
  CheckType(option, TShapeOptionType::String);
  SetString(option, value);
}

void TShapeOptionList::SetImage(TShapeOption option, const TBytes& bytes) {
  CheckType(option, TShapeOptionType::Image);
  SetByteArray(option, bytes, true);
}

void TShapeOptionList::SetBytes(TShapeOption option, const TBytes& bytes) {
  CheckType(option, TShapeOptionType::ByteArray);
  SetByteArray(option, bytes, false);
}

std::vector<int32_t> TShapeOptionList::Get_Keys() const {
  std::vector<int32_t> keys;
  keys.reserve(FList.size());
  for (const auto& entry : FList) keys.push_back(entry.first);
  return keys;
}

TShapeOptionValue TShapeOptionList::Get_Item(int32_t option) const {
  const TShapeOptionValue* v = Find(option);
  return v ? *v : TShapeOptionValue::Null();
}

bool TShapeOptionList::Equals(const TRefCountObject* other) const {
  const auto* list = dynamic_cast<const TShapeOptionList*>(other);
  if (!list || list->FList.size() != FList.size()) return false;
  for (const auto& [id, value] : FList) {
    const TShapeOptionValue* theirs = list->Find(id);
    if (!theirs || !value.Equals(*theirs)) return false;
  }
  return DrawingHLink == list->DrawingHLink && GradientStopAlpha == list->GradientStopAlpha;
}

}  // namespace dedodiv
