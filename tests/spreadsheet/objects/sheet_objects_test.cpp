// The objects of real sheets as the record tree holds them: the drawing
// records the sheet's drawing writes load again across their BIFF records,
// each OBJ or TXO record is handed to the client-data atom that waits for
// it, the answer column goes in before D (anchors right of it move one
// column, those left of it stay), and the tree writes back with every OBJ
// and TXO record right after its atom and the same drawing bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::TPositionStream;

// An OBJ or TXO record (with the CONTINUE records of its text) kept as read.
class TRawClient : public TBaseClientData {
 public:
  std::vector<std::pair<uint16_t, TBytes>> Records;
  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo&) override {
    auto c = std::make_unique<TRawClient>();
    c->Records = Records;
    return c;
  }
  void SaveToStream(IDataStream& s, TSaveData&) override {
    for (const auto& [id, data] : Records) {
      s.WriteHeader(id, uint16_t(data.size()));
      if (!data.empty()) s.Write(data.data(), data.size());
    }
  }
  int64_t TotalSize() const override {
    int64_t n = 0;
    for (const auto& r : Records) n += 4 + int64_t(r.second.size());
    return n;
  }
};

struct TItem {
  bool Drawing = false;
  std::vector<TBytes> Parts;                          // drawing bytes
  std::vector<std::pair<uint16_t, TBytes>> Records;  // client records
};

// The sheet's drawing-related records in order: drawing bytes (MSODRAWING
// and the CONTINUE records that carry drawing bytes after an OBJ or TXO),
// and client records.
std::vector<TItem> Items(const TSheet& sheet) {
  std::vector<TItem> items;
  auto drawing = [&](const TBytes& part) {
    if (items.empty() || !items.back().Drawing) items.push_back(TItem{true, {}, {}});
    items.back().Parts.push_back(part);
  };
  // The records the sheet's drawing writes back, as a loader reads them.
  TPositionStream written;
  TSaveData saveData;
  saveData.Globals = sheet.FWorkbookGlobals;
  sheet.Notes->Drawing->SaveToStream(written, saveData);
  const std::vector<std::unique_ptr<TxBaseRecord>> carried = testing_support::ChainedRecords(written.Bytes);
  for (size_t i = 0; i < carried.size(); ++i) {
    const TxBaseRecord* r = carried[i].get();
    if (r->Id == Xlr::MSODRAWING) {
      for (const TxBaseRecord* p = r; p; p = p->ContinueRec.get()) drawing(p->Data);
    } else if (r->Id == Xlr::OBJ || r->Id == Xlr::TXO) {
      TItem client;
      client.Records.emplace_back(uint16_t(r->Id), r->Data);
      items.push_back(client);
      int64_t textLeft = 0, runsLeft = 0;
      if (r->Id == Xlr::TXO && r->DataSize() >= 14) {
        textLeft = r->GetWord(10);
        runsLeft = r->GetWord(12);
      }
      for (const TxBaseRecord* p = r->ContinueRec.get(); p; p = p->ContinueRec.get()) {
        if (textLeft > 0) {
          const int64_t width = !p->Data.empty() && p->Data[0] == 1 ? 2 : 1;
          textLeft -= (int64_t(p->Data.size()) - 1) / width;
          items.back().Records.emplace_back(Xlr::CONTINUE, p->Data);
        } else if (runsLeft > 0) {
          runsLeft -= int64_t(p->Data.size());
          items.back().Records.emplace_back(Xlr::CONTINUE, p->Data);
        } else {
          drawing(p->Data);
        }
      }
    }
  }
  return items;
}

std::filesystem::path CorpusFile(const std::string& name) {
  return std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name;
}

