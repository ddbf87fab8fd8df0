// Token lists to BIFF8 formula bytes.
//
// Every token is written with its own id, so its operand class is the one
// the token carries. Jumps and sub-expression sizes are written as zero
// placeholders first and filled once every token has its byte position;
// the calls of functions newer than the format get the name token of their
// add-in name inserted in front of their first argument before that, which
// moves every later position by five bytes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "spreadsheet/xls/formula_bytes.h"

namespace dedodiv {

namespace {

using FormulaBytes::PutChars;
using FormulaBytes::PutU16;

constexpr int32_t MaxArrayColumns = 256;
constexpr int32_t MaxArrayRows = 65536;
constexpr int32_t MaxArgCount = 0x7F;
constexpr uint8_t NameRefId = 0x23;

void SetU16(TBytes& b, size_t at, int32_t v) {
  b[at] = uint8_t(v & 0xFF);
  b[at + 1] = uint8_t((v >> 8) & 0xFF);
}

void PutF64(TBytes& b, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
}

void CheckStringLength(const UString& s) {
  if (int32_t(s.size()) > TZozConsts::Max_FormulaStringConstant())
    TZozMessages::ThrowException(TZozErr::ErrStringConstantInFormulaTooLong, {s, UString()});
}

[[noreturn]] void RaiseInternal() { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

class TRpnWriter {
 public:
  TRpnWriter(const IBiff8FormulaNames* names, const TParsedTokenList& tokens, TFormulaType formulaType,
             int32_t localExternSheet = -1)
      : Names(names), Tokens(tokens), FormulaType(formulaType), LocalExternSheet(localExternSheet) {}

  TBytes Run(int32_t& formulaLength) {
    const int32_t count = Tokens.Count();
    Positions.assign(size_t(count) + 1, 0);
    for (int32_t i = 0; i < count; ++i) {
      Positions[size_t(i)] = int32_t(Data.size());
      Add(*Tokens.GetToken(i), i);
    }
    Positions[size_t(count)] = int32_t(Data.size());
    FixFutureFunctions();
    FixGotoAndMemTokens();
    formulaLength = int32_t(Data.size());
    Data.insert(Data.end(), Extra.begin(), Extra.end());
    return std::move(Data);
  }

 private:
  const IBiff8FormulaNames* Names;
  const TParsedTokenList& Tokens;
  const TFormulaType FormulaType;
  // Plain references go out as 3-D ones through this extern sheet (-1: plain).
  const int32_t LocalExternSheet;
  TBytes Data;
  TBytes Extra;
  std::vector<int32_t> Positions;
  TTokenOffset Placeholders;
  std::vector<int32_t> FutureCalls;

  void Placeholder(int32_t tokenIndex) {
    Placeholders.Add(int32_t(Data.size()), tokenIndex);
    PutU16(Data, 0);
  }

  void Add(const TBaseParsedToken& token, int32_t index) {
    const int32_t baseId = token.GetBaseId();
    if (!TFormulaConvertInternalToBiff8::IsAllowed(baseId, FormulaType)) {
      Data.push_back(uint8_t(Ptg::Err));
      Data.push_back(0x2A);  // #N/A
      return;
    }
    if (LocalExternSheet >= 0 && WriteAsLocal3d(token, baseId)) return;
    Data.push_back(uint8_t(token.GetId()));
    switch (baseId) {
      case Ptg::Exp: {
        const auto& t = static_cast<const TExp_Token&>(token);
        Biff8Utils::CheckRow(t.Row);
        Biff8Utils::CheckCol(t.Col);
        PutU16(Data, t.Row);
        PutU16(Data, t.Col);
        return;
      }
      case Ptg::Tbl:
        if (const auto* obj = dynamic_cast<const TTableObjToken*>(&token)) {
          PutU16(Data, obj->Row);
          PutU16(Data, obj->Col);
        } else {
          const auto& t = static_cast<const TTableToken&>(token);
          Biff8Utils::CheckRow(t.Row);
          Biff8Utils::CheckCol(t.Col);
          PutU16(Data, t.Row);
          PutU16(Data, t.Col);
        }
        return;
      case Ptg::Str: {
        const UString& s = static_cast<const TStrDataToken&>(token).Data;
        CheckStringLength(s);
        Data.push_back(uint8_t(s.size()));
        PutChars(Data, s);
        return;
      }
      case Ptg::Attr: WriteAttr(token, index); return;
      case Ptg::Err: Data.push_back(uint8_t(static_cast<const TErrDataToken&>(token).Data)); return;
      case Ptg::Bool: Data.push_back(static_cast<const TBoolDataToken&>(token).Data ? 1 : 0); return;
      case Ptg::Int: PutU16(Data, int32_t(std::lround(static_cast<const TIntDataToken&>(token).GetData()))); return;
      case Ptg::Num: PutF64(Data, static_cast<const TNumDataToken&>(token).Data); return;
      case Ptg::Array:
        Data.insert(Data.end(), 7, 0);
        AddArray(static_cast<const TArrayDataToken&>(token));
        return;
      case Ptg::Func: PutU16(Data, FunctionOf(token).Get_Index()); return;
      case Ptg::FuncVar: WriteFuncVar(token, index); return;
      case Ptg::Name:
        PutU16(Data, static_cast<const TNameToken&>(token).NameIndex);
        PutU16(Data, 0);
        return;
      case Ptg::Ref: case Ptg::RefErr: case Ptg::RefN: WriteRef(token); return;
      case Ptg::Area: case Ptg::AreaErr: case Ptg::AreaN: WriteArea(token); return;
      case Ptg::MemArea: {
        PutU16(Data, 0);
        PutU16(Data, 0);
        Placeholder(index);
        AddMemArea(static_cast<const TMemAreaToken&>(token));
        return;
      }
      case Ptg::MemErr: case Ptg::MemNoMem:
        PutU16(Data, 0);
        PutU16(Data, 0);
        Placeholder(index);
        return;
      case Ptg::MemFunc: case Ptg::MemAreaN: case Ptg::MemNoMemN: Placeholder(index); return;
      case Ptg::NameX:
        PutU16(Data, token.ExternSheet());
        PutU16(Data, static_cast<const TNameToken&>(token).NameIndex);
        PutU16(Data, 0);
        return;
      case Ptg::Ref3d: case Ptg::Ref3dErr:
        PutU16(Data, token.ExternSheet() < 0 ? 0xFFFF : token.ExternSheet());
        WriteRef(token);
        return;
      case Ptg::Area3d: case Ptg::Area3dErr:
        PutU16(Data, token.ExternSheet() < 0 ? 0xFFFF : token.ExternSheet());
        WriteArea(token);
        return;
      case Ptg::LambdaParamRef: case Ptg::LambdaParamDef: case Ptg::LambdaParamRefCaptured: case Ptg::StructRef:
        // These report the id of an error constant: they become #REF! (a
        // table reference only when it covers no cells, or outside a save).
        Data.push_back(0x17);
        return;
      default:
        if (baseId >= Ptg::Add && baseId <= Ptg::MissArg) return;  // one byte each
        RaiseInternal();
    }
  }

  static const TCellFunctionData& FunctionOf(const TBaseParsedToken& token) {
    const auto* f = dynamic_cast<const TBaseFunctionToken*>(&token);
    if (f == nullptr || f->GetFunctionData() == nullptr) RaiseInternal();
    return *f->GetFunctionData();
  }

  static void CheckArgCount(int32_t count) {
    if (count < 0 || count > MaxArgCount) {
      const std::string text = "A function call with " + std::to_string(count) +
                               " arguments cannot be saved in this file format (at most 127)";
      throw EDedoDivException(UString(text.begin(), text.end()));
    }
  }

  void WriteFuncVar(const TBaseParsedToken& token, int32_t index) {
    const TCellFunctionData& func = FunctionOf(token);
    const int32_t count = token.ArgumentCount();
    if (!func.Get_FutureName().empty()) {
      CheckArgCount(count + 1);
      Data.push_back(uint8_t(count + 1));
      PutU16(Data, TXlsFunction::UserDefinedIndex);
      FutureCalls.push_back(index);
      return;
    }
    CheckArgCount(count);
    Data.push_back(uint8_t(count));
    PutU16(Data, func.Get_Index());
  }

  void WriteAttr(const TBaseParsedToken& token, int32_t index) {
    if (dynamic_cast<const TAttrVolatileToken*>(&token) != nullptr) {
      Data.push_back(0x01);
      PutU16(Data, 0);
    } else if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) {
      Data.push_back(space->Volatile ? 0x41 : 0x40);
      Data.push_back(uint8_t(space->SpaceType));
      Data.push_back(uint8_t(space->SpaceCount & 0xFF));
    } else if (dynamic_cast<const TAttrOptIfToken*>(&token) != nullptr) {
      Data.push_back(0x02);
      Placeholder(index);
    } else if (const auto* choose = dynamic_cast<const TAttrOptChooseToken*>(&token)) {
      const int32_t n = int32_t(choose->PositionOfNextPtg.size()) - 1;
      if (n < 0 || n > 0xFFFF) RaiseInternal();
      Data.push_back(0x04);
      PutU16(Data, n);
      Placeholders.Add(int32_t(Data.size()), index);
      Data.insert(Data.end(), size_t(2) * size_t(n + 1), 0);
    } else if (dynamic_cast<const TAttrGotoToken*>(&token) != nullptr) {
      Data.push_back(0x08);
      Placeholder(index);
    } else if (dynamic_cast<const TAttrSumToken*>(&token) != nullptr) {
      Data.push_back(0x10);
      PutU16(Data, 0);
    } else {
      RaiseInternal();
    }
  }

  // --- References ---

  // A plain reference, area or their error forms as the 3-D token of the
  // same class through LocalExternSheet.
  bool WriteAsLocal3d(const TBaseParsedToken& token, int32_t baseId) {
    int32_t offset = 0;
    switch (baseId) {
      case Ptg::Ref: offset = Ptg::Ref3d - Ptg::Ref; break;
      case Ptg::Area: offset = Ptg::Area3d - Ptg::Area; break;
      case Ptg::RefErr: offset = Ptg::Ref3dErr - Ptg::RefErr; break;
      case Ptg::AreaErr: offset = Ptg::Area3dErr - Ptg::AreaErr; break;
      default: return false;
    }
    if (!TFormulaConvertInternalToBiff8::IsAllowed(baseId + offset, FormulaType)) return false;
    Data.push_back(uint8_t(token.GetId() + offset));
    PutU16(Data, LocalExternSheet);
    if (baseId == Ptg::Ref || baseId == Ptg::RefErr)
      WriteRef(token);
    else
      WriteArea(token);
    return true;
  }

  static bool IsRelativeToken(const TBaseParsedToken& token) {
    const auto* ref = dynamic_cast<const TBaseRefToken*>(&token);
    return ref != nullptr && ref->Get_CanHaveRelativeOffsets();
  }

  static bool IsErrToken(const TBaseParsedToken& token) {
    const int32_t b = token.GetBaseId();
    return b == Ptg::RefErr || b == Ptg::AreaErr || b == Ptg::Ref3dErr || b == Ptg::Area3dErr;
  }

  static int32_t RowWord(int32_t row, bool rowAbs, bool relative) {
    if (relative && !rowAbs) return Biff8Utils::CheckAndContractRelativeBiff8Row(row);
    return Biff8Utils::CheckAndContractBiff8Row(row);
  }

  static int32_t ColWord(int32_t col, bool colAbs, bool rowAbs, bool relative) {
    const int32_t c = relative && !colAbs ? Biff8Utils::CheckAndContractRelativeBiff8Col(col)
                                          : Biff8Utils::CheckAndContractBiff8Col(col);
    return c | (rowAbs ? 0 : 0x8000) | (colAbs ? 0 : 0x4000);
  }

  void WriteRef(const TBaseParsedToken& token) {
    const auto* ref = dynamic_cast<const TRefToken*>(&token);
    if (ref == nullptr) RaiseInternal();
    int32_t row = ref->Row, col = ref->Col;
    if (IsErrToken(token)) {
      row = std::min(row, 0xFFFF);
      col = std::min(col, 0xFF);
    }
    const bool relative = IsRelativeToken(token);
    PutU16(Data, RowWord(row, ref->RowAbs, relative));
    PutU16(Data, ColWord(col, ref->ColAbs, ref->RowAbs, relative));
  }

  void WriteArea(const TBaseParsedToken& token) {
    const auto* area = dynamic_cast<const TAreaToken*>(&token);
    if (area == nullptr) RaiseInternal();
    int32_t r1 = area->Row1, r2 = area->Row2, c1 = area->Col1, c2 = area->Col2;
    if (IsErrToken(token)) {
      r1 = std::min(r1, 0xFFFF);
      r2 = std::min(r2, 0xFFFF);
      c1 = std::min(c1, 0xFF);
      c2 = std::min(c2, 0xFF);
    }
    const bool relative = IsRelativeToken(token);
    PutU16(Data, RowWord(r1, area->RowAbs1, relative));
    PutU16(Data, RowWord(r2, area->RowAbs2, relative));
    PutU16(Data, ColWord(c1, area->ColAbs1, area->RowAbs1, relative));
    PutU16(Data, ColWord(c2, area->ColAbs2, area->RowAbs2, relative));
  }

  // --- Extra data ---

  void AddArray(const TArrayDataToken& token) {
    static const TFormulaValueArray empty;
    const TFormulaValueArray& values = token.Data ? *token.Data : empty;
    const int32_t rows = int32_t(values.size());
    const int32_t cols = rows == 0 ? 0 : int32_t(values[0].size());
    if (cols < 1 || cols > MaxArrayColumns)
      TZozMessages::ThrowException(TZozErr::ErrInvalidCols, {cols - 1, MaxArrayColumns});
    if (rows < 1 || rows > MaxArrayRows)
      TZozMessages::ThrowException(TZozErr::ErrInvalidRows, {rows - 1, MaxArrayRows});
    Extra.push_back(uint8_t(cols - 1));
    PutU16(Extra, rows - 1);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) {
        const auto row = values[size_t(r)];
        WriteArrayObject(size_t(c) < row.size() ? row[size_t(c)] : TSingleFormulaValue());
      }
  }

