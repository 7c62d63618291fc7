// COrkenna4View: the score window's display commands (measure numbers,
// chord symbols, lyrics, error marks, the active staff, play as written,
// the document's settings), the notation commands on the selected bars of
// every part (chord symbols at the bottom, automatic beams and spacing) and
// the controller lanes' resets and normalisations. Preference changes are
// not undoable; the score edits are one undoable step each.
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CCmdUI.h"
#include "image-tools/CImageDialogs.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CFormatScoreDlg.h"

namespace {

// Document preferences.
const UINT kMeasureNumbers = 8243;       // 0: none
const UINT kStoredMeasureNumbers = 8299;  // hidden: 8243 while switched off
const UINT kChordDisplay = 8194;          // 0 name and diagram, 2 name, 3 nothing
const UINT kLyricsHidden = 8247;          // 0 shown, 1 hidden
const UINT kShowErrors = 8252;
const UINT kPlayAsWritten = 8321;  // 1: bars do not lock to their time signature
// Application preference: the active staff highlighted.
const UINT kShowActiveStaff = 65;

}  // namespace

// The argument is the ID of a string resource. AfxMessageBox loads the text and returns only once
// the user has closed the box, so a caller goes on after the message has been read.
void COrkenna4View::ShowEditorMessage(unsigned int message) { AfxMessageBox(message, MB_OK); }

// Common tail of the measure number, chord and lyrics commands, called once the preference holds
// its new value. The layout has to come before the repaint, or the views would draw the new
// setting on the old layout. Without a score the layout step is skipped and the views are still
// updated.
void COrkenna4View::AfterDisplayChange(bool relayout, bool invalidate) {
  if (relayout)
    if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  if (invalidate) Invalidate(TRUE);
  UpdateAllViews();
}

// ---------------------------------------------------------------------------
// Display

void COrkenna4View::OnShowMeasureNumbers() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // The value read here both decides the direction and is what gets stored. With 8243 at 2, the
  // first call puts 2 into 8299 and then 0 into 8243; the next call finds 0 and copies the 2 back.
  const int shown = doc->GetPropertyValue_int(kMeasureNumbers);
  if (shown != 0) {
    // Off: the numbering kept for switching it on again.
    doc->SetHiddenPropertyValue_int(kStoredMeasureNumbers, shown);
    // This has to follow the store above: once 8243 is 0, the kind of numbering can no longer be
    // read from it.
    doc->SetPropertyValue_int(kMeasureNumbers, 0);
  } else {
    doc->SetPropertyValue_int(kMeasureNumbers, doc->GetHiddenPropertyValue_int(kStoredMeasureNumbers));
  }
  AfterDisplayChange(false, true);
}

// Checked for every numbering other than 0, whichever kind it is. Without a document the test
// stops at the null check and the item is unchecked.
void COrkenna4View::OnUpdateShowMeasureNumbers(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetCheck(doc != nullptr && doc->GetPropertyValue_int(kMeasureNumbers) != 0);
}

// One property holds the choice, so writing a value replaces the previous one and the three chord
// commands exclude each other. The pages are laid out again as well as redrawn.
void COrkenna4View::SetChordDisplay(int value) {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  doc->SetPropertyValue_int(kChordDisplay, value);
  AfterDisplayChange(true, true);
}

// Compares for equality, so at most one of the three items is checked: with 2 stored, only the
// name item is. A value other than 0, 2 or 3 checks none of them.
void COrkenna4View::CheckChordDisplay(CCmdUI* pCmdUI, int value) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetCheck(doc != nullptr && doc->GetPropertyValue_int(kChordDisplay) == value);
}

void COrkenna4View::OnShowChordNameAndFret() { SetChordDisplay(0); }
void COrkenna4View::OnUpdateShowChordNameAndFret(CCmdUI* pCmdUI) { CheckChordDisplay(pCmdUI, 0); }
void COrkenna4View::OnShowChordNameOnly() { SetChordDisplay(2); }
void COrkenna4View::OnUpdateShowChordNameOnly(CCmdUI* pCmdUI) { CheckChordDisplay(pCmdUI, 2); }
void COrkenna4View::OnShowChordNone() { SetChordDisplay(3); }
void COrkenna4View::OnUpdateShowChordNone(CCmdUI* pCmdUI) { CheckChordDisplay(pCmdUI, 3); }

