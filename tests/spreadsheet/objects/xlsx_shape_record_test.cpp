// The DrawingML data record of shapes (0xF122): the tooltip edited in its
// table, the other properties kept byte for byte, and the records of real
// workbooks carried through open, a column insert and save.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/xlsx_shape_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEscherRecordHeader Header(int32_t instance, int64_t size) {
  return TEscherRecordHeader((instance << 4) | 3, TEscherXlsxShapeRecord::RecordType, size);
}

std::unique_ptr<TEscherXlsxShapeRecord> Record(int32_t instance, TBytes body) {
  const int64_t size = int64_t(body.size());
  return std::make_unique<TEscherXlsxShapeRecord>(Header(instance, size), std::move(body), nullptr, nullptr,
                                                  nullptr);
}

// A table entry with its id word and value, little-endian.
void Entry(TBytes& out, uint16_t word, uint32_t value) {
  out.push_back(uint8_t(word));
  out.push_back(uint8_t(word >> 8));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

const TBytes kPackage = {'P', 'K', 3, 4, 1, 2, 3, 4, 5};

void ExpectErrLoadingEscher(const std::function<void()>& f) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrLoadingEscher);
  }
}

TEST(XlsxShapeRecord, TooltipRecordBytes) {
  const auto r = TEscherXlsxShapeRecord::FromHyperlinkHint(u"abc", nullptr, nullptr, nullptr);
  EXPECT_EQ(r->Data, (TBytes{0x8D, 0xC3, 0x08, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
  EXPECT_EQ(r->Version(), 3);
  EXPECT_EQ(r->Instance(), 1);
  EXPECT_EQ(r->Id, 0xF122);
  EXPECT_EQ(r->TotalDataSize, 14);
  EXPECT_TRUE(r->Loaded());
  EXPECT_EQ(r->HLinkHint(nullptr), u"abc");
  EXPECT_TRUE(r->ShapeDefinition().empty());

  // A longer tooltip replaces the old one; an empty one removes the entry,
  // and the record, left without properties, is still complete.
  r->SetHint(u"tooltip");
  EXPECT_EQ(r->HLinkHint(nullptr), u"tooltip");
  EXPECT_EQ(r->Instance(), 1);
  EXPECT_EQ(r->TotalDataSize, 6 + 16);
  r->SetHint(u"");
  EXPECT_EQ(r->Instance(), 0);
  EXPECT_TRUE(r->Data.empty());
  EXPECT_EQ(r->TotalDataSize, 0);
  EXPECT_TRUE(r->Loaded());
  EXPECT_EQ(r->HLinkHint(nullptr), u"");
  // Nothing to remove and nothing to add.
  r->SetHint(u"");
  EXPECT_EQ(r->Instance(), 0);
}

TEST(XlsxShapeRecord, TooltipGoesBeforeTheShapeDefinition) {
  TBytes body;
  Entry(body, 0xC3A9, uint32_t(kPackage.size()));
  body.insert(body.end(), kPackage.begin(), kPackage.end());
  const auto r = Record(1, body);
  ASSERT_EQ(std::vector<uint8_t>(r->ShapeDefinition().begin(), r->ShapeDefinition().end()), kPackage);
  r->SetHint(u"ab");
  EXPECT_EQ(r->Instance(), 2);
  TBytes expected;
  Entry(expected, 0xC38D, 6);
  Entry(expected, 0xC3A9, uint32_t(kPackage.size()));
  for (const int b : {0x61, 0, 0x62, 0, 0, 0}) expected.push_back(uint8_t(b));
  expected.insert(expected.end(), kPackage.begin(), kPackage.end());
  EXPECT_EQ(r->Data, expected);
  EXPECT_EQ(r->HLinkHint(nullptr), u"ab");
  EXPECT_EQ(std::vector<uint8_t>(r->ShapeDefinition().begin(), r->ShapeDefinition().end()), kPackage);
  // Taking the tooltip out again gives the record it was.
  r->SetHint(u"");
  EXPECT_EQ(r->Data, body);
  EXPECT_EQ(r->Instance(), 1);
}

TEST(XlsxShapeRecord, OtherPropertiesStayAsRead) {
  // A simple property before and a complex one after the tooltip's place.
  TBytes body;
  Entry(body, 0x0100, 0x12345678);
  Entry(body, 0x83B0, 2);
  body.push_back(0xAA);
  body.push_back(0xBB);
  const auto r = Record(2, body);
  r->SetHint(u"x");
  const std::vector<TEscherXlsxShapeRecord::TEntry> entries = r->Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Word, 0x0100);
  EXPECT_EQ(entries[0].Value, 0x12345678u);
  EXPECT_EQ(entries[1].Id(), 909);
  EXPECT_EQ(entries[2].Word, 0x83B0);
  EXPECT_EQ(r->Data[size_t(entries[2].DataOfs)], 0xAA);
  EXPECT_EQ(r->Data[size_t(entries[2].DataOfs) + 1], 0xBB);
  EXPECT_EQ(r->HLinkHint(nullptr), u"x");
  // A copy has bytes of its own.
  const std::unique_ptr<TEscherRecord> copy = r->MemberwiseClone();
  auto* c = dynamic_cast<TEscherXlsxShapeRecord*>(copy.get());
  ASSERT_NE(c, nullptr);
  r->SetHint(u"");
  EXPECT_EQ(r->Data, body);
  EXPECT_EQ(c->HLinkHint(nullptr), u"x");
  EXPECT_EQ(c->Instance(), 3);
}

TEST(XlsxShapeRecord, BytesPastThePropertiesStayBehindThem) {
  // A property with data of its own, then two bytes that belong to none.
  TBytes body;
  Entry(body, 0xC35A, 2);
  body.push_back(0x11);
  body.push_back(0x22);
  body.push_back(0xEE);
  body.push_back(0xFF);
  const auto r = Record(1, body);
  r->SetHint(u"t");
  EXPECT_EQ(r->HLinkHint(nullptr), u"t");
  EXPECT_EQ(r->Data.size(), body.size() + 6 + 4);
  EXPECT_EQ(r->Data[r->Data.size() - 2], 0xEE);
  EXPECT_EQ(r->Data[r->Data.size() - 1], 0xFF);
  r->SetHint(u"");
  EXPECT_EQ(r->Data, body);
}

TEST(XlsxShapeRecord, ATooltipNamedTwiceOrAfterTheDefinitionReadsBackWhatWasSet) {
  // Damaged tables: the tooltip twice, and once after the shape definition,
  // where reading stops. An edit leaves one entry, before the definition.
  TBytes twice;
  Entry(twice, 0xC38D, 4);
  Entry(twice, 0xC38D, 4);
  for (const int b : {0x61, 0, 0, 0, 0x62, 0, 0, 0}) twice.push_back(uint8_t(b));
  TBytes afterDefinition;
  Entry(afterDefinition, 0xC3A9, uint32_t(kPackage.size()));
  Entry(afterDefinition, 0xC38D, 4);
  afterDefinition.insert(afterDefinition.end(), kPackage.begin(), kPackage.end());
  for (const int b : {0x63, 0, 0, 0}) afterDefinition.push_back(uint8_t(b));
  for (const TBytes& body : {twice, afterDefinition}) {
    const auto r = Record(2, body);
    for (const UString& hint : {UString(u"tip"), UString(u"a longer tooltip"), UString()}) {
      r->SetHint(hint);
      EXPECT_EQ(r->HLinkHint(nullptr), hint);
      EXPECT_EQ(r->TotalDataSize, int32_t(r->Data.size()));
    }
    const std::vector<TEscherXlsxShapeRecord::TEntry> left = r->Entries();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const auto& e) { return e.Id() == 909; }));
  }
  // The definition is untouched by the edits.
  const auto r = Record(2, afterDefinition);
  r->SetHint(u"x");
  EXPECT_EQ(std::vector<uint8_t>(r->ShapeDefinition().begin(), r->ShapeDefinition().end()), kPackage);
  EXPECT_EQ(r->Entries().front().Id(), 909);
}

