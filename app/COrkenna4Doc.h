// COrkenna4Doc: the score document behind every score and MIDI window. It is
// a framework document, an owner of typed settings (its document
// preferences) and the document as the score model and the operations see it
// (IScoreDocument): its score (null for a MIDI-only document), its MIDI
// model, its playback instruments, its undo manager, its identifier
// generator, its operator, its autosave counter and its palette state.
//
// The document makes its MIDI model and its instrument list with itself and
// deletes them with itself (the model first: its events still name the
// list's instruments). A new document is filled in the way the application's
// request flag word chooses; an opened one by the file's extension: "qvf"
// native scores, "mid", "midi" and "rmi" MIDI files; every refusal shows a
// message. Main thread only.
#pragma once

#include "app/CAutoSave.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CDocument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi-ui/IMidiRecordTargets.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CMetaLocScoreCreator.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "services/IPropertiesOwner.h"

class CMidiPerTrackView;
class CMidiView;
class COperation;
class COrkenna4View;
class CView;
class CCmdUI;
class CPart;
class CProgressInterface;
class CQVFSaver;
class CScore;
class CScoreOperator;

// The file types a score document writes (COrkenna4DocSave.cpp).
enum SaveDocTypes {
  SAVE_NATIVE = 0,
  SAVE_MIDI0 = 1,
  SAVE_MIDI1 = 2,
  SAVE_MUSICXML = 3,
  SAVE_NIFF6B = 4,
  SAVE_FFIN = 5,
  SAVE_NIFF6A = 6,
  SAVE_NIFF6B_OPTIONS = 7,
};

class CMultithreadProgressInterface;
class CRecogList;

class COrkenna4Doc : public CDocument, public IPropertiesOwner, public IScoreDocument, public IMidiRecordTargets {
  DECLARE_DYNCREATE(COrkenna4Doc)
  DECLARE_MESSAGE_MAP()

 public:
  // Builds the document preferences (normal set, then hidden set).
  COrkenna4Doc();
  ~COrkenna4Doc() override;
  COrkenna4Doc(const COrkenna4Doc&) = delete;
  COrkenna4Doc& operator=(const COrkenna4Doc&) = delete;

  // ---- Playback (COrkenna4DocPlayback.cpp): the transport commands
  // The playback target is idle with its engine and an output device.
  bool CanPlay() const;
  // The playback engine is loaded and an input device is chosen.
  bool CanRecord() const override;
  void OnPlay();
  void OnPause();
  void OnStop();
  void OnRewind();
  // Play, or pause while playing (commands 32869 and 32922).
  void OnPlayOnOff();
  void OnUpdateMidiFunctions(CCmdUI* pCmdUI);
  void RewindPlayback() override { OnRewind(); }
  void TogglePlayback() override { OnPlayOnOff(); }
  // The play-range window (32881) on this document's MIDI model.
  void OnPlayRange();
  // The MIDI console (32872): opens over this document's MIDI model,
  // switches to it, or closes when it shows it already.
  void OnMidiConsole();
  void OnUpdateMidiConsole(CCmdUI* pCmdUI);
  // Shows the console over this document's MIDI model (made or switched to
  // it; nothing when it shows it already), or asks the main window to close
  // it: the console command is posted when the console exists.
  void ShowMidiConsole(bool show);
  // The recording options, each toggled and ticked while on: the external
  // MIDI clock (22450), synchro start (22451) and the metronome (22453).
  void OnMidiExternalTimer();
  void OnUpdateMidiExternalTimer(CCmdUI* pCmdUI);
  void OnMidiSynchroStart();
  void OnUpdateMidiSynchroStart(CCmdUI* pCmdUI);
  void OnMidiMetronome();
  void OnUpdateMidiMetronome(CCmdUI* pCmdUI);
  // The playback styles: swing (32794) and the randomiser (32800) toggle
  // their document setting and the model's styles; enabled with both the
  // score and its MIDI model, ticked while the setting is on.
  void OnOptionsSwingPlayback();
  void OnUpdateOptionsSwingPlayback(CCmdUI* pCmdUI);
  void OnRandomizer();
  void OnUpdateRandomizer(CCmdUI* pCmdUI);
  // The engine is loaded: the drum kit needs no input device.
  bool CanRecordVDK() const override;
  // Playback hints reach every view of the document.
  void UpdatePlaybackViews(long hintCode, CObject* hint) override;

