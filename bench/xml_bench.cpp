// Speed of the XML text layer on a generated worksheet part: 100,000 rows of
// ten cells `<c r="A1" t="s"><v>1</v></c>`, about 33 MB of UTF-8. It measures
// pulling every element and attribute, writing the same document, and the
// round trip a save after a load does (pull everything, write it back).
// Output goes to a stream that only counts bytes, so the numbers are the
// XML layer's own; BM_ZlibFloor deflates and inflates the same bytes with
// zlib alone (raw streams, default level), the yardstick of the package work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/package/xml_writer.h"

namespace {

using namespace dedodiv;

constexpr int Rows = 100000;
constexpr int Cols = 10;

class TCountingStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    FSize += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FSize; }
  int64_t Size() override { return FSize; }

 private:
  int64_t FSize = 0;
};

// Reads bytes it does not own, so that no iteration pays for a copy.
class TViewStream : public TStream {
 public:
  explicit TViewStream(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(FBytes.size()) - FPos);
    if (n <= 0) return 0;
    std::memcpy(buffer, FBytes.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }

 private:
  const std::vector<uint8_t>& FBytes;
  int64_t FPos = 0;
};

constexpr char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";

void WriteSheet(TXmlWriter& w) {
  w.WriteStartDocument(true);
  w.WriteStartElement(u"worksheet", MainNs);
  w.WriteStartElement(u"sheetData", MainNs);
  char16_t ref[16];
  char16_t row[12];
  for (int r = 1; r <= Rows; ++r) {
    const std::string rs = std::to_string(r);
    for (size_t i = 0; i < rs.size(); ++i) row[i] = static_cast<char16_t>(rs[i]);
    const std::u16string_view rowText(row, rs.size());
    w.WriteStartElement(u"row", MainNs);
    w.WriteAttributeString(u"r", rowText);
    for (int c = 0; c < Cols; ++c) {
      ref[0] = static_cast<char16_t>(u'A' + c);
      std::copy(rowText.begin(), rowText.end(), ref + 1);
      w.WriteStartElement(u"c", MainNs);
      w.WriteAttributeString(u"r", std::u16string_view(ref, rowText.size() + 1));
      w.WriteAttributeString(u"t", u"s");
      w.WriteStartElement(u"v", MainNs);
      w.WriteString(u"1");
      w.WriteEndElement();
      w.WriteEndElement();
    }
    w.WriteEndElement();
  }
  w.WriteEndElement();
  w.WriteEndElement();
  w.WriteEndDocument();
  w.Flush();
}

const std::vector<uint8_t>& SheetBytes() {
  static const std::vector<uint8_t> bytes = [] {
    TMemoryStream ms;
    TXmlWriter w(ms);
    WriteSheet(w);
    return ms.Data();
  }();
  return bytes;
}

// Every element, every attribute value, and the text of every `v`.
void BM_PullEverything(benchmark::State& state) {
  const auto& bytes = SheetBytes();
  for (auto _ : state) {
    TViewStream in(bytes);
    TXmlReader r(in);
    int64_t seen = 0;
    bool more = r.Read();
    while (more) {
      if (!r.AtEndElement()) {
        for (int32_t i = 0; i < r.AttributeCount(); ++i) seen += static_cast<int64_t>(r.Attribute(i).Value.size());
        if (r.LocalNameChar() == u'v') {
          // The reader now stands on the node after </v>, never the end here.
          seen += static_cast<int64_t>(r.ReadElementContentAsString().size());
          continue;
        }
      }
      more = r.Read();
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PullEverything)->Unit(benchmark::kMillisecond);

void BM_WriteSheet(benchmark::State& state) {
  int64_t size = 0;
  for (auto _ : state) {
    TCountingStream out;
    TXmlWriter w(out);
    WriteSheet(w);
    size = out.Size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_WriteSheet)->Unit(benchmark::kMillisecond);

// What a save after a load does to each node: pull it and write it back.
void BM_PullAndWriteBack(benchmark::State& state) {
  const auto& bytes = SheetBytes();
  for (auto _ : state) {
    TViewStream in(bytes);
    TXmlReader r(in);
    TCountingStream out;
    TXmlWriter w(out);
    w.WriteStartDocument(true);
    bool more = r.Read();
    while (more) {
      if (r.AtEndElement()) {
        w.WriteEndElement();
        more = r.Read();
        continue;
      }
      w.WriteStartElement(r.Prefix(), r.LocalName(), r.NamespaceURI());
      for (int32_t i = 0; i < r.AttributeCount(); ++i) {
        const TXmlAtt& a = r.Attribute(i);
        w.WriteAttributeString(a.Prefix, a.Name, a.Prefix.empty() ? std::u16string_view() : r.FindAttNamespace(a.Prefix),
                               a.Value);
      }
      if (r.IsEmptyElement()) {
        w.WriteEndElement();
      } else if (r.LocalNameChar() == u'v') {
        w.WriteString(r.ReadElementContentAsString());
        w.WriteEndElement();
        continue;
      }
      more = r.Read();
    }
    w.Flush();
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PullAndWriteBack)->Unit(benchmark::kMillisecond);

void BM_ZlibFloor(benchmark::State& state) {
  const auto& bytes = SheetBytes();
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(bytes.size())));
  std::vector<uint8_t> unpacked(bytes.size());
  for (auto _ : state) {
    z_stream d{};
    deflateInit2(&d, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    d.next_in = const_cast<Bytef*>(bytes.data());
    d.avail_in = static_cast<uInt>(bytes.size());
    d.next_out = packed.data();
    d.avail_out = static_cast<uInt>(packed.size());
    deflate(&d, Z_FINISH);
    const size_t packedSize = d.total_out;
    deflateEnd(&d);
    z_stream i{};
    inflateInit2(&i, -15);
    i.next_in = packed.data();
    i.avail_in = static_cast<uInt>(packedSize);
    i.next_out = unpacked.data();
    i.avail_out = static_cast<uInt>(unpacked.size());
    inflate(&i, Z_FINISH);
    inflateEnd(&i);
    benchmark::DoNotOptimize(unpacked.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ZlibFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
