// Time to open Standard MIDI Files: every file of the shared MIDI test data
// read into a fresh MIDI model, beside midicsv decoding the same files (a
// separate process per file, as a user of that tool runs it). Within each
// iteration both take their turn over all files, so that both see the same
// machine load. Reported: our bytes and files per second, and `x_midicsv`,
// midicsv's time divided by ours (above 1: we are faster).
//
// BM_ReadLongMidiFile reads one generated file of a single track with the
// given number of 4/4 bars of quarter notes (480 ticks a quarter), so that
// the time for N and 2N bars shows how reading grows with a file's length.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/smf/CMidiFileReader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/system/HelperProgram.h"

namespace {

// Hands out identifiers and the instrument list; nothing else.
class BenchDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return m_pMidi; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CInstrumentList* GetInstrumentList() const override { return m_pInstruments; }
  void UpdateMidiViews(void*, long, CObject*) override {}
  CMidi* m_pMidi = nullptr;
  CInstrumentList* m_pInstruments = nullptr;
  CScoreIdGenerator m_Generator;
};

struct File {
  std::string path;
  long bytes;
};

std::vector<File> MidiFiles() {
  std::string folder = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi";
  std::vector<File> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() < 5 || name.substr(name.size() - 4) != ".mid") continue;
      struct stat info {};
      std::string path = folder + "/" + name;
      if (stat(path.c_str(), &info) == 0) files.push_back({path, static_cast<long>(info.st_size)});
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  return files;
}

bool ReadOne(const std::string& path) {
  BenchDocument document;
  CMidi midi;
  CInstrumentList list(&document);
  document.m_pMidi = &midi;
  document.m_pInstruments = &list;
  midi.CreateMidi(&document);
  CMidiFileReader reader(CString(path.c_str()));
  bool ok = reader.ReadFromDisk(&midi);
  midi.ClearMidi();
  return ok;
}

void BM_ReadMidiFiles(benchmark::State& state) {
  std::vector<File> files = MidiFiles();
  long bytes = 0;
  for (const File& f : files) bytes += f.bytes;
  const int rounds = static_cast<int>(state.range(0));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const File& f : files) benchmark::DoNotOptimize(ReadOne(f.path));
    auto middle = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const File& f : files) plat::RunHelperProgram({"midicsv", f.path, "/dev/null"});
    auto end = std::chrono::steady_clock::now();
    double mine = std::chrono::duration<double>(middle - start).count();
    ours += mine;
    theirs += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(mine);
  }
  double totalBytes = static_cast<double>(bytes) * rounds * static_cast<double>(state.iterations());
  double totalFiles = static_cast<double>(files.size()) * rounds * static_cast<double>(state.iterations());
  state.counters["MB_per_s"] = totalBytes / ours / 1e6;
  state.counters["files_per_s"] = totalFiles / ours;
  state.counters["midicsv_MB_per_s"] = totalBytes / theirs / 1e6;
  state.counters["midicsv_files_per_s"] = totalFiles / theirs;
  state.counters["x_midicsv"] = theirs / ours;
}
BENCHMARK(BM_ReadMidiFiles)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PutQuantity(std::string& out, unsigned long value) {
  unsigned char bytes[5];
  int count = 0;
  do {
    bytes[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<char>(bytes[--count] | 0x80));
  out.push_back(static_cast<char>(bytes[0]));
}

void PutBigEndian(std::string& out, unsigned long value, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// A format 0 file: a 4/4 meter, then `bars` bars of four quarter notes
// climbing through an octave, then the end of the track.
std::string LongFileBytes(int bars) {
  const unsigned long quarter = 480;
  std::string track;
  PutQuantity(track, 0);
  track += std::string("\xFF\x58\x04\x04\x02\x18\x08", 7);
  for (int note = 0; note < bars * 4; ++note) {
    char pitch = static_cast<char>(60 + note % 12);
    PutQuantity(track, 0);
    track += {'\x90', pitch, '\x64'};
    PutQuantity(track, quarter);
    track += {'\x80', pitch, '\x40'};
  }
  PutQuantity(track, 0);
  track += std::string("\xFF\x2F\x00", 3);
  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, quarter, 2);
  file += "MTrk";
  PutBigEndian(file, track.size(), 4);
  return file + track;
}

void BM_ReadLongMidiFile(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  char path[] = "/tmp/orkenna_bench_long_XXXXXX.mid";
  int descriptor = mkstemps(path, 4);
  if (descriptor < 0) {
    state.SkipWithError("cannot make the generated file");
    return;
  }
  std::string bytes = LongFileBytes(bars);
  bool written = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(descriptor);
  if (!written || !ReadOne(path)) {
    unlink(path);
    state.SkipWithError("the generated file does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadOne(path));
  unlink(path);
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLongMidiFile)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
