// The score view's keyboard and its mode commands: keys become scrolling,
// the temporary edit-shape tool under Shift, palette windows and, through
// three accelerator tables (plain, Shift, Control), palette and view
// commands; the mode commands switch the palette's exclusive editing mode
// (some of them toggle, returning to the mode they replaced), the quick
// keys cycle related palette commands.
#include <cstring>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editing/CTextEditor.h"
#include "editor-selection/CSelection.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Windows.h"
#include "midi/model/CMidi.h"
#include "playback/state/CMidiState.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CAltEndRepDlg.h"
#include "ui/CArpeggioPropDlg.h"
#include "ui/CBarlinePropertiesDlg.h"
#include "ui/CKeySignaturePropertiesDlg.h"
#include "ui/CTimeSignaturePropertiesDlg.h"
#include "ui/CTrillPropDlg.h"
#include "ui/CTupletPropertiesDlg.h"
#include "ui/CCheckedMessageBox.h"
#include "ui/CDynaChunkPropDlg.h"
#include "ui/CExpressionDlg.h"
#include "ui/CGuchMainDlg.h"
#include "ui/CNewEmfDlg.h"
#include "ui/CStemPropDlg.h"
#include "ui/CTempoDlg.h"

namespace {

// Message numbers for commands and horizontal scrolling, sent or posted as the controls themselves
// would send them.
const UINT kWmCommand = 0x0111, kWmHScroll = 0x0114;
// The line codes serve both directions: sent with kWmHScroll, kSbLineUp means one step left and
// kSbLineDown one step right.
const UINT kSbLineUp = 0, kSbLineDown = 1, kSbTop = 6, kSbBottom = 7;
const int kSbVert = 1, kSbHorz = 0;

// Virtual keys.
const UINT kVkBack = 8, kVkShift = 16, kVkControl = 17, kVkCapital = 20, kVkEscape = 27, kVkSpace = 32;
// Page Up and Page Down turn score pages through OnPrevPage and OnNextPage; they do not scroll by
// a window height.
const UINT kVkPrior = 33, kVkNext = 34;
const UINT kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46;
// The keypad digits 1 to 9 are consecutive, so subtracting kVkNumpad1 gives the same table
// position as the digit row: keypad 3 is 99, position 2.
const UINT kVkNumpad1 = 97, kVkNumpad9 = 105, kVkComma = 188;
const UINT kVkF2 = 113, kVkF8 = 119;
// The Play menu's play-or-stop and rewind commands.
const UINT kCmdPlayOnOff = 32869, kCmdRewind = 32871;

// The keys of the accelerator tables, by position.
const char kAcceleratorKeys[] = "123456789ABCDFGHILOPRSTUVXYZ";
// Indexed by position in kAcceleratorKeys and read without a bounds check, so the two must keep
// the same length and order: 28 keys, 28 commands. '1' at position 0 gives 16401, '9' at 8 gives
// 16400, 'A' at 9 gives 32850 and 'Z' at 27 gives 32879.
const UINT kMainTable[] = {16401, 16402, 16403, 16404, 16405, 16406, 16407, 16408, 16400, 32850,
                           32776, 32845, 32848, 63547, 32900, 32936, 16456, 63502, 32855, 16510,
                           16425, 32837, 16499, 32853, 32849, 32878, 32901, 32879};
// Shorter than the key list: these cover the keys 1 to 6, and OnKeyDown checks the position
// against the table's size.
const UINT kShiftTable[] = {16423, 16424, 16425, 16426, 16427, 16428};
// Covers the keys 1 to 3, with the same size check as the Shift table.
const UINT kControlTable[] = {16420, 16418, 16416};

// The palette each function key shows: F2, F3, ... F8 (in key order).
const unsigned int kFunctionKeyPalettes[] = {0, 3, 2, 1, 5, 6, 4};

// The shift lock bit marks the edit-shape mode as borrowed: OnKeyDown sets it once the palette
// state is stored, and OnKeyUp restores that state only when it finds the bit.
const uint32_t kTemporaryEditShape = PAL_SHIFT_LOCK | PAL_NUDGE_MODE;

// Application preference: the hidden-symbols notice is still shown; its
// text and its check box's.
const UINT IDP_HIDDEN_NOTICE = 1061;
const UINT IDS_HIDDEN_NOTICE = 132, IDS_DO_NOT_SHOW_AGAIN = 124;

const unsigned int kTieCommand = 16415, kDotCommand = 16432, kClusterCommand = 16409;
// The three commands OnQkBeam steps through in this order, going back to the first after the
// third.
const unsigned int kBeamFirst = 16410, kBeamSecond = 16411, kBeamThird = 16412;

// GetKeyState sets the high bit of its signed 16-bit result while a key is down, so a held key
// reads as a negative number.
bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

// ---------------------------------------------------------------------------
// What the controller asks of the view

void COrkenna4View::SendEditorCommand(unsigned int id) { SendMessage(kWmCommand, id, 0); }

// Posted, so the command runs after the current message has been handled; SendEditorCommand
// returns only when its command is done.
void COrkenna4View::PostEditorCommand(unsigned int id) { PostMessage(kWmCommand, id, 0); }

// Anything but OK counts as a refusal.
bool COrkenna4View::ConfirmEditorMessage(unsigned int message) {
  return AfxMessageBox(message, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

// ---------------------------------------------------------------------------
// Buttons

void COrkenna4View::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void COrkenna4View::OnMouseLeave() {
  COrkenna4Doc* doc = GetDocument();
  // While the document is in an operation neither the controller hears of the leave nor is the
  // window redrawn.
  if (doc != nullptr && doc->IsDuringOperation()) return;
  if (m_pContext != nullptr && !IsImagePane()) m_pContext->MouseLeave();
  Invalidate(TRUE);
}

// ---------------------------------------------------------------------------
// Keyboard

void COrkenna4View::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The image pane hands its keys to the score pane, which does the whole handling, base class
  // call included. The test against this keeps the call from recursing into itself without end.
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != nullptr && other != this) other->OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  // The controller is asked before any shortcut. A key it takes goes no further, so it neither
  // starts a command nor reaches the base class.
  if (m_pContext != nullptr && m_pContext->ProcessKey(nChar, nFlags)) {
    Invalidate(TRUE);
    return;
  }
  COrkenna4Doc* doc = GetDocument();
  // These keys and Escape return before the selection rectangle is looked at, so they leave it to
  // the commands they run.
  if (nChar == kVkSpace || nChar == kVkComma) {
    // Play or stop, and rewind, as the Play menu's items do.
    ProcessHICommand(nChar == kVkSpace ? kCmdPlayOnOff : kCmdRewind);
    return;
  }
  if (nChar == kVkEscape) {
    OnCancel();
    return;
  }
  // Clear: everything selected is deleted.
  if (nChar == kVkBack || nChar == kVkDelete) OnEditClear();
  // Reached after Back and Delete too, so OnEditClear has already run when the rectangle is
  // cancelled. Control is told apart because its own press arrives before the key it is meant to
  // modify.
  if (m_pContext != nullptr && m_pContext->GetSelectionRect() != nullptr) {
    m_pContext->CancelSelectionRect(nChar != kVkControl);
    Invalidate(TRUE);
  }

  // Stays -1 for a key that is in no accelerator table.
  int position = -1;
  if (nChar >= kVkNumpad1 && nChar <= kVkNumpad9) {
    position = static_cast<int>(nChar - kVkNumpad1);
  } else if (nChar < 128 && nChar != 0) {
    // Digits and letters have virtual key codes equal to their ASCII capitals, so the code can be
    // searched for directly. Zero must stay excluded above: strchr would find the terminating null
    // and give position 28, one past the end of kMainTable. F2 to F8 have the codes of small
    // letters, which the list does not hold.
    const char* at = std::strchr(kAcceleratorKeys, static_cast<int>(nChar));
    if (at != nullptr) position = static_cast<int>(at - kAcceleratorKeys);
  }

  // Cases that break go on to the base class at the end; an accelerator key returns from the
  // default case instead.
  switch (nChar) {
    case kVkShift:
      // A held Shift key repeats its key-down message. The shift lock test lets the state be
      // stored for the first one only; a repeat would otherwise overwrite the user's tools with
      // the temporary one.
      if (!IsInPrintPreview() && !thePal.IsSet(PAL_SHIFT_LOCK) && m_pContext != nullptr &&
          !m_pContext->ShowsVelocityControllers() && !m_pContext->ShowsTempoController()) {
        // The state has to be stored before the commands are unchecked and the mode replaced,
        // since OnKeyUp brings back exactly what is stored here.
        thePal.StoreState();
        thePal.UncheckAll(true);
        thePal.Flags(PAL_TOOL_MODES, kTemporaryEditShape);
        thePal.RedrawCursor(false, false, false);
        Invalidate(TRUE);
      }
      break;
    case kVkCapital:
      UpdateAllViews();
      break;
    case kVkEnd:
    case kVkHome:
      OnVScroll(nChar == kVkEnd ? kSbBottom : kSbTop, 0, GetScrollBarCtrl(kSbVert));
      break;
    case kVkLeft:
    case kVkRight: {
      CMidi* midi = doc != nullptr ? doc->GetMidi() : nullptr;
      auto* state = midi != nullptr ? dynamic_cast<CMidiState*>(midi->GetState()) : nullptr;
      // During playback the arrows move the playing position by a measure. When stopped, when
      // recording, or when the state is not a CMidiState, they scroll sideways instead.
      if (midi != nullptr && midi->IsPlaying() && !midi->IsRecording() && state != nullptr) {
        state->JumpMeasures(nChar == kVkLeft ? -1 : 1);
      } else if (CWnd* parent = GetParent()) {
        CScrollBar* bar = GetScrollBarCtrl(kSbHorz);
        // Posted to the parent as if the bar's arrow had been clicked, with the bar's window
        // handle in the last parameter, or null when there is no bar.
        parent->PostMessage(kWmHScroll, nChar == kVkLeft ? kSbLineUp : kSbLineDown,
                            static_cast<LPARAM>(reinterpret_cast<intptr_t>(bar != nullptr ? bar->m_hWnd : nullptr)));
      }
      break;
    }
    case kVkPrior:
      OnPrevPage();
      break;
    case kVkNext:
      OnNextPage();
      break;
    case kVkUp:
    case kVkDown:
      // Without Control the arrows scroll by one line; with it they change the score and leave the
      // scroll position alone.
      if (KeyHeld(kVkControl)) {
        // The selected notes move one staff step.
        if (m_pContext != nullptr) m_pContext->MassPitchChange(nChar == kVkUp ? 1 : -1, 0);
        Invalidate(TRUE);
        UpdateAllViews();
      } else {
        OnVScroll(nChar == kVkUp ? kSbLineUp : kSbLineDown, 0, GetScrollBarCtrl(kSbVert));
      }
      break;
    default:
      if (nChar >= kVkF2 && nChar <= kVkF8) {
        // F2 is 113 and gives index 0; F3 is 114, index 1, and so palette 3.
        const unsigned int palette = kFunctionKeyPalettes[nChar - kVkF2];
        IPaletteWindows* windows = thePal.GetWindows();
        // A palette that is already visible is left as it is, so pressing its key again does not
        // hide it.
        if (windows == nullptr || !windows->IsPaletteVisible(static_cast<int>(palette)))
          thePal.SwitchPalette(PAL_FIRST_BAR + palette, 0);
        break;
      }
      // A key without a table position is left to the base class.
      if (position < 0) break;
      // Shift is tested first, so with Shift and Control both held the Shift table decides.
      if (KeyHeld(kVkShift)) {
        if (position < static_cast<int>(sizeof(kShiftTable) / sizeof(kShiftTable[0]))) {
          // Pressing Shift has normally switched to the temporary edit-shape tool. Its release is
          // played here first, so the command works on the user's own palette state; otherwise the
          // real release would restore the stored state over what the command set. That later
          // release then finds no shift lock and restores nothing.
          OnKeyUp(kVkShift, 0, 0);
          SendMessage(kWmCommand, kShiftTable[position], 0);
        }
      } else if (KeyHeld(kVkControl)) {
        // Control with 4 has position 3, which is not below the table's 3 entries, so nothing is
        // posted, yet the key still counts as handled.
        if (position < static_cast<int>(sizeof(kControlTable) / sizeof(kControlTable[0])))
          PostMessage(kWmCommand, kControlTable[position], 0);
      } else {
        PostMessage(kWmCommand, kMainTable[position], 0);
      }
      // Table keys end here even when no command was sent, and the base class does not see them.
      return;
  }
  CScrollZoomView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void COrkenna4View::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Unlike OnKeyDown, characters are not handed from the image pane to the score pane. The base
  // class gets the character whether or not the controller used it.
  if (m_pContext != nullptr && !IsImagePane() && m_pContext->ProcessChar(nChar, nFlags)) Invalidate(TRUE);
  CScrollZoomView::OnChar(nChar, nRepCnt, nFlags);
}

// ---------------------------------------------------------------------------
// Pages

void COrkenna4View::OnNextPage() { ShowPageAfter(true); }
void COrkenna4View::OnPrevPage() { ShowPageAfter(false); }

// The controller changes its current page first; the position is read afterwards, so the scrolling
// goes to the new page and not to the one being left.
void COrkenna4View::ShowPageAfter(bool next) {
  if (m_pContext == nullptr) return;
  if (next)
    m_pContext->NextPage();
  else
    m_pContext->PrevPage();
  UpdateAllViews();
  // Both panes show the new page's top left corner.
  const CSize pos = m_pContext->GetCurrentPagePos();
  ZoomedScroll(CPoint(pos.cx, pos.cy), 2, true);
}

void COrkenna4View::OnGoto() {
  if (m_pContext != nullptr) m_pContext->GoTo();
}

// Opens another frame on the same document and returns the context of its score pane, or null when
// the document has no template, the frame cannot be made or no score pane is found in it.
CScoreContext* COrkenna4View::OpenEditorInNewWindow() {
  CDocument* doc = GetDocument();
  CDocTemplate* docTemplate = doc != nullptr ? doc->GetDocTemplate() : nullptr;
  if (docTemplate == nullptr) return nullptr;
  CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
  if (frame == nullptr) return nullptr;
  // The views get their initial update, and one is made active, before the frame is asked for its
  // active view.
  docTemplate->InitialUpdateFrame(frame, doc, TRUE);
  auto* view = dynamic_cast<COrkenna4View*>(frame->GetActiveView());
  if (view != nullptr && view->IsImagePane()) view = nullptr;
  if (view == nullptr) {
    // The score pane of the new frame, when the image pane is active.
    POSITION pos = doc->GetFirstViewPosition();
    // The document lists the views of all its frames, so the parent frame is compared too; without
    // that the context of an older window could be returned.
    while (pos != nullptr) {
      auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
      if (v != nullptr && !v->IsImagePane() && v->GetParentFrame() == frame) view = v;
    }
  }
  return view != nullptr ? view->GetContext() : nullptr;
}

void COrkenna4View::OnPartInsertAbove() { InsertPartBeside(true); }
void COrkenna4View::OnPartInsertBelow() { InsertPartBeside(false); }

// Redraws this view and the others after the controller has inserted the part, whichever side was
// chosen.
void COrkenna4View::InsertPartBeside(bool above) {
  if (m_pContext == nullptr) return;
  if (above)
    m_pContext->InsertPartAbove();
  else
    m_pContext->InsertPartBelow();
  Invalidate(TRUE);
  UpdateAllViews();
}

// As in the other dialog runners below that return a bool, the arguments are written only after
// OK, so a cancelled dialog leaves the caller's values untouched. Here the dialog starts from the
// score alone: the other four arguments are results and their incoming values are not read.
bool COrkenna4View::RunNewPartDialog(CScore* score, CPageInfo& page, CScoreSetup& setup, CSystemSetup& system,
                                     CPageInfoManager& templates) {
  CNewEmfDlg dialog;
  if (dialog.DoPartModal(score) != IDOK) return false;
  page = dialog.m_Page;
  setup = dialog.m_Setup;
  system = dialog.m_SystemSetup;
  templates = dialog.m_PageTemplates;
  return true;
}

bool COrkenna4View::RunEndingDialog(unsigned long& endings) {
  CAltEndRepDlg dialog;
  dialog.m_dwEndings = DWORD(endings);
  if (dialog.DoModal() != IDOK) return false;
  endings = dialog.m_dwEndings;
  return true;
}

bool COrkenna4View::RunExpressionDialog(CString& text) {
  CExpressionDlg dialog;
  dialog.m_strExpression = text;
  if (dialog.DoModal() != IDOK) return false;
  text = dialog.m_strExpression;
  return true;
}

bool COrkenna4View::RunTempoDialog(int& base, int& dots, int& bpm) {
  CTempoDlg dialog;
  dialog.m_nBase = base;
  dialog.m_nDots = dots;
  dialog.m_nBPM = bpm;
  if (dialog.DoModal() != IDOK) return false;
  base = dialog.m_nBase;
  dots = dialog.m_nDots;
  bpm = dialog.m_nBPM;
  return true;
}

// The spread goes in and out; the two flags are results, so what the caller put in them is
// ignored.
bool COrkenna4View::RunArpeggioDialog(int& spread, bool& applyToAll, bool& setDefault) {
  CArpeggioPropDlg dialog;
  dialog.SetValue(spread);
  if (dialog.DoModal() != IDOK) return false;
  spread = dialog.GetValue();
  applyToAll = dialog.m_bApplyToAll != 0;
  setDefault = dialog.m_bSetDefault != 0;
  return true;
}

bool COrkenna4View::RunKeySignatureDialog(int& count, int& kind, bool& showChange) {
  CKeySignaturePropertiesDlg dialog;
  // The dialog holds count and kind as a single index. IndexOf and FromIndex have to stay inverse
  // to each other, or OK without a change would alter the key.
  dialog.m_nKeyIndex = CKeySignaturePropertiesDlg::IndexOf(count, kind);
  // The check box has the opposite sense of showChange: ticked means the change is not shown. It
  // is turned round here and again when read back.
  dialog.m_bCheck = showChange ? FALSE : TRUE;
  if (dialog.DoModal() != IDOK) return false;
  CKeySignaturePropertiesDlg::FromIndex(dialog.m_nKeyIndex, count, kind);
  showChange = dialog.m_bCheck == 0;
  return true;
}

bool COrkenna4View::RunTimeSignatureDialog(int& numerator, int& denominator, bool& showChange) {
  CTimeSignaturePropertiesDlg dialog;
  dialog.m_nNumerator = numerator;
  dialog.m_nDenominator = denominator;
  // Inverted on the way in and out, as in the key signature dialog.
  dialog.m_bCheck = showChange ? FALSE : TRUE;
  if (dialog.DoModal() != IDOK) return false;
  numerator = dialog.m_nNumerator;
  denominator = dialog.m_nDenominator;
  showChange = dialog.m_bCheck == 0;
  return true;
}

bool COrkenna4View::RunTrillDialog(int& speed, bool& applyToAll) {
  CTrillPropDlg dialog;
  dialog.m_nSpeed = speed;
  if (dialog.DoModal() != IDOK) return false;
  speed = dialog.m_nSpeed;
  applyToAll = dialog.m_bApplyToAll != 0;
  return true;
}

// The enable flags only go in, and split only comes out: the dialog is not told its incoming
// value.
bool COrkenna4View::RunBarlineDialog(BarlinePropertiesChoice& c) {
  CBarlinePropertiesDlg dialog;
  dialog.m_bEnableLock = c.enableLock ? TRUE : FALSE;
  dialog.m_bEnableSplit = c.enableSplit ? TRUE : FALSE;
  dialog.m_bEnableTimes = c.enableTimes ? TRUE : FALSE;
  dialog.m_nLockIndex = c.lockIndex;
  dialog.m_nParam2Index = c.param2Index;
  dialog.m_bHidden = c.hidden ? TRUE : FALSE;
  dialog.m_nTimesIndex = c.timesIndex;
  if (dialog.DoModal() != IDOK) return false;
  c.lockIndex = dialog.m_nLockIndex;
  c.param2Index = dialog.m_nParam2Index;
  c.hidden = dialog.m_bHidden != 0;
  c.split = dialog.m_bSplit != 0;
  c.timesIndex = dialog.m_nTimesIndex;
  return true;
}

bool COrkenna4View::RunTupletDialog(TupletPropertiesChoice& c) {
  CTupletPropertiesDlg dialog;
  dialog.m_nActual = c.actual;
  dialog.m_nNormal = c.normal;
  dialog.m_bNumberOnly = c.numberOnly ? TRUE : FALSE;
  dialog.m_bHidden = c.hidden ? TRUE : FALSE;
  if (dialog.DoModal() != IDOK) return false;
  c.actual = dialog.m_nActual;
  c.normal = dialog.m_nNormal;
  c.numberOnly = dialog.m_bNumberOnly != 0;
  // Both scope fields are results of the dialog and are not preset from the caller's values.
  c.textScope = dialog.m_nTextScope;
  c.hidden = dialog.m_bHidden != 0;
  c.hiddenScope = dialog.m_nHiddenScope;
  return true;
}

// One dialog serves different value settings, with captions, limits, visibility and check boxes
// taken from the choice. The default and reset values only go in; setDefault and resetRequested
// only come out.
bool COrkenna4View::RunValueDialog(ValuePropertiesChoice& c) {
  const auto text = [](unsigned int id) {
    CString s;
    // An id of 0 stands for no text and gives an empty string.
    if (id != 0) s.LoadString(id);
    return s;
  };
  CDynaChunkPropDlg dialog;
  dialog.m_strCaption = text(c.caption);
  dialog.m_strApplyToAllText = text(c.applyToAllText);
  dialog.m_strLabel1 = text(c.label1);
  dialog.m_strLabel2 = text(c.label2);
  // Without an id the dialog keeps its own wording here, whereas the other texts become empty.
  if (c.noneText != 0) dialog.m_strNoneText = text(c.noneText);
  // The dialog's flag is the reverse of the choice's: it says that the check box is absent.
  dialog.m_bNoNoneCheck = c.noneCheck ? FALSE : TRUE;
  dialog.m_bHideFirst = c.hideFirst ? TRUE : FALSE;
  dialog.m_bHideSecond = c.hideSecond ? TRUE : FALSE;
  dialog.m_bShowText = c.showText ? TRUE : FALSE;
  dialog.m_bFirstNotAboveSecond = c.firstNotAboveSecond ? TRUE : FALSE;
  dialog.m_bSecondNotAboveFirst = c.secondNotAboveFirst ? TRUE : FALSE;
  dialog.m_nMin = c.minimum;
  dialog.m_nMax = c.maximum;
  dialog.m_nValue1 = c.value1;
  dialog.m_nValue2 = c.value2;
  dialog.m_bNone = c.none ? TRUE : FALSE;
  dialog.m_strText = c.text;
  dialog.m_nDefault1 = c.default1;
  dialog.m_nDefault2 = c.default2;
  dialog.m_bDefaultNone = c.defaultNone ? TRUE : FALSE;
  dialog.m_nReset1 = c.reset1;
  dialog.m_nReset2 = c.reset2;
  dialog.m_bResetNone = c.resetNone ? TRUE : FALSE;
  dialog.m_bApplyToAll = c.applyToAll ? TRUE : FALSE;
  if (dialog.DoModal() != IDOK) return false;
  c.value1 = dialog.m_nValue1;
  c.value2 = dialog.m_nValue2;
  c.none = dialog.m_bNone != 0;
  c.text = dialog.m_strText;
  c.applyToAll = dialog.m_bApplyToAll != 0;
  c.setDefault = dialog.m_bSetDefault != 0;
  c.resetRequested = dialog.m_bResetRequested != 0;
  return true;
}

bool COrkenna4View::RunNotePropertiesDialog(NotePropertiesChoice& c) {
  CStemPropDlg dialog;
  // The dialog is given the objects themselves and the two values below; duration index, dots and
  // accidentals are not preset here but are read back after OK.
  dialog.m_pDuration = c.duration;
  dialog.m_pStem = c.stem;
  dialog.m_pNote = c.note;
  dialog.m_nNotehead = c.notehead;
  dialog.m_nHalfBeam = c.halfBeam;
  if (dialog.DoModal() != IDOK) return false;
  c.notehead = dialog.m_nNotehead;
  c.halfBeam = dialog.m_nHalfBeam;
  c.allNoteheads = dialog.m_bAllNoteheads != 0;
  c.selectedNoteheads = dialog.m_bSelectedNoteheads != 0;
  c.durationIndex = dialog.m_nDurationIndex;
  c.dots = dialog.m_nDots;
  // The dialog holds accidentals as list numbers, which are converted to the score's values before
  // they are stored.
  c.accidAbove = CStemPropDlg::NumToAccid(dialog.m_nAccidAbove);
  c.accidBelow = CStemPropDlg::NumToAccid(dialog.m_nAccidBelow);
  // The kinds are copied as parallel arrays, so those of the choice need room for at least kKinds
  // entries.
  for (int kind = 0; kind < CStemPropDlg::kKinds; ++kind) {
    c.pageEnabled[kind] = dialog.m_bKindEnabled[kind] != 0;
    c.amount[kind] = dialog.m_result[kind];
    c.applyToAll[kind] = dialog.GetBoolValue(kind, 1) != 0;
  }
  return true;
}

// With a start chord the dialog opens on it, otherwise on the shared last chord, which
// RememberChord sets. The result goes into chord only after OK.
bool COrkenna4View::RunChordDialog(const CGuitarChordChunk* start, CGuitarChordChunk& chord,
                                   IPropertiesOwner* properties) {
  CGuchMainDlg dialog(-1, this);
  if (start != nullptr) {
    // The chooser opens on this chord: the first chooser's start from the
    // library is not wanted.
    CGuchMainDlg::m_lastguch.GetChord().m_alteration[0] = '\0';
    dialog.m_guch.SetChordDirect(start->GetChord(), start->GetDisplayMode());
    dialog.m_guch.SetViewMode(~0, start->GetViewMode());
  } else {
    dialog.m_guch.SetChordDirect(CGuchMainDlg::m_lastguch.GetChord(), CGuchMainDlg::m_lastguch.GetDisplayMode());
  }
  dialog.m_guch.SetDocProperties(properties);
  if (dialog.DoModal() != IDOK) return false;
  // The chord and its display mode are returned; the view mode, though taken from the start chord,
  // is not.
  chord.SetChordDirect(dialog.m_guch.GetChord(), dialog.m_guch.GetDisplayMode());
  return true;
}

// The tick is reported whatever the answer was, so the caller has to decide whether it counts
// after a refusal.
int COrkenna4View::AskEditorQuestion(const CString& title, const CString& text, const CString& check,
                                     unsigned int kind, bool& ticked) {
  CCheckedMessageBox box(this);
  const int answer = int(box.DoMessageBox(title, text, check, kind, 0));
  ticked = box.m_nChecked != 0;
  return answer;
}

// Replaces the shared chord that RunChordDialog starts from when it is given none; the display
// mode kept beside it is not changed.
void COrkenna4View::RememberChord(const CGuitarChunkData& chord) { CGuchMainDlg::m_lastguch.GetChord() = chord; }

void COrkenna4View::OnUpdateNextPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pContext != nullptr && !m_pContext->IsCurrentPageLast());
}

