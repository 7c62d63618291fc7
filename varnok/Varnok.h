// The one object through which the recognition code uses the library on a
// page: it holds the page image (source image 0, an 8-bit grey image with
// dark ink) and the twenty-one trained networks, and answers one recognise
// request per network with the class the network sees in a rectangle of the
// page. A network that is not loaded, a missing page and an empty rectangle
// all give an all-zero answer (NoSymbol, surety 0, empty rectangle).
//
// One facade per page and worker: the networks write into themselves while
// they run, so a facade is never shared between threads. Only the weight
// arrays are shared, read-only.
#pragma once

#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "varnok/ComplexSymbolData.h"
#include "varnok/Image.h"
#include "varnok/Page.h"
#include "varnok/ProgressReporter.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"
#include "varnok/TrainedNets.h"

namespace varnok {

class Varnok : private boost::noncopyable {
 public:
  using ImageList = std::vector<std::shared_ptr<Image>>;
  using SymbolList = std::vector<std::shared_ptr<ComplexSymbolData>>;

  // No image, no reporter, no network loaded: what the recognition driver uses.
  Varnok();
  // Loads every network at once except AllNet, NoteheadsNet and NetDigits.
  Varnok(const ImageList& images, ProgressReporter* reporter);
  // Loads all twenty-one networks, then takes the image as source image 0.
  Varnok(std::shared_ptr<Image>& image, ProgressReporter* reporter);
  virtual ~Varnok();

  // Empties the image and page lists and forgets the reporter.
  void clear();
  // clear(), then the image becomes source image 0.
  void setSourceImage(std::shared_ptr<Image>& image);
  // Loads every network not loaded yet, in the fixed order; a malformed
  // weight array throws FileReadException, the networks before it stay loaded.
  void loadNets();

  SymbolData recognizeDot(const Rect& r) const { return ask(m_dotNet, r); }
  SymbolData recognizeFlag(const Rect& r) const { return ask(m_flagNet, r); }
  SymbolData recognizeNotehead(const Rect& r) const { return ask(m_noteheadsNet, r); }
  SymbolData recognizeSolidNotehead(const Rect& r) const { return ask(m_solidNoteheadsNet, r); }
  SymbolData recognizeStemMiddle(const Rect& r) const { return ask(m_stemMiddlesNet, r); }
  SymbolData recognizeStemNoteOnLine(const Rect& r) const { return ask(m_stemNotesLinesNet, r); }
  SymbolData recognizeStemNoteOnSpace(const Rect& r) const { return ask(m_stemNotesSpacesNet, r); }
  SymbolData recognizeWholeNote(const Rect& r) const { return ask(m_wholeNotesNet, r); }
  SymbolData recognizeWholeNoteOnLine(const Rect& r) const { return ask(m_wholeNotesOnLineNet, r); }
  SymbolData recognizeWholeNoteOnSpace(const Rect& r) const { return ask(m_wholeNotesOnSpaceNet, r); }
  SymbolData recognizeRest(const Rect& r) const { return ask(m_restsNet, r); }
  SymbolData recognizeTrill(const Rect& r) const { return ask(m_trillNet, r); }
  SymbolData recognizePedal(const Rect& r) const { return ask(m_pedalsNet, r); }
  SymbolData recognizeShortTie(const Rect& r) const { return ask(m_shortTieNet, r); }
  SymbolData recognizeSimileMark(const Rect& r) const { return ask(m_simileMarkNet, r); }
  SymbolData recognizeSingleDigit(const Rect& r) const { return ask(m_singleDigitsNet, r); }
  SymbolData recognizeSemicircleTimeSign(const Rect& r) const { return ask(m_semicircleTimeSignNet, r); }
  SymbolData recognizeTimeSignNumber(const Rect& r) const { return ask(m_timeSignNumbersNet, r); }
  std::shared_ptr<SymbolData> recognizeDigit(const Rect& r) const;
  std::shared_ptr<SymbolData> recognizeTextSymbol(const Rect& r) const;
  std::shared_ptr<SymbolData> recognizeSymbol(const Rect& r) const;

  // Scans r for ink components and appends the recognised characters to out,
  // count candidates each; nothing when AllNet is not loaded.
  void recognizeTextSymbols(const Rect& r, SymbolList& out, unsigned count) const;
  // The bounding rectangle of every ink component of r, in the scan's order.
  void findSeparateSymbols(const Rect& r, std::vector<Rect>& out) const;
  // Samples at most 170 of source image 0 inside r (clipped to the image).
  int countBlackPixels(const Rect& r) const;

  const ImageList& sourceImages() const { return m_sourceImages; }
  ProgressReporter* reporter() const { return m_reporter; }
  const AllNet& allNet() const { return m_allNet; }
  // Every network in the order of the members (for callers that check them).
  std::vector<const LearnedNet*> networks() const;

 private:
  // Source image 0, or null when there is none.
  const Image* page() const;
  SymbolData ask(const LearnedNet& net, const Rect& r) const;

  ImageList m_sourceImages;
  ImageList m_images;
  std::vector<std::shared_ptr<Page>> m_pages;
  ProgressReporter* m_reporter = nullptr;

  AllNet m_allNet;
  DotNet m_dotNet;
  FlagNet m_flagNet;
  MusicalSymbolsNet m_musicalSymbolsNet;
  NoteheadsNet m_noteheadsNet;
  NetDigits m_netDigits;
  TimeSignNumbersNet m_timeSignNumbersNet;
  TrillNet m_trillNet;
  RestsNet m_restsNet;
  SemicircleTimeSignNet m_semicircleTimeSignNet;
  ShortTieNet m_shortTieNet;
  SimileMarkNet m_simileMarkNet;
  SingleDigitsNet m_singleDigitsNet;
  SolidNoteheadsNet m_solidNoteheadsNet;
  StemMiddlesNet m_stemMiddlesNet;
  StemNotesLinesNet m_stemNotesLinesNet;
  StemNotesSpacesNet m_stemNotesSpacesNet;
  PedalsNet m_pedalsNet;
  WholeNotesOnLineNet m_wholeNotesOnLineNet;
  WholeNotesOnSpaceNet m_wholeNotesOnSpaceNet;
  WholeNotesNet m_wholeNotesNet;
};

}  // namespace varnok
