// The whole-note localiser: finds open stemless noteheads in a leftover
// rectangle of a page. It cuts the rectangle into slots one note high, fits
// a notehead in each slot, tests the shape (an open oval with its hole, with
// or without a staff line through it, and the ledger lines its pitch asks
// for), looks for the further notes of a cluster beside each note found, and
// has the library's whole-note network confirm each note. It is also the
// plain list of whole notes (rectangle and pitch, at most 10) that the
// page's whole-note collector reads.
//
// A pitch is 128 plus the staff steps above the bottom line: 128 on the
// bottom line, 136 on the top line.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CLocPage;
class CLocStaveParams;
class CRLE;

class CLocWholeNote {
 public:
  static constexpr int kMaxNotes = 10;

  CLocWholeNote(CRLE* rle, CStaffCuts* cuts, const PageDescr* descr, short* projection, CLocPage* page);
  // The list-only form: no page, no image.
  CLocWholeNote();

  // Copies stave `stave` and sets the number of slots from the rectangle's
  // height; false for a stave outside 0..35.
  bool Init(CRect& rect, int stave);
  // True when at least one note is held afterwards. first is set to 0;
  // second is not written.
  bool Recognize(CRect& rect, int stave, int& first, int& second, CLocStaveParams& params);
  // The notes of the rectangle before the network confirms them: its slots
  // one note high (after Init), each note found with its cluster.
  void RecognizeSlots(const CRect& rect, CLocStaveParams& params);

  int getCount() const { return m_count; }
  void ClearNotes() { m_count = 0; }
  void InsertExternalNote(const CRect& rect, int pitch);
  const CRect& GetNote(int i) const { return m_notes[i]; }
  int GetPitch(int i) const { return m_pitches[i]; }

  bool RecognizeInRect(CRect& r, CLocStaveParams& params);
  bool RecognizeCluster(CRect r, CLocStaveParams& params);
  void VerifyWithNet();
  bool ImproveRect(CRect& r);
  void ImproveRectHorizontal(CRect& r);
  void ImproveRectVertical(CRect& r);
  void RemoveArches(CRect& r);
  bool EvaluateRect(CRect& r, CLocStaveParams& params);
  bool IsOnLine(CRect r);
  void HoleRecognize(CRect r);
  // The hole's widest row; yMin and yMax the rows the oval's right side spans.
  int16_t HoleWidth(CRect r, short& yMin, short& yMax);
  // The hole's tallest column; left and right the hole's columns.
  int16_t HoleHeight(CRect r, short& left, short& right, double& tilt);
  int16_t HoleHeight(CRect r, short& left, short& right);
  int CalculatePitch(CRect r);
  int CalculateVerticalLines(CRect r);
  int CalculateAddedLinesNumber(CRect r, CLocStaveParams& params);
  bool IsGoodAddedLinesNumber(CRect r, CLocStaveParams& params);
  void Statistic(CRect r);
  int LineThickness(CRect) const { return T() / 5 + 2; }
  bool IsAddedLine(CRect r);
  bool HasVertLines(CRect& r);

  // What the last evaluation measured (read by tests).
  int GetHoleWidth() const { return m_holeWidth; }
  int GetHoleHeight() const { return m_holeHeight; }
  bool GetOnLine() const { return m_onLine; }
  int GetLineRow() const { return m_lineRow; }
  int GetVerticalLines() const { return m_verticalLines; }
  int GetLedgerLines() const { return m_ledgerLines; }
  double GetTilt() const { return m_tilt; }
  double GetMomentX() const { return m_momentX; }
  double GetMomentY() const { return m_momentY; }
  int GetCurrentPitch() const { return m_currentPitch; }
  int GetAccepted() const { return m_accepted; }

 private:
  int D() const { return m_stave.w[StaveDescr::kSpacing]; }
  int T() const { return m_stave.w[StaveDescr::kLineThickness]; }
  StaveVCut Cut(int x) const;
  bool XRun(int y, int x, int& s, int& e) const;
  bool YRun(int x, int y, int& s, int& e) const;
  int RowProjection(const CRect& r) const;
  int ColumnProjection(const CRect& r) const;
  int PageWidth() const;
  int PageHeight() const;
  // Black runs of row y between the edges; narrow ones count only when
  // their column's run is taller than k.
  int CountRowStrokes(int y, const CRect& r, int k) const;
  void RemoveNote(int i);

  CRLE* m_rle = nullptr;
  CStaffCuts* m_cuts = nullptr;
  const PageDescr* m_descr = nullptr;
  short* m_proj = nullptr;
  StaveDescr m_stave{};
  int16_t m_slots = 0;
  CLocPage* m_page = nullptr;
  int16_t m_width = 0, m_height = 0;
  int16_t m_holeWidth = -1, m_holeHeight = -1;
  bool m_onLine = false;
  int16_t m_verdict = 0;
  int m_lineRow = 0;
  int16_t m_ledgerLines = 0, m_expectedLedgerLines = 0;
  double m_tilt = 0;
  int16_t m_accepted = 0;
  double m_meanHeight = 0, m_meanWidth = 0;
  int m_meanHoleWidth = 0;
  double m_momentY = 0, m_momentX = 0;
  CRect m_notes[kMaxNotes];
  int m_pitches[kMaxNotes] = {};
  int m_currentPitch = 0;
  int m_verticalLines = 0;
  int16_t m_count = 0;
};
