// Stems and noteheads: the stem's height and notes, its articulation, its
// record in every file version, the notes' record and the undoable changes
// of both; the tie chains of notes and the refusal of a tie that would close
// a cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/atoms/COpNoteDel.h"
#include "score-model/atoms/COpNoteHeadChgStem.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/atoms/COpNoteParam.h"
#include "score-model/atoms/COpStemArticulationChg.h"
#include "score-model/atoms/COpStemDel.h"
#include "score-model/atoms/COpStemHeight.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/atoms/COpStemParamChg.h"
#include "score-model/atoms/COpVeReorderVoices.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/IArticulationGroup.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/IMidiTwinMeasure.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Stand-ins for the MIDI side that count what the score asks of them.
class CountingGroup : public CMidiSyncObject, public IMidiNoteGroupTwin {
 public:
  void RemoveAllScoreNotes() override { notes = 0; }
  void InsertScoreNote(CNoteBaseChunk*) override { ++notes; }
  void MarkAllForRecalculation() override {}
  void Reassociate() override { ++reassociations; }
  int notes = 0;
  int reassociations = 0;
};

class CountingArticulation : public IArticulationGroup {
 public:
  explicit CountingArticulation(int* calls) : m_pCalls(calls) {}
  void SetCorrespondingScoreStem(CDurationChunk* stem) override {
    if (stem != nullptr) ++*m_pCalls;
  }

 private:
  int* m_pCalls;
};

class StemNote : public ::testing::Test {
 protected:
  NotationBench n;
};

TEST_F(StemNote, ANoteComingOrGoingRegroupsTheChordsMidiTwins) {
  CountingTwinMeasure twin;
  n.Measure(0)->SetCorrespondingMidiObject(&twin);
  CStemChunk* stem = n.Chord(0, 8000, QVF_QUARTER, {0x8002});
  int articulationCalls = 0;
  stem->AddArticulationGroup(new CountingArticulation(&articulationCalls));
  auto* fermata = new CountingGroup;
  stem->SetCorrespondingMidiFermata(fermata);
  CArpeggioChunk* arpeggio = nullptr;
  n.bench.Do([&](CScoreOperator& op) { arpeggio = CArpeggioChunk::InsertArpeggio(&op, stem->GetVerticalEvent(), 0); });
  ASSERT_NE(arpeggio, nullptr);
  auto* group = new CountingGroup;
  arpeggio->SetCorrespondingMidiArpeggio(group);
  const int marks = twin.marks, calls = articulationCalls;
  CNoteChunk* added = n.AddNote(stem, 0x8006);
  EXPECT_EQ(group->notes, 2) << "the arpeggio takes both notes";
  EXPECT_GT(articulationCalls, calls);
  EXPECT_EQ(fermata->reassociations, 1);
  EXPECT_GT(twin.marks, marks);
  n.bench.Do([&](CScoreOperator& op) { added->Remove(&op, nullptr); });
  EXPECT_EQ(group->notes, 1);
  EXPECT_EQ(fermata->reassociations, 2);
}

