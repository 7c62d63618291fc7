// Clefs, key signatures and time signatures as values and records: the
// pitch and width tables, the lengths of a bar, the records written and read
// back (version gates, damaged values), and the references between them and
// the measures and bars they govern.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// One object's record, read back into a fresh object of its class at a
// file version.
template <class T>
T* ReadBack(CChunk& chunk, unsigned short version = 585) {
  CQVFSaver saver{CString("")};
  chunk.Save(saver, false);
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  loader.SetVersion(version);
  CScoreObjectList list;
  EXPECT_TRUE(list.Load(loader));
  EXPECT_EQ(list.size(), 1u);
  return list.empty() ? nullptr : dynamic_cast<T*>(list.front());
}

// The body bytes of a record (after the ten-byte frame).
std::vector<unsigned char> Body(CChunk& chunk) {
  CQVFSaver saver{CString("")};
  chunk.Save(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<unsigned char> body(data + 10, data + length);
  delete[] data;
  return body;
}

TEST(Clef, StaffStepsBecomeLetterPitchesByClefType) {
  struct Case {
    ClefType type;
    int bottomLine;  // letter pitch of the bottom line
  };
  // E4 treble, G2 bass, A3 C clef on line 2, F3 alto, D3 tenor, the octave
  // clefs 7 steps apart; a type outside 1..11 reads as treble.
  const Case cases[] = {{1, 37}, {2, 25}, {3, 33}, {4, 31}, {5, 29}, {6, 44}, {7, 30},
                        {8, 32}, {9, 18}, {0, 37}, {12, 37}, {-3, 37}, {255, 37}};
  for (const Case& c : cases) {
    CClefChunk clef(1);
    clef.SetClefTypeDirect(c.type);
    EXPECT_EQ(clef.GetLetterPitchForStaffPitch(32768), c.bottomLine) << "type " << c.type;
    // The inverse gives the staff step back.
    const int letter = c.bottomLine;
    EXPECT_EQ(clef.GetStaffPitchForLetterPitch(letter % 7, letter / 7), 32768) << "type " << c.type;
  }
}

TEST(Clef, KeyPitchesTuningAndWidth) {
  const int trebleSharps[7] = {32776, 32773, 32777, 32774, 32771, 32775, 32772};
  const int bassFlats[7] = {32770, 32773, 32769, 32772, 32768, 32771, 32767};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(CClefChunk::GetKeyPitches(CLEF_TREBLE, false)[i], trebleSharps[i]);
    EXPECT_EQ(CClefChunk::GetKeyPitches(CLEF_BASS_8VB, true)[i], bassFlats[i]);
    // Type 0 and an unknown type read the treble row.
    EXPECT_EQ(CClefChunk::GetKeyPitches(0, false)[i], trebleSharps[i]);
    EXPECT_EQ(CClefChunk::GetKeyPitches(40, false)[i], trebleSharps[i]);
  }
  EXPECT_EQ(CClefChunk::GetStandardMidiPitchForTabulatureString(6, 5), 76);
  const int fourLines[] = {40, 45, 50, 55};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(CClefChunk::GetStandardMidiPitchForTabulatureString(4, s), fourLines[s]);
  EXPECT_EQ(CClefChunk::GetStandardMidiPitchForTabulatureString(4, 6), 0);

  CClefChunk clef(1);
  clef.SetMidiPitchForTabulatureStringDirect(0, 40);
  clef.SetMidiPitchForTabulatureStringDirect(1, 45);
  clef.SetMidiPitchForTabulatureStringDirect(8, 60);
  EXPECT_EQ(clef.GetTuning(), (std::vector<int>{40, 45, 0, 0, 0, 0, 0, 0, 60}));
  EXPECT_EQ(CClefChunk::GetWidth(9, false), 31);
  EXPECT_EQ(CClefChunk::GetWidth(9, true), 15);
}