TEST(SheetObjects, RealDrawingsTakeTheirClientRecordsMoveWithTheColumnAndWriteBack) {
  int32_t drawings = 0;
  for (const std::string file : {"drawings.xls", "39512.xls", "64261.xls", "29982.xls", "45129.xls"}) {
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(api_test::U16(CorpusFile(file).string()));
    TWorkbook& book = xls.Workbook();
    for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
      std::vector<TItem> items = Items(book.Sheets().Item(s));
      if (items.empty() || !items.front().Drawing) continue;
      SCOPED_TRACE(s);
      ++drawings;
      // The sheet's pictures are those of the workbook's store.
      TEscherDwgGroupCache& groupCache = book.Globals().DrawingGroup->RecordCache();
      TEscherDwgCache dwgCache;
      dwgCache.CreateCaches();
      std::deque<TItem> queue(items.begin(), items.end());
      std::unique_ptr<TxBaseRecord> chain = ChainOf(Xlr::MSODRAWING, queue.front().Parts);
      queue.pop_front();
      TxBaseRecord* at = chain.get();
      int32_t pos = 0;
      TBytes head(8);
      BitOpsXls::ReadMem(at, pos, head, 0, 8, nullptr);
      TEscherContainerRecord root(TEscherRecordHeader::FromBytes(head), &groupCache, &dwgCache, nullptr);
      int32_t clients = 0;
      TClientType type = TClientType::Null;
      // The sheet drawing's loop: load until the root is whole, handing each
      // client record to the atom that waits for it.
      for (int guard = 0; guard < 100000; ++guard) {
        TEscherLoader::LoadContainerRecord(root, at, pos, false, false, nullptr, &groupCache, &dwgCache);
        const bool waiting = root.WaitingClientData(type);
        if (root.Loaded() && !waiting) break;
        ASSERT_FALSE(queue.empty());
        TItem next = std::move(queue.front());
        queue.pop_front();
        if (waiting) {
          ASSERT_FALSE(next.Drawing);
          EXPECT_EQ(next.Records[0].first, type == TClientType::ZUzObj ? Xlr::OBJ : Xlr::TXO);
          auto client = std::make_unique<TRawClient>();
          client->Records = next.Records;
          root.AssignClientData(std::move(client), false);
          ++clients;
          if (queue.empty() || !queue.front().Drawing) continue;
          next = std::move(queue.front());
          queue.pop_front();
        }
        ASSERT_TRUE(next.Drawing);
        chain = ChainOf(Xlr::MSODRAWING, next.Parts);
        at = chain.get();
        pos = 0;
      }
      ASSERT_TRUE(root.Loaded());
      EXPECT_GT(clients, 0);
      EXPECT_GT(dwgCache.AnchorList->Count(), 0);

      // The column before D: every corner right of C moves one column, but
      // a move-only object across D keeps its width (all columns are alike
      // here) and a fixed one its place.
      std::vector<std::pair<int32_t, int32_t>> before;
      for (int32_t i = 0; i < dwgCache.AnchorList->Count(); ++i) {
        const auto* a = dynamic_cast<const TEscherImageAnchorRecord*>(dwgCache.AnchorList->Item(i));
        ASSERT_NE(a, nullptr);
        before.emplace_back(a->Col1, a->Col2);
      }
      const TAnchorSizeTable sizes({}, 255, {}, 2340);
      TAnchorWalks::SaveObjectCoords(*dwgCache.AnchorList, sizes);
      TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
      TAnchorWalks::ArrangeInsertRange(*dwgCache.AnchorList, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3),
                                       0, 1, info, &sizes);
      for (int32_t i = 0; i < dwgCache.AnchorList->Count(); ++i) {
        const auto* a = static_cast<const TEscherImageAnchorRecord*>(dwgCache.AnchorList->Item(i));
        if (a->Get_AnchorType() == TZozAnchorType::DontMoveAndDontResize) continue;
        EXPECT_EQ(a->Col1, before[size_t(i)].first >= 3 ? before[size_t(i)].first + 1 : before[size_t(i)].first);
        // Flags 1 and 2 move as a block.
        const bool block = (a->Flag & 3) == 1 || (a->Flag & 3) == 2;
        const bool keepsWidth = block && before[size_t(i)].first < 3;
        const int32_t col2 = before[size_t(i)].second;
        EXPECT_EQ(a->Col2, col2 >= 3 && !keepsWidth ? col2 + 1 : col2);
      }
      TAnchorWalks::ArrangeInsertRange(*dwgCache.AnchorList, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3),
                                       0, -1, info, &sizes);

      // Written back: the drawing bytes as read, each client record after
      // the drawing record that ends with its atom; the size pass agrees.
      TPositionStream out;
      TSaveData saveData;
      TEscherWriter::SaveToStream(root, out, saveData, Xlr::MSODRAWING, {});
      EXPECT_EQ(TEscherWriter::TotalSize(root, Xlr::MSODRAWING, {}), int64_t(out.Bytes.size()));
      const auto records = testing_support::SplitRecords(out.Bytes);
      TBytes drawingBytes, inputBytes;
      std::vector<std::pair<uint16_t, TBytes>> clientRecords, inputClients;
      bool afterClient = false;
      for (const auto& [id, data] : records) {
        EXPECT_LE(data.size(), 8224u);
        if (id == Xlr::MSODRAWING) {
          drawingBytes.insert(drawingBytes.end(), data.begin(), data.end());
          afterClient = false;
        } else if (id == Xlr::OBJ || id == Xlr::TXO || (id == Xlr::CONTINUE && afterClient)) {
          clientRecords.emplace_back(id, data);
          afterClient = true;
        } else {
          drawingBytes.insert(drawingBytes.end(), data.begin(), data.end());
        }
      }
      for (const TItem& item : items) {
        for (const TBytes& p : item.Parts) inputBytes.insert(inputBytes.end(), p.begin(), p.end());
        inputClients.insert(inputClients.end(), item.Records.begin(), item.Records.end());
      }
      // 29982.xls has anchors with offsets past their cells (612/255 of a
      // row), which load clamped to the cell: its drawing bytes change there.
      if (file != "29982.xls") {
        EXPECT_EQ(drawingBytes, inputBytes);
      }

      EXPECT_EQ(clientRecords, inputClients);
    }
  }
  EXPECT_GE(drawings, 5);
}

