// The score document as the target of the transport commands: play, pause,
// stop, rewind and the play/stop toggle reach the document's MIDI model,
// which hands its play state to the playback target. The play-range
// window sets the bars that play; the recording options are toggled here.
// A take under way ends at pause, stop and rewind; the play command starts
// an armed take (COrkenna4DocRecording.cpp).
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4App.h"
#include "app/CJukebox.h"
#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CCmdUI.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiPlayRangeDialog.h"
#include "midi-ui/CMidiView.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"

namespace {

// The message map matches incoming command ids against these values, so a changed number cuts its
// handler off from whatever sends the old one.
enum : UINT {
  kCmdPlayOnOff = 32869,
  kCmdPlayOnOffKey = 32922,
  kCmdStop = 32870,
  kCmdRewind = 32871,
  kCmdPlayRange = 32881,
  kCmdMidiConsole = 32872,
  kCmdMidiPianoRoll = 33131,
  kCmdNewMidiView = 22411,
  kCmdConvertMidiToScore = 32890,
  kCmdExternalTimer = 22450,
  kCmdSynchroStart = 22451,
  kCmdMetronome = 22453,
  kCmdSwingPlayback = 32794,
  kCmdRandomizer = 32800,
  kCmdRecord = 22442,
  kCmdRecordNew = 33176,
  kCmdStepTimeRecord = 22459,
  kCmdVirtualDrumKit = 32883,
  kCmdMidiEventList = 33132,
  kCmdMidiOverview = 33133,
  kCmdMidiKaraoke = 33134,
  kCmdScoreView = 33224,
  kCmdDefaultTempo = 32889,
  kCmdChangeVoice = 32816,
  kCmdMetronomeSettings = 22474,
  kCmdCreateAutoDrumTrack = 22466,
};
// The edit mark moved (rewind clears it).
const long kHintEditMark = 12;

}  // namespace

// The play/stop toggle has two ids, one of them for a key, and both run OnPlayOnOff; only the
// first has an update entry. Many window commands share OnUpdateMidiFunctions, so a change there
// greys or enables all of them together.
BEGIN_MESSAGE_MAP(COrkenna4Doc, CDocument)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSaveAs)
  ON_COMMAND(kCmdPlayOnOff, OnPlayOnOff)
  ON_UPDATE_COMMAND_UI(kCmdPlayOnOff, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdPlayOnOffKey, OnPlayOnOff)
  ON_COMMAND(kCmdStop, OnStop)
  ON_UPDATE_COMMAND_UI(kCmdStop, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdRewind, OnRewind)
  ON_UPDATE_COMMAND_UI(kCmdRewind, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdMidiPianoRoll, OnMidiPianoroll)
  ON_UPDATE_COMMAND_UI(kCmdMidiPianoRoll, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdNewMidiView, OnNewMidiView)
  ON_COMMAND(kCmdPlayRange, OnPlayRange)
  ON_COMMAND(kCmdMidiConsole, OnMidiConsole)
  ON_UPDATE_COMMAND_UI(kCmdMidiConsole, OnUpdateMidiConsole)
  ON_UPDATE_COMMAND_UI(kCmdPlayRange, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdConvertMidiToScore, OnConvertMidiToQvf)
  ON_UPDATE_COMMAND_UI(kCmdConvertMidiToScore, OnUpdateConvertMidiToQvf)
  ON_COMMAND(kCmdExternalTimer, OnMidiExternalTimer)
  ON_UPDATE_COMMAND_UI(kCmdExternalTimer, OnUpdateMidiExternalTimer)
  ON_COMMAND(kCmdSynchroStart, OnMidiSynchroStart)
  ON_UPDATE_COMMAND_UI(kCmdSynchroStart, OnUpdateMidiSynchroStart)
  ON_COMMAND(kCmdMetronome, OnMidiMetronome)
  ON_UPDATE_COMMAND_UI(kCmdMetronome, OnUpdateMidiMetronome)
  ON_COMMAND(kCmdSwingPlayback, OnOptionsSwingPlayback)
  ON_UPDATE_COMMAND_UI(kCmdSwingPlayback, OnUpdateOptionsSwingPlayback)
  ON_COMMAND(kCmdRandomizer, OnRandomizer)
  ON_UPDATE_COMMAND_UI(kCmdRandomizer, OnUpdateRandomizer)
  ON_COMMAND(kCmdRecord, OnRecord)
  ON_UPDATE_COMMAND_UI(kCmdRecord, OnUpdateRecord)
  ON_COMMAND(kCmdRecordNew, OnRecordNew)
  ON_UPDATE_COMMAND_UI(kCmdRecordNew, OnUpdateRecordNew)
  ON_COMMAND(kCmdStepTimeRecord, OnStepTimeRecord)
  ON_UPDATE_COMMAND_UI(kCmdStepTimeRecord, OnUpdateStepTimeRecord)
  ON_COMMAND(kCmdVirtualDrumKit, OnVirtualDrumKit)
  ON_UPDATE_COMMAND_UI(kCmdVirtualDrumKit, OnUpdateVirtualDrumKit)
  ON_COMMAND(kCmdMidiEventList, OnMidiEventlist)
  ON_UPDATE_COMMAND_UI(kCmdMidiEventList, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdMidiOverview, OnMidiOverview)
  ON_UPDATE_COMMAND_UI(kCmdMidiOverview, OnUpdateMidiFunctions)
  ON_COMMAND(kCmdMidiKaraoke, OnMidiKaraoke)
  ON_UPDATE_COMMAND_UI(kCmdMidiKaraoke, OnUpdateMidiKaraoke)
  ON_COMMAND(kCmdScoreView, OnQvfView)
  ON_COMMAND(kCmdDefaultTempo, OnDefaultTempo)
  ON_COMMAND(kCmdChangeVoice, OnChangeVoice)
  ON_COMMAND(kCmdMetronomeSettings, OnMetronomeSettings)
  ON_COMMAND(kCmdCreateAutoDrumTrack, OnCreateAutoDrumTrack)
  ON_UPDATE_COMMAND_UI(kCmdCreateAutoDrumTrack, OnUpdateCreateAutoDrumTrack)
