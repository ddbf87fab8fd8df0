#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/json_text.h"
#include "app/request_failure.h"
#include "app/main_form.h"
#include "app/support/workbench_fixture.h"
#include "support/local_http_server.h"

namespace {

// Replies "Score for <answer>" to each request, or what the test sets.
class Batch : public ::testing::Test {
 protected:
  Batch()
      : server([this](const TLocalHttpServer::Request& r) { return Answer(r); }), root(server.Root()) {
    dir.WriteBytes("config.txt", "sk-good");
  }

  TLocalHttpServer::Reply Answer(const TLocalHttpServer::Request& r) {
    if (r.Header("Authorization") != "Bearer sk-good") {
      return {401, R"({"error":{"message":"Incorrect API key provided: sk-bad.","type":"invalid_request_error"}})"};
    }
    const auto items = ResponsesInputItems(r.Body);
    const std::string answer = items.empty() ? std::string() : items.back().second;
    return {200, ResponsesReplyJson("Score for " + answer), "application/json", delayMs.load()};
  }

  std::unique_ptr<TForm1> Make() { return std::make_unique<TForm1>(TestServices(dir.Path(), dialogs)); }

  static void Store(TForm1& form, const QString& text, QPushButton* button) {
    form.Memo1->setPlainText(text);
    button->click();
  }

  // Output lines after the two of start-up.
  static QStringList BatchLines(TForm1& form) { return MemoLines(form.Memo2).mid(2); }

  // Input items of each request, as (role, text) pairs.
  std::vector<std::vector<std::pair<std::string, std::string>>> SentItems() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> all;
    for (const auto& r : server.Requests()) {
      all.push_back(ResponsesInputItems(r.Body));
    }
    return all;
  }

  static void ExpectTiming(const QString& line, int index, const char* model) {
    const QRegularExpression re(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\\] \\d+ ms via "
                                               "/responses model=%1 \\[#%2\\]$")
                                    .arg(QRegularExpression::escape(model))
                                    .arg(index));
    EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
  }

  static void ExpectSkip(const QString& line, int index) {
    const QRegularExpression re(
        QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\\] skipped \\(empty or No Answer\\) \\[#%1\\]$")
            .arg(index));
    EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
  }

  TTempDir dir;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
  std::atomic<int> delayMs{0};
  TLocalHttpServer server;
  TScopedApiRoot root;
};

TEST_F(Batch, ScoresEachAnswerAloneWithLinesProgressAndReplies) {
  auto form = Make();
  Store(*form, "Score 0-5.", form->Button7);
  Store(*form, "Photosynthesis makes sugar.", form->Button1);
  Store(*form, "   ", form->Button1);
  Store(*form, "光合成", form->Button1);
  form->Button2->click();
  EXPECT_FALSE(form->Button2->isEnabled());
  FinishWorkers();

  const QStringList lines = BatchLines(*form);
  ASSERT_EQ(lines.size(), 8) << lines.join("|").toStdString();
  EXPECT_EQ(lines[0], "");
  ExpectTiming(lines[1], 1, "gpt-4");
  EXPECT_EQ(lines[2], "[1] Answer: Score for Photosynthesis makes sugar.");
  ExpectSkip(lines[3], 2);
  EXPECT_EQ(lines[4], "[2] Answer: No Answer");
  ExpectTiming(lines[5], 3, "gpt-4");
  EXPECT_EQ(lines[6], "[3] Answer: Score for 光合成");
  EXPECT_EQ(lines[7], "Goodbye.");

  EXPECT_EQ(form->Ans_Questions,
            QStringList({"", "Score for Photosynthesis makes sugar.", "No Answer", "Score for 光合成"}));
  EXPECT_EQ(form->ProgressBar1->maximum(), 3);
  EXPECT_EQ(form->ProgressBar1->value(), 3);
  EXPECT_FALSE(form->Label3->isHidden());
  EXPECT_FALSE(form->Button2->isEnabled());

  // Every request carries the prompt and its own answer, nothing of another student.
  using Items = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(SentItems(), (std::vector<Items>{{{"system", "Score 0-5."}, {"user", "Photosynthesis makes sugar."}},
                                             {{"system", "Score 0-5."}, {"user", "光合成"}}}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].Body.find(R"("text":"\u5149\u5408\u6210")"), std::string::npos) << requests[1].Body;
  EXPECT_NE(requests[0].Body.find(R"("max_output_tokens": 2000,  "stream": false})"), std::string::npos);

  form->Button5->click();
  EXPECT_EQ(MemoLines(form->Memo3).mid(3, 3), QStringList({"Photosynthesis makes sugar.",
                                                            "Score for Photosynthesis makes sugar.", " "}));
  form->Button3->click();
  EXPECT_TRUE(form->Button2->isEnabled());
}

