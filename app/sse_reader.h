#pragma once
// Streamed replies over server-sent events: the readers that turn the bytes
// of an event stream into text fragments, and the two streamed requests, to
// /v1/responses and to /v1/chat/completions.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace openai {
class TJsonValue;
}

// Receives one text fragment (UTF-8).
using TDeltaProc = std::function<void(const std::string&)>;
// Called once at the end of a stream.
using TNoArgProc = std::function<void()>;

// The part shared by both readers: bytes arrive in pieces of any size; they
// are decoded as UTF-8 (a sequence cut by the end of a piece waits for the
// rest), split into lines at LF (one CR before it dropped), and the payload
// of every "data:" line goes to HandlePayload. Either callback may be empty;
// the end callback is called at most once.
class TSSEReaderBase {
 public:
  TSSEReaderBase(TDeltaProc onDelta, TNoArgProc onDone);
  virtual ~TSSEReaderBase();
  TSSEReaderBase(const TSSEReaderBase&) = delete;
  TSSEReaderBase& operator=(const TSSEReaderBase&) = delete;

  // Every byte of the reply body received so far.
  const std::string& RespStream() const { return FRespStream; }

  // Takes the next bytes of the body and handles the lines they complete.
  void ReceiveData(std::string_view bytes);
  // "[DONE]" ends the stream; a JSON object goes to HandleEvent; anything
  // else is skipped.
  void HandlePayload(const std::string& payload);
  // At the end of the body: decodes what is left (an unfinished UTF-8
  // sequence as U+FFFD), then calls the end callback unless it was called.
  void Flush();

 protected:
  virtual void HandleEvent(const openai::TJsonValue& event) = 0;
  void Delta(const std::string& text) const;
  void Done();
  const TDeltaProc& OnDelta() const { return FOnDelta; }

 private:
  void Decode(bool atEnd);

  std::string FRespStream;
  int64_t FLastPos = 0;  // bytes of FRespStream already decoded
  std::string FBuffer;   // decoded text after the last complete line
  TDeltaProc FOnDelta;
  TNoArgProc FOnDone;
  bool FDoneCalled = false;
};

// Events of /v1/chat/completions: the text of choices[0].delta.content.
class TSSEReader : public TSSEReaderBase {
 public:
  using TSSEReaderBase::TSSEReaderBase;

 protected:
  void HandleEvent(const openai::TJsonValue& event) override;
};

// Events of /v1/responses, told apart by their "type".
class TSSEReader5 : public TSSEReaderBase {
 public:
  using TSSEReaderBase::TSSEReaderBase;

 protected:
  void HandleEvent(const openai::TJsonValue& event) override;
};

// True for the models whose streamed turns go to /v1/responses: exactly
// "gpt-5", "gpt-5-mini", "gpt-5-nano", "o3" and "o4-mini", in any case.
bool IsStreamedThroughResponses(std::string_view model);

// {"model":..,"stream":true,"messages":<messagesJson>,"temperature":0.2}
std::string BuildChatStreamBody(std::string_view model, std::string_view messagesJson);

// Post a streamed request and hand its events to a reader of the matching
// kind; return when the stream has ended. A transport failure, or a reply
// whose status lies outside 200..299, raises with its message; the end
// callback is then not called. `model` is not used by StreamResponses (the
// body names it).
void StreamResponses(const std::string& apiKey, const std::string& model, const std::string& body,
                     TDeltaProc onDelta, TNoArgProc onDone);
void StreamChatCompletion(const std::string& apiKey, const std::string& model, const std::string& messagesJson,
                          TDeltaProc onDelta, TNoArgProc onDone);