TEST_F(StemNote, ANewStemTakesItsHeightFromTheNoteValue) {
  struct Case {
    QVF_DURATION duration;
    int height;
    bool inverted;
  } const cases[] = {{QVF_BREVE, 0, true}, {QVF_WHOLE, 0, true}, {QVF_HALF, 1792, false}, {QVF_QUARTER, 1792, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    CStemChunk stem(1, c.duration, 0);
    EXPECT_EQ(stem.GetHeight(), c.height);
    EXPECT_EQ(stem.IsInverted(), c.inverted);
    EXPECT_EQ(stem.GetParam(STEM_PARAM_HALF_BEAM), 1);
  }
}

TEST_F(StemNote, ABeamImposesItsLengthOnlyOnceItHasSetOne) {
  CStemChunk* stem = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(stem);
  EXPECT_EQ(stem->GetBeamedHeight(), STEM_BEAM_UNSET);
  EXPECT_EQ(stem->GetHeight(), 1792);
  EXPECT_FALSE(stem->IsInverted());
  stem->SetBeamPos(OwnPitch(0x8002) * 256 + 2000);
  EXPECT_EQ(stem->GetHeight(), 2000);
  EXPECT_EQ(stem->GetNormHeight(), 1792);
  EXPECT_FALSE(stem->IsInverted());
  // A beam below the head turns the stem down while the stored length
  // still points up; without the beam the stored length decides again.
  stem->SetBeamPos(OwnPitch(0x8002) * 256 - 2000);
  EXPECT_EQ(stem->GetHeight(), -2000);
  EXPECT_TRUE(stem->IsInverted());
  beam->DeassociateDirect(stem);
  EXPECT_EQ(stem->GetHeight(), 1792);
  EXPECT_FALSE(stem->IsInverted());
  // Beamed before the beam has set a length, the stored one decides.
  CStemChunk* down = n.Chord(0, 3000, QVF_EIGHTH, {0x8002});
  down->SetHeightDirect(-1792);
  CBeamChunkData::CreateBeam(nullptr, n.Staff())->AssociateDirect(down);
  EXPECT_EQ(down->GetHeight(), -1792);
  EXPECT_TRUE(down->IsInverted());
}

// A stem pointing into the staff from notes far outside it reaches the
// middle line; one that gets there at its own length, one pointing away
// from the staff, a grace note's and a beamed one keep their length, and
// the stored length never changes.
TEST_F(StemNote, AStemFromNotesFarOutsideTheStaffReachesTheMiddleLine) {
  const int middle = OwnPitch(0x8004) * 256;
  struct Case {
    std::vector<int> steps;
    bool down;
    int end;  // the free end's pitchEx; 0: the stored length from the chord
  } const cases[] = {
      {{0x800c}, true, middle},           {{0x800e, 0x8010}, true, middle}, {{0x7ffc}, false, middle},
      {{0x8009}, true, 0},                {{0x7fff}, false, 0},             {{0x8003}, false, 0},
      {{0x800c}, false, 0},               {{0x7ffa}, true, 0},
  };
  int pos = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps.front()) + (c.down ? " down" : " up"));
    CStemChunk* stem = n.AddStem(n.AddEvent(0, pos), QVF_QUARTER, {});
    pos += 3000;
    for (int step : c.steps) n.AddNote(stem, step);
    if (c.down) stem->SetHeightDirect(-1792);
    const int from = (c.down ? stem->GetMinNotePitch() : stem->GetMaxNotePitch()) * 256;
    EXPECT_EQ(from + stem->GetHeight(), c.end != 0 ? c.end : from + (c.down ? -1792 : 1792));
    EXPECT_EQ(c.down ? stem->GetDownEnd(false) : stem->GetUpEnd(false), from + stem->GetHeight());
    EXPECT_EQ(stem->GetNormHeight(), c.down ? -1792 : 1792);
    EXPECT_EQ(stem->IsInverted(), c.down);
  }
  // Grace notes keep their short stems; a beam sets its own length.
  CVerticalEventChunk* grace = n.AddEvent(1, 500);
  grace->SetGraceDirect(true);
  CStemChunk* small = n.AddStem(grace, QVF_EIGHTH, {0x800c});
  small->SetHeightDirect(-896);
  EXPECT_EQ(small->GetHeight(), -896);
  CStemChunk* beamed = n.Chord(1, 8000, QVF_EIGHTH, {0x800c});
  beamed->SetHeightDirect(-1792);
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(beamed);
  beamed->SetBeamPos(OwnPitch(0x8007) * 256);
  EXPECT_EQ(beamed->GetHeight(), OwnPitch(0x8007) * 256 - OwnPitch(0x800c) * 256);
}

