// CPalSavedState: one score document's palette state, travelling inside the
// score record after the document's properties: the mode flags, which of
// the 174 palette commands are checked, the five custom values and where
// the seven palettes and eighteen fly-outs float.
//
// Stream (every number big-endian): valid (1 byte: 1, or 0 and nothing
// follows); flags (4); count 174 (4) and a byte per command (1 checked);
// count 5 (4) and five 2-byte custom values; count 7 (4) and per palette a
// visible byte followed, when visible, by left and top (4 bytes each);
// count 18 (4) and the fly-outs likewise. A state read with another count
// is read to its end, so that the file goes on correctly, but is marked not
// valid; a damaged count never makes the reader run past the stream.
#pragma once

#include <cstdint>

class CQVFLoader;
class CQVFSaver;

class CPalSavedState {
 public:
  enum { kCommands = 174, kCustoms = 5, kPalettes = 7, kFlyOuts = 18 };

  struct WindowPos {
    bool visible = false;
    int32_t left = 0;
    int32_t top = 0;
  };

  // Not valid, nothing checked, everything hidden.
  CPalSavedState();

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

  bool m_bValid;
  uint8_t m_checked[kCommands];
  uint16_t m_customs[kCustoms];
  WindowPos m_barPos[kPalettes];
  WindowPos m_subPos[kFlyOuts];
  uint32_t m_nFlags;
};
