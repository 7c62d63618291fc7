// MIDI event chunks: records of every kind, the data buffer at its limit,
// record changes as undoable steps that reach the MIDI twin, the controller
// link, paste across the measure end, and deletion restoring the full
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpMidiChunkChg.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CChanPressureChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeyPressureChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CPitchBendChunk.h"
#include "score-model/elements/CProgramChangeChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CSysExEvChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/SymbolTestSupport.h"
#include "services/CProgressInterface.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A MIDI event standing in for the MIDI model's: it notes what the score
// asks of it.
class FakeTwin : public CMidiSyncObject {
 public:
  bool IsTwinEvent() const override { return true; }
  void RefreshFromScore() override { ++refreshes; }
  void MoveToScoreTime(unsigned long time) override { movedTo = static_cast<long>(time); }
  void SetInstrumentFromStaff(CMidiInstrument* instrument) override { this->instrument = instrument; }

  int refreshes = 0;
  long movedTo = -1;
  CMidiInstrument* instrument = nullptr;
};

// A controller event with the two-sided link of the MIDI model.
class FakeControl : public IMidiControlTwin {
 public:
  ~FakeControl() override { SetCorrespondingScoreControl(nullptr, -1); }
  void SetCorrespondingScoreControl(IControlChange* newTwin, int newIndex) override {
    index = newIndex;
    if (newTwin == twin) return;
    IControlChange* old = twin;
    twin = nullptr;
    if (old != nullptr) old->RemoveCorrespondingMidiControl(this);
    twin = newTwin;
    if (newTwin != nullptr) newTwin->AddCorrespondingMidiControl(this, newIndex);
  }
  void RefreshFromScore() override { ++refreshes; }

  IControlChange* twin = nullptr;
  int index = -1;
  int refreshes = 0;
};

