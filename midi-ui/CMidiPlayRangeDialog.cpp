/*
 * Lets the user choose which bars of a MIDI model play and whether they loop, in one modeless
 * window at a time. UpdateMidi copies the model's range into the members and fields; UpdateFields
 * goes the other way, and both Play and Close pass through it. The model counts bars from 0 and
 * the window from 1, so each crossing adds or subtracts one. Closing goes through OnClose, which
 * sets m_bClosing so that PostNcDestroy frees the object.
 */
#include "midi-ui/CMidiPlayRangeDialog.h"

#include <algorithm>

#include "framework/foundation/CConverter.h"
#include "framework/windows/CDataExchange.h"
#include "midi/model/CMidi.h"
#include "operations/IScoreDocument.h"
#include "platform/windows/View.h"

namespace {
const BYTE kVirtualKeySpace = 0x20;
// The highest platform key code the key table translates.
const int kLastKeyCode = 130;
}  // namespace

CMidiPlayRangeDialog* CMidiPlayRangeDialog::m_pInstance = nullptr;

BEGIN_MESSAGE_MAP(CMidiPlayRangeDialog, CDialog)
  ON_WM_CLOSE()
  ON_COMMAND(CMidiPlayRangeDialog::IDC_CLOSE, OnCloseButton)
  ON_COMMAND(CMidiPlayRangeDialog::IDC_CANCEL_RANGE, OnCancelButton)
  ON_COMMAND(IDOK, OnPlay)
  ON_COMMAND(CMidiPlayRangeDialog::IDC_FROM_BEGINNING, OnFromBegining)
  ON_COMMAND(CMidiPlayRangeDialog::IDC_TO_END, OnToEnd)
END_MESSAGE_MAP()

CMidiPlayRangeDialog::CMidiPlayRangeDialog(CMidi* midi, CWnd* parent)
    : CDialog(IDD, parent),
      m_nFrom(1),
      m_nTo(1),
      m_bLoop(0),
      m_nMin(1),
      m_nMax(1),
      m_pMidi(midi),
      m_bClosing(false) {
  m_pInstance = this;
}

CMidiPlayRangeDialog::~CMidiPlayRangeDialog() {
  RemoveEditHandlers();
  if (m_pInstance == this) m_pInstance = nullptr;
}

// With a window open, a null model closes it and clears m_pInstance, so the second read of
// m_pInstance returns null rather than the deleted dialog.
CMidiPlayRangeDialog* CMidiPlayRangeDialog::Open(CMidi* midi) {
  if (m_pInstance != nullptr) {
    m_pInstance->UpdateMidi(midi);
    return m_pInstance;
  }
  if (midi == nullptr) return nullptr;
  auto* dialog = new CMidiPlayRangeDialog(midi);
  // On failure m_bClosing is still false, so PostNcDestroy has not freed the object and it is
  // deleted here.
  if (!dialog->Create(IDD, nullptr)) {
    delete dialog;
    return nullptr;
  }
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}

void CMidiPlayRangeDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FROM_SPIN, m_FromSpin);
  DDX_Control(pDX, IDC_TO_SPIN, m_ToSpin);
  DDX_Text(pDX, IDC_FROM, m_nFrom);
  DDV_MinMaxInt(pDX, m_nFrom, m_nMin, m_nMax);
  DDX_Text(pDX, IDC_TO, m_nTo);
  // The lower bound is the first bar just read, so From must be exchanged before To: 5 to 3 is
  // refused.
  DDV_MinMaxInt(pDX, m_nTo, m_nFrom, m_nMax);
  DDX_Check(pDX, IDC_LOOP, m_bLoop);
}

BOOL CMidiPlayRangeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateMidi(m_pMidi);
  InstallEditHandlers();
  return TRUE;
}

int CMidiPlayRangeDialog::UpdateMidi(CMidi* midi) {
  if (midi == nullptr) {
    OnClose();
    return 1;
  }
  m_pMidi = midi;
  m_nMin = 1;
  // At least one bar keeps the bounds of the clamps below in order, even for an empty model.
  m_nMax = std::max(midi->GetMaxNumSystems(), 1);
  m_nFrom = midi->IsPlayAll() ? 1 : std::clamp(midi->GetFirstPlayBar() + 1, m_nMin, m_nMax);
  // Clamping from m_nFrom keeps the last bar from preceding the first. With 12 bars and a model
  // range of 3 to 7, the fields show 4 and 8.
  m_nTo = midi->IsPlayAll() ? m_nMax : std::clamp(midi->GetLastPlayBar() + 1, m_nFrom, m_nMax);
  m_bLoop = midi->IsLoop() ? 1 : 0;
  if (GetSafeHwnd() != nullptr) {
    m_FromSpin.SetBuddy(GetDlgItem(IDC_FROM));
    m_ToSpin.SetBuddy(GetDlgItem(IDC_TO));
    // The spin control takes 16-bit limits, so its range stops at 32767.
    m_FromSpin.SetRange(short(m_nMin), short(std::min(m_nMax, 32767)));
    m_ToSpin.SetRange(short(m_nMin), short(std::min(m_nMax, 32767)));
    UpdateData(FALSE);
  }
  return 1;
}

