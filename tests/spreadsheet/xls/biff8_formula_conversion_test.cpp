// BIFF8 formula bytes: formula texts parsed, written to bytes, read back and
// printed as typed; exact bytes of the token layouts; the reader's answers to
// hand-built bytes (ids and classes, edge coordinates, attributes, jumps,
// array constants, functions newer than the format) and to malformed bytes;
// the writer's refusals; and the registration of the library's converter.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/xls/biff5_formula_converter.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "tests/spreadsheet/formula/fake_print_globals.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFakePrintGlobals;
using testing_support::TFakeWorkbook;
using testing_support::TPlainCells;

std::string Hex(const TBytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02x", x);
    s += buf;
  }
  return s;
}

TBytes FromHex(const std::string& hex) {
  TBytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

std::string Narrow(const UString& s) { return std::string(s.begin(), s.end()); }

// A workbook with three sheets, two defined names and the names of the
// newer functions its formulas call, mirrored into a name list for the
// converter.
class Biff8FormulaTest : public ::testing::Test {
 protected:
  Biff8FormulaTest() {
    for (const char16_t* n : {u"Rate", u"Tax_2"}) {
      Book.AddName(n, 0, nullptr);
      Globals.Names.push_back(n);
    }
  }

  std::unique_ptr<TParsedTokenList> Parse(const UString& text, bool relative = false) {
    TFormulaConvertTextToInternal parser(&Book, 1, true, text, true, relative);
    if (relative) parser.SetStartForRelativeRefs(4, 2);
    parser.Parse();
    SyncNames();
    return parser.GetTokens();
  }

  // The workbook's names as the converter's name list: the ones the parser
  // added for newer functions are add-in names.
  void SyncNames() {
    const std::vector<UString> texts = Book.NameTexts();
    for (size_t i = size_t(Names.Count()); i < texts.size(); ++i) {
      Names.AddAddin(texts[i], true);
      Globals.Names.push_back(texts[i]);
    }
  }

  TBytes Write(const TParsedTokenList& tokens, int32_t& length, TFormulaType type = TFormulaType::Normal) {
    return TFormulaConvertInternalToBiff8::GetTokenData(&Names, tokens, type, length);
  }

  std::unique_ptr<TParsedTokenList> Read(const TBytes& bytes, int32_t length, bool relative3d = false) {
    TFormulaConvertBiff8ToInternal reader;
    bool subtotal = false, aggregate = false;
    return reader.ParseRPN(&Names, 4, 2, bytes, 0, length, relative3d, subtotal, aggregate, false,
                           Book.Get_FunctionCache());
  }

  std::unique_ptr<TParsedTokenList> Read(const TBytes& bytes) { return Read(bytes, int32_t(bytes.size())); }

  UString Print(TParsedTokenList& tokens) {
    TWState state;
    return TFormulaConvertInternalToText::AsString(tokens, 4, 2, &Cells, &Globals, 0, false, state);
  }

  TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"My Sheet"}};
  TFakePrintGlobals Globals{Book};
  TPlainCells Cells{&Globals};
  TNameRecordList Names{nullptr};

  void SetUp() override {
    // The names the constructor defined, in the same places.
    for (const char16_t* n : {u"Rate", u"Tax_2"}) Names.AddAddin(n, false);
  }
};

