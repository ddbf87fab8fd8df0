#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/chatter.h"
#include "app/gui_port.h"
#include "app/json_text.h"
#include "app/main_form.h"
#include "app/support/workbench_fixture.h"
#include "openai/http.h"
#include "support/local_http_server.h"

namespace {

using TReply = TLocalHttpServer::Reply;

TReply ChatReply(const std::string& content) {
  return {200, ChatReplyJson(content)};
}

TReply ResponsesReply(const std::string& text) {
  return {200, ResponsesReplyJson(text)};
}

// Keeps the updates workers queue until the test runs them one by one.
class THeldDispatcher : public IUiDispatcher {
 public:
  void Post(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(FMutex);
    FQueue.push_back(std::move(fn));
  }
  // Runs the oldest update; false when none is left.
  bool RunOne() {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      if (FQueue.empty()) return false;
      fn = std::move(FQueue.front());
      FQueue.pop_front();
    }
    fn();
    return true;
  }

 private:
  std::mutex FMutex;
  std::deque<std::function<void()>> FQueue;
};

// A main window whose model and key come from its settings files, talking to
// a local server that answers /v1/responses and /v1/chat/completions through
// handlers the test may replace.
class Chat : public ::testing::Test {
 protected:
  Chat() : server([this](const TLocalHttpServer::Request& r) { return Answer(r); }), root(server.Root()) {
    dir.WriteBytes("config.txt", "sk-good");
  }

  TReply Answer(const TLocalHttpServer::Request& r) {
    if (r.Target == "/v1/responses") return responses(r);
    if (r.Target == "/v1/chat/completions") return chat(r);
    return {404, R"({"error":{"message":"no such path"}})"};
  }

  std::unique_ptr<TForm1> Make(const std::string& model,
                               std::shared_ptr<IUiDispatcher> dispatcher = nullptr) {
    dir.WriteBytes("config2.txt", model);
    TWorkbenchServices services = TestServices(dir.Path(), dialogs);
    if (dispatcher) services.Dispatcher = std::move(dispatcher);
    return std::make_unique<TForm1>(services);
  }

  static void Turn(TForm1& form, const QString& text) {
    form.Memo1->setPlainText(text);
    form.Button6->click();
    FinishWorkers();
  }

  // Output lines after the two of start-up.
  static QStringList TurnLines(TForm1& form) { return MemoLines(form.Memo2).mid(2); }

  // A timing line: "[yyyy-mm-ddThh:nn:ssZ] <ms> ms " followed by `rest`.
  static void ExpectLog(const QString& line, const QString& rest) {
    const QRegularExpression re(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\] \\d+ ms ") +
                                QRegularExpression::escape(rest) + QStringLiteral("$"));
    EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString() << "\n  expected ... ms " << rest.toStdString();
  }

  std::vector<TLocalHttpServer::Request> RequestsTo(const std::string& path) const {
    std::vector<TLocalHttpServer::Request> out;
    for (const auto& r : server.Requests()) {
      if (r.Target == path) out.push_back(r);
    }
    return out;
  }

  // (role, text) of every input item of a Responses request.
  static std::vector<std::pair<std::string, std::string>> InputItems(const TLocalHttpServer::Request& r) {
    return ResponsesInputItems(r.Body);
  }

  static std::vector<std::pair<std::string, std::string>> History(const TForm1& form) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& m : form.FChatter6Obj->Messages()) out.emplace_back(m->Role, m->Content);
    return out;
  }

  TTempDir dir;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
  int responsesCount = 0;
  std::function<TReply(const TLocalHttpServer::Request&)> responses = [this](const TLocalHttpServer::Request&) {
    return ResponsesReply("  Reply " + std::to_string(++responsesCount) + "\n");
  };
  std::function<TReply(const TLocalHttpServer::Request&)> chat = [](const TLocalHttpServer::Request&) {
    return ChatReply("From chat");
  };
  TLocalHttpServer server;
  TScopedApiRoot root;
};

using Items = std::vector<std::pair<std::string, std::string>>;

