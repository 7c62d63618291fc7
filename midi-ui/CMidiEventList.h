// CMidiEventList: the event list window of a score document's MIDI model. A
// form (layout 20779) showing every event of one track that passes the kind
// filters as a row of parameter cells, with New, Delete, Apply and Cancel,
// the five kind filters and Follow playback above the list. Rows are edited
// in place or in the event dialog (double click); the clipboard commands,
// Select All, the previous and next track and undo work on the displayed
// track. Main thread only.
#pragma once

#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CStatic.h"
#include "midi-ui/CMidiEventListBox.h"
#include "midi-ui/CMidiView.h"

class CMidiEventList : public CMidiFormView, public CMidiPerTrackView {
  DECLARE_DYNCREATE(CMidiEventList)
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20779 };
  enum : int {
    IDC_LIST = 20891,
    IDC_NEW = 20901,
    IDC_DELETE = 20905,
    IDC_APPLY = 20900,
    IDC_CANCEL = 20904,
    IDC_NOTES_ON = 20920,
    IDC_NOTES_OFF = 20921,
    IDC_CONTROL = 20922,
    IDC_META = 20923,
    IDC_SYSEX = 20924,
    IDC_SCROLL = 1109,
    IDC_FIRST_COPY_HEADER = 20913,  // to 20918
  };
  // The kind bits each filter box stands for.
  static constexpr unsigned kControlKinds = 0x1E4;

  CMidiEventList();
  ~CMidiEventList() override;

  CMidiTrack* GetDisplayedTrack() override { return m_pTrack; }
  void SetDisplayedTrack(CMidiTrack* track) override;
  int GetSelectedVoiceOrChannel() const override { return 0; }
  // The selected events onto the MIDI clipboard and the selected rows, as
  // tab-separated text under a line of captions, onto the system
  // clipboard. False when nothing was copied.
  bool CopyTrackToClipboard() override;
  void UpdateTitle();
  // Opens the event dialog over the event (a double click in the list).
  void OnEventDoubleClicked(CMidiTrackEvent* event);
  // The list was scrolled to the time: other views follow when the views
  // are kept in step.
  void OnScrollSynchronize(long time);
  CMidiEventListBox& GetList() { return m_List; }
  bool IsFollowingPlayback() const { return m_bFollowPlayback; }

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnNoteSnap(UINT id) override;

  // The MIDI file settings of the displayed track's part.
  virtual void OnFileSettings();
  virtual void OnNew();
  virtual void OnDelete();
  virtual void OnApply();
  virtual void OnCancel();
  virtual void OnNoteson();
  virtual void OnNotesoff();
  virtual void OnControl();
  virtual void OnMeta();
  virtual void OnSysex();
  virtual void OnScroll();
  virtual void OnSelChange();
  virtual void OnDblClk();
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  virtual void OnEditCut();
  virtual void OnEditDelete();
  virtual void OnEditSelectAll();
  virtual void OnDeleteTrack();
  virtual void OnUpdateDeleteTrack(CCmdUI* pCmdUI);
  virtual void OnUpdateHasSel(CCmdUI* pCmdUI);
  virtual void OnUpdateHasSelAndTimeType(CCmdUI* pCmdUI);
  virtual void OnUpdateHasClipboardAndTimeType(CCmdUI* pCmdUI);
  virtual void OnViewNextpage();
  virtual void OnUpdateViewNextpage(CCmdUI* pCmdUI);
  virtual void OnViewPrevpage();
  virtual void OnUpdateViewPrevpage(CCmdUI* pCmdUI);
  // The narrow buttons beside undo and redo: the history drop-down.
  virtual void OnEditUndoNarrow();
  virtual void OnEditRedoNarrow();
  virtual void OnEditUndo();
  virtual void OnUpdateEditUndo(CCmdUI* pCmdUI);
  virtual void OnEditRedo();
  virtual void OnUpdateEditRedo(CCmdUI* pCmdUI);
  LRESULT OnParamUpdate(WPARAM wParam, LPARAM lParam);

  void AdjustSizes();

 private:
  // A filter box's kind bits follow its check state; the list is rebuilt.
  void ApplyFilter(int id, unsigned bits);
  // The filter and follow boxes are the form's own controls, set by id.
  void SetBox(int id, bool on);
  // Clears the list's updates and redrawing around a command.
  void Freeze(bool frozen);
  void CutOrDelete(bool cut);
  void UpdateAll(long hint);

  std::vector<CStatic*> m_titles;  // owned
  CMidiEventListBox m_List;
  CButton m_New, m_Delete, m_Apply, m_Cancel;
  CBrush m_background;
  bool m_bInitialized = false;
  bool m_bFollowPlayback = false;
  CMidiTrack* m_pTrack = nullptr;
};