void COrkenna4View::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  // The page index is read only after Validate has succeeded. Pages count from 0, so the command
  // is off on the first page.
  pCmdUI->Enable(m_pContext != nullptr && m_pContext->Validate() && m_pContext->GetPageIndex() > 0);
}

void COrkenna4View::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Ends the temporary edit-shape tool. OnKeyDown also calls this before a Shift accelerator, so
  // the shift lock test keeps the real release from restoring a second time. The lock lives in the
  // shared palette, so the release need not be handed from the image pane to the score pane.
  if (nChar == kVkShift && thePal.IsSet(PAL_SHIFT_LOCK)) {
    thePal.RestoreState();
    thePal.Flags(PAL_SHIFT_LOCK, 0);
    thePal.RedrawCursor(false, false, false);
    UpdateAllViews();
  }
  CScrollZoomView::OnKeyUp(nChar, nRepCnt, nFlags);
}

// ---------------------------------------------------------------------------
// Mode commands

void COrkenna4View::SetEditingMode(uint32_t mode, bool update) {
  // Clears the whole group of tool modes and sets the new one in a single step, which keeps the
  // modes exclusive.
  thePal.Flags(PAL_TOOL_MODES, mode);
  thePal.RedrawCursor(false, false, false);
  if (update) UpdateAllViews();
}

