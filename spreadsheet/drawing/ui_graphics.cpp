// What the graphics classes do above the back-end: pens and brushes for
// empty colours, font creation with its process-wide events, colour blends
// and the library's rendering defaults.

#include "spreadsheet/drawing/ui_graphics.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/graphics_factory.h"

namespace dedodiv {

namespace {

// Without the code units at or below U+0020 at both ends.
std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

TUIGradientStop TUIColorBlend::Get_Item(int32_t index) const {
  if (index < 0 || index >= Get_Count()) ThrowIndexOutOfBounds();
  return Stops[size_t(index)];
}

void TUIColorBlend::Set_Item(int32_t index, const TUIGradientStop& stop) {
  if (index < 0 || index >= Get_Count()) ThrowIndexOutOfBounds();
  Stops[size_t(index)] = stop;
}

void TUIColorBlend::InvertColorBlend() {
  const int32_t count = Get_Count();
  for (int32_t i = 0; i < (count + 1) / 2; ++i) {
    const int32_t j = count - 1 - i;
    const TUIGradientStop a = Stops[size_t(i)], b = Stops[size_t(j)];
    Stops[size_t(j)] = TUIGradientStop::Create(1 - a.FPosition, a.FColor);
    Stops[size_t(i)] = TUIGradientStop::Create(1 - b.FPosition, b.FColor);
  }
}

std::unique_ptr<TUIPen> TUIPen::CreateNew(TUIColor color, double width) {
  if (color.IsEmpty()) return nullptr;
  std::unique_ptr<TUIPen> pen = GraphicsFactory().CreatePen(color, width);
  if (pen) pen->FZoom100 = 1.0;
  return pen;
}

std::unique_ptr<TUISolidBrush> TUISolidBrush::CreateNew(TUIColor color) {
  if (color.IsEmpty()) return nullptr;
  return GraphicsFactory().CreateSolidBrush(color);
}

FontCreatingEventHandler& TUIFont::FontCreating() {
  static FontCreatingEventHandler handler;
  return handler;
}

FontCreatedEventHandler& TUIFont::FontCreated() {
  static FontCreatedEventHandler handler;
  return handler;
}

UString TUIFont::ToString() const {
  return u"Name: \"" + Get_Name() + u"\", Size: " + Convert::ToString(Get_SizeInPoints(), CultureInfo::CurrentCulture);
}

std::unique_ptr<TUIFont> TUIFont::CreateNew(const UString& familyName, double size, TUIFontStyles style) {
  return InternalCreate(familyName, size, style, true);
}

std::unique_ptr<TUIFont> TUIFont::InternalCreate(const UString& familyName, double size, TUIFontStyles style,
                                                 bool raiseEvents) {
  TFontCreatingEventArgs args(familyName, size, style);
  if (raiseEvents && FontCreating()) FontCreating()(args);
  std::unique_ptr<TUIFont> font =
      GraphicsFactory().CreateFont(args.Get_FontName(), args.Get_FontSize(), args.Get_FontStyle());
  if (!font || font->Get_Name().empty()) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {args.Get_FontName()});
  font->FOriginalFontName = args.Get_FontName();
  const UString created = font->Get_Name();
  if (!String_Equals(Trimmed(created), Trimmed(args.Get_FontName()), StringComparison::OrdinalIgnoreCase) &&
      TDedoDivTrace::Get_HasListeners()) {
    TDedoDivTrace::Write(std::make_unique<TPdfFontNotFoundError>(
        TZozMessages::GetString(TZozErr::ErrFontNotFound, {args.Get_FontName(), created}), args.Get_FontName(),
        created));
  }
  if (raiseEvents && FontCreated()) {
    TFontCreatedEventArgs done(created, args.Get_FontName(), args.Get_FontSize(), args.Get_FontStyle());
    FontCreated()(done);
    if (done.Get_IsModified()) {
      font.reset();
      return InternalCreate(done.Get_FontName(), done.Get_FontSize(), done.Get_FontStyle(), false);
    }
  }
  return font;
}

std::unique_ptr<TUIFont> TUIFont::CreateSimilarFont(const UString& familyName, double size, TUIFontStyles style) {
  TFontCreatingEventArgs args(familyName, size, style);
  if (FontCreating()) FontCreating()(args);
  std::unique_ptr<TUIFont> font =
      GraphicsFactory().CreateSimilarFont(args.Get_FontName(), args.Get_FontSize(), args.Get_FontStyle());
  if (font) font->FOriginalFontName = familyName;
  return font;
}

std::unique_ptr<TUIImageAttributes> TUIImageAttributes::CreateNew() { return GraphicsFactory().CreateImageAttributes(); }

void TUIImageAttributes::ColorImage(std::unique_ptr<TUIImageAttributes>& attributes, TUIColor bgColor,
                                    TUIColor fgColor) {
  if (!attributes) attributes = CreateNew();
  if (attributes) attributes->DoColorImage(bgColor, fgColor);
}

TInterpolationMode& TUIInterpolationMode_DedoDivDefault() {
  static TInterpolationMode value = TInterpolationMode::HighQualityBicubic;
  return value;
}

TSmoothingMode& TUISmoothingMode_DedoDivDefault() {
  static TSmoothingMode value = TSmoothingMode::AntiAlias;
  return value;
}

}  // namespace dedodiv