  void WriteArrayObject(const TSingleFormulaValue& v) {
    if (v.IsEmpty()) {
      Extra.insert(Extra.end(), 9, 0);
    } else if (v.IsNumber() || v.IsDateTime()) {
      Extra.push_back(0x01);
      PutF64(Extra, v.RawNumber());
    } else if (v.IsString()) {
      const UString& s = v.AsString();
      CheckStringLength(s);
      Extra.push_back(0x02);
      PutU16(Extra, int32_t(s.size()));
      PutChars(Extra, s);
    } else if (v.IsBoolean()) {
      Extra.push_back(0x04);
      Extra.push_back(v.AsBoolean() ? 1 : 0);
      Extra.insert(Extra.end(), 7, 0);
    } else if (v.IsError()) {
      Extra.push_back(0x10);
      Extra.push_back(uint8_t(v.AsError()));
      Extra.insert(Extra.end(), 7, 0);
    } else {
      XlsMessages::ThrowException(TXlsErr::ErrBadToken, {FormulaValueTypeName(v.ValueType())});
    }
  }

  void AddMemArea(const TMemAreaToken& token) {
    PutU16(Extra, int32_t(token.Data.size()));
    for (const TRefRange& r : token.Data) {
      PutU16(Extra, Biff8Utils::CheckAndContractBiff8Row(r.FirstRow));
      PutU16(Extra, Biff8Utils::CheckAndContractBiff8Row(r.LastRow));
      PutU16(Extra, Biff8Utils::CheckAndContractBiff8Col(r.FirstCol));
      PutU16(Extra, Biff8Utils::CheckAndContractBiff8Col(r.LastCol));
    }
  }

