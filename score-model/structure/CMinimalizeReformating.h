// CMinimalizeReformating: keeps a part's line breaks across a change of its
// page templates, indents or margins. Prepare records, line by line, the
// width each laid-out line had for its bars and the current widths of those
// bars; Reformat, after the change, lays the part out again and gives each
// recorded line's bars the same shares of the width the line holding them
// now has, so that the same bars end up on the same lines.
#pragma once

#include <vector>

class CPart;
class CProgressInterface;
class CScoreOperator;
class CSystemManager;

class CMinimalizeReformating {
 public:
  // One recorded line: the width left for its bars and their widths.
  struct CMRSystem {
    CMRSystem() = default;
    CMRSystem(const CMRSystem& other) = default;
    CMRSystem& operator=(const CMRSystem& other) = default;
    int m_nWidth = 0;
    // The room the bars' clefs and signatures took on the line; the widths
    // are the bars' shares of the rest.
    int m_nZones = 0;
    std::vector<int> m_Widths;
  };

  // progress may be null.
  CMinimalizeReformating(CProgressInterface* progress, CPart* part);
  CMinimalizeReformating(const CMinimalizeReformating&) = delete;
  CMinimalizeReformating& operator=(const CMinimalizeReformating&) = delete;

  // With relayout the part is laid out first (not as the long view); then
  // every line of every page is recorded in order.
  void Prepare(bool relayout);
  // Each recorded line's bars, from the first bar on, are resized to their
  // recorded shares times (the width the line now holding the line's first
  // bar has for shares / the recorded one), after laying the part out
  // again; the clefs and signatures keep their room, so the bars fill the
  // line again. One progress step per line.
  void Reformat(CScoreOperator* op);

  const std::vector<CMRSystem>& GetSystems() const { return m_Systems; }

 private:
  CProgressInterface* m_pProgress;
  CPart* m_pPart;
  CSystemManager* m_pSystemManager;
  std::vector<CMRSystem> m_Systems;
};
