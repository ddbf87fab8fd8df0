#include "openai/rest_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ApiRootEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("OPENAI_BASE_URL");
    if (old) saved_ = old, hadValue_ = true;
  }
  void TearDown() override {
    if (hadValue_) setenv("OPENAI_BASE_URL", saved_.c_str(), 1);
    else unsetenv("OPENAI_BASE_URL");
  }
  std::string saved_;
  bool hadValue_ = false;
};

TEST_F(ApiRootEnv, RootComesFromTheEnvironmentWithoutItsPath) {
  struct Case { const char* env; const char* root; };
  const Case cases[] = {
      {nullptr, "https://api.openai.com"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/v1/", "http://127.0.0.1:8080"},
      {" https://proxy.example/openai\n", "https://proxy.example"},
      {"ftp://x", "https://api.openai.com"},
      {"no scheme", "https://api.openai.com"},
      {"http://", "https://api.openai.com"},
  };
  for (const auto& c : cases) {
    if (c.env) setenv("OPENAI_BASE_URL", c.env, 1);
    else unsetenv("OPENAI_BASE_URL");
    EXPECT_EQ(openai::OpenAIApiRoot(), c.root) << (c.env ? c.env : "(unset)");
  }
}

TEST_F(ApiRootEnv, EachClientHasItsOwnConfiguration) {
  unsetenv("OPENAI_BASE_URL");
  openai::TOpenAIClient a, b;
  EXPECT_EQ(a.GetConfig()->GetBaseUrl(), "https://api.openai.com/v1/");
  EXPECT_EQ(a.GetConfig()->GetAccessToken(), "");
  a.GetConfig()->SetAccessToken("sk-1");
  EXPECT_EQ(b.GetConfig()->GetAccessToken(), "");
}

TEST(ChatMessage, SettingAnEmptyNameMarksItPresent) {
  openai::TChatCompletionRequestMessage m;
  EXPECT_FALSE(m.GetNameHasValue());
  m.SetName("");
  EXPECT_TRUE(m.GetNameHasValue());
}

}  // namespace
