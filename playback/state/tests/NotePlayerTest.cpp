// The note player sounds one note at a time through the playback window:
// the note-on goes out at once at velocity 85, its end comes from the
// window's timer (fired here by hand, as the event loop fires it), from the
// next audition, from StopNote or from the closing of its model, and each
// end sends the note-off and lets go of the channel the audition took. A
// score note is heard through its MIDI twin.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiNotePlayer.h"
#include "playback/state/tests/PlaybackFixture.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/INoteAudition.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class NotePlayerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    model = std::make_unique<MidiFixture>(1);
    list = std::make_unique<CInstrumentList>(&model->document);
    model->document.m_pInstruments = list.get();
    manager = std::make_unique<CMidiInstrumentManager>(std::vector<CMidiOutDev>{CMidiOutDev(-1)},
                                                       std::vector<CMidiInpDev>{}, 1, 0);
    CMidiNotePlayer::Install();
  }
  void TearDown() override {
    CMidiNotePlayer::Uninstall();
    manager.reset();
    model.reset();
    list.reset();
    PlaybackTest::TearDown();
  }
  CMidiInstrument* MakeInstrument(int program) {
    CMidiInstrument* instrument = list->MakeInstrument();
    instrument->SetBasicInstrument(static_cast<unsigned char>(program));
    instrument->SetTransposition(0);
    return instrument;
  }
  // The note-ons (velocity > 0) and note-offs the synthesiser received since
  // the last call, as +pitch and -pitch.
  std::vector<int> Heard() {
    std::vector<int> out;
    for (DWORD w : Internal()) {
      const int kind = int(w & 0xF0), pitch = int((w >> 8) & 0x7F), velocity = int((w >> 16) & 0x7F);
      if (kind == 0x90 && velocity > 0) out.push_back(pitch);
      if (kind == 0x80 || (kind == 0x90 && velocity == 0)) out.push_back(-pitch);
    }
    ClearSent();
    return out;
  }
  std::vector<DWORD> NoteOns() {
    std::vector<DWORD> out;
    for (DWORD w : Internal())
      if ((w & 0xF0) == 0x90 && ((w >> 16) & 0x7F) > 0) out.push_back(w & 0xFFFFFF);
    return out;
  }

  std::unique_ptr<MidiFixture> model;
  std::unique_ptr<CInstrumentList> list;
  std::unique_ptr<CMidiInstrumentManager> manager;
};

}  // namespace

TEST_F(NotePlayerTest, ANoteValueSoundsItsLengthAtOneHundredTwentyATickAndItsTimerEndsIt) {
  // Without a model in the window, 120 ticks a quarter at 120 a minute.
  struct Case {
    QVF_DURATION value;
    long ticks, ms;
  };
  for (const Case& c : {Case{QVF_QUARTER, 120, 500}, Case{QVF_HALF, 240, 1000}, Case{QVF_EIGHTH, 60, 250}}) {
    SCOPED_TRACE(c.value);
    ClearSent();
    CMidiNotePlayer::PlayNote(60, c.value, nullptr);
    CMidiNote* note = CMidiNotePlayer::GetPlayedNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(playback->GetDurationEvent(), note);
    EXPECT_EQ(note->GetDuration(MIDI_TIME_PLAYED), c.ticks);
    EXPECT_EQ(note->GetEnd(), CMidiNotePlayer::GetNoteEnd());
    EXPECT_EQ(playback->GetAuditionTimerMs(), c.ms);
    EXPECT_EQ(NoteOns(), std::vector<DWORD>{0x90u | 60u << 8 | 85u << 16});
    EXPECT_EQ(Heard(), std::vector<int>{60});
    playback->OnTimer(CMidiPlayback::kAuditionTimer);
    EXPECT_EQ(Heard(), std::vector<int>{-60});
    EXPECT_EQ(playback->GetDurationEvent(), nullptr);
  }
}