// Asks for a new layout but not for Invalidate, so the repaint here rests on UpdateAllViews.
void COrkenna4View::SetLyricsHidden(bool hidden) {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  doc->SetPropertyValue_int(kLyricsHidden, hidden ? 1 : 0);
  AfterDisplayChange(true, false);
}

void COrkenna4View::OnLyricShow() { SetLyricsHidden(false); }
void COrkenna4View::OnLyricHide() { SetLyricsHidden(true); }

// Show tests for 0 and hide for 1, so the two marks never appear together, and neither appears
// without a document.
void COrkenna4View::OnUpdateLyricShow(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetRadio(doc != nullptr && doc->GetPropertyValue_int(kLyricsHidden) == 0);
}

void COrkenna4View::OnUpdateLyricHide(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetRadio(doc != nullptr && doc->GetPropertyValue_int(kLyricsHidden) == 1);
}

void COrkenna4View::OnShowErrors() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  doc->SwitchPropertyValue_bool(kShowErrors);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateShowErrors(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetCheck(doc != nullptr && doc->GetPropertyValue_bool(kShowErrors));
}

void COrkenna4View::OnShowActiveStaff() {
  // The dot asks the holder itself whether it has an owner, while the arrow below goes through to
  // the owner's settings. This check must therefore stay ahead of any use of the arrow.
  if (g_Properties.GetOwner() == nullptr) return;
  g_Properties->SwitchPropertyValue_bool(kShowActiveStaff);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateShowActiveStaff(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(g_Properties.GetOwner() != nullptr && g_Properties->GetPropertyValue_bool(kShowActiveStaff));
}

void COrkenna4View::OnPlayAsWritten() {
  COrkenna4Doc* doc = GetDocument();
  CScore* score = GetScore();
  if (doc == nullptr || score == nullptr) return;
  // Any value other than 1 counts as off and becomes 1; only 1 becomes 0.
  doc->SetPropertyValue_int(kPlayAsWritten, doc->GetPropertyValue_int(kPlayAsWritten) == 1 ? 0 : 1);
  // The steps below run after the preference is written and go from the lock to the time positions
  // and then to the page layout. Keep this order, since a later step may build on an earlier one.
  score->SetupLockToTimeSignatureInMIDI();
  score->SetupTimePositions();
  if (m_pContext != nullptr) m_pContext->RearrangePages();
  UpdateAllViews();
}

void COrkenna4View::OnUpdatePlayAsWritten(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetCheck(doc != nullptr && doc->GetPropertyValue_int(kPlayAsWritten) == 1);
}

void COrkenna4View::OnDocumentSettings() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // No result of the dialog is looked at, so the layout and the barline numbers are renewed
  // however the user leaves it.
  doc->UserPropertiesDialog(this, true, -1);
  if (m_pContext != nullptr) m_pContext->RearrangePages();
  if (CScore* score = GetScore()) score->RenumberBarlines();
  UpdateAllViews();
}

// ---------------------------------------------------------------------------
// Notation on the selected bars

void COrkenna4View::OnFormatScore() {
  if (m_pContext == nullptr) return;
  // The context is checked before this call, so that the early return cannot leave a modification
  // begun and not finished. Any return added further down must also pass through
  // FinishScoreModify.
  BeginScoreModify();
  m_pContext->FormatScore();
  UpdateAllViews();
  FinishScoreModify(true);
}

// The structure carries values both ways: the unit and optimal scale only go in, the chosen scale
// and the set flags only come out, and the bar count, indent and distances do both.
int COrkenna4View::RunFormatScoreDialog(FormatScoreChoice& c) {
  CFormatScoreDlg dialog(this);
  dialog.m_nBarsPerLine = c.barsPerLine;
  dialog.m_dIndent = c.indent;
  dialog.m_dTopDistance = c.topDistance;
  dialog.m_dBottomDistance = c.bottomDistance;
  dialog.m_dSystemDistance = c.systemDistance;
  dialog.m_nOptimalScale = c.optimalScale;
  dialog.m_strUnit = c.unit;
  const int result = int(dialog.DoModal());
  // The fields are copied back whatever the result is, also after Cancel. The caller has to test
  // the returned value before it applies them.
  c.barsPerLine = dialog.m_nBarsPerLine;
  c.setBarsPerLine = dialog.m_bSetBarsPerLine != 0;
  c.respace = dialog.m_bRespace != 0;
  c.setIndent = dialog.m_bSetIndent != 0;
  c.setDistances = dialog.m_bSetDistances != 0;
  c.setScale = dialog.m_bSetScale != 0;
  c.indent = dialog.m_dIndent;
  c.topDistance = dialog.m_dTopDistance;
  c.bottomDistance = dialog.m_dBottomDistance;
  c.systemDistance = dialog.m_dSystemDistance;
  c.scale = dialog.m_nScale;
  return result;
}

