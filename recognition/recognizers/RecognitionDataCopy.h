// Runs the late page stages once more on a copy of the page state to find
// the ink that none of them explains, then puts the page back: the stages
// work on a clone of the page bitmap, and the staves and the run-length
// image are restored from copies taken before.
#pragma once

#include <memory>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocPage.h"
#include "varnok/Rect.h"

struct RECOGNIZED_PAGE_INFO;

class RecognitionDataCopy {
 public:
  RecognitionDataCopy(CLocPage& page, RECOGNIZED_PAGE_INFO& info, PageDescr& descr, BarlineRow* staveBars,
                      std::vector<varnok::Rect>& result);

  // store, run and restore: the result holds exactly the rectangles of the
  // ink left unrecognised; the page's staves and run-length image are as
  // before.
  void retrieveUnrecognizedSymbols();

  void store();
  void run();
  void restore();

  // Points the page image's bitmap at a clone for as long as it lives and
  // back at the page's own bitmap when it ends, however it ends.
  class BitmapSwap {
   public:
    BitmapSwap(IMGSTRUCT* image, char* clone);
    ~BitmapSwap();
    BitmapSwap(const BitmapSwap&) = delete;
    BitmapSwap& operator=(const BitmapSwap&) = delete;

   private:
    IMGSTRUCT* m_image;
    BITMAPINFO* m_bitmap;
    BYTE* m_bits;
    BYTE* m_topLine;
  };

 private:
  CLocPage& m_page;
  RECOGNIZED_PAGE_INFO& m_info;
  PageDescr& m_descr;
  BarlineRow* m_staveBars;
  std::shared_ptr<char[]> m_clone;
  std::unique_ptr<CLocStave> m_staves[CLocPage::kMaxStaves];
  int m_staveCount = 0;
  std::vector<varnok::Rect>& m_result;
};