TEST(Clef, RecordRoundTripsAndKeepsItsVersionGate) {
  CClefChunk clef(7);
  clef.SetClefTypeDirect(CLEF_TABLATURE);
  clef.SetHiddenDirect(true);
  clef.SetLogicalPos(1200);
  clef.SetMidiPitchForTabulatureStringDirect(3, 55);
  const std::vector<unsigned char> body = Body(clef);
  // Measure 0, position 1200, type 11, hidden, four strings.
  EXPECT_EQ(body, (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 4, 176, 11, 1, 4, 0, 0, 0, 55}));
  CClefChunk* back = ReadBack<CClefChunk>(clef);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Body(*back), body);
  delete back;

  // Files before version 585 carry no tuning bytes: a record of that form
  // reads without them.
  CClefChunk plain(8);
  CQVFSaver saver{CString("")};
  saver.StartObject(CClefChunk::kType, 8);
  for (unsigned int value : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) saver.AddValue(value, 1);
  saver.AddValue(CLEF_BASS, 1);
  saver.AddValue(0, 1);
  saver.FinishObject();
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  loader.SetVersion(584);
  CScoreObjectList list;
  ASSERT_TRUE(list.Load(loader));
  ASSERT_EQ(list.size(), 1u);
  auto* old = dynamic_cast<CClefChunk*>(list.front());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetClefType(), CLEF_BASS);
  EXPECT_TRUE(old->GetTuning().empty());
  delete old;
}

TEST(Clef, ATuningLongerThanItsCountFieldFailsTheSave) {
  CClefChunk clef(7);
  clef.SetMidiPitchForTabulatureStringDirect(255, 40);  // 256 strings
  CQVFSaver saver{CString("")};
  clef.Save(saver, false);
  EXPECT_TRUE(saver.HasFailed());
  EXPECT_EQ(saver.GetFailureMessage(), IDS_SAVE_COUNT_OVERFLOW);

  CClefChunk fits(8);
  fits.SetMidiPitchForTabulatureStringDirect(254, 40);  // 255 strings fit
  CQVFSaver ok{CString("")};
  fits.Save(ok, false);
  EXPECT_FALSE(ok.HasFailed());
}

TEST(KeySignature, NaturalsWidthsAndCommands) {
  struct Case {
    int prevCount;
    unsigned char prevKind;
    int count;
    unsigned char kind;
    int naturals;
    int width;  // with naturals, unit 10
  };
  const Case cases[] = {
      {3, KEY_SHARPS, 1, KEY_SHARPS, 2, 35}, {2, KEY_FLATS, 3, KEY_SHARPS, 2, 55},
      {1, KEY_SHARPS, 4, KEY_SHARPS, 0, 45}, {2, KEY_SHARPS, 2, KEY_SHARPS, 0, 0},
      {0, KEY_SHARPS, 0, KEY_SHARPS, 0, 0},  {4, KEY_FLATS, 0, KEY_SHARPS, 4, 45},
  };
  for (const Case& c : cases) {
    CKeySignatureChunk previous(1);
    CKeySignatureChunk key(2);
    previous.Set(c.prevCount, c.prevKind, false);
    key.Set(c.count, c.kind, false);
    key.SetPrevious(&previous);
    previous.SetNext(&key);
    EXPECT_EQ(key.GetNumNaturals(), c.naturals) << c.prevCount << " to " << c.count;
    EXPECT_EQ(key.GetWidth(10, true), c.width) << c.prevCount << " to " << c.count;
    // At a line start neither naturals nor equality matter.
    EXPECT_EQ(key.GetWidth(10, false), c.count * 10 + 5);
  }
  CKeySignatureChunk key(3);
  const struct {
    int count;
    unsigned char kind;
    unsigned int command;
  } commands[] = {{0, KEY_SHARPS, 16482}, {1, KEY_SHARPS, 16483}, {7, KEY_SHARPS, 16489},
                  {1, KEY_FLATS, 16490},  {7, KEY_FLATS, 16496},  {3, 0, 16485}};
  for (const auto& c : commands) {
    key.Set(c.count, c.kind, false);
    EXPECT_EQ(key.GetMainCommand(nullptr), c.command);
  }
  // The MIDI key: sharps count up, flats down.
  key.Set(3, KEY_SHARPS, false);
  EXPECT_EQ(key.GetMidiKey(), 3);
  key.Set(3, KEY_FLATS, false);
  EXPECT_EQ(key.GetMidiKey(), -3);
  key.Set(3, 0, false);
  EXPECT_EQ(key.GetMidiKey(), 0);
}

