// Playback effects: what the note groups of tempo and velocity marks,
// articulations, slurs, arpeggios and ornaments make the mirrored notes and
// the tempo track play, on small hand-built scores.
#include <gtest/gtest.h>

#include <functional>

#include "midi/model/CMidiAccelerando.h"
#include "midi/model/CMidiAltTremolo.h"
#include "midi/model/CMidiAccent.h"
#include "midi/model/CMidiArpeggio.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiCrescendo.h"
#include "midi/model/CMidiFermata.h"
#include "midi/model/CMidiGlissando.h"
#include "midi/model/CMidiMordent.h"
#include "midi/model/CMidiSlur.h"
#include "midi/model/CMidiStaccatoTenuto.h"
#include "midi/model/CMidiTremolo.h"
#include "midi/model/CMidiTrill.h"
#include "midi/model/CMidiTurn.h"
#include "midi/model/CMidiVelocityAsMod.h"
#include "midi/model/tests/ConversionSupport.h"
#include "midi/model/tests/EffectBench.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTrillChunkData.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Sets one articulation byte of the stem.
void Mark(CStemChunk* stem, CStemArticulation::Byte byte, int value) {
  // Starts from the stem's current articulation, so marks set by earlier calls stay and several
  // calls add up. The cast keeps the low eight bits: 0x80 | 25 is 153 and goes in as -103, with
  // its top bit still set. This writes the score side only. The group that plays the mark has to
  // be added with Articulate.
  CStemArticulation articulation = stem->GetArticulation();
  articulation.Set(byte, static_cast<signed char>(value));
  stem->SetArticulationDirect(articulation);
}

// An articulation group given to the stem, as the stem's articulation
// rebuild does; the stem owns it.
template <class G>
G* Articulate(CStemChunk* stem, G* group) {
  stem->AddArticulationGroup(group);
  return group;
}

// Unlike the articulation groups, this one is kept by the bench and is tied to its stem from the
// group's side, and no notes are fed to it with Span. The percentage is passed on as it stands, so
// a case can hand in 0 or a byte that reads as negative.
CMidiFermata* Fermata(EffectBench& b, CStemChunk* stem, int percent) {
  stem->SetFermataDirect(1);
  stem->SetFermataValueDirect(percent);
  auto* group = b.Keep(new CMidiFermata());
  group->SetCorrespondingScoreDurationChunk(stem);
  return group;
}

// A user tempo event in the tempo track.
CMidiTempo* UserTempo(EffectBench& b, int bar, long at, long microseconds) {
  // The tempo is in microseconds per quarter note, so 600000 is 100 BPM. Both times of the event
  // get the same tick, and they are set before the insert so that the measure receives an event
  // that already has its place.
  auto* tempo = new CMidiTempo(b.midi.midi.GenID());
  tempo->SetTempo(microseconds);
  tempo->SetTimes(at, at);
  b.TempoMeasure(bar)->InsertEvent(tempo);
  return tempo;
}

// Feeds a spanning group the twins of the notes it spans.
void Span(EffectBench& b, CMidiNoteGroup* group, std::initializer_list<CStemChunk*> stems) {
  // Goes through every note of each stem, so a chord puts all its notes into the group. A twin
  // must already sit in a measure, because InsertNote does not list a note outside one. The
  // callers that build their chords inside the braces rely on a braced list being evaluated from
  // left to right.
  for (CStemChunk* stem : stems)
    for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
      group->InsertNote(b.Twin(note));
}

// A two-note tremolo's data as the MIDI group reads it: its strokes.
class TwoNoteTremolo : public CLongChunkData {
 public:
  // Takes the place of a real tremolo line, so that a case can pick the number of strokes
  // directly.
  TwoNoteTremolo(unsigned int id, int strokes) : CLongChunkData(MakeTypeCode("tre-"), id), m_nStrokes(strokes) {}
  int GetProperty(LongChunkProperty key) const override {
    // Only the strokes are answered here. Any other property falls through to the base class.
    return key == CMidiAltTremolo::kStrokesProperty ? m_nStrokes : CLongChunkData::GetProperty(key);
  }
  // From here on the overrides do nothing or return a fixed answer. The line has no ends and no
  // measures of its own, and the group gets its notes from Span.
  void CheckMeasures() override {}
  void RecalculateSelf() override {}
  bool IsUsefull() override { return true; }
  void SetEnd(CLongChunkEnd*) override {}
  bool Remove(CScoreOperator*, CStaffRect*) override { return false; }
  void AddAllTemporaryChunks(CScoreObjectList*) override {}
  CLongChunk* GetFirstMeasureAssociation() override { return nullptr; }
  CLongChunk* GetLastMeasureAssociation() override { return nullptr; }

