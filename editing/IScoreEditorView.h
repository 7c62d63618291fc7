// IScoreEditorView: what the editing context (CScoreContext) needs of the
// score view that owns it: a drawing context outside the paint cycle, the
// view's redraws, whether it shows print preview or is the image pane of a
// split window, and, as for every in-place text editor, the caret timer and
// the text styles. The score view implements it.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

#include "editing/ITextEditorView.h"
#include "framework/foundation/CRect.h"

class CBracketingInfo;
class CDrumSet;
class CPageInfo;
class CPageInfoManager;
class CScore;
class CScoreSetup;
class CSystemSetup;
class CClipboard;
class CDC;
class CPageInfoManager;
class CGuitarChordChunk;
class CGuitarChunkData;
class IPropertiesOwner;
class CScoreContext;
class CSelectionRect;

// The score header as its dialog shows and returns it: the score's title
// and composer, the current part's name, whether the part's first page
// shows the title and the composer, and the two texts' fonts and colours.
struct ScoreHeaderFields {
  CString title;
  CString composer;
  CString partName;
  int showTitle = 0;
  int showComposer = 0;
  LOGFONTA titleFont{};
  LOGFONTA composerFont{};
  COLORREF titleColor = 0;
  COLORREF composerColor = 0;
};

// What the unify dialog chose: which signatures, clefs and spacing are made
// alike across the part, and from which model.
struct UnifyScoreChoice {
  bool keySignatures = false;
  bool keyOnFirstMeasure = true;  // else on the first staff
  bool timeSignatures = false;
  bool clefs = false;
  bool clefOption = false;
  bool spacing = false;
  bool spacingOnPartFirstBar = false;  // else the current line's first bar
};

// The format dialog's values: the caller fills them (distances in the
// display unit), the dialog gives back the user's choices.
struct FormatScoreChoice {
  int barsPerLine = 0;
  bool setBarsPerLine = false;
  bool respace = false;
  bool setIndent = false;
  bool setDistances = false;
  bool setScale = false;
  double indent = 0.0;
  double topDistance = 0.0;
  double bottomDistance = 0.0;
  double systemDistance = 0.0;
  int scale = 100;
  int optimalScale = 100;
  CString unit;
};

