// Lyric lines and MIDI pitch lists of a measure, the measure-wide commands
// (velocity and tempo normalisation, voices, copy marks, clean-up) and the
// staff-wide operations built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "score-model/structure/CVoiceTracer.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Exercises a measure's commands on small hand-built staves: a fixture or bar builder places stems
// at logical positions, a command runs, and the test reads slots, styles or positions back. Edits
// are mostly run through the bench, which hands the command an operator; ExpectRoundTrip leaves
// the edit applied, so the checks after it read the edited state. Comparisons of whole scores go
// through Bytes and Difference, where an empty string means equal. The voice-order tests use
// builders of their own, and the last of them switches a static flag of the tracer that all staves
// share, so it has to be put back.
class MeasureCommands : public ::testing::Test {
 protected:
  CMeasure* M(int bar = 0) const { return n.Measure(bar); }
  // The position in the list is the verse number, and it goes both into the syllable and into the
  // line slot it is stored under. The event also gets a quarter stem, so it is a sounding event
  // and not just a carrier of text.
  CVerticalEventChunk* EventWithLyrics(int pos, std::initializer_list<std::pair<const char*, char>> verses) {
    CVerticalEventChunk* event = n.AddEvent(0, pos);
    n.AddStem(event, QVF_QUARTER, {0x8004});
    int verse = 0;
    for (auto [text, separator] : verses) {
      event->SetLyricLineDirect(CLyricSyllabe(CString(text), separator, verse), verse);
      ++verse;
    }
    return event;
  }

  NotationBench n;
};

TEST_F(MeasureCommands, LyricLinesArePreparedWordByWordForTheDictionary) {
  // The comma operator recounts first and reads the count afterwards, so the zero belongs to the
  // still empty measure.
  EXPECT_EQ(0, (M()->RecalculateNumLyricLines(), M()->GetNumLyricLines()));
  EXPECT_TRUE(M()->IsLyricLineEmpty(0)) << "a measure without events";
  CVerticalEventChunk* a = EventWithLyrics(1000, {{"Glo", '-'}, {"Sing", ' '}});
  // Verse 0 traced: "Glo" with '-' gives "Glo|", "ri a" loses its inner space and gives "ria|",
  // the lone "_" is skipped, and "in" with ' ' gives "in ". Verse 1 likewise gives "Sing " and
  // then "loud ", with the '|' typed inside the syllable dropped so that it can't be taken for a
  // syllable break.
  CVerticalEventChunk* b = EventWithLyrics(9000, {{"ri a", '-'}, {"-", '-'}});
  CVerticalEventChunk* c = EventWithLyrics(17000, {{"_", '_'}, {"lo|ud", ' '}, {"third", ' '}});
  CVerticalEventChunk* d = EventWithLyrics(25000, {{"in", ' '}});
  M()->RecalculateNumLyricLines();
  EXPECT_EQ(3, M()->GetNumLyricLines());
  EXPECT_FALSE(M()->IsLyricLineEmpty(2));

  std::vector<CLyricDictionaryData> lines;
  M()->PrepareLyricToVerification(lines);
  ASSERT_EQ(4u, lines.size()) << "three verses at most grow the lines to four";
  EXPECT_EQ(CString("Glo|ria|in "), lines[0].m_strText);
  EXPECT_EQ((std::list<CVerticalEventChunk*>{a, b, d}), lines[0].m_VEs) << "the bare extender adds nothing";
  EXPECT_EQ(CString("Sing loud "), lines[1].m_strText);
  EXPECT_EQ((std::list<CVerticalEventChunk*>{a, c}), lines[1].m_VEs) << "the bare hyphen adds nothing";
  EXPECT_EQ(CString("third "), lines[2].m_strText);
  // The fourth line has no verse behind it and stays without events, so a caller must expect empty
  // entries at the end of the vector.
  EXPECT_TRUE(lines[3].m_VEs.empty());
}

