// The walk over the XML of the part reader's current part: moving from tag to
// tag, names, text and typed attributes, and markup compatibility.
//
// Markup compatibility: NextTag enters an mc:AlternateContent block on its
// own and stands the caller on the children of the first accepted mc:Choice
// (or of the mc:Fallback), as if they stood in place of the block. Each
// entered branch is on a stack; only the end tag of a Choice or Fallback
// closes a branch (the innermost), so a block with no accepted branch inside
// another branch never ends the outer one. An accepted Choice written in the
// empty form has no content and is left at once. Skipping the rest of a
// block counts nested blocks, so an inner block's end does not end the outer.
//
// Names are compared in place: the hot path builds no strings except
// RecordName for elements outside the default namespace, in a reused buffer.

#include <algorithm>
#include <bit>
#include <cmath>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/xml_chars.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/text_to_value.h"
#include "spreadsheet/core/switch_words.h"

namespace dedodiv {

namespace {

const UString& NoText() {
  static const UString s;
  return s;
}

[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

bool IsChoice2010(std::u16string_view ns) {
  return ns == u"http://schemas.microsoft.com/office/drawing/2010/main" ||
         ns == u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" ||
         ns == u"http://schemas.microsoft.com/office/drawing/2007/8/2/chart";
}

bool IsChoice2013(std::u16string_view ns) {
  return ns == u"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main" ||
         ns == u"http://schemas.microsoft.com/office/drawing/2012/timeslicer" ||
         ns == u"http://schemas.microsoft.com/office/webextensions/webextension/2010/11" ||
         ns == u"http://schemas.microsoft.com/office/drawing/2012/slicer";
}

bool IsNamespaceAccepted(std::u16string_view ns, TExcelFileFormat format) {
  switch (format) {
    case TExcelFileFormat::v2003:
    case TExcelFileFormat::v2007: return false;
    case TExcelFileFormat::v2010: return IsChoice2010(ns);
    default: return IsChoice2010(ns) || IsChoice2013(ns);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Moving

bool TOpenXmlReader::NextTag() {
  if (!xlReader) return false;
  if (!xlReader->Read()) return false;
  return AfterRead();
}

bool TOpenXmlReader::AfterRead() {
  if (!xlReader->AtEndElement() && xlReader->LocalName() == u"AlternateContent") {
    if (ReadingAlternateContent() > MaxAlternateContentDepth) ThrowInvalid();
    return ReadAlternateContent();
  }
  return CheckEndOfAlternateContent(true);
}

bool TOpenXmlReader::Eof() const { return !xlReader || xlReader->Eof(); }

bool TOpenXmlReader::IsSimpleTag() const { return xlReader && xlReader->IsEmptyElement(); }

bool TOpenXmlReader::ReadAlternateContent() {
  if (xlReader->AtEndElement() || xlReader->IsEmptyElement()) return NextTag();
  const UString startElement = xlReader->Name();
  if (!NextTag()) return false;
  UString firstRequires;
  bool choiceSeen = false;
  while (!AtEndElement(startElement)) {
    switch (ZizAduzuviSwitch::HashReadAlternateContent(RecordName())) {
      case ZizAduzuviSwitch::AltChoice: {
        UString ns;
        if (!choiceSeen) firstRequires = xlReader->GetAttribute(u"Requires");
        choiceSeen = true;
        if (IsChoiceSupported(xlReader->GetAttribute(u"Requires"), ns)) {
          // An empty branch has nothing to walk: the block ends with it.
          if (xlReader->IsEmptyElement()) return LeaveBranch();
          FBranches.push_back(TAltBranch{std::move(ns)});
          return NextTag();
        }
        xlReader->Skip();
        break;
      }
      case ZizAduzuviSwitch::AltFallback:
        if (xlReader->IsEmptyElement()) return LeaveBranch();
        FBranches.push_back(TAltBranch{});
        return NextTag();
      default: xlReader->Skip(); break;
    }
  }
  // No branch was taken: the block is gone and the reader stands after it.
  ++AlternateBlocksPassedOver;
  LastPassedOverRequires = std::move(firstRequires);
  return true;
}

bool TOpenXmlReader::IsChoiceSupported(const UString& rq, UString& firstNamespace) {
  // The prefixes are separated by white space; an empty list is one empty
  // prefix, which names no namespace and so is never accepted.
  bool accepted = true;
  bool first = true;
  size_t i = 0;
  do {
    while (i < rq.size() && IsXmlSpace(rq[i])) ++i;
    size_t j = i;
    while (j < rq.size() && !IsXmlSpace(rq[j])) ++j;
    if (j == i && !first) break;
    const std::u16string_view ns = xlReader->FindAttNamespace(std::u16string_view(rq).substr(i, j - i));
    if (first) firstNamespace.assign(ns);
    first = false;
    if (!IsNamespaceAccepted(ns, FCurrentFileFormat)) accepted = false;
    i = j;
  } while (i < rq.size());
  return accepted;
}

bool TOpenXmlReader::IsBranchEnd() {
  if (!xlReader->AtEndElement()) return false;
  const UString& local = xlReader->LocalName();
  if (local != u"Choice" && local != u"Fallback") return false;
  return xlReader->GetNamespace() == MarkupCompatibilityNamespace;
}

bool TOpenXmlReader::CheckEndOfAlternateContent(bool ok) {
  if (FBranches.empty() || !IsBranchEnd()) return ok;
  FBranches.pop_back();
  return LeaveBranch();
}

bool TOpenXmlReader::LeaveBranch() {
  // The rest of the block: every tag up to the block's own end tag, nested
  // blocks counted.
  int32_t depth = 0;
  while (true) {
    const bool isBlock = xlReader->LocalName() == u"AlternateContent";
    if (isBlock && xlReader->AtEndElement()) {
      if (depth == 0) break;
      --depth;
    } else if (isBlock && !xlReader->IsEmptyElement()) {
      ++depth;
    }
    if (ProcessAlternates) ProcessAlternates(xlReader->LocalName());
    if (!xlReader->Read()) ThrowInvalid();
  }
  return NextTag();
}

bool TOpenXmlReader::AtEndElement() const { return !xlReader || xlReader->AtEndElement(); }

bool TOpenXmlReader::AtEndElement(std::u16string_view StartElement) {
  if (!xlReader) return true;
  if (!CheckEndOfAlternateContent(true)) ThrowInvalid();
  if (!xlReader->AtEndElement()) {
    // A failed move leaves neither a start nor an end tag behind: the part
    // ended inside the element.
    if (!xlReader->IsEmptyElement() && xlReader->Eof()) ThrowInvalid();
    return false;
  }
  if (xlReader->Name() != StartElement) ThrowInvalid();
  NextTag();
  return true;
}

bool TOpenXmlReader::AtEndElementAndPopAlternateContent(std::u16string_view StartElement) {
  if (!AtEndElement(StartElement)) return false;
  PopAlternateContent();
  return true;
}

void TOpenXmlReader::CheckEndElement(std::u16string_view StartElement) {
  if (!xlReader || !xlReader->AtEndElement() || xlReader->Name() != StartElement) ThrowInvalid();
  NextTag();
}

void TOpenXmlReader::FinishTag() {
  if (!xlReader) ThrowInvalid();
  const UString name = xlReader->Name();
  if (!NextTag()) ThrowInvalid();
  if (xlReader->AtEndElement() && xlReader->Name() == name && !NextTag()) ThrowInvalid();
}

void TOpenXmlReader::FinishTagAndIgnoreChildren() {
  if (!xlReader) ThrowInvalid();
  // The pull reader's skip counts nesting, so a descendant with the same
  // name does not end the element early.
  xlReader->Skip();
  if (!xlReader->AtEndElement() && !xlReader->IsEmptyElement() && xlReader->Eof()) ThrowInvalid();
  if (!AfterRead()) ThrowInvalid();
}

// Both leave the reader at the next tag as every move does: an alternate
// content block that follows is entered (else an element kept as read
// before a block took the block whole).
UString TOpenXmlReader::GetXml() {
  if (!xlReader) ThrowInvalid();
  UString xml = xlReader->ReadOuterXml();
  if (xml.empty()) ThrowInvalid();
  if (!xlReader->Eof()) AfterRead();
  return xml;
}

UString TOpenXmlReader::GetInnerXml() {
  if (!xlReader) ThrowInvalid();
  UString xml = xlReader->ReadUntilCloseTag();
  if (xlReader->Read()) AfterRead();
  return xml;
}

void TOpenXmlReader::PushAlternateContent(TExcelFileFormat format) {
  FAlternateContent.push_back(FCurrentFileFormat);
  FCurrentFileFormat = format;
}

void TOpenXmlReader::PopAlternateContent() {
  if (FAlternateContent.empty()) ThrowIndexOutOfBounds();
  FCurrentFileFormat = FAlternateContent.back();
  FAlternateContent.pop_back();
}

UString TOpenXmlReader::AlternateContentNamespace() const {
  return FBranches.empty() ? UString() : FBranches.back().Namespace;
}

// ---------------------------------------------------------------------------
// Names

const UString& TOpenXmlReader::RecordName() {
  if (!xlReader) return NoText();
  const std::u16string_view ns = xlReader->GetNamespace();
  if (SameXmlText(ns, DefaultNamespace)) return xlReader->LocalName();
  FRecordName.assign(ns);
  FRecordName += u':';
  FRecordName += xlReader->LocalName();
  return FRecordName;
}

const UString& TOpenXmlReader::RecordRawName() const { return xlReader ? xlReader->Name() : NoText(); }
const UString& TOpenXmlReader::RecordLocalName() const { return xlReader ? xlReader->LocalName() : NoText(); }
char16_t TOpenXmlReader::RecordNameChar() const {
  return xlReader && !xlReader->LocalName().empty() ? xlReader->LocalName()[0] : char16_t(0);
}
std::u16string_view TOpenXmlReader::RecordNamespace() { return xlReader ? xlReader->GetNamespace() : u""; }

// ---------------------------------------------------------------------------
// Text content

UString TOpenXmlReader::ReadValueAsString() {
  if (!xlReader) ThrowInvalid();
  return xlReader->ReadElementContentAsString();
}

const UString& TOpenXmlReader::ReadValueText() {
  if (!xlReader) ThrowInvalid();
  return xlReader->ReadElementContent();
}

void TOpenXmlReader::ReadValueText(UString& text) {
  if (!xlReader) ThrowInvalid();
  xlReader->ReadElementContent(text);
}

int32_t TOpenXmlReader::ReadValueAsInt() {
  if (!xlReader) ThrowInvalid();
  return xlReader->ReadElementContentAsInt();
}

double TOpenXmlReader::ReadValueAsDouble() {
  return Convert::ToDouble(ReadValueText(), CultureInfo::InvariantCulture);
}

TCellValue TOpenXmlReader::ReadValueAsDoubleOrError() {
  const UString& text = ReadValueText();
  double value = 0;
  if (ConvertToNumber(text, CultureInfo::InvariantCulture, value)) return TCellValue::Create(value);
  TZozFormulaErrorValue error;
  if (TFormulaMessages::StringToErrCode(text, error) && static_cast<int32_t>(error) != NoFormulaError)
    return TCellValue::Create(error);
  TZozMessages::ThrowException(TZozErr::ErrInvalidErrorCode, {text});
}

// ---------------------------------------------------------------------------
// Attributes

const UString& TOpenXmlReader::GetAttribute(std::u16string_view AttName) {
  if (!xlReader) return NoText();
  const UString& value = xlReader->GetAttribute(AttName);
  if (!value.empty() || xlReader->AttributeCount() <= TXmlReader::AttsBaseSize) return value;
  // The pull reader finds attributes past its fixed array by namespace and
  // name only; by local name alone they are looked for here.
  for (int32_t i = TXmlReader::AttsBaseSize; i < xlReader->AttributeCount(); ++i) {
    const TXmlAtt& a = xlReader->Attribute(i);
    if (a.Name == AttName) return a.Value;
  }
  return value;
}

const UString& TOpenXmlReader::GetAttribute(std::u16string_view AttName, std::u16string_view Namespace) {
  return xlReader ? xlReader->GetAttribute(AttName, Namespace) : NoText();
}

void TOpenXmlReader::GetAttributesByName(std::span<const std::u16string_view> names,
                                         std::span<const UString*> values) {
  const size_t n = std::min({names.size(), values.size(), size_t(64)});
  if (!xlReader || xlReader->AttributeCount() > TXmlReader::AttsBaseSize) {
    // Past the fixed array the lookups by name decide (see GetAttribute).
    for (size_t i = 0; i < n; ++i) values[i] = &GetAttribute(names[i]);
    return;
  }
  const UString* const none = &NoText();
  for (size_t i = 0; i < n; ++i) values[i] = none;
  // The first attribute of a name wins, as in GetAttribute.
  uint64_t open = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
  const int32_t count = xlReader->AttributeCount();
  for (int32_t a = 0; a < count && open != 0; ++a) {
    const TXmlAtt& att = xlReader->Attribute(a);
    const size_t length = att.Name.size();
    const char16_t first = length != 0 ? att.Name[0] : char16_t(0);
    // Only the names not found yet are looked at.
    for (uint64_t left = open; left != 0; left &= left - 1) {
      const auto i = size_t(std::countr_zero(left));
      // Length and first unit first: most names differ in one of them.
      const std::u16string_view name = names[i];
      if (name.size() != length || (length != 0 && name[0] != first) || std::u16string_view(att.Name) != name)
        continue;
      values[i] = &att.Value;
      open &= ~(uint64_t(1) << i);
    }
  }
}

std::vector<TXlsxAttribute> TOpenXmlReader::GetAttributes() {
  std::vector<TXlsxAttribute> result;
  if (!xlReader) return result;
  const int32_t count = xlReader->AttributeCount();
  result.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TXmlAtt& a = xlReader->Attribute(i);
    result.push_back(TXlsxAttribute::Create(UString(xlReader->FindAttNamespace(a.Prefix)), a.Name, a.Value, a.Prefix));
  }
  return result;
}

bool TOpenXmlReader::GetAttributeAsBool(std::u16string_view AttName, bool DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : ZozConvert::ToXlsxBoolean(s);
}

NullableBoolean TOpenXmlReader::GetAttributeAsNullableBool(std::u16string_view AttName) {
  const UString& s = GetAttribute(AttName);
  if (s.empty()) return NullableBoolean();
  return NullableBoolean(ZozConvert::ToXlsxBoolean(s));
}

int32_t TOpenXmlReader::GetAttributeAsInt(std::u16string_view AttName, int32_t DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : Convert::ToInt32(s, CultureInfo::InvariantCulture);
}

NullableInt32 TOpenXmlReader::GetAttributeAsNullableInt(std::u16string_view AttName) {
  const UString& s = GetAttribute(AttName);
  if (s.empty()) return NullableInt32();
  return NullableInt32(Convert::ToInt32(s, CultureInfo::InvariantCulture));
}

int64_t TOpenXmlReader::GetAttributeAsLong(std::u16string_view AttName, int32_t DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : Convert::ToInt64(s, CultureInfo::InvariantCulture);
}

int64_t TOpenXmlReader::GetAttributeAsHex(std::u16string_view AttName, int64_t DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : Convert::ToInt64(u"$" + s);
}

double TOpenXmlReader::GetAttributeAsDouble(std::u16string_view AttName, double DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : Convert::ToDouble(s, CultureInfo::InvariantCulture);
}

double TOpenXmlReader::GetAttributeAsAngle(std::u16string_view AttName, int32_t DefaultValue) {
  return GetAttributeAsInt(AttName, DefaultValue) / 60000.0;
}

double TOpenXmlReader::GetAttributeAsPercent(const UString& text) {
  const double value =
      !text.empty() && text.back() == u'%'
          ? Convert::ToDouble(text.substr(0, text.size() - 1), CultureInfo::InvariantCulture) / 100.0
          : Convert::ToDouble(text, CultureInfo::InvariantCulture) / 100000.0;
  // A percentage is written back in thousandths of a percent as a whole
  // number: one that cannot be (not finite, or past 2^63 thousandths) is
  // refused here rather than when the workbook is saved.
  if (!(std::fabs(value) * 100000 < 9.2e18)) throw EConvertError(u"'" + text + u"' is not a valid percentage");
  return value;
}

double TOpenXmlReader::GetAttributeAsPercent(std::u16string_view AttName, double DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : GetAttributeAsPercent(s);
}

NullableRealNumber TOpenXmlReader::GetAttributeAsNullablePercent(std::u16string_view AttName) {
  const UString& s = GetAttribute(AttName);
  if (s.empty()) return NullableRealNumber();
  return NullableRealNumber(GetAttributeAsPercent(s));
}

TDrawingCoordinate TOpenXmlReader::GetAttributeAsDrawingCoord(const UString& text) {
  if (text.size() >= 3) {
    const std::u16string_view unit = std::u16string_view(text).substr(text.size() - 2);
    double emuPerUnit = 0;
    if (unit == u"cm") emuPerUnit = 360000.0;
    else if (unit == u"mm") emuPerUnit = 36000.0;
    else if (unit == u"in") emuPerUnit = 914400.0;
    else if (unit == u"pt") emuPerUnit = 12700.0;
    else if (unit == u"pc" || unit == u"pi") emuPerUnit = 152400.0;  // a pica is 12 points
    if (emuPerUnit != 0) {
      const double v = Convert::ToDouble(text.substr(0, text.size() - 2), CultureInfo::InvariantCulture);
      return TDrawingCoordinate::Create(Convert::ToInt64(v * emuPerUnit));
    }
  }
  return TDrawingCoordinate::Create(Convert::ToInt64(text, CultureInfo::InvariantCulture));
}

TDrawingCoordinate TOpenXmlReader::GetAttributeAsDrawingCoord(std::u16string_view AttName,
                                                              TDrawingCoordinate DefaultValue) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? DefaultValue : GetAttributeAsDrawingCoord(s);
}

NullableTDrawingCoordinate TOpenXmlReader::GetAttributeAsNullableDrawingCoord(std::u16string_view AttName) {
  const UString& s = GetAttribute(AttName);
  if (s.empty()) return NullableTDrawingCoordinate();
  return NullableTDrawingCoordinate(GetAttributeAsDrawingCoord(s));
}

TCellAddress TOpenXmlReader::GetAttributeAsAddress(std::u16string_view AttName) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? TCellAddress::Empty() : TCellAddress::Create(s);
}

TXlsCellRange TOpenXmlReader::GetOneRangeAtt(const UString& text, bool ReturnOneBased) {
  const TXlsCellRange r = TXlsCellRange::Create(text);
  return ReturnOneBased || r.IsNull() ? r : r.Dec();
}

TXlsCellRange TOpenXmlReader::GetAttributeAsRange(std::u16string_view AttName, bool ReturnOneBased) {
  const UString& s = GetAttribute(AttName);
  return s.empty() ? TXlsCellRange::Null() : GetOneRangeAtt(s, ReturnOneBased);
}

std::vector<TXlsCellRange> TOpenXmlReader::ParseStringIntoSeriesOfRanges(bool ReturnOneBased, const UString& s) {
  std::vector<TXlsCellRange> result;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(u' ', i);
    if (j == UString::npos) j = s.size();
    size_t a = i, b = j;
    while (a < b && s[a] <= u' ') ++a;
    while (b > a && s[b - 1] <= u' ') --b;
    if (b > a) result.push_back(GetOneRangeAtt(s.substr(a, b - a), ReturnOneBased));
    i = j + 1;
  }
  return result;
}

std::vector<TXlsCellRange> TOpenXmlReader::GetAttributeAsSeriesOfRanges(std::u16string_view AttName,
                                                                        bool ReturnOneBased) {
  const UString& s = GetAttribute(AttName);
  if (s.empty()) return {};
  return ParseStringIntoSeriesOfRanges(ReturnOneBased, s);
}

}  // namespace dedodiv
