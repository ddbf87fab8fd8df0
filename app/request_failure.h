#pragma once
// What a failed request to the OpenAI server means to the teacher: the kind
// of failure, read from the exception of either transport (the Responses
// requests and the REST client), whether trying again may help and after
// how long, and plain words for what failed and what to do, in the two
// caption languages.

#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

enum class TFailureKind {
  KeyRefused,         // 401, 403: the API key is wrong, revoked or lacks access
  RegionUnsupported,  // the API is not offered where the computer connects from
  ModelUnavailable,   // the model does not exist, or the key may not use it
  RateLimited,        // 429: too many requests, or the quota is used up
  ServerError,        // 5xx
  Refused,            // any other status
  TimedOut,           // no answer within the time limits
  Unreachable,        // no connection, or the connection broke off
  BadReply,           // an answer that is not the JSON expected
  EmptyReply,         // an answer that holds no text
  Other,
};

struct TRequestFailure {
  TFailureKind Kind = TFailureKind::Other;
  int32_t Status = 0;
  // The pause the server asked for with Retry-After, in seconds.
  std::optional<int32_t> RetryAfterSeconds;
  // The server's own words ("HTTP 403: ..."), or the exception's message, on
  // one line, for the log.
  QString Detail;
  // The file an answer without text was kept in (its name), if any.
  QString DebugFile;
};

TRequestFailure ClassifyRequestFailure(const std::exception& e);

// The kind of a refusal, from its status and the "code" and "message" of the
// server's JSON error object (either may be empty).
TFailureKind KindOfRefusal(int32_t status, std::string_view serverCode, std::string_view serverMessage);

// The failure's detail for a log line: one line, at most `maxChars` code
// units; a time-out is told by its limit (`waitSeconds`) rather than the
// HTTP client's wording.
QString FailureLogDetail(const TRequestFailure& failure, int32_t waitSeconds, qsizetype maxChars = 160);

// 429 and 5xx: the same request may well succeed after a pause.
bool MayTryAgain(const TRequestFailure& failure);

// Seconds from a Retry-After value: a number of seconds, or an HTTP date
// (then counted from `nowUtcSeconds`); nothing for a value that is neither.
std::optional<int32_t> ParseRetryAfter(std::string_view value, int64_t nowUtcSeconds);

// What failed and what the teacher can do, in one or two sentences.
// `waitSeconds` is the time limit of the request, told for a time-out.
QString PlainFailureText(const TRequestFailure& failure, bool japanese, int32_t waitSeconds = 0);
