// CScoreContext::FormatScore: the format dialog over the current part. The
// dialog is filled from the layout (distances in the display unit, inches
// or centimetres by application preference 48, rounded to three decimals)
// and each group the user checked is applied, in one undoable step run as a
// progress job while the document is busy; the pages are broken again.
#include <algorithm>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {

const unsigned int IDS_FORMAT_SCORE = 44166;  // the undo name and the progress text
const unsigned int IDS_UNIT_INCHES = 52000;
const unsigned int IDS_UNIT_CM = 52001;
const unsigned int kUnitsPreference = 48;
const int kInch = 9144, kCentimetre = 3600;

struct FormatJob {
  CScore* score;
  CPart* part;
  CScoreOperator* op;
  FormatScoreChoice choice;
  int unit;
};

double ToUnit(int value, int unit) { return int(double(value) / unit * 1000 + 0.5) / 1000.0; }
int FromUnit(double value, int unit) { return int(value * unit); }

int FormatScoreProc(CProgressInterface* progress, void* data) {
  auto* job = static_cast<FormatJob*>(data);
  const FormatScoreChoice& c = job->choice;
  CPart* part = job->part;
  CScoreOperator* op = job->op;
  progress->BeginSubproces(5);
  if (c.setIndent) part->SetupIdents(op, FromUnit(c.indent, job->unit));
  progress->Step(1);
  if (c.setBarsPerLine && c.barsPerLine > 0) part->SetNumMeasuresPerSystem(op, 0, 0x7fffffff, c.barsPerLine);
  progress->Step(1);
  if (c.setDistances)
    part->SetupSpacing(op, FromUnit(c.systemDistance, job->unit), FromUnit(c.topDistance, job->unit),
                       FromUnit(c.bottomDistance, job->unit));
  progress->Step(1);
  if (c.setScale) job->score->Scale(op, std::max(c.scale, 10));
  progress->Step(1);
  if (c.respace) part->Repunctuate(op);
  progress->Step(1);
  progress->EndSubproces();
  return 1;
}

}  // namespace

void CScoreContext::FormatScore() {
  if (m_pView == nullptr || !Validate() || m_pPart == nullptr || m_pOperator == nullptr || m_pSystem == nullptr)
    return;
  const bool centimetres =
      g_Properties.GetOwner() != nullptr && g_Properties->GetPropertyValue_int(kUnitsPreference) != 0;
  const int unit = centimetres ? kCentimetre : kInch;
  FormatScoreChoice choice;
  choice.unit.LoadString(centimetres ? IDS_UNIT_CM : IDS_UNIT_INCHES);
  choice.barsPerLine = m_pSystem->GetNumOfSystems();
  CSystemManager* grid = m_pPart->GetSystemManager();
  if (CSystem* first = grid != nullptr ? grid->GetFirstSystem() : nullptr)
    choice.indent = ToUnit(first->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), unit);
  if (CSystem* bar = m_pSystem->GetFirstSystem())
    choice.systemDistance = ToUnit(bar->GetFavouriteSystemParam(SYSTEM_DISTANCE), unit);
  if (CMeasure* measure = m_pStaff != nullptr ? m_pStaff->GetFirstMeasure() : nullptr) {
    choice.topDistance = ToUnit(measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), unit);
    choice.bottomDistance = ToUnit(measure->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE), unit);
  }
  // The largest scale at which the largest page still fits.
  int width = 0, height = 0;
  for (int i = 0; i < m_pScore->GetNumOfPages(); ++i)
    if (auto* page = dynamic_cast<CQVFPage*>(m_pScore->GetPage(i))) {
      width = std::max(width, page->GetInsideWidth());
      height = std::max(height, page->GetInsideHeight());
    }
  if (width > 0 && height > 0) choice.optimalScale = std::min(6840000 / width, 9144000 / height);

  if (m_pView->RunFormatScoreDialog(choice) == 2) return;
  {
    FormatJob job{m_pScore, m_pPart, m_pOperator, choice, unit};
    const bool wasBusy = m_pView->IsDocumentDuringOperation();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
    // One step: the job's changes and the broken link to the page images.
    m_pOperator->BeginOperation(IDS_FORMAT_SCORE);
    CProgressInterface progress(FormatScoreProc, &job, false);
    progress.Run();
    BreakTiffSynchro();
    m_pOperator->FinishOperation();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
  }
  RearrangePages();
}