TEST_F(Biff8FormulaTest, TextsWrittenToBytesReadBackAndPrintAsTyped) {
  const char16_t* corpus[] = {
      u"=1+2*3-4/5^2",      u"=-A1%",
      u"=+A1",              u"=\"ab\"&\"c\"&\"\"",
      u"=\"été € 😀\"",     u"=A1<>B1",
      u"=A1<=B1",           u"=A1>=B1",
      u"=A1<B1",            u"=A1>B1",
      u"=A1=B1",            u"=$A$1+A$2+$B3",
      u"=A1:B3",            u"=A:A",
      u"=2:3",              u"=$C$5:$D$7000",
      u"=SUM(A1:B3,C1,7)",  u"=SUM(A1:B2 B2:C3)",
      u"=SUM((A1,B1))",     u"=Sheet2!A1+'My Sheet'!B2:C3",
      u"=SUM('Sheet2:My Sheet'!A1)",
      u"=Sheet2!$A$1:$B$2", u"=Rate*2+Tax_2",
      u"=ROUND(PI(),2)",    u"=IF(A1>0,\"yes\",\"no\")",
      u"=CHOOSE(2,A1,B1)",  u"=INDEX(A1:C3,,2)",
      u"={1,2;3,4}",        u"=SUM({1,\"a\";TRUE,#N/A})",
      u"={-1.5,FALSE,\"\"}", u"=TRUE<>FALSE",
      u"=#N/A",             u"=#REF!+1",
      u"=0.5+1E+20",        u"=65535+65536",
      u"= 1 +  2",          u"=1\n+ 2",
      u"=SUM( A1:B3, 2 )",  u"=(A1+B2)*3",
      u"=((1))",            u"=NOW()+RAND()",
      u"=CONCAT(A1,B1)",    u"=IFS(A1>1,1,TRUE,2)",
      u"=TEXTJOIN(\",\",TRUE,A1:A3)",
  };
  for (const char16_t* text : corpus) {
    SCOPED_TRACE(Narrow(text));
    try {
      std::unique_ptr<TParsedTokenList> tokens = Parse(text);
      int32_t length = 0;
      const TBytes bytes = Write(*tokens, length);
      std::unique_ptr<TParsedTokenList> back = Read(bytes, length);
      EXPECT_EQ(Print(*back), text);
      // Writing what was read gives the same bytes.
      int32_t again = 0;
      EXPECT_EQ(Hex(Write(*back, again)), Hex(bytes));
      EXPECT_EQ(again, length);
    } catch (const EDedoDivException& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(Biff8FormulaTest, RelativeOffsetReferencesComeBackAsTyped) {
  // Read as offsets from the cell (4, 2) and written as signed offsets.
  for (const char16_t* text : {u"=A1+C5", u"=SUM(B3:D7)", u"=$A1+A$1", u"=Sheet2!A1:B2+Sheet2!$C9"}) {
    SCOPED_TRACE(Narrow(text));
    std::unique_ptr<TParsedTokenList> tokens = Parse(text, true);
    int32_t length = 0;
    const TBytes bytes = Write(*tokens, length);
    std::unique_ptr<TParsedTokenList> back = Read(bytes, length, true);
    EXPECT_EQ(Print(*back), text);
    int32_t again = 0;
    EXPECT_EQ(Hex(Write(*back, again)), Hex(bytes));
  }
}

// Layouts of the binary workbook format: id byte with its class, then the
// operands little-endian.
TEST_F(Biff8FormulaTest, BytesFollowTheTokenLayouts) {
  struct Case {
    const char16_t* Text;
    const char* Hex;
  };
  const Case cases[] = {
      {u"=A1", "44000000c0"},                     // value-class Ref: row 0, column word with both relative bits
      {u"=$B$2", "4401000100"},                   // absolute: no flag bits
      {u"=B$3", "4402000140"},                    // row absolute, column relative
      {u"=1+2", "1e01001e020003"},                // Int, Int, Add
      {u"=2.5", "1f0000000000000440"},            // Num
      {u"=\"ab\"", "1702006162"},                 // Str: count, 8-bit option, characters
      {u"=\"\u20ac\"", "170101ac20"},             // a character above 255: UTF-16
      {u"=TRUE", "1d01"},                         // Bool
      {u"=#DIV/0!", "1c07"},                      // Err
      {u"=ROUND(PI(),2)", "4113001e0200411b00"},  // Func PI (19), Int, Func ROUND (27)
      {u"=SUM(A1,2)", "24000000c01e020042020400"},  // reference-class argument, FuncVar SUM (4) of 2
      {u"=Rate", "4301000000"},                   // Name 1
      {u"={1,2}", "4000000000000000" "010000" "01000000000000f03f" "010000000000000040"},
  };
  for (const Case& c : cases) {
    const std::string expected(c.Hex);
    SCOPED_TRACE(Narrow(c.Text));
    std::unique_ptr<TParsedTokenList> tokens = Parse(c.Text);
    int32_t length = 0;
    EXPECT_EQ(Hex(Write(*tokens, length)), expected);
  }
}

TEST_F(Biff8FormulaTest, OperandClassesAreKeptFromTheIdByte) {
  for (uint8_t id : {uint8_t(0x24), uint8_t(0x44), uint8_t(0x64)}) {
    const TBytes bytes = {id, 0x02, 0x00, 0x03, 0xC0};
    std::unique_ptr<TParsedTokenList> tokens = Read(bytes);
    ASSERT_EQ(tokens->Count(), 1);
    auto* ref = dynamic_cast<TRefToken*>(tokens->GetToken(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetId(), id);
    EXPECT_EQ(ref->Row, 2);
    EXPECT_EQ(ref->Col, 3);
    int32_t length = 0;
    EXPECT_EQ(Hex(Write(*tokens, length)), Hex(bytes));
  }
}

TEST_F(Biff8FormulaTest, TheLastRowAndColumnOfTheOlderGridMapToTheModelsLast) {
  // Ref FFFF / C0FF: the model's last row and column, both relative.
  std::unique_ptr<TParsedTokenList> tokens = Read({0x44, 0xFF, 0xFF, 0xFF, 0xC0});
  auto* ref = dynamic_cast<TRefToken*>(tokens->GetToken(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Row, TZozConsts::Max_Rows());
  EXPECT_EQ(ref->Col, TZozConsts::Max_Columns());
  EXPECT_FALSE(ref->RowAbs);
  EXPECT_FALSE(ref->ColAbs);
  int32_t length = 0;
  EXPECT_EQ(Hex(Write(*tokens, length)), "44ffffffc0");

  // RefN FFFF / C0FF: offsets -1 and -1.
  tokens = Read({0x4C, 0xFF, 0xFF, 0xFF, 0xC0});
  auto* refN = dynamic_cast<TRefNToken*>(tokens->GetToken(0));
  ASSERT_NE(refN, nullptr);
  EXPECT_EQ(refN->Row, -1);
  EXPECT_EQ(refN->Col, -1);
  EXPECT_EQ(Hex(Write(*tokens, length)), "4cffffffc0");

  // With the setting kept, row 65535 stays and the model's last row cannot be written.
  TZozConsts::Set_KeepMaxRowsAndColumnsWhenUpdating(true);
  tokens = Read({0x44, 0xFF, 0xFF, 0xFF, 0xC0});
  ref = dynamic_cast<TRefToken*>(tokens->GetToken(0));
  EXPECT_EQ(ref->Row, 65535);
  EXPECT_EQ(ref->Col, 255);
  TParsedTokenList last(std::vector<TBaseParsedToken*>{new TRefToken(0x44, 1048575, 16383, false, false)});
  EXPECT_THROW(Write(last, length), EDedoDivZizAduzuviException);
  TZozConsts::Set_KeepMaxRowsAndColumnsWhenUpdating(false);
  EXPECT_EQ(Hex(Write(last, length)), "44ffffffc0");
}

TEST_F(Biff8FormulaTest, ConstantsAttributesAnd3dReferencesReadAsStored) {
  // Bool 2 is FALSE.
  std::unique_ptr<TParsedTokenList> tokens = Read({0x1D, 0x02});
  EXPECT_FALSE(dynamic_cast<TBoolDataToken*>(tokens->GetToken(0))->Data);

  // A volatile space of three blanks before 1; options 0x20 give no token.
  tokens = Read({0x19, 0x41, 0x00, 0x03, 0x19, 0x20, 0x00, 0x00, 0x1E, 0x01, 0x00});
  ASSERT_EQ(tokens->Count(), 2);
  auto* space = dynamic_cast<TAttrSpaceToken*>(tokens->GetToken(0));
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(space->Volatile);
  EXPECT_EQ(space->SpaceCount, 3);
  EXPECT_EQ(space->SpaceType, FormulaAttr::bitFSpace);

  // A 3-D reference with extern sheet 0xFFFF keeps -1.
  tokens = Read({0x3A, 0xFF, 0xFF, 0x01, 0x00, 0x02, 0xC0});
  EXPECT_EQ(tokens->GetToken(0)->ExternSheet(), -1);
  int32_t length = 0;
  EXPECT_EQ(Hex(Write(*tokens, length)), "3affff010002c0");

  // An external name: extern sheet, name index, reserved.
  tokens = Read({0x39, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00});
  auto* nameX = dynamic_cast<TNameXToken*>(tokens->GetToken(0));
  ASSERT_NE(nameX, nullptr);
  EXPECT_EQ(nameX->ExternSheet(), 3);
  EXPECT_EQ(nameX->NameIndex, 2);
  EXPECT_EQ(Hex(Write(*tokens, length)), "39030002000000");

  // A single-argument SUM stored as an attribute reads as the SUM call.
  tokens = Read({0x25, 0, 0, 2, 0, 0, 0xC0, 1, 0xC0, 0x19, 0x10, 0, 0});
  EXPECT_EQ(Print(*tokens), u"=SUM(A1:B3)");
}

// A formula that belongs to one sheet (a conditional format's threshold)
// reads its 3-D references to that sheet alone as plain references, and is
// written back as it was read; references to another sheet, to several
// sheets or through an entry the list does not hold stay 3-D.
TEST_F(Biff8FormulaTest, OnlyReferencesToTheFormulasOwnSheetBecomePlain) {
  TReferences refs;
  ASSERT_EQ(refs.AddSheet(3, 0), 0);
  ASSERT_EQ(refs.AddSheet(3, 1), 1);
  ASSERT_EQ(refs.AddSheet(3, 0, 2), 2);
  const std::string bytes = "5a0000" "01000100"               // own sheet !$B$2
                            "5a0100" "01000100"               // the second sheet
                            "5a0200" "01000100"               // sheets 1 to 3
                            "3b0000" "0000020000000100"       // own sheet !$A$1:$B$3
                            "5c0000" "00000000"               // a deleted reference on the own sheet
                            "5a0900" "0000c000";              // an entry the list does not hold
  const TBytes data = FromHex(bytes);
  TBiff8FormulaConverter converter;
  std::unique_ptr<TParsedTokenList> tokens = converter.ParseLocalRPN(
      &Names, data, 0, int32_t(data.size()), &refs, 0, Book.Get_FunctionCache());
  ASSERT_EQ(tokens->Count(), 6);
  struct {
    int32_t Id, ExternSheet;
  } const expected[] = {{0x44, -1}, {0x5A, 1}, {0x5A, 2}, {0x25, -1}, {0x4A, -1}, {0x5A, 9}};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tokens->GetToken(i)->GetId(), expected[i].Id);
    if (expected[i].ExternSheet >= 0) EXPECT_EQ(tokens->GetToken(i)->ExternSheet(), expected[i].ExternSheet);
  }
  int32_t length = 0;
  EXPECT_EQ(Hex(converter.GetLocalTokenData(&Names, *tokens, TFormulaType::CondFmt, &refs, 0, length)), bytes);
  EXPECT_EQ(length, int32_t(data.size()));

  // Read for the second sheet, only its own reference becomes plain.
  tokens = converter.ParseLocalRPN(&Names, data, 0, int32_t(data.size()), &refs, 1, Book.Get_FunctionCache());
  EXPECT_EQ(tokens->GetToken(0)->GetId(), 0x5A);
  EXPECT_EQ(tokens->GetToken(1)->GetId(), 0x44);
  EXPECT_EQ(tokens->GetToken(3)->GetId(), 0x3B);

  // A sheet without an entry of its own has its plain references written plain.
  std::unique_ptr<TParsedTokenList> plain = Read(FromHex("4401000100"));
  EXPECT_EQ(Hex(converter.GetLocalTokenData(&Names, *plain, TFormulaType::CondFmt, &refs, 2, length)), "4401000100");
}

TEST_F(Biff8FormulaTest, JumpsOfIfAndChooseLeadToTheSameTokensAfterARoundTrip) {
  // IF(A1,"abc",2): A1, IF jump over the value-if-true, "abc", GOTO to the
  // end, 2, GOTO to the end, FuncVar IF(3).
  std::unique_ptr<TParsedTokenList> parsed = Parse(u"=IF(A1,\"abc\",2)");
  // Build the optimised form by hand: tokens 0 A1, 1 IF, 2 "abc", 3 GOTO, 4 2, 5 GOTO, 6 IF().
  std::vector<TBaseParsedToken*> list;
  list.push_back(parsed->GetToken(0)->Clone());
  list.push_back(new TAttrOptIfToken(4));
  list.push_back(parsed->GetToken(1)->Clone());
  list.push_back(new TAttrGotoToken(7));
  list.push_back(parsed->GetToken(2)->Clone());
  list.push_back(new TAttrGotoToken(7));
  list.push_back(parsed->GetToken(3));
  TParsedTokenList tokens(list);
  int32_t length = 0;
  const TBytes bytes = Write(tokens, length);
  // IF offset: "abc" (6 bytes) + GOTO (4) = 10 to the first token of 2;
  // GOTO offsets: to the end of the token part minus one.
  EXPECT_EQ(Hex(bytes), "44000000c0" "19020a00" "1703006162" "63" "19080a00" "1e0200" "19080300" "42030100");
  std::unique_ptr<TParsedTokenList> back = Read(bytes, length);
  ASSERT_EQ(back->Count(), 7);
  EXPECT_EQ(dynamic_cast<TAttrOptIfToken*>(back->GetToken(1))->PositionOfNextPtg, 4);
  EXPECT_EQ(dynamic_cast<TAttrGotoToken*>(back->GetToken(3))->PositionOfNextPtg, 7);
  EXPECT_EQ(Print(*back), u"=IF(A1,\"abc\",2)");

  // A rich-text string read from a file loses its runs: the offsets still
  // lead to the same tokens when written again.
  const TBytes rich = FromHex("44000000c0" "19021000" "170308010061626300000000" "19080a00" "1e0200" "19080300"
                              "42030100");
  back = Read(rich);
  EXPECT_EQ(dynamic_cast<TAttrOptIfToken*>(back->GetToken(1))->PositionOfNextPtg, 4);
  EXPECT_EQ(Hex(Write(*back, length)), Hex(bytes));

  // CHOOSE with two choices: 4 + 6 bytes and three targets.
  const TBytes choose = FromHex("1e0100" "19040200" "0600" "0d00" "1400" "1e0a00" "19080a00" "1e1400" "19080300"
                                "42036400");
  back = Read(choose);
  auto* table = dynamic_cast<TAttrOptChooseToken*>(back->GetToken(1));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->PositionOfNextPtg, (std::vector<int32_t>{2, 4, 6}));
  EXPECT_EQ(Print(*back), u"=CHOOSE(1,10,20)");
  EXPECT_EQ(Hex(Write(*back, length)), Hex(choose));
}

TEST_F(Biff8FormulaTest, ArrayConstantsAndMemoryAreasShareTheExtraData) {
  // {1,"a";TRUE,#N/A}: columns - 1 = 1, rows - 1 = 1, then the four values.
  std::unique_ptr<TParsedTokenList> tokens = Parse(u"={1,\"a\";TRUE,#N/A}");
  int32_t length = 0;
  const TBytes bytes = Write(*tokens, length);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(Hex(TBytes(bytes.begin() + 8, bytes.end())),
            "010100" "01000000000000f03f" "020100" "0061" "040100000000000000" "102a00000000000000");
  std::unique_ptr<TParsedTokenList> back = Read(bytes, length);
  auto* array = dynamic_cast<TArrayDataToken*>(back->GetToken(0));
  ASSERT_NE(array, nullptr);
  const TFormulaValueArray& v = *array->Data;
  EXPECT_EQ(v[0][0].AsNumber(), 1);
  EXPECT_EQ(v[0][1].AsString(), u"a");
  EXPECT_TRUE(v[1][0].AsBoolean());
  EXPECT_EQ(v[1][1].AsError(), TZozFormulaErrorValue::ErrNA);

  // Array, MemArea, Array: the extra data is read in token order.
  const TBytes mixed = FromHex(
      "60" "00000000000000" "26" "00000000" "0500" "24000000c0" "60" "00000000000000"
      // extra: {7}, one range A1:B2, {"x"}
      "000000" "010000000000001c40" "0100" "0000" "0100" "0000" "0100" "000000" "020100" "0078");
  back = Read(mixed, 28);
  ASSERT_EQ(back->Count(), 4);
  EXPECT_EQ((*dynamic_cast<TArrayDataToken*>(back->GetToken(0))->Data)[0][0].AsNumber(), 7);
  auto* mem = dynamic_cast<TMemAreaToken*>(back->GetToken(1));
  ASSERT_NE(mem, nullptr);
  ASSERT_EQ(mem->Data.size(), 1u);
  EXPECT_EQ(mem->Data[0].LastRow, 1);
  EXPECT_EQ(mem->PositionOfNextPtg, 3);
  EXPECT_EQ((*dynamic_cast<TArrayDataToken*>(back->GetToken(3))->Data)[0][0].AsString(), u"x");
  EXPECT_EQ(Hex(Write(*back, length)), Hex(mixed));
}

TEST_F(Biff8FormulaTest, NewerFunctionsAreCalledThroughTheirAddInName) {
  std::unique_ptr<TParsedTokenList> tokens = Parse(u"=IF(A1,CONCAT(\"a\",B1),1)");
  const int32_t nameIndex = Names.GetNamePos(-1, u"_xlfn.CONCAT") + 1;
  ASSERT_GT(nameIndex, 0);
  int32_t length = 0;
  const TBytes bytes = Write(*tokens, length);
  // The name token goes in front of the first argument; the call counts it.
  const std::string name = "23" + Hex(TBytes{uint8_t(nameIndex), 0}) + "0000";
  EXPECT_NE(Hex(bytes).find(name + "17010061"), std::string::npos) << Hex(bytes);
  EXPECT_NE(Hex(bytes).find("03ff00"), std::string::npos) << Hex(bytes);
  std::unique_ptr<TParsedTokenList> back = Read(bytes, length);
  EXPECT_EQ(back->Count(), tokens->Count());
  EXPECT_EQ(Print(*back), u"=IF(A1,CONCAT(\"a\",B1),1)");

  // Inside an optimised IF the inserted name makes the jump over the call
  // five bytes longer; read back, the name goes and the jumps still lead
  // to the same tokens.
  {
    std::unique_ptr<TParsedTokenList> call = Parse(u"=CONCAT(\"a\",B1)");
    std::unique_ptr<TParsedTokenList> others = Parse(u"=IF(A1,2,1)");
    TParsedTokenList jumps(std::vector<TBaseParsedToken*>{
        others->GetToken(0)->Clone(), new TAttrOptIfToken(6), call->GetToken(0)->Clone(),
        call->GetToken(1)->Clone(), call->GetToken(2), new TAttrGotoToken(9), others->GetToken(2)->Clone(),
        new TAttrGotoToken(9), others->GetToken(3)});
    const TBytes written = Write(jumps, length);
    // "a" (4), the name (5), B1 (5), the call (4) and the GOTO (4).
    EXPECT_EQ(Hex(written).substr(10, 8), "19021600");
    back = Read(written, length);
    ASSERT_EQ(back->Count(), 9);
    EXPECT_EQ(dynamic_cast<TAttrOptIfToken*>(back->GetToken(1))->PositionOfNextPtg, 6);
    EXPECT_EQ(dynamic_cast<TAttrGotoToken*>(back->GetToken(5))->PositionOfNextPtg, 9);
    EXPECT_EQ(Print(*back), u"=IF(A1,CONCAT(\"a\",B1),1)");
    EXPECT_EQ(Hex(Write(*back, length)), Hex(written));
  }

  // The prefix is matched in any case; the second prefix only in lower case.
  const int32_t upper = Names.AddAddin(u"_XLFN.IFS", true) + 1;
  back = Read(FromHex("23" + Hex(TBytes{uint8_t(upper), 0}) + "0000" "1e0100" "4202ff00"));
  EXPECT_EQ(back->Count(), 2);
  const int32_t xlws = Names.AddAddin(u"_xlfn._XLWS.SORT", true) + 1;
  back = Read(FromHex("23" + Hex(TBytes{uint8_t(xlws), 0}) + "0000" "1e0100" "4202ff00"));
  EXPECT_EQ(back->Count(), 3);  // still a call through the name
  bool subtotal = false, aggregate = false;
  TFormulaConvertBiff8ToInternal reader;
  const TBytes agg = FromHex("23" + Hex(TBytes{uint8_t(Names.AddAddin(u"_xlfn.AGGREGATE", true) + 1), 0}) +
                             "0000" "1e0100" "1e0100" "24000000c0" "4204ff00");
  back = reader.ParseRPN(&Names, -1, -1, agg, 0, int32_t(agg.size()), false, subtotal, aggregate, false,
                         Book.Get_FunctionCache());
  EXPECT_TRUE(aggregate);
  EXPECT_EQ(back->Count(), 4);

  // Without its add-in name the call cannot be written.
  TNameRecordList none(nullptr);
  EXPECT_THROW(TFormulaConvertInternalToBiff8::GetTokenData(&none, *tokens, TFormulaType::Normal, length),
               EDedoDivCoreException);
}

TEST_F(Biff8FormulaTest, HoldersWriteTokensTheyCannotKeepAsNA) {
  int32_t length = 0;
  // A defined name holding a 2-D reference, a chart link holding a number.
  std::unique_ptr<TParsedTokenList> tokens = Parse(u"=A1+Sheet2!A1");
  const std::string written = Hex(Write(*tokens, length, TFormulaType::Name));
  EXPECT_EQ(written.substr(0, 4), "1c2a");
  EXPECT_EQ(written.substr(4, 2), "5a");
  tokens = Parse(u"=1");
  EXPECT_EQ(Hex(Write(*tokens, length, TFormulaType::Chart)), "1c2a");
  tokens = Parse(u"=Sheet2!A1:B2");
  EXPECT_EQ(Hex(Write(*tokens, length, TFormulaType::Chart)).substr(0, 2), "5b");
}

TEST_F(Biff8FormulaTest, TheWriterRefusesWhatTheFormatCannotHold) {
  int32_t length = 0;
  // Rows past the older grid, but a deleted reference is kept as the last row.
  TParsedTokenList far(std::vector<TBaseParsedToken*>{new TRefToken(0x44, 69999, 0, true, true)});
  try {
    Write(far, length);
    ADD_FAILURE() << "row 70000 was written";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_NE(Narrow(e.Message()).find("70000"), std::string::npos) << e.what();
    EXPECT_NE(Narrow(e.Message()).find("65536"), std::string::npos) << e.what();
  }
  TParsedTokenList deleted(std::vector<TBaseParsedToken*>{new TRefToken(0x4A, 69999, 0, true, true)});
  EXPECT_EQ(Hex(Write(deleted, length)), "4affff0000");

  // String constants of 255 characters are written; 256 raise, also inside arrays.
  TParsedTokenList ok(std::vector<TBaseParsedToken*>{new TStrDataToken(UString(255, u'x'), UString(), false)});
  EXPECT_EQ(Write(ok, length).size(), 258u);
  TParsedTokenList tooLong(std::vector<TBaseParsedToken*>{new TStrDataToken(UString(256, u'x'), UString(), false)});
  EXPECT_THROW(Write(tooLong, length), EDedoDivCoreException);
  auto longText = std::make_shared<TFormulaValueArray>(1, TFormulaValueRow{TSingleFormulaValue(UString(256, u'y'))});
  TParsedTokenList longArray(std::vector<TBaseParsedToken*>{
      Book.Get_FunctionCache()->AddArrayToken(std::make_unique<TArrayDataToken>(0x60, longText))});
  EXPECT_THROW(Write(longArray, length), EDedoDivCoreException);

  // 256 columns fit an array constant, 257 do not.
  auto wide = std::make_shared<TFormulaValueArray>(1, TFormulaValueRow(256, TSingleFormulaValue(1.0)));
  TParsedTokenList fits(std::vector<TBaseParsedToken*>{
      Book.Get_FunctionCache()->AddArrayToken(std::make_unique<TArrayDataToken>(0x60, wide))});
  EXPECT_EQ(Write(fits, length).size(), 8u + 3u + 256u * 9u);
  auto wider = std::make_shared<TFormulaValueArray>(1, TFormulaValueRow(257, TSingleFormulaValue(1.0)));
  TParsedTokenList tooWide(std::vector<TBaseParsedToken*>{
      Book.Get_FunctionCache()->AddArrayToken(std::make_unique<TArrayDataToken>(0x60, wider))});
  EXPECT_THROW(Write(tooWide, length), EDedoDivCoreException);

  // Parameters of LAMBDA have no form in this format: #REF!.
  TParsedTokenList param(std::vector<TBaseParsedToken*>{new TLambdaParamReferenceToken(u"x")});
  EXPECT_EQ(Hex(Write(param, length)), "1c17");
}

// gnumeric writes some calls of functions that take a varying number of
// arguments in the fixed form, which carries no count: such a call takes the
// function's fewest arguments (the file was refused before). The copy writes
// the varying form, which reads back alike.
TEST_F(Biff8FormulaTest, AFixedFormCallOfAFunctionOfVaryingArgumentsTakesItsFewest) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"415400", "=ERROR()"},                // ERROR takes 0 to 2 arguments
      {"1e0500" "410400", "=SUM(5)"},        // SUM takes 1 to 255
      {"1e0100" "1e0200" "410100", "=IF(1,2)"},  // IF takes 2 or 3
  };
  for (const auto& c : cases) {
    std::unique_ptr<TParsedTokenList> tokens = Read(FromHex(c.bytes));
    ASSERT_NE(tokens, nullptr) << c.bytes;
    EXPECT_EQ(Narrow(Print(*tokens)), c.text) << c.bytes;
    int32_t length = 0;
    const TBytes written = Write(*tokens, length);
    std::unique_ptr<TParsedTokenList> again = Read(written, length);
    EXPECT_EQ(Narrow(Print(*again)), c.text) << c.bytes << " written as " << Hex(written);
  }
}

