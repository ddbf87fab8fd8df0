#include "openai/http.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "platform/utf.h"

namespace openai {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw EHttpClientException("libcurl could not be initialised");
  });
}

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

constexpr size_t kMaxHeaderLines = 1000;

// Set when the HTTP layer shuts down: transfers under way stop at their next
// progress report, and new ones are refused, so that nothing waits on the
// network once the program is ending.
std::atomic<bool> gShutDown{false};

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return gShutDown.load() ? 1 : 0; }

struct Transfer {
  const THttpExchange* exchange = nullptr;
  CURL* handle = nullptr;
  THttpReply reply;
  bool tooLarge = false;
  bool cancelled = false;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->reply.Headers.clear();  // a new reply (after 100 Continue, say)
    return n;
  }
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos && t->reply.Headers.size() < kMaxHeaderLines) {
    t->reply.Headers.emplace_back(std::string(TrimBlanks(line.substr(0, colon))),
                                  std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->exchange->OnReceive) {
    long status = 0;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    if (!t->exchange->OnReceive(static_cast<int32_t>(status), std::string_view(data, n))) {
      t->cancelled = true;
      return 0;
    }
    return n;
  }
  if (t->reply.Body.size() + n > t->exchange->Options.MaxBodyBytes) {
    t->tooLarge = true;
    return 0;
  }
  t->reply.Body.insert(t->reply.Body.end(), data, data + n);
  return n;
}

void CheckHeaderText(std::string_view text, bool isName) {
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == '\0' || (isName && c == ':')) {
      throw EArgumentException(std::string("Invalid HTTP header ") + (isName ? "name" : "value"));
    }
  }
  if (isName && text.empty()) throw EArgumentException("Invalid HTTP header name");
}

template <class T>
void SetOpt(CURL* h, CURLoption option, T value) {
  const CURLcode rc = curl_easy_setopt(h, option, value);
  if (rc != CURLE_OK) throw EHttpClientException(std::string("HTTP client setup failed: ") + curl_easy_strerror(rc));
}

std::string Latin1ToUtf8(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const uint8_t b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string FindHeader(const THttpHeaders& Headers, std::string_view Name) {
  for (const auto& [name, value] : Headers) {
    if (SameTextAscii(name, Name)) return value;
  }
  return std::string();
}

std::string DecodeBodyText(const std::vector<uint8_t>& Body, std::string_view ContentType) {
  std::string charset;
  const std::string type = Lower(ContentType);
  const size_t at = type.find("charset=");
  if (at != std::string::npos) {
    std::string_view value = std::string_view(type).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = TrimBlanks(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    charset = std::string(value);
  }
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii") return Latin1ToUtf8(Body);
  const std::string_view text(reinterpret_cast<const char*>(Body.data()), Body.size());
  if (platform::IsValidUtf8(text)) return std::string(text);
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

THttpReply PerformHttpExchange(const THttpExchange& Exchange) {
  for (const auto& [name, value] : Exchange.Headers) {
    CheckHeaderText(name, true);
    CheckHeaderText(value, false);
  }
  if (gShutDown.load()) throw EHttpClientException("The HTTP layer has been shut down");
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw EHttpClientException("HTTP client could not be created");
  CURL* h = handle.get();

  Transfer transfer;
  transfer.exchange = &Exchange;
  transfer.handle = h;
  char errorText[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  const auto addHeader = [&headers](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next == nullptr) throw EHttpClientException("Out of memory for HTTP headers");
    (void)headers.release();
    headers.reset(next);
  };
  bool hasContentType = false;
  for (const auto& [name, value] : Exchange.Headers) {
    addHeader(name + ": " + value);
    hasContentType = hasContentType || SameTextAscii(name, "Content-Type");
  }
  addHeader("Expect:");  // no 100-continue round trip

  SetOpt(h, CURLOPT_URL, Exchange.Url.c_str());
  SetOpt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  SetOpt(h, CURLOPT_NOSIGNAL, 1L);
  SetOpt(h, CURLOPT_ERRORBUFFER, errorText);
  SetOpt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Exchange.Options.ConnectTimeoutMs));
  SetOpt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  SetOpt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((Exchange.Options.ResponseTimeoutMs + 999) / 1000));
  if (Exchange.Options.TotalTimeoutMs > 0)
    SetOpt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(Exchange.Options.TotalTimeoutMs));
  SetOpt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  SetOpt(h, CURLOPT_HEADERDATA, &transfer);
  SetOpt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  SetOpt(h, CURLOPT_WRITEDATA, &transfer);
  SetOpt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  SetOpt(h, CURLOPT_NOPROGRESS, 0L);

  const bool hasBody = !Exchange.Body.empty();
  if (Exchange.Method == "GET" && !hasBody) {
    SetOpt(h, CURLOPT_HTTPGET, 1L);
  } else if (Exchange.Method == "HEAD") {
    SetOpt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (Exchange.Method != "POST") SetOpt(h, CURLOPT_CUSTOMREQUEST, Exchange.Method.c_str());
    if (hasBody || Exchange.Method == "POST") {
      SetOpt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Exchange.Body.size()));
      SetOpt(h, CURLOPT_POSTFIELDS, Exchange.Body.c_str());
      // Without a type of our own, curl would announce a form.
      if (!hasContentType) addHeader("Content-Type:");
    }
  }
  SetOpt(h, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode rc = curl_easy_perform(h);
  if (transfer.tooLarge) throw EHttpClientException("The reply body is larger than the client accepts");
  if (transfer.cancelled) throw EHttpClientException("The transfer was cancelled");
  if (rc == CURLE_ABORTED_BY_CALLBACK) throw EHttpClientException("The request was cancelled because the program is ending");
  if (rc != CURLE_OK) {
    const std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    const std::string message = "HTTP request to " + Exchange.Url + " failed: " + detail;
    if (rc == CURLE_OPERATION_TIMEDOUT) throw EHttpTimeoutException(message);
    throw EHttpClientException(message);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  transfer.reply.Status = static_cast<int32_t>(status);
  return std::move(transfer.reply);
}

std::string THttpRestResponse::ContentAsString() {
  return DecodeBodyText(FReply.Body, FindHeader(FReply.Headers, "Content-Type"));
}

std::shared_ptr<IRestResponse> THttpRestRequest::Execute() {
  THttpExchange exchange;
  exchange.Method = Method();
  exchange.Url = BuildUrl();
  exchange.Headers = Headers().Entries();
  exchange.Body = Body();
  exchange.Options = FOptions;
  return std::make_shared<THttpRestResponse>(PerformHttpExchange(exchange));
}

void InitializeHttpLayer() {
  GlobalInit();
  gShutDown.store(false);
  SetDefaultRequestFactory(std::make_shared<THttpRestRequestFactory>());
}

void FinalizeHttpLayer() {
  gShutDown.store(true);
  SetDefaultRequestFactory(nullptr);
}

}  // namespace openai