TEST_F(MeasureCommands, PitchListsGroupTheNotesOfEachEvent) {
  M()->InsertBeginingClef(nullptr, n.NewID());
  // Four notes on three pitches: the quarter chord holds 0x8000 and 0x8004, the eighth in the same
  // event repeats 0x8004, and a later half note holds 0x8002. The repeated pitch is what separates
  // counting notes from counting pitches.
  CStemChunk* low = n.Chord(0, 1000, QVF_QUARTER, {0x8000, 0x8004});
  CStemChunk* eighth = n.AddStem(low->GetVerticalEvent(), QVF_EIGHTH, {0x8004});
  n.Chord(0, 9000, QVF_HALF, {0x8002});
  // The clef was put in directly, so the staff's clef information is brought up to date before
  // staff positions are turned into MIDI pitches.
  n.Staff()->RecalculateClefInfo();
  std::list<NoteMidiPitch> notes;
  M()->CreateNoteMidiPitchList(notes);
  ASSERT_EQ(4u, notes.size());
  for (const NoteMidiPitch& entry : notes) ASSERT_TRUE(entry.m_nMidiPitch >= 0 && entry.m_nMidiPitch < 128);
  char used[128];
  // The array must start at zero, because the sum below reads all 128 entries. A pitch that occurs
  // is marked with 1 however often it occurs, so the sum is the number of different pitches: 3 for
  // 4 notes.
  std::memset(used, 0, sizeof used);
  M()->GetAllMIDIPitches(used);
  int count = 0;
  for (const NoteMidiPitch& entry : notes) EXPECT_EQ(1, used[entry.m_nMidiPitch]);
  for (char u : used) count += u;
  EXPECT_EQ(3, count) << "two notes share one pitch";

  std::list<MidiPitchesList> lists;
  M()->GeneratePitchesList(lists);
  // One list comes back for each of the two events. Within the first, the entries ascend by pitch,
  // and the upper entry gathers both 0x8004 notes from the two stems.
  ASSERT_EQ(2u, lists.size());
  const MidiPitchesList& first = lists.front();
  ASSERT_EQ(2u, first.m_Entities.size());
  EXPECT_LT(first.m_Entities.front().m_nMidiPitch, first.m_Entities.back().m_nMidiPitch);
  ASSERT_EQ(2u, first.m_Entities.back().m_Notes.size());
  // The eighth was added after the quarter and still stands in front, so the order within a pitch
  // comes from the note value and not from the order of insertion.
  EXPECT_EQ(eighth, first.m_Entities.back().m_Notes.front()->GetParent()) << "the shorter value first";
}

// Worked through: 40 and 100 have their middle at 70, each 30 away. With factor 0.5 the distance
// becomes 15, so 40 rises to 55, while the upper value is expected at 86, one above the plain 85.
// The return value tells whether anything was changed: a factor of 1.0 and equal velocities both
// give false.
TEST_F(MeasureCommands, VelocitiesArePulledTowardsTheMiddle) {
  CVerticalEventChunk* soft = n.Chord(0, 1000, QVF_QUARTER, {0x8000})->GetVerticalEvent();
  CVerticalEventChunk* loud = n.Chord(0, 9000, QVF_QUARTER, {0x8002})->GetVerticalEvent();
  soft->SetVelocity(nullptr, 40);
  loud->SetVelocity(nullptr, 100);
  EXPECT_FALSE(M()->NormalizeVelocity(&n.bench.m_Operator, 1.0)) << "only 0 < f < 1";
  n.bench.ExpectRoundTrip("normalised", [&](CScoreOperator& op) { EXPECT_TRUE(M()->NormalizeVelocity(&op, 0.5)); });
  EXPECT_EQ(55, soft->GetVelocity());
  EXPECT_EQ(86, loud->GetVelocity());
  soft->SetVelocity(nullptr, 70);
  loud->SetVelocity(nullptr, 70);
  EXPECT_FALSE(M()->NormalizeVelocity(&n.bench.m_Operator, 0.5)) << "equal velocities";
  // Clearing takes the set 70 away, after which the event answers 85. The second call finds
  // nothing left to clear and returns false.
  EXPECT_TRUE(M()->ClearVelocity(nullptr));
  EXPECT_EQ(85, soft->GetVelocity());
  EXPECT_FALSE(M()->ClearVelocity(nullptr));
}

// A lone tempo has no spread to reduce, so 120 stays and 240 is merely cut to the upper limit of
// 200. The pair 60 and 180 lies 60 either side of 120; halved, that gives 90 and, with the upper
// value again one higher than the plain result, 151.
TEST_F(MeasureCommands, TemposAreNormalisedWithinThirtyAndTwoHundred) {
  struct Case {
    std::vector<long> before;
    std::vector<long> after;
    bool changed;
  } cases[] = {
      {{120}, {120}, false},
      {{240}, {200}, true},
      {{60, 180}, {90, 151}, true},
  };
  for (const Case& c : cases) {
    // A bench of its own for each case keeps the marks of an earlier case out of the range that is
    // being normalised.
    NotationBench fresh;
    std::vector<CTempoMarkChunk*> marks;
    int pos = 1000;
    for (long bpm : c.before) {
      auto* mark = new CTempoMarkChunk(fresh.NewID());
      // The position advances before it is used, so the marks stand at 5000 and 9000 and no two
      // share a place.
      mark->SetLogicalPos(pos += 4000);
      mark->InsertSelfToMeasure(fresh.Measure(0));
      mark->OpSetBPM(nullptr, bpm);
      marks.push_back(mark);
    }
    EXPECT_EQ(c.changed, fresh.Measure(0)->NormalizeTempo(nullptr, 0.5)) << c.before[0];
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(c.after[i], marks[i]->GetBPM()) << c.before[0];
  }
}

TEST_F(MeasureCommands, RemovingAVoiceOutsideTheStaffChangesNothing) {
  n.Chord(0, 1000, QVF_QUARTER, {0x8000});
  NotationBench other;
  std::vector<char> before = n.bench.Bytes();
  // A measure from another score is passed once as the first bound and once as the second, with
  // null for the other bound. Neither call may alter a byte of this staff, although voice 0 exists
  // in it and could be removed.
  n.Staff()->RemoveVoice(&n.bench.m_Operator, other.Measure(0), nullptr, 0);
  n.Staff()->RemoveVoice(&n.bench.m_Operator, nullptr, other.Measure(1), 0);
  EXPECT_EQ("", Difference(before, n.bench.Bytes()));
}

