// The floor of the main job as one process: what any program must do to
// write a changed copy of a workbook, and nothing more. Every member is
// inflated, its bytes scanned once, and deflated again at the package
// writer's level on one thread into the copy. An .xls input is read whole,
// its record headers walked once, and its bytes written to the copy.
//
//   writeback_floor_bench IN.xlsx OUT.xlsx
//   writeback_floor_bench IN.xls OUT.xls
//
// writeback_peers.py runs it beside writeback_bench on the same input.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/zip_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.xlsx OUT.xlsx\n", argv[0]);
    return 2;
  }
  try {
    const auto start = Clock::now();
    const std::string input = argv[1];
    if (input.size() > 4 && input.compare(input.size() - 4, 4, ".xls") == 0) {
      TFileStream in(argv[1], TFileMode::OpenRead);
      std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
      StreamReadAll(in, bytes.data(), static_cast<int64_t>(bytes.size()));
      // Every 4-byte record header of a BIFF stream, as if the file were one.
      int64_t records = 0;
      for (size_t at = 512; at + 4 <= bytes.size(); ++records)
        at += 4 + (size_t(bytes[at + 2]) | size_t(bytes[at + 3]) << 8);
      TFileStream out(argv[2], TFileMode::CreateNew);
      StreamWriteAll(out, bytes.data(), static_cast<int64_t>(bytes.size()));
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("bytes %zu\nrecords %lld\ntotal %.0f ms\npeak %.1f MiB\n", bytes.size(),
                  static_cast<long long>(records),
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count(), usage.ru_maxrss / 1024.0);
      return 0;
    }
    TZippyWriter::SetDeflateThreads(1);
    TZippyReader in(false);
    in.Open(std::make_unique<TFileStream>(argv[1], TFileMode::OpenRead));
    TZippyWriter out;
    out.CreateZip(std::make_unique<TFileStream>(argv[2], TFileMode::CreateNew));
    std::vector<uint8_t> buffer(1 << 16);
    int64_t tags = 0, bytes = 0;
    for (int32_t i = 0; i < in.FileList().Count(); ++i) {
      const TZipFileInfo& info = in.FileList().ItemsByIndex(i);
      auto member = in.GetFile(info);
      TStream& copy = out.Add(info.FileName, TCompressionMode::cmAutomatic);
      int64_t n;
      while ((n = member->Read(buffer.data(), static_cast<int64_t>(buffer.size()))) > 0) {
        for (int64_t k = 0; k < n; ++k) tags += buffer[static_cast<size_t>(k)] == '<';
        StreamWriteAll(copy, buffer.data(), n);
        bytes += n;
      }
    }
    out.Close();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("members %d\nbytes %lld\ntags %lld\ntotal %.0f ms\npeak %.1f MiB\n", in.FileList().Count(),
                static_cast<long long>(bytes), static_cast<long long>(tags),
                std::chrono::duration<double, std::milli>(Clock::now() - start).count(), usage.ru_maxrss / 1024.0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writeback_floor_bench: %s\n", e.what());
    return 1;
  }
}
