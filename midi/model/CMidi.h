// CMidi: the root of a document's MIDI mirror. It holds the MIDI parts, the
// division (ticks per quarter, 120 unless a MIDI file sets another), the
// conversions between note values, ticks and milliseconds, the default tempo
// event (in force before any other), the general volumes of the 32 output
// devices (left and right, 0 to 65535), the play range, the edit mark and
// the note snap of the MIDI views, the playback transposition, and the way
// to the document's identifiers and to the playback state.
//
// A score document owns one CMidi linked to its score (SetNewCorrespondingScore);
// a document read from a MIDI file owns one without a score. Every
// structural change stops playback first (StopPlaybackOnMidiChange), so that
// playback never runs over a changing model; a recording goes on.
//
// Lookups return null, -1 or 0 when nothing is found; without a document the
// identifiers are 0 and the views hear nothing.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiRangeSelectionObject.h"
#include "midi/model/CMidiStylesGroup.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/IMidiPlayback.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/structure/IScoreMidi.h"
#include "services/CHint.h"

class CInstrumentList;
class CMidiInstrument;
class CMidiPart;
class CMidiTempo;
class CMidiTrack;
class CScore;
class CScoreIdGenerator;
class CScoreOperator;
class IScoreDocument;

const int MIDI_DEVICES = 32;
const int MIDI_MAX_VOLUME = 65535;

// Told to the MIDI views before (kind 7) and after (kind 8) a part leaves
// the model; the identifier survives the part.
class CMidiPartRemoveHint : public CHint {
 public:
  CMidiPartRemoveHint(CMidiPart* part, bool after);
  CMidiPart* m_pPart;
  unsigned int m_nPartID;
};

// Told to the MIDI views after a part joined the model (kind 9).
class CMidiPartInsertHint : public CHint {
 public:
  explicit CMidiPartInsertHint(CMidiPart* part) : CHint(HINT_MIDI_PART_INSERTED), m_pPart(part) {}
  CMidiPart* m_pPart;
};

class CMidi : public CMidiRangeSelectionObject, public IScoreMidi {
 public:
  CMidi();
  // Detaches the state, silences a note the note player sounds on one of
  // the model's instruments, deletes the parts and the default tempo event.
  ~CMidi() override;

  // The playback subsystem, handed over once by the application; null until
  // then.
  static void SetPlayback(IMidiPlayback* playback);
  static IMidiPlayback* GetPlayback();
  // The note player, handed over once by the application; null until then.
  static void SetNotePlayer(IMidiNotePlayer* player);
  static IMidiNotePlayer* GetNotePlayer();

  // Creation and linking.
  // Binds the model to a document and empties it (division 120).
  void CreateMidi(IScoreDocument* document);
  // Links the score, binds to its document, takes its volumes and default
  // tempo; nothing when score already is the twin.
  void SetNewCorrespondingScore(CScore* score) override;
  // Removes and deletes every part. A model that stands as a file's read
  // left it (see SettleRead) lets the events of its measures of plain
  // events go with their blocks, without a visit of each.
  void ClearMidi();

  // A file's read into the model: its events are made in blocks that the
  // model holds (ReadBlocks, handed to the read's CMidiEventStorage::CRun),
  // and once the model is complete SettleRead checks that every event
  // listed in it lies in those blocks and every event alive in them is
  // listed (they then hold nothing else). From then on, until anything in
  // the model changes (a structural change stops playback first, and a
  // measure notes any event listed, unlisted, linked, tied or given another
  // instrument or parts of its own), ClearMidi lets the measures that hold
  // only plain events (CMidiMeasure::GoesWithoutVisit) go in one step and
  // drops the blocks whole.
  CMidiEventStorage::CHeldBlocks* ReadBlocks() { return &m_ReadBlocks; }
  void SettleRead();
  CScore* GetCorrespondingScore() const;
  IScoreDocument* GetDocument() const { return m_pDocument; }

