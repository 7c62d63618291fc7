// The unit conversions of the NIFF import: CScale, a rational factor with
// rounding (file units to the score's 1/9144-inch layout units); CXYScale, a
// proportional mapping from one rectangle's size to another's (symbol
// positions from a file staff to the score staff); CNiffUnitScale,
// resolution bookkeeping between inches, centimetres and points.
//
// A zero divisor never divides: CScale's Mul with divisor 0 and Div with
// multiplier 0 return their argument unchanged, and CXYScale maps a
// coordinate unchanged along a source side of 0.
#pragma once

#include "framework/foundation/CRect.h"

class CScale {
 public:
  CScale(int multiplier = 1, int divisor = 1) : m_nMul(multiplier), m_nDiv(divisor) {}
  int Mul(int v) const;
  int Div(int v) const;
  CSize Mul(const CSize& s) const { return CSize(Mul(s.cx), Mul(s.cy)); }
  CSize Div(const CSize& s) const { return CSize(Div(s.cx), Div(s.cy)); }
  CPoint Mul(const POINT& p) const { return CPoint(Mul(p.x), Mul(p.y)); }
  CPoint Div(const POINT& p) const { return CPoint(Div(p.x), Div(p.y)); }
  // In place: the corner by Mul (Div), the size by Mul (Div) of the
  // extents, so that equal sizes stay equal wherever they lie.
  void Mul(RECT* r) const;
  void Div(RECT* r) const;
  int GetMul() const { return m_nMul; }
  int GetDiv() const { return m_nDiv; }

 private:
  int m_nMul;
  int m_nDiv;
};

class CXYScale {
 public:
  CXYScale(int sw, int sh, int tw, int th) : m_nSW(sw), m_nSH(sh), m_nTW(tw), m_nTH(th) {}
  CXYScale(const CSize& source, const CSize& target) : CXYScale(source.cx, source.cy, target.cx, target.cy) {}
  CXYScale(const CRect& source, const CRect& target)
      : CXYScale(source.Width(), source.Height(), target.Width(), target.Height()) {}
  int ScaleX(int x) const { return Scale(x, m_nSW, m_nTW); }
  int ScaleY(int y) const { return Scale(y, m_nSH, m_nTH); }
  CPoint ScalePt(const CPoint& p) const { return CPoint(ScaleX(p.x), ScaleY(p.y)); }

 private:
  static int Scale(int v, int source, int target);
  int m_nSW, m_nSH, m_nTW, m_nTH;
};

class CNiffUnitScale {
 public:
  enum { kUnset = -1, kInches = 1, kCentimetres = 2, kPoints = 3 };
  virtual ~CNiffUnitScale() = default;

  static int Round(double v);
  static int DPIToPPCM(int dpi) { return Round(dpi * 0.3937); }
  static int PPCMToDPI(int ppcm) { return Round(ppcm * 2.54); }
  static int DPIToPPPT(int dpi) { return Round(dpi * 0.0139); }
  static int PPPTToDPI(int pppt) { return Round(pppt * 72.0); }
  static int InchToPixel(double in, int dpi) { return Round(dpi * in); }
  static int CmToPixel(double cm, int ppcm) { return Round(ppcm * cm); }
  static int PointToPixel(double pt, int pppt) { return Round(pppt * pt); }
  // 0 for a resolution of 0.
  static double PixelToInch(int px, int dpi) { return dpi == 0 ? 0.0 : static_cast<double>(px) / dpi; }
  static double PixelToCm(int px, int ppcm) { return ppcm == 0 ? 0.0 : static_cast<double>(px) / ppcm; }
  static double PixelToPoint(int px, int pppt) { return pppt == 0 ? 0.0 : static_cast<double>(px) / pppt; }
  int InchToPixel(double in) const { return InchToPixel(in, m_nDocDPI); }
  int CmToPixel(double cm) const { return CmToPixel(cm, m_nDocPPCM); }
  int PointToPixel(double pt) const { return PointToPixel(pt, m_nDocPPPT); }
  double PixelToInch(int px) const { return PixelToInch(px, m_nDocDPI); }
  double PixelToCm(int px) const { return PixelToCm(px, m_nDocPPCM); }
  double PixelToPoint(int px) const { return PixelToPoint(px, m_nDocPPPT); }
  static int Scale(int v, double f) { return Round(v * f); }
  static CPoint Scale(const CPoint& p, double f) { return CPoint(Scale(p.x, f), Scale(p.y, f)); }
  static CSize Scale(const CSize& s, double f) { return CSize(Scale(s.cx, f), Scale(s.cy, f)); }
  // By its two corners.
  static CRect Scale(const CRect& r, double f) {
    return CRect(Scale(r.left, f), Scale(r.top, f), Scale(r.right, f), Scale(r.bottom, f));
  }

