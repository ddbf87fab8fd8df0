// The OBJ and TXO records of a sheet drawing: the text object's record with
// its CONTINUE records (pieces, runs, fonts), alignment and rotation, the
// text-box accessors of the client-text-box atom, new objects from their
// templates, their ids and copies, and the link formula of an ActiveX
// control that receives its own tokens.

#include <gtest/gtest.h>

#include <deque>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/apivalues/image_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainedRecords;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// A workbook with a few fonts, for the runs.
struct TBook {
  TBook() {
    xls.NewFile(1);
    TZozFont bold = TZozFont::Create();
    bold.FStyle.Include(TZozFontStyles::Bold);
    BoldIndex = Globals().AddFont(bold);
  }
  TWorkbookGlobals& Globals() { return xls.Workbook().Globals(); }
  DAziZada xls;
  int32_t BoldIndex = 0;
};

TBytes Written(TTXO& txo, TWorkbookGlobals* globals) {
  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = globals;
  txo.SaveToStream(out, saveData);
  EXPECT_EQ(txo.TotalSize(), int64_t(out.Bytes.size()));
  return out.Bytes;
}

std::vector<std::pair<int32_t, int32_t>> Runs(const TBytes& runRecord) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (size_t at = 0; at + 8 <= runRecord.size(); at += 8)
    runs.emplace_back(runRecord[at] | (runRecord[at + 1] << 8), runRecord[at + 2] | (runRecord[at + 3] << 8));
  return runs;
}

TEST(TextObject, RunsAreOpenedAndClosedAroundTheText) {
  TBook book;
  const TZozFont bold = book.Globals().Fonts->GetFont(book.BoldIndex);
  struct TCase {
    const char* Name;
    std::vector<TRTFRun> Runs;
    std::vector<std::pair<int32_t, int32_t>> Written;
  };
  const TCase cases[] = {
      {"no runs", {}, {{0, 0}, {3, 0}}},
      {"a run at 1", {TRTFRun::Create(1, bold)}, {{0, 0}, {1, book.BoldIndex}, {3, 0}}},
      {"a run past the end is dropped", {TRTFRun::Create(5, bold)}, {{0, 0}, {3, 0}}},
      {"a run at the end closes the list", {TRTFRun::Create(0, bold), TRTFRun::Create(3, bold)},
       {{0, book.BoldIndex}, {3, book.BoldIndex}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTXO txo;
    txo.SetText(TRichString::Create(u"abc", c.Runs), nullptr);
    const auto records = SplitRecords(Written(txo, &book.Globals()));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].first, Xlr::TXO);
    EXPECT_EQ(records[0].second.size(), 18u);
    EXPECT_EQ(records[1].second, (TBytes{0, 'a', 'b', 'c'}));
    EXPECT_EQ(Runs(records[2].second), c.Written);
    EXPECT_EQ(records[2].second.size(), c.Written.size() * 8);
  }
}

TEST(TextObject, EmptyAndLongTextsAndTheirPieces) {
  TBook book;
  {
    // No text: length and run bytes 0, no CONTINUE record, the font of the
    // empty text still written.
    TTXO txo;
    txo.FontForZeroLen = book.Globals().Fonts->GetFont(book.BoldIndex);
    const auto records = SplitRecords(Written(txo, &book.Globals()));
    ASSERT_EQ(records.size(), 1u);
    const TBytes& d = records[0].second;
    EXPECT_EQ(d[10] | (d[11] << 8), 0);
    EXPECT_EQ(d[12] | (d[13] << 8), 0);
    EXPECT_EQ(d[14] | (d[15] << 8), book.BoldIndex);
  }
  {
    // 5000 characters that need 16 bits: 8222 and 1778 bytes after the flag.
    TTXO txo;
    txo.SetText(TRichString::Create(UString(5000, u'\u3042')), nullptr);
    const auto records = SplitRecords(Written(txo, &book.Globals()));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].second.size(), 8223u);
    EXPECT_EQ(records[1].second[0], 1);
    EXPECT_EQ(records[2].second.size(), 1779u);
    EXPECT_EQ(records[3].second.size(), 16u);
  }
}

