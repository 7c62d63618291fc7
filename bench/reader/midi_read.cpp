// The fresh process of bench_midi_files: a program that reads one Standard
// MIDI File into a MIDI model and ends, as a user's program opening the file
// does, and nothing more. It links the program's modules as the benchmarks
// do, but not the benchmark library, which no user's program loads: its
// start-up is what a fresh read pays first.
//
//   bench_midi_read                       ends at once (status 0): the start-up alone
//   bench_midi_read <file> [<report>]     reads the file (status 0 when it was read, else 1);
//                                         with a report, first writes into it the resident
//                                         bytes the read added (the model kept, the reader gone)
#include <unistd.h>

#include <cstdio>

#include "bench/MidiModel.h"

namespace {

long ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  if (argc > 3) {
    std::fprintf(stderr, "usage: %s [<file> [<memory report>]]\n", argv[0]);
    return 2;
  }
  const long before = ResidentBytes();
  // The model stays until the process ends, whose end gives its memory
  // back at once, as a program that opens a file keeps what it read: the
  // user waits for the read, not for the model's removal one object at a
  // time (BM_MidiFileDecode, whose process goes on, still removes it).
  auto* model = new BenchMidiModel;
  const bool ok = model->Read(argv[1]);
  if (argc == 3) {
    if (FILE* out = std::fopen(argv[2], "w")) {
      std::fprintf(out, "%ld\n", ResidentBytes() - before);
      std::fclose(out);
    }
  }
  std::fflush(nullptr);
  _exit(ok ? 0 : 1);
}
