// The MIDI root: defaults, conversions between note values, ticks and
// milliseconds, the note snap, parts and their hints, the walk over all
// tracks, the automatic drum track, the play range and the default tempo.
#include <gtest/gtest.h>

#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(MidiRoot, StartsWithItsDefaults) {
  CMidi midi;
  EXPECT_EQ(midi.GetDivision(), 120);
  EXPECT_EQ(midi.GetNumParts(), 0);
  for (int device = 0; device < MIDI_DEVICES; ++device) {
    EXPECT_EQ(midi.GetLVol(device), 65535);
    EXPECT_EQ(midi.GetRVol(device), 65535);
  }
  EXPECT_EQ(midi.GetRVol(32), 0);
  EXPECT_EQ(midi.GetTransposition(), 0);
  EXPECT_EQ(midi.GetNoteSnapCommand(), 22404u);
  EXPECT_EQ(midi.GetNoteSnap(), 1);
  EXPECT_EQ(midi.GetEditMarkTime(), -1);
  EXPECT_TRUE(midi.IsPlayAll());
  EXPECT_FALSE(midi.IsLoop());
  EXPECT_TRUE(midi.IsSplitDone());
  // Without a document there are no identifiers and no parts to ask.
  EXPECT_EQ(midi.GenID(), 0u);
  EXPECT_EQ(midi.GetStringForTime(100), CString(""));
  EXPECT_EQ(midi.GetMaxNumSystems(), 0);

  midi.SetTransposition(30);
  EXPECT_EQ(midi.GetTransposition(), 24);
  midi.SetTransposition(-30);
  EXPECT_EQ(midi.GetTransposition(), -24);
}