  // --- Fixing up ---

  int32_t FindName(const UString& futureName) const {
    if (Names == nullptr) return 0;
    for (int32_t i = 0; i < Names->FormulaNameCount(); ++i) {
      if (Names->FormulaNameIsAddin(i) &&
          String_Equals(Names->FormulaNameText(i), futureName, StringComparison::OrdinalIgnoreCase))
        return i + 1;
    }
    TZozMessages::ThrowException(TZozErr::ErrCantFindNamedRange, {futureName});
  }

  // The first token of the first argument of the call at `index`.
  int32_t FirstArgument(int32_t index) const {
    int64_t pending = Tokens.GetToken(index)->ArgumentCount();
    int32_t p = index;
    while (pending > 0) {
      if (p < 1) RaiseInternal();
      --p;
      pending += int64_t(Tokens.GetToken(p)->FlushOperandCount()) - 1;
    }
    while (p > 0) {
      const TBaseParsedToken* before = Tokens.GetToken(p - 1);
      if (dynamic_cast<const TIgnoreInCalcToken*>(before) == nullptr ||
          dynamic_cast<const TAttrToken*>(before) != nullptr)
        break;
      --p;
    }
    return p;
  }

  void FixFutureFunctions() {
    for (int32_t call : FutureCalls) {
      const UString futureName = FunctionOf(*Tokens.GetToken(call)).Get_FutureName();
      const int32_t p = FirstArgument(call);
      const int32_t nameIndex = FindName(futureName);
      const int32_t at = Positions[size_t(p)];
      const uint8_t nameBytes[5] = {NameRefId, uint8_t(nameIndex & 0xFF), uint8_t((nameIndex >> 8) & 0xFF), 0, 0};
      Data.insert(Data.begin() + at, std::begin(nameBytes), std::end(nameBytes));
      for (size_t i = size_t(p) + 1; i < Positions.size(); ++i) Positions[i] += 5;
      TTokenOffset moved;
      for (const auto& [offset, token] : Placeholders.Items()) moved.Add(offset >= at ? offset + 5 : offset, token);
      Placeholders = std::move(moved);
    }
  }