// Remembers a single earlier mode, not a history. From insert, zoom saves insert; select then
// saves zoom, and select again returns to zoom. The next zoom command finds zoom itself saved, so
// the fallback below is needed to leave it.
void COrkenna4View::ToggleEditingMode(uint32_t mode) {
  if (!thePal.IsSet(mode)) {
    thePal.SetSavedTools(thePal.GetFlags() & PAL_TOOL_MODES);
    thePal.Flags(PAL_TOOL_MODES, mode);
  } else {
    thePal.Flags(PAL_TOOL_MODES, thePal.GetSavedTools());
    // Toggled off into itself: insert mode instead.
    if (thePal.IsSet(mode)) thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  }
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
}

void COrkenna4View::OnEmfModeInsert() { SetEditingMode(PAL_INSERT_MODE, true); }
void COrkenna4View::OnEmfModeDelete() { SetEditingMode(PAL_DELETE_MODE, true); }
void COrkenna4View::OnEmfArrow() { SetEditingMode(PAL_ARROW_MODE, true); }
// Switches the cursor but does not redraw the views, unlike the other mode commands.
void COrkenna4View::OnProgramChange() { SetEditingMode(PAL_PROGRAM_CHANGE_MODE, false); }
void COrkenna4View::OnEmfSelect() { ToggleEditingMode(PAL_SELECT_MODE); }
void COrkenna4View::OnImgzoom() { ToggleEditingMode(PAL_ZOOM_MODE); }
void COrkenna4View::OnEmfEditShape() { ToggleEditingMode(PAL_NUDGE_MODE); }