// A loader over a list of records.
class TQueueLoader : public TCoreBaseRecordLoader {
 public:
  std::deque<std::unique_ptr<TxBaseRecord>> Records;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (Records.empty()) return nullptr;
    auto r = std::move(Records.front());
    Records.pop_front();
    return r;
  }
  int32_t PeekRecordId() const override { return Records.empty() ? -1 : Records.front()->Id; }
};

TEST(TextObject, ReadsBackWhatItWritesAndPassesOnTheDrawingBytesBehind) {
  TBook book;
  const TZozFont bold = book.Globals().Fonts->GetFont(book.BoldIndex);
  TTXO txo;
  txo.OptionFlags = 0x0234;
  txo.Rotation = 3;
  const UString long16 = UString(9000, u'x') + u"\u00e9\u4e00";
  txo.SetText(TRichString::Create(long16, std::vector<TRTFRun>{TRTFRun::Create(4, bold)}), nullptr);
  TBytes bytes = Written(txo, &book.Globals());
  // Drawing bytes that a writer put in a CONTINUE record after the runs.
  const TBytes drawing{1, 2, 3, 4};
  bytes.insert(bytes.end(), {0x3C, 0, 4, 0});
  bytes.insert(bytes.end(), drawing.begin(), drawing.end());
  auto records = ChainedRecords(bytes);
  ASSERT_EQ(records.size(), 1u);
  TClientLoadContext context;
  context.Globals = &book.Globals();
  auto read = TTXO::Load(context, std::move(records[0]));
  EXPECT_EQ(read->Text().Value(), long16);
  // The run the writer put in front stays, the closing one does not.
  ASSERT_EQ(read->Text().Get_RTFRunCount(), 2);
  EXPECT_EQ(read->Text().RTFRun(0).FirstChar, 0);
  EXPECT_EQ(read->Text().RTFRun(1).FirstChar, 4);
  EXPECT_EQ(read->Text().RTFRun(1).Font, bold);
  EXPECT_EQ(read->OptionFlags, 0x0234);
  EXPECT_EQ(read->Rotation, 3);
  ASSERT_NE(read->RemainingData, nullptr);
  EXPECT_EQ(read->RemainingData->Data, drawing);

  // Empty text: every CONTINUE record is drawing data.
  TTXO empty;
  TBytes emptyBytes = Written(empty, &book.Globals());
  emptyBytes.insert(emptyBytes.end(), {0x3C, 0, 4, 0, 9, 9, 9, 9});
  auto emptyRecords = ChainedRecords(emptyBytes);
  auto emptyRead = TTXO::Load(context, std::move(emptyRecords[0]));
  EXPECT_EQ(emptyRead->Text().Value(), u"");
  ASSERT_NE(emptyRead->RemainingData, nullptr);
  EXPECT_EQ(emptyRead->RemainingData->Data, (TBytes{9, 9, 9, 9}));
}

TEST(TextObject, AFontTheWorkbookLacksReadsAsFontZeroAndIsTraced) {
  TBook book;
  TTXO txo;
  txo.SetText(TRichString::Create(u"abc"), nullptr);
  TBytes bytes = Written(txo, &book.Globals());
  // The run list's first run names font 900.
  auto records = SplitRecords(bytes);
  records[2].second[2] = 0x84;
  records[2].second[3] = 0x03;
  TBytes patched;
  for (auto& [id, data] : records) {
    patched.insert(patched.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)});
    patched.insert(patched.end(), data.begin(), data.end());
  }
  int32_t traced = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo&) { ++traced; });
  TClientLoadContext context;
  context.Globals = &book.Globals();
  auto chained = ChainedRecords(patched);
  auto read = TTXO::Load(context, std::move(chained[0]));
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_EQ(read->Text().Value(), u"abc");
  EXPECT_EQ(traced, 1);
  // A run at 0 with the workbook's font 0 merges into no run of its own.
  for (int32_t i = 0; i < read->Text().Get_RTFRunCount(); ++i)
    EXPECT_EQ(read->Text().RTFRun(i).Font, book.Globals().Fonts->GetFont(0));
}

