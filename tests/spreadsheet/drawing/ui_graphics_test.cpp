// The graphics classes above the back-end, over a test-double factory: no
// pen or brush for an empty colour, font creation with its two events and
// the substitution report, colour blends and rectangles.

#include "spreadsheet/drawing/ui_graphics.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "tests/spreadsheet/drawing/null_graphics_factory.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Fonts of the families the back-end "has"; any other family comes out as
// "Carlito", and the family "none" as a font without a name.
class FontBackEnd : public TNullGraphicsFactory {
 public:
  class Font : public TUIFont {
   public:
    Font(UString name, double size, TUIFontStyles style) : Name(std::move(name)), Size(size), Style(style) {}
    UString Get_Name() const override { return Name; }
    double Get_SizeInPoints() const override { return Size; }
    TUIFontStyles Get_Style() const override { return Style; }
    double GetHeight(int32_t) const override { return Size; }
    double GetWidth(const UString& text, int32_t, int32_t) const override { return double(text.size()); }
    double FontLinespacing() const override { return Size; }
    double FontDescent() const override { return 0; }
    UString Name;
    double Size;
    TUIFontStyles Style;
  };
  class Pen : public TUIPen {
   public:
    TUIColor Get_Color() const override { return TUIColor(); }
    void Set_Color(TUIColor) override {}
    double Get_Width() const override { return 0; }
    void Set_Width(double) override {}
    TUIDashStyle Get_DashStyle() const override { return TUIDashStyle::Solid; }
    void Set_DashStyle(TUIDashStyle) override {}
    TLineCap Get_LineCap() const override { return TLineCap::Flat; }
    void Set_LineCap(TLineCap) override {}
    TLineJoin Get_LineJoin() const override { return TLineJoin::Miter; }
    void Set_LineJoin(TLineJoin) override {}
    double Get_MiterLimit() const override { return 0; }
    void Set_MiterLimit(double) override {}
    TLineArrow Get_HeadArrow() const override { return TLineArrow::None(); }
    void Set_HeadArrow(const TLineArrow&) override {}
    TLineArrow Get_TailArrow() const override { return TLineArrow::None(); }
    void Set_TailArrow(const TLineArrow&) override {}
    void SetZoom(double z) { FZoom100 = z; }
  };

  int Created = 0;
  std::unique_ptr<TUIFont> CreateFont(const UString& name, double size, TUIFontStyles style) override {
    ++Created;
    if (name == u"none") return std::make_unique<Font>(u"", size, style);
    const bool have = name == u"Arial" || name == u"Arial " || name == u"Liberation Sans";
    return std::make_unique<Font>(have ? name : u"Carlito", size, style);
  }
  std::unique_ptr<TUIFont> CreateSimilarFont(const UString& name, double size, TUIFontStyles style) override {
    return std::make_unique<Font>(u"Similar " + name, size, style);
  }
  std::unique_ptr<TUIPen> CreatePen(const TUIColor&, double) override {
    auto pen = std::make_unique<Pen>();
    pen->SetZoom(3);
    return pen;
  }
};

// Installs the back-end and clears the process-wide handlers afterwards.
struct Installed {
  FontBackEnd* BackEnd;
  Installed() {
    auto backEnd = std::make_unique<FontBackEnd>();
    BackEnd = backEnd.get();
    TGraphicsFactory::AssignFactory(std::move(backEnd));
  }
  ~Installed() {
    TUIFont::FontCreating() = nullptr;
    TUIFont::FontCreated() = nullptr;
    TDedoDivTrace::Set_OnError(nullptr);
    TGraphicsFactory::ReleaseFactory();
  }
};

TEST(UIGraphics, PensAndBrushesForEmptyColours) {
  Installed installed;
  EXPECT_FALSE(TUIPen::CreateNew(TUIColor(), 1));
  EXPECT_FALSE(TUISolidBrush::CreateNew(TUIColor()));
  const std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(TUIColor::FromArgb(0, 0, 0), 1);
  ASSERT_TRUE(pen);
  EXPECT_EQ(pen->Get_Zoom100(), 1.0);
}