// Flips the flag first, so the notice can appear when hidden symbols are turned on but not when
// they are turned off.
void COrkenna4View::OnEmfModeHidden() {
  thePal.Flags(PAL_HIDDEN_SYMBOLS, thePal.IsSet(PAL_HIDDEN_SYMBOLS) ? 0 : PAL_HIDDEN_SYMBOLS);
  // Turned on: a notice says what hidden symbols are, until its box is
  // ticked.
  if (thePal.IsSet(PAL_HIDDEN_SYMBOLS) && g_Properties.GetOwner() != nullptr &&
      g_Properties->GetPropertyValue_bool(IDP_HIDDEN_NOTICE)) {
    CString text, check;
    text.LoadString(IDS_HIDDEN_NOTICE);
    check.LoadString(IDS_DO_NOT_SHOW_AGAIN);
    CWinApp* app = AfxGetApp();
    int ticked = 0;
    // The application name is the title; without an application or a name the title is empty.
    ChxMessageBox(app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "", text, check,
                  MB_OK | MB_ICONINFORMATION, &ticked);
    // The preference means that the notice is still wanted, so a tick stores false.
    g_Properties->SetPropertyValue_bool(IDP_HIDDEN_NOTICE, ticked == 0);
  }
  thePal.RedrawCursor(false, false, false);
  // The pages are laid out again before the redraw, whichever way the flag was changed.
  if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  Invalidate(TRUE);
  UpdateAllViews();
}

