// CMeasureChunk: a notation element that lives in one measure of one staff at
// a horizontal logical position (0 at the start of the measure's inside area,
// 32768 at its end): clefs, vertical events, symbols, spanner end markers and
// the per-measure pieces of spanners.
//
// The chunk names its parent measure; the measure owns the chunk and keeps
// it in its list sorted by position. Either side may start an insertion or a
// removal (CMeasure::InsertChunk / InsertSelfToMeasure, CMeasure::RemoveChunk
// / RemoveSelfFromMeasure): both paths end with the same state.
//
// Moving, leveling, changing measure, hiding and deleting go through the
// score operator, as undoable atoms when it has an undo manager and directly
// otherwise.
//
// Record body (after CChunk's, which is empty): the parent measure's
// identifier (u32, 0 without one) and the logical position (i32).
#pragma once

#include <list>

#include "framework/foundation/CString.h"
#include "score-model/elements/CChunk.h"

class CMeasure;
class CMidiSystem;
class CPasteAssociationsMap;
class CScoreObjectList;
class CStaff;
class IPropertiesOwner;
struct ClipboardData;

// Edit point kinds the measure chunks create and answer to.
const int EDIT_POINT_HORIZONTAL = 1;      // moves a chunk along the measure
const int EDIT_POINT_FREE_SYMBOL = 7;     // moves a free symbol anywhere
const int EDIT_POINT_LYRIC_BASELINE = 8;  // moves the lyric baseline of a staff

class CMeasureChunk : public CChunk {
 public:
  // Detached (no measure), position 0.
  CMeasureChunk(unsigned int id, unsigned long type);
  CMeasureChunk(const CMeasureChunk& other) = default;
  CMeasureChunk& operator=(const CMeasureChunk& other) = default;
  ~CMeasureChunk() override;

  // Reads the measure identifier (into load list 0) and the position.
  bool Load(CQVFLoader& loader) override;
  // Takes a 'meas' object as parent when its identifier is the stored one;
  // the measure's own ConnectSelfTo enters the chunk into its list.
  void ConnectSelfTo(CScoreObject* object) override;
  // Kind 1: the chunk moves to the logical position of x (clamped to
  // 0..32768, or the alternative the chunk proposes). Kind 8: the lyric
  // baseline of the point's laid-out staff moves to y (measure parameter 3
  // of the staff's first measure on the line). Other kinds: nothing.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // Deletes the chunk as one user action: under an undo manager it is first
  // made visible, so that undo brings it back shown. Returns true.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsMeasureChunk() const override;
  // Three load lists, list 0 sized to one entry (the parent measure).
  void PrepareLoadData() override;
  bool IsLongChunkEnd() const override;
  void SaveContents(CQVFSaver& saver, bool flag) override;

  // A spanner piece that spans measures; false here.
  virtual bool IsLongChunk() const;
  // This chunk.
  CMeasureChunk* AsMeasureChunk() override { return this; }
  // An invisible copy that a pedal keeps on another staff of its grand
  // staff: not stored with the measure. False here.
  virtual bool IsVisitingCopy() const { return false; }
  // True for the per-measure pieces 'oss~', 'slu~', 'tre~', 'tri~', 'ped~',
  // 'cre~', 'dyn~', 'gli~' and 'acc~' (not 'bea~', 'tie~', 'tup~', 'al8~').
  virtual bool IsDynaChunk() const;
  virtual void UnhighlightAll();
  // A free name besides the standard kind (dynamic marks, expressions,
  // tempo words); the base keeps none.
  virtual void SetUncommonNameDirect(const CString& name);
  virtual CString GetUncommonName() const;
  // False when the measure is already the parent; otherwise becomes the
  // measure's chunk (sorted in) and true.
  virtual bool InsertSelfToMeasure(CMeasure* measure);
  // False when the measure is not the parent; otherwise leaves the measure
  // (appended to removed when given, destroyed when deleteIt) and true.
  virtual bool RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed);
  // The chunk's hit-test rectangles on one laid-out staff at (x, y); their
  // pool indices are appended to rects.
  virtual void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int y,
                                        std::list<int>& rects, unsigned long flags) = 0;
  virtual void MoveTo(CScoreOperator* op, int pos);
  // Into measure (when it differs from the parent), then to pos.
  virtual void MoveTo(CScoreOperator* op, CMeasure* measure, int pos);
  // Whether the chunk may stand at pos; when not, alternative receives a
  // position it accepts. The base accepts every position.
  virtual bool CanBeMovedTo(int pos, int* alternative);
  // Nothing when measure is already the parent.
  virtual void ChangeMeasure(CScoreOperator* op, CMeasure* measure);
  virtual int GetPitchEx() const;
  virtual void SetPitchEx(CScoreOperator* op, int pitchEx);
  // Puts both chunks at one horizontal position: this chunk to the other's,
  // else both to this chunk's alternative, else both to the other's
  // alternative. False, with nothing moved, when no position suits both.
  virtual bool LevelWith(CScoreOperator* op, CMeasureChunk* other);
  virtual void SetLogicalPos(int pos);
  // Run after recognition has built the score; nothing here.
  virtual void PostRecogRecalculation();
  virtual bool HasSelected(unsigned long type);
  virtual IPropertiesOwner* GetDocProperties() const;
  // Pastes a copy of the chunk into measure; the base pastes nothing.
  virtual void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map,
                               ClipboardData* data, int flags);
  // The time position interpolated from the logical position between the
  // vertical events around it; 0 without a measure.
  virtual unsigned int GetTimePosFromPosition();

  CMeasure* GetMeasure() const { return m_pMeasure; }
  // Stores the parent only; the measure's list is the caller's business.
  void SetMeasureDirect(CMeasure* measure) { m_pMeasure = measure; }
  int GetLogicalPos() const { return m_nLogicalPos; }
  // The measure's staff; null without a measure.
  CStaff* GetStaff() const;
  // The position in the measure's drawing units.
  int GetCurrentPos() const;
  // The position counted from the start of the measure's whole width (its
  // opening zone included), in logical units.
  long long GetFullLogicalPos() const;
  // Prepares the load lists when they are not three and stores the parent
  // measure's identifier.
  void SetParentID(unsigned int id);
  // The parent identifier read from the stream; 0 when none.
  unsigned int GetParentID_Load() const;
  void SetUncommonName(CScoreOperator* op, const CString& name);
  // Before a move to a time chosen in the MIDI model: when the chunk's bar
  // is not the score bar that `bar` mirrors, the chunk moves (undoably when
  // the operator records) to the measure of its staff in that bar. False,
  // with nothing changed, when the chunk has no measure or the score bar or
  // its measure cannot be found.
  bool MoveToMeasureOfMidiBar(CScoreOperator* op, CMidiSystem* bar);
  // The linked MIDI object when it mirrors score chunks
  // (CMidiSyncObject::IsTwinEvent); null otherwise.
  CMidiSyncObject* GetMidiTwinEvent() const;
  void SetHidden(CScoreOperator* op, bool hidden);

 private:
  CMeasure* m_pMeasure;  // parent; null while detached
  int m_nLogicalPos;     // 0..32768; outside only at the ends of a laid-out line
};
