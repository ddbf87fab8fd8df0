#include "app/sse_reader.h"

#include <gtest/gtest.h>

#include "app/app_errors.h"
#include "app/chatter.h"
#include "app/gui_port.h"
#include "support/local_http_server.h"

namespace {

// What a reader handed to its callbacks.
struct TRecorder {
  std::vector<std::string> Deltas;
  int DoneCalls = 0;
  // Deltas seen when the end callback ran.
  size_t DeltasAtDone = 0;
  TDeltaProc OnDelta() {
    return [this](const std::string& text) { Deltas.push_back(text); };
  }
  TNoArgProc OnDone() {
    return [this] {
      ++DoneCalls;
      DeltasAtDone = Deltas.size();
    };
  }
};

// Feeds `stream` to the reader in pieces of `size` bytes.
void Feed(TSSEReaderBase& reader, const std::string& stream, size_t size) {
  for (size_t at = 0; at < stream.size(); at += size) reader.ReceiveData(std::string_view(stream).substr(at, size));
}

std::string ChatEvent(const std::string& content) {
  return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + content + "\"}}]}";
}

TEST(SSEReader, ChatDeltasAreJoinedWhateverTheChunkBorders) {
  // CR LF and LF line ends, comments, event names, a payload that is not
  // JSON, and Japanese text whose bytes get cut by small pieces.
  const std::string stream = ChatEvent("Hel") + "\r\n\r\n" + ": keep-alive\n" + "event: message\n" +
                             ChatEvent("lo, 世界") + "\n\n" + "data: not json\n\n" + "data: {\"choices\":[]}\n\n" +
                             ChatEvent("") + "\r\n\r\n" + "data:[DONE]\n\n";
  for (size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{64}, stream.size()}) {
    SCOPED_TRACE(size);
    TRecorder seen;
    TSSEReader reader(seen.OnDelta(), seen.OnDone());
    Feed(reader, stream, size);
    EXPECT_EQ(seen.Deltas, (std::vector<std::string>{"Hel", "lo, 世界", ""}));
    EXPECT_EQ(seen.DoneCalls, 1);  // by "[DONE]", before the end of the body
    reader.Flush();
    EXPECT_EQ(seen.DoneCalls, 1);
    EXPECT_EQ(reader.RespStream(), stream);
  }
}

TEST(SSEReader, ALineIsHandledOnlyOnceItsLineFeedHasArrived) {
  TRecorder seen;
  TSSEReader reader(seen.OnDelta(), seen.OnDone());
  reader.ReceiveData(ChatEvent("a"));
  EXPECT_TRUE(seen.Deltas.empty());
  reader.ReceiveData("\r");
  EXPECT_TRUE(seen.Deltas.empty());
  reader.ReceiveData("\n");
  EXPECT_EQ(seen.Deltas, std::vector<std::string>{"a"});
  // A last line without its line feed is never an event; the end still comes.
  reader.ReceiveData(ChatEvent("b"));
  reader.Flush();
  EXPECT_EQ(seen.Deltas, std::vector<std::string>{"a"});
  EXPECT_EQ(seen.DoneCalls, 1);
}

TEST(SSEReader, BrokenUtf8BecomesReplacementCharacters) {
  TRecorder seen;
  TSSEReader reader(seen.OnDelta(), seen.OnDone());
  // A stray continuation byte inside the text, then a cut sequence at the end.
  reader.ReceiveData("data: {\"choices\":[{\"delta\":{\"content\":\"a\x80z\"}}]}\n"
                     "data: {\"choices\":[{\"delta\":{\"content\":\"\xE4\xB8");
  reader.ReceiveData("\xE7\x95\x8C\"}}]}\n");  // "界" after the cut two bytes: the cut ones are bad
  EXPECT_EQ(seen.Deltas, (std::vector<std::string>{"a\xEF\xBF\xBDz", "\xEF\xBF\xBD\xE7\x95\x8C"}));
  reader.ReceiveData("data: x\xE4");
  reader.Flush();  // the unfinished sequence at the very end is decoded as it is
  EXPECT_EQ(seen.DoneCalls, 1);
}

