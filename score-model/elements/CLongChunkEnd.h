// CLongChunkEnd: the start or end marker of a spanner bounded by markers
// ('xxx[' start, 'xxx]' end). It sits in a measure's chunk list at a
// logical position and points back to its spanner data; it draws nothing,
// has no rectangles and offers no command. Deleting a marker deletes the
// whole spanner.
//
// Record body: the measure chunk's body, then the data's identifier u32 (0
// when detached). Load list 1 holds the data identifier.
#pragma once

#include "score-model/elements/CMeasureChunk.h"

class CLongChunkData;

class CLongChunkEnd : public CMeasureChunk {
 public:
  // Detached: no data.
  CLongChunkEnd(unsigned int id, unsigned long type);
  // Detaches itself from its data (the data's RemoveEnd).
  ~CLongChunkEnd() override;
  CLongChunkEnd(const CLongChunkEnd&) = delete;
  CLongChunkEnd& operator=(const CLongChunkEnd&) = delete;

  // Sets its own flag; marks the whole spanner when the data's flag differs.
  void ToCopy(bool toCopy) override;
  bool Load(CQVFLoader& loader) override;
  // The data by list 1; anything else to the measure chunk.
  void ConnectSelfTo(CScoreObject* object) override;
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  // The data's removal; false for a detached marker.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  int GetVoice() const override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  void PrepareLoadData() override;
  bool IsLongChunkEnd() const override { return true; }
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  // For each listed voice equal to the data's voice: marks it to copy.
  virtual void ToCopyVoices(const int* voices, int count, bool b);

  bool IsLeftEnd() const;
  bool IsRightEnd() const;
  CLongChunkData* GetLongChunkData() const { return m_pData; }
  // Stores the data pointer only (the data's SetEnd and RemoveEnd).
  void SetLongChunkDataDirect(CLongChunkData* data) { m_pData = data; }
  void SetLongChunkDataID(unsigned int id);
  // Moves the marker to a logical position relative to its measure; a
  // position outside 0..32768 moves it into the previous (next) measure
  // unless the measure opens (closes) the laid-out line. The start never
  // passes the end within one measure, nor the end the start. False for a
  // detached marker.
  bool Move(ILaidOutStaff* staff, int pos, CScoreOperator* op);
  // Moves the marker to a screen x of the laid-out line, then rebuilds and
  // lays out the spanner. False when the staff cannot place x in the
  // marker's measure, or for a detached marker.
  bool MoveToScreenPos(int x, ILaidOutStaff* staff, CScoreOperator* op);

 private:
  CLongChunkData* m_pData;  // not owned
};