TEST(KeySignature, ModifiersFollowTheKeyInEveryOctave) {
  CKeySignatureChunk key(1);
  key.Set(2, KEY_FLATS, false);  // B flat, E flat
  CAccidentalModifiers modifiers;
  key.SetupAccidentalModifiers(modifiers);
  for (int octave : {0, 4, 10}) {
    EXPECT_EQ(modifiers.Get(octave, 6), -1);
    EXPECT_EQ(modifiers.Get(octave, 2), -1);
    EXPECT_EQ(modifiers.Get(octave, 5), 0);
  }
  key.Set(3, KEY_SHARPS, false);  // F, C, G sharp
  CAccidentalModifiers sharps;
  key.SetupAccidentalModifiers(sharps);
  EXPECT_EQ(sharps.Get(3, 3), 1);
  EXPECT_EQ(sharps.Get(3, 0), 1);
  EXPECT_EQ(sharps.Get(3, 4), 1);
  EXPECT_EQ(sharps.Get(3, 1), 0);
}

// Every entry of the table holds its own alteration: each of the 77 set to
// a value of its own (the five alterations in turn, shifted per octave) reads
// back with no neighbour disturbed, also after every entry was rewritten;
// values beyond a double alteration are held at it, an octave outside 0..10
// wraps, a letter outside 0..6 reads 0 and changes nothing.
TEST(AccidentalTable, EveryEntryKeepsItsOwnAlteration) {
  auto pattern = [](int octave, int letter, int turn) { return (octave * 3 + letter + turn) % 5 - 2; };
  CAccidentalModifiers table;
  for (int turn : {0, 1, 4}) {
    for (int octave = 0; octave < CAccidentalModifiers::kOctaves; ++octave)
      for (int letter = 0; letter < CAccidentalModifiers::kLetters; ++letter)
        table.Set(octave, letter, pattern(octave, letter, turn));
    for (int octave = 0; octave < CAccidentalModifiers::kOctaves; ++octave)
      for (int letter = 0; letter < CAccidentalModifiers::kLetters; ++letter)
        ASSERT_EQ(table.Get(octave, letter), pattern(octave, letter, turn)) << octave << " " << letter << " " << turn;
  }
  CAccidentalModifiers copy = table;
  EXPECT_TRUE(copy == table);
  copy.Set(10, 6, copy.Get(10, 6) == 2 ? 1 : 2);
  EXPECT_TRUE(copy != table);

  CAccidentalModifiers held;
  held.Set(5, 3, 7);
  held.Set(5, 4, -9);
  EXPECT_EQ(held.Get(5, 3), 2);
  EXPECT_EQ(held.Get(5, 4), -2);
  held.Set(-1, 2, 1);  // octave -1 is octave 10
  EXPECT_EQ(held.Get(10, 2), 1);
  EXPECT_EQ(held.Get(21, 2), 1);
  held.Set(2, 7, 2);
  held.Set(2, -1, 2);
  EXPECT_EQ(held.Get(2, 7), 0);
  EXPECT_EQ(held.Get(3, 0), 0);
  held.Clear();
  EXPECT_TRUE(held == CAccidentalModifiers());
}

