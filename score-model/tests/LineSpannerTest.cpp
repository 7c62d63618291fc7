// The line spanners: octave lines, trills, gradual tempo changes, hairpins,
// written crescendos, glissandi and ossias. Their defaults, records (with
// the older files' bodies), stem and event associations, removal and undo,
// paste, drawing calls and the value atoms.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "score-model/atoms/COpAccelBeginEndValues.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpDynamicsBeginEndVelocity.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpTrillChangeAccdt.h"
#include "score-model/atoms/COpTrillChangeValue.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTrillChunkData.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/SpannerKindsSupport.h"
#include "score-model/tests/SymbolTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class LineSpanners : public ::testing::Test {
 protected:
  CStaff* Staff() { return b.n.Staff(); }
  CMeasure* M(int bar) { return b.n.Measure(bar); }

  // Made as the editor makes them, in one action; the spanner sets up its
  // pieces and notes itself.
  template <class TData>
  TData* Make(const std::function<TData*(CScoreOperator&)>& create) {
    TData* data = nullptr;
    b.n.bench.Do([&](CScoreOperator& op) { data = create(op); });
    return data;
  }
  CAll8ChunkData* Octave(int bar1, int pos1, int bar2, int pos2, LongChunkSubType subtype) {
    return Make<CAll8ChunkData>(
        [&](CScoreOperator& op) { return CAll8ChunkData::Create(&op, M(bar1), pos1, M(bar2), pos2, subtype); });
  }
  CTrillChunkData* Trill(int bar1, int pos1, int bar2, int pos2) {
    return Make<CTrillChunkData>(
        [&](CScoreOperator& op) { return CTrillChunkData::Create(&op, M(bar1), pos1, M(bar2), pos2); });
  }
  // Markers of different spanners stand at different places here, so that
  // a marker made again by undo takes its old place among the others.
  CAccelerandoChunkData* Tempo(LongChunkSubType subtype, int pos = 100) {
    return Make<CAccelerandoChunkData>(
        [&](CScoreOperator& op) { return CAccelerandoChunkData::Create(&op, M(0), pos, M(1), pos + 100, subtype); });
  }
  CHairpinChunkData* Hairpin(LongChunkSubType subtype, int bar2 = 1, int pos = 100) {
    return Make<CHairpinChunkData>(
        [&](CScoreOperator& op) { return CHairpinChunkData::Create(&op, M(0), pos, M(bar2), 20000, subtype); });
  }
  CCrescendoChunkData* Crescendo(LongChunkSubType subtype, int pos = 100) {
    return Make<CCrescendoChunkData>(
        [&](CScoreOperator& op) { return CCrescendoChunkData::Create(&op, M(0), pos, M(1), pos + 100, subtype); });
  }
  COssiaChunkData* Ossia(int bar1, int pos1, int bar2, int pos2) {
    return Make<COssiaChunkData>(
        [&](CScoreOperator& op) { return COssiaChunkData::Create(&op, M(bar1), pos1, M(bar2), pos2); });
  }
  // A glissando between two notes, associated as the note's insertion does.
  CGlissChunkData* Gliss(CNoteChunk* first, CNoteChunk* second) {
    CGlissChunkData* gliss = nullptr;
    b.n.bench.Do([&](CScoreOperator& op) {
      const unsigned int id = op.GetNewID();
      op.ExecuteAtom(new COpLongChunkCreate(Staff(), CGlissChunkData::kType, id, 0));
      gliss = static_cast<CGlissChunkData*>(Staff()->FindLongChunkByID(id));
      op.ExecuteAtom(new COpLongChunkAssociate(gliss, first));
      op.ExecuteAtom(new COpLongChunkAssociate(gliss, second));
    });
    gliss->CheckMeasures();
    return gliss;
  }

  SpannerBench b;
};

// The data object's body as written.
std::vector<char> DataBody(CLongChunkData& data) {
  CQVFSaver saver{CString("")};
  data.SaveContents(saver, false);
  char* bytes = nullptr;
  const int length = saver.CopyBuffer(bytes);
  std::vector<char> body(bytes, bytes + (length > 0 ? length : 0));
  delete[] bytes;
  return body;
}

