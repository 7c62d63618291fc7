// The MIDI views' velocity-and-duration and paste-special commands, driven
// through their dialogs with real clicks under the private X server, on MIDI
// files and on the track of a score: each edit is one undo step that gives
// the file (or the score, byte for byte) back. An edit of a score's track is
// converted back into the score.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/windows/CComboBox.h"
#include "midi-ui/CMidiEventList.h"
#include "midi-ui/CMidiEventListBox.h"
#include "midi-ui/CMidiFileDialog.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiOverView.h"
#include "midi-ui/CMidiPasteDialog.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiSystemDialog.h"
#include "midi-ui/CMidiTrackDialog.h"
#include "midi-ui/CMidiVelocityDurationDialog.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/smf/CMidiFileWriter.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"

using test_support::pumpUntil;

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
const std::string kTracks = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-2-tracks-type-1.mid";
const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

bool Click(CDialog* dialog, int id) {
  CWnd* control = dialog->GetDlgItem(id);
  return control != nullptr && plat::clickControl(control->PlatformView());
}

// Typing: the new text and the edit's change notice.
void Type(CDialog* dialog, int id, const char* text) {
  dialog->SetDlgItemText(id, text);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(dialog->GetDlgItem(id)->GetSafeHwnd()));
}

std::string Text(CDialog* dialog, int id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return text.GetString();
}

bool HasNotes(CMidiTrack* t) {
  for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (e->GetStatus() == 0x90) return true;
  return false;
}

// {track, start, length, pitch, velocity} of every sounding note of a part.
using Note = std::array<long, 5>;
std::vector<Note> Notes(CMidiPart* part) {
  std::vector<Note> notes;
  for (int i = 0; i < part->GetNumTracks(false); ++i) {
    CMidiTrack* t = part->GetTrack(unsigned(i));
    for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents()) {
        auto* n = dynamic_cast<CMidiNote*>(e);
        if (n == nullptr || e->GetStatus() != 0x90 || n->GetPrevTiedNote() != nullptr) continue;
        notes.push_back({i, n->GetAbsTime(MIDI_TIME_DISPLAY), n->GetTotalDuration(MIDI_TIME_DISPLAY), n->GetPitch(),
                         n->GetVelocity(MIDI_TIME_DISPLAY)});
      }
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

std::string ScoreBytes(CScore* score) {
  CQVFSaver saver{CString("")};
  score->Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::string bytes(data, data + length);
  delete[] data;
  return bytes;
}

class MidiEditDialogs : public RunningApplication {
 protected:
  COrkenna4Doc* Open(const std::string& path) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    midi = doc != nullptr ? doc->GetMidi() : nullptr;
    return doc;
  }
  CMidiPianoRoll* PianoRoll(COrkenna4Doc* doc) {
    track = midi->GetNextTrack(nullptr);
    while (track != nullptr && !HasNotes(track)) track = midi->GetNextTrack(track);
    if (track == nullptr) return nullptr;
    auto* view = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, nullptr, track));
    if (view == nullptr || !pumpUntil([&] { return view->GetPaintedCount() > 0; })) return nullptr;
    view->SetNoteSnap(22401);  // no grid
    return view;
  }
  // The document's overview, once it has painted; null when it does not.
  CMidiOverView* Overview(COrkenna4Doc* doc) {
    auto* view = dynamic_cast<CMidiOverView*>(doc->NewMidiView(MIDI_VIEW_OVERVIEW, nullptr, nullptr));
    if (view == nullptr || !pumpUntil([&] { return view->GetPaintedCount() > 0; })) return nullptr;
    return view;
  }
  CUndoManager* Undo() const { return midi->GetOperator()->GetUndoManager(); }

  CMidi* midi = nullptr;
  CMidiTrack* track = nullptr;
};

}  // namespace

