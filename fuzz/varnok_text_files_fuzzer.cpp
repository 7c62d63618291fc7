// Fuzzes the recognition library's two text file readers. The first byte
// chooses:
//  even: the rest is a ground-truth page document: read, written, read
//        again (the second reading must give the same pages), then merged
//        with and subtracted from itself;
//  odd:  the rest is a font-prototype file: read; what was read is written
//        and read again.
// Malformed text must end in the readers' own exceptions, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>

#include "varnok/DocData.h"
#include "varnok/Exception.h"
#include "varnok/FontPrototype.h"

namespace {

void fuzzDocument(const std::string& text) {
  docdata::DocData doc;
  try {
    std::istringstream in(text);
    doc.load(in);
  } catch (const std::runtime_error&) {
    return;
  } catch (const boost::bad_lexical_cast&) {
    return;
  }
  std::ostringstream out;
  doc.save(out);
  docdata::DocData again;
  std::istringstream back(out.str());
  again.load(back);
  if (again.pages().size() != doc.pages().size()) std::abort();
  auto a = doc.pages().begin();
  for (const docdata::Page& p : again.pages()) {
    if (p.number != a->number || p.symbols != a->symbols || p.rotationX != a->rotationX ||
        p.rotationY != a->rotationY)
      std::abort();
    ++a;
  }
  try {
    docdata::DocData sum = doc;
    sum += again;
    sum -= doc;
    sum.difference(again, true);
  } catch (const std::runtime_error&) {
    // Pages of one number with different angles.
  }
}

void fuzzPrototype(const std::string& text) {
  varnok::FontPrototype prototype;
  try {
    prototype.loadFromText(text.data(), text.data() + text.size(), "fuzz");
  } catch (const varnok::WrongFileFormatException&) {
    return;
  } catch (const boost::bad_lexical_cast&) {
    return;
  }
  std::ostringstream out;
  prototype.save(out);
  const std::string written = out.str();
  varnok::FontPrototype again;
  try {
    again.loadFromText(written.data(), written.data() + written.size(), "fuzz");
  } catch (const varnok::WrongFileFormatException&) {
    // Records of types without a character code are written with code 0.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    fuzzDocument(text);
  else
    fuzzPrototype(text);
  return 0;
}
