// Single digits 1 to 5 beside a stave (fingerings and tuplet numbers) among
// the rectangles of ink left unexplained on a page: position, size and text
// tests, then the library's single-digit network. The digits found are kept
// in the order found.
#pragma once

#include <list>
#include <vector>

#include "varnok/Rect.h"

class CLocPage;
class CLocStaveParams;
class CLineResults;

class CLocSingleDigits {
 public:
  struct Digit {
    varnok::Rect rect;
    int digit;  // 1 to 5
  };

  // textLines: the page's text recogniser's lines, null on a page without
  // text recognition (no digit is then recognised).
  explicit CLocSingleDigits(const CLocPage& page, const std::list<CLineResults>* textLines = nullptr)
      : m_page(page), m_textLines(textLines) {}
  void SetTextLines(const std::list<CLineResults>* textLines) { m_textLines = textLines; }

  // True when the rectangle on the stave holds a digit, which is added.
  bool Recognize(const varnok::Rect& rect, int stave, CLocStaveParams& params);
  void Clear() { m_digits.clear(); }
  const std::vector<Digit>& GetDigits() const { return m_digits; }

  // The tests of Recognize.
  // No clef or key signature of the stave shares a column with the rectangle.
  bool TestPosition(const varnok::Rect& r, int stave) const;
  bool TestDimensions(const varnok::Rect& r, const CLocStaveParams& params) const;
  // The rectangle lies on a recognised word (or there is no text recognition).
  bool IsOnTextLine(const varnok::Rect& r) const;
  // The network's square around the rectangle's middle; empty when it
  // leaves the page.
  varnok::Rect PrepareNetRect(const varnok::Rect& r) const;

 private:
  const CLocPage& m_page;
  const std::list<CLineResults>* m_textLines;
  std::vector<Digit> m_digits;
};
