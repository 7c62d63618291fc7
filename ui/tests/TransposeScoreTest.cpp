// The transposition of a score's bars as one undoable step: notes respelled
// against the key in force, key signatures and clefs rewritten, ties
// repaired across the edge of the range, a voice filter, rests, chord
// symbols, and stem and beam directions in single-voice bars.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelection.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CLaidOutFactory.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"
#include "ui/CTransposeScore.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Passed to BeginOperation wherever a test opens the operation that a transposition runs in.
const unsigned int kUndoName = 44184;
// Pitch words under the G clef.
constexpr int C4 = 0x7FFE, G4 = 0x8002, A4 = 0x8003, B4 = 0x8004, C5 = 0x8005, D5 = 0x8006, E5 = 0x8007,
              F5 = 0x8008, G5 = 0x8009, A5 = 0x800A;

// The least a CScoreContext needs as its view. Timers and repaint requests are swallowed, there
// are no text styles, and both device context getters hand out the one off-screen canvas that the
// drawing test later saves.
class NoView : public IScoreEditorView {
 public:
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return &canvas.dc(); }
  CETextStyleMgr* GetEditorTextStyles() override { return nullptr; }
  CDC* GetDrawingContext() override { return &canvas.dc(); }
  // Nothing to give back: the context handed out belongs to the canvas and lives as long as the
  // view.
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override {}
  void UpdateAllViews() override {}
  DrawingCanvas canvas{900, 1200};
};

// Gives each test a linked three-bar bench, a context over it, and helpers that set a key, read it
// back and run one transposition.
class TransposeScoreTest : public ::testing::Test {
 protected:
  TransposeScoreTest() : context(&n.bench.m_Score, &n.bench.m_Operator, &view) {
    n.bench.Grid()->LinkMeasuresToStaves();
    // The flag is static and so outlives the test; its old value is kept here for the destructor
    // to put back.
    m_bSync = CProgressInterface::sWorkSyncAndDontShowProgress;
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
  }
  ~TransposeScoreTest() override { CProgressInterface::sWorkSyncAndDontShowProgress = m_bSync; }

  CScoreOperator* Op() { return &n.bench.m_Operator; }
  // Sets a key given in fifths, flats negative: -2 becomes count 2 with kind 32, while 0 and above
  // take kind 128. SetupClefsAndSignatures must follow, as the tests expect the later bars to
  // carry the key too.
  void Key(int bar, int fifths) {
    n.bench.Do([&](CScoreOperator& op) {
      n.Measure(bar)->SetKeySignature(&op, fifths < 0 ? -fifths : fifths, fifths < 0 ? 32 : 128, 0);
    });
    n.bench.m_Score.SetupClefsAndSignatures();
  }
  // The reverse of Key: flats come back negative. A bar without a signature also gives 0, the same
  // as C major, so a test that cares about the difference must check the pointer itself.
  static int KeyOf(CMeasure* m) {
    CKeySignatureChunk* key = m->GetKeySignature();
    if (key == nullptr) return 0;
    return key->GetKind() == 32 ? -key->GetCount() : key->GetCount();
  }
  // Runs one transposition over the bars as the transpose command does.
  int Run(std::initializer_list<int> bars, int type, int amount, int direction, int voice = -1, int adjustStems = 0,
          int rests = 0, int enharmonic = 0) {
    // What amount means depends on type: semitones for TRANSPOSE_INTERVAL, a shift in fifths for
    // TRANSPOSE_KEY, the new clef for TRANSPOSE_CLEF. A voice of -1 filters nothing.
    CSelection selection;
    for (int bar : bars) selection.GetMeasures().push_back(n.Measure(bar));
    CTransposeScore job(&context, &selection, 0, 1, 3, 0, 0, 0, voice, adjustStems, 1, type, enharmonic, 1, rests);
    // SetupTranspose has to come before Transpose, and both run inside one operation so that a
    // single undo takes everything back.
    Op()->BeginOperation(kUndoName);
    job.SetupTranspose(Op(), amount, direction, 0);
    const int result = job.Transpose();
    Op()->FinishOperation();
    return result;
  }
  // The pitch word alone, without the accidental; tests check that separately through
  // GetAccidental.
  static int Word(CNoteChunk* note) { return note->GetStep(); }

