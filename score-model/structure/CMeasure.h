// CMeasure: one staff's share of one bar (type code 'meas'), the crossing of
// a bar (CSystem) and a staff (CStaff) in a part's grid. The bar owns it; the
// staff lists it.
//
// The measure owns its notation elements (measure chunks) in one list sorted
// by logical position with a stable sort: chunks at one position keep the
// order in which they entered the list, and a chunk inserted at the position
// of others lands behind them. It knows the clef, key signature and dynamic
// mark in force, its seven layout parameters (measure_param), its visibility
// and one-bar-repeat flag, and the scanned-page rectangle it was recognised
// from.
//
// Record ('meas', big-endian): bar id u32, staff id u32, key signature id u32
// (when it starts here, else 0), top distance u32, bottom distance u32, line
// distance u16, vertical offset u32 (versions above 517), first line field
// u32 and number of lines u32 (above 575), hidden line mask u32 (above 579),
// the recognition rectangle, shown u8, repeat-last u8, then the chunk
// identifiers (u16 count, u32 each). The chunks' own records follow it. A
// record whose staff has more than 32 lines, lies outside the 512 fields
// around the middle line, has lines more than an inch apart or more than two
// feet of space above or below is damaged.
#pragma once

#include "score-model/structure/CRemovedObjectList.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <span>

#include <vector>

#include "score-model/elements/MidiPitchesList.h"
#include "score-model/structure/CListNodePool.h"
#include "score-model/structure/CRecogRect.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CSpannerIndex.h"

class CDC;
class CChunk;
struct CLyricDictionaryData;
class CClefChunk;
class IMidiTwinMeasure;
class CMidiMeasure;
class CMidiChunk;
class CMidiSyncObject;
class CDurationChunk;
class CDynaSymbolChunk;
class CMetaEvChunk;
class CKeySignatureChunk;
class CLongChunkEnd;
class CScoreDC;
class CTimeSignatureChunk;
class CQVFSystemReferenceData;
class CStaffRect;
class CNoteBaseChunk;
class CNoteChunk;
class IRecognisedArc;
class CRestChunk;
template <class T>
class CRectManager;
class CVerticalEventChunk;
class IScoreContext;
class ILaidOutStaff;
class CMeasureChunk;
class CLongChunk;
class CNoteChunk;
class CPasteAssociationsMap;
class CQVFSaver;
class CExistanceMap;
class CRemovedObjectList;
class CScore;
class CScoreOperator;
class CStaff;
class CSystem;
class CSystemManager;
class IPropertiesOwner;
struct ClipboardData;

typedef CPooledList<CMeasureChunk*> CMeasureChunksStorageType;
// The clef type of CClefChunk.h (the same typedef).
typedef int ClefType;
// The notehead shape of CNoteChunk.h and the articulation of
// CStemArticulation.h (the same typedefs).
typedef int NoteHeadType;
typedef int ArticulationType;

// The saved layout parameters of a measure.
typedef int measure_param;
const measure_param MEASURE_TOP_DISTANCE = 0;
const measure_param MEASURE_BOTTOM_DISTANCE = 1;
const measure_param MEASURE_LINE_DISTANCE = 2;
const measure_param MEASURE_VERTICAL_OFFSET = 3;
const measure_param MEASURE_NUM_LINES = 4;
const measure_param MEASURE_FIRST_LINE_FIELD = 5;
const measure_param MEASURE_HIDDEN_LINES = 6;
const int MEASURE_PARAM_COUNT = 7;

// The order of a measure's chunks: a before b when a's logical position is
// smaller (a stable sort keeps chunks at one position in entry order).
bool SortMeasureChunksHelper(const CMeasureChunk* a, const CMeasureChunk* b);

