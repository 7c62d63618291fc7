/*
 * Shows the window of picture buttons and turns a click on one into a command for the main window.
 * A CTaskButton keeps its own picture state and posts hover and click messages to its parent;
 * CTaskDlg maps the button id through kTasks to a command and a description. Ids, captions,
 * buttons and table rows share one index, so they must stay in step. CurrentDisplayedTaskDlg holds
 * the open window from OnInitDialog until it starts to close, which lets CloseTaskDlg end it from
 * elsewhere.
 */
#include "ui/CTaskDlg.h"

#include "framework/drawing/CDC.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CWinApp.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "services/CGProperties.h"

namespace {

// Per button: its command, its pictures (normal, pressed, over) and its
// description.
struct Task {
  UINT command;
  int normal, pressed, over;
  UINT description;
};
// The row is the button id minus kFirstButton, so id 103 is row 3 and posts 32863. Row 0 must
// remain the last score: OnInitDialog hides it when there is no path, and OnButtonInfo adds the
// path to its description.
const Task kTasks[CTaskDlg::kButtons] = {
    {63529, 41712, 41713, 41714, 63534},  // the score opened last
    {32914, 41697, 41698, 41699, 63535},  // open a score
    {32867, 41721, 41722, 41723, 63531},  // scan
    {32863, 41718, 41719, 41720, 63532},  // recognize
    {57600, 41709, 41710, 41711, 63536},  // new score
    {63530, 41706, 41707, 41708, 63537},  // MIDI file to score
    {32913, 41703, 41704, 41705, 63538},  // record MIDI
    {63528, 41700, 41701, 41702, 63533},  // open a page image
};
// The path of the score opened or saved last.
const UINT kLastScorePath = 265;

CString LastScorePath() { return g_Properties->GetHiddenPropertyValue_string(kLastScorePath); }

}  // namespace

// ---- CTaskButton

BEGIN_MESSAGE_MAP(CTaskButton, CStatic)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  {WM_MOUSELEAVE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnMouseLeave)},
END_MESSAGE_MAP()

CTaskButton::CTaskButton() = default;
CTaskButton::~CTaskButton() = default;

BOOL CTaskButton::Create(CWnd* parent, int id, int x, int y, int normalBitmap, int pressedBitmap, int overBitmap) {
  // The array is indexed by m_nState, so each picture must go in the slot of its state.
  m_bitmaps[kNormal].LoadBitmap(UINT(normalBitmap));
  m_bitmaps[kPressed].LoadBitmap(UINT(pressedBitmap));
  m_bitmaps[kOver].LoadBitmap(UINT(overBitmap));
  m_nId = id;
  const CRect rect(x, y, x + kSize, y + kSize);
  // The layout may hold the button's place already (bound by the parent's
  // data exchange): it is moved there; otherwise a new one is made.
  if (GetSafeHwnd() != nullptr)
    MoveWindow(rect.left, rect.top, kSize, kSize);
  else if (!CStatic::Create("", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id)))
    return FALSE;
  // The pointer's entering and leaving are reported from the start.
  CreateTrackingArea();
  return TRUE;
}

// A missing context or picture only skips the drawing; the hook still runs for the last button, id
// 107.
void CTaskButton::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
  plat::Image* image = m_bitmaps[m_nState].GetImage();
  if (gc != nullptr && image != nullptr) gc->drawImageTopDown(plat::makeRect(0, 0, kSize, kSize), image);
  // The buttons draw in their order: the last one ends the window's paint.
  if (m_nId == CTaskDlg::kFirstButton + CTaskDlg::kButtons - 1 && CTaskDlg::s_pDrawn != nullptr) CTaskDlg::s_pDrawn();
}

void CTaskButton::Tell(WPARAM leave) {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_TASK_BUTTON_INFO, leave, LPARAM(m_nId));
}

void CTaskButton::OnLButtonDown(UINT, CPoint) {
  m_nState = kPressed;
  Invalidate(FALSE);
}

// The command is posted, not sent, so this handler has returned before the parent starts to close
// the window that owns the button.
void CTaskButton::OnLButtonUp(UINT, CPoint) {
  m_nState = kOver;
  Invalidate(FALSE);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, WPARAM(m_nId), 0);
}

void CTaskButton::OnMouseMove(UINT nFlags, CPoint) {
  // Only the first move after kNormal counts as entering, so the parent is told once per visit.
  // The test must precede the new state below.
  if (m_nState == kNormal) {
    Tell(0);
    CreateTrackingArea();
  }
  m_nState = (nFlags & MK_LBUTTON) != 0 ? kPressed : kOver;
  Invalidate(FALSE);
}

void CTaskButton::OnMouseLeave() {
  // The old state decides, so it is tested before the reset. Leaving with the button held down
  // (kPressed) tells the parent nothing, and the description stays.
  if (m_nState == kOver) Tell(1);
  m_nState = kNormal;
  Invalidate(FALSE);
}

