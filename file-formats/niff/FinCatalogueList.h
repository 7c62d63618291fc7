// The chunk and tag classes of the catalogue, for the finscore members
// that create them (one add_chk_ or add_tag_ member each).
#pragma once

// Names the catalogue classes once, as lists that take a macro X and expand it for each name in
// turn. The score class runs both lists twice, to declare its add members and to define them,
// pasting chk_ or tag_ in front of the name. A name entered here therefore needs a class with that
// prefix.
#define FIN_CHUNK_CLASSES(X) \
  X(PartDescr) \
  X(lPartDescr) \
  X(FontDescr) \
  X(lFontDescr) \
  X(StaffGrp) \
  X(TimeSlice) \
  X(Accidental) \
  X(AlterEndG) \
  X(lAlterEndG) \
  X(Arpeggio) \
  X(Articln) \
  X(Barline) \
  X(Beam) \
  X(ChordSymbol) \
  X(lChordSymbol) \
  X(Clef) \
  X(Dynamic) \
  X(Fingering) \
  X(GuitarGrid) \
  X(lGuitarGrid) \
  X(Hairpin) \
  X(KeySgn) \
  X(Lyric) \
  X(lLyric) \
  X(Notehead) \
  X(OctaveSign) \
  X(lOctaveSign) \
  X(Ornament) \
  X(Parenthesis) \
  X(PedalPiano) \
  X(RepeatSign) \
  X(Rest) \
  X(Tempo) \
  X(lTempo) \
  X(Text) \
  X(lText) \
  X(TimeSgn) \
  X(Tremolo) \
  X(AugmnDot) \
  X(Glissando) \
  X(Slur) \
  X(Stem) \
  X(Tie) \
  X(Tuplet) \
  X(PageHdr) \
  X(SystemHdr) \
  X(StaffHdr)

// Kept apart from the chunk names because a tag's add member takes the receiving chunk, not a
// list.
#define FIN_TAG_CLASSES(X) \
  X(AbsPlace) \
  X(AlterEnd) \
  X(AnchorOvr) \
  X(BezierIn) \
  X(BezierOut) \
  X(FontID) \
  X(GraceNote) \
  X(Height) \
  X(ID) \
  X(Invisible) \
  X(LogPlace) \
  X(LyricVOff) \
  X(MEndSys) \
  X(MStartSys) \
  X(NumFlags) \
  X(NumNodes) \
  X(PartID) \
  X(RefPointOvr) \
  X(RestNum) \
  X(Slashed) \
  X(SmallSize) \
  X(StaffName) \
  X(Thickness) \
  X(TieDir) \
  X(TupletDes) \
  X(VoiceID) \
  X(Width) \
  X(MultiSPart) \
  X(SPartID) \
  X(lSPartID)
