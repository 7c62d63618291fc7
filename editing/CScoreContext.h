// CScoreContext: the editing controller of one score view. It sits between
// the view (IScoreEditorView) and the document's score: it resolves the
// current page, line and staff of the view's part from indices whenever the
// score's layout stamp moved (Validate), owns the view's drawing context,
// the selection, the note preview and the in-place text editor, highlights
// the symbol under the pointer, and turns editing requests into undoable
// operations on the score through the document's operator.
//
// The current objects are derived: any index may be set and the stamp
// cleared; Validate then rebuilds the pointers, and a re-resolution always
// forgets the current symbol. Validate answers false when the score has no
// laid-out page or the current page has no line; every entry point then does
// nothing. The palette's mode word (thePal) says which modes are on.
//
// Every change goes through the operator: an entry point opens its own
// operation (nested inside a caller's when one is open), and, when the
// palette's automatic spacing is on, re-spaces the bar it changed before it
// finishes. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor-selection/CPointEx.h"
#include "score-model/elements/CEditShapePoint.h"
#include "framework/foundation/CRect.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/IScoreContext.h"

class CChunk;
class CChunkListManager;
class CQZRuler;
class CLongChunkData;
class CMeasure;
class CPart;
class CProgressInterface;
class CPageInfoManager;
class CQVFPage;
class CQVFStaff;
class CStaffPropRect;
class CQVFSystem;
class CScore;
class CScoreIdGenerator;
class CScoreOperator;
class CSelection;
class CSelectionRect;
class CShadowNote;
class CStaff;
class CStaffRect;
class CSystem;
class CSystemManager;
class CBarlineChunk;
class CExpressionChunk;
class CGuitarChordChunk;
class CDurString;
class CBitmap;
class CDC;
class CDurationChunk;
class CNoteChunk;
class CRestChunk;
class CVerticalEventChunk;
class CStemChunk;
class CTextData;
class CTextEditor;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class COperation;
class IScoreEditorView;

class CScoreContext : public IScoreContext {
 public:
  // Why the text editor is open: 0 none, 1 a new text, 2 an existing text,
  // 3 to 12 lyric line 0 to 9 (line = reason - 3).
  typedef int EditingReason;
  enum : EditingReason { kNotEditing = 0, kNewText = 1, kExistingText = 2, kLyricLine0 = 3, kLyricLine9 = 12 };

  // Index of the last line of a page, for SetCurrentPosition.
  static const int kLastLine = 0x7fffffff;

  // Everything current is empty, the indices 0, the stamp 0
  // (stale); an empty selection; the drawing context bound to the score's
  // text styles and the document's properties.
  CScoreContext(CScore* score, CScoreOperator* op, IScoreEditorView* view);
  // Deletes the text editor, the selection and the note preview;
  // the score, operator and view stay.
  ~CScoreContext() override;
  CScoreContext(const CScoreContext&) = delete;
  CScoreContext& operator=(const CScoreContext&) = delete;

  // ---- Current objects
  // True at once when the stamp is the score's; otherwise re-resolves.
  bool Validate() override;
  // The indices of the current page (among all pages of the score), line on
  // it and staff in it; the stamp is cleared so that Validate resolves them.
  void SetCurrentPosition(int page, int line, int staff);
  CPart* GetPart() const { return m_pPart; }
  CQVFPage* GetPage() const { return m_pPage; }
  CQVFSystem* GetSystem() const { return m_pSystem; }
  CQVFStaff* GetStaff() const { return m_pStaff; }
  int GetPageIndex() const { return m_nPage; }
  int GetSystemIndex() const { return m_nSystem; }
  int GetStaffIndex() const { return m_nStaff; }
  CStaffRect* GetCurrentSymbol() const { return m_pStaffRect; }
  CScoreDC* GetScoreDC() { return &m_DC; }
  CScore* GetScore() const { return m_pScore; }
  CScoreOperator* GetOperator() const { return m_pOperator; }
  CSelection* GetSelection() const { return m_pSelection; }

  // The view's zoom (device units per 100 layout units); clears the stamp
  // and makes the image pane's zoomed page images again.
  void SetZoom(double zoom);
  double GetZoom() const { return m_DC.GetZoom(); }
  // The zoomed page images of the image pane: emptied (the bitmaps
  // deleted), then one empty slot list per page when the view is the image
  // pane; page drawing fills the slots.
  void RecreateZoomedImages();
  void RemoveZoomedImages();
  const std::vector<std::vector<CBitmap*>>& GetZoomedImages() const { return m_ZoomedImages; }

  // ---- Drawing (the view's paint)
  // All pages of the score that meet the clip (zoomed units), then the text
  // editors; printing, print preview and painting for a picture render for
  // output, in black unless the application prints in colour.
  void DrawScore(CDC* dc, CRect& clip);
  // The page images instead of the score (the image pane).
  void DrawImages(CDC* dc, CRect& clip);
  // The size of all pages placed by the view mode, zoomed; (0, 0) when
  // nothing is laid out.
  CSize GetWorkspaceDimension();
  // The current page's size and origin in layout units; zero without one.
  CSize GetCurrentPageDimension();
  CPoint GetCurrentPageOrigin(bool zoomed);
  // A drawing context of the view for drawing outside the paint cycle (null
  // without one), given back with ReleaseDC; UpdateView updates every view
  // of the document.
  CDC* GetDrawingContext();
  void ReleaseDC(CDC* dc);
  void UpdateView();
  // The current page's template name and size description; "?" without a page.
  CString GetCurrentPageTemplateName();
  CString GetCurrentPageTemplateSizeDescription();
  // Set while the score is drawn into a picture for the clipboard.
  void SetPaintForBitmap(bool on) { m_bPaintForBitmap = on; }
  // The whole current line drawn as active (the line dialogs), the spacing
  // marks shown, and the two controller lanes.
  void SetSystemMode(bool on) { m_bSystemMode = on; }
  void SetSpacingMode(bool on) { m_bSpacingMode = on; }
  void SetControllerViews(bool velocity, bool tempo) {
    m_bVelocityView = velocity;
    m_bTempoView = tempo;
  }
  // Either lane is shown (the edit cursor is then the lane's).
  bool IsGrCtVisible() const { return m_bVelocityView || m_bTempoView; }
  bool ShouldShowGrCtCursor() const { return IsGrCtVisible(); }