// Changes the flag alone: nothing already in the score is altered and no view is redrawn.
void COrkenna4View::OnEmfModeAutoBeams() {
  thePal.Flags(PAL_AUTO_BEAMS, thePal.IsSet(PAL_AUTO_BEAMS) ? 0 : PAL_AUTO_BEAMS);
}

void COrkenna4View::OnEmfModeAutoPunctuation() {
  thePal.Flags(PAL_AUTO_SPACING, thePal.IsSet(PAL_AUTO_SPACING) ? 0 : PAL_AUTO_SPACING);
}

// Leaves the palette in arrow mode with no command checked; Escape in OnKeyDown ends here.
void COrkenna4View::OnCancel() {
  thePal.Flags(PAL_TOOL_MODES, PAL_ARROW_MODE);
  thePal.UncheckAll(true);
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnUpdateEmfModeInsert(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_INSERT_MODE)); }
void COrkenna4View::OnUpdateEmfModeDelete(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_DELETE_MODE)); }
void COrkenna4View::OnUpdateEmfArrow(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_ARROW_MODE)); }
void COrkenna4View::OnUpdateProgramChange(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(thePal.IsSet(PAL_PROGRAM_CHANGE_MODE));
}
void COrkenna4View::OnUpdateEmfSelect(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(thePal.IsSet(PAL_SELECT_MODE));
}
void COrkenna4View::OnUpdateImgzoom(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetRadio(thePal.IsSet(PAL_ZOOM_MODE));
}
void COrkenna4View::OnUpdateEmfEditShape(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_NUDGE_MODE)); }
void COrkenna4View::OnUpdateEmfModeHidden(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_HIDDEN_SYMBOLS)); }
// A check mark and not a radio mark, since this switch stands beside the editing mode and does not
// replace it.
void COrkenna4View::OnUpdateEmfModeAutoBeams(CCmdUI* pCmdUI) { pCmdUI->SetCheck(thePal.IsSet(PAL_AUTO_BEAMS)); }
void COrkenna4View::OnUpdateEmfModeAutoPunctuation(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(thePal.IsSet(PAL_AUTO_SPACING));
}

