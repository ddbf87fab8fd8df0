// Failed requests told in plain words. The kinds come from the exception
// classes of the two transports; the server's own message goes to the log
// line, never in place of what the teacher can do.

#include "app/request_failure.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>

#include "app/app_errors.h"
#include "app/json_text.h"
#include "app/text_util.h"
#include "openai/exceptions.h"
#include "openai/rest.h"

namespace {

TFailureKind KindOfStatus(int32_t status) {
  if (status == 401 || status == 403) return TFailureKind::KeyRefused;
  if (status == 429) return TFailureKind::RateLimited;
  if (status >= 500 && status <= 599) return TFailureKind::ServerError;
  return TFailureKind::Refused;
}

// The "error"."message" of a JSON error reply, or the body's beginning.
QString ServerMessage(const std::string& body) {
  if (const TJsonPtr parsed = ParseJsonText(body)) {
    if (const TJson* error = JsonObjectMember(*parsed, "error")) {
      if (const auto message = MemberAsText(*error, "message")) return QString::fromStdString(*message);
    }
  }
  return QString::fromStdString(LeftChars(body, 240));
}

int64_t NowUtcSeconds() { return QDateTime::currentSecsSinceEpoch(); }

}  // namespace

TRequestFailure ClassifyRequestFailure(const std::exception& e) {
  TRequestFailure failure;
  failure.Detail = QString::fromUtf8(e.what());
  if (const auto* status = dynamic_cast<const EHttpStatusError*>(&e)) {
    failure.Status = status->Status();
    failure.Kind = KindOfStatus(failure.Status);
    failure.RetryAfterSeconds = ParseRetryAfter(status->RetryAfter(), NowUtcSeconds());
  } else if (const auto* client = dynamic_cast<const openai::EOpenApiClientException*>(&e)) {
    const std::shared_ptr<openai::IRestResponse>& response = client->Response();
    failure.Status = response ? response->StatusCode() : 0;
    failure.Kind = KindOfStatus(failure.Status);
    if (response) {
      failure.RetryAfterSeconds = ParseRetryAfter(response->GetHeader("Retry-After"), NowUtcSeconds());
      failure.Detail = QStringLiteral("HTTP %1: %2").arg(failure.Status).arg(ServerMessage(response->ContentAsString()));
    }
  } else if (dynamic_cast<const EHttpTimeoutError*>(&e) != nullptr ||
             dynamic_cast<const openai::EHttpTimeoutException*>(&e) != nullptr) {
    failure.Kind = TFailureKind::TimedOut;
  } else if (dynamic_cast<const EHttpClientError*>(&e) != nullptr ||
             dynamic_cast<const openai::EHttpClientException*>(&e) != nullptr) {
    failure.Kind = TFailureKind::Unreachable;
  } else if (dynamic_cast<const EReplyFormatError*>(&e) != nullptr ||
             dynamic_cast<const EJsonTypeError*>(&e) != nullptr ||
             dynamic_cast<const openai::EConvertError*>(&e) != nullptr) {
    failure.Kind = TFailureKind::BadReply;
  }
  return failure;
}

bool MayTryAgain(const TRequestFailure& failure) {
  return failure.Kind == TFailureKind::RateLimited || failure.Kind == TFailureKind::ServerError;
}

std::optional<int32_t> ParseRetryAfter(std::string_view value, int64_t nowUtcSeconds) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  int64_t seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec == std::errc() && end == value.data() + value.size()) {
    if (seconds < 0) return std::nullopt;
    return static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
  }
  if (ec == std::errc::result_out_of_range) return INT32_MAX;
  // HTTP dates end in "GMT", which the RFC 2822 reader wants as a number.
  QString date = QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
  if (date.endsWith(QLatin1String(" GMT"))) date = date.chopped(4) + QLatin1String(" +0000");
  const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
  if (!at.isValid()) return std::nullopt;
  return static_cast<int32_t>(std::clamp<int64_t>(at.toSecsSinceEpoch() - nowUtcSeconds, 0, INT32_MAX));
}

QString PlainFailureText(const TRequestFailure& failure, bool japanese, int32_t waitSeconds) {
  const QString status = QString::number(failure.Status);
  switch (failure.Kind) {
    case TFailureKind::KeyRefused:
      return japanese ? QStringLiteral("サーバーがAPIキーを受け付けませんでした（HTTP %1）。「APIキー」ボタンで正しいキーを"
                                       "設定してから、もう一度実行してください。")
                            .arg(status)
                      : QStringLiteral("The server refused the API key (HTTP %1). Set the right key with the \"API key\" "
                                       "button, then try again.")
                            .arg(status);
    case TFailureKind::RateLimited:
      return japanese ? QStringLiteral("サーバーへの要求が多すぎるか、利用枠を使い切りました（HTTP 429）。数分待ってから、"
                                       "もう一度実行してください。続く場合はOpenAIのアカウントの利用上限を確認してください。")
                      : QStringLiteral("The server received too many requests, or the account's quota is used up "
                                       "(HTTP 429). Wait a few minutes and try again; if it goes on, check the usage "
                                       "limits of the OpenAI account.");
    case TFailureKind::ServerError:
      return japanese ? QStringLiteral("サーバー側で障害が起きました（HTTP %1）。しばらく待ってから、もう一度実行して"
                                       "ください。")
                            .arg(status)
                      : QStringLiteral("The server had a problem of its own (HTTP %1). Wait a while and try again.")
                            .arg(status);
    case TFailureKind::Refused:
      return japanese ? QStringLiteral("サーバーが要求を受け付けませんでした（HTTP %1）。「モデル」ボタンで選んだモデルを"
                                       "確認してください。")
                            .arg(status)
                      : QStringLiteral("The server refused the request (HTTP %1). Check the model chosen with the "
                                       "\"Model\" button.")
                            .arg(status);
    case TFailureKind::TimedOut:
      if (waitSeconds > 0) {
        return japanese ? QStringLiteral("サーバーが%1秒以内に応答しませんでした。接続を確認し、しばらくしてからもう一度"
                                         "実行してください。")
                              .arg(waitSeconds)
                        : QStringLiteral("The server did not answer within %1 seconds. Check the internet connection "
                                         "and try again later.")
                              .arg(waitSeconds);
      }
      return japanese ? QStringLiteral("サーバーが時間内に応答しませんでした。接続を確認し、しばらくしてからもう一度実行して"
                                       "ください。")
                      : QStringLiteral("The server did not answer in time. Check the internet connection and try "
                                       "again later.");
    case TFailureKind::Unreachable:
      return japanese ? QStringLiteral("サーバーに接続できないか、接続が途中で切れました。インターネット接続を確認して、"
                                       "もう一度実行してください。")
                      : QStringLiteral("The server could not be reached, or the connection broke off. Check the "
                                       "internet connection and try again.");
    case TFailureKind::BadReply:
      return japanese ? QStringLiteral("サーバーの応答を読み取れませんでした。しばらくしてからもう一度実行してください。")
                      : QStringLiteral("The server's reply could not be read. Try again later.");
    case TFailureKind::Other:
      break;
  }
  return japanese ? QStringLiteral("要求が失敗しました: %1").arg(failure.Detail)
                  : QStringLiteral("The request failed: %1").arg(failure.Detail);
}