// The dialog's percentages scale the selected notes: velocity 150 % stops at
// 127, duration 50 % halves (rounded); Cancel, or OK with both at 100,
// changes nothing and records nothing.
TEST_F(MidiEditDialogs, VelocityAndDurationScaleTheSelectedNotesAsOneUndoStep) {
  struct Case {
    const char* what;
    const char* velocity;
    const char* duration;
    int button;
    double v, d;  // the factors expected to apply; 0 for none
  } const cases[] = {
      {"louder and shorter", "150", "50", IDOK, 1.5, 0.5},
      {"both at 100", "100", "100", IDOK, 0, 0},
      {"cancelled", "150", "50", IDCANCEL, 0, 0},
  };
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  CMidiPianoRoll* view = PianoRoll(doc);
  ASSERT_NE(view, nullptr);
  // New events of a MIDI-only track play on the channel chosen.
  view->SetSelectedVoiceOrChannel(5);
  ASSERT_NE(view->GetSelectedInstrument(), nullptr);
  EXPECT_EQ(view->GetSelectedInstrument()->GetChannel(), 5);
  view->SetSelectedVoiceOrChannel(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->SendMessage(WM_COMMAND, CMidiPianoRoll::ID_EDIT_SELECT_ALL, 0);
    const std::vector<Note> before = Notes(track->GetPart());
    const int steps = Undo()->GetUndoStackLength();
    std::string shownVelocity, shownDuration;
    Ticker user({[&] {
                   auto* dialog = RunningDialog<CMidiVelocityDurationDialog>();
                   if (dialog == nullptr) return false;
                   shownVelocity = Text(dialog, CMidiVelocityDurationDialog::IDC_VELOCITY);
                   shownDuration = Text(dialog, CMidiVelocityDurationDialog::IDC_DURATION);
                   Type(dialog, CMidiVelocityDurationDialog::IDC_VELOCITY, c.velocity);
                   Type(dialog, CMidiVelocityDurationDialog::IDC_DURATION, c.duration);
                   return true;
                 },
                 [&] { return Click(RunningDialog<CMidiVelocityDurationDialog>(), c.button); }});
    view->SendMessage(WM_COMMAND, CMidiPianoRoll::ID_EDIT_VELOCITY_DURATION, 0);
    ASSERT_TRUE(user.Done());
    EXPECT_EQ(shownVelocity, "100");
    EXPECT_EQ(shownDuration, "100");
    const std::vector<Note> after = Notes(track->GetPart());
    if (c.v == 0) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
      continue;
    }
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i][4], std::min(127L, long(c.v * double(before[i][4]) + 0.5))) << "note " << i;
      EXPECT_EQ(after[i][2], std::max(1L, long(c.d * double(before[i][2]) + 0.5))) << "note " << i;
    }
    EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
    Undo()->Undo();
    EXPECT_EQ(Notes(track->GetPart()), before);
  }
}

// Paste special from the overview: the dialog opens at the edit mark with
// one copy, the mixing mode and the copied track; two inserted copies of a
// track move what follows right by twice the copy's length, as one step.
TEST_F(MidiEditDialogs, PasteSpecialInsertsTheChosenCopiesAsOneUndoStep) {
  COrkenna4Doc* doc = Open(kTracks);
  ASSERT_NE(doc, nullptr);
  CMidiOverView* view = Overview(doc);
  ASSERT_NE(view, nullptr);
  CMidiPart* part = view->GetDisplayedPart();
  int line = -1;
  for (int i = view->GetFirstLine(); i < part->GetNumTracks(false) && line < 0; ++i)
    if (HasNotes(part->GetTrack(unsigned(i)))) line = i;
  ASSERT_GE(line, 0);
  midi->UnselectAll(true);
  part->GetTrack(unsigned(line))->SelectAll(true);
  view->SendMessage(WM_COMMAND, CMidiOverView::ID_EDIT_COPY, 0);
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  ASSERT_FALSE(clipboard->IsEmpty());
  const long length = clipboard->GetLength();
  ASSERT_GT(length, 0);
  midi->SetEditMarkTime(0);
  const std::vector<Note> before = Notes(part);
  const int steps = Undo()->GetUndoStackLength();

  std::string start, repeat, refused;
  int mode = -1;
  CMidiTrack* shownTrack = nullptr;
  UINT intoCopied = 9;
  Ticker user({[&] {
                 auto* dialog = RunningDialog<CMidiPasteDialog>();
                 if (dialog == nullptr) return false;
                 start = Text(dialog, CMidiPasteDialog::IDC_START);
                 repeat = Text(dialog, CMidiPasteDialog::IDC_REPEAT);
                 intoCopied = dialog->IsDlgButtonChecked(CMidiPasteDialog::IDC_INTO_COPIED);
                 const int item = dialog->m_TrackList.GetCurSel();
                 shownTrack = item >= 0 ? reinterpret_cast<CMidiTrack*>(dialog->m_TrackList.GetItemData(item)) : nullptr;
                 // "0" is refused, the arrows count up.
                 Type(dialog, CMidiPasteDialog::IDC_REPEAT, "0");
                 refused = Text(dialog, CMidiPasteDialog::IDC_REPEAT);
                 dialog->OnSpin(CMidiPasteDialog::IDC_REPEAT_SPIN, 1);
                 return Click(dialog, CMidiPasteDialog::IDC_MODE + 4);  // insert
               },
               [&] {
                 auto* dialog = RunningDialog<CMidiPasteDialog>();
                 mode = dialog->IsDlgButtonChecked(CMidiPasteDialog::IDC_MODE + 4) ? 3 : -1;
                 return Click(dialog, IDOK);
               }});
  view->SendMessage(WM_COMMAND, CMidiOverView::ID_EDIT_PASTE_SPECIAL, 0);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(start, std::string(part->GetStringForTime(0).GetString()));
  EXPECT_EQ(repeat, "1");
  EXPECT_EQ(refused, "1");
  EXPECT_EQ(intoCopied, 1u);
  EXPECT_EQ(shownTrack, part->GetTrack(unsigned(line)));
  EXPECT_EQ(mode, 3);

  std::vector<Note> expected;
  for (const Note& n : before) {
    Note moved = n;
    moved[1] += 2 * length;
    expected.push_back(moved);
    if (n[0] == line)
      for (int k = 0; k < 2; ++k) {
        Note copy = n;
        copy[1] = n[1] - clipboard->GetStart() + k * length;
        expected.push_back(copy);
      }
  }
  std::sort(expected.begin(), expected.end());
  const std::vector<Note> after = Notes(part);
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i][0], expected[i][0]) << i;
    EXPECT_EQ(after[i][1], expected[i][1]) << i;
    EXPECT_EQ(after[i][3], expected[i][3]) << i;
  }
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  Undo()->Undo();
  EXPECT_EQ(Notes(part), before);
}

