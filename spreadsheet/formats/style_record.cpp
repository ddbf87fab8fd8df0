#include "spreadsheet/formats/style_record.h"

#include "spreadsheet/core/string_ops.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {


namespace {

const char16_t* const kInternalNames[TBuiltInStyles::Count] = {
    u"Normal", u"RowLevel_", u"ColLevel_", u"Comma", u"Currency", u"Percent", u"Comma [0]", u"Currency [0]",
    u"Hyperlink", u"Followed Hyperlink", u"Note", u"Warning Text", u"Emphasis 1 (obsolete)",
    u"Emphasis 2 (obsolete)", u"Emphasis 3 (obsolete)", u"Title", u"Heading 1", u"Heading 2", u"Heading 3",
    u"Heading 4", u"Input", u"Output", u"Calculation", u"Check Cell", u"Linked Cell", u"Total", u"Good", u"Bad",
    u"Neutral", u"Accent1", u"20% - Accent1", u"40% - Accent1", u"60% - Accent1", u"Accent2", u"20% - Accent2",
    u"40% - Accent2", u"60% - Accent2", u"Accent3", u"20% - Accent3", u"40% - Accent3", u"60% - Accent3",
    u"Accent4", u"20% - Accent4", u"40% - Accent4", u"60% - Accent4", u"Accent5", u"20% - Accent5",
    u"40% - Accent5", u"60% - Accent5", u"Accent6", u"20% - Accent6", u"40% - Accent6", u"60% - Accent6",
    u"Explanatory Text"};

TStyleCategory CategoryOf(int32_t id) {
  using C = TStyleCategory;
  if (id == 0 || (id >= 26 && id <= 28)) return C::GoodBadNeutral;
  if (id >= 3 && id <= 7) return C::NumberFormat;
  if (id >= 12 && id <= 14) return C::ThemedCell;
  if ((id >= 15 && id <= 19) || id == 25) return C::TitleHeading;
  if (id >= 29 && id <= 52) return C::ThemedCell;
  return C::DataModel;  // 1, 2, 8-11, 20-24, 53
}

// Simple case folding of the names compared ignoring case.
char16_t Fold(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  return c;
}

int32_t CompareIgnoreCase(const UString& a, const UString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithIgnoreCase(const UString& text, const UString& prefix) {
  return text.size() >= prefix.size() && CompareIgnoreCase(text.substr(0, prefix.size()), prefix) == 0;
}

UString Trim(const UString& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= 0x20) ++b;
  while (e > b && s[e - 1] <= 0x20) --e;
  return s.substr(b, e - b);
}

TExcelString NameString(const UString& name) { return TExcelString::Create(TStrLenLength::is16bits, name, false); }

}  // namespace

UString TBuiltInStyles::GetName(int32_t id, int32_t level) {
  if (id >= 0 && id < Count) {
    UString name = kInternalNames[id];
    if (id == 1 || id == 2) name += Convert::ToString(static_cast<int64_t>(level) + 1, CultureInfo::InvariantCulture);
    return name;
  }
  return u"INTERNAL__" + Convert::ToString(static_cast<int64_t>(id), CultureInfo::InvariantCulture);
}

int32_t TBuiltInStyles::GetIdAndLevel(const UString& name, int32_t& level) {
  level = 0;
  if (name.empty()) return 0;
  UString n = Trim(name);
  if (CompareIgnoreCase(n, u"Normal") == 0) return 0;
  for (int32_t id = 3; id < Count; ++id)
    if (CompareIgnoreCase(n, kInternalNames[id]) == 0) return id;
  for (int32_t id = 1; id <= 2; ++id) {
    UString prefix = kInternalNames[id];
    if (StartsWithIgnoreCase(n, prefix) && n.size() == prefix.size() + 1) {
      char16_t digit = n.back();
      if (digit >= u'1' && digit <= u'9') {
        level = digit - u'1';
        return id;
      }
    }
  }
  return -1;
}