TEST(XlsxShapeRecord, MalformedTablesAreRefused) {
  // More entries than bytes; a complex length past the record.
  TBytes shortTable;
  Entry(shortTable, 0xC38D, 0);
  const auto a = Record(2, shortTable);
  ExpectErrLoadingEscher([&] { a->HLinkHint(nullptr); });
  ExpectErrLoadingEscher([&] { a->SetHint(u"x"); });
  TBytes longData;
  Entry(longData, 0xC38D, 100);
  longData.push_back('a');
  longData.push_back(0);
  const auto b = Record(1, longData);
  ExpectErrLoadingEscher([&] { b->HLinkHint(nullptr); });
  ExpectErrLoadingEscher([&] { b->SetHint(u""); });
  // A tooltip of two bytes or less reads as empty.
  TBytes tiny;
  Entry(tiny, 0xC38D, 2);
  tiny.push_back(0);
  tiny.push_back(0);
  EXPECT_EQ(Record(1, tiny)->HLinkHint(nullptr), u"");
}

TEST(XlsxShapeRecord, GeometriesAreNotEncoded) {
  EXPECT_TRUE(TEscherXlsxShapeRecord::EncodeShapeGeom(TShapeGeom_Create(u"rect")).empty());
  EXPECT_EQ(TEscherXlsxShapeRecord::FromShapeGeom(TShapeGeom_Create(UString()), nullptr, nullptr, nullptr), nullptr);
  const auto r = TEscherXlsxShapeRecord::FromHyperlinkHint(u"abc", nullptr, nullptr, nullptr);
  const TBytes before = r->Data;
  r->SetShapeGeom(TShapeGeom_Create(UString()));
  EXPECT_EQ(r->Data, before);
}

