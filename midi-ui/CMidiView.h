// The mix-ins every MIDI view of a score document carries.
//
// CMidiView: the document's MIDI model, the time type events are shown in
// (1 display time after construction; events are edited only in display
// time), the snap grid and the event dialog. CMidiScrView joins it to a
// scrolling view and answers the commands all MIDI views share (playback
// details, note snap, views in step). CMidiPerPartView and
// CMidiPerTrackView are the interfaces of views that show one part or one
// track; the frame and the view chooser bind views through them.
#pragma once

#include <vector>

#include "editing/CScrView.h"
#include "framework/windows/CFormView.h"
#include "framework/foundation/WinTypes.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi-ui/CMidiPasteDialog.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiTrackEvent.h"

class CCmdUI;
class CDocument;
class CMidi;
class CMidiFileDialog;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CScoreOperator;

class CMidiView {
 public:
  // Commands shared by the MIDI views.
  enum : UINT {
    ID_VIEW_PLAYBACK_DETAILS = 33216,
    ID_VIEW_SYNCHRONIZE = 22400,
    ID_NOTE_SNAP_FIRST = 22401,
    ID_NOTE_SNAP_LAST = 22410,
    ID_EDIT_SELECT = 22458,
    ID_FILE_SETTINGS = 22418
  };
  // The undo name of the MIDI file settings.
  static const UINT kFileSettingsOperation = 44201;
  // The event dialog's answer that asks for the event's deletion.
  static const int kDeleteResult = 2016;
  // The application's hidden setting: the document's MIDI views scroll
  // together.
  static const UINT kViewsInStepProperty = 1444;

  // The document's opening of a new MIDI window of a kind (0 piano roll,
  // 1 event list, 2 overview, 3 karaoke) on a part and track; the
  // application sets it when it registers the windows' templates. Null
  // until then, and the answer is null when no window could be made.
  using OpenMidiViewHook = CMidiView* (*)(CDocument* document, int type, CMidiPart* part, CMidiTrack* track);
  static OpenMidiViewHook s_pOpenMidiView;
  // Whether the jukebox is playing a file of its list, which the views'
  // clicks must not disturb; the application sets it. Null: it never plays.
  using JukeboxPlayingHook = bool (*)();
  static JukeboxPlayingHook s_pJukeboxPlaying;
  static bool IsJukeboxPlaying() { return s_pJukeboxPlaying != nullptr && s_pJukeboxPlaying(); }
  // Closes the application's task window when it is shown (a document
  // opened another way takes its place); the application sets it.
  using CloseTaskWindowHook = void (*)();
  static CloseTaskWindowHook s_pCloseTaskWindow;
  static void CloseTaskWindow() {
    if (s_pCloseTaskWindow != nullptr) s_pCloseTaskWindow();
  }
  // Opens the history drop-down of undo (57643) or redo (57644) for the
  // view's document under the main tool bar's button; the application sets
  // it. The narrow buttons beside undo and redo reach it.
  using HistoryDropDownHook = void (*)(int command, CView* view);
  static HistoryDropDownHook s_pHistoryDropDown;
  static void ShowHistoryDropDown(int command, CView* view) {
    if (s_pHistoryDropDown != nullptr) s_pHistoryDropDown(command, view);
  }

  CMidiView() = default;
  virtual ~CMidiView() = default;

  virtual CMidi* GetMidi() const = 0;
  // Forwards to the view's OnUpdate.
  virtual void Update(CView* sender, long hint, CObject* hintObject) = 0;
  virtual void SetTimeType(MidiTimeType type) { m_timeType = type; }
  MidiTimeType GetTimeType() const { return m_timeType; }

  bool ShowEvent(CMidiTrackEvent* event) const { return event->IsEventVisible(m_timeType); }
  void SetNoteSnap(UINT commandId);
  // The model's grid in ticks; 1 without a model.
  long GetSnapGrid() const;
  // t to the nearest grid line (halfway and below go down, the remainder
  // truncating), or the alternative when that lies nearer; t itself
  // without a model.
  long SnapNote(long t, long alternative) const;