TEST(TextObject, TruncatedRecordsAreRefused) {
  TClientLoadContext context;
  // Shorter than its fixed part.
  EXPECT_EQ(XlsErrorOf([&] { TTXO::Load(context, std::make_unique<TxBaseRecord>(Xlr::TXO, TBytes(10))); }),
            TXlsErr::ErrExcelInvalid);
  // Three characters promised, one given.
  TBytes head(18);
  head[10] = 3;
  head[12] = 16;
  auto record = std::make_unique<TxBaseRecord>(Xlr::TXO, head);
  record->AddContinue(std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{0, 'a'}));
  EXPECT_THROW(TTXO::Load(context, std::move(record)), EDedoDivException);
}

TEST(TextObject, AlignmentFollowsRotation) {
  TTXO txo;
  txo.OptionFlags = 3 << 4;  // bottom
  txo.Rotation = 2;
  EXPECT_EQ(txo.GetHAlignCorrectedByRotation(), THZozAlignment::left);
  txo.Rotation = 3;
  EXPECT_EQ(txo.GetHAlignCorrectedByRotation(), THZozAlignment::right);
  txo.Rotation = 0;
  EXPECT_EQ(txo.GetVAlignCorrectedByRotation(), TVZozAlignment::bottom);
  EXPECT_EQ(TTXO::VAlignFromHAlign(THZozAlignment::general, true), TVZozAlignment::bottom);
  EXPECT_EQ(TTXO::HAlignFromVAlign(TVZozAlignment::top, true), THZozAlignment::right);
}

TEST(TextBoxRecord, AlignmentRotationAndAnotherClientRaiseTheLibrarysError) {
  TEscherDwgGroupCache group;
  TEscherDwgCache cache;
  cache.CreateCaches();
  TEscherClientDataRecord box(&group, &cache, nullptr, Msofbt::ClientTextbox);
  box.AssignClientData(std::make_unique<TTXO>(), false);
  auto& txo = static_cast<TTXO&>(*box.ClientData);
  for (THZozAlignment a : {THZozAlignment::left, THZozAlignment::general}) {
    box.Set_HAlign(a);
    EXPECT_EQ((txo.OptionFlags >> 1) & 7, 1);
    EXPECT_EQ(box.Get_HAlign(), THZozAlignment::left);
  }
  box.Set_VAlign(TVZozAlignment::distributed);
  EXPECT_EQ((txo.OptionFlags >> 4) & 7, 7);
  EXPECT_EQ(txo.OptionFlags & 0x200, 0x200);  // other bits stay
  box.Set_TextRotation(TTextRotation::Vertical);
  EXPECT_EQ(txo.Rotation, 1);
  EXPECT_EQ(box.Get_TextRotation(), TTextRotation::Vertical);

  // A client-text-box atom holding an OBJ: the library's error, no cast.
  TEscherClientDataRecord other(&group, &cache, nullptr, Msofbt::ClientTextbox);
  int32_t id = 0;
  other.AssignClientData(ZUzObj::CreateEmptyShape(id, nullptr, false), false);
  EXPECT_EQ(XlsErrorOf([&] { other.Set_HAlign(THZozAlignment::center); }), TXlsErr::ErrInvalidDrawing);
  EXPECT_EQ(XlsErrorOf([&] { (void)other.Get_TextRotation(); }), TXlsErr::ErrInvalidDrawing);
  // The object cache knows both atoms; an OBJ id names no text box.
  EXPECT_EQ(cache.Obj->Count(), 2);
  EXPECT_EQ(cache.Obj->FindObjId(1), nullptr);
}

