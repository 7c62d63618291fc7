// Stem directions an engraver gives a single voice: a stem points away from
// the note of its chord that lies furthest from the staff's middle line
// (down when that note is above it; up on the line and below it), and the
// stems of one beam all take the direction the mean of the beam's notes
// calls for, so that the group's majority decides.
#pragma once

#include <vector>

class CDurationChunk;
class CMeasure;
class CScoreOperator;

namespace stemdir {

// True when the measure's events hold their stems and rests in one voice
// slot only (an empty measure too): its stems then follow their notes.
bool HoldsOneVoice(const CMeasure* measure);

// True when the stems' notes, all counted alike, lie above the middle line
// on the mean; false for an empty list.
bool NotesCallForDown(const std::vector<CDurationChunk*>& stems);

// Points every stem of the list in the direction its notes together call
// for. Nothing happens when one of them is no ordinary stem or has notes on
// another staff; false then.
bool DirectTogether(CScoreOperator* op, const std::vector<CDurationChunk*>& stems);

}  // namespace stemdir
