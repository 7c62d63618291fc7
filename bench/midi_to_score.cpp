// Time to turn a MIDI file into a new score, as the document's MIDI-to-score
// command does it: quantise, split voices and build the notation. The file
// is generated: format 1 at 120 ticks a quarter, a tempo track and four
// instrument tracks over 4/4 bars: a melody of eighths, a line of quarters
// with a two-note chord on every second beat, a bass of half notes tied over
// every second bar line, and a part of dotted quarters and eighths, each
// note a little early or late and released a little before the next.
//
// BM_MidiToScore/<bars>: reading the file and freeing the models stay
// outside the timing; the counters give the bars beside `target_ms` (1000
// for 2,000 bars, in proportion for the others). The times for 500, 1,000 and 2,000 bars show how the
// conversion grows with the length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDocument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/smf/CMidiFileReader.h"
#include "midi/to-score/CMidi2Score.h"
#include "score-model/structure/CScore.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& out, unsigned long value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutVarLen(Bytes& out, unsigned long value) {
  unsigned char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

struct Event {
  long time;
  unsigned char status, a, b;
};

Bytes TrackChunk(std::vector<Event> events, long end) {
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.time < y.time; });
  Bytes body;
  long last = 0;
  for (const Event& e : events) {
    PutVarLen(body, static_cast<unsigned long>(e.time - last));
    last = e.time;
    body.push_back(e.status);
    body.push_back(e.a);
    body.push_back(e.b);
  }
  PutVarLen(body, static_cast<unsigned long>(end - last));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  Bytes chunk = {'M', 'T', 'r', 'k'};
  Put(chunk, body.size(), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// A played note: a few ticks off its place, released a little early.
void Note(std::vector<Event>& events, int channel, long start, long length, int pitch, int jitter) {
  const long on = std::max(0L, start + jitter);
  events.push_back({on, static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(pitch), 80});
  events.push_back({start + length - 4, static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(pitch), 0});
}

std::string WriteFile(int bars) {
  const long bar = 480;
  const long end = bars * bar;
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 5, 0, 120};
  Bytes tempo = {'M', 'T', 'r', 'k'};
  Bytes body = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  PutVarLen(body, static_cast<unsigned long>(end));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  Put(tempo, body.size(), 4);
  tempo.insert(tempo.end(), body.begin(), body.end());
  file.insert(file.end(), tempo.begin(), tempo.end());

  std::vector<Event> melody, chords, bass, dotted;
  for (int b = 0; b < bars; ++b) {
    const long s = b * bar;
    for (int i = 0; i < 8; ++i) Note(melody, 0, s + i * 60, 60, 67 + (i * 3 + b) % 12, (i % 3) - 1);
    for (int i = 0; i < 4; ++i) {
      Note(chords, 1, s + i * 120, 120, 60 + (i + b) % 5, i % 2 == 0 ? 2 : -2);
      if (i % 2 == 1) Note(chords, 1, s + i * 120, 120, 64 + (i + b) % 5, 1);
    }
    if (b % 2 == 0) Note(bass, 2, s + 240, 480, 40 + b % 7, 0);
    if (b % 2 == 0) Note(bass, 2, s, 240, 43, 0);
    Note(dotted, 3, s, 180, 55, 1);
    Note(dotted, 3, s + 180, 60, 57, -1);
    Note(dotted, 3, s + 240, 180, 59, 2);
    Note(dotted, 3, s + 420, 60, 60, 0);
  }
  for (auto* track : {&melody, &chords, &bass, &dotted}) {
    Bytes chunk = TrackChunk(*track, end);
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  char path[] = "/tmp/orkenna-bench-m2s-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

// The MIDI side: a root bound to a document with an instrument list.
class MidiDocument : public BenchDocument {
 public:
  CMidi* GetMidi() const override { return m_pMidi; }
  CInstrumentList* GetInstrumentList() const override { return m_pInstruments; }
  CMidi* m_pMidi = nullptr;
  CInstrumentList* m_pInstruments = nullptr;
};

void BM_MidiToScore(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  const std::string path = WriteFile(bars);
  for (auto _ : state) {
    state.PauseTiming();
    auto* document = new MidiDocument;
    auto* list = new CInstrumentList(document);
    auto* midi = new CMidi;
    document->m_pMidi = midi;
    document->m_pInstruments = list;
    midi->CreateMidi(document);
    CMidiFileReader reader(CString(path.c_str()));
    if (!reader.ReadFromDisk(midi)) {
      state.SkipWithError("the generated file was not read");
      break;
    }
    auto* scoreDocument = new BenchDocument;
    auto* score = new CScore;
    scoreDocument->m_pScore = score;
    score->CreateScoreEmpty(scoreDocument);
    state.ResumeTiming();

    const long grid = midi->GetDivision() / 2;
    CNoteSnapping snap;
    snap.m_nTolerance = grid / 3;
    snap.m_bDetectArythmicGroups = true;
    snap.SnapBeginDuration(midi, grid, grid);
    CMidi2Score::PrepareMidi(midi, false, nullptr);
    CMidi2Score converter;
    converter.m_pMidi = midi;
    converter.m_pScore = score;
    CMidi2Score::m_nVoiceLimit = 3;
    if (converter.ConvertProc(nullptr) == 0) state.SkipWithError("the conversion failed");

    state.PauseTiming();
    delete score;
    delete scoreDocument;
    midi->ClearMidi();
    delete midi;
    delete list;
    delete document;
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.counters["bars"] = bars;
  state.counters["target_ms"] = 1000.0 * bars / 2000.0;
}

BENCHMARK(BM_MidiToScore)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
