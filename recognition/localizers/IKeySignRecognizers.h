// The key-signature searches that sit above the page model. The key-signature
// manager asks them to fill its six candidate tables; a page without them
// (none installed) keeps only the key signatures the driver handed in.
#pragma once

#include "recognition/localizers/KeySignature.h"

class CLocPage;

class IKeySignRecognizers {
 public:
  static constexpr int kTables = 6;
  static constexpr int kCapacity = 128;
  // The tables in their order of resolution.
  enum Table { TrebleSharps, TrebleFlats, BassSharps, OtherFlats, CClefSharps, Naturals };

  virtual ~IKeySignRecognizers() = default;
  // Runs the six searches over every stave of the page and fills each table
  // (at most kCapacity candidates) and its count.
  virtual void FindKeySignatures(CLocPage& page, KeySignature (*tables)[kCapacity], int* counts) const = 0;
};
