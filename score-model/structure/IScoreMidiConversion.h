// IScoreMidiConversion: the live conversion of score changes into the
// document's MIDI mirror, as the score model sees it. The MIDI model sits
// above the score model; it installs its conversion here when the first
// score is linked to a MIDI model, and from then on the score objects report
// their changes through it. Objects whose measure has no MIDI twin change
// nothing on the MIDI side. Until a conversion is installed every report is
// dropped (Get answers null).
//
// The reports of parts and of the grid (bars, staves and measures coming
// and going) keep the mirror's structure whole: every part of a linked score
// has a MIDI part, with a MIDI bar for every bar and a MIDI track for every
// staff that is not an ossia staff, whether or not live conversion of the
// elements is switched on.
#pragma once

class CMeasure;
class CMidiInstrument;
class CPart;
class CStaff;
class CSystem;
class CMeasureChunk;
class CMidiSyncObject;
class CNoteBaseChunk;
class CNoteChunk;
class CDurationChunk;
class CStemChunk;
class CVerticalEventChunk;

class IScoreMidiConversion {
 public:
  virtual ~IScoreMidiConversion() = default;

  // The installed conversion, or null.
  static IScoreMidiConversion* Get();
  static void Install(IScoreMidiConversion* conversion);

  // A chunk has entered the measure (the measure lists it).
  virtual void ChunkInserted(CMeasureChunk* chunk, CMeasure* measure) = 0;
  // A chunk is about to leave the measure.
  virtual void ChunkRemoving(CMeasureChunk* chunk, CMeasure* measure) = 0;
  // A note was made on its stem, or its pitch or velocity changed.
  virtual void NoteCreated(CNoteBaseChunk* note) = 0;
  virtual void NoteChanged(CNoteBaseChunk* note) = 0;
  // A score object that the MIDI event twin mirrors is being destroyed: the
  // event leaves the mirror.
  virtual void TwinEventOrphaned(CMidiSyncObject* twin) = 0;
  // A tie arrived at the note or left it.
  virtual void TieChanged(CNoteChunk* note) = 0;
  // The measure's time positions were worked out again: its MIDI twin takes
  // the new times.
  virtual void MeasureTimesChanged(CMeasure* measure) = 0;
  // The stem's articulation marks changed: its articulation groups are made
  // anew and its MIDI measure is rebuilt.
  virtual void StemArticulationChanged(CStemChunk* stem) = 0;
  // The chunk's velocity is to be repeated as modulation: its group is made
  // when missing and takes the chunk's notes again (rebuilt with the
  // measure's next recalculation).
  virtual void VelocityAsModChanged(CDurationChunk* chunk) = 0;
  // A note was inserted while the MIDI model locks its instruments: the
  // first unlocked instrument in use on its twin's track is locked and
  // answered (null when nothing was locked).
  virtual CMidiInstrument* LockFreeInstrument(CNoteBaseChunk* note) = 0;
  // The first verse line of the note position changed: its MIDI lyric is
  // made, changed or removed.
  virtual void LyricChanged(CVerticalEventChunk* event) = 0;

  // A part entered a score that has a MIDI twin: the part is converted
  // whole into a new MIDI part at its place.
  virtual void PartInserted(CPart* part) = 0;
  // A bar entered its grid: when the part has a MIDI twin, the bar gets its
  // MIDI bar, and the measures the bar already holds their MIDI measures.
  virtual void SystemInserted(CSystem* bar) = 0;
  // A bar left its grid: its MIDI bar leaves the MIDI part with every
  // measure in it and is destroyed.
  virtual void SystemRemoved(CSystem* bar) = 0;
  // A staff that is not an ossia staff entered its grid: when the part has
  // a MIDI twin, the staff gets its MIDI track (with the measures the staff
  // already holds).
  virtual void StaffInserted(CStaff* staff) = 0;
  // The staff is about to be destroyed: its MIDI track leaves the MIDI part
  // and is destroyed.
  virtual void StaffRemoving(CStaff* staff) = 0;
  // A measure was made at its crossing of bar and staff (a staff that is
  // not an ossia staff, whose track and bar have MIDI twins): it gets its
  // MIDI measure.
  virtual void MeasureCreated(CMeasure* measure) = 0;
  // The measures at two crossings (staffA in barA, staffB in barB) were
  // exchanged: the MIDI measures at both crossings are made anew from the
  // score measures now there.
  virtual void MeasuresSwapped(CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB) = 0;
};
