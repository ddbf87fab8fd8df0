// Object records of BIFF2 to BIFF5 files: placement, names and picture
// formulas read from hand-made records, offsets checked against the record,
// and a BIFF5 workbook whose picture object and IMDATA record become a
// picture of the sheet's drawing, or are left out with a trace entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/imdata_record.h"
#include "spreadsheet/objects/obj95_record.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Cat;
using testing_support::Word;

struct TObjBody {
  uint16_t Type = 8;
  uint8_t Flags = 0x06;
  uint16_t Anchor[8] = {1, 100, 2, 50, 4, 200, 6, 80};  // col1 dx1 row1 dy1 col2 dx2 row2 dy2
  std::string Name;
  uint8_t NameCode = 0xFF;  // 0xFF: the name's length
  TBytes Macro;
  TBytes Formula;  // BIFF5 tokens
  int32_t FormulaCount = -1;  // the token count word; -1: the tokens' size

  TBytes Bytes() const {
    TBytes d(60, 0);
    d[4] = uint8_t(Type);
    d[5] = uint8_t(Type >> 8);
    d[8] = Flags;
    for (int i = 0; i < 8; ++i) {
      d[size_t(10 + 2 * i)] = uint8_t(Anchor[i]);
      d[size_t(11 + 2 * i)] = uint8_t(Anchor[i] >> 8);
    }
    d[26] = uint8_t(Macro.size());
    const uint8_t code = NameCode == 0xFF ? uint8_t(Name.size()) : NameCode;
    d[30] = code;
    const size_t formulaSize = Formula.empty() ? 0 : Formula.size() + 6;
    d[50] = uint8_t(formulaSize);
    const int32_t pad = code == 0 ? 0 : code == 1 ? 4 : (code & ~1) + 2;
    // Name (length and characters) in its padded room.
    TBytes room(size_t(pad), 0);
    if (pad > 0) {
      room[0] = uint8_t(Name.size());
      for (size_t i = 0; i < Name.size() && i + 1 < room.size(); ++i) room[i + 1] = uint8_t(Name[i]);
    }
    d.insert(d.end(), room.begin(), room.end());
    d.insert(d.end(), Macro.begin(), Macro.end());
    if (!Formula.empty()) {
      const uint16_t count = uint16_t(FormulaCount < 0 ? Formula.size() : size_t(FormulaCount));
      const TBytes head = Cat({Word(count), TBytes{0, 0, 0, 0}});
      d.insert(d.end(), head.begin(), head.end());
      d.insert(d.end(), Formula.begin(), Formula.end());
    }
    return d;
  }
};

std::unique_ptr<ZUzObj95> Obj(const TBytes& body) {
  std::unique_ptr<TContinueRecord> chain;
  return std::make_unique<ZUzObj95>(body, nullptr, chain, nullptr);
}

void ExpectInvalid(const std::function<void()>& f) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
  }
}

TEST(Obj95Record, TypePlacementAndAnchor) {
  struct {
    uint16_t Type;
    TObjectType Expected;
  } types[] = {{0, TObjectType::Group}, {8, TObjectType::Picture}, {9, TObjectType::Polygon},
               {10, TObjectType::Undefined}, {11, TObjectType::CheckBox}, {20, TObjectType::ComboBox},
               {21, TObjectType::Undefined}, {0xFFFF, TObjectType::Undefined}};
  for (const auto& c : types) {
    TObjBody b;
    b.Type = c.Type;
    EXPECT_EQ(Obj(b.Bytes())->ObjType(), c.Expected) << c.Type;
  }
  struct {
    uint8_t Flags;
    TZozAnchorType Expected;
  } placements[] = {{0x06, TZozAnchorType::MoveAndResize}, {0x04, TZozAnchorType::MoveAndDontResize},
                    {0x02, TZozAnchorType::DontMoveAndDontResize}, {0x00, TZozAnchorType::DontMoveAndDontResize},
                    {0xFE, TZozAnchorType::MoveAndResize}};
  for (const auto& c : placements) {
    TObjBody b;
    b.Flags = c.Flags;
    EXPECT_EQ(Obj(b.Bytes())->AnchorType(), c.Expected) << int(c.Flags);
  }
  const auto o = Obj(TObjBody().Bytes());
  const TClientAnchor a = o->Anchor();
  EXPECT_EQ(a.Get_Col1(), 1);
  EXPECT_EQ(a.Get_Dx1(), 100);
  EXPECT_EQ(a.Get_Row1(), 2);
  EXPECT_EQ(a.Get_Dy1(), 50);
  EXPECT_EQ(a.Get_Col2(), 4);
  EXPECT_EQ(a.Get_Dx2(), 200);
  EXPECT_EQ(a.Get_Row2(), 6);
  EXPECT_EQ(a.Get_Dy2(), 80);
  // A record too short for its fields reads them as 0.
  const auto tiny = Obj(TBytes{0, 0, 0, 0, 8, 0});
  EXPECT_EQ(tiny->ObjType(), TObjectType::Picture);
  EXPECT_EQ(tiny->Row2(), 0);
  EXPECT_EQ(tiny->cbMacro(), 0);
  EXPECT_EQ(tiny->Picture_cbPictFmla(), 0);
  EXPECT_EQ(tiny->ShapeName(nullptr, 5), u"");
  EXPECT_TRUE(tiny->PictureFormulaTokens().empty());
}