TEST_F(Biff8FormulaTest, MalformedBytesRaiseAndNeverReadPastTheData) {
  // Every prefix of a formula with strings, jumps and an array constant,
  // read as the whole formula: a list or a library exception.
  const TBytes full = FromHex("44000000c0" "19020a00" "1703006162" "63" "19080a00" "1e0200" "19080300" "42030100"
                              "60" "00000000000000" "010000" "0061");
  for (size_t n = 0; n <= full.size(); ++n) {
    const TBytes part(full.begin(), full.begin() + std::ptrdiff_t(n));
    for (int32_t length : {int32_t(n), std::min<int32_t>(int32_t(n), 33)}) {
      try {
        Read(part, length);
      } catch (const EDedoDivException&) {
      }
    }
  }

  // An array constant that claims 256 x 65536 values in a few bytes.
  EXPECT_THROW(Read(FromHex("60" "00000000000000" "ffffff" "01"), 8), ERangeError);
  // An operand that runs past the token part.
  EXPECT_THROW(Read(FromHex("1f0000"), 3), ERangeError);
  // A formula that would lie outside its record.
  TFormulaConvertBiff8ToInternal reader;
  const TBytes two = {0x1E, 0x01};
  EXPECT_THROW(reader.ParseRPN(&Names, 0, 0, two, 1, 5, false, Book.Get_FunctionCache()), ERangeError);
  // A jump into the middle of a token.
  EXPECT_THROW(Read(FromHex("19020100" "1e0100")), EDedoDivZizAduzuviException);
  // An unknown array value type.
  EXPECT_THROW(Read(FromHex("60" "00000000000000" "000000" "03" "0000000000000000"), 8), EDedoDivZizAduzuviException);
}