TEST_F(Batch, TrailingBlankAnswersAreNotSentAndPromptDefaults) {
  dir.WriteBytes("config2.txt", " gpt-5\r\n");  // hand-edited, with blanks and a line break
  auto form = Make();
  Store(*form, "first", form->Button1);
  Store(*form, "no answer", form->Button1);
  Store(*form, " NO ANSWER ", form->Button1);
  form->Button2->click();
  FinishWorkers();

  const QStringList lines = BatchLines(*form);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  ExpectTiming(lines[1], 1, "gpt-5");
  EXPECT_EQ(lines[2], "[1] Answer: Score for first");
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Score for first"}));
  EXPECT_EQ(form->ProgressBar1->maximum(), 1);
  using Items = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(SentItems(), (std::vector<Items>{{{"system", "You are a helpful assistant."}, {"user", "first"}}}));
  EXPECT_NE(server.Requests()[0].Body.find(R"({  "model": "gpt-5",)"), std::string::npos);
}

TEST_F(Batch, WithoutAnswersOnlyTheShortageIsReported) {
  auto form = Make();
  form->Ans_Questions = {"", "old"};
  Store(*form, "prompt", form->Button7);
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(BatchLines(*form),
            QStringList({"", "Not enough data (the prompt and the students' answers are needed).", "Goodbye."}));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "old"}));
  form->Button3->click();
  form->CheckBox2->click();  // Japanese captions
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(MemoLines(form->Memo2).mid(2),
            QStringList({"", "データが不足しています（プロンプト＋生徒の回答が必要）。", "Goodbye."}));
}

// Every later request would be refused the same way: the batch stops at
// the first refusal, says why, and can run again once the key is set.
TEST_F(Batch, AWrongKeyStopsTheBatchWithAMessageThatSaysSo) {
  dir.WriteBytes("config.txt", "sk-bad");
  auto form = Make();
  Store(*form, "a", form->Button1);
  Store(*form, "b", form->Button1);
  form->Button2->click();
  FinishWorkers();
  const QStringList lines = BatchLines(*form);
  const QString stopped = "The batch stopped at answer 1 of 2: the API key was refused. Set the right key with the "
                          "\"API key\" button and run the batch again.";
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
  ExpectTiming(lines[1], 1, "gpt-4");
  EXPECT_EQ(lines[2], "[#1] No reply: The server refused the API key (HTTP 401). Set the right key with the \"API "
                      "key\" button, then try again. (HTTP 401 /responses error: Incorrect API key provided: sk-bad.)");
  EXPECT_EQ(lines[3], "[1] Answer: Can't Get Answer");
  EXPECT_EQ(lines[4], stopped);
  EXPECT_EQ(dialogs->Messages, QStringList({stopped}));
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Can't Get Answer", ""}));
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(form->Label3->isHidden());
  EXPECT_TRUE(form->Button2->isEnabled());

  // In Japanese the same, in Japanese.
  dialogs->Messages.clear();
  form->change_lang = true;
  form->Button2->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].startsWith("一括問合せを1件目（全2件）で止めました。")) << dialogs->Messages[0].toStdString();
  EXPECT_TRUE(MemoText(form->Memo2).contains("[#1] 回答なし: サーバーがAPIキーを受け付けませんでした（HTTP 401）。"));
}