void COrkenna4View::OnEditSelectAll() {
  if (m_pContext == nullptr) return;
  m_pContext->SelectAllInCurrPart(-1, -1, -1);
  m_pContext->SetSelectionBitmapRectToWholeCurrentPage();
  // The bars are marked as selected as a whole too.
  if (CSelection* selection = m_pContext->GetSelection()) selection->Select();
  UpdateAllViews();
}

void COrkenna4View::OnChordAlignBottom() {
  if (m_pContext == nullptr) return;
  m_pContext->AlignChordsToBottom();
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateChordAlignBottom(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COrkenna4View::OnApplyAutoBeamsToSelectedMeasures() {
  if (m_pContext == nullptr) return;
  // Unlike OnFormatScore, the view puts no begin and finish calls around this edit; the context's
  // method has the whole of it, as with the chord alignment and the automatic spacing.
  m_pContext->ApplyAutoBeamsToSelectedMeasures();
  UpdateAllViews();
}

void COrkenna4View::OnApplyAutoSpaceToSelectedMeasures() {
  if (m_pContext == nullptr) return;
  m_pContext->ApplyAutoSpaceToSelectedMeasures();
  UpdateAllViews();
}

// ---------------------------------------------------------------------------
// Controller lanes: four strengths each, 20 to 80 per cent.

void COrkenna4View::OnRangeGrCtNormalizeVelocity(UINT nID) {
  if (m_pContext == nullptr) return;
  // The command IDs must be consecutive and in rising strength. The third one gives (2 + 1) * 20 =
  // 60, and 60 / 100.0 = 0.6. The divisor has to stay a floating-point number, as whole-number
  // division would turn all four strengths into 0.
  m_pContext->NormalizeVelocity((int(nID) - int(ID_NORMALIZE_VELOCITY_FIRST) + 1) * 20 / 100.0);
}

void COrkenna4View::OnRangeGrCtNormalizeTempo(UINT nID) {
  if (m_pContext == nullptr) return;
  // Same sum, counted from the tempo commands' own first ID: the first gives 0.2 and the fourth
  // 0.8.
  m_pContext->NormalizeTempo((int(nID) - int(ID_NORMALIZE_TEMPO_FIRST) + 1) * 20 / 100.0);
}

void COrkenna4View::OnRangeGrCtReset(UINT nID) {
  if (m_pContext == nullptr) return;
  // Every ID other than the velocity reset clears the tempo, so only the two reset commands may be
  // routed here.
  if (nID == ID_RESET_VELOCITY)
    m_pContext->ClearVelocity();
  else
    m_pContext->ClearTempo();
}

// ---------------------------------------------------------------------------
// Image information, print and page setup

void COrkenna4View::OnImageInfo() {
  if (m_pContext == nullptr) return;
  CString file;
  int imagePage = 0;
  // The file and page are used only when the call reports an image for the current page; otherwise
  // the command ends without a dialog.
  if (m_pContext->GetCurrentPageImage(file, imagePage)) CImageInfoDlg::ShowImageInfo(file, imagePage);
}

void COrkenna4View::OnUpdateImageInfo(CCmdUI* pCmdUI) {
  // Without a context the item's state is left as it was, neither enabled nor disabled here.
  if (m_pContext != nullptr) pCmdUI->Enable(m_pContext->HasCurrentPageImage());
}

// The empty body leaves the item's state alone; OnFilePrint does its own check for a score.
void COrkenna4View::OnUpdateFilePrint(CCmdUI*) {}

// Left alone in the same way, as DoPageSetup returns at once without a score or context.
void COrkenna4View::OnUpdatePageSetup(CCmdUI*) {}