  // ---- The lanes' mode byte: the low four bits how the lane shows (0
  // invisible, 1 background, 2 foreground, 3 foreground transparent), the
  // high four bits what it shows (0x10 velocity, 0x20 tempo).
  enum : uint8_t {
    kGrCtInvisible = 0, kGrCtBackground = 1, kGrCtForeground = 2, kGrCtForegroundTransparent = 3,
    kGrCtVelocity = 0x10, kGrCtTempo = 0x20
  };
  uint8_t GrCtGetMode() const { return m_nGrCtMode & 0x0f; }
  uint8_t GrCtGetData() const { return m_nGrCtMode & 0xf0; }
  bool GrCtIsInvisible() const { return GrCtGetMode() == kGrCtInvisible; }
  bool GrCtIsBackground() const { return GrCtGetMode() == kGrCtBackground; }
  bool GrCtIsForeground() const { return GrCtGetMode() == kGrCtForeground; }
  bool GrCtIsForegroundTransparent() const { return GrCtGetMode() == kGrCtForegroundTransparent; }
  bool GrCtIsForegroundAny() const { return GrCtIsForeground() || GrCtIsForegroundTransparent(); }
  bool GrCtIsVelocity() const { return GrCtGetData() == kGrCtVelocity; }
  bool GrCtIsTempo() const { return GrCtGetData() == kGrCtTempo; }
  bool GrCtCanVelocity() const { return GrCtGetData() != kGrCtVelocity; }
  bool GrCtCanTempo() const { return GrCtGetData() != kGrCtTempo; }
  void GrCtSetVelocity() { m_nGrCtMode = static_cast<uint8_t>(GrCtGetMode() | kGrCtVelocity); }
  void GrCtSetTempo() { m_nGrCtMode = static_cast<uint8_t>(GrCtGetMode() | kGrCtTempo); }
  void GrCtUnsetVelocity() { m_nGrCtMode = GrCtGetMode(); }
  void GrCtUnsetTempo() { m_nGrCtMode = GrCtGetMode(); }
  // A foreground lane takes the mouse: on entering one the palette stores
  // its tools and puts them all aside (no mode, nothing checked); on leaving
  // the foreground it takes them back. The edit cursor is reloaded.
  void GrCtSetMode(uint8_t mode);

  // ---- What page drawing asks (IScoreContext)
  bool IsPrinting() const override;
  bool IsInPrintPreview() const override;
  ILaidOutPage* GetCurrentPage() const override;
  ILaidOutLine* GetCurrentLine() const override;
  ILaidOutStaff* GetCurrentStaff() const override;
  bool DrawStaffAsActive(const ILaidOutStaff* staff) const override;
  bool IsInNudgeMode() const override;
  bool IsInHiddenSymbolsMode() const override;
  bool IsInPropertiesMode() const override;
  bool IsShapeEditing() const override;
  bool ShowsSystemHighlight() const override { return m_bSystemMode; }
  bool ShowsSpacing() const override { return m_bSpacingMode; }
  bool ShowsVelocityControllers() const override { return m_bVelocityView; }
  bool ShowsTempoController() const override { return m_bTempoView; }

  // ---- Layout
  // The current part's pages broken again (every part's while nothing is
  // current), then Validate.
  void RearrangePages();
  // The same after an insertion click: when it changed one bar only (see
  // NoteEditedBar), the layout starts again near that bar and keeps what
  // the change does not reach.
  void RearrangePagesAfterInsertion();
  // Records a bar the current insertion click changes: the first one, or
  // none once a second bar is recorded (the whole part is laid out then).
  void NoteEditedBar(const CMeasure* measure);

  // ---- Voices the staves use (CScoreContextVoiceUsage.cpp)
  // used[i][v] := 1 when the staff at place i of the current part's staff
  // list (below 100) holds voice v in the current line, or anywhere in the
  // part; every other entry of the 100 rows 0.
  void GetVoiceUsageInSystem(int used[][4]);
  void GetVoiceUsageInPart(int used[][4]);

  // ---- Pages (CScoreContextNavigation.cpp)
  // The next or previous page of the score becomes current (not below the
  // first; Validate keeps the index on the last).
  void NextPage();
  void PrevPage();
  // Whether the current page is the last of the score's pages.
  bool IsCurrentPageLast();
  // The current page's place among the laid-out pages, zoomed.
  CSize GetCurrentPagePos();
  // What GoTo jumps to: a part, a page or a bar (numbers from 1).
  enum EnumGoTo { kGoToPart = 0, kGoToPage = 1, kGoToBar = 2 };
  // The first page of the part, the page, or the line that holds the bar
  // in the current part becomes current and is shown; a number that names
  // nothing changes nothing.
  void GoTo(EnumGoTo kind, int value);
  // The go-to dialog, filled with the current part, page and first bar of
  // the current line and their limits; on OK the jump, in a new window of
  // the document when the user asked for one.
  void GoTo();
  // Moves the selected notes and rests by steps staff positions, one undo
  // step; the pages are broken again.
  void MassPitchChange(int steps, int staffShift);
  // Stepping through the score one part, page or line at a time. The next
  // line is the next one on the page or the first of the following page
  // (which may belong to the next part); the next page is the part's next
  // page or the first page of the next part; the next part starts at its
  // first page. Stepping back mirrors this and lands on the last line of
  // the previous page. A step with nowhere to go does nothing; otherwise
  // the new position is shown.
  bool HasPrevPart();
  bool HasNextPart();
  bool HasPrevPage();
  bool HasNextPage();
  bool HasPrevSystem();
  bool HasNextSystem();
  void ChangeToPrevPart();
  void ChangeToNextPart();
  void ChangeToPrevPage();
  void ChangeToNextPage();
  void ChangeToPrevSystem();
  void ChangeToNextSystem();
  // Has the view repaint the score.
  void InvalidateView();

  // ---- Scrolling to the current line or staff (CScoreContextNavigation.cpp)
  // The view scrolls so that the current line (staff) shows: x is a layout
  // position on the page the view should reach. Without a visible
  // rectangle (zoomed, the client area moved by the scroll position) the
  // line's top left becomes the view's; with one, the view moves only along
  // the axes where the line lies outside it.
  void ShowCurrentSystem(int x, CRect* visible);
  void ShowCurrentStaff(int x, CRect* visible);
  // The rectangle's page, line and staff become current and are shown (the
  // whole line, or the staff); nothing when onlyCurrentPart and the
  // rectangle lies in another part. Without visible: the view's client
  // area moved by its scroll position.
  void ShowStaffRect(CStaffRect* rect, bool onlyCurrentPart, CRect* visible, bool wholeLine);
  void ShowStaffRect(CStaffRect* rect, bool onlyCurrentPart, bool wholeLine);
  // The rectangle becomes the current symbol and its staff, line and page
  // the current ones (the stamp kept).
  void SetCurrentFromRect(CStaffRect* rect);

