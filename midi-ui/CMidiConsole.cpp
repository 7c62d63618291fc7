/*
 * Runs the playback window for one MIDI model at a time and carries commands, model changes and
 * timer ticks between that model and the controls. The static entry points reach the window
 * through m_pInstance, which the constructor sets and the destructor clears. OnInitDialog puts
 * skinned controls over the template's once; ReInit refills them for the current model and
 * rebuilds the strip panel, and runs again when the model changes. Tempo and volume input goes to
 * the model first, and the display is then refreshed. OnClose destroys the window and deletes the
 * object, so a pointer to it is dead afterwards.
 */
#include "midi-ui/CMidiConsole.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMCResManager.h"
#include "midi-ui/CMidiConsoleViewProxy.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTempo.h"
#include "operations/IScoreDocument.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiState.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"

namespace {

// A button's double-click notification. The platform's check boxes report
// clicks only, so the two volume boxes' double-click handlers run when a
// caller sends it.
const UINT kButtonDoubleClicked = 5;
const UINT kConsoleKeyDown = 0x0100;
const WPARAM kConsoleEscape = 0x1B;
// The document's record command.
const UINT kCmdDocumentRecord = 22442;
// Skin bitmaps of the transport buttons and bars.
const UINT kPlayDown = 652, kPlayUp = 653, kPlayGrey = 654, kPlayOver = 655;
const UINT kRecordDown = 656, kRecordUp = 657, kRecordGrey = 658, kRecordOver = 659;
const UINT kRewindDown = 660, kRewindUp = 661, kRewindGrey = 662, kRewindOver = 663;
const UINT kStopDown = 664, kStopUp = 665, kStopGrey = 666, kStopOver = 667;
const UINT kSlot = 761, kSlotMask = 762, kThumb = 763, kThumbMask = 764;
// The bottom strip of the client area that resizes the window.
const int kGrowStrip = 4;
// The space between the upper controls and the strip panel.
const int kPanelGap = 10;
const int kDevicePopUpWidth = 104;
// The group panels painted in the face colour over the dark background.
const int kGroups[] = {CMidiConsole::IDC_GROUP,          CMidiConsole::IDC_TEMPO_GROUP,
                       CMidiConsole::IDC_TRANSPOSE_GROUP, CMidiConsole::IDC_SETTINGS_GROUP,
                       CMidiConsole::IDC_BUTTONS_GROUP,   CMidiConsole::IDC_STRIPS_GROUP};  // the device list's pop-up: wider than the box

// The playback side reaches the console through this link while one exists.
class ConsoleLink : public IPlaybackConsole {
 public:
  // Both calls go through the static entry points, which check m_pInstance, so the link needs no
  // pointer to a console.
  void OnUpdateData(IScoreDocument* document, long code) override { CMidiConsole::UpdateData(document, code, nullptr); }
  void OnPeriod(CMidi* midi) override { CMidiConsole::OnPeriod(midi); }
};
ConsoleLink s_Link;
}  // namespace

CMidiConsole* CMidiConsole::m_pInstance = nullptr;
// While this is empty, StartMIDItoQVFConversion does nothing.
std::function<void(IScoreDocument*)> CMidiConsole::s_ConvertToScore;

BEGIN_MESSAGE_MAP(CMidiConsole, CDialog)
  ON_WM_DESTROY()
  ON_WM_HSCROLL()
  ON_COMMAND(CMidiConsole::IDC_PLAY, OnPlay)
  ON_COMMAND(CMidiConsole::IDC_REWIND, OnRewind)
  ON_COMMAND(CMidiConsole::IDC_STOP, OnStop)
  ON_COMMAND(CMidiConsole::IDC_RECORD, OnRecord)
  ON_WM_CLOSE()
  ON_COMMAND(CMidiConsole::IDC_CLOSE, OnMidplayClose)
  ON_CONTROL(CBN_SELCHANGE, CMidiConsole::IDC_TRANSPOSITION, OnSelchangeMidplayGeneraltransp)
  ON_COMMAND(CMidiConsole::IDC_VOLUME_LEFT, OnMidiplayVolleft)
  ON_COMMAND(CMidiConsole::IDC_VOLUME_RIGHT, OnMidiplayVolright)
  ON_CONTROL(CBN_SELCHANGE, CMidiConsole::IDC_VOLUME_DEVICE, OnSelchangeMidiplayVolport)
  ON_CONTROL(kButtonDoubleClicked, CMidiConsole::IDC_VOLUME_LEFT, OnDoubleclickedMidiplayVolleft)
  ON_CONTROL(kButtonDoubleClicked, CMidiConsole::IDC_VOLUME_RIGHT, OnDoubleclickedMidiplayVolright)
  ON_COMMAND(CMidiConsole::IDC_UPDATE, OnMidplayUpdate)
  ON_COMMAND(CMidiConsole::IDC_INSTRUMENT_SETTINGS, OnMidplayButtonInstrset)
  ON_COMMAND(CMidiConsole::IDC_INSTRUMENT_SETTINGS2, OnMidplayButtonInstrset)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOVE()
  ON_COMMAND(CMidiConsole::IDC_DEFAULT_TEMPO, OnTempoButtonClicked)
  ON_COMMAND(CMidiConsole::IDC_LOCK, OnLockButtonClicked)
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMidiConsole::CMidiConsole(CMidi* midi, CWnd* parent)
    : CDialog(IDD, parent),
      m_pMidi(nullptr),
      m_pProxy(new CMidiConsoleViewProxy),
      // The panels in the buttons' face colour on a ground 60 darker; the
      // strips' values in the buttons' text colour lightened by 75.
      m_crFace(COLORREF(::GetSysColor(COLOR_BTNFACE))),
      m_crDark(ChangeColor(m_crFace, -60)),
      m_crLightText(ChangeColor(COLORREF(::GetSysColor(COLOR_BTNTEXT)), 75)),
      m_hCursor(nullptr),
      m_dTempo(120),
      m_dVolume(100),
      m_nTransposition(0),
      m_bPlaying(false),
      m_bPaused(false),
      m_bRecord(false),
      m_bTracking(false),
      m_nInset(0),
      m_bInitialized(false),
      m_nSkip(0) {
  m_pInstance = this;
  PlaybackPeers::AddConsole(&s_Link);
  // No window exists yet, so SetMidi registers the proxy with the document and leaves ReInit to
  // OnInitDialog.
  SetMidi(midi);
}

CMidiConsole::~CMidiConsole() {
  PlaybackPeers::RemoveConsole(&s_Link);
  // The document must drop the proxy before it is deleted, or it would keep a dangling view.
  if (m_pProxy->GetDocument() != nullptr) m_pProxy->GetDocument()->RemoveView(m_pProxy);
  // Cleared only while it still points here, so that a newer console's pointer would survive.
  if (m_pInstance == this) m_pInstance = nullptr;
  delete m_pProxy;
}

