// The controller's structure edits of the current part: deleting the part,
// hiding a staff in a line, bars added before or after a line or a line's
// bars removed, an ossia removed, and empty lines of music appended. Each
// is one undoable action; the pages are broken again afterwards.
#include <vector>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/atoms/COpScoreTitleComposer.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {
// These ids go to BeginOperation, which opens the undo step that the matching edit runs in.
const unsigned int IDS_UNDO_INSERT_BAR_BELOW = 44001;
const unsigned int IDS_UNDO_INSERT_BAR_ABOVE = 44002;
const unsigned int IDS_UNDO_REMOVE_BARS = 44003;
const unsigned int IDS_UNDO_REMOVE_OSSIA = 44139;
const unsigned int IDS_UNDO_ADD_EMPTY_PAGES = 44165;

// The part's staves that are not ossia staves, in order.
std::vector<CStaff*> NormalStaves(const CPart* part) {
  // A null part, or one without a system manager, gives an empty list, so callers can test the
  // size without checking the part first. Null staves are skipped, so each pointer in the result
  // can be used directly.
  std::vector<CStaff*> staves;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return staves;
  for (int i = 0; i < grid->GetNumOfStaffs(); ++i)
    if (CStaff* staff = grid->GetStaffRef(i); staff != nullptr && !staff->IsOssia()) staves.push_back(staff);
  return staves;
}
}  // namespace

// The index is read before the deletion, and m_pPart is cleared so that it no longer points at the
// deleted part. The view then moves to the part before it: deleting index 3 shows part 2, while
// deleting index 0 shows the part that has become the new 0.
void CScoreContext::DeletePart() {
  if (!CanDeletePart()) return;
  const int index = m_pPart->GetPartIndex();
  m_pScore->DeletePart(m_pPart, m_pOperator);
  m_pPart = nullptr;
  CPart* current = m_pScore->GetPart(index > 0 ? index - 1 : 0);
  const int first = current != nullptr ? m_pScore->GetPageNum(current->GetFirstPage()) : 0;
  // A missing part or a negative page number falls back to page 0.
  SetCurrentPosition(first < 0 ? 0 : first, 0, 0);
  m_nLayoutStamp = 0;
  Validate();
  ShowCurrentSystem(0, nullptr);
}

// At least one part has to stay in the score, so the last one cannot be deleted.
bool CScoreContext::CanDeletePart() const {
  return m_pScore != nullptr && m_pPart != nullptr && m_pScore->GetNumOfParts() > 1;
}

// Validate comes first because it can look the current staff and line up anew, and both the test
// and the removal have to use those. After the pages are rearranged it runs once more, since the
// staff and line found earlier belong to the old layout.
void CScoreContext::RemoveStaff() {
  Validate();
  if (m_pStaff == nullptr || !CanRemoveStaff()) return;
  m_pStaff->Remove(m_pOperator);
  if (m_pPart != nullptr) m_pPart->RearrangePages();
  Validate();
}

// Counts the staves shown in the current line, not those of the part. Two normal staves and an
// ossia count as 2 and allow the removal; one normal staff with two ossias counts as 1 and refuses
// it.
bool CScoreContext::CanRemoveStaff() const {
  if (m_pSystem == nullptr) return false;
  int normal = 0;
  for (int i = 0; i < m_pSystem->GetNumOfStaffs(); ++i)
    if (const CQVFStaff* staff = m_pSystem->GetStaffOfNum(i); staff != nullptr && !staff->IsOssia()) ++normal;
  return normal > 1;
}

namespace {
// Whether the normal staff `step` places away from the current one exists
// and is hidden in the line whose first bar is given.
bool NeighbourHidden(const std::vector<CStaff*>& staves, const CStaff* current, int step, CSystem* bar) {
  // Stays -1 when the current staff is not in the list, as for an ossia staff, and the answer is
  // then false. With three staves, being at index 1 with step -1 looks at 0, while being at index
  // 2 with step 1 gives 3, which is past the end and also false.
  int n = -1;
  for (size_t i = 0; i < staves.size(); ++i)
    if (staves[i] == current) n = static_cast<int>(i);
  const int other = n + step;
  if (n < 0 || other < 0 || other >= static_cast<int>(staves.size()) || bar == nullptr) return false;
  CSystemManager* grid = bar->GetSystemManager();
  if (grid == nullptr) return false;
  // The index in `staves` skips ossia staves but the bar's measures do not, so the staff is turned
  // back into its position in the grid. A missing measure counts as not hidden.
  const CMeasure* measure = bar->GetMeasureRef(static_cast<int>(grid->FindStaffPosition(staves[other])));
  return measure != nullptr && !measure->IsShown();
}
}  // namespace

