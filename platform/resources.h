#pragma once
// Data files carried inside the program (templates, default themes, preset
// tables), found by name. The build embeds them into the library that uses
// them (cmake/embed_resources.cmake), which registers its table here before
// its first look-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct TResourceEntry {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// Makes the entries findable. The table must outlive every look-up; a name
// registered again is found with its latest bytes.
void RegisterResources(const TResourceEntry* entries, std::size_t count);

// The bytes of the resource with exactly this name, or nothing when no
// registered table holds it.
std::optional<std::span<const uint8_t>> FindResource(std::string_view name);

}  // namespace platform
