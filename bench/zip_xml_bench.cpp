// Speed of the road every xlsx byte takes: a 43 MB worksheet part made by
// openpyxl (100,000 rows of 10 cells) is inflated out of its package and
// every element, attribute and cell text is pulled, then the same document is
// written back deflated into a new package. The floor is zlib alone
// inflating and deflating the same bytes at the same level; the package road
// should stay within twice the floor.
//
// The workbook comes from bench/make_big_sheet.py; set MARKVANE_BIG_SHEET to
// its path, or the benchmark makes it in the temporary folder first. All
// input is held in memory so that no benchmark measures the disk.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/big_sheet.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/package_writer.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/zip_writer.h"

namespace {

using namespace dedodiv;

constexpr char16_t SheetPart[] = u"/xl/worksheets/sheet1.xml";
constexpr char16_t SheetType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr int64_t Chunk = 65536;

// Reads bytes it does not own, so that no iteration pays for a copy.
class TViewStream : public TStream {
 public:
  explicit TViewStream(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::min<int64_t>(count, Size() - FPos);
    if (n <= 0) return 0;
    std::memcpy(buffer, FBytes.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    FPos = (origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : Size()) + offset;
    return FPos;
  }
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }

 private:
  const std::vector<uint8_t>& FBytes;
  int64_t FPos = 0;
};

// A seekable output that keeps its buffer from one iteration to the next.
class TReusedStream : public TStream {
 public:
  void Reset() { FSize = FPos = 0; }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    if (FPos + count > static_cast<int64_t>(FData.size())) FData.resize(static_cast<size_t>((FPos + count) * 3 / 2));
    std::memcpy(FData.data() + FPos, buffer, static_cast<size_t>(count));
    FPos += count;
    FSize = std::max(FSize, FPos);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    FPos = (origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : FSize) + offset;
    return FPos;
  }
  int64_t Size() override { return FSize; }
  const uint8_t* Data() const { return FData.data(); }

 private:
  std::vector<uint8_t> FData;
  int64_t FSize = 0, FPos = 0;
};

struct TInput {
  std::vector<uint8_t> Package;  // the whole xlsx
  std::vector<uint8_t> Deflated;  // the sheet entry's raw deflate data
  std::vector<uint8_t> Plain;     // the sheet part's XML
};

const TInput& Input() {
  static const TInput input = [] {
    TInput in;
    in.Package = bench_input::BigSheetPackage();
    TViewStream view(in.Package);
    TZippyReader zip(true);
    zip.Open(view);
    const TZipFileInfo& info = zip.FileList().ItemsByName(u"xl/worksheets/sheet1.xml");
    auto entry = zip.GetFile(info);
    in.Plain.resize(static_cast<size_t>(info.UnCompressedSize));
    StreamReadAll(*entry, in.Plain.data(), info.UnCompressedSize);
    in.Deflated = bench_input::RawEntryData(in.Package, info);
    return in;
  }();
  return input;
}

void ZlibInflate(const std::vector<uint8_t>& deflated, std::vector<uint8_t>& out) {
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = const_cast<Bytef*>(deflated.data());
  z.avail_in = static_cast<uInt>(deflated.size());
  int ret;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    ret = inflate(&z, Z_NO_FLUSH);
    benchmark::DoNotOptimize(out.data());
  } while (ret == Z_OK);
  inflateEnd(&z);
}

int64_t ZlibDeflate(const std::vector<uint8_t>& plain, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  int64_t total = 0;
  for (size_t at = 0; at < plain.size(); at += Chunk) {
    z.next_in = const_cast<Bytef*>(plain.data() + at);
    z.avail_in = static_cast<uInt>(std::min<size_t>(Chunk, plain.size() - at));
    const int flush = at + Chunk >= plain.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      total += static_cast<int64_t>(out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return total;
}

// The floor: zlib alone inflates the sheet and deflates it again.
void BM_ZlibFloor(benchmark::State& state) {
  const TInput& in = Input();
  std::vector<uint8_t> buffer(Chunk);
  for (auto _ : state) {
    ZlibInflate(in.Deflated, buffer);
    benchmark::DoNotOptimize(ZlibDeflate(in.Plain, buffer));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.Plain.size()));
}

void BM_ZlibInflateOnly(benchmark::State& state) {
  const TInput& in = Input();
  std::vector<uint8_t> buffer(Chunk);
  for (auto _ : state) ZlibInflate(in.Deflated, buffer);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.Plain.size()));
}