// One call opens, redirects or closes: without a console it opens one for midi, with a console on
// another model it switches that console over, and with a console on the same model it closes it.
// A created console has no other owner; OnClose frees it.
void CMidiConsole::Toggle(CMidi* midi) {
  if (m_pInstance == nullptr) {
    if (midi == nullptr) return;
    auto* console = new CMidiConsole(midi);
    if (!console->Create(IDD, nullptr)) {
      delete console;
      return;
    }
    console->ShowWindow(SW_SHOW);
    console->FocusPanel();
  } else if (m_pInstance->m_pMidi != midi) {
    m_pInstance->SetMidi(midi);
  } else {
    m_pInstance->Close();
  }
}

void CMidiConsole::UpdateData(IScoreDocument* doc, long hint, void* extra) {
  if (m_pInstance != nullptr) m_pInstance->OnUpdateData(doc, hint, extra);
}

void CMidiConsole::OnPeriod(CMidi* midi) {
  // Ticks of a model other than the shown one are dropped, so they cannot move this console's
  // position bar.
  if (m_pInstance != nullptr && m_pInstance->m_pMidi == midi && midi != nullptr) m_pInstance->OnTimerPeriod();
}

void CMidiConsole::OnChannelUnlocked() {
  if (m_pInstance == nullptr || m_pInstance->m_pMidi == nullptr) return;
  // Unlocking one channel ends the global lock: both the model's flag and the check box are
  // cleared.
  m_pInstance->m_pMidi->SetGlobalLock(false);
  if (auto* lock = static_cast<CButton*>(m_pInstance->GetDlgItem(IDC_LOCK))) lock->SetCheck(0);
}

void CMidiConsole::FollowActiveDocument(IScoreDocument* document) {
  CMidiConsole* console = m_pInstance;
  CMidi* midi = document != nullptr ? document->GetMidi() : nullptr;
  if (console == nullptr || !console->m_bFollowActivation || midi == nullptr || console->m_pMidi == midi) return;
  // Closing here is a change of document, so the conversion that OnClose may start is switched off
  // first. The local pointer must not be used after Close.
  console->m_bConvertOnClose = false;
  console->Close();
  Toggle(midi);
}

void CMidiConsole::DocumentClosing(IScoreDocument* document) {
  CMidiConsole* console = m_pInstance;
  if (console == nullptr || document == nullptr || console->m_pMidi == nullptr) return;
  // Either link is enough: the model names the document, or the document names the model.
  if (console->m_pMidi->GetDocument() != document && console->m_pMidi != document->GetMidi()) return;
  console->m_bConvertOnClose = false;
  console->Close();
}

void CMidiConsole::Reopen() {
  CMidiConsole* console = m_pInstance;
  if (console == nullptr) return;
  // The model is copied out first, because the console may be gone after Close. Toggle then runs
  // only without an instance; on a console still showing this model it would ask for another
  // close.
  CMidi* midi = console->m_pMidi;
  console->m_bConvertOnClose = false;
  console->Close();
  if (m_pInstance == nullptr) Toggle(midi);
}

void CMidiConsole::StartMIDItoQVFConversion(CMidi* midi) {
  IScoreDocument* document = midi != nullptr ? midi->GetDocument() : nullptr;
  // A document that already has a score is left alone.
  if (document != nullptr && !document->HasScore() && s_ConvertToScore) s_ConvertToScore(document);
}

// Shifts each channel by delta and clamps it on its own: with -60, the colour (200, 30, 90)
// becomes (140, 0, 30).
COLORREF CMidiConsole::ChangeColor(COLORREF colour, int delta) {
  auto shift = [delta](int c) { return std::clamp(c + delta, 0, 255); };
  return RGB(shift(GetRValue(colour)), shift(GetGValue(colour)), shift(GetBValue(colour)));
}

// Makes the content act as a title bar and leaves vertical resizing alone. In a client 200 high, y
// from 196 on gives HTBOTTOM and a smaller y HTCAPTION. Side edges turn into the caption and
// corners into the plain top or bottom, so that the width cannot be dragged.
int CMidiConsole::AdjustHitTest(int h, int clientY, int clientHeight) {
  if (h == HTCLIENT) return clientY >= clientHeight - kGrowStrip ? HTBOTTOM : HTCAPTION;
  if (h > HT_BOTTOMRIGHT) return h;
  switch (h) {
    case HT_LEFT:
    case HT_RIGHT: return HTCAPTION;
    case HT_TOPLEFT:
    case HT_TOPRIGHT: return HT_TOP;
    case HT_BOTTOMLEFT:
    case HT_BOTTOMRIGHT: return HTBOTTOM;
    default: return h;
  }
}

void CMidiConsole::SetMidi(CMidi* midi) {
  // The proxy leaves the old document before it joins the new one. A null midi is allowed and
  // leaves the console without a model, which is why the methods below test m_pMidi.
  if (m_pProxy->GetDocument() != nullptr) m_pProxy->GetDocument()->RemoveView(m_pProxy);
  m_pMidi = midi;
  if (midi != nullptr) {
    midi->UpdateInstrumentAssignment();
    if (auto* document = dynamic_cast<CDocument*>(midi->GetDocument())) document->AddView(m_pProxy);
  }
  if (GetSafeHwnd() != nullptr) ReInit();
}

// Finds the plain combo box under half the device list's id; null if it is missing or of another
// type. OnMidiDevicesChange fills it and copies the result to m_Devices.
CComboBox* CMidiConsole::DeviceTemplate() const {
  return dynamic_cast<CComboBox*>(GetDlgItem(IDC_VOLUME_DEVICE >> 1));
}

void CMidiConsole::TakeOverList(CMCComboBox& list, int id) {
  CWnd* item = GetDlgItem(id);
  if (item == nullptr || dynamic_cast<CComboBox*>(item) == nullptr) return;
  CRect r;
  item->GetWindowRect(&r);
  if (!list.SubclassDlgItem(UINT(id), this)) return;
  // Two thirds of the height, centred in the old place: a list 30 high at 100 becomes 20 high,
  // from 105 to 125.
  const int height = r.Height() * 2 / 3;
  r.top += (r.Height() - height) / 2;
  r.bottom = r.top + height;
  list.SetRectangles(r);
  list.SetBackBrush(&m_FaceBrush);
}

