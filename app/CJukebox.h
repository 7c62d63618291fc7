// The jukebox: plays a list of score files one after another while the user
// keeps working, with a pause of a few seconds between them.
//
// CJukebox is a hidden window that owns the play list, opens each file as a
// document without windows, starts its playback, follows the playback
// target's start (1024) and stop (1025) messages, pre-loads the next file
// while the current one plays, and posts its progress to listener windows:
// 1029 the current file changed or the jukebox stopped, 1030 loading
// started, 1031 loading finished. It takes 1026 start, 1027 stop and 1028
// pause or resume. Timer 23 runs the pause between files.
//
// CJukeboxDialog edits the play list (add, remove, reorder, the pause) and
// ends with Play; CJukeboxFloating is the panel shown while the jukebox runs
// (current and next file, loading, pause and close); CJukeboxButton passes
// the space bar on to the panel. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"

class COrkenna4Doc;

enum : UINT {
  WM_JUKEBOX_START = 1026,
  WM_JUKEBOX_STOP = 1027,
  WM_JUKEBOX_PAUSE = 1028,
  WM_JUKEBOX_CHANGED = 1029,
  WM_JUKEBOX_LOADING = 1030,
  WM_JUKEBOX_LOADED = 1031,
};

class CJukebox : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT_PTR { kPauseTimer = 23 };
  enum : UINT { kWindowId = 328 };

  ~CJukebox() override;

  // The single jukebox; made (with its hidden window) when missing and
  // create is set. It lives to the end of the process.
  static CJukebox* GetInstance(bool create);

  void StartPlaying(CWnd* listener);
  void StopPlaying(CWnd* listener);
  // Asks for a pause or resume; answers the paused state that follows.
  bool PauseResume();
  bool IsPaused() const { return m_pHold != nullptr && *m_pHold; }
  // The jukebox has a document that the playback target is playing.
  static bool IsPlaying();

  std::string GetFilePath(unsigned i) const { return i < m_PlayList.size() ? m_PlayList[i] : std::string(); }
  // The name after the last "/", or the whole path without one.
  std::string GetFileName(unsigned i) const;

  std::vector<std::string>& PlayList() { return m_PlayList; }
  unsigned GetPlayingIndex() const { return m_nPlayingIndex; }
  COrkenna4Doc* GetPlayingDocument() const { return m_pPlayingDoc; }
  COrkenna4Doc* GetNextDocument() const { return m_pNextDoc; }
  bool IsLoading() const { return m_bLoading; }
  bool IsWaiting() const { return m_pHold != nullptr; }
  int GetPause() const { return m_nPause; }
  void SetPause(int seconds) { m_nPause = seconds; }

  LRESULT OnJukeboxStart(WPARAM, LPARAM);
  LRESULT OnJukeboxStop(WPARAM, LPARAM);
  LRESULT OnJukeboxPause(WPARAM, LPARAM);
  LRESULT OnPlaybackStart(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlaybackStop(WPARAM, LPARAM);
  void OnTimer(UINT_PTR id) override;

  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

 private:
  CJukebox();
  COrkenna4Doc* OpenDocument();
  void PlayFirstFile();
  void PlayNextFile();
  void CloseDocument(COrkenna4Doc* doc);
  void NotifyJukeboxListeners(UINT message, bool post);
  void Stop();

  static CJukebox* sm_pInstance;
  std::vector<std::string> m_PlayList;
  unsigned m_nPlayingIndex = 0;
  unsigned m_nLoaderIndex = 0;
  COrkenna4Doc* m_pPlayingDoc = nullptr;
  COrkenna4Doc* m_pNextDoc = nullptr;
  std::vector<HWND> m_Listeners;
  bool m_bLoading = false;
  int m_nPause = 2;
  // Absent: not held. True: paused by the user or waiting between files.
  // False: the wait is over.
  std::unique_ptr<bool> m_pHold;
};

class CJukeboxDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 364 };
  enum : int { IDC_LIST = 2039, IDC_ADD = 2012, IDC_REMOVE = 3, IDC_UP = 2017, IDC_DOWN = 2018, IDC_PAUSE = 2174 };

  explicit CJukeboxDialog(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  void OnAdd();
  void OnRemove();
  void OnMoveUp();
  void OnMoveDown();
  LRESULT OnPlaybackChanged(WPARAM, LPARAM);

  CListBox m_List;
  int m_nPause;

 private:
  void Refill(int select);
  void EnablePlay();
  void Unregister();
};

class CJukeboxButton : public CButton {
  DECLARE_MESSAGE_MAP()

 public:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

class CJukeboxFloating : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 365 };
  enum : int { IDC_CURRENT = 2142, IDC_NEXT = 2141, IDC_LOADING = 2143, IDC_PAUSE_BUTTON = 4, IDC_CLOSE_BUTTON = 2 };

  ~CJukeboxFloating() override;
  // The single panel; made as a modeless dialog of the parent when missing
  // and create is set (null when it cannot be made).
  static CJukeboxFloating* GetInstance(bool create, CWnd* parent);

  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  void PostNcDestroy() override;
  void OnShowWindow(BOOL bShow, UINT nStatus) override;
  LRESULT OnChanged(WPARAM, LPARAM);
  LRESULT OnLoading(WPARAM, LPARAM);
  LRESULT OnLoaded(WPARAM, LPARAM);
  void OnPauseButton();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;

  CString m_CurrentName;
  CString m_NextName;
  CJukeboxButton m_PauseButton;
  CJukeboxButton m_CloseButton;
  CStatic m_Loading;

 private:
  explicit CJukeboxFloating(CWnd* parent);
  static CJukeboxFloating* sm_pInstance;
  CPoint m_Anchor;
  bool m_bClosing = false;
};
