#include "platform/resources.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct Registry {
  std::mutex Lock;
  std::map<std::string, std::span<const uint8_t>, std::less<>> Items;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterResources(const TResourceEntry* entries, std::size_t count) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (std::size_t i = 0; i < count; ++i)
    r.Items[entries[i].Name] = std::span<const uint8_t>(entries[i].Data, entries[i].Size);
}

std::optional<std::span<const uint8_t>> FindResource(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  const auto it = r.Items.find(name);
  if (it == r.Items.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