TEST(UIGraphics, FontEventsAndSubstitution) {
  Installed installed;
  std::vector<std::u16string> reported;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (auto* e = dynamic_cast<TPdfFontNotFoundError*>(&info)) reported.push_back(e->Get_FontName());
  });
  // Trimmed names are no substitution; another family is, reported once.
  EXPECT_EQ(TUIFont::CreateNew(u"Arial ", 10, {})->Get_Name(), u"Arial ");
  EXPECT_TRUE(reported.empty());
  const auto substituted = TUIFont::CreateNew(u"Calibri", 10, {});
  EXPECT_EQ(substituted->Get_Name(), u"Carlito");
  EXPECT_EQ(substituted->Get_OriginalFontName(), u"Calibri");
  EXPECT_EQ(reported, std::vector<std::u16string>{u"Calibri"});

  // A handler that changes the size: one more font, no second event.
  int createdEvents = 0, creatingEvents = 0;
  TUIFont::FontCreating() = [&](TFontCreatingEventArgs& args) {
    ++creatingEvents;
    if (args.Get_FontName() == u"Old") args.Set_FontName(u"Arial");
  };
  TUIFont::FontCreated() = [&](TFontCreatedEventArgs& args) {
    ++createdEvents;
    args.Set_FontSize(20);
  };
  installed.BackEnd->Created = 0;
  const auto font = TUIFont::CreateNew(u"Old", 10, {});
  EXPECT_EQ(font->Get_Name(), u"Arial");
  EXPECT_EQ(font->Get_SizeInPoints(), 20);
  EXPECT_EQ(installed.BackEnd->Created, 2);
  EXPECT_EQ(createdEvents, 1);
  EXPECT_EQ(creatingEvents, 1);

  // An unchanged event keeps the first font.
  TUIFont::FontCreated() = [&](TFontCreatedEventArgs&) { ++createdEvents; };
  installed.BackEnd->Created = 0;
  EXPECT_EQ(TUIFont::CreateNew(u"Arial", 9, {})->Get_SizeInPoints(), 9);
  EXPECT_EQ(installed.BackEnd->Created, 1);

  // No usable fonts at all.
  EXPECT_THROW(TUIFont::CreateNew(u"none", 10, {}), EDedoDivException);
  // The similar font keeps the name asked for.
  EXPECT_EQ(TUIFont::CreateSimilarFont(u"Arial", 10, {})->Get_OriginalFontName(), u"Arial");
}

TEST(UIGraphics, BlendsRectanglesAndDefaults) {
  TUIColorBlend blend(3);
  const TUIColor red = TUIColor::FromArgb(int32_t(0xFFFF0000)), green = TUIColor::FromArgb(int32_t(0xFF00FF00)),
                 blue = TUIColor::FromArgb(int32_t(0xFF0000FF));
  blend.Set_Item(0, TUIGradientStop::Create(0, red));
  blend.Set_Item(1, TUIGradientStop::Create(0.25, green));
  blend.Set_Item(2, TUIGradientStop::Create(1, blue));
  blend.InvertColorBlend();
  EXPECT_EQ(blend.Get_Item(0).FPosition, 0);
  EXPECT_EQ(blend.Get_Item(1).FPosition, 0.75);
  EXPECT_EQ(blend.Get_Item(2).FPosition, 1);
  EXPECT_EQ(blend.Get_Item(0).FColor, blue);
  EXPECT_EQ(blend.Get_Item(1).FColor, green);
  EXPECT_EQ(blend.Get_Item(2).FColor, red);
  EXPECT_THROW(blend.Get_Item(3), EDedoDivException);

  TUIRectangle r = TUIRectangle::Create(50, 5, -10, 4);
  r.MakePositive();
  EXPECT_EQ(r.FX, 40);
  EXPECT_EQ(r.FWidth, 10);
  EXPECT_EQ(r.FY, 5);

  EXPECT_EQ(TUIInterpolationMode_DedoDivDefault(), TInterpolationMode::HighQualityBicubic);
  EXPECT_EQ(TUISmoothingMode_DedoDivDefault(), TSmoothingMode::AntiAlias);
  EXPECT_TRUE(TUITextDecoration{}.Get_IsEmpty());
}

} }  // namespace
}  // namespace dedodiv