  // Document services.
  CScoreOperator* GetOperator() const;
  CScoreIdGenerator* GetIDGen() const;
  // The next identifier of the document's generator; 0 without a document.
  unsigned int GenID() const {
    if (m_nRunLeft > 0) {
      --m_nRunLeft;
      return m_nRunNext++;
    }
    return GenIDFromGenerator();
  }
  // While one is open, GenID hands out the identifiers of runs taken from
  // the generator in one step each (a file's read makes an object for
  // nearly every event). Closing it, or making an instrument (whose list
  // takes its identifier from the generator itself), gives back what the
  // run did not hand out: the identifiers are those one step each would
  // have given, unless another thread took some meanwhile.
  class CIdentifierRun {
   public:
    explicit CIdentifierRun(CMidi* midi);
    ~CIdentifierRun();
    CIdentifierRun(const CIdentifierRun&) = delete;
    CIdentifierRun& operator=(const CIdentifierRun&) = delete;

   private:
    CMidi* m_pMidi;
    bool m_bOuter;
  };
  bool IsGlobalLock() const { return m_bGlobalLock; }
  // Stores the flag and locks (unlocks) every instrument that notes of the
  // model play with.
  void SetGlobalLock(bool lock);

  // The document's instrument list, or the other list without a document.
  CInstrumentList* GetInstrumentList() const;
  void SetOtherInstrumentList(CInstrumentList* list) { m_pOtherInstruments = list; }
  // A new instrument of the instrument list (MakeInstrument); null without
  // a list.
  CMidiInstrument* CreateInstrument();
  // A new instrument of the list for a channel: program 0, no
  // transposition, the playback side's default device (0 without one),
  // percussion when that device plays the channel as percussion, locked;
  // null without a list.
  CMidiInstrument* CreateInstrumentForChannel(unsigned char channel);
  // The list's assignment pass (false without a list).
  bool UpdateInstrumentAssignment();
  void AllPedalsOff();
  // Lays out the score's pages again; nothing without a score.
  void RearrangeScorePages();

