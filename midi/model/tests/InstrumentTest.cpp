// MIDI instruments and the document's instrument list: values taken from the
// staff's template, mute and solo, what reaches the playback side, the state
// in force at a playback start, the list's identifiers, percussion
// instrument, channel lookups, clean-up and assignment pass, and the staff
// voices' instruments taken from (and, when loaded, handed to) the list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/atoms/COpMidiInstrumentChg.h"
#include "midi/model/atoms/COpMidiInstrumentDel.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CProgressInterface.h"
#include "score-base/user-libraries/CVoices.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Records what the instruments send to the playback side.
class RecordingOutput : public IMidiInstrumentOutput {
 public:
  RecordingOutput() { CMidiInstrument::SetOutput(this); }
  ~RecordingOutput() override { CMidiInstrument::SetOutput(nullptr); }

  void UpdatePan(int pan, CMidiInstrument*) override { m_Log.push_back(1000 + pan); }
  void UpdateVolume(int volume, CMidiInstrument*) override { m_Log.push_back(2000 + volume); }
  void UpdateTransposition(int, CMidiInstrument*) override {}
  void UpdateInstrument(int program, CMidiInstrument*) override { m_Log.push_back(3000 + program); }
  bool GetChannelState(int, int, MidiChannelState&) const override { return false; }
  unsigned long GetChannelColor(int channel) const override { return 0x100u + static_cast<unsigned long>(channel); }
  bool HasPlayback() const override { return true; }
  void ShortMessage(unsigned long word) override { m_Words.push_back(word); }
  void EngineMessage(int code, int device, int channel, int value) override {
    m_Words.push_back(static_cast<unsigned long>(code) << 24 | static_cast<unsigned long>(device) << 16 |
                      static_cast<unsigned long>(channel) << 8 | static_cast<unsigned long>(value & 0xFF));
  }
  bool IsInstrumentRealized(const CMidiInstrument* instrument) const override { return instrument == m_pRealized; }
  bool AssignInstrumentsForMidi(CMidi*) override {
    ++m_nAssignments;
    return true;
  }
  int GetDefaultDevice() const override { return 2; }
  bool IsPercussionChannel(int device, int channel) const override { return device == 2 && channel == 9; }

  std::vector<int> m_Log;
  std::vector<unsigned long> m_Words;
  const CMidiInstrument* m_pRealized = nullptr;
  int m_nAssignments = 0;
};

// A score of one part whose staff takes template 0 ("Flute", program 40,
// transposition -2) and a document holding the MIDI model and the list.
struct InstrumentFixture : MidiFixture {
  InstrumentFixture() : list(&document) {
    document.m_pInstruments = &list;
    score.CreateScoreEmpty(&document);
    CVoices& voices = score.GetVoices();
    voices.RemoveAllVoices();
    voices.AddVoice();
    voices.SetName(0, "Flute");
    voices.m_voices[0].instrument = 40;
    voices.m_voices[0].transposition = -2;
    voices.m_voices[0].colour = 0x123456;
    scorePart = new CPart(document.m_Generator.GetNewID());
    scorePart->CreatePart(&score);
    score.AddPart(scorePart);
    staff = scorePart->GetSystemManager()->GetStaffRef(0);
    staff->SetTemplateIndex(0);
  }

  CInstrumentList list;
  CScore score;
  CPart* scorePart = nullptr;
  CStaff* staff = nullptr;
};

}  // namespace

