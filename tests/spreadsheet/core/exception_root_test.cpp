// Every failure the library raises for bad input is caught by one handler of
// the library's root exception, with the class name the workbench shows.

#include <gtest/gtest.h>

#include <functional>

#include "platform/utf.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ExceptionRootTest, BadInputRaisesUnderTheLibraryRoot) {
  struct Case {
    const char* className;
    std::function<void()> raise;
  } cases[] = {
      {"EConvertError", [] { Convert::ToInt32(u"12x", CultureInfo::InvariantCulture); }},
      {"ERangeError", [] { Convert::ToInt32(1e20); }},
      {"ERangeError", [] { Char_ConvertToUtf32(u"\xD800", 0); }},
      {"EArgumentOutOfRangeException", [] { TuList<int32_t>().GetItem(0); }},
      {"EIntOverflow", [] { CheckedCount(int64_t{1} << 40); }},
      {"EReadError", [] {
         TMemoryStream empty;
         uint8_t b[4];
         empty.ReadAll(b, 4);
       }},
      {"Exception", [] { FromBase64String(u"ab#c"); }},
      {"Exception", [] { Convert::ToISODateTime(u"2024/01/02"); }},
      {"Exception", [] { TEncoding enc(99999); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    try {
      c.raise();
      ADD_FAILURE() << "no exception";
    } catch (const EDedoDivException& e) {
      EXPECT_STREQ(e.ClassName(), c.className);
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

} }  // namespace
}  // namespace dedodiv
