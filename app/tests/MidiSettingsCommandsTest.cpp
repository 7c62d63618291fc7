// The score document's MIDI window, score, tempo, metronome and drum-pattern
// commands in the running application, each sent to the main window as the
// menus send it, with the dialog it opens answered on the main loop; and the
// program's pre-translation of the playback engine's messages.
#include <gtest/gtest.h>

#include <string>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "midi-ui/CDrumTrackCreateDialog.h"
#include "midi-ui/CInstrumentTemplatesDialog.h"
#include "midi-ui/CMidi2ScoreDialog.h"
#include "midi-ui/CMidiMetronomeDialog.h"
#include "midi-ui/CMidiKaraokeView.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiOverView.h"
#include "midi/model/CMidi.h"
#include "operations/CUndoManager.h"
#include "playback/MidiTimerEngine.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "score-model/structure/CScore.h"
#include "platform/graphics/Image.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CTempoDlg.h"

namespace {

// Strings at namespace scope in one source file are built from top to bottom, so this one has to
// stand above the two paths made from it.
const std::string kMidiFolder = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/";
const std::string kScale = kMidiFolder + "test-c-major-scale.mid";
const std::string kPercussion = kMidiFolder + "test-all-gm-percussion.mid";
const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

enum : UINT {
  kCmdEventList = 33132,
  kCmdOverview = 33133,
  kCmdKaraoke = 33134,
  kCmdScoreView = 33224,
  kCmdDefaultTempo = 32889,
  kCmdChangeVoice = 32816,
  kCmdMetronomeSettings = 22474,
  kCmdDrumPattern = 22466,
};

// The enabled state an update handler gives a command.
struct EnabledCmdUI : CCmdUI {
  void Enable(BOOL on) override { m_nEnabled = on ? 1 : 0; }
  // Stays -1 when nothing calls Enable, so a check for 0 passes for a command that was switched
  // off and fails for one that no handler answered.
  int m_nEnabled = -1;
};

class MidiSettingsCommands : public RunningApplication {
 protected:
  // Returns null after a non-fatal failure, because the ASSERT macros cannot be used in a function
  // that returns a value. Callers check the pointer before they use it.
  COrkenna4Doc* Open(const std::string& path) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    EXPECT_NE(doc, nullptr) << path;
    return doc;
  }
  // SendMessage returns only when the handler has finished. A modal dialog opened by the command
  // therefore runs its whole life inside this call, and the Ticker that answers it has to exist
  // beforehand.
  void Command(UINT id) { app->m_pMainWnd->SendMessage(WM_COMMAND, id); }
  static int Enabled(COrkenna4Doc* doc, UINT id) {
    EnabledCmdUI ui;
    ui.m_nID = id;
    // FALSE leaves the state alone when the document has no handler for the command, which is what
    // lets -1 come through.
    ui.DoUpdate(doc, FALSE);
    return ui.m_nEnabled;
  }
  template <class View>
  static int CountViews(COrkenna4Doc* doc) {
    int n = 0;
    // GetNextView moves the position on as it returns the view, so the loop has no step of its
    // own. The cast also counts views of classes derived from the one asked for.
    for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;)
      if (dynamic_cast<View*>(doc->GetNextView(pos)) != nullptr) ++n;
    return n;
  }
  static std::string Text(CDialog* dialog, int id) {
    CString text;
    dialog->GetDlgItemText(id, text);
    return text.GetString();
  }
  // Types into an edit as the user does: the text, then the edit's change
  // report to the dialog.
  static void Type(CDialog* dialog, int id, const char* text) {
    dialog->SetDlgItemText(id, text);
    // The usual form of a control notification: the id in the low word and EN_CHANGE in the high
    // word of the first parameter, the edit's window handle in the second.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(dialog->GetDlgItem(id)->GetSafeHwnd()));
  }
};

}  // namespace