// Bytes of a body written by hand (big-endian fields).
struct BodyWriter {
  void Add(unsigned int value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  std::vector<char> bytes;
};

TEST_F(LineSpanners, NewSpannersTakeTheirDefaults) {
  // Tempo changes by subtype: the hidden settings of their kind; any other
  // subtype becomes an "accel." from 100 to 150.
  struct TempoCase {
    LongChunkSubType subtype;
    LongChunkSubType made;
    int begin, end;
    unsigned int command;
  } const tempos[] = {{3, 3, 100, 150, 16527}, {4, 4, 100, 35, 16552}, {9, 9, 100, 50, 16526}, {7, 3, 100, 150, 16527}};
  for (const TempoCase& c : tempos) {
    CAccelerandoChunkData tempo(1, c.subtype);
    EXPECT_EQ(tempo.GetSubType(), c.made) << c.subtype;
    EXPECT_EQ(tempo.GetBeginValue(), c.begin) << c.subtype;
    EXPECT_EQ(tempo.GetEndValue(), c.end) << c.subtype;
    EXPECT_EQ(tempo.GetCommand(), c.command) << c.subtype;
    EXPECT_EQ(tempo.GetBasePitchEx(), 0x08801000);
  }
  // Loudness: hairpins from the settings 1025/1026, written ones from
  // 1028/1029 and 1024/1023.
  struct DynamicsCase {
    bool hairpin;
    LongChunkSubType subtype;
    int begin, end, pitchEx;
  } const dynamics[] = {{true, 1, 40, 110, 0x08801300},
                        {true, 2, 110, 40, 0x08801300},
                        {false, 1, 40, 110, 0x08801000},
                        {false, 2, 90, 40, 0x08801000}};
  for (const DynamicsCase& c : dynamics) {
    CHairpinChunkData hairpin(1, c.subtype);
    CCrescendoChunkData written(2, c.subtype);
    CDynamicsChunkData& d = c.hairpin ? static_cast<CDynamicsChunkData&>(hairpin) : written;
    EXPECT_EQ(d.GetBeginVelocity(), c.begin);
    EXPECT_EQ(d.GetEndVelocity(), c.end);
    EXPECT_EQ(d.GetBasePitchEx(), c.pitchEx);
    EXPECT_EQ(d.GetVoice(), -1);
  }
  EXPECT_EQ(CHairpinChunkData(1, 1).GetHeight(), 341);
  CTrillChunkData trill(1);
  EXPECT_EQ(trill.GetValue(), 8);
  EXPECT_EQ(trill.GetAccidental(), 0);
  EXPECT_EQ(CAll8ChunkData(1, LONG_SUBTYPE_OCTAVE_DOWN).GetBasePitchEx(), 0x087FFA00);
  EXPECT_EQ(CAll8ChunkData(1, LONG_SUBTYPE_OCTAVE_UP).GetBasePitchEx(), 0x08801000);
  // Only the low 6 bits of a trill's value count.
  trill.SetValue(72);
  EXPECT_EQ(trill.GetValue(), 8);
}

TEST_F(LineSpanners, AHairpinRampsTheVelocitiesOfItsNotesByTime) {
  struct Case {
    int begin, end;
    long long t, t0, t1;
    int velocity;
  } const cases[] = {
      {40, 110, 0, 0, 960, 40},     {40, 110, 960, 0, 960, 110}, {40, 110, 480, 0, 960, 75},
      {110, 40, 480, 0, 960, 75},   {40, 110, 100, 100, 100, 40}, {100, 200, 960, 0, 960, 127},
      {40, 40, 300, 0, 960, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDynamicsChunkData::RampVelocity(c.begin, c.end, c.t, c.t0, c.t1), c.velocity)
        << c.begin << ".." << c.end << " at " << c.t;
}

TEST_F(LineSpanners, OctaveLinesShiftThePitchOfTheStemsUnderThem) {
  ASSERT_TRUE(COpClefIns::DoIt(M(0), 0, b.n.NewID()));
  CStemChunk* c4 = b.n.Chord(0, 8192, QVF_QUARTER, {0x8000 - 2});
  const int written = c4->GetFirstNote2()->GetMidiPitch(false);
  struct Case {
    std::vector<LongChunkSubType> lines;
    int shift;
  } const cases[] = {{{5}, 12}, {{6}, -12}, {{5, 6}, 0}, {{5, 5}, 24}};
  for (const Case& c : cases) {
    std::vector<CAll8ChunkData*> made;
    for (LongChunkSubType subtype : c.lines) made.push_back(Octave(0, 0, 0, 32768, subtype));
    EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written + c.shift);
    for (CAll8ChunkData* line : made) b.n.bench.Do([&](CScoreOperator& op) { line->Remove(&op, nullptr); });
    EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written);
  }
  // Undoing the creation takes the shift away; redoing it brings it back
  // without a layout pass between. So for a trill's stems.
  b.n.bench.m_Undo.Undo();  // the last removal
  b.n.bench.m_Undo.Undo();  // the one before it
  EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written + 24);
  const unsigned int id = Octave(0, 0, 0, 32768, 6)->GetID();
  EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written + 12);
  ASSERT_TRUE(b.n.bench.m_Undo.Undo());
  EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written + 24);
  ASSERT_TRUE(b.n.bench.m_Undo.Redo());
  EXPECT_EQ(c4->GetFirstNote2()->GetMidiPitch(false), written + 12);
  auto* octave = dynamic_cast<CAll8ChunkData*>(Staff()->FindLongChunkByID(id));
  ASSERT_NE(octave, nullptr);
  EXPECT_FALSE(octave->GetPieces().empty());
  CTrillChunkData* trill = Trill(0, 0, 0, 32768);
  EXPECT_EQ(trill->GetStems(), CStemChunkList{c4});
  ASSERT_TRUE(b.n.bench.m_Undo.Undo());
  EXPECT_EQ(c4->GetTrill(0), nullptr);
  ASSERT_TRUE(b.n.bench.m_Undo.Redo());
  ASSERT_NE(c4->GetTrill(0), nullptr);
  EXPECT_EQ(static_cast<CTrillChunkData*>(c4->GetTrill(0))->GetStems(), CStemChunkList{c4});
}

TEST_F(LineSpanners, AVoiceTakesOnlyItsOwnStemsAndRestsAreNeverTaken) {
  CVerticalEventChunk* event = b.n.AddEvent(0, 8192);
  CStemChunk* voice0 = b.n.AddStem(event, QVF_QUARTER, {0x8002});
  CStemChunk* voice1 = b.n.AddStem(event, QVF_QUARTER, {0x8004});
  CStemChunk* later = b.n.Chord(1, 100, QVF_QUARTER, {0x8003});
  auto* rest = new TestVoice(b.n.NewID());
  ASSERT_TRUE(rest->InsertSelfToVE(b.n.AddEvent(1, 4000)));
  CTrillChunkData* all = Trill(0, 0, 1, 8000);
  EXPECT_EQ(all->GetStems(), (CStemChunkList{voice0, voice1, later}));
  EXPECT_TRUE(all->IsFirst(voice0));
  EXPECT_TRUE(all->IsLast(later->GetVerticalEvent()));
  EXPECT_EQ(voice1->GetTrill(0), all);
  b.n.bench.Do([&](CScoreOperator& op) { all->ChangeVoice(&op, voice1->GetVoice()); });
  EXPECT_EQ(all->GetStems(), (CStemChunkList{voice1}));
  EXPECT_EQ(voice0->GetTrill(0), nullptr);
  // Hairpins take the same stems; tempo changes take whole events.
  CHairpinChunkData* hairpin = Hairpin(LONG_SUBTYPE_CRESCENDO, 1);
  EXPECT_EQ(hairpin->GetStemsList().size(), 3u);
  CAccelerandoChunkData* tempo = Tempo(LONG_SUBTYPE_RITARDANDO);
  EXPECT_EQ(tempo->GetVerticalEvents(),
            (std::list<CVerticalEventChunk*>{event, later->GetVerticalEvent()}))
      << "the events between 100 in bar 0 and 200 in bar 1, rests or not";
  EXPECT_EQ(event->GetTempoSymbols().front(), tempo);
  // An event and its stem that are destroyed leave the spanners' lists.
  CVerticalEventChunk* gone = later->GetVerticalEvent();
  gone->RemoveSelfFromMeasure(gone->GetMeasure(), true, nullptr);
  EXPECT_EQ(hairpin->GetStemsList().size(), 2u);
  EXPECT_EQ(all->GetStems().size(), 1u);
  EXPECT_EQ(tempo->GetVerticalEvents(), std::list<CVerticalEventChunk*>{event});
  Staff()->CheckLongSymbols();
}

