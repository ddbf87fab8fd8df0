#include "spreadsheet/values/gradient.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {

double CheckUnit(const char16_t* name, double value) {
  if (!(value >= 0 && value <= 1)) TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {name, value, 0, 1});
  return value;
}


}  // namespace

TGradientStop TGradientStop::Create(double position, const TExcelColor& color) {
  TGradientStop s;
  s.FColor = color;
  s.Set_Position(position);
  return s;
}

void TGradientStop::Set_Position(double value) { FPosition = CheckUnit(u"Position", value); }

int32_t TGradientStop::CompareTo(const TGradientStop& other) const {
  if (int32_t c = Compare3(FPosition, other.FPosition)) return c;
  return FColor.CompareTo(other.FColor);
}

int32_t TGradientStop::GetHashCode() const {
  return HashCoder::GetHash({HashCoder::Hash(FPosition), FColor.GetHashCode()});
}

// ---------------------------------------------------------------------------

void TExcelGradient::CreateStops(int32_t count) { FStops.resize(count < 0 ? 0 : size_t(count)); }

IExcelGradientRef TExcelGradient::Clone() const {
  // MemberwiseClone copies the array, so the clone never shares its stops.
  return MemberwiseClone();
}

bool TExcelGradient::Equals(const IExcelGradient* other) const {
  const auto* o = dynamic_cast<const TExcelGradient*>(other);
  if (o == nullptr || o->FGradientType != FGradientType) return false;
  if (FStops.size() != o->FStops.size()) return false;
  for (size_t i = 0; i < FStops.size(); ++i) {
    if (!FStops[i].Equals(o->FStops[i])) return false;
  }
  return true;
}

int32_t TExcelGradient::GetHashCode() const {
  int32_t stops = 0;
  for (const TGradientStop& s : FStops) stops = HashCoder::GetHash(stops, s.GetHashCode());
  return HashCoder::GetHash({int32_t(FGradientType), stops});
}

// ---------------------------------------------------------------------------

TExcelLinearGradient::TExcelLinearGradient(const TGradientStops& stops, double rotationAngle)
    : TExcelGradient(TGradientType::Linear), FRotationAngle(rotationAngle) {
  FStops = stops;
}

std::shared_ptr<TExcelGradient> TExcelLinearGradient::MemberwiseClone() const {
  return std::make_shared<TExcelLinearGradient>(FStops, FRotationAngle);
}

bool TExcelLinearGradient::Equals(const IExcelGradient* other) const {
  if (!TExcelGradient::Equals(other)) return false;
  const auto* o = dynamic_cast<const TExcelLinearGradient*>(other);
  return o != nullptr && o->FRotationAngle == FRotationAngle;
}

int32_t TExcelLinearGradient::GetHashCode() const {
  return HashCoder::GetHash({TExcelGradient::GetHashCode(), HashCoder::Hash(FRotationAngle)});
}

// ---------------------------------------------------------------------------

TExcelRectangularGradient::TExcelRectangularGradient(const TGradientStops* stops, double top, double left,
                                                     double bottom, double right)
    : TExcelGradient(TGradientType::Rectangular) {
  if (stops != nullptr) FStops = *stops;
  Set_Top(top);
  Set_Left(left);
  Set_Bottom(bottom);
  Set_Right(right);
}

void TExcelRectangularGradient::Set_Top(double value) { FTop = CheckUnit(u"Top", value); }
void TExcelRectangularGradient::Set_Left(double value) { FLeft = CheckUnit(u"Left", value); }
void TExcelRectangularGradient::Set_Bottom(double value) { FBottom = CheckUnit(u"Bottom", value); }
void TExcelRectangularGradient::Set_Right(double value) { FRight = CheckUnit(u"Right", value); }

std::shared_ptr<TExcelGradient> TExcelRectangularGradient::MemberwiseClone() const {
  auto res = std::make_shared<TExcelRectangularGradient>();
  res->FStops = FStops;
  res->FTop = FTop;
  res->FLeft = FLeft;
  res->FBottom = FBottom;
  res->FRight = FRight;
  return res;
}

bool TExcelRectangularGradient::Equals(const IExcelGradient* other) const {
  if (!TExcelGradient::Equals(other)) return false;
  const auto* o = dynamic_cast<const TExcelRectangularGradient*>(other);
  return o != nullptr && o->FTop == FTop && o->FLeft == FLeft && o->FBottom == FBottom && o->FRight == FRight;
}

int32_t TExcelRectangularGradient::GetHashCode() const {
  return HashCoder::GetHash({TExcelGradient::GetHashCode(), HashCoder::Hash(FTop), HashCoder::Hash(FLeft),
                             HashCoder::Hash(FBottom), HashCoder::Hash(FRight)});
}

// ---------------------------------------------------------------------------

IExcelGradientRef TExcelLinearGradient_Create() { return std::make_shared<TExcelLinearGradient>(); }

IExcelGradientRef TExcelLinearGradient_Create(const TGradientStops& stops, double rotationAngle) {
  return std::make_shared<TExcelLinearGradient>(stops, rotationAngle);
}

IExcelGradientRef TExcelRectangularGradient_Create() { return std::make_shared<TExcelRectangularGradient>(); }

IExcelGradientRef TExcelRectangularGradient_Create(const TGradientStops* stops, double top, double left,
                                                   double bottom, double right) {
  return std::make_shared<TExcelRectangularGradient>(stops, top, left, bottom, right);
}

bool GradientsEqual(const IExcelGradient* a, const IExcelGradient* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Equals(b);
}

}  // namespace dedodiv
