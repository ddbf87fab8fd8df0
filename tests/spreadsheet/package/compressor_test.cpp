// zlib streams made and read by the compressor: round trips of empty, tiny
// and large data, the header and checksum against Python's zlib, a wrong
// trailer that is not compared, and damaged or short data refused.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/compressor.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& data, int32_t offset = 0) {
  TMemoryStream out;
  TCompressor().Deflate(data, offset, out);
  return out.Data();
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& data, int32_t offset = 0) {
  TMemoryStream out;
  TCompressor().Inflate(data, offset, out);
  return out.Data();
}

TEST(Compressor, RoundTripsOfEmptyTinyAndLargeData) {
  std::mt19937 random(7);
  std::vector<uint8_t> large(3 << 20);
  for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i % 251 == 0 ? random() : i / 4096);
  for (const std::vector<uint8_t>& data : {std::vector<uint8_t>{}, std::vector<uint8_t>{42}, large}) {
    const std::vector<uint8_t> z = Deflated(data);
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x9C);
    EXPECT_EQ(Inflated(z), data) << data.size();
  }
  // Empty data: the header, an empty deflate stream and the checksum 1.
  const std::vector<uint8_t> empty = Deflated({});
  EXPECT_EQ(std::vector<uint8_t>(empty.end() - 4, empty.end()), (std::vector<uint8_t>{0, 0, 0, 1}));
}

TEST(Compressor, AStreamOthersRead) {
  const std::string text = "metafile data metafile data metafile data";
  std::vector<uint8_t> data{9, 9, 9};  // left out by the offset
  data.insert(data.end(), text.begin(), text.end());
  const std::vector<uint8_t> z = Deflated(data, 3);
  ziptest::TempDir dir;
  ziptest::WriteFile(dir.File("z.bin"), z);
  const ziptest::ToolResult py = ziptest::RunTool(
      ziptest::Python() + " -c \"import sys, zlib; sys.stdout.write(zlib.decompress(open(sys.argv[1], 'rb').read())"
                          ".decode())\" '" + dir.File("z.bin") + "'");
  EXPECT_EQ(py.Status, 0) << py.Output;
  EXPECT_EQ(py.Output, text);
  EXPECT_EQ(TCompressor::Adler32(1, data.data(), 3, int64_t(text.size())),
            uint32_t(z[z.size() - 4]) << 24 | uint32_t(z[z.size() - 3]) << 16 | uint32_t(z[z.size() - 2]) << 8 |
                z[z.size() - 1]);
}

TEST(Compressor, TrailerIsNotComparedDamageIsRefused) {
  const std::string text(5000, 'a');
  std::vector<uint8_t> z = Deflated(std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<uint8_t> wrongTrailer = z;
  wrongTrailer.back() ^= 0xFF;
  EXPECT_EQ(Inflated(wrongTrailer).size(), text.size());
  // At an offset, after bytes of something else.
  std::vector<uint8_t> shifted{1, 2};
  shifted.insert(shifted.end(), z.begin(), z.end());
  EXPECT_EQ(Inflated(shifted, 2).size(), text.size());

  std::vector<uint8_t> cut(z.begin(), z.begin() + long(z.size() / 2));
  cut.insert(cut.end(), 4, 0);  // a trailer, but the deflate data ends early
  try {
    Inflated(cut);
    FAIL() << "no error";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "buffer error");
  }
  std::vector<uint8_t> damaged{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
  EXPECT_THROW(Inflated(damaged), EZDecompressionError);
  EXPECT_THROW(Inflated({0x78, 0x9C, 0, 0, 0}), ERangeError);
  EXPECT_THROW(Deflated({1, 2, 3}, 4), ERangeError);
  EXPECT_EQ(TCompressor::Adler32(5, nullptr, 0, 10), 1u);
}

} }  // namespace
}  // namespace dedodiv