TEST(MidiInstrument, StaffVoicesTakeTheirTemplatesValues) {
  InstrumentFixture f;
  CMidiInstrument* flute = f.staff->GetInstrument(1);
  EXPECT_EQ(flute->GetBasicInstrument(), 40);
  EXPECT_EQ(flute->GetCurrentInstrument(), 40);
  flute->SetCurrentInstrument(12);
  EXPECT_EQ(flute->GetCurrentInstrument(), 12);
  flute->SetCurrentInstrument(255);
  EXPECT_EQ(flute->GetCurrentInstrument(), 40);
  EXPECT_EQ(flute->GetTransposition(), -2);
  EXPECT_EQ(flute->GetName(), CString("Flute"));
  EXPECT_FALSE(flute->HasSpecialName());
  EXPECT_EQ(flute->GetVoiceOrChannel(), 1);

  // The template's own transposition is stored as "the template's".
  flute->SetTransposition(5);
  EXPECT_TRUE(flute->HasSpecialTransposition());
  flute->SetTransposition(-2);
  EXPECT_FALSE(flute->HasSpecialTransposition());
  EXPECT_EQ(flute->GetStoredTransposition(), CMidiInstrument::kTemplateTransposition);

  // A clone keeps the resolved values as its own, without the staff.
  flute->SetChannel(3);
  CMidiInstrument* clone = flute->Clone();
  EXPECT_EQ(clone->GetCorrespondingScoreStaff(), nullptr);
  EXPECT_EQ(clone->GetStoredBasicInstrument(), 40);
  EXPECT_EQ(clone->GetStoredTransposition(), -2);
  EXPECT_EQ(clone->GetName(), CString("Flute"));
  EXPECT_EQ(clone->GetChannel(), 3);
  delete clone;

  // Renaming the instrument renames the staff.
  flute->SetName("Alto flute");
  EXPECT_EQ(f.staff->GetName(), CString("Alto flute"));
  EXPECT_TRUE(flute->HasSpecialName());
}

TEST(MidiInstrument, AListedInstrumentOutlivesItsStaffAndTheStaffForgetsADeletedOne) {
  InstrumentFixture f;
  CMidiInstrument* voice0 = f.staff->GetInstrument(0);
  f.list.AddInstrument(voice0);
  EXPECT_NE(voice0->GetID(), MIDI_NO_ID);
  f.list.DeleteInstrument(voice0);
  // The staff makes a new one for the emptied slot; the list's deletion
  // left no dangling slot behind.
  CMidiInstrument* again = f.staff->GetInstrument(0);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(again->GetCorrespondingScoreStaff(), f.staff);
}

TEST(MidiInstrument, SoloMutesEveryOtherDeviceAndChannel) {
  InstrumentFixture f;
  CMidiInstrument* a = f.list.MakeInstrument();
  CMidiInstrument* b = f.list.MakeInstrument();
  CMidiInstrument* c = f.list.MakeInstrument();
  a->SetChannel(3);
  b->SetChannel(3);
  c->SetChannel(4);
  b->SetMute(true);  // every instrument on device 0, channel 3
  EXPECT_TRUE(a->GetMute());
  EXPECT_FALSE(c->GetMute());
  a->SetSolo(true);
  EXPECT_FALSE(b->GetMute());  // its own flag is overridden by the solo
  EXPECT_TRUE(c->GetMute());
  EXPECT_TRUE(b->GetSolo());
  b->SetSolo(false);  // not the solo instrument: nothing changes
  EXPECT_TRUE(a->GetSolo());
  a->SetSolo(false);
  EXPECT_TRUE(b->GetMute());
  EXPECT_FALSE(c->GetMute());

  // An instrument made solo before a list held it (a loaded staff) becomes
  // the list's solo instrument when the list takes it.
  CMidiInstrument* loaded = f.staff->GetInstrument(2);
  loaded->SetSolo(true);
  f.list.AddInstrument(loaded);
  EXPECT_EQ(f.list.GetSoloInstrument(), loaded);
}

