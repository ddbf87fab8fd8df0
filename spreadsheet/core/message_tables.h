#pragma once
// The default-language message texts, indexed by code. A slot with a null
// text is a number that is not a code of its table.

namespace dedodiv::message_tables {

struct TMessageEntry {
  const char16_t* Name;  // the code's member name
  const char16_t* Text;  // the text as shown, placeholders unfilled
};

extern const TMessageEntry ZozErrTexts[218];
extern const TMessageEntry XlsErrTexts[114];
extern const TMessageEntry CondFmtErrorTexts[14];
extern const TMessageEntry ZozMessageTexts[4];
extern const TMessageEntry FormulaTokenTexts[39];
extern const TMessageEntry FormulaErrorTexts[51];

}  // namespace dedodiv::message_tables
