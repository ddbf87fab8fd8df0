#include "spreadsheet/core/service_factories.h"
#include "spreadsheet/drawing/graphics_factory.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/hyperlink.h"
#include "tests/spreadsheet/drawing/null_graphics_factory.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A back-end that creates nothing and tells when it is freed.
class FakeGraphics : public TNullGraphicsFactory {
 public:
  explicit FakeGraphics(int& freed) : freed_(freed) {}
  ~FakeGraphics() override { ++freed_; }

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
  TBytes GetHyperlinkStream(const THyperLink& link) override { return TBytes(link.FText.size(), 1); }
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

} }  // namespace
}  // namespace dedodiv
