// CNoteChunk ('note'): a notehead on a staff. It keeps its staff position
// (a staff step with one staff-class bit: 0x80000 the stem's own staff,
// 0x200000 drawn on the staff above, 0x10000 on the staff below), its
// accidental code, its shape, the side of the stem it stands on, the tie and
// glissando arriving and leaving, and the letter name and alteration derived
// from clef, key and the accidentals in force (its music pitch).
//
// Accidental codes (one byte; bit 4 draws parentheses and makes the code
// count as none for the pitch; the two lowest bits are ignored): 0 none, 8
// natural, 32 flat, 48 double flat, 128 sharp, 192 double sharp.
//
// Record body (after the chunk's empty body): stem identifier u32, pitch
// i32 (a bit beyond the step and the staff-class bits damages the record),
// accidental u8, music pitch u8, music accidental i8, stored MIDI pitch
// u8 (versions above 578), link count u16 (4) with the incoming and outgoing
// tie and the incoming and outgoing glissando identifiers u32 each (0 when
// none), velocity u8, notehead u8, the recognition rectangle.
//
// Ties form chains from note to note. A chain read from a file may close on
// itself; the note refuses the tie that would close such a cycle, and every
// walk along a chain stops where it meets a note again.
#pragma once

#include <memory>

#include "score-model/elements/CNoteBaseChunk.h"

class CAccidentalModifiers;
class CClefChunk;
class CGlissChunkData;
class IRecognisedArc;
class CLongChunkData;
class CPasteAssociationsMap;
struct ClipboardData;
class CStaff;
class CStemChunk;
class CTabulatureStemChunk;
class CVerticalEventChunk;

typedef unsigned char QVF_ACCIDENTAL;
const QVF_ACCIDENTAL ACC_NONE = 0;
const QVF_ACCIDENTAL ACC_NATURAL = 8;
const QVF_ACCIDENTAL ACC_PARENTHESES = 4;
const QVF_ACCIDENTAL ACC_FLAT = 32;
const QVF_ACCIDENTAL ACC_DOUBLE_FLAT = 48;
const QVF_ACCIDENTAL ACC_SHARP = 128;
const QVF_ACCIDENTAL ACC_DOUBLE_SHARP = 192;

typedef int NoteHeadType;  // shapes 0 to 5

// The staff-class bits of a note's pitch.
const int NOTE_CLASS_MASK = 0x2f0000;
const int NOTE_CLASS_OWN = 0x80000;
const int NOTE_CLASS_ABOVE = 0x200000;
const int NOTE_CLASS_BELOW = 0x10000;

// Undo names of the note's own actions.
const unsigned int IDS_UNDO_ACCIDENTAL = 44046;
const unsigned int IDS_UNDO_TIE = 44050;
const unsigned int IDS_UNDO_GLISSANDO = 44079;

