// The staves and instruments dialog's edits turned into changes of the
// score: everything applied in one go is one undoable step.
#include "editing/CScoreContext.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CComboBox.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-dialogs/CEMFSystemDlg.h"
#include "score-model/structure/CMinimalizeReformating.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

namespace {

const UINT IDS_UNDO_SYSTEM = 44113;
const UINT IDS_NO_STAFF_SHOWN = 167;
const UINT IDS_ASK_HIDE = 47, IDS_DONT_ASK = 30;
const UINT IDS_NEW_SCORE = 24608, IDS_OK = 24604, IDS_CANCEL = 24603;
const UINT kAppTitle = 57344;
const UINT kPrefAskHide = 770;
// The staff distances and line distance of a new score made from a part.
const int kNewScoreSystemDistance = 914, kNewScoreStaffDistance = 2743, kLineDistance = 457;

CString Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

// Only rows carrying kRowShown count, and one is enough. When staves are not being applied no row
// can be lost, so the test passes without looking. Apply calls it twice, the second time after the
// question box may have been open.
BOOL CEMFSystemDlg::CheckApplyVisibility() {
  if (!m_bApplyStaves) return TRUE;
  // A shown row of the current part: hiding or removing every staff of the
  // part would leave lines (or the part) without a staff.
  for (int i = 0; i < m_nStaves; ++i)
    if (RowFlagsOf(m_nFirstRow + i) & kRowShown) return TRUE;
  AfxMessageBox(IDS_NO_STAFF_SHOWN, MB_OK | MB_ICONSTOP);
  return FALSE;
}

// FALSE means the score was not changed: an edit was still open, no staff was shown, the user
// declined, or there was no operator or part. TRUE with *answer equal to IDNEWSCORE also leaves
// the score as it was, so a caller passing answer has to look at both results.
BOOL CEMFSystemDlg::Apply(BOOL ask, int* answer) {
  // An open cell edit uses up this call: its text is committed and nothing is applied, so a second
  // call is needed to change the score.
  if (IsListEditMode()) {
    CommitListEdit();
    return FALSE;
  }
  UpdateData(TRUE);
  ReadApplyChecks();
  if (!CheckApplyVisibility()) return FALSE;
  if (answer != nullptr) {
    int result = IDOK;
    // The question needs all four conditions; otherwise result stays IDOK and the work goes on.
    // With a null answer nothing is asked, even when ask is TRUE.
    if (ask && m_bApplyStaves && m_bStructChanged && g_Properties->GetPropertyValue_bool(kPrefAskHide)) {
      int check = 0;
      result = int(ChxMessageBoxExt(kAppTitle, IDS_ASK_HIDE, IDS_DONT_ASK, Text(IDS_NEW_SCORE), Text(IDS_OK),
                                    Text(IDS_CANCEL), &check));
      // A ticked box stores false, which stops the question next time. This is saved before the
      // answer is looked at, so it holds after a cancel too.
      g_Properties->SetPropertyValue_bool(kPrefAskHide, check == 0);
      // IDNO means go on here, so it is turned into IDOK before it is stored and compared below.
      if (result == IDNO) result = IDOK;
    }
    *answer = result;
    if (result == IDNEWSCORE) return TRUE;
    if (result != IDOK) return FALSE;
  }
  if (!CheckApplyVisibility()) return FALSE;
  CScoreOperator* op = m_pContext != nullptr ? m_pContext->GetOperator() : nullptr;
  CPart* part = CurrentPart();
  if (op == nullptr || part == nullptr) return FALSE;
  const int level = GetApplyLevel();
  op->BeginOperation(IDS_UNDO_SYSTEM);
  ChangeMasterSystem(part, op);
  // ChangeMasterSystem has already run inside the operation, so names and instruments are written
  // even at kLevelNone. Only the staff and voice work is left out, and the operation still has to
  // be finished on this path.
  if ((!m_bApplyStaves && !m_bApplyInstr) || level == kLevelNone) {
    ReadApplyChecks();
    m_bModified = 0;
    m_bStructChanged = 0;
    EnableApplyButtons();
    op->FinishOperation();
    return TRUE;
  }
  if (m_bApplyStaves) {
    // DeleteVoiceLines has no case for kLevelRemove and would remove nothing, so that level is
    // passed as kLevelPart. Voices go first, while the part still has all its staves.
    DeleteVoiceLines(op, level == kLevelRemove ? kLevelPart : level);
    switch (level) {
      case kLevelRemove:
        ChangeSystemAtAllScope(part, op);
        // The removed staves' rows are gone: the part is read again at once.
        InitData(true);
        break;
      case kLevelToEnd: ChangeSystemAtSystemScope(op, true); break;
      case kLevelPart: ChangeSystemAtPartScope(op); break;
      case kLevelLine: ChangeSystemAtSystemScope(op, false); break;
      default: break;
    }
  }
  op->FinishOperation();
  m_pContext->Validate();
  InitData(false);
  ReadApplyChecks();
  RefreshEMFView();
  PostChangePrevNext();
  m_bModified = 0;
  m_bStructChanged = 0;
  EnableApplyButtons();
  EnablePrevNextBtns(TRUE);
  return TRUE;
}

void CEMFSystemDlg::ChangeMasterSystem(CPart* part, CScoreOperator* op) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  // The smaller count bounds both loops, so neither the dialog's rows nor the part's staves are
  // read past their end: 5 rows against 3 staves handle rows 0 to 2.
  const int rows = std::min(m_infoMaster.GetCount(), grid->GetNumOfNoOssiaStaffs());
  if (m_bApplyNames) {
    for (int i = 0; i < rows; ++i) {
      CStaff* staff = grid->GetNoOssiaStaffRef(i);
      if (staff == nullptr) continue;
      staff->SetTemplateIndex(op, m_infoMaster.GetTemplateNum(i));
      // The voices follow their template's transposition again.
      for (int v = 0; v < 4; ++v)
        if (CMidiInstrument* instrument = staff->GetInstrument(v, op->GetDocument()))
          instrument->SetTransposition(CMidiInstrument::kTemplateTransposition);
      const CString name = m_infoMaster.GetPartName(i);
      // The exact text "Drum" decides the kind of staff. With any other name, a staff that is not
      // a melody staff is made into one.
      if (name == "Drum") {
        staff->MakePercussionStaff(op, nullptr);
      } else if (!staff->IsMelodyStaff()) {
        // Asked before MakeMelodyStaff, which changes the kind of staff. A former tablature then
        // gets kLineDistance over all systems, the last index being inclusive.
        const bool tablature = staff->IsTabulature();
        staff->MakeMelodyStaff(op, nullptr);
        if (tablature) staff->SetLineDistance(op, kLineDistance, 0, grid->GetNumOfSystems() - 1);
      }
      staff->SetNameAndNameAbbr(op, name, m_infoMaster.GetPartAbbr(i));
    }
  }
  // This runs after the names, so the numbers are written to staves that already have their final
  // kind. Each index is narrowed to unsigned char and must lie within 0 to 255.
  if (m_bApplyInstr)
    for (int i = 0; i < rows; ++i)
      if (CStaff* staff = grid->GetNoOssiaStaffRef(i))
        for (int v = 0; v < 4; ++v)
          staff->SetInstrumentNumber(op, v, static_cast<unsigned char>(m_infoMaster.GetVoiceInstrIdxMaster(i, v)));
}

