// Voice splitting before a MIDI track becomes notation. The notes of a
// measure are gathered into chords (notes that start and end together);
// each chord takes the lowest voice free at its start, a pitch repeated
// within a chord moves the rest of the chord to a further free voice, and
// the last notes of a chord are then spread over voices that the measure
// uses elsewhere but that are silent for the chord's whole length.
//
// CMidiVoicesInfo: which of the four voices a sounding chord holds.
// CMidiVoicesTimeInfo: what sounds from one event time to the next.
// CMidiVoicesTimeInfoCollection: those slices in time order.
// CMidi2ScoreSimpleNotesCollection: one chord.
// CMidi2ScoreNotesCollection: the chords that start at one time.
// CMidi2ScoreNotesCollector: the collections of a measure.
// Every collection owns its elements.
#pragma once

#include <list>

class CMidiDurationEndEvent;
class CMidiMeasure;
class CMidiNote;

class CMidiVoicesInfo {
 public:
  int& operator[](int voice) { return m_nVoices[voice]; }
  int operator[](int voice) const { return m_nVoices[voice]; }
  void Reset() { m_nVoices[0] = m_nVoices[1] = m_nVoices[2] = m_nVoices[3] = 0; }

 private:
  int m_nVoices[4] = {0, 0, 0, 0};
};

class CMidiVoicesTimeInfo {
 public:
  explicit CMidiVoicesTimeInfo(long time) : m_nTime(time) {}
  void AddNoteToVoice(int voice);
  void RemNoteFromVoice(int voice);
  // All fields but the time and the reserved one.
  bool Equals(const CMidiVoicesTimeInfo& other) const;

  long m_nTime;
  int m_nNotes = 0;
  int m_nVoices = 0;
  int m_nVoiceNotes[4] = {0, 0, 0, 0};
  int m_nFreeVoices = 0;
  int m_nVoiceFree[4] = {0, 0, 0, 0};
  int m_nSurplus = 0;
  int m_nReserved = 0;
};

class CMidiVoicesTimeInfoCollection {
 public:
  CMidiVoicesTimeInfoCollection() = default;
  ~CMidiVoicesTimeInfoCollection() { Clear(); }
  CMidiVoicesTimeInfoCollection(const CMidiVoicesTimeInfoCollection&) = delete;
  CMidiVoicesTimeInfoCollection& operator=(const CMidiVoicesTimeInfoCollection&) = delete;

  void Clear();
  CMidiVoicesTimeInfo* FindCreateTimeInfo(long time);
  void AddNoteOnInfo(CMidiNote* note);
  void AddNoteOffInfo(CMidiDurationEndEvent* end);
  // Running totals; the voices the measure uses but that are silent in a
  // slice become its free voices.
  void SumUpNotes(const int* voiceUsed);
  // The first slice a with a's time <= begin whose next slice's time is
  // >= end; null when none.
  CMidiVoicesTimeInfo* FindOuterTimeInfo(long begin, long end) const;
  const std::list<CMidiVoicesTimeInfo*>& GetInfos() const { return m_Infos; }

 private:
  std::list<CMidiVoicesTimeInfo*> m_Infos;
};

// How notes are put into chords: by their end time (the conversion) or by
// the voice they have.
enum insertnotemode { INSERT_BY_END_TIME = 0, INSERT_BY_VOICE = 1 };

class CMidi2ScoreSimpleNotesCollection {
 public:
  explicit CMidi2ScoreSimpleNotesCollection(long key, int voice = -1) : m_nKey(key), m_nVoice(voice) {}

  void InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info, int mode);
  // The lowest voice up to the converter's voice limit that is free; it
  // becomes taken and the chord's voice. All taken: the voice stays.
  int GetFreeVoice(CMidiVoicesInfo& info);
  void SplitVoices(CMidiVoicesTimeInfoCollection* times, const int* voiceUsed);

  long m_nKey;  // the end time, or the voice in the by-voice mode
  int m_nVoice;
  std::list<CMidiNote*> m_Notes;
};

class CMidi2ScoreNotesCollection {
 public:
  explicit CMidi2ScoreNotesCollection(long begin) : m_nBegin(begin) {}
  ~CMidi2ScoreNotesCollection() { Clear(); }
  CMidi2ScoreNotesCollection(const CMidi2ScoreNotesCollection&) = delete;
  CMidi2ScoreNotesCollection& operator=(const CMidi2ScoreNotesCollection&) = delete;

  void Clear();
  void CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info);
  void InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info, int mode);
  void SplitVoices(CMidiVoicesTimeInfoCollection* times, const int* voiceUsed);

  long m_nBegin;
  std::list<CMidi2ScoreSimpleNotesCollection*> m_Chords;
};

class CMidi2ScoreNotesCollector {
 public:
  CMidi2ScoreNotesCollector() = default;
  ~CMidi2ScoreNotesCollector() { Clear(); }
  CMidi2ScoreNotesCollector(const CMidi2ScoreNotesCollector&) = delete;
  CMidi2ScoreNotesCollector& operator=(const CMidi2ScoreNotesCollector&) = delete;

  void Clear();
  CMidi2ScoreNotesCollection* FindCreateCollectionForBeginTime(long begin);
  void CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info);
  void InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info, int mode);
  void SplitVoices(CMidiVoicesTimeInfoCollection* times, const int* voiceUsed);

 private:
  std::list<CMidi2ScoreNotesCollection*> m_Collections;
};
