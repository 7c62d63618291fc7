// CVerticalEventOrganizer: lays the voices of one vertical event out side by
// side so that nothing collides. Each duration chunk gets a horizontal offset
// in the event (quarters of a notehead width, to the right of the event's
// position): a voice moves right as far as the noteheads, stems and flags
// of the voices already placed require, or shares a notehead where the notes
// allow it. Then the accidentals of every note are placed left of the heads
// in columns, by a priority that lets accidentals which do not collide share
// a column.
//
// Vertical positions are staff steps: pitch values divided by 256 (the
// middle reference step is 557056). Made for one Organize call; it writes
// only the chunks' offsets and the notes' accidental offsets. It runs for
// every change of a stem's heads or height, so it keeps its voices in a
// fixed array and fills its step table only when several voices share the
// event.
#pragma once

#include <span>
#include <vector>

class CDurationChunk;
class CNoteChunk;
class CStemChunk;
class CVerticalEventChunk;

class CVerticalEventOrganizer {
 public:
  // The steps at which a column is occupied, and the head standing there.
  struct VEOPitchData {
    CNoteChunk* note = nullptr;
    int right = 0;  // the offset up to which the step is occupied; 0 free
  };
  // One step that carries an accidental.
  struct VEOAccidentalData {
    int pitch = 0;
    bool done = false;
    int position = 0;    // offset of the accidental's right edge
    int priority = 0;    // order in which positions are given, 0 first
    int noteOffset = 0;  // smallest drawing offset of the notes at this step
    int above = 0;       // steps reached above the pitch (exclusive)
    int below = 0;       // steps reached below it
    int width = 0;
    bool plainSide = false;  // the note's head is not displaced
  };

  // Orders of the lists (used with the lists' stable sort).
  struct DurationChunkSorter {  // ascending drawing priority (applied stably)
    bool operator()(const CDurationChunk* a, const CDurationChunk* b) const;
  };
  struct AccidentalSorter {  // larger note offset, plain side, higher pitch first (applied stably)
    bool operator()(const VEOAccidentalData& a, const VEOAccidentalData& b) const;
  };
  struct AccidentalPrioritySorter {  // ascending priority
    bool operator()(const VEOAccidentalData& a, const VEOAccidentalData& b) const { return a.priority < b.priority; }
  };

  explicit CVerticalEventOrganizer(CVerticalEventChunk* event);

  // The whole layout; an event without voices, a stem without notes, or an
  // extent of a single step leaves every chunk at offset 0.
  void Organize();

  // A head on the other side of its stem than the stem's direction puts it
  // (stem up: right of the line; stem down: left of it).
  static bool IsDisplaced(const CNoteChunk* note);
  static bool HasDisplacedNotes(const CStemChunk* stem);

 private:
  bool PrepareChunkList();
  bool CalculateMinMaxPitch();
  void ManageStem(CStemChunk* stem);
  void ManageRest(CDurationChunk* chunk);
  void ManageAccidentals();
  // Whether a note of the event's stems carries an accidental.
  bool HasAccidentals() const;
  void CreateAccidentalsList();
  void AddAccidental(const VEOAccidentalData& entry);
  void SetupAccidentalsPriority();
  void SetupAccidentalsPositions();
  void ClearAccidentalSet();
  int FindPositionForPitch(int step) const;
  int FindPositionForAccidental(const VEOAccidentalData& entry) const;
  void ApplyAccidentalsData();

  // The column of a step; null outside the table.
  VEOPitchData* Column(int step);
  // A step brought inside the table, margin steps from its ends.
  int Clamp(int step, int margin) const;
  // Occupies the steps from..to (inclusive) up to right, without a head.
  void Mark(int from, int to, int right);
  // The voices in layout order.
  std::span<CDurationChunk* const> Chunks() const { return {m_Chunks, static_cast<size_t>(m_nChunks)}; }

  CVerticalEventChunk* m_pEvent;  // not owned
  static constexpr int kVoices = 4;
  CDurationChunk* m_Chunks[kVoices] = {};  // the event's voices in layout order
  int m_nChunks = 0;
  std::vector<VEOPitchData> m_Columns;  // only with more than one voice
  std::vector<VEOAccidentalData> m_Accidentals;
  int m_nLowest = 0;
  int m_nHighest = 0;
};
