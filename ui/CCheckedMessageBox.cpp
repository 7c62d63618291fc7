// CCheckedMessageBox: set-up variants, layout, closing and the free functions.
#include "ui/CCheckedMessageBox.h"

#include <algorithm>
#include <memory>

#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDataExchange.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

// The application's own title, used for the title identifier kAppTitleId.
const char kAppTitle[] = "Orkenna";
// The push button style that marks the default button.
constexpr DWORD kDefaultButtonStyle = 1;
// Indexed from 0, so button b + 1 has the control kButtonIds[b]. The first two are IDOK and
// IDCANCEL whatever their labels say, so their clicks, Enter and Escape arrive at OnOK and
// OnCancel, and only the third button needs an entry in the message map.
const int kButtonIds[3] = {IDOK, IDCANCEL, CCheckedMessageBox::IDC_BUTTON3};

// Default labels (string identifiers) of each button set's buttons, in the
// order of the codes the buttons answer.
struct DefaultLabels {
  // 0 marks a button the set does not have; LoadLabel turns it into an empty label.
  unsigned ids[3];
};
// Only the low four bits name the set, so flags above them make no difference: 0x24 & 15 is 4,
// which gives Yes and No. The cases here must stay in step with ButtonCount and ButtonResult,
// which sort the same values the same way.
DefaultLabels DefaultLabelsOf(unsigned type) {
  switch (type & 15) {
    case 1: return {{AFX_IDS_BUTTON_OK, AFX_IDS_BUTTON_CANCEL, 0}};
    case 2: return {{AFX_IDS_BUTTON_ABORT, AFX_IDS_BUTTON_RETRY, AFX_IDS_BUTTON_IGNORE}};
    case 3: return {{AFX_IDS_BUTTON_YES, AFX_IDS_BUTTON_NO, AFX_IDS_BUTTON_CANCEL}};
    case 4: return {{AFX_IDS_BUTTON_YES, AFX_IDS_BUTTON_NO, 0}};
    case 5: return {{AFX_IDS_BUTTON_RETRY, AFX_IDS_BUTTON_CANCEL, 0}};
    default: return {{AFX_IDS_BUTTON_OK, 0, 0}};
  }
}

// The title identifier is tested before the string table is asked, since it stands for a text held
// here. Identifier 0 and a failed load both give an empty string, so callers need no check of
// their own.
CString LoadText(unsigned id) {
  if (id == CCheckedMessageBox::kAppTitleId) return CString(kAppTitle);
  CString s;
  if (id != 0 && !s.LoadString(id)) s.Empty();
  return s;
}

// A button label read the way the standard labels are: at most 15 bytes.
CString LoadLabel(unsigned id) {
  char buffer[16] = {};
  if (id == 0 || LoadStringA(nullptr, id, buffer, int(sizeof buffer)) <= 0) return CString();
  return CString(buffer);
}

// Runs a callable on a dialog item's wrapper, which GetDlgItem leaves to its
// caller to free.
template <typename F>
void WithItem(const CWnd& dlg, int id, F f) {
  // The wrapper is freed when this function returns, so f must not keep a reference to it. A
  // control the dialog lacks is passed over in silence.
  std::unique_ptr<CWnd> item(dlg.GetDlgItem(id));
  if (item) f(*item);
}

CWnd* ParentOrMain(CWnd* parent) { return parent ? parent : AfxGetMainWnd(); }

int StartState(const int* checked) { return checked ? *checked : 1; }

