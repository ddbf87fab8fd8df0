// The IS functions, ERROR.TYPE, NA, TYPE and ISREF; CELL, SHEET, SHEETS,
// ISFORMULA and FORMULATEXT.

#include "spreadsheet/functions/info_functions.h"

#include <cstdlib>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Bool(bool b) { return TFormulaValue(b); }

}  // namespace

TFormulaValue TLogicalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (!v.IsArray()) return Calc(v);
  const TFormulaValueArrayRef a = v.AsArray();
  if (a == nullptr) return Calc(TFormulaValue());
  TFullArray r(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    r[i].resize((*a)[i].size());
    for (size_t j = 0; j < (*a)[i].size(); ++j)
      r[i][j] = Calc(GetItem(a, static_cast<int32_t>(i), static_cast<int32_t>(j)));
  }
  return UnPack(Unpack(r));
}

TFormulaValue TIsNAToken::Calc(const TFormulaValue& v) { return Bool(v.IsError() && v.AsError() == Err::ErrNA); }
TFormulaValue TIsErrorToken::Calc(const TFormulaValue& v) { return Bool(v.IsError()); }
TFormulaValue TIsErrToken::Calc(const TFormulaValue& v) { return Bool(v.IsError() && v.AsError() != Err::ErrNA); }
TFormulaValue TIsTextToken::Calc(const TFormulaValue& v) { return Bool(v.IsString()); }
TFormulaValue TIsNonTextToken::Calc(const TFormulaValue& v) { return Bool(!v.IsString()); }
TFormulaValue TIsNumberToken::Calc(const TFormulaValue& v) { return Bool(v.IsNumber()); }
TFormulaValue TIsLogicalToken::Calc(const TFormulaValue& v) { return Bool(v.IsBoolean()); }
TFormulaValue TIsBlankToken::Calc(const TFormulaValue& v) { return Bool(v.IsEmpty()); }

TFormulaValue TErrorTypeToken::Calc(const TFormulaValue& v) {
  if (!v.IsError()) return TFormulaValue(Err::ErrNA);
  switch (v.AsError()) {
    case Err::ErrNull: return TFormulaValue(1.0);
    case Err::ErrDiv0: return TFormulaValue(2.0);
    case Err::ErrValue: return TFormulaValue(3.0);
    case Err::ErrRef: return TFormulaValue(4.0);
    case Err::ErrName: return TFormulaValue(5.0);
    case Err::ErrNum: return TFormulaValue(6.0);
    case Err::ErrNA: return TFormulaValue(7.0);
    case Err::ErrGettingData: return TFormulaValue(8.0);
    case Err::ErrCalc: return TFormulaValue(9.0);
    case Err::ErrSpill: return TFormulaValue(10.0);
    case Err::ErrField: return TFormulaValue(11.0);
  }
  return TFormulaValue(Err::ErrNA);
}

TFormulaValue TTypeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsLambda()) return TFormulaValue(128.0);
  if (v.IsArray()) return TFormulaValue(64.0);
  const TFormulaValue s = ConvertToAllowedObject(v, info.Dates1904);
  if (s.IsNumber() || s.IsEmpty()) return TFormulaValue(1.0);
  if (s.IsString()) return TFormulaValue(2.0);
  if (s.IsBoolean()) return TFormulaValue(4.0);
  return TFormulaValue(16.0);
}

TFormulaValue TIsRefToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  if (!v.IsCellAddress()) return Bool(false);
  TAddressArray addresses;
  if (GetRange(v, addresses, Err::ErrRef) != NoErrorValue) return Bool(false);
  if (addresses.size() == 1) return Bool(true);
  if (addresses.size() == 2)
    return Bool(addresses[0].Xls == addresses[1].Xls && addresses[0].Sheet == addresses[1].Sheet);
  return Bool(false);
}

}  // namespace dedodiv

// ------------------------ CELL, SHEET, SHEETS, ISFORMULA and FORMULATEXT

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