// Where an MSODRAWING record of a sheet starts with its container's header
// (version and instance word, then type), the place of that header in a
// saved file; -1 when there is none or more than one.
std::ptrdiff_t SheetDrawingHeader(const std::vector<uint8_t>& file, uint8_t version, uint16_t type) {
  std::ptrdiff_t found = -1;
  for (size_t p = 0; p + 8 <= file.size(); ++p) {
    if (file[p] == 0xEC && file[p + 1] == 0x00 && file[p + 4] == version && file[p + 5] == 0x00 &&
        file[p + 6] == uint8_t(type) && file[p + 7] == uint8_t(type >> 8)) {
      if (found >= 0) return -1;
      found = std::ptrdiff_t(p + 4);
    }
  }
  return found;
}

// A sheet drawing whose first record does not say it is a container. Where
// its type is the drawing's container, the drawing is read as that (some
// writers set the version of a plain record there, and other programs
// read it), with a trace entry; the copy keeps the comment and the cells
// (xlrd reads the same cells from it as from the file before the damage)
// and marks its container again. With any other first record the drawing
// cannot be read: it is left out with a trace entry and the cells open.
TEST(SheetObjects, ASheetDrawingNotStartingWithAContainer) {
  DAziZada made;
  made.NewFile(1);
  for (int32_t r = 1; r <= 4; ++r) {
    made.SetCellValue(r, 1, double(r) * 1.5, -1);
    made.SetCellValue(r, 2, UString(u"answer ") + char16_t(u'0' + r), -1);
  }
  made.SetComment(2, 2, u"Check the spelling", u"Ann", nullptr);
  TMemoryStream saved;
  made.Save(saved, TFileFormats::Xls);
  const std::vector<uint8_t> original = saved.Data();
  const std::ptrdiff_t header = SheetDrawingHeader(original, 0x0F, 0xF002);
  ASSERT_GE(header, 0);

  const struct {
    const char* Name;
    uint16_t Type;  // the record type the damaged header states
    bool Opens;  // the drawing opens (else it is left out)
  } cases[] = {
      {"the drawing's container with a plain record's version", 0xF002, true},
      {"a plain drawing record first", 0xF008, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> damaged = original;
    damaged[size_t(header)] = 0x00;
    damaged[size_t(header) + 2] = uint8_t(c.Type);
    damaged[size_t(header) + 3] = uint8_t(c.Type >> 8);
    std::vector<UString> traced;
    TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
    DAziZada xls;
    auto in = TMemoryStream_Create(damaged);
    const std::string error = api_test::MessageOf([&] { xls.Open(*in, TFileFormats::Xls); });
    TDedoDivTrace::Set_OnError(nullptr);
    if (!c.Opens) {
      // The drawing is left out with a trace entry; the cells open.
      ASSERT_EQ(error, "");
      ASSERT_EQ(traced.size(), 1u);
      EXPECT_NE(traced[0].find(u"drawing"), UString::npos);
      EXPECT_EQ(xls.GetComment(2, 2).Value(), u"");
      continue;
    }
    ASSERT_EQ(error, "");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(u"container"), UString::npos);
    EXPECT_EQ(xls.GetComment(2, 2).Value(), u"Check the spelling");

    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    EXPECT_GE(SheetDrawingHeader(copy.Data(), 0x0F, 0xF002), 0);
    if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) continue;
    std::string theirs, ours;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", original, theirs));
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", copy.Data(), ours));
    EXPECT_EQ(std::count(theirs.begin(), theirs.end(), '\n'), 9) << theirs;  // the sheet and its 8 cells
    EXPECT_EQ(ours, theirs);
  }
}

