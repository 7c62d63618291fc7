/*
 * Keeps a channel number, a fill colour and the text colour derived from it, and paints them in
 * OnDraw. Create sets the colours, brush and font before it makes the window, then hands the
 * number to ChangeChannel. ChangeChannel and ChangeColor update the members and invalidate the
 * box, so painting works from stored state alone.
 */
#include "midi-ui/CChanBox.h"

#include "framework/drawing/CDC.h"

namespace {
// Static styles: centred text, notify, vertically centred content.
const DWORD kBoxStyle = 0x1 | 0x100 | 0x200;
}  // namespace

COLORREF CChanBox::TextColorFor(COLORREF colour) {
  const unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // Green counts twice in a sum of at most 1020: pure red gives 255 and gets white text, pure
  // green gives 510 and gets black.
  return r + 2 * g + b < 385 ? COLORREF(0xFFFFFF) : COLORREF(0);
}

BOOL CChanBox::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("STTC"), nullptr);
}

BOOL CChanBox::Create(int channel, COLORREF colour, const RECT& rect, CWnd* parent, UINT id) {
  m_crColor = colour;
  m_crText = TextColorFor(colour);
  m_Brush.CreateSolidBrush(colour);
  if (m_pFont == nullptr) {
    m_pFont = new CFont;
    m_pFont->CreateFont((rect.bottom - rect.top) * 2 / 3, 0, 0, 0, 300, 0, 0, 0, 0, 2, 1, 2, 0, "Arial");
  }
  const BOOL created = CStatic::Create("", WS_CHILD | WS_VISIBLE | kBoxStyle, rect, parent, id);
  ChangeChannel(channel);
  return created;
}

void CChanBox::ChangeChannel(int channel) {
  m_nChannel = channel;
  m_strText.Empty();
  // Channels count from 0 here, so channel 9 is shown as 10.
  if (channel >= 0) m_strText.Format("%2d", channel + 1);
  Invalidate(TRUE);
}

void CChanBox::ChangeColor(COLORREF colour) {
  m_crColor = colour;
  m_crText = TextColorFor(colour);
  m_Brush.CreateSolidBrush(colour);
  Invalidate(TRUE);
}

void CChanBox::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, m_crColor);
  if (m_strText.IsEmpty()) return;
  CFont* old = m_pFont != nullptr ? pDC->SelectObject(m_pFont) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  pDC->DrawText(m_strText, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old != nullptr) pDC->SelectObject(old);
}