 private:
  int m_nStrokes;
};

// One row of the table: a label for failure messages, a function that builds the score on an empty
// bench, and the text that Played() must return after rendering.
struct EffectCase {
  const char* what;
  std::function<void(EffectBench&)> build;
  // Notes read pitch@start+duration in ticks from the start of the piece, with 120 ticks to a
  // quarter and 480 to a bar. A velocity follows as v unless it is 80, and ~ marks a note tied to
  // the next. T entries are tempos in BPM, C entries are controllers.
  const char* played;
};

const EffectCase kEffects[] = {
    {"fermata 50 % over a quarter at 120 BPM",
     [](EffectBench& b) {
       // 499999 microseconds are 120.0002 BPM, listed as 120. Half of that is 60 while the quarter
       // lasts, from 120 to 240, and then the old tempo returns.
       UserTempo(b, 0, 0, 499999);
       Fermata(b, b.Chord(0, 120, QVF_QUARTER, {kC4}), 50);
     },
     "60@120+120 T@0=120 T@120=60 T@240=120"},
    {"accelerando 100 % to 150 % at 100 BPM over 1000 ticks",
     [](EffectBench& b) {
       auto* line = b.KeepSpanner(new CAccelerandoChunkData(b.score.NewID(), LONG_SUBTYPE_ACCELERANDO));
       // Both values are percentages of the tempo in force, here 100 BPM. The line runs from 80 to
       // the end of the last note at 1080, in ten steps of 100 ticks. The step at 180 has 100 + 50
       // * 1/9 = 105.6, listed as 105, and the one at 980 reaches 150. At 80 the value would equal
       // the tempo already in force and no event is listed. At 1080 the tempo falls back to 100.
       line->SetBeginValue(100);
       line->SetEndValue(150);
       CStemChunk* first = b.Chord(0, 80, QVF_QUARTER, {kC4});
       CStemChunk* middle = b.Chord(1, 0, QVF_QUARTER, {kC4});
       CStemChunk* last = b.Chord(2, 0, QVF_QUARTER, {kC4});
       for (CStemChunk* stem : {first, middle, last}) line->AssociateVE(stem->GetVerticalEvent());
       auto* group = b.Keep(new CMidiAccelerando());
       group->SetCorrespondingScoreAccelerando(line);
       Span(b, group, {first, middle, last});
     },
     "60@80+120 60@480+120 60@960+120 T@180=105 T@280=111 T@380=116 T@480=122 T@580=127 T@680=133 T@780=138 "
     "T@880=144 T@980=150 T@1080=100"},
    {"crescendo 40 to 100 over notes at 0, 240 and 480",
     [](EffectBench& b) {
       auto* hairpin = b.KeepSpanner(new CHairpinChunkData(b.score.NewID(), LONG_SUBTYPE_CRESCENDO));
       // The velocity follows the time between the first and the last note: at 240 of 480 ticks it
       // is 40 + 60 * 240/480 = 70. The chords' own velocity of 80 does not show.
       hairpin->SetBeginVelocity(40);
       hairpin->SetEndVelocity(100);
       auto* group = b.Keep(new CMidiCrescendo());
       group->SetCorrespondingScoreCrescendo(hairpin);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4}), b.Chord(0, 240, QVF_QUARTER, {kC4}),
                       b.Chord(1, 0, QVF_QUARTER, {kC4})});
     },
     "60@0+120v40 60@240+120v70 60@480+120v100"},
    {"an accent replaces the crescendo's velocity on its note",
     [](EffectBench& b) {
       auto* hairpin = b.KeepSpanner(new CHairpinChunkData(b.score.NewID(), LONG_SUBTYPE_CRESCENDO));
       hairpin->SetBeginVelocity(40);
       hairpin->SetEndVelocity(100);
       CStemChunk* accented = b.Chord(0, 240, QVF_QUARTER, {kC4});
       // The crescendo alone would give this note 70. The expected 104 is 80 * 1.3, so the accent
       // works from the written velocity and not from the crescendo's result, which would give 91.
       // The notes on either side keep their crescendo values.
       Mark(accented, CStemArticulation::kSforzando, 1);
       Articulate(accented, new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_SFORZANDO));
       auto* group = b.Keep(new CMidiCrescendo());
       group->SetCorrespondingScoreCrescendo(hairpin);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4}), accented, b.Chord(1, 0, QVF_QUARTER, {kC4})});
     },
     "60@0+120v40 60@240+120v104 60@480+120v100"},
    {"sforzando on velocity 80; accent of 25 % on 120 (clamped); switched-off accent",
     [](EffectBench& b) {
       CStemChunk* sforzando = b.Chord(0, 0, QVF_QUARTER, {kC4});
       Mark(sforzando, CStemArticulation::kSforzando, 1);
       Articulate(sforzando, new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_SFORZANDO));
       CStemChunk* accent = b.Chord(0, 120, QVF_QUARTER, {kE4}, 120);
       Mark(accent, CStemArticulation::kAccent, -1);
       // 120 raised by 25 % would be 150, above the highest MIDI velocity, so 127 is expected.
       Mark(accent, CStemArticulation::kAccentPercent, 25);
       Articulate(accent, new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_ACCENT));
       CStemChunk* off = b.Chord(0, 240, QVF_QUARTER, {kG4}, 100);
       Mark(off, CStemArticulation::kStrongAccent, -1);
       // The top bit beside the 25 switches the accent off: the note keeps its 100, where an
       // active 25 % would make it 125.
       Mark(off, CStemArticulation::kAccentPercent, 0x80 | 25);
       Articulate(off, new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_STRONG_ACCENT));
     },
     "60@0+120v104 64@120+120v127 67@240+120v100"},
    {"velocity as modulation of a chord of 60 and 100",
     [](EffectBench& b) {
       CStemChunk* chord = b.Chord(0, 120, QVF_QUARTER, {kC4, kE4});
       // The notes keep their own velocities and the chord gets a single event for controller 1,
       // the modulation wheel. Its value matches the mean velocity of 80 on a 14-bit scale: 16383
       // * 80/128 is 10239 after truncation.
       b.SetVelocity(chord, 0, 60);
       b.SetVelocity(chord, 1, 100);
       b.Keep(new CMidiVelocityAsMod())->SetCorrespondingScoreDurationChunk(chord);
     },
     "60@120+120v60 64@120+120v100 C1@120=10239"},
    {"staccato 50 % on a quarter; on a note of one tick",
     [](EffectBench& b) {
       CStemChunk* quarter = b.Chord(0, 0, QVF_QUARTER, {kC4});
       Mark(quarter, CStemArticulation::kStaccato, -1);
       // Half of 120 ticks is 60. For the one-tick note below, half would round down to nothing,
       // so the expected length stays at 1.
       Mark(quarter, CStemArticulation::kStaccatoPercent, 50);
       Articulate(quarter, new CMidiStaccatoTenuto(MIDI_NO_ID, true));
       CStemChunk* tick = b.Chord(0, 479, QVF_QUARTER, {kE4});  // cut to one tick by the bar end
       Mark(tick, CStemArticulation::kStaccato, -1);
       Mark(tick, CStemArticulation::kStaccatoPercent, 50);
       Articulate(tick, new CMidiStaccatoTenuto(MIDI_NO_ID, true));
     },
     "60@0+60 64@479+1"},
    {"tenuto 10 % goes on tied into the next bar, but is cut at the end of the last",
     [](EffectBench& b) {
       // 10 % more makes 132 ticks. In bar 0 the note starts at 360 and reaches 492, so 12 ticks
       // go into a tied note at 480. In bar 2 it starts at 1320 and there is no bar after 1440 to
       // take the rest, so it keeps 120.
       for (int bar : {0, 2}) {
         CStemChunk* stem = b.Chord(bar, 360, QVF_QUARTER, {kC4});
         Mark(stem, CStemArticulation::kTenuto, -1);
         Mark(stem, CStemArticulation::kTenutoPercent, 10);
         Articulate(stem, new CMidiStaccatoTenuto(MIDI_NO_ID, false));
       }
     },
     "60@360+120~ 60@480+12 60@1320+120"},
    {"slur of 10 % over notes at 0, 120 and 240",
     [](EffectBench& b) {
       auto* slur = b.KeepSpanner(new CSlurChunkData(b.score.NewID()));
       // Each note but the last grows by 12 ticks and so overlaps the start of the next one. The
       // last has nothing to be joined to and keeps its 120.
       slur->SetExtendDurationValue(10, true);
       auto* group = b.Keep(new CMidiSlur());
       group->SetCorrespondingScoreSlur(slur);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4}), b.Chord(0, 120, QVF_QUARTER, {kE4}),
                       b.Chord(0, 240, QVF_QUARTER, {kG4})});
     },
     "60@0+132 64@120+132 67@240+120"},
    {"slur that does not extend",
     [](EffectBench& b) {
       auto* slur = b.KeepSpanner(new CSlurChunkData(b.score.NewID()));
       // The same 10 %, but with the flag off the value has no effect and both notes keep their
       // length.
       slur->SetExtendDurationValue(10, false);
       auto* group = b.Keep(new CMidiSlur());
       group->SetCorrespondingScoreSlur(slur);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4}), b.Chord(0, 120, QVF_QUARTER, {kE4})});
     },
     "60@0+120 64@120+120"},
    {"arpeggio over C-E-G whole notes, duration 64",
     [](EffectBench& b) {
       CStemChunk* chord = b.Chord(0, 0, QVF_WHOLE, {kC4, kE4, kG4});
       auto* line = b.KeepSpanner(new CArpeggioChunk(b.score.NewID(), ARPEGGIO_PLAIN));
       // The notes enter 80 ticks apart from the lowest up, and all still end together at 480:
       // 80+400 and 160+320.
       line->SetDurationPropertyDirect(64);
       auto* group = b.Keep(new CMidiArpeggio());
       group->SetCorrespondingScoreArpeggio(line);
       Span(b, group, {chord});
     },
     "60@0+480 64@80+400 67@160+320"},
    {"downward arpeggio over C-E-G",
     [](EffectBench& b) {
       CStemChunk* chord = b.Chord(0, 0, QVF_WHOLE, {kC4, kE4, kG4});
       // Same timing as the plain arpeggio, but the highest note, 67, comes first.
       auto* line = b.KeepSpanner(new CArpeggioChunk(b.score.NewID(), ARPEGGIO_DOWN));
       line->SetDurationPropertyDirect(64);
       auto* group = b.Keep(new CMidiArpeggio());
       group->SetCorrespondingScoreArpeggio(line);
       Span(b, group, {chord});
     },
     "67@0+480 64@80+400 60@160+320"},
    {"mordent on 80 ticks; inverted mordent on 80 ticks; mordent on 7 ticks",
     [](EffectBench& b) {
       // On 80 ticks the first two notes take 10 each, an eighth of the length, and the main note
       // holds the remaining 60. The flag picks the side: true goes down from 60 to 59, false goes
       // up from 64 to 65.
       CStemChunk* lower = b.Chord(1, 400, QVF_QUARTER, {kC4});  // cut to 80 by the bar end
       Mark(lower, CStemArticulation::kMordent, -1);
       Articulate(lower, new CMidiMordent(MIDI_NO_ID, true));
       CStemChunk* upper = b.Chord(2, 400, QVF_QUARTER, {kE4});
       Mark(upper, CStemArticulation::kInvertedMordent, -1);
       Articulate(upper, new CMidiMordent(MIDI_NO_ID, false));
       // Starts 7 ticks before the bar line. An eighth of that is less than a tick, so the note is
       // expected plain, with no ornament notes.
       CStemChunk* tiny = b.Chord(0, 473, QVF_QUARTER, {kG4});
       Mark(tiny, CStemArticulation::kMordent, -1);
       Articulate(tiny, new CMidiMordent(MIDI_NO_ID, true));
     },
     "67@473+7 60@880+10 59@890+10 60@900+60 64@1360+10 65@1370+10 64@1380+60"},
    {"turn on 120 ticks",
     [](EffectBench& b) {
       CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC4});
       Mark(stem, CStemArticulation::kTurn, -1);
       // Five equal parts of 120 / 5 = 24 ticks: main note, lower neighbour, main note, upper
       // neighbour, main note.
       Articulate(stem, new CMidiTurn());
     },
     "60@0+24 59@24+24 60@48+24 62@72+24 60@96+24"},
    {"tremolo of 2 strokes on a half note",
     [](EffectBench& b) {
       CStemChunk* stem = b.Chord(0, 0, QVF_HALF, {kC4});
       // Two strokes divide a quarter into four, so repeats come every 30 ticks and a half note
       // holds 240 / 30 = 8 of them. Each sounds for 20 ticks, which leaves a gap before the next.
       Mark(stem, CStemArticulation::kTremolo, 2);
       Articulate(stem, new CMidiTremolo());
     },
     "60@0+20 60@30+20 60@60+20 60@90+20 60@120+20 60@150+20 60@180+20 60@210+20"},
    {"alternating tremolo of 3 strokes between two quarters",
     [](EffectBench& b) {
       // Three strokes divide a quarter into eight, 15 ticks each. The two pitches take turns over
       // both quarters, 240 / 15 = 16 notes in all, so 60 is also heard in the second quarter,
       // where only 64 is written.
       auto* tremolo = b.KeepSpanner(new TwoNoteTremolo(b.score.NewID(), 3));
       auto* group = b.Keep(new CMidiAltTremolo());
       group->SetCorrespondingScoreTremolo(tremolo);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4}), b.Chord(0, 120, QVF_QUARTER, {kE4})});
     },
     "60@0+10 64@15+10 60@30+10 64@45+10 60@60+10 64@75+10 60@90+10 64@105+10 60@120+10 64@135+10 60@150+10 "
     "64@165+10 60@180+10 64@195+10 60@210+10 64@225+10"},
    {"trill of speed 8 on a quarter",
     [](EffectBench& b) {
       auto* trill = b.KeepSpanner(new CTrillChunkData(b.score.NewID()));
       // Eight notes to the quarter, 120 / 8 = 15 ticks each, alternating with the note above and
       // without gaps.
       trill->SetValue(8);
       auto* group = b.Keep(new CMidiTrill());
       group->SetCorrespondingScoreTrill(trill);
       Span(b, group, {b.Chord(0, 0, QVF_QUARTER, {kC4})});
     },
     "60@0+15 62@15+15 60@30+15 62@45+15 60@60+15 62@75+15 60@90+15 62@105+15"},
    {"glissando from 60 to 67 over 240 ticks, velocities 60 to 95",
     [](EffectBench& b) {
       // Seven semitones over 240 ticks make steps of 34 or 35 ticks, and the first note is cut
       // from 120 to 35 to make room. The generated notes start at the first note's velocity and
       // grow by 35 / 7 = 5: 60, 65, 70, 75, 80, 85. The 80 belongs to pitch 65 and is not
       // printed.
       CStemChunk* from = b.Chord(0, 0, QVF_QUARTER, {kC4}, 60);
       CStemChunk* to = b.Chord(0, 240, QVF_QUARTER, {kG4}, 95);
       auto* gliss = b.KeepSpanner(new CGlissChunkData(b.score.NewID()));
       gliss->AssociateDirect(from->GetNoteOnPos(0));
       gliss->AssociateDirect(to->GetNoteOnPos(0));
       auto* group = b.Keep(new CMidiGlissando());
       group->SetCorrespondingScoreGliss(gliss);
       Span(b, group, {from, to});
     },
     "60@0+35v60 61@35+34v60 62@69+35v65 63@104+34v70 64@138+34v75 65@172+34 66@206+35v85 67@240+120v95"},
    {"glissando between notes a semitone apart",
     [](EffectBench& b) {
       // No pitch lies between 64 and 65, so nothing is generated. The first note also keeps its
       // written 120 ticks and is not stretched to the second.
       CStemChunk* from = b.Chord(0, 0, QVF_QUARTER, {kE4});
       CStemChunk* to = b.Chord(0, 240, QVF_QUARTER, {kF4});
       auto* gliss = b.KeepSpanner(new CGlissChunkData(b.score.NewID()));
       gliss->AssociateDirect(from->GetNoteOnPos(0));
       gliss->AssociateDirect(to->GetNoteOnPos(0));
       auto* group = b.Keep(new CMidiGlissando());
       group->SetCorrespondingScoreGliss(gliss);
       Span(b, group, {from, to});
     },
     "64@0+120 65@240+120"},
};

