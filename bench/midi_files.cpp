// Time to open a Standard MIDI File, as a user waits for it, beside midicsv
// decoding the same file. The files are generated performances of 1, 2 and
// 4 MB: format 1 at 480 ticks a quarter, a tempo track and eight instrument
// tracks over 4/4 bars, each bar of a track holding eighth notes (three-note
// chords on every second track) with overlapping releases, an expression
// controller on each beat, the sustain pedal down and up, and on four of
// the tracks a pitch bend every 32nd of a quarter, written with running
// status as sequencers write them.
//
// - BM_MidiFileProcess/<MB>: a fresh process of ours (bench_midi_read,
//   bench/reader/midi_read.cpp: it reads the file into a MIDI model and
//   exits, the model left to the process's end) against a fresh `midicsv <file> /dev/null`, taking turns within
//   each iteration so that both see the same load.
// - BM_MidiFileDecode/<MB>: the read inside a running process (a fresh
//   model each time, removed after it) against the same midicsv process;
//   `remove_cpu_ms` is the median CPU time of the model's removal, which
//   the figures include.
// Counters: `ours_ms` and `midicsv_ms` (the medians of the rounds' wall
// times),
// `x_midicsv` (midicsv's time divided by ours: above 1 we are faster) beside
// `target_x` (3); the same of the CPU time (user and system) in
// `ours_cpu_ms`, `midicsv_cpu_ms` and `x_midicsv_cpu`, the fair figures on
// a shared machine whose load changes from one moment to the next; the
// system's part of the CPU time (`ours_sys_ms`, `midicsv_sys_ms`) and the
// page faults of a process (`ours_faults`, `midicsv_faults`: the kernel's
// first touch of the memory, which the allocator's large pages save);
// `events`, and for the fresh process `bytes_per_event`, the resident memory
// its read added (the model kept, the file's buffer gone) divided by the
// file's events, beside `target_bytes_per_event` (300), and `start_cpu_ms`,
// the CPU time of a fresh process of ours that reads nothing (the reading
// program loading its libraries), which every fresh read pays first.
//
// BM_ReadLongMidiFile reads one generated file of a single track with the
// given number of 4/4 bars of quarter notes, so that the times for N and 2N
// bars show how reading grows with a file's length. BM_ReadOneTickMidiFile
// reads a hostile file: the given number of rounds of a program change, a
// sustain pedal and a pitch bend, all at the first tick, so that each event
// belongs among the earlier ones of its bar rather than after them; N and 2N
// rounds show whether placing them grows with the square of their number.
//
// ORKENNA_MIDI_WRITE_DENSE=<MB>:<file> makes the program write the
// performance of that size into the file and end, for a profiler's runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/MidiModel.h"
#include "platform/system/HelperProgram.h"

namespace {

using Model = BenchMidiModel;

bool ReadOne(const std::string& path) {
  Model model;
  return model.Read(path);
}

struct Performance;
Performance DensePerformance(double megabytes);
bool WriteDenseFile(const char* request);

// Started with ORKENNA_MIDI_WRITE_DENSE=<MB>:<file>, the program writes
// that performance into the file and ends before the benchmarks start.
struct WriteDenseOnRequest {
  WriteDenseOnRequest() {
    if (const char* request = std::getenv("ORKENNA_MIDI_WRITE_DENSE")) _exit(WriteDenseFile(request) ? 0 : 1);
  }
} g_WriteDenseOnRequest;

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

std::string Chunk(const char* id, const std::string& data) {
  std::string out(id, 4);
  PutBigEndian(out, data.size(), 4);
  return out + data;
}

std::string Header(int format, int tracks, int division) {
  std::string data;
  PutBigEndian(data, static_cast<unsigned long>(format), 2);
  PutBigEndian(data, static_cast<unsigned long>(tracks), 2);
  PutBigEndian(data, static_cast<unsigned long>(division), 2);
  return Chunk("MThd", data);
}

// One track's messages by tick (stable within a tick), written with delta
// times and running status, closed by an end of track.
class TrackBuilder {
 public:
  void Add(unsigned long tick, std::string message) {
    m_Messages.emplace(tick, std::move(message));
    ++m_nEvents;
  }
  std::string Bytes() const {
    std::string out;
    unsigned long now = 0;
    unsigned char running = 0;
    for (const auto& [tick, message] : m_Messages) {
      PutQuantity(out, tick - now);
      now = tick;
      unsigned char status = static_cast<unsigned char>(message[0]);
      if (status < 0xF0 && status == running) {
        out.append(message, 1);
      } else {
        out += message;
        running = status < 0xF0 ? status : running;
      }
    }
    out += std::string("\x00\xFF\x2F\x00", 4);
    return out;
  }
  long Events() const { return m_nEvents + 1; }