  // The order of these members matters: context is built from pointers into n and view, so both
  // must be constructed before it and destroyed after it.
  NotationBench n;
  NoView view;
  CScoreContext context;
  bool m_bSync = false;
};

}  // namespace

TEST_F(TransposeScoreTest, ByKeyEveryNoteIsRespelledInOneStepThatUndoesByteForByte) {
  Key(0, -2);
  ASSERT_EQ(KeyOf(n.Measure(2)), -2);
  // Written without an accidental, so the key makes it B flat; a major second up it is a plain C.
  CStemChunk* bFlat = n.Chord(0, 1000, QVF_QUARTER, {B4});
  CStemChunk* eNatural = n.Chord(0, 9000, QVF_QUARTER, {});
  // The natural goes against the key. The next E in this bar has no sign of its own but still
  // sounds natural, so it must become F sharp as well, without a second sharp being written.
  n.AddNote(eNatural, E5, ACC_NATURAL);
  CStemChunk* eAgain = n.Chord(0, 17000, QVF_QUARTER, {E5});
  CStemChunk* chord = n.Chord(1, 1000, QVF_HALF, {D5, F5});
  // A new bar drops the natural, so this is E flat again and becomes a plain F.
  CStemChunk* eFlat = n.Chord(1, 17000, QVF_QUARTER, {E5});
  // Done before the snapshot, so that what it adds to the score is not taken for a difference
  // after the undo.
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> before = n.bench.Bytes();
  // Counted after the setup, which runs operations of its own, so that only the transposition can
  // add to it.
  const int steps = n.bench.m_Undo.GetUndoStackLength();

  // B flat major up a major second: C major.
  ASSERT_EQ(Run({0, 1, 2}, TRANSPOSE_KEY, 2, TRANSPOSE_UP), 1);
  EXPECT_EQ(Word(bFlat->GetNoteOnPos(0)), C5);
  EXPECT_EQ(bFlat->GetNoteOnPos(0)->GetAccidental(), ACC_NONE);
  EXPECT_EQ(Word(eNatural->GetNoteOnPos(0)), F5);
  EXPECT_EQ(eNatural->GetNoteOnPos(0)->GetAccidental(), ACC_SHARP) << "E natural in B flat is F sharp in C";
  EXPECT_EQ(Word(eAgain->GetNoteOnPos(0)), F5);
  EXPECT_EQ(eAgain->GetNoteOnPos(0)->GetAccidental(), ACC_NONE) << "the sharp holds to the end of the bar";
  EXPECT_EQ(Word(chord->GetNoteOnPos(0)), E5);
  EXPECT_EQ(Word(chord->GetNoteOnPos(1)), G5);
  EXPECT_EQ(eFlat->GetNoteOnPos(0)->GetAccidental(), ACC_NONE) << "the next bar starts from the key again";
  for (int bar = 0; bar < 3; ++bar) {
    // KeyOf would give 0 for a missing signature too, so the pointer, count and kind are checked
    // one by one.
    ASSERT_NE(n.Measure(bar)->GetKeySignature(), nullptr);
    EXPECT_EQ(n.Measure(bar)->GetKeySignature()->GetCount(), 0);
    EXPECT_EQ(n.Measure(bar)->GetKeySignature()->GetKind(), 128) << "C major is written as no sharps";
    EXPECT_EQ(n.Measure(bar)->GetKeySignature()->IsFirst(n.Measure(bar)), bar == 0) << "no bar repeats the key";
  }
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), steps + 1) << "one undoable step";
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(Difference(before, n.bench.Bytes()), "");
}

