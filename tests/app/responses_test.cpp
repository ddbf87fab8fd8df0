#include "app/responses.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/app_errors.h"
#include "app/chatter.h"
#include "app/support/workbench_fixture.h"
#include "support/local_http_server.h"

namespace {

TEST(ResponsesBody, IsWrittenCharacterForCharacter) {
  const std::string messages =
      R"([{"role":"system","content":"採点して"},{"role":"user","content":"a\r\nb \"q\" \\ / \t"},)"
      R"({"role":"Assistant","content":"ok"},{"content":"no role"},{"role":"assistant","content":"😀"}])";
  EXPECT_EQ(BuildResponsesBodyFromMessages("gpt-5", messages, false, 2000),
            R"({  "model": "gpt-5",  "input": [)"
            R"({"role":"system","content":[{"type":"input_text","text":"\u63A1\u70B9\u3057\u3066"}]},)"
            R"({"role":"user","content":[{"type":"input_text","text":"a\r\nb \"q\" \\ / \t"}]},)"
            R"({"role":"Assistant","content":[{"type":"output_text","text":"ok"}]},)"
            R"({"role":"user","content":[{"type":"input_text","text":"no role"}]},)"
            R"({"role":"assistant","content":[{"type":"output_text","text":"\uD83D\uDE00"}]}],)"
            R"(  "max_output_tokens": 2000,  "stream": false})");
}

TEST(ResponsesBody, ModelNameIsTrimmedAndEscaped) {
  EXPECT_EQ(BuildResponsesBodyFromMessages("gpt-4o\r\n", "[]", true, 7),
            R"({  "model": "gpt-4o",  "input": [],  "max_output_tokens": 7,  "stream": true})");
  const std::string body = BuildResponsesBodyFromMessages("bad\"model\nx", "[]", false, 1);
  EXPECT_NE(body.find(R"("model": "bad\"model\nx")"), std::string::npos) << body;
  EXPECT_EQ(JsonMemberText(body, "model"), "bad\"model\nx");
}

// A number where a text belongs is sent as the text it was written with.
TEST(ResponsesBody, NumbersInMessagesKeepTheirLiteral) {
  EXPECT_EQ(MessagesJsonToResponsesInput(R"([{"role":"user","content":1.50},{"role":"user","content":1e2}])"),
            R"([{"role":"user","content":[{"type":"input_text","text":"1.50"}]},)"
            R"({"role":"user","content":[{"type":"input_text","text":"1e2"}]}])");
}

TEST(ResponsesBody, RejectsMessagesThatAreNotAnArrayOfObjects) {
  EXPECT_THROW(MessagesJsonToResponsesInput("not json"), EWorkbenchError);
  try {
    MessagesJsonToResponsesInput("nope");
    ADD_FAILURE() << "no exception";
  } catch (const EWorkbenchError& e) {
    EXPECT_STREQ(e.what(), "Invalid MessagesJson (not a JSON array)");
  }
  EXPECT_THROW(MessagesJsonToResponsesInput(R"({"role":"user"})"), EJsonTypeError);
  EXPECT_THROW(MessagesJsonToResponsesInput(R"(["text"])"), EJsonTypeError);
}

TEST(ResponsesReply, TextIsExtractedOnceInDocumentOrder) {
  struct Case { const char* what; const char* json; const char* text; };
  const Case cases[] = {
      {"top-level text wins", R"({"output_text":"  Score: 3  ","output":[{"type":"output_text","text":"other"}]})",
       "Score: 3"},
      {"top-level array", R"({"output_text":["a"," ",2,{"x":1},"b"]})", "a\r\n2\r\nb"},
      {"blank-only top-level array stops the search",
       R"({"output_text":[" "],"output":[{"type":"output_text","text":"x"}]})", ""},
      {"empty top-level array does not", R"({"output_text":[],"output":[{"type":"output_text","text":"x"}]})", "x"},
      {"message with two texts",
       R"({"output_text":"","output":[{"type":"message","content":[{"type":"output_text","text":"one"},)"
       R"({"type":"OUTPUT_TEXT","text":" two "}]}]})",
       "one\r\ntwo"},
      {"output item directly", R"({"output":[{"type":"output_text","text":"direct"},{"type":"reasoning"}]})",
       "direct"},
      {"text as object", R"({"output":[{"type":"output_text","text":{"value":"v"}}]})", "v"},
      {"refusal reason", R"({"output":[{"type":"message","content":[{"type":"refusal","reason":"no"}]}]})",
       "[refusal] no"},
      {"refusal text", R"({"output":[{"type":"refusal","text":" cannot "}]})", "[refusal] cannot"},
      {"number text", R"({"output_text":42})", "42"},
      {"number keeps its literal", R"({"output_text":[1.50,1e2,-0.0]})", "1.50\r\n1e2\r\n-0.0"},
      {"nested number keeps its literal", R"({"output":[{"type":"output_text","text":2.10}]})", "2.10"},
      {"no text", R"({"id":"r1","output":[]})", ""},
  };
  for (const Case& c : cases) {
    const auto json = ParseJsonText(c.json);
    ASSERT_TRUE(json) << c.what;
    EXPECT_EQ(ExtractResponsesText(*json), c.text) << c.what;
  }
  EXPECT_THROW(ExtractResponsesText(*ParseJsonText(R"({"output":["x"]})")), EJsonTypeError);
  EXPECT_THROW(ExtractResponsesText(*ParseJsonText("[1]")), EJsonTypeError);
}

TEST(ResponsesReply, DeeplyNestedRepliesAreRefusedNotWalked) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ParseJsonText(deep), nullptr);
}