enum class TCellInfo { Address, Col, Contents, FileName, Prefix, Protect, Row, Type, Width };

// The info words, lower case, in the languages they are written in.
const std::unordered_map<UString, TCellInfo>& CellInfoWords() {
  static const std::unordered_map<UString, TCellInfo> words = [] {
    std::unordered_map<UString, TCellInfo> m;
    const auto add = [&m](TCellInfo kind, std::initializer_list<const char16_t*> names) {
      for (const char16_t* n : names) m.emplace(UString(n), kind);
    };
    add(TCellInfo::Address, {u"address", u"adres", u"adress", u"adresse", u"cím", u"direccion", u"dirección",
                             u"enderezo", u"endereço", u"indirizzo", u"odkaz", u"osoite", u"адрес", u"адреса",
                             u"мекенжай"});
    add(TCellInfo::Col, {u"col", u"colonne", u"columna", u"kol", u"kolom", u"kolonne", u"kolumna", u"oszlop",
                         u"sarake", u"sloupec", u"spalte", u"stĺpec", u"баған", u"стовпець", u"столбец"});
    add(TCellInfo::Contents, {u"contents", u"contenido", u"contenu", u"contenuto", u"conteúdo", u"indhold",
                              u"inhalt", u"inhoud", u"innehåll", u"innhold", u"içerik", u"obsah", u"sadržaj",
                              u"sisältö", u"tartalom", u"zawartość", u"вміст", u"мазмұны"});
    add(TCellInfo::FileName, {u"filename", u"bestandsnaam", u"dateiname", u"dosyaadi", u"filnamn", u"filnavn",
                              u"nazwa_pliku", u"nombrearchivo", u"nome.arquivo", u"nome.ficheiro", u"nomeficheiro",
                              u"nomefile", u"nomfichier", u"názevsouboru", u"názovsúboru", u"tiedostonnimi",
                              u"имяфайла", u"файлатауы"});
    add(TCellInfo::Prefix, {u"prefix", u"előtag", u"etuliite", u"prefijo", u"prefiks", u"prefisso", u"prefixe",
                            u"prefixo", u"präfix", u"voorvoegsel", u"önek", u"префикс", u"префікс"});
    add(TCellInfo::Protect, {u"protect", u"bescherming", u"beskyt", u"beskytt", u"koruma", u"ochrona", u"protege",
                             u"proteger", u"proteggi", u"schutz", u"skydd", u"suojaus", u"védett", u"zámek",
                             u"захист", u"защита", u"қорғаныс"});
    add(TCellInfo::Row, {u"row", u"fila", u"ligne", u"lin", u"rad", u"redak", u"riadok", u"riga", u"rij", u"rivi",
                         u"række", u"sor", u"vrstica", u"wiersz", u"zeile", u"řádek", u"жол", u"рядок", u"строка"});
    add(TCellInfo::Type, {u"type", u"tipo", u"typ", u"tyyppi", u"típus", u"tür", u"vrsta", u"тип", u"түр"});
    add(TCellInfo::Width, {u"width", u"ancho", u"bredd", u"bredde", u"breedte", u"breite", u"genişlik", u"largeur",
                           u"larghezza", u"largura", u"leveys", u"szerokość", u"széles", u"širina", u"šírka",
                           u"šířka", u"ені", u"ширина"});
    return m;
  }();
  return words;
}

UString FileNamePart(const UString& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == UString::npos ? path : path.substr(slash + 1);
}