TEST(SSEReader, ResponsesEventsGiveTheirTextsAndEndOnce) {
  struct Case {
    const char* payload;
    std::vector<std::string> deltas;
    bool ends;
  };
  const Case cases[] = {
      {R"({"type":"response.output_text.delta","delta":"doc"})", {"doc"}, false},
      {R"({"type":"Response.Output_Text.Delta","delta":"case"})", {"case"}, false},
      {R"({"type":"response.output_text.delta","delta":""})", {}, false},
      {R"({"type":"response.delta","delta":{"text":"rd"}})", {"rd"}, false},
      {R"({"type":"response.delta","delta":"not an object"})", {}, false},
      {R"({"type":"output_text.delta","text":"otd"})", {"otd"}, false},
      {R"({"type":"response.created","output_text":{"text":"ot"}})", {"ot"}, false},
      {R"({"output_text":{"text":""}})", {}, false},
      {R"({"type":"response.output_text.done","text":"whole"})", {}, false},
      {R"("just a string")", {}, false},
      {R"({"type":"response.completed","response":{}})", {}, true},
      {R"({"type":"error","error":{"message":"quota"}})", {"[error] quota"}, true},
      {R"({"type":"error","code":"x","message":"top level"})", {"[error] top level"}, true},
      {R"({"type":"error"})", {}, true},
      {"[DONE]", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    TRecorder seen;
    TSSEReader5 reader(seen.OnDelta(), seen.OnDone());
    reader.ReceiveData(std::string("event: x\ndata: ") + c.payload + "\n\n");
    EXPECT_EQ(seen.Deltas, c.deltas);
    EXPECT_EQ(seen.DoneCalls, c.ends ? 1 : 0);
    reader.HandlePayload(R"({"type":"response.completed"})");
    reader.Flush();
    EXPECT_EQ(seen.DoneCalls, 1);
  }
}

TEST(SSEReader, AResponsesStreamWithoutCompletionEndsByFlush) {
  TRecorder seen;
  TSSEReader5 reader(seen.OnDelta(), nullptr);  // either callback may be missing
  reader.ReceiveData("data: {\"type\":\"response.output_text.delta\",\"delta\":\"x\"}\n");
  reader.Flush();
  EXPECT_EQ(seen.Deltas, std::vector<std::string>{"x"});
  TSSEReader quiet(nullptr, seen.OnDone());
  quiet.ReceiveData(ChatEvent("y") + "\n");
  quiet.Flush();
  quiet.Flush();
  EXPECT_EQ(seen.DoneCalls, 1);
}

TEST(SSERoute, OnlyTheListedModelsStreamThroughResponses) {
  for (const char* model : {"gpt-5", "GPT-5-mini", "gpt-5-nano", "o3", "O4-MINI"}) {
    EXPECT_TRUE(IsStreamedThroughResponses(model)) << model;
  }
  for (const char* model : {"gpt-5.1", "gpt-5.2", "gpt-4o", "o3-mini", "gpt-5 ", ""}) {
    EXPECT_FALSE(IsStreamedThroughResponses(model)) << model;
  }
  EXPECT_EQ(BuildChatStreamBody("gpt-4o", "[]"), R"({"model":"gpt-4o","stream":true,"messages":[],"temperature":0.2})");
  EXPECT_EQ(BuildChatStreamBody("a\"b", "[]"), R"({"model":"a\"b","stream":true,"messages":[],"temperature":0.2})");
}

// The chat object alone, as the streamed turn uses no window, and a local
// server that answers both endpoints with an event stream written in uneven
// pieces, chunk by chunk, or with an error reply.
class StreamedTurn : public ::testing::Test {
 protected:
  StreamedTurn() : root(server.Root()) {}

  TLocalHttpServer::Reply Answer(const TLocalHttpServer::Request& r) const {
    if (r.Method != "POST" || (r.Target != "/v1/responses" && r.Target != "/v1/chat/completions")) {
      return {404, "", "text/plain"};
    }
    if (errorStatus != 0) return {errorStatus, errorBody};
    return {200, stream, "text/event-stream", TLocalHttpServer::NoHold, {3, 17, 1, 40, 2, 9}};
  }

  std::shared_ptr<TChatter40> chatter =
      std::make_shared<TChatter40>(std::make_shared<TGuiPort>(nullptr, std::weak_ptr<IWorkbenchWindow*>()),
                                   TResponsesTransport{});
  std::string stream;
  int errorStatus = 0;
  std::string errorBody;
  TLocalHttpServer server{[this](const TLocalHttpServer::Request& r) { return Answer(r); }};
  TScopedApiRoot root;
  TRecorder seen;
};