TStyleCategory TBuiltInStyles::GetCategory(int32_t id) {
  return (id >= 0 && id < Count) ? CategoryOf(id) : TStyleCategory::Custom;
}

TZozFormat TBuiltInStyles::GetInternalNameDef(int32_t id) {
  if (id < 0) return TZozFormat::Null();
  TZozFormat f = TZozFormat::CreateStandard2007();
  f.IsStyle = true;
  auto rgb = [](uint8_t r, uint8_t g, uint8_t b) { return TExcelColor::FromArgb(r, g, b, 0); };
  auto theme = [](TThemeColor c, double tint = 0) { return TExcelColor::FromTheme(c, tint); };
  auto fill = [&f](const TExcelColor& color) {
    f.FillPattern.Pattern = TZozPatternStyle::Solid;
    f.FillPattern.FgColor = color;
  };
  auto borders = [&f](TZozBorderStyle style, const TExcelColor& color) { f.Borders.SetAllBorders(style, color); };
  auto fontColor = [&f](const TExcelColor& color) { f.Font.FColor = color; };
  auto bold = [&f] { f.Font.FStyle.Include(TZozFontStyles::Bold); };
  auto heading = [&](int32_t size20) {
    if (size20 > 0) f.Font.FSize20 = size20;
    fontColor(theme(TThemeColor::Foreground2));
    bold();
  };
  // Font colour and fill (Good, Bad, Neutral), and the boxed styles with their borders.
  auto colored = [&](const TExcelColor& font, const TExcelColor& fillColor) {
    fontColor(font);
    fill(fillColor);
  };
  auto boxed = [&](const TExcelColor& font, bool isBold, TZozBorderStyle border, const TExcelColor& borderColor,
                   const TExcelColor& fillColor) {
    colored(font, fillColor);
    if (isBold) bold();
    borders(border, borderColor);
  };
  auto hyperlink = [&](TThemeColor color) {
    fontColor(theme(color));
    f.Font.FUnderline = TZozUnderline::Single;
    f.VAlignment = TVZozAlignment::top;
    f.Locked = false;
  };

  if (id >= 29 && id <= 52) {
    const int32_t n = (id - 29) / 4;
    const TThemeColor accent = static_cast<TThemeColor>(static_cast<int32_t>(TThemeColor::Accent1) + n);
    switch ((id - 29) % 4) {
      case 0: colored(theme(TThemeColor::Background1), theme(accent)); break;
      case 1: fill(theme(accent, 0.799981688894314)); break;
      case 2: fill(theme(accent, 0.599993896298105)); break;
      default: colored(theme(TThemeColor::Background1), theme(accent, 0.399975585192419)); break;
    }
    return f;
  }

  switch (id) {
    case 3: f.Format = uR"x(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))x"; break;
    case 4: f.Format = uR"x(_("$"\ * #,##0.00_);_("$"\ * \(#,##0.00\);_("$"\ * "-"??_);_(@_))x"; break;
    case 6: f.Format = uR"x(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))x"; break;
    case 7: f.Format = uR"x(_("$"\ * #,##0_);_("$"\ * \(#,##0\);_("$"\ * "-"_);_(@_))x"; break;
    case 8: hyperlink(TThemeColor::HyperLink); break;
    case 9: hyperlink(TThemeColor::FollowedHyperLink); break;
    case 10:
      borders(TZozBorderStyle::Thin, rgb(178, 178, 178));
      fill(rgb(255, 255, 204));
      break;
    case 11: fontColor(rgb(255, 0, 0)); break;
    case 15:
      f.Font.FName = u"Cambria";
      heading(360);
      f.Font.FScheme = TFontScheme::Major;
      break;
    case 16:
      heading(300);
      f.Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Thick, theme(TThemeColor::Accent1));
      break;
    case 17:
      heading(260);
      f.Borders.Bottom =
          TZozOneBorder::Create(TZozBorderStyle::Thick, theme(TThemeColor::Accent1, 0.499984740745262));
      break;
    case 18:
      heading(0);
      f.Borders.Bottom =
          TZozOneBorder::Create(TZozBorderStyle::Medium, theme(TThemeColor::Accent1, 0.399975585192419));
      break;
    case 19: heading(0); break;
    case 20: boxed(rgb(63, 63, 118), false, TZozBorderStyle::Thin, rgb(127, 127, 127), rgb(255, 204, 153)); break;
    case 21: boxed(rgb(63, 63, 63), true, TZozBorderStyle::Thin, rgb(63, 63, 63), rgb(242, 242, 242)); break;
    case 22: boxed(rgb(250, 125, 0), true, TZozBorderStyle::Thin, rgb(127, 127, 127), rgb(242, 242, 242)); break;
    case 23:
      boxed(theme(TThemeColor::Background1), true, TZozBorderStyle::Double, rgb(63, 63, 63), rgb(165, 165, 165));
      break;
    case 24:
      fontColor(rgb(250, 125, 0));
      f.Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Double, rgb(255, 128, 1));
      break;
    case 25:
      bold();
      f.Borders.Top = TZozOneBorder::Create(TZozBorderStyle::Thin, theme(TThemeColor::Accent1));
      f.Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Double, theme(TThemeColor::Accent1));
      break;
    case 26: colored(rgb(0, 97, 0), rgb(198, 239, 206)); break;
    case 27: colored(rgb(156, 0, 6), rgb(255, 199, 206)); break;
    case 28: colored(rgb(156, 101, 0), rgb(255, 235, 156)); break;
    case 53:
      fontColor(rgb(127, 127, 127));
      f.Font.FStyle.Include(TZozFontStyles::Italic);
      break;
    default: break;  // 0-2, 5, 12-14 and ids past the table keep the standard format
  }
  return f;
}

