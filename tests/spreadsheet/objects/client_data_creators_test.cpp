// OBJ records of new embedded charts, ActiveX controls and OLE objects: the
// bytes each starts with, the flags the properties give, and the package
// parts an ActiveX control or OLE object keeps through copies.

#include <gtest/gtest.h>

#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;

TBytes Written(ZUzObj& obj) {
  TPositionStream out;
  TSaveData saveData;
  obj.SaveToStream(out, saveData);
  return TBytes(out.Bytes.begin() + 4, out.Bytes.end());
}

std::unique_ptr<TPartsAndRelationships> ControlPart(const char* text) {
  auto part = std::make_unique<TPartsAndRelationships>();
  part->Data.assign(text, text + std::char_traits<char>::length(text));
  part->ContentType = u"application/vnd.ms-office.activeX+xml";
  auto binary = std::make_unique<TPartsAndRelationships>();
  binary->Data = {1, 2, 3};
  part->Add(std::move(binary));
  return part;
}

// A chart substream that counts how often it is written.
class TCountingChart : public TChartSubstream {
 public:
  int32_t* Saves = nullptr;
  void SaveChartSubstream(IDataStream&, TSaveData&) override { ++*Saves; }
  int64_t ChartSubstreamSize(TSaveData&) override { return 10; }
};

TEST(NewClientObjects, AChartObjectStartsFromItsTemplateAndHoldsTheChart) {
  int32_t id = 4;
  int32_t saves = 0;
  auto chart = std::make_unique<TCountingChart>();
  chart->Saves = &saves;
  IChartSubstream* held = chart.get();
  TObjectProperties props;
  props.FLock = true;
  props.FPrint = true;
  props.FAutoFill = true;
  props.FAutoLine = true;
  props.XlsxExtension = std::make_unique<TXlsxObjectExtension>(u"<c:chart/>", TExtensionType::Chart);
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyChart(id, std::move(chart), &props, true);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(obj->GetId(), 5);
  EXPECT_EQ(obj->Get_ObjType(), 5);
  EXPECT_EQ(obj->Get_ObjFlags(), 0x6011);
  EXPECT_EQ(obj->Chart(), held);
  EXPECT_EQ(props.XlsxExtension, nullptr);
  EXPECT_EQ(obj->XlsxExtension, nullptr);
  // Cmo (type 5, id 5, the flags), then the end subrecord; the chart after.
  const TBytes expected = {0x15, 0, 0x12, 0, 5, 0, 5, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Written(*obj), expected);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(obj->TotalSize(), 30 + 10);
  // Without properties the template's own flags stay; a chart can come later.
  int32_t other = 0;
  std::unique_ptr<ZUzObj> bare = ZUzObj::CreateEmptyChart(other, nullptr, nullptr, false);
  EXPECT_EQ(bare->Get_ObjFlags(), 0x4011);
  EXPECT_EQ(bare->Chart(), nullptr);
  bare->SetChart(std::make_unique<TChartSubstream>());
  EXPECT_NE(bare->Chart(), nullptr);
}

TEST(NewClientObjects, AnActiveXControlKeepsItsPartsThroughCopies) {
  int32_t id = 0;
  auto link = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TRefToken(0x24, 4, 2, false, false)});
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyActiveX(id, nullptr, u"Forms.CheckBox.1", ControlPart("<ax/>"),
                                                           std::make_unique<TObjFormula>(std::move(link)), nullptr);
  EXPECT_EQ(obj->Get_ObjType(), 8);
  EXPECT_TRUE(obj->Get_IsActiveX());
  EXPECT_TRUE(obj->Get_IsActiveXWithData());
  EXPECT_TRUE(obj->Get_IsActiveXOrFormControl());
  EXPECT_FALSE(obj->Get_IsOleObject()) << "an ActiveX control is no OLE object";
  ASSERT_NE(obj->GetRelatedParts(), nullptr);
  EXPECT_EQ(obj->GetRelatedParts()->RelatedParts.size(), 1u);
  TPicFmlaObjSubrecord* picture = obj->FObjRecord->recpf();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->AddressTokens(), nullptr);

  TWorkbookGlobals a;
  TSheetInfo same(0, 0, 0, &a, &a, nullptr, nullptr, false);
  auto copy = obj->DoCopyTo(same);
  auto& copied = static_cast<ZUzObj&>(*copy);
  ASSERT_NE(copied.GetRelatedParts(), nullptr);
  EXPECT_NE(copied.GetRelatedParts(), obj->GetRelatedParts()) << "a copy of its own";
  EXPECT_EQ(copied.GetRelatedParts()->Data, obj->GetRelatedParts()->Data);
  EXPECT_EQ(copied.GetRelatedParts()->RelatedParts.at(0)->Data, (std::vector<uint8_t>{1, 2, 3}));
  obj.reset();
  EXPECT_EQ(copied.GetRelatedParts()->ContentType, u"application/vnd.ms-office.activeX+xml");

  // Without parts the control is ActiveX, but without data.
  int32_t more = 0;
  std::unique_ptr<ZUzObj> plain = ZUzObj::CreateEmptyActiveX(more, nullptr, u"Forms.CheckBox.1", nullptr, nullptr, nullptr);
  EXPECT_TRUE(plain->Get_IsActiveX());
  EXPECT_FALSE(plain->Get_IsActiveXWithData());
  EXPECT_EQ(plain->GetRelatedParts(), nullptr);
}

