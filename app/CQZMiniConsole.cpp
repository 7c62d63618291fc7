/*
 * Builds and paints a floating transport bar whose buttons act on whichever score document is in
 * the active view at the moment of the click. Create makes the controls, PlaceControls gives them
 * their rectangles, and the layout calls run it again. State comes back through a Link registered
 * with PlaybackPeers, whose hint leads to UpdatePlayRecState and the check marks.
 */
#include "app/CQZMiniConsole.h"

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"
#include "midi/model/CMidi.h"

namespace {

// The buttons' commands, sizes and pictures (normal, hover, disabled,
// pressed).
struct ButtonSpec {
  // The pictures are listed as up, over, grey, down, while their numbers run down, up, grey, over.
  // Rewind owns 660 to 663 and is therefore written 661, 663, 662, 660.
  UINT command;
  int width;
  UINT up, over, grey, down;
};
const ButtonSpec kRewind{CQZMiniConsole::kCmdRewind, 31, 661, 663, 662, 660};
const ButtonSpec kStop{CQZMiniConsole::kCmdStop, 29, 665, 667, 666, 664};
const ButtonSpec kPlay{CQZMiniConsole::kCmdPlay, 29, 653, 655, 654, 652};
const ButtonSpec kRecord{CQZMiniConsole::kCmdRecord, 31, 657, 659, 658, 656};
const int kButtonHeight = 24;
// The document's record command (arming and disarming).
const UINT kCmdDocumentRecord = 22442;

CQZToolBoxBtn* MakeButton(CQZToolBox* box, const ButtonSpec& s) {
  return new CQZToolBoxBtn(box, s.command, s.up, s.over, s.grey, s.down, CSize(s.width, kButtonHeight));
}

// Which transport picture an image identifier shows, and in which state.
enum class Glyph { kNone, kRewind, kStop, kPlay, kRecord };
// Writes state only when a range matches, so the caller's starting value stands when the result is
// kNone.
Glyph GlyphOf(UINT image, int& state) {
  const struct {
    UINT first;
    Glyph glyph;
  } kRanges[] = {{660, Glyph::kRewind}, {664, Glyph::kStop}, {652, Glyph::kPlay}, {656, Glyph::kRecord}};
  // Each picture owns four consecutive identifiers from its first. Image 666 lies in 664 to 667 at
  // offset 2, which gives the stop glyph in its disabled state.
  for (const auto& r : kRanges)
    if (image >= r.first && image < r.first + 4) {
      // down, up, grey, over in the order of the identifiers
      static const int kStateOf[4] = {CQZToolBoxBtn::kPressed, CQZToolBoxBtn::kNormal, CQZToolBoxBtn::kDisabled,
                                      CQZToolBoxBtn::kHover};
      state = kStateOf[image - r.first];
      return r.glyph;
    }
  return Glyph::kNone;
}

}  // namespace

CQZMiniConsole::CQZMiniConsole() {
  m_defaultPos = CPoint(841, 45);
  m_link.owner = this;
}

CQZMiniConsole::~CQZMiniConsole() {
  // The play button exists only once Create has got past the base window, so it tells whether
  // there is a link to take back. A link left registered would point into a destroyed console.
  if (m_pBtnPlay != nullptr) PlaybackPeers::RemoveConsole(&m_link);
}

BOOL CQZMiniConsole::Create(CFrameWnd* frame, DWORD style, UINT id) {
  // The window takes its caption from the title string; the console then
  // answers to its own identifier.
  if (!CQZToolBox::Create(frame, style, kTitleString)) return FALSE;
  m_nToolBoxID = id;
  m_pBtnPlay = MakeButton(this, kPlay);
  m_pBtnStop = MakeButton(this, kStop);
  m_pBtnRewind = MakeButton(this, kRewind);
  m_pBtnRecord = MakeButton(this, kRecord);
  m_pTempo = new CQZTempoToolBoxSlider(this, kCmdTempo, CSize(120, 16));
  m_pTempo->SetRange(0, 100);
  // The tool box draws and hit-tests its items; the console places them.
  for (CQZToolBoxCtrl* c : {static_cast<CQZToolBoxCtrl*>(m_pBtnRewind), static_cast<CQZToolBoxCtrl*>(m_pBtnStop),
                            static_cast<CQZToolBoxCtrl*>(m_pBtnPlay), static_cast<CQZToolBoxCtrl*>(m_pBtnRecord),
                            static_cast<CQZToolBoxCtrl*>(m_pTempo)})
    AddControl(c);
  // Runs after AddControl because it also walks GetControls to place the items' views.
  PlaceControls();
  EnableControls(false);
  // Registered last, so that a hint finds the buttons already made.
  PlaybackPeers::AddConsole(&m_link);
  return TRUE;
}