TEST_F(StemNote, NotesSortByPitchAndEqualOnesKeepTheirOrder) {
  CStemChunk* stem = n.Chord(0, 0, QVF_QUARTER, {});
  auto add = [&](int pitch) {
    auto* note = new CNoteChunk(n.NewID(), pitch, ACC_NONE);
    EXPECT_TRUE(stem->InsertNote(note));
    EXPECT_EQ(note->GetStem(), stem);
    return note;
  };
  CNoteChunk* high = add(OwnPitch(0x8006));
  CNoteChunk* first = add(OwnPitch(0x8002));
  CNoteChunk* second = add(OwnPitch(0x8002));
  CNoteChunk* below = add(NOTE_CLASS_BELOW | 0x8008);  // drawn on the staff below: first
  EXPECT_EQ(stem->GetNoteOnPos(0), below);
  EXPECT_EQ(stem->GetNoteOnPos(1), first);
  EXPECT_EQ(stem->GetNoteOnPos(2), second);
  EXPECT_EQ(stem->GetNoteOnPos(3), high);
  EXPECT_EQ(stem->GetNextNote(second), high);
  EXPECT_EQ(stem->GetNextNote(high), nullptr);
  EXPECT_EQ(stem->GetPosNum(high), 3);
  EXPECT_EQ(stem->GetMaxNotePitch(), OwnPitch(0x8006));
  EXPECT_EQ(stem->GetMinNotePitch(), NOTE_CLASS_BELOW | 0x8008);
  // Only noteheads enter a stem.
  CStemChunk other(99, QVF_QUARTER, 0);
  EXPECT_FALSE(stem->InsertNote(reinterpret_cast<CNoteBaseChunk*>(&other)));
}

TEST_F(StemNote, InsertArticulationAppliesOneMarkAsOneAction) {
  CStemChunk* stem = n.Chord(0, 0, QVF_QUARTER, {0x8004});
  CStemArticulation ornamented = stem->GetArticulation();
  ornamented.Set(CStemArticulation::kTurn, -1);
  ornamented.Set(CStemArticulation::kUpperAccidental, static_cast<signed char>(ACC_SHARP));
  ornamented.Set(CStemArticulation::kLowerAccidental, static_cast<signed char>(ACC_FLAT));
  struct Case {
    ArticulationType type;
    bool above;
    int index;
    int value;
  } const cases[] = {
      {ARTIC_STACCATO, true, CStemArticulation::kStaccato, -1},
      {ARTIC_STACCATO, false, CStemArticulation::kStaccato, 1},
      {ARTIC_STRONG_ACCENT, false, CStemArticulation::kStrongAccent, 1},
      {ARTIC_TREMOLO_1 + 2, true, CStemArticulation::kTremolo, 3},
      {ARTIC_UP_BOW, false, CStemArticulation::kBowing, -2},
      {ARTIC_SF, false, CStemArticulation::kSforzando, 1},
      {ARTIC_MORDENT, true, CStemArticulation::kMordent, -1},
      {ARTIC_INVERTED_MORDENT, false, CStemArticulation::kInvertedMordent, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    stem->SetArticulationDirect(ornamented);
    const int actions = n.bench.m_Undo.GetUndoStackLength();
    stem->InsertArticulation(&n.bench.m_Operator, c.type, c.above);
    EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions + 1);
    EXPECT_EQ(stem->GetArticulation().Get(c.index), c.value);
    const bool ornament = c.type == ARTIC_MORDENT || c.type == ARTIC_INVERTED_MORDENT;
    EXPECT_EQ(stem->GetArticulation().Get(CStemArticulation::kTurn), ornament ? 0 : -1);
    EXPECT_EQ(stem->GetArticulation().Get(CStemArticulation::kUpperAccidental), ornament ? 0 : int(static_cast<signed char>(ACC_SHARP)));
    ASSERT_TRUE(n.bench.m_Undo.Undo());
    EXPECT_TRUE(stem->GetArticulation() == ornamented);
  }
  // No mark, or a type past the last: an action that changes nothing.
  for (ArticulationType type : {ARTIC_NONE, ArticulationType(16)}) {
    const int actions = n.bench.m_Undo.GetUndoStackLength();
    stem->InsertArticulation(&n.bench.m_Operator, type, true);
    EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions + 1);
    EXPECT_TRUE(stem->GetArticulation() == ornamented);
  }
  EXPECT_TRUE(stem->HasTopArticulation());
  EXPECT_FALSE(stem->HasBottomArticulation());
  stem->SetFermataDirect(1);
  EXPECT_TRUE(stem->HasBottomArticulation());
}

