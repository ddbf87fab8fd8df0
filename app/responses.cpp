#include "app/responses.h"


#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <vector>

#include "app/app_errors.h"
#include "app/clock.h"
#include "app/text_util.h"
#include "openai/rest_client.h"
#include "platform/utf.h"

namespace {

bool IsBlank(std::string_view text) { return TrimText(text).empty(); }

// Walks a reply depth-first in document order and collects the texts of
// "output_text" items and the reasons of "refusal" items.
void CollectAllOutputs(const TJson& value, std::vector<std::string>& texts) {
  if (value.Kind() == openai::TJsonKind::Object) {
    if (const auto type = MemberAsText(value, "type")) {
      if (SameText(*type, "output_text")) {
        const auto text = MemberAsText(value, "text");
        if (text && !IsBlank(*text)) {
          texts.push_back(TrimText(*text));
        } else {
          if (const TJson* object = JsonObjectMember(value, "text")) {
            const auto inner = MemberAsText(*object, "value");
            if (inner && !IsBlank(*inner)) texts.push_back(TrimText(*inner));
          }
        }
      } else if (SameText(*type, "refusal")) {
        auto reason = MemberAsText(value, "reason");
        if (!reason) reason = MemberAsText(value, "text");
        if (reason && !IsBlank(*reason)) texts.push_back("[refusal] " + TrimText(*reason));
      }
    }
    for (const auto& member : value.Members()) CollectAllOutputs(*member.second, texts);
  } else if (value.Kind() == openai::TJsonKind::Array) {
    for (const auto& element : value.Elements()) CollectAllOutputs(*element, texts);
  }
}

// The key as it goes into the Authorization header: without surrounding
// white space, and refused when a control character is left inside, so that
// a hand-edited key file cannot add header lines.
std::string HeaderSafeKey(std::string_view apiKey) {
  std::string key = TrimText(apiKey);
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) throw EWorkbenchError("The API key contains a line break or control character");
  }
  return key;
}

// Keeps the raw reply in the debug file; returns the file's path, or
// nothing when the reply was blank or the file could not be written.
std::optional<std::filesystem::path> DebugDumpIfEmpty(const TResponsesTransport& transport, const std::string& raw) {
  if (IsBlank(raw)) return std::nullopt;
  const std::filesystem::path path = transport.DebugDir / ("responses_debug_" + DebugFileStamp() + ".json");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << raw << "\r\n";
  out.close();
  if (!out) {
    if (transport.Log) transport.Log("Could not write the debug file " + path.string());
    return std::nullopt;
  }
  return path;
}

}  // namespace

openai::THttpOptions ResponsesHttpOptions(int32_t connectTimeoutMs, int32_t responseTimeoutMs) {
  openai::THttpOptions options;
  options.ConnectTimeoutMs = connectTimeoutMs;
  options.ResponseTimeoutMs = responseTimeoutMs;
  options.TotalTimeoutMs = responseTimeoutMs;
  options.MaxBodyBytes = size_t{64} << 20;
  return options;
}

std::string ResponsesUrl() { return openai::OpenAIApiRoot() + "/v1/responses"; }

std::string MessagesJsonToResponsesInput(std::string_view messagesJson) {
  const TJsonPtr parsed = ParseJsonText(messagesJson);
  if (!parsed) throw EWorkbenchError("Invalid MessagesJson (not a JSON array)");
  if (parsed->Kind() != openai::TJsonKind::Array)
    throw EJsonTypeError("Invalid MessagesJson: the JSON value is not an array");
  std::string out = "[";
  bool first = true;
  for (const auto& element : parsed->Elements()) {
    const TJson& message = *element;
    if (message.Kind() != openai::TJsonKind::Object)
      throw EJsonTypeError("Invalid MessagesJson: a message is not a JSON object");
    const std::string role = MemberAsText(message, "role").value_or("user");
    const std::string content = MemberAsText(message, "content").value_or("");
    const char* type = SameText(role, "assistant") ? "output_text" : "input_text";
    if (!first) out += ',';
    first = false;
    out += "{\"role\":" + JsonQuote(role) + ",\"content\":[{\"type\":\"" + type + "\",\"text\":" +
           JsonQuote(content) + "}]}";
  }
  out += ']';
  return out;
}