// Every bar holds an event with its low voice in slot 0 and its high voice
// in slot 1; bar 0 also a grace event before it with the high voice in slot
// 0. Reordering puts a bar's high voice first; a grace event takes the
// slots of the event it leads to.
struct VoiceBars {
  VoiceBars() {
    // The low stem is added first and so takes slot 0, which leaves the high one in slot 1. That
    // is the reverse of the order wanted, so a reordered bar can be told from an untouched one by
    // its slots.
    for (int bar = 0; bar < 3; ++bar) {
      CVerticalEventChunk* event = n.AddEvent(bar, 8000);
      n.AddStem(event, QVF_QUARTER, {0x8000});
      high[bar] = n.AddStem(event, QVF_QUARTER, {0x8008});
    }
    // Position 7999 is directly before the main event at 8000. The stems go in high first,
    // opposite to the main event, so a grace event that follows its main event has to change
    // whenever the main event keeps its slots.
    CVerticalEventChunk* grace = n.AddEvent(0, 7999);
    grace->SetGraceDirect(true);
    graceHigh = n.AddStem(grace, QVF_EIGHTH, {0x8009});
    n.AddStem(grace, QVF_EIGHTH, {0x8001});
  }
  // The slot is looked up through the stem's event at the time of the call. The stem pointer stays
  // the same while its slot moves, so a stored slot number would be out of date after a
  // reordering.
  int HighSlot(int bar) const { return high[bar]->GetVerticalEvent()->FindStem(high[bar]); }
  int GraceHighSlot() const { return graceHigh->GetVerticalEvent()->FindStem(graceHigh); }
  void Reorder(int bar, bool graceOnly, bool noNeighbours) {
    n.bench.Do([&](CScoreOperator& op) { n.Measure(bar)->ReorderVoices(&op, graceOnly, noNeighbours); });
  }

  NotationBench n;
  CStemChunk* high[3] = {};
  CStemChunk* graceHigh = nullptr;
};

