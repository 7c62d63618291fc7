// The score view's structure commands (bars before or after the current
// line, the line's bars removed, a staff hidden, the part deleted, ossias
// added and removed, empty lines of music appended, the bracketing), the
// chord library and the association of page images with score pages.
#include "app/COrkenna4ViewStructure.h"

#include "app/CEMFSplitter.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "framework/windows/CCmdUI.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CSelectAutoDrumPtrn.h"
#include "score-dialogs/CQVFSpacingDlg.h"
#include "score-dialogs/CRelinkDlg.h"
#include "score-model/structure/CAssociatedImage.h"
#include "score-model/structure/CScore.h"
#include "ui/CAddEmptyPagesDlg.h"
#include "ui/CAssociateDlg.h"
#include "ui/CBracketDlg.h"
#include "ui/CDrumSetDlg.h"
#include "ui/CFirstPageDlg.h"
#include "ui/CGuchMainDlg.h"
#include "ui/CTextStyleDlgInterface.h"
#include "ui/CStaffPropDlg.h"

namespace {
// The hint that tells every view the page images changed.
const LPARAM kHintImagesChanged = 3;
}  // namespace

void COrkenna4View::OnSystemInsertBelow() {
  if (m_pContext == nullptr) return;
  m_pContext->InsertSystemBelow();
  // The pages are rearranged before the repaint, so the views draw the layout that already has the
  // new bars in it. GetScore is asked again after the insertion, and a null score skips only this
  // step.
  if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnSystemInsertAbove() {
  if (m_pContext == nullptr) return;
  m_pContext->InsertSystemAbove();
  if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnSystemRemove() {
  if (m_pContext == nullptr) return;
  m_pContext->RemoveSystem();
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnStaffRemove() {
  if (m_pContext == nullptr) return;
  m_pContext->RemoveStaff();
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateStaffRemove(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && m_pContext->CanRemoveStaff());
}

void COrkenna4View::OnPartDelete() {
  if (m_pContext == nullptr) return;
  m_pContext->DeletePart();
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnUpdatePartDelete(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && m_pContext->CanDeletePart());
}

void COrkenna4View::OnOssiaInsertAbove() {
  if (m_pContext == nullptr) return;
  m_pContext->InsertOssia(ToDocument(m_ptLastClick), true);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnOssiaInsertBelow() {
  if (m_pContext == nullptr) return;
  m_pContext->InsertOssia(ToDocument(m_ptLastClick), false);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnOssiaRemove() {
  if (m_pContext == nullptr) return;
  m_pContext->RemoveOssia(ToDocument(m_ptLastClick));
  Invalidate(TRUE);
  UpdateAllViews();
}

// Enabling asks the context without a position, while OnOssiaRemove passes the last click, so the
// two answers come from different questions.
void COrkenna4View::OnUpdateOssiaRemove(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && m_pContext->CanRemoveOssia());
}

void COrkenna4View::OnBracket() {
  if (m_pContext == nullptr) return;
  m_pContext->EditBracketing();
  UpdateAllViews();
}

void COrkenna4View::OnStaffProperties() {
  if (m_pContext == nullptr) return;
  m_pContext->StaffProperties(ToDocument(m_ptLastClick), false);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnStaffPropertiesTAB() {
  if (m_pContext == nullptr) return;
  m_pContext->StaffProperties(ToDocument(m_ptLastClick), true);
  Invalidate(TRUE);
  UpdateAllViews();
}

// Carries the choices in c into the dialog and, on IDOK only, back out again. With any other
// result c is left exactly as the caller filled it, and the dialog's result is returned in every
// case.
int COrkenna4View::RunStaffPropertiesDialog(StaffPropertiesChoice& c) {
  CStaffPropDlg dialog(this);
  dialog.m_strName = c.name;
  dialog.m_drumSet = c.drumSet;
  dialog.m_bEnableSpacing = dialog.m_bShow = c.laidOut ? TRUE : FALSE;
  dialog.m_nBarsPerLine = c.barsPerLine;
  // selectByKind wins over selectCustom when both are set. With neither, the dialog keeps the type
  // it was constructed with.
  if (c.selectByKind) {
    dialog.SetType(c.lines, c.param5, c.param6, static_cast<StaffTypeData::type>(c.kind));
  } else if (c.selectCustom) {
    dialog.m_nTypeIndex = CStaffPropDlg::kCustomEntry;
    dialog.m_customTab.m_nStrings = c.strings;
    // The whole pitch array is copied, not just the first c.strings entries, so pitches past the
    // string count survive the trip through the dialog.
    for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i) dialog.m_customTab.m_nPitches[i] = c.pitches[i];
  }
  // This must stay after the type selection above: it replaces the type index chosen there and
  // marks the type as changed before the user touches anything.
  if (c.makeTablature) {
    dialog.m_bChangeType = TRUE;
    dialog.m_nTypeIndex = CStaffPropDlg::kTablatureEntry;
  }
  const int result = int(dialog.DoModal());
  if (result != IDOK) return result;
  c.applyTo = dialog.m_nApplyTo;
  c.visibility = dialog.m_bVisibility != 0;
  c.show = dialog.m_bShow != 0;
  c.spacing = dialog.m_bSpacing != 0;
  c.setBarsPerLine = dialog.m_bBarsPerLine != 0;
  c.barsPerLine = dialog.m_nBarsPerLine;
  c.changeType = dialog.m_bChangeType != 0;
  c.rebuildTablature = dialog.m_bRebuildTablature != 0;
  c.drumSetChanged = dialog.m_bDrumSetChanged != 0;
  c.drumSet = dialog.m_drumSet;
  // GetType needs a variable of the enum type, so the kind passes through this local before going
  // into c.kind. The line count and the two parameters are written straight into c.
  StaffTypeData::type kind = StaffTypeData::normal;
  dialog.GetType(c.lines, c.param5, c.param6, kind);
  c.kind = kind;
  c.strings = dialog.m_customTab.m_nStrings;
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i) c.pitches[i] = dialog.m_customTab.m_nPitches[i];
  return result;
}

// The dialog gets the address of the caller's snapshot, not a copy made here. The result only says
// whether the user confirmed, and applying or dropping the snapshot is left to the caller.
bool COrkenna4View::RunBracketDialog(CBracketingInfo& snapshot) {
  CBracketDlg dialog(&snapshot, this);
  return dialog.DoModal() == IDOK;
}

void COrkenna4View::OnSpacing() {
  if (m_pContext == nullptr) return;
  // Both modes last only as long as the modal dialog. The repaint is requested before it opens so
  // that the score behind it is drawn in these modes. A new early return after this point would
  // have to switch both off again.
  m_pContext->SetSystemMode(true);
  m_pContext->SetSpacingMode(true);
  Invalidate(TRUE);
  CQVFSpacingDlg dialog(this);
  dialog.m_pContext = m_pContext;
  dialog.DoModal();
  m_pContext->SetSystemMode(false);
  m_pContext->SetSpacingMode(false);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnMasterPercussionMap() {
  if (m_pContext == nullptr) return;
  m_pContext->MasterPercussionMap();
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnRelink() {
  if (m_pContext == nullptr) return;
  // Only the system mode is raised here, without the spacing mode that OnSpacing adds, and it must
  // likewise be lowered once the dialog closes.
  m_pContext->SetSystemMode(true);
  Invalidate(TRUE);
  CRelinkDlg dialog(this);
  dialog.m_pContext = m_pContext;
  dialog.DoModal();
  m_pContext->SetSystemMode(false);
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateMasterPercussionMap(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && m_pContext->CanMasterPercussionMap());
}

bool COrkenna4View::RunDrumSetDialog(CDrumSet& map, int lines) {
  CDrumSetDlg dialog(this);
  // The dialog edits its own copy of the map, so cancelling leaves the caller's map untouched.
  dialog.m_resultMap = map;
  dialog.m_nLines = lines;
  if (dialog.DoModal() != IDOK) return false;
  map = dialog.m_resultMap;
  return true;
}

void COrkenna4View::OnAutomaticDrumTrack() {
  if (m_pContext == nullptr) return;
  m_pContext->EditAutomaticDrumTrack();
  UpdateAllViews();
}

// The result decides which arguments are written. IDOK fills list and part, kEditPattern fills
// only pattern and drops the list changes made in the dialog, and any other result writes nothing.
int COrkenna4View::RunAutoDrumTrackDialog(CDrumPatternList& list, CPart*& part, CDrumData& pattern) {
  CSelectAutoDrumPtrn dialog(GetScore(), this);
  dialog.m_List = list;
  // A null part leaves the dialog's own initial choice in place.
  if (part != nullptr) dialog.m_pDrumPart = part;
  const int result = static_cast<int>(dialog.DoModal());
  if (result == IDOK) {
    list = dialog.m_List;
    part = dialog.m_pDrumPart;
  } else if (result == CSelectAutoDrumPtrn::kEditPattern) {
    pattern = dialog.m_Pattern;
  }
  return result;
}

void COrkenna4View::EditDrumPatternInNewDocument(const CDrumData& pattern) {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr) return;
  CMultiDocTemplate* pianoRoll = app->GetMidiTemplate(MIDI_VIEW_PIANO_ROLL);
  if (pianoRoll == nullptr) return;
  // The pattern and the request flag must both be set before OpenDocumentFile, because the flag is
  // cleared as soon as that call returns. The null path asks the template for a new, untitled
  // document.
  app->m_drumData = pattern;
  app->m_nRequestFlags |= kRequestDrumPattern;
  pianoRoll->OpenDocumentFile(nullptr, TRUE);
  // A document that could not be made leaves no request behind.
  app->m_nRequestFlags &= ~unsigned(kRequestDrumPattern);
}

void COrkenna4View::NewDrumPatternDocument() {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr) return;
  // The request is up only while OnFileNew runs. The mask afterwards clears this one bit, so other
  // pending requests in the same flags are kept.
  app->m_nRequestFlags |= kRequestDrumScore;
  app->OnFileNew();
  app->m_nRequestFlags &= ~unsigned(kRequestDrumScore);
}

void COrkenna4View::OnAddEmptyPages() {
  if (m_pContext == nullptr) return;
  m_pContext->AddEmptyPages();
  UpdateAllViews();
}

bool COrkenna4View::RunAddEmptyPagesDialog(int& lines, int& barsPerLine) {
  CAddEmptyPagesDlg dialog(this);
  dialog.m_nLines = lines;
  dialog.m_nBarsPerLine = barsPerLine;
  // Only IDCANCEL keeps the caller's numbers. Any other result copies both back.
  if (dialog.DoModal() == IDCANCEL) return false;
  lines = dialog.m_nLines;
  barsPerLine = dialog.m_nBarsPerLine;
  return true;
}

void COrkenna4View::OnScoreHeader() {
  if (m_pContext == nullptr) return;
  m_pContext->EditScoreHeader();
  UpdateAllViews();
}

// Nine fields go into the dialog and the same nine come back on IDOK, so a field added to
// ScoreHeaderFields needs a line in both halves or its edits are lost.
bool COrkenna4View::RunScoreHeaderDialog(ScoreHeaderFields& fields) {
  CFirstPageDlg dialog(this);
  dialog.m_strTitle = fields.title;
  dialog.m_strComposer = fields.composer;
  dialog.m_strPartName = fields.partName;
  dialog.m_nTitleCheck = fields.showTitle;
  dialog.m_nComposerCheck = fields.showComposer;
  dialog.m_TitleFont = fields.titleFont;
  dialog.m_ComposerFont = fields.composerFont;
  dialog.m_TitleColor = fields.titleColor;
  dialog.m_ComposerColor = fields.composerColor;
  if (dialog.DoModal() != IDOK) return false;
  fields.title = dialog.m_strTitle;
  fields.composer = dialog.m_strComposer;
  fields.partName = dialog.m_strPartName;
  fields.showTitle = dialog.m_nTitleCheck;
  fields.showComposer = dialog.m_nComposerCheck;
  fields.titleFont = dialog.m_TitleFont;
  fields.composerFont = dialog.m_ComposerFont;
  fields.titleColor = dialog.m_TitleColor;
  fields.composerColor = dialog.m_ComposerColor;
  return true;
}

void COrkenna4View::OnTextStyles() {
  CScore* score = GetScore();
  if (m_pContext == nullptr || score == nullptr) return;
  // A negative result, which RunTextStyleDialog also gives when there is no context, ends the
  // command before anything is laid out again.
  if (RunTextStyleDialog(0, false) < 0) return;
  // The texts are recalculated before the pages are arranged, so the page layout works with the
  // restyled texts.
  RecalculateTexts();
  score->RearrangePages(nullptr);
  // Every window of the document shows the texts in their new styles.
  UpdateAllViews();
}

int COrkenna4View::RunTextStyleDialog(int style, bool locked) {
  if (m_pContext == nullptr) return -1;
  CTextStyleDlgInterface styles(GetScore(), m_pContext->GetOperator());
  return styles.ProcessTextStyleDlg(style, locked);
}

void COrkenna4View::OnEditGuchLibrary() {
  CGuchMainDlg dialog(-1, this);
  dialog.m_guch.SetDocProperties(GetDocument());
  dialog.DoModal();
}

// The score fills a local list, the dialog works on that same list through a pointer, and on IDOK
// the entries are handed back to the score one by one. Cancelling simply discards the list.
void COrkenna4View::OnImageAssociate() {
  CScore* score = GetScore();
  COrkenna4Doc* doc = GetDocument();
  if (score == nullptr || doc == nullptr) return;
  CImgList images;
  score->EnumerateImageFiles(&images);
  CAssociateDlg dialog(this);
  dialog.m_pImgList = &images;
  dialog.m_nParts = score->GetNumOfParts();
  if (dialog.DoModal() != IDOK) return;
  for (const CImgListEntry& entry : images) {
    // Entries without pages are skipped and do not mark the document as modified. With page counts
    // 3, 0 and 1, AssociateImage is called twice.
    if (entry.m_nPageCount <= 0) continue;
    score->AssociateImage(entry.m_nPart, entry.m_nPage, entry.m_strPath.c_str(), entry.m_nImagePage);
    doc->SetModifiedFlag(TRUE);
  }
  // This asks the score, not the loop, so images associated earlier also open the split. It
  // happens only when the view's parent is a CEMFSplitter. Integer division places the bar: a
  // client height of 601 gives 300.
  if (score->HasAssociatedImages())
    if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent())) {
      CRect client;
      splitter->GetClientRect(&client);
      splitter->Split(client.Height() / 2);
    }
  // The null sender means that no view is left out, so this one receives the hint as well.
  doc->UpdateAllViews(nullptr, kHintImagesChanged, nullptr);
}