// 429 and 5xx are the server's passing trouble: the request is tried again
// after a pause (the one the server asks for, where it asks), a bounded
// number of times; other failures each leave a line that says why.
TEST_F(Batch, PassingTroubleIsTriedAgainAndEveryFailureSaysWhy) {
  std::atomic<int> calls{0};
  server.SetHandler([&calls](const TLocalHttpServer::Request& r) -> TLocalHttpServer::Reply {
    const auto items = ResponsesInputItems(r.Body);
    const std::string answer = items.empty() ? std::string() : items.back().second;
    const int call = ++calls;
    if (answer == "busy") {  // 429 with Retry-After, then 503, then an answer
      if (call == 1) return {429, R"({"error":{"message":"Rate limit reached"}})", "application/json", 0, {}, {{"Retry-After", "1"}}};
      if (call == 2) return {503, "unavailable", "text/plain"};
      return {200, ResponsesReplyJson("Score for busy")};
    }
    if (answer == "down") return {500, "boom", "text/plain"};
    if (answer == "garbled") return {200, "<html>not json</html>", "text/html"};
    if (answer == "cut") {
      TLocalHttpServer::Reply cut{200, ResponsesReplyJson("never whole")};
      cut.CutAfter = 10;
      return cut;
    }
    return {200, ResponsesReplyJson("Score for " + answer)};
  });
  auto form = Make();
  for (const char* answer : {"busy", "down", "garbled", "cut"}) Store(*form, answer, form->Button1);
  const auto started = std::chrono::steady_clock::now();
  form->Button2->click();
  FinishWorkers();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "Retry-After was not waited for";
  EXPECT_EQ(form->Ans_Questions,
            QStringList({"", "Score for busy", "Can't Get Answer", "Can't Get Answer", "Can't Get Answer"}));
  // The first answer took three requests; the one the server kept failing,
  // four (three more tries); the others one each.
  EXPECT_EQ(server.Requests().size(), 3u + 4u + 1u + 1u);
  const QStringList lines = BatchLines(*form);
  const QString all = lines.join("\n");
  EXPECT_TRUE(lines.contains("[#1] HTTP 429: trying again in 1 s (try 2 of 4)")) << all.toStdString();
  EXPECT_TRUE(lines.contains("[#1] HTTP 503: trying again in 1 s (try 3 of 4)")) << all.toStdString();
  EXPECT_TRUE(lines.contains("[#2] HTTP 500: trying again in 1 s (try 4 of 4)")) << all.toStdString();
  EXPECT_TRUE(lines.contains("[#2] No reply: The server had a problem of its own (HTTP 500). Wait a while and try "
                             "again. (HTTP 500 /responses: boom)"))
      << all.toStdString();
  EXPECT_TRUE(lines.contains("[#3] No reply: The server's reply could not be read. Try again later. (Invalid JSON from "
                             "/responses)"))
      << all.toStdString();
  EXPECT_TRUE(all.contains("[#4] No reply: The server could not be reached, or the connection broke off. Check the "
                           "internet connection and try again. (no whole reply from " +
                           QString::fromStdString(server.Root()) + "/v1/responses)"))
      << all.toStdString();
  EXPECT_EQ(lines.last(), "Goodbye.");
  EXPECT_FALSE(form->Label3->isHidden());
}

// A reply without text is a failure like the others: the row's reason line
// says so and names the file the raw reply was kept in; the batch goes on.
TEST_F(Batch, AnAnswerWithoutTextGetsItsReasonLine) {
  server.SetHandler([](const TLocalHttpServer::Request& r) -> TLocalHttpServer::Reply {
    const auto items = ResponsesInputItems(r.Body);
    if (!items.empty() && items.back().second == "silent") return {200, R"({"output":[],"status":"incomplete"})"};
    return {200, ResponsesReplyJson("Score")};
  });
  auto form = Make();
  Store(*form, "silent", form->Button1);
  Store(*form, "spoken", form->Button1);
  form->Button2->click();
  FinishWorkers();
  const QStringList lines = BatchLines(*form);
  ASSERT_EQ(lines.size(), 7) << lines.join("|").toStdString();
  const QRegularExpression why(
      "^\\[#1\\] No reply: The model answered without any text\\. Try again; if it goes on, choose another model with "
      "the \"Model\" button\\. The server's reply is kept in (responses_debug_\\d{8}_\\d{6}_\\d{3}\\.json) beside the "
      "program\\.$");
  const QRegularExpressionMatch match = why.match(lines[2]);
  ASSERT_TRUE(match.hasMatch()) << lines[2].toStdString();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / match.captured(1).toStdString()));
  EXPECT_EQ(lines[3], "[1] Answer: Can't Get Answer");
  EXPECT_EQ(lines[5], "[2] Answer: Score");
  EXPECT_EQ(lines[6], "Goodbye.");
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Can't Get Answer", "Score"}));
  EXPECT_FALSE(form->Label3->isHidden());
  EXPECT_EQ(server.Requests().size(), 2u);  // not tried again: the model answered
}

