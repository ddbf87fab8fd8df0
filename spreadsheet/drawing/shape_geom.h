#pragma once
// The geometry of a shape: named guides (numbers computed by small formulas
// from the shape's size and its adjust values), paths drawn with them,
// adjust handles, connection sites and the text rectangle. A custom
// geometry has no name and carries its whole definition; a preset one
// carries the preset's name and the adjust values the file gave.
//
// Guides are shared: a guide list, every formula that takes it as an
// argument, points, handles and sites hold the same object. A literal
// number used as an argument is an unnamed guide of its own.
//
// Values are computed in an evaluation (TShapeEvaluation): it holds every
// value computed so far, so that a guide used many times is computed once.
// Guides themselves hold no values, so one geometry (and the process-wide
// built-in guides) can be evaluated by several threads at once, each with
// an evaluation of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_coordinate.h"

namespace dedodiv {

using UString = std::u16string;
class TShapeGeom;
class TShapeGuide;
class TShapeFormula;
using IShapeGuide = std::shared_ptr<TShapeGuide>;
using IShapeGeom = std::shared_ptr<TShapeGeom>;

// The values of one evaluation; a new evaluation computes every guide
// afresh. It refers to guides by address, so it must not outlive the
// geometries it evaluated.
class TShapeEvaluation {
 public:
  bool TryGet(const TShapeGuide* guide, double& value) const;
  void Set(const TShapeGuide* guide, double value) { FValues[guide] = value; }

 private:
  std::unordered_map<const TShapeGuide*, double> FValues;
};

// Past this depth a chain of guides that refer to each other reads 0.
constexpr int32_t ShapeGuideMaxDepth = 1024;

class TShapeGuide : public TRefCountObject {
 public:
  // Takes the formula (which may be none).
  TShapeGuide(UString name, std::unique_ptr<TShapeFormula> fmla);
  ~TShapeGuide() override;
  static IShapeGuide Create(UString name, std::unique_ptr<TShapeFormula> fmla);

  const UString& Name() const { return FName; }
  const TShapeFormula* Fmla() const { return FFmla.get(); }

  // The value for the rectangle (EMU) in the evaluation: computed once per
  // evaluation, 0 without a formula.
  double Value(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const;
  void SetCachedValue(TShapeEvaluation& evaluation, double value) const { evaluation.Set(this, value); }
  // The value as a coordinate or a length in points; a path size of 0
  // means the path's coordinates are the shape's own.
  double XInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation, double pathWidth) const;
  double YInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation, double pathHeight) const;
  double AbsValueInPoints(const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation, double pathSize,
                          double rectSize) const;
  // The name, or for an unnamed guide its value (on an empty rectangle) as text.
  UString NameOrValue() const;
  // The guide in the target geometry: the target's guide of the same name
  // when it has one (built-in guides not asked), else a copy whose formula
  // arguments are cloned the same way.
  IShapeGuide Clone(const TShapeGeom& target) const;
  UString ToString() const;
  // Both absent, or equal names and formulas.
  static bool EqualsIntf(const TShapeGuide* a, const TShapeGuide* b);
  static bool EqualsIntf(const IShapeGuide& a, const IShapeGuide& b) { return EqualsIntf(a.get(), b.get()); }
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TShapeGuide"; }

 private:
  friend class TShapeGeom;
  UString FName;
  std::unique_ptr<TShapeFormula> FFmla;
};

// ---- Formulas ----

