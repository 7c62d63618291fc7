// The score document's settings commands beside playback: the score's
// default tempo and instrument templates, the recording metronome and the drum pattern taken from the
// MIDI model.
#include <algorithm>

#include "app/COrkenna4Doc.h"
#include "framework/windows/CCmdUI.h"
#include "midi-ui/CDrumTrackCreateDialog.h"
#include "midi-ui/CInstrumentTemplatesDialog.h"
#include "midi-ui/CMidiMetronomeDialog.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/structure/CScore.h"
#include "ui/CTempoDlg.h"

namespace {
// The undo name of a change of the instrument templates.
const unsigned int IDS_UNDO_INSTRUMENT_TEMPLATES = 44091;
}  // namespace

void COrkenna4Doc::OnDefaultTempo() {
  if (m_pScore == nullptr || m_pOperator == nullptr) return;
  // Starting values for GetDefaultTempo to fill in; the dialog shows a quarter, no dots and 0 for
  // whatever that call leaves untouched.
  QVF_DURATION note = QVF_QUARTER;
  int dots = 0, value = 0;
  m_pScore->GetDefaultTempo(note, dots, value);
  CTempoDlg dialog;
  dialog.m_nBase = int(note);
  dialog.m_nDots = dots;
  dialog.m_nBPM = value;
  // Cancel leaves before the score or the views are touched.
  if (dialog.DoModal() != IDOK) return;
  m_pScore->SetDefaultTempo(m_pOperator, QVF_DURATION(dialog.m_nBase), dialog.m_nDots, dialog.m_nBPM);
  UpdateAllViews(nullptr, 0, nullptr);
}

void COrkenna4Doc::OnChangeVoice() {
  if (m_pScore != nullptr && m_pOperator != nullptr) {
    CInstrumentTemplatesDialog dialog;
    dialog.m_Voices = m_pScore->GetVoices();
    if (dialog.DoModal() == IDOK) {
      // The change has to run between BeginOperation and FinishOperation, which make it one undo
      // step under this name.
      m_pOperator->BeginOperation(IDS_UNDO_INSTRUMENT_TEMPLATES);
      CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpScoreVoicesChange(m_pScore, dialog.m_Voices));
      m_pOperator->FinishOperation();
    }
  }
  // Reached on Cancel and without a score too, so the views are updated in every case.
  UpdateAllViews(nullptr, 0, nullptr);
}

void COrkenna4Doc::OnMetronomeSettings() {
  // Nothing from the document goes into the dialog or comes back, and its result is ignored.
  CMidiMetronomeDialog dialog;
  dialog.DoModal();
}

void COrkenna4Doc::OnCreateAutoDrumTrack() {
  if (m_pMidi == nullptr) return;
  CDrumTrackCreateDialog dialog(m_pMidi);
  dialog.m_strName = m_drumData.GetName();
  dialog.m_nStyle = m_drumData.GetStyle();
  // A pattern with 0 bars still proposes a length of 1; one with 4 proposes 4.
  dialog.m_nLength = std::max<UINT>(1, m_drumData.GetBars());
  if (dialog.DoModal() != IDOK) return;
  // The length is not stored here, so the next opening presets it from GetBars again.
  m_drumData.SetName(dialog.m_strName);
  m_drumData.SetStyle(static_cast<unsigned char>(dialog.m_nStyle));
}

void COrkenna4Doc::OnUpdateCreateAutoDrumTrack(CCmdUI* pCmdUI) {
  // Sums the use counts of percussion instruments, skipping null entries: counts of 0 and 3 give 3
  // and enable the command. Without a MIDI model the sum stays 0 and the command is disabled.
  int users = 0;
  if (m_pMidi != nullptr)
    for (CMidiInstrument* instrument : m_pInstrumentList->GetInstruments())
      if (instrument != nullptr && instrument->GetPercussion()) users += instrument->GetUseCount();
  pCmdUI->Enable(users > 0);
}
