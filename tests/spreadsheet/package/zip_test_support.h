#pragma once
// Helpers of the zip and package tests: hand-made archives whose every field
// a test can set, raw deflate, whole-entry reads, temporary files and runs of
// the independent tools (python3's zipfile, unzip, zipinfo).

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"

namespace ziptest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Put64(Bytes& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16); }
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Raw deflate (no zlib header) at the default level.
inline std::string Deflate(const std::string& plain) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, plain.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One entry of a hand-made archive. By default the fields are what the data
// says; each With... call puts another value in the central directory.
struct RawEntry {
  RawEntry(std::string name, std::string plain, uint16_t method = 0)
      : Name(std::move(name)), Plain(std::move(plain)), Method(method) {}
  RawEntry& WithFlags(uint16_t v) { Flags = v; return *this; }
  RawEntry& WithVersion(uint16_t v) { VersionNeeded = v; return *this; }
  RawEntry& WithCrc(uint32_t v) { CrcField = v; return *this; }
  RawEntry& WithCompressed(uint32_t v) { CompressedField = v; return *this; }
  RawEntry& WithUncompressed(uint32_t v) { UncompressedField = v; return *this; }
  RawEntry& WithOffset(uint32_t v) { OffsetField = v; return *this; }
  RawEntry& WithExtra(std::string v) { CentralExtra = std::move(v); return *this; }
  RawEntry& WithStored(std::string v) { Stored = std::move(v); return *this; }

  std::string Name;
  std::string Plain;        // the entry's content
  uint16_t Method = 0;      // 0 stored, 8 deflated (the data is deflated here)
  uint16_t Flags = 0;
  uint16_t VersionNeeded = 20;
  uint16_t Date = 0x21, Time = 0;
  std::optional<uint32_t> CrcField, CompressedField, UncompressedField, OffsetField;
  std::string CentralExtra;
  std::optional<std::string> Stored;  // the bytes as stored, when not derived from Plain
};

// Local headers with data, the directory, optional Zip64 end records and the
// end record with its comment.
inline Bytes BuildRawZip(const std::vector<RawEntry>& entries, const std::string& comment = "",
                         bool zip64End = false) {
  Bytes b;
  std::vector<uint32_t> offsets;
  std::vector<std::string> stored;
  for (const RawEntry& e : entries) {
    const std::string data = e.Stored ? *e.Stored : e.Method == 8 ? Deflate(e.Plain) : e.Plain;
    stored.push_back(data);
    offsets.push_back(static_cast<uint32_t>(b.size()));
    Put32(b, 0x04034B50);
    Put16(b, e.VersionNeeded);
    Put16(b, e.Flags);
    Put16(b, e.Method);
    Put16(b, e.Time);
    Put16(b, e.Date);
    Put32(b, Crc(e.Plain));
    Put32(b, static_cast<uint32_t>(data.size()));
    Put32(b, static_cast<uint32_t>(e.Plain.size()));
    Put16(b, static_cast<uint32_t>(e.Name.size()));
    Put16(b, 0);
    PutText(b, e.Name);
    PutText(b, data);
  }
  const auto start = static_cast<uint32_t>(b.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    Put32(b, 0x02014B50);
    Put16(b, 20);
    Put16(b, e.VersionNeeded);
    Put16(b, e.Flags);
    Put16(b, e.Method);
    Put16(b, e.Time);
    Put16(b, e.Date);
    Put32(b, e.CrcField.value_or(Crc(e.Plain)));
    Put32(b, e.CompressedField.value_or(static_cast<uint32_t>(stored[i].size())));
    Put32(b, e.UncompressedField.value_or(static_cast<uint32_t>(e.Plain.size())));
    Put16(b, static_cast<uint32_t>(e.Name.size()));
    Put16(b, static_cast<uint32_t>(e.CentralExtra.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Put32(b, e.OffsetField.value_or(offsets[i]));
    PutText(b, e.Name);
    PutText(b, e.CentralExtra);
  }
  const auto size = static_cast<uint32_t>(b.size()) - start;
  if (zip64End) {
    const auto at = static_cast<uint64_t>(b.size());
    Put32(b, 0x06064B50);
    Put64(b, 44);
    Put16(b, 45);
    Put16(b, 45);
    Put32(b, 0);
    Put32(b, 0);
    Put64(b, entries.size());
    Put64(b, entries.size());
    Put64(b, size);
    Put64(b, start);
    Put32(b, 0x07064B50);
    Put32(b, 0);
    Put64(b, at);
    Put32(b, 1);
  }
  Put32(b, 0x06054B50);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, zip64End ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Put16(b, zip64End ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Put32(b, size);
  Put32(b, zip64End ? 0xFFFFFFFF : start);
  Put16(b, static_cast<uint32_t>(comment.size()));
  PutText(b, comment);
  return b;
}

// A Zip64 extra block holding the given 8-byte values.
inline std::string Zip64Extra(const std::vector<uint64_t>& values) {
  Bytes b;
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(8 * values.size()));
  for (uint64_t v : values) Put64(b, v);
  return std::string(b.begin(), b.end());
}

inline std::unique_ptr<dedodiv::TMemoryStream> MemoryOf(const Bytes& bytes) {
  return dedodiv::TMemoryStream_Create(bytes);
}

// Everything a stream gives from its position, read in pieces of `chunk`.
inline std::string ReadAll(dedodiv::TStream& stream, int64_t chunk = 4096) {
  std::string out;
  std::string buffer(static_cast<size_t>(chunk), '\0');
  for (;;) {
    const int64_t n = stream.Read(buffer.data(), chunk);
    if (n <= 0) break;
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  return out;
}

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ziptest-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("no temporary folder: " + pattern);
    FPath = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& name) const { return (std::filesystem::path(FPath) / name).string(); }

 private:
  std::string FPath;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolResult {
  int Status = -1;
  std::string Output;
};

// Runs a shell command and gathers its standard output and error.
inline ToolResult RunTool(const std::string& command) {
  ToolResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.Output.append(buffer, n);
  const int status = pclose(pipe);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The message of the exception f raises, or "(no exception)".
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const dedodiv::Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

inline std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }
inline bool HasTool(const std::string& name) { return RunTool("command -v " + name).Status == 0; }

// Every entry of a package: python3's zipfile checks the archive and
// extracts it, xmllint checks every XML part; returns name -> text.
inline std::map<std::string, std::string> CheckPackage(const Bytes& package) {
  std::map<std::string, std::string> parts;
  TempDir dir;
  WriteFile(dir.File("p.zip"), package);
  const ToolResult py = RunTool(Python() +
                                " -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "assert z.testzip() is None; z.extractall(sys.argv[2]); "
                                "print('\\n'.join(z.namelist()))\" '" +
                                dir.File("p.zip") + "' '" + dir.File("x") + "'");
  EXPECT_EQ(py.Status, 0) << py.Output;
  size_t start = 0;
  while (start < py.Output.size()) {
    size_t end = py.Output.find('\n', start);
    if (end == std::string::npos) end = py.Output.size();
    const std::string name = py.Output.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    const Bytes bytes = ReadFile(dir.File("x/" + name));
    parts[name] = std::string(bytes.begin(), bytes.end());
    const bool isXml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".rels"));
    if (isXml && HasTool("xmllint")) {
      const ToolResult lint = RunTool("xmllint --noout '" + dir.File("x/" + name) + "'");
      EXPECT_EQ(lint.Status, 0) << name << ": " << lint.Output;
    }
  }
  return parts;
}

}  // namespace ziptest