TEST_F(LineSpanners, RecordsOfOlderFilesLackTheLaterFields) {
  // A trill of version 519 has neither voice, accidental nor height; one of
  // 520 to 528 has the accidental only; later ones have all four.
  struct TrillCase {
    unsigned short version;
    bool accidental, voiceAndHeight;
  } const trills[] = {{519, false, false}, {520, true, false}, {528, true, false}, {529, true, true}};
  for (const TrillCase& c : trills) {
    BodyWriter w;
    w.Add(0, 4), w.Add(0, 4), w.Add(0, 4), w.Add(0, 1);
    if (c.voiceAndHeight) w.Add(2, 1);
    w.Add(12, 2);
    if (c.accidental) w.Add(128, 1);
    if (c.voiceAndHeight) w.Add(0x08800800, 4);
    CTrillChunkData trill(1);
    ASSERT_TRUE(LoadBody(trill, w.bytes, c.version)) << c.version;
    EXPECT_EQ(trill.GetValue(), 12) << c.version;
    EXPECT_EQ(trill.GetAccidental(), c.accidental ? 128 : 0) << c.version;
    EXPECT_EQ(trill.GetVoice(), c.voiceAndHeight ? 2 : -1) << c.version;
    EXPECT_EQ(trill.GetBasePitchEx(), c.voiceAndHeight ? 0x08800800 : 0x08801000) << c.version;
  }
  // A hairpin of version 523 starts with the subtype: its voice stays -1.
  BodyWriter hairpin;
  hairpin.Add(0, 4), hairpin.Add(0, 4), hairpin.Add(0, 4), hairpin.Add(0, 1);
  hairpin.Add(2, 4), hairpin.Add(0x08801200, 4), hairpin.Add(100, 1), hairpin.Add(30, 1), hairpin.Add(400, 4);
  CHairpinChunkData old(1, 1);
  ASSERT_TRUE(LoadBody(old, hairpin.bytes, 523));
  EXPECT_EQ(old.GetVoice(), -1);
  EXPECT_EQ(old.GetSubType(), 2);
  EXPECT_EQ(old.GetEndVelocity(), 30);
  EXPECT_EQ(old.GetHeight(), 400);
  // Texts of written crescendos and tempo changes come from version 577 on.
  CCrescendoChunkData named(1, 1);
  named.SetUncommonNameDirect(CString("cresc. poco a poco"));
  std::vector<char> body = DataBody(named);
  CCrescendoChunkData newer(2, 2);
  ASSERT_TRUE(LoadBody(newer, body, QVF_CURRENT_VERSION));
  EXPECT_EQ(std::string(newer.GetUncommonName().GetString()), "cresc. poco a poco");
  CAccelerandoChunkData tempo(1, LONG_SUBTYPE_RITARDANDO);
  std::vector<char> tempoBody = DataBody(tempo);
  tempoBody.resize(tempoBody.size() - 3);  // an empty text's encoding and length
  CAccelerandoChunkData older(2, LONG_SUBTYPE_ACCELERANDO);
  ASSERT_TRUE(LoadBody(older, tempoBody, 576));
  EXPECT_EQ(older.GetSubType(), LONG_SUBTYPE_RITARDANDO);
  EXPECT_EQ(older.GetEndValue(), 50);
  // A voice of -1 is written as 0xFF and reads back as -1.
  CAll8ChunkData octave(1, LONG_SUBTYPE_OCTAVE_DOWN);
  const std::vector<char> octaveBody = DataBody(octave);
  ASSERT_EQ(octaveBody.size(), 13u + 2 + 1 + 4);
  EXPECT_EQ(static_cast<unsigned char>(octaveBody[15]), 0xFF);
  CAll8ChunkData back(2, LONG_SUBTYPE_OCTAVE_UP);
  ASSERT_TRUE(LoadBody(back, octaveBody, 600));
  EXPECT_EQ(back.GetVoice(), -1);
  EXPECT_EQ(back.GetSubType(), LONG_SUBTYPE_OCTAVE_DOWN);
}

// Bars as wide as a line of the largest paper, over many lines, sum past
// the range of an int: the lengths before, after and in total are held at
// 2^26 layout units.
TEST_F(LineSpanners, LengthsOverVeryWideBarsAreHeld) {
  CTrillChunkData* three = Trill(0, 0, 2, 8192);
  ASSERT_EQ(three->GetPieces().size(), 3u);
  for (int bar = 0; bar < 3; ++bar) {
    M(bar)->GetSystem()->SetFavouriteWidth(457200);
    M(bar)->GetSystem()->SetCurrentWidthByFactor(3000.0);  // 1.37 billion units each
  }
  three->RecalculateSelf();
  const int kHeld = 1 << 26;
  std::vector<CLongChunk*> p(three->GetPieces().begin(), three->GetPieces().end());
  EXPECT_EQ(p[0]->GetLengthBefore(), 0);
  EXPECT_EQ(p[1]->GetLengthBefore(), kHeld);
  EXPECT_EQ(p[2]->GetLengthBefore(), kHeld);
  EXPECT_EQ(p[0]->GetLengthAfter(), kHeld);
  EXPECT_EQ(p[2]->GetLengthAfter(), 0);
  EXPECT_EQ(three->GetTotalLength(), kHeld);
}

