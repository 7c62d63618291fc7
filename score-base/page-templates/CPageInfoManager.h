// CPageInfoManager: the page templates of one part: four position templates
// (normal, first, left-hand and right-hand page), the templates of the
// recognised page images, and the mode that picks a template for the n-th
// page when the part is broken into pages.
//
// Modes: 0 the recognised template of the page (the last for later pages);
// 1 the normal page; 2 the first page, then normal pages; 3 left-hand and
// right-hand pages alternating from a left-hand one; 4 the first page, then
// right-hand and left-hand pages; 5 the recognised template fitted to the
// manager's paper. Modes 0 and 5 without recognised templates use the
// normal-page template; any other mode a default template.
#pragma once

#include <vector>

#include "score-base/page-templates/CPageInfo.h"

class CPageInfoManager {
 public:
  // No recognised templates; position templates from the preferences.
  CPageInfoManager();

  // Mode 1; paper form and orientation from preferences 50 and 51, and the
  // four position templates from the default table for that paper when the
  // preferences name one (Letter, A4 or Legal; portrait or landscape).
  void SetDefault();

  CPageInfo GetPageAtPosition(PagePosition position) const;
  // Stores a copy whose position becomes the one given. Positions outside 0
  // to 3 are ignored.
  void SetPageAtPosition(PagePosition position, CPageInfo info);

  // The template for page (0-based).
  CPageInfo GetPageTemplate(int page) const;
  // The template of the next page, counting from the last reset.
  CPageInfo GetNextPageTemplate();
  void ResetPageTemplateCounter() { m_nCounter = 0; }

  // A copy of the last recognised template; a default one when there is none.
  CPageInfo GetLastRecognizedPageInfo() const;
  // Names the template "Recognized page %i" (1-based) and appends it.
  void AppendRecognizedPageInfo(CPageInfo info);
  // Replaces recognised template i (naming an unnamed one "%i", i + 1), or
  // appends the template when i is not inside the list.
  void SetAt(int i, CPageInfo& info);
  // Extends the list to hold template i with copies of its last template;
  // nothing for an empty list.
  void PrepareRecognitionPages(int i);
  // Add delta to recognised template i's fit delta, after extending the list;
  // nothing when the list is empty or i is negative.
  void Set_FitToPageTopMarginPos_delta(int i, int delta);
  void Set_FitToPageBottomMarginPos_delta(int i, int delta);
  void Set_FitToPageLeftMarginPos_delta(int i, int delta);
  void Set_FitToPageRightMarginPos_delta(int i, int delta);
  // Index of the first recognised template equal to info, or -1.
  int Find(const CPageInfo& info) const;
  // Appends the other manager's recognised templates.
  void AddDataFrom(const CPageInfoManager* other);
  // Scales the recognised and the position templates.
  void Scale(int percent);

  // The record: mode, form and orientation (16 bits each), the four position
  // templates, the count (32 bits) and the recognised templates. Load stops
  // at the end of the data: a count larger than the records present keeps
  // the records read.
  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

  std::vector<CPageInfo> m_recognized;
  CPageInfo m_positions[4];
  int m_nCounter;
  int m_mode;
  int m_form;
  int m_orientation;

 private:
  CPageInfo* RecognizedForDelta(int i);
};