TEST_F(Biff8FormulaTest, AnUnknownTokenFailsTheFormulaUnlessTheWorkbookRecovers) {
  try {
    Read(FromHex("1e0100" "18" "03"));
    ADD_FAILURE() << "token 0x18 was read";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_NE(Narrow(e.Message()).find("Row 5, column 3"), std::string::npos) << e.what();
    EXPECT_NE(Narrow(e.Message()).find("0x18"), std::string::npos) << e.what();
  }
  // In recovery mode the formula becomes an empty list and a trace entry.
  struct TRecovering : INameListWorkbook {
    TDrawingWorkbook* Book = nullptr;
    TDrawingWorkbook* Xls() override { return Book; }
    bool HasTable(const UString&) const override { return false; }
    void DeleteCountry() override {}
    std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t, int32_t) override { return nullptr; }
    void UpdateDeletedRanges(int32_t, int32_t, TDeletedRanges&) override {}
  } workbook;
  workbook.Book = &Book;
  Book.RecoveryMode = true;
  Names.SetWorkbook(&workbook);
  std::vector<TDedoDivError> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Error()); });
  EXPECT_EQ(Read(FromHex("1e0100" "18" "03"))->Count(), 0);
  capture.Stop();
  Names.SetWorkbook(nullptr);
  EXPECT_EQ(traced, std::vector<TDedoDivError>{TDedoDivError::RecoveryInvalidFormulaTokens});
  // Bytes that run past the data are refused even so.
  Names.SetWorkbook(&workbook);
  EXPECT_THROW(Read(FromHex("1f0000"), 3), ERangeError);
  Names.SetWorkbook(nullptr);

  // A formula of length 0 is an empty list.
  EXPECT_EQ(Read(TBytes{}, 0)->Count(), 0);
  // An unknown function index in a variable-count call is kept as such.
  std::unique_ptr<TParsedTokenList> tokens = Read(FromHex("1e0100" "4201f102"));
  ASSERT_EQ(tokens->Count(), 2);
  int32_t length = 0;
  EXPECT_EQ(Hex(Write(*tokens, length)), "1e01004201f102");
}

