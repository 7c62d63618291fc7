// The score editor's drum commands: one drum map for every percussion staff
// of the current part, and the score's automatic drum track.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CDrumPatternList.h"
#include "score-model/atoms/COpScoreDrumTrack.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

const unsigned int IDS_UNDO_PERCUSSION_MAP = 44151;
const unsigned int IDS_PERCUSSION_MAP_PROGRESS = 268;
const unsigned int IDS_UNDO_DRUM_TRACK = 44156;
// The dialog results EditAutomaticDrumTrack acts on; any other result leaves the score as it is.
const int kDrumOK = 1;
const int kDrumEditPattern = 2125;
const int kDrumNewPattern = 2126;

// A staff's lines as its first bar has them: the number of lines, the
// field of the bottom line and the hidden-line mask.
struct StaffLines {
  int lines = 5;
  int firstLineField = 0;
  int hidden = 0;
};

// Without a measure the defaults stand: five lines, none hidden.
StaffLines LinesOf(const CMeasure* measure) {
  StaffLines s;
  if (measure == nullptr) return s;
  s.lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  s.firstLineField = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  s.hidden = measure->GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES);
  return s;
}

CStaff* FirstPercussionStaff(CSystemManager* grid) {
  if (grid == nullptr) return nullptr;
  for (int i = 0; i < grid->GetNumOfStaffs(); ++i)
    if (CStaff* staff = grid->GetStaffRef(i); staff != nullptr && staff->IsPercussionStaff()) return staff;
  return nullptr;
}

// Handed to MasterPercussionMapProc as an untyped pointer. It lives on the stack of
// MasterPercussionMap, so it must stay in scope until Run returns. The pointers are borrowed; the
// map is the job's own.
struct PercussionMapJob {
  CSystemManager* grid;
  CStaff* chosen;
  CDrumSet map;
  CScoreOperator* op;
};

}  // namespace

bool CScoreContext::CanMasterPercussionMap() const {
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  return grid != nullptr && grid->HasAnyPercussionStaff();
}

// Lets the user edit the map of the first percussion staff, then gives the result to every
// percussion staff of the part, under a progress display.
void CScoreContext::MasterPercussionMap() {
  Validate();
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  CStaff* chosen = FirstPercussionStaff(grid);
  if (chosen == nullptr || m_pView == nullptr) return;
  const CMeasure* shown = chosen->GetFirstVisibleMeasure();
  if (shown == nullptr) shown = chosen->GetMeasure(0);
  const StaffLines lines = LinesOf(shown);
  // A two-line staff is kept as three lines with the middle one hidden.
  const int count = lines.hidden != 0 ? lines.lines - 1 : lines.lines;
  PercussionMapJob job{grid, chosen, chosen->GetDrumSet(), m_pOperator};
  // The dialog works on the job's map. Leaving it without accepting returns before the busy flag
  // or an undo operation is touched.
  if (!m_pView->RunDrumSetDialog(job.map, count)) return;

  // The flag is cleared at the end only if it was set here, so a caller that had already set it
  // keeps it.
  const bool wasBusy = m_pView->IsDocumentDuringOperation();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
  // One step for the whole command, however many staves change.
  m_pOperator->BeginOperation(IDS_UNDO_PERCUSSION_MAP);
  CProgressInterface progress(MasterPercussionMapProc, &job, false);
  progress.SetMessage(IDS_PERCUSSION_MAP_PROGRESS);
  progress.Run();
  // Layout and stored positions are brought up to date before FinishOperation, so the position
  // changes belong to the same undo step.
  RearrangePages();
  if (m_pPart != nullptr) m_pPart->StorePositionsFromNext(m_pOperator);
  m_pOperator->FinishOperation();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
  UpdateView();
}

int CScoreContext::MasterPercussionMapProc(CProgressInterface* progress, void* data) {
  auto* job = static_cast<PercussionMapJob*>(data);
  const int staves = job->grid->GetNumOfStaffs();
  // Read once before the loop, which also visits the chosen staff; that staff's line count
  // matches, so it only receives the map.
  const StaffLines chosen = LinesOf(job->chosen->GetMeasure(0));
  // The range is kept at one or more, even for a grid without staves.
  progress->BeginSubproces(staves > 0 ? staves : 1);
  for (int i = 0; i < staves; ++i) {
    CStaff* staff = job->grid->GetStaffRef(i);
    if (staff != nullptr && staff->IsPercussionStaff()) {
      // Only the number of lines is compared. A five-line staff facing a chosen three-line one is
      // changed from its first to its last measure, while a staff with an equal count keeps its
      // own bottom line and hidden mask.
      if (LinesOf(staff->GetMeasure(0)).lines != chosen.lines)
        staff->SetNumOfStafflines(job->op, 0, staff->GetNumOfMeasures() - 1, chosen.lines, chosen.firstLineField,
                                  static_cast<unsigned long>(chosen.hidden));
      staff->SetDrumSet(job->op, job->map);
      staff->SetupTimePositions();
    }
    // Stepped for other staves too, since the range above counts all of them.
    progress->Step(1);
  }
  progress->EndSubproces();
  return 0;
}

void CScoreContext::EditAutomaticDrumTrack() {
  if (m_pScore == nullptr || m_pView == nullptr) return;
  CDrumPatternList list = m_pScore->GetDrumPatternList();
  CPart* part = m_pScore->GetDrumPart();
  // A score without a drum part offers its first part; with no parts at all, part stays null.
  if (part == nullptr && m_pScore->GetNumOfParts() > 0) part = m_pScore->GetPart(0);
  CDrumData pattern;
  switch (m_pView->RunAutoDrumTrackDialog(list, part, pattern)) {
    case kDrumOK:
      m_pOperator->BeginOperation(IDS_UNDO_DRUM_TRACK);
      // The atom is deleted here only if the operator refuses it; after success it must not be
      // touched.
      if (auto* atom = new COpScoreDrumTrack(m_pScore, list, part); !m_pOperator->ExecuteAtom(atom)) delete atom;
      m_pOperator->FinishOperation();
      break;
    case kDrumEditPattern:
      // This case and the next only open a pattern document, so neither starts an undo operation.
      m_pView->EditDrumPatternInNewDocument(pattern);
      break;
    case kDrumNewPattern:
      m_pView->NewDrumPatternDocument();
      break;
    default:
      break;
  }
}
