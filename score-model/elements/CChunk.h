// CChunk: base of every notation element (a symbol inside a measure, a stem,
// a note, a spanner piece). Besides what every score object has, a chunk
// keeps the indices of its hit-test rectangles (CStaffRect) and edit points
// (CEditShapePoint) in the score's two pools, a hidden flag, and the virtual
// surface through which the editor, the layout, the file writer and the
// loader treat all notation classes alike.
//
// The two index lists and the two pools sit together off the chunk, made
// when the first rectangle or edit point is added: a score that is loaded
// and not yet laid out (every chunk of a file being opened) carries one
// pointer per chunk instead of them.
//
// The chunk does not own the pooled items; it owns the membership of its
// indices. An item names one chunk (or none), and only the chunk it names
// detaches it or gives it back to its pool. A copy of a chunk lists the same
// indices without the items naming it, so destroying the copy leaves them
// with the original, and a stale index never frees another chunk's item.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "score-model/elements/CRectManager.h"
#include "score-model/structure/CScoreObject.h"

class CEditShapePoint;
class CQVFSaver;
class CScoreDC;
class CScoreOperator;
class CStaffRect;
class ILaidOutStaff;

// Draw flags: what every chunk's Draw receives.
const unsigned long DRAW_SELECTED = 1;
const unsigned long DRAW_HIGHLIGHTED = 2;
// Drawn as a voice of a highlighted vertical event.
const unsigned long DRAW_VOICE_HIGHLIGHTED = 4;
// The rectangle lies on the staff being drawn.
const unsigned long DRAW_ON_STAFF = 8;
const unsigned long DRAW_HIDDEN = 16;
// Screen only: nudge mode, and hidden symbols shown.
const unsigned long DRAW_NUDGE_MODE = 0x1000;
const unsigned long DRAW_HIDDEN_SYMBOLS = 0x2000;

class CChunk : public CScoreObject {
 public:
  // No rectangles, no edit points, no pools, not hidden.
  CChunk(unsigned long type, unsigned int id);
  // Copies the score object's fields, both index lists, the hidden flag and
  // both pool pointers (see the header comment on ownership).
  CChunk(const CChunk& other);
  // The same; items this chunk owned and the other does not list are given
  // back to their pools first, as on destruction.
  CChunk& operator=(const CChunk& other);
  // Gives every rectangle, then every edit point it owns back to its pool.
  ~CChunk() override;

  bool Load(CQVFLoader& loader) override;

