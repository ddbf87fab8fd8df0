#include "spreadsheet/model/record_errors.h"

#include <vector>

namespace dedodiv::record_errors {
namespace {

const char16_t* XlsText(XlsErr code) {
  switch (code) {
    case XlsErr::ErrInternal: return u"DedoDiv: Internal Error";
    case XlsErr::ErrTooManyEntries: return u"Too many entries for this kind of record ({0} out of a maximum of {1})";
    case XlsErr::ErrExcelInvalid: return u"Error reading Excel records. File invalid";
    case XlsErr::ErrReadingRecord: return u"Error reading record";
    case XlsErr::ErrInvalidStringRecord: return u"Invalid String. Probably too long.";
    case XlsErr::ErrXlsIndexOutBounds: return u"The index \"{0}\" of the property \"{1}\" is not in the range {2}-{3}";
    case XlsErr::ErrTooManyXFDefs: return u"There are too many cell formats in this file. ";
    case XlsErr::ErrInvalidFormatStringLength: return u"The format string is longer than 255 characters: \"{0}\".";
    case XlsErr::ErrInvalidFormatId: return u"There are too many custom numeric formats in this file.";
    case XlsErr::ErrNullGradient:
      return u"If you specify a Gradient pattern style, then you need to ensure Pattern.Gradient property is not null.";
  }
  return u"DedoDiv: Internal Error";
}

const char16_t* ZozText(ZozErr code) {
  switch (code) {
    case ZozErr::ErrInternal: return u"DedoDiv: Internal Error.";
    case ZozErr::ErrInvalidEmptyName: return u"The name cannot be empty.";
    case ZozErr::ErrNameTooLong: return u"The name cannot have more than {0} characters.";
    case ZozErr::ErrStyleDoesntExists: return u"Style \"{0}\" doesn't exist.";
    case ZozErr::ErrStyleAlreadyExists: return u"Named style \"{0}\" already exists.";
    case ZozErr::ErrCantRenameBuiltInStyle: return u"Style \"{0}\" is a built-in style and can't be renamed.";
    case ZozErr::ErrCantDeleteBuiltInStyle: return u"Style \"{0}\" is a built-in style and can't be deleted.";
    case ZozErr::ErrFontInvalid:
      return u"The font \"{0}\" has invalid width or height. This normally means that there are no fonts at all "
             u"installed in the machine. If running inside a Docker container, make sure to copy the needed fonts "
             u"to the container.";
  }
  return u"DedoDiv: Internal Error.";
}

// Fills the "{n}" placeholders of a message with the given values.
UString Fill(const char16_t* text, std::initializer_list<UString> args) {
  std::vector<UString> values(args);
  UString result;
  UString t(text);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'{' && i + 2 < t.size() && t[i + 1] >= u'0' && t[i + 1] <= u'9' && t[i + 2] == u'}') {
      size_t n = static_cast<size_t>(t[i + 1] - u'0');
      if (n < values.size()) result += values[n];
      i += 2;
    } else {
      result += t[i];
    }
  }
  return result;
}

}  // namespace

void Throw(XlsErr code, std::initializer_list<UString> args) {
  throw EXlsRecordException(Fill(XlsText(code), args), code);
}

void Throw(ZozErr code, std::initializer_list<UString> args) {
  throw ECoreRecordException(Fill(ZozText(code), args), code);
}

void ThrowRange() { throw ERangeError(u"Range check error"); }

UString IntText(int64_t value) {
  std::string s = std::to_string(value);
  return UString(s.begin(), s.end());
}

}  // namespace dedodiv::record_errors
