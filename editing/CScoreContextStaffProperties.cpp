// CScoreContext::StaffProperties: the staff properties dialog on the staff
// of a property handle. The dialog is filled from the staff (its name, a
// copy of its percussion map, its kind from the bar it shows first) and what
// the user chose is applied over the chosen staves and bars as one
// undoable step, run as a progress job while the document is busy.
#include <algorithm>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CStaffPropRect.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CMinimalizeReformating.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"
#include "services/IPropertiesOwner.h"

namespace {

const unsigned int IDS_STAFF_PROPERTIES = 44151;  // the undo name
// Message shown through the progress interface, separate from the undo name.
const unsigned int IDS_STAFF_PROPERTIES_PROGRESS = 268;
const unsigned int IDP_MINIMAL_REFORMAT = 8251;
const unsigned int kSpacingCommand = 35025;
// The dialog returns this instead of OK when the user leaves it for the spacing command;
// StaffProperties then posts kSpacingCommand.
const int kSpacingResult = 2014;
const int kOkResult = 1;
// The largest int, used as an open end for bar ranges that reach to the end of the staff.
const int kLastBar = 0x7FFFFFFF;
// Exactly twice the normal distance of 457. StaffPropertiesProc sets it on conversion to tablature
// and goes back to the normal one when a tablature becomes a melody staff.
const int kTablatureLineDistance = 914;
const int kNormalLineDistance = 457;
// Any other kind is handled as a melody staff in StaffPropertiesProc.
const int kKindPercussion = 1, kKindTablature = 2;

// The bar that tells a staff's kind: its first laid-out bar, else its first
// shown bar, else bar 0.
CMeasure* KindBar(const CStaff* staff) {
  CMeasure* shown = nullptr;
  for (int i = 0; i < staff->GetNumOfMeasures(); ++i) {
    CMeasure* measure = staff->GetMeasure(i);
    if (measure == nullptr) continue;
    if (measure->IsVisibleInLayout()) return measure;
    if (shown == nullptr && measure->IsShown()) shown = measure;
  }
  return shown != nullptr ? shown : staff->GetMeasure(0);
}

// Everything StaffPropertiesProc needs, as it receives a single untyped pointer. The job lives on
// the stack of StaffProperties, so the run has to end before that method returns.
struct StaffPropertiesJob {
  CScoreContext* context;
  CScore* score;
  CPart* part;
  CScoreOperator* op;
  StaffPropertiesChoice choice;
  CStaff* staff;          // the picked staff
  CQVFStaff* laidOut;     // its laid-out staff on the picked line; null when hidden there
  int lineFirstBar;       // the picked line's bars
  int lineLastBar;
  int lineDistance;       // the laid-out staff's line distance
  bool minimal;
};

// Applies the choice in a fixed order: spacing, visibility, drum set, kind, bars per line, pages.
// The caller has opened the undo step and closes it afterwards.
int StaffPropertiesProc(CProgressInterface* progress, void* data) {
  auto* job = static_cast<StaffPropertiesJob*>(data);
  const StaffPropertiesChoice& c = job->choice;
  CScoreOperator* op = job->op;
  CSystemManager* grid = job->part->GetSystemManager();
  // Six parts, matching the six Step(1) calls below; adding or removing a step means changing this
  // number.
  progress->BeginSubproces(6);

  // The range: bars and staves.
  int firstBar = 0, lastBar = std::max(grid->GetNumOfSystems() - 1, 0);
  if (c.applyTo >= 2) firstBar = job->lineFirstBar;
  if (c.applyTo == 3) lastBar = job->lineLastBar;
  std::vector<CStaff*> staves;
  if (c.applyTo >= 1) {
    staves.push_back(job->staff);
  } else {
    for (int i = 0; i < grid->GetNumOfStaffs(); ++i)
      if (CStaff* each = grid->GetStaffRef(i)) staves.push_back(each);
  }
  CMinimalizeReformating reformatting(progress, job->part);
  // Has to run before the first change to the staves; its counterpart Reformat follows once their
  // kind is settled.
  if (job->minimal) reformatting.Prepare(false);

  // The distance comes from the laid-out staff, so without one there is nothing to copy and
  // job->lineDistance is still 0. Ossia staves keep their own distance.
  if (c.spacing && job->laidOut != nullptr)
    for (CStaff* each : staves)
      if (!each->IsOssia()) each->SetLineDistance(op, job->lineDistance, firstBar, lastBar);
  progress->Step(1);

  // Showing works on the bars of the staves, hiding on the laid-out staves. Hiding with applyTo 0
  // does nothing, so not every staff can be hidden at once.
  if (c.visibility) {
    if (c.show) {
      for (CStaff* each : staves)
        if (!each->IsOssia()) each->ShowMeasures(op, firstBar, lastBar, true);
    } else if (c.applyTo == 3) {
      if (job->laidOut != nullptr) job->laidOut->Remove(op);
    } else if (c.applyTo >= 1) {
      // Hiding covers every page of the part, starting at bar 0 for the whole staff or at the
      // picked line's first bar.
      const int from = c.applyTo == 2 ? job->lineFirstBar : 0;
      for (int i = 0; i < job->part->GetNumberOfPages(); ++i)
        if (auto* page = dynamic_cast<CQVFPage*>(job->part->GetPage(i)))
          page->RemoveAllQVFStaffsForStaff(op, job->staff, from);
    }
  }
  progress->Step(1);

  // The drum set belongs to the whole staff, so the bar range is not used; the time positions are
  // set up again after each change.
  if (c.drumSetChanged)
    for (CStaff* each : staves) {
      each->SetDrumSet(op, c.drumSet);
      each->SetupTimePositions();
    }
  progress->Step(1);

  if (c.changeType) {
    for (CStaff* each : staves) {
      // The bar range limits only the number of lines of a percussion staff; the change of kind
      // itself takes the whole staff. A staff that is already percussion is not converted again.
      if (c.kind == kKindPercussion) {
        if (!each->IsPercussionStaff()) each->MakePercussionStaff(op, nullptr);
        each->SetNumOfStafflines(op, firstBar, lastBar, c.lines, c.param5, c.param6);
      } else if (c.kind == kKindTablature) {
        // A negative line count stands for a custom tuning: the string count and pitches then come
        // from the choice. Otherwise lines is the number of strings and no pitches are passed.
        const bool custom = c.lines < 0;
        const int strings = custom ? std::clamp(c.strings, 1, StaffPropertiesChoice::kMaxStrings) : c.lines;
        each->MakeTabulature(op, strings, custom ? c.pitches : nullptr, c.rebuildTablature, nullptr);
        // Comes after the spacing step and covers all bars, so it replaces any distance set there.
        each->SetLineDistance(op, kTablatureLineDistance, 0, kLastBar);
      } else {
        // Must be read before the conversion. Only a former tablature returns to the normal
        // distance; other staves keep theirs, including one just set by the spacing step.
        const bool wasTablature = each->IsTabulature();
        each->MakeMelodyStaff(op, nullptr);
        if (wasTablature) each->SetLineDistance(op, kNormalLineDistance, 0, kLastBar);
      }
    }
  }
  progress->Step(1);
  if (job->minimal) reformatting.Reformat(op);

  // Bars per line apply to the whole part over the chosen bars, whichever staves were picked. The
  // context is validated again before the pages are arranged.
  if (c.setBarsPerLine) {
    job->part->SetNumMeasuresPerSystem(op, firstBar, lastBar, c.barsPerLine);
    job->context->Validate();
  }
  progress->Step(1);

  // The positions are stored after the pages are arranged and while the undo step is still open,
  // so they become part of it.
  job->context->RearrangePages();
  job->part->StorePositionsFromNext(op);
  progress->Step(1);
  progress->EndSubproces();
  return 0;
}

}  // namespace