// Final, as nothing derives from it: its calls on itself (its pitch, its
// stem and its event) are direct.
class CNoteChunk final : public CNoteBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("note");

  // No parent, left of the stem, everything else 0.
  CNoteChunk(unsigned int id, int pitch, QVF_ACCIDENTAL accidental);
  // Leaves its ties and glissandi (their notes forget it).
  ~CNoteChunk() override;

  // Creates a note on the stem with a new identifier and sets its pitch.
  static CNoteChunk* Create(CScoreOperator* op, CStemChunk* stem, int pitch);

  // Slots of the chunk.
  bool Load(CQVFLoader& loader) override;
  // The stem by list 0; ties and glissandi by list 1.
  void ConnectSelfTo(CScoreObject* object) override;
  // A note that no stem holds after loading removes itself.
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;
  // The head (nothing for the accidental's rectangle, flag 0x100) and its
  // accidental, at the rectangle's anchor (the stem line); without a
  // rectangle the note's first one.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // Key 6, a head of a free move: at the rectangle's middle and the pitch.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // Key 6: the head goes to the pitch of y (staff class included); a
  // selected head moves the whole selection of its laid-out staff.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // The accidental's rectangle answers its own commands; the head's are
  // the stem's, its shape in the fourth.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  unsigned int GetSubCommand1(CStaffRect* rect) override;
  unsigned int GetSubCommand2(CStaffRect* rect) override;
  unsigned int GetSubCommand3(CStaffRect* rect) override;
  unsigned int GetSubCommand4(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int mode, unsigned int command, unsigned long extra) override;
  // On the accidental's rectangle the accidental goes; otherwise the note,
  // with its ties and glissandi, recorded so that undo restores its pitch,
  // accidental, velocity and shape.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // List 0 the stem (one entry), list 1 the four links (four zeros).
  void PrepareLoadData() override;
  bool ReadyToMultiMove() override { return false; }
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;

  // Slots of the notehead.
  CDurationChunk* GetParent() const override;
  void SetParent(CDurationChunk* stem) override;
  int GetParam(NoteParamType type) const override;
  void SetParamDirect(NoteParamType type, int value) override;
  int GetMidiPitch(bool ignoreTie) override;
  CNoteBaseChunk* GetNextTiedNote() override;
  CNoteBaseChunk* GetPrevTiedNote() override;
  CTieChunkData* GetTie(int side) const override { return side == 0 ? m_pTieIn : m_pTieOut; }
  void SetMidiPitch(int midiPitch, CScoreOperator* op) override;
  // Ties this note to other (a 'note') as one action: the curve goes below
  // for a head at or under the middle line. Null, nothing made, when other
  // is no note, this note's tie already reaches a note or other's tie
  // already starts at one.
  CTieChunkData* TieWith(CScoreOperator* op, CNoteBaseChunk* other, bool hidden) override;
  CTieChunkData* TieWith(CScoreOperator* op, CNoteBaseChunk* other, bool hidden, bool curveFlag) override;
  bool IsGrace() const override;

  CStemChunk* GetStem() const { return m_pParent; }
  // Where the head starts, counted from the event's position in quarter
  // notehead widths: the stem's offset, plus one head when the head stands
  // right of the stem line and the stem has heads on its left.
  int GetDrawingOffsetLeft() const;
  // Whether this head and other's (of another voice) may be drawn as one:
  // the document allows shared heads (not asked without a score), neither
  // stem is a breve or whole note, both are halves or both shorter, and
  // both stems have the same dots.
  bool CanOverlapWith(CNoteChunk* other) const;
  CStaff* GetStaff() const;
  int GetPitch() const { return m_nPitch; }
  // The pitch as a pitchEx (the pitch shifted left 8 bits).
  int GetPitchEx() const { return m_nPitch * 256; }
  int GetStaffClass() const { return m_nPitch & NOTE_CLASS_MASK; }
  int GetStep() const { return m_nPitch & ~NOTE_CLASS_MASK; }
  QVF_ACCIDENTAL GetAccidental() const { return m_nAccidental; }
  int GetAccidentalOffset() const { return m_nAccidentalOffset; }
  void SetAccidentalOffset(int offset) { m_nAccidentalOffset = offset; }
  NoteHeadType GetNotehead() const { return m_nNotehead; }
  bool IsLeftOfStem() const { return m_bLeftOfStem; }
  void SetLeftOfStem(bool left) { m_bLeftOfStem = left; }
  int GetMusicPitch() const { return m_nMusicPitch; }
  int GetMusicAccidental() const { return m_nMusicAccidental; }
  void SetStemID(unsigned int id);
  // The accidental's extent above and below the note (staff steps) and
  // width (quarter notehead widths); 0, 0, 0 for an unknown code.
  void GetAccidentalSizes(int& top, int& bottom, int& width) const;
  static void GetAccidentalSizes(QVF_ACCIDENTAL code, int& top, int& bottom, int& width);

  // Pitch and accidental.
  void SetPitch(CScoreOperator* op, int pitch, bool thisNoteOnly);
  // Stores the pitch and lets the stem re-sort; unless thisNoteOnly the
  // notes of the tie chain take the same pitch.
  void ChangePitchDirect(int pitch, bool thisNoteOnly);
  void SetAccidentalDirect(QVF_ACCIDENTAL code);
  // One action: this note's accidental, then every note down the tie chain
  // records its own.
  void ChangeAccidental(CScoreOperator* op, QVF_ACCIDENTAL code);
  void SetNotehead(CScoreOperator* op, NoteHeadType shape);
  // The own code when set; else the state of the note's letter at its event.
  QVF_ACCIDENTAL GetModifiedAccidental() const;

  // Ties and glissandi.
  CTieChunkData* GetTieIn() const { return m_pTieIn; }
  CTieChunkData* GetTieOut() const { return m_pTieOut; }
  // Takes the tie arriving (leaving); false, nothing changed, when the tie
  // would close a cycle of ties through this note.
  bool SetTieIn(CTieChunkData* tie);
  bool SetTieOut(CTieChunkData* tie);
  // The glissandi arriving and leaving (their data objects).
  CLongChunkData* GetGlissIn() const { return m_pGlissandi != nullptr ? m_pGlissandi->in : nullptr; }
  CLongChunkData* GetGlissOut() const { return m_pGlissandi != nullptr ? m_pGlissandi->out : nullptr; }
  void SetGlissIn(CLongChunkData* gliss) { SetGlissandoLink(gliss, true); }
  void SetGlissOut(CLongChunkData* gliss) { SetGlissandoLink(gliss, false); }
  // The first note of the tie chain that reaches this note (itself when no
  // tie arrives); a chain that closes on itself stops before a revisit.
  CNoteChunk* GetFirstTiedNote();
  void SetTie(CTieChunkData* tie, bool incoming);
  // The tie identifiers of the record (importers).
  void SetTieID(bool incoming, unsigned int id);
  // The note the tie leaving this one would reach: the same pitch in the
  // next stem of this voice, else of voices 0..3, the nearest; none when it
  // already has a tie arriving or lies more than two bars on.
  CNoteChunk* FindTiePairCandidate() const;
  // The note of the same pitch in the preceding event that has no tie
  // leaving; voices 0..3, the first found.
  CNoteChunk* FindTiePairCandidateBack() const;
  bool CanInsertTie() const;
  // A tie with the candidate; false when there is none.
  bool InsertTie(CScoreOperator* op, bool hidden);
  bool InsertTie(CScoreOperator* op, bool hidden, bool curveFlag);
  void DeleteTie(CScoreOperator* op);
  // Whether a recognised arc's start (atStart) or end may belong to this
  // notehead: the end point lies at most three head widths beyond the
  // head's recognition rectangle on the side facing the arc, within a band
  // around it that reaches further on the arc's outer side, and closer to
  // its centre than five times its diagonal (a step towards the outer side
  // counting double). distance receives that squared distance. False for a
  // note without a recognition rectangle.
  bool Recog_IsNoteHeadForTie(const IRecognisedArc& arc, bool atStart, int& distance) const;
  void SetGlissando(CGlissChunkData* gliss, bool incoming);
  CNoteChunk* GetNextGlissandoNote() const;
  CNoteChunk* GetPrevGlissandoNote() const;
  // The note at this note's index in the next stem of the voice.
  CNoteChunk* FindGlissandoPairCandidate() const;
  bool CanInsertGlissando() const;
  void InsertGlissando(CScoreOperator* op);
  void DeleteGlissando(CScoreOperator* op);
  // Whether the event's arpeggio reaches the note (an open end reaches
  // everything on its side).
  bool IsInArpeggio() const;

  // Hit rectangles at the stem line x: the head, and the accidental's
  // (flag 0x100) when it has one; their indices are appended to added.
  void CalculateRect(CRectManager<CStaffRect>* pool, int lineDistance, int x, std::list<int>& added);
  // A copy in the stem: the staff class kept unless the target has no
  // staff there; identifier recorded in the map; the sound kept in the new
  // clef and key unless the paste is of whole bars or carries attributes.
  void PasteCopyOfSelfToStemChunk(CStemChunk* stem, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* clip);
  // A fret number on the tablature chord with this note's velocity and
  // stored sound: made on the lowest string, it then takes its string from
  // the sound.
  void PasteCopyOfSelfToTabulatureStemChunk(CTabulatureStemChunk* stem, CScoreOperator* op, CPasteAssociationsMap* map,
                                            ClipboardData* clip);
  // Music pitch and MIDI pitch.
  void CalculateMusicPitch();
  void CalculateMusicAccidental();
  // The MIDI pitch of a staff position with an accidental code at this
  // note's event and stem.
  int GetMidiPitch(int pitch, QVF_ACCIDENTAL accidental);
  // Respells this note so that it sounds midiPitch.
  void SetMidiPitchFinal(int midiPitch, CScoreOperator* op);
  void SetPitchFromMusicPitch(CScoreOperator* op);
  // Enters the note's own accidental (not one in parentheses) into the
  // running accidental state of its staff.
  void ApplyAccidental(CAccidentalModifiers& running) const;
  // The alteration of an accidental code: -2 .. +2, or the state of the
  // letter for code 0, 0 for any other code.
  static int AlterationOf(QVF_ACCIDENTAL code, int state);
  // The semitone of a letter (0 C .. 6 B) above C.
  static int Semitone(int letter);

  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

 private:
  static const int kStemList = 0;
  static const int kLinkList = 1;

  CVerticalEventChunk* GetEvent() const;
  // The accidental's x for a head at the stem line headX.
  int GetAccidentalX(int headX, int lineDistance) const;
  CClefChunk* GetClefForClass() const;
  // The accidental state at the note's event for a letter in an octave.
  int GetStateFor(int octave, int letter) const;
  int GetOctavaModifier() const;
  // Whether a tie arriving from the note from reaches this note again.
  bool ClosesCycle(CNoteChunk* from) const;

  CStemChunk* m_pParent;  // not owned: the stem owns the note
  int m_nPitch;
  bool m_bLeftOfStem;
  QVF_ACCIDENTAL m_nAccidental;
  int m_nAccidentalOffset;
  int m_nMusicPitch;
  int m_nMusicAccidental;
  NoteHeadType m_nNotehead;
  CTieChunkData* m_pTieIn;   // not owned
  CTieChunkData* m_pTieOut;

 private:
  // The glissandi arriving and leaving (not owned). Few notes have one: they
  // stand off the note, made when the first is set, which keeps a note in
  // the allocator's next smaller size.
  struct Glissandi {
    CLongChunkData* in = nullptr;
    CLongChunkData* out = nullptr;
  };
  void SetGlissandoLink(CLongChunkData* gliss, bool incoming);
  std::unique_ptr<Glissandi> m_pGlissandi;
};