  // ---- Recording (COrkenna4DocRecording.cpp)
  // Arms a take (22442): the new-track dialog with the keyboard split
  // chooses one or two tracks, each opened in a piano roll; disarms when
  // armed. Nothing without an input device or while the engine plays.
  void OnRecord();
  void OnUpdateRecord(CCmdUI* pCmdUI);
  // Arms a take into a track appended to the first part (33176).
  void OnRecordNew();
  void OnUpdateRecordNew(CCmdUI* pCmdUI);
  // Step time on or off (22459); turning it on arms as OnRecord does.
  void OnStepTimeRecord();
  void OnUpdateStepTimeRecord(CCmdUI* pCmdUI);
  // Arms a drum-kit take, or toggles the drum kit while armed (32883).
  void OnVirtualDrumKit();
  void OnUpdateVirtualDrumKit(CCmdUI* pCmdUI);
  // Starts a take into one track, or two split at the key.
  void OnRecord2(CMidiTrack* track1, int voice1, CMidiTrack* track2, int voice2, int splitKey);
  void OnVirtualDrumKit2(CMidiTrack* track, int voice);
  // Ends the take and snaps its notes to the grid as one undoable step.
  void OnStopRecord() override;
  // Recording is armed.
  bool IsRecordChecked() const override;
  // The view is one a take records into.
  bool IsRecordView(const CMidiPerTrackView* view) const {
    return view != nullptr && (view == m_pRecordView || view == m_pRecordView2);
  }
  // The targets a piano roll arms itself as (one track, no split, not a
  // take into a new track).
  CMidiPerTrackView* GetRecordView() const override { return m_pRecordView; }
  CMidiPerTrackView* GetRecordView2() const override { return m_pRecordView2; }
  bool IsVirtualDrumKit() const override { return m_bVirtualDrumKit; }
  void SetRecordTargets(CMidiPerTrackView* view, CMidiPerTrackView* view2, bool drumKit) override;
  void ForgetRecordView(const CMidiPerTrackView* view) override;
  void OnChangedViewList() override;

  // ---- MIDI windows (COrkenna4DocMidiViews.cpp)
  // A window of the type's template on this document, its view bound to
  // the part and track; null when the type has no template or no view.
  CMidiView* NewMidiView(int type, CMidiPart* part, CMidiTrack* track);
  // The view chooser preset to the piano roll (33131), or as it stands
  // (22411); on OK the chosen window opens.
  void OnMidiPianoroll();
  void OnNewMidiView();
  void RunMidiViewChooser(int type);
  // Every MIDI view of the document but the sender hears the hint.
  void UpdateMidiViews(void* sender, long hintCode, CObject* hint) override;
  // The view chooser preset to the event list (33132).
  void OnMidiEventlist();
  // The overview (33133): of the only part at once, else through the view
  // chooser preset to the overview; nothing without a part.
  void OnMidiOverview();
  // The karaoke window (33134) over the whole model, the score window moved
  // to the lower two thirds of the screen first. Enabled as the other MIDI
  // functions while the program has a karaoke window to open.
  void OnMidiKaraoke();
  void OnUpdateMidiKaraoke(CCmdUI* pCmdUI);
  // The score's window to the front (33224), or, without one, the MIDI
  // model turned into a score.
  void OnQvfView();
  void OnConvertMidiToQvfAsk();

