#pragma once
// Chat objects: one conversation or one batch, with its message history and
// its OpenAI client, and the bodies of the workers that use them.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/request_failure.h"
#include "app/responses.h"
#include "app/sse_reader.h"
#include "openai/rest_client.h"

namespace openai {
class TCreateChatCompletionResponse;
}

class TGuiPort;

inline constexpr const char* kProgramTitle = "GPT_Markvane_ver1.7.64S";
inline constexpr const char* kDefaultSystemText = "You are a helpful assistant.";

// True when the model, lower-cased and trimmed, starts with "gpt-5" or is
// "o3" or "o4-mini".
bool IsGpt5Model(const QString& model);

// UTC now as "yyyy-mm-ddThh:nn:ssZ".
QString NowUtcStr();
// UTC now as "yyyy-mm-ddThh:nn:ss.zzzZ".
QString NowUtcMsStr();

// Blank answers are not sent: empty when trimmed, or "No Answer" in any case.
bool IsBlankOrNoAnswer(const QString& text);

class TChatter {
 public:
  TChatter(std::shared_ptr<TGuiPort> port, TResponsesTransport transport);
  virtual ~TChatter();
  TChatter(const TChatter&) = delete;
  TChatter& operator=(const TChatter&) = delete;

  // The main window's model and key, taken on the GUI thread when a command
  // starts; the worker reads only these copies.
  void SetModel(const QString& model) { FModel = model; }
  void SetApiKey(const QString& key) { FApiKey = key; }
  // The chat transcript with this turn's "User: " entry, extended on the GUI
  // thread at the click; the reply joins it only while it is unchanged (a
  // reset during the turn empties it).
  void SetTranscript(const QString& transcript) { FTranscript = transcript; }
  const QString& Model() const { return FModel; }
  // The caption language at the click: the plain words of a failure follow it.
  void SetJapanese(bool japanese) { FJapanese = japanese; }
  // Set from the GUI thread to stop a batch: no request is sent after it.
  void SetStop(std::shared_ptr<const std::atomic<bool>> stop) { FStop = std::move(stop); }
  bool Stopped() const { return FStop && FStop->load(); }

  virtual void WriteHeader();
  virtual QString AskQuestion(const QString& question) = 0;
  // The batch worker's body: GetClient, DoChat, then "Goodbye.".
  virtual void Run();
  // Start-up: the banner.
  virtual void Run2();
  // The chat worker's body: GetClient, then DoChat3 with the input taken at
  // the click.
  virtual void Run3(const QString& input);
  virtual void DoChat() {}
  virtual void DoChat3(const QString& input) = 0;

  // The access token of the client: the API key. A blank key is refused with
  // a few lines to the output area.
  std::string GetAPIKey();
  std::shared_ptr<openai::IOpenAIClient> GetClient();

  // Queues one line to the output area.
  void LogMemo2(const QString& line) const;

 protected:
  std::shared_ptr<TGuiPort> FPort;
  TResponsesTransport FTransport;
  std::shared_ptr<openai::IOpenAIClient> FClient;
  // The key FClient sends.
  QString FClientKey;
  QString FModel;
  QString FApiKey;
  QString FTranscript;
  std::shared_ptr<const std::atomic<bool>> FStop;
  bool FJapanese = false;
  // Set by a batch that stopped before its end (the key was refused): its
  // run then ends without "Goodbye.".
  bool FAborted = false;
};

// One entry of the chat transcript: "User: " or "ChatGPT: ", the text, CR LF.
QString UserEntry(const QString& text);
QString ReplyEntry(const QString& text);

class TChatter40 : public TChatter {
 public:
  TChatter40(std::shared_ptr<TGuiPort> port, TResponsesTransport transport);
  ~TChatter40() override;

  // The answer list of a batch (element 0 the prompt), taken at the click.
  void SetAnswers(const QStringList& answers) { FAnswers = answers; }

  // One chat turn: the question joins the history as a user message and the
  // last 8 messages go to /responses for the GPT-5 family (falling back to
  // /chat/completions with "gpt-4o" when that fails), else to
  // /chat/completions. Request failures become "Can't Get Answer" and a log
  // line; only a body that cannot be built fails the call.
  QString AskQuestion(const QString& question) override;
  // A streamed turn: fragments go to `onDelta` as they are decoded, and
  // `onDone` is called once at the end. Returns when the stream has ended.
  // The streamed reply does not join the history.
  void StreamQuestion(const QString& question, const QString& apiKey, const QString& model, TDeltaProc onDelta,
                      TNoArgProc onDone);
  void DoChat() override;
  void DoChat3(const QString& input) override;

  void AddMessage(const std::string& role, const std::string& content);
  // Appends a system message with the default text unless the history
  // starts with one.
  void EnsureSystemMessage();
  // The last `maxHistory` messages as JSON; a history that does not start
  // with a system message first gets one with the default text.
  std::string MessagesJson(int32_t maxHistory);
  const openai::TChatCompletionRequestMessageList& Messages() const { return FMessages; }

  // One batch answer: the prompt and the answer alone, sent to /responses.
  QString AskSingleTurn(const QString& systemPrompt, const QString& userContent);
  // The reply to one answer of a batch, and why there is none when the
  // request failed. A request the server turned away for the moment (429,
  // 5xx) is tried again after a pause, as the transport's policy says, with
  // a line for each new try.
  struct TScored {
    QString Reply;
    std::optional<TRequestFailure> Failure;
  };
  TScored ScoreAnswer(int32_t index, const QString& systemPrompt, const QString& answer);
  // Why the last AskQuestion gave "Can't Get Answer" without an answer from
  // the model; nothing when it had one.
  const std::optional<TRequestFailure>& LastFailure() const { return FLastFailure; }
  // The reply text, or "Can't Get Answer" when the request failed or gave none.
  QString DoSendResponses(const QString& apiKey, const std::string& body);

 private:
  // Copies of the last 8 messages sent to /chat/completions with `model`.
  std::unique_ptr<openai::TCreateChatCompletionResponse> SendChatCompletion(const std::string& model);
  // The body of one batch answer: the prompt (or the default instruction)
  // and the answer alone.
  std::string SingleTurnBody(const QString& systemPrompt, const QString& userContent);
  // Queues "[stamp] <ms> ms <text>".
  void LogChat(int64_t elapsedMs, const QString& text) const;
  // The longest a request of this object waits for its reply, in seconds.
  int32_t WaitSeconds() const;
  // What the teacher reads when the batch stops at answer `index` of
  // `count` after `failure`; nothing when that failure does not stop it
  // (a refusal every further request would meet too stops it).
  std::optional<QString> StopText(const std::optional<TRequestFailure>& failure, int32_t index, int32_t count) const;
  // Waits `ms`, or less when the batch is stopped meanwhile.
  void Pause(int32_t ms) const;
  // The indexes of the history a request carries: the last `maxHistory`
  // messages, of which the first is always the leading system message.
  std::vector<size_t> HistoryWindow(int32_t maxHistory) const;
  // Drops the user message of a turn whose request failed: it is not sent
  // again with the next turn.
  void ForgetQuestion();

  openai::TChatCompletionRequestMessageList FMessages;
  QStringList FAnswers;
  std::optional<TRequestFailure> FLastFailure;
};
