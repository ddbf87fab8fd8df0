#include "app/chatter.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/app_errors.h"
#include "app/clock.h"
#include "app/gui_port.h"
#include "app/json_text.h"
#include "app/settings_files.h"
#include "app/text_util.h"
#include "openai/records.h"
#include "openai/service.h"

namespace {

constexpr const char* kCantGetAnswer = "Can't Get Answer";
constexpr const char* kFallbackModel = "gpt-4o";
constexpr int32_t kChatMaxTokens = 2048;
constexpr int32_t kChatHistory = 8;

constexpr const char* kTooFewAnswers = "データが不足しています（プロンプト＋生徒の回答が必要）。";
constexpr const char* kTooFewAnswersEnglish = "Not enough data (the prompt and the students' answers are needed).";

QString UtcStamp(bool withMs) {
  const TNowParts now = NowParts(true);
  const std::tm& utc = now.Fields;
  const int ms = now.Milliseconds;
  char buf[96];
  if (withMs) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
  }
  return QString::fromLatin1(buf);
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A reply without text, as a failure: the file its raw reply was kept in
// is named by its file name (it lies beside the program).
TRequestFailure EmptyReplyFailure(int32_t status, const std::optional<std::filesystem::path>& debugFile) {
  TRequestFailure failure{TFailureKind::EmptyReply, status, std::nullopt, QString(), QString()};
  if (debugFile) failure.DebugFile = QString::fromStdU16String(debugFile->filename().u16string());
  return failure;
}

// Milliseconds since `started`, by the monotonic clock.
int64_t MsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

// The reply of the first choice, trimmed (empty when it holds no text);
// nothing when the reply holds no choice at all.
std::optional<QString> FirstChoiceText(const openai::TCreateChatCompletionResponse* response) {
  if (response == nullptr || response->GetChoices() == nullptr || response->GetChoices()->empty()) return std::nullopt;
  const auto& choice = response->GetChoices()->front();
  QString text;
  if (choice && choice->GetMessage()) text = TrimText(FromUtf8(choice->GetMessage()->Content));
  return text;
}

}  // namespace

QString UserEntry(const QString& text) { return QStringLiteral("User: ") + text + QStringLiteral("\r\n"); }
QString ReplyEntry(const QString& text) { return QStringLiteral("ChatGPT: ") + text + QStringLiteral("\r\n"); }

bool IsGpt5Model(const QString& model) {
  const QString m = TrimText(model).toLower();
  return m.startsWith(QStringLiteral("gpt-5")) || m == QStringLiteral("o3") || m == QStringLiteral("o4-mini");
}

QString NowUtcStr() { return UtcStamp(false); }
QString NowUtcMsStr() { return UtcStamp(true); }

bool IsBlankOrNoAnswer(const QString& text) {
  const QString t = TrimText(text);
  return t.isEmpty() || SameText(t, QStringLiteral("No Answer"));
}

// --- TChatter ---------------------------------------------------------------

TChatter::TChatter(std::shared_ptr<TGuiPort> port, TResponsesTransport transport)
    : FPort(std::move(port)), FTransport(std::move(transport)) {
  if (!FTransport.Log) {
    std::weak_ptr<TGuiPort> weakPort = FPort;
    FTransport.Log = [weakPort](const std::string& line) {
      if (auto p = weakPort.lock()) p->AddLine(FromUtf8(line));
    };
  }
}

TChatter::~TChatter() = default;

void TChatter::WriteHeader() {
  FPort->RunNow([](IWorkbenchWindow& window) { window.AddOutputLine(QString::fromLatin1(kProgramTitle)); });
}

void TChatter::Run() {
  if (Stopped()) return;
  GetClient();
  DoChat();
  if (!FAborted) LogMemo2(QStringLiteral("Goodbye."));
}

void TChatter::Run2() { WriteHeader(); }

void TChatter::Run3(const QString& input) {
  GetClient();
  DoChat3(input);
}

