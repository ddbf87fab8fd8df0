// BIFF8 formula bytes to token lists, and the converter registered by
// default.
//
// The reader walks the token part once, building a token per token id, and
// keeps byte positions wherever a token names another one (IF, GOTO and
// CHOOSE jumps, the sizes of memory tokens); at the end every such position
// becomes the index of the token that starts there. Tokens that are shared
// (operators, functions, blanks, array constants) come from their one
// instance or the workbook's function cache; a formula read without a cache
// (validation formulas) uses one cache kept for the process.

#include "spreadsheet/xls/biff8_formula_converters.h"
#include "spreadsheet/xls/formula_bytes.h"

#include <cstring>
#include <mutex>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/recordbase/record_references.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

// ---------------------------------------------------------------- offsets

void TTokenOffset::Add(int32_t position, int32_t tokenIndex) {
  if (!FList.emplace(position, tokenIndex).second) throw EDedoDivException(u"Duplicated key in uDictionary");
}

void TTokenOffset::RemovedToken(int32_t tokenIndex) {
  for (auto& [position, index] : FList)
    if (index > tokenIndex) --index;
}

int32_t TTokenOffset::Item(int32_t position) const {
  auto it = FList.find(position);
  if (it == FList.end()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return it->second;
}

namespace {

constexpr int32_t SubtotalIndex = 344;
constexpr int32_t AggregateIndex = 515;
constexpr int32_t MaxSpaceType = 6;

// Characters of a BIFF8 string body: one byte each or UTF-16LE.
UString ReadChars(const FormulaBytes::TCheckedBytes& in, int32_t p, int32_t count, bool wide) {
  in.Need(p, wide ? count * 2 : count);
  UString s;
  s.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i)
    s.push_back(wide ? char16_t(in.U16(p + 2 * i)) : char16_t(in.Data[size_t(p + i)]));
  return s;
}

struct TAbsCoord {
  int32_t Row;
  int32_t Col;
  bool RowAbs;
  bool ColAbs;
};

TAbsCoord DecodeAbsolute(uint16_t row, uint16_t colWord) {
  return TAbsCoord{Biff8Utils::ExpandBiff8Row(row), Biff8Utils::ExpandBiff8Col(colWord & 0xFF),
                   (colWord & 0x8000) == 0, (colWord & 0x4000) == 0};
}

// Relative rows are signed 16-bit offsets, relative columns the signed low
// byte; absolute coordinates read as above.
TAbsCoord DecodeRelative(uint16_t row, uint16_t colWord) {
  TAbsCoord c = DecodeAbsolute(row, colWord);
  if (!c.RowAbs) c.Row = int16_t(row);
  if (!c.ColAbs) c.Col = int8_t(colWord & 0xFF);
  return c;
}

// The cache formulas read without a workbook share.
TFunctionCache& ProcessCache() {
  static TFunctionCache cache;
  return cache;
}
std::mutex& ProcessCacheLock() {
  static std::mutex lock;
  return lock;
}

// Moves back from `end` over `count` complete subexpressions of the tokens;
// the index of the first token reached, or -1 when the tokens run out.
int32_t StepBackOverArguments(const TParsedTokenListBuilder& builder, int32_t end, int32_t count) {
  int64_t pending = count;
  int32_t p = end;
  while (pending > 0) {
    if (p < 1) return -1;
    --p;
    pending += int64_t(builder.Item(p)->FlushOperandCount()) - 1;
  }
  return p;
}

class TRpnReader {
 public:
  TRpnReader(const TFormulaConvertBiff8ToInternal& options, const IBiff8FormulaNames* names,
             std::span<const uint8_t> data, int32_t start, int32_t length, TFunctionCache& cache)
      : Options(options), Names(names), Cache(cache), Start(start), End(start + length) {
    In.Data = data;
    In.Limit = End;
    Extra.Data = data;
    Extra.Limit = int32_t(data.size());
  }

  bool HasSubtotal = false;
  bool HasAggregate = false;
  int32_t BadId = 0;

  // False when a token cannot be read (BadId names it); the builder then
  // holds nothing.
  bool Run(TParsedTokenListBuilder& builder) {
    ExtraPos = End;
    int32_t p = Start;
    while (p < End) {
      Offsets.Add(p, builder.Count());
      const uint8_t id = In.Data[size_t(p)];
      In.Id = id;
      Extra.Id = id;
      const int32_t next = Evaluate(builder, p, id, FormulaBytes::BaseIdOf(id));
      if (next < 0) {
        BadId = id;
        builder.Clear();
        return false;
      }
      p = next;
    }
    Offsets.Add(End, builder.Count());
    FixGotosAndMemTokens(builder);
    return true;
  }

 private:
  const TFormulaConvertBiff8ToInternal& Options;
  const IBiff8FormulaNames* Names;
  TFunctionCache& Cache;
  const int32_t Start;
  const int32_t End;
  FormulaBytes::TCheckedBytes In;     // the token part
  FormulaBytes::TCheckedBytes Extra;  // the extra data behind it
  int32_t ExtraPos = 0;
  TTokenOffset Offsets;

  // Adds the token of the one at p; the position after it, or -1.
  int32_t Evaluate(TParsedTokenListBuilder& builder, int32_t p, uint8_t id, int32_t baseId) {
    switch (baseId) {
      case Ptg::Exp:
        builder.Add(new TExp_Token(In.U16(p + 1), In.U16(p + 3)));
        return p + 5;
      case Ptg::Tbl:
        if (Options.IsFmlaObject)
          builder.Add(new TTableObjToken(In.U16(p + 1), In.U16(p + 3)));
        else
          builder.Add(new TTableToken(In.U16(p + 1), In.U16(p + 3)));
        return p + 5;
      case Ptg::Add: case Ptg::Sub: case Ptg::Mul: case Ptg::Div: case Ptg::Power: case Ptg::Concat:
      case Ptg::LT: case Ptg::LE: case Ptg::EQ: case Ptg::GE: case Ptg::GT: case Ptg::NE:
      case Ptg::Uplus: case Ptg::Uminus: case Ptg::Percent:
        builder.Add(TParsedTokenListBuilder::GetParsedOp(static_cast<TOperator>(baseId)));
        return p + 1;
      case Ptg::Isect: builder.Add(&TISectToken::Instance()); return p + 1;
      case Ptg::Union: builder.Add(&TUnionToken::Instance()); return p + 1;
      case Ptg::Range: builder.Add(&TRangeToken::Instance()); return p + 1;
      case Ptg::Paren: builder.Add(&TParenToken::Instance()); return p + 1;
      case Ptg::MissArg: builder.Add(&TMissingArgDataToken::Instance()); return p + 1;
      case Ptg::Str: return ReadStr(builder, p);
      case Ptg::Attr: return ReadAttr(builder, p);
      case Ptg::Err: {
        // A code that names no error reads as #N/A, as it does in a BOOLERR
        // cell: kept as it was, no copy could name it (the .xlsx copy wrote
        // an error of no text, which no reader takes).
        const int32_t code = In.U8(p + 1);
        builder.Add(new TErrDataToken(IsValidFormulaErrorCode(code) ? static_cast<TZozFormulaErrorValue>(code)
                                                                    : TZozFormulaErrorValue::ErrNA));
        return p + 2;
      }
      case Ptg::Bool: builder.Add(new TBoolDataToken(In.U8(p + 1) == 1)); return p + 2;
      case Ptg::Int: builder.Add(new TIntDataToken(int32_t(In.U16(p + 1)))); return p + 3;
      case Ptg::Num: builder.Add(new TNumDataToken(In.F64(p + 1))); return p + 9;
      case Ptg::Array:
        In.Need(p + 1, 7);
        builder.Add(Cache.AddArrayToken(std::make_unique<TArrayDataToken>(id, ReadArray())));
        return p + 8;
      case Ptg::Func: {
        bool found = false;
        const TCellFunctionData* func = TXlsFunction::GetData(In.U16(p + 1), found);
        if (!found || func == nullptr) return -1;
        // The fixed form carries no count. Some writers use it for a function
        // that takes a varying number of arguments: it then has its fewest,
        // and the file opens.
        builder.Add(TParsedTokenListBuilder::GetParsedFormula(id, *func, uint8_t(func->Get_MinArgCount()), Cache));
        return p + 3;
      }
      case Ptg::FuncVar: return ReadFuncVar(builder, p, id);
      case Ptg::Name: In.Need(p + 1, 4); builder.Add(new TNameToken(id, In.U16(p + 1))); return p + 5;
      case Ptg::NameX:
        In.Need(p + 1, 6);
        builder.Add(new TNameXToken(id, In.U16(p + 1), In.U16(p + 3)));
        return p + 7;
      case Ptg::Ref: case Ptg::RefErr: {
        const TAbsCoord c = DecodeAbsolute(In.U16(p + 1), In.U16(p + 3));
        builder.Add(new TRefToken(id, c.Row, int16_t(c.Col), c.RowAbs, c.ColAbs));
        return p + 5;
      }
      case Ptg::RefN: {
        const TAbsCoord c = DecodeRelative(In.U16(p + 1), In.U16(p + 3));
        builder.Add(new TRefNToken(id, c.Row, int16_t(c.Col), c.RowAbs, c.ColAbs, TGridSize::Grid97));
        return p + 5;
      }
      case Ptg::Area: case Ptg::AreaErr: case Ptg::AreaN: {
        const bool relative = baseId == Ptg::AreaN;
        builder.Add(MakeArea(id, p + 1, relative, -2));
        return p + 9;
      }
      case Ptg::MemArea: {
        const int32_t target = p + 7 + In.U16(p + 5);
        builder.Add(new TMemAreaToken(id, ReadMemAreaRanges(), target));
        return p + 7;
      }
      case Ptg::MemErr:
        builder.Add(new TMemErrToken(id, static_cast<TZozFormulaErrorValue>(In.U8(p + 1)), p + 7 + In.U16(p + 5)));
        return p + 7;
      case Ptg::MemNoMem: builder.Add(new TMemNoMemToken(id, p + 7 + In.U16(p + 5))); return p + 7;
      case Ptg::MemFunc: builder.Add(new TMemFuncToken(id, p + 3 + In.U16(p + 1))); return p + 3;
      case Ptg::MemAreaN: builder.Add(new TMemAreaNToken(id, p + 3 + In.U16(p + 1))); return p + 3;
      case Ptg::MemNoMemN: builder.Add(new TMemNoMemNToken(id, p + 3 + In.U16(p + 1))); return p + 3;
      case Ptg::Ref3d: case Ptg::Ref3dErr: {
        const int32_t externSheet = ExternSheet(In.U16(p + 1));
        const uint16_t row = In.U16(p + 3), colWord = In.U16(p + 5);
        if (IsLocal(externSheet)) {
          const TAbsCoord c = DecodeAbsolute(row, colWord);
          const int32_t newId = baseId == Ptg::Ref3dErr ? id - 0x3C + 0x2A
                                                        : id - 0x3A + (Options.Relative3dRanges ? 0x2C : 0x24);
          builder.Add(new TRefToken(newId, c.Row, int16_t(c.Col), c.RowAbs, c.ColAbs));
        } else if (Options.Relative3dRanges) {
          const TAbsCoord c = DecodeRelative(row, colWord);
          builder.Add(
              new TRef3dNToken(id, externSheet, c.Row, int16_t(c.Col), c.RowAbs, c.ColAbs, TGridSize::Grid97));
        } else {
          const TAbsCoord c = DecodeAbsolute(row, colWord);
          builder.Add(new TRef3dToken(id, externSheet, c.Row, int16_t(c.Col), c.RowAbs, c.ColAbs));
        }
        return p + 7;
      }
      case Ptg::Area3d: case Ptg::Area3dErr: {
        const int32_t externSheet = ExternSheet(In.U16(p + 1));
        if (IsLocal(externSheet)) {
          const int32_t newId = baseId == Ptg::Area3dErr ? id - 0x3D + 0x2B
                                                         : id - 0x3B + (Options.Relative3dRanges ? 0x2D : 0x25);
          builder.Add(MakeArea(newId, p + 3, false, -2));
        } else {
          builder.Add(MakeArea(id, p + 3, Options.Relative3dRanges, externSheet));
        }
        return p + 11;
      }
      default: return -1;
    }
  }

  static int32_t ExternSheet(uint16_t v) { return v == 0xFFFF ? -1 : v; }

  bool IsLocal(int32_t externSheet) const {
    const IRecordReferences* references = Options.FLocal3DConverter;
    return references != nullptr && Options.FLocalSheet >= 0 && externSheet >= 0 &&
           externSheet < references->ExternRefsCount() && references->IsLocalSheet(externSheet) &&
           references->GetJustOneSheet(externSheet) == Options.FLocalSheet;
  }

  // An area from the 8 coordinate bytes at q; externSheet -2 for a 2-D one.
  TBaseParsedToken* MakeArea(int32_t id, int32_t q, bool relative, int32_t externSheet) {
    const uint16_t r1 = In.U16(q), r2 = In.U16(q + 2), w1 = In.U16(q + 4), w2 = In.U16(q + 6);
    const TAbsCoord a = relative ? DecodeRelative(r1, w1) : DecodeAbsolute(r1, w1);
    const TAbsCoord b = relative ? DecodeRelative(r2, w2) : DecodeAbsolute(r2, w2);
    const auto c1 = int16_t(a.Col), c2 = int16_t(b.Col);
    if (externSheet == -2) {
      if (relative)
        return new TAreaNToken(id, a.Row, b.Row, c1, c2, a.RowAbs, a.ColAbs, b.RowAbs, b.ColAbs, TGridSize::Grid97);
      return new TAreaToken(id, a.Row, b.Row, c1, c2, a.RowAbs, a.ColAbs, b.RowAbs, b.ColAbs);
    }
    if (relative)
      return new TArea3dNToken(id, externSheet, a.Row, b.Row, c1, c2, a.RowAbs, a.ColAbs, b.RowAbs, b.ColAbs,
                               TGridSize::Grid97);
    return new TArea3dToken(id, externSheet, a.Row, b.Row, c1, c2, a.RowAbs, a.ColAbs, b.RowAbs, b.ColAbs);
  }

  int32_t ReadStr(TParsedTokenListBuilder& builder, int32_t p) {
    const int32_t count = In.U8(p + 1);
    if (p + 2 >= End) {  // no option byte: an empty string
      builder.Add(new TStrDataToken(UString(), UString(), false));
      return p + 2;
    }
    const uint8_t options = In.U8(p + 2);
    int32_t q = p + 3;
    int32_t runs = 0;
    int32_t extSize = 0;
    if ((options & 0x08) != 0) {
      runs = In.U16(q);
      q += 2;
    }
    if ((options & 0x04) != 0) {
      extSize = int32_t(In.U16(q) | (In.U16(q + 2) << 16));
      q += 4;
    }
    const bool wide = (options & 0x01) != 0;
    UString s = ReadChars(In, q, count, wide);
    q += wide ? 2 * count : count;
    const int64_t after = int64_t(q) + int64_t(runs) * 4 + uint32_t(extSize);
    if (after > End) FormulaBytes::RaiseTruncated(In.Id, p);
    builder.Add(new TStrDataToken(s, UString(), false));
    return int32_t(after);
  }

  int32_t ReadAttr(TParsedTokenListBuilder& builder, int32_t p) {
    const uint8_t options = In.U8(p + 1);
    const uint16_t data = In.U16(p + 2);
    const int32_t after = p + 4;
    if ((options & 0x10) != 0) {
      // SUM of one argument: calculates and prints as SUM, and is written
      // back as the attribute it was read as.
      builder.Add(&TAttrSumToken::Instance());
    } else if ((options & 0x40) != 0) {
      const int32_t kind = data & 0xFF;
      if (kind > MaxSpaceType) return -1;
      builder.Add(Cache.FunctionTokens().GetAttrSpaceToken(static_cast<FormulaAttr>(kind), data >> 8,
                                                           (options & 0x01) != 0));
    } else if ((options & 0x01) != 0) {
      builder.Add(&TAttrVolatileToken::Instance());
    } else if ((options & 0x02) != 0) {
      builder.Add(new TAttrOptIfToken(after + data));
    } else if ((options & 0x04) != 0) {
      const int32_t n = data;
      In.Need(after, 2 * (n + 1));
      std::vector<int32_t> targets;
      targets.reserve(size_t(n) + 1);
      for (int32_t k = 0; k <= n; ++k) targets.push_back(after + In.U16(after + 2 * k));
      builder.Add(new TAttrOptChooseToken(std::move(targets)));
      return after + 2 * (n + 1);
    } else if ((options & 0x08) != 0 || options == 0) {
      builder.Add(new TAttrGotoToken(after + data + 1));
    }
    return after;
  }

  int32_t ReadFuncVar(TParsedTokenListBuilder& builder, int32_t p, uint8_t id) {
    uint8_t count = In.U8(p + 1) & 0x7F;
    const int32_t index = In.U16(p + 2);
    bool found = false;
    const TCellFunctionData* func = TXlsFunction::GetData(index, found);
    // A call of a user function passes the function's name first: one
    // without arguments names nothing to call.
    if (index == TXlsFunction::UserDefinedIndex && count == 0) return -1;
    if (!found || func == nullptr) {
      func = &TXlsFunction::GetUnknownFunction(index);
    } else {
      if (index == SubtotalIndex) HasSubtotal = true;
      if (index == TXlsFunction::UserDefinedIndex) CheckFutureFunction(builder, func, count);
    }
    builder.Add(TParsedTokenListBuilder::GetParsedFormula(id, *func, count, Cache));
    return p + 4;
  }

  // A call through a defined name "_xlfn.NAME" is the call of the newer
  // function NAME when the table knows it: the name token goes.
  void CheckFutureFunction(TParsedTokenListBuilder& builder, const TCellFunctionData*& func, uint8_t& count) {
    const int32_t first = StepBackOverArguments(builder, builder.Count(), count);
    if (first < 0 || Names == nullptr) return;
    TBaseParsedToken* token = builder.Item(first);
    auto* name = dynamic_cast<TNameToken*>(token);
    if (name == nullptr || dynamic_cast<TNameXToken*>(token) != nullptr) return;
    if (name->NameIndex < 1 || name->NameIndex > Names->FormulaNameCount()) return;
    UString text = Names->FormulaNameText(name->NameIndex - 1);
    static const UString fn = u"_xlfn.";
    static const UString ws = u"_xlws.";
    if (!StartsWith(text, fn, StringComparison::OrdinalIgnoreCase)) return;
    text.erase(0, fn.size());
    if (StartsWith(text, ws, StringComparison::Ordinal)) text.erase(0, ws.size());
    const TCellFunctionData* future = TXlsFunction::GetData(text);
    if (future == nullptr) return;
    if (future->Get_Index() == AggregateIndex) HasAggregate = true;
    func = future;
    builder.RemoveAt(first);
    Offsets.RemovedToken(first);
    --count;
  }

  // An array constant at the extra-data cursor, row by row.
  TFormulaValueArrayRef ReadArray() {
    const int32_t cols = Extra.U8(ExtraPos) + 1;
    const int32_t rows = Extra.U16(ExtraPos + 1) + 1;
    ExtraPos += 3;
    // Every value takes at least three bytes: never size the array beyond
    // what the data can hold.
    if (int64_t(rows) * cols * 3 > int64_t(Extra.Limit) - ExtraPos) FormulaBytes::RaiseTruncated(Extra.Id, ExtraPos);
    auto values = std::make_shared<TFormulaValueArray>(size_t(rows), TFormulaValueRow(size_t(cols)));
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) (*values)[size_t(r)][size_t(c)] = ReadArrayValue();
    return values;
  }

  TSingleFormulaValue ReadArrayValue() {
    const uint8_t type = Extra.U8(ExtraPos);
    const int32_t p = ExtraPos + 1;
    switch (type) {
      case 0x00: Extra.Need(p, 8); ExtraPos = p + 8; return TSingleFormulaValue();
      case 0x01: ExtraPos = p + 8; return TSingleFormulaValue(Extra.F64(p));
      case 0x02: {
        const int32_t count = Extra.U16(p);
        const uint8_t options = Extra.U8(p + 2);
        const bool wide = (options & 0x01) != 0;
        UString s = ReadChars(Extra, p + 3, count, wide);
        ExtraPos = p + 3 + (wide ? 2 * count : count);
        return TSingleFormulaValue(std::move(s));
      }
      case 0x04: Extra.Need(p, 8); ExtraPos = p + 8; return TSingleFormulaValue(Extra.U8(p) != 0);
      case 0x10:
        Extra.Need(p, 8);
        ExtraPos = p + 8;
        return TSingleFormulaValue(static_cast<TZozFormulaErrorValue>(Extra.U8(p)));
      default: XlsMessages::ThrowException(TXlsErr::ErrBadToken, {int32_t(type)});
    }
  }

  std::vector<TRefRange> ReadMemAreaRanges() {
    const int32_t count = Extra.U16(ExtraPos);
    Extra.Need(ExtraPos + 2, count * 8);
    std::vector<TRefRange> ranges;
    ranges.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      const int32_t q = ExtraPos + 2 + 8 * i;
      TRefRange r;
      r.FirstRow = Extra.U16(q);
      r.LastRow = Extra.U16(q + 2);
      r.FirstCol = Extra.U16(q + 4);
      r.LastCol = Extra.U16(q + 6);
      ranges.push_back(r);
    }
    ExtraPos += 2 + 8 * count;
    return ranges;
  }

  // Byte positions of jumps and sub-expressions become token indexes.
  void FixGotosAndMemTokens(TParsedTokenListBuilder& builder) {
    for (int32_t i = builder.Count() - 1; i >= 0; --i) {
      TBaseParsedToken* token = builder.Item(i);
      if (auto* jump = dynamic_cast<TAttrGotoToken*>(token)) {
        jump->PositionOfNextPtg = Offsets.Item(jump->PositionOfNextPtg);
      } else if (auto* mem = dynamic_cast<TSimpleMemToken*>(token)) {
        mem->PositionOfNextPtg = Offsets.Item(mem->PositionOfNextPtg);
      } else if (auto* choose = dynamic_cast<TAttrOptChooseToken*>(token)) {
        for (int32_t& target : choose->PositionOfNextPtg) target = Offsets.Item(target);
      }
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- reader

std::unique_ptr<TParsedTokenList> TFormulaConvertBiff8ToInternal::ParseRPN(
    const IBiff8FormulaNames* names, int32_t row, int32_t col, std::span<const uint8_t> data, int32_t start,
    int32_t length, bool relative3dRanges, bool& hasSubtotal, bool& hasAggregate, bool isFmlaObject,
    TFunctionCache* functionCache) {
  hasSubtotal = false;
  hasAggregate = false;
  Relative3dRanges = relative3dRanges;
  IsFmlaObject = isFmlaObject;
  FunctionCache = functionCache;
  if (start < 0 || length < 0 || int64_t(start) + length > int64_t(data.size())) {
    const std::string text = "Formula of " + std::to_string(length) + " bytes at byte " + std::to_string(start) +
                             " lies outside its record of " + std::to_string(data.size()) + " bytes";
    throw ERangeError(UString(text.begin(), text.end()));
  }

  std::unique_lock<std::mutex> processCacheLock;
  if (functionCache == nullptr) processCacheLock = std::unique_lock<std::mutex>(ProcessCacheLock());
  TFunctionCache& cache = functionCache != nullptr ? *functionCache : ProcessCache();

  TParsedTokenListBuilder builder;
  TRpnReader reader(*this, names, data, start, length, cache);
  if (reader.Run(builder)) {
    hasSubtotal = reader.HasSubtotal;
    hasAggregate = reader.HasAggregate;
    return builder.ToParsedTokenList();
  }

  if (names == nullptr || !names->ReadsLeniently())
    XlsMessages::ThrowException(TXlsErr::ErrBadFormula, {row + 1, col + 1, reader.BadId});
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(
        XlsMessages::GetString(TXlsErr::RecoveryInvalidFmla), UString()));
  return std::make_unique<TParsedTokenList>();
}

std::unique_ptr<TParsedTokenList> TFormulaConvertBiff8ToInternal::ParseRPN(const IBiff8FormulaNames* names, int32_t row,
                                                                          int32_t col, std::span<const uint8_t> data,
                                                                          int32_t start, int32_t length,
                                                                          bool relative3dRanges,
                                                                          TFunctionCache* functionCache) {
  bool hasSubtotal = false, hasAggregate = false;
  return ParseRPN(names, row, col, data, start, length, relative3dRanges, hasSubtotal, hasAggregate, false,
                  functionCache);
}

// ---------------------------------------------------------------- the registered converter

std::unique_ptr<TParsedTokenList> TBiff8FormulaConverter::ParseRPN(const IBiff8FormulaNames* names, int32_t row,
                                                                   int32_t col, std::span<const uint8_t> data,
                                                                   int32_t start, int32_t length,
                                                                   bool relative3dRanges, bool& hasSubtotal,
                                                                   bool& hasAggregate, bool isFmlaObject,
                                                                   TFunctionCache* functionCache) {
  TFormulaConvertBiff8ToInternal reader;
  return reader.ParseRPN(names, row, col, data, start, length, relative3dRanges, hasSubtotal, hasAggregate,
                         isFmlaObject, functionCache);
}

std::unique_ptr<TParsedTokenList> TBiff8FormulaConverter::ParseLocalRPN(const IBiff8FormulaNames* names,
                                                                        std::span<const uint8_t> data, int32_t start,
                                                                        int32_t length, const IRecordReferences* references,
                                                                        int32_t localSheet,
                                                                        TFunctionCache* functionCache) {
  TFormulaConvertBiff8ToInternal reader;
  reader.ConvertLocal3dRefsToRefs(references, localSheet);
  return reader.ParseRPN(names, -1, -1, data, start, length, false, functionCache);
}

TBytes TBiff8FormulaConverter::GetLocalTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                                 TFormulaType formulaType, const IRecordReferences* references,
                                                 int32_t localSheet, int32_t& formulaLength) {
  int32_t externSheet = -1;
  if (references != nullptr && localSheet >= 0 && references->LocalSupBook() >= 0)
    externSheet = references->FindExternSheet(references->LocalSupBook(), localSheet, localSheet);
  return TFormulaConvertInternalToBiff8::GetTokenData(names, tokens, formulaType, externSheet, formulaLength);
}

TBytes TBiff8FormulaConverter::GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                            TFormulaType formulaType, int32_t& formulaLength) {
  return TFormulaConvertInternalToBiff8::GetTokenData(names, tokens, formulaType, formulaLength);
}

}  // namespace dedodiv