class CMeasure : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("meas");

  // Layout defaults (1/9144 inch): 2286 above and below the staff, 609
  // between lines, five lines from field 32768, vertical offset 0x087FF900.
  explicit CMeasure(unsigned int id);
  // Destroys every chunk, leaves its clefs' and key signature's lists (a
  // signature left without measures is destroyed) and empties its slot in
  // the staff.
  ~CMeasure() override;
  CMeasure(const CMeasure&) = delete;
  CMeasure& operator=(const CMeasure&) = delete;

  // Sets the bar and the shown flag only.
  void CreateMeasure(CSystem* bar, bool shown);
  // Registers the measure with its bar (at the staff's index) and its staff
  // (at the bar's index); with a previous measure on the staff it joins that
  // measure's key signature and takes its beginning clef as its own
  // beginning and ending clef.
  void CreateMeasure(CSystem* bar, CStaff* staff);

  CSystem* GetSystem() const { return m_pSystem; }
  // A new bar moves the bar generation of the spanner indices on.
  void SetSystem(CSystem* bar) {
    if (bar == m_pSystem) return;
    m_pSystem = bar;
    CSpannerIndex::NoteBarsChanged();
  }
  CStaff* GetStaff() const { return m_pStaff; }
  void SetStaff(CStaff* staff) { m_pStaff = staff; }
  // Ties across bar lines: the staff's measure of the furthest bar where a
  // tie of this measure ends (or, going back, the earliest where one
  // starts); null when that is this bar. The tied region follows them as
  // far as they lead, this measure included.
  CMeasure* GetNextTiedMeasure() const;
  CMeasure* GetPrevTiedMeasure() const;
  void GetTiedRegion(CMeasure*& first, CMeasure*& last);
  bool IsShown() const { return m_bShown; }
  void SetShown(bool shown) { m_bShown = shown; }
  // Set by the laid-out line for the measures it draws; not saved.
  bool IsVisibleInLayout() const { return m_bLaidOut; }
  void SetVisibleInLayout(bool visible) { m_bLaidOut = visible; }
  bool IsRepeatLastMeasure() const { return m_bRepeatLastMeasure; }
  // Sets the one-bar repeat mark and copies it into the MIDI twin.
  void SetRepeatLastMeasureDirect(bool repeat);
  // The MIDI twin as the MIDI model's measure class (null when absent or of
  // another class); the setter links both ways.
  template <class TMidiMeasure = CMidiMeasure>
  TMidiMeasure* GetCorrespondingMidiMeasure() const {
    return dynamic_cast<TMidiMeasure*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiMeasure(CMidiSyncObject* measure) { SetCorrespondingMidiObject(measure); }
  const CRecogRect& GetRecogRect() const { return m_RecogRect; }
  void SetRecogRectDirect(const CRecogRect& rect) { m_RecogRect = rect; }

  // The clef, key signature and dynamic mark in force. The clef and key
  // chunks may belong to an earlier measure; one key signature serves the
  // run of measures it governs.
  CClefChunk* GetBeginingClef() const { return m_pBeginingClef; }
  CClefChunk* GetEndingClef() const { return m_pEndingClef; }
  // The measure leaves the old clef's reference list (beginning or ending)
  // and joins the new one's; null clears.
  void SetBeginingClefDirect(CClefChunk* clef);
  void SetEndingClefDirect(CClefChunk* clef);
  CKeySignatureChunk* GetKeySignature() const { return m_pKeySignature; }
  // A different signature given while one is set: the measure first leaves
  // the old one (without destroying it). Null clears.
  void SetKeySignatureDirect(CKeySignatureChunk* key);
  // The bar's time signature; null without one.
  CTimeSignatureChunk* GetTimeSignature() const;
  // The beginning clef becomes previousEnding, replaced by a clef chunk of
  // this measure at position 0; the ending clef the last clef chunk, else
  // the beginning clef. Then the events learn their clefs. Returns the
  // ending clef.
  CClefChunk* SetupClefs(CClefChunk* previousEnding);
  // A clef with the identifier and the model's type (treble without model)
  // at position 0, this measure its beginning reference; returns it.
  CClefChunk* InsertBeginingClef(CClefChunk* model, unsigned int id);
  // Room at a line start: the beginning clef's full width (0 without one,
  // or when document preference 8254 is 1 and the clef lies elsewhere).
  int GetClefSize(int unit) const;
  // The key signature's width: 0 without one; not at a line start, 0 unless
  // it starts here.
  int GetKeySize(int unit, bool lineStart) const;
  // The sounding pitch of a fret on a string: the tablature clef's tuning,
  // else the standard tuning for the measure's lines.
  int GetMidiPitchForTabulature(int string, int fret) const;
  bool IsTabulatureMeasure() const;
  bool IsPercussionMeasure() const;
  // Clefs (CMeasureSignatures.cpp). The beginning clef of the given type:
  // nothing when it already has it; a clef of its own at position 0 changes
  // its type; otherwise (no clef, or one that runs on from the previous
  // measure) a new clef at position 0 with an identifier from the score's
  // counter. Returns the clef changed or inserted.
  CClefChunk* SetBeginingClef(CScoreOperator* op, ClefType type);
  // Clef type t over from..to (from -1: 0; to -1: 32768), restoring after
  // the range the type that was in force there (at a range reaching the end,
  // the clef of the next measure's start; nothing past the last measure).
  // Returns the clef inserted at from, or null.
  CClefChunk* SetClefForRange(CScoreOperator* op, ClefType t, int from, int to);
  // Removes every clef at position 0 that repeats the type of the clef in
  // force before it (from the previous measure's ending clef on).
  void RemoveUselessClefs(CScoreOperator* op);
  // The clef in force at x: the beginning clef, replaced by each clef met in
  // list order; the walk stops after the first chunk beyond x, which counts
  // when it is a clef.
  CClefChunk* GetClefForPos(int x) const;
  // The first clef at position 0, or null.
  CClefChunk* GetZeroClef() const;
  // The vertical events (and visiting ones) governed by the clef fall back
  // to the beginning clef; true when no event is governed by another clef.
  bool RemoveClefReferences(CClefChunk* clef);

  // Key signatures. Count and kind on this measure: a key signature of its
  // own is inserted when the one in force starts earlier; with
  // keepFollowing the next measure keeps the key it had. Returns the key
  // signature now in force.
  CKeySignatureChunk* SetKeySignature(CScoreOperator* op, int count, unsigned char kind, int keepFollowing);
  // A key signature and a clef that start in this measure move to dst,
  // unless dst has its own.
  void MoveSignaturesTo(CScoreOperator* op, CMeasure* dst);

  // Dynamics: the marks in force at the start and the end; the setters
  // keep the marks' measure lists as the clef setters do.
  CDynaSymbolChunk* GetBeginingDynamics() const { return m_pBeginingDynamics; }
  CDynaSymbolChunk* GetEndingDynamics() const { return m_pEndingDynamics; }
  void SetBeginingDynamics(CDynaSymbolChunk* dynamics);
  void SetEndingDynamics(CDynaSymbolChunk* dynamics);
  // The beginning mark becomes previousEnding, the ending mark the last
  // dynamic mark of the list (else previousEnding); then the events learn
  // their marks. Returns the ending mark.
  CDynaSymbolChunk* SetupDyna(CDynaSymbolChunk* previousEnding);
  // Each vertical event takes the mark in force at its place; the MIDI twin
  // is rebuilt. Answers the mark in force after the last chunk.
  CDynaSymbolChunk* SetupDynamicsInVEs();
  // Events holding the mark lose it; true when no event holds another mark.
  bool RemoveDynamicsReferences(CDynaSymbolChunk* dynamics);

  // What a staff's finished load hands from measure to measure: the clef and
  // the dynamic mark in force, and the staff's first track-name chunk.
  struct CInForce {
    CClefChunk* clef = nullptr;
    CDynaSymbolChunk* dynamics = nullptr;
    CMetaEvChunk* name = nullptr;
  };
  // For a staff's finished load, whose clef references are all cleared when
  // recalculateClefs is set: what SetupClefs(inForce.clef) (without the clef
  // recalculation, SetupClefAndSignaturesinVEs), then SetupDyna and the
  // search for the first track-name chunk do, in one walk over the chunks.
  // Updates inForce for the next measure.
  void SetupLoadedClefsAndDynamics(bool recalculateClefs, CInForce& inForce);

  // Automatic beams (CMeasureBeams.cpp). Each voice's unbeamed eighths and
  // shorter notes are beamed within the beat groups of the time signature;
  // a quarter or longer note ends a beam, a note already beamed is passed
  // over.
  void AutoBeamStems(CScoreOperator* op);
  // One voice's stems in time order.
  void AutoBeamStems(CScoreOperator* op, std::list<CDurationChunk*>& stems);
  // One beat group: cut at quarters and longer into runs for phase 2.
  void AutoBeamGroupOfStemsPhase1(CScoreOperator* op, std::list<CDurationChunk*>& stems);
  // One run of two stems or more becomes one beam.
  void AutoBeamGroupOfStemsPhase2(CScoreOperator* op, std::list<CDurationChunk*>& stems);
  // Beams this measure's stems as the source measure's are beamed: per
  // voice, the stems within the times each source beam spans.
  void SetupBeams(CScoreOperator* op, CMeasure* source);
  // Removes the measure's beams with fewer than two stems (grace beams
  // stay).
  void RemoveBeams(CScoreOperator* op);
  void RegenerateAutoBeams(CScoreOperator* op);

  // Chunk storage.

  const CMeasureChunksStorageType& GetChunks() const { return m_Chunks; }
  int GetNumOfChunks() const { return static_cast<int>(m_Chunks.size()); }
  bool ContainsChunk(const CMeasureChunk* chunk) const;
  // Asks the chunk to insert itself; when it already names this measure,
  // appends it. Then sorts the list and sets up the time positions. True.
  bool InsertChunk(CMeasureChunk* chunk);
  // A spanner's piece just made, which stands in no measure's list, enters
  // the measure as its InsertSelfToMeasure puts it there. While a batch of
  // pieces stands, the batch then takes it without searching the measure's
  // list for it first (a staff's rebuild makes a piece for each spanner of
  // each bar).
  static void InsertNewChunk(CLongChunk* piece, CMeasure* measure);
  // Asks the chunk to remove itself; when it no longer names this measure,
  // takes it out of the list, sets up the time positions, appends it to
  // removed when given and destroys it when deleteIt. True.
  bool RemoveChunk(CMeasureChunk* chunk, bool deleteIt, CScoreObjectList* removed);
  // Stable sort by logical position.
  void SortChunks();

  // A piece batch (one at a time, living on the stack of the staff's
  // finishing step) lets the measures of its staff take the spanners'
  // pieces without a time set-up per piece: a measure puts the piece at its
  // sorted place at once (after every chunk of its position, where the
  // sort would put it) and sets up its time positions once, when the batch
  // flushes. A piece is no vertical event, so the set-up reads nothing the
  // piece changes. The set-ups come in the order the measures took their
  // first piece; since each measure of the staff stands in a bar of its own,
  // they do not read each other. Any other time set-up while the batch
  // lives (a removal, a measure of another staff) first flushes it, and so
  // does whoever is about to change what the set-up reads (Flush), so that
  // every measure ends as a set-up per piece would have left it. A measure
  // linked to a MIDI measure takes its pieces one by one, as outside a batch.
  // A batch told that the staff's measures have their time positions set up
  // (a load sets up every measure before its staves finish) sets up again
  // only the measures whose set-up can come out otherwise: those a tuplet
  // held back, and those whose error check reads the other measures of
  // their bar (a bar not locked to its time signature); the others' times,
  // lengths and error marks are what a set-up would make again.
  class CPieceBatch {
   public:
    explicit CPieceBatch(const CStaff* staff, bool timesSetUp = false);
    ~CPieceBatch();
    CPieceBatch(const CPieceBatch&) = delete;
    CPieceBatch& operator=(const CPieceBatch&) = delete;
    // Sets up the pending measures' time positions now.
    void Flush();
    // While paused, the staff's measures take pieces one by one again.
    void SetPaused(bool paused) { m_bPaused = paused; }
    // Holds back a time set-up of a measure of the batch's staff until the
    // batch flushes, for a change the set-up reads (a tuplet's ratio given
    // to its notes); a measure of another staff sets up at once.
    void HoldSetUp(CMeasure* measure);

   private:
    friend class CMeasure;
    // Flushes the batch in force, if any.
    static void FlushActive();

    const CStaff* m_pStaff;
    CPieceBatch* m_pOuter;
    std::vector<CMeasure*> m_Pending;
    // A chunk InsertNewChunk is putting into a measure: it stands in no list.
    const CMeasureChunk* m_pNewChunk = nullptr;
    bool m_bTimesSetUp;
    bool m_bPaused = false;
    bool m_bFlushing = false;
  };
  // How many chunks of the chunk's logical position come before it in the
  // list; -1 when the measure does not hold it. An insertion puts a chunk
  // after all chunks of its position; undoing a removal puts it back at
  // this place so that the saved order comes back as it was.
  int GetPlaceAmongEquals(const CMeasureChunk* chunk) const;
  // Moves a chunk the measure holds so that place chunks of its logical
  // position come before it (after all of them when there are fewer).
  void MoveToPlaceAmongEquals(CMeasureChunk* chunk, int place);
  // Destroys every chunk, empties its slot in the staff and empties the list.
  void RemoveAll();
  // Every chunk goes into other; the list empties without destroying.
  void MoveAllChunksTo(CMeasure* other);

  // Navigation; type 0 means any type. Null when after is not in the list.
  CMeasureChunk* GetNextChunk(const CMeasureChunk* after, unsigned long type) const;
  CMeasureChunk* GetFirstChunk(unsigned long type) const { return GetNextChunk(nullptr, type); }
  CMeasureChunk* GetPrevChunk(const CMeasureChunk* before, unsigned long type) const;
  CMeasureChunk* GetLastChunk(unsigned long type) const { return GetPrevChunk(nullptr, type); }
  CMeasureChunk* GetFirstNoClefChunk(unsigned long type) const;
  // The next (first) chunk of the type that is a MIDI chunk and, unless
  // subtype is -1, whose subtype matches: the meta type of a meta event
  // (3 for a track name), the message kind of a system-exclusive message.
  // Null when none, or when after is not in the list.
  CMidiChunk* GetNextMidiChunk(const CMidiChunk* after, unsigned long type, int subtype) const;
  CMidiChunk* GetFirstMidiChunk(unsigned long type, int subtype) const {
    return GetNextMidiChunk(nullptr, type, subtype);
  }
  // The next (previous) vertical event that is not a grace event; a null
  // argument gives the first (last) one. Null when none.
  CVerticalEventChunk* GetNextNoGraceVEInMeasure(const CVerticalEventChunk* event) const;
  CVerticalEventChunk* GetPrevNoGraceVEInMeasure(const CVerticalEventChunk* event) const;
  CMeasureChunk* GetFirstSelectedChunk(unsigned long type) const;
  CMeasureChunk* GetLastSelectedChunk(unsigned long type) const;
  // The key signature when its identifier matches, else the first chunk with
  // the identifier, else null.
  CChunk* FindChunkByID(unsigned int id) const;

  // Queries.

  bool HasChunkType(unsigned long type) const;
  // Counts each chunk's type, and the key signature once where it starts.
  void FillExistanceMap(CExistanceMap& kinds) const;
  int GetNumVEs() const;
  // True when the list is empty or holds only clefs, MIDI meta events,
  // spanner end markers and spanner pieces.
  bool IsEmpty() const;
  // A chunk of the type (any for 0) reports a selection.
  bool HasSelected(unsigned long type) const;
  bool IsOssia() const;
  // The staff's index of this measure, else the bar's.
  int GetInternalNumber() const;
  // The measure at the same staff index in the previous (next) bar.
  CMeasure* GetPrevMeasure() const;
  CMeasure* GetNextMeasure() const;
  // The staff's ossias: their counts (asked of the staff; 0 without one),
  // and the measure at this measure's index on the i-th ossia staff above
  // or below; null when there is none. The GetCreate forms have the staff
  // make the ossia staff first when i is the next free one.
  int GetTopOssiasCount() const;
  int GetBottomOssiasCount() const;
  CMeasure* GetTopOssia(int i) const;
  CMeasure* GetBottomOssia(int i) const;
  CMeasure* GetCreateTopOssia(CScoreOperator* op, int i);
  CMeasure* GetCreateBottomOssia(CScoreOperator* op, int i);
  CMeasure* GetUpMeasure(bool visibleOnly) const;
  CMeasure* GetDownMeasure(bool visibleOnly) const;
  CSystemManager* GetSystemManager() const;
  CScore* GetScore() const;
  IPropertiesOwner* GetDocProperties() const;

  // Widths from the bar, in its current drawing units. The opening and
  // closing zones (clef, key, time signature; the next line's warnings) are
  // the bar's, computed by its laid-out line; empty until then.
  int GetFavouriteWidth() const;
  int GetCurrentWidth() const;
  int GetCurrentBeginZoneWidth() const;
  int GetCurrentEndingZoneWidth() const;
  int GetCurrentInsideWidth() const;
  // Logical position (0..32768 across the inside area) to drawing units
  // from the measure's left edge, and back (truncated toward zero).
  int LogicalToScreen(int pos) const;
  // A notehead's width (9/8 of the current line distance) in logical units
  // of the inside width; 0 while the measure has no width.
  int GetNoteheadWidthInLogicalUnits_Current() const;
  int ScreenToLogical(int x) const;
  unsigned int GetTimeLength() const { return m_nTimeLength; }
  // The bar's length by its time signature (whole note 172032 without one).
  unsigned int GetTimeWidth() const;
  // Time and logical position in proportion to the time width:
  // width x pos / 32768, and t x 32768 / width (0 for a width below 1), the
  // products at 64 bits.
  int GetTimePosForLogPosDirect(int pos) const;
  int GetLogPosForTimePosDirect(unsigned int time) const;
  // The logical position of a time, interpolated between the vertical
  // events around it (the measure's start and end outside them); never
  // below 0.
  int GetXPosForTimePos(unsigned long time) const;
  // The same by the last event at or before the time and the first at or
  // after it, in double precision.
  int GetLogPosForTimePos(int time) const;
  // Vertical events by time or logical position (the first one, or the last
  // one with fromEnd); null when none matches exactly.
  CVerticalEventChunk* FindVEforTime(unsigned int time, bool fromEnd) const;
  CVerticalEventChunk* FindVEforLogical(int pos, bool noGrace, bool fromEnd) const;
  CVerticalEventChunk* FindVEforPercentTime(double percent, bool fromEnd) const;
  // The event nearest to x: before it (direction < 0), after it (> 0) or on
  // either side (0); the earlier one on equal distance.
  CVerticalEventChunk* FindClosestVerticalEvent(int x, int direction) const;
  // The sounding pitch of a written note at a position: the measure keeps
  // no such table and answers 0.
  int GetPitchForMusicNote(int pos, int a, int b) const;
  // The chunk in voice slot voice of the next (previous) event of this
  // measure that has one, after (before) the chunk's event; null when none
  // or for a voice outside 0..3.
  CDurationChunk* FindNextStemInVoice(const CDurationChunk* chunk, int voice) const;
  // After the note's stem (the later voices of its event, then the events
  // after it), the first stem holding a note of that staff pitch (music
  // pitch); null when none.
  CNoteChunk* GetNextNoteChunkOnPitch(const CNoteChunk* note, int pitch) const;
  CNoteChunk* GetNextNoteChunkOnMusicPitch(const CNoteChunk* note, int musicPitch) const;
  // Appends every vertical event, in list order.
  void AddVesToList(std::list<CVerticalEventChunk*>& events) const;
  CDurationChunk* FindPrevStemInVoice(const CDurationChunk* chunk, int voice) const;
  // The next stem or rest after the chunk inside its event, else the first
  // one of the event right after it in this measure (only that one); a null
  // chunk starts at the first event. Null for a chunk of another measure.
  CDurationChunk* GetNextStem(const CDurationChunk* chunk) const;
  // The chunks of the voice in the last event before the chunk's event that
  // has one (before) and the first event after it that has one (after);
  // null where absent and for a voice outside 0..3.
  void FindNeighbours(const CDurationChunk* chunk, int voice, CDurationChunk*& before, CDurationChunk*& after) const;
  // Moves every event to the position the reference measure gives its time.
  void SetupLogicalPositions(CScoreOperator* op, CMeasure* reference);
  // Recognition: a layout x to a logical position over the opening width.
  int Recog_GetLogPosForX(int x, int right) const;
  int Recog_GetLogPosForX(int x) const;
  // The least common multiple of the duration chunks' divisions.
  int CalculateOptimalDurationDivision() const;
  // The logical and time positions of the vertical events around a chunk:
  // the last one before it (l0, t0) and the first one after it (l1, t1).
  // Without an event before, (0, 0); without one after, 32768 and the
  // bar's nominal length (its time signature's; 0 without one).
  void GetTimeNeighbours(const CMeasureChunk* chunk, int& l0, unsigned int& t0, int& l1, unsigned int& t1) const;

  // Every pedal mark and long-pedal step of the measure verifies its copies
  // on the other staves of its grand staff.
  void CheckPedals();
  // Recomputes the time positions of the vertical events from the four
  // voice clocks, the time length and the error flag; places the grace
  // events unless noGrace.
  void SetupTimePositions(bool noGrace);
  // Grace events: both passes in the order the document's grace playback
  // style (property 8320) gives; each places what is still unplaced.
  void SetupGraceNotesTimePositions();
  void SetupGraceNotesTimePositionsBeforeBeat();
  void SetupGraceNotesTimePositionsAfterBeat();
  // Clears every event's grace delay and its chunks' grace reductions.
  void ResetGraceNotesTimePositions();
  // Whether the voices fail to fill the bar. Sets *wholeBarWrong (when
  // given) where the bar's staves disagree and the bar does not lock to a
  // time signature.
  bool CheckForErrors(bool* wholeBarWrong) const;
  // Whether CheckForErrors, run now in the load's finishing walk `walk`,
  // can be left out because its mark would make no difference, where `bar`
  // is this measure's bar and the caller knows it locked to its signature
  // (LockToTimeSignature()): so when the measure finishes later in the
  // walk, where its own set-up marks it afresh. False otherwise: the
  // caller runs the check.
  bool MarkedAfreshLaterInWalk(const CSystem* bar, unsigned long walk) const;
  // Sets up the bar's time positions, then spaces this measure's staff
  // alone within the bar through the installed spacer (IBarSpacer).
  void Punctuate(CScoreOperator* op);
  // Hands each vertical event (and visiting event) the clef in force at
  // its place (null for the beginning clef) and runs the accidental state
  // from the key signature through the events in order; the MIDI twin, and
  // the twins of the measures whose visiting events stand here, are
  // rebuilt.
  void SetupClefAndSignaturesinVEs();
  // The MIDI twin, when the measure has one, is rebuilt with the next
  // recalculation.
  void MarkMidiTwinForRecalculation();

  // Layout parameters.

  // 0 for an unknown parameter.
  int GetFavouriteMeasureParam(measure_param p) const;
  // An unknown parameter is ignored.
  void SetFavouriteMeasureParamDirect(measure_param p, int value);
  // Through an undoable atom when the operator records, else directly.
  void SetFavouriteMeasureParam(CScoreOperator* op, measure_param p, int value);
  void SetFavouriteDistances(CScoreOperator* op, int top, int bottom, int line);
  void Scale(CScoreOperator* op, int percent);
  // n lines from the field that keeps the middle line at 32772; n = 2 gives
  // three lines with the middle one hidden.
  void AutoSetupNumLines(int n);
  int GetRealNumStaffLines() const;
  // The width of one notehead on the bar's logical scale of 32768 at its
  // favourite width: trunc((line distance x 9 / 8) / favourite width x
  // 32768); 0 for a bar without width.
  int GetNoteheadWidthInLogicalUnits_Favourite() const;
  // The whole rest of a measure that holds exactly one vertical event with
  // exactly one voice, when that voice is a whole rest; otherwise null.
  CDurationChunk* GetFullRest() const;

  // Insertions at a fraction of the bar's time (CMeasureInsertion.cpp),
  // as the MIDI conversion places what it hears. length: in 1/512 of a
  // whole note, the highest set bit of 1024 .. 4 the value (a quarter
  // without one), each set bit directly below it a dot. The event at the
  // time is found (rests from the start, notes from the end) or made at
  // logical position fraction x 32768. Null when the voice's place holds
  // another kind of chunk (or for notes a stem of another value).
  CRestChunk* InsertRestAtPercentPos(CScoreOperator* op, double fraction, int length, int voice);
  CRestChunk* InsertWholeMeasureRest(CScoreOperator* op) { return InsertRestAtPercentPos(op, 0.5, 512, 0); }
  CNoteBaseChunk* InsertNoteAtPercentPos(CScoreOperator* op, int midiPitch, double fraction, int length, int voice);
  // The same with tablature chords; the note starts on the lowest string.
  CNoteBaseChunk* InsertTabulatureNoteAtPercentPos(CScoreOperator* op, int midiPitch, double fraction, int length,
                                                   int voice);
  bool IsError() const { return m_bError; }
  void SetErrorDirect(bool error) { m_bError = error; }

  // Drawing (CMeasureDrawing.cpp), at the drawing context's origin for the
  // measure. Draw: the staff lines over the bar's current width, the
  // background marking a selected or highlighted measure and, while the
  // document shows wrong measures, a measure with the error flag (neither
  // with flag 0x80); the bar's multi-measure rest centred in its inside
  // width with its count.
  void Draw(CScoreDC* dc, unsigned long flags, ILaidOutStaff* staff, bool clearBackground);
  // The ledger lines of every vertical event and visiting event.
  void DrawLedgerLines(CScoreDC* dc);
  int GetFieldForPitch(int pitch) const;

  // Hit-test rectangles on a laid-out staff (CMeasureRectangles.cpp); unit is
  // the staff's line distance, ref the line's record of this bar. The
  // symbols: the line-start clef and key, the bar's time signature where it
  // starts, the chunks, the lyrics and, at a line end, the next line's
  // warnings. x becomes the measure's origin on the staff.
  void CalculateChunksRectangles(CRectManager<CStaffRect>* rects, int x, int unit, std::list<int>& ids,
                                 std::list<int>& lyricIds, bool lineStart, bool lineEnd,
                                 CQVFSystemReferenceData& ref);
  // The opening or closing barline's rectangle (into ids) and, withJumps,
  // its jump texts' (into jumpIds); a repeat barline opening a line gets a
  // second one after the line's signatures.
  void CalculateBarlineRect(CRectManager<CStaffRect>* rects, bool opening, int x, int halfWidth,
                            std::list<int>& ids, std::list<int>& jumpIds, bool withJumps, bool lineStart,
                            bool lineEnd, CQVFSystemReferenceData& ref);
  void CalculateLyricRectangles(CRectManager<CStaffRect>* rects, int x, int y, std::list<int>& lyricIds);
  // Where the measure starts on its laid-out staff (layout units from the
  // staff's measure area), as its last rectangle build placed it.
  int GetOriginX() const { return m_nOriginX; }
  // Some vertical event has a chunk in the voice (0..3).
  bool ContainsVoice(int voice) const;
  // No vertical event has a syllable in the verse.
  bool IsLyricLineEmpty(int verse) const;
  // Every vertical event inserts (removes) the verse.
  void InsertLyricLine(CScoreOperator* op, int verse);
  void RemoveLyricLine(CScoreOperator* op, int verse);
  int GetCurrentLineDistance() const { return m_nCurrentLineDistance; }
  void SetCurrentLineDistance(int distance) { m_nCurrentLineDistance = distance; }
  int GetNumLyricLines() const { return m_nNumLyricLines; }
  void SetNumLyricLines(int n) { m_nNumLyricLines = n; }
  // The number of lyric lines: the most verses of any vertical event.
  void RecalculateNumLyricLines();
  // RecalculateNumLyricLines, then every text measures its size and every
  // vertical event its lyric syllables, on dc.
  void RecalculateTextsSizes(CDC* dc);
  // Adds the measure's syllables to the staff's lines, one per verse (the
  // vector grows as needed): a syllable without blanks and bars is followed
  // by " " where a word ends and "|" where it goes on; a bare hyphen or
  // extender adds nothing. Each line lists its vertical events in step.
  void PrepareLyricToVerification(std::vector<CLyricDictionaryData>& lines) const;

  // MIDI pitch lists.
  // The notes on this staff of every vertical event and visiting event.
  void CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list) const;
  // used[pitch] := 1 for every note's MIDI pitch (128 entries, zeroed by
  // the caller).
  void GetAllMIDIPitches(char* used) const;
  // One list per vertical event, in list order.
  void GeneratePitchesList(std::list<MidiPitchesList>& lists) const;
  // Every note keeps its sounding MIDI pitch.
  void StoreMidiPitches();

  // Measure-wide commands; the results say whether anything changed.
  // Pulls every velocity (tempo) towards the middle of the measure's range
  // by the fraction (0 < f < 1), clamped to 0..127 (30..200).
  bool NormalizeVelocity(CScoreOperator* op, double fraction);
  // Every velocity that is not 85 becomes 85.
  bool ClearVelocity(CScoreOperator* op);
  bool NormalizeTempo(CScoreOperator* op, double fraction);
  // Every tempo word (dynamic mark) of the kind takes the value (volume).
  void ChangeAllTempos(CScoreOperator* op, int value, int kind);
  void ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind);
  void ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value);
  // Every stem (with stems) and rest (with rests) of every vertical event.
  void ChangeAllStemsProperty(CScoreOperator* op, int type, int value, bool stems, bool rests);
  void MassPitchChange(CScoreOperator* op, int from, int to);
  // Every vertical event's stems take the shape (MassSetNoteheads: the
  // notes like the given one; SetNoteheadsInSelected: the selected ones).
  void MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, NoteHeadType shape);
  void SetNoteheadsInSelected(CScoreOperator* op, NoteHeadType shape);
  // Handed to every vertical event that has a selected voice.
  void SwapStems(CScoreOperator* op);
  void HalfBeamDirection(CScoreOperator* op);
  void DeleteSelectedArticulations(CScoreOperator* op);
  void InsertArticulationToSelectedStems(CScoreOperator* op, ArticulationType type, bool above);
  int CalculateNumVEsWithSelection() const;
  // Every vertical event lays its stems and notes out again.
  void RecalculateAllVEs();
  // The smallest vertical position of the chunks of the type (selected ones
  // only when asked); 0x7FFFFFFF when none.
  int GetMinPitchexForChunks(unsigned long type, bool selectedOnly) const;
  void SetPitchexForChunks(CScoreOperator* op, unsigned long type, bool selectedOnly, int value);
  // Gives the voice slots of the events the voice tracer's order, as one
  // action (nothing on a tablature staff): unless graceOnly the non-grace
  // events first to last, then the grace events last to first. Unless
  // graceOnly or noNeighbours, every following measure of the staff is
  // reordered fully and each measure's previous one has its grace events
  // reordered again. Each measure reordered sets up its bar's time
  // positions and has its MIDI twin recalculate. Answers the last measure
  // along the staff whose voices changed (null when none): an edit's
  // spanner check reaches that far.
  //
  // Through an operator that keeps an undo history, the walk over the
  // following measures leaves out those whose voices are settled and that
  // nothing reaches: a measure is visited when it is the first, when a
  // change has reached it since its voices were last settled, when the
  // measure after it has (its last grace events follow that measure's first
  // event), or when a measure visited before it changed or was changed and
  // is joined to it by a beam, a two-note tremolo or a tie (or is the one
  // just before it).
  CMeasure* ReorderVoices(CScoreOperator* op, bool graceOnly, bool noNeighbours);
  void AutoVoices(CScoreOperator* op) { ReorderVoices(op, false, true); }
  // The voices are settled when the last reordering that visited the
  // measure traced every event to the order it stands in and no change has
  // reached the measure since: neither an atom that changed it (executed,
  // undone or redone) nor one that could not say where it changed. Not
  // saved: a measure made or loaded is not settled.
  bool AreVoicesSettled() const;
  void VoicesChanged() { m_nVoicesSettledAt = 0; }
  // Every vertical event joins its stems of equal length into chords;
  // voices[v] becomes 1 for every slot still filled somewhere.
  void AutoJoinVoices(CScoreOperator* op, int* voices);
  // The stems of voices 1 and 3 are flipped.
  void AutoStemDirs(CScoreOperator* op);
  // Every event with a selection and more than one voice puts its selected
  // voices on events of their own; events left without voices go.
  void VerticalAlignment_split(CScoreOperator* op);
  // Every event V with a selection and at most three voices takes in the
  // selected voices of the events that follow it while they have a
  // selection; an event left without voices goes.
  void VerticalAlignment_join(CScoreOperator* op);
  // The voice's chunk of every vertical event goes; an event left without
  // voices goes too.
  void RemoveVoice(CScoreOperator* op, int voice);
  // Copy marks by voice: the events mark the voices; the clefs and the key
  // signature are to copy. ToCopyVoices also marks, unless voicesOnly, the
  // spanner markers by voice and every other chunk.
  void ToCopyVoice(int voice, bool clearOthers);
  void ToCopyVoices(const int* voices, int count, bool clearOthers, bool voicesOnly);
  // Text styles of the text chunks: a removed style falls back to style 0;
  // the selected texts take a style; the styles that are keys of the map
  // become their first mapped value (a paste from another score).
  void RemoveTextStyle(CScoreOperator* op, int style);
  void SetTextStyleToSelectedTexts(CScoreOperator* op, int style);
  void RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map);
  // A selected measure is emptied and hidden. Otherwise the bar's time
  // signature goes when selected, every selected chunk that is not a
  // vertical event goes, and every vertical event deletes its selected
  // voices.
  void DeleteSelected(CScoreOperator* op);
  // Every vertical event drops its incomplete chunks; then every incomplete
  // chunk goes.
  void RemoveIncompleteSymbols(CScoreOperator* op);
  // Every vertical event without any voice goes.
  void Tabulature_RemoveIncorrectChunks(CScoreOperator* op);
  // Every vertical event turns its chunks into tablature (on a tablature
  // staff) or into notation (on any other).
  void Tabulature_ConvertChunks(CScoreOperator* op);
  int GetRecogOpeningWidth() const { return m_nRecogOpeningWidth; }
  void SetRecogOpeningWidth(int width) { m_nRecogOpeningWidth = width; }
  // Takes the distances (converted between normal and ossia staves), the
  // vertical offset and, unless distancesOnly, the line layout into dst;
  // withVisibility also the shown and repeat flags.
  void CopyPropertiesTo(CMeasure* dst, CScoreOperator* op, bool withVisibility, bool distancesOnly);

  // Recorded changes.
  void SetRecogRect(CScoreOperator* op, const CRecogRect& rect);
  void SetRepeatLastMeasure(CScoreOperator* op, bool repeat);
  // When the bar carries a multi-measure rest, its count goes to 0 through
  // the bar (an atom with an undo history).
  void RemoveMultiMeasureRest(CScoreOperator* op);
  // One operation holding the hide or show.
  void Show(CScoreOperator* op, bool shown);

  // Selection, highlight and copy marks.

  virtual bool IsMeasureSelected() const { return m_bMeasureSelected; }
  virtual void MeasureSelect() { m_bMeasureSelected = true; }
  virtual void MeasureUnselect() { m_bMeasureSelected = false; }
  virtual bool IsMeasureHighlighted() const { return m_bMeasureHighlighted; }
  virtual void MeasureHighlight() {
    if (!m_bMeasureHighlighted) CountHighlight(1);
    m_bMeasureHighlighted = true;
  }
  virtual void MeasureUnhighlight() {
    if (m_bMeasureHighlighted) CountHighlight(-1);
    m_bMeasureHighlighted = false;
  }
  void ClearSelection();
  void UnhighlightAll();
  // Each chunk's single staff rectangle drawn highlighted (or normal)
  // through the editing context.
  void HighlightStaffRects(IScoreContext* ctx, bool on);
  // Selection searches. The editor's selection sits above the model: it
  // hands in its list of chunks and its list of measures. All: the bar's
  // time signature, every chunk (a vertical event's voice chunks in its
  // place), then this measure into the measure list. Selected: everything
  // when the measure is selected as a whole, otherwise the selected time
  // signature, chunks and voice chunks.
  void FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures);
  void FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures);
  // Notes every chunk, then the measure, in removed (by identifier and
  // type) before a direct removal destroys them.
  void PushSelfToEmptyPointers(CRemovedObjectList* removed) const;
  // Marks itself and every chunk except MIDI meta events (which never copy).
  void ToCopy(bool toCopy) override;
  // Selected measure: everything is to copy; otherwise the chunks decide.
  bool SelectedToCopy() override;

  // Loading and saving.

  bool Load(CQVFLoader& loader) override;
  // The staff lines, line distance, staff distances and vertical offset lie
  // in the bounds a record may carry.
  bool HasLayoutParamsInBounds() const;
  // Takes the bar, the staff, the key signature and the chunks the record
  // names.
  void ConnectSelfTo(CScoreObject* object) override;
  // Sorts the chunks and sets up the time positions.
  void OnFinishLoading() override;
  // Every chunk, the key signature when it starts here, then the measure.
  void AddToList(CScoreObjectList& list) override;
  // The record, then the chunks' records. In copy mode only the beginning
  // clef (when it lies here) and the chunks marked to copy.
  virtual void Save(CQVFSaver& saver, bool copyOnly);
  // Forgets bar, staff and chunks without touching them (disposal of a
  // failed load, where every object is destroyed by itself).
  void ReleaseForDisposal();

  // Dividing, joining, pasting and removal (through the operator: each step
  // an atom when it records, the direct change otherwise).
  // Spanner end markers keep their places when the measure's scale changes,
  // except the steps of a long pedal, which move with the music.
  static bool IsManagableEnd(const CMeasureChunk* chunk);
  // This measure of the clipboard's copy pastes itself onto target from
  // logical position offset on (an offset past the measure's end goes on
  // in the measures after target; nothing when there are none): target's
  // shown flag (and at offset 0 its one-bar repeat), every chunk, and,
  // unless the paste settings leave them out (neither whole bars nor an
  // insertion with signatures), the key signature in force, a first
  // measure's missing clef fetched from the measures after it, and the
  // distances and vertical offset; then target's voices are reordered.
  // The map learns the staff pair and where the copied measure went.
  virtual void PasteCopyOfSelf(CMeasure* target, CScoreOperator* op, CPasteAssociationsMap* map,
                               ClipboardData* data, int offset);
  // Splits the measure at x (the bar's drawing units): the chunks at or
  // after its logical position move to right, and both measures' chunks are
  // spread over the whole logical scale again (spanner end markers other
  // than long-pedal steps keep their places); a recognition rectangle with
  // a page is cut at the same share of its width.
  void DivideMeasure(int x, CMeasure* right, CScoreOperator* op);
  // Maps the logical scale 0..32768 of the measure onto from..to.
  void ScaleChunksPositions(int from, int to, CScoreOperator* op);
  // Takes over the right measure's content: unless keepPositions, this
  // measure's chunks go onto the share of the scale that its bar's width
  // has of both bars' widths and right's onto the rest; the one-bar repeat
  // stays only when both have it; the recognition rectangles are united
  // when they lie on one page, otherwise none is kept.
  void JoinMeasureWith(CMeasure* right, CScoreOperator* op, bool keepPositions);
  // Every chunk removed; the one-bar repeat cleared; the MIDI twin's events
  // removed; with hide the measure is hidden.
  void RemoveChunksAndHide(CScoreOperator* op, bool hide);
  // One action: the content removed, the measure shown and made a one-bar
  // repeat.
  void MakeRepeatLast(CScoreOperator* op);
  // Removes every chunk of type (any for 0) whose logical position lies in
  // max(from, 0)..min(to, 32768) (with atZeroOnly, at 0 only); unless
  // withSpanners, spanner end markers and spanner pieces stay.
  void RemoveAllFromRange(CScoreOperator* op, unsigned long type, int from, int to, bool withSpanners,
                          bool atZeroOnly);
  void RemoveAll(CScoreOperator* op, unsigned long type, bool withSpanners) {
    RemoveAllFromRange(op, type, 0, 32768, withSpanners, false);
  }
  // Every chunk of type (any for 0) leaves and is destroyed, without
  // operator.
  void RemoveAllDirect(unsigned long type);
  // Every vertical event removed.
  void RemoveDurationChunks(CScoreOperator* op);
  // Removes the tempo marks that are not displayed; true when one was.
  bool ClearTempo(CScoreOperator* op);
  // Removes every chunk whose type is not kept, then the one-bar repeat.
  void RemoveChunksExcept(CScoreOperator* op, std::list<unsigned long>& keepTypes);
  // Texts, tempo marks and tempo words go to dst at their positions.
  void MoveTextAndTempo(CScoreOperator* op, CMeasure* dst);
  // Spanner markers before the first (after the last) vertical event move
  // up to it, or into the next (previous) measure when this one has no
  // event and the spanner goes on there; a spanner left over no event is
  // deleted, its objects (data, both markers, temporary pieces) noted in
  // removed. Chunks already in removed are passed over; they are only
  // compared, never reached.
  void LeftTrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed);
  void RightTrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed);
  void TrimLongChunkEnd(CScoreOperator* op, CLongChunkEnd* end, CScoreObjectList* removed);
  // The undoable removal of the measure with its content: a key signature
  // starting here passes to the next measure (when the operator records
  // and that measure has none of its own), a clef change at its end is
  // kept by a clef at the start of the next measure, and its layout values
  // are recorded so that undo restores them; the measure is destroyed:
  // the caller must not use it afterwards.
  void Remove(CScoreOperator* op);
  // Out of its bar's and its staff's slots (both slots stay, empty), then
  // RemoveSelf: the deletion atom's direct removal.
  void RemoveMeasure(CRemovedObjectList* removed);
  // The direct removal: out of its bar, without clef and key references,
  // its MIDI twin (when it mirrors this measure) out of its track and
  // destroyed; its identifier and type go to removed when given (never its
  // address: the measure is destroyed here).
  void RemoveSelf(CRemovedObjectList* removed);
  // Post-recognition (CMeasureRecognition.cpp).
  // Every chunk's own pass; the events the page showed at one x joined
  // (hidden setting 525: below 0 no joining, else 0..5 a growing share of
  // the mean notehead width as the tolerance); the lyric lines tidied; the
  // time positions set up again.
  void PostRecogRecalculation(CScoreOperator* op);
  // The mean recognised notehead width over the non-grace events; the
  // line distance when no notehead has a recognised rectangle.
  double CalcRecogNoteheadWidth() const;
  // Every event left without a voice leaves the measure and is destroyed.
  void PostRecogRemoveEmptyVEs();
  // Lines empty in every event sink below the others; when no event then
  // holds more than one verse, a syllable recognised alone on a lower line
  // becomes the event's first verse.
  void PostRecogOptimizeLyric();
  // The installed tablature duration guesser's pass over this measure.
  void PostRecogGuessTABDuration();
  // Joins the events that the page showed at one x (measures of at most
  // five lines): each non-grace event with a voice whose recognised left
  // edge lies at most tolerance beyond the recognised right edge of the
  // event before it, and that fits beside it, hands it its voices, its
  // spanner markers and its syllables; otherwise it becomes the event the
  // next ones join. The events left empty go.
  void PostRecogJoinVEs(int tolerance, CScoreOperator* op);
  // Every vertical event's stems complete or remove their recognised ties.
  void PostRecog_ManageTies(CScoreOperator* op);
  // The notehead that a recognised arc's start (leftEnd) or end belongs to:
  // the nearest passing note of this measure and, withNeighbours, of the
  // next and the previous measure; distance receives its distance. others
  // (may be null) are the page's other arcs, which may want the same note.
  CNoteChunk* Recog_FindNoteHeadForTie(const IRecognisedArc& arc, bool leftEnd, bool withNeighbours, int& distance,
                                       const std::vector<const IRecognisedArc*>* others);
  // When exactly one other arc wants the found note, the two arcs share
  // the notes of its stem in the pairing of least summed distance: this
  // arc's note of that pairing is returned (distance its own distance).
  // Otherwise the found note stands.
  CNoteChunk* Recog_ResolveDuplicateTies(const IRecognisedArc& arc, bool leftEnd, CNoteChunk* found, int& distance,
                                         const std::vector<const IRecognisedArc*>* others);

  // Load-time lists for importers that build measures without a stream.
  void SetParentsID(unsigned int staffId, unsigned int systemId);
  void AddChunkID(unsigned int id);
  void AddKeySignatureID(unsigned int id);
  int GetNumChunkIDs() const;

 private:
  void PrepareLoadLists();
  // Takes the chunk (already naming this measure) into the live piece
  // batch when it is a piece and the batch holds this measure's staff;
  // false when it goes the ordinary way.
  bool TakeIntoPieceBatch(CMeasureChunk* chunk);
  // Whether the measure takes pieces into the batch rather than one by one.
  bool TakesPiecesInto(const CPieceBatch* batch) const;
  // Puts the piece (none: only the first piece's step) at its sorted place,
  // the first piece sorting the list and holding back the time set-up.
  void PlaceInPieceBatch(CMeasureChunk* chunk, CPieceBatch* batch);
  // Puts the measure on the batch's list of held-back time set-ups.
  void MarkTimeSetupPending(CPieceBatch* batch);
  // The time set-up's steps over the measure's vertical events in list
  // order, gathered once by SetupTimePositions for all of them.
  using EventList = std::span<CVerticalEventChunk* const>;
  void SetupGraceNotesTimePositions(const EventList& events);
  void SetupGraceNotesTimePositionsBeforeBeat(const EventList& events);
  void SetupGraceNotesTimePositionsAfterBeat(const EventList& events);
  void ResetGraceNotesTimePositions(const EventList& events);
  // lengths, when given, holds each event's nominal voice lengths as the
  // set-up read them (VE_VOICE_COUNT per event, in the events' order);
  // without it they are read from the stems. clocked, when given, answers
  // a bar locked to its signature without the walk over the events.
  struct ClockedVoiceEnds;
  bool CheckForErrors(const EventList& events, const int* lengths, const ClockedVoiceEnds* clocked,
                      bool* wholeBarWrong) const;
  // The error check reads this measure and its time signature alone: it
  // answers at once (an ossia, a repeated or multi-rest bar, no bar), or
  // the bar is locked to its signature. Otherwise it reads the bar's full
  // time and the marks of the staves above.
  bool ErrorCheckReadsOwnMeasureOnly() const;
  // The chunks the record lists, in list order, for the mode.
  std::list<CMeasureChunk*> ChunksToSave(bool copyOnly) const;
  bool BeginingClefIsHere() const;
  void TrimFromOneSide(CScoreOperator* op, CScoreObjectList* removed, bool fromStart);
  // The linked MIDI object when it is a MIDI measure; null otherwise.
  IMidiTwinMeasure* GetMidiTwin() const;
  // The pieces of ReorderVoices: the events' own share followed by the
  // bar's time positions and the MIDI twin's recalculation.
  // Both true when a voice changed.
  bool ReorderOwnVoices(CScoreOperator* op, bool graceOnly);
  bool ReorderEventsVoices(CScoreOperator* op, bool graceOnly);
  void FinishReorder();
  // The voices are settled as they stand when every event's last tracing
  // kept its order.
  void SettleVoicesIfKept();
  // The farthest place in chain (the following measures of the staff, this
  // one at index) that a beam, a two-note tremolo or a tie from one of the
  // measure's chunks reaches; index when none reaches past the measure.
  size_t ReachOfLinks(const std::vector<CMeasure*>& chain, size_t index) const;
  // Walks of the vertical events for the measure-wide commands.
  void ForEachSelectedEvent(const std::function<void(CVerticalEventChunk*)>& action);
  void RemoveVoicelessEvents(CScoreOperator* op);
  CVerticalEventChunk* FirstEvent() const;
  CVerticalEventChunk* NextEvent(const CVerticalEventChunk* after) const;
  bool KeySignatureStartsHere() const;
  // The paste's key signature for target: the one starting here, or else,
  // when no key is in force up to target, the next key of target's staff.
  void PasteKeySignatureOnto(CMeasure* target, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                             int offset);
  // A first measure of its staff without a clef takes the first clef of the
  // measures after it (that clef moves).
  void FetchFirstClefInto(CMeasure* target, CScoreOperator* op);

  CSystem* m_pSystem;
  CStaff* m_pStaff;
  CClefChunk* m_pBeginingClef;
  CClefChunk* m_pEndingClef;
  CKeySignatureChunk* m_pKeySignature;
  CDynaSymbolChunk* m_pBeginingDynamics;
  CDynaSymbolChunk* m_pEndingDynamics;
  // Where the measure stands in the measure lists of its beginning (0) and
  // ending (1) marks, -1 in none; kept by the marks, so that a mark takes a
  // measure in or out without searching its list.
  int m_nDynamicsSlots[2] = {-1, -1};
  friend class CDynaSymbolChunk;
  int m_nTopDistance;
  int m_nBottomDistance;
  int m_nLineDistance;
  int m_nCurrentLineDistance;  // at the current laid-out size; not saved
  unsigned int m_nVerticalOffset;
  int m_nNumLyricLines;
  int m_nRecogOpeningWidth;
  int m_nNumStaffLines;
  int m_nFirstLineField;
  unsigned int m_nHiddenLines;  // bit i: staff line i is not drawn
  bool m_bShown;
  bool m_bLaidOut;
  bool m_bRepeatLastMeasure;
  bool m_bMeasureSelected;
  bool m_bMeasureHighlighted;
  CMeasureChunksStorageType m_Chunks;  // owned
  unsigned int m_nTimeLength;
  bool m_bError;
  // The number of the last load's finishing walk that finished the
  // measure (0: none), for MarkedAfreshLaterInWalk.
  unsigned long m_nFinishedInWalk = 0;
  // The count of changes anywhere when the voices were last settled; 0 when
  // they are not.
  std::uint64_t m_nVoicesSettledAt = 0;
  bool m_bTimeSetupPending = false;  // in the live piece batch's list
  // Pending for pieces alone, in a batch whose measures have their times set up.
  bool m_bPiecesOnlyPending = false;
  int m_nOriginX = 0;
  CRecogRect m_RecogRect;
};

// Orders measures by the index of their bar in the system manager: a list of
// measures sorted with it is in bar order.
struct CMeasureSorter {
  bool operator()(const CMeasure* a, const CMeasure* b) const;
};