TEST(MidiInstrument, WhatReachesThePlaybackSide) {
  InstrumentFixture f;
  RecordingOutput output;
  CMidiInstrument* piano = f.list.MakeInstrument();
  piano->SetDevice(1);
  piano->SetChannel(2);
  piano->SetBasicInstrument(5);
  piano->SetPan(30);
  piano->SetVolume(90);
  EXPECT_EQ(output.m_Log, (std::vector<int>{1030, 2090}));
  piano->SetMute(true);
  output.m_Words.clear();
  piano->InitInstrumentState();
  const unsigned long device = 1ul << 24;
  EXPECT_EQ(output.m_Words, (std::vector<unsigned long>{
                                device | 0xB2 | 121 << 8,             // reset all controllers
                                device | 0xC2 | 5 << 8,               // program
                                130ul << 24 | 1 << 16 | 2 << 8 | 0,   // transposition
                                device | 0xB2 | 10 << 8 | 30 << 16,   // pan
                                device | 0xB2 | 7 << 8 | 90 << 16,    // volume
                                129ul << 24 | 1 << 16 | 2 << 8 | (4 | 2 | 128)}));  // timer flags
  EXPECT_EQ(piano->GetColor(), 0x102u);
}

TEST(InstrumentList, IdentifiersPercussionAndChannels) {
  InstrumentFixture f;
  CMidiInstrument* a = f.list.MakeInstrument();
  CMidiInstrument* b = f.list.MakeInstrument();
  EXPECT_EQ(b->GetID(), a->GetID() + 1);
  EXPECT_EQ(f.list.GetInstrumentByID(b->GetID()), b);
  b->SetChannel(9);
  EXPECT_EQ(f.list.GetInstrumentForChannel(9), b);
  EXPECT_EQ(f.list.GetInstrumentForChannel(8), nullptr);

  CMidiInstrument* drums = f.list.GetPercussionInstrument();
  EXPECT_EQ(f.list.GetPercussionInstrument(), drums);
  EXPECT_TRUE(drums->GetPercussion());
  EXPECT_EQ(drums->GetName(), CString("Percussion"));
  EXPECT_EQ(drums->GetTransposition(), 0);
  EXPECT_TRUE(drums->GetMidiInstrumentName().IsEmpty());

  // A list without a document makes nothing.
  CInstrumentList orphan(nullptr);
  EXPECT_EQ(orphan.MakeInstrument(), nullptr);
}

TEST(InstrumentList, GetInstrumentClampsVoicesAndChannelsAndInsertsUndoably) {
  InstrumentFixture f;
  CUndoManager undo;
  CScoreOperator op(&f.document, &undo, &f.document.m_Generator);
  auto* own = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(own);
  auto* staffTrack = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(staffTrack);
  staffTrack->SetCorrespondingStaff(f.staff);

  EXPECT_EQ(f.list.OpGetInstrument(&op, staffTrack, 7, 0, false), f.staff->GetInstrument(3));
  EXPECT_EQ(f.list.OpGetInstrument(&op, staffTrack, -2, 0, false), f.staff->GetInstrument(0));

  RecordingOutput output;
  CMidiInstrument* made = f.list.OpGetInstrument(&op, own, 20, 33, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetChannel(), 15);
  EXPECT_EQ(made->GetDevice(), 2);
  EXPECT_EQ(made->GetBasicInstrument(), 33);
  EXPECT_TRUE(made->GetLock());
  EXPECT_EQ(made->GetTransposition(), 0);
  EXPECT_EQ(f.list.OpGetInstrument(&op, own, 15, 0, false), made);

  // Undo takes the insertion back; redo makes it again under its identifier.
  unsigned int id = made->GetID();
  undo.Undo();
  EXPECT_EQ(f.list.GetInstrumentByID(id), nullptr);
  undo.Redo();
  ASSERT_NE(f.list.GetInstrumentByID(id), nullptr);
  EXPECT_EQ(f.list.GetInstrumentByID(id)->GetChannel(), 15);
}