TEST_F(LineSpanners, PiecesAreLaidOutBetweenTheMarkers) {
  CAll8ChunkData* one = Octave(1, 4096, 1, 20000, LONG_SUBTYPE_OCTAVE_UP);
  ASSERT_EQ(one->GetPieces().size(), 1u);
  EXPECT_EQ(one->GetPieces().front()->GetBeginX(), one->GetStartEnd()->GetCurrentPos());
  EXPECT_EQ(one->GetPieces().front()->GetEndX(), one->GetEndEnd()->GetCurrentPos());
  CTrillChunkData* three = Trill(0, 8192, 2, 8192);
  ASSERT_EQ(three->GetPieces().size(), 3u);
  std::vector<CLongChunk*> p(three->GetPieces().begin(), three->GetPieces().end());
  const int w0 = p[0]->GetEndX() - p[0]->GetBeginX();
  const int w1 = p[1]->GetEndX() - p[1]->GetBeginX();
  const int w2 = p[2]->GetEndX() - p[2]->GetBeginX();
  EXPECT_EQ(p[0]->GetLengthBefore(), 0);
  EXPECT_EQ(p[1]->GetLengthBefore(), w0);
  EXPECT_EQ(p[2]->GetLengthBefore(), w0 + w1);
  EXPECT_EQ(p[0]->GetLengthAfter(), w1 + w2);
  EXPECT_EQ(p[2]->GetLengthAfter(), 0);
  EXPECT_EQ(three->GetTotalLength(), w0 + w1 + w2);
  // Deleting a piece deletes the whole line.
  const unsigned int id = three->GetID();
  b.n.bench.Do([&](CScoreOperator& op) { p[1]->Remove(&op, nullptr); });
  EXPECT_EQ(Staff()->FindLongChunkByID(id), nullptr);
  EXPECT_EQ(M(1)->GetFirstChunk(CTrillChunk::kType), nullptr);
}

TEST_F(LineSpanners, DeletingAndUndoingRestoresEveryValue) {
  // Each kind with values that differ from a new one's: removal in one
  // action, undo and redo give back the saved bytes.
  CAll8ChunkData* octave = Octave(0, 100, 1, 200, LONG_SUBTYPE_OCTAVE_DOWN);
  CTrillChunkData* trill = Trill(0, 300, 2, 400);
  CAccelerandoChunkData* decel = Tempo(LONG_SUBTYPE_DECELERANDO, 500);
  CHairpinChunkData* hairpin = Hairpin(LONG_SUBTYPE_DECRESCENDO, 1, 700);
  CCrescendoChunkData* written = Crescendo(LONG_SUBTYPE_CRESCENDO, 900);
  COssiaChunkData* ossia = Ossia(1, 0, 1, 32768);
  b.n.bench.Do([&](CScoreOperator& op) {
    for (CLongChunkData* d : std::initializer_list<CLongChunkData*>{octave, trill, decel, hairpin, written}) {
      d->ChangeVoice(&op, 2);
      d->SetHidden(&op, true);
      d->SetBasePitchExOp(&op, 0x08800200);
    }
    trill->ChangeAccidental(&op, 32);
    trill->ChangeValue(&op, 20);
    decel->ChangeBeginEndValues(&op, 90, 20);
    decel->SetUncommonName(&op, CString("allarg."));
    hairpin->ChangeBeginEndVelocity(&op, 120, 10);
    hairpin->SetHeight(&op, 700);
    written->SetUncommonName(&op, CString("cresc. molto"));
    written->ChangeBeginEndVelocity(&op, 30, 100);
  });
  struct Case {
    const char* what;
    CLongChunkData* data;
    unsigned int name;
  } const cases[] = {{"8vb", octave, 44075}, {"trill", trill, 44077}, {"decel.", decel, 44061},
                     {"hairpin", hairpin, 44065}, {"written", written, 44063}, {"ossia", ossia, 0}};
  for (const Case& c : cases) {
    const unsigned int id = c.data->GetID();
    b.n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { EXPECT_TRUE(c.data->Remove(&op, nullptr)); });
    EXPECT_EQ(Staff()->FindLongChunkByID(id), nullptr) << c.what;
  }
}

TEST_F(LineSpanners, ValueAtomsRoundTripAndFailOnAGoneSpanner) {
  CTrillChunkData* trill = Trill(0, 100, 1, 200);
  CAccelerandoChunkData* tempo = Tempo(LONG_SUBTYPE_ACCELERANDO);
  CHairpinChunkData* hairpin = Hairpin(LONG_SUBTYPE_CRESCENDO);
  CCrescendoChunkData* written = Crescendo(LONG_SUBTYPE_DECRESCENDO);
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } const cases[] = {
      {"trill accidental", [&] { return new COpTrillChangeAccdt(trill, 192); }},
      {"trill speed", [&] { return new COpTrillChangeValue(trill, 16); }},
      {"tempo values", [&] { return new COpAccelBeginEndValues(tempo, 80, 140); }},
      {"hairpin velocities", [&] { return new COpDynamicsBeginEndVelocity(hairpin, 60, 100); }},
      {"written velocities", [&] { return new COpDynamicsBeginEndVelocity(written, 100, 20); }},
  };
  for (const Case& c : cases) b.n.bench.ExpectAtomRoundTrip(c.name, c.make);
  // An accidental change built while the trill stood fails once it is gone.
  auto* late = new COpTrillChangeAccdt(trill, 8);
  b.n.bench.Do([&](CScoreOperator& op) { trill->Remove(&op, nullptr); });
  EXPECT_FALSE(late->Execute());
  delete late;
}

