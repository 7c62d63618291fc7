/*
 * Copies the settings out of the part, its MIDI and the score once, in the constructor. From then
 * on the members hold the values: DoDataExchange moves them to and from the controls, and
 * GetDivision parses the division text on demand. Nothing here writes back to the model.
 */
#include "midi-ui/CMidiFileDialog.h"

#include <cstdlib>

#include "framework/windows/CDataExchange.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"

BEGIN_MESSAGE_MAP(CMidiFileDialog, CMidiSignatureTempoDialog)
END_MESSAGE_MAP()

CMidiFileDialog::CMidiFileDialog(CMidiPart* part, CWnd* parent) : CMidiSignatureTempoDialog(IDD, parent) {
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  ReadBar(part != nullptr ? part->GetFirstSystem() : nullptr);
  // Without a part or its MIDI, the division text, the tempo and the instrument set keep the
  // values they had before this block.
  if (midi != nullptr) {
    m_strDivision.Format("%d", int(midi->GetDivision()));
    if (const CMidiTempo* tempo = midi->GetFirstTempo()) m_nTempo = tempo->GetBPM();
    IScoreDocument* document = midi->GetDocument();
    if (CScore* score = document != nullptr ? document->GetScore() : nullptr)
      m_nInstrumentSet = score->GetVoices().m_instrSet;
  }
}

// Reads only the leading number: "480 ticks" gives 480, and text that starts with no number gives
// 0. No range is checked.
int CMidiFileDialog::GetDivision() const { return atoi(m_strDivision.GetString()); }

void CMidiFileDialog::DoDataExchange(CDataExchange* pDX) {
  CMidiSignatureTempoDialog::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_INSTRUMENT_SET, m_nInstrumentSet);
  // The division's combo box has a text field, which the text exchange
  // does not reach: its text is read and written directly.
  if (pDX->m_bSaveAndValidate)
    GetDlgItemText(IDC_DIVISION, m_strDivision);
  else
    SetDlgItemText(IDC_DIVISION, m_strDivision);
}