TEST_F(TransposeScoreTest, ARangeInsideTheKeysRunGetsItsOwnKeyAndTheNextBarTheOldOne) {
  Key(0, -2);
  CStemChunk* notes[3];
  // The same B flat in each bar shows which bars were touched: only the one in bar 1 may become C.
  for (int bar = 0; bar < 3; ++bar) notes[bar] = n.Chord(bar, 1000, QVF_QUARTER, {B4});
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> before = n.bench.Bytes();

  ASSERT_EQ(Run({1}, TRANSPOSE_KEY, 2, TRANSPOSE_UP), 1);
  // Bar 1 goes from -2 to -2 + 2 = 0. Bar 2 keeps -2, which now differs from the bar before it.
  const int expected[3] = {-2, 0, -2};
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(KeyOf(n.Measure(bar)), expected[bar]) << bar;
    // Each bar differs from its neighbour here, so all three show their signature, unlike a
    // transposition of the whole run, where only bar 0 does.
    EXPECT_TRUE(n.Measure(bar)->GetKeySignature()->IsFirst(n.Measure(bar))) << "a change of key shows in bar " << bar;
  }
  EXPECT_EQ(Word(notes[0]->GetNoteOnPos(0)), B4);
  EXPECT_EQ(Word(notes[1]->GetNoteOnPos(0)), C5);
  EXPECT_EQ(Word(notes[2]->GetNoteOnPos(0)), B4);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(Difference(before, n.bench.Bytes()), "");
}

TEST_F(TransposeScoreTest, KeySignaturesAreBroughtBackWithinSevenAccidentals) {
  // from and amount are in fifths, count and kind are the signature expected. A sum beyond seven
  // accidentals is moved by 12: 5 + 4 = 9 sharps become 3 flats, 7 + 1 = 8 sharps become 4 flats,
  // and -6 - 3 = 9 flats become 3 sharps. The sums 0 and -1 stay as they are.
  struct Case {
    int from, amount, count, kind;
  } cases[] = {{5, 4, 3, 32}, {-2, 2, 0, 128}, {0, -1, 1, 32}, {7, 1, 4, 32}, {-6, -3, 3, 128}};
  for (const Case& c : cases) {
    // A fresh score for each case, so that no key is left over from the case before. The fixture
    // linked only its own bench, so the linking is repeated here.
    NotationBench bench;
    bench.bench.Grid()->LinkMeasuresToStaves();
    CScoreContext ctx(&bench.bench.m_Score, &bench.bench.m_Operator, &view);
    bench.bench.Do([&](CScoreOperator& op) {
      bench.Measure(0)->SetKeySignature(&op, std::abs(c.from), c.from < 0 ? 32 : 128, 0);
    });
    bench.bench.m_Score.SetupClefsAndSignatures();
    CSelection selection;
    for (int bar = 0; bar < 3; ++bar) selection.GetMeasures().push_back(bench.Measure(bar));
    // The same arguments as Run passes by default; Run itself works only on the fixture's bench.
    CTransposeScore job(&ctx, &selection, 0, 1, 3, 0, 0, 0, -1, 0, 1, TRANSPOSE_KEY, 0, 1, 0);
    bench.bench.m_Operator.BeginOperation(kUndoName);
    job.SetupTranspose(&bench.bench.m_Operator, c.amount, TRANSPOSE_NEAREST, 0);
    EXPECT_EQ(job.Transpose(), 1);
    bench.bench.m_Operator.FinishOperation();
    for (int bar = 0; bar < 3; ++bar) {
      CKeySignatureChunk* key = bench.Measure(bar)->GetKeySignature();
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->GetCount(), c.count) << c.from << " + " << c.amount;
      EXPECT_EQ(key->GetKind(), c.kind) << c.from << " + " << c.amount;
    }
  }
}

