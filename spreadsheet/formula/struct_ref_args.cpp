// Structured-reference arguments: the tag-list reader with its order rules,
// the section keywords (through the formula word switch), and the writer
// with escaping and the bracketing rules of one, two or more elements.

#include "spreadsheet/formula/struct_ref_args.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/core_switch.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv::StructRefArgs {

namespace {

constexpr uint32_t Bit(TStructRefSection s) { return 1u << static_cast<int32_t>(s); }

UString Unescape(const UString& s) {
  UString r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\'') {
      if (++i >= s.size()) break;
    }
    r += s[i];
  }
  return r;
}

class TReader {
 public:
  TReader(const UString& text, const UString& tableName, const ITableDefinition* table, IWorkbookSheets* xls,
          int32_t sheet)
      : FText(text), FTableName(tableName), FTable(table), FXls(xls), FSheet(sheet) {}

  TStructRefArgs Read() {
    TStructRefArgs a;
    if (FTable && FTable->Get_ColumnCount() > 0) {
      a.FirstColId = FTable->ColumnFromPos(0).Id;
      a.LastColId = FTable->ColumnFromPos(FTable->Get_ColumnCount() - 1).Id;
    } else {
      a.FirstColId = a.LastColId = -1;
    }
    if (FText.empty()) return a;
    if (SkipWhiteSpace()) a.SpacedBrackets = true;
    if (FPos < FText.size()) {
      const char16_t c = FText[FPos];
      if (c == u'@') {
        FPos++;
        a.Section |= Bit(TStructRefSection::ThisRow);
        SkipWhiteSpace();
        if (FPos < FText.size() && FText[FPos] == u'[') ReadTags(a);
        else AnalyzeRef(a, Unescape(FText.substr(FPos)), true, FPos);
      } else if (c == u'[') {
        ReadTags(a);
      } else {
        AnalyzeRef(a, Unescape(FText), true, 0);
      }
    }
    if (Char_IsWhitespace(FText.back())) a.SpacedBrackets = true;
    return a;
  }

 private:
  const UString& FText;
  const UString& FTableName;
  const ITableDefinition* FTable;
  IWorkbookSheets* FXls;
  int32_t FSheet;
  size_t FPos = 0;

  UString RefText() const { return TextWithArgs(FTableName, FText); }
  int32_t FullPos(size_t pos) const { return static_cast<int32_t>(FTableName.size() + pos + 1); }

  bool SkipWhiteSpace() {
    const size_t start = FPos;
    while (FPos < FText.size() && Char_IsWhitespace(FText[FPos])) FPos++;
    return FPos > start;
  }

  [[noreturn]] void Unexpected(char16_t c, size_t pos) const {
    TZozMessages::ThrowException(TZozErr::ErrUnexpectedChar, {UString(1, c), FullPos(pos), RefText()});
  }

  void ReadTags(TStructRefArgs& a) {
    enum class TLast { Nothing, Item, Comma, Colon } last = TLast::Nothing;
    bool colonSeen = false;
    while (FPos < FText.size()) {
      SkipWhiteSpace();
      if (FPos >= FText.size()) break;
      const size_t start = FPos;
      const char16_t c = FText[FPos];
      if (c == u',') {
        if (last != TLast::Item) Unexpected(c, start);
        FPos++;
        if (FPos < FText.size() && Char_IsWhitespace(FText[FPos])) a.SpacedComma = true;
        last = TLast::Comma;
      } else if (c == u':') {
        if (last != TLast::Item || colonSeen) Unexpected(c, start);
        FPos++;
        colonSeen = true;
        last = TLast::Colon;
      } else if (c == u'[') {
        if (last == TLast::Item) Unexpected(c, start);
        AnalyzeRef(a, ReadBetweenBrackets(), !colonSeen, start);
        last = TLast::Item;
      } else if (last == TLast::Comma) {
        // A column name without brackets as the last item, as some writers
        // store "[@Col]" ("[#This Row],Col").
        AnalyzeRef(a, Unescape(ReadBareLastItem()), !colonSeen, start);
        last = TLast::Item;
      } else {
        Unexpected(c, start);
      }
      SkipWhiteSpace();
    }
  }

