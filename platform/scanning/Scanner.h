// Scanners, as the platform factory hands them out: the devices by name, and
// one page scanned from a device as rows of 8-bit grey pixels. This is the
// least that choosing a scanner needs; scanning widens it (modes, areas,
// resolutions) as it comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ScannedPage {
  int width = 0;   // pixels
  int height = 0;  // rows
  int dpi = 0;
  std::vector<uint8_t> grey;  // width * height, row by row, 0 black
};

class Scanner {
 public:
  virtual ~Scanner() = default;
  virtual std::vector<std::string> deviceNames() const = 0;
  // Scans one page; false, leaving the page alone, when there is no such
  // device or it has no page to give.
  virtual bool scanPage(int device, ScannedPage* page) = 0;
};

}  // namespace plat