TEST_F(Biff8FormulaTest, PocketExcelFormulasTakeTheOlderLayoutOrAreRefused) {
  struct Case {
    const char16_t* Text;
    const char* Hex;  // empty: refused
  };
  const Case cases[] = {
      // Ref A1: row word with both relative flags, then the column byte.
      {u"=A1+1", "4400c0001e010003"},
      {u"=$B$2*Rate", "44010001" "43" "0100" "000000000000000000000000" "05"},
      {u"=SUM(A1:B3,\"x\")", "25" "00c0" "02c0" "00" "01" "1701" "0078" "42020400"},
      {u"=#REF!+TRUE", "4a0000001d0103"},  // a deleted reference: three zero bytes
      {u"=A16384", "44ffff00"},
      {u"=A16385", ""},              // past the older grid
      {u"=SUM(A:A)", ""},            // whole columns too
      {u"=Sheet2!A1", ""},           // 3-D references
      {u"={1,2}", ""},               // array constants
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    std::unique_ptr<TParsedTokenList> tokens = Parse(c.Text);
    int32_t length = 0;
    const TBytes bytes = Write(*tokens, length);
    TBytes converted;
    const bool ok = CurrentBiff8FormulaConverter()->ConvertToPxl(bytes, length, converted);
    EXPECT_EQ(ok, std::string(c.Hex) != "");
    if (ok) {
      EXPECT_EQ(Hex(converted), c.Hex);
    }
  }

  // The jumps of IF and the memory tokens are left out; the rest is kept.
  TBytes converted;
  const TBytes withJumps = FromHex("44000000c0" "19020a00" "1703006162" "63" "19080a00" "1e0200" "19080300" "42030100"
                                   "290300" "1e0100" "1e0200" "11");
  ASSERT_TRUE(CurrentBiff8FormulaConverter()->ConvertToPxl(withJumps, int32_t(withJumps.size()), converted));
  EXPECT_EQ(Hex(converted), "4400c000" "1703006162" "63" "1e0200" "42030100" "1e0100" "1e0200" "11");
  // A pointer to a shared formula cannot be kept.
  EXPECT_FALSE(CurrentBiff8FormulaConverter()->ConvertToPxl(FromHex("0100000000"), 5, converted));
}