// The stem record of file version 585 turned into that of an older version:
// the fields the older version lacks are cut out.
std::vector<char> StemRecordOfVersion(const std::vector<char>& record, unsigned short version) {
  const size_t articulation = 10 + 15;  // frame, then the duration chunk's body
  std::vector<size_t> cut;
  if (version <= 518) cut.push_back(articulation + 15 + 4);  // half-beam direction
  if (version <= 516) {
    cut.push_back(articulation + 14);
    cut.push_back(articulation + 13);
  }
  if (version <= 512) cut.push_back(articulation + 9);
  std::vector<char> older = record;
  for (size_t at : cut) older.erase(older.begin() + static_cast<long>(at));
  older[4] = static_cast<char>(older.size() >> 8);
  older[5] = static_cast<char>(older.size() & 0xFF);
  return older;
}

// A stem record of each version: the fields the version lacks keep their
// new values. The stem the object factory makes for the record asks the
// hidden settings nothing, as its reader sets what a new stem takes from
// them: it reads what a stem made the usual way reads from the same record,
// with the settings at values other than the record's.
TEST_F(StemNote, AnOlderFileLeavesTheFieldsItLacksAtTheirNewValues) {
  IPropertiesOwner application;
  application.InitializeHiddenProperties(false);
  for (const auto& [id, value] : {std::pair{HIDDEN_PROPERTY_STACCATO_PERCENT, 50}, {HIDDEN_PROPERTY_TENUTO_PERCENT, 30},
                                  {HIDDEN_PROPERTY_ACCENT_PERCENT, 25}, {HIDDEN_PROPERTY_FERMATA_VALUE, 90}})
    application.CreateItem_int(id, false, value);
  g_Properties.SetOwner(&application);
  struct Release {
    ~Release() { g_Properties.SetOwner(nullptr); }
  } release;
  CStemChunk stem(7, QVF_EIGHTH, 1);
  CStemArticulation all;
  for (int i = 0; i < CStemArticulation::kCount; ++i) all.Set(i, static_cast<signed char>(i + 1));
  stem.SetArticulationDirect(all);
  stem.SetHeightDirect(-1500);
  stem.SetParamDirect(STEM_PARAM_HALF_BEAM, 0);
  stem.SetFermataValueDirect(77);
  CQVFSaver saver{CString("")};
  stem.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  const std::vector<char> record(data, data + length);
  delete[] data;

  struct Case {
    unsigned short version;
    int sforzando, upper, lower, halfBeam;
  } const cases[] = {{512, 0, 0, 0, 1}, {516, 10, 0, 0, 1}, {518, 10, 14, 15, 1}, {585, 10, 14, 15, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::vector<char> bytes = StemRecordOfVersion(record, c.version);
    CQVFSaver raw{CString("")};
    for (char b : bytes) raw.AddValue(static_cast<unsigned char>(b), 1);
    CQVFLoader loader(&raw, nullptr);
    loader.SetVersion(c.version);
    CScoreObjectList list;
    ASSERT_TRUE(list.Load(loader));
    ASSERT_EQ(list.size(), 1u);
    auto* loaded = static_cast<CStemChunk*>(list.front());
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kBowing), 9);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kSforzando), c.sforzando);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kAccentPercent), 13);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kStaccatoPercent), 11);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kTenutoPercent), 12);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kUpperAccidental), c.upper);
    EXPECT_EQ(loaded->GetArticulation().Get(CStemArticulation::kLowerAccidental), c.lower);
    EXPECT_EQ(loaded->GetHeightField(), -1500);
    EXPECT_EQ(loaded->GetParam(STEM_PARAM_HALF_BEAM), c.halfBeam);
    EXPECT_EQ(loaded->GetFermataValue(), 77);
    CQVFLoader again(&raw, nullptr);
    again.SetVersion(c.version);
    unsigned int type = 0, id = 0;
    again.GetFrame(type, id);
    CStemChunk own(id, QVF_QUARTER, 0);
    EXPECT_TRUE(own.Load(again));
    EXPECT_EQ(loaded->GetArticulation(), own.GetArticulation());
    EXPECT_EQ(loaded->GetFermataValue(), own.GetFermataValue());
    CScoreLoadCheck::Dispose(list);
  }
}

