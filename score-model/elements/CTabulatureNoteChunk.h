// CTabulatureNoteChunk ('tnot'): a note on a tablature staff, a fret number
// written on a string line. Line 0 is the lowest string (the staff's bottom
// line); the sounding pitch is the measure's tuning of that string plus the
// fret. Whenever its MIDI pitch is set, the notes of its vertical event are
// given strings and frets again (CTabulatureVEOrganizer).
//
// Record body (after the empty chunk body): stem identifier u32, line u8,
// fret u8, then, in files of version 579 on, the base velocity u8 and the
// stored MIDI pitch u8 (read with sign). The entry frame is never saved.
#pragma once

#include <list>

#include "score-model/elements/CNoteBaseChunk.h"

class CPasteAssociationsMap;
class CStemChunk;
class CTabulatureStemChunk;
struct ClipboardData;

// The tablature note's own parameters.
const NoteParamType NOTE_PARAM_FRET = 5;
const NoteParamType NOTE_PARAM_LINE = 6;
// Undo names of removing a tablature note and of moving it to another voice.
const unsigned int IDS_UNDO_CHANGE_VOICE = 44095;
// The highest fret a tuned string is given; a dragged number may go to 99.
const int TAB_MAX_FRET = 24;

class CTabulatureNoteChunk : public CNoteBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tnot");
  // The edit point that moves the number to another string.
  static constexpr int kLinePoint = 6;

  // Line 0, fret 0, no parent, no entry frame.
  explicit CTabulatureNoteChunk(unsigned int id);
  ~CTabulatureNoteChunk() override;

  // A new note on the line of the stem (an atom when the operator keeps an
  // undo history); null when none was made.
  static CTabulatureNoteChunk* CreateOnLine(CScoreOperator* op, CTabulatureStemChunk* stem, int line);
  // The same on the line of a staff position.
  static CTabulatureNoteChunk* CreateOnPitch(CScoreOperator* op, CTabulatureStemChunk* stem, int pitch);

  // Slots of the chunk.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // List 0 the stem, list 1 four links.
  void PrepareLoadData() override;
  // A 'tstm' with the stored identifier becomes the parent.
  void ConnectSelfTo(CScoreObject* object) override;
  // Key 6 dragged two or more steps up or down: the number moves one string
  // (swapping with a note already there), the sound kept.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // The fret number on its string (framed while a number is being typed).
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Voices 0 and 1 only: the voice is taken modulo 2.
  void ChangeVoice(CScoreOperator* op, int voice) override;
  bool IsOperationRealizable(CStaffRect* rect, int mode, unsigned int command, unsigned long extra) override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }

  // Slots of the note.
  CDurationChunk* GetParent() const override;
  void SetParent(CDurationChunk* stem) override;
  int GetParam(NoteParamType type) const override;
  // Line and fret; the stem's event then places its accidentals again.
  void SetParamDirect(NoteParamType type, int value) override;
  // The measure's tuning of the line plus the fret (ties play no part).
  int GetMidiPitch(bool ignoreTie) override;
  // The fret (and if need be the string) that sound m, then the event's
  // notes are given strings again.
  void SetMidiPitch(int m, CScoreOperator* op) override;

  // Pastes: onto a tablature stem on the same line and fret; onto a staff
  // stem as a note of the same sound, spelt in the target's clef and key.
  void PasteCopyOfSelfToTabulatureStemChunk(CTabulatureStemChunk* stem, CScoreOperator* op,
                                            CPasteAssociationsMap* map, ClipboardData* clip);
  void PasteCopyOfSelfToStemChunk(CStemChunk* stem, CScoreOperator* op, CPasteAssociationsMap* map,
                                  ClipboardData* clip);

  // The staff position: the measure's first line (own staff) plus two
  // steps per string.
  int GetPitch() const;
  int GetLine() const { return m_nLine; }
  int GetFret() const { return m_nFret; }
  // Typing a digit: the fret gains it as its last digit (within 0..99), or
  // becomes it while the note is freshly put up for entry (state 1).
  // Deleting drops the last digit.
  void AddNum(CScoreOperator* op, int digit);
  void DelNum(CScoreOperator* op);
  // The fret entry state: 0 not edited, 1 freshly put up for entry (the next
  // digit replaces the fret), 2 reopened after a digit (digits append). The
  // number is framed while it is not 0.
  enum { kNotEdited = 0, kFreshEntry = 1, kReopenedEntry = 2 };
  int GetEditingState() const { return m_nEditingState; }
  void SetEditingState(int state) { m_nEditingState = state; }
  bool HasEntryFrame() const { return m_nEditingState != kNotEdited; }
  void SetEntryFrame(bool on) { m_nEditingState = on ? kFreshEntry : kNotEdited; }
  CTabulatureStemChunk* GetTabStem() const { return m_pParent; }
  void SetStemID(unsigned int id);
  // The note's hit rectangle at x; its index is appended to rects.
  void CalculateRect(CRectManager<CStaffRect>* pool, int lineDistance, int x, std::list<int>& rects);

 private:
  static const int kStemList = 0;
  static const int kLinkList = 1;

  CTabulatureStemChunk* m_pParent;  // not owned
  int m_nLine;
  int m_nFret;
  int m_nEditingState;  // in memory only
};