// Formulas of the older layouts rewritten as BIFF8 bytes.
class Biff5FormulaTest : public ::testing::Test {
 protected:
  std::string Convert(const std::string& tokens, const std::string& extra = "", int32_t biff = 5,
                      bool force3D = false, const TExternSheetInFileList* inFile = nullptr) {
    const TBytes data = FromHex(tokens + extra);
    TBiff5FormulaConverter converter;
    converter.LoadBiff5(data, 0, int32_t(tokens.size() / 2), &Sheets, inFile, TPxlVersion::v10, 1252, biff, force3D);
    ExtraSize = converter.ExtraSize();
    return Hex(converter.Converted());
  }
  TExternSheetList Sheets;
  int32_t ExtraSize = 0;
};

TEST_F(Biff5FormulaTest, ReferencesTakeTheWiderLayout) {
  // A1: row word C000, column 0 -> row 0, column word C000.
  EXPECT_EQ(Convert("4400c000"), "44000000c0");
  // A1:A16384 is a whole column.
  EXPECT_EQ(Convert("2500c0ffff0000"), "250000ffff00c000c0");
  // A relative row of -1 keeps its sign: row FFFF, not 16383.
  EXPECT_EQ(Convert("4cffffff"), "4cffffffc0");
  EXPECT_EQ(Convert("2dffff00c0ff00"), "2dffff0000ffc000c0");
  // Deleted references.
  EXPECT_EQ(Convert("2a000000" "2b000000000000"), "2a00000000" "2b0000000000000000");
}

