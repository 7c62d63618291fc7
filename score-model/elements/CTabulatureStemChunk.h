// CTabulatureStemChunk ('tstm'): the chord of one voice at one vertical
// event of a tablature staff: its fret numbers (CTabulatureNoteChunk, owned,
// in insertion order) and the rhythm symbol drawn above the strings for
// voice 0 and below them for voice 1. Tablature knows voices 0 and 1.
//
// Record body: the duration chunk's, the note count u16 with the notes'
// identifiers u32 in list order, then (files of version 579 on) the link
// count u16 with the beam's identifier. The notes follow as records of
// their own.
#pragma once

#include "score-model/elements/MidiPitchesList.h"

#include <list>
#include <vector>

#include "score-model/elements/CDurationChunk.h"

class CTabulatureNoteChunk;

// Undo name of removing a tablature chord.
const unsigned int IDS_UNDO_DELETE_TAB_STEM = 44048;

class CTabulatureStemChunk : public CDurationChunk {
 public:
  static constexpr unsigned long kType = CDurationChunk::kTabStemType;

  CTabulatureStemChunk(unsigned int id, QVF_DURATION duration, int dots);
  // Deletes every note.
  ~CTabulatureStemChunk() override;

  // The tablature stem in the event's voice slot: an existing non-rest
  // chunk there is returned (a tablature stem or null for another kind), a
  // rest there is removed first; else a new one is inserted (an atom when
  // the operator keeps an undo history; the identifier from the operator,
  // or from the staff's generator without one).
  static CTabulatureStemChunk* Create(CScoreOperator* op, CVerticalEventChunk* event, int voice,
                                      QVF_DURATION duration);

  // Slots of the chunk.
  void Select() override;
  void Unselect() override;
  void ToCopy(bool toCopy) override;
  bool Load(CQVFLoader& loader) override;
  // Notes by list 2 (appended, not sorted), the beam by list 1.
  void ConnectSelfTo(CScoreObject* object) override;
  void OnFinishLoading() override {}
  void AddToList(CScoreObjectList& list) override;
  // The colour, the notes (with drawNotes), then the rhythm symbol: always
  // with preference 72, else greyed on the screen for the staff being
  // drawn only.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool drawNotes) override;
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsComplete() const override { return !m_Notes.empty(); }
  CChunk* FindSubChunkByID(unsigned int id) override;
  bool IsOperationRealizable(CStaffRect* rect, int mode, unsigned int command, unsigned long extra) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  unsigned int GetSubCommand1(CStaffRect* rect) override;
  unsigned int GetSubCommand2(CStaffRect* rect) override;
  void SaveSubChunks(CQVFSaver& saver, bool onlyMarked) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  void ReleaseForDisposal() override;
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;

  // Slots of the duration chunk.
  void UnhighlightAll() override;
  // Takes a 'tnot': appends it (no sorting). Anything else is refused.
  bool InsertNote(CNoteBaseChunk* note) override;
  bool RemoveNote(CNoteBaseChunk* note) override;
  bool HasVelocity() const override { return true; }
  void GetStoredMidiPitches(std::list<int>& pitches) override;
  int CalculateLeftSize() override { return 0; }
  int CalculateRightSize() override { return 0; }
  CNoteBaseChunk* GetFirstNote() override;
  CNoteBaseChunk* GetLastNote() override;
  CNoteBaseChunk* GetNextNote(CNoteBaseChunk* note) override;
  // The rhythm's rectangle above the top string (voice 0) or below the
  // bottom one, then each note's; the parent rectangle grows to hold them.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int parent, int lineDistance, int x,
                                std::list<int>& rects, unsigned long flags) override;
  int GetTremolo() override { return 0; }
  bool IsFirstInTremolo() override { return false; }
  CNoteBaseChunk* CreateNote(unsigned int id) override;
  // The event's position, half a line distance further unless inverted (a
  // negative distance: the measure's).
  int GetCurrentPos(int lineDistance) const override;
  CDurationChunk* GetProperlyTiedStem(int) override { return nullptr; }
  // The event places its accidentals again.
  void OnPositionChange() override;
  void PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice, CScoreOperator* op,
                                           CPasteAssociationsMap* map, ClipboardData* clip) override;
  int GetUpEnd(bool) override;
  int GetDownEnd(bool) override;
  // The top (bottom) string's staff position.
  int GetHiPitch() override;
  int GetLoPitch() override;
  void MassPitchChange(CScoreOperator*, int, int) override {}
  void StoreMidiPitches() override;
  bool IsVisitingUp() const override { return false; }
  bool IsVisitingDown() const override { return false; }
  bool IsNotVisiting() const override { return true; }
  int GetEndPitchExNormal() const override { return 0; }
  // Voice 1 has its rhythm below the strings.
  bool IsInverted() const override { return GetVoice() == 1; }

  // Notes.
  const std::list<CTabulatureNoteChunk*>& GetNotes() const { return m_Notes; }
  void GetAllNotes(std::list<CTabulatureNoteChunk*>& out) const;
  // Moves one of the chord's notes to that place in its list (past the end:
  // the last place).
  void PlaceNote(CNoteBaseChunk* note, int index);
  bool HasNoteOnLine(int line) const { return GetNoteOnLine(line) != nullptr; }
  CTabulatureNoteChunk* GetNoteOnLine(int line) const;
  CTabulatureNoteChunk* GetNoteOnPitch(int pitch) const;
  // The smallest fret above 0; 0x7fffffff when none.
  int GetMinNonZeroFret() const;
  // The notes' sounding pitches in list order.
  std::vector<int> GenerateMidiPitchesList() const;
  // Adds every note, in order, to the event's pitch list.
  void GenerateMidiPitchesList(MidiPitchesList& list) const;
  // A note's sound changed: the event's notes are given strings again.
  void OnMIDIPitchChange(CScoreOperator* op);
  // Takes the other stem's notes whose strings are free here, its longer
  // value and its beam when this one has none.
  void MergeWith(CScoreOperator* op, CTabulatureStemChunk* other);
  void AddNoteID(unsigned int id);
  void AddLongChunkID(unsigned int id);

 private:
  static const int kLinkList = 1;
  static const int kNoteList = 2;

  std::list<CTabulatureNoteChunk*> m_Notes;  // owned
};