  // Runs the event dialog over the event and applies its answer: Cancel
  // cancels the given operator's operation and OK finishes it (neither
  // when no operator is given); Delete removes the event in an operation
  // of its own.
  void EditEvent(CMidi* midi, CMidiTrackEvent* event, CView* parent, CScoreOperator* op, bool allowSpecial);
  void EditEvent(CMidiTrackEvent* event, CView* parent, CScoreOperator* op, bool allowSpecial) {
    EditEvent(GetMidi(), event, parent, op, allowSpecial);
  }
  // The MIDI file settings of the part: the settings dialog runs modally
  // and OK applies its values as one undoable operation: the first bar's
  // time signature, its key signature (on the track's measure of that bar
  // when a track with one is given, else on the whole bar), the tempo at
  // its start and the division; then the pages of the part's score are
  // laid out again, the instrument-name set goes to the score's instrument
  // templates and every view is updated. A list left without a choice, or
  // a division outside 1 to 32767, keeps what the part has. Nothing without
  // a part or a model.
  void FileSettings(CMidiPart* part, CMidiTrack* track);
  // Applies the values of a dialog that answered OK (the second half of
  // FileSettings).
  void ApplyFileSettings(CMidiPart* part, CMidiTrack* track, const CMidiFileDialog& dialog);

  // Applies an answer of the event dialog (IDOK, IDCANCEL, kDeleteResult;
  // any other answer does nothing).
  static void ApplyEventDialogResult(CMidi* midi, CMidiTrackEvent* event, CScoreOperator* op, int result);

  // The edit kinds a drag of a note or event ends with.
  enum : UINT { kDragNewStart = 44152, kDragNewEnd = 44153, kDragMove = 44154 };
  // Applies the end of a drag to an event (a note stands for its whole tie
  // chain) in the operation the caller has begun on the model's operator:
  // kDragNewEnd gives a note the end t, kDragMove moves the event to t with
  // its length, kDragNewStart moves the start to t and keeps the end; t is
  // in the view's time type. Whether anything changed. Events of a track
  // tied to a score staff are left alone (their notes are changed through
  // the score), as are other kinds.
  bool HandleUserOperation(CMidiTrackEvent* event, UINT kind, long t);
  // The operator of the model's document; null without one.
  virtual CScoreOperator* GetOperator() const;

  // What follows an edit of a part's (or track's) notes inside op's
  // operation: with a score twin the changed measures are converted back
  // into notation (all of them when measures is null) and the score's pages
  // laid out again; without one the instruments are repaired.
  static void FollowPartEdit(CMidiPart* part, CScoreOperator* op, const std::vector<CMidiMeasure*>* measures);
  static void FollowTrackEdit(CMidiTrack* track, CScoreOperator* op, const std::vector<CMidiMeasure*>* measures);

 protected:
  // Runs the event dialog modally and answers its result.
  virtual int RunEventDialog(CMidiTrackEvent* event, CView* parent, bool special);

  MidiTimeType m_timeType = MidiTimeType(1);
};

// The operator that note edits of a part or track go through before the
// edit is converted back into the score: for a score-linked one an operator
// of its own without history (the score follows, and only the conversion
// into the score is recorded; the MIDI notes are built again from it), else
// the given operator.
class CNoteEditOperator {
 public:
  CNoteEditOperator(CMidi* midi, CScoreOperator* op, bool linked);
  ~CNoteEditOperator();
  CNoteEditOperator(const CNoteEditOperator&) = delete;
  CNoteEditOperator& operator=(const CNoteEditOperator&) = delete;
  CScoreOperator* Get() const { return m_pOwn != nullptr ? m_pOwn : m_pOperator; }

 private:
  CScoreOperator* m_pOperator;
  CScoreOperator* m_pOwn = nullptr;
};

// Views that show one part.
class CMidiPerPartView {
 public:
  virtual ~CMidiPerPartView() = default;
  virtual CMidiPart* GetDisplayedPart() = 0;
  virtual void SetDisplayedPart(CMidiPart* part) = 0;
  // The part's selected events onto the MIDI clipboard; false without a
  // part or when nothing was copied (the clipboard keeps what it had).
  bool CopyPartToClipboard();
  // Runs the velocity and duration dialog; on OK with a percentage other
  // than 100, ChangeVD. Whether the part changed.
  bool OnVelocityDuration(CWnd* parent);
  // Scales the velocity and duration of the part's selected notes in one
  // operation (44200), the score following; false (and nothing recorded)
  // when the scaling fails or there is no part.
  bool ChangeVD(double velocityFactor, double durationFactor);
  // The paste dialog at time (clamped at 0), preset to the part's track at
  // trackIndex (the last when beyond); on OK the clipboard goes in as the
  // dialog says, in one operation (44093), the score following. Whether the
  // part changed.
  bool OnPasteSpecial(long time, int trackIndex, CWnd* parent);
  // Pastes count copies of the clipboard at time into the part, from its
  // track firstTrack on (all into that one with oneTrack; as new tracks
  // with newTracks); false without a part or clipboard material.
  bool PasteClipboardToPart(long time, int count, int firstTrack, MidiPasteMode mode, bool oneTrack, bool newTracks);
  // One mixed copy of the clipboard at time, to the part's tracks from the
  // clipboard's first track on, in one operation (44093), the score
  // following. Whether the part changed.
  bool OnPaste(long time);