// The box is taken by reference, so m_nChecked is read after the dialog has run, when CloseWith
// has already fetched the user's choice. The state is stored for every result, a cancelled box
// included.
INT_PTR Finish(const CCheckedMessageBox& box, INT_PTR result, int* checked) {
  if (checked) *checked = box.m_nChecked;
  return result;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCheckedMessageBox, CDialog)
  ON_WM_DESTROY()
  ON_COMMAND(CCheckedMessageBox::IDC_BUTTON3, OnButton3)
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CCheckedMessageBox::CCheckedMessageBox(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

CCheckedMessageBox::~CCheckedMessageBox() = default;

// Sets up a box with standard labels: clearing m_nOwnTexts makes ButtonLabel derive them from the
// type. Null texts become empty strings.
INT_PTR CCheckedMessageBox::DoMessageBox(const char* title, const char* text, const char* checkText,
                                         unsigned type, int checked) {
  m_strTitle = title ? title : "";
  m_strText = text ? text : "";
  m_strCheckText = checkText ? checkText : "";
  m_nType = type;
  m_nChecked = checked;
  m_nShowCheck = 1;
  m_nOwnTexts = 0;
  // DoModal and OnInitDialog both refuse a box without this mark, and DoModal clears it
  // afterwards, so each run needs its own set-up.
  m_nReady = 1;
  return DoModal();
}

INT_PTR CCheckedMessageBox::DoMessageBox(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned type,
                                         int checked) {
  // The strings stay alive until the modal run is over, and the casts below select the overload
  // that takes texts.
  const CString title = LoadText(titleId), text = LoadText(textId), check = LoadText(checkTextId);
  return DoMessageBox(static_cast<const char*>(title), static_cast<const char*>(text),
                      static_cast<const char*>(check), type, checked);
}

INT_PTR CCheckedMessageBox::DoMessageBox(unsigned titleId, const char* text, unsigned button1Id,
                                         unsigned button2Id) {
  m_strTitle = LoadText(titleId);
  m_strText = text ? text : "";
  // Set 4 fixes the answers at IDYES and IDNO, whatever the two labels say.
  m_nType = 4;
  m_nShowCheck = 0;
  m_nOwnTexts = 1;
  m_strButton[0] = LoadText(button1Id);
  m_strButton[1] = LoadText(button2Id);
  m_strButton[2].Empty();
  m_nReady = 1;
  return DoModal();
}

INT_PTR CCheckedMessageBox::DoMessageBox(unsigned titleId, unsigned textId, unsigned button1Id, unsigned button2Id,
                                         unsigned button3Id) {
  m_strTitle = LoadText(titleId);
  m_strText = LoadText(textId);
  // Set 3 fixes three buttons answering IDYES, IDNO and IDCANCEL. The number does not depend on
  // the identifiers, so 0 leaves its button in place with a blank label.
  m_nType = 3;
  m_nShowCheck = 0;
  m_nOwnTexts = 1;
  m_strButton[0] = LoadText(button1Id);
  m_strButton[1] = LoadText(button2Id);
  m_strButton[2] = LoadText(button3Id);
  m_nReady = 1;
  return DoModal();
}

INT_PTR CCheckedMessageBox::DoMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId,
                                            const char* button1, const char* button2, const char* button3,
                                            int checked) {
  m_strTitle = LoadText(titleId);
  m_strText = LoadText(textId);
  m_strCheckText = LoadText(checkTextId);
  m_nChecked = checked;
  m_nShowCheck = 1;
  m_nOwnTexts = 1;
  m_strButton[0] = button1 ? button1 : "";
  m_strButton[1] = button2 ? button2 : "";
  m_strButton[2] = button3 ? button3 : "";
  // The tests run from three buttons down and the last one that holds wins: without button2 the
  // box has one button even if button3 is given. A lone button then answers IDOK, not IDYES,
  // because it belongs to set 0.
  m_nType = 3;
  if (!button3) m_nType = 4;
  if (!button2) m_nType = 0;
  m_nReady = 1;
  return DoModal();
}

INT_PTR CCheckedMessageBox::DoMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId,
                                            unsigned button1Id, unsigned button2Id, unsigned button3Id,
                                            unsigned typeFlags, int checked, int defaultButton) {
  m_strTitle = LoadText(titleId);
  m_strText = LoadText(textId);
  m_strCheckText = LoadText(checkTextId);
  m_nChecked = checked;
  m_nShowCheck = 1;
  m_nOwnTexts = 1;
  m_strButton[0] = LoadText(button1Id);
  m_strButton[1] = LoadText(button2Id);
  m_strButton[2] = LoadText(button3Id);
  m_nType = 3;
  if (button3Id == 0) m_nType = 4;
  if (button2Id == 0) m_nType = 0;
  // The flags must keep clear of the low four bits, which hold the set just chosen: 4 | 1 would be
  // 5, and the buttons would answer IDRETRY and IDCANCEL.
  m_nType |= typeFlags;
  m_nDefaultButton = defaultButton;
  m_nReady = 1;
  return DoModal();
}

// Runs a set-up once. The result is held in a local while the set-up is cleared, and m_nChecked is
// left alone so that Finish can still read it.
INT_PTR CCheckedMessageBox::DoModal() {
  if (!m_nReady) return -1;
  const INT_PTR result = CDialog::DoModal();
  // The window's handlers are gone before it is disposed of, so the destroy
  // message may not arrive: the set-up is let go of here as well.
  ClearSetUp();
  return result;
}

// OnDestroy and DoModal may both call this for one run; the second call finds nothing left to
// change. The type, check state, default button and enable mask are kept.
void CCheckedMessageBox::ClearSetUp() {
  m_nReady = 0;
  m_nOwnTexts = 0;
  for (CString& s : m_strButton) s.Empty();
}