void CMidiConsole::SetItemText(int id, const CString& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

CMCButton& CMidiConsole::GetButton(int id) {
  switch (id) {
    case IDC_REWIND: return m_Rewind;
    case IDC_STOP: return m_Stop;
    case IDC_RECORD: return m_Record;
    // Ids other than the three above, IDC_PLAY among them, give the play button.
    default: return m_Play;
  }
}

void CMidiConsole::TakeOverButton(CMCButton& button, int id, UINT normal, UINT pressed, UINT grey, UINT over) {
  CWnd* placeholder = GetDlgItem(id);
  if (placeholder == nullptr) return;
  CRect r;
  placeholder->GetWindowRect(&r);
  ScreenToClient(&r);
  placeholder->ShowWindow(SW_HIDE);
  // The hidden placeholder moves to id + 40000, so that GetDlgItem and the message map meet the
  // new button under the original id.
  placeholder->SetDlgCtrlID(id + 40000);
  button.Create("", WS_CHILD | WS_VISIBLE, r, this, UINT(id));
  // Play gets three pairs of bitmaps, stop and record two, rewind one. This matches the indexes
  // UpdatePlayRecState passes to UseBitmap: 0 to 2 for play, 0 and 1 for stop and record.
  if (&button == &m_Play)
    button.SetBitmaps(normal, pressed, kPlayDown, kPlayUp, kPlayDown, kPlayDown);
  else if (&button == &m_Stop || &button == &m_Record)
    button.SetBitmaps(normal, pressed, pressed, normal);
  else
    button.SetBitmaps(normal, pressed);
  button.SetDisableBitmaps(grey, grey, grey);
  button.SetOverBitmaps(over, over, over);
}

// Rewind, play, stop and record side by side without gaps, each at its
// largest bitmap's size, the row's top at the top of the placeholders' span
// and its middle at the span's middle.
void CMidiConsole::LayOutTransportButtons() {
  CMCButton* const row[] = {&m_Rewind, &m_Play, &m_Stop, &m_Record};
  CRect span;
  int width = 0;
  // A first pass measures the whole row before a button moves, since moving one would change the
  // span. If one button has no window, the row is left as it stands.
  for (CMCButton* button : row) {
    if (button->GetSafeHwnd() == nullptr) return;
    CRect r;
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    if (span.IsRectEmpty())
      span = r;
    else
      span.UnionRect(&span, &r);
    const CSize size = button->GetMaxBitmapSize();
    width += size.cx > 0 ? size.cx : r.Width();
  }
  // With the span's middle at 200 and four buttons 30 wide, the row is 120 wide and starts at 140.
  int x = span.CenterPoint().x - width / 2;
  for (CMCButton* button : row) {
    CRect r;
    button->GetWindowRect(&r);
    CSize size = button->GetMaxBitmapSize();
    if (size.cx <= 0 || size.cy <= 0) size = r.Size();  // no bitmaps: the placeholder's size
    button->MoveWindow(x, span.top, size.cx, size.cy, FALSE);
    button->ShowWindow(SW_SHOW);
    x += size.cx;
  }
}

BOOL CMidiConsole::OnInitDialog() {
  // Stays false until the end of ReInit, so that the moves made during the set-up are not saved by
  // OnMove as the user's position.
  m_bInitialized = false;
  if (plat::Window* window = PlatformWindow()) window->setDecorated(false);
  CDialog::OnInitDialog();
  if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TRANSPOSITION))) c->ResetContent();
  if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_VOLUME_DEVICE))) c->ResetContent();
  // TakeOverList hands the lists a pointer to this brush, so it is created before them.
  m_FaceBrush.CreateSolidBrush(m_crFace);
  TakeOverList(m_Transposition, IDC_TRANSPOSITION);
  TakeOverList(m_Devices, IDC_VOLUME_DEVICE);
  m_Devices.SetPopUnrollWndWidth(kDevicePopUpWidth);
  m_DarkBrush.CreateSolidBrush(m_crDark);
  m_hCursor = theResManager.GetCursor(kCursor);
  // Skinned bars over the template's bars.
  const struct {
    int id;
    CMCScrollBar* bar;
  } bars[] = {{IDC_VOLUME, &m_Volume}, {IDC_TEMPO, &m_Tempo}, {IDC_POSITION, &m_Position}};
  for (const auto& b : bars) {
    auto* plain = static_cast<CScrollBar*>(GetDlgItem(b.id));
    // A bar that cannot be attached is skipped and the others still get their skin. Attaching
    // comes before SetBitmaps, which needs the bar's orientation.
    if (plain == nullptr || !b.bar->AttachToScroll(plain)) continue;
    CRect r;
    b.bar->GetClientRect(&r);
    // The track leaves 3 pixels free at the left and right ends: in a client 100 wide it runs from
    // 3 to 97.
    r.DeflateRect(3, 0);
    b.bar->SetBitmaps(kSlot, kThumb, r, kSlotMask, kThumbMask, 0, 0);
  }
  IScoreDocument* document = m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr;
  if (document != nullptr && document->HasScore()) {
    // With a score the tempo is the score's: the bar goes, the text and the
    // default-tempo button change places.
    m_Tempo.ShowWindow(SW_HIDE);
    CWnd* text = GetDlgItem(IDC_TEMPO_TEXT);
    CWnd* button = GetDlgItem(IDC_DEFAULT_TEMPO);
    if (text != nullptr && button != nullptr) {
      CRect t, b;
      text->GetWindowRect(&t);
      button->GetWindowRect(&b);
      ScreenToClient(&t);
      ScreenToClient(&b);
      // The text starts where the button began and the button ends where the text ended. A button
      // at 10..70 and a text at 80..120 become the text at 10..50 and the button at 60..120.
      text->MoveWindow(CRect(b.left, t.top, b.left + t.Width(), t.bottom), FALSE);
      button->MoveWindow(CRect(t.right - b.Width(), b.top, t.right, b.bottom), FALSE);
    }
  } else if (CWnd* button = GetDlgItem(IDC_DEFAULT_TEMPO)) {
    button->ShowWindow(SW_HIDE);
  }
  TakeOverButton(m_Rewind, IDC_REWIND, kRewindUp, kRewindDown, kRewindGrey, kRewindOver);
  TakeOverButton(m_Play, IDC_PLAY, kPlayUp, kPlayDown, kPlayGrey, kPlayOver);
  TakeOverButton(m_Stop, IDC_STOP, kStopUp, kStopDown, kStopGrey, kStopOver);
  TakeOverButton(m_Record, IDC_RECORD, kRecordUp, kRecordDown, kRecordGrey, kRecordOver);
  LayOutTransportButtons();
  // Has to run before the separator is measured below and before ReInit: it places the separator
  // and sets m_nInset, which RebuildChannels uses for the margins.
  AlignGroupStatics();
  // The panels only lend their rectangles to the background (1140 shows
  // nothing of its own).
  for (int id : {IDC_SEPARATOR, IDC_GROUP, IDC_TEMPO_GROUP, IDC_TRANSPOSE_GROUP, IDC_SETTINGS_GROUP, IDC_STRIPS_GROUP})
    if (CWnd* frame = GetDlgItem(id)) frame->ShowWindow(SW_HIDE);
  // The least window: everything above the strips' panel.
  CRect window;
  GetWindowRect(&window);
  m_rcMinimal = window;
  if (CWnd* line = GetDlgItem(IDC_SEPARATOR)) {
    CRect client, t;
    GetClientRect(&client);
    ClientToScreen(&client);
    line->GetWindowRect(&t);
    // The frame below the client area is added to the separator's place: with the line at 400, the
    // window's bottom at 610 and the client's at 600, the least window ends at 410.
    m_rcMinimal.bottom = t.top + (window.bottom - client.bottom);
  }
  // Position: the saved one.
  window.OffsetRect(g_Properties->GetHiddenPropertyValue_int(kLeftProperty) - window.left,
                    g_Properties->GetHiddenPropertyValue_int(kTopProperty) - window.top);
  // The saved corner can lie outside the present screen; ReInit fits the window into the work area
  // next.
  MoveWindow(&window, FALSE);
  ReInit();
  return TRUE;
}