  // The rest of the text, trailing blanks left out; it may hold no
  // brackets, commas or colons of its own.
  UString ReadBareLastItem() {
    size_t end = FText.size();
    while (end > FPos && Char_IsWhitespace(FText[end - 1])) end--;
    for (size_t i = FPos; i < end; ++i) {
      const char16_t c = FText[i];
      if (c == u'\'') {
        ++i;
        continue;
      }
      if (c == u'[' || c == u']' || c == u',' || c == u':') Unexpected(c, i);
    }
    const UString item = FText.substr(FPos, end - FPos);
    FPos = FText.size();
    return item;
  }

  UString ReadBetweenBrackets() {
    const size_t open = FPos;
    FPos++;
    UString r;
    while (FPos < FText.size() && FText[FPos] != u']') {
      if (FText[FPos] == u'\'') {
        FPos++;
        if (FPos >= FText.size()) break;
      }
      r += FText[FPos++];
    }
    if (FPos >= FText.size())
      TZozMessages::ThrowException(TZozErr::ErrMissingSquareBracket, {RefText(), FullPos(open)});
    FPos++;
    return r;
  }

  void AnalyzeRef(TStructRefArgs& a, const UString& item, bool firstRole, size_t) {
    UString lower;
    for (char16_t c : item) lower += Char_ToLowerInvariant(c);
    switch (CoreSwitch::HashAnalyzeRef(lower)) {
      case 33: a.Section |= Bit(TStructRefSection::All); return;
      case 37: a.Section |= Bit(TStructRefSection::Data); return;
      case 46: a.Section |= Bit(TStructRefSection::Headers); return;
      case 55: a.Section |= Bit(TStructRefSection::ThisRow); return;
      case 56: a.Section |= Bit(TStructRefSection::Totals); return;
      default: break;
    }
    int32_t id = -1;
    if (FTable) {
      id = FTable->ColumnFromName(item, FXls, FSheet).Id;
      if (id <= 0) TZozMessages::ThrowException(TZozErr::ErrStructRefNoColumn, {item, RefText()});
    }
    if (firstRole) {
      a.FirstColId = id;
      a.FirstColStr = item;
    } else {
      a.LastColStr = item;
    }
    a.LastColId = id;
  }
};

UString Escape(bool writingXlsx, const UString& text, bool doEscape) {
  if (!doEscape) return text;
  UString r;
  for (char16_t c : text) {
    if (c == u'[' || c == u']' || c == u'#' || c == u'\'' || (c == u'@' && !writingXlsx)) r += u'\'';
    r += c;
  }
  return r;
}

struct TWriter {
  bool WritingXlsx;
  bool SpacedComma;
  UString Text;
  int32_t Count = 0;
  bool IsBracketed = false;

  void Append(const UString& arg, bool isLast, bool doEscape) {
    const UString escaped = Escape(WritingXlsx, arg, doEscape);
    if (Count == 0) {
      if (!escaped.empty() && (Char_IsWhitespace(escaped.front()) || Char_IsWhitespace(escaped.back()))) {
        Text += u"[" + escaped + u"]";
        IsBracketed = true;
      } else {
        Text += escaped;
      }
    } else {
      if (Count == 1 && !IsBracketed && Text != u"@") {
        Text = u"[" + Text + u"]";
        IsBracketed = true;
      }
      if (Text != u"@") Text += isLast ? u":" : SpacedComma ? u", " : u",";
      Text += u"[" + escaped + u"]";
    }
    Count++;
  }
};

}  // namespace

UString TextWithArgs(const UString& tableName, const UString& argsText) {
  bool blank = true;
  for (char16_t c : argsText)
    if (!Char_IsWhitespace(c)) blank = false;
  return blank ? tableName + u"[]" : tableName + u"[" + argsText + u"]";
}

TStructRefArgs Parse(const UString& argsText, const UString& tableName, const ITableDefinition* table,
                     IWorkbookSheets* xls, int32_t sheet) {
  return TReader(argsText, tableName, table, xls, sheet).Read();
}