void CEMFSystemDlg::DeleteVoiceLines(CScoreOperator* op, int level) {
  CPart* part = CurrentPart();
  if (part == nullptr) return;
  switch (level) {
    case kLevelPart: part->GetSystemManager()->RemoveVoice(op, m_anKeepVoice); break;
    case kLevelLine:
    case kLevelToEnd:
      if (CQVFSystem* line = m_pContext->GetSystem()) line->RemoveVoice(op, m_anKeepVoice, level == kLevelToEnd);
      break;
    default: break;
  }
  // The pages are laid out and the context validated for every level, even one that removed no
  // voice, so that the steps after this start from a current layout.
  if (CScore* score = part->GetScore()) score->RearrangePages(nullptr);
  m_pContext->Validate();
}

void CEMFSystemDlg::ChangeSystemAtSystemScope(CScoreOperator* op, bool toEnd) {
  if (!m_bApplyStaves || m_pContext == nullptr) return;
  CPart* part = CurrentPart();
  CQVFSystem* line = m_pContext->GetSystem();
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (line == nullptr || grid == nullptr) return;
  // m_abVisLine is indexed by the count of non-ossia staves, while the line wants the staff's
  // position, which counts ossias as well. With one ossia between the first two staves, entry 1
  // belongs to position 2. Staves from kMaxStaves on are left as they are.
  for (int i = 0; i < grid->GetNumOfNoOssiaStaffs() && i < kMaxStaves; ++i) {
    CStaff* staff = grid->GetNoOssiaStaffRef(i);
    const int pos = staff != nullptr ? staff->GetPosition() : -1;
    if (pos < 0) continue;
    if (m_abVisLine[i])
      line->ShowStaff(op, pos, toEnd);
    else
      line->HideStaff(op, pos, toEnd);
  }
  m_pContext->RearrangePages();
}

// Hides or shows over the whole part but keeps every staff in it, unlike ChangeSystemAtAllScope,
// which takes unticked staves out.
void CEMFSystemDlg::ChangeSystemAtPartScope(CScoreOperator* op) {
  if (!m_bApplyStaves || m_pContext == nullptr) return;
  CPart* part = CurrentPart();
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  for (int i = 0; i < grid->GetNumOfNoOssiaStaffs() && i < kMaxStaves; ++i) {
    CStaff* staff = grid->GetNoOssiaStaffRef(i);
    if (staff == nullptr) continue;
    if (m_abVisLine[i])
      staff->ShowAll(op);
    else
      staff->RemoveAllChunkAndHideMeasures(op);
  }
  m_pContext->RearrangePages();
}