TZozFormat TBuiltInStyles::GetDefaultStyle(int32_t id, int32_t) { return GetInternalNameDef(id); }

UString TStyleExRecord::Name() const {
  if (IsBuiltIn()) return TBuiltInStyles::GetName(BuiltInId(), byte_fields::GetByte(Data, 15));
  return StoredName();
}

UString TStyleExRecord::StoredName() const {
  int32_t n = GetWord(16);
  if (18 + 2 * static_cast<int64_t>(n) > DataSize()) {
    // A built-in style is found by its id all the same.
    if (IsBuiltIn()) return UString();
    throw ERangeError(u"Range check error");
  }
  UString name(static_cast<size_t>(n), u'\0');
  for (int32_t i = 0; i < n; ++i) name[static_cast<size_t>(i)] = static_cast<char16_t>(GetWord(18 + 2 * i));
  return name;
}

TBytes TStyleExRecord::XFProps() const {
  int64_t start = 18 + 2 * static_cast<int64_t>(GetWord(16));
  int64_t rest = DataSize() - start;
  if (rest <= 0 || rest >= 7000) return TBytes();
  return TBytes(Data.begin() + start, Data.end());
}

TStyleRecord::TStyleRecord(const UString& name, int32_t xf, int32_t builtinId, int32_t level, bool hidden,
                           bool customBuiltin, TStyleCategory category)
    : Category(category), XF(xf), BuiltinId(builtinId), iLevel(level), Hidden(hidden),
      CustomBuiltin(customBuiltin), FName(ValidateName(name)) {}