// A country the API is not offered in, and a model the key may not use,
// meet every further request too: the batch stops at the first, says which,
// and can run again once it is mended.
TEST_F(Batch, RefusalsOfEveryRequestStopTheBatchAndSayWhich) {
  struct Case {
    const char* Name;
    std::string Body;
    const char* Why;
    const char* Stopped;
  };
  const Case cases[] = {
      {"country",
       R"({"error":{"code":"unsupported_country_region_territory","message":"Country, region, or territory not )"
       R"(supported","type":"request_forbidden"}})",
       "[#1] No reply: The server refused the request because the OpenAI API is not offered in the country or region "
       "this computer connects from (HTTP 403). The API key is not at fault; use the workbench from a country or "
       "region where the API is offered. (HTTP 403 /responses error: Country, region, or territory not supported)",
       "The batch stopped at answer 1 of 2: the OpenAI API is not offered in the country or region this computer "
       "connects from. Run the batch again from a country or region where it is offered."},
      {"model",
       R"({"error":{"message":"Project `proj_abc` does not have access to model `gpt-4`","code":"model_not_found"}})",
       "[#1] No reply: The server says the chosen model is not available to this API key (HTTP 403). Choose another "
       "model with the \"Model\" button, or allow the key's project that model in the OpenAI account, then try "
       "again. (HTTP 403 /responses error: Project `proj_abc` does not have access to model `gpt-4`)",
       "The batch stopped at answer 1 of 2: the chosen model is not available to this API key. Choose another model "
       "with the \"Model\" button and run the batch again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    server.SetHandler([&c](const TLocalHttpServer::Request&) { return TLocalHttpServer::Reply{403, c.Body}; });
    const size_t before = server.Requests().size();
    dialogs->Messages.clear();
    auto form = Make();
    Store(*form, "a", form->Button1);
    Store(*form, "b", form->Button1);
    form->Button2->click();
    FinishWorkers();
    const QStringList lines = BatchLines(*form);
    ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
    EXPECT_EQ(lines[2], c.Why);
    EXPECT_EQ(lines[4], c.Stopped);
    EXPECT_EQ(dialogs->Messages, QStringList({c.Stopped}));
    EXPECT_EQ(server.Requests().size(), before + 1);
    EXPECT_TRUE(form->Button2->isEnabled());
  }
}

TEST_F(Batch, ABlankKeyStopsTheBatchWithoutEchoingIt) {
  dir.WriteBytes("config.txt", " \r\n");
  auto form = Make();
  Store(*form, "a", form->Button1);
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(BatchLines(*form),
            QStringList({"API key not found in system.",
                         "It is strongly recommended that you set the API key using the \"API key\" button (it is "
                         "kept in config.txt beside the program).",
                         "Please enter your API key manually: ", "", "API key not provided."}));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(form->Label3->isHidden());

  form->Button3->click();
  form->CheckBox2->click();  // the same in Japanese captions
  Store(*form, "a", form->Button1);
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(MemoLines(form->Memo2).mid(2),  // after the lines of the reset and the switch
            QStringList({"APIキーが設定されていません。",
                         "「APIキー」ボタンでAPIキーを設定することを強くお勧めします（プログラムと同じフォルダーのconfig.txtに"
                         "保存されます）。",
                         "APIキーを入力してください: ", "", "APIキーが指定されていません。"}));
  EXPECT_TRUE(server.Requests().empty());
}

// A batch stopped for want of a key sent nothing: once the key is set with
// the "API key" button, as its lines advise, the same answers go out, and
// only then does the button wait for a start-over.
TEST_F(Batch, ABatchWithoutAKeyRunsOnceTheKeyIsSet) {
  dir.WriteBytes("config.txt", "");
  auto form = Make();
  Store(*form, "a", form->Button1);
  Store(*form, "b", form->Button1);
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(BatchLines(*form).last(), "API key not provided.");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(form->Button2->isEnabled());

  form->Button9->click();
  form->Edit1->setText("sk-good");
  form->Button9->click();
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Score for a", "Score for b"}));
  EXPECT_EQ(BatchLines(*form).last(), "Goodbye.");
  EXPECT_FALSE(form->Button2->isEnabled());
}

TEST_F(Batch, AnUnreachableServerGivesCantGetAnswer) {
  TScopedApiRoot refused(TLocalHttpServer::RefusingRoot());
  auto form = Make();
  Store(*form, "a", form->Button1);
  form->Button2->click();
  FinishWorkers();
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Can't Get Answer"}));
  EXPECT_EQ(BatchLines(*form).last(), "Goodbye.");
}

