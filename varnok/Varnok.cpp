/*
 * Holds the page images and the trained networks and answers questions about rectangles of the
 * page. Only the first source image is consulted. Single symbols go through ask() to one network,
 * while text and separate symbols first have the rectangle split into ink components by a
 * VerScanner. Without a page or the needed network the queries return a default or zero result or
 * leave the output list as it was. Networks outlive a change of page.
 */
#include "varnok/Varnok.h"

#include <algorithm>

#include "varnok/TextSymbolRecognizer.h"
#include "varnok/VerScanner.h"

namespace varnok {

Varnok::Varnok() = default;

// The character, notehead and digit networks stay unloaded here; until loadNets() is called,
// recognizeDigit() and recognizeTextSymbol() return default results and recognizeTextSymbols()
// adds nothing.
Varnok::Varnok(const ImageList& images, ProgressReporter* reporter)
    : m_sourceImages(images),
      m_reporter(reporter),
      m_allNet(false),
      m_dotNet(true),
      m_flagNet(true),
      m_musicalSymbolsNet(true),
      m_noteheadsNet(false),
      m_netDigits(false),
      m_timeSignNumbersNet(true),
      m_trillNet(true),
      m_restsNet(true),
      m_semicircleTimeSignNet(true),
      m_shortTieNet(true),
      m_simileMarkNet(true),
      m_singleDigitsNet(true),
      m_solidNoteheadsNet(true),
      m_stemMiddlesNet(true),
      m_stemNotesLinesNet(true),
      m_stemNotesSpacesNet(true),
      m_pedalsNet(true),
      m_wholeNotesOnLineNet(true),
      m_wholeNotesOnSpaceNet(true),
      m_wholeNotesNet(true) {}

Varnok::Varnok(std::shared_ptr<Image>& image, ProgressReporter* reporter)
    : m_reporter(reporter),
      m_allNet(true),
      m_dotNet(true),
      m_flagNet(true),
      m_musicalSymbolsNet(true),
      m_noteheadsNet(true),
      m_netDigits(true),
      m_timeSignNumbersNet(true),
      m_trillNet(true),
      m_restsNet(true),
      m_semicircleTimeSignNet(true),
      m_shortTieNet(true),
      m_simileMarkNet(true),
      m_singleDigitsNet(true),
      m_solidNoteheadsNet(true),
      m_stemMiddlesNet(true),
      m_stemNotesLinesNet(true),
      m_stemNotesSpacesNet(true),
      m_pedalsNet(true),
      m_wholeNotesOnLineNet(true),
      m_wholeNotesOnSpaceNet(true),
      m_wholeNotesNet(true) {
  m_sourceImages.push_back(image);
}

Varnok::~Varnok() = default;

// The networks are kept, so the next page needs no new reading of weights. The reporter is dropped
// along with the images, and setSourceImage() therefore leaves the object without one.
void Varnok::clear() {
  m_sourceImages.clear();
  m_images.clear();
  m_pages.clear();
  m_reporter = nullptr;
}

void Varnok::setSourceImage(std::shared_ptr<Image>& image) {
  clear();
  m_sourceImages.push_back(image);
}

void Varnok::loadNets() {
  LearnedNet* const order[] = {
      &m_allNet,           &m_musicalSymbolsNet,  &m_noteheadsNet,       &m_dotNet,
      &m_netDigits,        &m_timeSignNumbersNet, &m_flagNet,            &m_trillNet,
      &m_restsNet,         &m_shortTieNet,        &m_simileMarkNet,      &m_singleDigitsNet,
      &m_solidNoteheadsNet, &m_stemMiddlesNet,    &m_stemNotesLinesNet,  &m_stemNotesSpacesNet,
      &m_pedalsNet,        &m_semicircleTimeSignNet, &m_wholeNotesOnLineNet, &m_wholeNotesOnSpaceNet,
      &m_wholeNotesNet,
  };
  // Loaded networks are skipped, so repeated calls are cheap, and one whose file was absent gets
  // another try. A new network has to be added here and in networks().
  for (LearnedNet* net : order)
    if (!net->isLoaded()) net->load();
}

// The pointer is borrowed from m_sourceImages and must not be kept across clear() or
// setSourceImage().
const Image* Varnok::page() const {
  if (m_sourceImages.empty() || !m_sourceImages.front()) return nullptr;
  return m_sourceImages.front().get();
}

// An unloaded network or an absent page yields a default SymbolData, so the callers always have an
// object to wrap and return no null pointer.
SymbolData Varnok::ask(const LearnedNet& net, const Rect& r) const {
  SymbolData result;
  const Image* image = page();
  if (net.isLoaded() && image) net.forward(*image, r, result);
  return result;
}

std::shared_ptr<SymbolData> Varnok::recognizeDigit(const Rect& r) const {
  return std::make_shared<SymbolData>(ask(m_netDigits, r));
}

std::shared_ptr<SymbolData> Varnok::recognizeTextSymbol(const Rect& r) const {
  return std::make_shared<SymbolData>(ask(m_allNet, r));
}

std::shared_ptr<SymbolData> Varnok::recognizeSymbol(const Rect& r) const {
  return std::make_shared<SymbolData>(ask(m_musicalSymbolsNet, r));
}

void Varnok::recognizeTextSymbols(const Rect& r, SymbolList& out, unsigned count) const {
  if (!m_allNet.isLoaded() || !page()) return;
  VerScanner scanner(m_sourceImages.front(), r);
  scanner.run();
  // The recognizer stores only a reference to the components, so they have to outlive it. Declared
  // before it, they are destroyed after it.
  std::unique_ptr<VerScanner::Objects> components(scanner.releaseObjects());
  TextSymbolRecognizer recognizer(m_sourceImages.front(), r, m_allNet, *components, out, count, m_reporter);
  recognizer.run();
}

// Needs no network. The bounding boxes are appended, so earlier entries of the list stay.
void Varnok::findSeparateSymbols(const Rect& r, std::vector<Rect>& out) const {
  if (!page()) return;
  VerScanner scanner(m_sourceImages.front(), r);
  scanner.run();
  std::unique_ptr<VerScanner::Objects> components(scanner.releaseObjects());
  for (const auto& component : *components) {
    Rect bounds;
    component->findMinimumBoundingRectangle(bounds);
    out.push_back(bounds);
  }
}

int Varnok::countBlackPixels(const Rect& r) const {
  const Image* image = page();
  if (!image || image->isNull()) return 0;
  // Clipping keeps the reads inside the image: columns -5 up to an end of 5 become 0 to 4. A
  // rectangle wholly outside leaves an empty range and counts 0.
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.xEnd(), image->getWidth()), y1 = std::min(r.yEnd(), image->getHeight());
  int count = 0;
  // Only channel 0 is read, and 170 counts as black while 171 does not. This 171 is a pixel value,
  // unrelated to the Rejected symbol type.
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y)
      if (*image->data(x, y, 0) < 171) ++count;
  return count;
}

// The pointers lead to members of this object and are valid only while it lives. Unloaded networks
// are listed too, so check isLoaded() before using one.
std::vector<const LearnedNet*> Varnok::networks() const {
  return {&m_allNet,           &m_dotNet,             &m_flagNet,
          &m_musicalSymbolsNet, &m_noteheadsNet,      &m_netDigits,
          &m_timeSignNumbersNet, &m_trillNet,         &m_restsNet,
          &m_semicircleTimeSignNet, &m_shortTieNet,   &m_simileMarkNet,
          &m_singleDigitsNet,  &m_solidNoteheadsNet,  &m_stemMiddlesNet,
          &m_stemNotesLinesNet, &m_stemNotesSpacesNet, &m_pedalsNet,
          &m_wholeNotesOnLineNet, &m_wholeNotesOnSpaceNet, &m_wholeNotesNet};
}

}  // namespace varnok