TEST(ObjectClientData, TemplatesIdsFlagsAndCopies) {
  int32_t id = 0;
  auto first = ZUzObj::CreateEmptyCheckbox(id, nullptr);
  auto second = ZUzObj::CreateEmptyRadioButton(id, nullptr);
  EXPECT_EQ(first->GetId(), 1);
  EXPECT_EQ(second->GetId(), 2);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(first->Get_ObjType(), 11);
  EXPECT_TRUE(first->Get_IsFormControl());
  EXPECT_EQ(first->GetFmlaLinkId(), Ft::CblsFmla);

  TBaseImageProperties props;
  props.FPrint = true;
  props.FLock = props.FDefaultSize = props.FPublished = props.FDisabled = false;
  EXPECT_EQ(ZUzObj::CreateEmptyImg(id, &props)->Get_ObjFlags(), 0x6010);
  props.FLock = true;
  EXPECT_EQ(ZUzObj::CreateEmptyShape(id, &props, true)->Get_ObjFlags(), 0x0011);
  EXPECT_EQ(ZUzObj::CreateEmptyGroupBox(id, nullptr)->GetFmlaLinkId(), Ft::CblsFmla);
  EXPECT_EQ(ZUzObj::CreateEmptyCheckbox(id, nullptr)->GetObjectSelection(), 0);
  EXPECT_FALSE(ZUzObj::CreateEmptyNote(id, nullptr, false)->Get_IsFormControl());

  // A copy through the atom takes the destination's next object id.
  TEscherDwgGroupCache group;
  TEscherDwgCache cache;
  cache.CreateCaches();
  TEscherClientDataRecord atom(&group, &cache, nullptr);
  atom.AssignClientData(std::move(first), false);
  EXPECT_EQ(cache.MaxObjId, 1);
  TEscherDwgCache dest;
  dest.CreateCaches();
  dest.MaxObjId = 7;
  TSheetInfo info;
  auto copy = TEscherRecord::Clone(&atom, 0, 0, &dest, &group, info);
  EXPECT_EQ(static_cast<TEscherClientDataRecord&>(*copy).ObjId(), 8);
  EXPECT_EQ(dest.MaxObjId, 8);
  EXPECT_EQ(dest.Obj->FindObjId(8), copy.get());
}

TEST(ObjectClientData, CopiedActiveXIntoAnotherWorkbookIsWrittenAsAnEmptyShape) {
  int32_t id = 0;
  auto obj = ZUzObj::CreateEmptyImg(id, nullptr);
  obj->FObjRecord->AddPicFmla(u"Forms.CheckBox.1", nullptr, nullptr);
  obj->FObjRecord->SetPioGrBit(0x0010, true);
  ASSERT_TRUE(obj->Get_IsActiveX());
  TWorkbookGlobals a, b;
  TSheetInfo same(0, 0, 0, &a, &a, nullptr, nullptr, false);
  TSheetInfo other(0, 0, 0, &a, &b, nullptr, nullptr, false);
  auto inside = obj->DoCopyTo(same);
  auto outside = obj->DoCopyTo(other);
  EXPECT_FALSE(static_cast<ZUzObj&>(*inside).ReplaceBeforeSaving());
  EXPECT_TRUE(static_cast<ZUzObj&>(*outside).ReplaceBeforeSaving());
  TPositionStream out;
  TSaveData saveData;
  outside->SaveToStream(out, saveData);
  EXPECT_EQ(out.Bytes.size(), 30u);
  EXPECT_EQ(outside->TotalSize(), 30);
  EXPECT_EQ(out.Bytes[8], 0x1E);  // an Office drawing shape
}

TEST(ObjectClientData, AnActiveXLinkGetsATokenListOfItsOwn) {
  int32_t id = 0;
  auto obj = ZUzObj::CreateEmptyImg(id, nullptr);
  auto link = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TRefToken(0x24, 4, 2, false, false)});
  obj->FObjRecord->AddPicFmla(u"Forms.CheckBox.1", std::make_unique<TObjFormula>(std::move(link)), nullptr);
  auto tokens = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TRefToken(0x24, 6, 3, false, false)});
  const TParsedTokenList* given = tokens.get();
  obj->SetObjFormula(Ft::PictFmla, std::move(tokens), false);
  TPicFmlaObjSubrecord* pic = obj->FObjRecord->recpf();
  ASSERT_NE(pic->AddressTokens(), nullptr);
  EXPECT_EQ(pic->Tokens(), given);
  EXPECT_NE(pic->AddressTokens(), given);
  EXPECT_EQ(static_cast<TRefToken*>(pic->AddressTokens()->GetToken(0))->Row, 6);
  // Both go with the object: no list freed twice.
  obj.reset();
}

