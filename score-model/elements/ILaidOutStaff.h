// ILaidOutStaff: a laid-out staff (CQVFStaff, one staff of the part in one
// line of music) as the hit-test records of the score model see it. The
// staff lists the indices of the rectangles and edit points laid down on it;
// a record that goes back to its pool takes its index off the staff's lists.
//
// CQVFStaff derives from this interface first and from nothing else before
// it, so that a staff's address as an ILaidOutStaff is its address as a
// CQVFStaff: the drawing context keys its staves by that address (void*),
// and a rectangle's staff and a staff key compare equal.
#pragma once

class CMeasure;
class CScoreOperator;
class ILaidOutLine;

class ILaidOutStaff {
 public:
  virtual ~ILaidOutStaff() = default;

  // The laid-out line the staff belongs to; null for a staff outside any
  // line.
  virtual ILaidOutLine* GetLine() const { return nullptr; }

  // Removes a chunk rectangle's index from the staff's lists.
  virtual void RemoveRect(int index) = 0;
  // Removes an edit point's index from the staff's list.
  virtual void RemoveEditShapePoint(int index) = 0;

  // The measures the staff shows on its line. A staff that lists none
  // answers null and false.
  virtual CMeasure* GetFirstMeasure() const { return nullptr; }
  virtual bool IsFirstMeasure(const CMeasure*) const { return false; }
  virtual bool IsLastMeasure(const CMeasure*) const { return false; }
  // The staff line's left edge on the screen, in layout units.
  virtual int GetLeftScreenOffset() const { return 0; }
  // The x (from the line's left edge) as a position inside the measure, in
  // the measure's drawing units; false when the measure is not on the line.
  virtual bool GetLocalPosInMeasure(int, const CMeasure*, int&) const { return false; }
  // The measure under x (from the line's left edge) and x's offset in it;
  // false when there is none (with clamp the first or last measure).
  virtual bool FindMeasureForScreenX(int, CMeasure*&, int&, bool) const { return false; }
  // Moves every edit point of the staff with the key whose chunk is ready
  // to move together with others by (dx, dy).
  virtual void DoMultiMoveBy(CScoreOperator*, int, int, int) {}
  // The staff's line distance (layout units) and whether it is an ossia
  // staff; a staff that does not know answers 0 and false.
  virtual int GetLineDistance() const { return 0; }
  virtual bool IsOssia() const { return false; }
  // The width of the staff's rectangle on its line (layout units); 0 when
  // the staff does not know.
  virtual int GetWidth() const { return 0; }
  // Moves every selected note of the staff by steps and by shift staves
  // (-1 up, +1 down); a staff that does not know does nothing.
  virtual void MassPitchChange(CScoreOperator*, int, int) {}
  // Whether the staff shows lyrics on its line, and the lyric baseline (a
  // packed staff position); a staff that does not know answers false, 0.
  virtual bool HasLyric() const { return false; }
  virtual int GetLyricBasePos() const { return 0; }
  // The highest position (a packed staff position of the staff itself) that
  // the staff's symbols reach between x left and right (from the start of
  // its measure area), as their rectangles last laid them down; 0 when
  // none reaches there or the staff does not know.
  virtual int GetHighestSymbolPos(int, int) const { return 0; }
  // Whether a square bracket opens on this staff: its hook rises above the
  // staff's top line at the line's start.
  virtual bool OpensBracket() const { return false; }
};
