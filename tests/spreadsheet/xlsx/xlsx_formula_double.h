#pragma once
// A formula builder for the cell reader's tests that keeps formulas as the
// text they were written with: "parsing" stores the text and the cell it was
// written at in one string token, so a record tells which text it got, from
// which cell, and whether it was moved as a shared formula. Texts holding
// "#BAD" are refused as a parser would refuse them.

#include <memory>
#include <optional>
#include <string>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"

namespace dedodiv::xlsx_test {

inline UString RefOf(int32_t row, int32_t col) { return TCellAddress::Create(row + 1, col + 1).CellRef(); }

class TFormulaTextRecord : public TCellRecord, public IFormulaCell {
 public:
  UString Text;    // "=" and the text as written; "#REF!" for a refused one
  UString Origin;  // the cell the text was written at
  UString ArrayText;
  TXlsCellRange ArrayRange = TXlsCellRange::Null();
  UString PointsAt;  // the top-left cell of an array (Exp) or data table (Table) token
  bool Shared = false;
  int32_t Options = 0, ArrayOptions = 0;
  bool Bx = false;
  std::optional<TTableRecord> Table;
  TSingleFormulaValue Value;
  std::optional<TCellValue> Cached;  // a value of the file's own cell of an array

  bool IsFormula() const override { return true; }
  void SetCachedResult(const TCellValue& value) override { Cached = value; }
  TCellValue GetValue(const IRecordCells*) const override { return TCellValue(TFormula::Create(Text, Value)); }
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override {
    kind = TCellValueType::Empty;
    error = NoZozError();
    return 0;
  }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    auto copy = std::make_unique<TFormulaTextRecord>();
    copy->Text = Text;
    copy->Origin = Origin;
    copy->PointsAt = PointsAt;
    return copy;
  }
  int32_t Get_GetId() const override { return 0x0006; }
  uint8_t GetPxlId() const override { return 6; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}

  // Reads what a token list of the builder holds.
  void Take(const TParsedTokenList& tokens) {
    TBaseParsedToken* t = tokens.GetToken(0);
    if (auto* s = dynamic_cast<TStrDataToken*>(t)) {
      const size_t at = s->Data.rfind(u'@');
      Text = s->Data.substr(0, at);
      Origin = s->Data.substr(at + 1);
    } else if (auto* e = dynamic_cast<TExp_Token*>(t)) {
      PointsAt = RefOf(e->Row, e->Col);
    } else if (auto* tb = dynamic_cast<TTableToken*>(t)) {
      PointsAt = RefOf(tb->Row, tb->Col);
    } else if (dynamic_cast<TErrDataToken*>(t)) {
      Text = u"#REF!";
    }
  }
};

class TTextFormulaBuilder : public TXlsxFormulaBuilder {
 public:
  int32_t RelativeParses = 0;

  std::unique_ptr<TParsedTokenList> Parse(int32_t, int32_t row, int32_t col, const UString& text,
                                          bool relative) override {
    if (text.find(u"#BAD") != UString::npos) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    if (relative) ++RelativeParses;
    const UString data = u"=" + text + u"@" + RefOf(row, col);
    return std::make_unique<TParsedTokenList>(
        std::vector<TBaseParsedToken*>{new TStrDataToken(data, UString(), false)});
  }
  std::unique_ptr<TCellRecord> CreateFormula(int32_t, int32_t, const TXlsCellRange& arrayRange,
                                             std::unique_ptr<TParsedTokenList> tokens,
                                             std::unique_ptr<TParsedTokenList> arrayTokens, int32_t options,
                                             int32_t arrayOptions, bool bx) override {
    auto rec = std::make_unique<TFormulaTextRecord>();
    if (tokens) rec->Take(*tokens);
    if (arrayTokens) {
      TFormulaTextRecord a;
      a.Take(*arrayTokens);
      rec->ArrayText = a.Text;
      rec->Origin = a.Origin;
    }
    rec->ArrayRange = arrayRange;
    rec->Options = options;
    rec->ArrayOptions = arrayOptions;
    rec->Bx = bx;
    return rec;
  }
  void MixShared(TCellRecord& formula, const TParsedTokenList* sharedTokens, int32_t, int32_t) override {
    auto& rec = static_cast<TFormulaTextRecord&>(formula);
    if (sharedTokens) rec.Take(*sharedTokens);
    rec.Shared = true;
  }
  void SetTableRecord(TCellRecord& formula, const TTableRecord& table) override {
    static_cast<TFormulaTextRecord&>(formula).Table = table;
  }
  void SetFormulaValue(TCellRecord& formula, const TSingleFormulaValue& value) override {
    static_cast<TFormulaTextRecord&>(formula).Value = value;
  }
  std::unique_ptr<TCellRecord> CopyForRange(const TCellRecord& topLeft, int32_t, int32_t) override {
    const auto& t = static_cast<const TFormulaTextRecord&>(topLeft);
    auto rec = std::make_unique<TFormulaTextRecord>();
    rec->PointsAt = t.PointsAt;
    rec->Table = t.Table;
    rec->Options = t.Options;
    rec->Bx = t.Bx;
    return rec;
  }
  bool IsFormula(const TCellRecord& record) const override {
    return dynamic_cast<const TFormulaTextRecord*>(&record) != nullptr;
  }
};

}  // namespace dedodiv::xlsx_test