class TShapeFormula : public TDedoDivObject {
 public:
  // 0 past the depth limit, else the formula's own value one level deeper.
  double GetValue(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const;
  // The DrawingML fmla text: the operator, a blank, the arguments.
  UString XlsxString() const;
  virtual UString XlsxName() const = 0;
  virtual UString XlsxArgs() const = 0;
  virtual std::unique_ptr<TShapeFormula> Clone(const TShapeGeom& target) const = 0;
  // Formulas of the same kind with equal fields (arguments as guides).
  virtual bool EqualsFormula(const TShapeFormula& other) const = 0;
  virtual UString ToString() const = 0;

  static double Angle60000(double a);
  static double AngleRad(double a);
  // The operator formula of a DrawingML operator text ("*/", "+-", ..."val"
  // excluded) over its arguments; none for any other text.
  static std::unique_ptr<TShapeFormula> CreateOperator(const UString& name, IShapeGuide x, IShapeGuide y,
                                                       IShapeGuide z);

 protected:
  virtual double InternalVal(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const = 0;
  static UString NumberText(double value);
};

class T1ArgShapeFormula : public TShapeFormula {
 public:
  IShapeGuide x;
  UString XlsxArgs() const override;
  std::unique_ptr<TShapeFormula> Clone(const TShapeGeom& target) const override;
  bool EqualsFormula(const TShapeFormula& other) const override;
  UString ToString() const override;
  virtual int32_t ArgCount() const { return 1; }

 protected:
  double InternalVal(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluation& evaluation) const override;
  // The operator over the argument values.
  virtual double Calc(double x, double y, double z) const = 0;
  // An empty formula of the same operator.
  virtual std::unique_ptr<T1ArgShapeFormula> NewSame() const = 0;
};

class T2ArgShapeFormula : public T1ArgShapeFormula {
 public:
  IShapeGuide y;
  int32_t ArgCount() const override { return 2; }
};

class T3ArgShapeFormula : public T2ArgShapeFormula {
 public:
  IShapeGuide z;
  int32_t ArgCount() const override { return 3; }
};

#define DEDODIV_SHAPE_OPERATOR(Class, Base, Text)                                                     \
  class Class final : public Base {                                                                   \
   public:                                                                                            \
    UString XlsxName() const override { return Text; }                                               \
    const char* ClassName() const noexcept override { return #Class; }                              \
                                                                                                      \
   protected:                                                                                         \
    double Calc(double x, double y, double z) const override;                                         \
    std::unique_ptr<T1ArgShapeFormula> NewSame() const override { return std::make_unique<Class>(); } \
  };

DEDODIV_SHAPE_OPERATOR(TShapeMulDiv, T3ArgShapeFormula, u"*/")
DEDODIV_SHAPE_OPERATOR(TShapeAddSub, T3ArgShapeFormula, u"+-")
DEDODIV_SHAPE_OPERATOR(TShapeAddDiv, T3ArgShapeFormula, u"+/")
DEDODIV_SHAPE_OPERATOR(TShapeIfElse, T3ArgShapeFormula, u"?:")
DEDODIV_SHAPE_OPERATOR(TShapeAbs, T1ArgShapeFormula, u"abs")
DEDODIV_SHAPE_OPERATOR(TShapeArcTan, T2ArgShapeFormula, u"at2")
DEDODIV_SHAPE_OPERATOR(TShapeCosArcTan, T3ArgShapeFormula, u"cat2")
DEDODIV_SHAPE_OPERATOR(TShapeCos, T2ArgShapeFormula, u"cos")
DEDODIV_SHAPE_OPERATOR(TShapeMax, T2ArgShapeFormula, u"max")
DEDODIV_SHAPE_OPERATOR(TShapeMin, T2ArgShapeFormula, u"min")
DEDODIV_SHAPE_OPERATOR(TShapeMod, T3ArgShapeFormula, u"mod")
DEDODIV_SHAPE_OPERATOR(TShapePin, T3ArgShapeFormula, u"pin")
DEDODIV_SHAPE_OPERATOR(TShapeSinArcTan, T3ArgShapeFormula, u"sat2")
DEDODIV_SHAPE_OPERATOR(TShapeSin, T2ArgShapeFormula, u"sin")
DEDODIV_SHAPE_OPERATOR(TShapeSqrt, T1ArgShapeFormula, u"sqrt")
DEDODIV_SHAPE_OPERATOR(TShapeTan, T2ArgShapeFormula, u"tan")

#undef DEDODIV_SHAPE_OPERATOR

// A constant ("val").
class TShapeVal final : public TShapeFormula {
 public:
  explicit TShapeVal(double value) : Val(value) {}
  double ConstantVal() const { return Val; }
  UString XlsxName() const override { return u"val"; }
  UString XlsxArgs() const override { return NumberText(Val); }
  std::unique_ptr<TShapeFormula> Clone(const TShapeGeom&) const override { return std::make_unique<TShapeVal>(Val); }
  bool EqualsFormula(const TShapeFormula& other) const override;
  UString ToString() const override { return NumberText(Val); }
  const char* ClassName() const noexcept override { return "TShapeVal"; }
  double Val;

 protected:
  double InternalVal(int32_t, const TDrawingRelativeRect&, TShapeEvaluation&) const override { return Val; }
};

// A formula text that names no known operator: 0, written back as read.
class TShapeUndefFormula final : public TShapeFormula {
 public:
  explicit TShapeUndefFormula(UString fmla) : Fmla(std::move(fmla)) {}
  UString XlsxName() const override { return UString(); }
  UString XlsxArgs() const override { return Fmla; }
  std::unique_ptr<TShapeFormula> Clone(const TShapeGeom&) const override {
    return std::make_unique<TShapeUndefFormula>(Fmla);
  }
  bool EqualsFormula(const TShapeFormula& other) const override;
  UString ToString() const override { return Fmla; }
  const char* ClassName() const noexcept override { return "TShapeUndefFormula"; }
  UString Fmla;

 protected:
  double InternalVal(int32_t, const TDrawingRelativeRect&, TShapeEvaluation&) const override { return 0; }
};

// The measures of the shape that built-in guides stand for.
enum class TShapePresetGuideType : int32_t {
  Pr_cd = 0, Pr_b = 1, Pr_h = 2, Pr_hc = 3, Pr_hd = 4, Pr_l = 5, Pr_ls = 6, Pr_r = 7, Pr_ss = 8, Pr_ssd = 9,
  Pr_t = 10, Pr_vc = 11, Pr_w = 12, Pr_wd = 13
};

// A built-in guide's measure times Mult divided by Divv. Written by its
// name only: its formula text raises ErrInternal.
class TShapePresetFormula final : public TShapeFormula {
 public:
  TShapePresetFormula(double mult, double divv, TShapePresetGuideType preset)
      : Mult(mult), Divv(divv), Preset(preset) {}
  UString XlsxName() const override;
  UString XlsxArgs() const override;
  std::unique_ptr<TShapeFormula> Clone(const TShapeGeom&) const override {
    return std::make_unique<TShapePresetFormula>(Mult, Divv, Preset);
  }
  bool EqualsFormula(const TShapeFormula& other) const override;
  UString ToString() const override;
  const char* ClassName() const noexcept override { return "TShapePresetFormula"; }
  double Mult, Divv;
  TShapePresetGuideType Preset;

 protected:
  double InternalVal(int32_t, const TDrawingRelativeRect& rect, TShapeEvaluation&) const override;
};

// The 14 built-in guides, built once for the process and never changed.
class TShapePresetGuides {
 public:
  static UString GetPresetName(TShapePresetGuideType preset);
  // Splits a name such as 3cd4 into its base name (cd), multiplier (3)
  // and divisor (4). A name without a base, or whose multiplier or divisor
  // is no number that fits, gives an empty base.
  static void CalcPresetMult(const UString& name, UString& baseName, double& mult, double& divv);
  // The built-in guide of a name: the shared one for a plain name, a new
  // guide of that name for a multiple or fraction.
  static bool FindGuide(const UString& name, IShapeGuide& guide);
};

// ---- Geometry ----

// Guides in the order added, found by name (the last one added of a name).
class TShapeGuideList : public TDedoDivObject {
 public:
  void Add(const IShapeGuide& guide);
  IShapeGuide Find(const UString& name) const;
  int32_t Count() const { return int32_t(FList.size()); }
  const IShapeGuide& Item(int32_t index) const { return FList.at(size_t(index)); }
  bool EqualsList(const TShapeGuideList& other) const;

 private:
  std::vector<IShapeGuide> FList;
  std::unordered_map<UString, IShapeGuide> FCache;
};

struct TShapePoint {
  IShapeGuide x, y;
  static TShapePoint Create() { return {}; }
  static TShapePoint Create(IShapeGuide px, IShapeGuide py) { return {std::move(px), std::move(py)}; }
  TShapePoint Clone(const TShapeGeom& target) const;
  friend bool operator==(const TShapePoint& a, const TShapePoint& b) {
    return TShapeGuide::EqualsIntf(a.x, b.x) && TShapeGuide::EqualsIntf(a.y, b.y);
  }
};

enum class TShapeActionType : int32_t { Close = 0, MoveTo = 1, LineTo = 2, ArcTo = 3, CubicBezierTo = 4, QuadBezierTo = 5 };

class TShapeAction : public TDedoDivObject {
 public:
  explicit TShapeAction(TShapeActionType type) : ActionType(type) {}
  virtual std::unique_ptr<TShapeAction> Clone(const TShapeGeom& target) const = 0;
  virtual bool EqualsAction(const TShapeAction& other) const = 0;
  const TShapeActionType ActionType;
};

class TShapeActionClose final : public TShapeAction {
 public:
  TShapeActionClose() : TShapeAction(TShapeActionType::Close) {}
  std::unique_ptr<TShapeAction> Clone(const TShapeGeom&) const override { return std::make_unique<TShapeActionClose>(); }
  bool EqualsAction(const TShapeAction& other) const override { return other.ActionType == ActionType; }
};

// A move or a line to one point.
class TShapeActionPointTo : public TShapeAction {
 public:
  TShapeActionPointTo(TShapeActionType type, TShapePoint target) : TShapeAction(type), Target(std::move(target)) {}
  std::unique_ptr<TShapeAction> Clone(const TShapeGeom& target) const override;
  bool EqualsAction(const TShapeAction& other) const override;
  TShapePoint Target;
};

class TShapeActionMoveTo final : public TShapeActionPointTo {
 public:
  explicit TShapeActionMoveTo(TShapePoint target = {}) : TShapeActionPointTo(TShapeActionType::MoveTo, std::move(target)) {}
};

class TShapeActionLineTo final : public TShapeActionPointTo {
 public:
  explicit TShapeActionLineTo(TShapePoint target = {}) : TShapeActionPointTo(TShapeActionType::LineTo, std::move(target)) {}
};

class TShapeActionArcTo final : public TShapeAction {
 public:
  TShapeActionArcTo() : TShapeAction(TShapeActionType::ArcTo) {}
  std::unique_ptr<TShapeAction> Clone(const TShapeGeom& target) const override;
  bool EqualsAction(const TShapeAction& other) const override;
  IShapeGuide HeightRadius, WidthRadius, StartAngle, SwingAngle;
};

// A curve through its points, as many as the file gave.
class TShapeActionBezierTo : public TShapeAction {
 public:
  TShapeActionBezierTo(TShapeActionType type, std::vector<TShapePoint> target)
      : TShapeAction(type), Target(std::move(target)) {}
  std::unique_ptr<TShapeAction> Clone(const TShapeGeom& target) const override;
  bool EqualsAction(const TShapeAction& other) const override;
  std::vector<TShapePoint> Target;
};

class TShapeActionCubicBezierTo final : public TShapeActionBezierTo {
 public:
  explicit TShapeActionCubicBezierTo(std::vector<TShapePoint> target = {})
      : TShapeActionBezierTo(TShapeActionType::CubicBezierTo, std::move(target)) {}
};

class TShapeActionQuadBezierTo final : public TShapeActionBezierTo {
 public:
  explicit TShapeActionQuadBezierTo(std::vector<TShapePoint> target = {})
      : TShapeActionBezierTo(TShapeActionType::QuadBezierTo, std::move(target)) {}
};

enum class TPathFillMode : int32_t { Norm = 0, None = 1, Lighten = 2, LightenLess = 3, Darken = 4, DarkenLess = 5 };

class TShapePath : public TDedoDivObject {
 public:
  bool ExtrusionOk = false;
  TPathFillMode PathFill = TPathFillMode::Norm;
  bool PathStroke = false;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<std::unique_ptr<TShapeAction>> Actions;

  std::unique_ptr<TShapePath> Clone(const TShapeGeom& target) const;
  bool EqualsPath(const TShapePath& other) const;
};

class TShapeAdjustHandle : public TDedoDivObject {
 public:
  TShapePoint Location;
  virtual std::unique_ptr<TShapeAdjustHandle> Clone(const TShapeGeom& target) const = 0;
  virtual bool EqualsHandle(const TShapeAdjustHandle& other) const = 0;
};

class TShapeAdjustHandleXY final : public TShapeAdjustHandle {
 public:
  IShapeGuide GdRefX, GdRefY, MinX, MaxX, MinY, MaxY;
  std::unique_ptr<TShapeAdjustHandle> Clone(const TShapeGeom& target) const override;
  bool EqualsHandle(const TShapeAdjustHandle& other) const override;
};

class TShapeAdjustHandlePolar final : public TShapeAdjustHandle {
 public:
  IShapeGuide GdRefR, GdRefAng, MinR, MaxR, MinAng, MaxAng;
  std::unique_ptr<TShapeAdjustHandle> Clone(const TShapeGeom& target) const override;
  bool EqualsHandle(const TShapeAdjustHandle& other) const override;
};

class TShapeConnection : public TDedoDivObject {
 public:
  TShapePoint Position;
  IShapeGuide Angle;
  std::unique_ptr<TShapeConnection> Clone(const TShapeGeom& target) const;
  bool EqualsConnection(const TShapeConnection& other) const {
    return Position == other.Position && TShapeGuide::EqualsIntf(Angle, other.Angle);
  }
};

class TShapeTextRect : public TDedoDivObject {
 public:
  IShapeGuide Left, Top, Right, Bottom;
  std::unique_ptr<TShapeTextRect> Clone(const TShapeGeom& target) const;
  bool EqualsRect(const TShapeTextRect& other) const;
};

// An owning list of paths, handles or sites, read by position.
template <class T>
class TShapeObjectList : public TDedoDivObject {
 public:
  TShapeObjectList() { FList.reserve(4); }
  void Add(std::unique_ptr<T> item) { FList.push_back(std::move(item)); }
  int32_t Count() const { return int32_t(FList.size()); }
  T* Item(int32_t index) const { return FList.at(size_t(index)).get(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  std::vector<std::unique_ptr<T>> FList;
};
using TShapePathList = TShapeObjectList<TShapePath>;
using TShapeAdjustHandleList = TShapeObjectList<TShapeAdjustHandle>;
using TShapeConnectionList = TShapeObjectList<TShapeConnection>;

class TShapeGeom : public TRefCountObject {
 public:
  explicit TShapeGeom(UString name) : FName(std::move(name)) {}
  const UString& Get_Name() const { return FName; }
  TShapeGuideList& AvList() { return FAvList; }
  const TShapeGuideList& AvList() const { return FAvList; }
  TShapeGuideList& GdList() { return FGdList; }
  const TShapeGuideList& GdList() const { return FGdList; }
  TShapeAdjustHandleList& AhList() { return FAhList; }
  const TShapeAdjustHandleList& AhList() const { return FAhList; }
  TShapeConnectionList& ConnList() { return FConnList; }
  const TShapeConnectionList& ConnList() const { return FConnList; }
  TShapePathList& PathList() { return FPathList; }
  const TShapePathList& PathList() const { return FPathList; }
  const TShapeTextRect* TextRect() const { return FTextRect.get(); }
  void SetTextRect(std::unique_ptr<TShapeTextRect> rect) { FTextRect = std::move(rect); }

  // The guide list's guide of the name, else the adjust list's, else (when
  // asked) the built-in one.
  bool FindGuide(const UString& name, bool includeBuiltIn, IShapeGuide& guide) const;
  // A deep copy.
  IShapeGeom Clone() const { return Clone(FAvList); }
  // A deep copy whose adjust values are replaced by those of the list with
  // the same names.
  IShapeGeom Clone(const TShapeGuideList& avList) const;
  // Equal lists, text rectangles and paths; the name takes no part.
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TShapeGeom"; }

 private:
  friend class TShapeGuide;
  UString FName;
  // While a copy is being made: the copy of every guide cloned so far, so
  // that guides that refer to each other are copied once, not endlessly.
  mutable std::unordered_map<const TShapeGuide*, IShapeGuide> FCloned;
  TShapeGuideList FAvList;
  TShapeGuideList FGdList;
  TShapeAdjustHandleList FAhList;
  TShapeConnectionList FConnList;
  std::unique_ptr<TShapeTextRect> FTextRect;
  TShapePathList FPathList;
};

inline IShapeGeom TShapeGeom_Create(const UString& name) { return std::make_shared<TShapeGeom>(name); }

}  // namespace dedodiv
