// CStemChunk ('stem'): one voice's chord at one vertical event: a stem with
// its noteheads (owned, sorted by staff position), the 15 articulation bytes
// written on it, its length and the links to the spanners that start, pass
// or end on it.
//
// The height is the stem's length in pitchEx units (256 a staff step),
// signed: above 0 it goes up from the highest note, 0 or below it goes down
// from the lowest. A beam imposes its own length (the beamed height). The
// half-beam direction (the duration chunk's hook side) is 1 in a new stem.
//
// Record body (after the duration chunk's): articulation bytes 0..8,
// byte 9 (versions above 512), bytes 12, 10, 11, bytes 13 and 14 (versions
// above 516), height i32, half-beam direction u8 (versions above 518), note
// count u16 with their identifiers u32 in sorted order, link count u16 with
// the beam's identifier and then the two-note tremolo's (when there are).
// The notes follow as records of their own. A field an older file lacks
// keeps the constructor's value.
#pragma once

#include <list>
#include <vector>

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteChunksStorageType.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/MidiPitchesList.h"

class CAccidentalModifiers;
class CLongChunkData;
class CNoteChunk;
class CPasteAssociationsMap;
struct ClipboardData;

// The stem's own parameters (after those of the duration chunk).
const StemParamType STEM_PARAM_HALF_BEAM = 5;
const StemParamType STEM_PARAM_STACCATO_PERCENT = 6;
const StemParamType STEM_PARAM_TENUTO_PERCENT = 7;
const StemParamType STEM_PARAM_ACCENT_PERCENT = 8;

// The length of a new stem of a half note or shorter: seven staff steps.
const int STEM_DEFAULT_HEIGHT = 1792;
// The beamed height of a stem no beam has set.
const int STEM_BEAM_UNSET = 0x7fffffff;
// Undo name of an articulation inserted on a stem.
const unsigned int IDS_UNDO_ARTICULATION = 44041;
// Undo names of the stem's editing actions.
const unsigned int IDS_UNDO_DELETE_ARTICULATION = 44042;
const unsigned int IDS_UNDO_DELETE_STEM = 44048;
const unsigned int IDS_UNDO_MULTI_TIE = 44051;
const unsigned int IDS_UNDO_DELETE_MULTI_TIE = 44053;

// Final: no class derives from it, so that its members' calls on the stem
// itself (its pitches, its direction, its beam and its event, asked again
// and again as a load connects, sets up and shapes the stems) go straight to
// its own versions, where the compiler checked each call's target first.
class CStemChunk final : public CDurationChunk {
 public:
  static constexpr unsigned long kType = CDurationChunk::kStemType;

  // An empty stem: height 1792 for a half note or shorter, else 0; beamed
  // height unset; no links.
  CStemChunk(unsigned int id, QVF_DURATION duration, int dots);
  // A stem for a record to fill (the object factory's): as
  // CStemChunk(id, QVF_QUARTER, 0), but the values a new stem takes from the
  // hidden settings (its fermata value and articulation percentages) are
  // left at 0, since its reader sets them all.
  CStemChunk(unsigned int id, ForRecord);
  // Leaves its beam piece, beam and spanners, then deletes its notes.
  ~CStemChunk() override;

  // The stem in the voice slot of the event: an existing stem is returned,
  // a rest there is removed first; else a new stem is inserted.
  static CStemChunk* Create(CScoreOperator* op, CVerticalEventChunk* event, int voice, QVF_DURATION duration);

  // Slots of the chunk.
  void Select() override;
  void Unselect() override;
  void ToCopy(bool toCopy) override;
  bool Load(CQVFLoader& loader) override;
  // Notes by list 2, the beam by list 1; the rest to the duration chunk.
  void ConnectSelfTo(CScoreObject* object) override;
  // Sorts the notes and places them on their sides.
  void OnFinishLoading() override;
  // Every note, then itself.
  void AddToList(CScoreObjectList& list) override;
  // Nothing for an articulation area or without a single rectangle; else
  // the stem and flag, the articulations, the notes (with drawNotes), the
  // dots and, for an unbeamed chord visiting another staff, the lines to
  // its neighbours in the voice.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool drawNotes) override;
  // An unbeamed stem of a half note or shorter: one vertical point (key 5)
  // at the stem's end.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // Key 5: the end dragged to y (inside the chord: no change); the stem
  // turns down when y lies below the chord.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  bool IsComplete() const override { return !m_Notes.GetList().empty(); }
  CChunk* FindSubChunkByID(unsigned int id) override;
  // Editor commands of the stem's rectangles: the articulations above (rect
  // flag 0x200), below (0x400) or the stem itself.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  unsigned int GetSubCommand1(CStaffRect* rect) override;
  unsigned int GetSubCommand2(CStaffRect* rect) override;
  unsigned int GetSubCommand3(CStaffRect* rect) override;
  unsigned int GetSubCommand4(CStaffRect* rect) override;
  // Whether a command applies in the editor's mode (0x10 insertion, 0x40
  // deletion); the lowest bit of extra always allows it.
  bool IsOperationRealizable(CStaffRect* rect, int mode, unsigned int command, unsigned long extra) override;
  // On an articulation area: that side's marks (and fermata) go. Otherwise
  // the whole stem with its notes, its beam link and its two-note tremolo,
  // recorded so that undo restores every property.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  void SaveSubChunks(CQVFSaver& saver, bool onlyMarked) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;

