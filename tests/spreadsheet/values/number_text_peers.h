#pragma once
// The cases of tests/fixtures/number_text_peers.txt, recorded once from
// LibreOffice and gnumeric by tests/fixtures/make_number_text_peers.py: a
// value under a number-format code, or a formula, with the text each program
// shows for it.

#include <fstream>
#include <string>
#include <vector>

namespace dedodiv::testing_support {

struct TPeerCase {
  std::string Kind;   // "format" or "formula"
  std::string Input;  // the value (as Python's repr wrote it) or the formula
  std::string Code;   // the number-format code; empty for a formula
  std::string LibreOffice, Gnumeric;
};

inline std::vector<TPeerCase> ReadNumberTextPeers() {
  std::vector<TPeerCase> cases;
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/number_text_peers.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() != 5) continue;
    cases.push_back(TPeerCase{fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return cases;
}

// The programs pad fractions and times differently with blanks; the texts
// are compared without blanks at either end.
inline std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace dedodiv::testing_support