 private:
  std::multimap<unsigned long, std::string> m_Messages;
  long m_nEvents = 0;
};

std::string Message(int status, int a, int b = -1) {
  std::string m{static_cast<char>(status), static_cast<char>(a)};
  if (b >= 0) m.push_back(static_cast<char>(b));
  return m;
}

struct Performance {
  std::string bytes;
  long events = 0;
};

// The performance described at the top, as many bars as make `megabytes`.
Performance DensePerformance(double megabytes) {
  const unsigned long quarter = 480, bar = 4 * quarter, eighth = quarter / 2;
  const int tracks = 8;
  // One bar of a track takes about 338 bytes: bars for the size asked.
  const int bars = static_cast<int>(megabytes * 1e6 / (tracks * 338.0));
  Performance out;
  TrackBuilder tempo;
  tempo.Add(0, std::string("\xFF\x58\x04\x04\x02\x18\x08", 7));
  tempo.Add(0, std::string("\xFF\x51\x03\x07\xA1\x20", 6));
  std::string tracksBytes = Chunk("MTrk", tempo.Bytes());
  out.events += tempo.Events();
  for (int t = 0; t < tracks; ++t) {
    const int channel = t;
    TrackBuilder track;
    track.Add(0, Message(0xC0 | channel, (t * 7) % 128));
    track.Add(0, Message(0xB0 | channel, 7, 100));
    for (int b = 0; b < bars; ++b) {
      const unsigned long start = static_cast<unsigned long>(b) * bar;
      track.Add(start, Message(0xB0 | channel, 64, 127));
      track.Add(start + bar - 10, Message(0xB0 | channel, 64, 0));
      for (int beat = 0; beat < 4; ++beat) track.Add(start + beat * quarter, Message(0xB0 | channel, 11, 60 + (b + beat) % 60));
      for (int e = 0; e < 8; ++e) {
        const unsigned long on = start + e * eighth;
        const int root = 48 + (t * 5 + b * 3 + e * 2) % 36;
        const int voices = t % 2 == 0 ? 3 : 1;
        for (int v = 0; v < voices; ++v) {
          const int key = root + v * 4;
          track.Add(on, Message(0x90 | channel, key, 64 + (e * 9 + v) % 60));
          // Releases overlap the next onset now and then.
          track.Add(on + eighth - 20 + ((e + v) % 3) * 30, Message(0x80 | channel, key, 64));
        }
      }
      if (t % 2 == 1) {
        for (unsigned long tick = 0; tick < bar; tick += quarter / 32) {
          const int value = 8192 + static_cast<int>((tick * 37 + static_cast<unsigned long>(b) * 101) % 4000) - 2000;
          track.Add(start + tick, Message(0xE0 | channel, value & 0x7F, value >> 7));
        }
      }
    }
    tracksBytes += Chunk("MTrk", track.Bytes());
    out.events += track.Events();
  }
  out.bytes = Header(1, tracks + 1, static_cast<int>(quarter)) + tracksBytes;
  return out;
}

// ORKENNA_MIDI_WRITE_DENSE=<MB>:<file> writes the performance of that size
// (above 0, at most 64 MB) into the file, for profiling the read outside
// the benchmark.
bool WriteDenseFile(const char* request) {
  const char* colon = std::strchr(request, ':');
  const double megabytes = std::atof(request);
  if (colon == nullptr || !(megabytes > 0 && megabytes <= 64)) return false;
  const Performance performance = DensePerformance(megabytes);
  FILE* out = std::fopen(colon + 1, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(performance.bytes.data(), 1, performance.bytes.size(), out) == performance.bytes.size();
  return std::fclose(out) == 0 && written;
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
  return Header(0, 1, static_cast<int>(quarter)) + Chunk("MTrk", track);
}

// A format 0 file whose events all stand at tick 0: `rounds` rounds of a
// program change (always the same program), a sustain pedal (its value
// going round 0 .. 127) and a pitch bend, then the end of the track.
std::string OneTickFileBytes(int rounds) {
  std::string track;
  for (int round = 0; round < rounds; ++round) {
    PutQuantity(track, 0);
    track += {'\xC0', '\x05'};
    PutQuantity(track, 0);
    track += {'\xB0', '\x40', static_cast<char>(round * 37 % 128)};
    PutQuantity(track, 0);
    track += {'\xE0', static_cast<char>(round % 128), '\x40'};
  }
  PutQuantity(track, 0);
  track += std::string("\xFF\x2F\x00", 3);
  return Header(0, 1, 480) + Chunk("MTrk", track);
}

// A generated file in /tmp, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/orkenna_bench_midi_XXXXXX.mid";
    int descriptor = mkstemps(name, 4);
    if (descriptor < 0) return;
    bool written = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(descriptor);
    m_Path = name;
    m_bOk = written;
  }
  ~TempFile() {
    if (!m_Path.empty()) unlink(m_Path.c_str());
  }
  const std::string& Path() const { return m_Path; }
  bool Ok() const { return m_bOk; }

