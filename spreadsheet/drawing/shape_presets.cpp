#include "spreadsheet/drawing/shape_presets.h"

#include <atomic>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "generated/dedodiv_resources.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_xml_reader.h"
#include "spreadsheet/package/compressor.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

namespace {

// Types whose preset name is not their member name with a small first letter.
constexpr std::pair<TShapeType, std::u16string_view> kOwnNames[] = {
    {TShapeType::Rectangle, u"rect"},        {TShapeType::RoundRectangle, u"roundRect"},
    {TShapeType::IsocelesTriangle, u"triangle"}, {TShapeType::RightTriangle, u"rtTriangle"},
    {TShapeType::Star, u"star5"},            {TShapeType::Arrow, u"rightArrow"},
    {TShapeType::Seal8, u"star8"},           {TShapeType::Seal16, u"star16"},
    {TShapeType::Seal32, u"star32"},         {TShapeType::WedgeRRectCallout, u"wedgeRoundRectCallout"},
    {TShapeType::Seal24, u"star24"},         {TShapeType::Seal4, u"star4"},
    {TShapeType::Trapezoid2007, u"trapezoid"},
};

bool HasNoPreset(int32_t t) {
  return t == 0 || t == 8 || t == 14 || t == 17 || t == 18 || (t >= 24 && t <= 31) || t == 75 || t == 100 ||
         (t >= 136 && t <= 175) || (t >= 178 && t <= 181) || t == 201 || t == 202 || t == 1008 || t == 4095;
}

struct TPresetTables {
  std::unordered_map<int32_t, std::u16string> ByType;
  std::unordered_map<std::u16string, TShapeType> ByName;

  TPresetTables() {
    for (int32_t t = 0; t <= 4095; ++t) {
      const std::u16string_view member = TShapeTypeRTTI(t);
      if (member.empty() || HasNoPreset(t)) continue;
      std::u16string name(member);
      for (const auto& [type, own] : kOwnNames)
        if (int32_t(type) == t) name = own;
      if (name == member && name[0] >= u'A' && name[0] <= u'Z') name[0] = char16_t(name[0] - u'A' + u'a');
      ByType.emplace(t, name);
    }
    for (const auto& [t, name] : ByType)
      if (t != int32_t(TShapeType::Arrow)) ByName.emplace(name, TShapeType(t));
  }
};

const TPresetTables& Tables() {
  static const TPresetTables tables;
  return tables;
}

// Values beyond what a file can mean are held at the int32 bounds; NaN reads 0.
int64_t RoundHalfEven(double value) {
  if (!(value == value)) return 0;
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483648.0) return -2147483648LL;
  return int64_t(std::nearbyint(value));
}

bool IsArrowShape(TShapeType t) {
  switch (t) {
    case TShapeType::Arrow: case TShapeType::ThickArrow: case TShapeType::LeftArrow: case TShapeType::DownArrow:
    case TShapeType::UpArrow: case TShapeType::LeftRightArrow: case TShapeType::UpDownArrow:
    case TShapeType::StripedRightArrow: case TShapeType::NotchedRightArrow: case TShapeType::RightArrow:
      return true;
    default: return false;
  }
}

// The published dictionary; freed when the program ends.
struct TPublishedShapeList {
  std::atomic<TPresetShapeList*> List{nullptr};
  ~TPublishedShapeList() { delete List.load(); }
};

TPublishedShapeList& Published() {
  static TPublishedShapeList published;
  return published;
}

}  // namespace