TEST(KeySignature, RecordRoundTripsAndACountPastSevenIsClamped) {
  CKeySignatureChunk key(5);
  key.Set(4, KEY_FLATS, true);
  key.SetHiddenDirect(true);
  EXPECT_EQ(Body(key), (std::vector<unsigned char>{32, 4, 1, 1}));
  CKeySignatureChunk* back = ReadBack<CKeySignatureChunk>(key);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Body(*back), Body(key));
  delete back;

  // A damaged count of 200 would index past the seven-entry tables.
  CQVFSaver saver{CString("")};
  saver.StartObject(CKeySignatureChunk::kType, 6);
  for (unsigned int value : {128u, 200u, 0u, 0u}) saver.AddValue(value, 1);
  saver.FinishObject();
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  CScoreObjectList list;
  ASSERT_TRUE(list.Load(loader));
  auto* damaged = dynamic_cast<CKeySignatureChunk*>(list.front());
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(damaged->GetCount(), 7);
  CAccidentalModifiers modifiers;
  damaged->SetupAccidentalModifiers(modifiers);
  EXPECT_EQ(damaged->GetWidth(10, true), 75);
  delete damaged;
}

TEST(TimeSignature, BarAndBeatLengthsAndCommands) {
  struct Case {
    int num;
    int den;
    unsigned int bar;
    unsigned int beat;
    int readNum;
    int readDen;
    unsigned int command;
  };
  const Case cases[] = {
      {4, 0, 172032, 43008, 4, 4, 16474},  // common time
      {2, 0, 172032, 86016, 2, 2, 16475},  // cut time
      {6, 8, 129024, 21504, 6, 8, 16481},  {5, 4, 215040, 43008, 5, 4, 16497},
      {3, 4, 129024, 43008, 3, 4, 16478},  {2, 2, 172032, 86016, 2, 2, 16476},
      // Damaged values: 0 divides as 1, and the product does not overflow.
      {0, 0, 172032, 172032, 0, 0, 16497}, {3, 0, 172032, 57344, 3, 3, 16497},
      {7, 0, 172032, 24576, 7, 7, 16497},  {0, 4, 0, 43008, 0, 4, 16497},
      {5, 0, 172032, 34406, 5, 5, 16497},  {20000, 4, 860160000u, 43008, 20000, 4, 16497},
  };
  for (const Case& c : cases) {
    CTimeSignatureChunk time(1);
    time.Set(c.num, c.den, true);
    EXPECT_EQ(time.GetTimeDuration(), c.bar) << c.num << "/" << c.den;
    EXPECT_EQ(time.GetBeatTimeDuration(), c.beat) << c.num << "/" << c.den;
    int num = -1;
    int den = -1;
    time.GetNumDenom(num, den);
    EXPECT_EQ(num, c.readNum);
    EXPECT_EQ(den, c.readDen);
    EXPECT_EQ(time.GetMainCommand(nullptr), c.command) << c.num << "/" << c.den;
  }
}

TEST(TimeSignature, RecordRoundTrips) {
  CTimeSignatureChunk time(9);
  time.Set(6, 8, false);
  time.SetHiddenDirect(true);
  EXPECT_EQ(Body(time), (std::vector<unsigned char>{0, 0, 0, 6, 0, 0, 0, 8, 0, 1}));
  CTimeSignatureChunk* back = ReadBack<CTimeSignatureChunk>(time);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Body(*back), Body(time));
  delete back;
}

// A part of one staff and four bars.
class Governed : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) bench.Grid()->InsertNewSystem(static_cast<unsigned long>(i + 1), SYSTEM_DEFAULT_WIDTH, 1);
    for (int i = 0; i < 4; ++i) measures.push_back(bench.Grid()->GetSystemRef(i)->GetMeasureRef(0));
    staff = bench.Grid()->GetStaffRef(0);
  }
  unsigned int NewID() { return bench.m_Document.m_Generator.GetNewID(); }

  EditBench bench;
  std::vector<CMeasure*> measures;
  CStaff* staff = nullptr;
};

