// The leftover-object scan of a page. After the structured stages have
// recognised and erased their symbols, the ink that is left is cut into
// object rectangles by projection profiles, region by region (above, on,
// between and below the staves), touching pieces are merged, and each
// rectangle, first alone and then joined with a near one, is offered to a
// fixed chain of recognisers: rests, whole notes, arpeggios, dynamics and
// measure repeats. Whole notes are then decided together over the page, and
// a last pass asks the library's networks for rests, trills and single
// digits on the stored (uncleaned) page image. Rectangles are QZRECTs in page
// pixels, right and bottom exclusive.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinGdi.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMeasureRepeat.h"
#include "recognition/localizers/ILeftoverLocalizer.h"
#include "recognition/localizers/ILeftoverRecognizers.h"
#include "varnok/Rect.h"

class CEmfWholeNote;
class CLocDynamic;
class CLocPage;
class CLocRest;
class CLocWholeNote;
class CProgressInterface;
class CRLE;
struct RECOGNIZED_PAGE_INFO;

// A projection buffer could not be allocated.
class CLocLostLocalizerAllocateError : public CLocExc {
 public:
  CString Description() const override { return CString("CLocLostLocalizerAllocateError"); }
};

class CLocLostLocalizer {
 public:
  // Stage mask bits.
  static constexpr int kStaves = 0x1, kOutsideStaves = 0x2, kRests = 0x4, kWholeNotes = 0x8, kArpeggios = 0x10,
                       kBit20 = 0x20, kDynamics = 0x40, kMeasureRepeats = 0x80, kJoin = 0x4000;
  // The simile network's answer for the measure-repeat sign.
  static constexpr int kMeasureRepeatType = 193;
  // The trill network's answer for the trill sign.
  static constexpr int kTrillType = 201;
  // The hidden setting that asks for single digits.
  static constexpr int kSingleDigitsSetting = 515;

  struct Entry {
    QZRECT r;
    bool consumed;
  };

  CLocLostLocalizer(CRLE* rle, CStaffCuts* cuts, const RECOGNIZED_PAGE_INFO* info, const PageDescr* descr,
                    CLocPage* page, CEmfWholeNote* collector);
  ~CLocLostLocalizer();
  CLocLostLocalizer(const CLocLostLocalizer&) = delete;
  CLocLostLocalizer& operator=(const CLocLostLocalizer&) = delete;

  int GetMask() const { return m_mask; }
  void SetMask(int mask) { m_mask = mask; }
  // The recognisers of the whole-note, trill and digit passes; the
  // installed ones unless set (null: those passes find nothing).
  void SetRecognizers(const ILeftoverRecognizers* r) { m_recognizers = r; }

  // Localization, then the recognition run; progress may be null.
  void StartRecognition(CProgressInterface* progress);
  // Localization only, then the rectangles as FillWithFoundRects gives them.
  void LocalizeAndFill(std::vector<varnok::Rect>& out);
  // The list as {left, top, right - left + 1, bottom - top + 1}.
  void FillWithFoundRects(std::vector<varnok::Rect>& out) const;
  // The list clipped to the page, as library rectangles.
  void StoreFoundRects(std::vector<varnok::Rect>& out) const;

  // The steps.
  void StartLocalization();
  void LocalizeInRect(const QZRECT& r, int maxWidth);
  void LocalizeInRectSt2(const QZRECT& r);
  void LocalizeInRectSt3(const QZRECT& r);
  void LocalizeInRectSt4(const QZRECT& r);
  // The next piece [a, b) of the profile from `from`; returns the next start
  // (length when no piece is left; a = b = -1 then).
  static int Scan(int from, int length, int threshold, const int16_t* profile, int& a, int& b);
  // Sums each run of positive differences into its first place and each
  // run of negative ones into its last place.
  static void FindEnds(int16_t* values, int n);
  void AddRectangle(QZRECT rect, bool merge);
  bool AddToSimilarRect(const QZRECT& rect);
  static bool CheckForRectCollision(const QZRECT& a, const QZRECT& b);
  void ReallocBuffer(std::unique_ptr<int16_t[]>& buffer, int& size, int needed);
  // Grows the rectangle list's room by 200 entries, keeping the entries.
  void ReallocateRects();