  // v x f converted from a resolution of from to one of to (0 when from is
  // 0); the point, size and rectangle forms have a horizontal and a
  // vertical target (the rectangle by its corners).
  static int AbsUnitScale(int v, int from, int to, double f);
  static CPoint AbsUnitScale(const CPoint& p, int from, int toH, int toV, double f) {
    return CPoint(AbsUnitScale(p.x, from, toH, f), AbsUnitScale(p.y, from, toV, f));
  }
  static CSize AbsUnitScale(const CSize& s, int from, int toH, int toV, double f) {
    return CSize(AbsUnitScale(s.cx, from, toH, f), AbsUnitScale(s.cy, from, toV, f));
  }
  static CRect AbsUnitScale(const CRect& r, int from, int toH, int toV, double f) {
    return CRect(AbsUnitScale(r.left, from, toH, f), AbsUnitScale(r.top, from, toV, f),
                 AbsUnitScale(r.right, from, toH, f), AbsUnitScale(r.bottom, from, toV, f));
  }
  // From the document resolution to the screen resolution (horizontal or
  // vertical) of the current unit type; 0 while the unit type is unset.
  int AbsUnitScale(int v, double f, bool horizontal) const;
  CPoint AbsUnitScale(const CPoint& p, double f) const {
    return CPoint(AbsUnitScale(p.x, f, true), AbsUnitScale(p.y, f, false));
  }
  CSize AbsUnitScale(const CSize& s, double f) const {
    return CSize(AbsUnitScale(s.cx, f, true), AbsUnitScale(s.cy, f, false));
  }
  CRect AbsUnitScale(const CRect& r, double f) const {
    return CRect(AbsUnitScale(r.left, f, true), AbsUnitScale(r.top, f, false), AbsUnitScale(r.right, f, true),
                 AbsUnitScale(r.bottom, f, false));
  }

  void SetUnitType(int type) { m_nUnitType = type; }
  int GetUnitType() const { return m_nUnitType; }
  int GetDocResDPI() const { return m_nDocDPI; }
  int GetDocResPPCM() const { return m_nDocPPCM; }
  int GetDocResPPPT() const { return m_nDocPPPT; }
  // Each setter derives the other two resolutions; afterwards every
  // resolution below 1 becomes 1.
  void SetDocResDPI(int dpi);
  void SetDocResPPCM(int ppcm);
  void SetDocResPPPT(int pppt);
  // The setter of the current unit type; nothing while it is unset.
  void SetDocRes(int value);

  // The screen's resolutions, horizontal and vertical, set and derived as
  // the document's are.
  CSize GetScrResDPI() const { return CSize(m_nScrDPI[0], m_nScrDPI[1]); }
  CSize GetScrResPPCM() const { return CSize(m_nScrPPCM[0], m_nScrPPCM[1]); }
  CSize GetScrResPPPT() const { return CSize(m_nScrPPPT[0], m_nScrPPPT[1]); }
  void SetScrResDPI(int h, int v);
  void SetScrResPPCM(int h, int v);
  void SetScrResPPPT(int h, int v);
  void SetScrRes(int h, int v);

 private:
  void CorrectDocRes();
  void CorrectScrRes();
  // The document's and the screen's resolution of the current unit type.
  int DocRes() const;
  int ScrRes(bool horizontal) const;
  int m_nScrDPI[2] = {0, 0};
  int m_nScrPPCM[2] = {0, 0};
  int m_nScrPPPT[2] = {0, 0};
  int m_nDocDPI = 0;
  int m_nDocPPCM = 0;
  int m_nDocPPPT = 0;
  int m_nUnitType = kUnset;
};