END_MESSAGE_MAP()

bool COrkenna4Doc::CanPlay() const {
  // A null playback simply counts as unable to play; the last test also makes this false while
  // playing, so it says whether playback could start, not whether the transport works at all.
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  return playback != nullptr && CMacMIDIMgr::sm_manager != nullptr && manager != nullptr &&
         !manager->GetOutputDevices().empty() && !playback->IsPlaying();
}

// Needs an input device where CanPlay needs an output device. It does not look at whether
// something is playing; OnRecord and OnRecordNew ask IsPlaybackBusy for that themselves.
bool COrkenna4Doc::CanRecord() const {
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  // Device index 0 is a valid default input; only a negative index means there is none.
  return CMidiPlayback::GetInstance(false) != nullptr && CMacMIDIMgr::sm_manager != nullptr && manager != nullptr &&
         manager->GetDefaultInputDevice() >= 0;
}

// The drum kit asks for no MIDI input device, so it can be available when CanRecord is false.
bool COrkenna4Doc::CanRecordVDK() const {
  return CMidiPlayback::GetInstance(false) != nullptr && CMidiPlayback::IsDLLLoaded();
}

void COrkenna4Doc::OnPlay() {
  // Each refusal is silent: no model, a playing jukebox or no MIDI manager leaves the document as
  // it was.
  if (m_pMidi == nullptr || CJukebox::IsPlaying() || CMacMIDIMgr::sm_manager == nullptr) return;
  m_pMidi->StartPlayback();
}

void COrkenna4Doc::OnPause() {
  if (m_pMidi == nullptr) return;
  // A take cannot be paused. Pausing it ends it for good through OnStopRecord, which also snaps
  // its notes and disarms the document.
  if (m_pMidi->IsRecording())
    OnStopRecord();
  else
    m_pMidi->PausePlayback();
}

void COrkenna4Doc::OnStop() {
  if (m_pMidi == nullptr) return;
  // A take has to end through OnStopRecord, since StopPlayback alone would leave its notes
  // unsnapped and the view armed. OnStopRecord calls StopPlayback itself.
  if (m_pMidi->IsRecording())
    OnStopRecord();
  else
    m_pMidi->StopPlayback();
}

void COrkenna4Doc::OnRewind() {
  // Unlike OnStop, rewind does nothing while the jukebox plays, so the edit mark survives too.
  if (m_pMidi == nullptr || CJukebox::IsPlaying()) return;
  if (m_pMidi->IsRecording())
    OnStopRecord();
  else
    m_pMidi->StopPlayback();
  // -1 stands for no mark: OnPlayOnOff jumps only to a mark above 0, so the next start after a
  // rewind is not moved.
  m_pMidi->SetEditMarkTime(-1);
  UpdateMidiViews(nullptr, kHintEditMark, nullptr);
}

void COrkenna4Doc::OnPlayOnOff() {
  if (m_pMidi == nullptr) return;
  // The order of these tests decides what one key does: end a take, else pause a playback, else
  // start an armed take, else play. With a view armed during playback, the first press pauses and
  // the next one starts the take.
  if (m_pMidi->IsRecording()) {
    OnStopRecord();
    return;
  }
  if (m_pMidi->IsPlaying()) {
    OnPause();
    return;
  }
  // An armed take starts here without passing through OnPlay, so the checks made there do not
  // apply to it.
  if (m_pRecordView != nullptr) {
    StartArmedRecording();
    return;
  }
  // From a MIDI window, a stopped (not paused) playback starts at the edit
  // mark the user set there.
  COrkenna4App* app = GetOrkennaApp();
  CView* active = app != nullptr ? app->GetActiveView() : nullptr;
  // A mark of 0 or -1 causes no jump, and a paused playback resumes where it stands even if a mark
  // is set.
  if (dynamic_cast<CMidiView*>(active) != nullptr && m_pMidi->GetEditMarkTime() > 0 && !m_pMidi->IsPaused()) {
    // The jump has to come before OnPlay so that playback begins at the mark. If no CMidiState
    // comes back, the jump is skipped and playback still starts.
    if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(false)))
      state->JumpToScoreTime(m_pMidi->GetEditMarkTime());
  }
  OnPlay();
}

