// CVoiceTracer: chooses, for one vertical event, the order of its four
// voice slots that best continues the voices of a reference event (the
// previous event of the measure, or for a grace event the following event).
// It tries all 24 orders, rejects those that would break a permanent voice,
// a beam, a two-note tremolo or a tie, and scores the rest by the gaps
// between pitch ranges, stem directions and how long the reference voices
// have sounded. It never changes the score; the caller applies the order.
//
// CVoiceStruct is the traced view of one duration chunk, CVoicesStruct the
// four slots of one event under an order.
#pragma once

#include <optional>
#include <vector>

class CDurationChunk;
class CVerticalEventChunk;

class CVoiceStruct {
 public:
  explicit CVoiceStruct(CDurationChunk* chunk);

  bool IsEqualTo(const CVoiceStruct* other) const { return other != nullptr && other->m_pChunk == m_pChunk; }
  // The squared distance between the two pitch ranges (0 when they
  // overlap), at most 999.
  int Dist(const CVoiceStruct* other) const;
  int StemDirMatch(const CVoiceStruct* other) const;

  int m_nHi;
  int m_nLo;
  unsigned int m_nTime;
  unsigned int m_nEnd;
  int m_nPriority;
  int m_nStemDir;  // -1 down, +1 up, 0 no stem that counts
  CDurationChunk* m_pChunk;
};

class CVoicesStruct {
 public:
  CVoicesStruct();
  // Slot k shows the event's voice permutation[k] (identity for null).
  CVoicesStruct(CVerticalEventChunk* event, const int* permutation);
  virtual ~CVoicesStruct();
  CVoicesStruct(const CVoicesStruct&) = delete;
  CVoicesStruct& operator=(const CVoicesStruct&) = delete;

  // The slots of the next event on the staff (grace events included).
  void CreateNextVoicesStruct(CVerticalEventChunk* current);
  // The slots of the previous non-grace event of the measure, completed by
  // older chunks still sounding then; priorities by their ends.
  void CreatePreviousVoicesStruct(CVerticalEventChunk* current);
  void SetTimePriorities(int d);
  bool HasEqualOrder(const CVoicesStruct* other) const;
  void GeneratePerms(std::vector<CVoicesStruct*>& accepted, std::vector<CVoicesStruct*>& rejected);
  void GeneratePerm(std::vector<CVoicesStruct*>& accepted, std::vector<CVoicesStruct*>& rejected, int a, int b,
                    int c, int d);

  CVoiceStruct* m_Slots[4];
  int m_Permutation[4];
  CVerticalEventChunk* m_pEvent;

 private:
  void Fill(CVerticalEventChunk* event, const int* permutation);
  void Clear();
  // Keeps a copy of the voice in a free place of the struct's own, for an
  // empty slot to point to: filling and clearing allocate nothing.
  CVoiceStruct* Hold(const CVoiceStruct& voice);
  // Whether the order breaks a permanent voice, a beam, a tremolo or a tie.
  bool BreaksALink() const;
  // Whether the chunk cannot stand in the slot: it keeps a permanent voice,
  // follows a beam, tremolo or tie of another voice.
  static bool BreaksALinkIn(CDurationChunk* chunk, int slot);
  // Of the event's slots in their own order, filled as they stand: a
  // candidate copies its traced voices from them instead of tracing each
  // chunk again, and asks each voice's place once for all 24 orders.
  bool m_bOwnOrder = false;
  signed char m_LinkBreaks[4][4] = {};  // 0 not asked yet, 1 breaks, -1 keeps
  std::optional<CVoiceStruct> m_Held[4];
};

class CVoiceTracer {
 public:
  CVoiceTracer() = default;
  ~CVoiceTracer();
  CVoiceTracer(const CVoiceTracer&) = delete;
  CVoiceTracer& operator=(const CVoiceTracer&) = delete;

  // Writes the chosen order into permutation (entry k: the voice for slot
  // k). Always true.
  bool ReorderVoices(CVerticalEventChunk* event, int* permutation);
  // Voices by descending top pitch into the free slots (an up-stem first
  // among equals, empty slots last); permanent voices stay.
  void GenerateDefaultPerm(CVerticalEventChunk* event, int* permutation);
  // Lower is a better continuation; -1 is never returned here.
  int EvaluateMatchValue(const CVoicesStruct* reference, const CVoicesStruct* candidate, const int* permutation) const;
  // Whether an event whose voices and reference read as they did at its
  // last tracing takes the order chosen then instead of trying the 24
  // orders again, and a staff's reordering sets a bar up only once when no
  // voice changed in between (on unless a test compares the two ways).
  static bool s_bSkipRepeatedWork;

 private:
  // The default order of the event whose slots own shows in their own order.
  static void DefaultPermOf(const CVoicesStruct& own, int* permutation);

  std::vector<CVoicesStruct*> m_Accepted;
  std::vector<CVoicesStruct*> m_Rejected;
};
