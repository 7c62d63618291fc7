// CArpeggioChunk ('arpg'): the wavy line before a chord that spreads its
// notes, owned by one vertical event. An arpeggio through several staves is
// a chain of arpeggios, one per staff, linked up and down (a.down == b
// exactly when b.up == a); the chain is drawn as one line by its bottom
// member, moves, is selected and removed as one, and shares one playback
// setting. The range top..bottom (staff positions) limits the notes it
// takes at the outer ends of the chain.
//
// Record body (after the chunk's empty body): event identifier u32, up and
// down neighbours' identifiers u32 (0 for none), kind u8, top u32, bottom
// u32, playback setting u8.
#pragma once

#include "score-model/elements/CChunk.h"

class CMidiArpeggio;
class CMidiSyncObject;
class CNoteChunk;
class CPasteAssociationsMap;
class CScoreOperator;
class CVerticalEventChunk;
struct ClipboardData;

// 0 a plain wavy line; 1 a wavy line with a downward arrow; other values
// draw like 0.
typedef int ArpeggioType;
const ArpeggioType ARPEGGIO_PLAIN = 0;
const ArpeggioType ARPEGGIO_DOWN = 1;

// The range of a new arpeggio: no limits.
const int ARPEGGIO_NO_TOP = 0x7FFFFFFF;
const int ARPEGGIO_NO_BOTTOM = 0;
// The hidden setting of a new arpeggio's playback timing.
const unsigned int HIDDEN_PROPERTY_ARPEGGIO_DURATION = 1062;
// The editor's command for an arpeggio, and the undo name of its removal.
const unsigned int ARPEGGIO_COMMAND = 16556;
const unsigned int IDS_UNDO_DELETE_ARPEGGIO = 44119;

class CArpeggioChunk : public CChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("arpg");

  CArpeggioChunk(unsigned int id, ArpeggioType type);
  // Leaves its event and its neighbours.
  ~CArpeggioChunk() override;

  // A new arpeggio on the event through an insertion atom; answers it.
  static CArpeggioChunk* InsertArpeggio(CScoreOperator* op, CVerticalEventChunk* event, ArpeggioType type);

  // Slots of the chunk.
  // The whole chain follows.
  void Select() override;
  void Unselect() override;
  bool Load(CQVFLoader& loader) override;
  // Up and down neighbours (each only when it names this one back) and the
  // owner by the loaded identifiers.
  void ConnectSelfTo(CScoreObject* object) override;
  // Point 0 the top, point 1 the bottom; the other end follows past it.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // The top point where nothing continues above, the bottom point where
  // nothing continues below.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // The bottom member draws the line of the whole chain.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool all) override;
  // One action (44119): the whole chain.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect*) override { return ARPEGGIO_COMMAND; }
  void PrepareLoadData() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // One rectangle a notehead wide left of the chord, a step beyond the range.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags);

  // Owner.
  void InsertSelfToVe(CVerticalEventChunk* event);
  void RemoveSelf(bool destroy);
  CVerticalEventChunk* GetVerticalEvent() const { return m_pVerticalEvent; }

  // Range and playback setting.
  void SetPitches(CScoreOperator* op, int top, int bottom);
  void SetPitchesDirect(int top, int bottom);
  int GetTop() const { return m_nTop; }
  int GetBottom() const { return m_nBottom; }
  void SetDurationProperty(CScoreOperator* op, unsigned char duration);
  // The whole chain takes the value.
  void SetDurationPropertyDirect(unsigned char duration);
  unsigned char GetDurationProperty() const { return m_nDuration; }
  ArpeggioType GetArpeggioType() const { return m_nType; }

  // Links.
  void ConnectDownTo(CScoreOperator* op, CArpeggioChunk* lower);
  void DisconnectFrom(CScoreOperator* op, CArpeggioChunk* other);
  // Nothing when the link already points there. With both, the old
  // neighbour lets go and the new one links back.
  void ConnectDownToDirect(CArpeggioChunk* lower, bool both);
  void ConnectUpToDirect(CArpeggioChunk* upper, bool both);
  CArpeggioChunk* GetUp() const { return m_pUp; }
  CArpeggioChunk* GetDown() const { return m_pDown; }
  CArpeggioChunk* GetTopmost();

  // The highest (lowest) note the chain's top (bottom) member takes among
  // the stems of its event; null when none.
  CNoteChunk* GetTopNote();
  CNoteChunk* GetBottomNote();
  // Whether a note of the event lies within the range; the range limits
  // only where nothing continues the chain (above for the top, below for
  // the bottom).
  bool Takes(const CNoteChunk* note) const;
  // The room left of the event (quarter notehead widths): the largest of
  // the chain in the directions asked.
  int GetLeftOffsetFromVe(bool up, bool down) const;
  // Moving with the chord: every member's event.
  bool CanBeMovedTo(int pos, bool up, bool down);
  void MoveTo(CScoreOperator* op, int pos, bool up, bool down);
  // A copy on the event; the chain is rebuilt from the neighbours already pasted.
  void PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, CScoreOperator* op, CPasteAssociationsMap* map,
                                           ClipboardData* data);
  // The MIDI arpeggio (owned: deleted with the arpeggio) drops its notes and
  // takes the MIDI notes of the event's stems that lie within the range
  // (the range ends only where the chain ends), then is marked for the
  // rebuild. Nothing without a MIDI arpeggio.
  void ReassociateMidi();
  template <class TGroup = CMidiArpeggio>
  TGroup* GetCorrespondingMidiArpeggio() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiArpeggio(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

 private:
  static constexpr int kUpDownList = 2;
  // Whether the loaded record names id as its up (side 0) or down (side 1)
  // neighbour.
  bool NamesNeighbour(int side, unsigned int id) const;
  // The top and bottom as drawn: an open limit is the outermost note of the
  // event's stems (left open without notes).
  void GetSettledRange(int& top, int& bottom) const;
  // A staff step as a vertical position (x 256), kept inside int.
  static int ScaledStep(long long step);

  ArpeggioType m_nType;
  CArpeggioChunk* m_pUp;    // not owned
  CArpeggioChunk* m_pDown;  // not owned
  CVerticalEventChunk* m_pVerticalEvent;  // the owner
  int m_nTop;
  int m_nBottom;
  unsigned char m_nDuration;
};