TEST(MidiChunkRecord, EveryKindRoundTripsAndTheVoiceIsSigned) {
  CControlEvChunk control(1);
  CChanPressureChunk pressure(2, CChanPressureChunk::kType);
  CKeyPressureChunk key(3);
  CPitchBendChunk bend(4);
  CProgramChangeChunk program(5);
  CSysExEvChunk sysex(6, 0xF0);
  CMetaEvChunk meta(7, 5);
  auto fill = [](CMidiChunk& chunk, int number, int value, std::vector<uint8_t> bytes) {
    CMidiChunkData data = chunk.GetData();
    data.time = 21504;
    data.voice = number % 2 == 0 ? -1 : 2;
    data.number = number;
    data.value = value;
    data.data = bytes;
    chunk.SetData(data);
  };
  fill(control, 7, 100, {});
  fill(pressure, 0, 64, {});
  fill(key, 61, 90, {});
  fill(bend, -8192, 0, {});
  fill(program, 200, 0, {});
  fill(sysex, 0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  fill(meta, 0, 0, {'c', 'o', 'd', 'a'});
  struct Case {
    CMidiChunk* chunk;
    size_t extra;  // bytes after the common 17
  };
  auto make = [](unsigned long type) -> CMidiChunk* {
    if (type == CControlEvChunk::kType) return new CControlEvChunk(0);
    if (type == CChanPressureChunk::kType) return new CChanPressureChunk(0, type);
    if (type == CKeyPressureChunk::kType) return new CKeyPressureChunk(0);
    if (type == CPitchBendChunk::kType) return new CPitchBendChunk(0);
    if (type == CProgramChangeChunk::kType) return new CProgramChangeChunk(0);
    if (type == CSysExEvChunk::kType) return new CSysExEvChunk(0, 0);
    return new CMetaEvChunk(0, 0);
  };
  for (const Case& c : {Case{&control, 8}, Case{&pressure, 4}, Case{&key, 8}, Case{&bend, 4}, Case{&program, 1},
                        Case{&sysex, 7}, Case{&meta, 6}}) {
    std::vector<char> bytes = BodyBytes(*c.chunk);
    EXPECT_EQ(bytes.size(), 17 + c.extra);
    std::unique_ptr<CMidiChunk> loaded(make(c.chunk->GetType()));
    ASSERT_TRUE(LoadBody(*loaded, bytes, 600));
    EXPECT_EQ(loaded->GetData(), c.chunk->GetData()) << c.chunk->GetTypeString().GetString();
    EXPECT_EQ(BodyBytes(*loaded), bytes);
  }
  EXPECT_EQ(pressure.GetVoice(), -1);
  EXPECT_EQ(sysex.GetChunkSubType(), 0xF0);
  EXPECT_STREQ(meta.GetTextData().GetString(), "coda");
}

TEST(MidiChunkRecord, DataPastItsCountFailsTheSaveAndEditorsStopAtTheLimit) {
  CSysExEvChunk sysex(1, 0xF0);
  CMidiChunkData data = sysex.GetData();
  data.data.assign(70000, 0x11);
  sysex.SetData(data);
  CQVFSaver saver{CString("")};
  sysex.SaveContents(saver, false);
  EXPECT_TRUE(saver.HasFailed());
  EXPECT_EQ(saver.GetFailureMessage(), 60900u);

  // At the limit the record still fits its frame.
  data.data.assign(MIDI_CHUNK_MAX_DATA, 0x22);
  sysex.SetData(data);
  CQVFSaver fits{CString("")};
  sysex.Save(fits, false);
  EXPECT_FALSE(fits.HasFailed());

  std::vector<uint8_t> huge(100000, 0x33);
  sysex.SetSysExData(nullptr, huge);
  EXPECT_EQ(sysex.GetSysExData().size(), static_cast<size_t>(MIDI_CHUNK_MAX_DATA));
  CMetaEvChunk meta(2, 1);
  meta.SetMetaData(nullptr, huge);
  EXPECT_EQ(meta.GetMetaData().size(), static_cast<size_t>(MIDI_CHUNK_MAX_DATA));
  CMetaEvChunk* made = CMetaEvChunk::Create(nullptr, nullptr, 3, 1, 0, huge);
  EXPECT_EQ(made, nullptr);
}

TEST(MidiChunkRecord, ControllerLinkIsKeptOnBothSides) {
  FakeControl first;
  FakeControl second;
  {
    CControlEvChunk chunk(1);
    chunk.SetCorrespondingMidiControlEv(&first);
    EXPECT_EQ(first.twin, &chunk);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(chunk.GetCorrespondingMidiControlEv<FakeControl>(), &first);
    chunk.SetCorrespondingMidiControlEv(&second);
    EXPECT_EQ(first.twin, nullptr);
    EXPECT_EQ(second.twin, &chunk);
    EXPECT_EQ(chunk.GetCorrespondingMidiControls().size(), 1u);
    CMidiChunkData data = chunk.GetData();
    data.value = 5;
    chunk.SetData(data);
    EXPECT_EQ(second.refreshes, 1);
  }
  // The destroyed chunk let go of its event.
  EXPECT_EQ(second.twin, nullptr);
  EXPECT_EQ(second.index, -1);
}

class MidiChunks : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = bench.Grid();
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    first = grid->GetSystemRef(0)->GetMeasureRef(0);
    second = grid->GetSystemRef(1)->GetMeasureRef(0);
  }
  template <class T>
  T* Find(CMeasure* m) {
    return dynamic_cast<T*>(m->GetFirstChunk(T::kType));
  }

  EditBench bench;
  CSystemManager* grid = nullptr;
  CMeasure* first = nullptr;
  CMeasure* second = nullptr;
};

TEST_F(MidiChunks, ChangesAreUndoableAndEqualValuesRecordNothing) {
  CControlEvChunk* control = nullptr;
  bench.Do([&](CScoreOperator& op) { control = CControlEvChunk::Create(&op, first, 900, 0, 1, 64, 127); });
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetControllerNumber(0), 64);
  EXPECT_EQ(control->GetValue(0), 127);
  const int actions = bench.m_Undo.GetUndoStackLength();
  bench.Do([&](CScoreOperator& op) { control->OpSetValue(&op, 0, 127); });
  EXPECT_EQ(bench.m_Undo.GetUndoStackLength(), actions);
  bench.ExpectRoundTrip("value", [&](CScoreOperator& op) { control->OpSetValue(&op, 0, 0); });
  bench.ExpectRoundTrip("voice", [&](CScoreOperator& op) { control->ChangeVoice(&op, 3); });

  CMetaEvChunk* meta = CMetaEvChunk::CreateText(nullptr, first, 901, 6, 0, CString("Verse"));
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->GetMetaType(), 6);
  bench.ExpectRoundTrip("meta text", [&](CScoreOperator& op) { meta->SetTextData(&op, CString("Chorus")); });
  EXPECT_STREQ(meta->GetTextData().GetString(), "Chorus");
  CKeyPressureChunk* key = nullptr;
  CProgramChangeChunk* program = nullptr;
  CPitchBendChunk* bend = nullptr;
  CSysExEvChunk* sysex = nullptr;
  bench.Do([&](CScoreOperator& op) {
    key = CKeyPressureChunk::Create(&op, first, 902, 0, 0, 40, 60);
    program = CProgramChangeChunk::Create(&op, first, 903, 0, 0, 19);
    bend = CPitchBendChunk::Create(&op, first, 904, 0, 0, 4096);
    sysex = CSysExEvChunk::Create(&op, first, 905, 0xF0, 0, {0x43, 0x10, 0xF7});
  });
  ASSERT_TRUE(key && program && bend && sysex);
  bench.ExpectRoundTrip("key", [&](CScoreOperator& op) { key->SetKey(&op, 62); });
  bench.ExpectRoundTrip("pressure", [&](CScoreOperator& op) { key->SetPressure(&op, 10); });
  bench.ExpectRoundTrip("program", [&](CScoreOperator& op) { program->SetInstrumentType(&op, 255); });
  bench.ExpectRoundTrip("bend", [&](CScoreOperator& op) { bend->SetBend(&op, -8192); });
  bench.ExpectRoundTrip("sysex", [&](CScoreOperator& op) { sysex->SetSysExData(&op, {0xF7}); });
  bench.ExpectAtomRoundTrip("record atom", [&] {
    CMidiChunkData data = control->GetData();
    data.number = 11;
    data.value = 90;
    return new COpMidiChunkChg(control, data);
  });
  // Deleting and undoing brings back the whole record.
  const CMidiChunkData before = sysex->GetData();
  bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) { EXPECT_TRUE(sysex->Remove(&op, nullptr)); });
  ASSERT_TRUE(bench.m_Undo.Undo());
  auto* restored = dynamic_cast<CSysExEvChunk*>(first->FindChunkByID(905));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetData(), before);
}

