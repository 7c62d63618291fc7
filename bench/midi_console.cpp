// Time to draw the MIDI console over a dense MIDI file: 16 tracks of 625
// notes each (10,000 notes), each track on a channel of its own, so that the
// strip panel holds 16 strips. BM_PaintConsole: one paint of the whole
// console window (transport and master controls and all strips).
// BM_DragVolume: one step of dragging a strip's volume thumb (the bar's
// mouse move, the strip's bar and value update) and the paint of the panel.
// BM_ScrollStrips: one scroll step of the strip panel (a row down or up)
// and its paint. The target: within 16 ms (one screen frame at 60 Hz).
// Needs a display (an X server, Xvfb will do).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CTrPlDlg.h"
#include "midi-ui/CTrPlayCtrls.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/smf/CMidiFileReader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "platform/files/Bundle.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/state/CMidiInstrumentManager.h"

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

// Format 1 at 120 ticks a quarter: a tempo track, then 16 tracks of 625
// sixteenths each on their own channel (channel 10 plays drums).
std::string WriteDenseFile() {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, 0, 120};
  const Bytes tempo = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0x00};
  file.insert(file.end(), tempo.begin(), tempo.end());
  for (int t = 0; t < 16; ++t) {
    Bytes body;
    const std::string name = "Track " + std::to_string(t + 1);
    PutVarLen(body, 0);
    body.insert(body.end(), {0xFF, 0x03, static_cast<unsigned char>(name.size())});
    body.insert(body.end(), name.begin(), name.end());
    if (t != 9) {
      PutVarLen(body, 0);
      body.insert(body.end(), {static_cast<unsigned char>(0xC0 | t), static_cast<unsigned char>(t * 8)});
    }
    for (int n = 0; n < 625; ++n) {
      const unsigned char pitch = static_cast<unsigned char>(t == 9 ? 35 + n % 12 : 36 + (n * 7 + t * 3) % 60);
      PutVarLen(body, 0);
      body.insert(body.end(), {static_cast<unsigned char>(0x90 | t), pitch, 80});
      PutVarLen(body, 30);
      body.insert(body.end(), {static_cast<unsigned char>(0x80 | t), pitch, 0});
    }
    PutVarLen(body, 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
  }
  const std::string path = "/tmp/orkenna-bench-console-" + std::to_string(::getpid()) + ".mid";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

class BenchDocument : public CDocument, public IScoreDocument {
 public:
  BenchDocument() : instruments(this), op(this, &undo, &generator) {
    m_bAutoDelete = FALSE;
    undo.SetDocument(this);
    midi.CreateMidi(this);
  }
  ~BenchDocument() override { midi.ClearMidi(); }
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return const_cast<CMidi*>(&midi); }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&instruments); }
  CScoreIdGenerator* GetIDGen() override { return &generator; }
  CScoreOperator* GetOperator() override { return &op; }
  CMidi midi;
  CInstrumentList instruments;
  CUndoManager undo;
  CScoreIdGenerator generator;
  CScoreOperator op;
};

struct Bench {
  Bench() {
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    if (!plat::openDisplay()) return;
    manager = new CMidiInstrumentManager({CMidiOutDev(-1)}, {}, 1, 0);
    const std::string path = WriteDenseFile();
    CMidiFileReader reader{CString(path.c_str())};
    const bool read = reader.ReadFromDisk(&document.midi);
    std::remove(path.c_str());
    if (!read) return;
    CMidiConsole::Toggle(&document.midi);
    console = CMidiConsole::m_pInstance;
    if (console != nullptr) test_support::pumpUntilShown(console->PlatformWindow()->contentView());
  }
  BenchDocument document;
  CMidiInstrumentManager* manager = nullptr;
  CMidiConsole* console = nullptr;
};

Bench& TheBench() {
  static Bench* bench = new Bench;  // left to the process's end: the window stays up
  return *bench;
}

bool Ready(benchmark::State& state, Bench& b) {
  if (b.console != nullptr) return true;
  state.SkipWithError("no display or no console");
  return false;
}

void BM_PaintConsole(benchmark::State& state) {
  Bench& b = TheBench();
  if (!Ready(state, b)) return;
  plat::View* content = b.console->PlatformWindow()->contentView();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (auto _ : state) content->capture(&px, &w, &h);
  state.SetLabel(std::to_string(b.console->GetPanel().GetStripCount()) + " strips, " + std::to_string(w) + " x " +
                 std::to_string(h));
}
BENCHMARK(BM_PaintConsole)->Unit(benchmark::kMillisecond);

void BM_DragVolume(benchmark::State& state) {
  Bench& b = TheBench();
  if (!Ready(state, b)) return;
  CTrPlDlg& panel = b.console->GetPanel();
  auto* bar = static_cast<CMCScrollBar*>(panel.GetStrip(0)->GetControl(TRC_VOLUME));
  const CRect thumb = bar->GetThumbRect();
  const int y = thumb.CenterPoint().y;
  bar->OnLButtonDown(MK_LBUTTON, thumb.CenterPoint());
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  int x = thumb.CenterPoint().x;
  int step = 3;
  for (auto _ : state) {
    x += step;
    if (x > bar->GetTrackRect().right || x < bar->GetTrackRect().left) step = -step;
    bar->OnMouseMove(MK_LBUTTON, CPoint(x, y));
    panel.PlatformView()->capture(&px, &w, &h);
  }
  bar->OnLButtonUp(0, CPoint(x, y));
}
BENCHMARK(BM_DragVolume)->Unit(benchmark::kMillisecond);

void BM_ScrollStrips(benchmark::State& state) {
  Bench& b = TheBench();
  if (!Ready(state, b)) return;
  CTrPlDlg& panel = b.console->GetPanel();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  bool down = true;
  for (auto _ : state) {
    panel.OnVScroll(down ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
    if (panel.GetAreaRect().top == 0 || panel.GetAreaRect().top <= -panel.GetPitch() * 8) down = !down;
    panel.PlatformView()->capture(&px, &w, &h);
  }
}
BENCHMARK(BM_ScrollStrips)->Unit(benchmark::kMillisecond);

}  // namespace