TEST_F(LineSpanners, AnOssiaSnapsItsEndsToTheMeasureEdges) {
  // A new ossia covers its measure.
  COssiaChunkData* whole = Ossia(1, 0, 1, 32768);
  ASSERT_EQ(whole->GetPieces().size(), 1u);
  EXPECT_EQ(whole->GetPieces().front()->GetBeginX(), 0);
  EXPECT_EQ(whole->GetPieces().front()->GetEndX(), M(1)->GetCurrentWidth());
  EXPECT_EQ(whole->GetBasePitchEx(), 0x08800400);
  struct Case {
    int start, end;  // start in bar 0, end in bar 2
    int snappedStart, snappedEnd;
  } const cases[] = {{1000, 30000, 0, 30000},  {1637, 1638, 0, 1638},    {1638, 31130, 1638, 31130},
                     {20000, 31131, 20000, 32767}, {5000, 32000, 5000, 32767}};
  for (const Case& c : cases) {
    COssiaChunkData* ossia = Ossia(0, 5000, 2, 5000);
    b.n.bench.Do([&](CScoreOperator& op) {
      ossia->GetStartEnd()->MoveTo(&op, c.start);
      ossia->GetEndEnd()->MoveTo(&op, c.end);
      ossia->ValidateEnsPositions(&op);
    });
    EXPECT_EQ(ossia->GetStartEnd()->GetLogicalPos(), c.snappedStart) << c.start;
    EXPECT_EQ(ossia->GetEndEnd()->GetLogicalPos(), c.snappedEnd) << c.end;
  }
  // In one measure the end stays after the start.
  COssiaChunkData* inside = Ossia(1, 10000, 1, 20000);
  b.n.bench.Do([&](CScoreOperator& op) {
    inside->GetStartEnd()->MoveTo(&op, 31500);
    inside->ValidateEnsPositions(&op);
  });
  EXPECT_EQ(inside->GetStartEnd()->GetLogicalPos(), 19999);
  EXPECT_EQ(inside->GetEndEnd()->GetLogicalPos(), 32768);
}

TEST_F(LineSpanners, AGlissandoJoinsTwoNotes) {
  CStemChunk* from = b.n.Chord(0, 4096, QVF_QUARTER, {0x8002});
  CStemChunk* to = b.n.Chord(0, 20000, QVF_QUARTER, {0x8006});
  CNoteChunk* a = from->GetFirstNote2();
  CNoteChunk* z = to->GetFirstNote2();
  struct Case {
    bool firstLeft, secondLeft;
    double start, end;
  } const cases[] = {{true, false, 0.3, 0.3}, {false, true, 1.3, 1.3}, {true, true, 0.3, 1.3}};
  CGlissChunkData* gliss = Gliss(a, z);
  ASSERT_TRUE(gliss->IsUsefull());
  EXPECT_EQ(a->GetGlissOut(), gliss);
  EXPECT_EQ(z->GetGlissIn(), gliss);
  ASSERT_EQ(gliss->GetPieces().size(), 1u);
  EXPECT_EQ(gliss->GetPieces().front()->GetBeginX(), from->GetCurrentPos(-1));
  EXPECT_EQ(gliss->GetPieces().front()->GetEndX(), to->GetCurrentPos(-1));
  for (const Case& c : cases) {
    a->SetLeftOfStem(c.firstLeft);
    z->SetLeftOfStem(c.secondLeft);
    gliss->RecalculateDistances();
    EXPECT_DOUBLE_EQ(gliss->GetStartGap(), c.start);
    EXPECT_DOUBLE_EQ(gliss->GetEndGap(), c.end);
  }
  // Deleting and undoing: the same identifier and both links.
  const unsigned int id = gliss->GetID();
  b.n.bench.ExpectRoundTrip("glissando removal", [&](CScoreOperator& op) { gliss->Remove(&op, nullptr); });
  ASSERT_TRUE(b.n.bench.m_Undo.Undo());
  auto* back = static_cast<CGlissChunkData*>(Staff()->FindLongChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFirstNote(), a);
  EXPECT_EQ(back->GetSecondNote(), z);
  EXPECT_EQ(a->GetGlissOut(), back);
  EXPECT_EQ(z->GetGlissIn(), back);
}

// A glissando whose second note stands on no stem (a damaged file) lays
// no line out to it: it keeps no pieces rather than reach for that stem.
TEST_F(LineSpanners, AGlissandoToANoteWithoutStemHasNoPieces) {
  CStemChunk* from = b.n.Chord(0, 4096, QVF_QUARTER, {0x8002});
  auto stray = std::make_unique<CNoteChunk>(b.n.NewID(), OwnPitch(0x8006), ACC_NONE);
  CGlissChunkData* gliss = nullptr;
  b.n.bench.Do([&](CScoreOperator& op) {
    const unsigned int id = op.GetNewID();
    op.ExecuteAtom(new COpLongChunkCreate(Staff(), CGlissChunkData::kType, id, 0));
    gliss = static_cast<CGlissChunkData*>(Staff()->FindLongChunkByID(id));
  });
  ASSERT_NE(gliss, nullptr);
  // Linked as the loader links them, past the editor's checks.
  gliss->AssociateDirect(from->GetFirstNote2());
  gliss->AssociateDirect(stray.get());
  ASSERT_TRUE(gliss->IsUsefull());
  gliss->CheckMeasures();
  EXPECT_TRUE(gliss->GetPieces().empty());
}

