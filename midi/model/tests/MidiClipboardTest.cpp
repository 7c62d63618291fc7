// The MIDI clipboard: copies of marked events kept apart from the document,
// pasted mixed, replacing or inserting, into existing or new tracks, with
// their instruments mapped; cuts and pastes are single undo steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-base/midi-link/CMidiInstrument.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class OperatedDocument : public TestMidiDocument {
 public:
  CScoreOperator* GetOperator() override { return m_pOperator; }
  CScoreOperator* m_pOperator = nullptr;
};

// A part of eight 4/4 bars (480 ticks each) with three note tracks, an
// instrument list and an operator with a history.
struct ClipFixture {
  ClipFixture() : list(&document), op(&document, &undo, &document.m_Generator) {
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    document.m_pOperator = &op;
    undo.SetDocument(&document);
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    for (int i = 0; i < 3; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int bar = 0; bar < 8; ++bar) part->AppendNewSystem(true);
    piano = list.MakeInstrument();
    piano->SetChannel(2);
  }
  ~ClipFixture() {
    clipboard.Clear();
    midi.ClearMidi();
  }
  CMidiTrack* Track(int i) const { return part->GetTrack(unsigned(i)); }
  // A note at an absolute time; a length over the bar line makes a tied chain.
  CMidiNote* Note(int track, long time, long length, int pitch) {
    auto* note = new CMidiNote(midi.GenID(), pitch, 80, 0, length);
    note->SetInstrument(piano);
    Track(track)->MoveNote(note, time, length);
    return note;
  }
  // "start+length:pitch" of every sounding note of the track, by time and
  // pitch.
  std::string Notes(int track) const {
    std::vector<std::array<long, 3>> notes;
    CMidiTrack* t = Track(track);
    for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents()) {
        auto* n = dynamic_cast<CMidiNote*>(e);
        if (n == nullptr || e->GetStatus() != 0x90 || n->GetPrevTiedNote() != nullptr) continue;
        notes.push_back({n->GetAbsTime(), n->GetPitch(), n->GetTotalDuration(MIDI_TIME_PLAYED)});
      }
    std::sort(notes.begin(), notes.end());
    std::string text;
    for (const auto& n : notes)
      text += (text.empty() ? "" : " ") + std::to_string(n[0]) + "+" + std::to_string(n[2]) + ":" +
              std::to_string(n[1]);
    return text;
  }
  void Mark(CMidiTrackEvent* event) { event->ToCopy(true); }

  OperatedDocument document;
  CMidi midi;
  CInstrumentList list;
  CUndoManager undo;
  CScoreOperator op;
  CMidiPart* part = nullptr;
  CMidiInstrument* piano = nullptr;
  CMidiClipboard clipboard;
};

}  // namespace

TEST(MidiClipboard, CopiesATiedNoteOnceAndPastesItMixedAsOneUndoStep) {
  ClipFixture f;
  CMidiNote* tied = f.Note(1, 360, 240, 60);  // crosses the first bar line
  CMidiNote* second = f.Note(1, 600, 120, 64);
  f.Note(1, 900, 60, 67);  // not marked
  ASSERT_NE(tied->GetNextTiedNote(), nullptr);
  for (CMidiTrackEvent* e : {static_cast<CMidiTrackEvent*>(tied), static_cast<CMidiTrackEvent*>(tied->GetNextTiedNote()),
                             static_cast<CMidiTrackEvent*>(second)})
    f.Mark(e);
  ASSERT_TRUE(f.clipboard.CopyTrack(f.Track(1)));
  EXPECT_FALSE(f.clipboard.IsEmpty());
  EXPECT_EQ(f.clipboard.GetFirstTrack(), 1);
  EXPECT_EQ(f.clipboard.GetLength(), 600 - 360) << "from the first to the last copied start";
  EXPECT_NE(f.clipboard.GetText().Find('\t'), -1) << "the listing the system clipboard gets";

  const std::string before = f.Notes(2);
  ASSERT_TRUE(f.clipboard.Paste(f.part, 1, 1920, 2, MIDI_PASTE_MIX, true, false));
  EXPECT_EQ(f.Notes(2), "1920+240:60 2160+120:64");
  ASSERT_TRUE(f.undo.CanUndo());
  f.undo.Undo();
  EXPECT_EQ(f.Notes(2), before);
  EXPECT_FALSE(f.undo.CanUndo()) << "the paste was one step";
  EXPECT_EQ(f.Notes(1), "360+240:60 600+120:64 900+60:67") << "the source stays";
}