// A sheet drawing whose first record is a plain record (a copy of the
// drawing's Dg record, put before the container of a LibreOffice file):
// the plain record is left out with a trace entry, the note and cells are
// read, and the copy's drawing starts with its container again (xlrd reads
// the same cells from the copy as from LibreOffice's undamaged file).
TEST(SheetObjects, APlainRecordBeforeASheetDrawingsContainerIsLeftOut) {
  const std::vector<uint8_t> damaged = api_test::ReadBytes(api_test::Fixture("xls_drawing_stray_record.xls"));
  ASSERT_LT(SheetDrawingHeader(damaged, 0x0F, 0xF002), 0);
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
  DAziZada xls;
  auto in = TMemoryStream_Create(damaged);
  const std::string error = api_test::MessageOf([&] { xls.Open(*in, TFileFormats::Xls); });
  TDedoDivTrace::Set_OnError(nullptr);
  ASSERT_EQ(error, "");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"outside its container (16 bytes)"), UString::npos);
  EXPECT_EQ(xls.GetComment(2, 2).Value(), u"Check the spelling");

  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  EXPECT_GE(SheetDrawingHeader(copy.Data(), 0x0F, 0xF002), 0);
  DAziZada again;
  auto reread = TMemoryStream_Create(copy.Data());
  again.Open(*reread, TFileFormats::Xls);
  EXPECT_EQ(again.GetComment(2, 2).Value(), u"Check the spelling");
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) GTEST_SKIP() << "xlrd missing";
  const std::vector<uint8_t> source = api_test::ReadBytes(api_test::Fixture("xls_drawing_stray_record_source.xls"));
  std::string theirs, ours;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", source, theirs));
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", copy.Data(), ours));
  EXPECT_EQ(std::count(theirs.begin(), theirs.end(), '\n'), 309) << theirs;  // the sheet and its 308 cells
  EXPECT_EQ(ours, theirs);
}

} }  // namespace
}  // namespace dedodiv