// Removes the unticked staves from the part and shows the others everywhere. With three staves and
// no tick at all, the first two go and the third is kept and shown, since the count has reached 1.
void CEMFSystemDlg::ChangeSystemAtAllScope(CPart* part, CScoreOperator* op) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (!m_bApplyStaves || grid == nullptr) return;
  int removed = 0;
  for (int i = 0; i < grid->GetNumOfNoOssiaStaffs();) {
    CStaff* staff = grid->GetNoOssiaStaffRef(i);
    // Removing a staff moves the next one to index i, so i stays and removed makes up the
    // difference to the dialog's row. For flags 1, 0, 1 the staff at index 1 goes, and the next
    // pass reads flag 1 + 1 = 2 for the staff now at index 1.
    const int flag = i + removed;
    if (staff == nullptr || flag >= kMaxStaves) break;
    // The part keeps at least one staff.
    if (!m_abVisLine[flag] && grid->GetNumOfNoOssiaStaffs() > 1) {
      staff->Remove(op);
      ++removed;
      continue;
    }
    // Has to come before ShowAll, while the staff may still have hidden measures.
    staff->SetupClefKeyInFirstHiddenMeasure(op);
    staff->ShowAll(op);
    ++i;
  }
  // Laid out again before the controller looks at the lines, which may
  // still hold a removed staff.
  part->RearrangePages();
  // ApplyToPart may pass a part of another score, which the context's position has nothing to do
  // with.
  if (m_pContext != nullptr && part->GetScore() == m_pContext->GetScore()) m_pContext->Validate();
}

// Applies the dialog to the given part in its own score as a single operation. The chosen level
// plays no role here: unticked staves are always removed.
void CEMFSystemDlg::ApplyToPart(CScoreOperator* op, CPart* part) {
  CScore* score = part != nullptr ? part->GetScore() : nullptr;
  if (op == nullptr || score == nullptr) return;
  score->RearrangePages(nullptr);
  op->BeginOperation(IDS_UNDO_SYSTEM);
  CMinimalizeReformating layout(nullptr, part);
  // Prepare comes before the first change and Reformat after the last, both within the operation,
  // so the two enclose everything done to the part.
  layout.Prepare(true);
  if (m_bApplyStaves) {
    part->GetSystemManager()->RemoveVoice(op, m_anKeepVoice);
    score->RearrangePages(nullptr);
  }
  ChangeMasterSystem(part, op);
  if (m_bApplyStaves) {
    ChangeSystemAtAllScope(part, op);
    part->SetupSpacing(op, kNewScoreSystemDistance, kNewScoreStaffDistance, kNewScoreStaffDistance);
    part->SetupLineDistances(op, kLineDistance);
  }
  layout.Reformat(op);
  op->FinishOperation();
  score->RearrangePages(nullptr);
}

// masterIndex counts non-ossia staves and runs from 0 to count inclusive, where count appends
// below the last one. Other values do nothing.
void CEMFSystemDlg::InsertStave(int masterIndex) {
  CPart* part = CurrentPart();
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr || m_pContext == nullptr) return;
  const int count = grid->GetNumOfNoOssiaStaffs();
  if (masterIndex < 0 || masterIndex > count) return;
  // Above a staff means above its ossia staves too; past the last staff,
  // below the last staff's ossias.
  int position = grid->GetNumOfStaffs();
  // Turns the index into a position that counts ossias: a staff at position 4 with one ossia above
  // it gives 3.
  if (masterIndex < count) {
    CStaff* at = grid->GetNoOssiaStaffRef(masterIndex);
    position = at->GetPosition() - at->GetTopOssiasCount();
  }
  // The staff above serves as the model; at the top of the part there is none, and null is passed.
  CStaff* model = masterIndex > 0 ? grid->GetNoOssiaStaffRef(masterIndex - 1) : nullptr;
  if (part->CreateNewStaff(m_pContext->GetOperator(), position, STAFF_TYPE(0), model) == nullptr) return;
  m_pContext->RearrangePages();
  RefreshEMFView();
  PostChangePrevNext();
  m_nView = MapContextIndex(kLevelLine);
  // Setting a combo box's selection from code sends no change notification, so ChangeScope is
  // called by hand.
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VIEW))) combo->SetCurSel(m_nView);
  ChangeScope();
  // The new staff's row ticked as a click on its check box would, and
  // staves to be applied.
  const int row = m_nFirstRow + masterIndex;
  // The new row is scrolled into view first because only visible rows have a check box; the range
  // test below guards the control id if it still lies outside.
  if (row < TopRow() || row >= TopRow() + kVisibleRows) SetTopRow(row);
  const int box = IDC_STAFF_CHECK + row - TopRow();
  if (box >= IDC_STAFF_CHECK && box < IDC_STAFF_CHECK + kVisibleRows) {
    SetChecked(box, 1);
    OnRangePartCheck(UINT(box));
  }
  SetChecked(IDC_APPLY_STAVES, 1);
  OnRangeApplyCheck(IDC_APPLY_STAVES);
  EnableControl(IDOK, TRUE);
}
