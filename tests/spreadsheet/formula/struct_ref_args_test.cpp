// Structured-reference arguments: reading sections and columns against a
// table, the order rules and their error positions, and writing back with
// current column names in the user and xlsx forms.

#include "spreadsheet/formula/struct_ref_args.h"
#include "spreadsheet/formula/struct_ref_token.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// ASCII test texts only.
std::string Utf8(const UString& s) { return std::string(s.begin(), s.end()); }

// Columns with ids 10, 11, ... at positions 0, 1, ...
class TFakeTable : public ITableDefinition {
 public:
  explicit TFakeTable(std::vector<UString> names) : Names(std::move(names)) {}
  std::vector<UString> Names;
  // Rows 2 (header) to 10 (totals), first column C.
  bool HasHeader = true;
  bool HasTotals = false;

  TTableColumnDefinition ColumnFromId(int32_t id, IWorkbookSheets*, int32_t) const override {
    const int32_t pos = id - 10;
    if (pos < 0 || pos >= static_cast<int32_t>(Names.size())) return {};
    return {Names[pos], id};
  }
  TTableColumnDefinition ColumnFromPos(int32_t pos) const override { return {Names.at(pos), 10 + pos}; }
  int32_t ColumnInGridFromId(int32_t id) const override {
    return ColumnFromId(id, nullptr, 0).Id < 0 ? -1 : id - 10 + 3;
  }
  TTableColumnDefinition ColumnFromName(const UString& name, IWorkbookSheets*, int32_t) const override {
    for (size_t i = 0; i < Names.size(); ++i)
      if (String_Equals(Names[i], name, StringComparison::OrdinalIgnoreCase))
        return {Names[i], static_cast<int32_t>(10 + i)};
    return {};
  }
  TXlsCellRange Get_Range() const override {
    return TXlsCellRange::Create(2, 3, 10, 3 + static_cast<int32_t>(Names.size()) - 1);
  }
  bool Get_HasHeaderRow() const override { return HasHeader; }
  bool Get_HasTotalsRow() const override { return HasTotals; }
  int32_t Get_ColumnCount() const override { return static_cast<int32_t>(Names.size()); }
};

constexpr uint32_t Bit(TStructRefSection s) { return 1u << static_cast<int32_t>(s); }

TEST(StructRefArgs, ReadsSectionsAndColumns) {
  TFakeTable table({u"Jan", u"Feb", u"Mar", u"Price [USD]"});
  struct Case {
    const char16_t* text;
    uint32_t section;
    int32_t first, last;
    const char16_t* firstStr;
    const char16_t* lastStr;
  };
  using S = TStructRefSection;
  for (const Case& c : std::initializer_list<Case>{
           {u"", 0, 10, 13, u"", u""},
           {u"Feb", 0, 11, 11, u"Feb", u""},
           {u"#All", Bit(S::All), 10, 13, u"", u""},
           {u"[#All]", Bit(S::All), 10, 13, u"", u""},
           {u"[#This Row],[Feb]", Bit(S::ThisRow), 11, 11, u"Feb", u""},
           {u"@Feb", Bit(S::ThisRow), 11, 11, u"Feb", u""},
           {u"@[Mar]", Bit(S::ThisRow), 12, 12, u"Mar", u""},
           {u"[#HEADERS],[#data]", Bit(S::Headers) | Bit(S::Data), 10, 13, u"", u""},
           {u"[Jan]:[Mar]", 0, 10, 12, u"Jan", u"Mar"},
           {u"[Price '[USD']]", 0, 13, 13, u"Price [USD]", u""},
           {u"Price '[USD']", 0, 13, 13, u"Price [USD]", u""},
           {u"[Jan],", 0, 10, 10, u"Jan", u""},
           // "[@Feb]" as some writers store it: the last item without brackets.
           {u"[#This Row],Feb", Bit(S::ThisRow), 11, 11, u"Feb", u""},
           {u"[#This Row], Price '[USD'] ", Bit(S::ThisRow), 13, 13, u"Price [USD]", u""},
       }) {
    SCOPED_TRACE(Utf8(c.text));
    const TStructRefArgs a = StructRefArgs::Parse(c.text, u"Table1", &table, nullptr, 1);
    EXPECT_EQ(a.Section, c.section);
    EXPECT_EQ(a.FirstColId, c.first);
    EXPECT_EQ(a.LastColId, c.last);
    EXPECT_EQ(a.FirstColStr, c.firstStr);
    EXPECT_EQ(a.LastColStr, c.lastStr);
  }
  // Without a table the names are kept and the ids left for later.
  const TStructRefArgs pending = StructRefArgs::Parse(u"[Anything]", u"T", nullptr, nullptr, -1);
  EXPECT_EQ(pending.FirstColId, -1);
  EXPECT_EQ(pending.FirstColStr, u"Anything");
}

