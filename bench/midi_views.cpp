// Time to paint the piano roll of a dense MIDI model: 16 tracks of 625
// notes each (10,000 notes, four sixteenths a beat over 40 bars at division
// 120, chords of five pitches), the view zoomed out so that the whole track
// is on a 1280 x 800 screen: one paint, and the full rebuild of the view's
// rectangles that an edit causes. The overview of the same part: one paint
// of all 16 bands zoomed out to the screen, and one scroll step at its own
// zoom (scroll, then paint). The target: a paint within 16 ms (one screen
// frame at 60 Hz).
#include <benchmark/benchmark.h>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/windows/CScrollBar.h"
#include "midi-ui/CMidiOverView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

namespace {

const int kWidth = 1280, kHeight = 800;

class BenchDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return m_pMidi; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CMidi* m_pMidi = nullptr;
  CScoreIdGenerator m_Generator;
};

// The piano roll without a window: the screen's size and the model given.
class BenchRoll : public CMidiPianoRoll {
 public:
  explicit BenchRoll(CMidi* midi) : m_pMidi(midi) {}
  CMidi* GetMidi() const override { return m_pMidi; }
  void GetClientRect(LPRECT r) const override { *r = CRect(0, 0, kWidth, kHeight); }
  CMidi* m_pMidi;
};

class BenchOverView : public CMidiOverView {
 public:
  explicit BenchOverView(CMidi* midi) : m_pMidi(midi) {}
  CMidi* GetMidi() const override { return m_pMidi; }
  void GetClientRect(LPRECT r) const override { *r = CRect(0, 0, kWidth, kHeight); }
  CMidi* m_pMidi;
};

struct Bench {
  Bench() : roll(&midi), overview(&midi) {
    document.m_pMidi = &midi;
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    for (int t = 0; t < 16; ++t) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int b = 0; b < 40; ++b) part->AppendNewSystem(true);
    for (int t = 1; t <= 16; ++t) {
      CMidiTrack* track = part->GetTrack(unsigned(t));
      int placed = 0;
      for (int b = 0; b < 40 && placed < 625; ++b)
        for (int step = 0; step < 16 && placed < 625; ++step, ++placed) {
          auto* note = new CMidiNote(midi.GenID(), 36 + (step * 7 + t * 3 + b) % 60, 40 + step * 5, step * 30, 30);
          note->InsertSelfToMeasure(part->GetSystem(unsigned(b))->GetMeasureByTrack(track));
        }
    }
    roll.SetDisplayedTrack(part->GetTrack(1));
    roll.Zoom(double(kWidth - 100) / part->GetTotalTicks(), double(kHeight - 20) / 32768);
    roll.OnUpdate(nullptr, 0, nullptr);
    overview.SetDisplayedPart(part);
    overview.OnUpdate(nullptr, 0, nullptr);
  }
  ~Bench() { midi.ClearMidi(); }
  BenchDocument document;
  CMidi midi;
  CMidiPart* part = nullptr;
  BenchRoll roll;
  BenchOverView overview;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_PaintPianoRoll(benchmark::State& state) {
  Bench& b = TheBench();
  DrawingCanvas canvas(kWidth, kHeight);
  for (auto _ : state) b.roll.OnDraw(&canvas.dc());
  int notes = 0;
  for (const CMidiMeasureRect& chunk : b.roll.GetLineRects()[0]) notes += int(chunk.m_rects.size());
  state.SetLabel(std::to_string(notes) + " note bars on screen");
}
BENCHMARK(BM_PaintPianoRoll)->Unit(benchmark::kMillisecond);

void BM_RebuildPianoRoll(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) b.roll.OnUpdate(nullptr, 0, nullptr);
}
BENCHMARK(BM_RebuildPianoRoll)->Unit(benchmark::kMillisecond);

void BM_PaintOverview(benchmark::State& state) {
  Bench& b = TheBench();
  b.overview.Zoom(double(kWidth - b.overview.GetLeftMargin()) / b.part->GetTotalTicks(),
                  double(kHeight - b.overview.GetTopMargin()) / (256.0 * 16));
  DrawingCanvas canvas(kWidth, kHeight);
  for (auto _ : state) b.overview.OnDraw(&canvas.dc());
  int notes = 0;
  for (const auto& line : b.overview.GetLineRects())
    for (const CMidiMeasureRect& chunk : line) notes += int(chunk.m_rects.size());
  state.SetLabel(std::to_string(notes) + " note bars");
}
BENCHMARK(BM_PaintOverview)->Unit(benchmark::kMillisecond);

// One horizontal scroll step at the overview's own zoom, then the paint.
void BM_ScrollStepOverview(benchmark::State& state) {
  Bench& b = TheBench();
  b.overview.Zoom(0.25, 0.25);
  DrawingCanvas canvas(kWidth, kHeight);
  int pos = 0;
  for (auto _ : state) {
    pos = (pos + 20) % 2000;
    b.overview.OnHScroll2(SB_THUMBTRACK, pos);
    b.overview.OnDraw(&canvas.dc());
  }
}
BENCHMARK(BM_ScrollStepOverview)->Unit(benchmark::kMillisecond);

}  // namespace