  void CallRecognize(CProgressInterface* progress);
  bool Recognize_noJoin();
  void Recognize_withJoin(int dAvg, CProgressInterface* progress);
  bool RecognizeInRect(CRect& r);
  static bool ShouldConnectRects(const QZRECT& a, const QZRECT& b, int limit);
  static CRect ConnectRectangles(const CRect& r, const QZRECT& q);
  void CheckAsToRemoveInRect(const CRect& r);
  int SearchAboveRect(const CRect& r) const;
  int FindStave(const CRect& r) const;
  int CalculateDistanceFromStave(const CPoint& p, int stave) const;
  varnok::Rect CreateSimileNetRect(const varnok::Rect& vr, int stave) const;
  void ConsumePiecesOfWholeNotes();
  void DeleteWholeNotesRectangles(const std::vector<varnok::Rect>& notes);
  void RecognizeRestsWithVarnok();
  void RecognizeTrillsWithVarnok();
  void RecognizeSingleDigitsWithVarnok();
  // Consumed entries leave the list; each freed place takes the last entry.
  void RemoveConsumed();

  std::vector<Entry>& Entries() { return m_rects; }
  const std::vector<Entry>& Entries() const { return m_rects; }
  // The digits the digit pass found: rectangle and value.
  struct Digit {
    varnok::Rect rect;
    int value;
  };
  const std::vector<Digit>& GetSingleDigits() const { return m_digits; }

 private:
  int StaveCount() const;
  // The stave's parameters on the page; null when the page has no such stave.
  CLocStaveParams* Params(int stave) const;
  // Removes entry i: the last entry takes its place.
  void RemoveAt(size_t i);

  CRLE* m_rle;
  CStaffCuts* m_cuts;
  const RECOGNIZED_PAGE_INFO* m_info;
  const PageDescr* m_descr;
  CLocPage* m_page;
  CEmfWholeNote* m_collector;
  std::unique_ptr<int16_t[]> m_row;
  int m_rowSize = 0;
  std::unique_ptr<int16_t[]> m_proj[3];
  int m_projSize[3] = {0, 0, 0};
  int m_mask = ~0;
  CRect m_pageRect;
  std::vector<Entry> m_rects;
  CLocRest* m_rest = nullptr;
  CLocWholeNote* m_wholeNote = nullptr;
  CLocDynamic* m_dynamic = nullptr;
  CLocMeasureRepeat m_measureRepeat;
  const ILeftoverRecognizers* m_recognizers;
  std::unique_ptr<ILeftoverRecognizers::Run> m_run;
  std::vector<Digit> m_digits;
};

// The page's stored (uncleaned) image in place of the working one while the
// object lives, with the run-length page rebuilt; the working image comes
// back at its end. Nothing changes on a page that has no stored image.
class CLocStoredImageInUse {
 public:
  explicit CLocStoredImageInUse(CLocPage* page);
  ~CLocStoredImageInUse();
  CLocStoredImageInUse(const CLocStoredImageInUse&) = delete;
  CLocStoredImageInUse& operator=(const CLocStoredImageInUse&) = delete;

 private:
  CLocPage* m_page;
  bool m_swapped = false;
};

// The page's leftover-object pass: a whole-note collector and a scan with
// the dynamics left to the dynamics stage; the scan's remaining rectangles
// into found (when given), then the collected whole notes into the staves.
void RecognizeLeftoverObjects(CLocPage& page, RECOGNIZED_PAGE_INFO* info, PageDescr* descr,
                              std::vector<varnok::Rect>* found, CProgressInterface* progress);

// The page's own leftover localizer as the page stages ask for it: with
// wholeNotes the whole notes it collects enter their staves once its run
// ends (the leftover pass); without, none are collected (the dynamics
// stage). A run that fails on the page finds nothing more.
std::unique_ptr<ILeftoverLocalizer> MakeLeftoverLocalizer(CLocPage& page, RECOGNIZED_PAGE_INFO* info,
                                                          PageDescr* descr, bool wholeNotes);