  int32_t PositionOf(int32_t tokenIndex) const {
    if (tokenIndex < 0 || size_t(tokenIndex) >= Positions.size()) RaiseInternal();
    return Positions[size_t(tokenIndex)];
  }

  static int32_t Distance(int32_t v) {
    if (v < 0 || v > 0xFFFF) RaiseInternal();
    return v;
  }

  void FixGotoAndMemTokens() {
    for (const auto& [offset, index] : Placeholders.Items()) {
      const TBaseParsedToken* token = Tokens.GetToken(index);
      const auto at = size_t(offset);
      if (const auto* iff = dynamic_cast<const TAttrOptIfToken*>(token)) {
        SetU16(Data, at, Distance(PositionOf(iff->PositionOfNextPtg) - (offset + 2)));
      } else if (const auto* choose = dynamic_cast<const TAttrOptChooseToken*>(token)) {
        for (size_t k = 0; k < choose->PositionOfNextPtg.size(); ++k)
          SetU16(Data, at + 2 * k, Distance(PositionOf(choose->PositionOfNextPtg[k]) - offset));
      } else if (const auto* jump = dynamic_cast<const TAttrGotoToken*>(token)) {
        SetU16(Data, at, Distance(PositionOf(jump->PositionOfNextPtg) - (offset + 2) - 1));
      } else if (const auto* mem = dynamic_cast<const TSimpleMemToken*>(token)) {
        SetU16(Data, at, Distance(PositionOf(mem->PositionOfNextPtg) - (offset + 2)));
      }
    }
  }
};

}  // namespace