TEST_F(Governed, ClefsPassFromMeasureToMeasure) {
  auto* treble = new CClefChunk(NewID());
  treble->InsertSelfToMeasure(measures[0]);
  auto* bass = new CClefChunk(NewID());
  bass->SetClefTypeDirect(CLEF_BASS);
  bass->SetLogicalPos(16000);
  bass->InsertSelfToMeasure(measures[1]);
  staff->RecalculateClefInfo();
  EXPECT_EQ(measures[0]->GetBeginingClef(), treble);
  EXPECT_EQ(measures[1]->GetBeginingClef(), treble);
  EXPECT_EQ(measures[1]->GetEndingClef(), bass);
  EXPECT_EQ(measures[3]->GetBeginingClef(), bass);
  EXPECT_EQ(bass->GetReferencedMeasures(false), (std::list<CMeasure*>{measures[2], measures[3]}));
  EXPECT_EQ(treble->GetReferencedMeasures(true), (std::list<CMeasure*>{measures[0]}));

  // A vertical event after the bass clef is governed by it.
  auto* event = new CVerticalEventChunk(NewID());
  event->SetLogicalPos(20000);
  event->InsertSelfToMeasure(measures[1]);
  measures[1]->SetupClefAndSignaturesinVEs();
  EXPECT_EQ(event->GetOwnClef(), bass);
  EXPECT_EQ(bass->GetGovernedEvents(), (std::list<CVeBaseChunk*>{event}));

  // Destroying the bass clef leaves no pointer to it behind.
  bass->RemoveSelfFromMeasure(measures[1], true, nullptr);
  EXPECT_EQ(event->GetOwnClef(), nullptr);
  EXPECT_EQ(measures[3]->GetBeginingClef(), treble);
  EXPECT_EQ(measures[1]->GetEndingClef(), treble);
}

TEST_F(Governed, AClefListsEveryMeasureThatPointsToItInBarOrder) {
  auto* clef = new CClefChunk(NewID());
  clef->InsertSelfToMeasure(measures[0]);
  for (int i : {2, 0, 3}) measures[i]->SetBeginingClefDirect(clef);
  EXPECT_EQ(clef->GetReferencedMeasures(false), (std::list<CMeasure*>{measures[0], measures[2], measures[3]}));
  // A measure whose bar has the index of a listed one (bars not yet
  // renumbered) is listed as well, behind it.
  bench.Grid()->GetSystemRef(1)->SetIndex(3);
  measures[1]->SetBeginingClefDirect(clef);
  EXPECT_EQ(clef->GetReferencedMeasures(false),
            (std::list<CMeasure*>{measures[0], measures[2], measures[3], measures[1]}));
  bench.Grid()->RenumberBarlines();
  // The clef's destruction alone (no recalculation) clears every pointer.
  staff->SetClefRecalculation(false);
  clef->RemoveSelfFromMeasure(measures[0], true, nullptr);
  for (CMeasure* measure : measures) EXPECT_EQ(measure->GetBeginingClef(), nullptr);
}

TEST_F(Governed, AKeySignatureGovernsItsMeasuresUntilTheNextOne) {
  CKeySignatureChunk* first = CKeySignatureChunk::InsertKeySignature(nullptr, NewID(), measures[0]);
  ASSERT_NE(first, nullptr);
  first->Set(2, KEY_SHARPS, false);
  EXPECT_EQ(first->GetMeasures().size(), 4u);
  CKeySignatureChunk* second = CKeySignatureChunk::InsertKeySignature(nullptr, NewID(), measures[2]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetMeasures(), (std::list<CMeasure*>{measures[0], measures[1]}));
  EXPECT_EQ(second->GetMeasures(), (std::list<CMeasure*>{measures[2], measures[3]}));
  EXPECT_EQ(second->GetPrevious(), first);
  EXPECT_EQ(first->GetNext(), second);
  EXPECT_EQ(measures[2]->GetKeySize(10, false), second->GetWidth(10, true));
  EXPECT_EQ(measures[3]->GetKeySize(10, false), 0);

  // The last measure leaving destroys the signature; the list names it by
  // identifier and type code, never by address.
  const unsigned int id = second->GetID();
  CRemovedObjectList removed;
  second->DeassociateFromMeasure(measures[3], true, &removed);
  EXPECT_TRUE(removed.empty());
  second->DeassociateFromMeasure(measures[2], true, &removed);
  EXPECT_TRUE(removed.Contains(id, CKeySignatureChunk::kType));
  EXPECT_EQ(measures[2]->GetKeySignature(), nullptr);
  staff->CheckKeySignatures();
  EXPECT_EQ(measures[3]->GetKeySignature(), first);
  EXPECT_EQ(first->GetNext(), nullptr);
}

