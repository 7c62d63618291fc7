// CVerticalEventChunk: one time position in one measure of one staff (type
// code 'vert'), where up to four voices each put one duration chunk (a stem
// with its notes, a rest, a tablature stem). The event owns those chunks and
// an optional arpeggio, and carries the lyric syllables sung at that moment
// (one per verse), the grace flag, its time position and the dynamic mark
// in force. Notes drawn on the staff above or below are followed there by a
// visiting event (CVisitingVe) that holds that staff's clef and accidental
// context; visiting events are never saved.
//
// Record body (after the measure chunk's): grace u8, the identifiers of the
// four voice chunks u32 each (0 for an empty slot, and in copy mode for a
// chunk not marked to copy), the arpeggio's identifier u32 (0 when none),
// the number of lyric lines u8 and one lyric record per line. The voice
// chunks and the arpeggio follow as records of their own.
//
// Narrow fields never wrap: an event with more lyric lines than the count
// byte can say fails the save with a message, and the lyric editors stop
// at that many lines.
#pragma once

#include <list>
#include <vector>

#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CVeBaseChunk.h"
#include "score-model/elements/MidiPitchesList.h"

class CDC;
class CLongChunkData;
class CMidiLyricText;

class CDurationChunk;
class CDynaSymbolChunk;
class CNoteChunk;
class CScoreOperator;
class CSelection;
class CTabulatureNoteChunk;
class CVisitingVe;
class IRecognisedArc;

// Voice slots of an event.
const int VE_VOICE_COUNT = 4;
// The most lyric lines an event can hold: the record's count is one byte.
const int VE_MAX_LYRIC_LINES = 0xFF;
// Undo names of the event's own actions.
const unsigned int IDS_UNDO_LYRIC = 44129;
const unsigned int IDS_UNDO_DELETE_CHORD = 44044;
// The message of a save that met a count its field cannot hold.
const unsigned int IDS_SAVE_COUNT_OVERFLOW = 60900;

