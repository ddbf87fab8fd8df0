// Entity tables and the HTML text escaper. The 252 names are those of
// HTML 4.01 in code-point order, so the reverse look-up is a binary search and
// the forward one a sorted copy built once.

#include "spreadsheet/values/html_entities.h"

#include <algorithm>
#include <array>
#include <vector>

namespace dedodiv {

namespace {

struct TEntity {
  const char16_t* Name;
  int32_t Code;
};

constexpr TEntity Html401Entities[] = {
{u"quot", 34}, {u"amp", 38}, {u"lt", 60}, {u"gt", 62}, {u"nbsp", 160}, {u"iexcl", 161},
{u"cent", 162}, {u"pound", 163}, {u"curren", 164}, {u"yen", 165}, {u"brvbar", 166}, {u"sect", 167},
{u"uml", 168}, {u"copy", 169}, {u"ordf", 170}, {u"laquo", 171}, {u"not", 172}, {u"shy", 173},
{u"reg", 174}, {u"macr", 175}, {u"deg", 176}, {u"plusmn", 177}, {u"sup2", 178}, {u"sup3", 179},
{u"acute", 180}, {u"micro", 181}, {u"para", 182}, {u"middot", 183}, {u"cedil", 184}, {u"sup1", 185},
{u"ordm", 186}, {u"raquo", 187}, {u"frac14", 188}, {u"frac12", 189}, {u"frac34", 190}, {u"iquest", 191},
{u"Agrave", 192}, {u"Aacute", 193}, {u"Acirc", 194}, {u"Atilde", 195}, {u"Auml", 196}, {u"Aring", 197},
{u"AElig", 198}, {u"Ccedil", 199}, {u"Egrave", 200}, {u"Eacute", 201}, {u"Ecirc", 202}, {u"Euml", 203},
{u"Igrave", 204}, {u"Iacute", 205}, {u"Icirc", 206}, {u"Iuml", 207}, {u"ETH", 208}, {u"Ntilde", 209},
{u"Ograve", 210}, {u"Oacute", 211}, {u"Ocirc", 212}, {u"Otilde", 213}, {u"Ouml", 214}, {u"times", 215},
{u"Oslash", 216}, {u"Ugrave", 217}, {u"Uacute", 218}, {u"Ucirc", 219}, {u"Uuml", 220}, {u"Yacute", 221},
{u"THORN", 222}, {u"szlig", 223}, {u"agrave", 224}, {u"aacute", 225}, {u"acirc", 226}, {u"atilde", 227},
{u"auml", 228}, {u"aring", 229}, {u"aelig", 230}, {u"ccedil", 231}, {u"egrave", 232}, {u"eacute", 233},
{u"ecirc", 234}, {u"euml", 235}, {u"igrave", 236}, {u"iacute", 237}, {u"icirc", 238}, {u"iuml", 239},
{u"eth", 240}, {u"ntilde", 241}, {u"ograve", 242}, {u"oacute", 243}, {u"ocirc", 244}, {u"otilde", 245},
{u"ouml", 246}, {u"divide", 247}, {u"oslash", 248}, {u"ugrave", 249}, {u"uacute", 250}, {u"ucirc", 251},
{u"uuml", 252}, {u"yacute", 253}, {u"thorn", 254}, {u"yuml", 255}, {u"OElig", 338}, {u"oelig", 339},
{u"Scaron", 352}, {u"scaron", 353}, {u"Yuml", 376}, {u"fnof", 402}, {u"circ", 710}, {u"tilde", 732},
{u"Alpha", 913}, {u"Beta", 914}, {u"Gamma", 915}, {u"Delta", 916}, {u"Epsilon", 917}, {u"Zeta", 918},
{u"Eta", 919}, {u"Theta", 920}, {u"Iota", 921}, {u"Kappa", 922}, {u"Lambda", 923}, {u"Mu", 924},
{u"Nu", 925}, {u"Xi", 926}, {u"Omicron", 927}, {u"Pi", 928}, {u"Rho", 929}, {u"Sigma", 931},
{u"Tau", 932}, {u"Upsilon", 933}, {u"Phi", 934}, {u"Chi", 935}, {u"Psi", 936}, {u"Omega", 937},
{u"alpha", 945}, {u"beta", 946}, {u"gamma", 947}, {u"delta", 948}, {u"epsilon", 949}, {u"zeta", 950},
{u"eta", 951}, {u"theta", 952}, {u"iota", 953}, {u"kappa", 954}, {u"lambda", 955}, {u"mu", 956},
{u"nu", 957}, {u"xi", 958}, {u"omicron", 959}, {u"pi", 960}, {u"rho", 961}, {u"sigmaf", 962},
{u"sigma", 963}, {u"tau", 964}, {u"upsilon", 965}, {u"phi", 966}, {u"chi", 967}, {u"psi", 968},
{u"omega", 969}, {u"thetasym", 977}, {u"upsih", 978}, {u"piv", 982}, {u"ensp", 8194}, {u"emsp", 8195},
{u"thinsp", 8201}, {u"zwnj", 8204}, {u"zwj", 8205}, {u"lrm", 8206}, {u"rlm", 8207}, {u"ndash", 8211},
{u"mdash", 8212}, {u"lsquo", 8216}, {u"rsquo", 8217}, {u"sbquo", 8218}, {u"ldquo", 8220}, {u"rdquo", 8221},
{u"bdquo", 8222}, {u"dagger", 8224}, {u"Dagger", 8225}, {u"bull", 8226}, {u"hellip", 8230}, {u"permil", 8240},
{u"prime", 8242}, {u"Prime", 8243}, {u"lsaquo", 8249}, {u"rsaquo", 8250}, {u"oline", 8254}, {u"frasl", 8260},
{u"euro", 8364}, {u"image", 8465}, {u"weierp", 8472}, {u"real", 8476}, {u"trade", 8482}, {u"alefsym", 8501},
{u"larr", 8592}, {u"uarr", 8593}, {u"rarr", 8594}, {u"darr", 8595}, {u"harr", 8596}, {u"crarr", 8629},
{u"lArr", 8656}, {u"uArr", 8657}, {u"rArr", 8658}, {u"dArr", 8659}, {u"hArr", 8660}, {u"forall", 8704},
{u"part", 8706}, {u"exist", 8707}, {u"empty", 8709}, {u"nabla", 8711}, {u"isin", 8712}, {u"notin", 8713},
{u"ni", 8715}, {u"prod", 8719}, {u"sum", 8721}, {u"minus", 8722}, {u"lowast", 8727}, {u"radic", 8730},
{u"prop", 8733}, {u"infin", 8734}, {u"ang", 8736}, {u"and", 8743}, {u"or", 8744}, {u"cap", 8745},
{u"cup", 8746}, {u"int", 8747}, {u"there4", 8756}, {u"sim", 8764}, {u"cong", 8773}, {u"asymp", 8776},
{u"ne", 8800}, {u"equiv", 8801}, {u"le", 8804}, {u"ge", 8805}, {u"sub", 8834}, {u"sup", 8835},
{u"nsub", 8836}, {u"sube", 8838}, {u"supe", 8839}, {u"oplus", 8853}, {u"otimes", 8855}, {u"perp", 8869},
{u"sdot", 8901}, {u"lceil", 8968}, {u"rceil", 8969}, {u"lfloor", 8970}, {u"rfloor", 8971}, {u"lang", 9001},
{u"rang", 9002}, {u"loz", 9674}, {u"spades", 9824}, {u"clubs", 9827}, {u"hearts", 9829}, {u"diams", 9830}
};

constexpr TEntity XmlEntities[] = {{u"quot", 34}, {u"amp", 38}, {u"apos", 39}, {u"lt", 60}, {u"gt", 62}};

const std::vector<TEntity>& ByName() {
  static const std::vector<TEntity> sorted = [] {
    std::vector<TEntity> v(std::begin(Html401Entities), std::end(Html401Entities));
    std::sort(v.begin(), v.end(), [](const TEntity& a, const TEntity& b) {
      return std::u16string_view(a.Name) < std::u16string_view(b.Name);
    });
    return v;
  }();
  return sorted;
}

int32_t HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool THtmlEntities::TryNameToCode(std::u16string_view entityName, int32_t& code) {
  const std::vector<TEntity>& names = ByName();
  auto it = std::lower_bound(names.begin(), names.end(), entityName,
                             [](const TEntity& e, std::u16string_view n) { return std::u16string_view(e.Name) < n; });
  if (it != names.end() && std::u16string_view(it->Name) == entityName) {
    code = it->Code;
    return true;
  }
  if (entityName.size() < 2 || entityName[0] != u'#') return false;
  if (entityName[1] == u'x' || entityName[1] == u'X') return TryHexToCode(entityName, code);
  return TryDecToCode(entityName, code);
}

bool THtmlEntities::TryHexToCode(std::u16string_view entityName, int32_t& code) {
  if (entityName.size() < 3 || entityName.size() > 8) return false;
  int32_t value = 0;
  for (size_t i = 2; i < entityName.size(); ++i) {
    const int32_t d = HexValue(entityName[i]);
    if (d < 0) return false;
    value = value * 16 + d;  // six digits stay below 2^24
  }
  if (value > 0x10FFFF) return false;
  code = value == 0 ? 0xFFFD : value;
  return true;
}

bool THtmlEntities::TryDecToCode(std::u16string_view entityName, int32_t& code) {
  if (entityName.size() < 2 || entityName.size() > 8) return false;
  int32_t value = 0;
  for (size_t i = 1; i < entityName.size(); ++i) {
    const char16_t c = entityName[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');  // seven digits stay below 2^24
  }
  if (value > 0x10FFFF) return false;
  code = value == 0 ? 0xFFFD : value;
  return true;
}

const char16_t* THtmlEntities::CodeToName(int32_t code, bool xml) {
  if (xml) {
    for (const TEntity& e : XmlEntities)
      if (e.Code == code) return e.Name;
    return nullptr;
  }
  const auto* first = std::begin(Html401Entities);
  const auto* last = std::end(Html401Entities);
  const auto* it = std::lower_bound(first, last, code, [](const TEntity& e, int32_t c) { return e.Code < c; });
  return it != last && it->Code == code ? it->Name : nullptr;
}

const char16_t* THtmlEntities::EndOfTag(THtmlVersion htmlVersion) {
  return htmlVersion == THtmlVersion::XHTML_10 ? u" />" : u">";
}

bool THtmlEntities::IsXmlChar(char16_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

UString THtmlEntities::EncodeAsHtml(std::u16string_view text, THtmlVersion htmlVersion, int32_t /*encoding*/,
                                    TEnterStyle enterStyle) {
  UString result;
  if (text.empty()) return result;
  const bool xml = enterStyle == TEnterStyle::Legacy2003Xml;
  const char16_t* endOfTag = EndOfTag(htmlVersion);
  result.reserve(text.size() + text.size() / 8);
  bool spanOpen = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      switch (enterStyle) {
        case TEnterStyle::Br:
          result += u"<br";
          result += endOfTag;
          break;
        case TEnterStyle::Char10: result += u"&#x0A;"; break;
        case TEnterStyle::Ignore: result += u' '; break;
        case TEnterStyle::Legacy2003Xml: result += u"<br />"; break;
      }
      continue;
    }
    if (c == u'\r') continue;
    if (c == u' ') {
      if (i == 0 || i == n - 1 || text[i - 1] == u' ') {
        switch (enterStyle) {
          case TEnterStyle::Br: result += u"&nbsp;"; break;
          case TEnterStyle::Char10:
          case TEnterStyle::Ignore: result += u' '; break;
          case TEnterStyle::Legacy2003Xml:
            if (!spanOpen) {
              result += u"<span style='mso-spacerun:yes'>";
              spanOpen = true;
            }
            result += char16_t(0xA0);
            if (i + 1 >= n || text[i + 1] != u' ') {
              result += u"</span>";
              spanOpen = false;
            }
            break;
        }
      } else {
        result += c;
      }
      continue;
    }
    if (!IsXmlChar(c)) continue;  // neither XML nor HTML text may hold it
    if (const char16_t* name = CodeToName(c, xml)) {
      result += u'&';
      result += name;
      result += u';';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace dedodiv