TEST_F(Governed, ATimeSignatureGovernsBarsAndTheLastOneLeavingDestroysIt) {
  auto* time = new CTimeSignatureChunk(NewID());
  time->Set(3, 4, true);
  for (int i = 3; i >= 0; --i) time->AssociateToSystem(bench.Grid()->GetSystemRef(i), true);
  EXPECT_EQ(time->GetFirstSystem(), bench.Grid()->GetSystemRef(0));
  EXPECT_EQ(measures[2]->GetTimeSignature(), time);
  // A symbol after the last note of a 3/4 bar takes its time from the bar's
  // length.
  auto* symbol = new CVerticalEventChunk(NewID());
  symbol->SetLogicalPos(16384);
  symbol->InsertSelfToMeasure(measures[2]);
  int l0 = -1;
  int l1 = -1;
  unsigned int t0 = 1;
  unsigned int t1 = 1;
  measures[2]->GetTimeNeighbours(symbol, l0, t0, l1, t1);
  EXPECT_EQ(t1, 129024u);
  EXPECT_EQ(bench.Grid()->GetSystemRef(0)->GetTimeSignatureSize(9), 18);
  EXPECT_EQ(bench.Grid()->GetSystemRef(1)->GetTimeSignatureSize(9), 0);
  // A new signature on bar 2 takes it from the old one.
  auto* other = new CTimeSignatureChunk(NewID());
  other->AssociateToSystem(bench.Grid()->GetSystemRef(2), true);
  EXPECT_EQ(time->GetSystems().size(), 3u);
  // The bar answers for its time signature's selection.
  CSystem* bar = bench.Grid()->GetSystemRef(3);
  EXPECT_FALSE(bar->HasSelected(0));
  time->Select();
  EXPECT_TRUE(bar->HasSelected(0));
  bar->ClearSelection();
  EXPECT_FALSE(time->IsSelected());
  // The bars' destruction (the score's) ends both signatures: the sanitizer
  // reports any that is left or freed twice.
}

// The grid's check hands each bar without a signature the one of the bar
// before it, and lists it once on that signature, in bar order, also where
// the signature listed it already (the bar's own pointer lost).
TEST_F(Governed, BarsWithoutASignatureJoinTheOneBeforeThemOnceEach) {
  CSystemManager* grid = bench.Grid();
  auto bar = [grid](int i) { return grid->GetSystemRef(i); };
  auto* first = new CTimeSignatureChunk(NewID());
  first->AssociateToSystem(bar(0), true);
  auto* second = new CTimeSignatureChunk(NewID());
  second->Set(3, 4, true);
  second->AssociateToSystem(bar(3), false);
  bar(3)->SetTimeSignatureDirect(nullptr);
  second->AssociateToSystem(bar(2), false);
  ASSERT_EQ(second->GetSystems(), (std::list<CSystem*>{bar(3), bar(2)}));
  grid->CheckTimeSignatures();
  EXPECT_EQ(first->GetSystems(), (std::list<CSystem*>{bar(0), bar(1)}));
  EXPECT_EQ(second->GetSystems(), (std::list<CSystem*>{bar(2), bar(3)}));
  const std::vector<CTimeSignatureChunk*> expected{first, first, second, second};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar(i)->GetTimeSignature(), expected[static_cast<size_t>(i)]) << "bar " << i;
  EXPECT_EQ(measures[3]->GetTimeSignature(), second);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