// Finds the staff under a point and passes its property handle on. The page must be found before
// the staff on it. Validate may drop the staff or system just found, hence the second check.
void CScoreContext::StaffProperties(const CPoint& point, bool tablature) {
  CPointEx q(point, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, 0);
  if (m_pStaff == nullptr) return;
  Validate();
  if (m_pSystem == nullptr || m_pStaff == nullptr) return;
  if (CStaffPropRect* rect = m_pSystem->FindPropStaffRect(m_pStaff->GetStaff()))
    StaffProperties(rect, tablature);
}

// Fills the choice from the staff, runs the dialog and applies the result. Nothing in the score is
// changed before the dialog returns OK.
void CScoreContext::StaffProperties(CStaffPropRect* rect, bool tablature) {
  if (rect == nullptr || m_pView == nullptr || m_pOperator == nullptr) return;
  CStaff* staff = rect->GetStaff();
  CQVFSystem* line = rect->GetLine();
  CPart* part = staff != nullptr ? staff->GetPart() : nullptr;
  if (staff == nullptr || line == nullptr || part == nullptr || part->GetSystemManager() == nullptr) return;

  StaffPropertiesChoice choice;
  choice.name = staff->GetName();
  choice.drumSet = staff->GetDrumSet();
  choice.laidOut = rect->GetQVFStaff() != nullptr;
  choice.barsPerLine = 4;
  CMeasure* bar = KindBar(staff);
  // Only percussion and tablature preselect a kind; for a melody staff, or without a bar to read,
  // the choice keeps its defaults.
  if (staff->IsPercussionStaff()) {
    if (bar != nullptr) {
      choice.selectByKind = true;
      choice.kind = kKindPercussion;
      choice.lines = bar->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
      choice.param5 = bar->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
      choice.param6 = static_cast<unsigned long>(bar->GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES));
    }
  } else if (staff->IsTabulature()) {
    if (bar != nullptr) {
      const CClefChunk* clef = bar->GetBeginingClef();
      const int lines = bar->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
      // A tablature whose first clef carries no tuning is offered by its line count; one with a
      // tuning is offered as custom, string by string.
      if (clef == nullptr || clef->GetTuning().empty()) {
        choice.selectByKind = true;
        choice.kind = kKindTablature;
        choice.lines = lines;
        choice.param5 = bar->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
        choice.param6 = static_cast<unsigned long>(bar->GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES));
      } else {
        // The strings from the last position backwards: the top string first.
        choice.selectCustom = true;
        // The clamp keeps every index below within 0 to kMaxStrings - 1. With six strings,
        // position 0 goes to pitches[5] and position 5 to pitches[0].
        choice.strings = std::clamp(lines, 1, StaffPropertiesChoice::kMaxStrings);
        for (int i = 0; i < choice.strings; ++i)
          choice.pitches[choice.strings - 1 - i] = bar->GetMidiPitchForTabulature(i, 0);
      }
    }
  }
  choice.makeTablature = tablature;

  // The handle is read in full here, before the dialog opens. The choice stays empty until the
  // user confirms, and the line's bars stay 0 if the line has no systems.
  StaffPropertiesJob job{this, m_pScore, part, m_pOperator, {}, staff, rect->GetQVFStaff(), 0, 0, 0, false};
  if (CSystem* first = line->GetFirstSystem()) job.lineFirstBar = static_cast<int>(first->GetPosition());
  if (CSystem* last = line->GetLastSystem()) job.lineLastBar = static_cast<int>(last->GetPosition());
  if (job.laidOut != nullptr) job.lineDistance = job.laidOut->GetLineDistance();

  const int result = m_pView->RunStaffPropertiesDialog(choice);
  // Leaves for the spacing command and discards whatever else was set in the dialog.
  if (result == kSpacingResult) {
    m_pView->PostEditorCommand(kSpacingCommand);
    return;
  }
  if (result != kOkResult) return;
  job.choice = choice;
  IPropertiesOwner* doc = m_pScore != nullptr ? m_pScore->GetDocProperties() : nullptr;
  job.minimal = doc != nullptr && doc->GetPropertyValue_bool(IDP_MINIMAL_REFORMAT);
  {
    // The busy state is set only if it was not set already, so an operation further out keeps its
    // flag when this one ends.
    const bool wasBusy = m_pView->IsDocumentDuringOperation();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
    m_pOperator->BeginOperation(IDS_STAFF_PROPERTIES);
    // The job runs on this thread: the staves it changes tell the
    // document's windows (the MIDI views among them), which only this
    // thread may touch.
    const bool wasSync = CProgressInterface::sWorkSyncAndDontShowProgress;
    // The flag is static and shared by all progress jobs, so its old value is put back after the
    // run. It is set before the progress object is created.
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CProgressInterface progress(StaffPropertiesProc, &job, false);
    progress.SetMessage(IDS_STAFF_PROPERTIES_PROGRESS);
    progress.Run();
    CProgressInterface::sWorkSyncAndDontShowProgress = wasSync;
    m_pOperator->FinishOperation();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
  }
  RearrangePages();
}
