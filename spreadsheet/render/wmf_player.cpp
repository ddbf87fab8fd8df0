// Windows metafiles through libwmf's GD device, which paints into memory; each
// call runs in a child process.

#include "spreadsheet/render/wmf_player.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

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

// Plays the session's picture over width x height pixels into a PNG file:
// libwmf's GD device frees the pixels it paints on only after writing them
// out. Empty when it cannot.
std::vector<uint8_t> PlayToPng(TWmfSession& session, int32_t width, int32_t height) {
  std::vector<uint8_t> out;
  wmf_gd_t* device = WMF_GD_GetData(session.Api());
  if ((device->flags & WMF_GD_SUPPORTS_PNG) == 0) return out;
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
  if (wmf_play(session.Api(), 0, &session.Box) != wmf_E_None) out.clear();
  return out;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
  return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

}  // namespace

// The child hands back the width and height (four bytes each), then the PNG
// file when it played the picture.
TChildEnd TWmfPlayer::Open(std::span<const uint8_t> data, int64_t maxPixels, TWorkDeadline deadline,
                           int32_t& width, int32_t& height, std::vector<uint8_t>& png) {
  png.clear();
  TChildResult result = RunInChildProcess([&]() -> std::optional<std::vector<uint8_t>> {
    TWmfSession session(data);
    if (!session.Ok) return std::nullopt;
    unsigned int w = 0, h = 0;
    if (wmf_display_size(session.Api(), &w, &h, 96, 96) != wmf_E_None) return std::nullopt;
    if (w == 0 || h == 0 || w > unsigned(std::numeric_limits<int32_t>::max()) ||
        h > unsigned(std::numeric_limits<int32_t>::max()))
      return std::nullopt;
    std::vector<uint8_t> out;
    PutU32(out, w);
    PutU32(out, h);
    if (int64_t(w) * h <= maxPixels) {
      const std::vector<uint8_t> picture = PlayToPng(session, int32_t(w), int32_t(h));
      if (picture.empty()) return std::nullopt;
      out.insert(out.end(), picture.begin(), picture.end());
    }
    return out;
  }, deadline);
  if (result.End != TChildEnd::Done) return result.End;
  if (result.Bytes.size() < 8) return TChildEnd::Failed;
  const uint32_t w = GetU32(result.Bytes, 0), h = GetU32(result.Bytes, 4);
  if (w == 0 || h == 0 || w > uint32_t(std::numeric_limits<int32_t>::max()) ||
      h > uint32_t(std::numeric_limits<int32_t>::max()))
    return TChildEnd::Failed;
  const bool played = result.Bytes.size() > 8;
  if (played != (int64_t(w) * h <= maxPixels)) return TChildEnd::Failed;
  width = int32_t(w);
  height = int32_t(h);
  png.assign(result.Bytes.begin() + 8, result.Bytes.end());
  return TChildEnd::Done;
}

TChildEnd TWmfPlayer::Play(std::span<const uint8_t> data, int32_t width, int32_t height, TWorkDeadline deadline,
                           std::vector<uint8_t>& png) {
  png.clear();
  if (width <= 0 || height <= 0) return TChildEnd::Failed;
  TChildResult result = RunInChildProcess([&]() -> std::optional<std::vector<uint8_t>> {
    TWmfSession session(data);
    if (!session.Ok) return std::nullopt;
    std::vector<uint8_t> out = PlayToPng(session, width, height);
    if (out.empty()) return std::nullopt;
    return out;
  }, deadline);
  if (result.End == TChildEnd::Done && result.Bytes.empty()) return TChildEnd::Failed;
  if (result.End == TChildEnd::Done) png = std::move(result.Bytes);
  return result.End;
}

}  // namespace dedodiv