void CMidiConsole::FitIntoWorkArea(CRect& rect) const {
  plat::Rect area;
  // Used when the platform reports no work area.
  CRect work(0, 0, 1024, 768);
  if (plat::Window::desktopWorkArea(&area))
    work = CRect(int(area.origin.x), int(area.origin.y), int(area.origin.x + area.size.width),
                 int(area.origin.y + area.size.height));
  // First the parts outside the work area are cut off, then a side that became too short grows
  // back. In a work area of 0..1000 with a least width of 400, a window at 800..1200 is cut to
  // 800..1000 and then widened to 600..1000.
  rect.left = std::max(rect.left, work.left);
  rect.top = std::max(rect.top, work.top);
  rect.right = std::min(rect.right, work.right);
  rect.bottom = std::min(rect.bottom, work.bottom);
  if (rect.Width() < m_rcMinimal.Width()) {
    rect.left = std::max(work.left, rect.right - m_rcMinimal.Width());
    // A work area narrower than the least width ends here: the window starts at its left edge and
    // sticks out on the right.
    if (rect.Width() < m_rcMinimal.Width()) rect.right = rect.left + m_rcMinimal.Width();
  }
  if (rect.Height() < m_rcMinimal.Height()) {
    rect.top = std::max(work.top, rect.bottom - m_rcMinimal.Height());
    if (rect.Height() < m_rcMinimal.Height()) rect.bottom = rect.top + m_rcMinimal.Height();
  }
}

void CMidiConsole::ShowPosition(long time) {
  int bar = 0, beat = 0;
  if (m_pMidi != nullptr) m_pMidi->GetMeasureBeatForTime(time, bar, beat, nullptr);
  CString text;
  // Bars and beats count from 0 inside and from 1 on screen: bar 4, beat 2 reads 5:3. Without a
  // model the text is 1:1.
  text.Format("%d:%d", bar + 1, beat + 1);
  SetItemText(IDC_POSITION_TEXT, text);
}

void CMidiConsole::ReInit() {
  // Cleared again here because ReInit also runs on a window already in use; the moves below must
  // not be saved half way.
  m_bInitialized = false;
  UpdatePlayRecState();
  // Transposition +24 .. -24.
  if (m_Transposition.GetSafeHwnd() != nullptr) {
    CMCComboBox* c = &m_Transposition;
    c->ResetContent();
    for (int t = 24; t >= -24; --t) {
      CString text;
      text.Format(t > 0 ? "+%d" : "%d", t);
      c->SetItemData(c->AddString(text), DWORD_PTR(t));
    }
    m_nTransposition = m_pMidi != nullptr ? m_pMidi->GetTransposition() : 0;
    // The list starts at +24, so the index is 24 minus the value: +3 is at 21 and -24 at 48. The
    // clamp affects the selection alone; m_nTransposition keeps the model's value.
    c->SetCurSel(24 - std::clamp(m_nTransposition, -24, 24));
  }
  OnMidiDevicesChange();
  if (m_pMidi != nullptr) {
    const long start = m_pMidi->GetPlayStartTime();
    // An end before the start would turn the range round; std::max makes it empty instead.
    m_Position.SetScrollRange(int(start), int(std::max(start, m_pMidi->GetPlayEndTime())), FALSE);
    auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(false));
    const long t = state != nullptr ? state->GetCurrentScoreTime() : start;
    m_Position.SetScrollPos(int(t), TRUE);
    ShowPosition(t);
  }
  // The range is set before the position, since SetScrollRange does not move the thumb and
  // SetScrollPos places it by the range in force. The volume bar below follows the same order.
  m_Tempo.SetScrollRange(20, 300, FALSE);
  OnTempoChange();
  m_Volume.SetScrollRange(0, 100, FALSE);
  UpdateGeneralVol();
  CRect window;
  GetWindowRect(&window);
  FitIntoWorkArea(window);
  MoveWindow(&window, FALSE);
  // The window is fitted before this call and again after it, because RebuildChannels changes the
  // height to suit the new strip panel.
  RebuildChannels(&window);
  GetWindowRect(&window);
  FitIntoWorkArea(window);
  MoveWindow(&window, FALSE);
  m_bInitialized = true;
  const bool linked = m_pMidi != nullptr && m_pMidi->GetCorrespondingScore() != nullptr;
  if (auto* lock = static_cast<CButton*>(GetDlgItem(IDC_LOCK))) {
    lock->ShowWindow(linked ? SW_SHOW : SW_HIDE);
    if (linked) lock->SetCheck(m_pMidi->IsGlobalLock() ? 1 : 0);
  }
  if (CWnd* w = GetDlgItem(IDC_NO_SCORE)) w->ShowWindow(linked ? SW_HIDE : SW_SHOW);
  if (CWnd* w = GetDlgItem(IDC_HAS_SCORE)) w->ShowWindow(linked ? SW_SHOW : SW_HIDE);
  Invalidate();
}

BOOL CMidiConsole::RebuildChannels(RECT* rect) {
  CRect window;
  if (rect != nullptr)
    window = *rect;
  else
    GetWindowRect(&window);
  // The panel is destroyed and created anew instead of updated, so it gets its model through
  // SetMidi before Create.
  if (m_Panel.GetSafeHwnd() != nullptr) m_Panel.DestroyWindow();
  CRect client;
  GetClientRect(&client);
  CRect panel = client;
  if (CWnd* top = GetDlgItem(IDC_STRIPS_TOP)) {
    CRect t;
    top->GetWindowRect(&t);
    ScreenToClient(&t);
    panel.top = t.bottom + kPanelGap;
  }
  m_Panel.SetMidi(m_pMidi);
  if (!m_Panel.Create(CTrPlDlg::IDD, this)) return FALSE;
  panel.DeflateRect(m_nInset, 0, m_nInset, 0);
  CRect made;
  m_Panel.GetWindowRect(&made);
  // The panel keeps the height it was created with, while its width follows the console's client
  // area.
  panel.bottom = panel.top + made.Height();
  m_Panel.SetValueTextColor(m_crLightText);
  m_Panel.SetChannelCursor(m_hCursor);
  m_Panel.MoveWindow(&panel, TRUE);
  m_Panel.ShowWindow(SW_SHOW);
  FocusPanel();
  // The window ends an inset below the panel.
  CRect outer;
  GetWindowRect(&outer);
  CRect inner;
  GetClientRect(&inner);
  ClientToScreen(&inner);
  const int frameBottom = outer.bottom - inner.bottom;
  const int top = inner.top - outer.top;
  // The panel's bottom is a client coordinate, so the space above the client is added: with the
  // window at 100, 20 above the client, a panel ending at 500, an inset of 8 and 4 of frame, the
  // window ends at 632.
  window.bottom = window.top + top + panel.bottom + m_nInset + frameBottom;
  MoveWindow(&window, TRUE);
  return TRUE;
}