BOOL CMidiPlayRangeDialog::UpdateFields() {
  if (m_pMidi == nullptr || !UpdateData(TRUE)) return FALSE;
  m_pMidi->SetPlayRange(m_nFrom - 1, m_nTo - 1);
  // The full range also sets play-all: 1 to 12 of 12 bars stores 0 to 11 and true.
  m_pMidi->SetPlayAll(m_nFrom == m_nMin && m_nTo == m_nMax);
  m_pMidi->SetLoop(m_bLoop != 0);
  if (IScoreDocument* document = m_pMidi->GetDocument()) document->RewindPlayback();
  return TRUE;
}

void CMidiPlayRangeDialog::OnPlay() {
  if (m_pMidi == nullptr) return;
  // Read before UpdateFields rewinds the document. If playback was running, the new range is
  // stored but the toggle is skipped.
  const bool playing = m_pMidi->IsPlaying();
  if (!UpdateFields() || playing) return;
  if (IScoreDocument* document = m_pMidi->GetDocument()) document->TogglePlayback();
}

void CMidiPlayRangeDialog::OnCloseButton() {
  if (UpdateFields()) OnClose();
}

// Ignores the fields, so a bad entry cannot block it. OnCancel, by contrast, closes without
// touching the model.
void CMidiPlayRangeDialog::OnCancelButton() {
  if (m_pMidi != nullptr) {
    m_pMidi->SetPlayRange(m_nMin - 1, m_nMax - 1);
    m_pMidi->SetPlayAll(true);
    m_pMidi->SetLoop(false);
    if (IScoreDocument* document = m_pMidi->GetDocument()) document->RewindPlayback();
  }
  OnClose();
}

void CMidiPlayRangeDialog::OnFromBegining() {
  m_nFrom = m_nMin;
  // Writes this one field only, leaving unsaved text in the other; the model changes at the next
  // UpdateFields.
  SetDlgItemInt(IDC_FROM, UINT(m_nFrom), FALSE);
}

void CMidiPlayRangeDialog::OnToEnd() {
  m_nTo = m_nMax;
  SetDlgItemInt(IDC_TO, UINT(m_nTo), FALSE);
}

void CMidiPlayRangeDialog::OnClose() {
  // Closing runs once: the close box, the buttons and UpdateMidi(null) all
  // end here, and the window deletes the object as it goes.
  if (m_bClosing) return;
  m_bClosing = true;
  // The key filters hold a raw pointer to this dialog, so they go while the edit controls still
  // exist.
  RemoveEditHandlers();
  if (m_pInstance == this) m_pInstance = nullptr;
  // Either branch ends with the object deleted, so callers must not touch members after OnClose.
  if (GetSafeHwnd() != nullptr)
    DestroyWindow();
  else
    delete this;
}

void CMidiPlayRangeDialog::PostNcDestroy() {
  if (m_bClosing) delete this;
}

void CMidiPlayRangeDialog::InstallEditHandlers() {
  for (int id : {IDC_FROM, IDC_TO})
    if (CWnd* edit = GetDlgItem(id))
      if (plat::View* view = edit->PlatformView()) view->setKeyFilter(PlayOnSpaceHandler, this);
}

void CMidiPlayRangeDialog::RemoveEditHandlers() {
  if (GetSafeHwnd() == nullptr) return;
  for (int id : {IDC_FROM, IDC_TO})
    if (CWnd* edit = GetDlgItem(id))
      if (plat::View* view = edit->PlatformView()) view->setKeyFilter(nullptr, nullptr);
}

bool CMidiPlayRangeDialog::PlayOnSpaceHandler(plat::View*, int keyCode, uint32_t, void* data) {
  // Bounds the index before the key table is read; the table is built on first use.
  if (keyCode < 0 || keyCode > kLastKeyCode) return false;
  if (CConverter::sm_winKeys == nullptr && !CConverter::InitWinKeys()) return false;
  if (CConverter::sm_winKeys[keyCode] != kVirtualKeySpace) return false;
  static_cast<CMidiPlayRangeDialog*>(data)->OnPlay();
  return true;
}