 protected:
  // Runs the paste dialog modally; its answer.
  virtual int RunPasteDialog(CMidiPasteDialog& dialog) { return int(dialog.DoModal()); }
};

// Views that show one track.
class CMidiPerTrackView {
 public:
  virtual ~CMidiPerTrackView() = default;
  virtual CMidiTrack* GetDisplayedTrack() = 0;
  virtual void SetDisplayedTrack(CMidiTrack* track) = 0;
  // The selected events of the displayed track onto the MIDI clipboard;
  // false without a track or when nothing was copied (the clipboard keeps
  // what it had).
  virtual bool CopyTrackToClipboard();
  // The staff voice (a track of a staff) or MIDI channel that new notes of
  // the view take.
  virtual int GetSelectedVoiceOrChannel() const = 0;
  // As the part view's, for the displayed track; a track that is not
  // editable is left as it is (and that counts as done).
  bool OnVelocityDuration(CWnd* parent);
  bool ChangeVD(double velocityFactor, double durationFactor);
  // The paste dialog at time into the displayed track (its track list and
  // the copied-tracks choice off).
  bool OnPasteSpecial(long time, CWnd* parent);
  // Pastes count copies of the clipboard at time, every clipboard track into
  // the displayed track; false without a track or clipboard material.
  bool PasteClipboardToTrack(long time, int count, MidiPasteMode mode, bool newTracks);
  // One mixed copy of the clipboard at time into the displayed track, in
  // one operation (44093), the score following. Whether the track changed.
  bool OnPaste(long time);

 protected:
  virtual int RunPasteDialog(CMidiPasteDialog& dialog) { return int(dialog.DoModal()); }
};

class CMidiScrView : public CScrView, public CMidiView {
  DECLARE_DYNCREATE(CMidiScrView)
  DECLARE_MESSAGE_MAP()

 public:
  CMidiScrView() = default;

  // The model of the view's document; null without one.
  CMidi* GetMidi() const override;
  void Update(CView* sender, long hint, CObject* hintObject) override { OnUpdate(sender, hint, hintObject); }

  virtual void OnViewPlaybackDetails();
  virtual void OnUpdateViewPlaybackDetails(CCmdUI* pCmdUI);
  virtual void OnNoteSnap(UINT id);
  virtual void OnUpdateNoteSnap(CCmdUI* pCmdUI);
  virtual void OnViewSynchronize();
  virtual void OnUpdateViewSynchronize(CCmdUI* pCmdUI);
  // The selection dialog over the view's model, modally.
  virtual void OnEditSelect();
};

// A form of controls over the document's MIDI model, with the commands all
// MIDI views share.
class CMidiFormView : public CFormView, public CMidiView {
  DECLARE_DYNAMIC(CMidiFormView)
  DECLARE_MESSAGE_MAP()

 public:
  explicit CMidiFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}
  explicit CMidiFormView(LPCSTR lpszTemplateName) : CFormView(lpszTemplateName) {}

  CMidi* GetMidi() const override;
  void Update(CView* sender, long hint, CObject* hintObject) override { OnUpdate(sender, hint, hintObject); }

  virtual void OnViewPlaybackDetails();
  virtual void OnUpdateViewPlaybackDetails(CCmdUI* pCmdUI);
  virtual void OnNoteSnap(UINT id);
  virtual void OnUpdateNoteSnap(CCmdUI* pCmdUI);
  virtual void OnViewSynchronize();
  virtual void OnUpdateViewSynchronize(CCmdUI* pCmdUI);
  virtual void OnEditSelect();
};
