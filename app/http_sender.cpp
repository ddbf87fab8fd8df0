#include "app/http_sender.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "app/app_errors.h"

namespace {

// A reply larger than this is not a Responses reply; refuse it instead of
// growing without bound.
constexpr size_t kMaxReplyBytes = 64u << 20;

std::atomic<bool> gCancelled{false};

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TReceive {
  std::string* Body;
  bool TooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<TReceive*>(user);
  const size_t n = size * count;
  if (r->Body->size() + n > kMaxReplyBytes) {
    r->TooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  r->Body->append(data, n);
  return n;
}

int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return gCancelled.load() ? 1 : 0; }

}  // namespace

TCurlHttpSender::TCurlHttpSender(int32_t connectTimeoutMs, int32_t responseTimeoutMs)
    : FConnectTimeoutMs(connectTimeoutMs), FResponseTimeoutMs(responseTimeoutMs) {}

void TCurlHttpSender::CancelAll() { gCancelled.store(true); }

THttpReply TCurlHttpSender::Post(const std::string& url, const THttpHeaders& headers, const std::string& body) {
  if (gCancelled.load()) throw EHttpClientError("The request was cancelled because the program is ending");
  InitCurlOnce();
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw EHttpClientError("Cannot create an HTTP client");

  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  list = curl_slist_append(list, "Expect:");  // send the body at once
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(list, curl_slist_free_all);

  THttpReply reply;
  TReceive receive{&reply.Body};
  char errorText[CURL_ERROR_SIZE] = {0};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &receive);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConnectTimeoutMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(FResponseTimeoutMs));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);

  const CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    if (receive.TooLarge) throw EHttpClientError("The reply is larger than 64 MiB");
    std::string text = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    if (rc == CURLE_ABORTED_BY_CALLBACK) text = "The request was cancelled because the program is ending";
    throw EHttpClientError(text);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  reply.Status = static_cast<int32_t>(status);
  return reply;
}