// Only the check box is exchanged. OnInitDialog writes the texts itself, and CloseWith brings the
// state back.
void CCheckedMessageBox::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_CHECK, m_nChecked); }

int CCheckedMessageBox::NumLineSep(const CString& s) {
  const char* p = s;
  return p ? int(std::count(p, p + s.GetLength(), '\n')) : 0;
}

int CCheckedMessageBox::ButtonCount(unsigned type) {
  switch (type & 15) {
    case 1: case 4: case 5: return 2;
    case 2: case 3: return 3;
    default: return 1;
  }
}

// The table's row is the set and its column the button less one: set 3, button 2 gives IDNO. Sets
// above 5 have no row, so they are caught before the table is read and behave like set 0.
int CCheckedMessageBox::ButtonResult(unsigned type, int button) {
  static const int kResults[6][3] = {
      {IDOK, 0, 0}, {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
  };
  if (button < 1 || button > 3) return 0;
  const unsigned set = type & 15;
  if (set > 5) return button == 1 ? IDOK : 0;
  return kResults[set][button - 1];
}

// Works from the inside out: text size, button size, box size, then positions, and last the
// widening of buttons. Text is not measured but estimated from its length, at 7 pixels a character
// and 20 a line for the message and 8 a character for the check box.
CCheckedMessageBox::Layout CCheckedMessageBox::ComputeLayout(const LayoutInput& in) {
  Layout out;
  // The message: every line feed or carriage return starts a line.
  int lines = 1, longest = 0, current = 0;
  // The break itself adds no width: "ab\ncde" has two lines, the longest of 3 characters, so the
  // message takes 21 by 40 pixels.
  for (int i = 0; i < in.text.GetLength(); ++i) {
    const char c = in.text[i];
    if (c == '\n' || c == '\r') {
      ++lines;
      current = 0;
    } else {
      longest = std::max(longest, ++current);
    }
  }
  const int textW = longest * 7, textH = lines * 20;
  const int checkW = in.checkText.GetLength() * 8;
  // With the present metrics a shown check box is 2 * (2 + 1 + 13) = 32 high; a hidden one takes
  // no height.
  const int checkH = in.showCheck ? std::max(20, 2 * (kEdge + 1 + kMenuCheck)) : 0;
  const int iconW = kIconSize, iconH = kIconSize;
  int buttonW = in.buttonWidth, buttonH = in.buttonHeight;
  if (in.ownTexts) {
    const int n = std::max({NumLineSep(in.labels[0]), NumLineSep(in.labels[1]), NumLineSep(in.labels[2])});
    // Each line break in the label with the most of them adds three quarters of a button height,
    // rounded to the nearest pixel. A height of 24 with one break grows by (72 + 2) / 4 = 18 to
    // 42.
    if (n > 0) buttonH += (3 * n * buttonH + 2) / 4;
  }
  const int count = ButtonCount(in.type);
  const int rowW = count * buttonW + (count - 1) * 20;
  const int contentW = iconW + 40 + textW;
  // The widest of check box, icon with message, and button row sets the width. Two buttons of 80
  // make a row of 180, and if that is the widest, the box is 180 + 40 + 6 = 226 wide.
  const int innerW = std::max({checkW, contentW, rowW});
  out.boxWidth = innerW + 40 + 2 * kDialogFrame;
  // The 110 is made up of the spaces used below: 20 above the message, 20 before the check box, 20
  // before the buttons and 50 under them. Changing one of those means changing this sum.
  out.boxHeight = buttonH + 110 + std::max(textH, iconH) + checkH;

  // The lower of icon and message is centred on the taller. A message of 20 beside the icon of 32
  // starts at 20 + 6 = 26, while the icon stays at 20.
  out.icon = {(out.boxWidth - contentW) / 2, textH > iconH ? 20 + (textH - iconH) / 2 : 20, iconW, iconH};
  out.text = {out.icon.x + iconW + 20, iconH > textH ? 20 + (iconH - textH) / 2 : 20, textW, textH};
  out.check = {(out.boxWidth - checkW) / 2 - 2, std::max(textH, iconH) + 40, checkW + 4, checkH};

  const int rowY = out.boxHeight - buttonH - 50;
  const int x0 = (out.boxWidth - rowW) / 2;
  // Hidden buttons get a place too, since OnInitDialog moves all three controls.
  for (int b = 0; b < 3; ++b) {
    out.buttons[b] = {x0 + b * (buttonW + 20), rowY, buttonW, buttonH};
    out.shown[b] = b < count;
  }

  // Buttons too narrow for their labels are widened, and the row spaced again.
  const unsigned set = in.type & 15;
  // A lone OK button of set 0 keeps the dialog's own width, however long its label.
  if (set != 0 && set < 8) {
    bool widened = false;
    for (int b = 0; b < count; ++b) {
      // A button 24 high with a label of 15 characters needs 24 + 90 = 114 pixels.
      const int wanted = buttonH + 6 * in.labels[b].GetLength();
      if (out.buttons[b].w < wanted) {
        out.buttons[b].w = wanted;
        widened = true;
      }
    }
    if (widened) {
      int total = 0;
      for (int b = 0; b < count; ++b) total += out.buttons[b].w;
      // The space left over is split into six parts. With three buttons, two parts go before the
      // row, one between neighbours and two after it: 300 less 240 gives a gap of 10 and a first
      // button at 20.
      const int gap = (out.boxWidth - total) / 6;
      int x = 2 * gap;
      for (int b = 0; b < count; ++b) {
        out.buttons[b].x = x;
        x += out.buttons[b].w + gap;
      }
    }
  }
  return out;
}

// Counts buttons from 0, unlike ButtonResult, which counts from 1.
CString CCheckedMessageBox::ButtonLabel(int button) const {
  if (m_nOwnTexts) return m_strButton[button];
  return LoadLabel(DefaultLabelsOf(m_nType).ids[button]);
}

BOOL CCheckedMessageBox::OnInitDialog() {
  if (!m_nReady) {
    EndDialog(-1);
    return FALSE;
  }
  if (!CDialog::OnInitDialog()) return FALSE;
  SetWindowText(m_strTitle);

  LayoutInput in;
  in.text = m_strText;
  in.checkText = m_strCheckText;
  in.showCheck = m_nShowCheck == 1;
  in.type = m_nType;
  in.ownTexts = m_nOwnTexts != 0;
  for (int b = 0; b < 3; ++b) in.labels[b] = ButtonLabel(b);
  // The third button is measured before anything is moved, and its size serves as the starting
  // size of all three.
  WithItem(*this, IDC_BUTTON3, [&](CWnd& button) {
    CRect r;
    button.GetWindowRect(&r);
    in.buttonWidth = r.Width();
    in.buttonHeight = r.Height();
  });
  const Layout layout = ComputeLayout(in);

  // Centred on the desktop.
  plat::Rect desktop{};
  plat::Window::desktopWorkArea(&desktop);
  const plat::Rect bounds = plat::makeRect(int(desktop.origin.x + (desktop.size.width - layout.boxWidth) / 2),
                                           int(desktop.origin.y + (desktop.size.height - layout.boxHeight) / 2),
                                           layout.boxWidth, layout.boxHeight);
  // The dialog's own MoveWindow would move its content view: the window is
  // sized here, its content view first so that it may shrink.
  if (plat::Window* window = PlatformWindow()) {
    // The structure region less the content region is the window's frame. If the frame takes 28
    // pixels of height, a box 198 high leaves a content view of 170.
    plat::Rect structure{}, content{};
    window->getBounds(plat::Window::kStructureRegion, &structure);
    window->getBounds(plat::Window::kContentRegion, &content);
    if (plat::View* view = window->contentView())
      view->setFrame(plat::makeRect(0, 0, layout.boxWidth - (structure.size.width - content.size.width),
                                    layout.boxHeight - (structure.size.height - content.size.height)));
    window->setBounds(plat::Window::kStructureRegion, bounds);
  }
  auto place = [this](int id, const Rect& r) {
    WithItem(*this, id, [&](CWnd& item) { item.MoveWindow(r.x, r.y, r.w, r.h); });
  };
  place(IDC_ICON, layout.icon);
  place(IDC_TEXT, layout.text);
  place(IDC_CHECK, layout.check);
  WithItem(*this, IDC_CHECK, [&](CWnd& item) { item.ShowWindow(in.showCheck ? SW_SHOW : SW_HIDE); });
  SetDlgItemText(IDC_TEXT, m_strText);
  SetDlgItemText(IDC_CHECK, m_strCheckText);
  // This is done for a hidden check box as well, so that the exchange on closing reads the
  // caller's starting state back.
  CheckDlgButton(IDC_CHECK, UINT(m_nChecked));
  for (int b = 0; b < 3; ++b) {
    place(kButtonIds[b], layout.buttons[b]);
    WithItem(*this, kButtonIds[b], [&](CWnd& item) {
      item.ShowWindow(layout.shown[b] ? SW_SHOW : SW_HIDE);
      // The first button answers to the highest of the three bits: mask 6 greys only the third
      // button, and the initial 7 enables all of them.
      item.EnableWindow((m_nEnableMask >> (2 - b)) & 1);
    });
    SetDlgItemText(kButtonIds[b], in.labels[b]);
  }
  return TRUE;
}

// Moves the default mark and the focus to button 2 or 3 when the box appears. It relies on
// OnInitDialog having applied the enable mask, because a greyed button is not made the default.
void CCheckedMessageBox::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  if (!bShow || (m_nDefaultButton != 2 && m_nDefaultButton != 3)) return;
  const int id = kButtonIds[m_nDefaultButton - 1];
  bool enabled = false;
  WithItem(*this, id, [&](CWnd& item) { enabled = item.IsWindowEnabled(); });
  if (!enabled) return;
  // The first button gives up the style before the other takes it, so that two buttons are not
  // marked at once.
  WithItem(*this, IDOK, [](CWnd& item) { item.ModifyStyle(kDefaultButtonStyle, 0); });
  WithItem(*this, id, [](CWnd& item) {
    item.ModifyStyle(0, kDefaultButtonStyle);
    item.SetFocus();
  });
  m_nDefaultCtrl = id;
}