TEST_F(MidiChunks, TheTwinFollowsRecordTimeAndVoice) {
  auto* chunk = CPitchBendChunk::Create(nullptr, first, 910, 0, 0, 0);
  ASSERT_NE(chunk, nullptr);
  FakeTwin twin;
  chunk->SetCorrespondingMidiPitchBend(&twin);
  EXPECT_EQ(chunk->GetCorrespondingMidiPitchBend<FakeTwin>(), &twin);
  EXPECT_EQ(chunk->GetCorrespondingMidiPitchBend<CMidiChunk>(), nullptr);
  chunk->SetBend(nullptr, 100);
  EXPECT_EQ(twin.refreshes, 1);
  chunk->SetTimePosDirect(5000);
  EXPECT_EQ(twin.movedTo, 5000);
  chunk->SetVoiceDirect(2);
  EXPECT_EQ(twin.instrument, first->GetStaff()->GetInstrument(2));
  chunk->SetCorrespondingMidiPitchBend(nullptr);

  // A linked MIDI object that mirrors no chunk is not asked (nor is the
  // staff asked for the voice's instrument on its behalf).
  class NoTwin : public CMidiSyncObject {
   public:
    void RefreshFromScore() override { ++asked; }
    void MoveToScoreTime(unsigned long) override { ++asked; }
    void SetInstrumentFromStaff(CMidiInstrument*) override { ++asked; }
    int asked = 0;
  } other;
  chunk->SetCorrespondingMidiPitchBend(&other);
  chunk->SetBend(nullptr, 200);
  chunk->SetTimePosDirect(6000);
  chunk->SetVoiceDirect(3);
  EXPECT_EQ(other.asked, 0);
  chunk->SetCorrespondingMidiPitchBend(nullptr);
}

TEST_F(MidiChunks, PasteCarriesPastTheMeasureEndAndSkipsTrackNames) {
  auto* control = CControlEvChunk::Create(nullptr, first, 920, 0, 0, 10, 64);
  auto* name = CMetaEvChunk::CreateText(nullptr, first, 921, META_TRACK_NAME, 0, CString("Piano"));
  auto* marker = CMetaEvChunk::CreateText(nullptr, first, 922, 6, 0, CString("A"));
  ASSERT_TRUE(control && name && marker);
  control->SetLogicalPos(30000);
  bench.Do([&](CScoreOperator& op) {
    control->PasteCopyOfSelf(first, &op, nullptr, nullptr, 5000);
    name->PasteCopyOfSelf(second, &op, nullptr, nullptr, 0);
    marker->PasteCopyOfSelf(second, &op, nullptr, nullptr, 0);
  });
  auto* copy = Find<CControlEvChunk>(second);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLogicalPos(), 2232);
  EXPECT_EQ(copy->GetControllerNumber(0), 10);
  EXPECT_EQ(copy->GetValue(0), 64);
  int metas = 0;
  for (CMeasureChunk* c = second->GetFirstChunk(CMetaEvChunk::kType); c != nullptr;
       c = second->GetNextChunk(c, CMetaEvChunk::kType))
    ++metas;
  EXPECT_EQ(metas, 1);
  // No measure after the last: nothing is pasted.
  const int before = second->GetNumOfChunks();
  bench.Do([&](CScoreOperator& op) { control->PasteCopyOfSelf(second, &op, nullptr, nullptr, 5000); });
  EXPECT_EQ(second->GetNumOfChunks(), before);
}