TEST_F(TransposeScoreTest, TiesAtTheEdgeOfTheRangeAreRepaired) {
  // A tie into the range from bar 0, one within bar 1 and one out of it
  // into bar 2; only bar 1 is transposed, up a tone.
  CStemChunk* before = n.Chord(0, 17000, QVF_QUARTER, {});
  // G sharp at both ends of the first tie. Its start lies outside the range and must not move, so
  // the end cannot move either.
  n.AddNote(before, G4, ACC_SHARP);
  CStemChunk* inside = n.Chord(1, 1000, QVF_QUARTER, {});
  CNoteChunk* arriving = n.AddNote(inside, G4, ACC_SHARP);
  CStemChunk* middle = n.Chord(1, 5000, QVF_QUARTER, {B4});
  CStemChunk* middleEnd = n.Chord(1, 9000, QVF_QUARTER, {B4});
  CStemChunk* last = n.Chord(1, 17000, QVF_QUARTER, {C5});
  CStemChunk* after = n.Chord(2, 1000, QVF_QUARTER, {C5});
  // TieWith takes the operator, so the three ties are made inside an operation of their own,
  // finished before the transposition opens another.
  Op()->BeginOperation(1);
  ASSERT_NE(before->GetNoteOnPos(0)->TieWith(Op(), arriving, false), nullptr);
  CTieChunkData* within = middle->GetNoteOnPos(0)->TieWith(Op(), middleEnd->GetNoteOnPos(0), false);
  ASSERT_NE(within, nullptr);
  ASSERT_NE(last->GetNoteOnPos(0)->TieWith(Op(), after->GetNoteOnPos(0), false), nullptr);
  Op()->FinishOperation();
  // Checked beforehand so that the change of side at the end of the test is known to come from the
  // transposition.
  ASSERT_EQ(within->GetProperty(TIE_PROPERTY_BELOW), 1) << "at the middle line the tie curves below";

  ASSERT_EQ(Run({1}, TRANSPOSE_INTERVAL, 2, TRANSPOSE_UP), 1);
  // Up a tone G sharp would be A sharp, but a tie joins equal pitches, so the note goes back to
  // the G of its untouched start.
  EXPECT_EQ(Word(arriving), G4) << "the tie pulls its end back to the start note";
  EXPECT_EQ(arriving->GetAccidental(), ACC_NONE) << "the repaired end across the barline loses its accidental";
  EXPECT_EQ(Word(last->GetNoteOnPos(0)), D5);
  // The opposite repair: here the start moved from C to D, so the note in bar 2 is changed
  // although that bar was not selected.
  EXPECT_EQ(Word(after->GetNoteOnPos(0)), D5) << "the end outside the range follows the transposed start";
  ASSERT_NE(arriving->GetTieIn(), nullptr);
  EXPECT_TRUE(arriving->GetTieIn()->IsValid());
  ASSERT_NE(after->GetNoteOnPos(0)->GetTieIn(), nullptr);
  EXPECT_TRUE(after->GetNoteOnPos(0)->GetTieIn()->IsValid());
  // Both ends of this tie lie in the range and move together from B to C, so neither needs pulling
  // back.
  EXPECT_EQ(Word(middleEnd->GetNoteOnPos(0)), C5);
  EXPECT_EQ(within->GetProperty(TIE_PROPERTY_BELOW), 0) << "above the middle line the tie curves above";
}