  // The point of the scanned page image behind a zoomed score point: by the
  // rectangle recognition recorded for the measure under it on the current
  // staff, with imagePage that rectangle's image page; the point itself and
  // -1 when no measure there has one.
  CPoint GetPosForZoomWnd(const CPoint& p, int& imagePage);

  // ---- Rulers (CScoreContextNavigation.cpp)
  // Marker kinds (high byte of a marker's identifier; the low byte is the
  // staff's number in the line).
  enum : unsigned int {
    kRulerLeftIndent = 256, kRulerRightIndent = 512, kRulerStaffNames = 768, kRulerLineTop = 1024,
    kRulerStaffTop = 1280, kRulerStaffBottom = 1536, kRulerBottomSpace = 1792, kRulerFitTop = 2048,
    kRulerFitBottom = 2304, kRulerTitle = 2560, kRulerComposer = 2816, kRulerFitLeft = 3072, kRulerFitRight = 3328
  };
  // Both rulers refilled with the markers of the current page, line and
  // staves (none on the image pane, while painting a picture, or in the
  // hand and zoom modes).
  void UpdateRulers(CQZRuler& vertical, CQZRuler& horizontal);
  // A released marker applied as one undoable step (positions in page
  // units from the page's top left); the pages are broken again.
  void OnRulerChange(int id, int position);
  // Page setup of the current part through the view's page setup dialog;
  // automatic: centres recognised pages on the paper without showing it
  // (nothing for a part without recognised pages). On OK or Apply the
  // templates go to the current part, or to every part when the dialog's
  // all-parts box is set, keeping the line breaks, as one undoable
  // operation run as a progress job; all parts are then broken into pages
  // again. False only after Apply.
  bool PageSettings(bool automatic);

  // ---- Hit testing and highlighting
  // The page under q's layout point becomes current when it is another valid
  // page; answers whether the current page changed.
  bool FindActivePage(CPointEx& q);
  // The staff under q (the closest one when closest), then the symbol under
  // q on the current staff that accepts the palette's tool, which is
  // highlighted and made current. Nothing in the image pane. Answers whether
  // the current staff changed.
  bool FindActiveOnPage(const CPointEx& q, bool closest, unsigned long flags);
  // Draws the rectangle's symbol highlighted (on) or normal through a
  // drawing context of the view, only on the current staff when asked (and
  // when the application marks the active staff).
  void Hilight(CStaffRect* rect, int on, bool onlyCurrentStaff) override;
  // The current symbol drawn highlighted again (after a paint).
  void HilightCurrent();
  // Fills the manager from the selection's chunks on the staff, sorted;
  // false when the selection holds no chunks or fewer than minimum remain
  // after any step.
  bool CreateChunkManager(CSelection* selection, CStaff* staff, CChunkListManager& manager, int minimum);

  // ---- Spanning symbols and staves
  // A new ossia staff above or below the staff under p (zoomed point) whose
  // ossia covers the clicked bar; the pages are broken again.
  void InsertOssia(const CPoint& p, bool above);
  // A long pedal line from the band's begin to its end on the current staff
  // (subtype 7 for command 16535, else 8), its base the lower and its height
  // the distance of the two points' heights.
  void InsertLongPedal(CSelection* selection, int command, bool hidden);
  // Spanning symbols over the selection's notes on the current staff
  // (CScoreContextSpanning.cpp), one undo step each; below the notes when
  // the band was dragged upwards. Slurs and crescendo words and hairpins
  // need two stems, the others one; a command of another kind does nothing.
  void InsertSlur(CSelection* selection, bool hidden);
  void InsertDynamic(CSelection* selection, unsigned int command, bool hidden);
  void InsertDynamicHarpin(CSelection* selection, unsigned int command, bool hidden);
  void InsertTempo(CSelection* selection, unsigned int command, bool hidden);
  void InsertTrill(CSelection* selection, bool hidden);
  void InsertAll8(CSelection* selection, unsigned int command, bool hidden);
  // A tuplet over the selected events of one measure: the command's ratio,
  // or first:second for the custom tuplet.
  void InsertRythmicGroup(CSelection* selection, unsigned int command, int first, int second, bool hidden);
  // Offers to put the same tuplet over every group of the score with the
  // pattern's rhythm (while the document setting allows the offer); the
  // user's yes is one action.
  void AutoTuplets(const CDurString& pattern, int first, int second, const std::string& text);
  // One arpeggio per staff from the first staff with selected notes down
  // to the last one in a row, their events levelled and the pieces joined.
  void InsertArpeggio(CSelection* selection, bool ignored);
  // A pedal step in the pedal line of the piece rect, at layout x.
  void InsertLongPedalStep(CStaffRect* rect, int x);
  // The stem's two-note tremolo with strokes beams: changed when it has one,
  // else made with its partner (beams of both removed); nothing without one.
  void InsertLongTremolo(CStemChunk* stem, int strokes);
  // A jump symbol on the barline, of the kind the palette command stands
  // for (any other command: d.c. al coda), shown or hidden; one action.
  void InsertJumpSymbol(CBarlineChunk* barline, unsigned int command, bool hidden);
  void DeleteLongTremolo(CStemChunk* stem);
  // The three records of a spanning symbol on the start measure's staff,
  // inside the caller's operation: the data of dataType and subtype, its
  // start marker at (m1, pos1) and end marker at (m2, pos2). The data, or
  // null when it could not be made.
  CLongChunkData* InsertLongSymbolBegEnd(unsigned long dataType, unsigned long startType, unsigned long endType,
                                         CMeasure* m1, int pos1, CMeasure* m2, int pos2, int subtype);
  // A free text at layout x on the current staff at the height pitchEx.
  void InsertText(int x, int pitchEx, const CTextData& text);

  // ---- In-place text editing
  // A new text at q (reason 1).
  void StartTextEditing(const CPointEx& q, EditingReason reason);
  // The text chunk of rect (reason 2), the caret placed at q; the chunk is
  // not drawn while it is edited.
  void StartTextEditing(const CPointEx& q, CStaffRect* rect, EditingReason reason);
  // Lyric line reason - 3 of rect's vertical event.
  void StartLyricEditing(CStaffRect* rect, EditingReason reason);
  // Stores what was typed (a new text, the changed or emptied text chunk,
  // the lyric syllable) and closes the editor; the texts are measured again
  // and, with rearrange, the pages broken again. Nothing without an editor.
  void FinishTextEditing(bool rearrange);
  CTextEditor* GetTextEditor() const { return m_pTextEditor; }
  // The editor set aside while the text-styles dialog runs over its text:
  // it takes no input then and is drawn without its caret; null otherwise.
  CTextEditor* GetParkedTextEditor() const { return m_pParkedTextEditor; }
  // A key or typed character of the view for the text being edited:
  // Escape finishes the edit, everything else goes to the editor. False
  // when no text is edited (the view then handles it).
  bool ProcessKey(UINT key, UINT flags);
  bool ProcessChar(UINT ch, UINT flags);
  EditingReason GetEditingReason() const { return m_nEditingReason; }

