// CNiffScoreCreator: builds the new part of a NIFF import. It adds a bar
// per NIFF system and the staves, keeps the score-side rectangle of every
// staff of every system, turns an x into a bar, a measure and a logical
// position, and creates the chunks the importer asks for. Every change is
// direct (an operator without undo manager); the import is one operation,
// opened by the constructor and closed by the destructor after tidying the
// part.
#pragma once

#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "score-model/elements/CScoreUnits.h"

class CBarlineChunk;
class CDurationChunk;
class CGuitarChordChunk;
class CMeasureChunk;
class CMeasure;
class CNoteChunk;
class CPart;
class CScore;
class CScoreOperator;
class CStaff;
class CStemChunk;
class CSystem;
class CSystemManager;
class CVerticalEventChunk;

class CNiffScoreCreator {
 public:
  // The most staves a part takes from a file.
  static constexpr int kMaxStaves = 100;

  CNiffScoreCreator(CPart* part, CScoreOperator* op);
  ~CNiffScoreCreator();
  CNiffScoreCreator(const CNiffScoreCreator&) = delete;
  CNiffScoreCreator& operator=(const CNiffScoreCreator&) = delete;

  // ---- Structure
  CSystem* AddSystem();
  CMeasure* AddStaff(int index, const CRect& r);
  CStaff* CreateStaff(int index);
  void ResetSystem() { m_nSystem = -1; }
  bool SetNextSystem();
  void ResetStaff() { m_nStaff = -1; }
  bool SetNextStaff();
  int GetCurrentStaff() const { return m_nStaff; }
  CRect GetStaffOrygin() const;
  CSystem* FindSystem(int x, int& xInBar) const;
  CMeasure* FindMeasure(int x, int& xInBar) const;
  // The measure at x and the logical position of x in it; null when x has
  // no measure.
  CMeasure* FindPosition(int x, int& pos) const;
  CPart* GetPart() const { return m_pPart; }
  CScoreOperator* GetOperator() const { return m_pOperator; }

  // ---- Chunks
  CVerticalEventChunk* InsertVerticalEvent(int x, bool grace);
  CStemChunk* InsertStem(CVerticalEventChunk* ve, int voice, QVF_DURATION d, int dots, bool up, bool beamed);
  CNoteChunk* InsertNote(CStemChunk* stem, int pitch);
  CDurationChunk* InsertRest(CVerticalEventChunk* ve, int voice, QVF_DURATION d, int dots);
  void InsertTie(CNoteChunk* note, bool curve, bool hidden);
  void InsertSlur(CStemChunk* a, CStemChunk* b, bool below);
  void InsertTuplet(CDurationChunk* first, CDurationChunk* last, int normal, int actual, bool above);
  void InsertClef(int x, int type, bool hidden);
  bool HasKeyAt(int x) const;
  void InsertKeySignature(int x, unsigned char kind, int count, bool hidden);
  void InsertTimeSignature(int x, int num, int den, bool hidden);
  void SetStaffName(const CString& name);
  CBarlineChunk* InsertBarline(int x);

  // Symbols at x (score units from the start of the current system's first
  // bar); null, or nothing, when x has no measure.
  CMeasureChunk* InsertMeasureChunk(CMeasureChunk* chunk, int x);
  void InsertJump(int x, int type);
  void InsertRepeatLastMeasure(int x);
  // A dynamic mark; `under` sets it under its staff.
  void InsertDyna(int x, int kind, bool under);
  void InsertPedal(int x, int kind);
  void InsertBreath(int x);
  void InsertRehearsal(int x, int n);
  CMeasureChunk* InsertText(int x, const CString& text, int style);
  void InsertTempoSymbol(int x, int word, bool hidden);
  void InsertTempoMark(int x, QVF_DURATION d, int dots, int bpm, bool hidden);
  CGuitarChordChunk* InsertGuitar(int x);
  // Spanners from x1 to x2 (the crescendo to the end of x1's measure, the
  // accelerando over six line distances).
  void InsertCrescendo(int x, int subtype);
  void InsertAccelerando(int x, int subtype);
  // `under` sets a hairpin under its staff.
  void InsertHairpin(int x1, int x2, bool opening, bool hidden, bool under);
  void InsertAll8(int x1, int x2, int subtype, bool hidden);
  void InsertTrill(int x1, int x2, unsigned char accidental, bool hidden);
  // The current system's bar ends at x when the staff runs on past its
  // closing barline (a short last line): no empty bar follows it.
  void EndSystemAt(int x);

 private:
  CScore* m_pScore;
  CScoreOperator* m_pOperator;
  CPart* m_pPart;
  CSystemManager* m_pGrid;
  std::vector<CSystem*> m_Bars;
  // Per NIFF system: the score-side rectangle of each staff added to it,
  // with the staff's index in the part.
  struct StaffPlace {
    int index;
    CRect rect;
  };
  std::vector<std::vector<StaffPlace>> m_Rects;
  int m_nSystem = 0;
  int m_nStaff = -1;
};
