// The recognising symbol managers: a manager that can also say whether a
// rectangle of leftover ink is its symbol. Each mark class compares the
// rectangle's moment invariants with its own reference values and runs
// letter tests on the run-length page; Recognize answers the truncated
// moment distance, or -1 when the rectangle is not the mark. The page holds
// one object of each class, and its records are the marks of the page.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocMgr.h"

class CLocDynamic;
class CLocPage;
class CLocScoreCreator;
class CRLE;

class CSymbol : public CLocMgr {
 public:
  static constexpr int kDefaultThreshold = 20;

  explicit CSymbol(CLocPage& page) : CLocMgr(page) {}
  CSymbol(const PageDescr* descr, short* buffer, CLocPage& page) : CLocMgr(page), m_descr(descr), m_buffer(buffer) {}
  ~CSymbol() { Clear(); }

  // The page description and the scratch buffer (one entry per page
  // column) the tests read and write.
  void SetPageDescr(const PageDescr* descr, short* buffer) {
    m_descr = descr;
    m_buffer = buffer;
  }
  // The moment distance of the rectangle (truncated) when it is this
  // symbol, else -1. Nothing here.
  virtual int Recognize(CRect& r, int stave, CLocDynamic* dyn);

  void Add(int stave, const CRect& rect) { Append(new TLocMgrData(stave, rect)); }
  // A record of the stave holds the rectangle (edges inclusive).
  bool IsSymbol(const CRect& rect, int stave) const;

  int GetCode() const { return m_code; }
  int GetThreshold() const { return m_threshold; }
  const int* GetReferences() const { return m_ref; }
  // The Euclidean distance of the localizer's six moments from the
  // references.
  double Distance(const CLocDynamic& dyn) const;

 protected:
  void SetReferences(int code, const int (&ref)[6], int threshold);
  // The line distance of stave s, 0 without a page description or for a
  // stave outside it.
  int LineDistance(int s) const;

  const PageDescr* m_descr = nullptr;
  int m_code = 0;
  short* m_buffer = nullptr;
  int m_ref[6] = {};
  int m_threshold = kDefaultThreshold;
};

// A run of one colour of a row or a column: [start, end), ink or paper. A
// probe off the page gives an empty paper run.
struct SymbolRun {
  int start = 0, end = 0;
  bool ink = false;
  int Length() const { return end - start; }
};

// A profile of ink counts in the scratch buffer: entries outside the
// profile read 0.
struct SymbolProfile {
  const short* values = nullptr;
  int count = 0;
  int min = 0, max = 0;
  int operator[](int i) const { return i >= 0 && i < count ? values[i] : 0; }
};

// The dynamic marks: the letter tests the marks share, the search among
// the found marks and the insertion into the page score.
class CDynamicSymbol : public CSymbol {
 public:
  explicit CDynamicSymbol(CLocPage& page) : CSymbol(page) {}

  // The first record meeting the rectangle (edges touching count); the
  // rectangle becomes the record's. -1 when none.
  int FindDynamicSymbol(CRect& rect) const;
  bool IsDynamicSymbol(CRect& rect) const { return FindDynamicSymbol(rect) != -1; }
  // Record i as a dynamic symbol of the score kind of this mark (the
  // manager's insertion sorts the records and switches the stave).
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
  // The score's dynamic-symbol kind of a mark code; 0 for none.
  static int ScoreKind(int code);

  // Letter tests on stave s's line distance. P may move the rectangle's
  // right edge; the others leave it alone.
  bool FirstM(const CRect& r, int s) const;
  bool P(CRect& r, int s) const;
  bool FirstP(const CRect& r, int s) const;
  bool SecondP(const CRect& r, int s) const;
  bool SecondF(const CRect& r, int s) const;

 protected:
  const CRLE& Rle() const;
  SymbolRun RowRun(int x, int y) const;
  SymbolRun ColRun(int x, int y) const;
  // Ink per column (per row) of the rectangle into the scratch buffer; an
  // empty profile for a rectangle off the page.
  SymbolProfile Columns(const CRect& r) const;
  SymbolProfile Rows(const CRect& r) const;
  // The distance when it is within the threshold, else -1.
  int Accept(const CLocDynamic& dyn) const;
};

// The marks the recogniser never accepts.
class CDynamicPPPP : public CDynamicSymbol {
 public:
  using CDynamicSymbol::CDynamicSymbol;
  int Recognize(CRect&, int, CLocDynamic*) override { return -1; }
};
class CDynamicPPP : public CDynamicSymbol {
 public:
  using CDynamicSymbol::CDynamicSymbol;
  int Recognize(CRect&, int, CLocDynamic*) override { return -1; }
};
class CDynamicFFF : public CDynamicSymbol {
 public:
  using CDynamicSymbol::CDynamicSymbol;
  int Recognize(CRect&, int, CLocDynamic*) override { return -1; }
};
class CDynamicFFFF : public CDynamicSymbol {
 public:
  using CDynamicSymbol::CDynamicSymbol;
  int Recognize(CRect&, int, CLocDynamic*) override { return -1; }
};

class CDynamicPP : public CDynamicSymbol {
 public:
  explicit CDynamicPP(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicP : public CDynamicSymbol {
 public:
  explicit CDynamicP(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicMP : public CDynamicSymbol {
 public:
  explicit CDynamicMP(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicFP : public CDynamicSymbol {
 public:
  explicit CDynamicFP(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicMF : public CDynamicSymbol {
 public:
  explicit CDynamicMF(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicF : public CDynamicSymbol {
 public:
  explicit CDynamicF(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
// Two reference sets; the nearer one counts, and the references hold it
// after a test.
class CDynamicFF : public CDynamicSymbol {
 public:
  explicit CDynamicFF(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
class CDynamicSF : public CDynamicSymbol {
 public:
  explicit CDynamicSF(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
  // The s in the left half: its box (within r) when the s tests pass.
  bool FindS(const CRect& r, int s, CRect& box) const;
};
class CDynamicSFZ : public CDynamicSymbol {
 public:
  explicit CDynamicSFZ(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};

// The piano-pedal marks: press (Ped) and release (star).
class CPedalSymbol : public CSymbol {
 public:
  explicit CPedalSymbol(CLocPage& page) : CSymbol(page) {}
  CPedalSymbol(const PageDescr* descr, short* buffer, CLocPage& page) : CSymbol(descr, buffer, page) {}
  // The first record meeting r (edges touching count); r becomes its
  // rectangle.
  bool IsPedalSymbol(CRect& r) const;
  // Record i as a pedal mark, a press for the press manager's code (the
  // manager's insertion sorts the records and switches the stave).
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;

 protected:
  SymbolRun RowRun(int x, int y) const;
  SymbolRun ColRun(int x, int y) const;
  SymbolProfile Columns(const CRect& r) const;
  SymbolProfile Rows(const CRect& r) const;
  // The top line of stave s at column x.
  int TopLine(int s, int x) const;
};

class CPedalPed : public CPedalSymbol {
 public:
  static constexpr int kCode = 16532;
  explicit CPedalPed(CLocPage& page);
  // The virtual slot stays the base's (-1).
  using CPedalSymbol::Recognize;
  // The press-mark test; the localizer calls it directly. It changes
  // nothing.
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) const;
};

class CPedalStar : public CPedalSymbol {
 public:
  static constexpr int kCode = 16533;
  explicit CPedalStar(CLocPage& page);
  int Recognize(CRect& r, int stave, CLocDynamic* dyn) override;
};