void CMidiConsole::FocusPanel() {
  // The keys go to the panel, which plays on Space and closes on Escape.
  plat::Window* w = PlatformWindow();
  if (w != nullptr && m_Panel.PlatformView() != nullptr) w->setKeyboardFocus(m_Panel.PlatformView(), -1);
}

void CMidiConsole::UpdatePlayRecState() {
  const bool playing = m_pMidi != nullptr && m_pMidi->IsPlaying();
  const bool paused = m_pMidi != nullptr && m_pMidi->IsPaused();
  const bool recording = m_pMidi != nullptr && m_pMidi->IsRecording();
  const bool armed = m_pMidi != nullptr && m_pMidi->IsRecordChecked();
  // Playing is tested before paused and wins if both hold. The record button lights up for an
  // armed take as well as a running one, while m_bRecord holds the running one alone.
  m_Stop.UseBitmap(playing || paused ? 1 : 0);
  m_Play.UseBitmap(playing ? 2 : paused ? 1 : 0);
  m_Record.UseBitmap(recording || armed ? 1 : 0);
  m_bPlaying = playing;
  m_bPaused = paused;
  m_bRecord = recording;
  if (m_Panel.GetSafeHwnd() != nullptr) m_Panel.Recording(playing && recording ? 1 : 0);
}

void CMidiConsole::OnTimerPeriod() {
  if (GetSafeHwnd() == nullptr) return;
  if (m_bTracking) {
    // While the thumb is dragged, playback must not pull it away. After the drag, two more ticks
    // are dropped and the third moves the thumb again.
    m_nSkip = 2;
    return;
  }
  if (m_nSkip != 0) {
    --m_nSkip;
    return;
  }
  auto* state = m_pMidi != nullptr ? dynamic_cast<CMidiState*>(m_pMidi->GetState()) : nullptr;
  if (state == nullptr) return;
  // A time before the start of the score is shown as 0.
  const long t = std::max(state->GetCurrentScoreTime(), 0L);
  m_Position.SetScrollPos(int(t), TRUE);
  ShowPosition(t);
}

void CMidiConsole::UpdateTempo() {
  // Rounds to the nearest whole tempo, so 119.6 is shown as 120 and the bar stands at 120.
  const int bpm = int(m_dTempo + 0.5);
  CString text;
  text.Format("%3d", bpm);
  SetItemText(IDC_TEMPO_TEXT, text);
  m_Tempo.SetScrollPos(bpm, TRUE);
}

void CMidiConsole::ChangeTempo(double bpm) {
  m_dTempo = bpm;
  if (m_pMidi == nullptr) return;
  if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(false))) state->SetCurrentTempoBPM(long(bpm + 0.5));
  UpdateTempo();
}

void CMidiConsole::OnTempoChange() {
  if (m_pMidi == nullptr) return;
  // The state's tempo comes first, then the model's first tempo. With neither, m_dTempo keeps its
  // last value, 120 at the start.
  if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->GetState()))
    m_dTempo = double(state->GetCurrentTempo().GetBPM());
  else if (CMidiTempo* first = m_pMidi->GetFirstTempo())
    m_dTempo = double(first->GetBPM());
  UpdateTempo();
}

int CMidiConsole::UpdateGeneralVol() {
  CMCComboBox* devices = m_Devices.GetSafeHwnd() != nullptr ? &m_Devices : nullptr;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  const int selection = devices != nullptr ? devices->GetCurSel() : -1;
  // The list stores the device number as item data, with -1 for all devices; no selection is
  // treated as -1 too.
  const int d = selection >= 0 ? int(devices->GetItemData(selection)) : -1;
  if (d < -1) return 0;
  int m = 0;
  if (manager != nullptr && m_pMidi != nullptr) {
    auto& outputs = manager->GetOutputDevices();
    const int count = int(outputs.size());
    // Copies the model's left and right volume into the device's record and keeps the loudest
    // value met in m, so with several devices the bar shows the loudest.
    auto read = [&](int device) {
      for (CMidiOutDev& out : outputs) {
        if (out.GetInternalDeviceNumber() != device) continue;
        out.m_volumeLeft = uint32_t(m_pMidi->GetLVol(device));
        out.m_volumeRight = uint32_t(m_pMidi->GetRVol(device));
        m = std::max({m, int(out.m_volumeLeft), int(out.m_volumeRight)});
      }
    };
    const DWORD mask = manager->GetDeviceMask();
    if (d == -1) {
      // The shifted mask ends the walk after the highest set bit: a mask of 5 reads device 0,
      // passes over 1, reads 2 and stops, since 5 >> 3 is 0.
      for (int i = 0; i < count && (mask >> i) != 0; ++i)
        if (mask & (1u << i)) read(i);
    } else if (d < count) {
      read(d);
    }
  }
  for (int id : {IDC_VOLUME_LEFT, IDC_VOLUME_RIGHT}) {
    if (auto* box = static_cast<CButton*>(GetDlgItem(id))) {
      box->SetCheck(1);
      box->EnableWindow(FALSE);
    }
  }
  m_dVolume = m * 100.0 / 65535.0;
  // Rounding makes the percentage survive the way through the 16-bit scale: ChangeGeneralVol
  // stores 50 as 32767, which comes back as 49.999 and is shown as 50.
  const int percent = int(m_dVolume + 0.5);
  m_Volume.SetScrollPos(percent, TRUE);
  CString text;
  text.Format("%d%%", percent);
  SetItemText(IDC_VOLUME_TEXT, text);
  return 1;
}

