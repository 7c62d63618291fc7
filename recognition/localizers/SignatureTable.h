// The signature table of the page stages: one column per measure holding the
// clef, key and time codes of every stave and their boxes, and the walk that
// fills the columns after the stave starts.
#pragma once

#include <cstdint>

#include "recognition/driver/PageRecords.h"

class CRecogRoutines;

// One measure column: clef, key and time codes of 100 staves, then per stave
// the clef box, seven key-accidental boxes and the time-signature box.
struct SignatureColumn {
  int16_t clefs[100];
  int16_t keys[100];
  int16_t times[100];
  QZRECT rects[100][9];
};
static_assert(sizeof(SignatureColumn) == 7800, "a signature column is 7800 bytes");

// Column 0 of a stave: its clef, key and their boxes at the stave start
// (keyBoxes: the key's accidentals, left to right).
void RecordStaveStart(SignatureColumn& column, int stave, int clefKind, const QZRECT& clefBox, int key,
                      const QZRECT* keyBoxes);

// From column 0 (filled at the stave starts): the systems vote on the time
// signatures at the stave starts; then every later measure column takes over
// the column before it, and from the second measure of a five-line stave on
// a key change or a time signature is looked for right of the measure's
// barline; the systems vote on each column's time signatures. The changes
// found reach the routines' page notation. buffers are the
// stages' eleven trace buffers (buffer 8 the staves' records of 2048 bytes).
void FindSignatureChanges(CRecogRoutines& routines, SignatureColumn* columns, int columnCount, PageDescr* page,
                          BarlineRow* staveBars, int16_t* (*buffers)[11], bool withStarts = true);

// The systems' vote on the time signatures at the stave starts (column 0).
void FindStartTimeSignatures(CRecogRoutines& routines, SignatureColumn* columns, PageDescr* page,
                             int16_t* (*buffers)[11]);

// The right edge of a stave's start symbols in column 0: its time signature,
// else its key's last accidental, else its clef (0 with none of them).
int StartSymbolsRight(const SignatureColumn& start, int stave);

// The music of a system starts right of the widest start symbols of its
// staves: every stave's opening barline entry takes that right edge, so the
// first measure's searches begin after the clef, key and time signature; the
// header's first stage measure is the entry after the walks' first.
void SetSystemStarts(const SignatureColumn& start, PageDescr* page, BarlineRow* staveBars);
