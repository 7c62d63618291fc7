// Test helpers for the score window: a score's native bytes (to compare a
// score before an edit and after its undo) and the score view of a document
// (its first view that is not the page-image pane).
#pragma once

#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/structure/CScore.h"

inline std::vector<char> ScoreBytes(CScore* score) {
  CQVFSaver saver{CString("")};
  score->Save(saver, false);
  char* data = nullptr;
  const int n = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (n > 0 ? n : 0));
  delete[] data;
  return bytes;
}

inline COrkenna4View* ScoreViewOf(COrkenna4Doc* doc) {
  POSITION pos = doc->GetFirstViewPosition();
  while (pos != nullptr) {
    auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
    if (v != nullptr && !v->IsImagePane()) return v;
  }
  return nullptr;
}
