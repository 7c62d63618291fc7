// CTupletChunkData ('tup-'): a tuplet, notes and rests played in a ratio of
// their normal time (`actual` in the time of `normal`), shown by a number,
// a ratio or a text over or under them. It spans from a start marker
// ('tup[') to an end marker ('tup]') and covers the duration chunks of its
// voice (all voices for -1) between them; the chunks keep their own list of
// tuplets, which scales their time. Its pieces are CTupletChunk ('tup~').
//
// A ratio of 0 in either field (a damaged file) counts as 1 wherever the
// ratio divides or multiplies time; the stored fields are kept as read.
//
// Record body: the spanner body, voice i8 (files from version 524), normal
// u16, actual u16, text (UTF-8), left and right height i32 (files from
// version 514). Older files leave voice -1 and both heights 0x8801000.
#pragma once

#include <list>
#include <string>

#include "score-model/structure/CDurString.h"
#include "score-model/elements/CLongChunkPiecedData.h"

class CBeamChunkData;
class CDurationChunk;
class CTupletChunk;
class CVerticalEventChunk;

// Which end height SetParam and GetParam address.
typedef int tuplet_param;
const tuplet_param TUPLET_LEFT_HEIGHT = 0;
const tuplet_param TUPLET_RIGHT_HEIGHT = 1;
// Both end heights of a new tuplet.
const int TUPLET_DEFAULT_HEIGHT = 0x8801000;
// Undo name of a tuplet's removal.
const unsigned int IDS_UNDO_DELETE_TUPLET = 44082;

class CTupletChunkData : public CLongChunkPiecedData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tup-");
  static constexpr unsigned long kStartType = MakeTypeCode("tup[");
  static constexpr unsigned long kEndType = MakeTypeCode("tup]");
  static constexpr unsigned long kPieceType = MakeTypeCode("tup~");

  // Three in the time of two, text "3", all voices, both heights 0x8801000.
  explicit CTupletChunkData(unsigned int id = 0);
  // Every covered chunk forgets the tuplet; the base destroys the pieces
  // and detaches the markers.
  ~CTupletChunkData() override;

  // A tuplet from (m1, pos1) to (m2, pos2) on m1's staff: through atoms
  // with an undo manager, else directly (identifiers from the operator or,
  // without one, from the staff).
  static CTupletChunkData* Create(CScoreOperator* op, CMeasure* m1, int pos1, CMeasure* m2, int pos2);

  // Ratio and text.
  void SetData(CScoreOperator* op, int actual, int normal, const std::string& text);
  void SetData(int actual, int normal, const char* text);
  // The ratio as it divides time: a stored 0 counts as 1.
  int GetActual() const { return m_nActual != 0 ? m_nActual : 1; }
  int GetNormal() const { return m_nNormal != 0 ? m_nNormal : 1; }
  int GetActualField() const { return m_nActual; }
  int GetNormalField() const { return m_nNormal; }
  const std::string& GetText() const { return m_strText; }
  // The text of a recognised number 2..10 and its ratio; others change
  // nothing.
  void SetStringNumber(int n);
  // "3", "2", "4", "5", "6", "7" for the usual ratios, else "actual:normal".
  static std::string GetStringFor(int normal, int actual);

  // End heights (pitchEx).
  void SetParam(CScoreOperator* op, tuplet_param param, int value);
  void SetParamDirect(tuplet_param param, int value);
  int GetParam(tuplet_param param) const;
  // Document preference 8208 is 0 or 3: the right end stays at the left's height.
  bool KeepLeftRightPitchTogether() const;

  // Placement and analysis.
  // Above or below the covered chunks, clear of their ends.
  void GetPitchesFromStems(CScoreOperator* op);
  // After recognition: the voice, the span widened to whole beams, the height.
  void PostRecog_SetupPositionAndVoice();
  // The written note value and dots of one tuplet unit at the divisions
  // per quarter; false when the chunks do not divide evenly or no value fits.
  bool InferTupletType(int divisions, QVF_DURATION& value, int& dots) const;
  bool IsSingleBeamTuplet(bool skipRests, CBeamChunkData** beam) const;
  CDurString CreateDurationDataString() const;

  // Covered chunks.
  void AssociateStem(CDurationChunk* chunk);
  void DeassociateStem(CDurationChunk* chunk);
  void DeassociateAllStems();
  // The chunks between the markers in the tuplet's voice, rests included.
  void ReassociateStems();
  const std::list<CDurationChunk*>& GetStems() const { return m_Stems; }
  CDurationChunk* GetFirstStem() const { return m_Stems.empty() ? nullptr : m_Stems.front(); }
  CDurationChunk* GetLastStem() const { return m_Stems.empty() ? nullptr : m_Stems.back(); }
  CDurationChunk* GetPrevStem(const CDurationChunk* chunk) const;
  CDurationChunk* GetNextStem(const CDurationChunk* chunk) const;
  bool IsFirst(const CDurationChunk* chunk) const;
  bool IsLast(const CDurationChunk* chunk) const;
  bool IsFirst(const CVerticalEventChunk* event) const;
  bool IsLast(const CVerticalEventChunk* event) const;
  using CLongChunkPiecedData::IsFirst;
  using CLongChunkPiecedData::IsLast;

  // Slots of the spanner.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool IsUsefull() override { return true; }
  // One action (44082): voice, ratio, heights and hidden flag recorded for
  // undo, the markers deleted, then the tuplet.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  int GetVoice() const override { return m_nVoice; }
  void SetVoice(int voice) override { m_nVoice = voice; }
  int GetEndOffset(int lineDistance) const override;
  // Both target measures are resolved before the copy is made, so a paste
  // that cannot place both markers leaves no tuplet behind.
  void PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int shift) override;
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* other) override;
  void Reassociate() override { ReassociateStems(); }
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  bool IsBelow() const;

  std::list<CDurationChunk*> m_Stems;  // not owned
  int m_nActual;
  int m_nNormal;
  std::string m_strText;
  int m_nVoice;
  int m_nLeftHeight;
  int m_nRightHeight;
};

// CTupletChunk ('tup~'): the piece of a tuplet in one measure; it draws its
// share of the one bracket from the start marker to the end marker.
class CTupletChunk : public CLongChunkPiece {
 public:
  CTupletChunk(unsigned int id, CTupletChunkData* data);

  CTupletChunkData* GetTuplet() const { return static_cast<CTupletChunkData*>(m_pData); }
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // The command of the ratio: 16498..16503, 16561.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int lineDistance, std::list<int>& rects,
                                unsigned long flags) override;
  // Point 1 at the left end of the first piece, point 2 at the right end of
  // the last.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // The heights follow y, then the marker of the end follows x.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  bool KeepLeftRightPitchTogether() const;
};