// With two normal staves or fewer the answer is yes, even when no staff is current. With three or
// more, the current staff must have the number 0 or 1 and the next normal staff must be hidden in
// this line.
bool CScoreContext::CanStaffInsertBelow() const {
  const std::vector<CStaff*> staves = NormalStaves(m_pPart);
  if (staves.size() <= 2) return true;
  if (m_pStaff == nullptr || m_pSystem == nullptr || m_pStaff->NumberNoOssia() > 1) return false;
  return NeighbourHidden(staves, m_pStaff->GetStaff(), 1, m_pSystem->GetFirstSystem());
}

// Follows the same rule upwards, but number 0 has no staff above it. With three or more normal
// staves only number 1 can pass, and only while the staff above it is hidden in the line.
bool CScoreContext::CanStaffInsertAbove() const {
  const std::vector<CStaff*> staves = NormalStaves(m_pPart);
  if (staves.size() <= 2) return true;
  if (m_pStaff == nullptr || m_pSystem == nullptr) return false;
  const int n = m_pStaff->NumberNoOssia();
  if (n == 0 || n > 1) return false;
  return NeighbourHidden(staves, m_pStaff->GetStaff(), -1, m_pSystem->GetFirstSystem());
}

void CScoreContext::InsertSystemAbove() {
  Validate();
  CSystem* first = m_pSystem != nullptr ? m_pSystem->GetFirstSystem() : nullptr;
  CSystemManager* grid = first != nullptr ? first->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_INSERT_BAR_ABOVE);
  // The new bar is asked for at the position that the line's first bar holds now: for a line of
  // bars 4 to 7 that is position 4, ahead of the old bar 4.
  if (CSystem* bar = grid->InsertNewSystem(m_pOperator, first->GetPosition(), true)) {
    first->CopyPropertiesTo(bar, m_pOperator, true, false);
    // The new bar now comes before the one that carried the signatures, so they move to it;
    // otherwise they would start one bar too late.
    first->MoveSignaturesTo(m_pOperator, bar);
    // The new bar gets the whole inside width of the page, enough to fill a line by itself.
    if (m_pPage != nullptr) CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpSystemResize(bar, m_pPage->GetInsideWidth()));
  }
  // Runs before the operation is closed, so that its changes belong to the same undo step as the
  // new bar.
  ReorderPartVoices();
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertSystemBelow() {
  Validate();
  CSystem* last = m_pSystem != nullptr ? m_pSystem->GetLastSystem() : nullptr;
  CSystemManager* grid = last != nullptr ? last->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_INSERT_BAR_BELOW);
  // One past the line's last bar: for a line of bars 4 to 7 the new bar goes in at position 8. No
  // signatures are moved here, because the bars that carry them still come first.
  if (CSystem* bar = grid->InsertNewSystem(m_pOperator, last->GetPosition() + 1, false)) {
    last->CopyPropertiesTo(bar, m_pOperator, true, false);
    if (m_pPage != nullptr) CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpSystemResize(bar, m_pPage->GetInsideWidth()));
  }
  ReorderPartVoices();
  m_pOperator->FinishOperation();
}

void CScoreContext::RemoveSystem() {
  Validate();
  CSystem* first = m_pSystem != nullptr ? m_pSystem->GetFirstSystem() : nullptr;
  CSystem* last = m_pSystem != nullptr ? m_pSystem->GetLastSystem() : nullptr;
  CSystemManager* grid = first != nullptr ? first->GetSystemManager() : nullptr;
  if (grid == nullptr || last == nullptr) return;
  // The bars are taken first: removing one renumbers those after it.
  std::vector<CSystem*> bars;
  for (unsigned long i = first->GetPosition(); i <= last->GetPosition(); ++i)
    if (CSystem* bar = grid->GetSystemRef(i)) bars.push_back(bar);
  m_pOperator->BeginOperation(IDS_UNDO_REMOVE_BARS);
  for (CSystem* bar : bars) {
    // The part keeps at least one bar. When a line holds all three bars of a part, the first two
    // are removed and the third is only emptied.
    if (grid->GetNumOfSystems() == 1) {
      bar->RemoveContents(m_pOperator);
      break;
    }
    bar->Remove(m_pOperator);
  }
  ReorderPartVoices();
  m_pOperator->FinishOperation();
  if (m_pPart != nullptr) m_pPart->RearrangePages();
  Validate();
}

// The point is first turned into a page and a staff, which makes the staff under it current. What
// was current before the call therefore plays no role in which ossia is removed.
void CScoreContext::RemoveOssia(const CPoint& p) {
  CPointEx q(p, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, 0);
  if (m_pStaff == nullptr || !m_pStaff->IsOssia()) return;
  CStaff* staff = m_pStaff->GetStaff();
  // The hit test wants the distance from the staff's left edge, not from the page's. An id of 0
  // means that no ossia lies under the point, and nothing is changed.
  const unsigned int id = m_pStaff->IsPointInOssia(q.m_normal.x - m_pStaff->GetLeft());
  CLongChunkData* ossia = staff != nullptr && id != 0 ? staff->FindLongChunkByID(id) : nullptr;
  if (ossia == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_REMOVE_OSSIA);
  // The ossia goes first, so that ManageOssiaStaff judges the staff without it. When that returns
  // false the staff is removed inside the same operation, and one undo brings both back.
  ossia->Remove(m_pOperator, nullptr);
  // An ossia staff lives only as long as it carries an ossia.
  if (!staff->ManageOssiaStaff(m_pOperator)) staff->Remove(m_pOperator);
  m_pOperator->FinishOperation();
  RearrangePages();
}