// ---------------------------------------------------------------------------
// Quick keys

void COrkenna4View::QuickToggle(unsigned int command) {
  // The first press picks the command and goes to insert mode; further presses swap insert and
  // delete. From another tool mode, a press returns to insert with the command kept.
  if (thePal.GetActiveCommand() != command) {
    thePal.UncheckAll(true);
    thePal.UpdateCommandsState(command);
    OnEmfModeInsert();
  } else if (thePal.IsSet(PAL_INSERT_MODE | PAL_DELETE_MODE)) {
    // Insert becomes delete and delete insert.
    const uint32_t swapped = (thePal.GetFlags() & (PAL_INSERT_MODE | PAL_DELETE_MODE)) ^ (PAL_INSERT_MODE | PAL_DELETE_MODE);
    // Exclusive-or with both bits turns the one that is set into the other: insert ^ (insert |
    // delete) leaves delete. This relies on just one of the two being set; with both set the
    // result would be neither.
    thePal.Flags(PAL_INSERT_MODE | PAL_DELETE_MODE, swapped);
  } else {
    OnEmfModeInsert();
  }
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnQkTie() { QuickToggle(kTieCommand); }
void COrkenna4View::OnQkDot() { QuickToggle(kDotCommand); }

void COrkenna4View::OnQkBeam() {
  // Does nothing unless a command from 16404 to 16408 is active.
  if (thePal.IsCommandActive(16404, 16408) == 0) return;
  if (thePal.IsOn(kBeamFirst))
    thePal.UpdateCommandsState(kBeamSecond);
  else if (thePal.IsOn(kBeamSecond))
    thePal.UpdateCommandsState(kBeamThird);
  else
    thePal.UpdateCommandsState(kBeamFirst);
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnQkSingleCluster() {
  // Turns the cluster command on unless it is already on; a second press goes back to the last
  // duration chosen.
  if (thePal.IsCommandActive(16400, kClusterCommand) == 0 || !thePal.IsOn(kClusterCommand))
    thePal.UpdateCommandsState(kClusterCommand);
  else
    thePal.UpdateCommandsState(thePal.GetLastDuration());
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
}

// Successive presses differ: the first enters delete mode; the next, with a command still active,
// puts that command aside; with none active the stored palette state is brought back.
void COrkenna4View::OnQkDelete() {
  if (!thePal.IsSet(PAL_DELETE_MODE)) {
    OnEmfModeDelete();
  } else if (thePal.GetActiveCommand() != 0) {
    // Stored before unchecking, so the next press has something to restore. The temporary tool
    // under Shift uses the same store and restore calls.
    thePal.StoreState();
    thePal.UncheckAll(true);
  } else {
    thePal.RestoreState();
  }
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
}
