// CUnifyTABDurations: pairs the events of a tablature staff with those of
// the melody staff directly above it by their pitches and, in the measures
// where the pairing holds, copies note value, dots, voice, beams and
// tuplets from the melody onto the tablature. One object serves one pair
// of staves and is then destroyed.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "score-model/elements/MidiPitchesList.h"

class CBeamChunkData;
class CMeasure;
class CStaff;
class CTupletChunkData;

class CUnifyTABDurations {
 public:
  CUnifyTABDurations() = default;

  // False, nothing changed, when the staves are not compatible enough.
  bool Unify(CStaff* tablature, CStaff* melody);
  // More than half the measures (of the shorter staff) hold pairable
  // events; the pairs found stay linked.
  bool CheckForUnify(CStaff* tablature, CStaff* melody);
  bool CheckCompatybility(std::list<MidiPitchesList>& tablature, std::list<MidiPitchesList>& melody);
  // Links the two on success.
  static bool CheckCompatybility(MidiPitchesList& tablature, MidiPitchesList& melody);
  void UnifyMeasure(CMeasure* tablature, CMeasure* melody, int index);

  std::vector<std::list<MidiPitchesList>> m_Melody;
  std::vector<std::list<MidiPitchesList>> m_Tablature;
  std::map<unsigned int, CBeamChunkData*> m_Beams;
  std::map<unsigned int, CTupletChunkData*> m_Tuplets;
};