  // Parts.
  int GetNumParts() const { return static_cast<int>(m_Parts.size()); }
  CMidiPart* GetPart(int index) const { return m_Parts[static_cast<size_t>(index)]; }
  int FindPart(const CMidiPart* part) const;
  CMidiPart* GetPartByID(unsigned int id) const;
  // Inserts before index (clamped to the parts) and tells the views; 1.
  int InsertPart(int index, CMidiPart* part);
  // A new part with its tempo track.
  CMidiPart* InsertNewPart(int index);
  // Nothing when the part is not in the model.
  void RemovePart(CMidiPart* part, bool deletePart);
  // The neighbouring part; with null the last (first) part.
  CMidiPart* GetPrevPart(const CMidiPart* part) const;
  CMidiPart* GetNextPart(const CMidiPart* part) const;
  // Steps through the tracks of all parts in order; null (or a track
  // without a part) starts from the very last (first) track.
  CMidiTrack* GetPrevTrack(const CMidiTrack* track) const;
  CMidiTrack* GetNextTrack(const CMidiTrack* track) const;
  // At most one part has an automatic drum track: part's (none for null).
  void SetAutoDrumTrack(CMidiPart* part);
  // Every part regenerates its drum track.
  void UpdateAutoDrumTrack();
  // Forwards to every part.
  void DetachPartEvents();
  void SortByTime(MidiTimeType type);
  void OnStyleChanged();
  // Playback styles: the model's own group, then every part's (and so every
  // track's) takes or drops the style.
  void AddStyle(CMidiStyle* style);
  void RemoveStyle(MidiGroupType type);
  CMidiStylesGroup& GetStyles() { return m_Styles; }
  // Every part rebuilds its dirty measures.
  void RecalculateAllParts(bool groups);
  // The longest part's length.
  long GetTotalTicks() const;
  bool IsSplitDone() const { return m_bSplitDone; }
  void SetSplitDone(bool done) { m_bSplitDone = done; }
  // Once after a format-0 file was read: every part spreads its tempo
  // track's events over tracks (CMidiPart::SplitMidi0).
  void SplitMidi0(bool byChannel);

  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  void SelectRange(long start, long end, unsigned long channelMask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

  // Times and positions (ticks).
  long GetDivision() const { return m_nDivision; }
  // Stores the division without touching any event.
  void SetDivision(long division) { m_nDivision = division; }
  // Stores it and has every part follow.
  void ChangeDivision(long division);
  // The same as an undoable step. A model without a score first gets bars
  // for all of its content at the new division.
  void OpChangeDivision(CScoreOperator* op, long division);
  // Ticks of a note value: the breve 8 quarters, each further code half.
  long GetMidiTime(QVF_DURATION value) const { return GetMidiTime(m_nDivision, value); }
  static long GetMidiTime(long division, QVF_DURATION value);
  // (ticks x tempo) / division / 1000, tempo in microseconds a quarter; the
  // product is taken at 64 bits, so that hours of music at fine divisions
  // stay right.
  static long GetMSTime(long division, long ticks, long tempo);
  // At this division and the default tempo.
  long GetMSTime(long ticks) const;
  long GetMSTime(QVF_DURATION value) const { return GetMSTime(GetMidiTime(value)); }
  // Bar, beat and tick of the first part; 0 and "" without parts.
  void GetMeasureBeatForTime(long time, int& bar, int& beat, int* tick) const;
  long GetTimeForMeasureBeat(int bar, int beat, int tick) const;
  CString GetStringForTime(long time) const;
  CString GetStringForTime(int bar, int beat, int tick) const;
  long GetTimeForString(const CString& text) const;
  void GetTimeForString(const CString& text, int& bar, int& beat, int* tick) const;
  // The bars the music occupies (a started bar counts).
  int GetMaxNumSystems() const;

  // Play range (0-based bars) and its ends in ticks.
  int GetFirstPlayBar() const { return m_nFirstPlayBar; }
  int GetLastPlayBar() const { return m_nLastPlayBar; }
  void SetPlayRange(int first, int last) {
    m_nFirstPlayBar = first;
    m_nLastPlayBar = last;
  }
  bool IsPlayAll() const { return m_bPlayAll; }
  void SetPlayAll(bool all) { m_bPlayAll = all; }
  bool IsLoop() const { return m_bLoop; }
  void SetLoop(bool loop) { m_bLoop = loop; }
  // 0 for the whole piece; -1 without bars.
  long GetPlayStartTime() const;
  // Past the end for the whole piece; -1 without bars.
  long GetPlayEndTime() const;

  long GetEditMarkTime() const { return m_nEditMark; }
  void SetEditMarkTime(long time) { m_nEditMark = time; }
  int GetTransposition() const { return m_nTransposition; }
  // Clamped to -24..24 semitones.
  void SetTransposition(int semitones);
  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }
  const CString& GetCopyright() const { return m_strCopyright; }
  void SetCopyright(const CString& copyright) { m_strCopyright = copyright; }

  // General volumes by output device (0 to 31); outside that range the
  // getters answer 0 and the setters do nothing.
  int GetLVol(int device) const override;
  int GetRVol(int device) const override;
  int GetAutoDrumTrackControl(CMidiSyncObject* partTwin, int controller) const override;
  void SetLVol(int value, int device) override;
  void SetRVol(int value, int device) override;

  // The note-snap grid of the MIDI views, chosen by command (22401 off ...
  // 22410 thirty-second triplet; any other command a 128th).
  void SetNoteSnap(unsigned int command);
  unsigned int GetNoteSnapCommand() const { return m_nNoteSnapCommand; }
  long GetNoteSnap() const { return m_nNoteSnap; }

