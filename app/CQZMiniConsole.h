// CQZMiniConsole: the main window's small floating transport: rewind, stop,
// play and record buttons and the spring-loaded tempo slider. The buttons
// act on the score document of the active view; play and record show that
// document's playback and recording state. The main window enables the
// controls for score and MIDI views and routes commands 1171 to 1174 here.
#pragma once

#include "playback/state/IPlaybackPeers.h"
#include "toolboxes/CQZToolBox.h"

class CCmdUI;
class COrkenna4Doc;

class CQZMiniConsole : public CQZToolBox {
 public:
  enum : UINT { kCmdRewind = 1171, kCmdStop = 1172, kCmdPlay = 1173, kCmdRecord = 1174, kCmdTempo = 1175 };
  // The playback state hint the documents and the playback send.
  enum : long { kHintPlayState = 13 };
  enum { kWidth = 124, kHeight = 44 };
  enum : UINT { kTitleString = 110 };

  CQZMiniConsole();
  ~CQZMiniConsole() override;

  // Makes the floating window and then the play, stop, rewind and record
  // buttons and the tempo slider; the controls start disabled.
  BOOL Create(CFrameWnd* frame, DWORD style, UINT id) override;

  // The buttons in a row from (2, 2), the slider under them: 124 x 44.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  // Each button through the update routing as a tool box's items; the
  // slider follows the enabled flag.
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  // The tooltip-text request: the console supplies no text of its own
  // (FALSE), so each button's tag shows its command's short help.
  virtual BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
  // The score document of the active view: its rewind, stop, play-or-pause
  // and record commands.
  void OnBtnPrev();
  void OnBtnStop();
  void OnBtnPlay();
  void OnBtnRec();
  // The main window's update of commands 1171 to 1174.
  void OnUpdateCmd(CCmdUI* pCmdUI);

  void EnableControls(bool enable);
  bool AreControlsEnabled() const { return m_bEnabled; }
  // Play is checked while the document plays and is not paused; record
  // while it records or recording is armed.
  void UpdatePlayRecState(COrkenna4Doc* doc);
  // Hint 13 updates the check marks; other hints leave them.
  void OnUpdateData(COrkenna4Doc* doc, long hint, void* extra);

  CQZToolBoxBtn* GetButton(UINT command) const;
  CQZTempoToolBoxSlider* GetTempoSlider() const { return m_pTempo; }

  // Transport pictures drawn over the button face.
  void DrawImage(CDC* pDC, UINT imageId, const CRect& rect) override;

  // The score document of the main window's active view; null when the
  // active view shows no score document.
  static COrkenna4Doc* ActiveScoreDocument();

 private:
  // Hears the playback's state changes.
  struct Link : IPlaybackConsole {
    CQZMiniConsole* owner = nullptr;
    void OnUpdateData(IScoreDocument* document, long code) override;
    void OnPeriod(CMidi*) override {}
  };
  void PlaceControls();

  CQZToolBoxBtn* m_pBtnRewind = nullptr;
  CQZToolBoxBtn* m_pBtnStop = nullptr;
  CQZToolBoxBtn* m_pBtnPlay = nullptr;
  CQZToolBoxBtn* m_pBtnRecord = nullptr;
  CQZTempoToolBoxSlider* m_pTempo = nullptr;
  bool m_bEnabled = false;
  Link m_link;
};
