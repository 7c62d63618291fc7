// CTrPlDlg: the strip panel of the MIDI console: a child panel that holds
// one track strip per instrument that each track's notes use. It learns the
// strips' columns from the prototype controls of its layout (181), creates
// the strips in model order, paints alternating background bands per track,
// scrolls the strips (reporting horizontal shifts to the console), routes
// every control message to the strip that owns the control, turns Space into
// play/pause and Escape into closing the console, and lets the user drag the
// console by the panel's background. It inserts and removes strips in
// place. Main thread only.
#pragma once

#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CScrollBar.h"
#include "midi-ui/CTrPlayCtrls.h"

class CMidi;
class CMidiInstrument;
class CMidiTrack;

class CTrPlDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 181, kFirstId = 21200, kIdsPerStrip = 16, IDC_VSCROLL = 21199 };

  explicit CTrPlDlg(CMidi* midi = nullptr, CWnd* parent = nullptr);
  ~CTrPlDlg() override;

  void SetMidi(CMidi* midi) { m_pMidi = midi; }
  CMidi* GetMidi() const { return m_pMidi; }
  // Reads the columns from layout 181 and creates the panel as a child
  // view of the console, with its strips.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;

  bool InsertTrackChannel(CMidiTrack* track, CMidiInstrument* instrument);
  bool DeleteTrackChannel(CMidiTrack* track, CMidiInstrument* instrument);
  bool DeleteTrack(CMidiTrack* track, CMidiInstrument* instrument);
  void Recording(int recording);
  // A change of the MIDI settings needs nothing of the strips: each strip
  // reads its device and channel when it is refreshed.
  void UpdateControlsMidiSettings() {}

  void MoveControls(int dx, int dy);
  void UpdateXScroll(int redraw);
  void UpdateYScroll(int redraw);
  void MoveParentWindow(CPoint point);
  CScrollBar* GetScrollBarCtrl(int bar) const override;

  void SetValueTextColor(COLORREF colour) { m_crValueText = colour; }
  void SetChannelCursor(HCURSOR cursor) { m_hCursor = cursor; }

  // What the panel holds and how it is laid out.
  int GetStripCount() const { return int(m_Strips.size()); }
  CTrPlayCtrls* GetStrip(int i) const { return m_Strips[size_t(i)]; }
  const TrCtrlDef& GetColumn(int kind) const { return m_Columns[kind]; }
  int GetPitch() const { return m_nPitch; }
  int GetEndId() const { return m_nEndId; }
  const CRect& GetAreaRect() const { return m_rcArea; }
  const CRect& GetFirstStripRect() const { return m_rcFirst; }
  CBrush* GetBandBrush(int i) { return &m_Brush[i]; }

  // Message handlers.
  // A strip's channel box in its own text colour and brush; every other
  // strip control without a background of its own on the strip's band
  // brush, the volume and pan values in the value text colour; any other
  // control keeps the framework's colours.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnDraw(CDC*) override {}
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Keys come through PreTranslateMessage.
  void OnKeyDown(UINT, UINT, UINT) override {}
  void OnOK() override {}
  void OnCancel() override {}

 private:
  // The strip and kind of a control id; false outside the strip range.
  bool Decode(int id, int* strip, int* kind) const;
  void BuildStrips();
  void CreateScrollBar();
  // The console grows (or shrinks) at the bottom.
  void GrowParent(int dy);

  CMidi* m_pMidi;
  std::vector<CTrPlayCtrls*> m_Strips;  // owned, top to bottom
  TrCtrlDef m_Columns[TRC_KINDS];
  CRect m_rcFirst;
  CRect m_rcArea;
  CSize m_szTemplate;
  int m_nRowHeight;
  int m_nPitch;
  int m_nEndId;
  int m_bRecording;
  CBrush m_Brush[2];
  COLORREF m_crValueText;
  HCURSOR m_hCursor;
  bool m_bDragging;
  CPoint m_ptDragStart;
  CScrollBar m_VScroll;
};

