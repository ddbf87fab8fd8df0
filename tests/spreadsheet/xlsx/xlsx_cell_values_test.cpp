// The value part of a cell in a worksheet part, as each kind of cell record
// writes it: numbers (also those the format cannot hold, and dates),
// booleans and errors, blanks, a LABEL record's inline string, and the
// formula element of a plain, an array and a what-if table cell.

#include "spreadsheet/xlsx/xlsx_cell_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/sst.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/formula/test_tokens.h"
#include "tests/spreadsheet/records/formula_bytes.h"


namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Writes what it is given as XML-like text.
class TXmlTextWriter : public IXlsxValueWriter {
 public:
  UString Text;
  void WriteAtt(const UString& name, const UString& text) override { Text += u"@" + name + u"=" + text; }
  void WriteElement(const UString& name, const UString& text) override {
    Text += u"<" + name + u">" + text + u"</" + name + u">";
  }
  void WriteElement(const UString& name, double) override { Text += u"<" + name + u"/>"; }
  void WriteElement(const UString& name, int64_t) override { Text += u"<" + name + u"/>"; }
  void WriteStartElement(const UString& name) override {
    Text += u"<" + name + u">";
    FOpen.push_back(name);
  }
  void WriteEndElement() override {
    Text += u"</" + FOpen.back() + u">";
    FOpen.pop_back();
  }
  void WriteString(const UString& text) override { Text += text; }

 private:
  std::vector<UString> FOpen;
};

TEST(LabelRecord, AnInlineStringHoldsItsTextInAT) {
  // LABEL: row, column, XF, then the text " a b " in one byte per character.
  TBytes data = {1, 0, 2, 0, 15, 0, 5, 0, 0};
  for (char c : std::string(" a b ")) data.push_back(uint8_t(c));
  const TLabelRecord label(data);
  TXmlTextWriter writer;
  WriteCellValue(writer, label, nullptr, TXlsxSaveData());
  EXPECT_EQ(writer.Text, u"@t=inlineStr<is><t> a b </t></is>");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::FormulaBody;
using testing_support::kA1Plus2;
using testing_support::kNumber15;
using testing_support::TTestBiff8Converter;

// The formula bytes are read through the tests' converter.
class XlsxFormulaValueTest : public ::testing::Test {
 protected:
  TTestBiff8Converter Converter;
};

// Collects what a formula cell writes into its "c" element.
class TTextXlsxWriter : public IXlsxValueWriter {
 public:
  UString Text;
  void WriteAtt(const UString& name, const UString& text) override { Text += u" " + name + u"=" + text; }
  void WriteElement(const UString& name, const UString& text) override { Text += u"<" + name + u">" + text; }
  void WriteElement(const UString& name, double) override { Text += u"<" + name + u">?"; }
  void WriteElement(const UString& name, int64_t) override { Text += u"<" + name + u">?"; }
  void WriteStartElement(const UString& name) override { Text += u"<" + name; }
  void WriteEndElement() override { Text += u"/>"; }
  void WriteString(const UString& text) override { Text += u">" + text; }
};

UString Xlsx(const TFormulaRecord& record, const TCellList* cells = nullptr) {
  TTextXlsxWriter w;
  WriteCellValue(w, record, cells, TXlsxSaveData());
  return w.Text;
}

TEST_F(XlsxFormulaValueTest, ElementsForPlainArrayAndTableCells) {
  auto plain = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(0, 1, kNumber15, 0x0001, kA1Plus2), nullptr);
  plain->Setbx(true);
  EXPECT_EQ(Xlsx(*plain), u"<f ca=1 bx=1>A1+2/><v>1.5");

  // A one-cell array at A1 writes a single reference; a cell inside an array writes only its value.
  auto anchor = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(0, 0, kNumber15, 0, {0x01, 0, 0, 0, 0}), nullptr);
  anchor->SetArrayRecord(std::make_unique<TArrayRecord>(TArrayRecord::RecordId, TXlsCellRange::Create(0, 0, 0, 0),
                                                        testing_support::MakeList({new TIntDataToken(7)}), 1));
  EXPECT_EQ(Xlsx(*anchor), u"<f t=array ref=A1 aca=1>7/><v>1.5");
  auto inside = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(1, 0, kNumber15, 0, {0x01, 0, 0, 0, 0}), nullptr);
  EXPECT_EQ(Xlsx(*inside), u"<v>1.5");

  auto table = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(2, 2, {2, 0, 49, 0, 0, 0, 0xFF, 0xFF}, 0,
                                                                    {0x02, 2, 0, 2, 0}), nullptr);
  table->SetTableRecord(std::make_unique<TTableRecord>(
      TTableRecord::Create(TTableRecord::Has2EntriesBit, 2, 2, 4, 3, 7, 1, 8, 1)));
  EXPECT_EQ(Xlsx(*table), u" t=e<f t=dataTable ref=C3:D5 dt2D=1 r1=B8 r2=B9/><v>#VALUE!");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class FakeXlsxWriter : public IXlsxValueWriter {
 public:
  UString Text;
  void WriteAtt(const UString& name, const UString& text) override { Text += name + u"=" + text + u";"; }
  void WriteElement(const UString& name, const UString& text) override { Text += name + u":" + text + u";"; }
  void WriteElement(const UString& name, double value) override {
    Text += name + u":" + TFormulaMessages::FloatToString(value) + u";";
  }
  void WriteElement(const UString& name, int64_t value) override {
    Text += name + u":" + TFormulaMessages::FloatToString(double(value)) + u";";
  }
};

