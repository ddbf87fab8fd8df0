#pragma once
// The HTTP client of the Responses requests: one POST per call, a new
// connection each time.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct THttpReply {
  int32_t Status = 0;
  std::string Body;  // raw bytes as received
};

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

class IHttpSender {
 public:
  virtual ~IHttpSender() = default;
  // Posts `body` to `url` with the headers in the order given. Transport
  // failures (connection, time-out, TLS) raise EHttpClientError.
  virtual THttpReply Post(const std::string& url, const THttpHeaders& headers, const std::string& body) = 0;
};

// libcurl with TLS verification on. The connection time-out covers reaching
// the server; the response time-out bounds the whole exchange after that.
class TCurlHttpSender : public IHttpSender {
 public:
  explicit TCurlHttpSender(int32_t connectTimeoutMs = 60000, int32_t responseTimeoutMs = 240000);
  THttpReply Post(const std::string& url, const THttpHeaders& headers, const std::string& body) override;

  // Makes every request under way, and every later one, fail at once. Used
  // when the program ends so that no worker is left waiting on the network.
  static void CancelAll();

 private:
  int32_t FConnectTimeoutMs;
  int32_t FResponseTimeoutMs;
};