TEST(StructRefArgs, ErrorsCarryTheirPositionInTheReferenceText) {
  TFakeTable table({u"A", u"B"});
  struct Case {
    const char16_t* text;
    TZozErr code;
    const char* where;
  };
  for (const Case& c : std::initializer_list<Case>{
           {u"[#Headers],[A", TZozErr::ErrMissingSquareBracket, "position 18"},
           {u"[A][B]", TZozErr::ErrUnexpectedChar, "\"[\" at pos 10"},
           {u"[A],,[B]", TZozErr::ErrUnexpectedChar, "\",\" at pos 11"},
           {u"[A]:[B]:[A]", TZozErr::ErrUnexpectedChar, "\":\" at pos 14"},
           {u"[A]x", TZozErr::ErrUnexpectedChar, "\"x\" at pos 10"},
           {u"[#All],A,[B]", TZozErr::ErrUnexpectedChar, "\",\" at pos 15"},
           {u"[#All],A]", TZozErr::ErrUnexpectedChar, "\"]\" at pos 15"},
           {u"[Nope]", TZozErr::ErrStructRefNoColumn, "Nope"},
       }) {
    SCOPED_TRACE(Utf8(c.text));
    try {
      StructRefArgs::Parse(c.text, u"Table1", &table, nullptr, 1);
      ADD_FAILURE() << "parsed";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_NE(Utf8(e.Message()).find(c.where), std::string::npos) << Utf8(e.Message());
    }
  }
}

TEST(StructRefArgs, WritesCurrentNamesInTheUserAndXlsxForms) {
  TFakeTable table({u"Jan", u"Feb", u"Mar", u"Price [USD]", u"Amount"});
  struct Case {
    const char16_t* text;
    const char16_t* user;
    const char16_t* xlsx;
  };
  for (const Case& c : std::initializer_list<Case>{
           {u"[#This Row],[Amount]", u"@[Amount]", u"[#This Row],[Amount]"},
           {u"@Amount", u"@[Amount]", u"[#This Row],[Amount]"},
           {u"[#This Row],Amount", u"@[Amount]", u"[#This Row],[Amount]"},
           {u"[#Headers], [Amount]", u"[#Headers], [Amount]", u"[#Headers], [Amount]"},
           {u"[#Headers],[#Data]", u"[#Headers],[#Data]", u"[#Headers],[#Data]"},
           {u"[Jan]:[Mar]", u"[Jan]:[Mar]", u"[Jan]:[Mar]"},
           {u"Price '[USD']", u"Price '[USD']", u"Price '[USD']"},
           {u" [#Headers],[Jan] ", u" [#Headers],[Jan] ", u" [#Headers],[Jan] "},
           {u"", u"", u""},
       }) {
    SCOPED_TRACE(Utf8(c.text));
    const TStructRefArgs a = StructRefArgs::Parse(c.text, u"Table1", &table, nullptr, 1);
    bool refError = true;
    EXPECT_EQ(StructRefArgs::Text(a, false, &table, nullptr, 1, refError), c.user);
    EXPECT_FALSE(refError);
    EXPECT_EQ(StructRefArgs::Text(a, true, &table, nullptr, 1, refError), c.xlsx);
  }
  // Renamed columns print with their new names; a deleted one prints #REF!.
  const TStructRefArgs range = StructRefArgs::Parse(u"[Jan]:[Mar]", u"Table1", &table, nullptr, 1);
  table.Names[1] = u"February";
  table.Names[2] = u"March";
  bool refError = false;
  EXPECT_EQ(StructRefArgs::Text(range, false, &table, nullptr, 1, refError), u"[Jan]:[March]");
  table.Names.resize(2);
  EXPECT_EQ(StructRefArgs::Text(range, false, &table, nullptr, 1, refError), u"#REF!");
  EXPECT_TRUE(refError);
  EXPECT_EQ(StructRefArgs::TextWithArgs(u"Table1", u"  "), u"Table1[]");
}

