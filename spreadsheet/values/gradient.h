#pragma once
// Gradient fills of cells: colour stops laid out along a line at an angle
// (linear) or outwards from a rectangle (rectangular). Gradients are shared
// between copies of a fill and cloned when a fill is cloned or stored.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/values/excel_color.h"

namespace dedodiv {

enum class TGradientType : int32_t { Linear = 0, Rectangular = 1 };

class TGradientStop {
 public:
  TGradientStop() = default;
  // Raises ErrInvalidValue when the position is outside 0..1.
  static TGradientStop Create(double position, const TExcelColor& color);

  double Get_Position() const { return FPosition; }
  void Set_Position(double value);
  const TExcelColor& Get_Color() const { return FColor; }
  void Set_Color(const TExcelColor& value) { FColor = value; }

  int32_t CompareTo(const TGradientStop& other) const;
  bool Equals(const TGradientStop& other) const { return CompareTo(other) == 0; }
  int32_t GetHashCode() const;
  friend bool operator==(const TGradientStop& a, const TGradientStop& b) { return a.Equals(b); }

 private:
  double FPosition = 0;
  TExcelColor FColor;
};

using TGradientStops = std::vector<TGradientStop>;

class IExcelGradient;
using IExcelGradientRef = std::shared_ptr<IExcelGradient>;

class IExcelGradient {
 public:
  virtual ~IExcelGradient() = default;
  // A new, independent gradient of the same class.
  virtual IExcelGradientRef Clone() const = 0;
  virtual TGradientType Get_GradientType() const = 0;
  // The stored array itself: a change through it is seen by the gradient.
  virtual TGradientStops& Get_Stops() = 0;
  virtual const TGradientStops& Get_Stops() const = 0;
  virtual void Set_Stops(TGradientStops stops) = 0;
  virtual int32_t GetHashCode() const = 0;
  // New stops have position 0 and the automatic colour.
  virtual void CreateStops(int32_t count) = 0;
  virtual bool Equals(const IExcelGradient* other) const = 0;
};

class TExcelGradient : public IExcelGradient {
 public:
  TGradientType Get_GradientType() const override { return FGradientType; }
  TGradientStops& Get_Stops() override { return FStops; }
  const TGradientStops& Get_Stops() const override { return FStops; }
  void Set_Stops(TGradientStops stops) override { FStops = std::move(stops); }
  void CreateStops(int32_t count) override;
  IExcelGradientRef Clone() const override;
  bool Equals(const IExcelGradient* other) const override;
  int32_t GetHashCode() const override;

 protected:
  explicit TExcelGradient(TGradientType type) : FGradientType(type) {}
  virtual std::shared_ptr<TExcelGradient> MemberwiseClone() const = 0;

  TGradientStops FStops;
  TGradientType FGradientType;
};

class TExcelLinearGradient : public TExcelGradient {
 public:
  TExcelLinearGradient() : TExcelGradient(TGradientType::Linear) {}
  TExcelLinearGradient(const TGradientStops& stops, double rotationAngle);

  double Get_RotationAngle() const { return FRotationAngle; }
  void Set_RotationAngle(double value) { FRotationAngle = value; }

  bool Equals(const IExcelGradient* other) const override;
  int32_t GetHashCode() const override;

 protected:
  std::shared_ptr<TExcelGradient> MemberwiseClone() const override;

 private:
  double FRotationAngle = 0;
};

class TExcelRectangularGradient : public TExcelGradient {
 public:
  TExcelRectangularGradient() : TExcelGradient(TGradientType::Rectangular) {}
  // Edges in the order top, left, bottom, right; each must lie in 0..1.
  TExcelRectangularGradient(const TGradientStops* stops, double top, double left, double bottom, double right);

  double Get_Top() const { return FTop; }
  double Get_Left() const { return FLeft; }
  double Get_Bottom() const { return FBottom; }
  double Get_Right() const { return FRight; }
  void Set_Top(double value);
  void Set_Left(double value);
  void Set_Bottom(double value);
  void Set_Right(double value);

  bool Equals(const IExcelGradient* other) const override;
  int32_t GetHashCode() const override;

 protected:
  std::shared_ptr<TExcelGradient> MemberwiseClone() const override;

 private:
  double FTop = 0, FLeft = 0, FBottom = 0, FRight = 0;
};

IExcelGradientRef TExcelLinearGradient_Create();
IExcelGradientRef TExcelLinearGradient_Create(const TGradientStops& stops, double rotationAngle);
IExcelGradientRef TExcelRectangularGradient_Create();
IExcelGradientRef TExcelRectangularGradient_Create(const TGradientStops* stops, double top, double left,
                                                   double bottom, double right);

// Equality of two optional gradients: both absent are equal, one absent is not.
bool GradientsEqual(const IExcelGradient* a, const IExcelGradient* b);

}  // namespace dedodiv