  // ---- Mouse input (points in zoomed view coordinates of the score)
  // Runs the palette's tool at the point: inserts in insert mode (not while
  // the score plays). Answers true: the view redraws.
  bool LButtonClick(CPoint point, UINT flags);
  void LButtonUp(const CPoint& point);
  // What an edit by the mouse changed on the screen. NoteScreenBeforeEdit
  // notes the places of the pages and of the current part's lines and
  // starts recording the bars the edit's atoms change; TakeChangedBands
  // ends the record and answers true with the bands (zoomed workspace
  // rectangles, the width of their page) that show something else now,
  // none when nothing changed; false when the whole view must be painted
  // again (the pages moved, an edit other than a note or rest, anything
  // highlighted, selected or edited as text, a change no bar names).
  // `shown`, the part of the workspace the view shows before and after,
  // leaves out the lines of pages outside it (null: every page).
  void NoteScreenBeforeEdit(const CRect* shown = nullptr);
  bool TakeChangedBands(std::vector<CRect>& bands, const CRect* shown = nullptr);
  // Follows the pointer: the page and staff under it, the stem-down form of
  // the insertion cursor. True when the page or staff changed.
  bool MouseMove(CPoint point, UINT flags);
  void MouseLeave();
  // The right button inserts with the stem or rest turned the other way;
  // in zoom mode its release zooms out around the point. On the text being
  // edited it opens the text-styles dialog over it (lyrics keep their
  // style: the dialog's style list is locked); elsewhere it ends the edit.
  void RButtonClick(CPoint point, UINT flags);
  void RButtonUp(CPoint point);
  // Closes every operation still open (a drag's), forming its undo step.
  void FinishAllOperations();
  // Sets the palette's stem-down cursor bit from the staff position of q.
  void CheckUpDownCursor(const CPointEx& q);
  // Insert mode with hidden symbols: the current symbol, when it takes the
  // tool, is hidden or shown again (ToggleHidden).
  void HideSelectedSymbol(CPointEx& q);
  // Turns the chunk's hidden state over, one undo step: a spanning or bar
  // symbol, a clef, a time or key signature, a stem or rest, or a note
  // (through its stem). False for a chunk that cannot be hidden.
  bool ToggleHidden(CChunk* chunk);
  // The arrow tool: opens the editor of the symbol under q (a metronome
  // mark's tempo, an expression's text, a chord symbol's chooser, a
  // multi-bar rest's count), or the staff dialog when q lies on a staff's
  // handle at the line's left. True when an editor of its own ran, and
  // in print preview; otherwise false, after the line's opening tempo is
  // brought up to date.
  bool PropertiesButtonClick(CPointEx& q);
  // The program-change tool: the program change in effect at layout x on
  // the current staff's MIDI track opens in the MIDI event editor (one is
  // made there when the track has none at that time). Nothing without a
  // current staff, its track or the bar's MIDI twin.
  void ProgramChange(int x);
  // The metronome mark of the active rectangle in the tempo dialog; OK
  // changes its beat unit, dots and number as one step.
  void TempoMarkProperties();
  // The bar's multi-bar rest count in its count dialog; OK sets the count
  // as one step.
  void MultiMeasureRestProperties(CSystem* bar);
  int GetDragState() const { return m_nDragState; }
  // The view's timers that the controller runs: 2 auto-scroll of a band
  // drag, 3 the text caret, 4 one refresh after a measure band moved, 7 the
  // end of fret entry.
  void Timer(UINT id);
  // The change-voice tool: the symbol under q goes to the voice of the
  // view's voice buttons (1 to 4), one undo step.
  void ChangeVoiceButtonClick(CPointEx& q);
  int GetVoice() const { return m_nVoice; }
  void SetVoice(int voice) { m_nVoice = voice; }
  // Moves the note preview to p (zoomed view point; negative hides it): on
  // the current staff, snapped to the symbol under it, in insert mode with a
  // note value chosen.
  void EraseAndDrawShadowNote(CPoint p);
  // Whether the preview shows, and the staff position it shows.
  bool IsShadowNoteVisible() const { return m_bShadowVisible; }
  int GetShadowNotePitch() const;

  // ---- The tempo lane
  // Every line of the current page builds its hit rectangles again (the
  // lane's points with them).
  void RecreateSystemRectanglesForTempoController();
  // A hidden quarter-note tempo mark at layout x whose tempo the height in
  // the lane gives (30 to 200), inside the caller's operation; heights
  // outside the lane and the bar's ends put none. The line's first bar
  // grid takes its beginning tempo again either way.
  void InsertTempoMarkForTempoController(int x, int height);

  // ---- Insertion by palette command
  // The symbol of the selected palette command at q, or a change of the
  // symbol under it; left is false for the right button.
  void InsertButtonClick(CPointEx& q, bool left);

  // ---- Note, rest and stem operations (one undo step each)
  CStemChunk* InsertStem(CVerticalEventChunk* event, int duration, int pitch, int dots, bool reverse, bool hidden);
  CNoteChunk* InsertNoteHead(CStemChunk* stem, int pitch);
  void ChangeStem(CStemChunk* stem, int duration, int pitch, int dots, bool flip, bool hidden);
  void DeleteStem(CStemChunk* stem);
  void DeleteNoteHead(CNoteChunk* note);
  CRestChunk* InsertRest(CVerticalEventChunk* event, int duration, int pitch, int dots, bool hidden, bool secondVoice);
  void ChangeRest(CRestChunk* rest, int duration, int dots, bool hidden);
  void DeleteRest(CRestChunk* rest);
  void ChangeNumDots(CDurationChunk* chunk, int dots);
  void ChangeAccidental(CNoteChunk* note, int code);
  // A new vertical event in the measure under layout x of the current staff
  // with a stem (x moved left by the notehead's offset) or a rest.
  void CreateVEAndStem(int x, int duration, int pitch, int dots, bool reverse, bool grace, bool hidden);
  void CreateVEAndRest(int x, int duration, int pitch, int dots, bool hidden, bool secondVoice);
  void InsertTie(CNoteChunk* note, bool hidden, bool reverse);
  // The bar under layout x becomes a rest of count bars (0 takes it away);
  // the measure under x repeats the bar before it (not in the first bar).
  void InsertMultiMeasureRest(int x, int count);
  void InsertRepeatLastMeasure(int x);
  void InsertMultiTie(CStemChunk* stem, bool invert);