TEST_F(TransposeScoreTest, AChangeOfClefKeepsLettersAndSoundAndRestoresTheClefAfterTheRange) {
  // Bar 0 needs a real clef chunk for the job to rewrite; SetupClefsInfo then brings the staff's
  // clef information up to date.
  n.Measure(0)->InsertBeginingClef(nullptr, n.NewID());
  n.Staff()->SetupClefsInfo();
  CStemChunk* middleC = n.Chord(0, 1000, QVF_QUARTER, {C4});
  CStemChunk* a4 = n.Chord(1, 1000, QVF_QUARTER, {A4});
  CStemChunk* later = n.Chord(2, 1000, QVF_QUARTER, {A4});
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> before = n.bench.Bytes();

  // For this type the amount is the clef wanted, and the direction is passed as 0.
  ASSERT_EQ(Run({0, 1}, TRANSPOSE_CLEF, CLEF_BASS, 0), 1);
  // Pitch words count staff positions, and the same sound lies 12 positions higher under the F
  // clef than under the G clef: 0x7FFE + 12 = 0x800A, the place that A5 has under the G clef.
  EXPECT_EQ(Word(middleC->GetNoteOnPos(0)), C4 + 12) << "middle C on the ledger line above the F clef's staff";
  EXPECT_EQ(Word(a4->GetNoteOnPos(0)), A4 + 12);
  EXPECT_EQ(Word(later->GetNoteOnPos(0)), A4) << "outside the range";
  ASSERT_NE(n.Measure(1)->GetBeginingClef(), nullptr);
  EXPECT_EQ(n.Measure(0)->GetBeginingClef()->GetClefType(), CLEF_BASS);
  EXPECT_EQ(n.Measure(1)->GetBeginingClef()->GetClefType(), CLEF_BASS);
  // Bar 2 must get a clef of its own; otherwise its unchanged word would be read under the F clef
  // and sound as another note.
  ASSERT_NE(n.Measure(2)->GetBeginingClef(), nullptr);
  EXPECT_EQ(n.Measure(2)->GetBeginingClef()->GetClefType(), CLEF_TREBLE);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(Difference(before, n.bench.Bytes()), "");
}

TEST_F(TransposeScoreTest, AVoiceFilterLeavesOtherVoicesButRestsOfEveryVoiceMove) {
  // Two stems on one event make two voices; the assertion below confirms that the second stem is
  // voice 1, the one to be filtered out.
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CStemChunk* first = n.AddStem(event, QVF_QUARTER, {C5});
  CStemChunk* second = n.AddStem(event, QVF_QUARTER, {G4});
  ASSERT_EQ(second->GetVoice(), 1);
  auto* rest = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
  ASSERT_TRUE(rest->InsertSelfToVE(n.AddEvent(0, 9000)));
  rest->SetBasePitchDirect(OwnPitch(B4));

  // Voice 0 is the only one let through, no stem adjustment, and rests are switched on by the last
  // argument.
  ASSERT_EQ(Run({0}, TRANSPOSE_INTERVAL, 3, TRANSPOSE_UP, 0, 0, 1), 1);
  EXPECT_EQ(Word(first->GetNoteOnPos(0)), E5);
  EXPECT_EQ(first->GetNoteOnPos(0)->GetAccidental(), ACC_FLAT) << "C up a minor third is E flat";
  EXPECT_EQ(Word(second->GetNoteOnPos(0)), G4) << "the second voice is filtered out";
  // A minor third spans two staff positions, so the rest goes from B to D just as the note goes
  // from C to E.
  EXPECT_EQ(rest->GetBasePitch(), OwnPitch(D5)) << "rests move whatever the voice, on their own staff";
}

TEST_F(TransposeScoreTest, ChordSymbolsTakeTheNewRootAndMoveWithTheNotes) {
  auto* chord = new CGuitarChordChunk(n.NewID());
  // As the values here and below show, the letters are numbered with D as 2, F as 4 and A as 6;
  // 0x40 adds a sharp and 0x80 a flat.
  chord->SetChordData(4 | 0x40, 2, "m", "7", "");  // F sharp minor 7 over D
  chord->SetLogicalPos(1000);
  ASSERT_TRUE(chord->InsertSelfToMeasure(n.Measure(0)));
  // The pitch word sits above the low byte, which holds the fraction, with a flag bit higher up.
  // With A5 this is 0x08800A40, and two positions higher it must read 0x08800C40.
  const int height = 0x08000000 | (A5 << 8) | 0x40;
  chord->SetPitchExDirect(height);

  // C major to E flat major by key, nearest: up a minor third.
  ASSERT_EQ(Run({0}, TRANSPOSE_KEY, -3, TRANSPOSE_NEAREST), 1);
  EXPECT_EQ(chord->GetChord().m_root, 6) << "F sharp up a minor third is A";
  EXPECT_EQ(chord->GetChord().m_bass, 4) << "D becomes F";
  EXPECT_EQ(chord->GetPitchEx(), 0x08000000 | ((A5 + 2) << 8) | 0x40) << "the flag bits and the fraction are kept";
  // The first run left bar 0 with three flats, so a shift of -1 leads to four, A flat major, where
  // the root must be spelled with a flat.
  chord->SetChordData(2 | 0x40, 0, "", "", "");  // D sharp
  ASSERT_EQ(Run({0}, TRANSPOSE_KEY, -1, TRANSPOSE_UP), 1);
  EXPECT_EQ(chord->GetChord().m_root, 6 | 0x80) << "up a fourth into a flat key: G sharp is spelled A flat";
}