TEST_F(StemNote, TheStemRecordNamesItsBeamBeforeItsTremolo) {
  CStemChunk* stem = n.Chord(0, 0, QVF_EIGHTH, {0x8002, 0x8004});
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(stem);
  CTieChunkData tremolo(4242);  // any spanner stands for the tremolo's data here
  stem->SetLongTremoloDirect(&tremolo);
  CQVFSaver saver{CString("")};
  stem->SaveContents(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  const std::vector<unsigned char> body(data, data + length);
  delete[] data;
  stem->SetLongTremoloDirect(nullptr);
  // The links close the body: count 2, the beam, the tremolo.
  ASSERT_GE(body.size(), 10u);
  auto u32 = [&](size_t at) { return (body[at] << 24) | (body[at + 1] << 16) | (body[at + 2] << 8) | body[at + 3]; };
  const size_t links = body.size() - 10;
  EXPECT_EQ((body[links] << 8) | body[links + 1], 2);
  EXPECT_EQ(static_cast<unsigned int>(u32(links + 2)), beam->GetID());
  EXPECT_EQ(u32(links + 6), 4242);
  // The notes are named in sorted order before the links.
  const size_t notes = links - 2 - 8;
  EXPECT_EQ((body[notes] << 8) | body[notes + 1], 2);
  EXPECT_EQ(static_cast<unsigned int>(u32(notes + 2)), stem->GetNoteOnPos(0)->GetID());
}

TEST_F(StemNote, AScoreWithStemsNotesAndABeamReloadsByteForByte) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002, 0x8006});
  CStemChunk* b = n.Chord(0, 8192, QVF_SIXTEENTH, {0x8003});
  CStemChunk* c = n.Chord(1, 0, QVF_HALF, {0x8001});
  a->GetNoteOnPos(0)->SetAccidentalDirect(ACC_SHARP);
  a->GetNoteOnPos(1)->SetBaseVelocityDirect(100);
  b->GetNoteOnPos(0)->SetParamDirect(NOTE_PARAM_NOTEHEAD, 3);
  c->SetHeightDirect(-1792);
  a->InsertArticulation(&n.bench.m_Operator, ARTIC_ACCENT, true);
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(b);
  beam->AssociateDirect(a);  // out of score order: the beam sorts its stems
  beam->SetLeftPitchExDirect(0x8803000);
  beam->SetRightPitchExDirect(0x8803400);
  EXPECT_EQ(beam->GetFirstStem(), a);

  TestScoreDocument doc;
  CScore loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  ASSERT_NE(measure, nullptr);
  auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(0));
  ASSERT_NE(stem, nullptr);
  ASSERT_EQ(stem->GetNumNotes(), 2);
  EXPECT_EQ(stem->GetNoteOnPos(0)->GetAccidental(), ACC_SHARP);
  EXPECT_EQ(stem->GetNoteOnPos(0)->GetStem(), stem);
  EXPECT_EQ(stem->GetNoteOnPos(1)->GetBaseVelocity(), 100);
  EXPECT_EQ(stem->GetArticulation().Get(CStemArticulation::kAccent), -1);
  ASSERT_NE(stem->GetBeam(), nullptr);
  EXPECT_EQ(stem->GetBeam()->GetNumStems(), 2);
  EXPECT_EQ(stem->GetBeam()->GetFirstStem(), stem);
  EXPECT_EQ(stem->GetBeam()->GetRightPitchEx(), 0x8803400);
  // The beam's piece exists again after loading, though it is never saved.
  EXPECT_EQ(stem->GetBeam()->GetPieces().size(), 1u);
  EXPECT_NE(measure->GetFirstChunk(CBeamChunkData::kPieceType), nullptr);
}

