// The pages of the recognition corpus, as the driver's corpus tests walk
// them.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// The names (without ".tif") of the page images in a folder of the corpus
// (its pages by default), sorted.
inline std::vector<std::string> CorpusPageNames(const std::string& corpus, const std::string& folder = "pages") {
  std::vector<std::string> out;
  if (DIR* d = opendir((corpus + "/" + folder).c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}