// The buttons touch each other: rewind spans x 2 to 33, stop to 62, play to 91 and record to 122,
// which leaves a margin of 2 in the width of 124. They end at y 26, where the slider begins (44 -
// 2 - 16).
void CQZMiniConsole::PlaceControls() {
  int x = 2;
  for (CQZToolBoxBtn* b : {m_pBtnRewind, m_pBtnStop, m_pBtnPlay, m_pBtnRecord}) {
    if (b == nullptr) continue;
    b->m_rect = CRect(x, 2, x + b->m_size.cx, 2 + b->m_size.cy);
    x += b->m_size.cx;
  }
  if (m_pTempo != nullptr) m_pTempo->m_rect = CRect(2, kHeight - 2 - m_pTempo->m_size.cy, 2 + m_pTempo->m_size.cx, kHeight - 2);
  // The items' own views follow them.
  for (CQZToolBoxCtrl* c : GetControls()) c->PlaceView();
  m_size = CSize(kWidth, kHeight);
}

CSize CQZMiniConsole::CalcFixedLayout(BOOL, BOOL) {
  PlaceControls();
  return m_size;
}

CSize CQZMiniConsole::CalcDynamicLayout(int, DWORD) {
  PlaceControls();
  return m_size;
}

void CQZMiniConsole::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CQZToolBox::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  // Enable is called only when the slider differs from the flag, not on each update pass.
  if (m_pTempo != nullptr && m_pTempo->IsEnabled() != m_bEnabled) m_pTempo->Enable(m_bEnabled);
}

// Any missing link in the chain from application to view to document gives null, and the button
// handlers then do nothing.
COrkenna4Doc* CQZMiniConsole::ActiveScoreDocument() {
  auto* app = dynamic_cast<COrkenna4App*>(AfxGetApp());
  CView* view = app != nullptr ? app->GetActiveView() : nullptr;
  return view != nullptr ? dynamic_cast<COrkenna4Doc*>(view->GetDocument()) : nullptr;
}

BOOL CQZMiniConsole::OnToolTipNotify(UINT, NMHDR*, LRESULT*) { return FALSE; }

void CQZMiniConsole::OnBtnPrev() {
  if (COrkenna4Doc* doc = ActiveScoreDocument()) doc->OnRewind();
}

void CQZMiniConsole::OnBtnStop() {
  if (COrkenna4Doc* doc = ActiveScoreDocument()) doc->OnStop();
}

void CQZMiniConsole::OnBtnPlay() {
  if (COrkenna4Doc* doc = ActiveScoreDocument()) doc->OnPlayOnOff();
}

void CQZMiniConsole::OnBtnRec() {
  // Recording goes through the document's command routing under the document's own number, not the
  // button's 1174.
  if (COrkenna4Doc* doc = ActiveScoreDocument()) doc->OnCmdMsg(kCmdDocumentRecord, CN_COMMAND, nullptr, nullptr);
}

// Record asks the document itself, while the other commands follow the flag that EnableControls
// last set.
void CQZMiniConsole::OnUpdateCmd(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = ActiveScoreDocument();
  if (doc == nullptr)
    pCmdUI->Enable(FALSE);
  else if (pCmdUI->m_nID == kCmdRecord)
    pCmdUI->Enable(doc->CanRecord());
  else
    pCmdUI->Enable(m_bEnabled);
}