TEST_F(StemNote, EachStemAndNoteAtomRoundTripsThroughTheSavedBytes) {
  CVerticalEventChunk* event = n.AddEvent(0, 0);
  CStemChunk* stem = n.AddStem(event, QVF_QUARTER, {0x8002, 0x8004});
  CStemChunk* other = n.Chord(0, 16384, QVF_QUARTER, {0x8001});
  CStemChunk* empty = n.Chord(1, 0, QVF_QUARTER, {});
  CStemChunk* growing = n.Chord(1, 16384, QVF_QUARTER, {});
  CNoteChunk* note = stem->GetNoteOnPos(0);
  // A deletion atom keeps only what re-creates the bare object: the stem
  // and the note it deletes are bare.
  CNoteBaseChunk* bare = other->CreateNote(n.NewID());
  CStemArticulation marked = stem->GetArticulation();
  marked.Set(CStemArticulation::kStaccato, 1);
  marked.Set(CStemArticulation::kUpperAccidental, static_cast<signed char>(ACC_FLAT));
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } const cases[] = {
      {"stem insertion", [&] { return new COpStemIns(event, 1, CStemChunk::kType, QVF_EIGHTH, n.NewID()); }},
      {"stem deletion", [&] { return new COpStemDel(empty); }},
      {"stem height", [&] { return new COpStemHeight(stem, -2000); }},
      {"articulation", [&] { return new COpStemArticulationChg(stem, marked); }},
      {"half-beam direction", [&] { return new COpStemParamChg(stem, STEM_PARAM_HALF_BEAM, 0); }},
      {"staccato length", [&] { return new COpStemParamChg(stem, STEM_PARAM_STACCATO_PERCENT, 70); }},
      {"tenuto lengthening", [&] { return new COpStemParamChg(stem, STEM_PARAM_TENUTO_PERCENT, 10); }},
      {"accent velocity", [&] { return new COpStemParamChg(stem, STEM_PARAM_ACCENT_PERCENT, 40); }},
      {"note insertion", [&] { return new COpNoteIns(growing, n.NewID()); }},
      {"note deletion", [&] { return new COpNoteDel(bare); }},
      {"accidental", [&] { return new COpNoteParam(note, NOTE_PARAM_ACCIDENTAL, ACC_FLAT); }},
      {"pitch", [&] { return new COpNoteParam(note, NOTE_PARAM_PITCH, OwnPitch(0x8007)); }},
      {"velocity", [&] { return new COpNoteParam(note, NOTE_PARAM_VELOCITY, 64); }},
      {"notehead", [&] { return new COpNoteParam(note, NOTE_PARAM_NOTEHEAD, 2); }},
      {"note to another stem", [&] { return new COpNoteHeadChgStem(note, other); }},
      {"voice order", [&] {
         static const int order[4] = {2, 0, 1, 3};
         return new COpVeReorderVoices(event, order);
       }},
  };
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
}