// A score's track: the halved durations and the snapping in the piano roll
// are converted back into the score inside the same undo step, and the undo
// gives the score back byte for byte.
TEST_F(MidiEditDialogs, AnEditOfAScoresTrackIsConvertedBackIntoTheScore) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetScore(), nullptr);
  CMidiPianoRoll* view = PianoRoll(doc);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(track->GetCorrespondingStaff(), nullptr);
  const std::string score = ScoreBytes(doc->GetScore());
  const std::vector<Note> before = Notes(track->GetPart());
  const int steps = Undo()->GetUndoStackLength();

  view->SendMessage(WM_COMMAND, CMidiPianoRoll::ID_EDIT_SELECT_ALL, 0);
  ASSERT_TRUE(view->CMidiPerTrackView::ChangeVD(1.0, 0.5));
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  EXPECT_NE(ScoreBytes(doc->GetScore()), score) << "the score follows";
  // The track is built again from the new notation: as many notes start
  // where they started, none longer than before and some shorter.
  const std::vector<Note> after = Notes(track->GetPart());
  long shorter = 0, longer = 0;
  for (const Note& n : after) {
    auto was = std::find_if(before.begin(), before.end(),
                            [&](const Note& b) { return b[0] == n[0] && b[1] == n[1] && b[3] == n[3]; });
    ASSERT_NE(was, before.end()) << "a note at " << n[1];
    shorter += n[2] < (*was)[2];
    longer += n[2] > (*was)[2];
  }
  EXPECT_GT(shorter, 0);
  EXPECT_EQ(longer, 0);
  Undo()->Undo();
  EXPECT_TRUE(ScoreBytes(doc->GetScore()) == score) << "the undo gives the score back byte for byte";
  EXPECT_EQ(Notes(track->GetPart()), before);
}