TEST(Obj95Record, NameLengths) {
  struct {
    uint8_t Code;
    int32_t Pad;
  } codes[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {7, 8}, {8, 10}};
  for (const auto& c : codes) {
    TObjBody b;
    b.Name = "abcdefg";
    b.NameCode = c.Code;
    const auto o = Obj(b.Bytes());
    EXPECT_EQ(o->Picture_cchNameWithPad(), c.Pad) << int(c.Code);
    // Without room for a name there is none, whatever the byte at 60.
    EXPECT_EQ(o->Picture_cchName(), c.Code == 0 ? 0 : 7) << int(c.Code);
  }
  TObjBody b;
  b.Name = "Pic 1";
  const auto encoding = TEncoding::GetEncoding(u"windows-1252");
  EXPECT_EQ(Obj(b.Bytes())->ShapeName(encoding.get(), 5), u"Pic 1");
  // A BIFF4 picture and other objects have no name here.
  EXPECT_EQ(Obj(b.Bytes())->ShapeName(encoding.get(), 4), u"");
  b.Type = 2;
  EXPECT_EQ(Obj(b.Bytes())->ShapeName(encoding.get(), 5), u"");
}

TEST(Obj95Record, OffsetsPastTheRecordAreRefused) {
  // A name longer than the record.
  {
    TObjBody b;
    b.Name = "abc";
    TBytes d = b.Bytes();
    d[60] = 200;
    ExpectInvalid([&] { Obj(d)->ShapeName(nullptr, 5); });
  }
  // A formula whose token count runs past the record, or whose place (60 +
  // name + macro) does.
  {
    TObjBody b;
    b.Name = "p";
    b.Formula = {0x1E, 1, 0};  // the integer 1
    b.FormulaCount = 50;
    ExpectInvalid([&] { Obj(b.Bytes())->PictureFormulaTokens(); });
  }
  {
    TObjBody b;
    b.Name = "p";
    b.Macro = TBytes(4, 0);
    b.Formula = {0x1E, 1, 0};
    TBytes d = b.Bytes();
    d[26] = 200;  // a macro longer than the record
    ExpectInvalid([&] { Obj(d)->PictureFormulaTokens(); });
  }
  // The tokens found where name and macro end.
  TObjBody b;
  b.Name = "pict";
  b.Macro = {9, 9, 9};
  b.Formula = {0x1E, 7, 0};
  const auto o = Obj(b.Bytes());
  const auto tokens = o->PictureFormulaTokens();
  EXPECT_EQ(TBytes(tokens.begin(), tokens.end()), (TBytes{0x1E, 7, 0}));
}