TEST_F(StemNote, APitchMoveCarriesTheTieChainUnlessForThisNoteOnly) {
  CNoteChunk* a = n.Chord(0, 0, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CNoteChunk* b = n.Chord(0, 16384, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CNoteChunk* c = n.Chord(1, 0, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CTieChunkData ab(n.NewID()), bc(n.NewID());
  ASSERT_TRUE(ab.AssociateDirect(a) && ab.AssociateDirect(b));
  ASSERT_TRUE(bc.AssociateDirect(b) && bc.AssociateDirect(c));
  EXPECT_TRUE(ab.IsOnTie(c, 0));
  EXPECT_TRUE(bc.IsOnTie(a, -1));
  EXPECT_FALSE(bc.IsOnTie(a, 1));
  EXPECT_EQ(c->GetFirstTiedNote(), a);
  EXPECT_EQ(b->GetStem()->GetProperlyTiedStem(1), c->GetStem());

  n.bench.Do([&](CScoreOperator& op) { b->SetPitch(&op, OwnPitch(0x8004), false); });
  for (CNoteChunk* note : {a, b, c}) EXPECT_EQ(note->GetPitch(), OwnPitch(0x8004));
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  for (CNoteChunk* note : {a, b, c}) EXPECT_EQ(note->GetPitch(), OwnPitch(0x8002));
  n.bench.Do([&](CScoreOperator& op) { b->SetPitch(&op, OwnPitch(0x8005), true); });
  EXPECT_EQ(a->GetPitch(), OwnPitch(0x8002));
  EXPECT_EQ(b->GetPitch(), OwnPitch(0x8005));
  EXPECT_EQ(c->GetPitch(), OwnPitch(0x8002));
}

TEST_F(StemNote, ATieThatWouldCloseACycleIsRefused) {
  CNoteChunk* a = n.Chord(0, 0, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CNoteChunk* b = n.Chord(0, 16384, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CNoteChunk* c = n.Chord(1, 0, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  CTieChunkData ab(n.NewID()), bc(n.NewID()), ca(n.NewID()), aa(n.NewID());
  ASSERT_TRUE(ab.AssociateDirect(a) && ab.AssociateDirect(b));
  ASSERT_TRUE(bc.AssociateDirect(b) && bc.AssociateDirect(c));
  // c back to a closes a -> b -> c -> a: the second end is refused, so the
  // chain stays open and every walk along it ends.
  ASSERT_TRUE(ca.AssociateDirect(c));
  EXPECT_FALSE(ca.AssociateDirect(a));
  EXPECT_EQ(a->GetTieIn(), nullptr);
  EXPECT_EQ(ca.GetSecondNote(), nullptr);
  // A note tied to itself is refused too.
  CNoteChunk* d = n.Chord(2, 0, QVF_QUARTER, {0x8002})->GetNoteOnPos(0);
  ASSERT_TRUE(aa.AssociateDirect(d));
  EXPECT_FALSE(aa.AssociateDirect(d));
  EXPECT_EQ(c->GetFirstTiedNote(), a);
  EXPECT_EQ(a->GetMidiPitch(false), c->GetMidiPitch(false));
  EXPECT_FALSE(ab.IsOnTie(d, 0));
  a->ChangePitchDirect(OwnPitch(0x8003), false);
  EXPECT_EQ(c->GetPitch(), OwnPitch(0x8003));
}

// A damaged file whose stem lists a note that names another stem (or
// none): the stem lets the note go once everything is connected, so that
// the note's removal as a stray leaves no stem pointing at it.
TEST(StemNoteLoading, AStemKeepsOnlyTheNotesThatNameIt) {
  struct Case {
    unsigned int noteNames;  // the stem the note's record names
    bool kept;
  } const cases[] = {{8, true}, {7, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noteNames);
    auto* other = new CStemChunk(7, QVF_QUARTER, 0);
    auto* stem = new CStemChunk(8, QVF_QUARTER, 0);
    auto* note = new CNoteChunk(9, 0x8002, ACC_NONE);
    stem->AddNoteID(9);
    note->SetStemID(c.noteNames);
    CScoreObjectList list;
    for (CScoreObject* object : {static_cast<CScoreObject*>(other), static_cast<CScoreObject*>(stem),
                                 static_cast<CScoreObject*>(note)})
      list.push_back(object);
    CScoreObjectMap byId;
    list.CreateMap(byId);
    for (CScoreObject* object : list) object->ConnectSelf(byId);
    for (CScoreObject* object : list) object->OnFinishLoading();
    EXPECT_EQ(stem->GetNotes().GetList().size(), c.kept ? 1u : 0u);
    const bool removed = note->RemoveSelfIfInvalid(nullptr);
    EXPECT_EQ(removed, !c.kept);
    if (removed) list.erase(std::remove(list.begin(), list.end(), note), list.end());
    // The stems look at their notes again, as the load's next steps do.
    CAccidentalModifiers running;
    stem->ApplyAccidentals(running, 0);
    CScoreLoadCheck::Dispose(list);
  }
}

// A stem record that names its notes out of pitch order, two of them at one
// pitch and one of those twice: once the stem has finished they stand by
// pitch, each once, equal ones in the record's order, lowest and highest
// taken from the ends.
TEST(StemNoteLoading, ConnectedNotesStandByPitchAndEqualOnesInRecordOrder) {
  auto* stem = new CStemChunk(8, QVF_QUARTER, 0);
  const int pitches[] = {0x8006, 0x8002, 0x8009, 0x8002, 0x8000};
  CScoreObjectList list;
  list.push_back(stem);
  std::vector<CNoteChunk*> notes;
  for (unsigned int i = 0; i < 5; ++i) {
    auto* note = new CNoteChunk(20 + i, pitches[i], ACC_NONE);
    note->SetStemID(8);
    stem->AddNoteID(20 + i);
    notes.push_back(note);
    list.push_back(note);
  }
  stem->AddNoteID(21);
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  CScoreLoadCheck::FinishObjects(list);
  const CStemNoteList& connected = stem->GetNotes().GetList();
  EXPECT_EQ(std::vector<CNoteChunk*>(connected.begin(), connected.end()),
            (std::vector<CNoteChunk*>{notes[4], notes[1], notes[3], notes[0], notes[2]}));
  EXPECT_EQ(stem->GetNotes().GetLowest(), 0x8000);
  EXPECT_EQ(stem->GetNotes().GetHighest(), 0x8009);
  CScoreLoadCheck::Dispose(list);
}

// A note's pitch holds a staff step (16 bits) and the staff reference bits,
// and a stem is no longer than the reach of the vertical positions
// (0x2FFFFFFF either way). A record beyond either names no place on the
// page, and placing the stem would compute far outside the range of an int:
// the load fails instead.
TEST_F(StemNote, APitchOrHeightBeyondEveryStaffPositionFailsTheLoad) {
  CVerticalEventChunk* event = n.AddEvent(0, 0);
  n.AddStem(event, QVF_HALF, {7})->SetHeightDirect(0x1234);
  const std::vector<char> good = SavedBytes(*event);
  // Where a field holding the value is (it must be the only such bytes).
  auto fieldAt = [&good](int value) {
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 8), static_cast<char>(value)};
    const auto at = std::search(good.begin(), good.end(), std::begin(bytes), std::end(bytes));
    EXPECT_NE(at, good.end());
    EXPECT_EQ(std::search(at + 1, good.end(), std::begin(bytes), std::end(bytes)), good.end());
    return static_cast<size_t>(at - good.begin());
  };
  const size_t pitchAt = fieldAt(OwnPitch(7));
  const size_t heightAt = fieldAt(0x1234);

  struct Case {
    size_t at;
    int value;
    bool loads;
  } const cases[] = {
      {pitchAt, OwnPitch(7), true},
      {pitchAt, 0x8007, true},  // no staff reference
      {pitchAt, NOTE_CLASS_MASK | 0xFFFF, true},
      {pitchAt, 0x100000 | OwnPitch(7), false},  // the bit between the staff references
      {pitchAt, 0x400000 | OwnPitch(7), false},
      {pitchAt, -1, false},
      {pitchAt, -25229312, false},
      {pitchAt, 0x7FFFFFFF, false},
      {heightAt, -1792, true},
      {heightAt, 0x2FFFFFFF, true},
      {heightAt, -0x2FFFFFFF, true},
      {heightAt, 0x30000000, false},
      {heightAt, 0x7F000000, false},
      {heightAt, -0x30000000, false},
      {heightAt, INT_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.at == pitchAt ? "pitch " : "height ") << c.value);
    std::vector<char> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<char>(static_cast<unsigned int>(c.value) >> (24 - 8 * i));
    LoadedStream loaded;
    LoadStream(bytes, loaded);
    EXPECT_EQ(loaded.ok, c.loads);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