const TPresetShapeList& TShapePresets::ShapeList() {
  TPublishedShapeList& published = Published();
  if (TPresetShapeList* list = published.List.load(std::memory_order_acquire)) return *list;
  std::unique_ptr<TPresetShapeList> read = ReadShapes();
  TPresetShapeList* expected = nullptr;
  // The loser of a race frees its copy (the unique_ptr) and takes the
  // winner's.
  if (published.List.compare_exchange_strong(expected, read.get(), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
    return *read.release();
  }
  return *expected;
}

IShapeGeom TShapePresets::Find(std::u16string_view name) {
  const TPresetShapeList& list = ShapeList();
  const auto it = list.find(std::u16string(name));
  return it == list.end() ? nullptr : it->second;
}

std::unique_ptr<TStream> TShapePresets::GetPresetStream() {
  RegisterEmbeddedResources();
  std::unique_ptr<TStream> resource;
  try {
    resource = GetResourceStream(u"PresetShapes_xml");
  } catch (const EDedoDivException&) {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  const int64_t size = resource->Size();
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  if (!bytes.empty()) StreamReadAll(*resource, bytes.data(), int64_t(bytes.size()));
  auto xml = std::make_unique<TMemoryStream>();
  TCompressor().Inflate(bytes, 0, *xml);
  xml->Seek(0, TSeekOrigin::soBeginning);
  return xml;
}

std::unique_ptr<TPresetShapeList> TShapePresets::ReadShapes() {
  const std::unique_ptr<TStream> xml = GetPresetStream();
  TOpenXmlReader r(*xml, false);
  r.DefaultNamespace.clear();
  if (!r.NextTag()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  if (r.RecordName() != u"presetShapeDefinitons") TZozMessages::ThrowException(TZozErr::ErrInternal);
  const UString root = r.RecordRawName();
  if (r.IsSimpleTag() || !r.NextTag()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  auto list = std::make_unique<TPresetShapeList>();
  TXlsxShapeReader reader(r);
  while (!r.AtEndElement(root)) {
    if (r.Eof()) TZozMessages::ThrowException(TZozErr::ErrInternal);
    const UString name = r.RecordName();
    (*list)[name] = reader.ReadShapeDef(name);
  }
  return list;
}

std::optional<std::u16string_view> TDrawingPresetGeom::FromShapeType(TShapeType shapeType) {
  const auto& byType = Tables().ByType;
  const auto it = byType.find(int32_t(shapeType));
  if (it == byType.end()) return std::nullopt;
  return std::u16string_view(it->second);
}

std::optional<TShapeType> TDrawingPresetGeom::FromString(std::u16string_view name) {
  const auto& byName = Tables().ByName;
  const auto it = byName.find(std::u16string(name));
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

int32_t TDrawingPresetGeom::NameCount() { return int32_t(Tables().ByName.size()); }

std::optional<TShapeOption> TShapePresets::GetBiff8Adjust(std::u16string_view name) {
  if (name.size() < 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    const char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? char16_t(name[i] - u'A' + u'a') : name[i];
    if (c != u"adj"[i]) return std::nullopt;
  }
  if (name.size() == 3) return TShapeOption::adjustValue;
  // An integer from 1 to 10; longer digit runs or anything else name no option.
  const std::u16string_view rest = name.substr(3);
  if (rest.size() > 2) return std::nullopt;
  int32_t n = 0;
  for (const char16_t c : rest) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  if (n < 1 || n > 10) return std::nullopt;
  return TShapeOption(326 + n);
}

int32_t TShapePresets::ConvertAdjustFromBiff8(int32_t value) { return int32_t(RoundHalfEven(value / 0.216)); }

int64_t TShapePresets::ConvertAdjustToBiff8(TShapeOption option, TShapeType shapeType, double value, int64_t& def) {
  int64_t result = RoundHalfEven(value * 0.216);
  if (result > 21600 && !(option == TShapeOption::adjust2Value && IsArrowShape(shapeType))) result = 21600;
  switch (shapeType) {
    case TShapeType::RoundRectangle: def = 3424; break;
    case TShapeType::Parallelogram: case TShapeType::Trapezoid: case TShapeType::Hexagon: case TShapeType::Plus:
    case TShapeType::Can: case TShapeType::FlowChartMagneticDisk: case TShapeType::Trapezoid2007:
      def = 5400;
      break;
    case TShapeType::Octagon: def = 6171; break;
    case TShapeType::SmileyFace:
      def = 17400;
      result += 16515;
      break;
    case TShapeType::FlowChartInputOutput: case TShapeType::FlowChartPreparation:
    case TShapeType::FlowChartManualOperation:
      def = 4320;
      break;
    default: def = 10800; break;
  }
  return result;
}

}  // namespace dedodiv
