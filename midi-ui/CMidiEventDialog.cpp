/*
 * Runs two modal dialogs, one that edits an event's parameters and one that asks for the kind of a
 * new event. In the first, OnInitDialog obtains a parameter object for each slot and lets it
 * create its own editor over a placeholder control; OnOK hands both vectors to the event list's
 * HandleUserOperation inside one operation. The vectors run in parallel, so slot i of each belongs
 * to parameter i, and either may hold null. In the second, the list of kinds decides what the
 * sub-kind list offers, and both carry their numeric values as item data.
 */
#include "midi-ui/CMidiEventDialog.h"

#include <algorithm>

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiEventListBox.h"
#include "midi-ui/CMidiParamEdit.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiParam.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"

namespace {

// The undoable operation of the dialog's OK.
const UINT kChangeDataOperation = 44149;
// The place of row 4: rows 1 to 4 always show.
const int kFourthPlace = 3;

}  // namespace

const int CMidiEventDialog::kLabelIDs[kRows] = {20883, 20962, 20881, 20886, 20965, 20967, 20969, 20971, 20973};
const int CMidiEventDialog::kPlaceIDs[kRows] = {20960, 20961, 20963, 20964, 20966, 20968, 20970, 20972, 20974};

BEGIN_MESSAGE_MAP(CMidiEventDialog, CDialog)
  ON_COMMAND(CMidiEventDialog::IDC_DELETE, OnDeleteButtonClicked)
END_MESSAGE_MAP()

CMidiEventDialog::CMidiEventDialog(CMidiTrackEvent* event, CWnd* parent, bool showDelete)
    : CDialog(IDD, parent), m_pEvent(event), m_bShowDelete(showDelete) {}

CMidiEventDialog::~CMidiEventDialog() { DeleteEditors(); }

void CMidiEventDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DELETE, m_Delete);
  for (int row = 0; row < kRows; ++row) {
    DDX_Control(pDX, kLabelIDs[row], m_Labels[row]);
    DDX_Control(pDX, kPlaceIDs[row], m_Places[row]);
  }
}

// Editors go before the parameter objects that created them, and each window is destroyed before
// its CWnd is deleted. The vectors end up empty, so a second call, such as the destructor's after
// OnOK, does nothing.
void CMidiEventDialog::DeleteEditors() {
  for (CWnd*& editor : m_editors) {
    if (editor != nullptr) {
      if (editor->m_hWnd != nullptr) editor->DestroyWindow();
      delete editor;
    }
    editor = nullptr;
  }
  for (CMidiParam*& param : m_params) {
    delete param;
    param = nullptr;
  }
  m_editors.clear();
  m_params.clear();
}