std::string TChatter::GetAPIKey() {
  if (TrimText(FApiKey).isEmpty()) {
    // The program takes its key from the key box and its settings file, not
    // from an environment variable: the advice names what works.
    if (FJapanese) {
      LogMemo2(QStringLiteral("APIキーが設定されていません。"));
      LogMemo2(QStringLiteral("「APIキー」ボタンでAPIキーを設定することを強くお勧めします（プログラムと同じフォルダーの%1に"
                              "保存されます）。")
                   .arg(QString::fromLatin1(kKeyFile.data(), static_cast<qsizetype>(kKeyFile.size()))));
      LogMemo2(QStringLiteral("APIキーを入力してください: "));
    } else {
      LogMemo2(QStringLiteral("API key not found in system."));
      LogMemo2(QStringLiteral("It is strongly recommended that you set the API key using the \"API key\" button (it "
                              "is kept in %1 beside the program).")
                   .arg(QString::fromLatin1(kKeyFile.data(), static_cast<qsizetype>(kKeyFile.size()))));
      LogMemo2(QStringLiteral("Please enter your API key manually: "));
    }
    LogMemo2(QString());
    throw EWorkbenchError(FJapanese ? "APIキーが指定されていません。" : "API key not provided.");
  }
  LogMemo2(QString());
  return FApiKey.toStdString();
}

std::shared_ptr<openai::IOpenAIClient> TChatter::GetClient() {
  // The key is looked at on every turn: a turn without one stops here with
  // the missing-key text and sends nothing, whatever an earlier turn had, and
  // a key set again since the last turn is the one sent.
  const QString current = TrimText(FApiKey);
  if (!FClient || current.isEmpty() || current != FClientKey) {
    FClient.reset();
    const std::string key = TrimText(GetAPIKey());
    auto client = std::make_shared<openai::TOpenAIClient>();
    client->GetConfig()->SetAccessToken(key);
    // The REST requests wait as long as the Responses requests of this object.
    client->GetConfig()->SetRequestFactory(std::make_shared<openai::THttpRestRequestFactory>(FTransport.Http));
    FClient = std::move(client);
    FClientKey = current;
  }
  return FClient;
}

void TChatter::LogMemo2(const QString& line) const { FPort->AddLine(line); }

// --- TChatter40 -------------------------------------------------------------

TChatter40::TChatter40(std::shared_ptr<TGuiPort> port, TResponsesTransport transport)
    : TChatter(std::move(port), std::move(transport)) {}

TChatter40::~TChatter40() = default;

void TChatter40::AddMessage(const std::string& role, const std::string& content) {
  auto message = std::make_unique<openai::TChatCompletionRequestMessage>();
  message->Role = role;
  message->Content = content;
  FMessages.push_back(std::move(message));
}

void TChatter40::EnsureSystemMessage() {
  if (FMessages.empty() || !FMessages.front() || !SameText(FMessages.front()->Role, "system")) {
    AddMessage("system", kDefaultSystemText);
  }
}

std::vector<size_t> TChatter40::HistoryWindow(int32_t maxHistory) const {
  const size_t count = FMessages.size();
  const size_t limit = static_cast<size_t>(std::max<int32_t>(maxHistory, 1));
  std::vector<size_t> window;
  size_t start = count > limit ? count - limit : 0;
  // The instruction stays with the conversation however long it grows.
  if (start > 0 && FMessages.front() && SameText(FMessages.front()->Role, "system")) {
    window.push_back(0);
    ++start;
  }
  for (size_t i = start; i < count; ++i) window.push_back(i);
  return window;
}

void TChatter40::ForgetQuestion() {
  if (!FMessages.empty() && FMessages.back() && SameText(FMessages.back()->Role, "user")) FMessages.pop_back();
}

std::string TChatter40::MessagesJson(int32_t maxHistory) {
  EnsureSystemMessage();
  std::string out = "[";
  for (const size_t i : HistoryWindow(maxHistory)) {
    const auto& message = FMessages[i];
    if (!message) continue;
    if (out.size() > 1) out += ',';
    out += "{\"role\":" + JsonQuote(message->Role) + ",\"content\":" + JsonQuote(message->Content) + "}";
  }
  out += ']';
  return out;
}

