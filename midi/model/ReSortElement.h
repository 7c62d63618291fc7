// ReSortElement: moves the one element at `element` of a sequence
// [first, last) that is otherwise sorted by `less` to its sorted place.
// Comparisons are strict, so the element never passes an equal neighbour and
// the other elements keep their order. Inserting into a sorted list is then:
// put the new element at the front, ReSortElement(begin, end, begin, less).
//
// Works on bidirectional iterators (list iterators in the MIDI model); the
// values are rotated into place, so afterwards the iterators name positions,
// not the values they named before.
#pragma once

#include <algorithm>
#include <iterator>

template <class It, class Less>
void ReSortElement(It first, It last, It element, Less less) {
  if (element == last) return;
  // Backward: before every predecessor that the element is less than.
  It place = element;
  while (place != first && less(*element, *std::prev(place))) --place;
  if (place != element) {
    std::rotate(place, element, std::next(element));
    return;
  }
  // Forward: after every successor that is less than the element.
  It after = std::next(element);
  while (after != last && less(*after, *element)) ++after;
  if (after != std::next(element)) std::rotate(element, std::next(element), after);
}