BOOL CMidiEventDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CMidiParamControls::InstallOnce();
  // Frees what an earlier run of the same dialog object left, since assign would overwrite the
  // owning pointers.
  DeleteEditors();
  m_editors.assign(kSlots, nullptr);
  m_params.assign(kSlots, nullptr);
  if (m_pEvent != nullptr) SetWindowText(m_pEvent->GetParamString(0, m_nTimeType));

  // The height around the rows: the frame's share and one row below the
  // lowest row shown.
  CRect window, client, fourth;
  GetWindowRect(&window);
  GetClientRect(&client);
  m_Places[kFourthPlace].GetWindowRect(&fourth);
  ScreenToClient(&fourth);
  // With a frame of 30 pixels, rows 20 high and a lowest bottom edge of 120, the margin is 50 and
  // the window becomes 170 high, leaving one row's height free below.
  const int bottomMargin = window.Height() - client.Height() + fourth.Height();
  int lowest = fourth.bottom;

  const int count = m_pEvent != nullptr ? m_pEvent->GetParamCount() : 0;
  for (int i = 0; i < count && i < kSlots; ++i) {
    CRect place = fourth;
    // Parameter i from 1 on uses row index i - 1, so parameter 1 takes the first row and 9 the
    // last. That makes ten slots for nine rows; parameter 0 gets no label.
    if (i > 0) {
      m_Places[i - 1].GetWindowRect(&place);
      ScreenToClient(&place);
    }
    lowest = std::max(lowest, static_cast<int>(place.bottom));
    CMidiParam* param = m_pEvent->GetParam(i);
    // Stored before any early continue, so that DeleteEditors frees the parameter even when it
    // makes no editor.
    m_params[static_cast<size_t>(i)] = param;
    if (param == nullptr) continue;
    param->SetTimeType(m_nTimeType);
    param->UpdateFromEvent();
    CWnd* editor = param->CreateControl(place, this, kFirstEditorID + static_cast<UINT>(i));
    m_editors[static_cast<size_t>(i)] = editor;
    if (editor == nullptr) continue;
    if (dynamic_cast<CEdit*>(editor) != nullptr) {
      CRect moved = place;
      moved.OffsetRect(0, -3);
      editor->MoveWindow(&moved);
    }
    if (i > 0) m_Labels[i - 1].SetWindowText(m_pEvent->GetParamName(i));
    editor->ShowWindow(SW_SHOW);
  }
  // Rows below the lowest one shown are cut off. They are hidden as well:
  // the window cannot become smaller than the controls it shows.
  for (int row = 0; row < kRows; ++row) {
    CRect place;
    m_Places[row].GetWindowRect(&place);
    ScreenToClient(&place);
    // The search for the lowest edge started at row 4's bottom, so rows 1 to 4 pass this test even
    // for an event with fewer parameters.
    if (place.top < lowest) continue;
    m_Places[row].ShowWindow(SW_HIDE);
    m_Labels[row].ShowWindow(SW_HIDE);
  }
  SetWindowPos(nullptr, 0, 0, window.Width(), lowest + bottomMargin, SWP_NOMOVE | SWP_NOZORDER);
  m_Delete.ShowWindow(m_bShowDelete ? SW_SHOW : SW_HIDE);
  return TRUE;
}

void CMidiEventDialog::OnOK() {
  CMidi* midi = m_pEvent != nullptr ? m_pEvent->GetMidi() : nullptr;
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  // With no event, model or operator the dialog simply stays open; Cancel still closes it.
  if (op == nullptr) return;
  op->BeginOperation(kChangeDataOperation);
  // The editors hold the user's input, so they must live until this call returns. The model was
  // fetched beforehand, and m_pEvent is not read again afterwards.
  const bool changed = CMidiEventListBox::HandleUserOperation(m_pEvent, m_params, m_editors);
  DeleteEditors();
  op->FinishOperation();
  // Views are refreshed only after the operation is finished, and only if some value really
  // changed.
  if (changed)
    if (auto* document = dynamic_cast<CDocument*>(midi->GetDocument())) document->UpdateAllViews(nullptr, 0, nullptr);
  EndDialog(IDOK);
}

void CMidiEventDialog::OnCancel() {
  DeleteEditors();
  EndDialog(IDCANCEL);
}

// DoModal returns IDC_DELETE; the event itself is not touched and edits in the rows are dropped.
void CMidiEventDialog::OnDeleteButtonClicked() {
  DeleteEditors();
  EndDialog(IDC_DELETE);
}

// ---- CNewEventDialog

BEGIN_MESSAGE_MAP(CNewEventDialog, CDialog)
  ON_CONTROL(CBN_SELCHANGE, CNewEventDialog::IDC_KIND, OnSelchangeComboType)
END_MESSAGE_MAP()