TEST(InstrumentList, InstrumentAtomsFindTheirInstrumentByIdentifierAlone) {
  InstrumentFixture f;
  CMidiInstrument* made = f.list.MakeInstrument();
  ASSERT_NE(made, nullptr);
  made->SetChannel(5);
  made->SetBasicInstrument(12);
  unsigned int id = made->GetID();

  // A deleted instrument comes back under its identifier with its values.
  COpMidiInstrumentDel deletion(&f.midi, made);
  ASSERT_TRUE(deletion.Execute());
  EXPECT_EQ(f.list.GetInstrumentByID(id), nullptr);
  std::unique_ptr<COperation> restore(deletion.CreateInverted());
  ASSERT_TRUE(restore->Execute());
  ASSERT_NE(f.list.GetInstrumentByID(id), nullptr);
  EXPECT_EQ(f.list.GetInstrumentByID(id)->GetChannel(), 5);
  EXPECT_EQ(f.list.GetInstrumentByID(id)->GetBasicInstrument(), 12);

  // Identifier 0 names no instrument: the atoms succeed and change nothing;
  // an identifier the list lacks fails them.
  size_t count = f.list.GetInstruments().size();
  EXPECT_TRUE(COpMidiInstrumentChg(&f.midi, 0, 1, 2).Execute());
  CMidiInstrumentValues none;
  none.m_nID = 0;
  EXPECT_TRUE(COpMidiInstrumentDel(&f.midi, none).Execute());
  EXPECT_EQ(f.list.GetInstruments().size(), count);
  EXPECT_FALSE(COpMidiInstrumentChg(&f.midi, id + 1000, 1, 2).Execute());
  COpMidiInstrumentChg change(&f.midi, id, 12, 30);
  ASSERT_TRUE(change.Execute());
  EXPECT_EQ(f.list.GetInstrumentByID(id)->GetBasicInstrument(), 30);
}

TEST(InstrumentList, ClearingUnusedInstrumentsKeepsThePercussion) {
  InstrumentFixture f;
  CUndoManager undo;
  CScoreOperator op(&f.document, &undo, &f.document.m_Generator);
  CMidiInstrument* used = f.list.MakeInstrument();
  used->SetUseCount(1);
  CMidiInstrument* unused = f.list.MakeInstrument();
  unused->SetBasicInstrument(17);
  unused->SetChannel(6);
  unsigned int unusedId = unused->GetID();
  CMidiInstrument* drums = f.list.GetPercussionInstrument();
  f.list.OpClearUnusedInstruments(&op);
  EXPECT_EQ(f.list.GetInstruments(), (std::vector<CMidiInstrument*>{used, drums}));
  undo.Undo();
  CMidiInstrument* back = f.list.GetInstrumentByID(unusedId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBasicInstrument(), 17);
  EXPECT_EQ(back->GetChannel(), 6);
}

TEST(InstrumentList, AssignmentRunsWhenUseChangedOrForcedAndWaitsForTheEngine) {
  InstrumentFixture f;
  RecordingOutput output;
  CMidiInstrument* a = f.list.MakeInstrument();
  EXPECT_TRUE(f.list.UpdateInstrumentAssignment());
  EXPECT_EQ(output.m_nAssignments, 0);
  a->SetAssignmentChanged(true);
  EXPECT_TRUE(f.list.UpdateInstrumentAssignment());
  EXPECT_EQ(output.m_nAssignments, 1);
  EXPECT_FALSE(a->IsAssignmentChanged());

  f.list.ForceUpdateInstrumentAssignment();
  output.m_pRealized = a;
  EXPECT_FALSE(f.list.UpdateInstrumentAssignment());
  EXPECT_TRUE(a->IsAssignmentChanged());  // left for the next pass
  output.m_pRealized = nullptr;
  EXPECT_TRUE(f.list.UpdateInstrumentAssignment());
  EXPECT_EQ(output.m_nAssignments, 2);
}

namespace {

// How often the list holds the instrument.
int TimesListed(const CInstrumentList& list, const CMidiInstrument* instrument) {
  int times = 0;
  for (const CMidiInstrument* listed : list.GetInstruments())
    if (listed == instrument) ++times;
  return times;
}

// Saves the score and loads it into another score of the document.
bool Reload(CScore& from, CScore& into, IScoreDocument& document) {
  return LoadScoreFile(ScoreFileBytes(from), into, document);
}

}  // namespace

