// Start-up of the Qt GUI layer, the status check and the shared conversions.

#include "spreadsheet/render/qt_runtime.h"

#include <QGuiApplication>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/geometry.h"

namespace dedodiv {

namespace {

constexpr const char16_t* kStatusNames[] = {
    u"Ok", u"Generic Error", u"Invalid Parameter", u"Out Of Memory", u"Object Busy", u"Insufficient Buffer",
    u"Not Implemented", u"Win32 Error", u"Wrong State", u"Aborted", u"File Not Found", u"Value Overflow",
    u"Access Denied", u"Unknown Image Format", u"FontFamily Not Found", u"FontStyle Not Found",
    u"Not TrueType Font", u"Unsupported Gdiplus Version", u"Gdiplus Not Initialized", u"Property Not Found",
    u"Property Not Supported"};

UString DecimalText(int32_t v) {
  std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

std::mutex& StartMutex() {
  static std::mutex m;
  return m;
}
uint64_t gNextToken = 1;
int32_t gStarted = 0;

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // Without a display (a server, CI, a test run) the fonts and images still
  // work on Qt's offscreen platform.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0) &&
      (platform == nullptr || *platform == 0))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt keeps argc and argv by reference for the life of the application.
  static int argc = 1;
  static char name[] = "dedodiv";
  static char* argv[] = {name, nullptr};
  // Held through a static pointer for the rest of the process (see ShutdownGDIPlus).
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace

UString StatusName(int32_t status) {
  if (status >= 0 && status <= 20) return kStatusNames[status];
  return u"Unknown error";
}

void Check(int32_t status) {
  if (status == 0) return;
  throw EGeneralException(u"Error in GDI+: " + DecimalText(status) + u" (" + StatusName(status) + u")");
}

void InitGDIPlus(uint64_t& token) {
  if (token != 0) return;
  std::lock_guard<std::mutex> lock(StartMutex());
  EnsureGuiApplication();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    Check(TGdipStatus::UnsupportedGdiplusVersion);  // a console-only application object: no fonts
  token = gNextToken++;
  ++gStarted;
}

void ShutdownGDIPlus(uint64_t& token) {
  if (token != 0) {
    std::lock_guard<std::mutex> lock(StartMutex());
    --gStarted;
  }
  token = 0;
}

int32_t StartedTokens() {
  std::lock_guard<std::mutex> lock(StartMutex());
  return gStarted;
}

TColorMatrix ColorMatrixCreate(const std::array<float, 25>& values) { return values; }

std::vector<TPointF32> GdipTransform::ToPointF(const std::vector<TUIPointF>& points) {
  std::vector<TPointF32> result(points.size());
  bool allClamped = true;
  for (size_t i = 0; i < points.size(); ++i) {
    TUIPointF p = points[i];
    if (!PointOutside::Check(p)) allClamped = false;
    result[i] = TPointF32{float(p.FX), float(p.FY)};
  }
  if (allClamped) result.clear();
  return result;
}

}  // namespace dedodiv