TEST(ObjectClientData, SpinAndListSettingsSitWhereTheControlsKeepThem) {
  int32_t id = 0;
  // A list box takes increment, page, direction and width, never a new
  // minimum or maximum; a spinner takes all of them.
  struct Case {
    std::unique_ptr<ZUzObj> obj;
    int32_t min, max;
  };
  Case cases[] = {{ZUzObj::CreateEmptyListBox(id, nullptr), 0, 0}, {ZUzObj::CreateEmptySpinner(id, nullptr), 3, 40}};
  for (Case& c : cases) {
    c.obj->SetSpinProps(TSpinProperties::Create(3, 40, 2, 5, 20, true));
    const TSpinProperties got = c.obj->GetSpinProps();
    EXPECT_EQ(got.Min, c.min);
    EXPECT_EQ(got.Max, c.max == 0 ? got.Max : c.max);
    EXPECT_EQ(got.Incr, 2);
    EXPECT_EQ(got.Page, 5);
    EXPECT_EQ(got.Dx, 20);
    EXPECT_TRUE(got.IsHorizontal);
    // Null settings change nothing.
    c.obj->SetSpinProps(TSpinProperties::Null());
    EXPECT_EQ(c.obj->GetSpinProps().Incr, 2);
  }
  EXPECT_EQ(cases[0].obj->GetSpinProps().Max, 0);
  EXPECT_TRUE(ZUzObj::CreateEmptyCheckbox(id, nullptr)->GetSpinProps().IsNull());

  // The selection type lives in the list flags beside the flat bit.
  auto list = ZUzObj::CreateEmptyListBox(id, nullptr);
  ASSERT_FALSE(list->GetObject3D());
  for (TListBoxSelectionType kind :
       {TListBoxSelectionType::Multi, TListBoxSelectionType::Extend, TListBoxSelectionType::Single}) {
    list->Set_SelectionType(kind);
    EXPECT_EQ(list->Get_SelectionType(), kind);
    EXPECT_FALSE(list->GetObject3D());
  }
  list->Set_SelectionType(TListBoxSelectionType::Extend);
  EXPECT_EQ(list->FObjRecord->recf(Ft::LbsData)->After.at(4), 0x28);

  EXPECT_EQ(ZUzObj::CreateEmptyCheckbox(id, nullptr)->GetComboProps(), nullptr);
  auto combo = ZUzObj::CreateEmptyComboBox(id, nullptr);
  EXPECT_EQ(combo->GetComboProps()->FDropLines, 8);
  TComboBoxProperties props(12, UString(), 3, {false, true}, TListBoxSelectionType::Single);
  combo->SetComboProps(&props);
  auto back = combo->GetComboProps();
  EXPECT_EQ(back->FDropLines, 12);
  EXPECT_EQ(combo->GetObjectSelection(), 3);
  EXPECT_EQ(combo->GetObjectMultiSelection(), (std::vector<bool>{false, true}));
  // A list box has no drop-down lines to set.
  list->SetComboProps(&props);
  EXPECT_EQ(list->FObjRecord->recf(Ft::LbsData)->GetAfterWord(10), 0);
  EXPECT_EQ(list->GetObjectSelection(), 3);
}