// The page scores of a recognition run make their staves' instruments in
// the document's list on several workers at once: every one is listed
// once, with an identifier of its own.
TEST(InstrumentList, InstrumentsMadeAndAddedOnSeveralThreadsAreEachListedOnce) {
  InstrumentFixture f;
  const int before = f.list.GetNumInstruments();
  constexpr int kThreads = 4, kEach = 1500;
  std::vector<std::vector<CMidiInstrument*>> made(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&f, &made, t] {
      for (int i = 0; i < kEach; ++i) {
        made[t].push_back(f.list.MakeInstrument());
        auto* loose = new CMidiInstrument();
        f.list.AddInstrument(loose);
        made[t].push_back(loose);
      }
    });
  for (std::thread& w : workers) w.join();
  ASSERT_EQ(f.list.GetNumInstruments(), before + 2 * kThreads * kEach);
  const std::set<CMidiInstrument*> listed(f.list.GetInstruments().begin(), f.list.GetInstruments().end());
  EXPECT_EQ(listed.size(), f.list.GetInstruments().size()) << "an instrument listed twice";
  std::set<unsigned int> ids;
  for (const auto& list : made)
    for (CMidiInstrument* instrument : list) {
      EXPECT_EQ(listed.count(instrument), 1u);
      ids.insert(instrument->GetID());
    }
  EXPECT_EQ(ids.size(), size_t(2 * kThreads * kEach)) << "identifiers handed out twice";
}

TEST(StaffInstruments, AStaffOfADocumentPlaysListedInstrumentsAndAFreeStaffItsOwn) {
  InstrumentFixture f;
  for (int voice = 0; voice < 4; ++voice) {
    CMidiInstrument* instrument = f.staff->GetInstrument(voice);
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->GetList(), &f.list);
    EXPECT_EQ(TimesListed(f.list, instrument), 1);
    EXPECT_EQ(instrument->GetCorrespondingScoreStaff(), f.staff);
    EXPECT_EQ(f.staff->CreateInstrument(nullptr)->GetList(), &f.list);
  }
  EXPECT_EQ(f.staff->GetInstrument(4), nullptr);
  EXPECT_EQ(f.staff->GetPercussionInstrument(), f.list.GetPercussionInstrument());

  // A staff that reaches no document makes free-standing instruments, owns
  // them and frees them with itself (the sanitizer checks the freeing).
  auto* free = new CStaff(1);
  free->CreateStaff(nullptr, 0, 2);
  EXPECT_EQ(free->GetInstrument(2)->GetList(), nullptr);
  EXPECT_EQ(free->GetInstrument(2)->GetCorrespondingScoreStaff(), free);
  EXPECT_EQ(free->GetPercussionInstrument(), nullptr);
  free->AddInstrumentsToList();
  EXPECT_EQ(free->GetInstrument(2)->GetList(), nullptr);
  delete free;

  // Given a document, the staff takes that document's list.
  TestMidiDocument other;
  CInstrumentList otherList(&other);
  other.m_pInstruments = &otherList;
  CStaff loose(2);
  EXPECT_EQ(loose.CreateInstrument(&other)->GetList(), &otherList);
  EXPECT_EQ(loose.GetInstrument(0, &other)->GetList(), &otherList);
}