// The three numbers are the slot of the high voice in bars 0, 1 and 2, where 1 means untouched and
// 0 reordered. In the last case the work starts at bar 1, so bar 0 keeps slot 1, yet its grace
// event is still expected to move from slot 0 to 1 to match. A change that limits grace events to
// the starting bar would break this case.
TEST(VoiceOrder, EachFormReachesItsMeasuresAndGraceEventsFollowTheirMainEvent) {
  struct Case {
    const char* what;
    int bar;
    bool graceOnly, noNeighbours;
    int highSlots[3];
  } cases[] = {
      {"automatic voices: this measure only", 0, false, true, {0, 1, 1}},
      {"grace events only", 0, true, false, {1, 1, 1}},
      {"the full form: this and every following measure", 1, false, false, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    VoiceBars bars;
    // The main event starts with its high voice in slot 1, so a grace event starting at 0 proves
    // that the two disagree before the command runs.
    ASSERT_EQ(0, bars.GraceHighSlot());
    bars.Reorder(c.bar, c.graceOnly, c.noNeighbours);
    for (int bar = 0; bar < 3; ++bar) EXPECT_EQ(c.highSlots[bar], bars.HighSlot(bar)) << c.what << ", bar " << bar;
    EXPECT_EQ(bars.HighSlot(0), bars.GraceHighSlot()) << c.what << ": the grace event of bar 0";
  }
}

TEST(VoiceOrder, ReorderingIsOneUndoableActionAndATablatureStaffKeepsItsSlots) {
  VoiceBars bars;
  bars.n.bench.ExpectRoundTrip("reordered",
                               [&](CScoreOperator& op) { bars.n.Measure(0)->ReorderVoices(&op, false, false); });
  EXPECT_EQ(0, bars.HighSlot(2));

  VoiceBars tablature;
  // The staff becomes a tablature in two steps, six lines in all three bars and then a tablature
  // clef at the start of bar 0. The assertion below confirms that both took effect, since
  // otherwise an unchanged staff would say nothing about tablatures.
  for (int bar = 0; bar < 3; ++bar) tablature.n.Measure(bar)->AutoSetupNumLines(6);
  COpClefIns::DoIt(tablature.n.Measure(0), 0, tablature.n.NewID());
  tablature.n.Measure(0)->GetBeginingClef()->SetClefTypeDirect(CLEF_TABLATURE);
  ASSERT_TRUE(tablature.n.Measure(0)->IsTabulatureMeasure());
  // Taken after the set-up, so the comparison sees nothing but what AutoVoices does. The voices
  // lie low before high here as well, an order that would be swapped on an ordinary staff.
  const std::vector<char> before = tablature.n.bench.Bytes();
  tablature.n.bench.Do([&](CScoreOperator& op) { tablature.n.Measure(0)->AutoVoices(&op); });
  EXPECT_EQ("", Difference(before, tablature.n.bench.Bytes()));
}

// Eight bars of three events, each with two or three voices whose slots do
// not continue the voices before them (the low voice first, as a recognised
// page may leave them), and a grace event before the first event of every
// other bar. The tracer takes an event's order as chosen before when its
// voices and reference read as they did: after each edit of the table the
// staff reordered from the edited bar (as an edit does) must equal the same
// staff reordered with every order chosen afresh.
struct VoiceStaff {
  VoiceStaff() {
    // The bench starts with bars 0 to 2, and this adds bars 3 to 7 to make eight.
    for (int bar = 3; bar < 8; ++bar) n.bench.Grid()->InsertNewSystem(static_cast<unsigned long>(bar), 1000, BarlineType(0));
    for (int bar = 0; bar < 8; ++bar) {
      for (int e = 0; e < 3; ++e) {
        CVerticalEventChunk* event = n.AddEvent(bar, 1000 + 4000 * e);
        // The low voice wanders over 0x8000 to 0x8004 and the high one over 0x8006 to 0x8009, so
        // the two never cross. Bar 0 has low offsets 0, 1, 2 and bar 1 has 3, 4, 0, which keeps
        // neighbouring events from looking alike.
        const int low = (bar * 3 + e) % 5;
        stems[bar][e][0] = n.AddStem(event, QVF_QUARTER, {0x8000 + low});
        stems[bar][e][1] = n.AddStem(event, QVF_QUARTER, {0x8006 + (bar + e) % 4});
        // Three consecutive values of bar + e hold one multiple of 3, so one event in each bar
        // gets a third voice: the first in bar 0, the last in bar 1, the middle one in bar 2.
        // Elsewhere stems[bar][e][2] stays null.
        if ((bar + e) % 3 == 0) stems[bar][e][2] = n.AddStem(event, QVF_EIGHTH, {0x8003 + e});
      }
      if (bar % 2 == 1) {
        CVerticalEventChunk* grace = n.AddEvent(bar, 999);
        grace->SetGraceDirect(true);
        n.AddStem(grace, QVF_EIGHTH, {0x8001});
        n.AddStem(grace, QVF_EIGHTH, {0x8009});
      }
      // Run once the bar is complete, grace event included, because the times depend on all the
      // events in it.
      n.Measure(bar)->SetupTimePositions(false);
    }
  }
  // The caller must name a voice that exists: with v = 2 the stem is null for two of the three
  // events in a bar.
  CNoteChunk* Note(int bar, int e, int v) const { return stems[bar][e][v]->GetFirstNote2(); }
  // What the bars' set-up gives: each event's time and grace offset, each
  // measure's length and error mark.
  std::string Times() const {
    std::string text;
    for (int bar = 0; bar < 8; ++bar) {
      CMeasure* measure = n.Measure(bar);
      // A line reads as the bar's length, an '!' if the bar is in error, a ':' and then
      // "time+grace offset" for its events in the order of the chunks. Comparing text makes a
      // failure show which bar and event differ.
      text += std::to_string(measure->GetTimeLength()) + (measure->IsError() ? "!" : "") + ":";
      for (CMeasureChunk* chunk : measure->GetChunks())
        if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk))
          text += " " + std::to_string(event->GetTimePos()) + "+" + std::to_string(event->GetGraceOffset());
      text += "\n";
    }
    return text;
  }

  NotationBench n;
  CStemChunk* stems[8][3][3] = {};
};

