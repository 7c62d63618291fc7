// CCrescendoChunkData: a written crescendo (subtype 1) or decrescendo (2)
// ('cre-') from its start marker 'cre[' to its end marker 'cre]': the word,
// or a text of the user's own, followed by dashes. CCrescendoChunk ('cre~')
// is its piece in a measure.
//
// Record body: the dynamics body, then the own text (a native string,
// UTF-8; read from files above version 576).
#pragma once

#include "score-model/elements/CDynamicsChunkData.h"

class CCrescendoChunkData : public CDynamicsChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("cre-");
  static const int kDefaultPitchEx = 0x08801000;

  // Velocities from the hidden settings: 1028 and 1029 for a crescendo,
  // 1024 and 1023 for a decrescendo.
  CCrescendoChunkData(unsigned int id, LongChunkSubType subtype);

  static CCrescendoChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos,
                                     LongChunkSubType subtype);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // One action: under an undo manager the voice, hidden state and text of a
  // new one and the present base height and velocities are recorded first;
  // then the markers and the spanner go.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  // Base height, voice, text and velocities are taken over.
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;
  void SetUncommonNameDirect(const CString& text) override { m_strText = text; }
  CString GetUncommonName() const override { return m_strText; }

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  CString m_strText;
};

class CCrescendoChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("cre~");

  CCrescendoChunk(unsigned int id, CCrescendoChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The word on the first piece; the dashes in the editing modes that show
  // them (flags 0x1000 or 0x2000).
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // 16506 for a crescendo, 16507 for a decrescendo.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
