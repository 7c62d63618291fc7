// Fuzzes the drum-set templates reader: the input is read as a templates
// file; every template read is looked up by its map, drawn in the drum-set
// grid for each number of staff lines (into a bitmap), saved and read back,
// which must give the same templates (keys the format cannot hold become
// none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "fuzz/FuzzFolders.h"
#include "ui/CDrumSetDlg.h"
#include "ui/CDrumSetTemplates.h"

namespace {

bool Storable(unsigned char key) { return key <= 127 && key != 32 && (key < 9 || key > 13); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FuzzUserFolder() + "fuzz-templates.dat";
  const std::string again = FuzzUserFolder() + "fuzz-templates-again.dat";
  WriteFuzzFile(file, data, size);

  CDrumSetTemplates templates;
  templates.LoadFromFile(file.c_str());

  std::vector<uint8_t> pixels(size_t(480) * 392 * 4, 255);
  CBitmap bitmap;
  bitmap.Mac_CreateBitmap(480, 392, pixels.data());
  CDC dc;
  dc.Mac_CreateBitmapDC(&bitmap);
  for (auto& entry : templates.m_map) {
    if (templates.FindByDrumSet(entry.second.m_map).empty()) std::abort();
    for (int lines = 1; lines <= CDrumSet::kRows; ++lines) {
      CDrumStatic grid;
      grid.Init(&entry.second.m_map, lines);
      grid.OnDraw(&dc);
    }
  }
  dc.DeleteDC();

  if (!templates.SaveToFile(again.c_str())) return 0;
  CDrumSetTemplates read;
  if (read.LoadFromFile(again.c_str()) != CDrumSetTemplates::kRead) std::abort();
  if (read.m_map.size() > templates.m_map.size()) std::abort();
  for (const auto& entry : read.m_map) {
    const auto original = templates.m_map.find(entry.first);
    if (original == templates.m_map.end()) std::abort();
    for (int k = 0; k < CDrumSet::kRows * CDrumSet::kPositions; ++k) {
      const unsigned char was = original->second.m_map.m_map[k / 25][k % 25];
      const unsigned char now = entry.second.m_map.m_map[k / 25][k % 25];
      if (now != (Storable(was) ? was : 0)) std::abort();
    }
  }
  return 0;
}