// A paste in the event list of a score's track: the score takes the pasted
// notes inside the same undo step, and the undo gives the score back byte
// for byte.
TEST_F(MidiEditDialogs, APasteInTheEventListOfAScoresTrackReachesTheScore) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetScore(), nullptr);
  ASSERT_NE(PianoRoll(doc), nullptr);  // the first track with notes
  ASSERT_NE(track->GetCorrespondingStaff(), nullptr);
  auto* view = dynamic_cast<CMidiEventList*>(doc->NewMidiView(MIDI_VIEW_EVENT_LIST, nullptr, track));
  ASSERT_NE(view, nullptr);
  CMidiEventListBox& list = view->GetList();
  ASSERT_TRUE(pumpUntil([&] { return list.GetCount() > 0; }));
  const std::vector<Note> before = Notes(track->GetPart());
  view->SendMessage(WM_COMMAND, 57642, 0);  // select all
  view->SendMessage(WM_COMMAND, 57634, 0);  // copy
  // The caret on the last note's row: the paste goes in at its time.
  int row = list.GetCount() - 1;
  while (row > 0 && static_cast<CMidiTrackEvent*>(list.GetItemDataPtr(row))->GetStatus() != 0x90) --row;
  list.SetCaretIndex(row);
  ASSERT_EQ(list.GetCurEvent(), list.GetItemDataPtr(row));
  const std::string score = ScoreBytes(doc->GetScore());
  const int steps = Undo()->GetUndoStackLength();
  view->SendMessage(WM_COMMAND, 57637, 0);  // paste
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  EXPECT_GT(Notes(track->GetPart()).size(), before.size());
  EXPECT_NE(ScoreBytes(doc->GetScore()), score) << "the score follows";
  Undo()->Undo();
  const std::string back = ScoreBytes(doc->GetScore());
  size_t at = 0;
  while (at < back.size() && at < score.size() && back[at] == score[at]) ++at;
  EXPECT_TRUE(back == score) << "the undo gives the score back byte for byte " << back.size() << " " << score.size() << " at " << at;
  EXPECT_EQ(Notes(track->GetPart()), before);
}

// The track dialog from a right click on a track's name in the overview:
// a transposition out of -64..64 is put back; OK renames and transposes
// (one undo step each); Duplicate makes a copy of the track with the typed
// name and renames the source too; Delete removes the track.
TEST_F(MidiEditDialogs, TheTrackDialogRenamesTransposesDuplicatesAndDeletes) {
  struct Case {
    const char* what;
    int button;
    const char* name;
    const char* transpose;
    int tracks;  // tracks added (negative: removed)
    int steps;   // undo steps
    int shift;   // semitones the track's notes moved
  } const cases[] = {
      {"renamed and transposed", IDOK, "Melody", "12", 0, 2, 12},
      {"duplicated", CMidiTrackDialog::IDC_DUPLICATE, "Copy", "0", 1, 2, 0},
      {"deleted", CMidiTrackDialog::IDC_DELETE, nullptr, nullptr, -1, 1, 0},
      {"cancelled", IDCANCEL, "Nothing", "5", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COrkenna4Doc* doc = Open(kTracks);
    ASSERT_NE(doc, nullptr);
    CMidiOverView* view = Overview(doc);
    ASSERT_NE(view, nullptr);
    CMidiPart* part = view->GetDisplayedPart();
    int line = -1;
    for (int i = view->GetFirstLine(); i < part->GetNumTracks(false) && line < 0; ++i)
      if (HasNotes(part->GetTrack(unsigned(i)))) line = i;
    ASSERT_GE(line, 0);
    CMidiTrack* chosen = part->GetTrack(unsigned(line));
    const std::string oldName = chosen->GetName().GetString();
    const int tracks = part->GetNumTracks(false);
    const std::vector<Note> before = Notes(part);
    const int steps = Undo()->GetUndoStackLength();

    std::string refused;
    bool tempoLike = true;
    Ticker user({[&] {
                   auto* dialog = RunningDialog<CMidiTrackDialog>();
                   if (dialog == nullptr) return false;
                   tempoLike = !dialog->GetDlgItem(CMidiTrackDialog::IDC_PIANO)->IsWindowEnabled();
                   Type(dialog, CMidiTrackDialog::IDC_TRANSPOSE, "65");
                   refused = Text(dialog, CMidiTrackDialog::IDC_TRANSPOSE);
                   if (c.name != nullptr) Type(dialog, CMidiTrackDialog::IDC_NAME, c.name);
                   if (c.transpose != nullptr) Type(dialog, CMidiTrackDialog::IDC_TRANSPOSE, c.transpose);
                   return true;
                 },
                 [&] { return Click(RunningDialog<CMidiTrackDialog>(), c.button); }});
    const CRect band = view->LogicToScreen(view->GetLineRects()[size_t(line)].front());
    const CPoint name(view->GetLeftMargin() / 2, band.CenterPoint().y);
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(name.x, name.y));
    ASSERT_TRUE(user.Done());
    EXPECT_EQ(refused, "0");
    EXPECT_FALSE(tempoLike) << "a track with notes offers its piano roll";
    EXPECT_EQ(part->GetNumTracks(false), tracks + c.tracks);
    EXPECT_EQ(Undo()->GetUndoStackLength(), steps + c.steps);
    if (c.tracks >= 0) {
      EXPECT_EQ(std::string(chosen->GetName().GetString()), c.steps > 0 ? std::string(c.name) : oldName);
      std::vector<Note> expected;
      for (const Note& n : before) {
        Note moved = n;
        if (n[0] == line) moved[3] += c.shift;
        expected.push_back(moved);
        if (c.tracks == 1 && n[0] == line) {
          Note copy = n;
          copy[0] = tracks;
          expected.push_back(copy);
        }
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Notes(part), expected);
      if (c.tracks == 1) {
        EXPECT_EQ(std::string(part->GetTrack(unsigned(tracks))->GetName().GetString()), c.name);
      }
    }
    while (Undo()->GetUndoStackLength() > steps) Undo()->Undo();
    EXPECT_EQ(part->GetNumTracks(false), tracks);
    EXPECT_EQ(Notes(part), before);
    app->CloseAllDocuments(FALSE);
  }
}