  // ---- Tablature (one undo step each)
  // A fret note at the staff position in voice 0 (1 with secondVoice) of
  // the event: added to the tablature chord there, or a new chord of the
  // duration and dots in place of a rest or in the empty slot. The new note
  // is put up for fret entry.
  CTabulatureStemChunk* InsertTabulatureStem(CVerticalEventChunk* event, int duration, int pitch, int dots,
                                             bool secondVoice);
  // A fret note on the chord's string at the staff position, put up for
  // fret entry and sounded.
  CTabulatureNoteChunk* InsertTabulatureNote(CTabulatureStemChunk* stem, int pitch);
  // The chord's rhythm becomes the duration and dots (nothing when both are
  // unchanged).
  void ChangeTabulatureStem(CTabulatureStemChunk* stem, int duration, int dots);
  // A new vertical event in the measure under layout x of the current
  // staff with a tablature chord of one note.
  void CreateVEAndTabulatureStem(int x, int duration, int pitch, int dots, bool secondVoice);
  // Fret entry: the note's number is framed and typed digits set it (fresh:
  // the first digit replaces the fret). Entry ends after the seconds of the
  // preference for it (none when 0), or with Return, Escape or Space. The
  // entry's digits join the undo step that put the note in (or the first
  // digit's step for a note reopened).
  void StartEditingTabulatureNote(CTabulatureNoteChunk* note, bool fresh);
  void StopEditingTabulatureNote();
  // The note whose fret is being typed, null when none (also when it has
  // left the score since).
  CTabulatureNoteChunk* GetEditedTabulatureNote();

  // ---- Dialogs
  // The bracket dialog on a snapshot of the current part's bracketing,
  // stored as one undoable step on OK; the part's pages are laid out again
  // in every case.
  void EditBracketing();
  // One percussion map for every percussion staff of the current part: the
  // drum-set dialog on the map of the part's first percussion staff and, on
  // OK, every percussion staff takes that map (and that staff's lines when
  // its own first bar has another number of lines), as one undoable step.
  // Nothing without a part or a percussion staff in it.
  void MasterPercussionMap();
  // The automatic drum track dialog: OK sets the score's pattern sequence
  // and drum part as one undoable step; editing a pattern or making a new
  // one opens a document for it.
  void EditAutomaticDrumTrack();
  // The part has a percussion staff for MasterPercussionMap.
  bool CanMasterPercussionMap() const;
  // A new part from the new-score dialog's part mode at index (one
  // undoable action, "Insert Part"); on OK it becomes current at its first
  // page, line 0 and staff 0. Either way the controller re-resolves and
  // shows its current line. Above/Below: at the current part's place or
  // after it.
  void InsertPart(int index);
  void InsertPartAbove();
  void InsertPartBelow();

  // ---- Score structure (CScoreContextStructure.cpp): each change is one
  // undoable action on the current part, followed by its pages again.
  // The current part goes (only while the score has more than one); the
  // part before it, or the first, becomes current at its first page.
  void DeletePart();
  bool CanDeletePart() const;
  // The current staff hidden in the current line (its own action).
  void RemoveStaff();
  // The current line has more than one staff that is not an ossia staff.
  bool CanRemoveStaff() const;
  // Whether a hidden normal staff next to the current one can be shown.
  bool CanStaffInsertAbove() const;
  bool CanStaffInsertBelow() const;
  // An empty bar before the current line's first bar (taking its
  // properties and signatures) or after its last, a page's inside width
  // wide; every bar of the current line removed (the part's last bar is
  // emptied instead).
  void InsertSystemAbove();
  void InsertSystemBelow();
  void RemoveSystem();
  // The ossia under p (zoomed point) removed, and its staff with it when
  // the staff keeps no other ossia; the current staff is an ossia staff.
  void RemoveOssia(const CPoint& p);
  bool CanRemoveOssia() const;
  // Empty lines of music appended to the current part: the dialog starts
  // from the current page's lines and the current line's bars.
  void AddEmptyPages();
  // The score header dialog over the score's title and composer, the
  // current part's name and first-page flags, and the title and composer
  // text styles (styles 2 and 3, style 0 where the table is shorter); OK
  // stores them as one undoable action and the texts are measured again.
  // The part is laid out again in every case.
  void EditScoreHeader();

  // ---- Selection
  // The selection lists again what the current part marks as selected (its
  // chunks, and the chunks and measures of selected measures); its band
  // stays. Run after every paint, so that it follows marks that edits and
  // undo changed.
  void UpdateSelectionFromChunks();

  // ---- The rubber band (CScoreContextBand.cpp)
  // Starts the band at q (made when none exists).
  void BeginSelectionRect(const CPointEx& q);
  CSelectionRect* GetSelectionRect() const { return m_pSelectionRect; }
  // When a band exists: its next drawing draws it whole, erasing nothing.
  void ActivateSelectionRect(bool activate);
  // Draws the band's change since its last drawing (XOR, two units thick)
  // into a painting context; through a fresh view context; and with its end
  // moved to q, kept inside the client area (p is q in client coordinates).
  void DrawSelectionRectangle(CScoreDC* dc, CRect clip, CPoint scroll);
  void DrawSelectionRectangle();
  void DrawSelectionRectangle(CPoint p, CPointEx q, CRect client);

