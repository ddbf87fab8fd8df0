// Failed requests told in plain words. The kinds come from the exception
// classes of the two transports; the server's own message goes to the log
// line, never in place of what the teacher can do.

#include "app/request_failure.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/app_errors.h"
#include "app/json_text.h"
#include "app/text_util.h"
#include "openai/exceptions.h"
#include "openai/rest.h"

namespace {

// Whether `text` holds `part`, ignoring letter case.
bool ContainsText(std::string_view text, std::string_view part) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .contains(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())), Qt::CaseInsensitive);
}

// The "code" and "message" of a JSON error reply; empty when it has none.
std::pair<std::string, std::string> ServerErrorFields(const std::string& body) {
  if (const TJsonPtr parsed = ParseJsonText(body)) {
    if (const TJson* error = JsonObjectMember(*parsed, "error")) {
      return {MemberAsText(*error, "code").value_or(""), MemberAsText(*error, "message").value_or("")};
    }
  }
  return {};
}

// One line: line breaks and runs of white space as one blank.
QString OneLine(const QString& text) { return text.simplified(); }

int64_t NowUtcSeconds() { return QDateTime::currentSecsSinceEpoch(); }

}  // namespace

TFailureKind KindOfRefusal(int32_t status, std::string_view serverCode, std::string_view serverMessage) {
  // The server's code says more than the status: a 403 is also what a
  // country or region the API is not offered in, and a model the key's
  // project may not use, get.
  if (serverCode == "unsupported_country_region_territory" || serverCode == "unsupported_country" ||
      ContainsText(serverMessage, "country, region, or territory not supported")) {
    return TFailureKind::RegionUnsupported;
  }
  if (serverCode == "model_not_found" || serverCode == "model_not_allowed" ||
      (status == 403 && ContainsText(serverMessage, "does not have access to model"))) {
    return TFailureKind::ModelUnavailable;
  }
  if (status == 401 || status == 403) return TFailureKind::KeyRefused;
  if (status == 429) return TFailureKind::RateLimited;
  if (status >= 500 && status <= 599) return TFailureKind::ServerError;
  return TFailureKind::Refused;
}

TRequestFailure ClassifyRequestFailure(const std::exception& e) {
  TRequestFailure failure;
  failure.Detail = OneLine(QString::fromUtf8(e.what()));
  if (const auto* status = dynamic_cast<const EHttpStatusError*>(&e)) {
    failure.Status = status->Status();
    failure.Kind = KindOfRefusal(failure.Status, status->ServerCode(), status->ServerMessage());
    failure.RetryAfterSeconds = ParseRetryAfter(status->RetryAfter(), NowUtcSeconds());
  } else if (const auto* client = dynamic_cast<const openai::EOpenApiClientException*>(&e)) {
    const std::shared_ptr<openai::IRestResponse>& response = client->Response();
    failure.Status = response ? response->StatusCode() : 0;
    failure.Kind = KindOfRefusal(failure.Status, {}, {});
    if (response) {
      const std::string body = response->ContentAsString();
      const auto [code, message] = ServerErrorFields(body);
      failure.Kind = KindOfRefusal(failure.Status, code, message);
      failure.RetryAfterSeconds = ParseRetryAfter(response->GetHeader("Retry-After"), NowUtcSeconds());
      // The server's own words, without the client's "Request failed" lines.
      const QString words = QString::fromStdString(!message.empty() ? message : LeftChars(body, 240));
      const QString status = QString::number(failure.Status);
      failure.Detail = OneLine(words.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                               : QStringLiteral("HTTP %1: %2").arg(status, words));
    }
  } else if (dynamic_cast<const EHttpTimeoutError*>(&e) != nullptr ||
             dynamic_cast<const openai::EHttpTimeoutException*>(&e) != nullptr) {
    failure.Kind = TFailureKind::TimedOut;
  } else if (dynamic_cast<const EHttpClientError*>(&e) != nullptr ||
             dynamic_cast<const openai::EHttpClientException*>(&e) != nullptr) {
    failure.Kind = TFailureKind::Unreachable;
    // The HTTP client names the address whose exchange failed, then why in
    // its own jargon: the address is kept, the jargon is not.
    static const QString kRequestTo = QStringLiteral("HTTP request to ");
    static const QString kFailed = QStringLiteral(" failed: ");
    const qsizetype failed = failure.Detail.indexOf(kFailed);
    if (failure.Detail.startsWith(kRequestTo) && failed > kRequestTo.size()) {
      failure.Detail =
          QStringLiteral("no whole reply from ") + failure.Detail.mid(kRequestTo.size(), failed - kRequestTo.size());
    }
  } else if (dynamic_cast<const EReplyFormatError*>(&e) != nullptr ||
             dynamic_cast<const EJsonTypeError*>(&e) != nullptr ||
             dynamic_cast<const openai::EConvertError*>(&e) != nullptr) {
    failure.Kind = TFailureKind::BadReply;
  }
  return failure;
}

QString FailureLogDetail(const TRequestFailure& failure, int32_t waitSeconds, qsizetype maxChars) {
  QString text;
  if (failure.Kind == TFailureKind::TimedOut) {
    text = waitSeconds > 0 ? QStringLiteral("no reply within %1 s").arg(waitSeconds) : QStringLiteral("no reply in time");
  } else if (failure.Kind == TFailureKind::EmptyReply) {
    text = failure.DebugFile.isEmpty() ? QStringLiteral("a reply without text")
                                       : QStringLiteral("a reply without text, kept in %1").arg(failure.DebugFile);
  } else {
    text = OneLine(failure.Detail);
  }
  if (text.size() > maxChars) {
    text.truncate(maxChars);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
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
    case TFailureKind::RegionUnsupported:
      return japanese ? QStringLiteral("このコンピューターが接続している国・地域ではOpenAIのAPIが提供されていないため、サーバーが"
                                       "要求を受け付けませんでした（HTTP %1）。APIキーの問題ではありません。APIが提供されている"
                                       "国・地域から利用してください。")
                            .arg(status)
                      : QStringLiteral("The server refused the request because the OpenAI API is not offered in the "
                                       "country or region this computer connects from (HTTP %1). The API key is not at "
                                       "fault; use the workbench from a country or region where the API is offered.")
                            .arg(status);
    case TFailureKind::ModelUnavailable:
      return japanese ? QStringLiteral("選んだモデルはこのAPIキーでは使えないと、サーバーが応答しました（HTTP %1）。「モデル」"
                                       "ボタンで別のモデルを選ぶか、OpenAIのアカウントでキーのプロジェクトにそのモデルの利用を"
                                       "許可してから、もう一度実行してください。")
                            .arg(status)
                      : QStringLiteral("The server says the chosen model is not available to this API key (HTTP %1). "
                                       "Choose another model with the \"Model\" button, or allow the key's project "
                                       "that model in the OpenAI account, then try again.")
                            .arg(status);
    case TFailureKind::EmptyReply: {
      QString text = japanese ? QStringLiteral("モデルの応答に文章がありませんでした。もう一度実行し、続く場合は「モデル」ボタンで"
                                               "別のモデルを選んでください。")
                              : QStringLiteral("The model answered without any text. Try again; if it goes on, choose "
                                               "another model with the \"Model\" button.");
      if (!failure.DebugFile.isEmpty()) {
        text += japanese ? QStringLiteral("サーバーの応答は、プログラムと同じフォルダーの%1に保存しました。").arg(failure.DebugFile)
                         : QStringLiteral(" The server's reply is kept in %1 beside the program.").arg(failure.DebugFile);
      }
      return text;
    }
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
