#include "spreadsheet/drawing/render_factory.h"

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace {

std::string PlainMessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivException&) {
    return "library exception";
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

// No render engine is part of the program: autofit and page breaks end with
// the engine's message even with the graphics back-end installed.
TEST(RenderFactory, NoEngineIsInstalled) {
  EXPECT_EQ(TRenderFactory::Installed(), nullptr);
  const std::string message = PlainMessageOf([] { RenderFactory(); });
  EXPECT_EQ(message.rfind("DedoDiv render engine has not been initialized for the current platform.", 0), 0u)
      << message;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(u"A long text in the first cell"), -1);
  EXPECT_EQ(PlainMessageOf([&] { xls.AutofitCol(1, 1, false, 1.0); }), message);
  EXPECT_EQ(PlainMessageOf([&] { xls.AutofitRow(1, 1, false, false, 1.0); }), message);
  EXPECT_EQ(PlainMessageOf([&] { xls.AutoPageBreaks(50, 100); }), message);
  // An engine installed by another program is found; this one measures nothing.
  class TTestEngine : public TRenderFactory {};
  TRenderFactory::AssignFactory(std::make_unique<TTestEngine>());
  EXPECT_NE(TRenderFactory::Installed(), nullptr);
  EXPECT_NO_THROW(RenderFactory());
  TRenderFactory::ReleaseFactory();
  EXPECT_EQ(TRenderFactory::Installed(), nullptr);
}

}  // namespace
}  // namespace dedodiv