TEST_F(Biff5FormulaTest, ThreeDReferencesGoThroughTheExternSheetList) {
  // Sheets 2..3 of this file, twice, and sheet 0: two entries.
  const std::string head23 = "ffff" "0000000000000000" "0200" "0300";
  const std::string head00 = "ffff" "0000000000000000" "0000" "0000";
  EXPECT_EQ(Convert("3a" + head23 + "00c001" + "3a" + head23 + "00c000" + "3a" + head00 + "00c000"),
            "3a0000" "000001c0" "3a0000" "000000c0" "3a0100" "000000c0");
  ASSERT_EQ(Sheets.Entries().size(), 2u);
  EXPECT_EQ(Sheets.Entries()[0].FirstSheet, 2);
  EXPECT_EQ(Sheets.Entries()[0].LastSheet, 3);
  // Another file: the error form, which reads as #REF!.
  EXPECT_EQ(Convert("3a0100" "0000000000000000" "00000000" "00c000"), "3c0000" "000000c0");
  // A BIFF2 name formula holding B2 becomes 3-D on sheet 0..0.
  EXPECT_EQ(Convert("4401c001", "", 2, true), "5a0100" "010001c0");
  // Inside a BIFF3 Sheet bracket whose EXTERNSHEET names another file.
  TExternSheetInFileList inFile;
  inFile.Add(UString(1, char16_t(1)) + u"a.xls");
  const std::string sheet = "1a" "000000000000" "0100" "0000";  // 11 bytes, 1-based number at offset 7
  EXPECT_EQ(Convert(sheet + "4400c000" "1b00000000", "", 3, false, &inFile), "5a0200" "000000c0");
  const TExternSheetList::TEntry& e = Sheets.Entries()[2];
  EXPECT_FALSE(e.Local);
  EXPECT_EQ(e.FileName, u"a.xls");
  EXPECT_EQ(e.FirstSheetName, u"a");
}