// The edits build on one another: each is made on the staff as the earlier ones left it, so an
// order remembered from a previous step has a chance to be wrongly reused. A new entry must
// therefore use stems that still exist at its place in the table; the stem removed from bar 1, for
// instance, is gone for all later entries.
TEST(VoiceOrder, OrdersTakenAsChosenBeforeEqualOrdersChosenAfresh) {
  struct Edit {
    const char* what;
    int bar;  // reordered from here
    // The edit receives the staff as an argument so that the same change can be made to both
    // staves. It has to reach its objects through that argument and take new IDs from that staff's
    // own bench, or the byte comparison would fail for reasons unrelated to voice order.
    std::function<void(VoiceStaff&, CScoreOperator&)> edit;
  } edits[] = {
      {"the first reordering of the staff", 0, [](VoiceStaff&, CScoreOperator&) {}},
      {"nothing changed: the staff again", 0, [](VoiceStaff&, CScoreOperator&) {}},
      {"a high note joins a low voice", 3,
       [](VoiceStaff& s, CScoreOperator&) { s.n.AddNote(s.stems[3][1][0], 0x800C); }},
      {"a stem turned down", 4, [](VoiceStaff& s, CScoreOperator& op) { s.stems[4][0][1]->Flip(&op, false); }},
      {"a voice kept in slot 2", 5,
       [](VoiceStaff& s, CScoreOperator&) { s.stems[5][1][0]->SetPermanentVoice(2); }},
      {"a longer note still sounds at the next event", 2,
       [](VoiceStaff& s, CScoreOperator&) {
         s.stems[2][0][0]->SetDurationDirect(QVF_WHOLE);
         // The longer value alters when things sound, so the bar's times are worked out again
         // before the reordering reads them.
         s.n.Measure(2)->SetupTimePositions(false);
       }},
      {"a tie from the last event into the next bar", 5,
       [](VoiceStaff& s, CScoreOperator&) {
         auto* tie = new CTieChunkData(s.n.NewID());
         tie->InsertSelf(s.n.Staff());
         tie->AssociateDirect(s.Note(5, 2, 1));
         tie->AssociateDirect(s.Note(6, 0, 0));
         tie->CheckMeasures();
       }},
      {"a beam over two events", 6,
       [](VoiceStaff& s, CScoreOperator&) {
         CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, s.n.Staff());
         beam->AssociateDirect(s.stems[6][1][0]);
         beam->AssociateDirect(s.stems[6][2][0]);
       }},
      {"a stem removed", 1, [](VoiceStaff& s, CScoreOperator& op) { s.stems[1][2][1]->Remove(&op); }},
      {"a grace event before the first event of bar 6", 6,
       [](VoiceStaff& s, CScoreOperator&) {
         CVerticalEventChunk* grace = s.n.AddEvent(6, 999);
         grace->SetGraceDirect(true);
         s.n.AddStem(grace, QVF_EIGHTH, {0x8002});
         s.n.AddStem(grace, QVF_EIGHTH, {0x800A});
         s.n.Measure(6)->SetupTimePositions(false);
       }},
      {"a beam from the lower voice of bar 6 over the barline into the upper voices of bar 7", 6,
       [](VoiceStaff& s, CScoreOperator& op) {
         // Bar 6's last event has just two voices, so taking the upper one away leaves the beam's
         // first stem alone in its event, while the beam goes on in the upper voices of bar 7.
         s.stems[6][2][1]->Remove(&op);
         CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, s.n.Staff());
         beam->AssociateDirect(s.stems[6][2][0]);
         beam->AssociateDirect(s.stems[7][0][1]);
         beam->AssociateDirect(s.stems[7][1][1]);
       }},
  };
  // One staff keeps what the tracer remembers between the steps and the other has its orders
  // chosen anew. They start alike and get the same edits, so any difference comes from the
  // remembered orders.
  VoiceStaff remembered, afresh;
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    remembered.n.bench.Do([&](CScoreOperator& op) {
      e.edit(remembered, op);
      remembered.n.Measure(e.bar)->ReorderVoices(&op, false, false);
    });
    // The flag is static and applies to both staves. It is off just while the second staff is
    // reordered and must be on again before the first one's next turn; otherwise both would be
    // chosen afresh and the comparison would prove nothing.
    CVoiceTracer::s_bSkipRepeatedWork = false;
    afresh.n.bench.Do([&](CScoreOperator& op) {
      e.edit(afresh, op);
      afresh.n.Measure(e.bar)->ReorderVoices(&op, false, false);
    });
    CVoiceTracer::s_bSkipRepeatedWork = true;
    EXPECT_EQ("", Difference(afresh.n.bench.Bytes(), remembered.n.bench.Bytes()));
    // The times are compared besides the bytes, so an order that is stored alike but leaves a bar
    // with other times or another error mark is noticed too.
    EXPECT_EQ(afresh.Times(), remembered.Times());
  }
  // Every recorded step undone, the two staves are alike again, and
  // reordered once more they stay alike.
  while (remembered.n.bench.m_Undo.Undo()) {}
  // Undo returns false once no step is left. The staves are compared with each other and not with
  // their first state, because edits such as SetDurationDirect are given no operator to record
  // them.
  while (afresh.n.bench.m_Undo.Undo()) {}
  EXPECT_EQ("", Difference(afresh.n.bench.Bytes(), remembered.n.bench.Bytes())) << "undone";
  // Undoing changes the staff without a reordering in between. This pass shows that orders
  // remembered from before the undo aren't applied to voices that now read differently.
  remembered.n.bench.Do([&](CScoreOperator& op) { remembered.n.Measure(0)->ReorderVoices(&op, false, false); });
  CVoiceTracer::s_bSkipRepeatedWork = false;
  afresh.n.bench.Do([&](CScoreOperator& op) { afresh.n.Measure(0)->ReorderVoices(&op, false, false); });
  CVoiceTracer::s_bSkipRepeatedWork = true;
  EXPECT_EQ("", Difference(afresh.n.bench.Bytes(), remembered.n.bench.Bytes())) << "reordered after the undo";
}