  // ---- Selection building and the collectors (CScoreContextSelection.cpp)
  // Each builder makes the new selection in the drag slot (or takes a
  // running band's one as it is), drops it when empty and lets it replace
  // the current selection, which may then be none (null).
  void Hilight(CMeasure* measure, int on) override;
  // False only in insert mode with the cluster command checked and enabled:
  // the highlighted symbol then stays current when the pointer leaves it.
  bool GetAutoUnhilightRect() const;
  // Control-click: the palette takes the command (and its modifiers) of the
  // symbol under the pointer, or of a bar repeat or multi-bar rest there.
  void GetSymbolFromPoint(CPointEx& q);
  CQVFStaff* FindENFStaffForMeasure(CMeasure* measure);
  void FindAllMeasuresInPart(CSelection* selection, int first, int last, int staff);
  void FindAllChunksInPart(CSelection* selection, int first, int last, int staff);
  void FindSelectedChunksInPart(CSelection* selection);
  void FindSelectedRectsOnPage(CSelection* selection, unsigned long mode, unsigned int command, unsigned long flags);
  void FindSelectedRectsOnCurrStaff(CSelection* selection, unsigned long mode, unsigned int command);
  void FindSelectedRectsInPart(CSelection* selection, unsigned long mode, unsigned int command, unsigned long flags);
  void FindSelectedMeasuresInPart(CSelection* selection);
  // From the band: its symbols (rects) and its measures widened to whole
  // staff-by-bar blocks (measures), selected.
  void UpdateSelectionFromRect(bool rects, bool measures);
  void SelectAllInCurrPart(int first, int last, int staff);
  void SelectAllMeasuresInCurrPart(int first, int last, int staff);
  void SelectAllMeasuresInCurrentStaff(int first, int last);
  CSelection* GetPartSelection(int first, int last, int staff);
  // New copies for the caller: of the whole current part's symbols, of the
  // current selection; null when there is nothing.
  CSelection* GetPartSelectionCopy();
  CSelection* GetSelectionCopy();
  CSelection* GetDragSelection() const { return m_pDragSelection; }
  // Ends the band; with clear the selection goes too (marks cleared).
  void CancelSelectionRect(bool clear);
  void SetSelectionBitmapRectToWholeCurrentPage();
  // The selection copied to the score clipboard (when its marked objects
  // lie in one part) and its band's picture put on the system clipboard
  // (with a text editor open, the editor copies), then the band is ended.
  void CopySelection();
  // The selection copied as by CopySelection, then deleted in one undo step
  // (with a text editor open, the editor cuts).
  void Cut();
  // Pastes the score clipboard at the time position under q on the current
  // staff, in one undo step; with replace the span it covers is cleared
  // first. Nothing in print preview or where no measure lies under q.
  void Paste(CPointEx q, bool replace);
  // Pastes at a symbol: whole bars at a barline (at the bar it opens, else
  // after the bar it closes), at a vertical event's time position; other
  // symbols paste nothing.
  void Paste(CChunk* chunk, bool replace);
  // The score inside r (zoomed, either corner first) drawn into a picture
  // put on the system clipboard; nothing for null or an empty rectangle.
  void CopyBitmapFromSelection(CRect* r);
  void PasteText();
  // Everything selected deleted as one undo step; the band ended.
  void DeleteSelected();
  // The selection's objects copied to the view's score clipboard; false
  // when there is no clipboard or the marked objects are not in one part.
  bool CopyToScoreClipboard();

  // ---- Deletion by click (CScoreContextDelete.cpp)
  // Removes the symbol under the pointer, or the part of it that the
  // checked palette command names.
  void DeleteButtonClick(CPointEx& point);
  void DeleteTabulatureStem(CDurationChunk* stem);
  // The bar-repeat mark, the multi-bar rest of the measure under layout x
  // on the current staff, when pitch (a staff pitch number) lies on its
  // lines; one undo step each.
  void RemoveRepeatLastMeasure(int x, int pitch);
  void RemoveMultiMeasureRest(int x, int pitch);

  // ---- Single-symbol operations (CScoreContextSymbols.cpp)
  void InsertClef(int x, unsigned int command, bool hidden, CStaffRect* rect);
  void InsertTimeSignature(int x, unsigned int command, int numerator, int denominator, bool hidden);
  void InsertKeySignature(int x, unsigned int command, bool hidden);
  void InsertBarline(int x, int type, bool ignored);
  void ChangeBarline(CBarlineChunk* barline, int type, bool keepStartRepeat);
  void DeleteBarline(CStaffRect* rect);
  // The ending dialog with the barline's ending numbers; on OK they are
  // set, one undo step.
  void InsertBarlineAltRepeat(CBarlineChunk* barline);
  void InsertBarlineAltRepeatEnd(CBarlineChunk* barline);
  // The tempo dialog (a quarter at 120); on OK a metronome mark at layout
  // x with the chosen values.
  void InsertTempoMark(int x, bool hidden);
  // The expression dialog, with the existing expression's text when one is
  // given; on OK with a text, a new expression at layout x or the existing
  // one changed.
  void InsertExpression(int x, int ignored, CExpressionChunk* existing);
  // A chord symbol chosen in the chord chooser, at the bar under x; the
  // chooser starts from the last chord chosen.
  void InsertGuitarChord(int x, int ignored, bool hidden);
  // The chord symbol's chord chosen anew, the chooser started from it
  // (fromThis) or from the last chord chosen.
  void ChangeGuitarChord(CGuitarChordChunk* chord, int ignored, bool hidden, bool fromThis);
  void DeleteBarlineAltRepeat(CBarlineChunk* barline);
  void DeleteBarlineAltRepeatEnd(CBarlineChunk* barline);
  void DeleteGuitarChord(CChunk* chord);
  // A dynamic, tempo word, pedal, breath or numbered mark of the command at
  // layout x and height pitchEx, or in place of the one under the mouse.
  void InsertSimpleSymbol(unsigned int command, int x, int pitchEx, bool hidden, CStaffRect* rect);
  void AddStemArticulation(CStemChunk* stem, unsigned int command, bool upper);
  void DelStemArticulation(CStemChunk* stem, unsigned int command);
  void DeleteSelectedArticulations();
  // ---- Stem, beam and voice commands on the part's selection
  // (CScoreContextVoices.cpp), one undoable step each. FlipStems answers
  // false when nothing was flipped.
  void SwapStems();
  bool FlipStems();
  void SplitVoices();
  void BeamNotes();
  void DefaultVoices();
  void HalfBeamDirection();
  void VerticalAlignment();
  // ---- Score-wide commands (CScoreContextScoreWide.cpp), one undoable
  // step each. Chord symbols at the bottom: the selected ones, all when
  // none is selected. Automatic beams or spacing in the selected bars of
  // every part (a message when there was nothing to do), the pages broken
  // again. The lanes' resets and normalisations (factor 0.2 to 0.8) over
  // the whole score; the views refresh only when something changed.
  void AlignChordsToBottom();
  void ApplyAutoBeamsToSelectedMeasures();
  void ApplyAutoSpaceToSelectedMeasures();
  void ClearVelocity();
  void NormalizeVelocity(double factor);
  void ClearTempo();
  void NormalizeTempo(double factor);
  // The format dialog over the current part, filled from the layout; the
  // checked groups applied as one undoable step (a progress job while the
  // document is busy), then the pages again (CScoreContextFormat.cpp).
  void FormatScore();
  // The staff properties dialog on the staff under the view point (its
  // property handle on the current line), or on a property handle's staff;
  // tablature asks for the staff to become a six-string tablature. OK
  // applies the choice over the chosen staves and bars as one undoable
  // step (a progress job while the document is busy); the dialog's spacing
  // button posts the spacing command to the view instead
  // (CScoreContextStaffProperties.cpp).
  void StaffProperties(const CPoint& point, bool tablature);
  void StaffProperties(CStaffPropRect* rect, bool tablature);
  // The note properties dialog on the current symbol when it is a note or
  // a rest; OK is one undoable step.
  void NoteProperties();
  // The playback values dialog on the current symbol when it is a dynamics
  // mark, tempo word, slur, crescendo text, hairpin or tempo change; false
  // for any other symbol (CScoreContextValues.cpp).
  bool ValueProperties();
  // The editors of those kinds, each on the current symbol: true when the
  // symbol is of its kind (the dialog was shown, or nothing can show it),
  // false otherwise. Each starts the dialog from the symbol and the kind's
  // stored defaults; OK writes the defaults asked for and changes the
  // symbol, or every like symbol of the score, as one undoable step.
  bool DynaSymbolProperties();
  bool TempoSymbolProperties();
  bool SlurProperties();
  bool CrescendoProperties();
  bool HarpinProperties();
  bool AccelerandoProperties();
  // The property dialog of the current symbol when it is an arpeggio, key
  // or time signature, trill, barline or tuplet; false for any other
  // (CScoreContextSymbolProperties.cpp).
  bool SymbolProperties();
  // The editors of those kinds, as the value editors above.
  bool ArpeggioProperties();
  bool KeySignatureProperties();
  bool TimeSignatureProperties();
  bool TrillProperties();
  bool BarlineProperties();
  bool TupletProperties();
  // Every like symbol of the score changed through the context's operator
  // (hairpins and crescendo texts of subtypes 1 and 2 only, tempo changes
  // of subtypes 3, 4 and 9 only); each answers false.
  bool ChangeAllHarpinsProp(int begin, int end, int subType);
  bool ChangeAllCrescendosProp(int begin, int end, int subType);
  bool ChangeAllSlursProp(int value, bool flag);
  bool ChangeAllTrillsProp(int value);
  bool ChangeAllAccelDescelValues(int begin, int end, int subType);
  bool ChangeAllDynamicSymbolsVolumes(int value, int kind);
  bool ChangeAllTempos(int value, int kind);
  // The current page's scanned image: its file and page within the file;
  // false when the page has none (or there is no current page).
  bool GetCurrentPageImage(CString& file, int& imagePage);
  bool HasCurrentPageImage();
  // The unify dialog; on OK the part's signatures, clefs and spacing made
  // alike as a progress job (one undoable step), then the pages again.
  void UnifyScore();
  void AddFermata(CDurationChunk* chunk, bool upper);
  void DelFermata(CDurationChunk* chunk);