TEST(StructRefArgs, ResolvesSectionsToRowsAndColumnsToTheGrid) {
  TFakeTable table({u"Jan", u"Feb", u"Mar", u"Amount"});
  table.HasTotals = true;
  struct Case {
    const char16_t* text;
    int32_t thisRow;
    TXlsCellRange expected;  // Top 0: the error below
    TZozFormulaErrorValue error;
  };
  const auto R = [](int32_t t, int32_t l, int32_t b, int32_t r) { return TXlsCellRange::Create(t, l, b, r); };
  const auto none = TZozFormulaErrorValue::ErrNull;
  for (const Case& c : std::initializer_list<Case>{
           {u"", 5, R(3, 3, 9, 6), none},
           {u"[#All]", 5, R(2, 3, 10, 6), none},
           {u"[#Headers],[#Data]", 5, R(2, 3, 9, 6), none},
           {u"[#Data],[#Totals]", 5, R(3, 3, 10, 6), none},
           {u"[#Totals],[Amount]", 5, R(10, 6, 10, 6), none},
           {u"[Jan]:[Mar]", 5, R(3, 3, 9, 5), none},
           {u"@Amount", 5, R(5, 6, 5, 6), none},
           {u"@Amount", 2, R(0, 0, 0, 0), TZozFormulaErrorValue::ErrValue},
           {u"@Amount", 10, R(0, 0, 0, 0), TZozFormulaErrorValue::ErrValue},
       }) {
    SCOPED_TRACE(Utf8(c.text) + " row " + std::to_string(c.thisRow));
    TStructRefArgs a = StructRefArgs::Parse(c.text, u"Table1", &table, nullptr, 1);
    TXlsCellRange area;
    TZozFormulaErrorValue error = none;
    const bool ok = StructRefArgs::ResolveArea(a, table, c.thisRow, nullptr, 1, area, error);
    EXPECT_EQ(ok, c.error == none);
    if (ok) EXPECT_EQ(area, c.expected);
    else EXPECT_EQ(error, c.error);
  }

  // Rows the table lacks, and a column deleted after the reading.
  table.HasTotals = false;
  TStructRefArgs totals = StructRefArgs::Parse(u"[#Totals]", u"Table1", &table, nullptr, 1);
  TXlsCellRange area;
  TZozFormulaErrorValue error = none;
  EXPECT_FALSE(StructRefArgs::ResolveArea(totals, table, 5, nullptr, 1, area, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrRef);
  TStructRefArgs mar = StructRefArgs::Parse(u"Mar", u"Table1", &table, nullptr, 1);
  table.Names.resize(2);
  EXPECT_FALSE(StructRefArgs::ResolveArea(mar, table, 5, nullptr, 1, area, error));
  EXPECT_EQ(error, TZozFormulaErrorValue::ErrRef);

  // Arguments read without the table (xlsx) get their ids on first use.
  TStructRefArgs pending = StructRefArgs::Parse(u"[Feb]", u"Table1", nullptr, nullptr, -1);
  ASSERT_TRUE(StructRefArgs::ResolveArea(pending, table, 5, nullptr, 1, area, error));
  EXPECT_EQ(pending.FirstColId, 11);
  EXPECT_EQ(area, R(3, 4, 10, 4));
}

TEST(StructRefToken, PrintsRenamesAndCompletesReferencesReadFromXlsx) {
  TFakeTable table({u"Jan", u"Amount"});
  TStructRefToken typed(-1, u"Table1", u"[#This Row],[Amount]", &table, nullptr, 1, false, 6, u"=Table1[...]");
  EXPECT_EQ(typed.GetText(false, &table, nullptr, 1), u"Table1[@[Amount]]");
  EXPECT_EQ(typed.GetText(true, &table, nullptr, 1), u"Table1[[#This Row],[Amount]]");
  EXPECT_EQ(TStructRefToken(-1, u"T", u"", &table, nullptr, 1, false, 0, u"").GetText(false, &table, nullptr, 1),
            u"T[]");

  // A typed reference to a table this workbook lacks is refused.
  try {
    TStructRefToken missing(-1, u"Nope", u"[A]", nullptr, nullptr, 1, false, 7, u"=1+Nope[A]");
    ADD_FAILURE() << "accepted";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidTable);
    EXPECT_NE(Utf8(e.Message()).find("at pos 7"), std::string::npos);
  }

  // Renaming matches the written name ignoring case.
  TStructRefToken sales(-1, u"sales", u"Jan", &table, nullptr, 1, false, 0, u"");
  sales.RenameTableRef(u"SALES", u"Totals2024");
  EXPECT_EQ(sales.GetText(false, &table, nullptr, 1), u"Totals2024[Jan]");
  sales.RenameTableRef(u"Other", u"X");
  EXPECT_EQ(sales.Table(), u"Totals2024");

  // Read from xlsx: empty until its table exists, then completed; a
  // reference without table name takes the table at its cell.
  TStructRefToken read(-1, u"", u"", nullptr, nullptr, 1, true, 0, u"");
  TPendingStructRefList pending{TPendingStructRef{&read, 0, 4, 2, u"[Amount]"}};
  for (TPendingStructRef& p : pending) p.Token->EnsureArgsAfterReadingXlsx(u"Table1", &table, p.Args);
  EXPECT_EQ(read.Args().FirstColId, 11);
  EXPECT_EQ(read.GetText(false, &table, nullptr, 1), u"Table1[Amount]");

  // Its column deleted, the reference prints as #REF!.
  table.Names.resize(1);
  EXPECT_EQ(read.GetText(false, &table, nullptr, 1), u"#REF!");
}

} }  // namespace
}  // namespace dedodiv
