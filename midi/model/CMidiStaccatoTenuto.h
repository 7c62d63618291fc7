// CMidiStaccatoTenuto: plays the staccato of a stem by shortening the played
// length of its notes to the stem's staccato percentage, or its tenuto by
// lengthening them by the tenuto percentage (nothing when the stem switches
// the effect off). A note lengthened across a bar line goes on as tied
// notes, which become the group's automatic notes; in the last bar of a
// track the note is cut at the bar's end instead.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CMidiStaccatoTenuto : public CMidiArticulationNoteAddingGroup {
 public:
  // staccato: true for the staccato (type 8), false for the tenuto (9).
  CMidiStaccatoTenuto(unsigned int id, bool staccato);

  bool IsStaccato() const { return m_bStaccato; }
  // The plain removal; then the continuation notes of the note's measure go.
  bool RemoveNote(CMidiNote* note) override;
  void RecalculateGroup(CMidiMeasure* measure) override;

 private:
  bool m_bStaccato;
};
