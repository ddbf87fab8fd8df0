#include "app/chatter.h"

#include <chrono>
#include <ctime>

#include "app/app_errors.h"
#include "app/clock.h"
#include "app/gui_port.h"
#include "app/json_text.h"
#include "app/main_form.h"
#include "app/text_util.h"

namespace {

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

}  // namespace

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

std::string TChatter40::MessagesJson(int32_t maxHistory) {
  if (FMessages.empty() || !FMessages.front() || !SameText(FMessages.front()->Role, "system")) {
    AddMessage("system", kDefaultSystemText);
  }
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

QString TChatter40::AskQuestion(const QString&) {
  throw EWorkbenchError("The chat turn is not available in this version yet.");
}

void TChatter40::DoChat3(const QString& input) {
  if (input.isEmpty()) return;
  AskQuestion(input);
}