TEST_F(Chat, Gpt5TurnsGoToResponsesWithTheHistoryAndTheNewText) {
  auto form = Make("gpt-5\r\n");  // a hand-edited settings file
  Turn(*form, "Hello");
  QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
  EXPECT_EQ(lines[0], "");  // the first turn creates the client
  ExpectLog(lines[1], "[CHAT] via /responses model=gpt-5");
  EXPECT_EQ(lines[2], "Answer: Reply 1");
  EXPECT_EQ(form->Conversation, "User: Hello\r\nChatGPT: Reply 1\r\n");

  Turn(*form, "Line one\nLine two");
  lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
  ExpectLog(lines[3], "[CHAT] via /responses model=gpt-5");
  EXPECT_EQ(lines[4], "Answer: Reply 2");
  const QString second = "User: Hello\r\nChatGPT: Reply 1\r\nUser: Line one\r\nLine two\r\n";
  EXPECT_EQ(form->Conversation, second + "ChatGPT: Reply 2\r\n");

  const auto sent = RequestsTo("/v1/responses");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(RequestsTo("/v1/chat/completions").empty());
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer sk-good");
  EXPECT_NE(sent[0].Body.find(R"({  "model": "gpt-5",  "input": )"), std::string::npos) << sent[0].Body;
  EXPECT_NE(sent[0].Body.find(R"(,  "max_output_tokens": 2048,  "stream": false})"), std::string::npos);
  EXPECT_EQ(InputItems(sent[0]), (Items{{"system", "You are a helpful assistant."}, {"user", "Hello"}}));
  EXPECT_EQ(InputItems(sent[1]), (Items{{"system", "You are a helpful assistant."},
                                        {"user", "Hello"},
                                        {"assistant", "Reply 1"},
                                        {"user", "Line one\r\nLine two"}}));
}

// The instruction stays: the first of the eight is always the system message.
TEST_F(Chat, OnlyTheLastEightMessagesTravel) {
  auto form = Make("o3");  // o3 belongs to the family of the Responses route
  for (int i = 1; i <= 5; ++i) Turn(*form, QStringLiteral("turn %1").arg(i));
  const auto sent = RequestsTo("/v1/responses");
  ASSERT_EQ(sent.size(), 5u);
  const Items last = InputItems(sent[4]);
  ASSERT_EQ(last.size(), 8u);  // of 10: system, 4 x (user, assistant), user
  EXPECT_EQ(last[0], (std::pair<std::string, std::string>{"system", "You are a helpful assistant."}));
  EXPECT_EQ(last[1], (std::pair<std::string, std::string>{"user", "turn 2"}));
  EXPECT_EQ(last[2], (std::pair<std::string, std::string>{"assistant", "Reply 2"}));
  EXPECT_EQ(last[7], (std::pair<std::string, std::string>{"user", "turn 5"}));
  EXPECT_EQ(History(*form).size(), 11u);
}

// A conversation begun with gpt-4o and carried on with gpt-5.1: every
// request, on either route, holds each earlier text once.
TEST_F(Chat, EachTurnCarriesTheConversationOnceWhenTheModelChanges) {
  auto form = Make("gpt-4o");
  Turn(*form, "First question");
  form->Button10->click();
  form->ComboBox1->setCurrentText("gpt-5.1");
  ASSERT_EQ(form->Request_Model2, "gpt-5.1");
  Turn(*form, "Second question");
  Turn(*form, "Third question");
  EXPECT_EQ(form->Conversation,
            "User: First question\r\nChatGPT: From chat\r\nUser: Second question\r\nChatGPT: Reply 1\r\n"
            "User: Third question\r\nChatGPT: Reply 2\r\n");

  const auto chatSent = RequestsTo("/v1/chat/completions");
  ASSERT_EQ(chatSent.size(), 1u);
  EXPECT_NE(chatSent[0].Body.find(R"("messages":[{"role":"system","content":"You are a helpful assistant."},)"
                                  R"({"role":"user","content":"First question"}])"),
            std::string::npos)
      << chatSent[0].Body;
  const auto sent = RequestsTo("/v1/responses");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(InputItems(sent[1]), (Items{{"system", "You are a helpful assistant."},
                                        {"user", "First question"},
                                        {"assistant", "From chat"},
                                        {"user", "Second question"},
                                        {"assistant", "Reply 1"},
                                        {"user", "Third question"}}));
  for (const auto& request : server.Requests()) {
    for (const char* text : {"First question", "Second question", "From chat"}) {
      const std::string& body = request.Body;
      const size_t at = body.find(text);
      EXPECT_EQ(at == std::string::npos ? at : body.find(text, at + 1), std::string::npos)
          << text << " twice in " << body;
    }
  }
}

