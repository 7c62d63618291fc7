// CDurString: the rhythm of a run of duration chunks as text, two
// characters a chunk: the note value ('A' + code - 1 for a note: 'A' breve,
// 'B' whole, 'C' half, 'D' quarter ...; 'a' + code - 1 for a rest), then
// '0' + dots. Automatic tuplet detection matches such strings.
#pragma once

#include <string>

class CDurString : public std::string {
 public:
  void Add(bool rest, int code, int dots) {
    push_back(static_cast<char>((rest ? 96 : 64) + code));
    push_back(static_cast<char>('0' + dots));
  }
};
