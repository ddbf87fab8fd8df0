// Windows metafiles through libwmf's GD device, which paints into memory; each
// call runs in a child process.

#include "spreadsheet/render/wmf_player.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cstring>
#include <limits>
#include <optional>

#include "spreadsheet/render/child_process.h"

namespace dedodiv {

namespace {

// One libwmf player over a private copy of the picture, scanned for its
// extent; Ok is false when any step failed. Errors are not printed.
class TWmfSession {
 public:
  explicit TWmfSession(std::span<const uint8_t> data) : FData(data.begin(), data.end()) {
    if (FData.empty() || FData.size() > size_t(std::numeric_limits<long>::max())) return;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&FApi, flags, &options) != wmf_E_None) return;
    if (wmf_mem_open(FApi, FData.data(), long(FData.size())) != wmf_E_None) return;
    FOpen = true;
    Ok = wmf_scan(FApi, 0, &Box) == wmf_E_None;
  }
  ~TWmfSession() {
    if (FApi == nullptr) return;
    if (FOpen) wmf_mem_close(FApi);
    wmf_api_destroy(FApi);
  }
  TWmfSession(const TWmfSession&) = delete;
  TWmfSession& operator=(const TWmfSession&) = delete;

  wmfAPI* Api() const { return FApi; }

  bool Ok = false;
  wmfD_Rect Box{};

 private:
  std::vector<unsigned char> FData;
  wmfAPI* FApi = nullptr;
  bool FOpen = false;
};

}  // namespace

bool TWmfPlayer::Measure(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  const std::optional<std::vector<uint8_t>> size =
      RunInChildProcess([&]() -> std::optional<std::vector<uint8_t>> {
        TWmfSession session(data);
        if (!session.Ok) return std::nullopt;
        unsigned int w = 0, h = 0;
        if (wmf_display_size(session.Api(), &w, &h, 96, 96) != wmf_E_None) return std::nullopt;
        std::vector<uint8_t> out(2 * sizeof(unsigned int));
        std::memcpy(out.data(), &w, sizeof w);
        std::memcpy(out.data() + sizeof w, &h, sizeof h);
        return out;
      }, kUntrustedWorkSeconds);
  if (!size || size->size() != 2 * sizeof(unsigned int)) return false;
  unsigned int w = 0, h = 0;
  std::memcpy(&w, size->data(), sizeof w);
  std::memcpy(&h, size->data() + sizeof w, sizeof h);
  if (w == 0 || h == 0 || w > unsigned(std::numeric_limits<int32_t>::max()) ||
      h > unsigned(std::numeric_limits<int32_t>::max()))
    return false;
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

// The picture leaves libwmf as a PNG file: its GD device frees the pixels it
// paints on only after writing them out.
std::vector<uint8_t> TWmfPlayer::Play(std::span<const uint8_t> data, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  const std::optional<std::vector<uint8_t>> png = RunInChildProcess([&]() -> std::optional<std::vector<uint8_t>> {
    TWmfSession session(data);
    if (!session.Ok) return std::nullopt;
    std::vector<uint8_t> out;
    wmf_gd_t* device = WMF_GD_GetData(session.Api());
    if ((device->flags & WMF_GD_SUPPORTS_PNG) == 0) return std::nullopt;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &out;
    device->sink.function = [](void* context, char* buffer, int length) {
      auto* bytes = static_cast<std::vector<uint8_t>*>(context);
      if (length > 0) bytes->insert(bytes->end(), buffer, buffer + length);
      return length;
    };
    device->bbox = session.Box;
    device->width = unsigned(width);
    device->height = unsigned(height);
    if (wmf_play(session.Api(), 0, &session.Box) != wmf_E_None || out.empty()) return std::nullopt;
    return out;
  }, kUntrustedWorkSeconds);
  return png ? *png : std::vector<uint8_t>{};
}

}  // namespace dedodiv
