// CMidiKaraokeView: the lyrics of the document's MIDI model in time with
// playback. One line a track that carries lyrics, each a single row of
// syllables from left to right: the syllable being sung in one colour, the
// text to come in another, the text already sung fading into the
// background towards the left edge, and a ball bouncing to the beat above
// the text. Lines scroll on their own (continuous) or together by pages
// with the syllables of equal times at equal places (aligned pages). It
// edits nothing. CMidiKaraokeFrame opens it as a wide strip over the top
// third of the main window's area. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/drawing/CFont.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidiSyllabe.h"

class CMidiPart;
class CMidiTrack;
class CPlaybackOrder;

// A syllable of a line with its left and right x in the line's own
// coordinates; its start is in ticks from the start of the piece.
class CKaraokePos : public CMidiSyllabe {
 public:
  CKaraokePos(const CMidiSyllabe& syllable, int left, int right)
      : CMidiSyllabe(syllable), m_nLeft(left), m_nRight(right) {}
  int m_nLeft;
  int m_nRight;
};

class CKaraokeLine {
 public:
  explicit CKaraokeLine(CMidiTrack* track = nullptr) : m_pTrack(track) {}
  // The line's x at the time, between the syllables' places; with update
  // the current index follows (-1 before the first syllable, the count
  // after the last one's end).
  int FindPosForTime(long time, bool update);

  CMidiTrack* m_pTrack;
  std::vector<CKaraokePos> m_positions;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nCurrent = 0;
  int m_nOffset = -1;
};

// Times (ticks) to x positions, for laying lines out side by side.
class CTimePosData : public std::map<long, int> {
 public:
  // The value at the greatest time not above t (the first one when all lie
  // above); 0 when empty.
  int GetMinVal(long t) const;
  // The value at the least time not below t (the last one when all lie
  // below); 0 when empty.
  int GetNextVal(long t) const;
  const_iterator FindLowerBound(long t) const;
  // Adds dx to every value from time t on.
  void Shift(long t, int dx);
};

class CMidiKaraokeView : public CMidiScrView {
  DECLARE_DYNCREATE(CMidiKaraokeView)
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT {
    ID_COLOR_BACKGROUND = 57406,
    ID_COLOR_CURRENT = 57407,
    ID_COLOR_TEXT = 57408,
    ID_TEXTSIZE_FIRST = 57394,  // 60 points, then 50, 40, 30, 20
    ID_TEXTSIZE_LAST = 57398,
    ID_BALL_FIRST = 57399,  // every quarter, every eighth, every sixteenth
    ID_BALL_LAST = 57401,
    ID_SCROLL_CONTINUOUS = 57403,
    ID_SCROLL_PAGES = 57404,
    ID_SHOW_JOINERS = 57402,
  };
  static const int kBallSize = 32;

  CMidiKaraokeView();
  ~CMidiKaraokeView() override;

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  void ChangeFontSize(int size);
  // The syllable as shown: "_" is empty; with joiners shown the hyphen or
  // space after it is added.
  CString GetSyllable(const CMidiSyllabe& syllable) const;
  CKaraokeLine* AddLine(CMidiTrack* track);
  CKaraokeLine* FindLine(const CMidiTrack* track);
  void PrepareLine(CKaraokeLine* line, CPlaybackOrder* order);
  void PrepareLines(CMidiPart* part);
  void PrepareLines();
  void PrepareAlignedLines();
  void DrawForTime(CDC* dc, long time);
  void DrawBall(CDC* dc, const CRect& rect, long time);

  virtual void OnOptionsColor(UINT id);
  virtual void OnOptionsTextsize(UINT id);
  virtual void OnUpdateOptionsTextsize(CCmdUI* pCmdUI);
  virtual void OnOptionsBallfrequency(UINT id);
  virtual void OnUpdateOptionsBallfrequency(CCmdUI* pCmdUI);
  virtual void OnOptionsScrollMode(UINT id);
  virtual void OnUpdateOptionsScrollMode(CCmdUI* pCmdUI);
  virtual void OnShowDashesAndUnderlines();
  virtual void OnUpdateShowDashesAndUnderlines(CCmdUI* pCmdUI);

  const std::vector<CKaraokeLine>& GetLines() const { return m_lines; }
  long GetCurrentTime() const { return m_nCurrentTime; }
  CPoint GetLastBallPos() const { return m_ptLastBall; }
  int GetTextSize() const { return m_nTextSize; }
  bool IsAlignedPages() const { return m_bAlignedPages; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  COLORREF GetBackground() const { return m_crBackground; }
  COLORREF GetTextColour() const { return m_crText; }
  COLORREF GetCurrentColour() const { return m_crCurrent; }
  // Counts the paints, for tests that wait for the window.
  int GetPaintedCount() const { return m_nPainted; }
  // The settings are read from the preferences again and the lines made.
  void Rebuild();

 private:
  long m_nCurrentTime = -1;
  CPoint m_ptLastBall;
  std::vector<CKaraokeLine> m_lines;
  int m_nTextSize = 40;
  std::unique_ptr<CFont> m_pFont;
  bool m_bAlignedPages = false;
  bool m_bShowJoiners = false;
  int m_nScrollOffset = 0;
  COLORREF m_crBackground = RGB(255, 255, 255);
  COLORREF m_crText = RGB(64, 0, 128);
  COLORREF m_crCurrent = RGB(255, 0, 128);
  int m_nBallImage = 0;
  int m_nBallFrequency = 1;
  int m_nPainted = 0;
};

class CMidiKaraokeFrame : public CMidiBaseFrame {
  DECLARE_DYNCREATE(CMidiKaraokeFrame)

 public:
  // The top-left corner of the main window's maximise rectangle, its
  // width and a third of its height.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