std::string BuildResponsesBodyFromMessages(std::string_view model, std::string_view messagesJson, bool stream,
                                           int32_t maxOutputTokens) {
  const std::string input = MessagesJsonToResponsesInput(messagesJson);
  // The model name is escaped like every other string of the body, and used
  // without the white space a hand-edited settings file may leave around it.
  return "{  \"model\": " + JsonQuote(TrimText(model)) + ",  \"input\": " + input +
         ",  \"max_output_tokens\": " + std::to_string(maxOutputTokens) +
         ",  \"stream\": " + (stream ? "true" : "false") + "}";
}

std::string ExtractResponsesText(const TJson& reply) {
  if (reply.Kind() != openai::TJsonKind::Object) throw EJsonTypeError("The reply of /responses is not a JSON object");
  std::vector<std::string> texts;
  bool found = false;
  const auto top = MemberAsText(reply, "output_text");
  if (top && !IsBlank(*top)) {
    texts.push_back(TrimText(*top));
    found = true;
  } else if (const TJson* array = JsonArrayMember(reply, "output_text")) {
    for (const auto& element : array->Elements()) {
      const auto text = ValueAsText(*element);
      if (text && !IsBlank(*text)) texts.push_back(TrimText(*text));
    }
    found = !array->Elements().empty();
  }
  if (!found) {
    if (const TJson* output = JsonArrayMember(reply, "output")) {
      for (const auto& item : output->Elements()) {
        if (item->Kind() != openai::TJsonKind::Object)
          throw EJsonTypeError("An item of \"output\" is not a JSON object");
      }
    }
    // One walk over the whole reply finds the texts of the output items and
    // of everything nested in them, each once, in document order.
    CollectAllOutputs(reply, texts);
  }
  std::string joined;
  for (const std::string& text : texts) joined += text + "\r\n";
  return TrimText(joined);
}

std::string SendResponsesNonStream(const TResponsesTransport& transport, std::string_view apiKey,
                                   const std::string& body, std::optional<std::filesystem::path>* debugFile) {
  openai::THttpExchange exchange;
  exchange.Method = "POST";
  exchange.Url = ResponsesUrl();
  exchange.Headers = {
      {"Authorization", "Bearer " + HeaderSafeKey(apiKey)},
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
  };
  exchange.Body = body;
  exchange.Options = transport.Http;
  openai::THttpReply reply;
  try {
    reply = openai::PerformHttpExchange(exchange);
  } catch (const openai::EHttpTimeoutException& e) {
    throw EHttpTimeoutError(e.what());
  } catch (const openai::EHttpClientException& e) {
    throw EHttpClientError(e.what());
  }
  const std::string bytes(reply.Body.begin(), reply.Body.end());
  std::string raw = bytes;
  if (!platform::IsValidUtf8(raw)) raw = platform::Utf16ToUtf8(platform::Utf8ToUtf16(raw));

  if (reply.Status == 200) {
    const TJsonPtr parsed = ParseJsonText(raw);
    if (!parsed) throw EReplyFormatError("Invalid JSON from /responses");
    std::string result = ExtractResponsesText(*parsed);
    if (result.empty()) {
      const std::optional<std::filesystem::path> dumped = DebugDumpIfEmpty(transport, bytes);
      if (debugFile != nullptr) *debugFile = dumped;
    }
    return result;
  }

  char head[64];
  const std::string retryAfter = openai::FindHeader(reply.Headers, "Retry-After");
  if (const TJsonPtr parsed = ParseJsonText(raw)) {
    if (const TJson* error = JsonObjectMember(*parsed, "error")) {
      const auto message = MemberAsText(*error, "message");
      // The error's code tells apart refusals that share a status (a key
      // refused, a country not served, a model the key may not use).
      const std::string code = MemberAsText(*error, "code").value_or("");
      if (message && !message->empty()) {
        std::snprintf(head, sizeof head, "HTTP %d /responses error: ", static_cast<int>(reply.Status));
        throw EHttpStatusError(head + *message, reply.Status, retryAfter, code, *message);
      }
      std::snprintf(head, sizeof head, "HTTP %d /responses: ", static_cast<int>(reply.Status));
      throw EHttpStatusError(head + LeftChars(raw, 240), reply.Status, retryAfter, code);
    }
  }
  std::snprintf(head, sizeof head, "HTTP %d /responses: ", static_cast<int>(reply.Status));
  throw EHttpStatusError(head + LeftChars(raw, 240), reply.Status, retryAfter);
}

std::string DebugFileStamp() {
  const TNowParts now = NowParts(false);
  const std::tm& local = now.Fields;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.Milliseconds);
  return buf;
}