std::string TChatter40::SingleTurnBody(const QString& systemPrompt, const QString& userContent) {
  // Each answer is scored on its own: earlier answers of the batch never
  // travel with a later one.
  FMessages.clear();
  const QString prompt = TrimText(systemPrompt);
  AddMessage("system", prompt.isEmpty() ? std::string(kDefaultSystemText) : prompt.toStdString());
  AddMessage("user", userContent.toStdString());
  return BuildResponsesBodyFromMessages(FModel.toStdString(), MessagesJson(8), false, 2000);
}

QString TChatter40::AskSingleTurn(const QString& systemPrompt, const QString& userContent) {
  return DoSendResponses(FApiKey, SingleTurnBody(systemPrompt, userContent));
}

QString TChatter40::DoSendResponses(const QString& apiKey, const std::string& body) {
  try {
    const QString text = TrimText(FromUtf8(SendResponsesNonStream(FTransport, apiKey.toStdString(), body)));
    return text.isEmpty() ? QStringLiteral("Can't Get Answer") : text;
  } catch (const std::exception&) {
    return QStringLiteral("Can't Get Answer");
  }
}

void TChatter40::Pause(int32_t ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int32_t>(ms, 0));
  while (!Stopped() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(50), until - std::chrono::steady_clock::now()));
  }
}

TChatter40::TScored TChatter40::ScoreAnswer(int32_t index, const QString& systemPrompt, const QString& answer) {
  std::string body;
  try {
    body = SingleTurnBody(systemPrompt, answer);
  } catch (const std::exception& e) {
    return {QString(), ClassifyRequestFailure(e)};
  }
  const std::vector<int32_t>& pauses = FTransport.Retry.PausesMs;
  for (size_t attempt = 0;; ++attempt) {
    try {
      std::optional<std::filesystem::path> debugFile;
      const QString text =
          TrimText(FromUtf8(SendResponsesNonStream(FTransport, FApiKey.toStdString(), body, &debugFile)));
      // A reply without text is no answer: the row says why, like any failure.
      if (text.isEmpty()) return {QString::fromLatin1(kCantGetAnswer), EmptyReplyFailure(200, debugFile)};
      return {text, std::nullopt};
    } catch (const std::exception& e) {
      TRequestFailure failure = ClassifyRequestFailure(e);
      if (!MayTryAgain(failure) || attempt >= pauses.size() || Stopped()) {
        return {QString::fromLatin1(kCantGetAnswer), std::move(failure)};
      }
      const int64_t asked = failure.RetryAfterSeconds ? int64_t{*failure.RetryAfterSeconds} * 1000 : pauses[attempt];
      const auto pauseMs = static_cast<int32_t>(std::min<int64_t>(asked, FTransport.Retry.LongestPauseMs));
      const auto tries = static_cast<int32_t>(pauses.size() + 1);
      LogMemo2((FJapanese ? QStringLiteral("[#%1] HTTP %2: %3秒後にもう一度送ります（%4回目/%5回）")
                          : QStringLiteral("[#%1] HTTP %2: trying again in %3 s (try %4 of %5)"))
                   .arg(QString::number(index), QString::number(failure.Status),
                        QString::number((pauseMs + 999) / 1000), QString::number(attempt + 2),
                        QString::number(tries)));
      Pause(pauseMs);
      if (Stopped()) return {QString::fromLatin1(kCantGetAnswer), std::move(failure)};
    }
  }
}

