#pragma once
// Requests to the Responses endpoint: the body text, the POST, and the reply
// text dug out of the JSON reply.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_text.h"
#include "openai/http.h"

// The limits of a Responses request: reaching the server, and the whole
// exchange after that; a reply larger than 64 MiB is refused.
openai::THttpOptions ResponsesHttpOptions(int32_t connectTimeoutMs = 60000, int32_t responseTimeoutMs = 240000);

// How a batch tries a request again that the server turned away for the
// moment (429, 5xx): after these pauses in turn, one more try each, unless
// the server asks for its own pause with Retry-After, which is waited for
// up to LongestPauseMs.
struct TRetryPolicy {
  std::vector<int32_t> PausesMs{2000, 5000, 10000};
  int32_t LongestPauseMs = 60000;
};

struct TResponsesTransport {
  // Sent through the program's one HTTP transport (openai/http.h).
  openai::THttpOptions Http;
  // Where a reply without text is kept for inspection.
  std::filesystem::path DebugDir;
  // Reports a problem that does not fail the request (UTF-8 text).
  std::function<void(const std::string&)> Log;
  TRetryPolicy Retry{};
};

// The address of the Responses endpoint.
std::string ResponsesUrl();

// Messages JSON ([{"role":..,"content":..}, ...]) to Responses input items.
std::string MessagesJsonToResponsesInput(std::string_view messagesJson);

std::string BuildResponsesBodyFromMessages(std::string_view model, std::string_view messagesJson, bool stream,
                                           int32_t maxOutputTokens);

// The reply text of a 200 reply, texts joined by CR LF and trimmed; empty
// when the reply holds none.
std::string ExtractResponsesText(const TJson& reply);

// Posts the body and returns the reply text, trimmed, possibly empty. Fails
// with a message for a transport failure, a status other than 200 or a reply
// that is not JSON. A reply without text is kept in a debug file, whose path
// goes to `debugFile` when given.
std::string SendResponsesNonStream(const TResponsesTransport& transport, std::string_view apiKey,
                                   const std::string& body,
                                   std::optional<std::filesystem::path>* debugFile = nullptr);

// "yyyymmdd_hhnnss_zzz" of the local time now.
std::string DebugFileStamp();