TEST_F(MidiChunks, InsertionAtomGivesSysExAndMetaTheirKind) {
  ASSERT_TRUE(COpMeasureChunkIns::DoIt(CMetaEvChunk::kType, 930, first, 100, 0x51));
  ASSERT_TRUE(COpMeasureChunkIns::DoIt(CSysExEvChunk::kType, 931, first, 100, 0xF7));
  EXPECT_EQ(dynamic_cast<CMetaEvChunk*>(first->FindChunkByID(930))->GetMetaType(), 0x51);
  EXPECT_EQ(dynamic_cast<CSysExEvChunk*>(first->FindChunkByID(931))->GetChunkSubType(), 0xF7);
  EXPECT_FALSE(COpMeasureChunkIns::DoIt(MakeTypeCode("clef"), 932, first, 100, 0));
}

}  // namespace

namespace {

std::vector<char> SaveScore(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

bool LoadScore(const std::vector<char>& bytes, CScore& score, IScoreDocument* document) {
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  return score.CreateScore(document, loader);
}

// Every record of the symbols, tempo marks, chord symbols and MIDI event
// chunks in one score: saved, loaded into a fresh document and saved again,
// byte for byte. The file also seeds the native-stream fuzz target.
TEST_F(MidiChunks, EveryNewRecordRoundTripsThroughAWholeScore) {
  SymbolSettings settings;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  MessageIds messages;
  unsigned int id = 2000;
  for (unsigned long type : {CBreathChunk::kType, CExpressionChunk::kType, CTempoSymbolChunk::kType}) {
    const unsigned int chunkId = ++id;
    ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, type, 3, chunkId, 1000 + static_cast<int>(chunkId)));
  }
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(second, CDynaSymbolChunk::kType, 14, ++id, 500));
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(second, CRehearsalChunk::kType, 2, ++id, 700));
  dynamic_cast<CExpressionChunk*>(first->GetFirstChunk(CExpressionChunk::kType))->SetUncommonNameDirect("rit.");
  CTempoMarkChunk::Create(&bench.m_Operator, second, 9000, ++id)->SetData(QVF_HALF, 1, 50, true);
  bench.Do([&](CScoreOperator& op) {
    op.ExecuteAtom(new COpGuitarChordChunkIns(first, ++id, 4000));
    CGuitarChordChunk chord;
    chord.MxSetDefault();
    chord.SetChordData(0x43, 1, "min", "7", "b5");
    chord.MxSetShape(1, 2, 0);
    dynamic_cast<CGuitarChordChunk*>(first->FindChunkByID(id))->ChangeChord(&op, chord.GetChord(), 1);
    CControlEvChunk::Create(&op, first, ++id, 100, 0, 7, 90);
    CChanPressureChunk::Create(&op, first, ++id, 100, 1, 30);
    CKeyPressureChunk::Create(&op, first, ++id, 100, 2, 31, 64);
    CPitchBendChunk::Create(&op, second, ++id, 100, 3, -200);
    CProgramChangeChunk::Create(&op, second, ++id, 100, 0, 41);
    CSysExEvChunk::Create(&op, second, ++id, 0xF0, 100, {0x7E, 0x7F, 0xF7});
    CMetaEvChunk::CreateText(&op, second, ++id, 1, 100, CString("text"));
  });
  GiveStavesTheirNameChunks(bench.m_Score);
  std::vector<char> built = SaveScore(bench.m_Score);
  TestScoreDocument fresh;
  CScore loaded;
  ASSERT_TRUE(LoadScore(built, loaded, &fresh));
  EXPECT_TRUE(messages.m_ids.empty());
  std::vector<char> once = SaveScore(loaded);
  TestScoreDocument fresh2;
  CScore again;
  ASSERT_TRUE(LoadScore(once, again, &fresh2));
  EXPECT_EQ(once, SaveScore(again));
  // Identifiers are renumbered on load; the records are all there.
  int records = 0;
  for (const RecordSpan& r : Records(once))
    for (const char* code : {"brth", "dyns", "expr", "fing", "temp", "temk", "guch", "ctrl", "chpr", "kepr", "bend",
                             "pchg", "sysx", "meta"})
      if (r.type == code) ++records;
  EXPECT_EQ(records, 14 + 1);  // and the staff's name chunk
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-symbols.qvf", std::ios::binary)
      .write(once.data(), static_cast<std::streamsize>(once.size()));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
