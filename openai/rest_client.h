#pragma once
// Configuration, client and request/response interfaces of the OpenAI REST
// client, and the chat message record shared with the workbench's history.
// Text here is UTF-8, the client's wire format.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openai {

class IRestResponse {
 public:
  virtual ~IRestResponse() = default;
  virtual int32_t StatusCode() = 0;
  virtual std::string ContentAsString() = 0;
  virtual std::vector<uint8_t> ContentAsBytes() = 0;
  virtual std::string GetHeader(const std::string& Name) = 0;
};

class IRestRequest {
 public:
  virtual ~IRestRequest() = default;
  virtual void SetUrl(const std::string& Url) = 0;
  virtual void SetMethod(const std::string& HttpMethod) = 0;
  virtual void AddQueryParam(const std::string& Name, const std::string& Value) = 0;
  virtual void AddUrlParam(const std::string& Name, const std::string& Value) = 0;
  virtual void AddHeader(const std::string& Name, const std::string& Value) = 0;
  virtual void AddBody(const std::string& Value) = 0;
  virtual std::shared_ptr<IRestResponse> Execute() = 0;
};

class IRestRequestFactory {
 public:
  virtual ~IRestRequestFactory() = default;
  virtual std::shared_ptr<IRestRequest> CreateRequest() = 0;
};

// The process-wide request factory. Empty until the HTTP layer stores its
// factory at start-up; every configuration created afterwards starts with it.
std::shared_ptr<IRestRequestFactory> GetDefaultRequestFactory();
void SetDefaultRequestFactory(std::shared_ptr<IRestRequestFactory> factory);

class IRestConfig {
 public:
  virtual ~IRestConfig() = default;
  virtual std::string GetAccessToken() = 0;
  virtual std::string GetBaseUrl() = 0;
  virtual void SetAccessToken(const std::string& Value) = 0;
  virtual void SetBaseUrl(const std::string& Value) = 0;
  virtual std::shared_ptr<IRestRequestFactory> GetRequestFactory() = 0;
  virtual void SetRequestFactory(std::shared_ptr<IRestRequestFactory> Value) = 0;
};

class TCustomRestConfig : public IRestConfig {
 public:
  TCustomRestConfig();
  std::string GetAccessToken() override { return FAccessToken; }
  std::string GetBaseUrl() override { return FBaseUrl; }
  void SetAccessToken(const std::string& Value) override { FAccessToken = Value; }
  void SetBaseUrl(const std::string& Value) override { FBaseUrl = Value; }
  std::shared_ptr<IRestRequestFactory> GetRequestFactory() override { return FRequestFactory; }
  void SetRequestFactory(std::shared_ptr<IRestRequestFactory> Value) override {
    FRequestFactory = std::move(Value);
  }

 private:
  std::string FBaseUrl;
  std::string FAccessToken;
  std::shared_ptr<IRestRequestFactory> FRequestFactory;
};

// Scheme and host of the OpenAI API: "https://api.openai.com", unless the
// environment variable OPENAI_BASE_URL names another one (a proxy, or the
// local server of the tests). Any path and trailing slash it carries are
// dropped, so the REST client and the Responses sender always agree.
std::string OpenAIApiRoot();

class TOpenAIConfig : public TCustomRestConfig {
 public:
  // Base URL: the API root followed by "/v1/".
  TOpenAIConfig();
};

class IRestClient {
 public:
  virtual ~IRestClient() = default;
  virtual std::shared_ptr<IRestConfig> GetConfig() = 0;
};

class TCustomRestClient : public IRestClient {
 public:
  explicit TCustomRestClient(std::shared_ptr<IRestConfig> Config) : FConfig(std::move(Config)) {}
  std::shared_ptr<IRestConfig> GetConfig() override { return FConfig; }

 private:
  std::shared_ptr<IRestConfig> FConfig;
};

class IOpenAIService;

class IOpenAIClient : public IRestClient {
 public:
  // A new service bound to this client's configuration on every call.
  virtual std::shared_ptr<IOpenAIService> OpenAI() = 0;
};

class TOpenAIClient : public TCustomRestClient, public IOpenAIClient {
 public:
  // Each client gets its own configuration object.
  TOpenAIClient();
  std::shared_ptr<IRestConfig> GetConfig() override { return TCustomRestClient::GetConfig(); }
  std::shared_ptr<IOpenAIService> OpenAI() override;
};

// One message of a chat request and the element of the workbench's history.
class TChatCompletionRequestMessage {
 public:
  std::string Role;
  std::string Content;

  const std::string& GetName() const { return FName; }
  void SetName(const std::string& Value) {
    FName = Value;
    FNameHasValue = true;
  }
  bool GetNameHasValue() const { return FNameHasValue; }
  void SetNameHasValue(bool Value) { FNameHasValue = Value; }

 private:
  std::string FName;
  bool FNameHasValue = false;
};

// Owning list of messages; an item may be null.
using TChatCompletionRequestMessageList = std::vector<std::unique_ptr<TChatCompletionRequestMessage>>;

}  // namespace openai
