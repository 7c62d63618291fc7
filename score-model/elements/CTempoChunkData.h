// CTempoChunkData: the base of the gradual tempo changes. It keeps the
// vertical events between its markers (all voices), the height of its text
// and line, and the tempo at its start and end in percent of the tempo in
// force, which playback moves between.
//
// Record body (after the spanner body): base pitchEx i32; the kinds add
// theirs.
#pragma once

#include "score-model/elements/CLongChunkPiecedData.h"

class CMidiAccelerando;
class CMidiSyncObject;
class CVerticalEventChunk;

class CTempoChunkData : public CLongChunkPiecedData {
 public:
  CTempoChunkData(unsigned long type, unsigned int id);
  // Lets go of its events.
  ~CTempoChunkData() override;

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return m_nBasePitchEx; }
  void SetBasePitchEx(int pitchEx) override { m_nBasePitchEx = pitchEx; }
  void Reassociate() override { ReassociateVEs(); }
  // The MIDI accelerando takes the notes of every stem of the associated
  // events.
  void ReassociateMidi() override;
  // The MIDI twin when it is a CMidiAccelerando, else null; the setter links one.
  template <class TGroup = CMidiAccelerando>
  TGroup* GetCorrespondingMidiAccelerando() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiAccelerando(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  // Absolute MIDI ticks where the change begins (the first event's start)
  // and ends (the last event's start plus its longest length); 0 when no
  // event is associated or the event's bar has no MIDI twin.
  long GetBeginMidiAbsTime() const;
  long GetEndMidiAbsTime() const;
  void HighlightAssociated(bool on) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  int GetBeginValue() const { return m_nBeginValue; }
  int GetEndValue() const { return m_nEndValue; }
  // Store the value and have the staff's MIDI recalculated.
  void SetBeginValue(int value);
  void SetEndValue(int value);

  bool IsVerticalEventListEmpty() const { return m_Events.empty(); }
  CVerticalEventChunk* GetFirstVerticalEvent() const { return m_Events.empty() ? nullptr : m_Events.front(); }
  CVerticalEventChunk* GetLastVerticalEvent() const { return m_Events.empty() ? nullptr : m_Events.back(); }
  const std::list<CVerticalEventChunk*>& GetVerticalEvents() const { return m_Events; }
  // The event list, kept in step with each event's own list.
  void AssociateVE(CVerticalEventChunk* event);
  void DeassociateVE(CVerticalEventChunk* event);
  void DeassociateAllVEs();
  // Every event from the start marker up to (not including) the end marker.
  void ReassociateVEs();

 protected:
  int m_nBasePitchEx;
  int m_nBeginValue;
  int m_nEndValue;

 private:
  std::list<CVerticalEventChunk*> m_Events;  // not owned
};