UString Text(const TStructRefArgs& args, bool writingXlsx, const ITableDefinition* table, IWorkbookSheets* xls,
             int32_t sheet, bool& refError) {
  refError = false;
  TWriter w{writingXlsx, args.SpacedComma, {}};
  static const struct {
    TStructRefSection Section;
    const char16_t* Keyword;
  } Sections[] = {{TStructRefSection::All, u"#All"},
                  {TStructRefSection::Headers, u"#Headers"},
                  {TStructRefSection::Data, u"#Data"},
                  {TStructRefSection::Totals, u"#Totals"},
                  {TStructRefSection::ThisRow, u"#This Row"}};
  for (const auto& s : Sections) {
    if (!(args.Section & Bit(s.Section))) continue;
    if (s.Section == TStructRefSection::ThisRow && !writingXlsx) w.Append(u"@", false, false);
    else w.Append(s.Keyword, false, false);
  }
  if (!args.FirstColStr.empty()) {
    UString first = args.FirstColStr, last = args.LastColStr;
    if (table && args.FirstColId >= 0) {
      first = table->ColumnFromId(args.FirstColId, xls, sheet).Name;
      if (!args.LastColStr.empty()) last = table->ColumnFromId(args.LastColId, xls, sheet).Name;
      if (first.empty() || (!args.LastColStr.empty() && last.empty())) {
        refError = true;
        return TFormulaMessages::ErrString(TZozFormulaErrorValue::ErrRef);
      }
    }
    w.Append(first, false, true);
    if (!args.LastColStr.empty()) w.Append(last, true, true);
  }
  return args.SpacedBrackets ? u" " + w.Text + u" " : w.Text;
}

bool ResolveArea(TStructRefArgs& args, const ITableDefinition& table, int32_t thisRow, IWorkbookSheets* xls,
                 int32_t sheet, TXlsCellRange& area, TZozFormulaErrorValue& error) {
  const TXlsCellRange range = table.Get_Range();
  const int32_t header = table.Get_HasHeaderRow() ? 1 : 0;
  const int32_t totals = table.Get_HasTotalsRow() ? 1 : 0;
  const uint32_t sections = args.Section == 0 ? Bit(TStructRefSection::Data) : args.Section;
  auto has = [&](TStructRefSection s) { return (sections & Bit(s)) != 0; };
  auto fail = [&](TZozFormulaErrorValue e) {
    error = e;
    return false;
  };

  int32_t first = 0, last = 0;
  if (has(TStructRefSection::All)) {
    first = range.Top;
    last = range.Bottom;
  } else if (has(TStructRefSection::Data)) {
    first = range.Top + (has(TStructRefSection::Headers) ? 0 : header);
    last = range.Bottom - (has(TStructRefSection::Totals) ? 0 : totals);
  } else if (has(TStructRefSection::Headers)) {
    if (!header) return fail(TZozFormulaErrorValue::ErrRef);
    first = last = range.Top;
  } else if (has(TStructRefSection::Totals)) {
    if (!totals) return fail(TZozFormulaErrorValue::ErrRef);
    first = last = range.Bottom;
  } else {
    if (thisRow < range.Top + header || thisRow > range.Bottom - totals) return fail(TZozFormulaErrorValue::ErrValue);
    first = last = thisRow;
  }
  if (first < 0 || last < 0) return fail(TZozFormulaErrorValue::ErrRef);

  const int32_t count = table.Get_ColumnCount();
  if (args.FirstColId < 0) {
    if (!args.FirstColStr.empty()) args.FirstColId = table.ColumnFromName(args.FirstColStr, xls, sheet).Id;
    else args.FirstColId = count > 0 ? table.ColumnFromPos(0).Id : -1;
  }
  if (args.LastColId < 0) {
    if (!args.LastColStr.empty()) args.LastColId = table.ColumnFromName(args.LastColStr, xls, sheet).Id;
    else if (!args.FirstColStr.empty()) args.LastColId = args.FirstColId;
    else args.LastColId = count > 0 ? table.ColumnFromPos(count - 1).Id : -1;
  }
  const int32_t left = table.ColumnInGridFromId(args.FirstColId);
  const int32_t right = table.ColumnInGridFromId(args.LastColId);
  if (left < 0 || right < 0) return fail(TZozFormulaErrorValue::ErrRef);
  area = TXlsCellRange::Create(first, left, last, right);
  return true;
}

}  // namespace dedodiv::StructRefArgs