 private:
  std::string m_Path;
  bool m_bOk = false;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// A run's wall and CPU time (user and system), the system's part of it and
// the page faults of its process (the kernel's first touch of its memory).
struct Times {
  double wall = 0;
  double cpu = 0;
  double system = 0;
  double faults = 0;
};

// A program run to its end: the CPU time and page faults of its process.
Times RunTimed(const std::vector<std::string>& argv, int* status = nullptr) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  auto start = std::chrono::steady_clock::now();
  int result = plat::RunHelperProgram(argv);
  Times out;
  out.wall = Seconds(start, std::chrono::steady_clock::now());
  getrusage(RUSAGE_CHILDREN, &after);
  out.system = Seconds(after.ru_stime) - Seconds(before.ru_stime);
  out.cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + out.system;
  out.faults = static_cast<double>((after.ru_minflt + after.ru_majflt) - (before.ru_minflt + before.ru_majflt));
  if (status != nullptr) *status = result;
  return out;
}

Times Midicsv(const std::string& path) { return RunTimed({"midicsv", path, "/dev/null"}); }

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Each round's times of both contenders, taken in turn.
struct Rounds {
  std::vector<double> oursWall, oursCpu, oursSystem, oursFaults;
  std::vector<double> theirsWall, theirsCpu, theirsSystem, theirsFaults;
  void Add(const Times& ours, const Times& theirs) {
    oursWall.push_back(ours.wall);
    oursCpu.push_back(ours.cpu);
    oursSystem.push_back(ours.system);
    oursFaults.push_back(ours.faults);
    theirsWall.push_back(theirs.wall);
    theirsCpu.push_back(theirs.cpu);
    theirsSystem.push_back(theirs.system);
    theirsFaults.push_back(theirs.faults);
  }
};