// Every row gets a bench of its own, so no group or tempo carries over to the next. The same text
// is expected after the second render: notes added again instead of reused would show up twice,
// and a length or velocity taken from an earlier result would drift.
TEST(PlaybackEffects, EachEffectPlaysItsNumbersAndARebuildPlaysThemAgain) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.what);
    EffectBench bench;
    c.build(bench);
    bench.Render();
    EXPECT_EQ(bench.Played(), c.played);
    // A rebuild converts the notes afresh and applies the groups again,
    // reusing what they generated.
    bench.Reconvert();
    bench.Render();
    EXPECT_EQ(bench.Played(), c.played) << "after the rebuild";
  }
}

}  // namespace

namespace {

// The tempo events of the first bar as "time=microseconds".
std::string Tempi(const EffectBench& b) {
  // Goes through three bars and prints absolute times, so a tempo at the start of the second bar
  // appears as 480. The microseconds are printed as stored, which shows differences that a rounded
  // BPM would hide.
  std::string out;
  for (int bar = 0; bar < 3; ++bar)
    for (CMidiTrackEvent* event : b.TempoMeasure(bar)->GetEvents())
      if (auto* tempo = dynamic_cast<CMidiTempo*>(event))
        out += (out.empty() ? "" : " ") + std::to_string(tempo->GetAbsTime()) + "=" + std::to_string(tempo->GetTempo());
  return out;
}

// Checks the exact tempo events, including how fermatas that overlap work on each other.
TEST(PlaybackEffects, FermatasSlowDownAndGiveBackTheTempoTheyInterrupted) {
  struct Case {
    const char* what;
    std::function<void(EffectBench&)> build;
    const char* tempi;
  };
  const Case cases[] = {
      {"the end restores the microseconds in force, not a rounded BPM",
       [](EffectBench& b) {
         // The slow part is exactly 60 BPM, 1000000 microseconds. Going back by way of the rounded
         // 120 BPM would give 500000 at 240, so the odd value shows that the stored tempo itself
         // is restored.
         UserTempo(b, 0, 0, 499999);
         Fermata(b, b.Chord(0, 120, QVF_QUARTER, {kC4}), 50);
       },
       "0=499999 120=1000000 240=499999"},
      {"a percentage of 0 or below plays nothing",
       [](EffectBench& b) {
         Fermata(b, b.Chord(0, 0, QVF_QUARTER, {kC4}), 0);
         // 0xF6 is -10 when read as a signed byte. Neither fermata may leave an event, and with no
         // user tempo set the list is empty.
         Fermata(b, b.Chord(0, 120, QVF_QUARTER, {kE4}), 0xF6);  // -10
       },
       ""},
      {"never below 1 BPM",
       [](EffectBench& b) {
         UserTempo(b, 0, 0, 1500000);  // 40 BPM
         // 1 % of 40 BPM would be 0.4 BPM. The limit of 1 BPM gives 60000000 microseconds. The
         // user's event on the same tick stays and is listed first.
         Fermata(b, b.Chord(0, 0, QVF_QUARTER, {kC4}), 1);
       },
       "0=1500000 0=60000000 120=1500000"},
      {"two fermatas ending on one tick share the event there",
       [](EffectBench& b) {
         UserTempo(b, 0, 0, 600000);  // 100 BPM
         Fermata(b, b.Chord(0, 0, QVF_HALF, {kC4}), 50);
         // Both fermatas end at 240, where a single event brings back 600000. At 120 the value is
         // again 1200000, half of the user's 100 BPM, and not half of the 50 BPM the first fermata
         // has already made.
         Fermata(b, b.Chord(0, 120, QVF_QUARTER, {kE4}), 50);
       },
       "0=600000 0=1200000 120=1200000 240=600000"},
      {"a fermata that ends inside a longer, slower one returns to the slower tempo",
       [](EffectBench& b) {
         UserTempo(b, 0, 0, 600000);
         Fermata(b, b.Chord(0, 0, QVF_WHOLE, {kC4}), 50);  // 50 BPM over the bar
         // 25 % counts from the user's 100 BPM, so the inner fermata plays at 25 BPM, 2400000
         // microseconds. At 240 the outer one is still running and its 1200000 returns. The user's
         // tempo comes back only at 480.
         Fermata(b, b.Chord(0, 120, QVF_QUARTER, {kE4}), 25);
       },
       "0=600000 0=1200000 120=2400000 240=1200000 480=600000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectBench bench;
    c.build(bench);
    bench.Render();
    // The second render must change nothing. A fermata that took its own slowed tempo as the
    // starting point would get slower each time, and one that did not replace its events would
    // double them.
    bench.Render();
    EXPECT_EQ(Tempi(bench), c.tempi);
  }
}

TEST(PlaybackEffects, OfTwoOrnamentsOnANoteTheFirstThatJoinedPlays) {
  EffectBench b;
  CStemChunk* stem = b.Chord(0, 0, QVF_QUARTER, {kC4});
  auto* trill = b.KeepSpanner(new CTrillChunkData(b.score.NewID()));
  trill->SetValue(2);
  auto* trillGroup = b.Keep(new CMidiTrill());
  trillGroup->SetCorrespondingScoreTrill(trill);
  // The order matters here: the trill group takes the note before the mordent is added below.
  // Later ornaments on the same note do not act, so only the trill's two notes of 60 ticks are
  // expected.
  Span(b, trillGroup, {stem});
  Mark(stem, CStemArticulation::kMordent, -1);
  Articulate(stem, new CMidiMordent(MIDI_NO_ID, true));
  b.Render();
  EXPECT_EQ(b.Played(), "60@0+60 62@60+60");
}

}  // namespace

namespace {

// Guards the border between generated notes and notes of the score when a tie connects them.
TEST(PlaybackEffects, AnOrnamentsNotesGoWithoutTheTiedNoteOfTheScore) {
  EffectBench b;
  CStemChunk* main = b.Chord(0, 400, QVF_QUARTER, {kC4});  // 80 ticks to the bar end
  CStemChunk* tied = b.Chord(1, 0, QVF_EIGHTH, {kC4});
  // Tied by hand before rendering. The mordent splits the first note, so the tie has to start from
  // the last piece it generates, the 60 ticks at 420, as the ~ in the expected text shows.
  b.Twin(main)->SetNextTiedNote(b.Twin(tied));
  Mark(main, CStemArticulation::kMordent, -1);
  Articulate(main, new CMidiMordent(MIDI_NO_ID, true));
  b.Render();
  EXPECT_EQ(b.Played(), "60@400+10 59@410+10 60@420+60~ 60@480+60");
  // The stem's articulation groups are rebuilt: the mordent's notes go, the
  // note of the next bar stays.
  main->RemoveAllArticulationGroups();
  EXPECT_EQ(b.Played(), "60@400+10 60@480+60");
}

}  // namespace

// One process runs every test of this program: a bench made after a score
// was converted (which switches the live conversion on for the process)
// still mirrors each note once, by hand, and its score and mirror go
// without either touching what the other freed. The switch is on again
// afterwards.
TEST(PlaybackEffects, ABenchAfterAConversionInTheSameProcessMirrorsEachNoteOnce) {
  {
    // The inner block destroys the converted score before the bench is made, so only the
    // process-wide switch is left over from it.
    ScoreBench converted(1);
    converted.FillQuarters(0, 1);
    converted.Link();
  }
  // If the switch were off here, the rest would pass without testing anything, so the test stops.
  ASSERT_TRUE(CScore2Midi::IsOn());
  {
    EffectBench b;
    b.Chord(0, 0, QVF_QUARTER, {kC4, kE4});
    b.Render();
    // With the live conversion also at work, each pitch would be listed twice.
    EXPECT_EQ(b.Played(), "60@0+120 64@0+120");
  }
  // Checked after the block, because the bench has to be destroyed before the switch can be
  // expected on again.
  EXPECT_TRUE(CScore2Midi::IsOn());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
