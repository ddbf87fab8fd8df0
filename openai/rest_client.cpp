#include "openai/rest_client.h"

#include "openai/service.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace openai {

namespace {

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<IRestRequestFactory>& FactorySlot() {
  static std::shared_ptr<IRestRequestFactory> slot;
  return slot;
}

constexpr std::string_view kDefaultApiRoot = "https://api.openai.com";

}  // namespace

std::shared_ptr<IRestRequestFactory> GetDefaultRequestFactory() {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  return FactorySlot();
}

void SetDefaultRequestFactory(std::shared_ptr<IRestRequestFactory> factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  FactorySlot() = std::move(factory);
}

TCustomRestConfig::TCustomRestConfig() : FRequestFactory(GetDefaultRequestFactory()) {}

std::string OpenAIApiRoot() {
  const char* env = std::getenv("OPENAI_BASE_URL");
  if (env == nullptr) return std::string(kDefaultApiRoot);
  std::string_view value(env);
  while (!value.empty() && static_cast<unsigned char>(value.front()) <= 0x20) value.remove_prefix(1);
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  const size_t scheme = value.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return std::string(kDefaultApiRoot);
  const std::string_view schemeName = value.substr(0, scheme);
  if (schemeName != "http" && schemeName != "https") return std::string(kDefaultApiRoot);
  const size_t hostStart = scheme + 3;
  const size_t pathStart = value.find('/', hostStart);
  const std::string_view root = value.substr(0, pathStart);
  if (root.size() == hostStart) return std::string(kDefaultApiRoot);
  return std::string(root);
}

TOpenAIConfig::TOpenAIConfig() { SetBaseUrl(OpenAIApiRoot() + "/v1/"); }

TOpenAIClient::TOpenAIClient() : TCustomRestClient(std::make_shared<TOpenAIConfig>()) {}

std::shared_ptr<IOpenAIService> TOpenAIClient::OpenAI() { return std::make_shared<TOpenAIService>(GetConfig()); }

}  // namespace openai