TEST_F(MeasureCommands, SelectionCommandsReachOnlyTheEventsWithASelection) {
  CStemChunk* chosen = n.Chord(0, 1000, QVF_QUARTER, {0x8000});
  CStemChunk* other = n.Chord(0, 9000, QVF_QUARTER, {0x8002});
  // One stem of the two is selected and stays so for the whole test. The second stem is the
  // control: it must keep its articulation and head until the command that ignores the selection.
  chosen->Select();
  n.bench.ExpectRoundTrip("accent", [&](CScoreOperator& op) {
    M()->InsertArticulationToSelectedStems(&op, ARTIC_ACCENT, true);
  });
  EXPECT_NE(0, chosen->GetArticulation().Get(CStemArticulation::kAccent));
  EXPECT_EQ(0, other->GetArticulation().Get(CStemArticulation::kAccent));
  n.bench.Do([&](CScoreOperator& op) { M()->DeleteSelectedArticulations(&op); });
  EXPECT_EQ(0, chosen->GetArticulation().Get(CStemArticulation::kAccent));

  n.bench.ExpectRoundTrip("selected heads", [&](CScoreOperator& op) { M()->SetNoteheadsInSelected(&op, 3); });
  EXPECT_EQ(3, chosen->GetNotes().GetList().front()->GetNotehead());
  EXPECT_EQ(0, other->GetNotes().GetList().front()->GetNotehead());
  // The selection is still on the first stem, and the head of the other one changes all the same,
  // which sets this command apart from the one before it.
  n.bench.ExpectRoundTrip("every head", [&](CScoreOperator& op) { M()->MassSetNoteheads(&op, nullptr, 2); });
  EXPECT_EQ(2, other->GetNotes().GetList().front()->GetNotehead());
}

TEST_F(MeasureCommands, TextStylesAreRemovedSetAndRenumbered) {
  CTextChunk* texts[3] = {};
  n.bench.Do([&](CScoreOperator& op) {
    for (int i = 0; i < 3; ++i) {
      texts[i] = CTextChunk::Create(&op, M(), 1000 + 8000 * i);
      // The texts get styles 1, 2 and 3. Removing style 2 sends the middle one to 0, and the
      // selected last one is then set to 5, so the three end at 1, 0 and 5 before the renumbering.
      texts[i]->SetDataDirect(CTextData(CString("t"), i + 1));
    }
  });
  texts[2]->Select();
  n.bench.ExpectRoundTrip("removed", [&](CScoreOperator& op) { M()->RemoveTextStyle(&op, 2); });
  n.bench.ExpectRoundTrip("selected", [&](CScoreOperator& op) { M()->SetTextStyleToSelectedTexts(&op, 5); });
  EXPECT_EQ(1, texts[0]->GetData().GetStyle());
  EXPECT_EQ(0, texts[1]->GetData().GetStyle()) << "a removed style falls back to style 0";
  EXPECT_EQ(5, texts[2]->GetData().GetStyle());
  // A multimap keeps equal keys in the order they were inserted, so key 1 yields 7 before 8. Text
  // 0 goes from 1 to 7 and text 2 from 5 to 9, while style 0 has no entry.
  std::multimap<int, int> map{{1, 7}, {1, 8}, {5, 9}};
  n.bench.ExpectRoundTrip("renumbered", [&](CScoreOperator& op) { M()->RenumberTextStylesInChunks(&op, &map); });
  EXPECT_EQ(7, texts[0]->GetData().GetStyle()) << "the first mapped value";
  EXPECT_EQ(0, texts[1]->GetData().GetStyle()) << "a style outside the map stays";
  EXPECT_EQ(9, texts[2]->GetData().GetStyle());
}

TEST_F(MeasureCommands, SelectedVoicesSplitOntoEventsOfTheirOwnAndJoinBack) {
  CVerticalEventChunk* chord = n.AddEvent(0, 8000);
  CStemChunk* low = n.AddStem(chord, QVF_QUARTER, {0x8000});
  CStemChunk* high = n.AddStem(chord, QVF_QUARTER, {0x8008});
  CStemChunk* single = n.Chord(0, 20000, QVF_QUARTER, {0x8004});
  low->Select();
  high->Select();
  single->Select();
  // Two events with three selected voices become three events: the chord gives one to each of its
  // voices. The lone voice at 20000 has nothing to be parted from and remains the last event.
  n.bench.ExpectRoundTrip("split", [&](CScoreOperator& op) { M()->VerticalAlignment_split(&op); });
  EXPECT_EQ(3, M()->GetNumVEs()) << "the chord's voices stand apart; an event of one voice stays";
  EXPECT_NE(low->GetVerticalEvent(), high->GetVerticalEvent());
  EXPECT_EQ(single->GetVerticalEvent(), M()->GetLastChunk(CVerticalEventChunk::kType));

  // Joining gathers the selected voices of a run of selected events into
  // its first event; an event without a selection ends the run.
  single->Unselect();
  // Selecting both stems again makes the join independent of whatever selection the split left
  // behind.
  for (CStemChunk* stem : {low, high}) stem->Select();
  n.bench.ExpectRoundTrip("joined", [&](CScoreOperator& op) { M()->VerticalAlignment_join(&op); });
  EXPECT_EQ(2, M()->GetNumVEs());
  EXPECT_EQ(low->GetVerticalEvent(), high->GetVerticalEvent());
  EXPECT_NE(single->GetVerticalEvent(), high->GetVerticalEvent());
}