// A note drawn with the right button on a score's track goes into the score
// (in the voice chosen in the corner list) as the one undo step; the undo
// gives the score back byte for byte.
TEST_F(MidiEditDialogs, ANoteDrawnOnAScoresTrackGoesIntoTheScore) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  CMidiPianoRoll* view = PianoRoll(doc);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(track->GetCorrespondingStaff(), nullptr);
  const std::vector<Note> before = Notes(track->GetPart());
  long pitch = 0;
  for (const Note& n : before) pitch = std::max(pitch, n[3]);
  view->SetSelectedVoiceOrChannel(1);  // the second voice, empty here
  EXPECT_EQ(view->GetSelectedInstrument(), track->GetCorrespondingStaff()->GetInstrument(1));
  const long quarter = midi->GetDivision();
  const int y = CMidiPianoRoll::GetLogicYPosForPitch(int(pitch)) + 128;
  const CPoint from = view->LogicToScreen(CPoint(0, y)), to = view->LogicToScreen(CPoint(int(quarter), y));
  auto draw = [&] {
    view->UpdateHover(from);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(from.x, from.y));
    view->SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(to.x, to.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  };
  // The first note of a voice gives the voice's instrument its playing
  // channel, which stays (the instruments' assignment is no undo step): the
  // comparison starts after one note drawn and undone.
  draw();
  Undo()->Undo();
  const std::string score = ScoreBytes(doc->GetScore());
  const int steps = Undo()->GetUndoStackLength();
  draw();

  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  EXPECT_NE(ScoreBytes(doc->GetScore()), score) << "the score takes the note";
  const std::vector<Note> after = Notes(track->GetPart());
  EXPECT_EQ(after.size(), before.size() + 1);
  const bool drawn = std::any_of(after.begin(), after.end(), [&](const Note& n) {
    return n[1] == 0 && n[2] == quarter && n[3] == pitch && std::find(before.begin(), before.end(), n) == before.end();
  });
  EXPECT_TRUE(drawn) << "a quarter note of pitch " << pitch << " at the start, built again from the score";
  Undo()->Undo();
  EXPECT_TRUE(ScoreBytes(doc->GetScore()) == score) << "the undo gives the score back byte for byte";
  EXPECT_EQ(Notes(track->GetPart()), before);
}

