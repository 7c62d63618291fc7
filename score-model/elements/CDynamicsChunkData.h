// CDynamicsChunkData: the base of the spanners that change loudness over a
// stretch of music, the hairpin and the written crescendo. It keeps the
// subtype (1 crescendo, 2 decrescendo), the velocities at its start and end,
// the voice whose stems it takes (-1 all), its height, and the stems
// between its markers. Playback ramps the velocities of those stems' notes
// from the begin to the end velocity by time (RampVelocity).
//
// Record body (after the spanner body): voice u8 (0xFF is -1; read from
// files above version 523), subtype u32, base pitchEx u32, begin velocity
// u8, end velocity u8; the kinds add theirs.
#pragma once

#include "score-model/elements/CStemLongChunkData.h"

class CMidiCrescendo;
class CMidiSyncObject;

const unsigned int IDS_UNDO_DYNAMICS_VELOCITY = 44104;
const unsigned int IDS_UNDO_DELETE_CRESCENDO = 44063;
const unsigned int IDS_UNDO_DELETE_DECRESCENDO = 44065;

class CDynamicsChunkData : public CStemLongChunkData {
 public:
  // The MIDI twin when it is a CMidiCrescendo, else null; the setter links one.
  template <class TGroup = CMidiCrescendo>
  TGroup* GetCorrespondingMidiCrescendo() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiCrescendo(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  CDynamicsChunkData(unsigned long type, unsigned int id, LongChunkSubType subtype);
  // Lets go of its stems.
  ~CDynamicsChunkData() override;

  // The velocity at time t of a ramp from begin (at tFirst) to end (at
  // tLast), in whole steps, inside the MIDI range; begin when the two times
  // are equal.
  static int RampVelocity(int begin, int end, long long t, long long tFirst, long long tLast);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool IsUsefull() override { return true; }
  int GetSubType() const override { return m_nSubType; }
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return m_nBasePitchEx; }
  void SetBasePitchEx(int pitchEx) override { m_nBasePitchEx = pitchEx; }
  int GetEndOffset(int lineDistance) const override { return lineDistance * 9 / 8; }
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  std::list<CStemChunk*> GetStemsList() const { return {GetStems().begin(), GetStems().end()}; }
  int GetBeginVelocity() const { return m_nBeginVelocity; }
  int GetEndVelocity() const { return m_nEndVelocity; }
  // Store the velocity and have the staff's MIDI recalculated.
  void SetBeginVelocity(int velocity);
  void SetEndVelocity(int velocity);
  // One undoable action.
  void ChangeBeginEndVelocity(CScoreOperator* op, int begin, int end);

 protected:
  // The stem's list of dynamics.
  void LinkStem(CStemChunk* stem, bool link) override;

  LongChunkSubType m_nSubType;
  int m_nBeginVelocity;
  int m_nEndVelocity;
  int m_nBasePitchEx;
};
