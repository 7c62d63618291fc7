/*
 * Brings playback up over the main window and takes it down in a fixed order. Start makes the one
 * CMidiPlayback, then fills the function pointers through which the instrument manager and the
 * recording state reach the dialogs and documents, and only then asks for the instrument manager.
 * PreTranslateMessage passes on just the messages addressed to the playback's own target window.
 */
#include "app/CPlaybackSeam.h"

#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiDeviceDialog.h"
#include "midi-ui/CStepRecWnd.h"
#include "midi/model/CMidi.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiNotePlayer.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CVDrumKit.h"
#include "playback/state/CMidiRecState.h"
#include "ui/CInstrumentSettingsDialog.h"

void CPlaybackSeam::Start() {
  CWnd* main = AfxGetMainWnd();
  // A second Start while a playback exists does nothing, and without a main window there is no
  // handle to give LoadDLL.
  if (main == nullptr || CMidiPlayback::GetInstance(false) != nullptr) return;
  CMidiPlayback* playback = CMidiPlayback::GetInstance(true);
  playback->LoadDLL(main->GetSafeHwnd());
  // The devices chosen last time, by their stored names.
  CMidiInstrumentManager::s_pStoredOutputMask = &CMidiDeviceDialog::GetInternalOutputDeviceMaskFromSettings;
  CMidiInstrumentManager::s_pStoredInputMask = &CMidiDeviceDialog::GetInternalInputDeviceMaskFromSettings;
  CMidiInstrumentManager::s_pRunDeviceDialog = &CMidiDeviceDialog::Run;
  CMidiInstrumentManager::s_pRunInstrumentDialog = &CInstrumentSettingsDialog::Run;
  CMidiInstrumentManager::s_pDevicesChanged = [] {
    if (auto* app = dynamic_cast<COrkenna4App*>(AfxGetApp())) app->SetupTimePositionsInAllDocs();
  };
  CMidiInstrumentManager::s_pReopenConsole = &CMidiConsole::Reopen;
  CMidiPianoRoll::s_IsRecordingTarget = [](const CMidiPianoRoll* roll) {
    // A roll whose document is of another type counts as no recording target.
    auto* doc = dynamic_cast<COrkenna4Doc*>(roll->GetDocument());
    return doc != nullptr && doc->IsRecordView(roll);
  };
  CMidiRecState::s_pMakeStepRecWnd = &CStepRecWnd::Make;
  CMidiRecState::s_pDeleteStepRecWnd = &CStepRecWnd::Delete;
  CMidiInstrumentManager::GetInstance();
  // Input echoes to the outputs from the start while the setting asks.
  playback->StartEcho();
  CMidi::SetPlayback(playback);
  CMidiNotePlayer::Install();
}

void CPlaybackSeam::Stop() {
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  if (playback == nullptr) return;
  // The note player and the MIDI model let go of the playback before it is deleted; the instrument
  // manager goes last. Without a playback, Stop has already returned.
  CMidiNotePlayer::Uninstall();
  playback->Stop();
  CMidi::SetPlayback(nullptr);
  playback->UnloadDll();
  delete playback;
  CVDrumKit::DeleteInstance();
  CMidiInstrumentManager::DeleteInstance();
}

bool CPlaybackSeam::PreTranslateMessage(const MSG* msg) {
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  if (playback == nullptr || msg == nullptr || msg->hwnd != playback->GetMessageTarget()) return false;
  return playback->PreTranslateMessage(msg);
}