  // Slots of the duration chunk.
  void UnhighlightAll() override;
  // Takes a 'note': appends it, sorts and places the notes, lets the beam
  // lay itself out again. Anything else is refused.
  bool InsertNote(CNoteBaseChunk* note) override;
  // Takes a 'note' off the list (not deleted).
  bool RemoveNote(CNoteBaseChunk* note) override;
  bool HasVelocity() const override { return true; }
  // Room left of the stem for accidentals, in quarter notehead widths.
  int CalculateLeftSize() override;
  // Room right of the stem line: the offset, heads on either side and an
  // unbeamed flag.
  int CalculateRightSize() override;
  // The x of the stem line: the event's position, one notehead further
  // when heads stand left of it, plus the chord offset.
  int GetCurrentPos(int lineDistance) const override;
  int GetRecogPosLeft() const override;
  int GetRecogPosRight() const override;
  int GetRecogPosTop() const override;
  int GetRecogPosBottom() const override;
  CNoteBaseChunk* GetFirstNote() override;
  CNoteBaseChunk* GetLastNote() override;
  // The note after the given one (the first for null); null at the end or
  // for a note not on the stem.
  CNoteBaseChunk* GetNextNote(CNoteBaseChunk* note) override;
  // The stem's rectangle over its heads and flag (the parent rectangle
  // grows to hold it), and the areas of the articulations above (flag
  // 0x200) and below (0x400).
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int parent, int unit, int x, std::list<int>& rects,
                                unsigned long flags) override;
  // The ledger lines of the notes of one staff class (-1 above, 0 own, +1
  // below).
  void DrawLedgerLines(CScoreDC* dc, int classOffset) override;
  int GetTremolo() override { return m_Articulation.Get(CStemArticulation::kTremolo); }
  bool IsFirstInTremolo() override;
  CNoteBaseChunk* CreateNote(unsigned int id) override;
  void GetStoredMidiPitches(std::list<int>& pitches) override;
  // The stem that holds the other ends of this stem's ties arriving (side
  // 0) or leaving (1) when all of them end on one stem; else null.
  CDurationChunk* GetProperlyTiedStem(int side) override;
  int GetParam(StemParamType type) const override;
  void SetParamDirect(StemParamType type, int value) override;
  int GetUpEnd(bool normal) override;
  int GetDownEnd(bool normal) override;
  int GetHiPitch() override { return GetMaxNotePitch(); }
  int GetLoPitch() override { return GetMinNotePitch(); }
  bool IsGraceNote() const override;
  // Moves every note by steps and by staffShift staves (-1 up, +1 down);
  // a note whose tie chain starts at a selected note moves with that one.
  void MassPitchChange(CScoreOperator* op, int steps, int staffShift) override;
  void PostRecogRecalculation() override;
  bool HasLongTremolo() const override { return m_pLongTremolo != nullptr; }
  // The duration chunk's, then the two-note tremolo takes its notes anew.
  void ReassociateArticulationGroups() override;
  // The other stem of the two-note tremolo; null without one.
  CDurationChunk* GetTremoloPair() override;
  void StoreMidiPitches() override;
  // Pitch lists: every note (by note order) into the list grouped by MIDI
  // pitch; the notes of one staff class with their MIDI pitches.
  void GenerateMidiPitchesList(MidiPitchesList& list);
  void CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list, int staffClassBits);
  bool IsVisitingUp() const override;
  bool IsVisitingDown() const override;
  bool IsNotVisiting() const override;
  int GetEndPitchExNormal() const override;
  bool IsInverted() const override;
  int GetNormHeight() const override;
  // Turns the stem to the other side (its height negated). Unless forced,
  // a beamed stem turns only as the first of its beam, and then the whole
  // beam turns.
  void Flip(CScoreOperator* op, bool force) override;
  int GetMaxNotePitch() const override;
  int GetMinNotePitch() const override;
  // The beam's line end: the beamed height becomes the length that ends
  // there; a stem pointing the other way than the beam (a kneed beam) is
  // lengthened through the beam lines it carries.
  bool SetBeamPos(int pitchEx) override;
  bool SetBeam(CBeamChunkData* beam) override;

  // Notes.
  const CNoteChunksStorageType& GetNotes() const { return m_Notes; }
  int GetNumNotes() const { return static_cast<int>(m_Notes.GetList().size()); }
  CNoteChunk* GetNoteOnPos(int i) const;
  int GetPosNum(const CNoteChunk* note) const;
  CNoteChunk* GetFirstNote2();
  CNoteChunk* GetLastNote2();
  CNoteChunk* FindNote(int pitch) const;
  CNoteChunk* FindNoteWithMusicPitch(int musicPitch) const;
  CNoteChunk* FindNoteWithMidiPitch(int midiPitch) const;
  // The highest (lowest) of the stem's notes that the event's arpeggio
  // takes (its range limits only where its chain ends); null without an
  // arpeggio or such a note.
  CNoteChunk* GetTopArpeggioNote() const;
  CNoteChunk* GetBottomArpeggioNote() const;
  // The measure's answer for the event's position.
  int GetPitchForMusicNote(int a, int b) const;
  // A note's pitch or accidental changed: sort and place the notes again.
  void OnNotePitchAccidentalChange();
  // Places the notes on the sides of the stem line: walking from the
  // stem's root, a second or unison beside an undisplaced note goes to the
  // other side; fills the per-class side extents and the has-second flag.
  void ManageNoteSides();
  bool HasLeftHeads() const;
  bool HasRightHeads() const;
  // A notehead's width: 9/8 of the line distance, half that for grace notes.
  static int GetNoteheadWidth(int lineDistance, bool grace);
  // Where the flag ends above and below (0 without a flag).
  int GetUpFlagEnd();
  int GetDownFlagEnd();
  void CalcRecogNoteheadWidth(double& sum, int& count) const;
  int GetAvgPitch() const { return (GetMaxNotePitch() + GetMinNotePitch()) / 2; }
  void CalculateMusicPitches(int staffClassBits);
  int GetOctavaModifier() const;
  // Enters the accidentals of the notes of one staff class into the running
  // accidental state.
  void ApplyAccidentals(CAccidentalModifiers& running, int staffClassBits) const;
  void AddNoteID(unsigned int id);
  void AddLongChunkID(unsigned int id);

  // Height.
  int GetHeight() const;
  int GetHeightField() const { return m_nHeight; }
  void SetHeightDirect(int height) { m_nHeight = height; }
  void SetHeight(CScoreOperator* op, int height);
  int GetBeamedHeight() const { return m_nBeamedHeight; }
  void SetBeamedHeightDirect(int height) { m_nBeamedHeight = height; }
  bool HasSecond() const { return m_bHasSecond; }

  // Articulation.
  const CStemArticulation& GetArticulation() const { return m_Articulation; }
  // Stores the marks and rebuilds the MIDI articulation groups.
  void SetArticulationDirect(const CStemArticulation& articulation);
  // The stem's articulation groups made anew from its marks, and its MIDI
  // measure rebuilt (through the live conversion; nothing without it).
  void RecalcMidiArticulation();
  void SetArticulation(CScoreOperator* op, const CStemArticulation& articulation);
  // One action: the articulation with the mark applied.
  void InsertArticulation(CScoreOperator* op, ArticulationType type, bool above);
  // Besides the articulation bytes, a fermata above (below) counts.
  bool HasTopArticulation() const;
  bool HasBottomArticulation() const;
  void ChangeHalfBeamDirection(CScoreOperator* op);

  // Editing.

  // Sets the notehead shape on every note, or only on the notes that match
  // like (pitch, accidental, sounding pitch; stem value, dots, beamed).
  void MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape);
  // An even chord in an event with a free voice: the lower half of its notes
  // goes to a new stem of the same value going down; this one goes up.
  void SplitVoice(CScoreOperator* op);
  // Gives this stem a note for each of other's notes it lacks, with the
  // source note's whole pitch value (staff class included).
  void CloneNotesFrom(CScoreOperator* op, CStemChunk* other);
  // Beams with the previous and next stem of the voice, with the next one
  // only, or with the previous one only.
  void ConnectWithBothBeams(CScoreOperator* op);
  void ConnectWithNextBeam(CScoreOperator* op);
  void ConnectWithPrevBeam(CScoreOperator* op);
  // Ties on all notes at once.
  bool CanInsertMultiTie() const;
  bool CanDeleteMultiTie() const;
  void InsertMultiTie(CScoreOperator* op, bool flip);
  void DeleteMultiTie(CScoreOperator* op);
  // After recognition: completes the ties that lack a note or removes them,
  // then ties whole chords where one tie leaves.
  void PostRecog_ManageTies(CScoreOperator* op);
  // The next stem of the voice that could form a two-note tremolo with
  // this one; null when none.
  CStemChunk* GetLongTremoloCandidate() const;
  // Whether two voices going opposite ways may share their noteheads: from
  // where each stem's heads stop lying above the other's highest, the heads
  // pair in ascending order and every pair may be drawn as one.
  bool CanOverlapWith(CStemChunk* other) const;
  // Moves the start (end) markers of the slurs, dynamics lines, octave
  // lines and trills that begin (end) at this stem's event to pos.
  // The duration chunk's tuplet markers come first.
  void MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) override;
  void MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) override;
  // A copy of the stem in a voice of another event: a stem with its
  // properties and notes on a staff, a tablature stem on a tablature staff.
  // On a tablature event only voices 0 and 1 take a copy.
  void PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice, CScoreOperator* op,
                                           CPasteAssociationsMap* map, ClipboardData* clip) override;
  // Enters the accidentals of the notes of one staff class into the state,
  // when the event's clef is neither percussion nor tablature.
  void SetupAccidentalsModifiers(CAccidentalModifiers& state, int classBits) const;

  // Spanner links (the lists only: the spanners keep their own side).
  void AssociateSlur(CLongChunkData* slur) { Associate(kSlurLink, slur); }
  void DeassociateSlur(CLongChunkData* slur) { Deassociate(kSlurLink, slur); }
  void AssociateDynamics(CLongChunkData* dynamics) { Associate(kDynamicsLink, dynamics); }
  void DeassociateDynamics(CLongChunkData* dynamics) { Deassociate(kDynamicsLink, dynamics); }
  void AssociateAll8(CLongChunkData* octave) { Associate(kOctaveLink, octave); }
  void DeassociateAll8(CLongChunkData* octave) { Deassociate(kOctaveLink, octave); }
  void AssociateTrill(CLongChunkData* trill) { Associate(kTrillLink, trill); }
  void DeassociateTrill(CLongChunkData* trill) { Deassociate(kTrillLink, trill); }
  CLongChunkData* GetSlur(int i) const { return At(kSlurLink, i); }
  CLongChunkData* GetTrill(int i) const { return At(kTrillLink, i); }
  void SetLongTremoloDirect(CLongChunkData* tremolo) { m_pLongTremolo = tremolo; }
  CLongChunkData* GetLongTremolo() const { return m_pLongTremolo; }

  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal() override;
  // A stem no event holds lets go of its notes (each then removes itself)
  // and removes itself.
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;

 private:
  static const int kLinkList = 1;
  static const int kNoteList = 2;

  // After a note came or went: sorted and placed again, the beam, the
  // arpeggio and the MIDI groups follow.
  void NotesChanged();
  // The kinds of spanner a stem links to, in the order the stem lets go of
  // them.
  enum SpannerLink : unsigned char { kSlurLink, kDynamicsLink, kOctaveLink, kTrillLink };
  struct Link {
    CLongChunkData* spanner;
    SpannerLink kind;
  };
  // Adds the spanner to the links of its kind unless it stands there.
  void Associate(SpannerLink kind, CLongChunkData* data);
  // Takes every link of that kind to the spanner away.
  void Deassociate(SpannerLink kind, CLongChunkData* data);
  // The i-th spanner of that kind, in the order they were linked; null past
  // the end.
  CLongChunkData* At(SpannerLink kind, int i) const;
  // The spanners of that kind, in the order they were linked.
  std::vector<CLongChunkData*> Spanners(SpannerLink kind) const;
  // The pitchEx of the note the stem starts from (highest when up).
  int GetStartPitchEx() const;
  void DrawCrossStaffLines(CScoreDC* dc, CStaffRect* rect, unsigned long flags);

  // Whether the heads as they are placed need placing again: the stem's
  // direction differs from the one they were placed for, or the event would
  // move something (another voice, an accidental, an offset to clear);
  // inverted is the stem's direction (IsInverted) as it stands now.
  bool NeedsNoteSides(bool inverted) const;

  CNoteChunksStorageType m_Notes;
  CStemArticulation m_Articulation;
  bool m_bHasSecond;
  // The direction the heads were last placed for: 1 down, 0 up, -1 never.
  signed char m_nSidesDown = -1;
  int m_nHeight;
  int m_nBeamedHeight;
  // The slurs, dynamics, octave lines and trills over the stem (not owned),
  // all kinds in one list: most stems have none or one, and an empty list
  // costs the stem one vector rather than four lists.
  std::vector<Link> m_Spanners;
  CLongChunkData* m_pLongTremolo;            // not owned
};
