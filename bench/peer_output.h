#pragma once
// What a bench program reads back from the peer script it runs beside
// itself: the script's standard output, lines of "key value".

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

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

// The thread counts of a "1,2,8" argument (0 the library's default
// setting); 1 alone for an empty one.
inline std::vector<int> ThreadCounts(const std::string& list) {
  std::vector<int> counts;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = list.find(',', at);
    const int n = std::atoi(list.substr(at, comma - at).c_str());
    if (n >= 0) counts.push_back(n);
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

// Folds a text's UTF-16 units, and a line feed after it, into the hash the
// recalculation peer scripts compute (text_hash): exact in a double.
inline int64_t FoldText(int64_t h, const std::u16string& text) {
  for (const char16_t unit : text) h = (h * 131 + unit) % 2147483647;
  return (h * 131 + 10) % 2147483647;
}

// The machine's load averages over 1, 5 and 15 minutes.
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// The workbook a bench runs on: the one named on its command line, or one
// that a script of bench/ writes into a scratch folder of the bench's own,
// which goes when the object does.
class TBenchBook {
 public:
  // `name` names the scratch folder; `script` (in benchDir) is run with the
  // path of the book to write.
  TBenchBook(const std::string& book, const std::string& name, const std::string& benchDir,
             const std::string& script)
      : Path(book), FMake("/usr/bin/python3 " + benchDir + "/" + script + " ") {
    if (!Path.empty()) return;
    Scratch = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(Scratch);
    Path = Write("book.xlsx", "");
  }
  ~TBenchBook() {
    if (!Scratch.empty()) std::filesystem::remove_all(Scratch);
  }
  TBenchBook(const TBenchBook&) = delete;
  TBenchBook& operator=(const TBenchBook&) = delete;

  // Another book of the script, with its extra arguments, in the scratch
  // folder; its path.
  std::string Write(const std::string& fileName, const std::string& arguments) {
    const std::string path = (Scratch / fileName).string();
    std::printf("writing %s\n", path.c_str());
    if (std::system((FMake + path + (arguments.empty() ? "" : " " + arguments)).c_str()) != 0) {
      std::filesystem::remove_all(Scratch);
      Scratch.clear();
      throw std::runtime_error("the workbook could not be written");
    }
    return path;
  }

  std::string Path;
  std::filesystem::path Scratch;  // empty for a book named on the command line

 private:
  std::string FMake;
};

}  // namespace bench_peer