TStyleRecord::TStyleRecord(int32_t, const TBytes& data, const std::function<int32_t(int32_t)>& xfMap,
                           const TEncoding* encoding) {
  uint16_t first = byte_fields::GetWord(data, 0);
  XF = first & 0x0FFF;
  if (xfMap) XF = xfMap(XF);
  if (first & 0x8000) {
    BuiltinId = byte_fields::GetByte(data, 2);
    int32_t level = byte_fields::GetByte(data, 3);
    iLevel = level == 255 ? -1 : level;
    FName = TBuiltInStyles::GetName(BuiltinId, level);
    Category = TBuiltInStyles::GetCategory(BuiltinId);
  } else {
    BuiltinId = -1;
    iLevel = -1;
    FName = StrOps::GetBiff5String(encoding == nullptr, data, 2, encoding);
  }
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateBuiltIn(int32_t builtinId, int32_t xf, int32_t level) {
  return std::make_unique<TStyleRecord>(TBuiltInStyles::GetName(builtinId, level), xf, builtinId, level, false,
                                        false, TBuiltInStyles::GetCategory(builtinId));
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateUserDefined(const UString& name, int32_t xf, bool hidden) {
  return std::make_unique<TStyleRecord>(name, xf, -1, -1, hidden, false, TStyleCategory::Custom);
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateFromXlsx(const UString& name, int32_t xf, int32_t builtinId,
                                                           int32_t level, bool hidden, bool customBuiltin) {
  UString normalized = builtinId < 0 ? name : TBuiltInStyles::GetName(builtinId, level);
  return std::make_unique<TStyleRecord>(normalized, xf, builtinId, level, hidden, customBuiltin,
                                        TBuiltInStyles::GetCategory(builtinId));
}

UString TStyleRecord::ValidateName(const UString& name) {
  if (name.empty()) TZozMessages::ThrowException(TZozErr::ErrInvalidEmptyName);
  if (name.size() > 255) TZozMessages::ThrowException(TZozErr::ErrNameTooLong, {u"255"});
  return name;
}

UString TStyleRecord::ValidateNameNoError(const UString& name) {
  return (name.empty() || name.size() > 255) ? UString() : name;
}

void TStyleRecord::AddStyleEx(const TStyleExRecord& styleEx) {
  const UString stored = styleEx.StoredName();
  auto same = [this](const UString& name) {
    return String_Compare(name, FName, StringComparison::InvariantCultureIgnoreCase) == 0;
  };
  if (!same(stored) && !same(styleEx.Name())) return;
  StyleExName = stored == FName ? UString() : stored;
  Hidden = styleEx.Hidden();
  CustomBuiltin = styleEx.CustomBuitIn();
  Category = styleEx.Category();
  BuiltinId = styleEx.IsBuiltIn() ? styleEx.BuiltInId() : -1;
  XFProps = styleEx.XFProps();
}

std::unique_ptr<TBaseRecord> TStyleRecord::DoCopyTo(TSheetInfo*) const {
  // The fields are copied as they are: a name loaded from a file need not
  // pass the checks of the constructor that takes a new name.
  auto copy = std::make_unique<TStyleRecord>(u"-", XF, BuiltinId, iLevel, Hidden, CustomBuiltin, Category);
  copy->FName = FName;
  copy->XFProps = XFProps;
  copy->StyleExName = StyleExName;
  copy->IgnoreIt = IgnoreIt;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

int32_t TStyleRecord::StyleSize() const { return IsBiff8BuiltIn() ? 4 : 2 + NameString(FName).TotalSize(); }

int32_t TStyleRecord::SizeExNoHeaders() const {
  return 18 + 2 * static_cast<int32_t>(NameInStyleEx().size()) +
         (XFProps.empty() ? 4 : static_cast<int32_t>(XFProps.size()));
}

int32_t TStyleRecord::TotalSizeNoHeaders() const {
  if (IgnoreIt) return 0;
  return StyleSize() + (NeedsStyleEx() ? SizeExNoHeaders() + TRecordHeader::Len : 0);
}

int32_t TStyleRecord::TotalSize() const {
  if (IgnoreIt) return 0;
  return TotalSizeNoHeaders() + TRecordHeader::Len;
}

void TStyleRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  using namespace byte_fields;
  if (IgnoreIt) return;
  if (XF < 0 || static_cast<size_t>(XF) >= saveData.StylesSavedAtPos.size())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyXFDefs);
  int32_t saved = saveData.StylesSavedAtPos[static_cast<size_t>(XF)];
  Biff8Utils::CheckXF(saved);
  TBytes style(static_cast<size_t>(StyleSize()), 0);
  SetWord(style, 0, static_cast<uint16_t>(saved | (IsBiff8BuiltIn() ? 0x8000 : 0)));
  if (IsBiff8BuiltIn()) {
    SetByte(style, 2, static_cast<uint8_t>(BuiltinId));
    SetByte(style, 3, static_cast<uint8_t>((BuiltinId == 1 || BuiltinId == 2) ? iLevelBiff8() : 0xFF));
  } else {
    NameString(FName).CopyToPtr(style, 2);
  }
  dataStream.WriteHeader(Xlr::STYLE, static_cast<uint16_t>(style.size()));
  dataStream.Write(style.data(), style.size());
  if (!NeedsStyleEx()) return;

  TBytes ex(static_cast<size_t>(SizeExNoHeaders()), 0);
  SetWord(ex, 0, Xlr::STYLEEX);
  SetByte(ex, 12, static_cast<uint8_t>((IsBuiltInStyle() ? 1 : 0) | (Hidden ? 2 : 0) | (CustomBuiltin ? 4 : 0)));
  SetByte(ex, 13, static_cast<uint8_t>(Category));
  SetByte(ex, 14, static_cast<uint8_t>(IsBuiltInStyle() ? BuiltinId : 0xFF));
  SetByte(ex, 15, static_cast<uint8_t>(iLevelBiff8()));
  SetWord(ex, 16, static_cast<uint16_t>(NameInStyleEx().size()));
  int32_t pos = 18;
  for (char16_t c : NameInStyleEx()) {
    SetWord(ex, pos, c);
    pos += 2;
  }
  for (uint8_t b : XFProps) SetByte(ex, pos++, b);
  dataStream.WriteHeader(Xlr::STYLEEX, static_cast<uint16_t>(ex.size()));
  dataStream.Write(ex.data(), ex.size());
}

int32_t TStyleRecord::CompareTo(const TBaseRecord* other) const {
  auto* style = dynamic_cast<const TStyleRecord*>(other);
  if (!style) return 1;
  // The invariant culture's collation without case: the order styles are
  // saved in.
  return String_Compare(FName, style->FName, StringComparison::InvariantCultureIgnoreCase);
}

TStyleRecordList::TStyleRecordList()
    : TBaseRecordList<TStyleRecord>([](const TStyleRecord* a, const TStyleRecord* b) { return a->CompareTo(b); }) {}

UString TStyleRecordList::Key(const UString& name) {
  UString k = name;
  for (char16_t& c : k) c = Fold(c);
  return k;
}

void TStyleRecordList::OnAdd(TStyleRecord* record, int32_t) {
  if (record->XF == 0) FNormal = record;
  FStylesByName[Key(record->Name())] = record;
}

void TStyleRecordList::OnDelete(TStyleRecord* record, int32_t) {
  if (record->XF == 0) FNormal = nullptr;
  auto it = FStylesByName.find(Key(record->Name()));
  if (it != FStylesByName.end() && it->second == record) FStylesByName.erase(it);
}

bool TStyleRecordList::Find(const UString& name, TStyleRecord*& record) const {
  auto it = FStylesByName.find(Key(name));
  record = it == FStylesByName.end() ? nullptr : it->second;
  return record != nullptr;
}

bool TStyleRecordList::HasStyle(const UString& name) const {
  TStyleRecord* r = nullptr;
  return Find(name, r);
}

void TStyleRecordList::AddStyleEx(const TStyleExRecord& styleEx) {
  // A built-in style above id 9 is a STYLE record of its localized name; one
  // of ids 0 to 9 is a STYLE record of its id, and its STYLEEX may still hold
  // the localized name.
  TStyleRecord* r = nullptr;
  if (Find(styleEx.StoredName(), r) || Find(styleEx.Name(), r)) r->AddStyleEx(styleEx);
}

UString TStyleRecordList::GetStyleName(int32_t index) const {
  if (index < 0 || index >= Count()) TZozMessages::ThrowException(TZozErr::ErrStyleDoesntExists, {index});
  return Item(index)->Name();
}

int32_t TStyleRecordList::GetStyle(int32_t index) const {
  if (index < 0 || index >= Count()) TZozMessages::ThrowException(TZozErr::ErrStyleDoesntExists, {index});
  return Item(index)->XF;
}

int32_t TStyleRecordList::GetStyle(const UString& name) const {
  if (TStyleRecord::ValidateNameNoError(name).empty()) return -1;
  TStyleRecord* r = nullptr;
  return Find(name, r) ? r->XF : -1;
}

UString TStyleRecordList::GetStyleNameFromXF(int32_t xf) const {
  if (xf == 0) return FNormal ? FNormal->Name() : UString();
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FList[static_cast<size_t>(i)] && FList[static_cast<size_t>(i)]->XF == xf) return FList[static_cast<size_t>(i)]->Name();
  return UString();
}

bool TStyleRecordList::SearchByName(const UString& name, int32_t& index) {
  return FindBy(
      [&](const TStyleRecord* item) {
        return String_Compare(item->Name(), name, StringComparison::InvariantCultureIgnoreCase);
      },
      index);
}

void TStyleRecordList::SetStyle(const UString& name, int32_t xf) {
  TStyleRecord::ValidateName(name);
  int32_t index = 0;
  if (SearchByName(name, index)) {
    TStyleRecord* r = Item(index);
    // XF 0 marks the Normal style, so a change of XF goes through the hooks.
    OnDelete(r, index);
    r->XF = xf;
    r->XFProps.clear();
    r->IgnoreIt = false;
    OnAdd(r, index);
    return;
  }
  int32_t level = 0;
  int32_t id = TBuiltInStyles::GetIdAndLevel(name, level);
  Insert(index, id >= 0 ? TStyleRecord::CreateBuiltIn(id, xf, level) : TStyleRecord::CreateUserDefined(name, xf, false));
}

void TStyleRecordList::RenameStyle(const UString& oldName, const UString& newName) {
  TStyleRecord::ValidateName(oldName);
  TStyleRecord::ValidateName(newName);
  TStyleRecord* r = nullptr;
  if (Find(newName, r)) TZozMessages::ThrowException(TZozErr::ErrStyleAlreadyExists, {newName});
  if (!Find(oldName, r)) TZozMessages::ThrowException(TZozErr::ErrStyleDoesntExists, {oldName});
  int32_t level = 0;
  if (TBuiltInStyles::GetIdAndLevel(newName, level) >= 0)
    TZozMessages::ThrowException(TZozErr::ErrCantRenameBuiltInStyle, {newName});
  if (r->BuiltinId >= 0) TZozMessages::ThrowException(TZozErr::ErrCantRenameBuiltInStyle, {oldName});
  r->SetName(newName);
  FStylesByName.erase(Key(oldName));
  FStylesByName[Key(newName)] = r;
  // The list is searched by halves in name order: the renamed style takes
  // its new place at the next search.
  FSorted = false;
}

void TStyleRecordList::DeleteStyle(const UString& name, const std::function<void(int32_t)>& updateCellXFs) {
  TStyleRecord::ValidateName(name);
  int32_t index = 0;
  if (!SearchByName(name, index)) TZozMessages::ThrowException(TZozErr::ErrStyleDoesntExists, {name});
  TStyleRecord* r = Item(index);
  if (r->IsBuiltInStyle()) TZozMessages::ThrowException(TZozErr::ErrCantDeleteBuiltInStyle, {name});
  int32_t xf = r->XF;
  Delete(index);
  if (updateCellXFs) updateCellXFs(xf);
}

void TStyleRecordList::AddBiff8Outlines() {
  for (int32_t i = 1; i <= 14; ++i) {
    int32_t level = (i - 1) / 2;
    int32_t id = (i % 2 == 1) ? 1 : 2;
    if (HasStyle(TBuiltInStyles::GetName(id, level))) continue;
    auto style = TStyleRecord::CreateBuiltIn(id, i, level);
    style->IgnoreIt = true;
    Add(std::move(style));
  }
}

}  // namespace dedodiv