TEST(MidiRoot, NoteValuesInTicks) {
  struct Case {
    long division;
    QVF_DURATION value;
    long ticks;
  };
  const Case cases[] = {
      {120, QVF_BREVE, 960},  {120, QVF_WHOLE, 480},         {120, QVF_QUARTER, 120},
      {120, QVF_EIGHTH, 60},  {120, QVF_THIRTY_SECOND, 15},  {100, QVF_THIRTY_SECOND, 12},
      {960, QVF_HUNDRED_TWENTY_EIGHTH, 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMidi::GetMidiTime(c.division, c.value), c.ticks) << c.division << " " << c.value;
}

TEST(MidiRoot, MillisecondsOfTicks) {
  struct Case {
    long division;
    long ticks;
    long tempo;
  };
  // Beat and bar lengths, and whole pieces: an hour at division 960 and 60
  // quarters a minute is 3,456,000 ticks, whose product with the tempo no
  // longer fits 32 bits.
  const Case cases[] = {
      {120, 120, 500000}, {120, 480, 600000},  {960, 3840, 1000000},
      {480, 7, 500000},   {960, 3456000, 1000000}, {960, 3456000, 16777215},
  };
  for (const Case& c : cases) {
    int64_t reference = static_cast<int64_t>(c.ticks) * c.tempo / c.division / 1000;
    EXPECT_EQ(CMidi::GetMSTime(c.division, c.ticks, c.tempo), reference) << c.ticks << " at " << c.tempo;
  }
  EXPECT_EQ(CMidi::GetMSTime(960, 3456000, 1000000), 3600000);

  // The member forms use this division and the default tempo (100 quarters
  // a minute without a score).
  MidiFixture f;
  ASSERT_NE(f.midi.GetDefaultTempoEvent(), nullptr);
  EXPECT_EQ(f.midi.GetDefaultTempoEvent()->GetBPM(), 100);
  EXPECT_EQ(f.midi.GetMSTime(120), 600);
  EXPECT_EQ(f.midi.GetMSTime(QVF_HALF), 1200);
}

TEST(MidiRoot, NoteSnapGrids) {
  struct Case {
    unsigned int command;
    long ticks;
  };
  const Case cases[] = {
      {22401, 1},  {22402, 480}, {22403, 240}, {22404, 60}, {22405, 40}, {22406, 120},
      {22407, 30}, {22408, 20},  {22409, 15},  {22410, 10}, {22400, 3},  {1, 3},
  };
  CMidi midi;
  for (const Case& c : cases) {
    midi.SetNoteSnap(c.command);
    EXPECT_EQ(midi.GetNoteSnap(), c.ticks) << c.command;
    EXPECT_EQ(midi.GetNoteSnapCommand(), c.command);
  }
}

TEST(MidiRoot, PartsAreNumberedAndTheViewsHearOfThem) {
  MidiFixture f;
  CMidiPart* second = f.midi.InsertNewPart(1);
  CMidiPart* front = f.midi.InsertNewPart(0);
  EXPECT_EQ(f.midi.FindPart(front), 0);
  EXPECT_EQ(f.part->GetIndex(), 1);
  EXPECT_EQ(second->GetIndex(), 2);
  EXPECT_EQ(f.midi.GetPartByID(second->GetID()), second);
  EXPECT_EQ(second->GetNumTracks(false), 1);  // its tempo track
  EXPECT_EQ(second->GetFirstTrackNumber(), 2);
  EXPECT_EQ(f.midi.GetNextPart(nullptr), front);
  EXPECT_EQ(f.midi.GetPrevPart(nullptr), second);
  EXPECT_EQ(f.midi.GetPrevPart(front), nullptr);
  EXPECT_EQ(f.midi.GetNextPart(second), nullptr);

  f.document.m_Heard.clear();
  f.midi.RemovePart(f.part, true);
  ASSERT_EQ(f.document.m_Heard.size(), 2u);
  EXPECT_EQ(f.document.m_Heard[0].kind, 7);
  EXPECT_TRUE(f.document.m_Heard[0].partListed);
  EXPECT_EQ(f.document.m_Heard[1].kind, 8);
  EXPECT_FALSE(f.document.m_Heard[1].partListed);
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_EQ(second->GetFirstTrackNumber(), 1);

  // A part that is not in the model is left alone.
  CMidiPart stranger(99, &f.midi);
  f.document.m_Heard.clear();
  f.midi.RemovePart(&stranger, false);
  EXPECT_TRUE(f.document.m_Heard.empty());
  f.part = nullptr;
}

TEST(MidiRoot, AnIdentifierRunHandsOutWhatOneStepEachWould) {
  MidiFixture f;
  CInstrumentList list(&f.document);
  f.document.m_pInstruments = &list;
  CScoreIdGenerator& generator = f.document.m_Generator;
  const unsigned int before = generator.GetLastID();
  std::vector<unsigned int> ids;
  unsigned int instrument = 0;
  {
    CMidi::CIdentifierRun run(&f.midi);
    {
      CMidi::CIdentifierRun inner(&f.midi);  // an inner run leaves the outer one open
    }
    // Past the length of one run, an instrument made in between.
    for (int k = 0; k < 300; ++k) {
      ids.push_back(f.midi.GenID());
      if (k == 10) instrument = f.midi.CreateInstrument()->GetID();
    }
  }
  ASSERT_EQ(ids.size(), 300u);
  for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(ids[k], before + 1 + k + (k > 10 ? 1 : 0)) << k;
  EXPECT_EQ(instrument, before + 12);
  // What the run did not hand out went back: the next identifier follows.
  EXPECT_EQ(generator.GetLastID(), before + 301);
  EXPECT_EQ(f.midi.GenID(), before + 302);

  // Someone else takes an identifier during a run: the rest of the run stays
  // unused, and no identifier is handed out twice.
  unsigned int inRun = 0, other = 0;
  {
    CMidi::CIdentifierRun run(&f.midi);
    inRun = f.midi.GenID();
    other = generator.GetNewID();
    EXPECT_NE(f.midi.GenID(), other);
  }
  EXPECT_EQ(inRun, before + 303);
  EXPECT_GT(other, inRun + 1);
  EXPECT_EQ(generator.GetLastID(), other);
  EXPECT_EQ(f.midi.GenID(), other + 1);
  f.document.m_pInstruments = nullptr;
}

TEST(MidiRoot, WalksEveryTrackOfEveryPart) {
  MidiFixture f;
  CMidiPart* second = f.midi.InsertNewPart(1);
  CMidiTrack* a0 = f.part->GetTrack(0);
  auto* a1 = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(a1);
  CMidiTrack* b0 = second->GetTrack(0);

  EXPECT_EQ(f.midi.GetNextTrack(nullptr), a0);
  EXPECT_EQ(f.midi.GetNextTrack(a0), a1);
  EXPECT_EQ(f.midi.GetNextTrack(a1), b0);
  EXPECT_EQ(f.midi.GetNextTrack(b0), nullptr);
  EXPECT_EQ(f.midi.GetPrevTrack(nullptr), b0);
  EXPECT_EQ(f.midi.GetPrevTrack(b0), a1);
  EXPECT_EQ(f.midi.GetPrevTrack(a0), nullptr);
  EXPECT_EQ(second->GetFirstTrackNumber(), 2);
}

TEST(MidiRoot, OnlyOnePartHasTheAutomaticDrumTrack) {
  MidiFixture f(3);
  CMidiPart* other = f.midi.InsertNewPart(1);
  other->AppendNewSystem(true);
  f.midi.SetAutoDrumTrack(f.part);
  CMidiTrack* drums = f.part->GetDrumTrack();
  ASSERT_NE(drums, nullptr);
  EXPECT_FALSE(drums->IsEditable());
  EXPECT_EQ(drums->GetName(), CString("Drums"));
  EXPECT_EQ(drums->GetNumMeasures(), 3);
  EXPECT_EQ(f.Bar(2)->GetMeasureByTrack(drums), drums->GetLastMeasure());
  EXPECT_FALSE(f.part->CanDeleteTrack(f.part->GetTempoTrack()));
  EXPECT_TRUE(f.part->CanDeleteTrack(drums));

  // Asking again keeps the same track.
  EXPECT_EQ(f.part->AddAutoDrumTrack(), drums);

  f.midi.SetAutoDrumTrack(other);
  EXPECT_EQ(f.part->GetDrumTrack(), nullptr);
  EXPECT_EQ(f.part->GetNumTracks(false), 1);
  EXPECT_EQ(f.Bar(0)->GetNumMeasures(), 1);
  ASSERT_NE(other->GetDrumTrack(), nullptr);
  EXPECT_EQ(other->GetDrumTrack()->GetNumMeasures(), 1);

  f.midi.SetAutoDrumTrack(nullptr);
  EXPECT_EQ(other->GetDrumTrack(), nullptr);
}

TEST(MidiRoot, PlayRangeEnds) {
  MidiFixture f(4);
  EXPECT_EQ(f.midi.GetMaxNumSystems(), 4);
  EXPECT_EQ(f.midi.GetPlayStartTime(), 0);
  EXPECT_EQ(f.midi.GetPlayEndTime(), 1921);

  f.midi.SetPlayAll(false);
  f.midi.SetPlayRange(2, 1);  // either order
  EXPECT_EQ(f.midi.GetPlayStartTime(), 480);
  EXPECT_EQ(f.midi.GetPlayEndTime(), 1440);
  f.midi.SetPlayRange(9, 12);  // behind the music: the last bar
  EXPECT_EQ(f.midi.GetPlayStartTime(), 1440);
  EXPECT_EQ(f.midi.GetPlayEndTime(), 1920);

  MidiFixture empty;
  empty.midi.SetPlayAll(false);
  EXPECT_EQ(empty.midi.GetPlayStartTime(), -1);
  EXPECT_EQ(empty.midi.GetPlayEndTime(), -1);
}

TEST(MidiRoot, ScoreLinkBringsItsVolumesAndDefaultTempo) {
  TestMidiDocument document;
  CScore score;
  score.CreateScoreEmpty(&document);
  score.SetVolumes(3, 1000, 2000);
  score.SetDefaultTempoDirect(QVF_HALF, 1, 40);  // dotted halves: 120 quarters a minute
  CMidi midi;
  document.m_pMidi = &midi;
  midi.SetNewCorrespondingScore(&score);
  EXPECT_EQ(midi.GetCorrespondingScore(), &score);
  EXPECT_EQ(midi.GetDocument(), &document);
  EXPECT_EQ(midi.GetLVol(3), 1000);
  EXPECT_EQ(midi.GetRVol(3), 2000);
  ASSERT_NE(midi.GetDefaultTempoEvent(), nullptr);
  EXPECT_EQ(midi.GetDefaultTempoEvent()->GetBPM(), 120);

  // With a part, the default tempo moves to time 0 of the tempo track.
  CMidiPart* part = midi.InsertNewPart(0);
  part->AppendNewSystem(true);
  midi.UpdateDefaultTempoEvent();
  CMidiMeasure* first = part->GetTempoTrack()->GetFirstMeasure();
  EXPECT_EQ(midi.GetDefaultTempoEvent()->GetMeasure(), first);

  // Deleting the part deletes the event with its measure; the root forgets
  // it and makes a fresh one when asked.
  midi.RemovePart(part, true);
  EXPECT_EQ(midi.GetDefaultTempoEvent(), nullptr);
  midi.UpdateDefaultTempoEvent();
  EXPECT_NE(midi.GetDefaultTempoEvent(), nullptr);
}

TEST(MidiRoot, TheScoreHandsItsChangesToItsTwin) {
  TestMidiDocument document;
  CScore score;
  score.CreateScoreEmpty(&document);
  CMidi midi;
  document.m_pMidi = &midi;
  score.SetVolumes(0, 7, 8);
  score.CreateCorrespondingMidi(&midi, false);
  EXPECT_EQ(score.GetCorrespondingMidi(), &midi);
  EXPECT_EQ(midi.GetCorrespondingScore(), &score);
  EXPECT_EQ(midi.GetLVol(0), 7);
  EXPECT_EQ(midi.GetRVol(0), 8);
  EXPECT_EQ(score.GetDefaultTempoBPM(), midi.GetDefaultTempoEvent()->GetBPM());

  score.SetDefaultTempoDirect(QVF_EIGHTH, 0, 180);
  EXPECT_EQ(score.GetDefaultTempoBPM(), 90);
  EXPECT_EQ(midi.GetDefaultTempoEvent()->GetBPM(), 90);

  // A part that comes with its twin brings the twin into the MIDI model;
  // deleting the part deletes the twin.
  auto* part = new CPart(document.m_Generator.GetNewID());
  auto* twin = new CMidiPart(midi.GenID(), &midi);
  twin->SetCorrespondingPart(part);
  score.AddPart(part);
  ASSERT_EQ(midi.GetNumParts(), 1);
  EXPECT_EQ(midi.GetPart(0), twin);
  EXPECT_EQ(twin->GetName(), part->GetName());
  twin->SetName("Oboe");
  EXPECT_EQ(part->GetName(), CString("Oboe"));
  score.DeletePart(0);
  EXPECT_EQ(midi.GetNumParts(), 0);
}

// The score record carries the volumes and the drum track's pan and volume
// as the MIDI twin has them now, not as they were when the score was read.
TEST(MidiRoot, TheScoreFileTakesItsTwinsVolumesAndDrumTrackControllers) {
  TestMidiDocument document;
  CScore score;
  score.CreateScoreEmpty(&document);
  CMidi midi;
  document.m_pMidi = &midi;
  score.SetVolumes(5, 7, 8);
  score.CreateCorrespondingMidi(&midi, false);
  midi.SetLVol(1234, 5);
  midi.SetRVol(4321, 5);
  auto* part = new CPart(document.m_Generator.GetNewID());
  part->CreatePart(&score);
  auto* twin = new CMidiPart(midi.GenID(), &midi);
  twin->SetCorrespondingPart(part);
  twin->AppendNewSystem(true);
  score.AddPart(part);
  score.SetDrumPatternList(nullptr, part);  // the drum part, without patterns
  midi.SetAutoDrumTrack(twin);
  ASSERT_NE(twin->GetDrumTrack(), nullptr);
  CMidiMeasure* first = twin->GetDrumTrack()->GetFirstMeasure();
  ASSERT_NE(first, nullptr);
  struct Control {
    int controller, value;
    long time;
  };
  for (const Control& c : {Control{10, 30, 0}, Control{7, 90, 0}, Control{10, 99, 100}}) {
    auto* control = new CMidiControlEvent(midi.GenID());
    control->SetControllerNumber(c.controller);
    control->SetValue(c.value << 7);
    control->SetTimes(c.time, c.time);
    ASSERT_TRUE(first->InsertEvent(control));
  }
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  TestMidiDocument other;
  CScore loaded;
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  ASSERT_TRUE(loaded.CreateScore(&other, loader));
  EXPECT_EQ(loaded.GetLeftVolume(5), 1234u);
  EXPECT_EQ(loaded.GetRightVolume(5), 4321u);
  EXPECT_EQ(loaded.GetLeftVolume(0), static_cast<unsigned>(midi.GetLVol(0)));
  EXPECT_EQ(loaded.GetDrumPan(), 30u);
  EXPECT_EQ(loaded.GetDrumVolume(), 90u);
  score.DeletePart(0);
}

TEST(MidiRoot, TemposOfTheTempoTrackByTime) {
  MidiFixture f(3);
  EXPECT_EQ(f.midi.GetFirstTempo(), f.midi.GetDefaultTempoEvent());  // no tempo in the track
  auto* start = new CMidiTempo(f.midi.GenID());
  start->SetTempo(500000);
  auto* later = new CMidiTempo(f.midi.GenID());
  later->SetTempo(400000);
  later->SetTimes(240, 240);
  f.Bar(0)->GetTempoMeasure()->InsertEvent(start);
  f.Bar(1)->GetTempoMeasure()->InsertEvent(later);  // tick 720
  f.Bar(1)->GetTempoMeasure()->InsertEvent(new TestEvent(f.midi.GenID(), 0xFF, 100));  // another meta event

  EXPECT_EQ(f.midi.GetFirstTempo(), start);
  EXPECT_EQ(f.midi.GetNextTempoForTime(1), later);
  EXPECT_EQ(f.midi.GetNextTempoForTime(720), later);
  EXPECT_EQ(f.midi.GetNextTempoForTime(721), nullptr);
  EXPECT_EQ(f.midi.GetLastTempoForTime(720), start);
  EXPECT_EQ(f.midi.GetLastTempoForTime(721), later);
  EXPECT_EQ(f.midi.GetLastTempoForTime(0), nullptr);
  // The playback engine's tempo message: code 137 over the 24-bit tempo.
  EXPECT_EQ(later->GetShortMessage(0), 0x89061A80ul);
  EXPECT_EQ(CMidiTempo::BPMToMidiTempo(0), 0);
  EXPECT_EQ(CMidiTempo::MidiTempoToBPM(600000), 100);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
