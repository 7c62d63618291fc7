// CScoreContext: page setup of the current part. The templates chosen in
// the page setup dialog replace those of the part (or of every part) as one
// undoable operation; the work runs as a progress job while the document's
// views keep from drawing the score, and all parts are broken into pages
// again afterwards.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "operations/CScoreOperator.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"

namespace {

// The operation's name; the dialog's answers for OK and Apply.
const unsigned int IDS_PAGE_SETUP_OPERATION = 44135;
const int kResultOK = 1, kResultApply = 20900;

struct PageSettingsJob {
  CScore* score;
  CPart* part;
  CScoreOperator* op;
  const CPageInfoManager* templates;
  bool allParts;
};

int PageSettingsProc(CProgressInterface* progress, void* data) {
  const auto* job = static_cast<const PageSettingsJob*>(data);
  progress->BeginSubproces(1);
  if (job->allParts) {
    const int parts = job->score->GetNumOfParts();
    progress->BeginSubproces(parts > 0 ? parts : 1);
    for (int i = 0; i < parts; ++i)
      if (CPart* part = job->score->GetPart(i)) part->SetPageTemplates(job->op, *job->templates, true, progress);
    progress->EndSubproces();
  } else {
    job->part->SetPageTemplates(job->op, *job->templates, true, progress);
  }
  progress->Step(1);
  progress->EndSubproces();
  return 1;
}

}  // namespace

bool CScoreContext::PageSettings(bool automatic) {
  Validate();
  if (m_pScore == nullptr || m_pPart == nullptr || m_pView == nullptr || m_pOperator == nullptr) return true;
  CPageInfoManager templates = m_pPart->GetPageTemplates();
  // Centring concerns recognised pages only.
  if (automatic && templates.m_recognized.empty()) return true;
  int allParts = 0;
  const int result = m_pView->RunPageSetupDialog(templates, m_pScore->GetNumOfParts(), automatic, allParts);
  if (result != kResultOK && result != kResultApply) return true;

  m_pOperator->BeginOperation(IDS_PAGE_SETUP_OPERATION);
  const bool wasBusy = m_pView->IsDocumentDuringOperation();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
  PageSettingsJob job{m_pScore, m_pPart, m_pOperator, &templates, allParts != 0};
  CProgressInterface progress(PageSettingsProc, &job, false);
  progress.Run();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
  BreakTiffSynchro();
  m_pOperator->FinishOperation();
  m_pScore->RearrangePages(nullptr);
  m_nLayoutStamp = 0;
  return result != kResultApply;
}
