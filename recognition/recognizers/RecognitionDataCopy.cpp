#include "recognition/recognizers/RecognitionDataCopy.h"

#include "recognition/driver/CRLE.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/recognizers/RecogImg.h"

RecognitionDataCopy::RecognitionDataCopy(CLocPage& page, RECOGNIZED_PAGE_INFO& info, PageDescr& descr,
                                         BarlineRow* staveBars, std::vector<varnok::Rect>& result)
    : m_page(page), m_info(info), m_descr(descr), m_staveBars(staveBars), m_result(result) {}

void RecognitionDataCopy::retrieveUnrecognizedSymbols() {
  store();
  run();
  restore();
}

void RecognitionDataCopy::store() {
  const IMGSTRUCT* image = m_info.pageImage;
  m_clone = image && image->bitmapInfo ? RecogImg::cloneBitmap(image->bitmapInfo) : nullptr;
  const CLocPage& page = m_page;
  m_staveCount = 0;
  while (m_staveCount < CLocPage::kMaxStaves && page.GetLocStave(m_staveCount)) {
    const int n = m_staveCount;
    m_staves[n] = std::make_unique<CLocStave>(&m_page, n);
    *m_staves[n] = *page.GetLocStave(n);
    ++m_staveCount;
  }
}

void RecognitionDataCopy::run() {
  // The stages erase what they recognise from the bitmap: they get the
  // clone, and the page keeps its own bitmap whatever ends the run.
  BitmapSwap swap(m_info.pageImage, m_clone.get());
  m_page.CorrectStemsAssignment();
  m_page.RecognizeFirstBeams();
  m_page.ManageBeams();
  m_page.RecognizeStems();
  m_page.ManageStems();
  m_page.RecognizeGraceNotes();
  m_page.RecognizeTABNumbers(&m_info, &m_descr, m_staveBars, nullptr);
  m_page.RecognizeOttavas(&m_descr, nullptr);
  m_page.RemoveFromImage(&m_info, &m_descr);
  // The ink left is only localised: its rectangles are the result, and no
  // recogniser runs on them, so that no rest, whole note, arpeggio or digit
  // of the copy reaches the page's managers.
  CEmfWholeNote wholeNotes(m_page.GetStaffCuts(), &m_page);
  CLocLostLocalizer leftovers(m_page.GetRLE(), m_page.GetStaffCuts(), &m_info, &m_descr, &m_page, &wholeNotes);
  leftovers.SetMask(leftovers.GetMask() & ~(CLocLostLocalizer::kBit20 | CLocLostLocalizer::kDynamics));
  leftovers.LocalizeAndFill(m_result);
}

void RecognitionDataCopy::restore() {
  // What the run left on the page model is of the copy: the remover still
  // points into the clone, which goes with this object.
  m_page.ClearLocRemover();
  m_page.m_mgrBeam.Clear();
  m_page.m_tabRecognizer.Clear();
  m_page.GetOttava().Clear();
  m_page.ClearStoredBmp();
  const IMGSTRUCT* image = m_info.pageImage;
  if (image && image->bitmapInfo) {
    const BITMAPINFOHEADER& h = image->bitmapInfo->bmiHeader;
    const int width = h.biWidth, height = h.biHeight;
    const int rowBytes = (width + 31) / 32 * 4;
    TiffStruct tiff{uint16_t(width), uint16_t(height), uint16_t(rowBytes), uint32_t(rowBytes) * uint32_t(height), 1};
    m_page.GetRLE()->RegenerateRLE(&tiff, image->bits);
  }
  for (int n = 0; n < m_staveCount; ++n) *m_page.GetLocStave(n) = *m_staves[n];
}

RecognitionDataCopy::BitmapSwap::BitmapSwap(IMGSTRUCT* image, char* clone)
    : m_image(clone ? image : nullptr),
      m_bitmap(image ? image->bitmapInfo : nullptr),
      m_bits(image ? image->bits : nullptr),
      m_topLine(image ? image->topLine : nullptr) {
  if (!m_image) return;
  auto* info = reinterpret_cast<BITMAPINFO*>(clone);
  m_image->bitmapInfo = info;
  m_image->bits = reinterpret_cast<BYTE*>(clone) + (m_bits - reinterpret_cast<BYTE*>(m_bitmap));
  m_image->topLine = reinterpret_cast<BYTE*>(clone) + (m_topLine - reinterpret_cast<BYTE*>(m_bitmap));
}

RecognitionDataCopy::BitmapSwap::~BitmapSwap() {
  if (!m_image) return;
  m_image->bitmapInfo = m_bitmap;
  m_image->bits = m_bits;
  m_image->topLine = m_topLine;
}
