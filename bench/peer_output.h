#pragma once
// What a bench program reads back from the peer script it runs beside
// itself: the script's standard output, lines of "key value".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// The thread counts of a "1,2,8" argument; 1 alone for an empty one.
inline std::vector<int> ThreadCounts(const std::string& list) {
  std::vector<int> counts;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = list.find(',', at);
    const int n = std::atoi(list.substr(at, comma - at).c_str());
    if (n > 0) counts.push_back(n);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (counts.empty()) counts.push_back(1);
  return counts;
}

// What a recalculation bench is told: [BOOK] [--no-peer] [--rounds N]
// [--threads 1,2,8].
struct RecalcOptions {
  std::string Book;
  bool Peer = true;
  int Rounds = 3;
  std::vector<int> Threads = ThreadCounts("1,2,8");
};

inline RecalcOptions ReadRecalcOptions(int argc, char** argv) {
  RecalcOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-peer")
      options.Peer = false;
    else if (arg == "--rounds" && i + 1 < argc)
      options.Rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--threads" && i + 1 < argc)
      options.Threads = ThreadCounts(argv[++i]);
    else
      options.Book = arg;
  }
  return options;
}

// The best time of `rounds` runs of work, in milliseconds.
template <class TWork>
double BestMs(int rounds, TWork work) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The machine's load averages over 1, 5 and 15 minutes.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace bench_peer
