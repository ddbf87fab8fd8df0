#pragma once
// JSON text as the workbench writes it: compact, ASCII only (every character
// below 32 and above 127 as \uXXXX with upper-case hex, except the short
// escapes \b \t \n \f \r), the slash not escaped. And reading JSON replies,
// which are untrusted, into the program's one JSON model (openai/json.h):
// a number read keeps the text it was written with ("1.50" stays "1.50").

#include <optional>
#include <string>
#include <string_view>

#include "openai/json.h"

using TJson = openai::TJsonValue;
using TJsonPtr = openai::TJsonValuePtr;

// `utf8` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view utf8);

// Parses untrusted text. Null when the text is not one JSON value or nests
// deeper than the model reads.
TJsonPtr ParseJsonText(std::string_view text);

// The member `name` of an object (the first of equal names), or null when
// `object` is no object or has none.
const TJson* JsonMember(const TJson& object, std::string_view name);
// The same, when the member is itself an object or an array.
const TJson* JsonObjectMember(const TJson& object, std::string_view name);
const TJson* JsonArrayMember(const TJson& object, std::string_view name);

// A member read as text: a string gives its value, a number its literal
// text; a missing member, an object, an array, true, false and null give
// nothing.
std::optional<std::string> MemberAsText(const TJson& object, std::string_view name);

// A value read as text, with the rule above.
std::optional<std::string> ValueAsText(const TJson& value);