TFormulaValue CellInfo(TCellInfo kind, const TAddress& a, TWorkbookInfo& info, TCalcState& calcState,
                       TCalcStack calcStack) {
  TFormulaWorkbook* xls = BookOf(a);
  switch (kind) {
    case TCellInfo::Row: return TFormulaValue(static_cast<double>(a.Row));
    case TCellInfo::Col: return TFormulaValue(static_cast<double>(a.Col));
    case TCellInfo::Address: {
      UString sheet;
      if (xls != info.Xls || a.Sheet != info.SheetIndexBase1) {
        sheet = xls->GetSheetName(a.Sheet);
        if (xls != info.Xls && !a.BookName.empty()) sheet = u"[" + a.BookName + u"]" + sheet;
      }
      const TCellAddress address = TCellAddress::Create(sheet, a.Row, a.Col, true, true);
      const bool r1c1 = info.Xls != nullptr && info.Xls->Get_OptionsR1C1();
      return TFormulaValue(r1c1 ? address.CellRefR1C1(a.Row, a.Col) : address.CellRef());
    }
    case TCellInfo::Contents:
      return xls->GetCellValueAndRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack).ToFormulaValue();
    case TCellInfo::FileName:
      return TFormulaValue(u"[" + FileNamePart(xls->Get_ActiveFileName()) + u"]" + xls->GetSheetName(a.Sheet));
    case TCellInfo::Prefix: {
      if (!xls->GetCellValueNoRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack).IsString())
        return TFormulaValue(UString());
      switch (xls->GetFormat(xls->GetCellFormat(a.Sheet, a.Row, a.Col)).HAlignment) {
        case THZozAlignment::center:
        case THZozAlignment::center_across_selection: return TFormulaValue(UString(u"^"));
        case THZozAlignment::right: return TFormulaValue(UString(u"\""));
        case THZozAlignment::fill: return TFormulaValue(UString(u"\\"));
        default: return TFormulaValue(UString(u"'"));
      }
    }
    case TCellInfo::Protect:
      return TFormulaValue(xls->GetFormat(xls->GetCellFormat(a.Sheet, a.Row, a.Col)).Locked ? 1.0 : 0.0);
    case TCellInfo::Type: {
      const TCellValue v = xls->GetCellValueAndRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack);
      const TFormulaValue f = v.ToFormulaValue();
      if (f.IsEmpty()) return TFormulaValue(UString(u"b"));
      return TFormulaValue(UString(f.IsString() ? u"l" : u"v"));
    }
    case TCellInfo::Width: {
      const double w = ZozMath::Round(xls->GetColWidth(a.Sheet, a.Col, true) / 256.0 - 0.75);
      return TFormulaValue(w < 0 ? 0.0 : w);
    }
  }
  return TFormulaValue(Err::ErrValue);
}

// The addresses of a reference value: one cell, or the two corners of one
// area; empty for anything else.
std::vector<TAddress> ReferenceCorners(const TFormulaValue& v) {
  if (v.IsCellAddress()) return v.AsCellAddress();
  if (v.IsCellRange()) return v.AsCellRange();
  return {};
}

}  // namespace

TFormulaValue TCellToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  if (FArgCount < 2) {
    list.FlushOperands(FArgCount);
    return TFormulaValue(Err::ErrNA);
  }
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrRef, false);
  TFormulaValue fail;
  if (err != NoErrorValue)
    fail = TFormulaValue(err);
  else if (array != nullptr || !AddressHasValue(first) || first.Xls != last.Xls || first.Sheet != last.Sheet ||
           first.Sheet < 1 || first.Sheet > 65531 || first.Xls == nullptr)
    fail = TFormulaValue(Err::ErrValue);
  if (!fail.IsEmpty()) {
    list.Flush();
    return fail;
  }
  const TFormulaValue kind =
      ConvertToAllowedObject(UnPackToFirstElement(list.EvaluateToken(info, calcState, calcStack)), info.Dates1904);
  if (kind.IsError()) return kind;
  const UString text = FunctionValueText(kind);
  if (text.empty()) return TFormulaValue(Err::ErrValue);
  const auto& words = CellInfoWords();
  const auto found = words.find(String_ToLower(text, CultureInfo::CurrentCulture));
  if (found == words.end()) return TFormulaValue(Err::ErrValue);
  return CellInfo(found->second, first, info, calcState, calcStack);
}

