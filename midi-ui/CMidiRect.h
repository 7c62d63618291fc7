// The rectangles a MIDI grid view draws, hit-tests and selects through.
//
// CMidiRect: one shown event, in logical units (ticks across, line units
// down) relative to the top-left corner of the bar rectangle that owns it.
// Pieces of a note tied across bars are linked left and right; selecting
// one piece selects the whole chain, and the joints are neither outlined
// nor draggable.
//
// CMidiMeasureRect: one bar in one line of the view, in absolute logical
// units; it owns its event rectangles and maps each event to its rectangle
// for the view it belongs to, so the view finds a rectangle by its event.
//
// "Zoomed" coordinates are logical ones times the view's zoom, each value
// truncated toward zero by itself.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"
#include "midi/model/IMidiEventRect.h"

class CDC;
class CMidiMeasure;
class CMidiMeasureRect;
class CMidiNote;
class CMidiTrackEvent;

// Where a point lies in a rectangle: edge bits 1 left, 2 top, 4 right,
// 8 bottom (sums for corners); 15 inside, away from the edges (move).
using RectFrameState = int;
enum : RectFrameState {
  kFrameOutside = 0,
  kFrameLeft = 1,
  kFrameTop = 2,
  kFrameRight = 4,
  kFrameBottom = 8,
  kFrameInside = 15
};

// The rectangle zoomed: each coordinate times its zoom, truncated.
CRect ZoomRect(const CRect& r, double xz, double yz);
// (x, y) zoomed lies in r zoomed, edges included.
bool PtInRect(const CRect& r, int x, int y, double xz, double yz);
// The frame state of (x, y) in r: 0 outside; else the edges within
// tolerance; inside away from the edges, or on both side edges (narrow)
// or both top and bottom (flat), is 15.
RectFrameState PtInFrame(const CRect& r, int x, int y, int tolerance);
RectFrameState PtInFrame(const CRect& r, int x, int y, int tolerance, double xz, double yz);
// Orders rectangles by their left edge.
bool MidiRectComparer(const CRect* a, const CRect* b);

class CMidiRect : public CRect, public IMidiEventRect {
 public:
  explicit CMidiRect(CMidiTrackEvent* event);
  // Unlinks from both tie neighbours.
  ~CMidiRect() override;
  CMidiRect(const CMidiRect&) = delete;
  CMidiRect& operator=(const CMidiRect&) = delete;

  // The rectangle's bounds (relative to the owner).
  CMidiRect& operator=(const CRect& r) {
    CRect::operator=(r);
    return *this;
  }

  // +1 (on) or -1 (off) on the selection count of this piece and of every
  // piece of its tie chains, never below 0.
  void SetSelected(bool on);
  bool IsSelected() const { return m_nSelected > 0; }
  // Absolute logical coordinates.
  CRect GetLogicRect() const;
  // The union over the whole tie chain.
  CRect GetTiedLogicRect() const;
  // Zoomed, still relative to the owner.
  CRect GetZoomedRect(double xz, double yz) const { return ZoomRect(*this, xz, yz); }
  // x, y: zoomed coordinates of the view.
  bool PtInRect(int x, int y, double xz, double yz) const;
  // As the free PtInFrame; a tied edge reports 15, since only the chain's
  // outer ends may be dragged.
  RectFrameState PtInFrame(int x, int y, int tolerance, double xz, double yz) const;
  // Links b as the piece continuing a on its right (either may be null).
  static void Tie(CMidiRect* a, CMidiRect* b);

  // Draws with the device origin at the owner's zoomed top-left.
  virtual void Draw(CDC* dc, double xz, double yz, int drawFrame);

  // ---- IMidiEventRect: the event is gone.
  void ClearEvent() override { m_pEvent = nullptr; }

  CMidiTrackEvent* m_pEvent;
  CMidiMeasureRect* m_pOwner = nullptr;
  CMidiRect* m_pPrevTied = nullptr;
  CMidiRect* m_pNextTied = nullptr;
  int m_nSelected = 0;
  COLORREF m_crFill = 0x0000FF;
  COLORREF m_crSelected = 0x00FF00;
  COLORREF m_crFrame = 0x0000FF;
  int m_bVisible = 1;

 protected:
  // The point moved into this rectangle's owner-relative zoomed space.
  int OwnerX(double xz) const;
  int OwnerY(double yz) const;
};

class CMidiMeasureRect : public CRect {
 public:
  using Rects = std::list<CMidiRect*>;

  // The line lists make their bars in place, so a bar is never copied:
  // its event rectangles have exactly one owner.
  CMidiMeasureRect(CMidiMeasure* measure, void* view);
  CMidiMeasureRect(const CMidiMeasureRect&) = delete;
  CMidiMeasureRect& operator=(const CMidiMeasureRect&) = delete;
  virtual ~CMidiMeasureRect();

  CMidiMeasureRect& operator=(const CRect& r) {
    CRect::operator=(r);
    return *this;
  }

  void Insert(Rects::iterator pos, CMidiRect* r);
  void Add(CMidiRect* r) { Insert(m_rects.end(), r); }
  void Remove(Rects::iterator pos);
  void Clear();
  void Sort();

  CMidiRect* FindRect(const CMidiTrackEvent* e) const;
  Rects::iterator Find(const CMidiRect* r);
  // Logical, absolute; visible rectangles only; all edges included.
  CMidiRect* FindRect(int x, int y) const;
  // Zoomed; every rectangle, in list order.
  CMidiRect* FindRect(int x, int y, double xz, double yz) const;
  // Logical, absolute: x within the event, y on the velocity scale 0..128
  // from the bar's top.
  CMidiRect* FindRectForVelocityController(int x, int y) const;
  CRect GetZoomedRect(double xz, double yz) const { return ZoomRect(*this, xz, yz); }

  virtual void Draw(CDC* dc, double xz, double yz);
  void DrawRepeatLastMeasure(CDC* dc, double xz, double yz);
  void DrawMultiMeasureRect(CDC* dc, double xz, double yz, int count);

  CMidiMeasure* m_pMeasure;
  void* m_pView;
  Rects m_rects;
  int m_bDrawFrames = 0;
};

// A note with a number.
struct CMidiPoint {
  CMidiPoint(int n, CMidiNote* note) : m_pNote(note), m_n(n) {}
  CMidiNote* m_pNote;
  int m_n;
};