TEST(StaffInstruments, APercussionStaffPlaysEveryVoiceWithTheSharedPercussionInstrument) {
  InstrumentFixture f;
  CMidiInstrument* own = f.staff->GetInstrument(1);
  EXPECT_FALSE(f.staff->IsPercussionStaff());
  const unsigned int clefId = f.document.m_Generator.GetNewID();
  ASSERT_TRUE(COpClefIns::DoIt(f.staff->GetMeasure(0), 0, clefId));
  auto* clef = static_cast<CClefChunk*>(f.staff->GetMeasure(0)->FindChunkByID(clefId));
  ASSERT_NE(clef, nullptr);
  const ClefType melodic = clef->GetClefType();
  clef->SetClefTypeDirect(CLEF_PERCUSSION);
  ASSERT_TRUE(f.staff->IsPercussionStaff());
  CMidiInstrument* drums = f.list.GetPercussionInstrument();
  for (int voice = 0; voice < 4; ++voice) EXPECT_EQ(f.staff->GetInstrument(voice), drums);
  // The voice keeps its own instrument for when the staff is melodic again.
  EXPECT_EQ(drums->GetCorrespondingScoreStaff(), nullptr);
  clef->SetClefTypeDirect(melodic);
  EXPECT_EQ(f.staff->GetInstrument(1), own);

  // Without a document the staff falls back on the voice's own.
  CStaff free(1);
  free.CreateStaff(nullptr, 0, 0);
  EXPECT_NE(free.GetInstrument(0), nullptr);
}

TEST(StaffInstruments, ALoadedScoresVoiceInstrumentsAreListedOnceInTheDocument) {
  InstrumentFixture f;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  f.scorePart->GetSystemManager()->InsertNewStaff(f.document.m_Generator.GetNewID(), 0, 1);
  f.scorePart->GetSystemManager()->CreateMissingMeasures(1);
  f.staff->GetInstrument(2)->SetBasicInstrument(33);
  f.staff->GetInstrument(3)->SetPan(20);

  TestMidiDocument document;
  CInstrumentList list(&document);
  document.m_pInstruments = &list;
  CScore loaded;
  ASSERT_TRUE(Reload(f.score, loaded, document));
  CSystemManager* grid = loaded.GetPart(0)->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  for (int s = 0; s < 2; ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    for (int voice = 0; voice < 4; ++voice) {
      CMidiInstrument* instrument = staff->GetInstrument(voice);
      EXPECT_EQ(instrument->GetList(), &list);
      EXPECT_EQ(TimesListed(list, instrument), 1) << "staff " << s << " voice " << voice;
      EXPECT_EQ(instrument->GetCorrespondingScoreStaff(), staff);
    }
  }
  EXPECT_EQ(list.GetNumInstruments(), 8);
  EXPECT_EQ(grid->GetStaffRef(0)->GetInstrument(2)->GetStoredBasicInstrument(), 33);
  EXPECT_TRUE(grid->GetStaffRef(0)->GetInstrument(3)->IsPanFixed());
  // The staff's finish also mirrors its name into the first measure.
  ASSERT_NE(grid->GetStaffRef(0)->GetNameChunk(), nullptr);
  EXPECT_EQ(grid->GetStaffRef(0)->GetNameChunk()->GetTextData(), CString("Flute"));
}

