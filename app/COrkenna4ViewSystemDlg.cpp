// The score view's staves and instruments dialog: opened over the editing
// controller in the line view, or in the master view to insert a staff;
// OK New makes a new score from the current part with the dialog's choices.
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "framework/windows/CCmdUI.h"
#include "operations/CScoreOperator.h"
#include "score-dialogs/CEMFSystemDlg.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

void COrkenna4View::OnStaffInsert() { ShowSystemManagerDlg(true); }

void COrkenna4View::OnUpdateStaffInsert(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && (m_pContext->CanStaffInsertAbove() || m_pContext->CanStaffInsertBelow()));
}

void COrkenna4View::OnSystemManager() { ShowSystemManagerDlg(false); }

void COrkenna4View::ShowSystemManagerDlg(bool forceMaster) {
  if (m_pContext == nullptr || !m_pContext->Validate()) return;
  CEMFSystemDlg::stc_ForceVisMaster = forceMaster ? 1 : 0;
  Invalidate(TRUE);
  m_pContext->SetSystemMode(true);
  CEMFSystemDlg dialog(this);
  dialog.m_pContext = m_pContext;
  const INT_PTR result = dialog.DoModal();
  if (result == CEMFSystemDlg::IDNEWSCORE) {
    COrkenna4App* app = GetOrkennaApp();
    COrkenna4Doc* doc = GetDocument();
    CScore* score = GetScore();
    m_pContext->Validate();
    CPart* part = m_pContext->GetPart();
    COrkenna4Doc* copy = app != nullptr && app->m_pScoreTemplate != nullptr && doc != nullptr && part != nullptr
                             ? app->m_pScoreTemplate->Clone(doc, part)
                             : nullptr;
    CScore* target = copy != nullptr ? copy->GetScore() : nullptr;
    if (target != nullptr && score != nullptr && target->GetNumOfParts() > 0) {
      target->SetVoices(&score->GetVoices());
      // The new score's first state: nothing of this enters its history.
      CScoreOperator op(copy, nullptr, copy->GetIDGen());
      dialog.ApplyToPart(&op, target->GetPart(0));
      copy->UpdateAllViews(nullptr);
    }
  }
  m_pContext->SetSystemMode(false);
  if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  m_pContext->Validate();
  Invalidate(TRUE);
  UpdateAllViews();
}
