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
#include "score-model/structure/CDrumSet.h"

class CBracketingInfo;
class CDrumSet;
class CDrumData;
class CDrumPatternList;
class CPart;
class CPageInfo;
class CPageInfoManager;
class CScore;
class CScoreSetup;
class CSystemSetup;
class CClipboard;
class CMidiTrack;
class CDC;
class CPageInfoManager;
class CGuitarChordChunk;
class CGuitarChunkData;
class IPropertiesOwner;
class CScoreContext;
class CSelectionRect;
class CDurationChunk;
class CNoteChunk;
class CStemChunk;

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

// The staff properties dialog's values. The controller fills the staff's
// name, a copy of its percussion map, whether a laid-out staff was picked,
// the kind entry to select (by its four values, or the custom tablature
// entry with its strings) and whether a tablature is asked for; the dialog
// gives back the user's choices: the range (0 all staves, 1 this staff, 2
// this staff from the picked line on, 3 this staff on the picked line) and
// each group that is to change.
struct StaffPropertiesChoice {
  static constexpr int kMaxStrings = 20;
  CString name;
  CDrumSet drumSet;
  bool laidOut = false;
  bool selectByKind = false;  // select the entry of (lines, param5, param6, kind)
  bool selectCustom = false;  // select the custom tablature entry
  int lines = 5;
  int param5 = 32768;
  unsigned long param6 = 0;
  int kind = 0;  // 0 normal, 1 percussion, 2 tablature
  int strings = 6;
  int pitches[kMaxStrings] = {76, 71, 67, 62, 57, 52, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
  bool makeTablature = false;

  int applyTo = 1;
  bool visibility = false;
  bool show = false;
  bool spacing = false;
  bool setBarsPerLine = false;
  int barsPerLine = 4;
  bool changeType = false;
  bool rebuildTablature = true;
  bool drumSetChanged = false;
};

// The note properties dialog's values. The controller gives the note value
// (a stem or a rest), the stem (none for a rest), the note whose head may
// change (none for a rest, a whole note or a breve), the note's head and
// the half-beam direction; the dialog gives back the user's choices and,
// per playback amount (0 staccato, 1 tenuto, 2 fermata, 3 accent), whether
// its page applies, the stored byte and its apply-to-all check.
struct NotePropertiesChoice {
  CDurationChunk* duration = nullptr;
  CStemChunk* stem = nullptr;
  CNoteChunk* note = nullptr;
  int notehead = 0;
  int halfBeam = 0;

  bool allNoteheads = false;
  bool selectedNoteheads = false;
  int durationIndex = 0;
  int dots = 0;
  int accidAbove = 0;  // accidental codes
  int accidBelow = 0;
  bool pageEnabled[4] = {false, false, false, false};
  unsigned char amount[4] = {0, 0, 0, 0};
  bool applyToAll[4] = {false, false, false, false};
};

// The playback values dialog: how the controller configures it (string
// identifiers of the title, the apply-to-all text and the two labels; which
// controls show; the range; the values, defaults and factory values) and
// what the user chose (values, none, text, apply to all, set as default,
// whether the factory values were made the defaults).
struct ValuePropertiesChoice {
  unsigned int caption = 0, applyToAllText = 0, label1 = 0, label2 = 0, noneText = 0;
  bool hideFirst = false, hideSecond = false, noneCheck = false, showText = false;
  bool firstNotAboveSecond = false, secondNotAboveFirst = false;
  int minimum = 0, maximum = 0;
  int value1 = 0, value2 = 0;
  bool none = false;
  CString text;
  int default1 = 0, default2 = 0;
  bool defaultNone = false;
  int reset1 = 0, reset2 = 0;
  bool resetNone = false;

  bool applyToAll = false;
  bool setDefault = false;
  bool resetRequested = false;
};

// The barline dialog: what the controller withholds and the values, which
// the user's choice replaces.
struct BarlinePropertiesChoice {
  bool enableLock = true, enableSplit = true, enableTimes = false;
  int lockIndex = 0;   // 0 locked to the time signature, 1 not
  int param2Index = 0;  // the barline's break mode, 0 to 2
  bool hidden = false;
  bool split = false;
  int timesIndex = 0;  // plays - 2
};

// The tuplet dialog: the ratio, the text shown and the hidden state with
// their scopes (text: 0 this tuplet, 1 every tuplet of the ratio; hidden: 0
// this tuplet, 1 with the following ones).
struct TupletPropertiesChoice {
  int actual = 3, normal = 2;
  bool numberOnly = false;
  int textScope = 0;
  bool hidden = false;
  int hiddenScope = 0;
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
  // Runs the automatic drum track dialog on a copy of the score's pattern
  // sequence and drum part. Its answer: IDOK (the sequence and the part as
  // the dialog left them), 2125 (edit the pattern, loaded with its events),
  // 2126 (make a new pattern) or IDCANCEL. A view without the dialog
  // answers IDCANCEL.
  virtual int RunAutoDrumTrackDialog(CDrumPatternList&, CPart*& /*part*/, CDrumData& /*pattern*/) { return 2; }
  // Opens a new document that edits the pattern.
  virtual void EditDrumPatternInNewDocument(const CDrumData&) {}
  // Opens a new drum score to record a new pattern in.
  virtual void NewDrumPatternDocument() {}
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
  // The view was scrolled by the auto-scroll timer: its next paint leaves
  // out the highlight and band pass (the controller draws the band after).
  virtual void SkipHighlightOnce() {}
  // Has the view paint what it must repaint now, not after the events
  // already waiting.
  virtual void UpdateEditorWindow() {}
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
  // The staff properties dialog: 1 for OK (the choice then holds the
  // user's values, the kind in lines, param5, param6 and kind and custom
  // strings in strings and pitches), 2014 for the spacing dialog instead, 2
  // for Cancel. A view without the dialog cancels.
  virtual int RunStaffPropertiesDialog(StaffPropertiesChoice&) { return 2; }
  // The small symbol dialogs, each true on OK with the values replaced:
  // an arpeggio's spread (with apply to all and set as default), a key
  // signature (accidental count and kind, and whether the change shows), a
  // time signature (numerator, denominator, whether the change shows), a
  // trill's speed (with apply to all), a barline and a tuplet.
  virtual bool RunArpeggioDialog(int&, bool&, bool&) { return false; }
  virtual bool RunKeySignatureDialog(int&, int&, bool&) { return false; }
  virtual bool RunTimeSignatureDialog(int&, int&, bool&) { return false; }
  virtual bool RunTrillDialog(int&, bool&) { return false; }
  virtual bool RunBarlineDialog(BarlinePropertiesChoice&) { return false; }
  virtual bool RunTupletDialog(TupletPropertiesChoice&) { return false; }
  // Opens the MIDI event editor on the program change in effect on the
  // track at the time (ticks), making one there, undoably, when there is
  // none; voice picks the staff's instrument (0 to 3) for a new one. A
  // view without the editor does nothing.
  virtual void EditProgramChange(CMidiTrack*, long /*time*/, int /*voice*/) {}
  // The playback values dialog; true on OK.
  virtual bool RunValueDialog(ValuePropertiesChoice&) { return false; }
  // The note properties dialog; true on OK.
  virtual bool RunNotePropertiesDialog(NotePropertiesChoice&) { return false; }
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
