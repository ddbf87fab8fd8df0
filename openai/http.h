#pragma once
// HTTP over libcurl: one easy handle per request, TLS verification on, only
// http and https, no redirects followed. A stalled server cannot hang a
// caller: connecting is limited (60 s by default), and so is waiting for the
// reply (240 s by default without a byte arriving, and optionally in all).
// This is the one HTTP transport of the program: the REST client and the
// workbench's Responses requests, streamed or not, all go through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "openai/rest.h"

namespace openai {

struct THttpOptions {
  int32_t ConnectTimeoutMs = 60000;
  // The longest wait for the reply without a byte arriving.
  int32_t ResponseTimeoutMs = 240000;
  // When above 0, the longest the whole exchange may take.
  int32_t TotalTimeoutMs = 0;
  // A reply body larger than this is refused.
  size_t MaxBodyBytes = size_t{256} << 20;
};

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct THttpExchange {
  std::string Method = "GET";
  std::string Url;
  // Sent in this order. Names and values may hold no CR, LF or NUL.
  THttpHeaders Headers;
  // Sent as it is; empty means no body.
  std::string Body;
  THttpOptions Options;
  // When set, body bytes go here as they arrive instead of into the reply,
  // with the status of the reply; returning false cancels the transfer.
  std::function<bool(int32_t Status, std::string_view Chunk)> OnReceive;
};

struct THttpReply {
  int32_t Status = 0;
  THttpHeaders Headers;  // those of the final reply, in arrival order
  std::vector<uint8_t> Body;
};

// Performs one exchange; raises EHttpClientException when it cannot be made
// or is cancelled, and EArgumentException for a header that would break the
// request apart.
THttpReply PerformHttpExchange(const THttpExchange& Exchange);

// The value of the first header of that name (compared without regard to
// case), or empty text.
std::string FindHeader(const THttpHeaders& Headers, std::string_view Name);

// The body as UTF-8 text, decoded by the charset the reply declares (UTF-8
// when it declares none); ill-formed sequences become U+FFFD.
std::string DecodeBodyText(const std::vector<uint8_t>& Body, std::string_view ContentType);

class THttpRestResponse : public IRestResponse {
 public:
  explicit THttpRestResponse(THttpReply Reply) : FReply(std::move(Reply)) {}
  int32_t StatusCode() override { return FReply.Status; }
  std::string ContentAsString() override;
  std::vector<uint8_t> ContentAsBytes() override { return FReply.Body; }
  std::string GetHeader(const std::string& Name) override { return FindHeader(FReply.Headers, Name); }

 private:
  THttpReply FReply;
};

class THttpRestRequest : public TRestRequest {
 public:
  explicit THttpRestRequest(THttpOptions Options = {}) : FOptions(Options) {}
  std::shared_ptr<IRestResponse> Execute() override;

 private:
  THttpOptions FOptions;
};

class THttpRestRequestFactory : public IRestRequestFactory {
 public:
  explicit THttpRestRequestFactory(THttpOptions Options = {}) : FOptions(Options) {}
  std::shared_ptr<IRestRequest> CreateRequest() override { return std::make_shared<THttpRestRequest>(FOptions); }

 private:
  THttpOptions FOptions;
};

// Start-up of the HTTP layer: initialises libcurl once and stores a
// THttpRestRequestFactory as the default request factory. Call it before the
// first client is created; libcurl is initialised only once.
void InitializeHttpLayer();
// Shutdown: clears the default request factory, makes exchanges under way
// stop with EHttpClientException and refuses new ones until the layer is
// initialised again.
void FinalizeHttpLayer();

}  // namespace openai
