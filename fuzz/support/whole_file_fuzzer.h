#pragma once
// libFuzzer settings of the targets that open whole files. Each target is a
// program of its own, so these definitions are made once per program; the
// replay program of the test builds holds every target and leaves them out.

#ifdef MARKVANE_LIBFUZZER
#include <vector>

// A whole file runs through a few hundred thousand edges, and libFuzzer's
// entropic schedule updates a frequency per edge reached on every run: four
// fifths of the time of these targets went there (9 inputs a second where
// they run 40 to 80 without it; the xlsx loader runs twice as fast without). The schedule is off unless the command line
// turns it on again (its own -entropic=1 comes later and wins).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char entropicOff[] = "-entropic=0";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), entropicOff);
  args.push_back(nullptr);
  *argv = args.data();
  *argc += 1;
  return 0;
}

// The address sanitizer holds freed memory back for 256 MB of later frees
// before handing it out again; a run here frees 15 to 35 MB, so every run
// took fresh pages (page faults and zeroing were a third of the time) while
// the sanitizer checked nothing more than a 64 MB hold does: a use after a
// free within one run, or of what the run before freed, is still caught.
// With the 64 MB hold, 1.7 times as many .xls inputs a second, 1.2 times as
// many xlsx and Pocket Excel ones. ASAN_OPTIONS still wins.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
#endif