 private:
  // The line of the page (score indices) becomes current and is shown.
  void MoveTo(int page, int line);
  // Lyric editing: arrows, return and backspace at the syllable's ends and
  // the separator characters move the editor to another syllable or line.
  bool ProcessLyricKey(UINT key, bool shift);
  void ApplyAutoToSelectedMeasures(bool beams);
  // The current part's bar grid after validation; null when there is
  // nothing to work on.
  CSystemManager* SelectionGrid();
  bool ProcessLyricChar(UINT ch);
  // The vertical event whose syllable is edited.
  CVerticalEventChunk* EditedLyricEvent() const;
  // The event's rectangle, made with every symbol's when it has none.
  CStaffRect* LyricRectOf(CVerticalEventChunk* event);
  // The rectangle becomes current and shows; its syllable is edited on the
  // line of the reason, with the caret at its end when asked.
  void MoveLyricEditTo(CStaffRect* rect, EditingReason reason, bool toEnd);
  bool Validate_Correct();
  // Runs visit on each laid-out staff of the page with it as the drawing
  // context's current staff.
  template <typename Visit>
  void ForEachStaffOfPage(CQVFPage* page, Visit visit);
  // The nudge tool's press: the shape point under q starts a drag, one undo
  // step to the button-up.
  void BeginShapeDrag(const CPointEx& q);
  // The dragged point moved to q; false when the point is gone (the drag
  // then ends).
  bool MoveShapePoint(const CPointEx& q);
  // The common start of the stem spanners: the span gathered (vertical
  // events for the tempo lines, else stems; at least minimum of them), the
  // operation opened, the three records made, the voice (when voice) and
  // hidden state given; top and bottom take the notes' extent. Null, with
  // no operation left open, when nothing is inserted.
  CLongChunkData* InsertStemSpanner(CSelection* selection, unsigned long dataType, int subtype, unsigned int undo,
                                    int minimum, bool hidden, bool voice, int& top, int& bottom);
  // Closes the spanner's operation, rebuilds the staff's spanner pieces
  // when asked and breaks the pages again.
  void FinishSpanner(bool checkLongSymbols);
  CStaff* CurrentModelStaff() const;
  // The band's release in insert mode: every spanning symbol whose command
  // is chosen goes over the selection.
  void InsertSpanningSymbols(CSelection* selection, bool hidden);
  // Every measure of the part re-orders its voices (the end of a nudge).
  void ReorderPartVoices();
  // Whether a command of a spanning symbol is chosen (a stepped pedal line
  // only where noSymbol), and the chosen jump symbol's command (0 none).
  bool SpanningCommandOn(bool noSymbol) const;
  unsigned int ActiveJumpCommand() const;
  // The first articulation and the first simple measure symbol whose
  // command is on (0 none).
  unsigned int ActiveArticulationCommand() const;
  unsigned int ActiveSimpleSymbolCommand() const;
  // The selection tool's band: started at q (a new selection unless
  // Control is held), and followed while dragged: what it covers is
  // highlighted in the drag selection.
  void BeginSelectionBand(const CPointEx& q, bool control);
  void DragSelectionBand(bool control);
  // One tick of a band drag outside the view: scrolls toward the pointer.
  void AutoScroll();
  // The note preview: has the view repaint it at a position; draws it
  // (inside the paint).
  void InvalidateShadowNote(const CPointEx& at);
  void DrawShadowNote();
  // The view scrolled to show the span top..bottom (zoomed) at target x.
  void ShowSpan(int targetX, CPoint top, int bottom, CRect* visible);
  // The ruler changes, inside OnRulerChange's operation. An indent change
  // runs as a progress job while the document's views keep from drawing;
  // with the document's minimal-reformatting preference the part's line
  // breaks and the bars' shares of their lines are kept.
  void ChangeLeftIdent(int v);
  void ChangeRightIdent(int v);
  void ChangeIndent(bool right, int v);
  static int ChangeIndentProc(CProgressInterface* progress, void* data);
  static int MasterPercussionMapProc(CProgressInterface* progress, void* data);
  void ChangeStaffLinePos(int v);
  void ChangeSystemTopOffset(int v);
  void ChangeStaffTopPos(int staff, int v);
  void ChangeStaffSize(int staff, int v);
  void ChangeStaffBottomSpace(int staff, int v);
  void ChangeTitlePos(int v);
  void ChangeComposerPos(int v);
  // A page-fitting margin marker moved to v: the fit delta of the current
  // page's template changes by the move (the part's templates replaced as
  // one change); the side margins keep the line breaks with the document's
  // minimal-reformatting preference.
  void ChangeFitToPage_TopMargin(int v);
  void ChangeFitToPage_BottomMargin(int v);
  void ChangeFitToPage_LeftMargin(int v);
  void ChangeFitToPage_RightMargin(int v);
  void ChangeFitToPage(void (CPageInfoManager::*addDelta)(int, int), int delta, bool side);
  // Layout edits that break the score's agreement with its page images.
  void BreakTiffSynchro();
  // The active rectangle's symbol when a view, an operator and a score are
  // there to edit it; null otherwise.
  CChunk* EditableChunk() const;
  // The current staff's measure under layout x (positions beyond the staff
  // taken by its last or first measure) and the logical position there.
  CMeasure* MeasureAt(int x, int& logical) const;
  // Re-spaces the measure's bar when the palette asks for automatic spacing.
  void AutoPunctuation(CMeasure* measure);
  // The closing steps of a duration change: voices re-ordered and beams
  // regenerated (with reorder), the bar re-spaced, as the palette asks.
  void FinishDurationChange(CMeasure* measure, bool reorder);
  void ApplyBeamCommands(CStemChunk* stem);
  // Rebuilds the pieces of the measure's staff's spanners that an edit of
  // the measure can reach; reordered: the last measure whose voices the
  // edit reordered (null when none).
  void CheckStaffLongSymbols(CMeasure* measure, const CMeasure* reordered = nullptr);
  CVerticalEventChunk* CreateVerticalEvent(int x);
  // A typed digit (0 to 9) or, with a negative digit, the last digit
  // removed: the edited note's fret changes in the entry's undo step and the
  // note sounds.
  void TypeTabulatureDigit(CTabulatureNoteChunk* note, int digit);
  // After an operation that may have put a new note up for fret entry: its
  // undo step becomes the one the entry's digits join.
  void NoteTabEntryStep(const CTabulatureNoteChunk* editedBefore);
  // The chunk the edited note's identifiers lead to in the score now (null
  // when gone); it is the edited note while that is still there.
  CChunk* FindTabulatureNoteByIDs() const;
  bool IsPlaying() const;
  // Whether pitch lies on the current staff, widened by steps each side.
  bool PitchInRange(int pitch, int widen) const;
  // The editor at zoomed (x, y) in the context's zoom, made active.
  CTextEditor* OpenEditor(int x, int y);
  // The text-styles dialog over the text being edited: the editor is
  // parked while it runs, then takes the chosen style; the edited symbol
  // is found again in the layout the dialog's change left.
  void ChooseStyleOfEditedText();

