#include "openai/rest.h"

#include "openai/json.h"
#include "openai/utils.h"
#include "platform/utf.h"

namespace openai {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `needle` in `haystack` from `from`, ASCII letters compared
// without regard to case.
size_t FindIgnoreCase(std::string_view haystack, std::string_view needle, size_t from) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    if (SameTextAscii(haystack.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

// The first `count` UTF-16 code units of UTF-8 text, never splitting a pair.
std::string FirstCodeUnits(std::string_view text, size_t count) {
  std::u16string units = platform::Utf8ToUtf16(text);
  if (units.size() <= count) return std::string(text);
  units.resize(count);
  if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
  return platform::Utf16ToUtf8(units);
}

std::string ClientExceptionMessage(const std::string& errorMsg, IRestResponse* response) {
  std::string message = errorMsg + "\r\nstatus: " + std::to_string(response ? response->StatusCode() : 0);
  const std::string body = response ? response->ContentAsString() : std::string();
  if (!body.empty()) message += "\r\nResponse: " + FirstCodeUnits(body, 512);
  return message;
}

}  // namespace

bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  }
  return true;
}

void TNameValueList::Set(std::string_view Name, std::string_view Value) {
  for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
    if (!SameTextAscii(it->first, Name)) continue;
    if (Value.empty()) FEntries.erase(it);
    else it->second = std::string(Value);
    return;
  }
  if (!Value.empty()) FEntries.emplace_back(std::string(Name), std::string(Value));
}

std::string TNameValueList::Get(std::string_view Name) const {
  for (const auto& e : FEntries) {
    if (SameTextAscii(e.first, Name)) return e.second;
  }
  return std::string();
}

std::string TRestRequest::PercentEncode(const std::string& Value) { return openai::PercentEncode(Value); }

std::string TRestRequest::BuildUrl() {
  std::string url = FUrl;
  for (const auto& [name, value] : FUrlParams.Entries()) {
    const std::string placeholder = "{" + name + "}";
    const std::string encoded = PercentEncode(value);
    size_t pos = 0;
    while ((pos = FindIgnoreCase(url, placeholder, pos)) != std::string::npos) {
      url.replace(pos, placeholder.size(), encoded);
      pos += encoded.size();
    }
  }
  std::string query;
  for (const auto& [name, value] : FQueryParams.Entries()) AppendQueryParam(query, name, value);
  if (!query.empty()) url += "?" + query;
  return url;
}

EOpenApiClientException::EOpenApiClientException(const std::string& ErrorMsg, std::shared_ptr<IRestResponse> Response)
    : EOpenApiException(ClientExceptionMessage(ErrorMsg, Response.get())), FResponse(std::move(Response)) {}

TCustomRestService::TCustomRestService(std::shared_ptr<IRestConfig> Config) : FConfig(std::move(Config)) {}

TCustomRestService::~TCustomRestService() = default;

TCustomJsonConverter& TCustomRestService::Converter() {
  if (!FConverter) FConverter = CreateConverter();
  return *FConverter;
}

std::unique_ptr<TCustomJsonConverter> TCustomRestService::CreateConverter() {
  return std::make_unique<TCustomJsonConverter>();
}

std::shared_ptr<IRestRequest> TCustomRestService::CreateRequest(const std::string& UrlPath,
                                                                const std::string& HttpMethod) {
  const std::shared_ptr<IRestRequestFactory> factory = FConfig->GetRequestFactory();
  if (!factory) throw EArgumentException("No request factory: the HTTP layer has not been initialised");
  std::shared_ptr<IRestRequest> request = factory->CreateRequest();
  std::string url = SanitizedBaseUrl();
  if (!UrlPath.empty() && UrlPath.front() != '/') url += '/';
  url += UrlPath;
  request->SetUrl(url);
  request->SetMethod(HttpMethod);
  const std::string token = FConfig->GetAccessToken();
  if (!token.empty()) request->AddHeader("Authorization", "Bearer " + token);
  return request;
}

std::string TCustomRestService::SanitizedBaseUrl() {
  std::string url = FConfig->GetBaseUrl();
  if (url.empty()) throw EArgumentException("Invalid BaseUrl");
  if (url.back() == '/') url.pop_back();
  return url;
}

void TCustomRestService::CheckError(const std::shared_ptr<IRestResponse>& Response) {
  const int32_t status = Response->StatusCode();
  if (status < 200 || status >= 300) throw EOpenApiClientException("Request failed", Response);
}

}  // namespace openai