TEST(ObjectClientData, LinksFromAddressesAndFormulasAsText) {
  TBook book;
  book.xls.NewFile(2);
  int32_t id = 0;
  struct Case {
    TCellAddress address;
    int32_t ptg;
    const char16_t* printed;
  };
  const Case cases[] = {
      {TCellAddress::Create(5, 3, true, true), Ptg::Ref, u"$C$5"},
      {TCellAddress::Create(2, 1, false, true), Ptg::Ref, u"$A2"},
      {TCellAddress::Create(u"Sheet2", 1, 2, true, false), Ptg::Ref3d, u"Sheet2!B$1"},
  };
  TWorkbookPrintGlobals print(book.xls.Workbook().Globals());
  for (const Case& c : cases) {
    auto box = ZUzObj::CreateEmptyCheckbox(id, nullptr);
    box->SetObjFormulaLink(&book.xls, c.address, nullptr);
    TFmlaObjSubrecord* link = box->FObjRecord->recf(Ft::CblsFmla);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->Tokens()->Count(), 1);
    EXPECT_EQ(link->Tokens()->GetToken(0)->GetId(), c.ptg);
    EXPECT_EQ(box->GetFmlaLinkXlsx(&print), c.printed);
    EXPECT_EQ(box->GetFmlaMacroXlsx(&print), u"");
  }

  auto range = ZUzObj::GetTokensFromRange(
      &book.xls, TCellAddressRange::Create(TCellAddress::Create(1, 1), TCellAddress::Create(2, 2)));
  ASSERT_EQ(range->Count(), 1);
  const auto* area = static_cast<TAreaToken*>(range->GetToken(0));
  EXPECT_EQ(area->GetId(), Ptg::Area);
  EXPECT_EQ(std::make_tuple(area->Row1, area->Col1, area->Row2, area->Col2), std::make_tuple(0, int16_t(0), 1, int16_t(1)));
  EXPECT_EQ(XlsErrorOf([&] {
              ZUzObj::GetTokensFromRange(&book.xls,
                                         TCellAddressRange::Create(TCellAddress::Create(u"Sheet1", 1, 1, false, false),
                                                                   TCellAddress::Create(u"Sheet2", 2, 2, false, false)));
            }),
            TXlsErr::ErrRangeMustHaveSameSheet);

  // A list's input range on another sheet, then removed by an empty range.
  auto list = ZUzObj::CreateEmptyListBox(id, nullptr);
  list->SetObjFormulaRange(&book.xls,
                           TCellAddressRange::Create(TCellAddress::Create(u"Sheet2", 1, 1, true, true),
                                                     TCellAddress::Create(u"Sheet2", 4, 1, true, true)),
                           nullptr, false);
  EXPECT_EQ(list->GetFmlaRangeXlsx(&print), u"Sheet2!$A$1:$A$4");
  list->SetObjFormulaRange(&book.xls, TCellAddressRange::Null(), nullptr, false);
  EXPECT_EQ(list->GetFmlaRangeXlsx(&print), u"");
  EXPECT_NE(list->FObjRecord->recf(Ft::LbsData), nullptr);

  // The macro prints as a formula; without one it is empty.
  auto button = ZUzObj::CreateEmptyButton(id, nullptr);
  EXPECT_EQ(button->GetObjectMacro(&print), u"");
  button->SetObjFormulaMacro(ZUzObj::GetTokensFromAddress(&book.xls, TCellAddress::Create(1, 1)));
  EXPECT_EQ(button->GetObjectMacro(&print), u"=A1");
  EXPECT_EQ(button->GetFmlaMacroXlsx(&print), u"A1");
}