TEST_F(Chat, FailedResponsesRequestFallsBackToGpt4o) {
  responses = [](const TLocalHttpServer::Request&) {
    return TReply{500, R"({"error":{"message":"The server had an error"}})"};
  };
  auto form = Make("gpt-5.1");
  Turn(*form, "Hi");
  const QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /responses HTTP 500 /responses error: The server had an error");
  ExpectLog(lines[2], "[CHAT-FB] via /chat model=gpt-4o");
  EXPECT_EQ(lines[3], "Answer: From chat");
  EXPECT_EQ(form->Conversation, "User: Hi\r\nChatGPT: From chat\r\n");

  const auto sent = RequestsTo("/v1/chat/completions");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Method, "POST");
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer sk-good");
  EXPECT_EQ(sent[0].Body,
            R"({"model":"gpt-4o","messages":[{"role":"system","content":"You are a helpful assistant."},)"
            R"({"role":"user","content":"Hi"}],"max_completion_tokens":2048})");
  EXPECT_EQ(History(*form), (Items{{"system", "You are a helpful assistant."}, {"user", "Hi"},
                                   {"assistant", "From chat"}}));
}

TEST_F(Chat, WhenBothRoutesFailTheReplyIsCantGetAnswer) {
  responses = [](const TLocalHttpServer::Request&) { return TReply{500, "oops", "text/plain"}; };
  chat = [](const TLocalHttpServer::Request&) { return TReply{503, std::string(300, 'x'), "text/plain"}; };
  auto form = Make("gpt-5");
  Turn(*form, "Hi");
  const QStringList lines = TurnLines(*form);
  // Each failure is one log line with the server's own words, not the
  // client's "Request failed", "status:" and "Response:" lines.
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /responses HTTP 500 /responses: oops");
  // The words are cut to 160 characters: 10 before the body, 150 of it.
  ExpectLog(lines[2], "[CHAT-FB-EXC] /chat HTTP 503: " + QString(150, 'x'));
  EXPECT_EQ(lines[3], "Answer: Can't Get Answer");
  EXPECT_EQ(lines[4], "The server had a problem of its own (HTTP 500). Wait a while and try again.");
  EXPECT_EQ(form->Conversation, "User: Hi\r\nChatGPT: Can't Get Answer\r\n");
  // A failed request leaves neither reply nor question in the history: the
  // next turn does not send the question again.
  EXPECT_EQ(History(*form), (Items{{"system", "You are a helpful assistant."}}));
  responses = [](const TLocalHttpServer::Request&) { return TReply{200, ResponsesReplyJson("Fine now")}; };
  Turn(*form, "Again");
  EXPECT_EQ(InputItems(RequestsTo("/v1/responses").back()),
            (Items{{"system", "You are a helpful assistant."}, {"user", "Again"}}));
}

