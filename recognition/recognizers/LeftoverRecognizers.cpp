// The leftover scan's recognisers above the page model, for one page run.
#include "recognition/recognizers/LeftoverRecognizers.h"

#include <list>
#include <memory>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocWholeNote.h"
#include "recognition/recognizers/CLocSingleDigits.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/recognizers/TrillRecognizer.h"
#include "recognition/recognizers/WholeNotesRecognitionCenter.h"

namespace {
// The page's whole-note collector as the whole-note search sees it.
class Collector : public IWholeNoteCollector {
 public:
  explicit Collector(CEmfWholeNote& collector) : m_collector(collector) {}
  void AddWholeNote(int stave, CLocWholeNote& note) override { m_collector.AddWholeNote(stave, note); }

 private:
  CEmfWholeNote& m_collector;
};

class PageRun : public ILeftoverRecognizers::Run {
 public:
  PageRun(CLocPage& page, const RECOGNIZED_PAGE_INFO& info) : m_page(page), m_info(info), m_digits(page) {}

  void RecognizeWholeNotes(const std::vector<varnok::Rect>& leftovers, CEmfWholeNote* collector,
                           std::vector<varnok::Rect>& notes) override {
    WholeNotesRecognitionCenter centre(m_page, m_info);
    centre.FoundRects() = leftovers;
    std::vector<WholeNotesRecognitionCenter::WholeNote> found;
    centre.Recognize(found);
    notes.clear();
    for (const auto& note : found) notes.push_back(note.rect);
    if (collector) {
      Collector adapter(*collector);
      WholeNotesRecognitionCenter::InsertToManager(found, adapter);
    }
  }

  varnok::SymbolData RecognizeTrill(const varnok::Rect& rect) override {
    // The page's flood fill over its black-and-white image, when the page
    // has one.
    if (orkenna::FloodFill* fill = m_page.GetFloodFill(); fill && m_page.GetFloodFillImage()) {
      TrillRecognizer trill(m_page, *fill, *m_page.GetFloodFillImage(), m_page.GetTextLines());
      return trill.Recognize(rect);
    }
    // Otherwise a library image is made once, from the image in use when the
    // first trill is asked for (the stored page image during the network
    // pass).
    if (!m_image) {
      const BITMAPINFO* bitmap = m_info.pageImage ? m_info.pageImage->bitmapInfo : nullptr;
      if (!bitmap) return varnok::SymbolData();
      m_image = RecogImg::toVarnokImage(bitmap);
      if (!m_image) return varnok::SymbolData();
      m_fill = std::make_unique<orkenna::FloodFill>(*m_image);
    }
    // The page's text lines keep letters of words from being read as trills.
    TrillRecognizer trill(m_page, *m_fill, *m_image, m_page.GetTextLines());
    return trill.Recognize(rect);
  }

  int RecognizeSingleDigit(const varnok::Rect& rect, int stave, CLocStaveParams& params) override {
    const size_t before = m_digits.GetDigits().size();
    if (!m_digits.Recognize(rect, stave, params) || m_digits.GetDigits().size() == before) return 0;
    return m_digits.GetDigits().back().digit;
  }

 private:
  CLocPage& m_page;
  const RECOGNIZED_PAGE_INFO& m_info;
  CLocSingleDigits m_digits;
  std::unique_ptr<varnok::Image> m_image;
  std::unique_ptr<orkenna::FloodFill> m_fill;
};
}  // namespace

std::unique_ptr<ILeftoverRecognizers::Run> LeftoverRecognizers::Start(CLocPage& page,
                                                                      const RECOGNIZED_PAGE_INFO& info) const {
  return std::make_unique<PageRun>(page, info);
}