TEST(Obj95Record, PictureFormulaBecomesAnObjectFormula) {
  TObjBody b;
  b.Name = "cam";
  b.Formula = {0x1E, 7, 0};
  const auto o = Obj(b.Bytes());
  // The converter gives the BIFF8 tokens and one byte of extra data.
  int32_t calls = 0;
  auto convert = [&](std::span<const uint8_t> tokens, int32_t& extra) {
    ++calls;
    EXPECT_EQ(TBytes(tokens.begin(), tokens.end()), (TBytes{0x1E, 7, 0}));
    extra = 0;
    return TBytes(tokens.begin(), tokens.end());
  };
  const std::unique_ptr<TObjFormula> f = o->GetObjectFormula(5, nullptr, nullptr, convert);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Tokens(), nullptr);
  EXPECT_EQ(f->Tokens()->Count(), 1);
  EXPECT_EQ(calls, 1);
  // None for BIFF4, for other objects and for pictures without one.
  EXPECT_EQ(o->GetObjectFormula(4, nullptr, nullptr, convert), nullptr);
  TObjBody none;
  none.Name = "x";
  EXPECT_EQ(Obj(none.Bytes())->GetObjectFormula(5, nullptr, nullptr, convert), nullptr);
  b.Type = 1;
  EXPECT_EQ(Obj(b.Bytes())->GetObjectFormula(5, nullptr, nullptr, convert), nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(Obj95Record, PictureOfAnImDataRecord) {
  TObjBody b;
  b.Name = "Logo";
  b.Flags = 0x04;
  std::unique_ptr<TContinueRecord> chain;
  TImDataRecord withObj(TBytes{9, 0, 1, 0, 0, 0, 0, 0}, Obj(b.Bytes()), chain);
  const auto encoding = TEncoding::GetEncoding(u"windows-1252");
  const IImageProperties props = withObj.GetImgProps(encoding.get(), true, 5);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->FShapeName, u"Logo");
  EXPECT_TRUE(props->FIsCameraObject);
  EXPECT_EQ(props->FAnchor.Get_Row1(), 2);
  EXPECT_EQ(props->FAnchor.FAnchorType, TZozAnchorType::MoveAndDontResize);
  TImDataRecord alone(TBytes{9, 0, 1, 0, 0, 0, 0, 0}, nullptr, chain);
  EXPECT_EQ(alone.GetImgProps(nullptr, false, 5), nullptr);
}

// --- A BIFF5 workbook with a picture ---

TBytes Bof95(uint16_t type) { return Cat({Word(0x0500), Word(type), Word(0x0DBB), Word(0x07CC)}); }

TBytes Xf95(bool style) {
  return Cat({Word(0), Word(0), Word(style ? 0xFFF5 : 0x0001), Word(0x20C0), Word(0), Word(0), Word(0), Word(0)});
}