// The check box must be read while its control still exists, so the exchange comes before
// EndDialog.
void CCheckedMessageBox::CloseWith(int button) {
  UpdateData(TRUE);
  EndDialog(ButtonResult(m_nType, button));
}

// The base handler is not called, because it would answer IDOK even where the first button means
// IDYES, IDABORT or IDRETRY.
void CCheckedMessageBox::OnOK() { CloseWith(1); }

// The second button, also reached by Escape; a set without a second button
// ignores it.
void CCheckedMessageBox::OnCancel() {
  if (ButtonCount(m_nType) < 2) return;
  CloseWith(2);
}

void CCheckedMessageBox::OnButton3() {
  // Without this test a set of fewer buttons would close the box with the result 0.
  if (ButtonCount(m_nType) < 3) return;
  CloseWith(3);
}

void CCheckedMessageBox::OnDestroy() {
  CDialog::OnDestroy();
  ClearSetUp();
}

INT_PTR ChxMessageBox(const char* title, const char* text, const char* checkText, unsigned type, int* checked) {
  CCheckedMessageBox box(ParentOrMain(nullptr));
  return Finish(box, box.DoMessageBox(title, text, checkText, type, StartState(checked)), checked);
}

INT_PTR ChxMessageBox(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned type, int* checked,
                      CWnd* parent) {
  CCheckedMessageBox box(ParentOrMain(parent));
  return Finish(box, box.DoMessageBox(titleId, textId, checkTextId, type, StartState(checked)), checked);
}