// Looks at the kind of staff only; RemoveOssia also needs an ossia under the point it is given.
bool CScoreContext::CanRemoveOssia() const { return m_pStaff != nullptr && m_pStaff->IsOssia(); }

void CScoreContext::AddEmptyPages() {
  Validate();
  if (m_pPart == nullptr || m_pView == nullptr) return;
  // The dialog starts from the current layout: as many lines as this page has, and as many bars as
  // this line has. A line of bars 4 to 7 gives 7 - 4 + 1 = 4. Without a page or a line the number
  // is 1.
  int lines = m_pPage != nullptr ? m_pPage->GetNumOfSystems() : 1;
  int bars = 1;
  if (m_pSystem != nullptr && m_pSystem->GetFirstSystem() != nullptr && m_pSystem->GetLastSystem() != nullptr)
    bars = static_cast<int>(m_pSystem->GetLastSystem()->GetPosition() - m_pSystem->GetFirstSystem()->GetPosition()) + 1;
  // Cancel returns before an operation is opened, so no undo step is left behind.
  if (!m_pView->RunAddEmptyPagesDialog(lines, bars)) return;
  m_pOperator->BeginOperation(IDS_UNDO_ADD_EMPTY_PAGES);
  m_pPart->AddEmptyPages(m_pOperator, lines, bars);
  m_pOperator->FinishOperation();
}

namespace {
const unsigned int IDS_UNDO_SCORE_HEADER = 44103;
// Indexes into the score's text style table. With three styles the title uses 2 and the composer
// falls back to 0; with four or more each has its own.
const int kTitleStyle = 2, kComposerStyle = 3;
// The style the header edits: the given one, or style 0 when the table is
// shorter.
int HeaderStyle(const CETextStyleMgr& styles, int wanted) { return styles.GetSize() > wanted ? wanted : 0; }
}  // namespace

// The dialog works on a copy of the header's values in `fields`. Only on OK are the title,
// composer, part name, both show settings and the text styles written back, all within one undo
// step.
void CScoreContext::EditScoreHeader() {
  Validate();
  if (m_pScore == nullptr || m_pPart == nullptr || m_pView == nullptr) return;
  const CETextStyleMgr& styles = m_pScore->GetTextStyles();
  // With an empty table even style 0 does not exist, so the dialog is not opened.
  if (styles.GetSize() > 0) {
    const int titleStyle = HeaderStyle(styles, kTitleStyle), composerStyle = HeaderStyle(styles, kComposerStyle);
    ScoreHeaderFields fields;
    fields.title = m_pScore->GetTitle();
    fields.composer = m_pScore->GetComposer();
    fields.partName = m_pPart->GetName();
    fields.showTitle = m_pPart->GetParam(PART_SHOW_TITLE);
    fields.showComposer = m_pPart->GetParam(PART_SHOW_COMPOSER);
    fields.titleFont = styles[titleStyle].lf;
    fields.titleColor = styles[titleStyle].crColor;
    fields.composerFont = styles[composerStyle].lf;
    fields.composerColor = styles[composerStyle].crColor;
    if (m_pView->RunScoreHeaderDialog(fields)) {
      m_pOperator->BeginOperation(IDS_UNDO_SCORE_HEADER);
      CScoreAtomOperation::ExecuteThrough(m_pOperator,
                                          new COpScoreTitleComposer(m_pScore, fields.title, fields.composer));
      m_pPart->SetName(m_pOperator, fields.partName);
      m_pPart->SetParam(m_pOperator, PART_SHOW_COMPOSER, fields.showComposer);
      m_pPart->SetParam(m_pOperator, PART_SHOW_TITLE, fields.showTitle);
      // `styles` refers to the score's own table, so the new fonts and colours go into a copy. The
      // atom then gets the complete changed table as one undoable step.
      CETextStyleMgr changed(styles);
      changed[titleStyle].lf = fields.titleFont;
      changed[titleStyle].crColor = fields.titleColor;
      changed[composerStyle].lf = fields.composerFont;
      changed[composerStyle].crColor = fields.composerColor;
      CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpScoreTextStylesChange(m_pScore, changed));
      // The texts measured again with the new fonts.
      if (CDC* dc = m_pView->GetDrawingContext()) {
        m_pScore->RecalculateTextsSizes(dc);
        // A drawing context taken from the view has to be given back once the texts are measured.
        m_pView->ReleaseDrawingContext(dc);
      }
      m_pOperator->FinishOperation();
    }
  }
  RearrangePages();
}