void CMidiConsole::ChangeGeneralVol(int percent) {
  CMCComboBox* devices = m_Devices.GetSafeHwnd() != nullptr ? &m_Devices : nullptr;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  // With no place to store the volume, the refresh puts the bar back to the value in force.
  if (manager == nullptr || m_pMidi == nullptr || devices == nullptr) {
    UpdateGeneralVol();
    return;
  }
  const int selection = devices->GetCurSel();
  const int d = selection >= 0 ? int(devices->GetItemData(selection)) : -1;
  const int v = percent * 65535 / 100;
  auto& outputs = manager->GetOutputDevices();
  const int count = int(outputs.size());
  auto set = [&](int device, bool left, bool right) {
    for (CMidiOutDev& out : outputs) {
      // Devices are matched by their internal number, not by their place in the vector.
      if (out.GetInternalDeviceNumber() != device) continue;
      if (left) {
        out.m_volumeLeft = uint32_t(v);
        m_pMidi->SetLVol(v, device);
      }
      if (right) {
        out.m_volumeRight = uint32_t(v);
        m_pMidi->SetRVol(v, device);
      }
      if (out.m_caps.wTechnology > 1 && (out.m_caps.dwSupport & 3) != 0) out.SendSoundChange();
    }
  };
  if (d == -1) {
    const DWORD mask = manager->GetDeviceMask();
    for (int i = 0; i < count && (mask >> i) != 0; ++i)
      if (mask & (1u << i)) set(i, true, true);
  } else if (d >= 0 && d < count) {
    auto* left = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_LEFT));
    auto* right = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_RIGHT));
    set(d, left == nullptr || left->GetCheck() == 1, right == nullptr || right->GetCheck() == 1);
    CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDeviceMessage(133, d, percent), 0);
  }
  // The display is read back from the model instead of being set from percent, so it shows what
  // was stored.
  UpdateGeneralVol();
}

void CMidiConsole::OnMidiDevicesChange() {
  // The template list is filled, the skinned one copies it.
  CComboBox* devices = DeviceTemplate();
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  if (devices == nullptr) return;
  // Without an instrument manager the template list is emptied, and CopyData passes the empty list
  // on to the skinned one.
  if (manager == nullptr)
    devices->ResetContent();
  else
    CMidiDev::CreateDeviceCombo(manager->GetOutputDevices(), manager->GetDeviceMask(), devices, CMidiDev::kComboName,
                                true);
  if (m_Devices.GetSafeHwnd() != nullptr) m_Devices.CopyData(devices);
}

void CMidiConsole::OnUpdateData(IScoreDocument*, long hint, void*) {
  // The hints 5, 6, 8, 9 and 19 refill the whole console, strip panel included; the other handled
  // ones refresh the controls they concern.
  switch (hint) {
    case 0:
      if (auto* lock = static_cast<CButton*>(GetDlgItem(IDC_LOCK)))
        lock->SetCheck(m_pMidi != nullptr && m_pMidi->IsGlobalLock() ? 1 : 0);
      CTrPlayCtrls::UpdateAllInstances(nullptr, 0, 16);
      break;
    case 5:
    case 6:
    case 8:
    case 9:
    case 19:
      if (GetSafeHwnd() != nullptr) ReInit();
      break;
    case 13:
      UpdatePlayRecState();
      // Going through the tick handler keeps its rules: during a drag, or while ticks are being
      // skipped, the thumb stays where it is.
      OnTimerPeriod();
      OnTempoChange();
      CTrPlayCtrls::UpdateAllInstances(nullptr, 11, 15);
      CTrPlayCtrls::UpdateAllInstances(nullptr, 5, 8);
      break;
    case 14: OnTempoChange(); break;
    case 15: CTrPlayCtrls::UpdateAllInstances(nullptr, 11, 12); break;
    case 16: CTrPlayCtrls::UpdateAllInstances(nullptr, 13, 14); break;
    case 17: CTrPlayCtrls::UpdateAllInstances(nullptr, 15, 15); break;
    case 18: CTrPlayCtrls::UpdateAllInstances(nullptr, 5, 8); break;
    default: break;
  }
}

void CMidiConsole::OnPlay() {
  // The button's face does not change here; that happens when UpdatePlayRecState next reads the
  // model's state.
  if (m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr) m_pMidi->GetDocument()->TogglePlayback();
}

void CMidiConsole::OnRewind() {
  if (m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr) m_pMidi->GetDocument()->RewindPlayback();
}

void CMidiConsole::OnStop() {
  if (m_pMidi != nullptr) m_pMidi->StopPlayback();
}

void CMidiConsole::OnRecord() {
  // The document's record command arms or disarms a take.
  auto* document = m_pMidi != nullptr ? dynamic_cast<CCmdTarget*>(m_pMidi->GetDocument()) : nullptr;
  if (document != nullptr) document->OnCmdMsg(kCmdDocumentRecord, CN_COMMAND, nullptr, nullptr);
}

void CMidiConsole::OnTempoButtonClicked() {
  if (m_pMidi == nullptr || m_pMidi->GetDocument() == nullptr) return;
  OnTempoChange();
}

void CMidiConsole::OnLockButtonClicked() {
  auto* lock = static_cast<CButton*>(GetDlgItem(IDC_LOCK));
  if (m_pMidi != nullptr && lock != nullptr) m_pMidi->SetGlobalLock(lock->GetCheck() == 1);
  CTrPlayCtrls::UpdateAllInstances(nullptr, TRC_LOCK, TRC_LOCK);
}

void CMidiConsole::OnMidplayClose() { OnClose(); }

void CMidiConsole::OnSelchangeMidplayGeneraltransp() {
  CMCComboBox* c = &m_Transposition;
  if (c->GetSafeHwnd() == nullptr || m_pMidi == nullptr || c->GetCurSel() < 0) return;
  // The item data is unsigned, so a negative value is recovered from its low byte: -5 is stored
  // with 0xFB at the end, which as a signed char is -5 again.
  const int v = static_cast<signed char>(c->GetItemData(c->GetCurSel()) & 0xFF);
  m_pMidi->SetTransposition(v);
  m_nTransposition = m_pMidi->GetTransposition();
  // The engine hears the transposition for every device and channel.
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDevChanMessage(130, -1, v), 0);
}

void CMidiConsole::OnMidiplayVolleft() {
  auto* left = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_LEFT));
  auto* right = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_RIGHT));
  if (left != nullptr && right != nullptr && left->GetCheck() == 0 && right->GetCheck() == 0) right->SetCheck(1);
  UpdateGeneralVol();
}

void CMidiConsole::OnMidiplayVolright() {
  auto* left = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_LEFT));
  auto* right = static_cast<CButton*>(GetDlgItem(IDC_VOLUME_RIGHT));
  if (left != nullptr && right != nullptr && left->GetCheck() == 0 && right->GetCheck() == 0) left->SetCheck(1);
  UpdateGeneralVol();
}

void CMidiConsole::OnSelchangeMidiplayVolport() { UpdateGeneralVol(); }

void CMidiConsole::OnDoubleclickedMidiplayVolleft() {
  CheckDlgButton(IDC_VOLUME_LEFT, 1);
  CheckDlgButton(IDC_VOLUME_RIGHT, 0);
  UpdateGeneralVol();
}