TEST_F(Chat, UnreachableServerGivesTheFailureLinesOfBothRoutes) {
  const QString root = QString::fromStdString(TLocalHttpServer::RefusingRoot());
  TScopedApiRoot nowhere(root.toStdString());
  auto form = Make("gpt-5");
  Turn(*form, "Hi");
  const QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
  // The address that gave no reply, not the HTTP client's words.
  ExpectLog(lines[1], "[CHAT-EXC] /responses no whole reply from " + root + "/v1/responses");
  ExpectLog(lines[2], "[CHAT-FB-EXC] /chat no whole reply from " + root + "/v1/chat/completions");
  EXPECT_EQ(lines[3], "Answer: Can't Get Answer");
  EXPECT_EQ(lines[4], "The server could not be reached, or the connection broke off. Check the internet connection "
                      "and try again.");
  EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(Chat, Gpt5FallbackWithoutChoicesLogsEmpty) {
  responses = [](const TLocalHttpServer::Request&) { return TReply{502, "{}"}; };
  chat = [](const TLocalHttpServer::Request&) { return TReply{200, R"({"choices":[]})"}; };
  auto form = Make("gpt-5");
  Turn(*form, "Hi");
  const QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /responses HTTP 502 /responses: {}");
  ExpectLog(lines[2], "[CHAT-FB] via /chat (empty)");
  EXPECT_EQ(lines[3], "Answer: Can't Get Answer");
  EXPECT_EQ(lines[4], "The server had a problem of its own (HTTP 502). Wait a while and try again.");
  EXPECT_EQ(History(*form).size(), 1u);
}

// A refused key, or a server that did not answer in time, is not asked
// again on the other route: the same server does no better there, and the
// person waits once, for a limit a person waits for.
TEST_F(Chat, ARefusedKeyOrATimeOutEndsTheTurnWithoutTheFallback) {
  responses = [](const TLocalHttpServer::Request&) {
    return TReply{401, R"({"error":{"message":"Incorrect API key provided."}})"};
  };
  auto form = Make("gpt-5");
  form->change_lang = true;
  Turn(*form, "Hi");
  QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /responses HTTP 401 /responses error: Incorrect API key provided.");
  EXPECT_EQ(lines[3], "サーバーがAPIキーを受け付けませんでした（HTTP 401）。「APIキー」ボタンで正しいキーを設定してから、"
                      "もう一度実行してください。");
  EXPECT_TRUE(RequestsTo("/v1/chat/completions").empty());

  TWorkbenchServices services = TestServices(dir.Path(), dialogs);
  services.ChatHttp = ResponsesHttpOptions(5000, 1000);
  dir.WriteBytes("config2.txt", "gpt-5");
  TForm1 slow(services);
  responses = [](const TLocalHttpServer::Request&) {
    return TReply{200, ResponsesReplyJson("late"), "application/json", TLocalHttpServer::HoldUntilReleased};
  };
  const auto started = std::chrono::steady_clock::now();
  slow.Memo1->setPlainText("Hi");
  slow.Button6->click();
  FinishWorkers();
  server.ReleaseHeld();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  lines = MemoLines(slow.Memo2).mid(2);
  // The time-out is told by its limit, not in the HTTP client's words.
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /responses no reply within 1 s");
  EXPECT_EQ(lines[2], "Answer: Can't Get Answer");
  EXPECT_EQ(lines[3], "The server did not answer within 1 seconds. Check the internet connection and try again "
                      "later.");
  EXPECT_TRUE(RequestsTo("/v1/chat/completions").empty());
  EXPECT_TRUE(slow.Button6->isEnabled());
}

// A reply without text is no answer: the turn says so in plain words and
// where the raw reply was kept, and the question leaves the history (the
// next turn does not send it, nor "Can't Get Answer" as the model's reply).
TEST_F(Chat, AResponsesReplyWithoutTextIsToldAndLeavesTheHistory) {
  responses = [](const TLocalHttpServer::Request&) {
    return TReply{200, R"({"id":"r1","status":"incomplete","output":[{"type":"reasoning","summary":[]}]})"};
  };
  auto form = Make("gpt-5");
  Turn(*form, "Hi");
  QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT] via /responses model=gpt-5");
  EXPECT_EQ(lines[2], "Answer: Can't Get Answer");
  const QRegularExpression why(
      "^The model answered without any text\\. Try again; if it goes on, choose another model with the \"Model\" "
      "button\\. The server's reply is kept in (responses_debug_\\d{8}_\\d{6}_\\d{3}\\.json) beside the program\\.$");
  const QRegularExpressionMatch match = why.match(lines[3]);
  ASSERT_TRUE(match.hasMatch()) << lines[3].toStdString();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / match.captured(1).toStdString()));
  EXPECT_TRUE(RequestsTo("/v1/chat/completions").empty());  // it was answered: no second, paid request
  EXPECT_EQ(History(*form), (Items{{"system", "You are a helpful assistant."}}));

  responses = [](const TLocalHttpServer::Request&) { return ResponsesReply("Now with text"); };
  form->change_lang = true;
  Turn(*form, "Again");
  EXPECT_EQ(InputItems(RequestsTo("/v1/responses").back()),
            (Items{{"system", "You are a helpful assistant."}, {"user", "Again"}}));
  EXPECT_EQ(MemoLines(form->Memo2).last(), "Answer: Now with text");

  responses = [](const TLocalHttpServer::Request&) { return TReply{200, R"({"output_text":"  "})"}; };
  Turn(*form, "Once more");
  EXPECT_TRUE(MemoLines(form->Memo2).last().startsWith("モデルの応答に文章がありませんでした。"))
      << MemoLines(form->Memo2).last().toStdString();
}

