#include "app/chatter.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

#include "app/app_errors.h"
#include "app/clock.h"
#include "app/gui_port.h"
#include "app/json_text.h"
#include "app/main_form.h"
#include "app/text_util.h"
#include "openai/records.h"
#include "openai/service.h"

namespace {

constexpr const char* kCantGetAnswer = "Can't Get Answer";
constexpr const char* kFallbackModel = "gpt-4o";
constexpr int32_t kChatMaxTokens = 2048;
constexpr int32_t kChatHistory = 8;
// Failures are shown in the log lines with this many characters at most.
constexpr qsizetype kErrorTextChars = 160;

constexpr const char* kTooFewAnswers = "データが不足しています（プロンプト＋生徒の回答が必要）。";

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

// The failure's message cut for a log line, never inside a surrogate pair.
QString ErrorText(const std::exception& e) {
  QString text = QString::fromUtf8(e.what());
  if (text.size() > kErrorTextChars) {
    text.truncate(kErrorTextChars);
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

// Milliseconds since `started`, by the monotonic clock.
int64_t MsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

// The reply of the first choice, trimmed, or "Can't Get Answer" when it is
// empty; nothing when the reply holds no choice at all.
std::optional<QString> FirstChoiceText(const openai::TCreateChatCompletionResponse* response) {
  if (response == nullptr || response->GetChoices() == nullptr || response->GetChoices()->empty()) return std::nullopt;
  const auto& choice = response->GetChoices()->front();
  QString text;
  if (choice && choice->GetMessage()) text = TrimText(FromUtf8(choice->GetMessage()->Content));
  return text.isEmpty() ? QString::fromLatin1(kCantGetAnswer) : text;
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
  FPort->RunNow([](TForm1& form) { form.AddOutputLine(QString::fromLatin1(kProgramTitle)); });
}

void TChatter::Run() {
  if (Stopped()) return;
  GetClient();
  DoChat();
  LogMemo2(QStringLiteral("Goodbye."));
}

void TChatter::Run2() { WriteHeader(); }

void TChatter::Run3(const QString& input) {
  GetClient();
  DoChat3(input);
}

std::string TChatter::GetAPIKey() {
  if (TrimText(FApiKey).isEmpty()) {
    LogMemo2(QStringLiteral("API key not found in system."));
    // The key is blank here, so the placeholder is left empty rather than
    // echoing whatever blanks the key holds.
    LogMemo2(QStringLiteral("It is strongly recommended that you set the API key using environvment variable ."));
    LogMemo2(QStringLiteral("Please enter your API key manually: "));
    LogMemo2(QString());
    throw EWorkbenchError("API key not provided.");
  }
  LogMemo2(QString());
  return FApiKey.toStdString();
}

std::shared_ptr<openai::IOpenAIClient> TChatter::GetClient() {
  if (!FClient) {
    FClient = std::make_shared<openai::TOpenAIClient>();
    FClient->GetConfig()->SetAccessToken(TrimText(GetAPIKey()));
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

std::string TChatter40::MessagesJson(int32_t maxHistory) {
  EnsureSystemMessage();
  const int64_t count = static_cast<int64_t>(FMessages.size());
  const int64_t start = std::max<int64_t>(0, count - maxHistory);
  std::string out = "[";
  for (int64_t i = start; i < count; ++i) {
    const auto& message = FMessages[static_cast<size_t>(i)];
    if (!message) continue;
    if (out.size() > 1) out += ',';
    out += "{\"role\":" + JsonQuote(message->Role) + ",\"content\":" + JsonQuote(message->Content) + "}";
  }
  out += ']';
  return out;
}

QString TChatter40::AskSingleTurn(const QString& systemPrompt, const QString& userContent) {
  // Each answer is scored on its own: earlier answers of the batch never
  // travel with a later one.
  FMessages.clear();
  const QString prompt = TrimText(systemPrompt);
  AddMessage("system", prompt.isEmpty() ? std::string(kDefaultSystemText) : prompt.toStdString());
  AddMessage("user", userContent.toStdString());
  const std::string body = BuildResponsesBodyFromMessages(FModel.toStdString(), MessagesJson(8), false, 2000);
  return DoSendResponses(FApiKey, body);
}

QString TChatter40::DoSendResponses(const QString& apiKey, const std::string& body) {
  try {
    const QString text = TrimText(FromUtf8(SendResponsesNonStream(FTransport, apiKey.toStdString(), body)));
    return text.isEmpty() ? QStringLiteral("Can't Get Answer") : text;
  } catch (const std::exception&) {
    return QStringLiteral("Can't Get Answer");
  }
}

void TChatter40::DoChat() {
  const qsizetype n = FAnswers.size();
  if (n < 2) {
    LogMemo2(QString::fromUtf8(kTooFewAnswers));
    return;
  }
  const QString fixedModel = TrimText(FModel);
  const QString routeLabel = QStringLiteral("/responses");
  const QString systemPrompt = FAnswers.at(0);
  int32_t endIdx = static_cast<int32_t>(n - 1);
  while (endIdx > 0 && IsBlankOrNoAnswer(FAnswers.at(endIdx))) --endIdx;

  FPort->Post([endIdx](TForm1& form) {
    form.ResizeReplies(endIdx + 1);
    form.StartProgress(endIdx);
  });

  auto logAnswer = [this](int32_t idx, const QString& reply) {
    FPort->Post([idx, reply](TForm1& form) {
      form.AddOutputLine(QStringLiteral("[%1] Answer: %2").arg(QString::number(idx), reply));
      form.SetProgress(idx);
    });
  };
  auto storeReply = [this](int32_t idx, const QString& reply) {
    FPort->Post([idx, reply](TForm1& form) { form.StoreReply(idx, reply); });
  };

  for (int32_t i = 1; i <= endIdx; ++i) {
    // A stopped batch sends nothing more; what it would still report is
    // dropped by its port.
    if (Stopped()) return;
    const QString answer = FAnswers.at(i);
    if (IsBlankOrNoAnswer(answer)) {
      const QString reply = QStringLiteral("No Answer");
      storeReply(i, reply);
      FPort->Post([i](TForm1& form) {
        form.AddOutputLine(
            QStringLiteral("[%1] skipped (empty or No Answer) [#%2]").arg(NowUtcMsStr(), QString::number(i)));
      });
      logAnswer(i, reply);
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    QString reply;
    try {
      reply = AskSingleTurn(systemPrompt, answer);
    } catch (const std::exception&) {
      reply.clear();
    }
    const auto elapsed = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    if (reply.isEmpty()) reply = QStringLiteral("Could not retrieve an answer.");
    storeReply(i, reply);
    FPort->Post([elapsed, routeLabel, fixedModel, i](TForm1& form) {
      form.AddOutputLine(QStringLiteral("[%1] %2 ms via %3 model=%4 [#%5]")
                             .arg(NowUtcMsStr(), QString::number(elapsed), routeLabel, fixedModel,
                                  QString::number(i)));
    });
    logAnswer(i, reply);
  }
  FPort->Post([](TForm1& form) { form.ShowCompleted(); });
}

void TChatter40::LogChat(int64_t elapsedMs, const QString& text) const {
  LogMemo2(QStringLiteral("[%1] %2 ms %3").arg(NowUtcStr(), QString::number(elapsedMs), text));
}

std::unique_ptr<openai::TCreateChatCompletionResponse> TChatter40::SendChatCompletion(const std::string& model) {
  openai::TCreateChatCompletionRequest request;
  request.Model = model;
  request.SetMaxTokens(kChatMaxTokens);
  // Copies: the history keeps its own records.
  const size_t count = FMessages.size();
  for (size_t i = count > kChatHistory ? count - kChatHistory : 0; i < count; ++i) {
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
  // The model as the user chose it, without blanks a hand-edited settings
  // file may have left around it.
  const QString model = TrimText(FModel);
  const QString cantGetAnswer = QString::fromLatin1(kCantGetAnswer);

  if (IsGpt5Model(model)) {
    const std::string body =
        BuildResponsesBodyFromMessages(model.toStdString(), MessagesJson(kChatHistory), false, kChatMaxTokens);
    const auto started = std::chrono::steady_clock::now();
    try {
      const std::string text = SendResponsesNonStream(FTransport, FApiKey.toStdString(), body);
      const int64_t elapsed = MsSince(started);
      const QString trimmed = TrimText(FromUtf8(text));
      const QString result = trimmed.isEmpty() ? cantGetAnswer : trimmed;
      AddMessage("assistant", result.toStdString());
      LogChat(elapsed, QStringLiteral("[CHAT] via /responses model=") + model);
      return result;
    } catch (const std::exception& e) {
      LogChat(MsSince(started), QStringLiteral("[CHAT-EXC] /responses ") + ErrorText(e));
    }

    const auto fallbackStarted = std::chrono::steady_clock::now();
    try {
      const auto response = SendChatCompletion(kFallbackModel);
      const int64_t elapsed = MsSince(fallbackStarted);
      if (const std::optional<QString> result = FirstChoiceText(response.get())) {
        AddMessage("assistant", result->toStdString());
        LogChat(elapsed, QStringLiteral("[CHAT-FB] via /chat model=") + QString::fromLatin1(kFallbackModel));
        return *result;
      }
      LogChat(elapsed, QStringLiteral("[CHAT-FB] via /chat (empty)"));
    } catch (const std::exception& e) {
      LogChat(MsSince(fallbackStarted), QStringLiteral("[CHAT-FB-EXC] /chat ") + ErrorText(e));
    }
    return cantGetAnswer;
  }

  const auto started = std::chrono::steady_clock::now();
  try {
    const auto response = SendChatCompletion(model.toStdString());
    const int64_t elapsed = MsSince(started);
    const std::optional<QString> result = FirstChoiceText(response.get());
    // Without a choice nothing joins the history.
    if (result) AddMessage("assistant", result->toStdString());
    LogChat(elapsed, QStringLiteral("[CHAT] via /chat model=") + model);
    return result.value_or(cantGetAnswer);
  } catch (const std::exception& e) {
    LogChat(MsSince(started), QStringLiteral("[CHAT-EXC] /chat ") + ErrorText(e));
    return cantGetAnswer;
  }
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
  FPort->Post([reply, transcript = FTranscript](TForm1& form) { form.ShowChatAnswer(reply, transcript); });
}