// Damaged files whose notes and glissandi do not name each other: after the
// load a note points only at a glissando that holds it, and the reverse, so
// that neither reaches the other once it is destroyed (ASan sees it).
TEST_F(LineSpanners, ANoteAndAGlissandoThatDoNotNameEachOtherForgetEachOther) {
  CStemChunk* from = b.n.Chord(0, 4096, QVF_QUARTER, {0x8002});
  CStemChunk* to = b.n.Chord(0, 20000, QVF_QUARTER, {0x8006});
  CGlissChunkData* gliss = Gliss(from->GetFirstNote2(), to->GetFirstNote2());
  const std::vector<char> first = SavedBytes(*from->GetVerticalEvent());
  const std::vector<char> second = SavedBytes(*to->GetVerticalEvent());
  const std::vector<char> record = RecordBytes(*gliss);
  // The record ends with the first and the second note's identifiers.
  const size_t firstAt = record.size() - 8;
  struct Case {
    const char* what;
    int glissandi;      // records of the glissando in the stream
    bool strayFirst;    // its first note's identifier names nothing
  } const cases[] = {
      {"a note naming a glissando that names another note", 1, true},
      {"two glissandi naming one note", 2, false},
  };
  for (const Case& c : cases) {
    std::vector<char> bytes = first;
    bytes.insert(bytes.end(), second.begin(), second.end());
    for (int g = 0; g < c.glissandi; ++g) {
      std::vector<char> copy = record;
      if (c.strayFirst)
        for (int i = 0; i < 4; ++i) copy[firstAt + i] = static_cast<char>(0x7F - i);
      // A second record of the glissando under an identifier of its own.
      if (g > 0) copy[9] = static_cast<char>(copy[9] + 1);
      bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
    LoadedStream loaded;
    LoadStream(bytes, loaded, false);
    ASSERT_TRUE(loaded.ok) << c.what;
    std::vector<CGlissChunkData*> glissandi;
    CNoteChunk* note = nullptr;
    for (CScoreObject* object : loaded.objects) {
      if (object->GetType() == CGlissChunkData::kType) glissandi.push_back(static_cast<CGlissChunkData*>(object));
      if (object->GetType() == CNoteChunk::kType && note == nullptr) note = static_cast<CNoteChunk*>(object);
    }
    ASSERT_NE(note, nullptr);
    for (CGlissChunkData* g : glissandi) {
      EXPECT_EQ(g->GetFirstNote() == note, note->GetGlissOut() == g) << c.what;
      if (g->GetFirstNote() != nullptr) {
        EXPECT_EQ(g->GetFirstNote()->GetGlissOut(), g) << c.what;
      }
      if (g->GetSecondNote() != nullptr) {
        EXPECT_EQ(g->GetSecondNote()->GetGlissIn(), g) << c.what;
      }
    }
    if (c.strayFirst) {
      EXPECT_EQ(note->GetGlissOut(), nullptr) << c.what;
    }
    // The glissandi go first, then the notes: none reaches another.
    for (unsigned long type : {CGlissChunkData::kType, CNoteChunk::kType})
      for (CScoreObject*& object : loaded.objects)
        if (object != nullptr && object->GetType() == type) {
          delete object;
          object = nullptr;
        }
  }
}

// Pasting onto a second staff whose measures stand in for the copied ones.
class SpannerPaste : public LineSpanners {
 protected:
  void SetUp() override {
    b.n.bench.Grid()->InsertNewStaff(0u, 0, 1);
    b.n.bench.Grid()->CreateMissingMeasures(1);
    m_pTarget = b.n.bench.Grid()->GetStaffRef(1);
  }
  CStaff* m_pTarget = nullptr;
};

TEST_F(SpannerPaste, APasteThatCannotPlaceBothMarkersMakesNothing) {
  // Only bar 0 of the source is mapped: a spanner ending in bar 1 cannot
  // be placed, and no data object without markers may be left behind.
  std::vector<CLongChunkData*> sources = {Octave(0, 100, 1, 200, 5), Trill(0, 100, 1, 200),
                                          Tempo(LONG_SUBTYPE_RITARDANDO), Hairpin(1), Crescendo(2),
                                          Ossia(0, 100, 1, 200)};
  CPasteAssociationsMap map;
  map.insertMeasure(static_cast<int>(M(0)->GetID()), 0, m_pTarget->GetMeasure(0));
  for (CLongChunkData* source : sources) {
    b.n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(m_pTarget, &op, &map, 0, 0); });
    EXPECT_TRUE(m_pTarget->GetLongChunks().empty()) << std::hex << source->GetType();
  }
}

TEST_F(SpannerPaste, AGlissandoIsPastedOnlyWithBothItsNotes) {
  // Pasted onto its own staff, beside copies of its notes.
  CStemChunk* from = b.n.Chord(0, 4096, QVF_QUARTER, {0x8002});
  CStemChunk* to = b.n.Chord(0, 20000, QVF_QUARTER, {0x8006});
  CGlissChunkData* source = Gliss(from->GetFirstNote2(), to->GetFirstNote2());
  CStemChunk* pastedFrom = b.n.Chord(1, 4096, QVF_QUARTER, {0x8002});
  CStemChunk* pastedTo = b.n.Chord(1, 20000, QVF_QUARTER, {0x8006});
  auto glissandi = [&] {
    std::vector<CGlissChunkData*> found;
    for (CLongChunkData* data : Staff()->GetLongChunks())
      if (auto* gliss = dynamic_cast<CGlissChunkData*>(data)) found.push_back(gliss);
    return found;
  };
  struct Case {
    const char* what;
    bool first, second;
  } const cases[] = {{"no note", false, false}, {"the first note only", true, false}, {"the second note only", false, true}};
  for (const Case& c : cases) {
    CPasteAssociationsMap map;
    if (c.first) map.insert(from->GetFirstNote2()->GetID(), pastedFrom->GetFirstNote2());
    if (c.second) map.insert(to->GetFirstNote2()->GetID(), pastedTo->GetFirstNote2());
    b.n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(Staff(), &op, &map, 0, 0); });
    EXPECT_EQ(glissandi(), std::vector<CGlissChunkData*>{source}) << c.what;
  }
  CPasteAssociationsMap both;
  both.insert(from->GetFirstNote2()->GetID(), pastedFrom->GetFirstNote2());
  both.insert(to->GetFirstNote2()->GetID(), pastedTo->GetFirstNote2());
  b.n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(Staff(), &op, &both, 0, 0); });
  const std::vector<CGlissChunkData*> after = glissandi();
  ASSERT_EQ(after.size(), 2u);
  CGlissChunkData* copy = after[0] == source ? after[1] : after[0];
  EXPECT_EQ(copy->GetFirstNote(), pastedFrom->GetFirstNote2());
  EXPECT_EQ(copy->GetSecondNote(), pastedTo->GetFirstNote2());
}