  // ---- Score and MIDI settings (COrkenna4DocMidiCommands.cpp)
  // The score's default tempo through the tempo dialog (32889), one
  // undoable change on OK.
  void OnDefaultTempo();
  // The score's instrument templates in their dialog; OK stores the edited
  // table as one undoable step.
  void OnChangeVoice();
  // The metronome dialog (22474).
  void OnMetronomeSettings();
  // The drum-pattern dialog (22466) over the MIDI model, preset with the
  // document's pattern name, style and length; on OK the name and style
  // are kept. Enabled when the percussion instruments are in use.
  void OnCreateAutoDrumTrack();
  void OnUpdateCreateAutoDrumTrack(CCmdUI* pCmdUI);
  CDrumData& GetDrumData() { return m_drumData; }
  // Turning the MIDI model into notation (32890): the conversion dialog,
  // then the model quantised and prepared as chosen, and a new score
  // document made from it. Nothing without a MIDI model or on Cancel.
  void OnConvertMidiToQvf();
  // Enabled while the MIDI model is not the mirror of this document's score.
  void OnUpdateConvertMidiToQvf(CCmdUI* pCmdUI);
  // The new document's score from the running MIDI conversion (request bit
  // 0x2, which it clears); FALSE when no conversion runs or it failed.
  BOOL NewDocMidiToScore();
  // The new document built by the score-structure editor from its current
  // description.
  BOOL NewDocScrStruc();
  // A new score made from the new-score settings and the template table
  // (CScore::CreateScoreFromTemplate); false when it could not be made.
  bool NewDocTemplate(CPageInfo page, CScoreSetup setup, CSystemSetup systemSetup, CPageInfoManager pageTemplates,
                      CNewScoreTemplates& templates);
  // The new-score dialog, then the score from its choices; false on Cancel
  // or when no score was made.
  bool NewDocFromDialog();
  // The drum score (request bit 0x100000, which it clears): the template
  // "IDR_ST_SYSTEM_DRUM" with the new-score dialog's defaults, the dialog
  // not shown.
  bool NewDocDrumScore();

