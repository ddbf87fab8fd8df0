#pragma once
// JSON text as the workbench writes it: compact, ASCII only (every character
// below 32 and above 127 as \uXXXX with upper-case hex, except the short
// escapes \b \t \n \f \r), the slash not escaped. And reading JSON replies,
// which are untrusted.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using TJson = nlohmann::ordered_json;

// `utf8` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view utf8);

// Parses untrusted text. Returns nothing when the text is not JSON or nests
// deeper than the workbench will walk.
std::optional<TJson> ParseJsonText(std::string_view text);

// A member read as text: a string gives its value, a number its text; a
// missing member, an object, an array, true, false and null give nothing.
std::optional<std::string> MemberAsText(const TJson& object, std::string_view name);

// A value read as text, with the rule above.
std::optional<std::string> ValueAsText(const TJson& value);