TEST_F(TransposeScoreTest, StemsAndBeamsTurnOnlyInBarsOfOneVoice) {
  // Builds two beamed eighths on A and B with their stems up; a positive height means up, a
  // negative one down.
  auto beamed = [&](int bar, int pos) {
    CStemChunk* a = n.Chord(bar, pos, QVF_EIGHTH, {A4});
    CStemChunk* b = n.Chord(bar, pos + 2000, QVF_EIGHTH, {B4});
    a->SetHeightDirect(3000);
    b->SetHeightDirect(3000);
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
    beam->AssociateDirect(a);
    beam->AssociateDirect(b);
    return beam;
  };
  // Bar 0 holds only notes that follow one another, so it counts as one voice and its beam and
  // single stem may turn.
  CBeamChunkData* alone = beamed(0, 1000);
  CStemChunk* single = n.Chord(0, 20000, QVF_QUARTER, {G4});
  single->SetHeightDirect(3000);
  CBeamChunkData* shared = beamed(1, 1000);
  // A second stem on the beam's first event gives bar 1 two voices, where the direction of a stem
  // tells the voices apart.
  CStemChunk* other = n.AddStem(shared->GetFirstStem()->GetVerticalEvent(), QVF_QUARTER, {C4});
  ASSERT_EQ(other->GetVoice(), 1);
  other->SetHeightDirect(-3000);
  ASSERT_FALSE(alone->IsInverted());

  // Up a fifth: the notes go above the middle line.
  ASSERT_EQ(Run({0, 1}, TRANSPOSE_INTERVAL, 7, TRANSPOSE_UP, -1, 1), 1);
  // Seven semitones take A to E, B to F sharp and G to D, all above the middle line B, so every
  // stem in bar 0 has cause to turn.
  EXPECT_TRUE(alone->IsInverted()) << "a beam above the middle line points its stems down";
  EXPECT_LT(single->GetHeightField(), 0) << "a stem above the middle line points down";
  EXPECT_FALSE(shared->IsInverted()) << "a bar of two voices is left as it is";
}

// Transpose is called without SetupTranspose before it. It must return 0, mark the progress as
// cancelled and leave the score's bytes alone.
TEST_F(TransposeScoreTest, AJobNeverMadeReadyChangesNothing) {
  n.Chord(0, 1000, QVF_QUARTER, {C5});
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> before = n.bench.Bytes();
  CSelection selection;
  selection.GetMeasures().push_back(n.Measure(0));
  CTransposeScore job(&context, &selection, 0, 1, 3, 0, 0, 0, -1, 0, 1, TRANSPOSE_KEY, 0, 1, 0);
  CProgressInterface progress(nullptr, nullptr, false);
  EXPECT_EQ(job.Transpose(&progress), 0);
  EXPECT_TRUE(progress.WasCancel());
  EXPECT_EQ(Difference(before, n.bench.Bytes()), "");
}