TEST_F(Batch, TheWindowStaysUsableAndMayCloseWhileARequestWaits) {
  delayMs = 1500;
  auto form = Make();
  Store(*form, "a", form->Button1);
  form->Button2->click();
  // The request is out (on a loaded machine the worker may take a while to
  // send it); its reply is held back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.Requests().size(), 1u) << "the request never reached the server";
  // The GUI thread is free while the worker waits: commands still run.
  RunQueuedUpdates();
  Store(*form, "typed meanwhile", form->Button1);
  EXPECT_EQ(form->Ask_Questions.size(), 3);
  form->close();
  form.reset();
  FinishWorkers();  // the worker's late updates find no window and are dropped
  EXPECT_EQ(server.Requests().size(), 1u);
}

// "Inquiry and array initialization" while a batch waits for its first
// reply: the batch sends no further request, and nothing of it (reply,
// line, progress, "Completed!") lands in the workspace begun afresh; a new
// batch then runs on its own.
TEST_F(Batch, StartingOverStopsTheBatchInFlight) {
  delayMs = TLocalHttpServer::HoldUntilReleased;
  auto form = Make();
  Store(*form, "Score 0-5.", form->Button7);
  for (const char* answer : {"first", "second", "third"}) Store(*form, answer, form->Button1);
  form->Button2->click();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.Requests().size(), 1u) << "the first request never reached the server";
  RunQueuedUpdates();  // the batch's start: the reply list sized, the bar set
  ASSERT_EQ(form->Ans_Questions.size(), 4);

  form->Button3->click();
  EXPECT_TRUE(form->Button2->isEnabled());
  delayMs = 0;
  server.ReleaseHeld();
  FinishWorkers();
  EXPECT_EQ(server.Requests().size(), 1u) << "a request was sent after the reset";
  EXPECT_EQ(MemoLines(form->Memo2), QStringList({"Please make a new inquiry."}));
  EXPECT_TRUE(form->Ans_Questions.isEmpty());
  EXPECT_EQ(form->ProgressBar1->value(), 0);
  EXPECT_TRUE(form->Label3->isHidden());

  Store(*form, "anew", form->Button1);
  form->Button2->click();
  FinishWorkers();
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(form->Ans_Questions, QStringList({"", "Score for anew"}));
  EXPECT_EQ(MemoLines(form->Memo2).last(), "Goodbye.");
}

// Retry-After holds seconds or an HTTP date; anything else is no pause asked.
// The server's error code, then its message, then the status.
TEST(RequestFailure, RefusalsAreToldApartByTheServersCode) {
  const struct {
    int32_t Status;
    const char* Code;
    const char* Message;
    TFailureKind Kind;
  } cases[] = {
      {403, "unsupported_country_region_territory", "", TFailureKind::RegionUnsupported},
      {403, "", "Country, region, or territory not supported", TFailureKind::RegionUnsupported},
      {403, "model_not_found", "Project `p` does not have access to model `gpt-5`", TFailureKind::ModelUnavailable},
      {403, "", "Project `p` does not have access to model `gpt-5`", TFailureKind::ModelUnavailable},
      {404, "model_not_found", "The model `gpt-9` does not exist or you do not have access to it.",
       TFailureKind::ModelUnavailable},
      {403, "model_not_allowed", "", TFailureKind::ModelUnavailable},
      {403, "", "", TFailureKind::KeyRefused},
      {401, "invalid_api_key", "Incorrect API key provided", TFailureKind::KeyRefused},
      {404, "", "no such path", TFailureKind::Refused},
      {429, "insufficient_quota", "", TFailureKind::RateLimited},
      {503, "", "", TFailureKind::ServerError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfRefusal(c.Status, c.Code, c.Message), c.Kind) << c.Status << " " << c.Code << " " << c.Message;
  }
}

TEST(RequestFailure, RetryAfterIsSecondsOrADate) {
  const int64_t now = 1445412480;  // Wed, 21 Oct 2015 07:28:00 GMT
  const struct {
    const char* Value;
    std::optional<int32_t> Seconds;
  } cases[] = {
      {"120", 120},
      {" 7 ", 7},
      {"0", 0},
      {"Wed, 21 Oct 2015 07:28:30 GMT", 30},
      {"Wed, 21 Oct 2015 07:27:00 GMT", 0},  // already past
      {"99999999999999999999", INT32_MAX},
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRetryAfter(c.Value, now), c.Seconds) << c.Value;
}

}  // namespace