TEST_F(NotePlayerTest, OnlyOneNoteSoundsAndAZeroLengthOnlyEndsThePreviousUnlessHeld) {
  CMidiNotePlayer::PlayNote(60, 120, nullptr, false);
  CMidiNotePlayer::PlayNote(64, 120, nullptr, false);
  EXPECT_EQ(Heard(), (std::vector<int>{60, -60, 64}));
  // Zero length without hold: the sounding note ends, nothing starts.
  CMidiNotePlayer::PlayNote(67, 0, nullptr, false);
  EXPECT_EQ(Heard(), std::vector<int>{-64});
  EXPECT_EQ(playback->GetDurationEvent(), nullptr);
  // Held: sounds without a timer until StopNote.
  CMidiNotePlayer::PlayNote(67, 0, nullptr, true);
  EXPECT_EQ(Heard(), std::vector<int>{67});
  EXPECT_EQ(playback->GetAuditionTimerMs(), 0);
  CMidiNotePlayer::StopNote();
  EXPECT_EQ(Heard(), std::vector<int>{-67});
  EXPECT_EQ(playback->GetDurationEvent(), nullptr);
  CMidiNotePlayer::StopNote();  // nothing left to end
  EXPECT_TRUE(Heard().empty());
  // A note of the model: its pitch, length and instrument; one without
  // length ends the audition only.
  CMidiNote twin(1, 72, 100, 0, 240);
  CMidiNotePlayer::PlayNote(&twin);
  EXPECT_EQ(Heard(), std::vector<int>{72});
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetDuration(MIDI_TIME_PLAYED), 240);
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetVelocity(MIDI_TIME_PLAYED), 85);
  CMidiNote empty(2, 74, 100, 0, 0);
  CMidiNotePlayer::PlayNote(&empty);
  EXPECT_EQ(Heard(), std::vector<int>{-72});
}

TEST_F(NotePlayerTest, TheInstrumentHasAChannelWhileItsNoteSoundsAndIsReleasedAtTheEnd) {
  CMidiInstrument* organ = MakeInstrument(19);
  CMidiNotePlayer::PlayNote(62, 0, organ, true);
  EXPECT_TRUE(manager->IsInstrumentRealized(organ));
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetInstrument(), organ);
  const std::vector<DWORD> on = NoteOns();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(int(on[0] & 0x0F), organ->GetChannel());
  CMidiNotePlayer::StopNote();
  EXPECT_FALSE(manager->IsInstrumentRealized(organ));
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetInstrument(), nullptr);
  // The timer's end releases it as well.
  CMidiNotePlayer::PlayNote(62, 120, organ, false);
  EXPECT_TRUE(manager->IsInstrumentRealized(organ));
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  EXPECT_FALSE(manager->IsInstrumentRealized(organ));
  EXPECT_EQ(organ->GetUseCount(), 0);
}

TEST_F(NotePlayerTest, ClosingTheModelOfTheAuditionedInstrumentEndsTheNote) {
  MidiFixture other(1);
  CMidiInstrument* own = MakeInstrument(0);
  CMidiNotePlayer::PlayNote(57, 0, own, true);
  EXPECT_EQ(Heard(), std::vector<int>{57});
  // Another model closing leaves the note sounding.
  CMidi::GetNotePlayer()->OnCloseMidi(&other.midi);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(playback->GetDurationEvent(), CMidiNotePlayer::GetPlayedNote());
  model.reset();  // its own model closes
  EXPECT_EQ(Heard(), std::vector<int>{-57});
  EXPECT_EQ(playback->GetDurationEvent(), nullptr);
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetInstrument(), nullptr);
}

TEST_F(NotePlayerTest, AScoreNoteSoundsItsTwinForHalfItsLengthOnTheTwinsInstrument) {
  ASSERT_NE(INoteAudition::Get(), nullptr) << "the player is the score notes' audition";
  CMidiInstrument* guitar = MakeInstrument(25);
  CMidiNote twin(1, 64, 100, 0, 240);
  twin.SetInstrument(guitar);
  CNoteChunk linked(1, 0x8004, ACC_NONE), alone(2, 0x8006, ACC_NONE);
  linked.SetCorrespondingMidiNote(&twin);
  linked.PlaySelf();
  EXPECT_EQ(Heard(), std::vector<int>{64});
  ASSERT_NE(CMidiNotePlayer::GetPlayedNote(), nullptr);
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetDuration(MIDI_TIME_PLAYED), 120);
  EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetInstrument(), guitar);
  EXPECT_TRUE(manager->IsInstrumentRealized(guitar));
  // A note the MIDI model does not know stays silent and leaves the
  // audition sounding.
  alone.PlaySelf();
  EXPECT_TRUE(Heard().empty());
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  EXPECT_EQ(Heard(), std::vector<int>{-64});
  EXPECT_FALSE(manager->IsInstrumentRealized(guitar));
  linked.SetCorrespondingMidiNote(nullptr);
  twin.SetInstrument(nullptr);
  CMidiNotePlayer::Uninstall();
  EXPECT_EQ(INoteAudition::Get(), nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