TEST_F(MeasureCommands, DeletingTheSelectionKeepsWhatIsNotSelected) {
  CVerticalEventChunk* chord = n.AddEvent(1, 8000);
  CStemChunk* kept = n.AddStem(chord, QVF_QUARTER, {0x8000});
  CStemChunk* doomed = n.AddStem(chord, QVF_QUARTER, {0x8008});
  CStemChunk* alone = n.Chord(1, 20000, QVF_QUARTER, {0x8004});
  CTextChunk* text = nullptr;
  CTimeSignatureChunk* signature = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    text = CTextChunk::Create(&op, n.Measure(1), 4000);
    signature = n.Measure(1)->GetSystem()->SetTimeSignature(&op, 3, 4);
  });
  ASSERT_NE(nullptr, signature);
  // The selection mixes kinds on purpose: one voice of a chord, the sole voice of another event, a
  // text and a time signature. The chord must survive with its unselected voice in slot 0, while
  // the other event has no voice left and disappears.
  doomed->Select();
  alone->Select();
  text->Select();
  signature->Select();
  n.bench.ExpectRoundTrip("deleted", [&](CScoreOperator& op) { n.Measure(1)->DeleteSelected(&op); });
  EXPECT_EQ(1, n.Measure(1)->GetNumVEs()) << "the event left without voices goes";
  EXPECT_EQ(kept, chord->GetStem(0));
  EXPECT_EQ(nullptr, chord->GetStem(1));
  EXPECT_EQ(nullptr, n.Measure(1)->GetFirstChunk(CTextChunk::kType));
  // The check is on the pointer, so the measure may answer with another signature or with none, as
  // long as it isn't the deleted one.
  EXPECT_NE(signature, n.Measure(1)->GetTimeSignature());
  EXPECT_TRUE(n.Measure(1)->IsShown());

  // A measure selected as a whole is emptied and hidden.
  n.Measure(1)->MeasureSelect();
  n.bench.ExpectRoundTrip("whole measure", [&](CScoreOperator& op) { n.Measure(1)->DeleteSelected(&op); });
  EXPECT_EQ(0, n.Measure(1)->GetNumVEs());
  EXPECT_FALSE(n.Measure(1)->IsShown());
}

TEST_F(MeasureCommands, TheGridAlignsAKindOfChunkAtTheLowestOfThem) {
  CSystemManager* grid = n.bench.Grid();
  EXPECT_FALSE(grid->ChunksAlignBottom(&n.bench.m_Operator, CTextChunk::kType, false)) << "no text";
  CTextChunk* texts[2] = {};
  n.bench.Do([&](CScoreOperator& op) {
    // The texts stand in bars 0 and 2, so the lowest position has to be sought across measures.
    // The smaller value is the lower place: the text at 0x08800000 comes down to 0x08700000, and
    // the other one stays.
    texts[0] = CTextChunk::Create(&op, n.Measure(0), 1000);
    texts[1] = CTextChunk::Create(&op, n.Measure(2), 1000);
    texts[0]->SetPitchEx(&op, 0x08800000);
    texts[1]->SetPitchEx(&op, 0x08700000);
  });
  // The last argument limits the search to selected chunks. Both texts exist by now, so false here
  // comes from the missing selection.
  EXPECT_FALSE(grid->ChunksAlignBottom(&n.bench.m_Operator, CTextChunk::kType, true)) << "none selected";
  n.bench.ExpectRoundTrip("aligned", [&](CScoreOperator& op) {
    EXPECT_TRUE(grid->ChunksAlignBottom(&op, CTextChunk::kType, false));
  });
  EXPECT_EQ(0x08700000, texts[0]->GetPitchEx());
  EXPECT_EQ(0x08700000, texts[1]->GetPitchEx());
}

TEST_F(MeasureCommands, IncompleteAndVoicelessEventsAreCleanedUp) {
  CVerticalEventChunk* empty = n.AddEvent(0, 1000);
  n.Chord(0, 9000, QVF_QUARTER, {0x8000});
  // A stem without notes still counts as a voice. Of the three events only the one at 1000 has no
  // stem at all, so the count falls from 3 to 2.
  CStemChunk* noteless = n.Chord(0, 17000, QVF_QUARTER, {});
  ASSERT_TRUE(M()->ContainsChunk(empty));
  n.bench.ExpectRoundTrip("tablature clean-up",
                          [&](CScoreOperator& op) { M()->Tabulature_RemoveIncorrectChunks(&op); });
  EXPECT_EQ(2, M()->GetNumVEs());
  EXPECT_TRUE(M()->ContainsChunk(noteless->GetVerticalEvent())) << "an event with a voice stays";
}

TEST_F(MeasureCommands, StaffWideHandOnsCollectTheMeasuresAnswers) {
  M()->InsertBeginingClef(nullptr, n.NewID());
  n.Chord(0, 1000, QVF_QUARTER, {0x8000});
  n.Chord(2, 1000, QVF_QUARTER, {0x8004});
  n.Staff()->RecalculateClefInfo();
  char used[128];
  std::memset(used, 0, sizeof used);
  n.Staff()->GetAllMIDIPitches(used);
  int count = 0;
  for (char u : used) count += u;
  EXPECT_EQ(2, count);
  std::vector<std::list<MidiPitchesList>> lists;
  n.Staff()->GeneratePitchesList(lists);
  // The outer vector has one entry for each bar, empty ones included, so its index can be used as
  // the bar number; bar 1 has no notes and an empty list.
  ASSERT_EQ(3u, lists.size());
  EXPECT_EQ(1u, lists[0].size());
  EXPECT_TRUE(lists[1].empty());
  EXPECT_TRUE(n.Staff()->ContainsVoice(0));
  EXPECT_FALSE(n.Staff()->ContainsVoice(2));
  // With no tempo mark in the staff the answer is the largest signed 32-bit number, which a caller
  // has to recognise before using it as a position.
  EXPECT_EQ(0x7fffffff, n.Staff()->GetMinPitchexForChunks(CTempoMarkChunk::kType, false));
}