TEST(MidiClipboard, PasteModesAndCopiesOverAHeldNote) {
  struct Case {
    const char* name;
    MidiPasteMode mode;
    int count;
    const char* after;
  };
  // The clipboard holds two notes 120 ticks apart, pasted at 960; track 2
  // holds a note from 900 to 1140 and one at 1440.
  const Case cases[] = {
      {"mix", MIDI_PASTE_MIX, 1, "900+240:50 960+60:72 1080+60:74 1440+60:55"},
      {"three copies, one length apart", MIDI_PASTE_MIX, 3,
       "900+240:50 960+60:72 1080+60:72 1080+60:74 1200+60:72 1200+60:74 1320+60:74 1440+60:55"},
      {"replace keeps the head and makes a tail", MIDI_PASTE_REPLACE, 1,
       "900+60:50 960+60:72 1080+60:50 1080+60:74 1440+60:55"},
      {"insert moves the rest right", MIDI_PASTE_INSERT, 1, "900+60:50 960+60:72 1080+180:50 1080+60:74 1560+60:55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f;
    f.Mark(f.Note(1, 0, 60, 72));
    f.Mark(f.Note(1, 120, 60, 74));
    ASSERT_TRUE(f.clipboard.CopyTrack(f.Track(1)));
    f.Note(2, 900, 240, 50);
    f.Note(2, 1440, 60, 55);
    const std::string before = f.Notes(2);
    ASSERT_EQ(f.clipboard.GetLength(), 120);
    ASSERT_TRUE(f.clipboard.Paste(f.part, c.count, 960, 2, c.mode, true, false));
    EXPECT_EQ(f.Notes(2), c.after);
    f.undo.Undo();
    EXPECT_EQ(f.Notes(2), before);
  }
}

TEST(MidiClipboard, ReplaceAndInsertTreatEachEventByWhereItLiesAgainstTheRange) {
  struct Case {
    const char* name;
    MidiPasteMode mode;
    const char* notes;
    long control;  // where the controller ends up; -1 for removed
  };
  // The pasted range is 960 .. 1200 (two notes 240 apart). Track 2 holds a
  // chain tied over the bar line at 960 that ends inside the range, a note
  // inside it, a note from inside it to after it, a program change and a
  // controller inside it.
  const Case cases[] = {
      {"replace cuts the range out", MIDI_PASTE_REPLACE, "700+260:42 960+60:72 1200+100:41 1200+60:73", -1},
      {"insert splits at its start and moves the rest", MIDI_PASTE_INSERT,
       "700+260:42 960+60:72 1200+140:42 1200+60:73 1240+60:40 1340+200:41", 1290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f;
    f.Mark(f.Note(1, 0, 60, 72));
    f.Mark(f.Note(1, 240, 60, 73));
    ASSERT_TRUE(f.clipboard.CopyTrack(f.Track(1)));
    ASSERT_NE(f.Note(2, 700, 400, 42)->GetNextTiedNote(), nullptr);
    f.Note(2, 1000, 60, 40);
    f.Note(2, 1100, 200, 41);
    CMidiMeasure* bar = f.Track(2)->GetMeasureAtPos(2);
    auto* program = new CMidiProgramChange(f.midi.GenID());
    program->SetInstrument(f.piano);
    program->SetTimes(60, 60);
    bar->InsertEvent(program);
    auto* control = new CMidiControlEvent(f.midi.GenID());
    control->SetInstrument(f.piano);
    control->SetControllerNumber(10);
    control->SetTimes(90, 90);
    bar->InsertEvent(control);
    const std::string before = f.Notes(2);

    ASSERT_TRUE(f.clipboard.Paste(f.part, 1, 960, 2, c.mode, true, false));
    EXPECT_EQ(f.Notes(2), c.notes);
    EXPECT_EQ(program->GetAbsTime(), 1020) << "program changes stay";
    bool found = false;
    for (CMidiMeasure* m = f.Track(2)->GetFirstMeasure(); m != nullptr; m = f.Track(2)->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (e == control) found = true;
    EXPECT_EQ(found ? control->GetAbsTime() : -1, c.control);
    f.undo.Undo();
    EXPECT_EQ(f.Notes(2), before);
  }
}

TEST(MidiClipboard, CutRemovesMarkedEventsButKeepsDefaultProgramChanges) {
  ClipFixture f;
  CMidiNote* a = f.Note(1, 0, 60, 60);
  f.Note(1, 480, 60, 62);
  auto* program = new CMidiProgramChange(f.midi.GenID());
  program->SetInstrument(f.piano);
  program->SetDefault(true);
  f.Track(1)->GetMeasureAtPos(0)->InsertEvent(program);
  f.Mark(a);
  f.Mark(program);
  ASSERT_TRUE(f.clipboard.CutTrack(f.Track(1)));
  EXPECT_EQ(f.Notes(1), "480+60:62");
  EXPECT_EQ(program->GetMeasure(), f.Track(1)->GetMeasureAtPos(0)) << "the default program change stays";
  EXPECT_EQ(f.clipboard.GetTouchedMeasures().size(), 1u);
  f.undo.Undo();
  EXPECT_EQ(f.Notes(1), "0+60:60 480+60:62");

  // A copy with nothing marked fails and keeps the content.
  f.Track(1)->ToCopyAll(false, true);
  const long length = f.clipboard.GetLength();
  EXPECT_FALSE(f.clipboard.CopyTrack(f.Track(2)));
  EXPECT_FALSE(f.clipboard.IsEmpty());
  EXPECT_EQ(f.clipboard.GetLength(), length);
  EXPECT_FALSE(f.clipboard.Paste(f.part, 1, -5, 1, MIDI_PASTE_MIX, true, false)) << "no negative time";
  EXPECT_FALSE(f.clipboard.Paste(f.part, CMidiClipboard::kMaxCopies + 1, 0, 1, MIDI_PASTE_MIX, true, false));
}

TEST(MidiClipboard, PartPastesGoToConsecutiveOrNewTracksWithInstrumentsMapped) {
  ClipFixture f;
  f.Mark(f.Note(1, 0, 60, 60));
  f.Mark(f.Note(3, 120, 60, 64));
  ASSERT_TRUE(f.clipboard.CopyPart(f.part));
  EXPECT_EQ(f.clipboard.GetFirstTrack(), 1);
  EXPECT_EQ(f.clipboard.GetModel()->GetPart(0)->GetNumTracks(false), 4) << "tempo track and tracks 1 to 3";

  // Consecutive tracks from track 2: the third clipboard track has no target.
  ASSERT_TRUE(f.clipboard.Paste(f.part, 1, 960, 2, MIDI_PASTE_MIX, false, false));
  EXPECT_EQ(f.Notes(2), "960+60:60");
  EXPECT_EQ(f.Notes(3), "120+60:64");
  f.undo.Undo();

  // As new tracks, one into one track: each gets a track of its own at the
  // end, the later inserted before the earlier.
  ASSERT_TRUE(f.clipboard.Paste(f.part, 1, 960, 0, MIDI_PASTE_MIX, true, true));
  ASSERT_EQ(f.part->GetNumTracks(false), 7);
  EXPECT_EQ(f.Notes(4), "1080+60:64");
  EXPECT_EQ(f.Notes(6), "960+60:60");
  for (int t : {4, 6}) {
    auto* note = dynamic_cast<CMidiNote*>(f.Track(t)->GetMeasureAtPos(2)->GetEvents().front());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetInstrument(), f.piano) << "the target's instrument on the clone's channel";
  }
  f.undo.Undo();
  EXPECT_EQ(f.part->GetNumTracks(false), 4);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