TFormulaValue TSheetToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  if (FArgCount == 0) return TFormulaValue(static_cast<double>(info.SheetIndexBase1));
  const int32_t start = list.SavePosition();
  const TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  if (v.IsError() && v.AsError() == Err::ErrNA) {
    list.RestorePosition(start);
    const TFormulaValue w =
        ConvertToAllowedObject(UnPackToFirstElement(list.EvaluateToken(info, calcState, calcStack)), info.Dates1904);
    const int32_t sheet = info.Xls == nullptr ? 0 : info.Xls->GetSheetIndex(FunctionValueText(w), false);
    return sheet >= 1 ? TFormulaValue(static_cast<double>(sheet)) : TFormulaValue(Err::ErrNA);
  }
  if (v.IsError()) return v;
  const std::vector<TAddress> corners = ReferenceCorners(v);
  if (corners.size() == 1 || (corners.size() == 2 && corners[0].Xls == corners[1].Xls))
    return TFormulaValue(static_cast<double>(corners[0].Sheet));
  return TFormulaValue(Err::ErrName);
}

TFormulaValue TSheetsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  if (FArgCount == 0)
    return TFormulaValue(static_cast<double>(info.Xls == nullptr ? 0 : info.Xls->Get_SheetCount()));
  const int32_t start = list.SavePosition();
  const TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  if (v.IsError() && v.AsError() == Err::ErrNA) {
    list.RestorePosition(start);
    const TFormulaValue w =
        ConvertToAllowedObject(UnPackToFirstElement(list.EvaluateToken(info, calcState, calcStack)), info.Dates1904);
    return TFormulaValue(w.IsString() ? Err::ErrValue : Err::ErrNA);
  }
  if (v.IsError()) return v;
  const std::vector<TAddress> corners = ReferenceCorners(v);
  if (corners.size() == 1) return TFormulaValue(1.0);
  if (corners.size() == 2 && corners[0].Xls == corners[1].Xls)
    return TFormulaValue(static_cast<double>(std::abs(corners[1].Sheet - corners[0].Sheet) + 1));
  return TFormulaValue(Err::ErrName);
}

TFormulaValue TFormulaInfoToken::OneCell(const TAddress& a, TCalcState& calcState, TCalcStack calcStack) const {
  if (a.Xls == nullptr) return IsText ? TFormulaValue(Err::ErrNA) : TFormulaValue(false);
  const TCellValue v = BookOf(a)->GetCellValueNoRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack);
  if (!IsText) return TFormulaValue(v.IsFormula());
  if (!v.IsFormula()) return TFormulaValue(Err::ErrNA);
  return TFormulaValue(v.AsFormula().FText);
}

TFormulaValue TFormulaInfoToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = list.EvaluateTokenRef(info, calcState, calcStack);
  const std::vector<TAddress> corners = ReferenceCorners(v);
  if (corners.size() == 1 && v.IsCellAddress()) return OneCell(corners[0], calcState, calcStack);
  if (corners.size() != 2 || corners[0].Xls != corners[1].Xls || corners[0].Sheet != corners[1].Sheet)
    return TFormulaValue(Err::ErrName);
  int32_t s1 = corners[0].Sheet, s2 = corners[1].Sheet;
  int32_t r1 = corners[0].Row, c1 = corners[0].Col, r2 = corners[1].Row, c2 = corners[1].Col;
  OrderRange(s1, s2, r1, c1, r2, c2);
  const int64_t rows = int64_t{r2} - r1 + 1, cols = int64_t{c2} - c1 + 1;
  if (rows * cols > MaxArrayCells) return TFormulaValue(Err::ErrNum);
  TFormulaValue r = TFormulaValue::Create(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TFormulaValue one =
          OneCell(TAddress{corners[0].Xls, corners[0].BookName, s1, r1 + i, c1 + j}, calcState, calcStack);
      r.SetItems(i, j, one.AsSingleValue());
    }
  return r;
}

}  // namespace dedodiv