  // ---- IScoreDocument
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return m_pMidi; }
  CInstrumentList* GetInstrumentList() const override { return m_pInstrumentList; }
  // True while the score's document is this one.
  bool HasScore() const override;
  // True while the MIDI model's document is this one.
  bool HasMidi() const;
  void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
  void ActionAutoSave() override { m_autoSave.ActionAutoSave(); }
  CPalSavedState* GetPaletteState() override { return &m_palState; }
  CScoreIdGenerator* GetIDGen() override { return &m_idGenerator; }
  CScoreOperator* GetOperator() override { return m_pOperator; }
  IPropertiesOwner* GetDocProperties() override { return this; }
  CDC* GetFirstViewDC() override;
  void ReleaseFirstViewDC(CDC* dc) override;

  CUndoManager* GetUndoManager() { return &m_undoManager; }
  CAutoSave& GetAutoSave() { return m_autoSave; }
  BOOL IsModified() override { return m_bModified; }

  // ---- Life of the document
  // Fills the new document in the way the request flag word chooses.
  BOOL OnNewDocument() override;
  // Loads the file by its extension.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // Fills this fresh document with a copy of the source's score (one part of
  // it when given) and the source's settings. FALSE when nothing could be
  // copied.
  BOOL Clone(COrkenna4Doc* source, CPart* part);
  // A new document in a new window of the score template holding a copy of
  // this one (or of one part); null when it cannot be made.
  COrkenna4Doc* Clone(CPart* part);

  // ---- Saving and export (COrkenna4DocSave.cpp)
  // Save (57603): the score natively, a MIDI-only document as MIDI, under
  // the document's name; Save As for an untitled or recognised document.
  void OnFileSave();
  // Save As (57604): the file dialog with the document's file types.
  void OnFileSaveAs();
  // The type each of the dialog's filters saves (by the filter's index
  // from 0): a score document's, and a MIDI-only document's.
  static const SaveDocTypes QvfSaveDocTypes[8];
  static const SaveDocTypes MidiSaveDocTypes[2];
  void OnUpdateFileSave(CCmdUI* pCmdUI);
  void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
  // The framework's save (closing a modified document): FALSE, after a
  // message, when the file could not be written.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  // Writes one file type; silent asks nothing and writes played MIDI time.
  // False, after a message, when the file could not be written: a native
  // save then leaves the document's name and modified flag as they were.
  bool SaveDocument(LPCSTR path, SaveDocTypes type, bool silent);
  // The name the Save As dialog proposes, without extension.
  CString CreateSaveAsFilePath(LPCSTR path, LPCSTR ext);
  // One MusicXML file per part, as a progress job.
  bool SaveAsMusicXML(LPCSTR path);
  bool SaveAsMusicXMLProc(LPCSTR path, CProgressInterface* progress);
  // NIFF files (one per part) or one FFIN file.
  bool SaveAsNIFF(LPCSTR path, SaveDocTypes type);
  // The score natively, without a message and without touching the
  // document's name or modified flag: false when nothing was written.
  bool AutoSave(LPCSTR path);
  // The score as its native file at `path` holds it, in memory: its
  // SaveToDisk may run on any thread while the document goes on being
  // edited. Null without a score.
  std::unique_ptr<CQVFSaver> NativeScoreStream(LPCSTR path);
  // A format-1 MIDI file in played time, asking nothing.
  bool AutoSaveAsMidi(LPCSTR path);

  // A document opened from an autosave file: untitled, and the autosave
  // file's path out of the recent-file list.
  void MakeUntitled();

  // The autosave file in a document of its own (request bit 0x10000): this
  // one is never made, so always FALSE.
  BOOL NewDocAutoSaved();

  // An empty MIDI document: one part with one track of one bar; with record
  // the recording window is a seam of the MIDI windows. Clears the MIDI
  // request bits.
  BOOL NewMidiDoc(bool record);
  // A new MIDI document on the drum pattern the application holds (handed
  // on by the automatic drum track dialog): one bar per pattern bar in the
  // pattern's metre, filled with its notes.
  BOOL EditDrumTrackPattern();

  // Undoes, through the score pane (or the given view), whatever was added to
  // the history since op, and drops the redo side: a temporary layout change
  // taken back. Nothing without a score pane or when nothing was added.
  void RestorePreviousLayout(COperation* op, COrkenna4View* view);
  // Centres recognised pages on the paper as an undoable step through the
  // view's page setup (the score pane without a view) and answers the last
  // operation before it, for RestorePreviousLayout; null without a view.
  COperation* AutoCenterOnPage(COrkenna4View* view);
  // The first view that is a score view and not the image pane of a split
  // window; null when there is none.
  COrkenna4View* GetScorePane();
  // The first score view of the document, or null.
  COrkenna4View* GetOrkenna4View();
  // The view's window title gets " : " and the suffix (nothing for an empty
  // suffix).
  void SetViewTitle(CView* view, const CString& suffix);
  // The document's timers: 1 is the autosave tick.
  void Timer(UINT id);

  // True while an operation that must not be disturbed runs in this document
  // or the application creates documents.
  bool IsDuringOperation() const;
  bool IsReady() const { return m_bReady; }
  int GetViewCount() const;

  // The MIDI playback styles from the document's playback settings: swing
  // (8322) and the random style (8323) with its time and velocity ranges
  // (8324, 8326). A style switched on is added once (the random style's
  // ranges are updated when it is there); one switched off goes. Without
  // settings both count as off.
  void UpdateMidiStyles();
  // The MIDI devices changed: every instrument of the document is assigned
  // a device and channel again at the next assignment pass.
  void OnMidiDevicesChanged();
  // The palettes take this score's rehearsal-mark style (document setting
  // 8224: 1 letters, else numbers): the buttons' images and the cursor.
  void UpdatePalettesData();
  // Document setting of the rehearsal marks: 0 numbers, 1 letters.
  static const unsigned int kRehearsalStyleProperty = 8224;

  // Set while an operation that must not be disturbed runs (see
  // CQZDocDuringOperation).
  bool m_bDuringOperation = false;
  // The document was just made by recognition.
  bool m_bRecognized = false;
  // The dialogs that follow a recognition are still to be shown.
  bool m_bPostRecogPending = false;

  // ---- The recognition run (COrkenna4DocRecognition.cpp): a new document
  // made from page images.
  // The whole run: the page list, the recognition behind its progress
  // display, the score finished with the first view's context and named
  // after the first part; false when cancelled or failed.
  bool Recognize();
  // Shows the recognition dialog and surveys the chosen pages for the
  // largest page size; null when cancelled.
  CRecogList* PrepareRecogList();
  // The job body on the progress display's job thread: a new score filled
  // by the recognition driver; the driver's result.
  bool RecognizeProc(CMultithreadProgressInterface* progress);
  // The job list while a recognition runs; null otherwise.
  CRecogList* m_pRecogList = nullptr;
  // The totals of the run, for the dialogs after recognition.
  CSummaryAfterRecogData m_recogSummary;
  // The document was opened from an autosave file at start.
  bool m_bRestored = false;

 protected:
  // The document's own settings table and its hidden set.
  void InitializeProperties();
  void InitializeHiddenProperties();
  // Deletes the score (when it is this document's), the operator and the
  // MIDI model's parts.
  void ReleaseContents();
  // Makes the operator over this document when there is none.
  void MakeOperator();
  // Loads a native score; FALSE after the load's message.
  BOOL OpenNativeScore(LPCSTR lpszPathName);
  // Loads a MIDI file; FALSE after a stop alert naming where reading stopped.
  BOOL OpenMidiFile(LPCSTR lpszPathName);
  // Reads a partwise MusicXML file into a new score; FALSE after a message
  // saying why the file was refused.
  BOOL OpenMusicXmlFile(LPCSTR lpszPathName);
  // A NIFF or FFIN file as a new score; false after the import's message.
  BOOL OpenNiffFile(LPCSTR lpszPathName);
  // Writes the score through the score file's mirror; with report, a
  // failure shows a message naming the file and the reason.
  bool WriteNativeScore(LPCSTR path, bool report);
  bool SaveAsMidi(LPCSTR path, SaveDocTypes type, bool silent);
  // Links the score's MIDI model and computes its time positions.
  void LinkMidiToScore();
  // The armed take starts (the play command while armed).
  void StartArmedRecording();
  // The playback target plays or records.
  bool IsPlaybackBusy() const;
  // The mini console and the MIDI console hear that the armed state changed.
  void NotifyRecordArmed();
  void ResetRecordingFields();
  // A recording view that closed is let go (and with the first one the
  // armed take).
  void ForgetClosedRecordViews();

  static const unsigned int kSwingProperty = 8322;
  static const unsigned int kRandomProperty = 8323;
  static const unsigned int kRandomTimeProperty = 8324;
  static const unsigned int kRandomVelocityProperty = 8326;

  CScore* m_pScore;
  CMidi* m_pMidi;
  // The playback instruments, made with the document and deleted after its
  // MIDI model.
  CInstrumentList* m_pInstrumentList;
  CUndoManager m_undoManager;
  CScoreIdGenerator m_idGenerator;
  CScoreOperator* m_pOperator = nullptr;
  CAutoSave m_autoSave;
  CPalSavedState m_palState;
  // False while the document is being made, opened or cloned.
  bool m_bReady = true;
  // The armed take: the piano roll whose track it records into (non-null:
  // armed), a second one for the keys from the split key up, the drum kit,
  // step time, and a track made for the take.
  CMidiPerTrackView* m_pRecordView = nullptr;
  CMidiPerTrackView* m_pRecordView2 = nullptr;
  int m_nSplitKey = 0;
  bool m_bVirtualDrumKit = false;
  bool m_bStepTimeRecord = false;
  bool m_bNewTrackRecord = false;
  // A take started by the document runs: its notes are folded in when it
  // stops, even when its window was closed or disarmed meanwhile.
  bool m_bTakeUnderWay = false;
  // The drum pattern of the document: the one edited in a drum-pattern
  // document, and the name and style the drum-pattern dialog last saved.
  CDrumData m_drumData;
};

// Marks a document as running an operation that must not be disturbed, for
// the guard's lifetime; a guard inside another leaves the mark to the outer.
class CQZDocDuringOperation {
 public:
  explicit CQZDocDuringOperation(COrkenna4Doc* document);
  ~CQZDocDuringOperation();
  CQZDocDuringOperation(const CQZDocDuringOperation&) = delete;
  CQZDocDuringOperation& operator=(const CQZDocDuringOperation&) = delete;

 private:
  COrkenna4Doc* m_pDocument;
  bool m_bWasSet;
};