void COrkenna4Doc::OnPlayRange() {
  if (m_pMidi != nullptr) CMidiPlayRangeDialog::Open(m_pMidi);
}

// The transport and MIDI window commands rest while the jukebox plays.
void COrkenna4Doc::OnUpdateMidiFunctions(CCmdUI* pCmdUI) {
  // Playback of this document does not disable the commands, because the toggle, stop and rewind
  // are needed just then.
  pCmdUI->Enable(m_pMidi != nullptr && !CJukebox::IsPlaying());
}

void COrkenna4Doc::OnMidiConsole() {
  if (m_pMidi != nullptr) CMidiConsole::Toggle(m_pMidi);
}

void COrkenna4Doc::ShowMidiConsole(bool show) {
  CMidiConsole* console = CMidiConsole::m_pInstance;
  if (!show) {
    // Hiding is posted, not done here: the command is handled later from the message loop, so a
    // caller must not expect the console to be gone on return. Without a console nothing is
    // posted, as the command is a toggle.
    CWnd* main = AfxGetMainWnd();
    if (console != nullptr && main != nullptr) main->PostMessage(WM_COMMAND, kCmdMidiConsole, 0);
    return;
  }
  if (m_pMidi == nullptr) return;
  // Toggle is called only when there is no console or it belongs to another model; a console
  // already on this model is just shown below.
  if (console == nullptr || console->GetMidi() != m_pMidi) CMidiConsole::Toggle(m_pMidi);
  // The instance is read afresh because Toggle may have replaced it, which leaves the local
  // pointer out of date.
  if (CMidiConsole::m_pInstance != nullptr) CMidiConsole::m_pInstance->ShowWindow(SW_SHOW);
}

void COrkenna4Doc::OnUpdateMidiConsole(CCmdUI* pCmdUI) {
  OnUpdateMidiFunctions(pCmdUI);
  // The check mark belongs to one document: a console open on another document's model leaves it
  // off here.
  pCmdUI->SetCheck(CMidiConsole::m_pInstance != nullptr && m_pMidi != nullptr &&
                   CMidiConsole::m_pInstance->GetMidi() == m_pMidi);
}

// This option and the two after it are static in CMidiRecState, not fields of the document, so a
// toggle made in one document shows in the others as well.
void COrkenna4Doc::OnMidiExternalTimer() { CMidiRecState::SetExternalTimer(!CMidiRecState::IsExternalTimer()); }

void COrkenna4Doc::OnUpdateMidiExternalTimer(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CMidiRecState::IsExternalTimer()); }

void COrkenna4Doc::OnMidiSynchroStart() { CMidiRecState::SetSynchroStart(!CMidiRecState::IsSynchroStart()); }

void COrkenna4Doc::OnUpdateMidiSynchroStart(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CMidiRecState::IsSynchroStart()); }

void COrkenna4Doc::OnMidiMetronome() { CMidiRecState::SetMetronome(!CMidiRecState::IsMetronome()); }

void COrkenna4Doc::OnUpdateMidiMetronome(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CMidiRecState::IsMetronome()); }

namespace {

// Toggles a document setting of a playback style.
void ToggleStyle(COrkenna4Doc* doc, UINT setting) {
  // The property is flipped first, then the MIDI styles are brought up to date from the document,
  // and the views are refreshed last so that they draw the finished state. Without a model or
  // settings nothing changes.
  IPropertiesOwner* settings = doc->GetDocProperties();
  if (doc->GetMidi() == nullptr || settings == nullptr) return;
  settings->SetPropertyValue_bool(setting, !settings->GetPropertyValue_bool(setting));
  doc->UpdateMidiStyles();
  doc->UpdateAllViews(nullptr);
}

void UpdateStyleCommand(COrkenna4Doc* doc, UINT setting, CCmdUI* pCmdUI) {
  IPropertiesOwner* settings = doc->GetDocProperties();
  // Enabling needs a score as well as a model, but the check mark needs only the model and the
  // setting, so a MIDI-only document can show a checked, greyed item.
  pCmdUI->Enable(doc->HasScore() && doc->GetMidi() != nullptr);
  pCmdUI->SetCheck(doc->GetMidi() != nullptr && settings != nullptr && settings->GetPropertyValue_bool(setting));
}

}  // namespace

void COrkenna4Doc::OnOptionsSwingPlayback() { ToggleStyle(this, kSwingProperty); }

void COrkenna4Doc::OnUpdateOptionsSwingPlayback(CCmdUI* pCmdUI) { UpdateStyleCommand(this, kSwingProperty, pCmdUI); }

void COrkenna4Doc::OnRandomizer() { ToggleStyle(this, kRandomProperty); }

void COrkenna4Doc::OnUpdateRandomizer(CCmdUI* pCmdUI) { UpdateStyleCommand(this, kRandomProperty, pCmdUI); }

// The null sender means that no view is left out of the update.
void COrkenna4Doc::UpdatePlaybackViews(long hintCode, CObject* hint) { UpdateAllViews(nullptr, hintCode, hint); }