TEST_F(TransposeScoreTest, ATransposedMelodyIsDrawn) {
  // A melody in B flat major with an E natural tied across the barline,
  // drawn before and after going up a major third to D major (kept as
  // transposed-before.png and transposed-after.png).
  IPropertiesOwner application;
  BuildApplicationProperties(&application);
  // The global refers to a local object from here on, so it is cleared again at the end of the
  // test.
  g_Properties.SetOwner(&application);
  CLaidOutFactory::Install();
  Key(0, -2);
  const int melody[3][4] = {{B4, D5, F5, E5}, {E5, D5, C5, A4}, {B4, F5, D5, B4}};
  CStemChunk* tiedEnd = nullptr;
  for (int bar = 0; bar < 3; ++bar) {
    n.bench.Grid()->GetSystemRef(bar)->SetFavouriteWidth(8000);
    for (int i = 0; i < 4; ++i) {
      CStemChunk* stem = n.Chord(bar, 1000 + 7000 * i, QVF_QUARTER, {});
      // Only the two ends of the coming tie, the last note of bar 0 and the first of bar 1, carry
      // a natural against the E flat of the key.
      n.AddNote(stem, melody[bar][i], (bar == 0 && i == 3) || (bar == 1 && i == 0) ? ACC_NATURAL : ACC_NONE);
      // Stems point up to the middle line and down above it, so the picture taken before the
      // transposition is properly engraved too.
      stem->SetHeightDirect(melody[bar][i] <= B4 ? 3000 : -3000);
      if (bar == 1 && i == 0) tiedEnd = stem;
    }
  }
  // The last event of bar 0 is the fourth note, the E natural; its only stem is the start of the
  // tie.
  CStemChunk* tiedStart = static_cast<CStemChunk*>(n.Measure(0)->GetLastChunk(CVerticalEventChunk::kType) != nullptr
                                                      ? static_cast<CVerticalEventChunk*>(
                                                            n.Measure(0)->GetLastChunk(CVerticalEventChunk::kType))
                                                            ->GetStem(0)
                                                      : nullptr);
  ASSERT_NE(tiedStart, nullptr);
  n.bench.Do([&](CScoreOperator& op) { tiedStart->GetNoteOnPos(0)->TieWith(&op, tiedEnd->GetNoteOnPos(0), false); });
  // Lays the score out again and paints it through a new context, so that the second picture shows
  // the transposed state. No pictures are compared: the checks ask only for some ink and a saved
  // file.
  auto draw = [&](const char* name) {
    n.bench.m_Score.RearrangePages(nullptr);
    CScoreContext drawing(&n.bench.m_Score, Op(), &view);
    drawing.SetZoom(1.0);
    ASSERT_TRUE(drawing.Validate());
    // Wipes the shared canvas, otherwise the second picture would be painted over the first and
    // its ink check could pass on old ink.
    view.canvas.dc().FillSolidRect(0, 0, view.canvas.width(), view.canvas.height(), RGB(255, 255, 255));
    CScoreDC* dc = drawing.GetScoreDC();
    dc->BeginPainting(&view.canvas.dc(), false, false);
    n.bench.m_Score.DrawPages(dc, &drawing, nullptr);
    dc->EndPainting();
    int x0, y0, x1, y1;
    EXPECT_TRUE(view.canvas.inkBounds(&x0, &y0, &x1, &y1));
    EXPECT_TRUE(view.canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/" + name));
  };
  draw("transposed-before.png");
  ASSERT_EQ(Run({0, 1, 2}, TRANSPOSE_KEY, 4, TRANSPOSE_UP, -1, 1), 1);
  EXPECT_EQ(Word(tiedEnd->GetNoteOnPos(0)), G5) << "E natural up a major third is G sharp";
  // D major has sharps on F and C only, so G sharp needs its own sign. Unlike an end pulled back
  // at the edge of a range, this one keeps it, as both ends were transposed.
  EXPECT_EQ(tiedEnd->GetNoteOnPos(0)->GetAccidental(), ACC_SHARP);
  EXPECT_TRUE(tiedEnd->GetNoteOnPos(0)->GetTieIn()->IsValid());
  draw("transposed-after.png");
  g_Properties.SetOwner(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