namespace {

// Big-endian fields of a record body.
struct Fields {
  Fields& N(unsigned int value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }
  std::vector<char> bytes;
};

// A record: its type, its length with the frame, its identifier, the body.
void AppendRecord(std::vector<char>& file, const char* type, unsigned int id, const std::vector<char>& body) {
  file.insert(file.end(), type, type + 4);
  Fields frame;
  frame.N(static_cast<unsigned int>(body.size() + 10), 2).N(id, 4);
  file.insert(file.end(), frame.bytes.begin(), frame.bytes.end());
  file.insert(file.end(), body.begin(), body.end());
}

// The fixture's score (one part, one staff, one bar) as a file of version
// 520 holds it: strings without encoding byte, staves without instrument
// records or drum set, the score with its one drum row. The score, part and
// staff records are written here; the bar, its barlines and its measure are
// those of a current file, the measure without the staff-line fields that
// came later. Without `withBar` the bar's record is left out: the part
// names a bar that no record carries.
std::vector<char> Version520File(InstrumentFixture& f, bool withBar) {
  CSystemManager* grid = f.scorePart->GetSystemManager();
  const unsigned int part = f.scorePart->GetID();
  std::vector<char> file = {'Q', 'V', 'F', ' ', 0x02, 0x08};
  Fields score;
  score.N(1, 2).N(part, 4);
  score.N(0, 2).N(0, 2).N(QVF_QUARTER, 2).N(0, 1).N(100, 2);  // title, composer, default tempo
  score.N(0, 2).N(0, 2).N(0, 4).N(0, 2).N(0, 4);  // no templates, text styles, drum patterns or drum part
  for (int i = 0; i < 25; ++i) score.N(0, 1);      // the drum row
  score.N(0, 1);                                   // page-image synchronisation
  AppendRecord(file, "scor", f.score.GetID(), score.bytes);
  Fields body;
  body.N(0, 2).N(0, 1).N(0, 1);              // name, title and composer hidden
  body.N(0, 2).N(0, 2).N(0, 2);              // page layout mode, form, orientation
  for (int page = 0; page < 4; ++page) {     // the templates of the page positions
    body.N(0, 4).N(0, 4).N(0, 4).N(0, 4).N(0, 4).N(0, 4).N(0, 1).N(0, 1).N(0, 2).N(0, 1);
    body.N(0, 4).N(0, 4);
  }
  body.N(0, 4);                              // no recognised page layouts
  body.N(1, 2).N(f.staff->GetID(), 4).N(1, 2).N(grid->GetSystemRef(0)->GetID(), 4).N(0, 2);
  AppendRecord(file, "part", part, body.bytes);
  Fields staff;
  staff.N(part, 4).N(0, 4).N(0, 2).N(0, 2).N(0, 4).N(0, 4).N(0, 1);
  staff.N(1, 2).N(f.staff->GetMeasure(0)->GetID(), 4).N(0, 2);
  AppendRecord(file, "staf", f.staff->GetID(), staff.bytes);

  const std::vector<char> current = ScoreFileBytes(f.score);
  for (const RecordSpan& r : Records(current)) {
    std::vector<char> record(current.begin() + static_cast<long>(r.start),
                             current.begin() + static_cast<long>(r.start + r.length));
    if (r.type == "syst" && !withBar) continue;
    if (r.type == "meas") {
      // Past the frame, three links, two distances, the line distance and
      // the vertical offset: the first line, line count and hidden lines.
      const long at = 10 + 12 + 8 + 2 + 4;
      record.erase(record.begin() + at, record.begin() + at + 12);
      record[4] = static_cast<char>(record.size() >> 8);
      record[5] = static_cast<char>(record.size() & 0xFF);
    }
    if (r.type == "syst" || r.type == "meas" || r.type == "brln") file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace

// A file from before the staves stored their instruments gives each staff
// voice a listed instrument of the template's values. When such a file
// turns out damaged after its staves were linked to their grid (and so to
// the document), the document's list is as it was before the load.
TEST(StaffInstruments, AFailedLoadOfAnOldFileLeavesTheDocumentsListAsItWas) {
  InstrumentFixture f;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  MessageIds messages;

  TestMidiDocument document;
  CInstrumentList list(&document);
  document.m_pInstruments = &list;
  CScore whole;
  ASSERT_TRUE(LoadScoreFile(Version520File(f, true), whole, document));
  CStaff* staff = whole.GetPart(0)->GetSystemManager()->GetStaffRef(0);
  ASSERT_EQ(list.GetNumInstruments(), 4);
  for (int voice = 0; voice < 4; ++voice) {
    EXPECT_EQ(list.GetInstrumentAt(voice)->GetCorrespondingScoreStaff(), staff);
    EXPECT_FALSE(list.GetInstrumentAt(voice)->HasSpecialInstrument());
  }

  const std::vector<CMidiInstrument*> before = list.GetInstruments();
  CScore damaged;
  EXPECT_FALSE(LoadScoreFile(Version520File(f, false), damaged, document));
  EXPECT_EQ(messages.m_ids, (std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}));
  EXPECT_EQ(damaged.GetNumOfParts(), 0);
  EXPECT_EQ(list.GetInstruments(), before);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