// The file settings from the overview's menu command: the dialog shows the
// first bar's metre, key and tempo; a tempo of "0" is put back, "007" reads
// as 7 when the field is left and 350 widens the tempo bar; OK with 6/8,
// three flats, 90 beats a minute and 240 ticks a quarter changes the part
// as one undo step, and the undo gives every value back.
TEST_F(MidiEditDialogs, TheFileSettingsChangeTheFirstBarTempoAndDivisionAsOneUndoStep) {
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  CMidiOverView* view = Overview(doc);
  ASSERT_NE(view, nullptr);
  CMidiPart* part = view->GetDisplayedPart();
  ASSERT_NE(part, nullptr);
  CMidiSystem* first = part->GetFirstSystem();
  ASSERT_NE(first, nullptr);
  auto values = [&] {
    const CMidiMetaKeySignature* key = part->GetFirstSystem()->GetKeySignature();
    const CMidiTempo* tempo = midi->GetFirstTempo();
    return std::array<long, 5>{part->GetFirstSystem()->GetNumerator(), part->GetFirstSystem()->GetDenominator(),
                               key != nullptr ? key->GetKey() : 0, tempo != nullptr ? tempo->GetBPM() : 0,
                               midi->GetDivision()};
  };
  const std::array<long, 5> before = values();
  ASSERT_NE(before, (std::array<long, 5>{6, 8, -3, 90, 240}));
  const int steps = Undo()->GetUndoStackLength();

  std::string numerator, denominator, tempo, division, zeroRefused, sevenRead;
  int key = -1, widest = 0;
  auto combo = [](CDialog* dialog, int id) { return dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)); };
  auto leave = [](CDialog* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(dialog->GetDlgItem(id)->GetSafeHwnd()));
  };
  Ticker user({[&] {
                 auto* dialog = RunningDialog<CMidiFileDialog>();
                 if (dialog == nullptr) return false;
                 numerator = Text(dialog, CMidiFileDialog::IDC_NUMERATOR);
                 denominator = Text(dialog, CMidiFileDialog::IDC_DENOMINATOR);
                 key = combo(dialog, CMidiFileDialog::IDC_KEY)->GetCurSel();
                 tempo = Text(dialog, CMidiFileDialog::IDC_TEMPO);
                 division = Text(dialog, CMidiFileDialog::IDC_DIVISION);
                 Type(dialog, CMidiFileDialog::IDC_TEMPO, "0");
                 zeroRefused = Text(dialog, CMidiFileDialog::IDC_TEMPO);
                 Type(dialog, CMidiFileDialog::IDC_TEMPO, "007");
                 leave(dialog, CMidiFileDialog::IDC_TEMPO);
                 sevenRead = Text(dialog, CMidiFileDialog::IDC_TEMPO);
                 Type(dialog, CMidiFileDialog::IDC_TEMPO, "350");
                 leave(dialog, CMidiFileDialog::IDC_TEMPO);
                 int low = 0;
                 dialog->m_TempoBar.GetScrollRange(&low, &widest);
                 Type(dialog, CMidiFileDialog::IDC_TEMPO, "90");
                 leave(dialog, CMidiFileDialog::IDC_TEMPO);
                 combo(dialog, CMidiFileDialog::IDC_NUMERATOR)->SetCurSel(5);
                 combo(dialog, CMidiFileDialog::IDC_DENOMINATOR)->SetCurSel(3);
                 combo(dialog, CMidiFileDialog::IDC_KEY)->SetCurSel(4);
                 dialog->SetDlgItemText(CMidiFileDialog::IDC_DIVISION, "240");
                 return true;
               },
               [&] { return Click(RunningDialog<CMidiFileDialog>(), IDOK); }});
  view->SendMessage(WM_COMMAND, CMidiView::ID_FILE_SETTINGS, 0);
  ASSERT_TRUE(user.Done());

  EXPECT_EQ(numerator, std::to_string(before[0]));
  EXPECT_EQ(denominator, std::to_string(before[1]));
  EXPECT_EQ(key, before[2] + 7);
  EXPECT_EQ(tempo, std::to_string(before[3]));
  EXPECT_EQ(division, std::to_string(before[4]));
  EXPECT_EQ(zeroRefused, tempo) << "a tempo of zeros is put back";
  EXPECT_EQ(sevenRead, "7");
  EXPECT_EQ(widest, 350) << "the tempo bar widens to a tempo typed above it";
  EXPECT_EQ(values(), (std::array<long, 5>{6, 8, -3, 90, 240}));
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  Undo()->Undo();
  EXPECT_EQ(values(), before);
}

