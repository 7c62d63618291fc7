// The sounding pitch of noteheads: letter names from the clef, alterations
// from the accidental, the key and the accidentals earlier in the measure,
// ties and octave lines; and the respelling that makes a note sound a MIDI
// pitch while every other note keeps its sound.
#include <gtest/gtest.h>

#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Staff steps of a treble staff: the bottom line is E4 (letter 37).
const int kC4 = 0x8000 - 2;
const int kE4 = 0x8000;
const int kF4 = 0x8001;

// An octave line stands in through any spanner of its subtype.
class OctaveLine : public CTieChunkData {
 public:
  OctaveLine(unsigned int id, int subtype) : CTieChunkData(id), m_nSubType(subtype) {}
  int GetSubType() const override { return m_nSubType; }
  int m_nSubType;
};

class NotePitch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(COpClefIns::DoIt(n.Measure(0), 0, n.NewID()));
    ASSERT_NE(n.Measure(1)->GetBeginingClef(), nullptr);
  }
  CNoteChunk* Note(int bar, int pos, int step, QVF_ACCIDENTAL accidental = ACC_NONE) {
    CStemChunk* stem = n.Chord(bar, pos, QVF_QUARTER, {});
    return n.AddNote(stem, step, accidental);
  }
  NotationBench n;
};

TEST_F(NotePitch, TheClefNamesTheLetterAndTheAccidentalAltersIt) {
  struct Case {
    int step;
    QVF_ACCIDENTAL accidental;
    int midi;
  } const cases[] = {{kC4, ACC_NONE, 60}, {kC4, ACC_SHARP, 61},       {kC4, ACC_DOUBLE_FLAT, 58},
                     {kE4, ACC_FLAT, 63}, {kE4, ACC_DOUBLE_SHARP, 66}, {kE4 + 7, ACC_NATURAL, 76}};
  int pos = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.midi);
    CNoteChunk* note = Note(2, pos, c.step, c.accidental);
    pos += 4096;
    EXPECT_EQ(note->GetMidiPitch(false), c.midi);
    note->CalculateMusicPitch();
    EXPECT_EQ(note->GetMusicPitch(), c.step - kC4 + 35);
  }
  // Under an octave line upwards the same note sounds an octave higher.
  CNoteChunk* c4 = Note(1, 0, kC4);
  OctaveLine up(n.NewID(), LONG_SUBTYPE_OCTAVE_UP);
  c4->GetStem()->AssociateAll8(&up);
  EXPECT_EQ(c4->GetMidiPitch(false), 72);
  c4->GetStem()->DeassociateAll8(&up);
}

TEST_F(NotePitch, AccidentalsHoldForTheRestOfTheMeasureAndTheKeyForEveryMeasure) {
  CNoteChunk* sharp = Note(0, 0, kF4, ACC_SHARP);
  CNoteChunk* plain = Note(0, 8192, kF4);
  CNoteChunk* cautionary = Note(0, 16384, kF4, static_cast<QVF_ACCIDENTAL>(ACC_SHARP | ACC_PARENTHESES));
  CNoteChunk* nextBar = Note(1, 0, kF4, static_cast<QVF_ACCIDENTAL>(ACC_SHARP | ACC_PARENTHESES));
  EXPECT_EQ(sharp->GetMidiPitch(false), 66);
  EXPECT_EQ(plain->GetMidiPitch(false), 66);
  EXPECT_EQ(plain->GetModifiedAccidental(), ACC_SHARP);
  // A sharp in parentheses alters nothing by itself.
  EXPECT_EQ(cautionary->GetMidiPitch(false), 66);
  EXPECT_EQ(nextBar->GetMidiPitch(false), 65);
  // A note tied from a sharpened one sounds sharp in the next measure too.
  CNoteChunk* tied = Note(1, 16384, kF4);
  CTieChunkData tie(n.NewID());
  ASSERT_TRUE(tie.AssociateDirect(sharp) && tie.AssociateDirect(tied));
  EXPECT_EQ(tied->GetMidiPitch(true), 65);
  EXPECT_EQ(tied->GetMidiPitch(false), 66);
  // G major: every F sounds sharp.
  CKeySignatureChunk::InsertKeySignature(nullptr, n.NewID(), n.Measure(2))->Set(1, KEY_SHARPS, false);
  n.Staff()->CheckKeySignatures();
  EXPECT_EQ(Note(2, 0, kF4)->GetMidiPitch(false), 66);
}

TEST_F(NotePitch, RespellingANoteKeepsTheSoundOfTheNotesAfterIt) {
  CNoteChunk* first = Note(0, 0, kC4);
  CNoteChunk* later = Note(0, 16384, kC4);
  n.bench.Do([&](CScoreOperator& op) { first->SetMidiPitch(61, &op); });
  EXPECT_EQ(first->GetAccidental(), ACC_SHARP);
  EXPECT_EQ(first->GetMidiPitch(false), 61);
  EXPECT_EQ(later->GetAccidental(), ACC_NATURAL);
  EXPECT_EQ(later->GetMidiPitch(false), 60);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(first->GetAccidental(), ACC_NONE);
  EXPECT_EQ(later->GetAccidental(), ACC_NONE);
  // A pitch outside the key's letters takes the next letter's flat in a flat
  // key, and a key's own note needs no accidental.
  CKeySignatureChunk::InsertKeySignature(nullptr, n.NewID(), n.Measure(1))->Set(2, KEY_FLATS, false);
  n.Staff()->CheckKeySignatures();
  CNoteChunk* inKey = Note(1, 0, kC4);
  n.bench.Do([&](CScoreOperator& op) { inKey->SetMidiPitch(70, &op); });  // B flat 4
  EXPECT_EQ(inKey->GetStep(), kC4 + 6);
  EXPECT_EQ(inKey->GetAccidental(), ACC_NONE);
  EXPECT_EQ(inKey->GetMidiPitch(false), 70);
  n.bench.Do([&](CScoreOperator& op) { inKey->SetMidiPitch(61, &op); });  // D flat 4
  EXPECT_EQ(inKey->GetStep(), kC4 + 1);
  EXPECT_EQ(inKey->GetAccidental(), ACC_FLAT);
}

TEST(NotePitchWithoutClef, ANoteWithoutAClefSoundsItsStaffStep) {
  NotationBench n;
  CNoteChunk* note = n.AddNote(n.Chord(0, 0, QVF_QUARTER, {}), kF4, ACC_SHARP);
  EXPECT_EQ(note->GetMidiPitch(false), kF4);
  note->CalculateMusicAccidental();
  EXPECT_EQ(note->GetMusicAccidental(), 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