class ResponsesSend : public ::testing::Test {
 protected:
  TResponsesTransport Transport(int32_t responseTimeoutMs = 20000) {
    TResponsesTransport t;
    t.Http = ResponsesHttpOptions(5000, responseTimeoutMs);
    t.DebugDir = dir.Path();
    t.Log = [this](const std::string& line) { logged.push_back(line); };
    return t;
  }

  std::string FailureOf(TLocalHttpServer::Reply reply, int32_t responseTimeoutMs = 20000) {
    TLocalHttpServer server([reply](const auto&) { return reply; });
    TScopedApiRoot root(server.Root());
    try {
      SendResponsesNonStream(Transport(responseTimeoutMs), "sk", "{}");
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no failure)";
  }

  std::vector<std::string> DebugFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    return names;
  }

  TTempDir dir;
  std::vector<std::string> logged;
};

TEST_F(ResponsesSend, PostsTheBodyWithItsHeadersInOrder) {
  TLocalHttpServer server([](const auto&) { return TLocalHttpServer::Reply{200, R"({"output_text":"fine"})"}; });
  TScopedApiRoot root(server.Root());
  const std::string body = BuildResponsesBodyFromMessages("gpt-5", R"([{"role":"user","content":"é"}])", false, 2000);
  EXPECT_EQ(SendResponsesNonStream(Transport(), "  sk-abc\r\n", body), "fine");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Target, "/v1/responses");
  EXPECT_EQ(r.Body, body);
  EXPECT_EQ(r.Header("Authorization"), "Bearer sk-abc");
  std::vector<std::string> order;
  for (const auto& [name, value] : r.Headers) {
    if (name == "Authorization" || name == "Content-Type" || name == "Accept") order.push_back(name + ": " + value);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Authorization: Bearer sk-abc", "Content-Type: application/json",
                                             "Accept: application/json"}));
}

TEST_F(ResponsesSend, AKeyWithALineBreakInsideNeverReachesTheServer) {
  TLocalHttpServer server([](const auto&) { return TLocalHttpServer::Reply{200, R"({"output_text":"x"})"}; });
  TScopedApiRoot root(server.Root());
  EXPECT_THROW(SendResponsesNonStream(Transport(), "sk\r\nX-Injected: 1", "{}"), EWorkbenchError);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ResponsesSend, FailuresCarryTheirMessages) {
  EXPECT_EQ(FailureOf({401, R"({"error":{"message":"Incorrect API key provided","type":"auth"}})"}),
            "HTTP 401 /responses error: Incorrect API key provided");
  const std::string plain(300, 'x');
  EXPECT_EQ(FailureOf({500, plain, "text/plain"}), "HTTP 500 /responses: " + plain.substr(0, 240));
  EXPECT_EQ(FailureOf({503, R"({"error":{"message":""}})"}), R"(HTTP 503 /responses: {"error":{"message":""}})");
  EXPECT_EQ(FailureOf({200, "<html>"}), "Invalid JSON from /responses");
  const std::string slow = FailureOf({200, R"({"output_text":"late"})", "application/json", 3000}, 300);
  EXPECT_NE(slow.find("timed out"), std::string::npos) << slow;
}