namespace {

// The kinds offered, in list order, with the allowed-kind bits that offer
// them.
struct OfferedKind {
  // One shared bit is enough to offer the kind. An allowed mask of 0x014, for example, offers 0xB0
  // through 0x004 and both 0xF0 and 0xF7 through 0x010.
  unsigned bits;
  int status;
};
const OfferedKind kOfferedKinds[] = {
    {0x003, 0x90}, {0x004, 0xB0}, {0x010, 0xF0}, {0x010, 0xF7}, {0x020, 0xC0},
    {0x040, 0xA0}, {0x080, 0xD0}, {0x100, 0xE0}, {0x008, 0xFF},
};

const int kControllerStatus = 0xB0, kMetaStatus = 0xFF;
const int kEndOfTrack = 0x2F, kTempo = 0x51, kTimeSignature = 0x58;
const UINT kNamelessController = 20583, kNamelessMeta = 20521;

// No selection reads as 0, which as a kind means none. As a sub-kind, 0 is also a valid controller
// number or meta type.
int SelectedData(const CComboBox& list) {
  const int selection = list.GetCurSel();
  return selection < 0 ? 0 : static_cast<int>(list.GetItemData(selection));
}

}  // namespace

CNewEventDialog::CNewEventDialog(CWnd* parent) : CDialog(IDD, parent) {}

void CNewEventDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SUBKIND_LABEL, m_SubKindLabel);
  DDX_Control(pDX, IDC_KIND, m_KindList);
  DDX_Control(pDX, IDC_SUBKIND, m_SubKindList);
}

BOOL CNewEventDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_KindList.ResetContent();
  m_SubKindList.ResetContent();
  const unsigned allowed = m_nAllowedKinds & 0xFFFF;
  int chosen = 0;
  for (const OfferedKind& kind : kOfferedKinds) {
    if ((allowed & kind.bits) == 0) continue;
    const int index = m_KindList.AddString(CMidiTrackEvent::GetEventName(kind.status));
    if (index < 0) continue;
    m_KindList.SetItemData(index, static_cast<DWORD_PTR>(kind.status));
    // A preset kind that is not among the offered ones leaves chosen at 0, the first entry.
    if (kind.status == m_nKind && chosen == 0) chosen = index;
  }
  if (m_KindList.GetCount() > 0) m_KindList.SetCurSel(chosen);
  // SetCurSel sends no CBN_SELCHANGE, so the sub-kind list has to be filled by a direct call.
  OnSelchangeComboType();
  return TRUE;
}

void CNewEventDialog::OnSelchangeComboType() {
  m_SubKindList.ResetContent();
  const int kind = SelectedData(m_KindList);
  const bool offered = kind == kControllerStatus || kind == kMetaStatus;
  if (kind == kControllerStatus) {
    CString nameless;
    nameless.LoadString(kNamelessController);
    for (int n = 0; n < 128; ++n) {
      const CString name = CMidiControlEvent::GetControllerName(n);
      // Numbers whose name equals the generic text are left out. List positions therefore differ
      // from controller numbers, and the number must be read from the item data.
      if (name == nameless) continue;
      m_SubKindList.SetItemData(m_SubKindList.AddString(name), static_cast<DWORD_PTR>(n));
    }
  } else if (kind == kMetaStatus) {
    CString nameless;
    nameless.LoadString(kNamelessMeta);
    // With both flags set only tempo and time signature remain; either flag alone leaves every
    // named type except end of track.
    const bool tempoTrack = m_bScore && m_bMetaOnly;
    for (int type = 0; type < 128; ++type) {
      if (type == kEndOfTrack) continue;
      if (tempoTrack && type != kTempo && type != kTimeSignature) continue;
      const CString name = CMidiMetaEvent::GetMetaEventName(type);
      if (name == nameless) continue;
      m_SubKindList.SetItemData(m_SubKindList.AddString(name), static_cast<DWORD_PTR>(type));
    }
  }
  if (offered && m_SubKindList.GetCount() > 0) m_SubKindList.SetCurSel(0);
  m_SubKindList.EnableWindow(offered);
  m_SubKindLabel.EnableWindow(offered);
}

void CNewEventDialog::OnOK() {
  // Both lists are read before the base class closes the dialog. Kinds without a sub-kind report
  // 0, so no value from an earlier run remains.
  m_nKind = SelectedData(m_KindList);
  m_nSubKind = m_nKind == kControllerStatus || m_nKind == kMetaStatus ? SelectedData(m_SubKindList) : 0;
  CDialog::OnOK();
}
