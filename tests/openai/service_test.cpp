#include "openai/service.h"

#include <gtest/gtest.h>

#include <functional>

#include "openai/http.h"
#include "support/local_http_server.h"

namespace {

using namespace openai;
using RecordedRequest = TLocalHttpServer::Request;
using ScriptedReply = TLocalHttpServer::Reply;

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeHttpLayer();
    client_ = std::make_shared<TOpenAIClient>();
    client_->GetConfig()->SetAccessToken("sk-test");
  }
  void TearDown() override { FinalizeHttpLayer(); }

  void Reply(int status, std::string body, std::string type = "application/json") {
    server_.SetHandler([=](const RecordedRequest&) { return ScriptedReply{status, body, type}; });
  }

  TLocalHttpServer server_;
  TScopedApiRoot root_{server_.Root()};
  std::shared_ptr<TOpenAIClient> client_;
};

TEST_F(ServiceTest, ChatCompletionRoundTrip) {
  Reply(200,
        R"({"id":"chatcmpl-1","object":"chat.completion","created":1700000000,"model":"gpt-4o",)"
        R"("choices":[{"index":0,"message":{"role":"assistant","content":"はい、Yes."},"finish_reason":"stop"}],)"
        R"("usage":{"prompt_tokens":9,"completion_tokens":3,"total_tokens":12}})");
  TCreateChatCompletionRequest request;
  request.Model = "gpt-4o";
  auto message = std::make_unique<TChatCompletionRequestMessage>();
  message->Role = "user";
  message->Content = "答えて";
  request.GetMessages()->push_back(std::move(message));
  request.SetMaxTokens(2048);

  const std::shared_ptr<IOpenAIService> service = client_->OpenAI();
  const auto response = service->CreateChatCompletion(request);
  ASSERT_TRUE(response);
  ASSERT_EQ(response->GetChoices()->size(), 1u);
  EXPECT_EQ(response->GetChoices()->at(0)->GetMessage()->Content, "はい、Yes.");
  EXPECT_EQ(response->GetUsage()->TotalTokens, 12);
  EXPECT_EQ(request.GetMessages()->size(), 1u);  // the request stays the caller's

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& r = requests[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Target, "/v1/chat/completions");
  EXPECT_EQ(r.Header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  EXPECT_EQ(r.Header("Accept"), "application/json");
  EXPECT_FALSE(r.HasHeader("Expect"));
  EXPECT_EQ(r.Body,
            R"({"model":"gpt-4o","messages":[{"role":"user","content":"答えて"}],"max_completion_tokens":2048})");
}

TEST_F(ServiceTest, EveryEndpointBuildsItsVerbUrlAndBody) {
  struct Case {
    const char* method;
    const char* target;
    const char* body;  // nullptr: none sent
    const char* reply;
    std::function<void(IOpenAIService&)> call;
  };
  TCreateCompletionRequest completion;
  completion.Model = "m";
  completion.SetPrompt("p");
  TCreateEditRequest edit;
  edit.Instruction = "fix";
  TCreateImageRequest image;
  image.Prompt = "cat";
  image.SetN(2);
  TCreateEmbeddingRequest embedding;
  embedding.Input = "x";
  TCreateSearchRequest search;
  search.Query = "q";
  TCreateAnswerRequest answer;
  TCreateClassificationRequest classification;
  TCreateFineTuneRequest fineTune;
  fineTune.TrainingFile = "file-1";
  TCreateModerationRequest moderation;
  moderation.Input = "hi";

  const Case cases[] = {
      {"GET", "/v1/engines", nullptr, R"({"data":[{"id":"e1","ready":true}]})",
       [](IOpenAIService& s) { EXPECT_TRUE(s.ListEngines()->GetData()->at(0)->Ready); }},
      {"GET", "/v1/engines/davinci%2F2", nullptr, R"({"id":"davinci/2","created":4102444800})",
       [](IOpenAIService& s) { EXPECT_EQ(s.RetrieveEngine("davinci/2")->Created, 4102444800); }},
      {"GET", "/v1/engines/{engine_id}", nullptr, R"({})",
       // An empty id is not stored, so the placeholder stays.
       [](IOpenAIService& s) { EXPECT_TRUE(s.RetrieveEngine("")); }},
      {"POST", "/v1/completions", R"({"model":"m","prompt":"p"})", R"({"choices":[{"text":"t"}]})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateCompletion(completion)->GetChoices()->at(0)->GetText(), "t"); }},
      {"POST", "/v1/edits", R"({"model":"","instruction":"fix"})", R"({"usage":{"total_tokens":4}})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateEdit(edit)->GetUsage()->TotalTokens, 4); }},
      {"POST", "/v1/images/generations", R"({"prompt":"cat","n":2})", R"({"data":[{"b64_json":"QQ=="}]})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateImage(image)->GetData()->at(0)->GetB64Json(), "QQ=="); }},
      {"POST", "/v1/embeddings", R"({"model":"","input":"x"})", R"({"data":[{"embedding":[0.25]}]})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateEmbedding(embedding)->GetData()->at(0)->GetEmbedding()->at(0), 0.25); }},
      {"POST", "/v1/engines/ada/search", R"({"query":"q"})", R"({"data":[{"score":1.5}]})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateSearch("ada", search)->GetData()->at(0)->GetScore(), 1.5); }},
      {"GET", "/v1/files", nullptr, R"({"data":[{"id":"f","bytes":5000000000}]})",
       [](IOpenAIService& s) { EXPECT_EQ(s.ListFiles()->GetData()->at(0)->Bytes, 5000000000); }},
      {"GET", "/v1/files/file-1", nullptr, R"({"id":"file-1"})",
       [](IOpenAIService& s) { EXPECT_EQ(s.RetrieveFile("file-1")->Id, "file-1"); }},
      {"DELETE", "/v1/files/file-1", nullptr, R"({"deleted":true})",
       [](IOpenAIService& s) { EXPECT_TRUE(s.DeleteFile("file-1")->Deleted); }},
      {"GET", "/v1/files/file-1/content", nullptr, R"("line one\nline two")",
       [](IOpenAIService& s) { EXPECT_EQ(s.DownloadFile("file-1"), "line one\nline two"); }},
      {"POST", "/v1/answers", R"({"model":"","question":"","examples":[],"examples_context":""})",
       R"({"answers":["a"]})", [&](IOpenAIService& s) { EXPECT_EQ(s.CreateAnswer(answer)->GetAnswers()->at(0), "a"); }},
      {"POST", "/v1/classifications", R"({"model":"","query":""})", R"({"label":"ok"})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateClassification(classification)->GetLabel(), "ok"); }},
      {"GET", "/v1/fine-tunes", nullptr, R"({"data":[{"id":"ft-1"}]})",
       [](IOpenAIService& s) { EXPECT_EQ(s.ListFineTunes()->GetData()->at(0)->Id, "ft-1"); }},
      {"POST", "/v1/fine-tunes", R"({"training_file":"file-1"})", R"({"id":"ft-2"})",
       [&](IOpenAIService& s) { EXPECT_EQ(s.CreateFineTune(fineTune)->Id, "ft-2"); }},
      {"GET", "/v1/fine-tunes/ft-1", nullptr, R"({"status":"running"})",
       [](IOpenAIService& s) { EXPECT_EQ(s.RetrieveFineTune("ft-1")->Status, "running"); }},
      {"POST", "/v1/fine-tunes/ft-1/cancel", nullptr, R"({"status":"cancelled"})",
       [](IOpenAIService& s) { EXPECT_EQ(s.CancelFineTune("ft-1")->Status, "cancelled"); }},
      {"GET", "/v1/fine-tunes/ft-1/events?stream=false", nullptr, R"({"data":[{"level":"info"}]})",
       [](IOpenAIService& s) { EXPECT_EQ(s.ListFineTuneEvents("ft-1", false)->GetData()->at(0)->Level, "info"); }},
      {"GET", "/v1/fine-tunes/ft-1/events?stream=true", nullptr, R"({})",
       [](IOpenAIService& s) { EXPECT_TRUE(s.ListFineTuneEvents("ft-1", true)); }},
      {"GET", "/v1/models", nullptr, R"({"data":[{"owned_by":"me"}]})",
       [](IOpenAIService& s) { EXPECT_EQ(s.ListModels()->GetData()->at(0)->OwnedBy, "me"); }},
      {"GET", "/v1/models/gpt-4o", nullptr, R"({"id":"gpt-4o"})",
       [](IOpenAIService& s) { EXPECT_EQ(s.RetrieveModel("gpt-4o")->Id, "gpt-4o"); }},
      {"DELETE", "/v1/models/ft%3Agpt", nullptr, R"({"deleted":true})",
       [](IOpenAIService& s) { EXPECT_TRUE(s.DeleteModel("ft:gpt")->Deleted); }},
      {"POST", "/v1/moderations", R"({"input":"hi"})", R"({"results":[{"flagged":true}]})",
       [&](IOpenAIService& s) { EXPECT_TRUE(s.CreateModeration(moderation)->GetResults()->at(0)->Flagged); }},
  };
  const std::shared_ptr<IOpenAIService> service = client_->OpenAI();
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Reply(200, c.reply);
    c.call(*service);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), ++seen);
    const RecordedRequest& r = requests.back();
    EXPECT_EQ(r.Method, c.method);
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_EQ(r.Header("Authorization"), "Bearer sk-test");
    if (c.body) {
      EXPECT_EQ(r.Body, c.body);
      EXPECT_EQ(r.Header("Content-Type"), "application/json");
    } else {
      EXPECT_EQ(r.Body, "");
      EXPECT_FALSE(r.HasHeader("Content-Type"));
    }
  }
}

TEST_F(ServiceTest, RejectedStatusRaisesWithTheBody) {
  client_->GetConfig()->SetAccessToken("");
  const std::string error = R"({"error":{"message":"Incorrect API key provided","type":"invalid_request_error"}})";
  Reply(401, error);
  const auto service = client_->OpenAI();
  try {
    service->ListModels();
    FAIL() << "no exception";
  } catch (const EOpenApiClientException& e) {
    EXPECT_EQ(e.Message(), "Request failed\r\nstatus: 401\r\nResponse: " + error);
    EXPECT_STREQ(e.ClassName(), "EOpenApiClientException");
    ASSERT_TRUE(e.Response());
    EXPECT_EQ(e.Response()->StatusCode(), 401);
    EXPECT_EQ(e.Response()->GetHeader("content-type"), "application/json");
  }
  EXPECT_FALSE(server_.Requests().back().HasHeader("Authorization"));

  Reply(500, "", "");
  try {
    service->ListModels();
    FAIL() << "no exception";
  } catch (const EOpenApiClientException& e) {
    EXPECT_EQ(e.Message(), "Request failed\r\nstatus: 500");
  }

  // The body is cut after 512 UTF-16 code units; a pair is never split.
  std::string longBody = std::string(510, 'x') + "日😀" + std::string(100, 'y');
  Reply(503, longBody, "text/plain");
  try {
    service->ListModels();
    FAIL() << "no exception";
  } catch (const EOpenApiClientException& e) {
    EXPECT_EQ(e.Message(), "Request failed\r\nstatus: 503\r\nResponse: " + std::string(510, 'x') + "日");
  }
  Reply(503, std::string(600, 'z'), "text/plain");
  try {
    service->ListModels();
    FAIL() << "no exception";
  } catch (const EOpenApiClientException& e) {
    EXPECT_EQ(e.Message(), "Request failed\r\nstatus: 503\r\nResponse: " + std::string(512, 'z'));
  }
}

TEST_F(ServiceTest, SuccessfulRepliesThatAreNotObjectsGiveNoRecord) {
  TCreateChatCompletionRequest request;
  const auto service = client_->OpenAI();
  for (const char* body : {"null", "", "[1]", "<html>", "\"text\""}) {
    Reply(200, body, body[0] ? "application/json" : "");
    EXPECT_EQ(service->CreateChatCompletion(request), nullptr) << body;
  }
  Reply(200, R"({"created":2147483648.0,"choices":[{"index":1e3}]})");
  EXPECT_THROW(service->CreateChatCompletion(request), EConvertError);
  // A body in another declared charset is decoded by it.
  Reply(200, "\"caf\xE9\"", "application/json; charset=ISO-8859-1");
  EXPECT_EQ(service->DownloadFile("f"), "caf\xC3\xA9");
}

TEST_F(ServiceTest, ConfigurationChangesReachLaterRequestsOfEveryService) {
  const auto service = client_->OpenAI();
  client_->GetConfig()->SetAccessToken("sk-new");
  Reply(200, "{}");
  service->ListFiles();
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), "Bearer sk-new");

  client_->GetConfig()->SetBaseUrl("");
  try {
    service->ListFiles();
    FAIL() << "no exception";
  } catch (const EArgumentException& e) {
    EXPECT_STREQ(e.what(), "Invalid BaseUrl");
  }
  EXPECT_EQ(server_.Requests().size(), 1u);

  // A base URL ending in "//" loses one "/", so the seam keeps two.
  client_->GetConfig()->SetBaseUrl(server_.Root() + "/v1//");
  service->ListFiles();
  EXPECT_EQ(server_.Requests().back().Target, "/v1//files");
}

TEST_F(ServiceTest, TransportFailuresAndUnsafeInputAreClearErrors) {
  // A key holding a line break would split the request: refused before sending.
  client_->GetConfig()->SetAccessToken("sk-1\r\nX-Injected: 1");
  EXPECT_THROW(client_->OpenAI()->ListModels(), EArgumentException);
  EXPECT_TRUE(server_.Requests().empty());
  client_->GetConfig()->SetAccessToken("sk-1");

  // A stalled server runs into the reply time-out instead of hanging the caller.
  THttpOptions quick;
  quick.ResponseTimeoutMs = 1000;
  client_->GetConfig()->SetRequestFactory(std::make_shared<THttpRestRequestFactory>(quick));
  server_.SetHandler([](const RecordedRequest&) {
    return ScriptedReply{200, "{}", "application/json", TLocalHttpServer::HoldUntilReleased};
  });
  EXPECT_THROW(client_->OpenAI()->ListModels(), EHttpClientException);
  server_.ReleaseHeld();

  // A reply larger than allowed is refused rather than held.
  THttpOptions small;
  small.MaxBodyBytes = 16;
  client_->GetConfig()->SetRequestFactory(std::make_shared<THttpRestRequestFactory>(small));
  Reply(200, R"({"data":[],"object":"list","padding":"................"})");
  EXPECT_THROW(client_->OpenAI()->ListModels(), EHttpClientException);

  // Nothing listens here any more.
  client_->GetConfig()->SetRequestFactory(std::make_shared<THttpRestRequestFactory>());
  client_->GetConfig()->SetBaseUrl(TLocalHttpServer::RefusingRoot() + "/v1/");
  try {
    client_->OpenAI()->ListModels();
    FAIL() << "no exception";
  } catch (const EHttpClientException& e) {
    EXPECT_STREQ(e.ClassName(), "EHttpClientException");
  }
  // Only http and https are spoken.
  client_->GetConfig()->SetBaseUrl("file:///etc/");
  EXPECT_THROW(client_->OpenAI()->ListModels(), EHttpClientException);
}

TEST_F(ServiceTest, StreamedBodiesReachTheReceiveCallbackWithTheStatus) {
  Reply(200, "data: one\n\ndata: two\n\n", "text/event-stream");
  THttpExchange exchange;
  exchange.Method = "POST";
  exchange.Url = server_.Root() + "/v1/chat/completions";
  exchange.Body = "{}";
  exchange.Headers = {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}};
  std::string received;
  int32_t status = 0;
  exchange.OnReceive = [&](int32_t s, std::string_view chunk) {
    status = s;
    received += chunk;
    return true;
  };
  const THttpReply reply = PerformHttpExchange(exchange);
  EXPECT_EQ(reply.Status, 200);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(received, "data: one\n\ndata: two\n\n");
  EXPECT_TRUE(reply.Body.empty());

  exchange.OnReceive = [](int32_t, std::string_view) { return false; };
  EXPECT_THROW(PerformHttpExchange(exchange), EHttpClientException);
}

}  // namespace
