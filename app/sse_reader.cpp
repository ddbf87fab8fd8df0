#include "app/sse_reader.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/app_errors.h"
#include "app/json_text.h"
#include "app/text_util.h"
#include "openai/http.h"
#include "openai/rest_client.h"
#include "platform/utf.h"

namespace {

// An event stream larger than this is not a reply; the request is stopped.
constexpr size_t kMaxStreamBytes = size_t{64} << 20;
// Of an error reply, this much is kept for its message.
constexpr size_t kMaxErrorBodyBytes = size_t{64} << 10;

// The length of a UTF-8 sequence cut short at the end of `bytes`: 0 when the
// bytes end on a whole character, or on bytes that start no sequence.
size_t UnfinishedTail(std::string_view bytes) {
  const size_t n = bytes.size();
  for (size_t back = 1; back <= std::min<size_t>(3, n); ++back) {
    const auto b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;
    size_t length = 0;
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b >= 0xE0 && b <= 0xEF) length = 3;
    else if (b >= 0xF0 && b <= 0xF4) length = 4;
    return length > back ? back : 0;
  }
  return 0;
}

std::string CleanUtf8(std::string_view bytes) {
  if (platform::IsValidUtf8(bytes)) return std::string(bytes);
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes));
}


// "HTTP <status> <route> error: <message>" when the reply carries a JSON
// error message, else "HTTP <status> <route>: " and the first 240 characters.
std::string StreamErrorMessage(int32_t status, const std::string& route, const std::string& raw) {
  char head[96];
  const std::string text = CleanUtf8(raw);
  if (const TJsonPtr parsed = ParseJsonText(text)) {
    if (const TJson* error = JsonObjectMember(*parsed, "error")) {
      const auto message = MemberAsText(*error, "message");
      if (message && !message->empty()) {
        std::snprintf(head, sizeof head, "HTTP %d %s error: ", static_cast<int>(status), route.c_str());
        return head + *message;
      }
    }
  }
  std::snprintf(head, sizeof head, "HTTP %d %s: ", static_cast<int>(status), route.c_str());
  return head + LeftChars(text, 240);
}

void StreamEvents(const std::string& route, const std::string& apiKey, const std::string& body,
                  TSSEReaderBase& reader) {
  openai::THttpExchange exchange;
  exchange.Method = "POST";
  exchange.Url = openai::OpenAIApiRoot() + "/v1" + route;
  exchange.Headers = {
      {"Authorization", "Bearer " + TrimText(apiKey)},
      {"Content-Type", "application/json"},
      {"Accept", "text/event-stream"},
      {"Cache-Control", "no-cache"},
      {"Connection", "keep-alive"},
  };
  exchange.Body = body;

  size_t received = 0;
  bool tooLarge = false;
  std::string errorBody;
  std::exception_ptr callbackFailure;
  exchange.OnReceive = [&](int32_t status, std::string_view chunk) {
    received += chunk.size();
    if (received > kMaxStreamBytes) {
      tooLarge = true;
      return false;
    }
    // An error reply is not an event stream: it is kept for the message.
    if (status < 200 || status > 299) {
      errorBody.append(chunk.substr(0, kMaxErrorBodyBytes - std::min(errorBody.size(), kMaxErrorBodyBytes)));
      return true;
    }
    try {
      reader.ReceiveData(chunk);
      return true;
    } catch (...) {
      // Nothing may leave through the HTTP client's C callback.
      callbackFailure = std::current_exception();
      return false;
    }
  };

  openai::THttpReply reply;
  try {
    reply = openai::PerformHttpExchange(exchange);
  } catch (const openai::EHttpClientException&) {
    if (callbackFailure) std::rethrow_exception(callbackFailure);
    if (tooLarge) throw EHttpClientError("The event stream of " + route + " is larger than 64 MiB");
    throw;
  }
  if (reply.Status < 200 || reply.Status > 299) throw EWorkbenchError(StreamErrorMessage(reply.Status, route, errorBody));
  reader.Flush();
}

}  // namespace

// --- readers ----------------------------------------------------------------

TSSEReaderBase::TSSEReaderBase(TDeltaProc onDelta, TNoArgProc onDone)
    : FOnDelta(std::move(onDelta)), FOnDone(std::move(onDone)) {}

TSSEReaderBase::~TSSEReaderBase() = default;

void TSSEReaderBase::Delta(const std::string& text) const {
  if (FOnDelta) FOnDelta(text);
}