void CMidiConsole::OnDoubleclickedMidiplayVolright() {
  CheckDlgButton(IDC_VOLUME_RIGHT, 1);
  CheckDlgButton(IDC_VOLUME_LEFT, 0);
  UpdateGeneralVol();
}

void CMidiConsole::OnMidplayButtonInstrset() {
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) manager->OnInstrumentSettings();
  // The device list, the volumes and the strips are read anew, since the settings may have changed
  // them.
  ReInit();
}

void CMidiConsole::SavePosition() {
  if (GetSafeHwnd() == nullptr) return;
  CRect r;
  GetWindowRect(&r);
  g_Properties->SetHiddenPropertyValue_int(kLeftProperty, r.left);
  g_Properties->SetHiddenPropertyValue_int(kTopProperty, r.top);
}

void CMidiConsole::OnMidplayUpdate() {
  SavePosition();
  if (m_pMidi == nullptr) return;
  auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(false));
  // The play state is noted before the pause, which would hide it. Instruments are assigned and
  // the state is reset while playback rests, and it resumes after that if it was running.
  const bool playing = m_pMidi->IsPlaying();
  m_pMidi->PausePlayback();
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) manager->AssignInstrumentsForMidi(m_pMidi);
  if (state != nullptr) state->ResetMidiState();
  OnTempoChange();
  if (playing) m_pMidi->StartPlayback();
  OnUpdateData(m_pMidi->GetDocument(), 0, nullptr);
}

void CMidiConsole::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr) {
    // The strip panel scrolled sideways by the shift in the position word.
    const int shift = int(int16_t(uint16_t(uint32_t(nPos) & 0xFFFF)));
    for (const auto& child : GetChildren()) {
      CWnd* w = child.second;
      // The panel is the sender and stays in place; its siblings are moved to keep in line with
      // it.
      if (w == &m_Panel || w->GetSafeHwnd() == nullptr) continue;
      CRect r;
      w->GetWindowRect(&r);
      ScreenToClient(&r);
      r.OffsetRect(shift, 0);
      w->MoveWindow(&r, FALSE);
    }
    Invalidate();
    return;
  }
  if (m_pMidi == nullptr) return;
  // The sender is a CMCScrollBar, which is a CWnd but not a CScrollBar, so the pointer is used as
  // a CWnd only.
  const int id = reinterpret_cast<CWnd*>(pScrollBar)->GetDlgCtrlID();
  if (id == IDC_POSITION) {
    int low = 0, high = 0;
    m_Position.GetScrollRange(&low, &high);
    const int p = m_Position.GetScrollPos();
    // One line step is the model's division: at 480 a line moves 480 ticks and a page 8 * 480 =
    // 3840.
    const int step = int(m_pMidi->GetDivision());
    int v = p;
    switch (nSBCode) {
      case SB_LINEUP: v = p - step; break;
      case SB_LINEDOWN: v = p + step; break;
      case SB_PAGEUP: v = p - 8 * step; break;
      case SB_PAGEDOWN: v = p + 8 * step; break;
      case SB_THUMBPOSITION: v = m_Position.GetTrackingPos(); break;
      case SB_TOP: v = low; break;
      case SB_BOTTOM: v = high; break;
      case SB_THUMBTRACK:
        // During the drag only the text follows; the jump waits for the release. The flag holds
        // back OnTimerPeriod meanwhile.
        m_bTracking = true;
        ShowPosition(m_Position.GetTrackingPos());
        return;
      default: return;
    }
    v = std::clamp(v, low, high);
    m_Position.SetScrollPos(v, TRUE);
    ShowPosition(v);
    if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(false))) state->JumpToScoreTime(v);
    // Cleared after the jump, so that a tick arriving during it leaves the thumb alone.
    if (nSBCode == SB_THUMBPOSITION) m_bTracking = false;
    return;
  }
  // Other ids also select m_Volume here, but they leave on the next line before bar is used.
  CMCScrollBar& bar = id == IDC_TEMPO ? m_Tempo : m_Volume;
  if (id != IDC_TEMPO && id != IDC_VOLUME) return;
  int low = 0, high = 0;
  bar.GetScrollRange(&low, &high);
  const int c = id == IDC_TEMPO ? int(m_dTempo) : int(m_dVolume + 0.5);
  int v = c;
  switch (nSBCode) {
    case SB_LINEUP: v = c - 1; break;
    case SB_LINEDOWN: v = c + 1; break;
    case SB_PAGEUP: v = c - 10; break;
    case SB_PAGEDOWN: v = c + 10; break;
    // The ranges 20..300 and 0..100 fit into the 16 bits of the message, so nPos is enough here,
    // unlike for the position bar.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = nPos; break;
    case SB_TOP: v = low; break;
    case SB_BOTTOM: v = high; break;
    default: return;
  }
  // The thumb needs no update here: ChangeTempo and ChangeGeneralVol lead to SetScrollPos through
  // their refresh.
  v = std::clamp(v, low, high);
  if (id == IDC_TEMPO)
    ChangeTempo(v);
  else
    ChangeGeneralVol(v);
}

