// OBJ records: subrecords held in their canonical order, control values
// read and written in place, object formulas read and written with their
// sizes, the normalisations of a save (reserved Cmo bytes, scroll values,
// recomputed size words), malformed sizes refused, records too large for
// one BIFF record refused, and the OBJ records of real files written back
// as read apart from those normalisations, their linked cells following an
// inserted column.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

void Put16(TBytes& b, int32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
TBytes Sub(int32_t kind, const TBytes& body) {
  TBytes b;
  Put16(b, kind);
  Put16(b, int32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// A formula subrecord: the formula's size word is the subrecord's.
TBytes FmlaSub(int32_t kind, const TBytes& formula) {
  TBytes b;
  Put16(b, kind);
  b.insert(b.end(), formula.begin(), formula.end());
  return b;
}
TBytes Cat(const std::vector<TBytes>& parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Cmo of an object type and id, reserved bytes as given.
TBytes Cmo(int32_t type, int32_t id, uint8_t reserved = 0) {
  TBytes body;
  Put16(body, type);
  Put16(body, id);
  Put16(body, 0x6011);
  for (int i = 0; i < 12; ++i) body.push_back(reserved);
  return Sub(Ft::Cmo, body);
}
// An object formula of a single relative reference to (row, col): 5 token
// bytes, size word 12 with the pad byte.
TBytes RefFormula(int32_t row, int32_t col) {
  TBytes f;
  Put16(f, 12);
  Put16(f, 5);
  f.insert(f.end(), {0, 0, 0, 0, 0x24});
  Put16(f, row);
  Put16(f, col | 0xC000);
  f.push_back(0);
  return f;
}
TBytes Sbs(int32_t value, int32_t min, int32_t max) {
  TBytes body(20, 0);
  auto put = [&](size_t at, int32_t v) {
    body[at] = uint8_t(v);
    body[at + 1] = uint8_t(v >> 8);
  };
  put(4, value);
  put(6, min);
  put(8, max);
  put(10, 1);
  put(12, 10);
  return Sub(Ft::Sbs, body);
}
TBytes LbsData(const TBytes& formula) {
  TBytes b;
  Put16(b, Ft::LbsData);
  Put16(b, 0x1234);  // kept as read, recomputed on save
  b.insert(b.end(), formula.begin(), formula.end());
  // list data: lines, selection 2, flags (drop-down kind 3 = auto-filter),
  // then the end marker inside it.
  b.insert(b.end(), {3, 0, 2, 0, 0x01, 3, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

TBytes Saved(TObjRecord& r, TSaveData saveData = {}) {
  TPositionStream out;
  r.SaveToStream(out, saveData, 0);
  return out.Bytes;
}

TEST(ObjRecords, SubrecordsTakeTheirCanonicalOrderAndWriteBack) {
  // The list-box data runs to the end of the record: it comes last in a
  // file, the others in any order.
  const TBytes data = Cat({Sbs(3, 0, 20), Cmo(18, 7, 0xAB), LbsData(RefFormula(4, 5))});
  auto r = TObjRecord::Load(data, nullptr, nullptr);
  ASSERT_EQ(r->Count(), 3);
  EXPECT_EQ(r->Item(0)->SubrecordType(), Ft::Cmo);
  EXPECT_EQ(r->Item(1)->SubrecordType(), Ft::Sbs);
  EXPECT_EQ(r->Item(2)->SubrecordType(), Ft::LbsData);
  EXPECT_EQ(r->ObjType(), 18);
  EXPECT_EQ(r->ObjId(), 7);
  EXPECT_EQ(r->GetSelection(), 2);
  EXPECT_TRUE(r->IsAutoFilter());
  EXPECT_TRUE(r->IsSpecialDropdown());
  const TBytes out = Saved(*r);
  ASSERT_EQ(out.size(), data.size() + 4);
  EXPECT_EQ(out[0], 0x5D);
  // Cmo with zero reserved bytes first, then Sbs, then the list-box data,
  // whose size word is 8220 less its offset (22 + 24 = 46: 0x1FEE).
  const TBytes want = Cat({Cmo(18, 7, 0), Sbs(3, 0, 20)});
  EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + 4));
  EXPECT_EQ(out[4 + 46 + 2] | (out[4 + 46 + 3] << 8), 0x1FEE);
  const TBytes lbs = LbsData(RefFormula(4, 5));
  EXPECT_TRUE(std::equal(lbs.begin() + 4, lbs.end(), out.begin() + 4 + 46 + 4));
}

TEST(ObjRecords, ScrollValuesAreKeptInTheirRangeWhenSaved) {
  struct TCase {
    int32_t Value, Min, Max, WantValue, WantMin, WantMax;
  };
  for (const TCase& c : {TCase{5, 40000, 100, 5, 0, 100}, TCase{5, 0, 50000, 5, 0, 32767},
                         TCase{2, 10, 100, 10, 10, 100}, TCase{200, 10, 100, 100, 10, 100},
                         TCase{5, 30, 10, 30, 30, 30}}) {
    auto r = TObjRecord::Load(Cat({Cmo(17, 1), Sbs(c.Value, c.Min, c.Max)}), nullptr, nullptr);
    Saved(*r);
    const TxObjSubrecord* s = r->recx(Ft::Sbs);
    EXPECT_EQ(s->GetWord(8), c.WantValue);
    EXPECT_EQ(s->GetWord(10), c.WantMin);
    EXPECT_EQ(s->GetWord(12), c.WantMax);
  }
  // A list box saved with its height gets its page size.
  auto r = TObjRecord::Load(Cat({Cmo(18, 1), Sbs(1, 0, 9)}), nullptr, nullptr);
  TSaveData saveData;
  saveData.ObjectHeight = 400;
  saveData.FixPage = true;
  Saved(*r, saveData);
  EXPECT_EQ(r->recx(Ft::Sbs)->GetWord(16), 2);
}

TEST(ObjRecords, ValuesAnswerNeutralWithoutTheirSubrecord) {
  TBytes cbls(8, 0);
  cbls[0] = 1;  // checked
  auto box = TObjRecord::Load(Cat({Cmo(11, 3), Sub(Ft::CblsData, cbls)}), nullptr, nullptr);
  EXPECT_EQ(box->GetCheckbox(), TCheckboxState::Checked);
  EXPECT_TRUE(box->SetCheckbox(TCheckboxState::Unchecked));
  EXPECT_FALSE(box->SetCheckbox(TCheckboxState::Unchecked));
  EXPECT_TRUE(box->Get_Obj3D());
  box->Set_Obj3D(false);
  EXPECT_FALSE(box->Get_Obj3D());
  EXPECT_EQ(box->recx(Ft::CblsData)->GetWord(10) & 1, 1);

  auto plain = TObjRecord::Load(Cmo(1, 2), nullptr, nullptr);
  EXPECT_EQ(plain->GetCheckbox(), TCheckboxState::Indeterminate);
  EXPECT_FALSE(plain->SetCheckbox(TCheckboxState::Checked));
  EXPECT_FALSE(plain->IsAutoFilter());
  EXPECT_TRUE(plain->IsAutoPic());
  EXPECT_FALSE(plain->IsCamera());
  plain->SetObjId(9);
  EXPECT_EQ(plain->ObjId(), 9);
}

TEST(ObjRecords, FormulaSubrecordsAreRemovedOrEmptiedAsTheyHoldData) {
  auto r = TObjRecord::Load(Cat({Cmo(18, 1), FmlaSub(Ft::CblsFmla, RefFormula(1, 1)), LbsData(RefFormula(2, 2))}),
                            nullptr, nullptr);
  r->RemoveFmla(Ft::LbsData);
  ASSERT_NE(r->recf(Ft::LbsData), nullptr);
  EXPECT_EQ(r->recf(Ft::LbsData)->Tokens()->Count(), 0);
  r->RemoveFmla(Ft::CblsFmla);
  EXPECT_EQ(r->rec(Ft::CblsFmla), nullptr);
  // An empty formula writes as the single word 0.
  const TBytes out = Saved(*r);
  EXPECT_EQ(out[4 + 22 + 4], 0);
  EXPECT_EQ(out[4 + 22 + 5], 0);
  // A new list-box formula gets the default list data.
  auto fresh = TObjRecord::Load(Cmo(18, 1), nullptr, nullptr);
  fresh->SetObjectFormula(Ft::LbsData, nullptr);
  EXPECT_EQ(fresh->recf(Ft::LbsData)->After, TObjRecord::CalcAfter(Ft::LbsData));
  EXPECT_EQ(fresh->recf(Ft::LbsData)->Before, (TBytes{0xEE, 0x1F}));
}

TEST(ObjRecords, ObjectFormulasKeepTheirSizes) {
  int32_t pos = 0;
  const TBytes ref = RefFormula(3, 4);
  auto f = TObjFormula::Read(ref, pos, nullptr, nullptr);
  EXPECT_EQ(pos, 14);
  ASSERT_EQ(f->Tokens()->Count(), 1);
  EXPECT_EQ(f->EmbedInfo.size(), 1u);  // the pad byte
  EXPECT_EQ(f->TotalSize(), 14);
  TPositionStream out;
  f->SaveToStream(out, nullptr);
  EXPECT_EQ(out.Bytes, ref);
  // The same tokens new: 5 + 6 bytes, odd, padded to 12.
  TObjFormula fresh(f->ReleaseTokens());
  EXPECT_EQ(fresh.TotalSize(), 14);
  const TBytes zero{0, 0};
  pos = 0;
  EXPECT_EQ(TObjFormula::Read(zero, pos, nullptr, nullptr)->Tokens()->Count(), 0);
}

// A linked cell read back: B3 of the second sheet exists only when the
// workbook has two sheets.
TEST(ObjRecords, LinkedCellsReadBackOnlyOnSheetsThatExist) {
  DAziZada one;
  one.NewFile(1);
  DAziZada two;
  two.NewFile(2);
  for (DAziZada* xls : {&one, &two}) {
    SCOPED_TRACE(xls->Get_SheetCount());
    auto tokens = std::make_unique<TParsedTokenList>();
    const int32_t externSheet = xls->Workbook().Globals().References->AddSheet(xls->Get_SheetCount(), 1, 1);
    std::vector<TBaseParsedToken*> list{new TRef3dToken(0x3A, externSheet, 2, 1, true, true)};
    TObjFormula f(std::make_unique<TParsedTokenList>(std::move(list)));
    const TCellAddress a = f.Address(xls);
    if (xls == &one) {
      EXPECT_TRUE(a.IsNull());
    } else {
      EXPECT_EQ(a.Get_Row(), 3);
      EXPECT_EQ(a.Get_Col(), 2);
      EXPECT_TRUE(a.Get_RowAbsolute() && a.Get_ColAbsolute());
      EXPECT_EQ(a.Get_Sheet(), xls->GetSheetName(2));
    }
  }
  // A name stands for its range on its sheet, read as relative cells.
  const int32_t index = two.SetNamedRange(TXlsNamedRange::Create(u"Items", 0, 2, 1, 1, 4, 1, 0, u""));
  std::vector<TBaseParsedToken*> named{new TNameToken(0x23, index)};
  TObjFormula byName(std::make_unique<TParsedTokenList>(std::move(named)));
  const TCellAddressRange items = byName.Range(&two);
  ASSERT_FALSE(items.IsNull());
  EXPECT_EQ(items.BottomRight().Get_Row(), 4);
  EXPECT_EQ(items.TopLeft().Get_Sheet(), two.GetSheetName(2));
  EXPECT_FALSE(items.TopLeft().Get_RowAbsolute());
  // A plain reference has no sheet; other tokens give nothing.
  std::vector<TBaseParsedToken*> list{new TAreaToken(0x25, 1, 4, 2, 3, false, false, true, true)};
  TObjFormula area(std::make_unique<TParsedTokenList>(std::move(list)));
  const TCellAddressRange r = area.Range(nullptr);
  EXPECT_EQ(r.TopLeft().Get_Row(), 2);
  EXPECT_EQ(r.BottomRight().Get_Col(), 4);
  EXPECT_TRUE(TObjFormula(nullptr).Range(nullptr).IsNull());
}

TEST(ObjRecords, BlankPictureFormulasCarryTheProgramId) {
  auto blank = TPicFmlaObjSubrecord::CreateBlank(u"Forms.CommandButton.1", nullptr, nullptr);  // 21 characters
  ASSERT_EQ(blank->OFmla->EmbedInfo.size(), 26u);
  EXPECT_EQ(blank->OFmla->EmbedInfo[0], 3);
  EXPECT_EQ(blank->OFmla->EmbedInfo[1], 23);
  EXPECT_EQ(blank->OFmla->EmbedInfo[4], 'F');
  EXPECT_TRUE(blank->OFmla->IsTable());
  EXPECT_EQ(blank->After.size(), 12u);
  EXPECT_EQ(blank->Before[0] | (blank->Before[1] << 8), blank->OFmla->TotalSize() + 12);
  EXPECT_EQ(XlsErrorOf([] { TPicFmlaObjSubrecord::CreateBlank(UString(254, u'x'), nullptr, nullptr); }),
            TXlsErr::ErrInternal);
  // Written into a record and read back, the same program id.
  auto r = TObjRecord::Load(Cat({Cmo(8, 4), Sub(Ft::PioGrbit, TBytes{0x10, 0})}), nullptr, nullptr);
  r->AddPicFmla(u"Forms.CommandButton.1", std::make_unique<TObjFormula>(nullptr),
                std::make_unique<TObjFormula>(nullptr));
  TBytes written = Saved(*r);
  const TBytes data(written.begin() + 4, written.end());
  // With the ActiveX bit the picture data holds a count: 12 zero bytes of
  // data are read as 4 + 4 + count 0 + 4 more, then the two link formulas.
  auto again = TObjRecord::Load(data, nullptr, nullptr);
  ASSERT_NE(again->recpf(), nullptr);
  // The pad byte written after the odd-sized formula comes back inside
  // EmbedInfo, so the formula keeps its size.
  TBytes embed = r->recpf()->OFmla->EmbedInfo;
  embed.push_back(0);
  EXPECT_EQ(again->recpf()->OFmla->EmbedInfo, embed);
  EXPECT_EQ(again->recpf()->OFmla->TotalSize(), r->recpf()->OFmla->TotalSize());
  EXPECT_TRUE(again->IsActiveX());
}

// Sizes that run past the record are refused before anything is read.
TEST(ObjRecords, MalformedSizesAreRefused) {
  TBytes cut = Cmo(21, 1);
  cut[2] = 0x40;  // Cmo claims 64 bytes
  TBytes formulaPastEnd = Cat({Cmo(11, 1), FmlaSub(Ft::CblsFmla, RefFormula(1, 1))});
  formulaPastEnd[22 + 2] = 40;  // the formula's size word runs past the data
  TBytes ccePastSize = Cat({Cmo(11, 1), FmlaSub(Ft::CblsFmla, RefFormula(1, 1))});
  ccePastSize[22 + 4] = 9;  // 9 token bytes in a block of 12
  TBytes twice = Cat({Cmo(11, 1), Cmo(11, 2)});
  int32_t n = 0;
  for (const TBytes& data : {cut, formulaPastEnd, ccePastSize, twice, TBytes{0x15}}) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(XlsErrorOf([&] { TObjRecord::Load(data, nullptr, nullptr); }), TXlsErr::ErrExcelInvalid);
  }
  // A check box with a second Cbls where its CblsData belongs (as one
  // spreadsheet program writes them) keeps both, in their order.
  const TBytes cbls{0x0A, 0, 0x0C, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const TBytes second{0x0A, 0, 0x08, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const TBytes both = Cat({Cmo(11, 1), cbls, second, TBytes{0, 0, 0, 0}});
  auto r = TObjRecord::Load(both, nullptr, nullptr);
  ASSERT_EQ(r->Count(), 4);
  EXPECT_EQ(static_cast<TxObjSubrecord*>(r->Item(2))->Data, second);
}

// A record over 8224 data bytes is refused, nothing written.
TEST(ObjRecords, RecordTooLargeForOneBiffRecordIsRefused) {
  TBytes big = Cmo(25, 1);
  const TBytes note = Sub(Ft::Nts, TBytes(8300, 0));
  big.insert(big.end(), note.begin(), note.end());
  auto r = TObjRecord::Load(big, nullptr, nullptr);
  TPositionStream out;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { r->SaveToStream(out, saveData, 0); }), TXlsErr::ErrTooManyEntries);
  EXPECT_TRUE(out.Bytes.empty());
}

// --- Real files ---

std::filesystem::path CorpusFile(const std::string& name) {
  return std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name;
}

// The subrecords of record data, by kind, as the file holds them.
std::map<int32_t, TBytes> Split(const TBytes& data) {
  std::map<int32_t, TBytes> out;
  size_t p = 0;
  while (p + 2 <= data.size()) {
    const int32_t kind = data[p] | (data[p + 1] << 8);
    if (kind == Ft::Endft || kind == Ft::LbsData || p + 4 > data.size()) {
      out[kind] = TBytes(data.begin() + p, data.end());
      break;
    }
    const size_t cb = data[p + 2] | (data[p + 3] << 8);
    out[kind] = TBytes(data.begin() + p, data.begin() + std::min(data.size(), p + 4 + cb));
    p += 4 + cb;
  }
  return out;
}

TEST(ObjRealFiles, ControlsLoadInCanonicalOrderAndWriteBackAsRead) {
  struct TFile {
    const char* Name;
    int32_t MinObjs;
  };
  int32_t formulas = 0;
  for (const TFile& file : {TFile{"39512.xls", 61}, TFile{"64261.xls", 1}, TFile{"31749.xls", 1},
                            TFile{"29982.xls", 1}, TFile{"SimpleWithAutofilter.xls", 1}, TFile{"15228.xls", 1}}) {
    SCOPED_TRACE(file.Name);
    DAziZada xls;
    xls.Open(api_test::U16(CorpusFile(file.Name).string()));
    TWorkbook& book = xls.Workbook();
    const TNameRecordList* names = RecordWorkbook().NamesOf(book.Globals());
    int32_t objs = 0;
    for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
      TSheet& sheet = book.Sheets().Item(s);
      // The OBJ records as the sheet's drawing writes them back.
      TPositionStream written;
      TSaveData drawingSave;
      drawingSave.Globals = &book.Globals();
      sheet.Notes->Drawing->SaveToStream(written, drawingSave);
      const auto carried = testing_support::ChainedRecords(written.Bytes);
      for (size_t i = 0; i < carried.size(); ++i) {
        const TxBaseRecord* raw = carried[i].get();
        if (raw->Id != Xlr::OBJ) continue;
        ++objs;
        auto r = TObjRecord::Load(raw->Data, names, nullptr);
        // Canonical order: ranks never go down, the end marker last.
        int32_t lastRank = -1;
        for (int32_t k = 0; k < r->Count(); ++k) {
          const int32_t rank = TObjRecord::ObjPos(r->Item(k)->SubrecordType());
          if (rank >= 0) {
            EXPECT_GE(rank, lastRank);
            lastRank = rank;
          }
        }
        TSaveData saveData;
        saveData.Globals = &book.Globals();
        const TBytes out = Saved(*r, saveData);
        ASSERT_GE(out.size(), 4u);
        const TBytes written(out.begin() + 4, out.end());
        EXPECT_EQ(written.size(), raw->Data.size());
        std::map<int32_t, TBytes> was = Split(raw->Data), now = Split(written);
        // The normalisations: reserved Cmo bytes, the 4 unused bytes of
        // each object formula, the recomputed size words.
        if (was.count(Ft::Cmo))
          for (size_t b = 10; b < was[Ft::Cmo].size(); ++b) was[Ft::Cmo][b] = 0;
        for (const auto& [kind, at] : {std::pair{Ft::Macro, 6}, {Ft::SbsFmla, 6}, {Ft::CblsFmla, 6},
                                       {Ft::PictFmla, 8}, {Ft::LbsData, 8}})
          if (was.count(kind) && was[kind].size() >= size_t(at) + 4 && (was[kind][at - 4] | was[kind][at - 3]) != 0)
            for (int b = 0; b < 4; ++b) was[kind][size_t(at + b)] = 0;
        for (int32_t kind : {Ft::LbsData, Ft::PictFmla})
          for (auto* m : {&was, &now})
            if (m->count(kind) && (*m)[kind].size() >= 4) (*m)[kind][2] = (*m)[kind][3] = 0;
        EXPECT_EQ(now, was) << "object " << r->ObjId();
        // Linked cells and input ranges right of D move one column when the
        // answer column goes in before D.
        for (int32_t kind : {Ft::SbsFmla, Ft::CblsFmla, Ft::LbsData}) {
          TFmlaObjSubrecord* f = r->recf(kind);
          if (!f || f->Tokens()->Count() != 1) continue;
          auto* ref = dynamic_cast<TRefToken*>(f->Tokens()->GetToken(0));
          auto* area = dynamic_cast<TAreaToken*>(f->Tokens()->GetToken(0));
          if ((!ref && !area) || dynamic_cast<TRef3dToken*>(ref) || dynamic_cast<TArea3dToken*>(area)) continue;
          const int32_t col = ref ? ref->Col : area->Col1;
          TSheetInfo info(s, s, s, &book.Globals(), &book.Globals(), &sheet, &sheet, false);
          f->ArrangeInsertRange(TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 1, info);
          const int32_t moved = ref ? ref->Col : area->Col1;
          EXPECT_EQ(moved, col >= 3 ? col + 1 : col);
          ++formulas;
        }
      }
    }
    EXPECT_GE(objs, file.MinObjs);
  }
  EXPECT_GT(formulas, 0);
}

} }  // namespace
}  // namespace dedodiv