// A 403 is not always the key: the server's error code and message tell a
// country or region the API is not offered in, and a model the key's
// project may not use, from a refused key.
TEST_F(Chat, A403SaysWhatTheServerRefused) {
  struct Case {
    const char* Name;
    std::string Body;
    const char* Why;
    bool FallsBack;  // the other route may fare better
  };
  const Case cases[] = {
      {"country",
       R"({"error":{"code":"unsupported_country_region_territory","message":"Country, region, or territory not )"
       R"(supported","param":null,"type":"request_forbidden"}})",
       "The server refused the request because the OpenAI API is not offered in the country or region this computer "
       "connects from (HTTP 403). The API key is not at fault; use the workbench from a country or region where the "
       "API is offered.",
       false},
      {"model",
       R"({"error":{"message":"Project `proj_abc` does not have access to model `gpt-5`","type":)"
       R"("invalid_request_error","param":null,"code":"model_not_found"}})",
       "The server says the chosen model is not available to this API key (HTTP 403). Choose another model with the "
       "\"Model\" button, or allow the key's project that model in the OpenAI account, then try again.",
       true},
      {"key", R"({"error":{"message":"You are not allowed to sample from this model","code":null}})",
       "The server refused the API key (HTTP 403). Set the right key with the \"API key\" button, then try again.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    responses = [&c](const TLocalHttpServer::Request&) { return TReply{403, c.Body}; };
    chat = [&c](const TLocalHttpServer::Request&) { return TReply{403, c.Body}; };
    const size_t fallbacks = RequestsTo("/v1/chat/completions").size();
    for (const char* model : {"gpt-5", "gpt-4o"}) {
      auto form = Make(model);
      Turn(*form, "Hi");
      const QStringList lines = TurnLines(*form);
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_EQ(lines.last(), c.Why) << model << ": " << lines.join("|").toStdString();
      EXPECT_EQ(History(*form).size(), 1u);
    }
    // gpt-5 asked the other route only when it may fare better; gpt-4o
    // goes there in any case.
    EXPECT_EQ(RequestsTo("/v1/chat/completions").size(), fallbacks + (c.FallsBack ? 2u : 1u));
  }
}

TEST_F(Chat, OtherModelsGoToChatCompletions) {
  struct Case {
    const char* model;
    std::string reply;
    const char* answer;
    bool joinsHistory;
    const char* why = "The server's reply could not be read. Try again later.";
  };
  const char* const noText =
      "The model answered without any text. Try again; if it goes on, choose another model with the \"Model\" button.";
  const Case cases[] = {
      {"gpt-4o", ChatReply("  Hello there\n").Body, "Hello there", true},
      {"gpt-3.5-turbo", R"({"choices":[]})", "Can't Get Answer", false},
      {"gpt-4", R"({"id":"x"})", "Can't Get Answer", false},
      {"gpt-4o", "[1,2]", "Can't Get Answer", false},  // not an object: no record
      // A choice without text is no answer either, told as such.
      {"gpt-4o", R"({"choices":[{"index":0}]})", "Can't Get Answer", false, noText},
      {"gpt-4o", ChatReply("   ").Body, "Can't Get Answer", false, noText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.reply);
    chat = [&c](const TLocalHttpServer::Request&) { return TReply{200, c.reply}; };
    const size_t before = RequestsTo("/v1/chat/completions").size();
    auto form = Make(c.model);
    Turn(*form, "Hi");
    const QStringList lines = TurnLines(*form);
    // A reply without a choice says so, and its question leaves the history.
    ASSERT_EQ(lines.size(), c.joinsHistory ? 3 : 4) << lines.join("|").toStdString();
    ExpectLog(lines[1], QStringLiteral("[CHAT] via /chat model=") + c.model);
    EXPECT_EQ(lines[2], QStringLiteral("Answer: ") + c.answer);
    if (!c.joinsHistory) EXPECT_EQ(lines[3], c.why);
    EXPECT_EQ(History(*form).size(), c.joinsHistory ? 3u : 1u);
    const auto sent = RequestsTo("/v1/chat/completions");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(JsonMemberText(sent.back().Body, "model"), c.model);
  }
  EXPECT_TRUE(RequestsTo("/v1/responses").empty());
}