TEST(NewClientObjects, AnActiveXControlIsReadBackWithBothLinkFormulas) {
  // The control flag says the linked cell and the list-fill range follow
  // the picture data: both must be there, also when the control has none.
  struct TCase {
    const char* What;
    bool Address, Range;
  };
  const TCase cases[] = {
      {"no links", false, false}, {"linked cell only", true, false}, {"list-fill range only", false, true},
      {"both", true, true}};
  auto refTo = [](int32_t row) {
    return std::make_unique<TObjFormula>(
        std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TRefToken(0x24, row, 2, false, false)}));
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    int32_t id = 0;
    std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyActiveX(id, nullptr, u"Forms.CheckBox.1", nullptr,
                                                             c.Address ? refTo(4) : nullptr,
                                                             c.Range ? refTo(7) : nullptr);
    const TBytes bytes = Written(*obj);
    std::unique_ptr<TObjRecord> loaded;
    ASSERT_NO_THROW(loaded = TObjRecord::Load(bytes, nullptr, nullptr, nullptr));
    const TPicFmlaObjSubrecord* picture = loaded->recpf();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->AddressTokens(), nullptr);
    ASSERT_NE(picture->RangeTokens(), nullptr);
    EXPECT_EQ(picture->AddressTokens()->Count(), c.Address ? 1 : 0);
    EXPECT_EQ(picture->RangeTokens()->Count(), c.Range ? 1 : 0);
    // Written again, the record is the same.
    TPositionStream out;
    TSaveData saveData;
    loaded->SaveToStream(out, saveData, 0);
    EXPECT_EQ(TBytes(out.Bytes.begin() + 4, out.Bytes.end()), bytes);
  }
  // Without links the picture data ends with position, length and an empty
  // key (12 zero bytes), then two empty formulas and the end subrecord.
  int32_t id = 0;
  const TBytes bytes = Written(*ZUzObj::CreateEmptyActiveX(id, nullptr, UString(), nullptr, nullptr, nullptr));
  const TBytes tail(bytes.end() - 20, bytes.end());
  EXPECT_EQ(tail, TBytes(20, 0));
}

TEST(NewClientObjects, AnOleObjectTakesItsFlagsAndTextsFromTheProperties) {
  struct TCase {
    bool Icon, Dde, AutoLoad, Parts;
    bool IsOle;
  };
  for (const TCase& c : {TCase{true, false, false, true, true}, TCase{false, true, true, false, true},
                         TCase{false, false, true, false, false}}) {
    TObjectProperties props;
    props.OleIcon = c.Icon;
    props.OleDDE = c.Dde;
    props.OleAutoLoad = c.AutoLoad;
    props.OleProgId = u"Package";
    props.OleLink = u"file.bin";
    props.OleUpdate = u"OLEUPDATE_ALWAYS";
    int32_t id = 0;
    std::unique_ptr<ZUzObj> obj =
        ZUzObj::CreateEmptyOleObject(id, &props, c.Parts ? ControlPart("ole") : nullptr, nullptr, nullptr);
    SCOPED_TRACE(::testing::Message() << c.Icon << c.Dde << c.AutoLoad << c.Parts);
    EXPECT_EQ(obj->Get_IsOleIcon(), c.Icon);
    EXPECT_EQ(obj->Get_IsOleDDE(), c.Dde);
    EXPECT_EQ(obj->Get_IsOleAutoLoad(), c.AutoLoad);
    EXPECT_FALSE(obj->Get_IsActiveX());
    EXPECT_EQ(obj->Get_IsOleObject(), c.IsOle);
    EXPECT_EQ(obj->OleProgId, u"Package");
    EXPECT_EQ(obj->OleLink, u"file.bin");
    EXPECT_EQ(obj->OleUpdate, u"OLEUPDATE_ALWAYS");
    // The program id is written in the picture formula.
    const TBytes bytes = Written(*obj);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Package"), std::string::npos);
  }
  // An image's properties say nothing of OLE: no flags, no texts.
  TImageProperties image;
  int32_t id = 0;
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyOleObject(id, &image, nullptr, nullptr, nullptr);
  EXPECT_FALSE(obj->Get_IsOleIcon());
  EXPECT_TRUE(obj->OleProgId.empty());
  EXPECT_NE(obj->FObjRecord->recpf(), nullptr);
}

} }  // namespace
}  // namespace dedodiv
