#include "spreadsheet/core/service_factories.h"
#include "spreadsheet/drawing/graphics_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <deque>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/values/hyperlink_factory.h"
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

// The slots are the process's, and an earlier test of the same run may have
// left a back-end installed that its objects still use. Each case starts from
// empty slots: the back-ends found are taken out unfreed and put back after
// it, and every fake a case installs must be freed exactly once by then.
class ServiceFactories : public ::testing::Test {
 protected:
  void SetUp() override {
    savedGraphics_ = TGraphicsFactory::TakeFactory();
    savedHLinks_ = THLinkFactory::TakeFactory();
    savedGraphicsAt_ = savedGraphics_.get();
    savedHLinksAt_ = savedHLinks_.get();
  }
  void TearDown() override {
    TGraphicsFactory::ReleaseFactory();
    THLinkFactory::ReleaseFactory();
    for (int freed : freed_) EXPECT_EQ(freed, 1) << "a fake back-end was not freed once";
    TGraphicsFactory::AssignFactory(std::move(savedGraphics_));
    THLinkFactory::AssignFactory(std::move(savedHLinks_));
    EXPECT_EQ(TGraphicsFactory::Installed(), savedGraphicsAt_);
    EXPECT_EQ(THLinkFactory::Installed(), savedHLinksAt_);
  }

  // A fake back-end; `freed` points at the fixture's count of its frees,
  // which must be 1 when the case ends.
  std::unique_ptr<FakeGraphics> Fake(const int*& freed) {
    freed_.push_back(0);
    freed = &freed_.back();
    return std::make_unique<FakeGraphics>(freed_.back());
  }

 private:
  std::unique_ptr<TGraphicsFactory> savedGraphics_;
  std::unique_ptr<THLinkFactory> savedHLinks_;
  const TGraphicsFactory* savedGraphicsAt_ = nullptr;
  const THLinkFactory* savedHLinksAt_ = nullptr;
  std::deque<int> freed_;
};

TEST_F(ServiceFactories, GraphicsSlotBeforeAndAfterInstalling) {
  try {
    GraphicsFactory();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(u"DedoDiv has not been initialized for the current platform.", 0), 0u);
  }
  const int* freed = nullptr;
  auto owned = Fake(freed);
  TGraphicsFactory* installed = owned.get();
  TGraphicsFactory::AssignFactory(std::move(owned));
  EXPECT_EQ(&GraphicsFactory(), installed);
  EXPECT_EQ(*freed, 0);
}

TEST_F(ServiceFactories, AssigningAgainFreesTheEarlierFactory) {
  const int* freedFirst = nullptr;
  const int* freedSecond = nullptr;
  TGraphicsFactory::AssignFactory(Fake(freedFirst));
  TGraphicsFactory::AssignFactory(Fake(freedSecond));
  EXPECT_EQ(*freedFirst, 1);
  EXPECT_EQ(*freedSecond, 0);
  TGraphicsFactory::ReleaseFactory();
  EXPECT_EQ(*freedSecond, 1);
  EXPECT_EQ(TGraphicsFactory::Installed(), nullptr);
  TGraphicsFactory::ReleaseFactory();  // nothing installed: nothing happens
  EXPECT_THROW(GraphicsFactory(), Exception);
}

TEST_F(ServiceFactories, TakingEmptiesTheSlotWithoutFreeing) {
  EXPECT_EQ(TGraphicsFactory::TakeFactory(), nullptr);
  const int* freed = nullptr;
  auto owned = Fake(freed);
  TGraphicsFactory* installed = owned.get();
  TGraphicsFactory::AssignFactory(std::move(owned));
  std::unique_ptr<TGraphicsFactory> taken = TGraphicsFactory::TakeFactory();
  EXPECT_EQ(taken.get(), installed);
  EXPECT_EQ(TGraphicsFactory::Installed(), nullptr);
  EXPECT_EQ(*freed, 0);
  TGraphicsFactory::AssignFactory(std::move(taken));
  EXPECT_EQ(&GraphicsFactory(), installed);

  THLinkFactory::AssignFactory(std::make_unique<FakeHLinks>());
  THLinkFactory* link = THLinkFactory::Installed();
  std::unique_ptr<THLinkFactory> takenLink = THLinkFactory::TakeFactory();
  EXPECT_EQ(takenLink.get(), link);
  EXPECT_THROW(HLinkFactory(), Exception);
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
