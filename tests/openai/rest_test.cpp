#include "openai/rest.h"

#include <gtest/gtest.h>

#include "openai/service.h"

namespace {

using namespace openai;

class TCannedResponse : public IRestResponse {
 public:
  TCannedResponse(int32_t status, std::string body) : status_(status), body_(std::move(body)) {}
  int32_t StatusCode() override { return status_; }
  std::string ContentAsString() override { return body_; }
  std::vector<uint8_t> ContentAsBytes() override { return {body_.begin(), body_.end()}; }
  std::string GetHeader(const std::string&) override { return {}; }

 private:
  int32_t status_;
  std::string body_;
};

// Keeps every request it makes; executing one answers with a canned reply.
class TRecordingRequest : public TRestRequest {
 public:
  std::shared_ptr<IRestResponse> Execute() override {
    executed = true;
    return std::make_shared<TCannedResponse>(200, R"({"choices":[]})");
  }
  bool executed = false;
};

class TRecordingFactory : public IRestRequestFactory {
 public:
  std::shared_ptr<IRestRequest> CreateRequest() override {
    made.push_back(std::make_shared<TRecordingRequest>());
    return made.back();
  }
  std::vector<std::shared_ptr<TRecordingRequest>> made;
};

std::shared_ptr<TRecordingFactory> UseRecordingFactory(IRestConfig& config) {
  auto factory = std::make_shared<TRecordingFactory>();
  config.SetRequestFactory(factory);
  return factory;
}

TEST(RestRequest, PathJoinsAndUrlParameters) {
  auto config = std::make_shared<TCustomRestConfig>();
  auto factory = UseRecordingFactory(*config);
  TCustomRestService service(config);
  struct Case { const char* base; const char* path; const char* url; };
  for (const Case& c : {Case{"http://h/v1/", "/files", "http://h/v1/files"}, Case{"http://h/v1", "files", "http://h/v1/files"},
                        Case{"http://h/v1/", "", "http://h/v1"}, Case{"http://h/v1//", "/files", "http://h/v1//files"}}) {
    config->SetBaseUrl(c.base);
    auto request = std::static_pointer_cast<TRestRequest>(service.CreateRequest(c.path, "GET"));
    EXPECT_EQ(request->BuildUrl(), c.url) << c.base << " + " << c.path;
  }

  TRecordingRequest request;
  request.SetUrl("/a/{Id}/b/{ID}/{empty}");
  request.AddUrlParam("id", "x y/z");
  request.AddUrlParam("empty", "");
  EXPECT_EQ(request.BuildUrl(), "/a/x%20y%2Fz/b/x%20y%2Fz/{empty}");
  request.AddQueryParam("stream", "true");
  request.AddQueryParam("q", "a&b");
  request.AddQueryParam("STREAM", "false");  // keeps its place, takes the last value
  EXPECT_EQ(request.BuildUrl(), "/a/x%20y%2Fz/b/x%20y%2Fz/{empty}?stream=false&q=a%26b");
  request.AddQueryParam("q", "");  // an empty value removes the entry
  EXPECT_EQ(request.BuildUrl(), "/a/x%20y%2Fz/b/x%20y%2Fz/{empty}?stream=false");
}

TEST(RestRequest, ChatRequestHeadersInOrderAndTokenRules) {
  TOpenAIClient client;
  auto factory = UseRecordingFactory(*client.GetConfig());
  client.GetConfig()->SetAccessToken("sk-key");
  TCreateChatCompletionRequest body;
  body.Model = "gpt-4o";
  EXPECT_EQ(client.OpenAI()->CreateChatCompletion(body)->GetChoices()->size(), 0u);
  const auto& sent = *factory->made.back();
  EXPECT_TRUE(sent.executed);
  EXPECT_EQ(sent.Method(), "POST");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Authorization", "Bearer sk-key"}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
  EXPECT_EQ(sent.Headers().Entries(), expected);

  client.GetConfig()->SetAccessToken("");
  client.OpenAI()->ListModels();
  EXPECT_EQ(factory->made.back()->Headers().Get("Authorization"), "");
  EXPECT_EQ(factory->made.back()->Headers().Entries().size(), 1u);
  EXPECT_EQ(factory->made.back()->Body(), "");
}

TEST(RestService, CheckErrorBoundariesAndMissingFactory) {
  TCustomRestService service(std::make_shared<TCustomRestConfig>());
  for (int32_t ok : {200, 204, 299}) EXPECT_NO_THROW(service.CheckError(std::make_shared<TCannedResponse>(ok, "")));
  for (int32_t bad : {0, 199, 300, 404}) {
    EXPECT_THROW(service.CheckError(std::make_shared<TCannedResponse>(bad, "")), EOpenApiClientException) << bad;
  }
  // No HTTP layer registered and none configured: a clear error, not a crash.
  auto config = std::make_shared<TCustomRestConfig>();
  config->SetRequestFactory(nullptr);
  config->SetBaseUrl("http://h/");
  TCustomRestService bare(config);
  EXPECT_THROW(bare.CreateRequest("/x", "GET"), EArgumentException);
}

}  // namespace
