// Locale tags of number formats ("[$text-lcid]"): the currency text they
// write, the culture their LCID selects for names and patterns (the output
// keeps the current separators and currency settings), the calendar and
// native digit systems they carry, and the LCID-to-culture-name table.
// Locale data built for a culture name is cached for the process: building it
// is far slower than a rendering.

#include <algorithm>
#include <map>
#include <mutex>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/apivalues/number_format_internal.h"

namespace dedodiv {

namespace {

struct LcidName {
  int32_t Lcid;
  const char16_t* Name;
};

// Sorted by LCID.
constexpr LcidName kLcidNames[] = {
    {1025, u"ar-SA"}, {1026, u"bg-BG"}, {1027, u"ca-ES"}, {1028, u"zh-TW"}, {1029, u"cs-CZ"}, {1030, u"da-DK"},
    {1031, u"de-DE"}, {1032, u"el-GR"}, {1033, u"en-US"}, {1034, u"es-ES"}, {1035, u"fi-FI"}, {1036, u"fr-FR"},
    {1037, u"he-IL"}, {1038, u"hu-HU"}, {1039, u"is-IS"}, {1040, u"it-IT"}, {1041, u"ja-JP"}, {1042, u"ko-KR"},
    {1043, u"nl-NL"}, {1044, u"nb-NO"}, {1045, u"pl-PL"}, {1046, u"pt-BR"}, {1047, u"rm-CH"}, {1048, u"ro-RO"},
    {1049, u"ru-RU"}, {1050, u"hr-HR"}, {1051, u"sk-SK"}, {1052, u"sq-AL"}, {1053, u"sv-SE"}, {1054, u"th-TH"},
    {1055, u"tr-TR"}, {1056, u"ur-PK"}, {1057, u"id-ID"}, {1058, u"uk-UA"}, {1059, u"be-BY"}, {1060, u"sl-SI"},
    {1061, u"et-EE"}, {1062, u"lv-LV"}, {1063, u"lt-LT"}, {1064, u"tg-Cyrl-TJ"}, {1065, u"fa-IR"},
    {1066, u"vi-VN"}, {1067, u"hy-AM"}, {1068, u"az-Latn-AZ"}, {1069, u"eu-ES"}, {1070, u"hsb-DE"},
    {1071, u"mk-MK"}, {1074, u"tn-ZA"}, {1076, u"xh-ZA"}, {1077, u"zu-ZA"}, {1078, u"af-ZA"}, {1079, u"ka-GE"},
    {1080, u"fo-FO"}, {1081, u"hi-IN"}, {1082, u"mt-MT"}, {1083, u"se-NO"}, {1086, u"ms-MY"}, {1087, u"kk-KZ"},
    {1088, u"ky-KG"}, {1089, u"sw-KE"}, {1090, u"tk-TM"}, {1091, u"uz-Latn-UZ"}, {1092, u"tt-RU"},
    {1093, u"bn-IN"}, {1094, u"pa-IN"}, {1095, u"gu-IN"}, {1096, u"or-IN"}, {1097, u"ta-IN"}, {1098, u"te-IN"},
    {1099, u"kn-IN"}, {1100, u"ml-IN"}, {1101, u"as-IN"}, {1102, u"mr-IN"}, {1103, u"sa-IN"}, {1104, u"mn-MN"},
    {1105, u"bo-CN"}, {1106, u"cy-GB"}, {1107, u"km-KH"}, {1108, u"lo-LA"}, {1110, u"gl-ES"}, {1111, u"kok-IN"},
    {1114, u"syr-SY"}, {1115, u"si-LK"}, {1117, u"iu-Cans-CA"}, {1118, u"am-ET"}, {1121, u"ne-NP"},
    {1122, u"fy-NL"}, {1123, u"ps-AF"}, {1124, u"fil-PH"}, {1125, u"dv-MV"}, {1128, u"ha-Latn-NG"},
    {1130, u"yo-NG"}, {1131, u"quz-BO"}, {1132, u"nso-ZA"}, {1133, u"ba-RU"}, {1134, u"lb-LU"}, {1135, u"kl-GL"},
    {1136, u"ig-NG"}, {1144, u"ii-CN"}, {1146, u"arn-CL"}, {1148, u"moh-CA"}, {1150, u"br-FR"}, {1152, u"ug-CN"},
    {1153, u"mi-NZ"}, {1154, u"oc-FR"}, {1155, u"co-FR"}, {1156, u"gsw-FR"}, {1157, u"sah-RU"},
    {1158, u"quc-Latn-GT"}, {1159, u"rw-RW"}, {1160, u"wo-SN"}, {1164, u"fa-AF"}, {2049, u"ar-IQ"},
    {2052, u"zh-CN"}, {2055, u"de-CH"}, {2057, u"en-GB"}, {2058, u"es-MX"}, {2060, u"fr-BE"}, {2064, u"it-CH"},
    {2067, u"nl-BE"}, {2068, u"nn-NO"}, {2070, u"pt-PT"}, {2074, u"sr-Latn-CS"}, {2077, u"sv-FI"},
    {2092, u"az-Cyrl-AZ"}, {2108, u"ga-IE"}, {2110, u"ms-BN"}, {2115, u"uz-Cyrl-UZ"}, {2117, u"bn-BD"},
    {2128, u"mn-Mong-CN"}, {2143, u"tzm-Latn-DZ"}, {2155, u"quz-EC"}, {3073, u"ar-EG"}, {3076, u"zh-HK"},
    {3079, u"de-AT"}, {3081, u"en-AU"}, {3082, u"es-ES"}, {3084, u"fr-CA"}, {3098, u"sr-Cyrl-CS"},
    {3179, u"quz-PE"}, {4097, u"ar-LY"}, {4100, u"zh-SG"}, {4103, u"de-LU"}, {4105, u"en-CA"}, {4106, u"es-GT"},
    {4108, u"fr-CH"}, {4122, u"hr-BA"}, {5121, u"ar-DZ"}, {5124, u"zh-MO"}, {5127, u"de-LI"}, {5129, u"en-NZ"},
    {5130, u"es-CR"}, {5132, u"fr-LU"}, {5146, u"bs-Latn-BA"}, {6145, u"ar-MA"}, {6153, u"en-IE"},
    {6154, u"es-PA"}, {6156, u"fr-MC"}, {7169, u"ar-TN"}, {7177, u"en-ZA"}, {7178, u"es-DO"}, {8193, u"ar-OM"},
    {8201, u"en-JM"}, {8202, u"es-VE"}, {9217, u"ar-YE"}, {9225, u"en-029"}, {9226, u"es-CO"}, {10241, u"ar-SY"},
    {10249, u"en-BZ"}, {10250, u"es-PE"}, {11265, u"ar-JO"}, {11273, u"en-TT"}, {11274, u"es-AR"},
    {12289, u"ar-LB"}, {12297, u"en-ZW"}, {12298, u"es-EC"}, {13313, u"ar-KW"}, {13321, u"en-PH"},
    {13322, u"es-CL"}, {14337, u"ar-AE"}, {14346, u"es-UY"}, {15361, u"ar-BH"}, {15370, u"es-PY"},
    {16385, u"ar-QA"}, {16393, u"en-IN"}, {16394, u"es-BO"}, {17417, u"en-MY"}, {17418, u"es-SV"},
    {18441, u"en-SG"}, {18442, u"es-HN"}, {19466, u"es-NI"}, {20490, u"es-PR"}, {21514, u"es-US"}
};

std::shared_ptr<const TFormatSettingsRecord> LocaleRecord(const UString& name) {
  static std::mutex lock;
  static std::map<UString, std::shared_ptr<const TFormatSettingsRecord>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto record =
      std::make_shared<const TFormatSettingsRecord>(TDedoDivFormatSettings::CreateForLocale(name)->Get_Format());
  cache.emplace(name, record);
  return record;
}

int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

UString TZozNumberFormat::GetLocaleNameFromLCID(int32_t lcid) {
  const auto* end = std::end(kLcidNames);
  const auto* it = std::lower_bound(std::begin(kLcidNames), end, lcid,
                                    [](const LcidName& e, int32_t v) { return e.Lcid < v; });
  return it != end && it->Lcid == lcid ? UString(it->Name) : UString();
}

namespace number_format_detail {

void CheckRegionalSettings(const UString& section, TSectionCulture& culture, int32_t& pos, UString& out,
                           bool quoting) {
  const int32_t len = Len(section);
  if (pos < 0 || pos + 4 > len || section[static_cast<size_t>(pos)] != u'[' ||
      section[static_cast<size_t>(pos) + 1] != u'$')
    return;
  const size_t textStart = static_cast<size_t>(pos) + 2;
  const size_t stop = section.find_first_of(u"-]", textStart);
  if (stop == UString::npos) {
    pos = len;
    return;
  }
  if (stop > textStart) {
    const std::u16string_view text = std::u16string_view(section).substr(textStart, stop - textStart);
    if (quoting) {
      out += u'"';
      for (char16_t c : text) {
        if (c == u'"') out += u"\"\\\"\"";
        else out += c;
      }
      out += u'"';
    } else {
      out += text;
    }
  }
  if (section[stop] == u']') {
    pos = static_cast<int32_t>(stop) + 1;
    return;
  }
  const size_t close = section.find(u']', stop + 1);
  if (close == UString::npos) {
    pos = len;
    return;
  }
  pos = static_cast<int32_t>(close) + 1;
  size_t hexStart = stop + 1;
  if (close - hexStart > 8) hexStart = close - 8;
  if (hexStart == close) return;
  uint32_t value = 0;
  for (size_t i = hexStart; i < close; ++i) {
    const int32_t d = HexDigit(section[i]);
    if (d < 0) return;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  culture.CalendarSystem = static_cast<int32_t>((value >> 16) & 0x7F);
  culture.NumberSystem = static_cast<int32_t>((value >> 24) & 0x7F);
  const int32_t language = static_cast<int32_t>(value & 0xFFFF);
  if (language <= 0) return;
  const UString name = TZozNumberFormat::GetLocaleNameFromLCID(language);
  TFormatSettingsRecord record = culture.Get();
  if (!name.empty()) {
    record = *LocaleRecord(name);
    // Names and patterns follow the tag; separators and currency stay.
    const TFormatSettingsRecord& current = TDedoDivFormatSettings::Current().Get_Format();
    record.DecimalSeparator = current.DecimalSeparator;
    record.ThousandSeparator = current.ThousandSeparator;
    record.CurrencyString = current.CurrencyString;
    record.CurrencyFormat = current.CurrencyFormat;
    record.CurrencyDecimals = current.CurrencyDecimals;
    record.NegCurrFormat = current.NegCurrFormat;
    record.DateSeparator = current.DateSeparator;
    record.TimeSeparator = current.TimeSeparator;
  }
  if (const TCultureCreatingEvent handler = TZozNumberFormat::Get_CultureCreating()) {
    TCultureCreatingEventArgs args(language, name, std::move(record));
    handler(args);
    record = args.Culture();
  }
  culture.Owned = std::make_shared<const TFormatSettingsRecord>(std::move(record));
  culture.Culture = culture.Owned.get();
}

}  // namespace number_format_detail

}  // namespace dedodiv