std::string Sha256(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

using TRecordKey = std::tuple<int32_t, size_t, std::string>;  // instance, length, SHA-256

void Collect(const TEscherRecord* record, std::vector<TRecordKey>& out) {
  if (const auto* x = dynamic_cast<const TEscherXlsxShapeRecord*>(record))
    out.emplace_back(x->Instance(), x->Data.size(), Sha256(x->Data));
  if (const auto* c = dynamic_cast<const TEscherContainerRecord*>(record))
    for (int32_t i = 0; i < c->ContainedRecords().Count(); ++i) Collect(c->ContainedRecords().Item(i), out);
}

std::vector<TRecordKey> RecordsOf(DAziZada& xls) {
  std::vector<TRecordKey> out;
  TWorkbook& book = xls.Workbook();
  for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
    const TSheet& sheet = book.Sheets().Item(s);
    if (sheet.Notes && sheet.Notes->Drawing && sheet.Notes->Drawing->DgContainer())
      Collect(sheet.Notes->Drawing->DgContainer(), out);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Recorded by tests/fixtures/make_xlsx_shape_records.py (python3-olefile).
std::map<std::string, std::vector<TRecordKey>> PeerRecords() {
  std::map<std::string, std::vector<TRecordKey>> out;
  std::ifstream in(api_test::Fixture("xlsx_shape_records.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string file, hash;
    int32_t instance = 0;
    size_t length = 0;
    w >> file >> instance >> length >> hash;
    out[file].emplace_back(instance, length, hash);
  }
  for (auto& [file, records] : out) std::sort(records.begin(), records.end());
  return out;
}

TEST(XlsxShapeRecord, RealFilesKeepTheirRecordsThroughTheScoringCycle) {
  const auto peers = PeerRecords();
  ASSERT_EQ(peers.size(), 3u);
  for (const auto& [file, expected] : peers) {
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(api_test::U16(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + file));
    EXPECT_EQ(RecordsOf(xls), expected);
    // An answer column right of column A on every sheet, then saved.
    for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
      xls.Set_ActiveSheet(s);
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, TZozConsts::Max_Rows() + 1, 2), 1, 2, 1,
                             TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
    }
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xls);
    saved.Seek(0, TSeekOrigin::soBeginning);
    DAziZada again;
    again.Open(saved, TFileFormats::Xls);
    EXPECT_EQ(RecordsOf(again), expected);
  }
}

} }  // namespace
}  // namespace dedodiv