// The medians of the rounds: a round that a burst of the machine's load
// slowed does not move them as it moves a mean.
// With processes, the system's time and the page faults of both contenders
// too (inside our running process they are not the read's alone).
void Report(benchmark::State& state, const Rounds& rounds, bool processes) {
  const double oursWall = Median(rounds.oursWall), theirsWall = Median(rounds.theirsWall);
  const double oursCpu = Median(rounds.oursCpu), theirsCpu = Median(rounds.theirsCpu);
  state.counters["ours_ms"] = oursWall * 1e3;
  state.counters["midicsv_ms"] = theirsWall * 1e3;
  state.counters["x_midicsv"] = oursWall > 0 ? theirsWall / oursWall : 0;
  state.counters["ours_cpu_ms"] = oursCpu * 1e3;
  state.counters["midicsv_cpu_ms"] = theirsCpu * 1e3;
  state.counters["x_midicsv_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
  state.counters["target_x"] = 3;
  if (!processes) return;
  state.counters["ours_sys_ms"] = Median(rounds.oursSystem) * 1e3;
  state.counters["midicsv_sys_ms"] = Median(rounds.theirsSystem) * 1e3;
  state.counters["ours_faults"] = Median(rounds.oursFaults);
  state.counters["midicsv_faults"] = Median(rounds.theirsFaults);
}

void BM_MidiFileProcess(benchmark::State& state) {
  Performance performance = DensePerformance(static_cast<double>(state.range(0)));
  TempFile file(performance.bytes);
  const std::string reader = ORKENNA_MIDI_READER;
  if (!file.Ok() || !ReadOne(file.Path())) {
    state.SkipWithError("the generated file does not read");
    return;
  }
  // Once, the memory the read takes in a fresh process.
  std::string report = file.Path() + ".memory";
  if (plat::RunHelperProgram({reader, file.Path(), report}) != 0) {
    state.SkipWithError("the reading program did not read the file");
    return;
  }
  long added = 0;
  if (FILE* in = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &added) != 1) added = 0;
    std::fclose(in);
  }
  unlink(report.c_str());
  // Once, a fresh process that reads nothing.
  Times start = RunTimed({reader});
  Rounds rounds;
  for (auto _ : state) {
    int status = 0;
    Times mine = RunTimed({reader, file.Path()}, &status);
    if (status != 0) state.SkipWithError("the fresh process did not read the file");
    rounds.Add(mine, Midicsv(file.Path()));
    state.SetIterationTime(mine.wall);
  }
  Report(state, rounds, true);
  state.counters["file_MB"] = static_cast<double>(performance.bytes.size()) / 1e6;
  state.counters["events"] = static_cast<double>(performance.events);
  state.counters["bytes_per_event"] = static_cast<double>(added) / static_cast<double>(performance.events);
  state.counters["target_bytes_per_event"] = 300;
  state.counters["start_cpu_ms"] = start.cpu * 1e3;
}
BENCHMARK(BM_MidiFileProcess)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MidiFileDecode(benchmark::State& state) {
  Performance performance = DensePerformance(static_cast<double>(state.range(0)));
  TempFile file(performance.bytes);
  if (!file.Ok()) {
    state.SkipWithError("cannot make the generated file");
    return;
  }
  Rounds rounds;
  std::vector<double> removals;
  for (auto _ : state) {
    const double cpu = CpuSeconds(RUSAGE_SELF);
    auto start = std::chrono::steady_clock::now();
    double read = 0;
    {
      Model model;
      benchmark::DoNotOptimize(model.Read(file.Path()));
      read = CpuSeconds(RUSAGE_SELF);
    }
    const double end = CpuSeconds(RUSAGE_SELF);
    Times mine{Seconds(start, std::chrono::steady_clock::now()), end - cpu};
    removals.push_back(end - read);
    rounds.Add(mine, Midicsv(file.Path()));
    state.SetIterationTime(mine.wall);
  }
  Report(state, rounds, false);
  state.counters["remove_cpu_ms"] = Median(removals) * 1e3;
  state.counters["file_MB"] = static_cast<double>(performance.bytes.size()) / 1e6;
  state.counters["events"] = static_cast<double>(performance.events);
}
BENCHMARK(BM_MidiFileDecode)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadLongMidiFile(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  TempFile file(LongFileBytes(bars));
  if (!file.Ok() || !ReadOne(file.Path())) {
    state.SkipWithError("the generated file does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadOne(file.Path()));
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLongMidiFile)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ReadOneTickMidiFile(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  TempFile file(OneTickFileBytes(rounds));
  if (!file.Ok() || !ReadOne(file.Path())) {
    state.SkipWithError("the generated file does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadOne(file.Path()));
  state.counters["events_per_s"] = benchmark::Counter(3.0 * rounds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadOneTickMidiFile)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