  CScore* m_pScore;            // not owned
  CScoreOperator* m_pOperator; // not owned
  IScoreEditorView* m_pView;   // not owned
  // The tuplet inserted last over a selection: its command, numbers and,
  // when it spanned one beam, its rhythm. A second like tuplet offers the
  // rest of the score the same.
  struct CLastInsertedTuplet {
    CString pattern;
    unsigned int command = 0;
    int second = 0;
    int first = 0;
  } m_LastInsertedTuplet;
  CPart* m_pPart;
  CQVFPage* m_pPage;
  CQVFSystem* m_pSystem;
  CQVFStaff* m_pStaff;
  CStaffRect* m_pStaffRect;    // the current (highlighted) symbol
  CTextEditor* m_pTextEditor;  // owned
  CTextEditor* m_pParkedTextEditor;  // the editor while the style dialog runs; owned then
  EditingReason m_nEditingReason;
  // The tablature note whose fret is being typed (not owned; null when
  // none). It is found again by its identifiers before each use, so that a
  // note an undo or a deletion took away is never touched.
  CTabulatureNoteChunk* m_pTabNote;
  unsigned int m_nTabNotePart, m_nTabNoteMeasure, m_nTabNoteEvent, m_nTabNoteStem, m_nTabNoteID;
  // The undo step that the entry's digits join; null until there is one.
  const COperation* m_pTabEntryStep;
  CScoreDC m_DC;
  // The document's identifier source (null for a score without a document):
  // new long symbols take their identifiers from it.
  CScoreIdGenerator* m_pIdCounter;
  int m_nPart;
  int m_nPage;
  int m_nSystem;
  int m_nStaff;
  unsigned int m_nLayoutStamp;  // 0: stale
  bool m_bSystemMode;
  bool m_bSpacingMode;
  bool m_bVelocityView;
  bool m_bTempoView;
  uint8_t m_nGrCtMode = 0;
  bool m_bPaintForBitmap;
  std::vector<std::vector<CBitmap*>> m_ZoomedImages;  // bitmaps owned
  CSelection* m_pSelection;      // owned; null when nothing is selected
  CSelection* m_pDragSelection = nullptr;  // owned; the selection a band builds
  CShadowNote* m_pShadowNote;    // owned
  CSelectionRect* m_pSelectionRect = nullptr;  // owned: the rubber band
  // The bar the current insertion click changed, and whether more than one.
  const CSystem* m_pEditedBar = nullptr;
  bool m_bManyEditedBars = false;
  // What the screen showed before an edit by the mouse (NoteScreenBeforeEdit);
  // owned, null when nothing is noted.
  struct ScreenBeforeEdit;
  ScreenBeforeEdit* m_pScreenBefore = nullptr;
  void ForgetScreenBeforeEdit();
  // The controller highlighted `symbol`, turning `made` highlights on: its
  // bar is one the edit changed on the screen.
  void NoteHighlightOnScreen(CChunk* symbol, std::uint64_t made);
  // A note or rest tool is the palette's active command (its click changes
  // events of one bar only).
  bool InsertsEventsOnly() const;
  int m_nDragState = 0;
  CPointEx m_LastPoint;
  // The voice the change-voice tool gives (1 to 4).
  int m_nVoice = 1;
  // The shape point a nudge drag moves, found again by its key on every move.
  EditShapeKey m_ShapePointKey;
  bool m_bShadowVisible = false;
  int m_nShadowPitch = 0;
};

// The stored playback defaults of the property editors (hidden application
// settings): a dynamics mark kind's velocity (85 for kinds above 15) and a
// tempo word kind's tempo (120 for kinds other than 1 to 9; 0 means the
// score's own tempo). Setting stores nothing for other kinds.
int GetProfileDynaVal(int kind);
void SetProfileDynaVal(int kind, int velocity);
int GetProfileTempoVal(int word);
void SetProfileTempoVal(int word, int bpm);
// A tempo word kind's factory tempo: 30 times kinds 1 to 8, 0 (the score's
// own tempo) for kind 9, 120 for any other.
int GetDefaultTempoVal(int word);