TEST_F(SpannerPaste, PastedMarkersWrapIntoFollowingMeasures) {
  CHairpinChunkData* source = Hairpin(LONG_SUBTYPE_DECRESCENDO, 0);
  b.n.bench.Do([&](CScoreOperator& op) {
    source->ChangeVoice(&op, 1);
    source->SetHeight(&op, 640);
    source->ChangeBeginEndVelocity(&op, 99, 11);
  });
  CPasteAssociationsMap map;
  map.insertMeasure(static_cast<int>(M(0)->GetID()), 0, m_pTarget->GetMeasure(0));
  // Start 100 + 30000 stays; end 20000 + 30000 passes into the next measure.
  b.n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(m_pTarget, &op, &map, 0, 30000); });
  auto* copy = static_cast<CHairpinChunkData*>(m_pTarget->GetFirstLongChunk(CHairpinChunkData::kType));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStartEnd()->GetMeasure(), m_pTarget->GetMeasure(0));
  EXPECT_EQ(copy->GetStartEnd()->GetLogicalPos(), 30100);
  EXPECT_EQ(copy->GetEndEnd()->GetMeasure(), m_pTarget->GetMeasure(1));
  EXPECT_EQ(copy->GetEndEnd()->GetLogicalPos(), 50000 - 32768);
  EXPECT_EQ(copy->GetSubType(), 2);
  EXPECT_EQ(copy->GetVoice(), 1);
  EXPECT_EQ(copy->GetHeight(), 640);
  EXPECT_EQ(copy->GetBeginVelocity(), 99);
  // A start that lands after the end in one measure: the end goes to the
  // measure's end.
  CAll8ChunkData* octave = Octave(0, 30000, 1, 100, 5);
  CPasteAssociationsMap both;
  both.insertMeasure(static_cast<int>(M(0)->GetID()), 0, m_pTarget->GetMeasure(1));
  both.insertMeasure(static_cast<int>(M(1)->GetID()), 0, m_pTarget->GetMeasure(1));
  b.n.bench.Do([&](CScoreOperator& op) { octave->PasteCopyOfSelf(m_pTarget, &op, &both, 0, 0); });
  auto* line = static_cast<CAll8ChunkData*>(m_pTarget->GetFirstLongChunk(CAll8ChunkData::kType));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetEndEnd()->GetLogicalPos(), 32768);
}

TEST_F(SpannerPaste, TheMapFindsTheMeasureRegisteredAtTheLargestOffsetNotAbove) {
  CPasteAssociationsMap map;
  map.insertMeasure(7, 0, M(0));
  map.insertMeasure(7, 16384, M(1));
  struct Case {
    int id, pos;
    CMeasure* found;
  } const cases[] = {{7, 0, M(0)}, {7, 16383, M(0)}, {7, 16384, M(1)}, {7, 40000, M(1)}, {7, -1, nullptr},
                     {8, 0, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(map.findMeasure(c.id, c.pos), c.found) << c.id << " " << c.pos;
  map.insert(5u, Staff());
  EXPECT_EQ(map.find(5), Staff());
  EXPECT_EQ(map.find(6), nullptr);
}

// Writes down the spanner drawing calls.
class SpannerDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { Log("color " + std::to_string(flags)); }
  void RestoreColor(int) override {}
  void DrawAll8(bool symbol, int x0, int clipL, int clipR, int x1, bool up, int pos) override {
    Log(std::string("8") + (up ? "va" : "vb") + (symbol ? " text" : "") + Span(x0, clipL, clipR, x1) + At(pos));
  }
  void DrawTrill(bool symbol, int x0, int clipL, int clipR, int x1, int pos, unsigned char accidental) override {
    Log(std::string("trill") + (symbol ? " sign " + std::to_string(accidental) : "") + Span(x0, clipL, clipR, x1) +
        At(pos));
  }
  void DrawHarpin(int x0, int clipL, int clipR, int x1, bool opening, int a, int b) override {
    Log(std::string("hairpin ") + (opening ? "opening" : "closing") + Span(x0, clipL, clipR, x1) + At(a) + At(b));
  }
  void DrawCresc(int, int pos, bool crescendo, unsigned long, bool dashes, int x0, int l, int r, int x1) override {
    Log(std::string(crescendo ? "cresc" : "decresc") + (dashes ? " dashes" : "") + Span(x0, l, r, x1) + At(pos));
  }
  void DrawCrescUncommon(int, int pos, const CString& text, unsigned long, bool dashes, int x0, int l, int r,
                         int x1) override {
    Log("'" + std::string(text.GetString()) + "'" + (dashes ? " dashes" : "") + Span(x0, l, r, x1) + At(pos));
  }
  void DrawAccelerando(int, int pos, int kind, unsigned long, bool dashes, int x0, int l, int r, int x1) override {
    Log("tempo " + std::to_string(kind) + (dashes ? " dashes" : "") + Span(x0, l, r, x1) + At(pos));
  }
  void DrawAccelerandoUncommon(int, int pos, const CString& text, unsigned long, bool dashes, int x0, int l, int r,
                               int x1) override {
    Log("tempo '" + std::string(text.GetString()) + "'" + (dashes ? " dashes" : "") + Span(x0, l, r, x1) + At(pos));
  }
  void DrawGlissando(int x1, int pos1, int x2, int pos2, int l, int r) override {
    Log("gliss " + std::to_string(x1) + At(pos1) + " " + std::to_string(x2) + At(pos2) + Span(l, l, r, r));
  }

  std::vector<std::string> calls;

 private:
  static std::string Span(int x0, int l, int r, int x1) {
    return " [" + std::to_string(x0) + " " + std::to_string(l) + " " + std::to_string(r) + " " + std::to_string(x1) +
           "]";
  }
  static std::string At(int pos) {
    char text[16];
    std::snprintf(text, sizeof text, " @%08X", static_cast<unsigned int>(pos));
    return text;
  }
  void Log(const std::string& call) { calls.push_back(call); }
};

// Draws every piece of the spanner through rectangles at fixed places: the
// first piece from 100 to 400, the next from 1000 to 1300 (another line).
std::vector<std::string> DrawPieces(CLongChunkData* data, unsigned long flags) {
  SpannerDC dc;
  CRectManager<CStaffRect> pool;
  int left = 100;
  for (CLongChunk* piece : static_cast<CLongChunkPiecedData*>(data)->GetPieces()) {
    const int index = pool.GetNew();
    pool.GetAt(index)->Set(piece, left, 0, left + 300, 10, left);
    piece->Draw(&dc, pool.GetAt(index), flags, false);
    pool.FreeRect(index);
    left += 900;
  }
  return dc.calls;
}

TEST_F(LineSpanners, PiecesDrawTheirPartOfTheWholeLine) {
  CTrillChunkData* trill = Trill(0, 100, 1, 200);
  b.n.bench.Do([&](CScoreOperator& op) { trill->ChangeAccidental(&op, 128); });
  std::vector<std::string> calls = DrawPieces(trill, 0);
  const int before = trill->GetPieces().back()->GetLengthBefore();
  const int after = trill->GetPieces().front()->GetLengthAfter();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "trill sign 128 [100 100 400 " + std::to_string(400 + after) + "] @08801000");
  EXPECT_EQ(calls[3], "trill [" + std::to_string(1000 - before) + " 1000 1300 1300] @08801000");
  // Selection colours the symbol.
  trill->Select();
  EXPECT_EQ(DrawPieces(trill, 0)[0], "color 1");
  // An "8vb" line writes its text on the first piece only.
  CAll8ChunkData* octave = Octave(0, 100, 1, 200, 6);
  calls = DrawPieces(octave, 0);
  EXPECT_EQ(calls[1].substr(0, 8), "8vb text");
  EXPECT_EQ(calls[3].substr(0, 4), "8vb ");
  // A tempo change shows its dashes only in the editing modes, its own
  // text in place of the word.
  CAccelerandoChunkData* rit = Tempo(LONG_SUBTYPE_RITARDANDO);
  EXPECT_EQ(DrawPieces(rit, 0)[1].substr(0, 7), "tempo 9");
  EXPECT_EQ(DrawPieces(rit, 0x1000)[1].substr(0, 14), "tempo 9 dashes");
  b.n.bench.Do([&](CScoreOperator& op) { rit->SetUncommonName(&op, CString("rall.")); });
  EXPECT_EQ(DrawPieces(rit, 0)[1].substr(0, 13), "tempo 'rall.'");
  // A hairpin across two lines is one wedge: the first piece reaches past
  // its right edge by the length after and the end offset.
  CHairpinChunkData* hairpin = Hairpin(LONG_SUBTYPE_CRESCENDO);
  calls = DrawPieces(hairpin, 0);
  const int rest = hairpin->GetPieces().front()->GetLengthAfter();
  EXPECT_EQ(calls[1].substr(0, 15), "hairpin opening");
  EXPECT_NE(calls[1].find("[100 100 400 " + std::to_string(400 + rest + hairpin->GetEndOffset(0))), std::string::npos)
      << calls[1];
  CCrescendoChunkData* written = Crescendo(LONG_SUBTYPE_DECRESCENDO);
  EXPECT_EQ(DrawPieces(written, 0x2000)[1].substr(0, 15), "decresc dashes ");
}

