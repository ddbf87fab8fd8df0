#pragma once
// A stand-in for the BIFF8 formula converter that knows a handful of token
// kinds, enough for hand-built record bytes: pointer tokens (01, 02), + and *
// (03, 05), integers (1E), cell references (24/44/64) and their relative-
// offset form (2C/4C/6C). Anything else is refused. Registered for the life
// of one object, which puts the converter it replaced back; the Pocket Excel
// conversion copies the bytes unless told to refuse.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv::testing_support {

class TTestBiff8Converter : public IBiff8FormulaConverter {
 public:
  TTestBiff8Converter() : FPrevious(CurrentBiff8FormulaConverter()) { SetBiff8FormulaConverter(this); }
  ~TTestBiff8Converter() override { SetBiff8FormulaConverter(FPrevious); }
  TTestBiff8Converter(const TTestBiff8Converter&) = delete;
  TTestBiff8Converter& operator=(const TTestBiff8Converter&) = delete;

  bool RefusePxl = false;
  int32_t ParseCalls = 0;

  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames*, int32_t, int32_t, std::span<const uint8_t> data,
                                             int32_t start, int32_t length, bool, bool& hasSubtotal,
                                             bool& hasAggregate, bool, TFunctionCache*) override {
    ++ParseCalls;
    hasSubtotal = hasAggregate = false;
    std::vector<TBaseParsedToken*> tokens;
    auto word = [&](size_t at) {
      if (at + 2 > data.size()) throw std::out_of_range("formula bytes");
      return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
    };
    size_t p = static_cast<size_t>(start);
    const size_t end = p + static_cast<size_t>(length);
    while (p < end) {
      const uint8_t id = data[p];
      const int32_t base = id < 0x20 ? id : ((id & 0x40) != 0 ? ((id | 0x20) & 0x3F) : (id & 0x3F));
      switch (base) {
        case 0x01:
          tokens.push_back(new TExp_Token(word(p + 1), word(p + 3)));
          p += 5;
          break;
        case 0x02:
          tokens.push_back(new TTableToken(word(p + 1), word(p + 3)));
          p += 5;
          break;
        case 0x03:
          tokens.push_back(&TAddToken::Instance());
          p += 1;
          break;
        case 0x05:
          tokens.push_back(&TMulToken::Instance());
          p += 1;
          break;
        case 0x1E:
          tokens.push_back(new TIntDataToken(TFormulaValue(int32_t(word(p + 1)))));
          p += 3;
          break;
        case 0x24:
        case 0x2C: {
          const uint16_t row = word(p + 1);
          const uint16_t colWord = word(p + 3);
          const bool rowRel = (colWord & 0x8000) != 0;
          const bool colRel = (colWord & 0x4000) != 0;
          if (base == 0x24) {
            tokens.push_back(new TRefToken(id, row, int16_t(colWord & 0xFF), !rowRel, !colRel));
          } else {
            const int32_t r = rowRel ? int16_t(row) : row;
            const int16_t c = colRel ? int8_t(colWord & 0xFF) : int16_t(colWord & 0xFF);
            tokens.push_back(new TRefNToken(id, r, c, !rowRel, !colRel, TGridSize::Grid97));
          }
          p += 5;
          break;
        }
        default:
          for (TBaseParsedToken* t : tokens) TBaseParsedToken::FreeToken(t);
          throw std::invalid_argument("token the test converter does not know");
      }
    }
    return std::make_unique<TParsedTokenList>(std::move(tokens));
  }

  TBytes GetTokenData(const IBiff8FormulaNames*, const TParsedTokenList& tokens, TFormulaType,
                      int32_t& formulaLength) override {
    TBytes b;
    auto word = [&](int32_t v) {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    };
    for (int32_t i = 0; i < tokens.Count(); ++i) {
      TBaseParsedToken* t = tokens.GetToken(i);
      if (auto* e = dynamic_cast<TExp_Token*>(t)) {
        b.push_back(0x01);
        word(e->Row);
        word(e->Col);
      } else if (auto* w = dynamic_cast<TTableToken*>(t)) {
        b.push_back(0x02);
        word(w->Row);
        word(w->Col);
      } else if (auto* r = dynamic_cast<TRefToken*>(t)) {
        b.push_back(uint8_t(r->GetId()));
        word(r->Row);
        word((r->Col & 0xFF) | (r->RowAbs ? 0 : 0x8000) | (r->ColAbs ? 0 : 0x4000));
      } else if (auto* n = dynamic_cast<TIntDataToken*>(t)) {
        b.push_back(0x1E);
        word(n->Data.AsInt());
      } else if (t->GetId() == 0x03 || t->GetId() == 0x05) {
        b.push_back(uint8_t(t->GetId()));
      } else {
        throw std::invalid_argument("token the test converter does not write");
      }
    }
    formulaLength = static_cast<int32_t>(b.size());
    return b;
  }

  bool ConvertToPxl(std::span<const uint8_t> biff8, int32_t, TBytes& converted) override {
    if (RefusePxl) return false;
    converted.assign(biff8.begin(), biff8.end());
    return true;
  }

 private:
  IBiff8FormulaConverter* FPrevious;
};

}  // namespace dedodiv::testing_support
