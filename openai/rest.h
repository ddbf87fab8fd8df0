#pragma once
// The endpoint-neutral REST runtime under the OpenAI client: requests built
// from a URL template with URL and query parameters, headers and a text body;
// the base class of services, which creates requests against the configured
// base URL with a bearer token and turns a rejected status into
// EOpenApiClientException.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "openai/exceptions.h"
#include "openai/rest_client.h"

namespace openai {

class TCustomJsonConverter;

// An ordered list of name/value entries. Names compare without regard to
// ASCII letter case; setting a present name replaces its value in place, a
// new name is appended, and an empty value removes the entry.
class TNameValueList {
 public:
  void Set(std::string_view Name, std::string_view Value);
  std::string Get(std::string_view Name) const;
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return FEntries; }

 private:
  std::vector<std::pair<std::string, std::string>> FEntries;
};

bool SameTextAscii(std::string_view A, std::string_view B);

class TRestRequest : public IRestRequest {
 public:
  void SetUrl(const std::string& Url) override { FUrl = Url; }
  void SetMethod(const std::string& HttpMethod) override { FMethod = HttpMethod; }
  void AddQueryParam(const std::string& Name, const std::string& Value) override { FQueryParams.Set(Name, Value); }
  void AddUrlParam(const std::string& Name, const std::string& Value) override { FUrlParams.Set(Name, Value); }
  void AddHeader(const std::string& Name, const std::string& Value) override { FHeaders.Set(Name, Value); }
  void AddBody(const std::string& Value) override { FBody = Value; }

  // Used for URL parameters; query names and values always use the plain
  // PercentEncode.
  virtual std::string PercentEncode(const std::string& Value);
  // The URL template with its "{name}" placeholders replaced (names compared
  // without regard to case) and the query appended after "?".
  std::string BuildUrl();

  const std::string& Url() const { return FUrl; }
  const std::string& Method() const { return FMethod; }
  const std::string& Body() const { return FBody; }
  const TNameValueList& Headers() const { return FHeaders; }
  const TNameValueList& QueryParams() const { return FQueryParams; }
  const TNameValueList& UrlParams() const { return FUrlParams; }

 private:
  std::string FUrl;
  std::string FMethod;
  TNameValueList FQueryParams;
  TNameValueList FUrlParams;
  TNameValueList FHeaders;
  std::string FBody;
};

// A REST call whose status lay outside 200..299. Its message is
// "Request failed", CR LF, "status: " and the code, and when the reply has a
// body, CR LF, "Response: " and the body's first 512 characters. It keeps
// the response alive as long as it lives.
class EOpenApiClientException : public EOpenApiException {
 public:
  EOpenApiClientException(const std::string& ErrorMsg, std::shared_ptr<IRestResponse> Response);
  const char* ClassName() const noexcept override { return "EOpenApiClientException"; }
  const std::shared_ptr<IRestResponse>& Response() const { return FResponse; }

 private:
  std::shared_ptr<IRestResponse> FResponse;
};

class TCustomRestService {
 public:
  explicit TCustomRestService(std::shared_ptr<IRestConfig> Config);
  virtual ~TCustomRestService();
  TCustomRestService(const TCustomRestService&) = delete;
  TCustomRestService& operator=(const TCustomRestService&) = delete;

  const std::shared_ptr<IRestConfig>& Config() const { return FConfig; }
  // Created on first use through CreateConverter, kept until the service goes.
  TCustomJsonConverter& Converter();
  // A new request for the base URL joined with `UrlPath`, with the verb and,
  // when a token is set, "Authorization: Bearer <token>".
  std::shared_ptr<IRestRequest> CreateRequest(const std::string& UrlPath, const std::string& HttpMethod);
  // The base URL without one trailing "/"; EArgumentException
  // "Invalid BaseUrl" when it is empty.
  std::string SanitizedBaseUrl();
  // Raises EOpenApiClientException unless the status lies in 200..299.
  void CheckError(const std::shared_ptr<IRestResponse>& Response);

 protected:
  virtual std::unique_ptr<TCustomJsonConverter> CreateConverter();

 private:
  std::shared_ptr<IRestConfig> FConfig;
  std::unique_ptr<TCustomJsonConverter> FConverter;
};

}  // namespace openai