class IScoreEditorView : public ITextEditorView {
 public:
  // A device context for drawing outside the paint cycle, and its release;
  // GetDrawingContext may answer null (then nothing is drawn).
  virtual CDC* GetDrawingContext() = 0;
  virtual void ReleaseDrawingContext(CDC* dc) = 0;
  // Updates the rulers and invalidates the whole view.
  virtual void InvalidateView() = 0;
  // Redraws every view of the document.
  virtual void UpdateAllViews() = 0;
  virtual bool IsInPrintPreview() const { return false; }
  // The document's MIDI rendering plays: nothing is inserted or deleted.
  virtual bool IsScorePlaying() const { return false; }
  // The view is the first of two panes: it shows the scanned page images.
  virtual bool IsImagePane() const { return false; }
  // Runs the bracket dialog modally on the snapshot; true on OK. A view
  // without the dialog answers false and the snapshot stays unchanged.
  virtual bool RunBracketDialog(CBracketingInfo&) { return false; }
  // Runs the drum-set dialog on the map, showing the row for the number of
  // staff lines; true on OK, with the map as the dialog left it. A view
  // without the dialog answers false and the map stays unchanged.
  virtual bool RunDrumSetDialog(CDrumSet&, int /*lines*/) { return false; }
  // Runs the add-empty-pages dialog with the lines to add and the bars per
  // line; true unless cancelled, with the chosen values. A view without the
  // dialog answers false.
  virtual bool RunAddEmptyPagesDialog(int& /*lines*/, int& /*barsPerLine*/) { return false; }
  // Runs the score header dialog on the fields; true on OK, with the fields
  // as the dialog left them. A view without the dialog answers false.
  virtual bool RunScoreHeaderDialog(ScoreHeaderFields&) { return false; }
  // Runs the text-styles dialog for the score with style shown first (the
  // style list, New and Delete disabled when locked) and applies it as one
  // undo step; the chosen style's index, or -1 when cancelled. A view
  // without the dialog answers -1.
  virtual int RunTextStyleDialog(int /*style*/, bool /*locked*/) { return -1; }
  // Runs the new-score dialog in its part mode for the score; true on OK,
  // with the chosen page template, settings, staves and page templates. A
  // view without the dialog answers false.
  virtual bool RunNewPartDialog(CScore*, CPageInfo&, CScoreSetup&, CSystemSetup&, CPageInfoManager&) {
    return false;
  }
  // The view's client rectangle and scroll position (zoomed units); empty
  // and (0, 0) for a view without a window.
  virtual CRect GetEditorClientRect() { return CRect(0, 0, 0, 0); }
  virtual CPoint GetEditorScrollPosition() { return CPoint(0, 0); }
  // Scrolls the view (and the other pane of a split window) so that the
  // zoomed point becomes its top left.
  virtual void ScrollEditorTo(CPoint) {}
  // Has the view repaint a rectangle of zoomed coordinates.
  virtual void InvalidateZoomedRect(const CRect&) {}
  // Multiplies the zoom by factor, keeping the point (unzoomed score
  // coordinates) where it is.
  virtual void ZoomEditorToPoint(CPoint, double) {}
  // A command handled at once (sent) or after the present event (posted),
  // as if chosen from a menu.
  virtual void SendEditorCommand(unsigned int) {}
  virtual void PostEditorCommand(unsigned int) {}
  // Asks the user an OK/Cancel question (string-table message); true for
  // OK. A view without windows answers OK.
  virtual bool ConfirmEditorMessage(unsigned int) { return true; }
  // The format dialog; its result (1 OK, 2 cancelled). A view without
  // windows cancels.
  virtual int RunFormatScoreDialog(FormatScoreChoice&) { return 2; }
  // Tells the user something (string-table message, OK only).
  virtual void ShowEditorMessage(unsigned int) {}
  // Zooms so that the band fills the view.
  virtual void ZoomEditorToRect(CSelectionRect*) {}
  // The application's score clipboard, shared by every document; null
  // where there is none (nothing is then copied or pasted).
  virtual CClipboard* GetScoreClipboard() { return nullptr; }
  // Opens another window on the same document and answers its editing
  // context; null where no window can be made.
  virtual CScoreContext* OpenEditorInNewWindow() { return nullptr; }
  // The score dialogs the controller opens through its view; each answers
  // false when cancelled or where there is no dialog.
  // The endings a barline opens (bit i: ending i + 1).
  virtual bool RunEndingDialog(unsigned long&) { return false; }
  // A performance direction's text.
  virtual bool RunExpressionDialog(CString&) { return false; }
  // A metronome mark: the beat unit's note value, its dots, beats a minute.
  virtual bool RunTempoDialog(int&, int&, int&) { return false; }
  // The page setup dialog on a part's templates (parts: how many the score
  // has; automatic: not shown, recognised pages centred on the paper).
  // Answers 1 for OK, 2 for Cancel, 20900 for Apply; on OK and Apply the
  // templates hold the choice and allParts the all-parts box.
  virtual int RunPageSetupDialog(CPageInfoManager&, int, bool, int&) { return 2; }
  // The unify dialog (largestStaves: the most staves of any part); true on
  // OK with the choice filled.
  virtual bool RunUnifyDialog(int /*largestStaves*/, UnifyScoreChoice&) { return false; }
  // The document's during-operation flag, which keeps its views from
  // drawing the score while a job changes it.
  virtual bool IsDocumentDuringOperation() const { return false; }
  virtual void SetDocumentDuringOperation(bool) {}
  // The chord chooser, started from start when given, else from the last
  // chord chosen; chord (its chord record and display form) is the answer,
  // properties the document settings it reads.
  virtual bool RunChordDialog(const CGuitarChordChunk*, CGuitarChordChunk&, IPropertiesOwner*) { return false; }
  // Makes the chord the one the chooser starts from next time.
  virtual void RememberChord(const CGuitarChunkData&) {}
  // A question with a check box: title, text, the check box's text and the
  // message-box kind; the answer's button code, and whether the box was
  // ticked. A view without windows answers no (7).
  virtual int AskEditorQuestion(const CString&, const CString&, const CString&, unsigned int, bool&) { return 7; }
};