TEST_F(MidiSettingsCommands, TheMidiWindowCommandsOpenTheirWindowOrTheViewChooserPresetToIt) {
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetMidi()->GetNumParts(), 1);

  // The overview of the only part opens at once; the event list goes
  // through the chooser, preset to it.
  int choosers = 0, chosenType = -1;
  // A step that returns false is tried again later; one that returns true is finished. This one
  // stays pending through the overview command and ends the chooser when the event list brings it
  // up. The locals it captures are declared before it, so they outlive it.
  Ticker cancelChooser({[&] {
    auto* chooser = RunningDialog<CMidiNewView>();
    if (chooser == nullptr) return false;
    ++choosers;
    chosenType = chooser->m_nViewType;
    chooser->EndDialog(IDCANCEL);
    return true;
  }});
  // Views are compared with a count taken beforehand, so the checks hold whatever windows the
  // document opened with.
  const int overviews = CountViews<CMidiOverView>(doc);
  Command(kCmdOverview);
  EXPECT_GT(CountViews<CMidiOverView>(doc), overviews);
  EXPECT_EQ(choosers, 0);
  Command(kCmdEventList);
  EXPECT_EQ(choosers, 1);
  // The chooser was cancelled, so the preset type is what is checked here, not an opened event
  // list.
  EXPECT_EQ(chosenType, int(MIDI_VIEW_EVENT_LIST));

  // Karaoke opens its window at once, without the chooser.
  EXPECT_EQ(Enabled(doc, kCmdOverview), 1);
  EXPECT_EQ(Enabled(doc, kCmdKaraoke), 1);
  const int karaokes = CountViews<CMidiKaraokeView>(doc);
  Command(kCmdKaraoke);
  EXPECT_EQ(CountViews<CMidiKaraokeView>(doc), karaokes + 1);
  EXPECT_EQ(choosers, 1);

  // The score window comes back to the front over the MIDI windows; no
  // conversion is offered while it exists.
  auto* main = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
  ASSERT_NE(main, nullptr);
  COrkenna4View* pane = doc->GetScorePane();
  ASSERT_NE(pane, nullptr);
  // The score's frame must be behind another window at this point, otherwise the check after the
  // command would pass without the command doing anything.
  ASSERT_NE(static_cast<CWnd*>(main->MDIGetActive()), pane->GetParentFrame());
  bool converterShown = false;
  // Expected to stay unanswered. If the conversion dialog did come up, this would close it, so
  // that the test fails on the flag instead of waiting inside the command.
  Ticker cancelConverter({[&] {
    auto* dialog = RunningDialog<CMidi2ScoreDialog>();
    if (dialog == nullptr) return false;
    converterShown = true;
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  Command(kCmdScoreView);
  EXPECT_EQ(static_cast<CWnd*>(main->MDIGetActive()), pane->GetParentFrame());
  EXPECT_FALSE(converterShown);
}

TEST_F(MidiSettingsCommands, TheDefaultTempoIsSetThroughItsDialogAsOneUndoableStep) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  CScore* score = doc->GetScore();
  ASSERT_NE(score, nullptr);
  QVF_DURATION note = QVF_QUARTER;
  int dots = 0, bpm = 0;
  score->GetDefaultTempo(note, dots, bpm);
  // The test sets 72 below, so the score must start from another value for the change and its undo
  // to be visible.
  ASSERT_NE(bpm, 72);

  int shownBase = -1, shownDots = -1, shownBpm = -1;
  Ticker answer({[&] {
    auto* dialog = RunningDialog<CTempoDlg>();
    if (dialog == nullptr) return false;
    // What the dialog shows is noted before the members are overwritten, for comparison with the
    // tempo read from the score.
    shownBase = dialog->m_nBase;
    shownDots = dialog->m_nDots;
    shownBpm = dialog->m_nBPM;
    dialog->m_nBase = QVF_HALF;
    dialog->m_nDots = 0;
    dialog->m_nBPM = 72;
    // EndDialog closes with the OK result without going through OnOK, so the values just put in
    // the members are not replaced from the controls.
    dialog->EndDialog(IDOK);
    return true;
  }});
  Command(kCmdDefaultTempo);
  // Proves that the dialog came up; without it the shown values would still be their -1 starting
  // values.
  ASSERT_TRUE(answer.Done());
  EXPECT_EQ(shownBase, int(note));
  EXPECT_EQ(shownDots, dots);
  EXPECT_EQ(shownBpm, bpm);
  // The starting values differ from the expected half note, 0 dots and 72, so a call that left
  // them untouched would fail the checks.
  QVF_DURATION newNote = QVF_QUARTER;
  int newDots = -1, newBpm = 0;
  score->GetDefaultTempo(newNote, newDots, newBpm);
  EXPECT_EQ(newNote, QVF_HALF);
  EXPECT_EQ(newDots, 0);
  EXPECT_EQ(newBpm, 72);

  // One Undo must bring back the note, the dots and the beats together.
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  score->GetDefaultTempo(newNote, newDots, newBpm);
  EXPECT_EQ(newNote, note);
  EXPECT_EQ(newDots, dots);
  EXPECT_EQ(newBpm, bpm);

  // Cancel changes nothing.
  Ticker cancel({[&] {
    auto* dialog = RunningDialog<CTempoDlg>();
    if (dialog == nullptr) return false;
    // 150 goes into the dialog's member only; with the Cancel result it must not reach the score.
    dialog->m_nBPM = 150;
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  Command(kCmdDefaultTempo);
  ASSERT_TRUE(cancel.Done());
  score->GetDefaultTempo(newNote, newDots, newBpm);
  EXPECT_EQ(newBpm, bpm);
}

TEST_F(MidiSettingsCommands, TheMetronomeDialogShowsTheRecordingSettingsAndStoresThemOnOk) {
  COrkenna4Doc* doc = Open(kScale);
  ASSERT_NE(doc, nullptr);
  using D = CMidiMetronomeDialog;
  struct Shown {
    // The starting values are ones that no check below expects, so a control that was not read
    // shows up as a failure.
    UINT metronome = 9, primary = 9, secondary = 9, synchro = 9;
    int channel = -1, primaryPitch = -1, secondaryPitch = -1, device = -1;
    std::string leadIn, primaryVolume, secondaryVolume;
  } shown;
  UINT metronomeAfterStep = 9;
  std::string leadInAfterSynchro, leadInAfterSpin, volumeAfterBadTyping, volumeAfterGoodTyping;
  UINT synchroAfterSpin = 9;
  Ticker answer({[&] {
    auto* dialog = RunningDialog<D>();
    if (dialog == nullptr) return false;
    // All controls are read first, because the steps further down change several of them.
    shown.metronome = dialog->IsDlgButtonChecked(D::IDC_METRONOME);
    shown.primary = dialog->IsDlgButtonChecked(D::IDC_PRIMARY);
    shown.secondary = dialog->IsDlgButtonChecked(D::IDC_SECONDARY);
    shown.synchro = dialog->IsDlgButtonChecked(D::IDC_SYNCHRO);
    shown.channel = dialog->m_ChannelCombo.GetCurSel();
    shown.primaryPitch = dialog->m_PrimaryPitchCombo.GetCurSel();
    shown.secondaryPitch = dialog->m_SecondaryPitchCombo.GetCurSel();
    const int device = dialog->m_DeviceCombo.GetCurSel();
    // The item's data holds the device number, which need not be its place in the list. With
    // nothing selected the result is -2, which tells that case from -1, not read at all.
    shown.device = device < 0 ? -2 : int(dialog->m_DeviceCombo.GetItemData(device));
    shown.leadIn = Text(dialog, D::IDC_LEAD_IN);
    shown.primaryVolume = Text(dialog, D::IDC_PRIMARY_VOLUME);
    shown.secondaryVolume = Text(dialog, D::IDC_SECONDARY_VOLUME);
    // Step and metronome exclude each other.
    dialog->OnCheckStepOn();
    metronomeAfterStep = dialog->IsDlgButtonChecked(D::IDC_METRONOME);
    // Synchro start takes the lead-in away; a lead-in from the arrows
    // switches synchro start off again.
    dialog->OnCheckSynchroOn();
    leadInAfterSynchro = Text(dialog, D::IDC_LEAD_IN);
    // One step up from the 0 that synchro start left gives 1. The lead-in thus goes from 2 to 0 to
    // 1, and 1 is what OK stores.
    dialog->OnSpin(D::IDC_LEAD_IN_SPIN, 1);
    leadInAfterSpin = Text(dialog, D::IDC_LEAD_IN);
    synchroAfterSpin = dialog->IsDlgButtonChecked(D::IDC_SYNCHRO);
    // Typing anything but digits puts the last good text back.
    Type(dialog, D::IDC_PRIMARY_VOLUME, "12a");
    // "12a" is refused, so the text returns to the 120 that the dialog opened with, and 120 is
    // also what OK stores.
    volumeAfterBadTyping = Text(dialog, D::IDC_PRIMARY_VOLUME);
    Type(dialog, D::IDC_SECONDARY_VOLUME, "64");
    volumeAfterGoodTyping = Text(dialog, D::IDC_SECONDARY_VOLUME);
    // The pitch lists run downwards from 127, so the index is 127 minus the pitch: pitch 37 is at
    // index 90, and the default 42 at index 85. SetCurSel sends no selection message, so the
    // handler is called by hand on the next line.
    dialog->m_SecondaryPitchCombo.SetCurSel(127 - 37);
    dialog->OnSelchangeComboSecondPitch();
    dialog->OnOK();
    return true;
  }});
  Command(kCmdMetronomeSettings);
  ASSERT_TRUE(answer.Done());

  // The defaults of a fresh settings folder.
  EXPECT_EQ(shown.metronome, 1u);
  EXPECT_EQ(shown.primary, 1u);
  EXPECT_EQ(shown.secondary, 1u);
  EXPECT_EQ(shown.synchro, 0u);
  // The index in the list equals the channel counted from 0, so 9 is MIDI channel 10, the drum
  // channel of General MIDI.
  EXPECT_EQ(shown.channel, 9);
  EXPECT_EQ(shown.primaryPitch, 127 - 42);
  EXPECT_EQ(shown.secondaryPitch, 127 - 42);
  EXPECT_EQ(shown.device, 0);  // the built-in synthesiser
  EXPECT_EQ(shown.leadIn, "2");
  EXPECT_EQ(shown.primaryVolume, "120");
  EXPECT_EQ(shown.secondaryVolume, "90");

  EXPECT_EQ(metronomeAfterStep, 0u);
  EXPECT_EQ(leadInAfterSynchro, "0");
  EXPECT_EQ(leadInAfterSpin, "1");
  EXPECT_EQ(synchroAfterSpin, 0u);
  EXPECT_EQ(volumeAfterBadTyping, "120");
  EXPECT_EQ(volumeAfterGoodTyping, "64");

  // OK stored everything the dialog held.
  EXPECT_FALSE(CMidiRecState::IsMetronome());
  EXPECT_FALSE(CMidiRecState::IsSynchroStart());
  // The value left by the arrows. The secondary volume and pitch below are likewise the changed
  // ones, 64 and 37, while the primary ones are written back as they were shown.
  EXPECT_EQ(CMidiRecState::GetLeadInMeasures(RECORDING_REAL_TIME), 1);
  EXPECT_EQ(CMidiRecState::GetMetronomePrimaryVolume(), 120);
  EXPECT_EQ(CMidiRecState::GetMetronomeSecondaryVolume(), 64);
  EXPECT_EQ(CMidiRecState::GetMetronomePrimaryPitch(), 42);
  EXPECT_EQ(CMidiRecState::GetMetronomeSecondaryPitch(), 37);
  EXPECT_EQ(CMidiRecState::GetMetronomeChannel(), 9);
  EXPECT_EQ(CMidiRecState::GetMetronomeDevice(), 0);

  // Cancel stores nothing.
  Ticker cancel({[&] {
    auto* dialog = RunningDialog<D>();
    if (dialog == nullptr) return false;
    // The stored metronome setting is off by now, so switching it on here makes a difference that
    // would show if Cancel stored it.
    dialog->OnCheckMetronomeOn();
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  Command(kCmdMetronomeSettings);
  ASSERT_TRUE(cancel.Done());
  EXPECT_FALSE(CMidiRecState::IsMetronome());
}

TEST_F(MidiSettingsCommands, TheDrumPatternCommandIsOfferedWithPercussionAndKeepsTheSavedNameAndStyle) {
  COrkenna4Doc* melodic = Open(kScale);
  COrkenna4Doc* drums = Open(kPercussion);
  ASSERT_NE(melodic, nullptr);
  ASSERT_NE(drums, nullptr);
  // 0 and not -1: the document without percussion does answer for the command, and disables it.
  EXPECT_EQ(Enabled(melodic, kCmdDrumPattern), 0);
  ASSERT_EQ(Enabled(drums, kCmdDrumPattern), 1);

  // Set on the document before the dialog opens, so the dialog can have them only from the
  // document's drum data.
  drums->GetDrumData().SetName("Groove");
  drums->GetDrumData().SetStyle(3);
  std::string shownName;
  int shownStyle = -1;
  Ticker answer({[&] {
    auto* dialog = RunningDialog<CDrumTrackCreateDialog>();
    if (dialog == nullptr) return false;
    shownName = Text(dialog, CDrumTrackCreateDialog::IDC_NAME);
    shownStyle = dialog->m_nStyle;
    dialog->SetDlgItemText(CDrumTrackCreateDialog::IDC_NAME, "Beat");
    // Sent as the OK button's command, unlike the plain EndDialog of other tests, so the dialog's
    // own OK handling runs and picks up the typed name.
    dialog->SendMessage(WM_COMMAND, IDOK);
    return true;
  }});
  // Called on the document itself, so the result does not depend on which of the two open
  // documents is active.
  drums->OnCreateAutoDrumTrack();
  ASSERT_TRUE(answer.Done());
  EXPECT_EQ(shownName, "Groove");
  EXPECT_EQ(shownStyle, 3);
  EXPECT_STREQ(drums->GetDrumData().GetName().GetString(), "Beat");
  EXPECT_EQ(drums->GetDrumData().GetStyle(), 3);
  // The pattern was written under its new name.
  CDrumData saved;
  // Loaded into a separate object, so the check rests on what was written and not on what the
  // document holds in memory.
  EXPECT_TRUE(saved.Load(CString("Beat")));
  EXPECT_TRUE(saved.IsUsefull());
}

TEST_F(MidiSettingsCommands, TheEngineMessagesArePreTranslatedForPlaybackAndTheEventTimeIsNot) {
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  ASSERT_NE(playback, nullptr);
  const HWND target = playback->GetMessageTarget();
  // The table below has a row with a null window, which stands for a wrong target only if the real
  // target is not null.
  ASSERT_NE(target, nullptr);
  // A message is taken when it is one of the five listed engine messages and is addressed to the
  // playback target. The last two rows break one condition each: the right message without a
  // window, and the right window with another message.
  const struct {
    UINT message;
    HWND hwnd;
    BOOL taken;
  } cases[] = {
      {WM_PERIOD, target, TRUE},       {WM_TAKENEVENT, target, TRUE}, {WM_BUFFEREMPTY, target, TRUE},
      {WM_INPUTEVENT, target, TRUE},   {WM_EVENTDATA, target, TRUE},  {WM_EVENTTIME, target, FALSE},
      {WM_PERIOD, nullptr, FALSE},     {WM_COMMAND, target, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The braces zero the remaining fields, so each case is sent with empty parameters.
    MSG msg{};
    msg.hwnd = c.hwnd;
    msg.message = c.message;
    EXPECT_EQ(app->QZPreTranslateMessage(&msg), c.taken);
  }
  // The event-time report reaches the main window by ordinary dispatch and
  // is taken there.
  EXPECT_EQ(app->m_pMainWnd->SendMessage(WM_EVENTTIME, 0, 0), 1);
  EXPECT_FALSE(playback->IsPlaying());
}

// The instrument templates dialog from its command, driven by clicks: Add
// opens the name editor on a new black template, Return (OK) stores the
// typed name cut to its 25 bytes and keeps the dialog open, a click on a
// percussion template's transposition opens no editor, Cancel drops an open
// edit, and a second OK stores the table as one undoable step.
TEST_F(MidiSettingsCommands, TheInstrumentTemplatesDialogEditsTheScoresTemplatesAsOneUndoStep) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  CScore* score = doc->GetScore();
  ASSERT_NE(score, nullptr);
  const int before = score->GetVoices().GetCount();
  // The steps below click in rows 0 and 1, and Add needs a free place in the table.
  ASSERT_GE(before, 2);
  ASSERT_LT(before, CVoices::kMaxVoices);
  const std::string secondName = score->GetVoices().m_voices[1].name;
  using D = CInstrumentTemplatesDialog;
  // Looks the dialog up on each call and clicks through the platform view. The result doubles as
  // the result of a step, so a click that could not be delivered is tried again.
  auto click = [](int id) {
    CWnd* control = RunningDialog<D>()->GetDlgItem(id);
    return control != nullptr && plat::clickControl(control->PlatformView());
  };
  auto visible = [](int id) { return RunningDialog<D>()->GetDlgItem(id)->IsWindowVisible() != FALSE; };
  // A press and release on a cell of a row, as the user clicks it.
  auto clickCell = [](int row, int x) {
    // The point is in the list's own coordinates: x is given by the caller to choose the column, y
    // is the middle of the row. A row without a rectangle gives false.
    D* dialog = RunningDialog<D>();
    CRect r;
    if (dialog->m_List.GetItemRect(row, &r) == LB_ERR) return false;
    const plat::Point at{double(x), double(r.top + r.Height() / 2)};
    plat::View* view = dialog->m_List.PlatformView();
    return plat::synthesizeMouse(view, plat::MouseAction::kPress, at, 1) &&
           plat::synthesizeMouse(view, plat::MouseAction::kRelease, at, 1);
  };
  std::string newAbbr, storedName;
  // This and the flags below start at the opposite of what is expected, so a step that did not run
  // cannot pass for a good result.
  unsigned int newColour = 99;
  bool editorAfterAdd = false, addDisabled = false, stayedOpen = false, drumEditor = true, cancelKept = false;
  // The steps run in order inside the command's modal loop. A click may take effect only later, so
  // most steps first test for the result of the one before and return false until it is there.
  Ticker steps({[&] {
                  D* dialog = RunningDialog<D>();
                  if (dialog == nullptr || dialog->PlatformWindow() == nullptr || !dialog->PlatformWindow()->isVisible())
                    return false;
                  std::vector<uint8_t> px;
                  int w = 0, h = 0;
                  // The picture is a by-product: a failed capture skips the writing and does not
                  // fail the step. The last argument is the length of a row, at four bytes a
                  // pixel.
                  if (dialog->PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1 && h > 1)
                    plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/instrument-templates.png", px.data(), w, h,
                                   size_t(w) * 4);
                  return click(D::IDC_ADD);
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  // Add has worked once the table has grown by one; the new template is then at
                  // index before, the last place.
                  if (dialog->m_Voices.GetCount() != before + 1) return false;
                  const VOICE_TEMPLATE& added = dialog->m_Voices.m_voices[before];
                  newAbbr = added.abbr;
                  // The row's item data carries the template's colour, where 0 is black.
                  newColour = unsigned(dialog->m_List.GetItemData(before));
                  editorAfterAdd = visible(D::IDC_TEXT_EDIT);
                  addDisabled = !dialog->GetDlgItem(D::IDC_ADD)->IsWindowEnabled();
                  // The text has 30 characters; its first 25 end exactly after "of", which is the
                  // stored name checked at the end.
                  Type(dialog, D::IDC_TEXT_EDIT, "Viola da gamba consort of five");
                  return click(IDOK);
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  // Had OK closed the dialog, the pointer would be null and this step would stay
                  // unfinished, which the Done check then reports.
                  if (dialog == nullptr || visible(D::IDC_TEXT_EDIT)) return false;
                  stayedOpen = true;
                  // Read from the dialog's own table; the score's templates change when the dialog
                  // is closed with OK.
                  storedName = dialog->m_Voices.m_voices[before].name;
                  // Row 0 made a percussion template: its transposition cell has no editor.
                  dialog->m_Voices.m_voices[0].percussion = 1;
                  dialog->m_List.SetTopIndex(0);  // Add scrolled to the new row
                  return true;
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  CRect first;
                  // A negative top means that row 0 is still scrolled out of sight above the list,
                  // where a click would miss it.
                  if (dialog->m_List.GetItemRect(0, &first) == LB_ERR || first.top < 0) return false;
                  return clickCell(0, 400);
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  if (dialog->m_List.GetCurSel() != 0) return false;  // the click has reached the dialog
                  // The missing editor means something only after the selection has moved to row
                  // 0; before that the click might simply not have been handled.
                  drumEditor = dialog->IsListEditMode();
                  // A name cell opens its editor; Cancel drops the typed text.
                  return clickCell(1, 60);
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  if (!visible(D::IDC_TEXT_EDIT)) return false;
                  Type(dialog, D::IDC_TEXT_EDIT, "Dropped");
                  // With an editor open, Cancel ends the edit and leaves the dialog up, so the
                  // next step still finds it.
                  return click(IDCANCEL);
                },
                [&] {
                  D* dialog = RunningDialog<D>();
                  if (dialog == nullptr || dialog->IsListEditMode()) return false;
                  cancelKept = dialog->m_Voices.m_voices[1].name == secondName;
                  // With no edit open, this OK closes the dialog and stores the table.
                  return click(IDOK);
                }});
  Command(kCmdChangeVoice);
  ASSERT_TRUE(steps.Done());
  EXPECT_TRUE(editorAfterAdd);
  EXPECT_TRUE(addDisabled);
  EXPECT_EQ(newColour, 0u);
  EXPECT_EQ(newAbbr.size(), 3u);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(storedName, "Viola da gamba consort of");
  EXPECT_FALSE(drumEditor);
  EXPECT_TRUE(cancelKept);
  ASSERT_EQ(score->GetVoices().GetCount(), before + 1);
  EXPECT_EQ(std::string(score->GetVoices().m_voices[before].name), "Viola da gamba consort of");
  // The percussion mark was put straight into the dialog's table, so finding it here shows that
  // the whole table was stored, not just the new row.
  EXPECT_NE(score->GetVoices().m_voices[0].percussion, 0);

  // A single Undo has to take the added template away again.
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_EQ(score->GetVoices().GetCount(), before);

  // Cancel leaves the table as it was.
  Ticker cancel({[&] {
    D* dialog = RunningDialog<D>();
    if (dialog == nullptr) return false;
    // Empties the dialog's table, the largest change possible, so any leak through Cancel would
    // show in the count.
    dialog->m_Voices.RemoveAllVoices();
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  Command(kCmdChangeVoice);
  ASSERT_TRUE(cancel.Done());
  EXPECT_EQ(score->GetVoices().GetCount(), before);
}
