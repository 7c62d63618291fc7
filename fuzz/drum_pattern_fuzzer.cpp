// Fuzzes the drum pattern file reader: the input is read as a pattern file
// of the user's "Style" folder, header alone and with its events. A pattern
// that reads is played: a MIDI model gets a drum track of as many bars as
// the pattern has (at most 64) in the pattern's metre, each bar is filled
// from the pattern, the track's events are walked in playing order and the
// model is written as a Standard MIDI File. The pattern is then saved and
// read back, which must give the same header and events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

#include "framework/foundation/CString.h"
#include "fuzz/FuzzFolders.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "midi/smf/CMidiFileWriter.h"
#include "playback/iterators/CMidiTrackIterator.h"
#include "score-base/midi-link/CDrumData.h"
#include "services/PathUtils.h"

namespace {

const int kMostBars = 64;

bool Same(const CDrumEvent& a, const CDrumEvent& b) {
  return a.m_nBar == b.m_nBar && a.m_nBeat == b.m_nBeat && a.m_nPosition == b.m_nPosition && a.m_nKey == b.m_nKey &&
         a.m_nDuration == b.m_nDuration && a.m_nVelocity == b.m_nVelocity;
}

void Play(CDrumData& pattern) {
  TestMidiDocument document;
  CInstrumentList list(&document);
  CMidi midi;
  document.m_pMidi = &midi;
  document.m_pInstruments = &list;
  midi.CreateMidi(&document);
  CMidiPart* part = midi.InsertNewPart(0);
  auto* drums = new CMidiTrack(midi.GenID(), part, false);
  part->AppendTrack(drums);
  const int bars = pattern.GetBars() < kMostBars ? pattern.GetBars() : kMostBars;
  for (int i = 0; i < bars; ++i) part->AppendNewSystem(true);
  for (CMidiMeasure* measure = drums->GetFirstMeasure(); measure != nullptr; measure = measure->GetNextMeasure()) {
    if (CMidiSystem* bar = measure->GetSystem()) bar->SetSignature(pattern.GetBeats() < 64 ? pattern.GetBeats() : 64, 4, 120, 8);
    measure->UpdateDrumTrack(&pattern);
  }
  CMidiTrackIterator walk(true, drums, nullptr, false);
  walk.Reset(MIDI_TIME_PLAYED, 0);
  long last = 0;
  while (walk.MoveNext()) {
    if (walk.GetCurrentAbsTime() < last) std::abort();  // playing order
    last = walk.GetCurrentAbsTime();
  }
  CMidiFileWriter writer(&midi);
  writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString((FuzzHome() + "/pattern.mid").c_str()));
  midi.ClearMidi();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_folder = CreateDirectoryRecursively(CString((FuzzUserFolder() + "Style").c_str())) != FALSE;
  (void)s_folder;
  WriteFuzzFile(FuzzUserFolder() + "Style/fuzz.qzd", data, size);

  CDrumData header;
  header.SetName("fuzz");
  header.Load(false);
  CDrumData pattern;
  if (!pattern.Load(CString("fuzz"))) return 0;
  if (pattern.GetBars() == 0 || pattern.GetBeats() == 0) std::abort();
  Play(pattern);

  pattern.SetName("fuzz-again");
  if (!pattern.Save()) return 0;
  CDrumData again;
  if (!again.Load(CString("fuzz-again"))) std::abort();
  if (again.GetStyle() != pattern.GetStyle() || again.GetBars() != pattern.GetBars() ||
      again.GetBeats() != pattern.GetBeats() || again.GetEvents().size() != pattern.GetEvents().size())
    std::abort();
  auto a = pattern.GetEvents().begin();
  for (const CDrumEvent& b : again.GetEvents())
    if (!Same(*a++, b)) std::abort();
  return 0;
}