// ---- CTaskDlg

CTaskDlg* CTaskDlg::CurrentDisplayedTaskDlg = nullptr;
CTaskDlg::DrawnHook CTaskDlg::s_pDrawn = nullptr;

BEGIN_MESSAGE_MAP(CTaskDlg, CDialog)
  ON_COMMAND_RANGE(CTaskDlg::kFirstButton, CTaskDlg::kFirstButton + CTaskDlg::kButtons - 1, OnButton)
  ON_MESSAGE(CTaskButton::WM_TASK_BUTTON_INFO, OnButtonInfo)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CTaskDlg::CTaskDlg(CWnd* parent) : CDialog(IDD, parent) {}

CTaskDlg::~CTaskDlg() {
  // Another window may have taken the pointer since, so it is cleared only when it still refers to
  // this one.
  if (CurrentDisplayedTaskDlg == this) CurrentDisplayedTaskDlg = nullptr;
}

// Ids 100 to 107 have a command. The callers take 0 to mean that the id is no task button, which
// also guards their use of kTasks.
UINT CTaskDlg::CommandOf(int id) {
  return id >= kFirstButton && id < kFirstButton + kButtons ? kTasks[id - kFirstButton].command : 0;
}

void CTaskDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FRAME, m_frame);
  for (int i = 0; i < kButtons; ++i) {
    DDX_Control(pDX, IDC_FIRST_CAPTION + i, m_captions[i]);
    DDX_Control(pDX, kFirstButton + i, m_buttons[i]);
  }
  DDX_Text(pDX, IDC_INFO, m_strInfo);
}

BOOL CTaskDlg::OnInitDialog() {
  // The base call binds the captions and buttons through DoDataExchange; CreateTaskButtons needs
  // the captions' windows to place the pictures.
  CDialog::OnInitDialog();
  CurrentDisplayedTaskDlg = this;
  CreateTaskButtons();
  // Without a score opened before there is nothing to open again.
  if (LastScorePath().IsEmpty()) {
    m_buttons[0].ShowWindow(SW_HIDE);
    m_captions[0].ShowWindow(SW_HIDE);
  }
  return TRUE;
}

void CTaskDlg::CreateTaskButtons() {
  for (int i = 0; i < kButtons; ++i) {
    CRect caption;
    m_captions[i].GetWindowRect(&caption);
    // Child windows are placed in the dialog's client coordinates, while GetWindowRect gives
    // screen ones.
    ScreenToClient(&caption);
    const Task& t = kTasks[i];
    // Centres the button over its caption: left 200 and width 100 give x = 200 + (100 - 60) / 2 =
    // 220. Going up 65 for a 60 high button leaves a gap of 5.
    m_buttons[i].Create(this, kFirstButton + i, caption.left + (caption.Width() - CTaskButton::kSize) / 2,
                        caption.top - 65, t.normal, t.pressed, t.over);
  }
}

void CTaskDlg::OnButton(UINT id) {
  const UINT command = CommandOf(int(id));
  if (command == 0) return;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, command, 0);
  // Cleared before the window ends, so that CloseTaskDlg finds nothing to close from here on.
  // OnOK, OnCancel and OnClose do the same.
  CurrentDisplayedTaskDlg = nullptr;
  EndDialog(0);
}

LRESULT CTaskDlg::OnButtonInfo(WPARAM leave, LPARAM id) {
  const int button = int(id);
  // A leave counts only for the button now shown. If the entry into 102 arrives before the leave
  // of 101, the late leave does not match m_nHovered and cannot wipe the new text. 0 stands for no
  // button, as ids start at 100.
  if (leave == 0 && button != m_nHovered && CommandOf(button) != 0) {
    m_nHovered = button;
    m_strInfo.LoadString(kTasks[button - kFirstButton].description);
    if (button == kFirstButton) m_strInfo += "\n" + LastScorePath();
  } else if (leave != 0 && button == m_nHovered) {
    m_nHovered = 0;
    m_strInfo.Empty();
  } else {
    return 0;
  }
  UpdateData(FALSE);
  return 0;
}

void CTaskDlg::OnOK() {
  CurrentDisplayedTaskDlg = nullptr;
  CDialog::OnOK();
}

void CTaskDlg::OnCancel() {
  CurrentDisplayedTaskDlg = nullptr;
  CDialog::OnCancel();
}

void CTaskDlg::OnClose() {
  CurrentDisplayedTaskDlg = nullptr;
  CDialog::OnClose();
}

// Sent rather than posted, so OnOK has run and the pointer is cleared when this returns.
void CTaskDlg::CloseTaskDlg() {
  if (CurrentDisplayedTaskDlg != nullptr && CurrentDisplayedTaskDlg->GetSafeHwnd() != nullptr)
    CurrentDisplayedTaskDlg->SendMessage(WM_COMMAND, IDOK, 0);
}
