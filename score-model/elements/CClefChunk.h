// CClefChunk: a clef (type code 'clef'), a measure chunk at a logical
// position inside one measure of a staff. Its clef type decides how staff
// steps become letter pitches for the notes it governs, where the
// accidentals of a key signature stand, and on a tablature staff which MIDI
// pitch each string sounds.
//
// References: a measure points to the clef in force at its beginning and at
// its end; the clef keeps the reverse lists (list 0 beginning, list 1
// ending, each in bar order), and the list of the vertical events it
// governs (kept by CVeBaseChunk::SetClef). Destroying the clef clears every
// one of these pointers.
//
// Types: 1 treble, 2 bass, 3 C clef on the second line, 4 alto, 5 tenor, 6
// and 7 treble an octave higher and lower, 8 and 9 bass an octave higher and
// lower, 10 percussion, 11 tablature. A stored type 0 or above 11 is kept as
// it stands (the file keeps it) and read as treble by every table.
//
// Record body (after the measure chunk's): clef type u8, hidden u8, then the
// tablature tuning: string count u8 and one u8 MIDI pitch per string (read
// from files of version 585 on, always written). A tuning of more than 255
// strings fails the save with message 60900.
#pragma once

#include <list>
#include <vector>

#include "score-model/elements/CMeasureChunk.h"

class CVeBaseChunk;

typedef int ClefType;
const ClefType CLEF_NONE = 0;
const ClefType CLEF_TREBLE = 1;
const ClefType CLEF_BASS = 2;
const ClefType CLEF_C_SECOND_LINE = 3;
const ClefType CLEF_ALTO = 4;
const ClefType CLEF_TENOR = 5;
const ClefType CLEF_TREBLE_8VA = 6;
const ClefType CLEF_TREBLE_8VB = 7;
const ClefType CLEF_BASS_8VA = 8;
const ClefType CLEF_BASS_8VB = 9;
const ClefType CLEF_PERCUSSION = 10;
const ClefType CLEF_TABLATURE = 11;

// Rectangle flags the layout passes: the clef drawn at the start of a
// laid-out line, and (without it) a measure whose clef at position 0 is
// shown by that line-start form.
const unsigned long CLEF_RECT_LINE_START = 1;
const unsigned long CLEF_RECT_SKIP_ZERO = 2;

class CClefChunk : public CMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("clef");

  // Treble, no tuning, no references.
  explicit CClefChunk(unsigned int id);
  // Clears every measure's and vertical event's pointer to the clef.
  ~CClefChunk() override;
  CClefChunk(const CClefChunk&) = delete;
  CClefChunk& operator=(const CClefChunk&) = delete;

  // ---- Tables
  // The type the tables use: the type itself for 1 to 11, else treble.
  static ClefType TableType(ClefType type);
  // The seven staff steps of the key signature's accidentals: sharps in the
  // order F C G D A E B, flats in the order B E A D G C F.
  static const int* GetKeyPitches(ClefType type, bool flats);
  // 52 57 62 67 71 76 on six lines, 12 lower on any other line count;
  // strings above 5 sound 0.
  static int GetStandardMidiPitchForTabulatureString(int lineCount, int string);
  // Executes a clef insertion (measure, position, identifier) through the
  // operator and answers the new clef (treble); null when it failed.
  static CClefChunk* InsertClef(CScoreOperator* op, CMeasure* measure, int logicalPos, unsigned int id);

  // ---- Pitch
  // Letter pitch (7 per octave, middle C 35) of a staff step.
  int GetLetterPitchForStaffPitch(int staffPitch) const;
  // The inverse: letter 0 (C) to 6 (B) in octave index pitch div 7.
  int GetStaffPitchForLetterPitch(int letter, int octaveIndex) const;
  // 7 x unit / 2, or 7 x unit / 4 when small.
  static int GetWidth(int unit, bool small);

  // ---- Type and tuning
  ClefType GetClefType() const { return m_nClefType; }
  void SetClefTypeDirect(ClefType type) { m_nClefType = type; }
  // With a recording operator an atom; otherwise at once.
  void SetClefType(CScoreOperator* op, ClefType type);
  const std::vector<int>& GetTuning() const { return m_Tuning; }
  // The tuning entry, else the standard tuning for the measure's lines.
  int GetMidiPitchForTabulatureString(int string) const;
  // Grows the tuning with zeros to string + 1 entries when needed. A
  // negative string is ignored.
  void SetMidiPitchForTabulatureStringDirect(int string, int pitch);
  void SetMidiPitchForTabulatureString(CScoreOperator* op, int string, int pitch);

  // ---- References
  // List 0 (ending false) or 1 (ending true), in bar order; a measure whose
  // bar index equals an entry's and is not before any is not added.
  void AddReferencedMeasure(CMeasure* measure, bool ending);
  void RemoveMeasureReference(CMeasure* measure, bool ending);
  const std::list<CMeasure*>& GetReferencedMeasures(bool ending) const { return m_Measures[ending ? 1 : 0]; }
  void SortMeasures();
  // The governed vertical events (CVeBaseChunk::SetClef keeps the list).
  void AddGovernedEvent(CVeBaseChunk* event);
  void RemoveGovernedEvent(CVeBaseChunk* event);
  const std::list<CVeBaseChunk*>& GetGovernedEvents() const { return m_VEs; }
  // Forgets every reference without touching the referrers (disposal of a
  // failed load, where every object is destroyed by itself).
  void ReleaseForDisposal();

  // ---- Chunk surface
  // Marks the clef to copy even when it is not selected; answers the
  // selected flag.
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // Empties the three lists, then the base's insertion.
  bool InsertSelfToMeasure(CMeasure* measure) override;
  // False for percussion and tablature clefs; see the palette rules.
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  // One action: under an undo manager first treble, shown and the tuning
  // recorded (so that undo restores them), then the deletion. The clef is
  // destroyed: the caller must not use it afterwards.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // A clef not at position 0 cannot reach position 0: below 1 becomes 1.
  void MoveTo(CScoreOperator* op, int pos) override;
  using CMeasureChunk::MoveTo;
  // Refused within a notehead width and a quarter of the neighbouring
  // vertical event or clef; limit receives the nearest allowed position.
  bool CanBeMovedTo(int pos, int* limit) override;
  bool HasSelected(unsigned long type) override;
  // A copy (type and tuning) at offset + own position, carried over into
  // the following measures past 32768.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  // ---- Drawing, rectangles, edit point (CClefChunkDrawing.cpp)
  // Flag 1 of flags: the line-start form (x, 7 unit / 2 wide); otherwise
  // at the position in the measure, 7 unit / 4 wide, none at position 0
  // when flag 2 is set.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // A horizontal edit point for a clef inside the line; none at a line start.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;

 private:
  std::list<CMeasure*> m_Measures[2];  // 0 beginning, 1 ending
  std::list<CVeBaseChunk*> m_VEs;
  ClefType m_nClefType;
  std::vector<int> m_Tuning;  // MIDI pitch per string, 0 the lowest line
};