void TSSEReaderBase::Done() {
  if (FDoneCalled) return;
  FDoneCalled = true;
  if (FOnDone) FOnDone();
}

void TSSEReaderBase::Decode(bool atEnd) {
  const std::string_view fresh = std::string_view(FRespStream).substr(static_cast<size_t>(FLastPos));
  if (!fresh.empty()) {
    const size_t take = fresh.size() - (atEnd ? 0 : UnfinishedTail(fresh));
    FBuffer += CleanUtf8(fresh.substr(0, take));
    FLastPos += static_cast<int64_t>(take);
  }
  size_t start = 0;
  for (size_t lf; (lf = FBuffer.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string_view line = std::string_view(FBuffer).substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string trimmed = TrimText(line);
    if (trimmed.rfind("data:", 0) != 0) continue;
    const std::string payload = TrimText(std::string_view(trimmed).substr(5));
    if (!payload.empty()) HandlePayload(payload);
  }
  FBuffer.erase(0, start);
}

void TSSEReaderBase::ReceiveData(std::string_view bytes) {
  FRespStream.append(bytes);
  Decode(false);
}

void TSSEReaderBase::Flush() {
  Decode(true);
  Done();
}

void TSSEReaderBase::HandlePayload(const std::string& payload) {
  if (payload == "[DONE]") {
    Done();
    return;
  }
  const TJsonPtr event = ParseJsonText(payload);
  if (event && event->Kind() == openai::TJsonKind::Object) HandleEvent(*event);
}

void TSSEReader::HandleEvent(const TJson& event) {
  const TJson* choices = JsonArrayMember(event, "choices");
  if (!choices || choices->Elements().empty()) return;
  const TJson* delta = JsonObjectMember(*choices->Elements().front(), "delta");
  if (delta == nullptr) return;
  if (const auto content = MemberAsText(*delta, "content")) Delta(*content);
}

void TSSEReader5::HandleEvent(const TJson& event) {
  const std::string type = MemberAsText(event, "type").value_or(std::string());
  const auto nonEmpty = [](std::optional<std::string> text) {
    return text && !text->empty() ? text : std::nullopt;
  };
  if (SameText(type, "response.output_text.delta")) {
    // The event the API documents: "delta" holds the text itself.
    if (const auto text = nonEmpty(MemberAsText(event, "delta"))) Delta(*text);
  } else if (SameText(type, "response.delta")) {
    if (const TJson* delta = JsonObjectMember(event, "delta")) {
      if (const auto text = nonEmpty(MemberAsText(*delta, "text"))) Delta(*text);
    }
  } else if (SameText(type, "output_text.delta")) {
    if (const auto text = nonEmpty(MemberAsText(event, "text"))) Delta(*text);
  } else if (SameText(type, "response.completed")) {
    Done();
  } else if (SameText(type, "error")) {
    std::optional<std::string> message;
    if (const TJson* error = JsonObjectMember(event, "error")) message = MemberAsText(*error, "message");
    // The API's error event carries its message at the top level.
    if (!message) message = MemberAsText(event, "message");
    if (message && OnDelta()) Delta("[error] " + *message);
    Done();
  } else if (const TJson* output = JsonObjectMember(event, "output_text")) {
    if (const auto text = nonEmpty(MemberAsText(*output, "text"))) Delta(*text);
  }
}

// --- requests ---------------------------------------------------------------

bool IsStreamedThroughResponses(std::string_view model) {
  for (const char* name : {"gpt-5", "gpt-5-mini", "gpt-5-nano", "o3", "o4-mini"}) {
    if (SameText(model, name)) return true;
  }
  return false;
}

std::string BuildChatStreamBody(std::string_view model, std::string_view messagesJson) {
  // The model name is escaped like every string of the body.
  return "{\"model\":" + JsonQuote(model) + ",\"stream\":true,\"messages\":" + std::string(messagesJson) +
         ",\"temperature\":0.2}";
}

void StreamResponses(const std::string& apiKey, const std::string& /*model*/, const std::string& body,
                     TDeltaProc onDelta, TNoArgProc onDone) {
  TSSEReader5 reader(std::move(onDelta), std::move(onDone));
  StreamEvents("/responses", apiKey, body, reader);
}

void StreamChatCompletion(const std::string& apiKey, const std::string& model, const std::string& messagesJson,
                          TDeltaProc onDelta, TNoArgProc onDone) {
  TSSEReader reader(std::move(onDelta), std::move(onDone));
  StreamEvents("/chat/completions", apiKey, BuildChatStreamBody(model, messagesJson), reader);
}
