// CEMFPrevNextDialog: an in-place editing dialog over the score view with
// six buttons that move the view's editing position to the previous or next
// part, page or line of music while the dialog stays open (controls 1029 to
// 1034: previous part, previous page, previous line, next line, next page,
// next part). The opening view hands its editing controller over before the
// dialog runs; every step goes through it, so the view follows the dialog.
//
// A step: PreChangePrevNext (FALSE cancels it), the controller's step, a
// redraw of the view, PostChangePrevNext (the subclass reloads), then the
// buttons are enabled by what the controller can still reach. A subclass
// that holds unapplied changes (m_bModified) asks through
// PreChangePrevNextWithAsk whether to apply or drop them first; application
// preference 769 can answer for the user (0 ask, 1 apply, 2 drop).
#pragma once

#include "framework/windows/CButton.h"
#include "score-dialogs/CEMFDialog.h"

class CScoreContext;

class CEMFPrevNextDialog : public CEMFDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : int {
    IDC_PREV_PART = 1029,
    IDC_PREV_PAGE = 1030,
    IDC_PREV_SYSTEM = 1031,
    IDC_NEXT_SYSTEM = 1032,
    IDC_NEXT_PAGE = 1033,
    IDC_NEXT_PART = 1034
  };
  // The application preference that answers the pending-changes question.
  enum : UINT { IDP_PENDING_CHANGES = 769 };
  enum PendingChanges { kAsk = 0, kApply = 1, kDrop = 2 };

  CEMFPrevNextDialog(UINT templateId, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Enables each button whose step the controller can make; disables all
  // six without enable.
  void EnablePrevNextBtns(BOOL enable);
  // Has the controller redraw the score view.
  void RefreshEMFView();

  virtual void OnPrevPart();
  virtual void OnPrevPage();
  virtual void OnPrevSystem();
  virtual void OnNextSystem();
  virtual void OnNextPage();
  virtual void OnNextPart();
  // Before a step; FALSE cancels it. TRUE here.
  virtual BOOL PreChangePrevNext();
  // The pending-changes question; FALSE cancels the step.
  virtual BOOL PreChangePrevNextWithAsk();
  // After a step: reload from the new position. Nothing here.
  virtual void PostChangePrevNext();
  // Applies the pending changes. Nothing here.
  virtual void OnApply();

  CButton m_btnPrevPart, m_btnPrevPage, m_btnPrevSystem, m_btnNextSystem, m_btnNextPage, m_btnNextPart;
  CScoreContext* m_pContext = nullptr;  // the opening view's, not owned
  int m_bModified = 0;

 private:
  using Step = void (CScoreContext::*)();
  void DoStep(Step step);
};
