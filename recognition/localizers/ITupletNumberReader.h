// Where the tuplets of a page read their numbers, above the page model: the
// characters of the page's text recognition, the single digits the page has
// kept, and a one-character reading of a rectangle of the page image. The
// text recognition implements it; a page without one reads no tuplet numbers,
// so only tuplets whose number is not read (half brackets) are kept there.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/CRect.h"
#include "varnok/Rect.h"

class ITupletNumberReader {
 public:
  // One recognised character (or word) with its rectangle on the page.
  struct TChar {
    CRect rect{0, 0, 0, 0};
    std::string text;
  };
  // One single digit kept by the page.
  struct TDigit {
    varnok::Rect rect;
    int value = 0;
  };

  virtual ~ITupletNumberReader() = default;
  // The characters of the page's text lines, line by line in reading order.
  virtual void GetPageCharacters(std::vector<TChar>& out) const = 0;
  // The single digits of the page in the order they were found.
  virtual void GetSingleDigits(std::vector<TDigit>& out) const = 0;
  // The rectangle read as one character, without separating its ink into
  // blobs; the results in the reader's order.
  virtual void ReadRect(const CRect& r, std::vector<TChar>& out) const = 0;
  // The rectangle read by the digit network, which knows the ten digits
  // only (it names one for any ink); -1 when there is no network to ask.
  virtual int ReadDigit(const CRect&) const { return -1; }
};
