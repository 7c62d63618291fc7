/*
 * Fills the inherited metre, key and tempo members from a bar before the dialog is shown; without
 * a bar they keep their defaults.
 */
#include "midi-ui/CMidiSystemDialog.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"

BEGIN_MESSAGE_MAP(CMidiSystemDialog, CMidiSignatureTempoDialog)
END_MESSAGE_MAP()

CMidiSystemDialog::CMidiSystemDialog(CMidiSystem* bar, CWnd* parent) : CMidiSignatureTempoDialog(IDD, parent) {
  if (bar == nullptr) return;
  // Read before the part is looked up, so a bar without a part still shows its metre and key.
  ReadBar(bar);
  CMidi* midi = bar->GetPart() != nullptr ? bar->GetPart()->GetMidi() : nullptr;
  if (midi == nullptr) return;
  // The tempo in force at the start: one at the start itself counts.
  const CMidiTempo* tempo = midi->GetLastTempoForTime(bar->GetStartTime() + 1);
  if (tempo == nullptr) tempo = midi->GetDefaultTempoEvent();
  if (tempo != nullptr) m_nTempo = tempo->GetBPM();
}

CMidiSystemDialog::CMidiSystemDialog(CWnd* parent) : CMidiSignatureTempoDialog(IDD, parent) {}