TEST_F(Chat, RejectedChatRequestIsLoggedAndAnsweredWithCantGetAnswer) {
  chat = [](const TLocalHttpServer::Request&) {
    return TReply{401, R"({"error":{"message":"Incorrect API key provided."}})"};
  };
  auto form = Make("gpt-4o");
  Turn(*form, "Hi");
  const QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /chat HTTP 401: Incorrect API key provided.");
  EXPECT_EQ(lines[2], "Answer: Can't Get Answer");
  EXPECT_EQ(lines[3], "The server refused the API key (HTTP 401). Set the right key with the \"API key\" button, "
                      "then try again.");
  EXPECT_EQ(History(*form).size(), 1u);
}

TEST_F(Chat, EmptyInputSendsNothingAndFreesTheButton) {
  auto form = Make("gpt-4o");
  Turn(*form, "");
  EXPECT_TRUE(TurnLines(*form).join("").isEmpty());  // at most the client's empty line
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(form->Conversation.isEmpty());
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_FALSE(form->FInFlight6);
}

TEST_F(Chat, ASecondClickWhileBusyOnlyWritesTheBusyLine) {
  chat = [](const TLocalHttpServer::Request&) {
    TReply reply = ChatReply("late");
    reply.HoldMs = 300;
    return reply;
  };
  auto form = Make("gpt-4o");
  form->Memo1->setPlainText("Hello");
  form->Button6->click();
  EXPECT_TRUE(form->FInFlight6);
  EXPECT_FALSE(form->Button6->isEnabled());
  EXPECT_TRUE(MemoText(form->Memo1).isEmpty());
  form->Memo1->setPlainText("Again");
  form->Button6Click();
  EXPECT_EQ(MemoLines(form->Memo2).last(), "[Button6] A chat query is running. Please wait until it has finished.");
  form->change_lang = true;
  form->Button6Click();
  EXPECT_EQ(MemoLines(form->Memo2).last(), "[Button6] 実行中です。完了をお待ちください。");
  EXPECT_EQ(MemoText(form->Memo1), "Again");  // the busy click takes nothing
  FinishWorkers();
  EXPECT_EQ(MemoLines(form->Memo2).last(), "Answer: late");
  EXPECT_EQ(RequestsTo("/v1/chat/completions").size(), 1u);
  EXPECT_FALSE(form->FInFlight6);
  EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(Chat, ShuttingTheHttpLayerDownEndsATurnWaitingOnAStalledServer) {
  chat = [](const TLocalHttpServer::Request&) {
    TReply reply = ChatReply("never");
    reply.HoldMs = 10 * 60 * 1000;
    return reply;
  };
  auto form = Make("gpt-4o");
  form->Memo1->setPlainText("Hi");
  form->Button6->click();
  // The request must reach the server; give up after a generous bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(server.Requests().empty()) << "the request never reached the server";
  struct TReinit {
    ~TReinit() { openai::InitializeHttpLayer(); }
  } reinit;
  openai::FinalizeHttpLayer();
  FinishWorkers();  // hangs here if the request went on waiting
  const QStringList lines = TurnLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectLog(lines[1], "[CHAT-EXC] /chat The request was cancelled because the program is ending");
  EXPECT_EQ(lines[2], "Answer: Can't Get Answer");
  EXPECT_TRUE(form->Button6->isEnabled());
}

// What the window shows after each queued update of one turn.
struct TStep {
  QString LastLine;
  bool Enabled;
  bool Busy;
};

std::vector<TStep> RunHeldUpdates(THeldDispatcher& held, TForm1& form) {
  JoinWorkers();
  std::vector<TStep> steps;
  while (held.RunOne()) steps.push_back({MemoLines(form.Memo2).value(MemoLines(form.Memo2).size() - 1),
                                         form.Button6->isEnabled(), form.FInFlight6});
  return steps;
}

TEST_F(Chat, TheButtonComesBackOnlyWithTheLastUpdateOfATurn) {
  auto held = std::make_shared<THeldDispatcher>();
  auto form = Make("gpt-4o", held);
  form->Memo1->setPlainText("Hi");
  form->Button6->click();
  const std::vector<TStep> steps = RunHeldUpdates(*held, *form);
  ASSERT_EQ(steps.size(), 4u);  // empty line, timing line, reply, enabling
  EXPECT_EQ(steps[2].LastLine, "Answer: From chat");
  for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_TRUE(!steps[i].Enabled && steps[i].Busy) << i;
  EXPECT_TRUE(steps[3].Enabled && !steps[3].Busy);
  EXPECT_EQ(steps[3].LastLine, "Answer: From chat");
}

TEST_F(Chat, AFailingTurnShowsTheErrorLineBeforeTheButtonComesBack) {
  dir.WriteBytes("config.txt", "  \r\n");
  auto held = std::make_shared<THeldDispatcher>();
  auto form = Make("gpt-4o", held);
  // Every turn without a key says the same and sends nothing, the second as
  // the first.
  for (const QString question : {QStringLiteral("Hi"), QStringLiteral("Again")}) {
    SCOPED_TRACE(question.toStdString());
    form->Memo1->setPlainText(question);
    form->Button6->click();
    const std::vector<TStep> steps = RunHeldUpdates(*held, *form);
    ASSERT_EQ(steps.size(), 6u);  // four lines about the key, the error line, the enabling
    EXPECT_EQ(steps[0].LastLine, "API key not found in system.");
    // It names what works: the key box, and the file the key is kept in.
    EXPECT_EQ(steps[1].LastLine, "It is strongly recommended that you set the API key using the \"API key\" button "
                                 "(it is kept in config.txt beside the program).");
    EXPECT_EQ(steps[4].LastLine, "[Error] API key not provided.");
    EXPECT_FALSE(steps[4].Enabled);
    EXPECT_TRUE(steps[5].Enabled && !steps[5].Busy);
    EXPECT_TRUE(server.Requests().empty());
  }
  // The user's entries stay in the transcript.
  EXPECT_EQ(form->Conversation, "User: Hi\r\nUser: Again\r\n");
  // A key given through the key box afterwards is the one the next turn sends.
  form->Button9->click();
  form->Edit1->setText("sk-later");
  form->Button9->click();
  form->Memo1->setPlainText("Now");
  form->Button6->click();
  RunHeldUpdates(*held, *form);
  const auto sent = server.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer sk-later");
  EXPECT_TRUE(MemoLines(form->Memo2).contains("Answer: From chat"));
}

// The output area shows what failed in the teacher's words, not the class
// of the failure, in Japanese captions as in English.
TEST_F(Chat, AFailedTurnInJapaneseShowsTheMessageAlone) {
  dir.WriteBytes("config.txt", "");
  auto form = Make("gpt-4o");
  form->CheckBox2->click();
  form->Memo1->setPlainText("こんにちは");
  form->Button6->click();
  FinishWorkers();
  EXPECT_EQ(MemoLines(form->Memo2).last(), "[Error] APIキーが指定されていません。");
  EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(Chat, AResetDuringTheTurnKeepsTheOldReplyOutOfTheNewTranscript) {
  auto held = std::make_shared<THeldDispatcher>();
  auto form = Make("gpt-4o", held);
  form->Memo1->setPlainText("Hi");
  form->Button6->click();
  form->Button3->click();
  const std::vector<TStep> steps = RunHeldUpdates(*held, *form);
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(MemoLines(form->Memo2).contains("Answer: From chat"));
  EXPECT_TRUE(form->Conversation.isEmpty());
  EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(Chat, UpdatesQueuedAfterTheWindowWentAreDropped) {
  auto held = std::make_shared<THeldDispatcher>();
  auto form = Make("gpt-4o", held);
  form->Memo1->setPlainText("Hi");
  form->Button6->click();
  JoinWorkers();
  form.reset();
  // The turn's updates were queued and run after the window went: each must
  // see it gone (the sanitizers catch a use of the freed window).
  int ran = 0;
  while (held->RunOne()) ++ran;
  EXPECT_GE(ran, 4);  // empty line, timing line, reply, enabling
}

}  // namespace