  // Tempo.
  // Makes the default tempo event when missing (the score's default tempo,
  // or 100 quarters a minute) and, with a score, puts it at time 0 of the
  // tempo track's first measure.
  void UpdateDefaultTempoEvent();
  // The default tempo event was deleted: forget it.
  void OnDefaultTempoDeleted() { m_pDefaultTempo = nullptr; }
  CMidiTempo* GetDefaultTempoEvent() const { return m_pDefaultTempo; }
  CMidiTrack* GetTempoTrack() const;
  // The tempo track's next tempo event at or after time, and its last one
  // before time; null without one.
  CMidiTempo* GetNextTempoForTime(long time) const;
  CMidiTempo* GetLastTempoForTime(long time) const;
  // The tempo at the very start: the tempo track's event at tick 0, else the
  // default tempo event.
  CMidiTempo* GetFirstTempo() const;
  // The default tempo event's tempo, in quarters a minute.
  void SetDefaultTempoBPM(long bpm) override;

  // The score's hand-over of its parts' twins and of the drum part.
  void InsertPartTwin(int index, CMidiSyncObject* partTwin) override;
  void RemovePartTwin(CMidiSyncObject* partTwin) override;
  void SetAutoDrumTrackTwin(CMidiSyncObject* partTwin) override;
  void SetSystemMultiRest(CMidiSyncObject* barTwin, int count) override;
  CSystem* GetCorrespondingScoreSystem(CMidiSystem* system) override;
  void MergeSystemTempoTracks(CMidiSyncObject* fromTwin, CMidiSyncObject* intoTwin) override;

  // Playback state.
  IMidiState* GetState() const { return m_pState; }
  // Makes the state (with its record state when recording); null without
  // the playback subsystem.
  IMidiState* CreateState(bool recording);
  void RemoveState();
  bool IsPlaying() const;
  bool IsRecording() const;
  bool IsPaused() const;
  bool IsShuttle() const;
  bool IsRecordChecked() const;
  void StartPlayback() { StartWith(false); }
  void StartShuttlePlayback() { StartWith(true); }
  void StartRecording(RecordingType type);
  void PausePlayback();
  void StopPlayback();
  void StopPlaybackOnMidiChange();

 private:
  CMidi(const CMidi&) = delete;
  CMidi& operator=(const CMidi&) = delete;

  void RenumberParts(int from);
  void TellViews(long hintKind, CHint* hint) const;
  // Gives the window this model's state (stopping another one it holds).
  IMidiPlayback* HandStateToWindow();
  void StartWith(bool shuttle);
  bool WindowHoldsState() const;

  // Gives back the identifiers of the current run not handed out.
  void SettleIdentifierRun() const;
  IScoreDocument* m_pDocument;
  // GenID once the open run has none left, or with no run open.
  unsigned int GenIDFromGenerator() const;
  // The open identifier run: whether one is open, the generator it came
  // from, its next identifier and how many are left.
  mutable bool m_bIdentifierRun = false;
  mutable CScoreIdGenerator* m_pRunGenerator = nullptr;
  mutable unsigned int m_nRunNext = 0;
  mutable unsigned int m_nRunLeft = 0;
  bool m_bGlobalLock;
  CInstrumentList* m_pOtherInstruments;
  CString m_strCopyright;
  CString m_strName;
  long m_nDivision;
  bool m_bSplitDone;
  std::vector<CMidiPart*> m_Parts;  // owned
  CMidiTempo* m_pDefaultTempo;      // owned while in no measure
  // The blocks of the read that filled the model, and whether the model
  // stands as that read left it (SettleRead).
  CMidiEventStorage::CHeldBlocks m_ReadBlocks;
  bool m_bAsRead = false;
  // While ClearMidi runs: the events its measures let go in one step.
  friend class CMidiMeasure;
  long m_nGoneWhole = 0;
  IMidiState* m_pState;
  int m_LeftVolumes[MIDI_DEVICES];
  int m_RightVolumes[MIDI_DEVICES];
  int m_nTransposition;
  long m_nNoteSnap;
  unsigned int m_nNoteSnapCommand;
  long m_nEditMark;
  int m_nFirstPlayBar;
  int m_nLastPlayBar;
  bool m_bPlayAll;
  bool m_bLoop;
  CMidiStylesGroup m_Styles;
};
