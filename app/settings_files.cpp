#include "app/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/ucnv.h>

#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "app/app_errors.h"
#include "platform/utf.h"

namespace {

// Settings files hold one short value; anything larger is not ours.
constexpr std::uintmax_t kMaxSettingsFileSize = 16u << 20;

std::string ErrnoText(int err) { return std::strerror(err); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

QString Decode(QStringConverter::Encoding encoding, std::string_view bytes) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

std::string DefaultAnsiCodePage() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    return StartsWith(value, "ja") ? "windows-31j" : "windows-1252";
  }
  return "windows-1252";
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

QString DecodeCodePage(std::string_view bytes, const std::string& codePage) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(codePage.c_str(), &status), ucnv_close);
  if (U_FAILURE(status) || !conv) throw EFileError("Unknown code page: " + codePage);
  std::vector<UChar> out(bytes.size() * 2 + 4);
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) throw EFileError("The text cannot be decoded in code page " + codePage);
  return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

TSettingsFiles::TSettingsFiles(std::filesystem::path dir, std::string ansiCodePage)
    : FDir(std::move(dir)), FAnsiCodePage(std::move(ansiCodePage)) {}

bool TSettingsFiles::Exists(std::string_view name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> TSettingsFiles::ReadBytes(std::string_view name) const {
  const std::filesystem::path path = PathOf(name);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw EFileError("Cannot read " + path.string() + ": " + ec.message());
  if (size > kMaxSettingsFileSize) throw EFileError("Cannot read " + path.string() + ": the file is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("Cannot open " + path.string() + ": " + ErrnoText(errno));
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) throw EFileError("Cannot read " + path.string());
  return bytes;
}

std::optional<QString> TSettingsFiles::ReadWholeText(std::string_view name) const {
  const std::optional<std::string> read = ReadBytes(name);
  if (!read) return std::nullopt;
  const std::string_view bytes = *read;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return Decode(QStringConverter::Utf8, bytes.substr(3));
  if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4))) return Decode(QStringConverter::Utf32LE, bytes.substr(4));
  if (StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) return Decode(QStringConverter::Utf32BE, bytes.substr(4));
  if (StartsWith(bytes, "\xFF\xFE")) return Decode(QStringConverter::Utf16LE, bytes.substr(2));
  if (StartsWith(bytes, "\xFE\xFF")) return Decode(QStringConverter::Utf16BE, bytes.substr(2));
  if (platform::IsValidUtf8(bytes)) return Decode(QStringConverter::Utf8, bytes);
  return DecodeCodePage(bytes, FAnsiCodePage);
}

std::optional<QString> TSettingsFiles::ReadUtf8Text(std::string_view name) const {
  const std::optional<std::string> read = ReadBytes(name);
  if (!read) return std::nullopt;
  std::string_view bytes = *read;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return Decode(QStringConverter::Utf8, bytes);
}

void TSettingsFiles::WriteUtf8(std::string_view name, const QString& text, bool withBom, bool ownerOnly) const {
  const std::filesystem::path path = PathOf(name);
  std::string bytes = withBom ? "\xEF\xBB\xBF" : "";
  const QByteArray utf8 = text.toUtf8();
  bytes.append(utf8.constData(), static_cast<size_t>(utf8.size()));

  std::string temp = path.string() + ".XXXXXX";
  const int fd = mkstemp(temp.data());  // created readable by its owner only
  if (fd < 0) throw EFileError("Cannot write " + path.string() + ": " + ErrnoText(errno));
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw EFileError("Cannot write " + path.string() + ": " + ErrnoText(err));
  };
  if (!ownerOnly && ::fchmod(fd, 0644) != 0) fail(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw EFileError("Cannot write " + path.string() + ": " + ErrnoText(err));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw EFileError("Cannot write " + path.string() + ": " + ErrnoText(err));
  }
}