bool TFormulaConvertInternalToBiff8::IsAllowed(int32_t baseId, TFormulaType formulaType) {
  switch (formulaType) {
    case TFormulaType::Normal: return true;
    case TFormulaType::Name:
      switch (baseId) {
        case Ptg::Exp: case Ptg::Tbl: case Ptg::Ref: case Ptg::Area: case Ptg::RefErr: case Ptg::AreaErr:
        case Ptg::RefN: case Ptg::AreaN: return false;
        default: return true;
      }
    case TFormulaType::DataValidation:
      switch (baseId) {
        case Ptg::Exp: case Ptg::Tbl: case Ptg::Isect: case Ptg::Union: case Ptg::Array: case Ptg::MemArea:
        case Ptg::MemNoMem: case Ptg::NameX: case Ptg::Ref3d: case Ptg::Area3d: case Ptg::Ref3dErr:
        case Ptg::Area3dErr: return false;
        default: return true;
      }
    case TFormulaType::CondFmt:
      // References to cells of a sheet by name are kept: files hold them.
      switch (baseId) {
        case Ptg::Exp: case Ptg::Tbl: case Ptg::Isect: case Ptg::Union: case Ptg::Array: case Ptg::MemArea:
        case Ptg::MemNoMem: case Ptg::NameX: return false;
        default: return true;
      }
    case TFormulaType::Chart:
      switch (baseId) {
        case Ptg::Union: case Ptg::Paren: case Ptg::MemFunc: case Ptg::NameX: case Ptg::Ref3d: case Ptg::Area3d:
        case Ptg::Ref3dErr: case Ptg::Area3dErr: return true;
        default: return false;
      }
  }
  return true;
}

TBytes TFormulaConvertInternalToBiff8::GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                                    TFormulaType formulaType, int32_t& formulaLength) {
  return GetTokenData(names, tokens, formulaType, -1, formulaLength);
}

TBytes TFormulaConvertInternalToBiff8::GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                                    TFormulaType formulaType, int32_t localExternSheet,
                                                    int32_t& formulaLength) {
  // The format has no table references: while a file is written they go
  // out as the cells they cover.
  std::unique_ptr<TParsedTokenList> plain;
  if (TTableRefAreas* areas = TTableRefAreas::InForce()) plain = areas->Plain(tokens, formulaType);
  TRpnWriter writer(names, plain ? *plain : tokens, formulaType, localExternSheet);
  return writer.Run(formulaLength);
}

}  // namespace dedodiv