TEST_F(LineSpanners, EveryKindRoundTripsThroughAWholeScore) {
  CStemChunk* from = b.n.Chord(0, 4096, QVF_QUARTER, {0x8002});
  CStemChunk* to = b.n.Chord(1, 4096, QVF_QUARTER, {0x8006});
  Octave(0, 100, 1, 200, 6);
  CTrillChunkData* trill = Trill(0, 300, 2, 400);
  CAccelerandoChunkData* tempo = Tempo(LONG_SUBTYPE_DECELERANDO);
  Hairpin(LONG_SUBTYPE_DECRESCENDO);
  CCrescendoChunkData* written = Crescendo(LONG_SUBTYPE_CRESCENDO);
  Ossia(2, 0, 2, 32768);
  Gliss(from->GetFirstNote2(), to->GetFirstNote2());
  b.n.bench.Do([&](CScoreOperator& op) {
    trill->ChangeAccidental(&op, 48);
    tempo->SetUncommonName(&op, CString("più mosso"));
    written->SetUncommonName(&op, CString("cresc."));
  });
  TestScoreDocument doc;
  CScore loaded;
  ExpectReloadsByteForByte(b.n.bench.m_Score, loaded, doc);
  const std::vector<char> bytes = ScoreFileBytes(loaded);
  int records = 0;
  for (const RecordSpan& r : Records(bytes)) {
    EXPECT_NE(r.type.back(), '~') << "a piece was stored: " << r.type;
    for (const char* code : {"al8-", "tri-", "acc-", "dyn-", "cre-", "oss-", "gli-"})
      if (r.type == code) ++records;
  }
  EXPECT_EQ(records, 7);
  // The pieces and links come back.
  CStaff* staff = loaded.GetPart(0)->GetSystemManager()->GetStaffRef(0);
  auto* gliss = static_cast<CGlissChunkData*>(staff->GetFirstLongChunk(CGlissChunkData::kType));
  ASSERT_NE(gliss, nullptr);
  ASSERT_TRUE(gliss->IsUsefull());
  EXPECT_EQ(gliss->GetFirstNote()->GetGlissOut(), gliss);
  auto* copy = static_cast<CTrillChunkData*>(staff->GetFirstLongChunk(CTrillChunkData::kType));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPieces().size(), 3u);
  EXPECT_EQ(copy->GetAccidental(), 48);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-spanners.qvf", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The objects of a load that fails are destroyed in any order: the line
// spanners of a file (trills, pedals, hairpins and the others without a
// release of their own) let go of their markers and staff while those still
// live. The file holds one of each kind on a staff.
TEST(LineSpannerDisposal, AFailedLoadsSpannersGoBeforeTheirMarkers) {
  std::ifstream in(std::string(ORKENNA_TEST_DATA) + "/line-spanners.qvf", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 6u);
  CQVFSaver copy{CString("")};
  for (char byte : bytes) copy.AddNumber(&byte, 1);
  CQVFLoader loader(&copy, nullptr);
  ASSERT_TRUE(loader.LoadHeader());
  CScoreObjectList list;
  ASSERT_TRUE(list.Load(loader));
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  for (CScoreObject* object : list) object->OnFinishLoading();
  int marked = 0;
  for (CScoreObject* object : list)
    if (auto* trill = dynamic_cast<CTrillChunkData*>(object))
      marked += trill->GetStartEnd() != nullptr && trill->GetStaff() != nullptr;
  ASSERT_GT(marked, 0);
  CScoreLoadCheck::Dispose(list);  // the leak and address checkers watch this
  EXPECT_TRUE(list.empty());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