TEST_F(ResponsesSend, ARefusedConnectionFails) {
  TScopedApiRoot root(TLocalHttpServer::RefusingRoot());
  EXPECT_THROW(SendResponsesNonStream(Transport(), "sk", "{}"), EHttpClientError);
}

TEST_F(ResponsesSend, AReplyWithoutTextKeepsItsRawBytesInADebugFile) {
  const std::string raw = R"({"id":"resp_1","status":"incomplete","note":"日本語"})";
  TLocalHttpServer server([raw](const auto&) { return TLocalHttpServer::Reply{200, raw}; });
  TScopedApiRoot root(server.Root());
  EXPECT_EQ(SendResponsesNonStream(Transport(), "sk", "{}"), "");
  const auto files = DebugFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].rfind("responses_debug_", 0) == 0 && files[0].size() == std::string("responses_debug_yyyymmdd_hhnnss_zzz.json").size())
      << files[0];
  EXPECT_EQ(dir.ReadBytes(files[0]), raw + "\r\n");
  EXPECT_TRUE(logged.empty());
}

TEST_F(ResponsesSend, ADebugFileThatCannotBeWrittenIsLoggedNotFailed) {
  TLocalHttpServer server([](const auto&) { return TLocalHttpServer::Reply{200, "{}  "}; });
  TScopedApiRoot root(server.Root());
  TResponsesTransport transport = Transport();
  transport.DebugDir = dir.Path() / "missing";
  EXPECT_EQ(SendResponsesNonStream(transport, "sk", "{}"), "");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("Could not write the debug file", 0), 0u);
}

TEST(ChatObjects, Gpt5FamilyTest) {
  for (const char* yes : {"gpt-5", "gpt-5.1", "gpt-5.2", " GPT-5-mini\n", "o3", "o4-mini", " O3 "}) {
    EXPECT_TRUE(IsGpt5Model(QString::fromUtf8(yes))) << yes;
  }
  for (const char* no : {"gpt-4o", "gpt-4", "gpt-3.5-turbo", "o3-mini", "o3x", ""}) {
    EXPECT_FALSE(IsGpt5Model(QString::fromUtf8(no))) << no;
  }
}

TEST(ChatObjects, TimeStampsAreUtcIso8601) {
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(NowUtcStr()).hasMatch());
  EXPECT_TRUE(
      QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$").match(NowUtcMsStr()).hasMatch());
}

TEST(ChatObjects, MessagesJsonAddsTheSystemMessageAndSendsTheLastEight) {
  TChatter40 chatter(nullptr, TResponsesTransport{});
  EXPECT_EQ(chatter.MessagesJson(8), R"([{"role":"system","content":"You are a helpful assistant."}])");
  EXPECT_EQ(chatter.Messages().size(), 1u);
  for (int i = 1; i <= 10; ++i) {
    chatter.AddMessage("user", "q" + std::to_string(i));
    chatter.AddMessage("assistant", "a" + std::to_string(i));
  }
  EXPECT_EQ(chatter.Messages().size(), 21u);
  const auto json = ParseJsonText(chatter.MessagesJson(8));
  ASSERT_TRUE(json && json->Kind() == openai::TJsonKind::Array);
  ASSERT_EQ(json->Elements().size(), 8u);
  // The instruction first, then the last seven.
  EXPECT_EQ(MemberAsText(*json->Elements()[0], "role"), "system");
  EXPECT_EQ(MemberAsText(*json->Elements()[1], "content"), "a7");
  EXPECT_EQ(MemberAsText(*json->Elements()[7], "content"), "a10");
  TChatter40 other(nullptr, TResponsesTransport{});
  other.AddMessage("user", "改行\r\n");
  EXPECT_EQ(other.MessagesJson(8),
            R"([{"role":"user","content":"\u6539\u884C\r\n"},{"role":"system","content":"You are a helpful assistant."}])");
}

}  // namespace