// A real double click on a bar's number in the overview's top band opens the
// bar dialog on that bar's metre, key and tempo (the tempo bar widens to a
// tempo typed above it). OK changes that bar alone as one undo step, and the
// undo gives the values back; OK with the metre as it was changes only key
// and tempo, and its undo gives the file back byte for byte (the model's
// undo of a metre keeps a time-signature event it had to make). Cancel
// changes nothing and records nothing.
TEST_F(MidiEditDialogs, ADoubleClickOnABarNumberEditsThatBarAsOneUndoStep) {
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  CMidiOverView* view = Overview(doc);
  ASSERT_NE(view, nullptr);
  CMidiPart* part = view->GetDisplayedPart();
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->GetFirstSystem()->GetNextSystem(), nullptr);

  const std::string file = ::testing::TempDir() + "bar-dialog-" + std::to_string(::getpid()) + ".mid";
  auto bytes = [&] {
    CMidiFileWriter writer(midi);
    if (!writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(file.c_str()))) return std::string();
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // {numerator, denominator, key, tempo} of a bar.
  auto values = [&](CMidiSystem* bar) {
    const CMidiMetaKeySignature* key = bar->GetKeySignature();
    const CMidiTempo* tempo = midi->GetLastTempoForTime(bar->GetStartTime() + 1);
    if (tempo == nullptr) tempo = midi->GetDefaultTempoEvent();
    return std::array<long, 4>{bar->GetNumerator(), bar->GetDenominator(), key != nullptr ? key->GetKey() : 0,
                               tempo != nullptr ? tempo->GetBPM() : 0};
  };
  struct Case {
    const char* what;
    int bar;  // from 0
    int button;
    bool metre;  // 2/2 chosen, else the metre left as it is
  } const cases[] = {{"second bar, cancelled", 1, IDCANCEL, true},
                     {"second bar", 1, IDOK, true},
                     {"first bar, key and tempo", 0, IDOK, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& bars = view->GetLineRects()[size_t(view->GetFirstLine())];
    ASSERT_GT(bars.size(), size_t(c.bar));
    const CMidiMeasureRect& chunk = *std::next(bars.begin(), c.bar);
    CMidiSystem* bar = chunk.m_pMeasure->GetSystem();
    CMidiSystem* other = c.bar == 0 ? bar->GetNextSystem() : bar->GetPrevSystem();
    const CRect cell = view->LogicToScreen(chunk);
    const std::array<long, 4> before = values(bar), otherBefore = values(other);
    const std::array<long, 4> edited{c.metre ? 2 : before[0], c.metre ? 2 : before[1], -3, 400};
    ASSERT_NE(before, edited);
    const std::string original = bytes();
    ASSERT_FALSE(original.empty());
    const int steps = Undo()->GetUndoStackLength();

    std::string numerator, denominator, tempo;
    int key = -1, widest = 0;
    auto combo = [](CDialog* dialog, int id) { return dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)); };
    Ticker user({[&] {
                   auto* dialog = RunningDialog<CMidiSystemDialog>();
                   if (dialog == nullptr) return false;
                   numerator = Text(dialog, CMidiSystemDialog::IDC_NUMERATOR);
                   denominator = Text(dialog, CMidiSystemDialog::IDC_DENOMINATOR);
                   key = combo(dialog, CMidiSystemDialog::IDC_KEY)->GetCurSel();
                   tempo = Text(dialog, CMidiSystemDialog::IDC_TEMPO);
                   Type(dialog, CMidiSystemDialog::IDC_TEMPO, "400");
                   dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CMidiSystemDialog::IDC_TEMPO, EN_KILLFOCUS),
                                       LPARAM(dialog->GetDlgItem(CMidiSystemDialog::IDC_TEMPO)->GetSafeHwnd()));
                   int low = 0;
                   dialog->m_TempoBar.GetScrollRange(&low, &widest);
                   if (c.metre) {
                     combo(dialog, CMidiSystemDialog::IDC_NUMERATOR)->SetCurSel(1);
                     combo(dialog, CMidiSystemDialog::IDC_DENOMINATOR)->SetCurSel(1);
                   }
                   combo(dialog, CMidiSystemDialog::IDC_KEY)->SetCurSel(4);
                   // The dialog as the user sees it, kept as midi-bar-dialog.png.
                   std::vector<uint8_t> px;
                   int w = 0, h = 0;
                   plat::Window* window = dialog->PlatformWindow();
                   if (c.bar == 1 && c.button == IDCANCEL && window != nullptr &&
                       window->contentView()->capture(&px, &w, &h))
                     plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-bar-dialog.png", px.data(), w, h,
                                    size_t(w) * 4);
                   return true;
                 },
                 [&] { return Click(RunningDialog<CMidiSystemDialog>(), c.button); }});
    plat::View* v = view->PlatformView();
    // A click elsewhere first, so that the two clicks on the number count
    // as a double click of their own.
    const plat::Point elsewhere{double(cell.left + 2), double(cell.CenterPoint().y)};
    const plat::Point number{double(cell.CenterPoint().x), double(view->GetTopMargin() / 2)};
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, elsewhere, 1));
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, elsewhere, 1));
    for (int click = 0; click < 2; ++click) {
      ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, number, 1));
      ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, number, 1));
    }
    ASSERT_TRUE(user.Done()) << "the double click opened the bar dialog";

    EXPECT_EQ(numerator, std::to_string(before[0]));
    EXPECT_EQ(denominator, std::to_string(before[1]));
    EXPECT_EQ(key, before[2] + 7);
    EXPECT_EQ(tempo, std::to_string(before[3]));
    EXPECT_EQ(widest, 400) << "the tempo bar widens to a tempo typed above it";
    if (c.button == IDCANCEL) {
      EXPECT_EQ(values(bar), before);
      EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
      EXPECT_TRUE(bytes() == original);
      continue;
    }
    EXPECT_EQ(values(bar), edited);
    if (c.bar > 0) {
      EXPECT_EQ(values(other)[0], otherBefore[0]) << "the bar before keeps its metre";
      EXPECT_EQ(values(other)[1], otherBefore[1]);
    }
    EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
    Undo()->Undo();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    EXPECT_EQ(values(bar), before);
    EXPECT_EQ(values(other), otherBefore);
    if (!c.metre) { EXPECT_TRUE(bytes() == original) << "the undo gives the file back byte for byte"; }
  }
  std::filesystem::remove(file);
}