// The brushes returned here stay the console's own and are freed in OnDestroy, so the caller
// merely borrows them.
HBRUSH CMidiConsole::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd == this && nCtlColor == CTLCOLOR_DLG) return m_DarkBrush;
  const int id = pWnd != nullptr && pDC != nullptr ? pWnd->GetDlgCtrlID() : 0;
  if (nCtlColor == CTLCOLOR_STATIC && id >= kFirstLightText && id <= kLastLightText) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_crLightText);
    return m_FaceBrush;
  }
  if (id >= IDC_REWIND && id <= IDC_RECORD) {
    pDC->SetBkMode(TRANSPARENT);
    return m_FaceBrush;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CMidiConsole::OnEraseBkgnd(CDC* pDC) {
  if (pDC == nullptr) return FALSE;
  CRect client;
  GetClientRect(&client);
  // The ground is painted first, as the panels would vanish under it. Frames hidden in
  // OnInitDialog still supply their rectangles.
  pDC->FillSolidRect(&client, pDC->GetBkColor());
  for (int id : kGroups) FillControlBackground(GetDlgItem(id), m_crFace, pDC);
  return TRUE;
}

void CMidiConsole::FillControlBackground(CWnd* control, COLORREF colour, CDC* pDC) {
  if (control == nullptr || pDC == nullptr) return;
  CRect r;
  control->GetWindowRect(&r);
  ScreenToClient(&r);
  pDC->FillSolidRect(&r, colour);
}

void CMidiConsole::AlignGroupStatics() {
  CWnd* frames[] = {GetDlgItem(IDC_GROUP),          GetDlgItem(IDC_TEMPO_GROUP), GetDlgItem(IDC_TRANSPOSE_GROUP),
                    GetDlgItem(IDC_SETTINGS_GROUP), GetDlgItem(IDC_BUTTONS_GROUP), GetDlgItem(IDC_STRIPS_GROUP),
                    GetDlgItem(IDC_SEPARATOR)};
  // One missing frame stops the whole alignment, and m_nInset then keeps its earlier value, 0 from
  // the constructor.
  for (CWnd* frame : frames)
    if (frame == nullptr) return;
  CRect r[7];
  for (int i = 0; i < 7; ++i) {
    frames[i]->GetWindowRect(&r[i]);
    ScreenToClient(&r[i]);
  }
  CRect& transport = r[0];
  CRect& tempo = r[1];
  CRect& transpose = r[2];
  CRect& settings = r[3];
  CRect& buttons = r[4];
  CRect& strips = r[5];
  CRect& line = r[6];
  CRect client;
  GetClientRect(&client);
  // The transport panel's top margin becomes the gap used throughout. With an inset of 8 and a
  // transport panel ending at 208 across and 58 down, the settings panel starts at 216 and the
  // tempo panel at 66.
  const int inset = transport.top;
  m_nInset = inset;
  transport.left = inset;
  tempo.left = inset;
  tempo.top = transport.bottom + inset;
  transpose.left = tempo.right + inset;
  // Depends on tempo.top having been set two lines above; the strips panel likewise builds on
  // tempo.bottom.
  transpose.top = tempo.top;
  transpose.bottom = tempo.bottom;
  transpose.right = transport.right;
  settings.left = transport.right + inset;
  settings.top = transport.top;
  settings.bottom = tempo.bottom;
  buttons.left = settings.right + inset;
  buttons.top = transport.top;
  buttons.right = client.right - inset;
  buttons.bottom = tempo.bottom;
  strips.left = inset;
  strips.top = tempo.bottom + inset;
  strips.right = client.right - inset;
  // The separator shrinks to a line without height at the top of the strips, the mark from which
  // OnInitDialog takes the least height.
  line.top = line.bottom = strips.top;
  for (int i = 0; i < 7; ++i) frames[i]->MoveWindow(&r[i], FALSE);
}

LRESULT CMidiConsole::OnNcHitTest(CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  CRect r;
  GetClientRect(&r);
  // HTCLIENT is passed for every point, so the answer is either HTBOTTOM or HTCAPTION.
  return AdjustHitTest(HTCLIENT, client.y, r.Height());
}

// "Sounds..." shows the console cursor: it opens the instrument settings.
BOOL CMidiConsole::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (pWnd != nullptr && m_hCursor != nullptr && pWnd->GetDlgCtrlID() == IDC_INSTRUMENTS_LINK) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

// A press on the content, not on a control, comes here (the platform sends
// no separate content click): the bottom edge resizes, the rest drags.
void CMidiConsole::OnLButtonDown(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  CPoint screen = point;
  ClientToScreen(&screen);
  if (AdjustHitTest(HTCLIENT, point.y, client.Height()) == HTBOTTOM)
    ResizeWindow(screen);
  else
    DragWindow(screen);
}

bool CMidiConsole::DragWindow(CPoint screen) {
  plat::Window* window = PlatformWindow();
  if (window == nullptr) return false;
  window->beginMoveDrag(plat::Point{double(screen.x), double(screen.y)});
  return true;
}

bool CMidiConsole::ResizeWindow(CPoint screen) {
  plat::Window* window = PlatformWindow();
  if (window == nullptr) return false;
  // The width and the least height are kept by OnSizing while it runs.
  window->beginBottomResizeDrag(plat::Point{double(screen.x), double(screen.y)});
  return true;
}

void CMidiConsole::OnSizing(UINT nSide, LPRECT lpRect) {
  // The width is pinned to the least window's, and the edge opposite the dragged one stays put:
  // for a left edge the left side is recomputed, otherwise the right.
  const int width = m_rcMinimal.Width();
  if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
    lpRect->left = lpRect->right - width;
  else
    lpRect->right = lpRect->left + width;
  // The height has a lower limit but no upper one. With a least height of 300, a top at 100 and
  // the bottom dragged to 350, the bottom is put back to 400.
  if (lpRect->bottom - lpRect->top < m_rcMinimal.Height()) {
    if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT)
      lpRect->top = lpRect->bottom - m_rcMinimal.Height();
    else
      lpRect->bottom = lpRect->top + m_rcMinimal.Height();
  }
}

void CMidiConsole::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_Panel.GetSafeHwnd() == nullptr) return;
  CRect panel;
  m_Panel.GetWindowRect(&panel);
  ScreenToClient(&panel);
  CRect client;
  GetClientRect(&client);
  panel.left = client.left + m_nInset;
  panel.right = client.right - m_nInset;
  // The panel's top stays and its bottom follows the window; std::max prevents an upside-down
  // rectangle when the window ends above the panel.
  panel.bottom = std::max(panel.top, client.bottom - m_nInset);
  m_Panel.MoveWindow(&panel, TRUE);
}

void CMidiConsole::OnMove(int, int) {
  if (m_bInitialized) SavePosition();
}

BOOL CMidiConsole::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == kConsoleKeyDown && pMsg->wParam == kConsoleEscape && m_pMidi != nullptr) {
    // The console shows this very model, so Toggle closes it. The object may be deleted by then,
    // which is why the method returns at once without touching a member.
    Toggle(m_pMidi);
    return TRUE;
  }
  // The panel's keys (Space plays) hold in the whole console.
  if (pMsg->message == kConsoleKeyDown && m_Panel.GetSafeHwnd() != nullptr && m_Panel.PreTranslateMessage(pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CMidiConsole::OnClose() {
  // The model is kept in a local, because the members are gone after delete this. The conversion
  // runs last, when the console is closed and its proxy has left the document.
  CMidi* convert = nullptr;
  if (m_bConvertOnClose && m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr) convert = m_pMidi;
  DestroyWindow();
  delete this;
  if (convert != nullptr) StartMIDItoQVFConversion(convert);
}

void CMidiConsole::OnDestroy() {
  // Saved first, while the window still has a rectangle to read.
  SavePosition();
  // The lists' pop-ups are windows of their own: they go with the lists.
  for (CMCComboBox* list : {&m_Transposition, &m_Devices})
    if (list->GetSafeHwnd() != nullptr) list->DestroyWindow();
  // The lists were given a pointer to m_FaceBrush, so the brushes go after them.
  m_FaceBrush.DeleteObject();
  m_DarkBrush.DeleteObject();
  // The bars and the panel are members that outlive this window, so their own windows are
  // destroyed here, before the base class finishes.
  if (m_Volume.GetSafeHwnd() != nullptr) m_Volume.DestroyWindow();
  if (m_Tempo.GetSafeHwnd() != nullptr) m_Tempo.DestroyWindow();
  if (m_Position.GetSafeHwnd() != nullptr) m_Position.DestroyWindow();
  if (m_Panel.GetSafeHwnd() != nullptr) m_Panel.DestroyWindow();
  CDialog::OnDestroy();
}
