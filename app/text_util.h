#pragma once
// Small text helpers shared by the workbench.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// Drops the code units at or below U+0020 from both ends (U+3000 stays).
QString TrimText(const QString& text);
std::string TrimText(std::string_view text);

// Case-insensitive comparison of ASCII letters; other characters compare exactly.
bool SameText(const QString& a, const QString& b);
bool SameText(std::string_view a, std::string_view b);

// The text of a message in the caption language: `inJapanese` with
// `japanese`, else `english` (both UTF-8).
QString Say(bool japanese, const char* english, const char* inJapanese);

// Line breaks of any kind (CR LF, CR, LF) as CR LF.
QString ToCrLf(const QString& text);

// Splits a text into lines at CR LF, CR or LF.
QStringList SplitLines(const QString& text);

// First `count` UTF-16 code units of a UTF-8 text, as UTF-8.
std::string LeftChars(std::string_view utf8, size_t count);
