#include "spreadsheet/core/service_factories.h"
#include "spreadsheet/drawing/graphics_factory.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {
namespace {

// A back-end that creates nothing and tells when it is freed.
class FakeGraphics : public TGraphicsFactory {
 public:
  explicit FakeGraphics(int& freed) : freed_(freed) {}
  ~FakeGraphics() override { ++freed_; }

  void DllInit() override {}
  void DllShutdown() override {}
  std::unique_ptr<TUIFont> CreateFont(const UString&, double, TUIFontStyles) override { return nullptr; }
  std::unique_ptr<TUIFont> CreateFontFromMemory(const TBytes&, double, TUIFontStyles, int32_t) override {
    return nullptr;
  }
  std::unique_ptr<TUIFont> CreateSimilarFont(const UString&, double, TUIFontStyles) override { return nullptr; }
  std::unique_ptr<TUIGraphics> CreateGraphics(TUIImage&) override { return nullptr; }
  std::unique_ptr<TUIGraphics> CreateNativeGraphics(intptr_t, float) override { return nullptr; }
  std::unique_ptr<TUIImage> CreateImage(TStream&) override { return nullptr; }
  std::unique_ptr<TUIImage> CreateBitmap(int32_t, int32_t, TImageColorDepth, double, double) override {
    return nullptr;
  }
  std::unique_ptr<TUIImageAttributes> CreateImageAttributes() override { return nullptr; }
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(double, TSmoothingMode, bool, TInterpolationMode,
                                                            const TUIColor&, int32_t, int32_t) override {
    return nullptr;
  }
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(TUIGraphics&) override { return nullptr; }
  std::unique_ptr<TUIPen> CreatePen(const TUIColor&, double) override { return nullptr; }
  std::unique_ptr<TUISolidBrush> CreateSolidBrush(const TUIColor&) override { return nullptr; }
  std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle, const TUIColor&, const TUIColor&) override {
    return nullptr;
  }
  std::unique_ptr<TUITextureBrush> CreateTextureBrush(TUIImage&, const std::vector<double>&,
                                                      const std::vector<double>&) override {
    return nullptr;
  }
  std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle&, const TUIColor&,
                                                                    const TUIColor&, double, bool) override {
    return nullptr;
  }
  std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(bool, const TUIRectangle&,
                                                                const TUIPointF&) override {
    return nullptr;
  }
  std::unique_ptr<TUIPrinter> CreatePrinter(int32_t) override { return nullptr; }

 private:
  int& freed_;
};

class FakeHLinks : public THLinkFactory {
 public:
  THyperLink GetHyperlinkProperties(const TBytes& data, const UString& text) override {
    THyperLink link = THyperLink::Create();
    link.FText = text;
    link.FDescription = UString(data.size(), u'x');
    return link;
  }
  uint16_t CalcHash(const UString& password) override { return static_cast<uint16_t>(password.size()); }
};

class ServiceFactories : public ::testing::Test {
 protected:
  void TearDown() override {
    TGraphicsFactory::ReleaseFactory();
    THLinkFactory::ReleaseFactory();
  }
};

TEST_F(ServiceFactories, GraphicsSlotBeforeAndAfterInstalling) {
  try {
    GraphicsFactory();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(u"DedoDiv has not been initialized for the current platform.", 0), 0u);
  }
  int freed = 0;
  auto owned = std::make_unique<FakeGraphics>(freed);
  TGraphicsFactory* installed = owned.get();
  TGraphicsFactory::AssignFactory(std::move(owned));
  EXPECT_EQ(&GraphicsFactory(), installed);
  EXPECT_EQ(freed, 0);
}

TEST_F(ServiceFactories, AssigningAgainFreesTheEarlierFactory) {
  int freedFirst = 0, freedSecond = 0;
  TGraphicsFactory::AssignFactory(std::make_unique<FakeGraphics>(freedFirst));
  TGraphicsFactory::AssignFactory(std::make_unique<FakeGraphics>(freedSecond));
  EXPECT_EQ(freedFirst, 1);
  EXPECT_EQ(freedSecond, 0);
  TGraphicsFactory::ReleaseFactory();
  EXPECT_EQ(freedSecond, 1);
  EXPECT_EQ(TGraphicsFactory::Installed(), nullptr);
  TGraphicsFactory::ReleaseFactory();  // nothing installed: nothing happens
  EXPECT_THROW(GraphicsFactory(), Exception);
}

TEST_F(ServiceFactories, HyperlinkSlot) {
  EXPECT_THROW(HLinkFactory(), Exception);
  THLinkFactory::AssignFactory(std::make_unique<FakeHLinks>());
  const THyperLink link = HLinkFactory().GetHyperlinkProperties(TBytes(3), u"http://x");
  EXPECT_EQ(link.FText, u"http://x");
  EXPECT_EQ(link.FDescription, u"xxx");
  EXPECT_EQ(HLinkFactory().CalcHash(u"abcd"), 4);
  THLinkFactory::ReleaseFactory();
  EXPECT_THROW(HLinkFactory(), Exception);
}

}  // namespace
}  // namespace dedodiv