// Missing controls are passed over and the flag is kept regardless, so a call before the window
// exists is allowed; only the repaint needs a handle.
void CQZMiniConsole::EnableControls(bool enable) {
  for (CQZToolBoxCtrl* c : {static_cast<CQZToolBoxCtrl*>(m_pBtnRewind), static_cast<CQZToolBoxCtrl*>(m_pBtnStop),
                            static_cast<CQZToolBoxCtrl*>(m_pBtnPlay), static_cast<CQZToolBoxCtrl*>(m_pBtnRecord),
                            static_cast<CQZToolBoxCtrl*>(m_pTempo)})
    if (c != nullptr) c->Enable(enable);
  m_bEnabled = enable;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

// Without a document or its MIDI data the check marks stay as they were. A paused document shows
// play unchecked although IsPlaying may still hold.
void CQZMiniConsole::UpdatePlayRecState(COrkenna4Doc* doc) {
  CMidi* midi = doc != nullptr ? doc->GetMidi() : nullptr;
  if (midi == nullptr) return;
  if (m_pBtnPlay != nullptr) {
    m_pBtnPlay->SetCheck(midi->IsPlaying() && !midi->IsPaused());
    m_pBtnPlay->Redraw();
  }
  if (m_pBtnRecord != nullptr) {
    m_pBtnRecord->SetCheck(midi->IsRecording() || midi->IsRecordChecked());
    m_pBtnRecord->Redraw();
  }
}

void CQZMiniConsole::OnUpdateData(COrkenna4Doc* doc, long hint, void*) {
  if (doc != nullptr && doc->GetMidi() != nullptr && hint == kHintPlayState) UpdatePlayRecState(doc);
}

void CQZMiniConsole::Link::OnUpdateData(IScoreDocument* document, long code) {
  // A document of another type becomes null in the cast, and the console's OnUpdateData ignores
  // null.
  owner->OnUpdateData(dynamic_cast<COrkenna4Doc*>(document), code, nullptr);
}

// Searches the four buttons only, so kCmdTempo gives null.
CQZToolBoxBtn* CQZMiniConsole::GetButton(UINT command) const {
  for (CQZToolBoxBtn* b : {m_pBtnRewind, m_pBtnStop, m_pBtnPlay, m_pBtnRecord})
    if (b != nullptr && UINT(b->GetID()) == command) return b;
  return nullptr;
}

void CQZMiniConsole::DrawImage(CDC* pDC, UINT imageId, const CRect& rect) {
  int state = CQZToolBoxBtn::kNormal;
  const Glyph glyph = GlyphOf(imageId, state);
  if (glyph == Glyph::kNone) {
    CQZToolBox::DrawImage(pDC, imageId, rect);
    return;
  }
  // The face: sunken while pressed (or checked), lighter under the mouse.
  const bool pressed = state == CQZToolBoxBtn::kPressed;
  pDC->FillSolidRect(&rect, pressed ? RGB(190, 190, 190) : state == CQZToolBoxBtn::kHover ? RGB(236, 236, 236)
                                                                                          : RGB(222, 222, 222));
  // Swapping the light and dark edges is what makes the face look pushed in or raised.
  if (pressed)
    pDC->Draw3dRect(&rect, RGB(120, 120, 120), RGB(255, 255, 255));
  else
    pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(130, 130, 130));
  // Disabled grey wins over the colours: red is withheld from a disabled record button, and green
  // needs the pressed picture, which is a different state.
  COLORREF ink = state == CQZToolBoxBtn::kDisabled ? RGB(165, 165, 165) : RGB(40, 40, 40);
  if (glyph == Glyph::kRecord && state != CQZToolBoxBtn::kDisabled) ink = RGB(200, 30, 30);
  if (glyph == Glyph::kPlay && pressed) ink = RGB(20, 130, 40);
  CBrush brush(ink);
  CPen pen(PS_SOLID, 1, ink);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  CPen* oldPen = pDC->SelectObject(&pen);
  // The glyph is centred by integer division: the rewind button at (2, 2, 33, 26) has its centre
  // at (17, 14).
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const int h = 6;  // half the glyph's height
  switch (glyph) {
    case Glyph::kPlay: {
      const POINT tri[3] = {{cx - 4, cy - h}, {cx + 6, cy}, {cx - 4, cy + h}};
      pDC->Polygon(tri, 3);
      break;
    }
    case Glyph::kStop:
      pDC->FillSolidRect(cx - 5, cy - 5, 10, 10, ink);
      break;
    case Glyph::kRewind: {
      // A bar and a triangle pointing back to the start.
      pDC->FillSolidRect(cx - 7, cy - h, 2, 2 * h, ink);
      const POINT tri[3] = {{cx + 6, cy - h}, {cx - 4, cy}, {cx + 6, cy + h}};
      pDC->Polygon(tri, 3);
      break;
    }
    case Glyph::kRecord:
      pDC->Ellipse(cx - 6, cy - 6, cx + 6, cy + 6);
      break;
    case Glyph::kNone:
      break;
  }
  // The old pen and brush go back before the local ones are destroyed at the end of the function,
  // since a GDI object must not be deleted while a device context has it selected.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}