INT_PTR ChxMessageBox(unsigned titleId, const char* text, unsigned checkTextId, unsigned type, int* checked) {
  // Both identifiers are resolved first so that the call can go through the overload that takes
  // texts.
  const CString title = LoadText(titleId), check = LoadText(checkTextId);
  return ChxMessageBox(static_cast<const char*>(title), text, static_cast<const char*>(check), type, checked);
}

INT_PTR ChxMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, const char* b1, const char* b2,
                         const char* b3, int* checked) {
  CCheckedMessageBox box(ParentOrMain(nullptr));
  return Finish(box, box.DoMessageBoxExt(titleId, textId, checkTextId, b1, b2, b3, StartState(checked)), checked);
}

INT_PTR ChxMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned b1Id, unsigned b2Id,
                         unsigned b3Id, unsigned typeFlags, int* checked, int defaultButton) {
  CCheckedMessageBox box(ParentOrMain(nullptr));
  const INT_PTR result = box.DoMessageBoxExt(titleId, textId, checkTextId, b1Id, b2Id, b3Id, typeFlags,
                                             StartState(checked), defaultButton);
  return Finish(box, result, checked);
}

INT_PTR MessageBoxA(unsigned titleId, unsigned textId, unsigned b1Id, unsigned b2Id, unsigned b3Id,
                    int defaultButton, unsigned char enableMask) {
  CCheckedMessageBox box(ParentOrMain(nullptr));
  // Both members are set ahead of the call because this variant of DoMessageBox has no parameters
  // for them and leaves them as they are. A mask of 5 greys the second button.
  box.m_nDefaultButton = defaultButton;
  box.m_nEnableMask = enableMask;
  return box.DoMessageBox(titleId, textId, b1Id, b2Id, b3Id);
}