TEST(CellXlsx, ValueParts) {
  TXlsxSaveData plain, dates;
  dates.SaveNumbersAsDates = true;
  struct Case {
    TCell cell;
    const TXlsxSaveData* save;
    UString text;
  };
  const Case cases[] = {
      {TCell::Create(0, 0, std::make_unique<TNumberRecord>(std::nan(""))), &plain, u"t=e;v:#NUM!;"},
      {TCell::Create(0, 0, std::make_unique<TNumberRecord>(4.9e-324)), &plain, u"v:0;"},
      {TCell::Create(0, 0, std::make_unique<TNumberRecord>(2958466.0)), &dates, u"v:2958466;"},
      {TCell::Create(0, 0, std::make_unique<TNumberRecord>(-1.0)), &dates, u"v:-1;"},
      {TCell::CreateRK(0, 0, 6), &plain, u"v:1;"},
      {TCell::Create(0, 0, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrSpill)), &plain,
       u"t=e;v:#VALUE!;"},
      {TCell::Create(0, 0, std::make_unique<TBoolErrRecord>(true)), &plain, u"t=b;v:1;"},
      {TCell::CreateBlank(0, 0), &plain, u""},
  };
  for (const Case& c : cases) {
    FakeXlsxWriter w;
    WriteCellValue(w, c.cell, nullptr, *c.save);
    EXPECT_EQ(w.Text, c.text);
    c.cell.FreeRec();
  }
  FakeXlsxWriter w;
  TCell d = TCell::Create(0, 0, std::make_unique<TNumberRecord>(2958465.9));
  WriteCellValue(w, d, nullptr, dates);
  EXPECT_EQ(w.Text.substr(0, 4), u"t=d;");
  d.FreeRec();
}

// A number kept in the cell entry itself writes the value its NUMBER record
// writes, as a number and as a date.
TEST(CellXlsx, InlineNumbersWriteAsTheirNumberRecords) {
  const double sub = std::numeric_limits<double>::denorm_min() * 8;
  TXlsxSaveData plain, dates;
  dates.SaveNumbersAsDates = true;
  for (const double v : {1e-300, sub, 0.123456789, -1e301, 1e10, 1073741825.0, 45000.123456789}) {
    const TCell inl = TCell::CreateNumber(1, 3, v);
    const TCell rec = TCell::Create(1, 3, std::make_unique<TNumberRecord>(v));
    ASSERT_TRUE(inl.IsInline()) << v;
    for (const TXlsxSaveData* save : {&plain, &dates}) {
      FakeXlsxWriter a, b;
      WriteCellValue(a, inl, nullptr, *save);
      WriteCellValue(b, rec, nullptr, *save);
      EXPECT_EQ(a.Text, b.Text) << v;
    }
    inl.FreeRec();
    rec.FreeRec();
  }
}

} }  // namespace
}  // namespace dedodiv