TBytes Font95() {
  TBytes d = Cat({Word(200), Word(0), Word(0x7FFF), Word(400), Word(0)});
  for (const int v : {0, 0, 0, 0}) d.push_back(uint8_t(v));
  const std::string name = "Arial";
  d.push_back(uint8_t(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

std::vector<uint8_t> Book95(const std::vector<std::pair<uint16_t, TBytes>>& sheetRecords) {
  testing_support::TStream globals;
  globals.Rec(0x0809, Bof95(0x0005));
  globals.Rec(0x0042, Word(1252));
  globals.Rec(0x0031, Font95());
  for (int i = 0; i < 15; ++i) globals.Rec(0x00E0, Xf95(true));
  globals.Rec(0x00E0, Xf95(false));
  globals.Rec(0x0085, Cat({TBytes{0, 0, 0, 0, 0, 0}, TBytes{2, 'S', '1'}}));
  globals.Rec(0x000A);
  testing_support::TStream sheet;
  sheet.Rec(0x0809, Bof95(0x0010));
  for (const auto& [id, body] : sheetRecords) sheet.Rec(id, body);
  sheet.Rec(0x000A);
  globals.Append(sheet);
  return cfb_test::OneStream(u"Book", globals.Bytes);
}

// A metafile (a header and its end record) in an IMDATA body, behind the
// 8 bytes of its own header.
TBytes ImData() {
  const TBytes wmf = Cat({Word(1), Word(9), Word(0x300), Word(12), Word(0), Word(0), Word(3), Word(0), Word(0),
                          Word(3), Word(0), Word(0)});
  TBytes body = {2, 0, 1, 0, uint8_t(wmf.size() + 8), 0, 0, 0};
  body.insert(body.end(), 8, 0);
  body.insert(body.end(), wmf.begin(), wmf.end());
  return body;
}

int32_t PictureCount(DAziZada& xls) {
  const TSheet& sheet = xls.Workbook().Sheets().Item(0);
  return sheet.Notes && sheet.Notes->Drawing ? sheet.Notes->Drawing->Get_ObjectCount() : 0;
}

TEST(Obj95Record, Biff5PicturesJoinTheSheetsDrawing) {
  TObjBody picture;
  picture.Name = "Logo";
  TObjBody rectangle;
  rectangle.Type = 2;
  TObjBody chart;
  chart.Type = 5;
  TObjBody undefined;
  undefined.Type = 10;
  const TBytes chartBof = Bof95(0x0020);
  const char16_t* noObject = u"Picture data without a picture object before it was left out.";
  struct {
    const char* What;
    std::vector<std::pair<uint16_t, TBytes>> Records;
    int32_t Pictures;
    std::vector<const char16_t*> Traced;  // what the trace says, in order, of what was left out
  } cases[] = {
      {"a picture and its data", {{0x5D, picture.Bytes()}, {0x7F, ImData()}}, 1, {}},
      {"data after another object",
       {{0x5D, rectangle.Bytes()}, {0x7F, ImData()}},
       0,
       {u"An object of kind Rectangle was left out.", noObject}},
      {"data without an object", {{0x7F, ImData()}}, 0, {noObject}},
      {"one object, two data records", {{0x5D, picture.Bytes()}, {0x7F, ImData()}, {0x7F, ImData()}}, 1, {noObject}},
      {"a record between object and data",
       {{0x5D, picture.Bytes()}, {0x0203, Cat({Word(0), Word(0), Word(15), TBytes(8, 0)})}, {0x7F, ImData()}},
       0,
       {u"A picture object without its picture data was left out.", noObject}},
      {"a picture object at the end of the sheet", {{0x5D, picture.Bytes()}}, 0,
       {u"A picture object without its picture data was left out."}},
      {"an embedded chart and its substream",
       {{0x5D, chart.Bytes()}, {0x0809, chartBof}, {0x000A, {}}, {0x5D, picture.Bytes()}, {0x7F, ImData()}},
       1,
       {u"An embedded chart was left out."}},
      {"an object of an unknown type", {{0x5D, undefined.Bytes()}}, 0, {u"An object of type 10 was left out."}},
      {"data of an unknown kind",
       {{0x5D, picture.Bytes()}, {0x7F, TBytes{0xE, 0, 1, 0, 0, 0, 0, 0}}},
       0,
       {u"format 14 (environment 1)"}},
      {"a metafile in another environment",
       {{0x5D, picture.Bytes()}, {0x7F, TBytes{2, 0, 2, 0, 0, 0, 0, 0}}},
       0,
       {u"format 2 (environment 2)"}},
      {"a bitmap that does not decode",
       {{0x5D, picture.Bytes()}, {0x7F, TBytes{9, 0, 1, 0, 4, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}}},
       0,
       {u"bitmap picture that cannot be decoded"}},
      {"a metafile without data", {{0x5D, picture.Bytes()}, {0x7F, TBytes{2, 0, 1, 0, 0, 0, 0, 0}}}, 0,
       {u"metafile picture without data"}},
  };
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    traced.clear();
    auto stream = TMemoryStream_Create(Book95(c.Records));
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Xls);
    EXPECT_EQ(PictureCount(xls), c.Pictures);
    ASSERT_EQ(traced.size(), c.Traced.size());
    for (size_t i = 0; i < traced.size(); ++i) {
      EXPECT_NE(traced[i].find(c.Traced[i]), UString::npos) << i;
      // The sheet is named by its place and its name.
      EXPECT_NE(traced[i].find(u"(sheet 1, \"S1\")"), UString::npos) << i;
    }
  }
  capture.Stop();
  // The picture keeps the object's name and place.
  auto stream = TMemoryStream_Create(Book95({{0x5D, picture.Bytes()}, {0x7F, ImData()}}));
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Xls);
  ASSERT_EQ(PictureCount(xls), 1);
  const IImageProperties props =
      xls.Workbook().Sheets().Item(0).Notes->Drawing->GetImageProperties(&xls, 0, false, UString());
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->FShapeName, u"Logo");
  EXPECT_EQ(props->FAnchor.Get_Row1(), 2);
  EXPECT_EQ(props->FAnchor.Get_Col1(), 1);
  EXPECT_EQ(props->FAnchor.Get_Row2(), 6);
  EXPECT_EQ(props->FAnchor.Get_Col2(), 4);
  // A picture object whose name runs past its record, and a chart object
  // without its chart, refuse the file.
  TBytes bad = picture.Bytes();
  bad[60] = 250;
  for (const auto& records : {std::vector<std::pair<uint16_t, TBytes>>{{0x5D, bad}, {0x7F, ImData()}},
                              std::vector<std::pair<uint16_t, TBytes>>{{0x5D, chart.Bytes()}, {0x7F, ImData()}}}) {
    auto badStream = TMemoryStream_Create(Book95(records));
    DAziZada refused;
    try {
      refused.Open(*badStream, TFileFormats::Xls);
      ADD_FAILURE() << "opened";
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