void TChatter40::DoChat() {
  const qsizetype n = FAnswers.size();
  if (n < 2) {
    LogMemo2(QString::fromUtf8(FJapanese ? kTooFewAnswers : kTooFewAnswersEnglish));
    return;
  }
  const QString fixedModel = TrimText(FModel);
  const QString routeLabel = QStringLiteral("/responses");
  const QString systemPrompt = FAnswers.at(0);
  int32_t endIdx = static_cast<int32_t>(n - 1);
  while (endIdx > 0 && IsBlankOrNoAnswer(FAnswers.at(endIdx))) --endIdx;

  FPort->Post([endIdx](IWorkbenchWindow& window) {
    window.ResizeReplies(endIdx + 1);
    window.StartProgress(endIdx);
  });

  auto logAnswer = [this](int32_t idx, const QString& reply) {
    FPort->Post([idx, reply](IWorkbenchWindow& window) {
      window.AddOutputLine(QStringLiteral("[%1] Answer: %2").arg(QString::number(idx), reply));
      window.SetProgress(idx);
    });
  };
  auto storeReply = [this](int32_t idx, const QString& reply) {
    FPort->Post([idx, reply](IWorkbenchWindow& window) { window.StoreReply(idx, reply); });
  };

  for (int32_t i = 1; i <= endIdx; ++i) {
    // A stopped batch sends nothing more; what it would still report is
    // dropped by its port.
    if (Stopped()) return;
    const QString answer = FAnswers.at(i);
    if (IsBlankOrNoAnswer(answer)) {
      const QString reply = QStringLiteral("No Answer");
      storeReply(i, reply);
      FPort->Post([i](IWorkbenchWindow& window) {
        window.AddOutputLine(
            QStringLiteral("[%1] skipped (empty or No Answer) [#%2]").arg(NowUtcMsStr(), QString::number(i)));
      });
      logAnswer(i, reply);
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    TScored scored;
    try {
      scored = ScoreAnswer(i, systemPrompt, answer);
    } catch (const std::exception& e) {
      scored = {QString(), ClassifyRequestFailure(e)};
    }
    // A batch stopped while it waited keeps nothing of the answer.
    if (Stopped()) return;
    const auto elapsed = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    QString reply = scored.Reply;
    if (reply.isEmpty()) reply = QStringLiteral("Could not retrieve an answer.");
    storeReply(i, reply);
    FPort->Post([elapsed, routeLabel, fixedModel, i](IWorkbenchWindow& window) {
      window.AddOutputLine(QStringLiteral("[%1] %2 ms via %3 model=%4 [#%5]")
                             .arg(NowUtcMsStr(), QString::number(elapsed), routeLabel, fixedModel,
                                  QString::number(i)));
    });
    if (scored.Failure) {
      // The reason goes beside the reply, in plain words and with the
      // server's own message for whoever looks into it.
      const int32_t waitSeconds = WaitSeconds();
      QString why = (FJapanese ? QStringLiteral("[#%1] 回答なし: ") : QStringLiteral("[#%1] No reply: "))
                        .arg(QString::number(i)) +
                    PlainFailureText(*scored.Failure, FJapanese, waitSeconds);
      // The server's own words, on one short line, for whoever looks into
      // it; a time-out and an empty reply are told whole by the sentence.
      const TFailureKind kind = scored.Failure->Kind;
      const QString detail = FailureLogDetail(*scored.Failure, waitSeconds);
      if (kind != TFailureKind::Other && kind != TFailureKind::TimedOut && kind != TFailureKind::EmptyReply &&
          !detail.isEmpty()) {
        why += QStringLiteral(" (") + detail + QStringLiteral(")");
      }
      LogMemo2(why);
    }
    logAnswer(i, reply);
    if (const std::optional<QString> stopped = StopText(scored.Failure, i, endIdx)) {
      // Every further request would be refused the same way.
      FAborted = true;
      FPort->Post([stopped = *stopped](IWorkbenchWindow& window) { window.ShowBatchStopped(stopped); });
      return;
    }
  }
  FPort->Post([](IWorkbenchWindow& window) { window.ShowCompleted(); });
}

std::optional<QString> TChatter40::StopText(const std::optional<TRequestFailure>& failure, int32_t index,
                                            int32_t count) const {
  if (!failure) return std::nullopt;
  const QString i = QString::number(index);
  const QString n = QString::number(count);
  switch (failure->Kind) {
    case TFailureKind::KeyRefused:
      return FJapanese ? QStringLiteral("一括問合せを%1件目（全%2件）で止めました。APIキーを直してから、もう一度一括問合せを実行"
                                        "してください。")
                             .arg(i, n)
                       : QStringLiteral("The batch stopped at answer %1 of %2: the API key was refused. Set the right "
                                        "key with the \"API key\" button and run the batch again.")
                             .arg(i, n);
    case TFailureKind::RegionUnsupported:
      return FJapanese ? QStringLiteral("一括問合せを%1件目（全%2件）で止めました。このコンピューターが接続している国・地域では"
                                        "OpenAIのAPIが提供されていません。APIが提供されている国・地域から、もう一度一括問合せを"
                                        "実行してください。")
                             .arg(i, n)
                       : QStringLiteral("The batch stopped at answer %1 of %2: the OpenAI API is not offered in the "
                                        "country or region this computer connects from. Run the batch again from a "
                                        "country or region where it is offered.")
                             .arg(i, n);
    case TFailureKind::ModelUnavailable:
      return FJapanese ? QStringLiteral("一括問合せを%1件目（全%2件）で止めました。選んだモデルはこのAPIキーでは使えません。"
                                        "「モデル」ボタンで別のモデルを選んでから、もう一度一括問合せを実行してください。")
                             .arg(i, n)
                       : QStringLiteral("The batch stopped at answer %1 of %2: the chosen model is not available to "
                                        "this API key. Choose another model with the \"Model\" button and run the "
                                        "batch again.")
                             .arg(i, n);
    default:
      return std::nullopt;
  }
}

void TChatter40::LogChat(int64_t elapsedMs, const QString& text) const {
  LogMemo2(QStringLiteral("[%1] %2 ms %3").arg(NowUtcStr(), QString::number(elapsedMs), text));
}

std::unique_ptr<openai::TCreateChatCompletionResponse> TChatter40::SendChatCompletion(const std::string& model) {
  openai::TCreateChatCompletionRequest request;
  request.Model = model;
  request.SetMaxTokens(kChatMaxTokens);
  // Copies: the history keeps its own records.
  for (const size_t i : HistoryWindow(kChatHistory)) {
    if (!FMessages[i]) continue;
    auto copy = std::make_unique<openai::TChatCompletionRequestMessage>();
    copy->Role = FMessages[i]->Role;
    copy->Content = FMessages[i]->Content;
    request.GetMessages()->push_back(std::move(copy));
  }
  return GetClient()->OpenAI()->CreateChatCompletion(request);
}

QString TChatter40::AskQuestion(const QString& question) {
  EnsureSystemMessage();
  AddMessage("user", question.toStdString());
  FLastFailure.reset();
  // The model as the user chose it, without blanks a hand-edited settings
  // file may have left around it.
  const QString model = TrimText(FModel);
  const QString cantGetAnswer = QString::fromLatin1(kCantGetAnswer);
  // A question without an answer leaves the history: the next turn does not
  // send it again.
  auto failed = [this, &cantGetAnswer](TRequestFailure failure) {
    ForgetQuestion();
    FLastFailure = std::move(failure);
    return cantGetAnswer;
  };

  // A failure's detail in a log line: the server's own words on one line,
  // not the clients' "Request failed" and "status:" lines or their wording
  // of a time-out.
  const int32_t waitSeconds = WaitSeconds();
  auto detail = [waitSeconds](const TRequestFailure& failure) { return FailureLogDetail(failure, waitSeconds); };

  if (IsGpt5Model(model)) {
    const std::string body =
        BuildResponsesBodyFromMessages(model.toStdString(), MessagesJson(kChatHistory), false, kChatMaxTokens);
    const auto started = std::chrono::steady_clock::now();
    TRequestFailure first;
    try {
      std::optional<std::filesystem::path> debugFile;
      const std::string text = SendResponsesNonStream(FTransport, FApiKey.toStdString(), body, &debugFile);
      const int64_t elapsed = MsSince(started);
      const QString trimmed = TrimText(FromUtf8(text));
      LogChat(elapsed, QStringLiteral("[CHAT] via /responses model=") + model);
      // An answer without text is no answer: it is told like a failure, and
      // neither it nor the question travels with the next turn.
      if (trimmed.isEmpty()) return failed(EmptyReplyFailure(200, debugFile));
      AddMessage("assistant", trimmed.toStdString());
      return trimmed;
    } catch (const std::exception& e) {
      first = ClassifyRequestFailure(e);
      LogChat(MsSince(started), QStringLiteral("[CHAT-EXC] /responses ") + detail(first));
    }
    // The same server that did not answer in time, refused the key, or does
    // not serve the country, does no better on the other route: the person
    // is not kept waiting twice.
    if (first.Kind == TFailureKind::TimedOut || first.Kind == TFailureKind::KeyRefused ||
        first.Kind == TFailureKind::RegionUnsupported) {
      return failed(first);
    }

    const auto fallbackStarted = std::chrono::steady_clock::now();
    try {
      const auto response = SendChatCompletion(kFallbackModel);
      const int64_t elapsed = MsSince(fallbackStarted);
      const std::optional<QString> result = FirstChoiceText(response.get());
      if (result && !result->isEmpty()) {
        AddMessage("assistant", result->toStdString());
        LogChat(elapsed, QStringLiteral("[CHAT-FB] via /chat model=") + QString::fromLatin1(kFallbackModel));
        return *result;
      }
      LogChat(elapsed, QStringLiteral("[CHAT-FB] via /chat (empty)"));
    } catch (const std::exception& e) {
      LogChat(MsSince(fallbackStarted), QStringLiteral("[CHAT-FB-EXC] /chat ") + detail(ClassifyRequestFailure(e)));
    }
    // What went wrong with the model the teacher chose is what counts.
    return failed(first);
  }

  const auto started = std::chrono::steady_clock::now();
  try {
    const auto response = SendChatCompletion(model.toStdString());
    const int64_t elapsed = MsSince(started);
    const std::optional<QString> result = FirstChoiceText(response.get());
    LogChat(elapsed, QStringLiteral("[CHAT] via /chat model=") + model);
    // Without a choice, or with a choice without text, nothing joins the
    // history, the question neither.
    if (!result) return failed(TRequestFailure{TFailureKind::BadReply, 200, std::nullopt, QString(), QString()});
    if (result->isEmpty()) return failed(EmptyReplyFailure(200, std::nullopt));
    AddMessage("assistant", result->toStdString());
    return *result;
  } catch (const std::exception& e) {
    const TRequestFailure failure = ClassifyRequestFailure(e);
    LogChat(MsSince(started), QStringLiteral("[CHAT-EXC] /chat ") + detail(failure));
    return failed(failure);
  }
}

int32_t TChatter40::WaitSeconds() const {
  return (FTransport.Http.TotalTimeoutMs > 0 ? FTransport.Http.TotalTimeoutMs : FTransport.Http.ResponseTimeoutMs) /
         1000;
}

void TChatter40::StreamQuestion(const QString& question, const QString& apiKey, const QString& model,
                                TDeltaProc onDelta, TNoArgProc onDone) {
  EnsureSystemMessage();
  AddMessage("user", question.toStdString());
  const std::string json = MessagesJson(kChatHistory);
  const std::string fixedModel = TrimText(model).toStdString();
  if (IsStreamedThroughResponses(fixedModel)) {
    const std::string body = BuildResponsesBodyFromMessages(fixedModel, json, true, kChatMaxTokens);
    StreamResponses(apiKey.toStdString(), fixedModel, body, std::move(onDelta), std::move(onDone));
  } else {
    StreamChatCompletion(apiKey.toStdString(), fixedModel, json, std::move(onDelta), std::move(onDone));
  }
}

void TChatter40::DoChat3(const QString& input) {
  if (input.isEmpty()) return;
  // The history carries the earlier turns, each message once; the question
  // is this turn's text alone. (Sending the whole transcript as well carried
  // the conversation twice in every request.)
  const QString reply = AskQuestion(input);
  if (reply.isEmpty()) {
    LogMemo2(QStringLiteral("Could not retrieve an answer."));
    return;
  }
  FPort->Post([reply, transcript = FTranscript](IWorkbenchWindow& window) {
    window.ShowChatAnswer(reply, transcript);
  });
  if (FLastFailure) LogMemo2(PlainFailureText(*FLastFailure, FJapanese, WaitSeconds()));
}
