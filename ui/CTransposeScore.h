// CTransposeScore: one transposition over a list of measures, run as a
// progress job inside the caller's undoable operation. Every note is moved
// and respelled with CTransposeNote, keeping the accidentals in force in
// each measure; rests, the heights of slur ends and chord symbols follow
// the notes; chord roots are transposed with the key; key signatures (by
// key) or clefs (change of clef) are rewritten; ties whose notes no longer
// match are repaired or removed; in measures of a single voice stem and
// beam directions can be derived again.
#pragma once

#include <vector>

#include "score-model/elements/CGuitarChordChunk.h"
#include "ui/CTransposeNote.h"

class CBeamChunkData;
class CMeasure;
class CProgressInterface;
class CScoreContext;
class CScoreOperator;
class CSelection;
class CStemChunk;
class CTieChunkData;

enum EnumTransposeType { TRANSPOSE_CLEF = 0, TRANSPOSE_KEY = 1, TRANSPOSE_INTERVAL = 2 };
enum EnumTransposeDirection {
  TRANSPOSE_DOWN = -1,
  TRANSPOSE_NONE = 0,
  TRANSPOSE_UP = 1,
  TRANSPOSE_NEAREST = 2
};

class CTransposeScore {
 public:
  // The measures are those of the selection, in its order; voice -1 takes
  // every voice. Not ready until SetupTranspose.
  CTransposeScore(CScoreContext* context, CSelection* selection, int partIndex, int firstBar, int lastBar, int oldKey,
                  int newKey, int staff, int voice, int adjustStems, int chordSymbols, int type, int enharmonicMode,
                  int oldClef, int rests);

  // amount: the change of key in fifths (by key), semitones (by interval) or
  // the new clef type (change of clef); direction: the direction (by key)
  // or the octaves to move (change of clef).
  void SetupTranspose(CScoreOperator* op, int amount, int direction, GCLAttachMode attach);
  // Runs the work as a progress job; its result.
  int Transpose();
  // The work: 1, or 0 (the progress cancelled, nothing changed) when the
  // job was never made ready.
  int Transpose(CProgressInterface* progress);

  int ChangeKeys(CScoreOperator* op, int amount, CProgressInterface* progress);
  int ChangeClefs(CScoreOperator* op, int clef, CProgressInterface* progress);
  // A tie whose notes differ: the end note takes the start note's pitch
  // (and loses its written accidental across a barline). False when a note
  // or its stem is missing.
  bool CorrectTiedNotes(CTieChunkData& tie);
  void AdjustStemDirection(CStemChunk* stem);
  void AdjustBeamDirection(CBeamChunkData* beam);

  bool IsReady() const { return m_bReady; }
  bool GetWarning() const { return m_nWarning != 0; }
  const std::vector<CMeasure*>& GetMeasures() const { return m_Measures; }

 private:
  static int JobProc(CProgressInterface* progress, void* job);
  // Moves a pitchEx (a pitch word shifted left 8 with a fraction byte) as a
  // note without accidental; flag bits and fraction kept.
  int TransposePitchEx(int pitchEx);
  void TransposeMeasure(CMeasure* measure);
  void TransposeStem(CStemChunk* stem, bool singleVoice);
  void AddTie(CTieChunkData* tie);

  CScoreContext* m_pContext;
  std::vector<CMeasure*> m_Measures;
  int m_nPartIndex;
  int m_nFirstBar, m_nLastBar;
  int m_nOldKey, m_nNewKey;
  int m_nStaff;
  int m_nVoice;
  int m_bAdjustStems;
  int m_bRests;
  int m_bChordSymbols;
  int m_nType;
  int m_nEnharmonicMode;
  int m_nOldClef;
  int m_nWarning;
  CScoreOperator* m_pOperator;
  int m_nAmount;
  int m_nDirection;
  GCLAttachMode m_nAttachMode;
  bool m_bReady;

  // One run.
  CTransposeNote m_Source;
  CTransposeNote m_Destination;
  std::vector<CTieChunkData*> m_Ties;
};