  virtual bool IsHidden() const;
  // Derived classes add the update of the MIDI twin.
  virtual void SetHiddenDirect(bool hidden);
  // The identifier that names the element to the editor (its own).
  virtual unsigned int GetImportantID() const;
  // Stores the pool and appends the index.
  virtual void AddEditShapePoint(CRectManager<CEditShapePoint>* pool, int index);
  // Removes the index from the list; with free, gives the point back to its
  // pool. An index the chunk does not list is ignored, and a point that
  // names another chunk is not freed.
  virtual void RemoveEditShapePoint(int index, bool free);
  // A dragged edit point was released at (x, y): x local to the measure, y
  // the point's vertical position. The base does nothing.
  virtual void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op);
  // Creates the chunk's edit points for one of its rectangles and appends
  // their indices to points. The base creates none.
  virtual void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                     CStaffRect* rect);
  // Draws the chunk for one of its rectangles with the draw flags.
  virtual void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) = 0;
  // Deletes the chunk as one user action; true when removed. The base cannot
  // be removed.
  virtual bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr);
  // When the index is listed: takes it off the list and, when the rectangle
  // names this chunk, detaches it (SetChunk(null)) and, with free, gives it
  // back to its pool. An index not listed is ignored.
  virtual void RemoveRect(int index, bool free);
  // Empties the rectangle list without touching the pool (the layout
  // discards all rectangles at once).
  virtual void RemoveAllRects();
  // Stores the pool and appends the index (CStaffRect::Set and SetChunk).
  virtual void AddRect(CRectManager<CStaffRect>* pool, int index);
  virtual void ChangeVoice(CScoreOperator* op, int voice);
  // False for an element that lost a part it needs.
  virtual bool IsComplete() const;
  // -1: no voice.
  virtual int GetVoice() const;
  virtual CChunk* FindSubChunkByID(unsigned int id);
  // Whether an editing command applies to the element under the rectangle.
  virtual bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command,
                                     unsigned long flags);
  // The palette command of the editor's main action for a click on the
  // rectangle.
  virtual unsigned int GetMainCommand(CStaffRect* rect) = 0;
  // The commands of the element's modifiers; 0 for none.
  virtual unsigned int GetSubCommand1(CStaffRect* rect);
  virtual unsigned int GetSubCommand2(CStaffRect* rect);
  virtual unsigned int GetSubCommand3(CStaffRect* rect);
  virtual unsigned int GetSubCommand4(CStaffRect* rect);
  virtual bool IsSimpleMeasureChunk() const;
  virtual bool IsMeasureChunk() const;
  // Writes the record: the frame, SaveContents, the frame closed, then the
  // owned sub-chunks as records of their own.
  virtual void Save(CQVFSaver& saver, bool flag);
  virtual void SaveSubChunks(CQVFSaver& saver, bool flag);
  // Makes the three load-time identifier lists: 0 the parent, 2 the owned
  // sub-objects.
  virtual void PrepareLoadData();
  // Whether the chunk moves when several selected elements are dragged
  // together: when it is selected.
  virtual bool ReadyToMultiMove();
  virtual bool IsLongChunkEnd() const;
  // The record body; each class appends its fields after its base's. The
  // body of CChunk is empty.
  virtual void SaveContents(CQVFSaver& saver, bool flag);

  // The rectangle of the first index; null when there is none.
  CStaffRect* GetSingleStaffRect() const;
  // The first rectangle on the laid-out staff; with a null staff the first
  // rectangle; null when none.
  CStaffRect* GetRectForStaff(ILaidOutStaff* staff) const;
  // Draws every rectangle in list order, each with its own staff made the
  // drawing context's current staff and drawing position, flag 8 set when no
  // staff is given or the rectangle lies on it (cleared otherwise). The
  // context's current staff is restored afterwards.
  void DrawAll(CScoreDC* dc, void* staff, unsigned long flags, bool b);
  // Draws the rectangles that lie on staff with currentStaff made the
  // context's current staff, flag 8 set when staff is currentStaff (cleared
  // otherwise); the context's current staff is restored afterwards.
  void DrawAllOnStaff(void* staff, CScoreDC* dc, void* currentStaff, unsigned long flags, bool b);

  // Empty lists and null pools while the chunk has had neither.
  const std::vector<int>& GetRects() const { return m_pPlaces != nullptr ? m_pPlaces->rects : kNoRects; }
  const std::list<int>& GetEditShapePoints() const {
    return m_pPlaces != nullptr ? m_pPlaces->points : kNoIndices;
  }
  CRectManager<CStaffRect>* GetRectPool() const { return m_pPlaces != nullptr ? m_pPlaces->rectPool : nullptr; }
  CRectManager<CEditShapePoint>* GetEditShapePointPool() const {
    return m_pPlaces != nullptr ? m_pPlaces->pointPool : nullptr;
  }

 private:
  // Where the chunk stands in the laid-out score.
  struct Places {
    // Indices into the rectangle pool. An array, not a list: a layout adds and
    // takes off hundreds of thousands of them, and most chunks hold one to a
    // few, which a node per index made an allocation each.
    std::vector<int> rects;
    std::list<int> points;                             // indices into the edit point pool
    CRectManager<CStaffRect>* rectPool = nullptr;      // set by AddRect
    CRectManager<CEditShapePoint>* pointPool = nullptr;  // set by AddEditShapePoint
  };
  static const std::vector<int> kNoRects;
  static const std::list<int> kNoIndices;

  // The places, made when first needed.
  Places& MadePlaces();
  // Gives back the items this chunk owns whose indices the other does not
  // list (assignment).
  void ReleaseItemsNotIn(const CChunk& other);

  // The flag first: it fits in the room the score object leaves after its own.
  BYTE m_bHidden;
  std::unique_ptr<Places> m_pPlaces;  // null until a rectangle or edit point is added
};
