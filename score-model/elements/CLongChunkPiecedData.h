// CLongChunkPiecedData: what the spanner kinds with their own piece lists
// share (octave lines, trills, tempo changes, hairpins and written
// crescendos, glissandi, ossias, long pedals). It keeps the pieces in
// measure order, answers the framework's piece slots from them, and gives
// the kinds bounded by markers their common steps: attaching the markers,
// rebuilding the pieces between them (then re-associating and laying out),
// creation with both markers, removal of markers and data, and paste.
//
// CLongChunkPiece is the piece of such a kind: it forwards selection,
// identity, removal, voice and the framework's piece slots to its data.
#pragma once

#include <functional>
#include <list>

#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CScoreUnits.h"

class CLongChunkPiece;
class CStemChunk;
class CVerticalEventChunk;

class CLongChunkPiecedData : public CLongChunkData {
 public:
  CLongChunkPiecedData(unsigned long type, unsigned int id);
  // Every piece leaves its measure and is destroyed; the markers are
  // detached.
  ~CLongChunkPiecedData() override;

  void AddAllTemporaryChunks(CScoreObjectList* list) override;
  CLongChunk* GetFirstMeasureAssociation() override;
  CLongChunk* GetLastMeasureAssociation() override;
  void RemoveMeasureAssociation(CLongChunk* piece) override;
  // Marker kinds: the marker becomes the start or end its code names.
  void SetEnd(CLongChunkEnd* end) override { SetMarkerEnd(end); }
  void RemoveEnd(CLongChunkEnd* end) override { RemoveMarkerEnd(end); }
  // Marker kinds: the pieces from the start marker's measure to the end
  // marker's (none without both), then Reassociate, then RecalculateSelf.
  void CheckMeasures() override;
  // Marker kinds: from the start marker's position to the end marker's;
  // the total length is kept.
  void RecalculateSelf() override;

  // Whether the piece is the first (last) of the list; false when empty.
  bool IsFirst(const CLongChunk* piece) const;
  bool IsLast(const CLongChunk* piece) const;
  const CPooledList<CLongChunk*>& GetPieces() const { return m_Pieces; }
  // The sum of the pieces' lengths, at least 1 (after a layout).
  int GetTotalLength() const { return m_nTotalLength; }

  // The creation of a marker kind: the data of type and subtype on the
  // start measure's staff with a new identifier, then the start marker at
  // (start, startPos) and the end marker at (end, endPos). The new data, or
  // null when it could not be made.
  static CLongChunkData* CreateWithMarkers(CScoreOperator* op, unsigned long type, int subtype, CMeasure* start,
                                           int startPos, CMeasure* end, int endPos);

 protected:
  // A new piece of the kind with an identifier.
  virtual CLongChunkPiece* MakePiece(unsigned int id) = 0;
  // CheckMeasures of the marker kinds without its RecalculateSelf.
  void CheckMarkerPieces();
  // Rebuilds the pieces from measure first to measure last (see
  // CLongChunkData::RebuildPieces).
  void RebuildPiecesBetween(CMeasure* first, CMeasure* last);
  // Removes and destroys every piece.
  void DestroyPieces();
  // The vertical events of the staff from the start marker up to (not
  // including) the end marker; nothing without both markers.
  void ForEachEventBetweenMarkers(const std::function<void(CVerticalEventChunk*)>& visit) const;
  // The stems (not rests) of those events: in the voice slot `voice`, or in
  // all four slots for -1.
  void ForEachStemBetweenMarkers(int voice, const std::function<void(CStemChunk*)>& visit) const;
  // Deletes each present marker, start first, then the data itself, as
  // atoms through the operator. The deletion's result.
  bool RemoveMarkersAndSelf(CScoreOperator* op);
  // The paste of a marker kind onto a target staff: both target measures
  // are found first (a marker's measure through the paste map at its
  // position, stepping into following measures while offset + position
  // exceeds a measure); only when both exist is a new data object of the
  // own type made, with `subtype`, its markers created (when both land in
  // one measure with the start after the end, the end goes to the
  // measure's end) and CopyParametersFrom run. Null when nothing was made.
  CLongChunkData* PasteWithMarkers(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int offset,
                                   int subtype);

  CPooledList<CLongChunk*> m_Pieces;  // owned through their measures
  int m_nTotalLength;
};

class CLongChunkPiece : public CLongChunk {
 public:
  CLongChunkPiece(unsigned int id, unsigned long type, CLongChunkPiecedData* data);
  // Leaves the data's piece list.
  ~CLongChunkPiece() override;

  bool IsSelected() const override;
  void Select() override;
  void Unselect() override;
  unsigned int GetImportantID() const override;
  // The data's removal.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  int GetVoice() const override;
  CLongChunkData* GetLongChunkData() const override { return m_pData; }
  CLongChunkData* GetData() const override { return m_pData; }
  bool IsFirst() const override;
  bool IsLast() const override;
  int GetBasePitchEx() const override;

  // The data lets go of its pieces before destroying them.
  void DetachFromData() { m_pData = nullptr; }

 protected:
  // Colour from the data's selection, then draw, then restore.
  void DrawColoured(CScoreDC* dc, unsigned long flags, int voice, const std::function<void()>& draw);
  // One rectangle from begin x to end x (plus the end offset on the last
  // piece), from pitchEx bottom to top, anchored at the begin.
  void AddRect(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects, int bottom, int top);

  CLongChunkPiecedData* m_pData;  // not owned; null once detached
};
