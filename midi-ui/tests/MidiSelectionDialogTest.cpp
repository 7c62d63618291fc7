// The selection dialog over a MIDI file read from disk: what it shows when
// it opens, how the whole-span and track boxes keep the times and the track
// list in step, typed times (refused, snapped, ordered), and what OK and
// Select All select in the model. The dialog is kept as
// midi-selection-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiSelectionDialog.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiEventAccess.h"
#include "midi/smf/CMidiFileReader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using Bytes = std::vector<unsigned char>;

void PutVarLen(Bytes& out, unsigned long value) {
  unsigned char bytes[4];
  int n = 0;
  do {
    bytes[n++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// A track chunk: its name, then two 4/4 bars of quarter notes on each
// channel given, all channels together on every beat.
Bytes Track(const char* name, std::vector<int> channels) {
  Bytes body;
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x03, static_cast<unsigned char>(std::strlen(name))});
  body.insert(body.end(), name, name + std::strlen(name));
  for (int beat = 0; beat < 8; ++beat) {
    for (int channel : channels) {
      PutVarLen(body, 0);
      body.insert(body.end(), {static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(60 + beat), 80});
    }
    bool first = true;
    for (int channel : channels) {
      PutVarLen(body, first ? 120 : 0);
      first = false;
      body.insert(body.end(), {static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(60 + beat), 0});
    }
  }
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  Bytes chunk = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
  const size_t size = body.size();
  for (int i = 0; i < 4; ++i) chunk[size_t(4 + i)] = static_cast<unsigned char>(size >> (8 * (3 - i)));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// Two tracks at 120 ticks a quarter: "Piano" on channel 1, "Strings" on
// channels 2 and 3.
std::string WriteSong() {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 120};
  Bytes tempo = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0x00};
  file.insert(file.end(), tempo.begin(), tempo.end());
  for (const Bytes& t : {Track("Piano", {0}), Track("Strings", {1, 2})}) file.insert(file.end(), t.begin(), t.end());
  const std::string path =
      std::string(ORKENNA_BINARY_DIR) + "/midi-selection-song-" + std::to_string(::getpid()) + ".mid";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

// A MIDI-only document.
class SongDocument : public CDocument, public IScoreDocument {
 public:
  SongDocument() : instruments(this) {
    m_bAutoDelete = FALSE;
    midi.CreateMidi(this);
  }
  ~SongDocument() override { midi.ClearMidi(); }
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return const_cast<CMidi*>(&midi); }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &generator; }
  CInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&instruments); }

  CMidi midi;
  CInstrumentList instruments;
  CScoreIdGenerator generator;
};

// Steps run on the main loop while the dialog's modal loop holds it.
class Steps {
 public:
  explicit Steps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Steps::Tick, this);
  }
  ~Steps() { plat::EventLoop::removeTimer(m_timer); }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Steps*>(data);
    if (!self->Done() && self->m_steps[self->m_next]()) ++self->m_next;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer;
};

bool Shown(CDialog& dialog) { return dialog.PlatformWindow() != nullptr && dialog.PlatformWindow()->isVisible(); }

bool Click(CDialog& dialog, int id) {
  CWnd* control = dialog.GetDlgItem(id);
  return control != nullptr && plat::clickControl(control->PlatformView());
}

std::string Text(CDialog& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.GetString();
}

// The selected notes of a track by their channel, as "c:n" pairs.
std::string SelectedNotes(CMidiTrack* track) {
  int counts[16] = {};
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (dynamic_cast<CMidiNote*>(e) != nullptr && e->IsSelected()) ++counts[GetEventVoiceOrChannel(e) & 15];
  std::string out;
  for (int c = 0; c < 16; ++c)
    if (counts[c] > 0) out += (out.empty() ? "" : " ") + std::to_string(c + 1) + ":" + std::to_string(counts[c]);
  return out;
}

class MidiSelectionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    const std::string path = WriteSong();
    CMidiFileReader reader{CString(path.c_str())};
    ASSERT_TRUE(reader.ReadFromDisk(&doc.midi));
    std::remove(path.c_str());
    for (CMidiTrack* t = doc.midi.GetNextTrack(nullptr); t != nullptr; t = doc.midi.GetNextTrack(t)) {
      CString name = t->GetDisplayName(false);
      if (name.Find("Piano") >= 0) piano = t;
      if (name.Find("Strings") >= 0) strings = t;
    }
    ASSERT_NE(piano, nullptr);
    ASSERT_NE(strings, nullptr);
  }
  // Runs the dialog with the steps; its answer.
  INT_PTR Run(CMidiSelectionDialog& dialog, std::vector<std::function<bool()>> steps) {
    Steps running(std::move(steps));
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(running.Done());
    return result;
  }
  static plat::View* Field(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->PlatformView(); }
  // Types the text over the whole of the field, as the user does.
  static bool Type(CDialog& dialog, int id, const char* text) {
    plat::Window::setUserFocusWindow(dialog.PlatformWindow());
    dialog.PlatformWindow()->setKeyboardFocus(Field(dialog, id), 1);
    plat::TextField* edit = plat::TextField::of(Field(dialog, id));
    edit->setSelection(0, 1000);
    return edit->typeText(text);
  }
  static void Leave(CDialog& dialog) {
    dialog.PlatformWindow()->setKeyboardFocus(Field(dialog, CMidiSelectionDialog::IDC_TRACKS), 1);
  }
  int TrackItem(CMidiSelectionDialog& dialog, CMidiTrack* track) {
    for (int i = 0; i < dialog.m_Tracks.GetCount(); ++i)
      if (dialog.m_Tracks.GetItemDataPtr(i) == track) return i;
    return -1;
  }

  SongDocument doc;
  CMidiTrack* piano = nullptr;
  CMidiTrack* strings = nullptr;
};

}  // namespace

// The dialog opens with empty times, every voice or channel (the list
// hidden) and the model's selected tracks; a MIDI file offers sixteen
// channels. The whole-span box fills the times with the start and the end;
// clearing it empties the span and deselects every track.
TEST_F(MidiSelectionDialogTest, OpensAsTheModelIsAndTheWholeSpanBoxSetsTheTimes) {
  strings->Select();
  CMidiSelectionDialog dialog(&doc.midi, nullptr);
  const std::string start = doc.midi.GetStringForTime(0).GetString();
  const std::string end = doc.midi.GetStringForTime(doc.midi.GetTotalTicks()).GetString();
  const INT_PTR result = Run(
      dialog,
      {[&] { return Shown(dialog); },
       [&] {
         EXPECT_EQ(Text(dialog, CMidiSelectionDialog::IDC_TIME_FROM), "");
         EXPECT_EQ(Text(dialog, CMidiSelectionDialog::IDC_TIME_TO), "");
         EXPECT_EQ(dialog.IsDlgButtonChecked(CMidiSelectionDialog::IDC_VOICES_ALL), 1u);
         EXPECT_FALSE(dialog.m_Voices.IsWindowVisible());
         EXPECT_EQ(dialog.m_Voices.GetCount(), 16);
         EXPECT_EQ(dialog.m_Tracks.GetSel(TrackItem(dialog, strings)), 1);
         EXPECT_EQ(dialog.m_Tracks.GetSel(TrackItem(dialog, piano)), 0);
         return Click(dialog, CMidiSelectionDialog::IDC_TIME_FULL);
       },
       [&] {
         EXPECT_EQ(Text(dialog, CMidiSelectionDialog::IDC_TIME_FROM), start);
         EXPECT_EQ(Text(dialog, CMidiSelectionDialog::IDC_TIME_TO), end);
         EXPECT_EQ(dialog.IsDlgButtonChecked(CMidiSelectionDialog::IDC_TIME_FULL), 1u);
         // Clearing a voice box shows the list with its first entry.
         return Click(dialog, CMidiSelectionDialog::IDC_VOICES_ALL);
       },
       [&] {
         EXPECT_TRUE(dialog.m_Voices.IsWindowVisible());
         EXPECT_EQ(dialog.m_Voices.GetSelCount(), 1);
         EXPECT_EQ(dialog.m_Voices.GetSel(0), 1);
         std::vector<uint8_t> px;
         int w = 0, h = 0;
         if (dialog.PlatformWindow()->contentView()->capture(&px, &w, &h)) {
           EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-selection-dialog.png", px.data(), w,
                                      h, size_t(w) * 4));
         }
         return Click(dialog, CMidiSelectionDialog::IDC_TIME_FULL);
       },
       [&] {
         EXPECT_EQ(dialog.IsDlgButtonChecked(CMidiSelectionDialog::IDC_TIME_FULL), 0u);
         EXPECT_EQ(Text(dialog, CMidiSelectionDialog::IDC_TIME_TO), start);
         EXPECT_EQ(dialog.m_Tracks.GetSelCount(), 0);
         return Click(dialog, IDCANCEL);
       }});
  EXPECT_EQ(result, IDCANCEL);
  // Cancel leaves the model's selection as it was.
  EXPECT_TRUE(strings->IsSelected());
}