TEST_F(StreamedTurn, ChatCompletionsStreamArrivesInPieces) {
  stream = ChatEvent("Hello") + "\n\n" + ChatEvent(", 世界") + "\r\n\r\n" + ChatEvent("!") + "\n\ndata: [DONE]\n\n";
  chatter->StreamQuestion("Hi", " sk-good ", "gpt-5.1", seen.OnDelta(), seen.OnDone());
  EXPECT_EQ(seen.Deltas, (std::vector<std::string>{"Hello", ", 世界", "!"}));
  EXPECT_EQ(seen.DoneCalls, 1);
  EXPECT_EQ(seen.DeltasAtDone, 3u);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Target, "/v1/chat/completions");
  EXPECT_EQ(requests[0].Body,
            R"({"model":"gpt-5.1","stream":true,"messages":[{"role":"system","content":"You are a helpful assistant."},)"
            R"({"role":"user","content":"Hi"}],"temperature":0.2})");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer sk-good");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].Header("Accept"), "text/event-stream");
  EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[0].Header("Connection"), "keep-alive");
  // The streamed reply does not join the history.
  EXPECT_EQ(chatter->Messages().size(), 2u);
}

TEST_F(StreamedTurn, ResponsesStreamForTheListedModels) {
  stream =
      "event: response.created\ndata: {\"type\":\"response.created\"}\n\n"
      "event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\",\"delta\":\"光合\"}\n\n"
      "event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\",\"delta\":\"成\"}\n\n"
      "event: response.completed\ndata: {\"type\":\"response.completed\"}\n\n";
  chatter->StreamQuestion("Hi", "sk-good", "GPT-5", seen.OnDelta(), seen.OnDone());
  EXPECT_EQ(seen.Deltas, (std::vector<std::string>{"光合", "成"}));
  EXPECT_EQ(seen.DoneCalls, 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Target, "/v1/responses");
  EXPECT_NE(requests[0].Body.find(R"({  "model": "GPT-5",  "input": )"), std::string::npos) << requests[0].Body;
  EXPECT_NE(requests[0].Body.find(R"("max_output_tokens": 2048,  "stream": true})"), std::string::npos);
}

TEST_F(StreamedTurn, AnErrorReplyFailsWithItsMessageAndNoEvents) {
  struct Case {
    const char* model;
    int status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"gpt-4o", 401, R"({"error":{"message":"Incorrect API key provided."}})",
       "HTTP 401 /chat/completions error: Incorrect API key provided."},
      // An error body shaped like events is still no stream.
      {"o3", 500, "data: {\"type\":\"response.output_text.delta\",\"delta\":\"x\"}\n\n",
       "HTTP 500 /responses: data: {\"type\":\"response.output_text.delta\",\"delta\":\"x\"}\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    errorStatus = c.status;
    errorBody = c.body;
    TRecorder local;
    try {
      chatter->StreamQuestion("Hi", "sk-bad", c.model, local.OnDelta(), local.OnDone());
      ADD_FAILURE() << "no failure";
    } catch (const EWorkbenchError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(local.Deltas.empty());
    EXPECT_EQ(local.DoneCalls, 0);
  }
}

TEST_F(StreamedTurn, ACallbackFailureStopsTheStreamAndReachesTheCaller) {
  stream = ChatEvent("a") + "\n\n" + ChatEvent("b") + "\n\ndata: [DONE]\n\n";
  int calls = 0;
  EXPECT_THROW(chatter->StreamQuestion(
                   "Hi", "sk", "gpt-4o", [&calls](const std::string&) {
                     ++calls;
                     throw EWorkbenchError("stop");
                   },
                   seen.OnDone()),
               EWorkbenchError);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.DoneCalls, 0);
}

TEST_F(StreamedTurn, AnUnreachableServerFailsWithoutTheEndCallback) {
  TScopedApiRoot nowhere(TLocalHttpServer::RefusingRoot());
  EXPECT_ANY_THROW(chatter->StreamQuestion("Hi", "sk", "gpt-4o", seen.OnDelta(), seen.OnDone()));
  EXPECT_EQ(seen.DoneCalls, 0);
}

}  // namespace
