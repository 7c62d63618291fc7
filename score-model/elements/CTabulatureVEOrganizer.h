// CTabulatureVEOrganizer: gives the tablature notes of one vertical event
// their strings and frets. Every assignment of the notes, lowest sound on
// the lowest chosen string, to strictly rising strings is scored (lower is
// better): a negative fret costs 10000, a fret past the string's reach 1000
// (12 on the two lowest strings, 14 on the third, 24 above), every fret its
// distance from the previous event's lowest fret plus itself, a spread of
// more than three frets 100 per fret, and the lowest fret above 0 itself.
// The first best assignment is applied. Notes beyond the number of strings
// are deleted first, those that cannot sound on the staff before the
// highest. A working object for one call.
#pragma once

#include <list>
#include <vector>

class CMeasure;
class CScoreOperator;
class CTabulatureNoteChunk;
class CVerticalEventChunk;

class CTabulatureVEOrganizer {
 public:
  // One assignment: the note and fret of each string (null and -1 for a
  // string left free) and its score.
  struct Possibility {
    std::vector<CTabulatureNoteChunk*> notes;
    std::vector<int> frets;
    int value = 0;
    // Every string free (null, 0), score 0.
    void Init(int lines);
  };

  // The order of the notes: by sounding pitch, one that cannot sound on
  // the staff (above the top string's 24th fret or below the bottom string)
  // last; on equal pitches the higher voice first.
  class SortByMIDIPitch {
   public:
    SortByMIDIPitch(int highest, int lowest) : m_nHighest(highest), m_nLowest(lowest) {}
    bool operator()(CTabulatureNoteChunk* a, CTabulatureNoteChunk* b) const;

   private:
    int Key(CTabulatureNoteChunk* note) const;
    int m_nHighest;
    int m_nLowest;
  };

  // baseFret below 0: the previous event's lowest fret above 0 (0 when
  // there is none or it is 25 or more).
  void Organize(CScoreOperator* op, CVerticalEventChunk* event, int baseFret);
  void CleanUp();
  const std::list<Possibility>& GetPossibilities() const { return m_Possibilities; }

 private:
  void GeneratePossibilities();
  void SubGeneratePossibilities(const Possibility& partial, std::vector<CTabulatureNoteChunk*>::const_iterator note,
                                int firstLine);
  void CalculatePossibilitiesValues(int baseFret);
  void ApplyBest(CScoreOperator* op);
  int Lines() const;

  std::vector<CTabulatureNoteChunk*> m_Notes;
  CMeasure* m_pMeasure = nullptr;
  std::list<Possibility> m_Possibilities;
};
