// CMidiMetaEvent: the base of the meta events of a track (status 0xFF): the
// meta type (the byte after 0xFF in a file) is the event's subtype. Every
// member writes its own bytes (FF, type, length as a variable-length
// quantity, data) and reads its data back after the file reader consumed
// the header; the data alone travel to and from the score twin (a
// CMetaEvChunk) as a byte vector. Meta events send no short message, except
// the tempo and the time signature.
//
// A meta event with a score twin changes by changing the twin; without one
// it records an undo atom of its own.
#pragma once

#include <vector>

#include "midi/model/CMidiTrackEvent.h"

class CMetaEvChunk;

class CMidiMetaEvent : public CMidiTrackEvent {
 public:
  typedef int MidiMetaEventType;

  CMidiMetaEvent(unsigned int id, int metaType);
  ~CMidiMetaEvent() override;

  int GetMetaType() const { return m_nMetaType; }
  int GetEventSubType() const override { return m_nMetaType; }
  int GetNumMessages() const override { return 0; }
  unsigned long GetShortMessage(int) override { return 0; }
  // FF, the meta type, the data length and the data.
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override = 0;
  // Index 0 shows the name of the meta type; indices from 5 on are titled
  // "value" of the meta family.
  CString GetParamName(int index) const override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Reads length bytes of data at the buffer's cursor (the header was
  // consumed); false when the data are too short for the event.
  virtual bool Read(int length, CMidiFileHelper* buffer) = 0;
  // The data bytes as Write gives them (without FF, type and length) of the
  // event's own meta event, the last one Write gives.
  virtual std::vector<unsigned char> GetMetaData();
  // Reads the event's values from data bytes.
  virtual void SetMetaData(const std::vector<unsigned char>& bytes);

  // The display name of a meta type.
  static CString GetMetaEventName(int type);
  // A new event of the class that keeps a meta type (raw data for the types
  // no other class takes), with its default values.
  static CMidiMetaEvent* CreateMetaEvent(unsigned int id, int type);

  // The score twin, when it is a meta chunk.
  CMetaEvChunk* GetCorrespondingScoreMeta() const;
  void SetCorrespondingScoreMeta(CMetaEvChunk* chunk);
  // Hands the event's data to its score twin as an undoable change; nothing
  // without a twin.
  void OpUpdateScoreChunk(CScoreOperator* op);
  // True when the measure mirrors a score measure of a score bar.
  static bool CanInsertScoreChunk(CMidiMeasure* measure);
  // Inserts a meta chunk of type with the data into the score measure that
  // measure mirrors, as one undo group, and answers its MIDI twin; null when
  // the measure mirrors none or the score made no twin.
  static CMidiMetaEvent* OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                  const std::vector<unsigned char>& bytes);

 protected:
  // FF, the meta type and the length; false at the first byte refused.
  bool WriteHeader(CMidiFileHelper* buffer, long length) const;
  // The undo group ids every member uses.
  static const unsigned int kOpInsertEvent = 44181;
  static const unsigned int kOpRemoveEvent = 44182;
  // Removes the event as one undo group: through the score twin when it
  // has a meta chunk, else the base's removal.
  bool OpRemoveThroughChunk(CScoreOperator* op);

 private:
  int m_nMetaType;
};