// Office Drawing bytes for the hand-made drawings below.
TBytes Atom(int32_t pre, int32_t id, const TBytes& body) {
  TBytes out(8);
  TEscherRecordHeader(pre, id, int64_t(body.size())).ToBytes(out.data());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TBytes Container(int32_t id, const std::vector<TBytes>& children) {
  TBytes body;
  for (const TBytes& c : children) body.insert(body.end(), c.begin(), c.end());
  return Atom(0xF, id, body);
}

TBytes Le32(std::initializer_list<uint32_t> values) {
  TBytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

// One sheet drawing: the patriarch and a check box over D2:E3 (0-based
// columns 3 to 4), whose OBJ record follows the drawing record. With
// textBoxAtom the shape also holds a text-box atom before its client-data
// atom, in the same record and with no TXO record of its own, as a damaged
// file has it.
TBytes CheckboxDrawing(bool textBoxAtom = false) {
  const TBytes anchor{0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
  std::vector<TBytes> shape{Atom(0x0C92, Msofbt::Sp, Le32({1025, 0xA00})), Atom(0, Msofbt::ClientAnchor, anchor)};
  if (textBoxAtom) shape.push_back(Atom(0, Msofbt::ClientTextbox, {}));
  shape.push_back(Atom(0, Msofbt::ClientData, {}));
  return Container(Msofbt::DgContainer,
                   {Atom(0x10, Msofbt::Dg, Le32({2, 1025})),
                    Container(Msofbt::SpgrContainer,
                              {Container(Msofbt::SpContainer, {Atom(1, Msofbt::Spgr, TBytes(16)),
                                                               Atom(2, Msofbt::Sp, Le32({1024, 5}))}),
                               Container(Msofbt::SpContainer, shape)})});
}

TBytes CheckboxObj() {
  int32_t id = 0;
  auto obj = ZUzObj::CreateEmptyCheckbox(id, nullptr);
  TPositionStream out;
  TSaveData saveData;
  obj->SaveToStream(out, saveData);
  return TBytes(out.Bytes.begin() + 4, out.Bytes.end());
}

struct TSheetDrawing {
  TSheetDrawing() : Group(Xlr::MSODRAWINGGROUP, 0), Drawing(&Group, Xlr::MSODRAWING, 0) { Group.EnsureDwgGroup(); }
  // Loads the first record with the others behind it in the loader.
  void Load(std::vector<std::unique_ptr<TxBaseRecord>> records) {
    TQueueLoader loader;
    for (size_t i = 1; i < records.size(); ++i) loader.Records.push_back(std::move(records[i]));
    Drawing.LoadFromStream(&loader, nullptr, std::move(records[0]), false);
  }
  TDrawingGroup Group;
  TDrawing Drawing;
};

std::vector<std::unique_ptr<TxBaseRecord>> RecordsOf(std::initializer_list<std::pair<uint16_t, TBytes>> list) {
  std::vector<std::unique_ptr<TxBaseRecord>> out;
  for (const auto& [id, data] : list) out.push_back(std::make_unique<TxBaseRecord>(id, data));
  return out;
}

TEST(SheetDrawing, LoadsWithItsObjMovesCopiesDeletesAndWritesBack) {
  TSheetDrawing d;
  d.Load(RecordsOf({{Xlr::MSODRAWING, CheckboxDrawing()}, {Xlr::OBJ, CheckboxObj()}}));
  ASSERT_TRUE(d.Drawing.HasTree());
  EXPECT_EQ(d.Drawing.Get_ObjectCount(), 1);
  ASSERT_NE(d.Drawing.FindObjId(1), nullptr);
  EXPECT_EQ(d.Drawing.FindShapeIdIndex(1025), 0);
  EXPECT_EQ(d.Drawing.FindShapeIdIndex(4000), -2);

  // Written back: the drawing record, then the OBJ record right after it.
  TPositionStream out;
  TSaveData saveData;
  d.Drawing.SaveToStream(out, saveData);
  EXPECT_EQ(d.Drawing.TotalSize(), int64_t(out.Bytes.size()));
  const auto records = SplitRecords(out.Bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, Xlr::MSODRAWING);
  EXPECT_EQ(records[0].second, CheckboxDrawing());
  EXPECT_EQ(records[1].first, Xlr::OBJ);

  // A second load of the same drawing is refused.
  EXPECT_EQ(XlsErrorOf([&] { d.Load(RecordsOf({{Xlr::MSODRAWING, CheckboxDrawing()}})); }), TXlsErr::ErrExcelInvalid);

  // The column before D moves the object; a copy of the drawing takes its
  // own ids; the rows of the object deleted take it away.
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  d.Drawing.InsertAndCopyRange(false, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3),
                               TZozInsertMode::ShiftColRight, 0, 3, 0, 1, TRangeCopyMode::None, info);
  const auto* anchor = dynamic_cast<const TEscherImageAnchorRecord*>(d.Drawing.DwgCache()->AnchorList->Item(0));
  EXPECT_EQ(anchor->Col1, 4);
  EXPECT_EQ(anchor->Col2, 5);
  TDrawing copy(&d.Group, Xlr::MSODRAWING, 0);
  copy.CopyFrom(0, 0, &d.Drawing, info);
  EXPECT_EQ(copy.Get_ObjectCount(), 1);
  EXPECT_NE(copy.FindObjId(1), nullptr);
  // Rows 1 and 2 copied twice below: two more check boxes, 2 rows apart.
  TExcelObjectList found(true);
  info.ObjectsInRange = &found;
  d.Drawing.InsertAndCopyRange(false, TXlsCellRange::Create(1, 0, 2, TZozConsts::Max_Columns()),
                               TZozInsertMode::ShiftRowDown, 5, 0, 2, 0, TRangeCopyMode::All, info);
  info.ObjectsInRange = nullptr;
  ASSERT_EQ(d.Drawing.Get_ObjectCount(), 3);
  const auto* second = static_cast<const TEscherImageAnchorRecord*>(d.Drawing.DwgCache()->AnchorList->Item(1));
  const auto* third = static_cast<const TEscherImageAnchorRecord*>(d.Drawing.DwgCache()->AnchorList->Item(2));
  EXPECT_EQ(second->Row1, 5);
  EXPECT_EQ(third->Row1, 7);
  EXPECT_NE(d.Drawing.FindObjId(2), nullptr);
  EXPECT_NE(d.Drawing.FindObjId(3), nullptr);
  EXPECT_EQ(found.Count(), 1);
  d.Drawing.DeleteRange(TXlsCellRange::Create(5, 0, 6, TZozConsts::Max_Columns()), 1, 0, info);
  EXPECT_EQ(d.Drawing.Get_ObjectCount(), 2);
  EXPECT_EQ(d.Drawing.FindObjId(2), nullptr);
  d.Drawing.ClearRange(TXlsCellRange::Create(0, 0, 10, 20));
  EXPECT_EQ(d.Drawing.Get_ObjectCount(), 0);
}

TEST(SheetDrawing, AnAtomReadWithoutItsClientRecordIsWrittenBackInItsRecord) {
  // The text-box atom got no TXO: the drawing bytes went on in its record.
  // Ending the record after it would make the copy's reader wait for a TXO
  // and refuse the copy.
  TSheetDrawing d;
  d.Load(RecordsOf({{Xlr::MSODRAWING, CheckboxDrawing(true)}, {Xlr::OBJ, CheckboxObj()}}));
  TPositionStream out;
  TSaveData saveData;
  d.Drawing.SaveToStream(out, saveData);
  EXPECT_EQ(d.Drawing.TotalSize(), int64_t(out.Bytes.size()));
  const auto records = SplitRecords(out.Bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, Xlr::MSODRAWING);
  EXPECT_EQ(records[0].second, CheckboxDrawing(true));
  EXPECT_EQ(records[1].first, Xlr::OBJ);

  TSheetDrawing again;
  again.Load(RecordsOf({{records[0].first, records[0].second}, {records[1].first, records[1].second}}));
  EXPECT_EQ(again.Drawing.Get_ObjectCount(), 1);
  EXPECT_NE(again.Drawing.FindObjId(1), nullptr);
}

TEST(SheetDrawing, AWrongClientRecordIsRefusedAndAnEmptyDrawingWritesNothing) {
  {
    TSheetDrawing d;
    TTXO txo;
    TPositionStream out;
    TSaveData saveData;
    txo.SaveToStream(out, saveData);
    auto records = RecordsOf({{Xlr::MSODRAWING, CheckboxDrawing()}});
    for (auto& r : ChainedRecords(out.Bytes)) records.push_back(std::move(r));
    EXPECT_EQ(XlsErrorOf([&] { d.Load(std::move(records)); }), TXlsErr::ErrInvalidDrawing);
  }
  {
    // The drawing ends before its OBJ record comes.
    TSheetDrawing d;
    EXPECT_EQ(XlsErrorOf([&] { d.Load(RecordsOf({{Xlr::MSODRAWING, CheckboxDrawing()}})); }),
              TXlsErr::ErrExcelInvalid);
  }
  TSheetDrawing empty;
  TPositionStream out;
  TSaveData saveData;
  empty.Drawing.SaveToStream(out, saveData);
  EXPECT_TRUE(out.Bytes.empty());
  EXPECT_EQ(empty.Drawing.TotalSize(), 0);
  EXPECT_EQ(empty.Drawing.Get_ObjectCount(), 0);
  EXPECT_EQ(empty.Drawing.FindShapeIdIndex(1025), -2);
  TSheetInfo info;
  empty.Drawing.DeleteRange(TXlsCellRange::Create(0, 0, 10, 10), 1, 0, info);
  empty.Drawing.InsertAndCopyRange(false, TXlsCellRange::Create(0, 3, 10, 3), TZozInsertMode::ShiftColRight, 0, 3,
                                   0, 1, TRangeCopyMode::All, info);
  EXPECT_FALSE(empty.Drawing.HasTree());
}

} }  // namespace
}  // namespace dedodiv