// Final, as nothing derives from it: its calls on itself (its measure, its
// voices, its x) are direct.
class CVerticalEventChunk final : public CVeBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("vert");
  static constexpr unsigned long kArpeggioType = MakeTypeCode("arpg");

  // No voices, no arpeggio, no visiting events, no dynamic, not grace, no
  // lyrics, edited lyric line -1.
  explicit CVerticalEventChunk(unsigned int id);
  // Clears the visiting events' owner, deletes the voice chunks and the
  // arpeggio.
  ~CVerticalEventChunk() override;
  CVerticalEventChunk(const CVerticalEventChunk&) = delete;
  CVerticalEventChunk& operator=(const CVerticalEventChunk&) = delete;

  // Cuts every link to other objects without touching them, so that a
  // failed load can destroy its objects one by one.
  void ReleaseForDisposal();

  // Slots of the chunk classes.
  void Unselect() override;
  void ToCopy(bool toCopy) override;
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;
  void AddToList(CScoreObjectList& list) override;
  // With b, every voice draws itself (a highlighted event's voices with
  // flag 4 added); without b nothing.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // The event's rectangle at its x (a thin band over every staff position),
  // the voices' and the arpeggio's inside it; the event's grows by one on
  // every side and to at least a notehead's width, and comes last in rects.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int xOrigin, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  // Two paired points (kind 1) above and below the staff that move it.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // Removes the voices, the arpeggio and the event as one action; the grace
  // flag and the lyrics are recorded first so that undo restores them.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Whether a pos leaves a notehead and a quarter to the neighbouring
  // events and clefs; alternative receives the nearest position that does.
  // A grace event stands in a run just before its main event, one unit
  // apart: only the start of the measure limits it.
  bool CanBeMovedTo(int pos, int* alternative) override;
  bool CanBeMovedTo_NoArpaggioCheck(int pos, int* alternative);
  // Moves the event (with its arpeggio chain) and the spanner markers of
  // its voices: start markers to pos - 1, end markers to pos + 1.
  void MoveTo(CScoreOperator* op, int pos) override;
  using CVeBaseChunk::MoveTo;
  void MoveTo_NoArpeggioMove(CScoreOperator* op, int pos);
  void SetupLongSymbolsPos(CScoreOperator* op);
  void MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force);
  void MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force);
  // A copy at offset + its position (into later measures past 32768), with
  // its voices, arpeggio and lyrics; merged into the nearest event when it
  // stands within a notehead and nothing ties or beams it.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* clip,
                       int offset) override;
  bool IsOperationRealizable(CStaffRect* rect, int toolMask, unsigned int command, unsigned long flags) override;
  bool IsComplete() const override;
  CChunk* FindSubChunkByID(unsigned int id) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  void SaveSubChunks(CQVFSaver& saver, bool onlyMarked) override;
  // List 0 the measure, list 2 the four voices and the arpeggio.
  void PrepareLoadData() override;
  bool ReadyToMultiMove() override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  void UnhighlightAll() override;
  bool InsertSelfToMeasure(CMeasure* measure) override;
  // Besides leaving the measure: each filled voice chunk goes to removed
  // when given, and the visiting events leave their measures and are
  // destroyed.
  bool RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed) override;
  // Moves the visiting events with the event.
  void SetLogicalPos(int pos) override;
  void PostRecogRecalculation() override;
  // A selected voice chunk of that type code (any for 0).
  bool HasSelected(unsigned long type) override;
  void SetupAccidentalModifiers(CAccidentalModifiers& running) override;
  void DrawLedgerLines(CScoreDC* dc, int staffOffset) override;
  // Forwarders to every filled slot (MassPitchChange: the selected ones).
  void StoreMidiPitches();
  // The notes of the stems, voice 0 to 3, grouped by MIDI pitch and sorted.
  MidiPitchesList GenerateMidiPitchesList() const;
  // Every voice chunk that is not complete is removed.
  void RemoveIncompleteSymbols(CScoreOperator* op);
  // The stems' notes on one staff (the own one, or the one above or below
  // where a visiting event stands) with their MIDI pitches, voice 0 to 3.
  void CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list, int staffClassBits) const;
  void MassPitchChange(CScoreOperator* op, int from, int to);
  // The four-argument form a visiting event calls for its own staff.
  void SetupAccidentalModifiers(CAccidentalModifiers& running, int reference, CAccidentalModifiers& before,
                                CAccidentalModifiers& after);

  // Voice slots.

  // Puts the chunk into a slot. A chunk that does not name this event yet is
  // sent to its own InsertSelfToVE, which links it and calls back. voice -1
  // takes the first empty slot (written back). False, nothing changed, when
  // no slot is free or the chosen one is taken or out of range.
  bool InsertStem(CDurationChunk* chunk, int& voice);
  // Empties the chunk's slot.
  void RemoveStem(CDurationChunk* chunk);
  // The chunk takes slot voice; the chunk that held it moves to
  // previousVoice (or that slot empties). Both are told their voice.
  void ChangeStemVoice(CDurationChunk* chunk, int voice, int previousVoice);
  // New slot i takes old slot order[i]; each moved chunk is told slot i.
  // An order that is not a permutation of 0..3 is refused (false).
  bool ReorderVoices(const int* order);
  // Moves the filled slots down to 0, 1, ... in their order; the chunks'
  // voice fields stay as they were.
  void CompressStems();
  // Stores a voice chunk's identifier in the load-time lists (importers).
  void AddStemID(unsigned int id, int slot);
  // The chunk in the voice's slot; null for an empty slot or a voice out of
  // range. Inline: the time set-up and the error check ask for every slot of
  // every event.
  CDurationChunk* GetStem(int voice) const {
    return voice >= 0 && voice < VE_VOICE_COUNT ? m_Voices[voice] : nullptr;
  }
  int FindStem(const CDurationChunk* chunk) const;
  bool HasStems() const;
  int FindFreeVoice() const;
  bool CanAddVoice(int voice) const;
  // Filled slots; with stemsOnly only 'stem' chunks.
  int GetVoicesCount(bool stemsOnly) const;
  // The chunk of the next filled slot after the given chunk's (the first
  // filled slot for null); null at the end.
  CDurationChunk* GetNextStem(const CDurationChunk* chunk) const;
  CDurationChunk* GetStemByDrawPriority(int priority) const;
  // Lays the voices out side by side and places the accidentals of their
  // notes (CVerticalEventOrganizer).
  void ManageStemPositions();
  // The filled slots by ascending draw priority; returns their number.
  int GetVoiceDrawingOrder(int* out) const;
  // Largest and smallest duration code; -1 without voices.
  int GetMaxDur() const;
  int GetMinDur() const;
  int GetVoiceTimeDur(int voice, bool nominal) const;
  // Largest length, smallest non-zero length; 0 without voices.
  int GetMaxTimeDur(bool nominal) const;
  int GetMinTimeDur(bool nominal) const;

  // Bounds over the filled slots.
  int GetRecogPosLeft() const;
  int GetRecogPosTop() const;
  int GetRecogPosRight() const;
  int GetRecogPosBottom() const;
  int GetUpEnd() const;
  int GetDownEnd() const;
  int CalculateLeftSize() const;
  int CalculateRightSize() const;

  // Neighbouring events on the staff: inside the measure only, or across
  // the staff's measures; skipGrace passes over grace events. Null without
  // a measure or at the end.
  CVerticalEventChunk* GetNextVE(bool inMeasure, bool skipGrace) const;
  CVerticalEventChunk* GetPrevVE(bool inMeasure, bool skipGrace) const;

  // Notes and their loudness, over the stems of all voices: the number of
  // noteheads; the integer mean of their velocities (0 without notes);
  // every notehead's velocity set through the operator.
  int GetNumberNotes() const;
  int GetVelocity() const;
  void SetVelocity(CScoreOperator* op, int velocity);

  // One lyric rectangle (flag 16) half a notehead right of the event.
  void CalculateLyricRectangles(CRectManager<CStaffRect>* pool, int xOrigin, int unit, std::list<int>& rects,
                                unsigned long flags);
  // Every verse but the edited one between the neighbouring events' lyric
  // rectangles (null at the line's ends): extenders, syllables, hyphens.
  void DrawLyric(CScoreDC* dc, CStaffRect* rect, CStaffRect* previous, CStaffRect* next);
  void CreateLyricEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect);

  // Lyrics. Lines beyond the vector read as empty.
  CLyricSyllabe GetLyric(int verse) const;
  int GetLyricWidth(int verse) const;
  // Every syllable's width in the lyric text style at full size on dc; the
  // extender and the lone hyphen, drawn as lines, keep none.
  void RecalculateLyricSize(CDC* dc);
  int GetNumLyricLines() const { return static_cast<int>(m_Lyrics.size()); }
  int GetNumNonEmptyLyric() const;
  // Sets a line as one undoable action (the operator's own operation).
  // False when the verse lies outside what an event can hold.
  bool SetLyricLine(CScoreOperator* op, int verse, const CLyricSyllabe& syllable);
  bool SetLyricLine(CScoreOperator* op, int verse, const CString& text, char separator);
  // Moves the lines from verse on one down and empties verse. False,
  // nothing changed, when the last line would pass the limit.
  bool InsertLyricLine(CScoreOperator* op, int verse);
  // Moves the lines below verse one up; nothing beyond the vector.
  void RemoveLyricLine(CScoreOperator* op, int verse);
  // Sets a line without undo. An empty syllable beyond the vector changes
  // nothing; the vector grows to hold the line, and shrinks past trailing
  // empty lines when the line set is empty. False, nothing changed, for a
  // verse outside 0..254.
  bool SetLyricLineDirect(const CLyricSyllabe& syllable, int verse);
  // Drops the trailing empty lines.
  void OptimizeLyric();
  // The MIDI twin of the position: the lyric event that sings its first
  // verse; null when absent or of another class. The setter only sets the
  // link.
  template <class TEvent = CMidiLyricText>
  TEvent* GetCorrespondingMidiLyric() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiLyric(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
  int GetEditedLyricLine() const { return m_nEditedLyricLine; }
  void SetEditedLyricLine(int verse) { m_nEditedLyricLine = verse; }

  // Grace notes and time.
  bool IsGrace() const { return m_bGrace; }
  void SetGraceDirect(bool grace) { m_bGrace = grace; }
  void SetGrace(CScoreOperator* op, bool grace);
  // The grace offset and every voice chunk's lent time become 0.
  void ResetGraceDurationData();
  unsigned int GetTimePos() const { return m_nTimePos; }
  void SetTimePos(unsigned int time) { m_nTimePos = time; }
  unsigned int GetGraceOffset() const { return m_nGraceOffset; }
  void SetGraceOffset(unsigned int offset) { m_nGraceOffset = offset; }
  // The chunk in slot voice keeps voice as its permanent voice; every other
  // chunk whose permanent voice is not its own slot loses it.
  void SetPermanentVoice(CScoreOperator* op, int voice);

  // Editing the voices.

  // A new event in the measure at pos (a new identifier); null without an
  // operator or when the measure refuses it.
  static CVerticalEventChunk* Create(CScoreOperator* op, CMeasure* measure, int pos);
  // The selected voices and arpeggio go; an event left empty goes too.
  void DeleteSelected(CScoreOperator* op);
  // The selected stems lose their articulations and the slurs they carry.
  void DeleteSelectedArticulations(CScoreOperator* op);
  // The selected voices move into target (up to four voices), put in front.
  void MoveSelectedTo(CScoreOperator* op, CVerticalEventChunk* target);
  // Each selected voice goes to a new event between this one and its
  // neighbours, in drawing order.
  void UnconnectSelected(CScoreOperator* op);
  bool CanBeJoinedWith(const CVerticalEventChunk* other) const;
  // Every voice moves into target (up to four voices).
  void MoveAllTo(CScoreOperator* op, CVerticalEventChunk* target);
  // Stems of equal nominal length become one chord; used[v] is set to 1 for
  // every slot still filled.
  void AutoJoinVoices(CScoreOperator* op, int* used);
  // The first two selected voices exchange their drawing order.
  void SwapStems(CScoreOperator* op);
  // The voice tracer's order for the slots, recorded; with fixSpanners the
  // tuplets, slurs and trills begun here take their chunk's voice. Beamed
  // stems give their beams' stems their voice. True when it changed a slot
  // or a stem's voice.
  bool ReorderVoices(CScoreOperator* op, bool fixSpanners);
  // The given order of the slots (new slot i takes old slot order[i]),
  // recorded; with fixSpanners the spanners begun here follow as above. An
  // order that is not a permutation of 0..3 changes nothing. True when a
  // slot changed.
  bool ApplyVoiceOrder(CScoreOperator* op, const int* order, bool fixSpanners);
  void HalfBeamDirection(CScoreOperator* op);
  void InsertArticulationToSelectedStems(CScoreOperator* op, ArticulationType type, bool above);
  void MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape);
  void SetNoteheadsInSelected(CScoreOperator* op, int shape);

  // Context on this staff (VE_REFERENCE_OWN) or a neighbouring one.
  CClefChunk* GetClef(int reference) const;
  using CVeBaseChunk::GetClef;
  const CAccidentalModifiers& GetAccidentalModifiers(int reference) const;
  // The visiting event for the staff above or below, made when missing
  // (and create is true) in the neighbouring staff's measure. Null for the
  // own staff, another reference, or without a measure, staff or
  // neighbouring measure.
  CVisitingVe* GetVisitingVe(int reference, bool create);
  // Forgets a visiting event (its destruction calls this).
  void RemoveVisitingVE(CVisitingVe* visiting);
  // Reruns the accidental setup of the event's measure and of the measures
  // of its visiting events.
  void OnChangeAccidentalPitch();

  // Links.
  CChunk* GetArpeggio() const { return m_pArpeggio; }
  // Takes ownership of the arpeggio (the previous one is not destroyed)
  // and lets it take the notes anew; dropping it marks the MIDI twin of the
  // measure for the rebuild.
  void SetArpeggio(CChunk* arpeggio);
  // The arpeggio's MIDI group takes the notes within its range again and
  // the measure's MIDI twin is rebuilt; nothing without an arpeggio.
  void RecalculateArpeggio();
  // Gradual tempo changes over the event (the list only: the spanner keeps
  // its own side and is told when the event goes).
  void AssociateTempoSymbol(CLongChunkData* tempo);
  void DeassociateTempoSymbol(CLongChunkData* tempo);
  const std::list<CLongChunkData*>& GetTempoSymbols() const { return m_TempoSymbols; }
  CDynaSymbolChunk* GetDyna() const { return m_pDynamic; }
  // Leaves the former mark's list of governed events and joins the new one's.
  void SetDyna(CDynaSymbolChunk* dynamic);

  // Copy marks and selection.
  // Marks the chunk of the voice and the event; clearOthers unmarks the
  // other voices.
  void ToCopyVoice(int voice, bool clearOthers);
  void ToCopyVoices(const int* voices, int count, bool clearOthers);
  // The voice chunks that are selected (all of them), in slot order.
  void FindSelectedChunks(std::list<CChunk*>& out) const;
  void FindAllChunks(std::list<CChunk*>& out) const;
  // Ranks the filled slots by recognised left position: draw priority 10
  // for the leftmost, 11 for the next and so on.
  void SetupDravingPriorityByRecognition();
  // The note of the stems that a recognised arc's start (leftEnd) or end
  // belongs to, nearer than distance (which then receives its distance);
  // null when no note is nearer.
  CNoteChunk* Recog_FindNoteHeadForTie(const IRecognisedArc& arc, bool leftEnd, int& distance) const;
  // Every stem completes or removes its recognised ties.
  void PostRecog_ManageTies(CScoreOperator* op);

  // Tablature (CVerticalEventChunkTabulature.cpp). Whether a voice holds a
  // tablature stem; the smallest fret above 0 of its notes (0x7fffffff when
  // none); the notes of every tablature stem, voice by voice; whether the
  // measure is on a tablature staff.
  bool HasTabulatureStems() const;
  int Tabulature_GetBaseFret() const;
  void Tabulature_GetAllNotes(std::list<CTabulatureNoteChunk*>& out) const;
  bool IsTabulatureVE() const;
  // Gives the tablature notes strings and frets again, then places the
  // accidentals.
  void ManageTabulaturePositions(CScoreOperator* op);
  // Turns the chords into tablature or back, from the MIDI pitches their
  // notes stored beforehand (StoreMidiPitches). Into tablature: the stems
  // of voices 0 and 1 become tablature chords with their value, dots and
  // beam and at most one note per string, and the chunks of voices 2 and 3
  // go. Back: every tablature chord becomes a stem with those notes, voice
  // 1's turned down. Rests stay.
  void Tabulature_Convert(CScoreOperator* op, bool toTablature);

  // What the voice tracer saw when it last chose an order of this event's
  // slots (the event's voices and their reference, as numbers) and the
  // order it chose: the same view gives the same order again. An event
  // without a reference keeps no view, only its order. Not saved.
  struct TracedVoices {
    std::vector<int> seen;
    int order[VE_VOICE_COUNT] = {0, 1, 2, 3};
    bool traced = false;
    // Traced, and the order chosen left every voice in its slot.
    bool Kept() const { return traced && order[0] == 0 && order[1] == 1 && order[2] == 2 && order[3] == 3; }
  };
  TracedVoices& GetTracedVoices() { return m_TracedVoices; }
  const TracedVoices& GetTracedVoices() const { return m_TracedVoices; }

 private:
  // The load-time list of the voices and the arpeggio (list 2).
  static const int kSubList = 2;
  static const int kArpeggioSlot = VE_VOICE_COUNT;

  // Whether the record's slots were read (the load-time list stands at
  // its size).
  bool HasLoadedSlots() const {
    return m_LoadIDs.size() > kSubList && m_LoadIDs[kSubList].size() == VE_VOICE_COUNT + 1;
  }
  // The connection's part for a voice chunk: the slot the record names
  // for it. A call of its own, so that the event's other offer (its
  // measure, as many as its voices) takes none of its set-up.
  void ConnectVoice(CDurationChunk* chunk);

  // Recounts the measure's lyric lines: the most lines any of its events
  // holds.
  void MeasureLyricLinesChanged();
  // The measure's MIDI twin is rebuilt with the next recalculation.
  void MarkMidiTwin();
  void MoveLongSymbolMarkers(CScoreOperator* op, int pos, bool anyMeasure, bool force, bool starts);
  // The tuplets, slurs and trills begun by a voice take its voice.
  void FixSpannerVoices(CScoreOperator* op);
  void DestroyVisitingEvents(CScoreObjectList* removed);

  CDurationChunk* m_Voices[VE_VOICE_COUNT];  // owned
  CChunk* m_pArpeggio;                       // owned
  unsigned int m_nTimePos;
  unsigned int m_nGraceOffset;
  bool m_bGrace;
  int m_nEditedLyricLine;
  CVisitingVe* m_pVisitingAbove;
  CVisitingVe* m_pVisitingBelow;
  std::vector<CLyricSyllabe> m_Lyrics;
  CDynaSymbolChunk* m_pDynamic;  // not owned
  int m_nDynamicSlot = -1;       // the event's place in the mark's list; kept by the mark
  friend class CDynaSymbolChunk;
  std::list<CLongChunkData*> m_TempoSymbols;  // not owned
  TracedVoices m_TracedVoices;
};