// A real double click in the overview's corner box, above the track names,
// opens the file settings; Cancel there records nothing.
TEST_F(MidiEditDialogs, ADoubleClickInTheCornerOpensTheFileSettings) {
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  CMidiOverView* view = Overview(doc);
  ASSERT_NE(view, nullptr);
  const int steps = Undo()->GetUndoStackLength();
  bool barDialog = false;
  Ticker user({[&] {
                 barDialog = barDialog || RunningDialog<CMidiSystemDialog>() != nullptr;
                 return RunningDialog<CMidiFileDialog>() != nullptr;
               },
               [&] { return Click(RunningDialog<CMidiFileDialog>(), IDCANCEL); }});
  const plat::Point corner{double(view->GetLeftMargin() / 2), double(view->GetTopMargin() / 2)};
  for (int click = 0; click < 2; ++click) {
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, corner, 1));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, corner, 1));
  }
  ASSERT_TRUE(user.Done()) << "the double click opened the file settings";
  EXPECT_FALSE(barDialog);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
}

// In a piano roll the bar dialog's key goes to the bar's measure of the
// track shown, not to the other tracks; the undo gives the file back byte
// for byte.
TEST_F(MidiEditDialogs, ThePianoRollsBarDialogSetsTheKeyOfItsOwnTrack) {
  COrkenna4Doc* doc = Open(kTracks);
  ASSERT_NE(doc, nullptr);
  CMidiPianoRoll* view = PianoRoll(doc);
  ASSERT_NE(view, nullptr);
  const auto& bars = view->GetLineRects().front();
  ASSERT_GE(bars.size(), 2u);
  const CMidiMeasureRect& chunk = *std::next(bars.begin());
  CMidiSystem* bar = chunk.m_pMeasure->GetSystem();
  CMidiPart* part = bar->GetPart();
  ASSERT_GE(part->GetNumTracks(false), 2);
  auto keys = [&] {
    std::vector<int> out;
    for (int i = 0; i < part->GetNumTracks(false); ++i) {
      const CMidiMetaKeySignature* key = bar->GetKeySignature(i);
      out.push_back(key != nullptr ? key->GetKey() : 0);
    }
    return out;
  };
  const std::vector<int> before = keys();
  std::vector<int> expected = before;
  expected[size_t(part->FindTrack(track))] = -3;
  ASSERT_NE(expected, before);
  const std::string file = ::testing::TempDir() + "bar-dialog-roll-" + std::to_string(::getpid()) + ".mid";
  auto bytes = [&] {
    CMidiFileWriter writer(midi);
    if (!writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(file.c_str()))) return std::string();
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string original = bytes();
  const int steps = Undo()->GetUndoStackLength();
  Ticker user({[&] {
                 auto* dialog = RunningDialog<CMidiSystemDialog>();
                 if (dialog == nullptr) return false;
                 dynamic_cast<CComboBox*>(dialog->GetDlgItem(CMidiSystemDialog::IDC_KEY))->SetCurSel(4);
                 return true;
               },
               [&] { return Click(RunningDialog<CMidiSystemDialog>(), IDOK); }});
  const CRect cell = view->LogicToScreen(chunk);
  const plat::Point number{double(cell.CenterPoint().x), double(view->GetTopMargin() / 2)};
  for (int click = 0; click < 2; ++click) {
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, number, 1));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, number, 1));
  }
  ASSERT_TRUE(user.Done()) << "the double click opened the bar dialog";
  EXPECT_EQ(keys(), expected);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  Undo()->Undo();
  EXPECT_EQ(keys(), before);
  EXPECT_TRUE(bytes() == original) << "the undo gives the file back byte for byte";
  std::filesystem::remove(file);
}