TEST_F(MeasureCommands, KeySignaturesUnifyOnTheFirstShownMeasure) {
  n.bench.ExpectRoundTrip("unified", [&](CScoreOperator& op) {
    n.Staff()->UnifyKeySignatures_BasedOnFirstMeasure(&op);
  });
  CKeySignatureChunk* key = M()->GetKeySignature();
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(0, key->GetCount());
  EXPECT_EQ(128, key->GetKind());
  EXPECT_TRUE(key->IsFirst(M()));
  // One chunk serves the whole staff: bar 2 answers with the very object that starts in bar 0, so
  // the pointers can be compared.
  EXPECT_EQ(key, n.Measure(2)->GetKeySignature());

  n.bench.Do([&](CScoreOperator& op) {
    // The second key repeats count 0 and kind 128. CheckKeySignatures then makes bar 1 answer with
    // it, which the assertion below confirms, so that its removal can be seen when bar 1 goes back
    // to the first key.
    CKeySignatureChunk* second = CKeySignatureChunk::InsertKeySignature(&op, op.GetNewID(), n.Measure(1));
    second->Set(&op, 0, 128, true);
    n.Staff()->CheckKeySignatures();
  });
  ASSERT_NE(key, n.Measure(1)->GetKeySignature());
  n.bench.ExpectRoundTrip("duplicates", [&](CScoreOperator& op) { n.Staff()->RemoveDuplicateSignatures(&op); });
  EXPECT_EQ(key, n.Measure(1)->GetKeySignature()) << "the same key again is dropped";
}

TEST_F(MeasureCommands, ClefsUnifyOnTheFirstShownMeasure) {
  M()->InsertBeginingClef(nullptr, n.NewID())->SetClefTypeDirect(CLEF_BASS);
  // A second clef in bar 1 gives the command something to remove. Afterwards one clef chunk is
  // left in the three bars, and bar 2 still reports the bass clef although it holds no chunk of
  // its own.
  n.Measure(1)->InsertBeginingClef(nullptr, n.NewID());
  n.Staff()->RecalculateClefInfo();
  n.bench.ExpectRoundTrip("unified", [&](CScoreOperator& op) {
    n.Staff()->UnifyClefSigns_BasedOnFirstMeasure(&op, true);
  });
  int clefs = 0;
  for (int b = 0; b < 3; ++b)
    for (CMeasureChunk* chunk : n.Measure(b)->GetChunks()) clefs += chunk->GetType() == CClefChunk::kType;
  EXPECT_EQ(1, clefs);
  EXPECT_EQ(CLEF_BASS, n.Measure(2)->GetBeginingClef()->GetClefType());
}

}  // namespace

// The first stem holds both pitches, so a search that looked into the note's own stem would
// wrongly answer with it. For 0x8004 the second voice of the same event answers; for 0x8002 that
// voice has no such note and the search goes on to the event at 12000. Starting from that last
// event it finds nothing and returns null.
TEST_F(MeasureCommands, TheNextStemWithAPitchIsFoundAfterTheNotesOwnStem) {
  CVerticalEventChunk* chord = n.AddEvent(0, 4000);
  CStemChunk* first = n.AddStem(chord, QVF_QUARTER, {0x8002, 0x8004});
  CStemChunk* secondVoice = n.AddStem(chord, QVF_QUARTER, {0x8004});
  CStemChunk* later = n.Chord(0, 12000, QVF_QUARTER, {0x8002});
  CNoteChunk* start = first->FindNote(OwnPitch(0x8002));
  ASSERT_NE(start, nullptr);
  // The same event's later voice comes first; its own stem never answers.
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(start, OwnPitch(0x8004)), secondVoice->FindNote(OwnPitch(0x8004)));
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(start, OwnPitch(0x8002)), later->FindNote(OwnPitch(0x8002)));
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(later->FindNote(OwnPitch(0x8002)), OwnPitch(0x8002)), nullptr);
  std::list<CVerticalEventChunk*> events;
  M()->AddVesToList(events);
  EXPECT_EQ(events, (std::list<CVerticalEventChunk*>{chord, later->GetVerticalEvent()}));
}

TEST_F(MeasureCommands, AMultiMeasureRestIsRemovedAsOneUndoableStep) {
  // The count of 4 belongs to the bar's system and not to the measure, so the command is called on
  // the measure and its result is read from the system.
  M()->GetSystem()->SetMultiRestDirect(4);
  n.bench.ExpectRoundTrip("no more rest", [&](CScoreOperator& op) { M()->RemoveMultiMeasureRest(&op); });
  EXPECT_EQ(M()->GetSystem()->GetMultiRest(), 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
