// CScoreMidiConversion: the MIDI model's side of the live conversion. The
// score objects report their changes through the score model's
// IScoreMidiConversion; this class turns each report into the single-element
// operations of CScore2Midi and has the touched MIDI measure rebuilt (its
// events take their times from the score again and its note groups and
// styles run), so that after every edit the mirror equals a full conversion
// of the edited score. While live conversion is off (CScore2Midi::IsOn)
// the reports of elements are dropped; those of the grid (bars, staves and
// measures coming and going) keep the mirror's structure whole regardless.
#pragma once

#include "score-model/structure/IScoreMidiConversion.h"

class CMidiMeasure;

class CScoreMidiConversion : public IScoreMidiConversion {
 public:
  // The one conversion the MIDI model installs.
  static CScoreMidiConversion& Instance();

  void ChunkInserted(CMeasureChunk* chunk, CMeasure* measure) override;
  void ChunkRemoving(CMeasureChunk* chunk, CMeasure* measure) override;
  void NoteCreated(CNoteBaseChunk* note) override;
  void NoteChanged(CNoteBaseChunk* note) override;
  void TwinEventOrphaned(CMidiSyncObject* twin) override;
  void TieChanged(CNoteChunk* note) override;
  void MeasureTimesChanged(CMeasure* measure) override;
  void StemArticulationChanged(CStemChunk* stem) override;
  void VelocityAsModChanged(CDurationChunk* chunk) override;
  CMidiInstrument* LockFreeInstrument(CNoteBaseChunk* note) override;
  void LyricChanged(CVerticalEventChunk* event) override;
  void PartInserted(CPart* part) override;
  void SystemInserted(CSystem* bar) override;
  void SystemRemoved(CSystem* bar) override;
  void StaffInserted(CStaff* staff) override;
  void StaffRemoving(CStaff* staff) override;
  void MeasureCreated(CMeasure* measure) override;
  void MeasuresSwapped(CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB) override;

  // Marks the measure and rebuilds the dirty measures of its part.
  static void Rebuild(CMidiMeasure* measure);
};