// The zip layer alone: our reader inflates the entry, our writer deflates it.
void BM_ZipOnly(benchmark::State& state) {
  const TInput& in = Input();
  std::vector<uint8_t> buffer(Chunk);
  TReusedStream out;
  for (auto _ : state) {
    TViewStream view(in.Package);
    TZippyReader zip(true);
    zip.Open(view);
    auto entry = zip.GetFile(u"xl/worksheets/sheet1.xml");
    while (entry->Read(buffer.data(), Chunk) > 0) benchmark::DoNotOptimize(buffer.data());
    out.Reset();
    TZippyWriter writer;
    writer.CreateZip(out);
    TStream& s = writer.Add(u"xl/worksheets/sheet1.xml", TCompressionMode::cmAutomatic);
    for (size_t at = 0; at < in.Plain.size(); at += Chunk)
      s.Write(in.Plain.data() + at, std::min<int64_t>(Chunk, static_cast<int64_t>(in.Plain.size() - at)));
    writer.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.Plain.size()));
}

// Pulls every element and attribute (and the text of value, formula and
// string elements) out of the package without writing.
void BM_PackagePullOnly(benchmark::State& state) {
  const TInput& in = Input();
  for (auto _ : state) {
    TViewStream view(in.Package);
    TPackageReader package(view);
    auto part = package.GetPart(SheetPart);
    TXmlReader xml(part->GetStream());
    int64_t elements = 0, attributes = 0, textLength = 0;
    bool more = xml.Read();
    while (more) {
      if (!xml.AtEndElement()) {
        ++elements;
        for (int32_t i = 0; i < xml.AttributeCount(); ++i) attributes += static_cast<int64_t>(xml.Attribute(i).Value.size());
        const UString& name = xml.LocalName();
        if (!xml.IsEmptyElement() && name.size() == 1 && (name[0] == u'v' || name[0] == u't' || name[0] == u'f')) {
          textLength += static_cast<int64_t>(xml.ReadElementContentAsString().size());
          continue;  // the reader already stands on the next node
        }
      }
      more = xml.Read();
    }
    benchmark::DoNotOptimize(elements + attributes + textLength);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.Plain.size()));
}

// The whole road: inflate and pull everything, write it back deflated.
void BM_PackageReadWrite(benchmark::State& state) {
  const TInput& in = Input();
  TReusedStream out;
  for (auto _ : state) {
    TViewStream view(in.Package);
    TPackageReader package(view);
    auto part = package.GetPart(SheetPart);
    TXmlReader xml(part->GetStream());
    out.Reset();
    TPackageWriter writer(out);
    {
      auto outPart = writer.CreatePart(SheetPart, SheetType);
      TXmlWriter w(outPart->GetStream());
      w.WriteStartDocument(true);
      bool more = xml.Read();
      while (more) {
        if (xml.AtEndElement()) {
          w.WriteEndElement();
        } else {
          const UString& name = xml.LocalName();
          w.WriteStartElement(xml.Prefix(), name, xml.NamespaceURI());
          for (int32_t i = 0; i < xml.AttributeCount(); ++i) {
            const TXmlAtt& a = xml.Attribute(i);
            if (a.Prefix.empty() && a.Name == u"xmlns") continue;
            w.WriteAttributeString(a.Name, a.Value);
          }
          if (xml.IsEmptyElement()) {
            w.WriteEndElement();
          } else if (name.size() == 1 && (name[0] == u'v' || name[0] == u't' || name[0] == u'f')) {
            w.WriteString(xml.ReadElementContentAsString());
            w.WriteEndElement();
            continue;  // the reader already stands on the next node
          }
        }
        more = xml.Read();
      }
      w.WriteEndDocument();
      w.Flush();
    }
    writer.Finish();
    benchmark::DoNotOptimize(out.Size());
  }
  state.counters["written_bytes"] = static_cast<double>(out.Size());
  // MARKVANE_BENCH_DUMP names a file to keep the written package in, for
  // checking it with other programs.
  if (const char* dump = std::getenv("MARKVANE_BENCH_DUMP")) {
    std::vector<uint8_t> bytes(static_cast<size_t>(out.Size()));
    out.Seek(0, TSeekOrigin::soBeginning);
    std::memcpy(bytes.data(), out.Data(), bytes.size());
    std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.Plain.size()));
}

BENCHMARK(BM_ZlibFloor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ZlibInflateOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ZipOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PackagePullOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PackageReadWrite)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