// A text that does not parse is refused and the field keeps its last good
// text; a to time typed before the from time moves from there when the
// field is left; a spin steps by a quarter (the division, without a view).
TEST_F(MidiSelectionDialogTest, TypedTimesAreRefusedOrKeptInOrder) {
  CMidiSelectionDialog dialog(&doc.midi, nullptr);
  auto field = [&](int id) { return Field(dialog, id); };
  auto type = [&](int id, const char* text) { return Type(dialog, id, text); };
  auto leave = [&] { Leave(dialog); };
  const int from = CMidiSelectionDialog::IDC_TIME_FROM, to = CMidiSelectionDialog::IDC_TIME_TO;
  const INT_PTR result = Run(
      dialog, {[&] { return Shown(dialog); },
               [&] {
                 EXPECT_TRUE(type(from, "2:1:0"));
                 leave();
                 EXPECT_EQ(dialog.m_nFrom, 480);
                 EXPECT_EQ(Text(dialog, from), "2:1:0000");
                 type(from, "x");
                 EXPECT_EQ(Text(dialog, from), "2:1:0000");
                 EXPECT_EQ(dialog.m_nFrom, 480);
                 EXPECT_TRUE(type(to, "1:2:0"));
                 leave();
                 EXPECT_EQ(dialog.m_nTo, 120);
                 EXPECT_EQ(dialog.m_nFrom, 120);
                 EXPECT_EQ(Text(dialog, from), "1:2:0000");
                 // An empty span leaves no track chosen.
                 EXPECT_EQ(dialog.m_Tracks.GetSelCount(), 0);
                 return plat::pressControlArrow(field(CMidiSelectionDialog::IDC_SPIN_TO), true);
               },
               [&] {
                 EXPECT_EQ(dialog.m_nTo, 240);
                 EXPECT_EQ(Text(dialog, to), "1:3:0000");
                 // A span again: every track takes part.
                 EXPECT_EQ(dialog.m_Tracks.GetSelCount(), dialog.m_Tracks.GetCount());
                 EXPECT_EQ(dialog.IsDlgButtonChecked(CMidiSelectionDialog::IDC_TRACKS_ALL), 1u);
                 return Click(dialog, IDCANCEL);
               }});
  EXPECT_EQ(result, IDCANCEL);
}

// OK selects, in the chosen tracks, the events of the span on the chosen
// channels, after clearing what was selected; with no time typed it
// selects nothing; Select All selects every event of every track and
// closes the dialog.
TEST_F(MidiSelectionDialogTest, OkSelectsTheMatchingEventsOfTheChosenTracks) {
  enum Action { kRange, kUntouched, kSelectAll };
  struct Case {
    const char* name;
    Action action;
    std::string piano, strings;
  } cases[] = {
      {"the first bar's first three beats of channel 3 in Strings", kRange, "", "3:3"},
      {"no time typed", kUntouched, "", ""},
      {"select all", kSelectAll, "1:8", "2:8 3:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.midi.UnselectAll(true);
    piano->SelectAll(true);  // cleared by OK
    CMidiSelectionDialog dialog(&doc.midi, nullptr);
    std::vector<std::function<bool()>> steps = {[&] { return Shown(dialog); }};
    if (c.action == kSelectAll) {
      steps.push_back([&] { return Click(dialog, CMidiSelectionDialog::IDC_SELECT_ALL); });
    } else if (c.action == kUntouched) {
      steps.push_back([&] {
        dialog.m_Tracks.SetSel(TrackItem(dialog, strings), TRUE);
        return Click(dialog, IDOK);
      });
    } else {
      steps.push_back([&] {
        Type(dialog, CMidiSelectionDialog::IDC_TIME_FROM, "1:1:0");
        Type(dialog, CMidiSelectionDialog::IDC_TIME_TO, "1:3:0");
        Leave(dialog);
        dialog.m_Tracks.SetSel(-1, FALSE);
        dialog.m_Tracks.SetSel(TrackItem(dialog, strings), TRUE);
        return Click(dialog, CMidiSelectionDialog::IDC_VOICES_ALL);
      });
      steps.push_back([&] {
        dialog.m_Voices.SetSel(0, FALSE);
        dialog.m_Voices.SetSel(2, TRUE);
        return Click(dialog, IDOK);
      });
    }
    EXPECT_EQ(Run(dialog, steps), IDOK);
    EXPECT_EQ(SelectedNotes(piano), c.piano);
    EXPECT_EQ(SelectedNotes(strings), c.strings);
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
