// The entry of the library's text-line pipeline: recognises every vertical
// object of a page as one character with the character network, joins the
// pieces of characters that arrive apart (the dot of an i, the strokes of a
// double quote, the dots of a colon or semicolon) and has the text-line
// isolator group the characters into words and lines. After run, `symbols`
// holds one symbol per object (minus the joined pieces) and `lines` the
// text lines top to bottom.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "varnok/LearnedNet.h"
#include "varnok/RecogTask.h"
#include "varnok/TextLine.h"
#include "varnok/VerObject.h"

namespace varnok {

class TextLinesRecognizer : public RecogTask {
 public:
  using Objects = std::list<std::shared_ptr<VerObject>>;
  using Symbols = std::vector<std::shared_ptr<SymbolData>>;

  // objects is the caller's and must outlive the recognizer. Loads the
  // character network.
  TextLinesRecognizer(std::shared_ptr<Image> image, Objects& objects, ProgressReporter* reporter);
  ~TextLinesRecognizer() override;

  // recognizeSymbols, then isolateLines; true.
  bool run() override;
  void loadNets();
  void recognizeSymbols();
  // The best answer of the networks for the rectangle of the page image.
  std::shared_ptr<SymbolData> recognizeSymbol(const Rect& rect) const;
  void joinSplittedSymbols();
  void isolateLines();
  // Works on local copies only: no effect.
  void assignToLines(Symbols& symbols);

  const Symbols& getSymbols() const { return m_symbols; }
  Symbols& getSymbols_() { return m_symbols; }
  // Null before the first run.
  const TextLines* getLines() const { return m_lines.get(); }
  // The networks a symbol is recognised with (the character network).
  std::vector<std::unique_ptr<LearnedNet>>& getNets() { return m_nets; }

 private:
  Objects& m_objects;
  Symbols m_symbols;
  std::unique_ptr<TextLines> m_lines;
  std::vector<std::unique_ptr<LearnedNet>> m_nets;
};

}  // namespace varnok
