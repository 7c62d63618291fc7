// CMidiEventListBox: the rows of one track's events in the event list, one
// row per event that passes the kind filter, in the model's time order (a
// tied chain of notes is one row, its first note). Each row is drawn as up
// to ten cells of parameter text over the columns the view gives; the
// list's selection and the model's are kept in step (a note row and its
// note-off row go together while both kinds are shown). A single selected
// row gets an editor per parameter laid over its cells; the edit is applied
// as one undoable operation when it closes. The editors are children of
// the list's parent (the view) and placed over the cells.
#pragma once

#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CListBox.h"
#include "midi/model/CMidiTrackEvent.h"

class CMidi;
class CMidiParam;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiEventListBox : public CListBox {
 public:
  // Kind bits of the filter, by the event's status.
  enum : unsigned {
    kKindNoteOn = 0x001,
    kKindNoteOff = 0x002,
    kKindController = 0x004,
    kKindMeta = 0x008,
    kKindSysEx = 0x010,
    kKindProgram = 0x020,
    kKindKeyPressure = 0x040,
    kKindChannelPressure = 0x080,
    kKindPitchBend = 0x100,
    kKindOther = 0x200
  };
  // Every kind but note-offs.
  static constexpr unsigned kDefaultMask = 0x7FFD;
  static constexpr int kColumns = 10;
  // The first control id of the in-place editors.
  static constexpr UINT kFirstEditorID = 20800;

  CMidiEventListBox();
  ~CMidiEventListBox() override;

  // The kind bit of an event's status.
  static unsigned KindBit(int status);
  static bool IsEventOfKind(const CMidiTrackEvent* event, unsigned mask);

  // Takes every editor's value into its parameter and writes each changed
  // parameter into the event on the model's operator, each its own
  // undoable change inside the caller's operation; then the model's
  // instruments are assigned again. Whether anything changed. False without
  // a model or document, and for a note of a model with a score: the
  // score's bars would have to be converted again, which is not done here,
  // so nothing is applied.
  static bool HandleUserOperation(CMidiTrackEvent* event, std::vector<CMidiParam*>& params,
                                  std::vector<CWnd*>& editors);

  // Fonts, pens, brushes and the row height; no row is drawn before.
  void Init();
  // Lists the track's events again, keeping the top row and the selection
  // of the model; an open edit follows its event or closes unapplied when
  // the event left the list.
  void ResetList();
  // Selects exactly the rows whose events are selected in the model.
  void InitSel();
  // The selected rows' events (a note with its whole tie chain) become the
  // model's selection, replacing it; nothing when no row is selected.
  void ListToDocSel();
  // The user changed the selection: pairs note rows with their note-off
  // rows, gives the model the selection and opens or closes the edit.
  virtual void OnSelChange();
  virtual void OnDblclk();
  virtual void OnSelectAll();
  // Closes an edit and hands the selection to the model before the
  // clipboard commands; the model's default tempo never takes part.
  virtual void BeforeClipboardOperation();
  virtual void OnApply();
  virtual void OnCancel();
  // The parameter an editor took: time and duration (which can move the
  // row) close and reopen the edit, others are written at once. 1 when
  // applied, 0 without a parameter or an edit.
  virtual LRESULT OnParamUpdate(WPARAM wParam, LPARAM lParam);
  // Asks for the kind of a new event and makes it at the caret row's time
  // (0 without one) as one undoable operation.
  virtual void OnNew();

  // Opens editors over the row's cells; false when refused (played time,
  // no track, a track not editable, a row out of range).
  BOOL StartEditInLine(int index);
  // Closes the edit; with flag 1 the editors' values are applied as one
  // operation, with 0 they are dropped.
  void EndEditInLine(int flag);
  // Places the editors over the cells of the edited row.
  void MacMoveEditInlineControls();
  // The edited event, else the caret row's; null without either.
  CMidiTrackEvent* GetCurEvent() const;
  // The event's row, searched outwards from start; -1 when absent.
  int FindEventIndex(CMidiTrackEvent* event, int start) const;
  // The first row at or after the time becomes the top row (the last row
  // when none is); a time below -1 shows the last row at the top.
  void ScrollToTime(long time);
  void OnPlaybackHighlight(CMidiTrackEvent* event);
  CMidi* GetMidi() const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;

  CMidiTrack* m_pTrack = nullptr;
  MidiTimeType m_timeType = MidiTimeType(1);
  unsigned m_nMask = kDefaultMask;
  int m_nItemHeight = 16;
  int m_nLeftMargin = 4;
  int m_nRightMargin = 4;
  int m_bInitialized = 0;
  int m_bUpdatesEnabled = 1;
  int m_bBusy = 0;
  std::vector<CRect> m_columnRects;  // list client coordinates, set by the view
  std::vector<CRect> m_cellRects;    // of the row drawn last
  std::vector<CWnd*> m_editors;      // owned
  std::vector<CMidiParam*> m_params;  // owned
  CMidiTrackEvent* m_pEditedEvent = nullptr;

 private:
  CMidiTrackEvent* EventAt(int index) const;
  // Deletes the editors and parameter copies without applying anything.
  void DeleteEditors();
  // The partner row of a note or note-off row; -1 without one.
  int PartnerRow(int index) const;
  void RedrawRow(int index);

  CFont m_font;
  CPen m_separatorPen;
  CPen m_rulePen;
  CBrush m_rowBrush;
  CBrush m_selectionBrush;
  bool m_bScrolling = false;
};