TEST_F(Biff5FormulaTest, JumpsAndMemoryTokensAreLeftOutAndTheExtraDataStaysInStep) {
  // IF(A1,1,2) with its jumps, then a volatile mark and a SUM attribute.
  EXPECT_EQ(Convert("4400c000" "19020700" "1e0100" "19080700" "1e0200" "19080300" "42030100" "19010000" "19100000"),
            "44000000c0" "1e0100" "1e0200" "42030100" "19010000" "19100000");
  // A memory area takes its range list out of the extra data; the array
  // constant behind it is read where it is. Column count 0 means 256.
  std::string values;
  for (int i = 0; i < 256; ++i) values += "01000000000000f03f";
  const std::string converted = Convert("26000000000400" "2500c001c00000" "60" "00000000000000",
                                        "0100" "000001000000" "00" "0100" + values);
  EXPECT_EQ(converted.substr(0, 34), "250000010000c000c0" "6000000000000000");
  EXPECT_EQ(converted.substr(34, 6), "ff0000");
  EXPECT_EQ(ExtraSize, 3 + 256 * 9);
  const TBytes bytes = FromHex(converted);
  TFormulaConvertBiff8ToInternal reader;
  TFunctionCache cache;
  std::unique_ptr<TParsedTokenList> tokens =
      reader.ParseRPN(nullptr, -1, -1, bytes, 0, int32_t(bytes.size()) - ExtraSize, false, &cache);
  auto* array = dynamic_cast<TArrayDataToken*>(tokens->GetToken(1));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ((*array->Data)[0].size(), 256u);
}

TEST_F(Biff5FormulaTest, EightBitTextsAreDecodedAndBadTokensRefused) {
  // "é€A" in Windows-1252: written as UTF-16, since € is above 255.
  EXPECT_EQ(Convert("1703e98041"), "170301e900ac204100");
  EXPECT_THROW(Convert("1e0100" "18"), EDedoDivZizAduzuviException);
  EXPECT_THROW(Convert("1f000000"), ERangeError);
  EXPECT_THROW(Convert("60" "00000000000000", "0000"), ERangeError);
}

TEST(Biff8FormulaRegistration, TheLibrarysConverterIsInForceAndComesBackAfterAStandIn) {
  InstallBiff8FormulaConverter();
  IBiff8FormulaConverter* library = CurrentBiff8FormulaConverter();
  ASSERT_NE(dynamic_cast<TBiff8FormulaConverter*>(library), nullptr);
  {
    testing_support::TTestBiff8Converter standIn;
    EXPECT_EQ(&Biff8FormulaConverter(), &standIn);
    {
      testing_support::TTestBiff8Converter inner;
      EXPECT_EQ(&Biff8FormulaConverter(), &inner);
    }
    EXPECT_EQ(&Biff8FormulaConverter(), &standIn);
  }
  EXPECT_EQ(&Biff8FormulaConverter(), library);
  // An empty slot is refused, not read, and installing fills it again.
  SetBiff8FormulaConverter(nullptr);
  EXPECT_FALSE(HasBiff8FormulaConverter());
  EXPECT_THROW(Biff8FormulaConverter(), EDedoDivException);
  InstallBiff8FormulaConverter();
  EXPECT_EQ(&Biff8FormulaConverter(), library);
  // Installing does not replace a converter a caller registered.
  {
    testing_support::TTestBiff8Converter standIn;
    InstallBiff8FormulaConverter();
    EXPECT_EQ(&Biff8FormulaConverter(), &standIn);
  }
}

} }  // namespace
}  // namespace dedodiv
