#pragma once
// What a bench program reads back from the peer script it runs beside
// itself: the script's standard output, lines of "key value".

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench_peer {

// The command's standard output.
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The number after "key " in the output, -1 when the key is missing.
inline double Field(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " ");
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size() + 1);
}

}  // namespace bench_peer
