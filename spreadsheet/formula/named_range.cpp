// Defined-name descriptions: the valid-name rule and the built-in names.

#include "spreadsheet/formula/named_range.h"

#include <array>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

constexpr int32_t kInternalCount = 14;

const std::array<const char16_t*, kInternalCount> kXlsxInternal = {
    u"_xlnm.Consolidate_Area", u"_xlnm.Auto_Open",     u"_xlnm.Auto_Close",      u"_xlnm.Extract",
    u"_xlnm.Database",         u"_xlnm.Criteria",      u"_xlnm.Print_Area",      u"_xlnm.Print_Titles",
    u"_xlnm.Recorder",         u"_xlnm.Data_Form",     u"_xlnm.Auto_Activate",   u"_xlnm.Auto_Deactivate",
    u"_xlnm.Sheet_Title",      u"_xlnm._FilterDatabase"};

}  // namespace

TXlsNamedRange TXlsNamedRange::Create(const UString& name, int32_t sheetIndex, int32_t top, int32_t left,
                                      int32_t bottom, int32_t right, int32_t optionFlags,
                                      const UString& rangeFormula) {
  return Create(name, 0, sheetIndex, top, left, bottom, right, optionFlags, rangeFormula);
}

TXlsNamedRange TXlsNamedRange::Create(const UString& name, int32_t nameSheetIndex, int32_t sheetIndex, int32_t top,
                                      int32_t left, int32_t bottom, int32_t right, int32_t optionFlags,
                                      const UString& rangeFormula, const UString& comment) {
  TXlsNamedRange r;
  r.Name = name;
  r.NameSheetIndex = nameSheetIndex;
  r.SheetIndex = sheetIndex;
  r.Top = top;
  r.Left = left;
  r.Bottom = bottom;
  r.Right = right;
  r.OptionFlags = optionFlags;
  r.RangeFormula = rangeFormula;
  r.Comment = comment;
  return r;
}

TXlsNamedRange TXlsNamedRange::Create(const UString& name, int32_t nameSheetIndex, int32_t optionFlags,
                                      const UString& rangeFormula) {
  return Create(name, nameSheetIndex, 0, 0, 0, 0, 0, optionFlags, rangeFormula);
}

bool TXlsNamedRange::IsNull() const {
  return Name.empty() && OptionFlags == 0 && Top == 0 && Left == 0 && Bottom == 0 && Right == 0;
}

TXlsNamedRange TXlsNamedRange::Dec() const {
  TXlsNamedRange r = *this;
  --r.Top;
  --r.Left;
  --r.Bottom;
  --r.Right;
  return r;
}

UString TXlsNamedRange::GetInternalName(TInternalNameRange name) {
  return UString(1, static_cast<char16_t>(name));
}

UString TXlsNamedRange::GetInternal(const UString& defName, bool& isInternal) {
  for (int32_t i = 0; i < kInternalCount; ++i) {
    if (defName == kXlsxInternal[static_cast<size_t>(i)]) {
      isInternal = true;
      return UString(1, static_cast<char16_t>(i));
    }
  }
  isInternal = false;
  return defName;
}

UString TXlsNamedRange::GetXlsxInternal(const UString& biff8Name) {
  if (biff8Name.size() == 1 && biff8Name[0] < kInternalCount) return kXlsxInternal[biff8Name[0]];
  return biff8Name;
}

bool TXlsNamedRange::InvalidUnicodeChar(char16_t ch) {
  if (ch <= 0x40) return !(ch == u'.' || ch == u'?' || (ch >= u'0' && ch <= u'9'));
  switch (ch) {
    case u'[': case u']': case u'{': case u'}': case u'~':
      return true;
    default:
      break;
  }
  if (ch >= 0x7F && ch <= 0xBF) {
    const bool allowed = ch == 0xA1 || ch == 0xA4 || ch == 0xA7 || ch == 0xA8 || ch == 0xAA ||
                         (ch >= 0xAF && ch <= 0xBA) || (ch >= 0xBC && ch <= 0xBF);
    return !allowed;
  }
  return false;
}

bool TXlsNamedRange::InvalidUnicodeName(const UString& name) {
  for (char16_t ch : name)
    if (InvalidUnicodeChar(ch)) return true;
  return false;
}

bool TXlsNamedRange::IsValidRangeName(const UString& name, bool& isInternal) {
  isInternal = false;
  if (name.empty() || name.size() > 254) return false;
  if (name.size() == 1 && name[0] < kInternalCount) {
    isInternal = true;
    return true;
  }
  if (InvalidUnicodeName(name)) return false;
  const char16_t first = name[0];
  if (first < u'A' || first == 0x061F || Char_IsDigit(first)) return false;
  return !TCellAddress::NameIsReserved(name);
}

std::unique_ptr<TParsedTokenList> TXlsNamedRange::GetFormulaData(TFormulaWorkbook* xls, int32_t baseOfs) const {
  if (!RangeFormula.empty()) {
    bool blank = true;
    for (char16_t c : RangeFormula) blank = blank && c <= u' ';
    if (blank) return std::make_unique<TParsedTokenList>();
    const int32_t defaultSheet = NameSheetIndex > 0 ? NameSheetIndex - baseOfs + 1 : 1;
    const UString sheetText = TCellAddress::QuoteSheet(xls->GetSheetName(defaultSheet));
    // The definition is read with or without the "=" a cell formula starts with.
    const size_t first = RangeFormula.find_first_not_of(u" \t\r\n");
    const UString text = RangeFormula[first] == u'=' ? RangeFormula : u"=" + RangeFormula;
    TFormulaConvertTextToInternal parser(xls, xls->Get_ActiveSheet(), true, text, true, true, true,
                                         sheetText, TFmReturnType::Ref, false);
    parser.Parse();
    return parser.GetTokens();
  }
  if (SheetIndex < 0 && Left < 0 && Right < 0 && Top < 0 && Bottom < 0) return std::make_unique<TParsedTokenList>();
  const int32_t externSheet = xls->AddSheetRef(SheetIndex - baseOfs + 1);
  TBaseParsedToken* token;
  if (Top == Bottom && Left == Right)
    token = new TRef3dToken(Ptg::Ref3d, externSheet, Top - baseOfs, static_cast<int16_t>(Left - baseOfs), true, true);
  else
    token = new TArea3dToken(Ptg::Area3d, externSheet, Top - baseOfs, Bottom - baseOfs,
                             static_cast<int16_t>(Left - baseOfs), static_cast<int16_t>(Right - baseOfs), true, true,
                             true, true);
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
}

}  // namespace dedodiv
