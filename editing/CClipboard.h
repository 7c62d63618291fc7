// CClipboard: the score clipboard. It holds what the user copied or cut in
// the score editor as a small score of its own (one part in a private
// document) and pastes it into any score as often as wanted.
//
// A copy writes the marked objects of a part into a native byte stream and
// reads it back into the private document; a paste walks the private part
// and has each copied object paste a fresh copy of itself into the target,
// inside one undoable operation. The map it derives from records, during one
// paste, which new object stands for which copied one, so that spanners,
// ties and beams are linked again in the target.
//
// The application owns one shared clipboard, so a copy made in one score
// can be pasted into another; other callers may use a private one as a
// copying engine (CopyOneStaff and the staff paste). Main thread only.
#pragma once

#include <map>

#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"

class CMeasure;
class CPart;
class CScore;
class CScoreObjectList;
class CScoreOperator;
class CStaff;
class CStandaloneDocument;
class CSystemManager;

class CClipboard : public CPasteAssociationsMap {
 public:
  // Empty; pastes of whole bars merge into the existing bars and the paste
  // dialog is shown.
  CClipboard();
  // Kill.
  ~CClipboard() override;
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  // ---- Copy side
  // How many parts of the score hold objects marked to copy (the marks are
  // set from the selection as a side effect).
  int SelectedToCopy(CScore* score);
  bool SelectedToCopy(CPart* part);
  // Replaces the content with the objects of the part marked to copy;
  // spanners are trimmed to the copied range, and empty bars at the ends
  // and empty staves go when asked. A copy that keeps no staff or no bar
  // leaves the clipboard empty.
  void Copy(CPart* part, bool removeEmptySystems, bool removeEmptyStaves);
  // Replaces the content with the marked objects of the part, keeping only
  // the staff at index staff. Spanners are not trimmed.
  void CopyOneStaff(CPart* part, bool removeEmptySystems, int staff);
  // Every multi-measure rest of the content becomes single bars of rest.
  void ConvertMultiRestsToMeasures();
  // Empties the clipboard: the part, the score and the private document go.
  void Kill();
  void SetShowDialog(bool show) { m_bShowDialog = show; }
  bool GetShowDialog() const { return m_bShowDialog; }
  bool IsEmpty() const { return m_pPart == nullptr; }
  CPart* GetPart() const { return m_pPart; }
  CScore* GetScore() const { return m_pScore; }

  // ---- Paste side: each does nothing (and opens no operation) when the
  // clipboard is empty.
  // Lays the copied material down from logical position of target, staff
  // by staff downwards, in one undoable step ("Paste"). In replace mode the
  // span the copied rows cover is cleared first. Voices are not merged: the
  // material goes into existing staves only.
  void Paste(CMeasure* target, unsigned long position, CScoreOperator* op, bool replace);
  // Pastes whole bars at bar index bar of the grid, in the stored mode
  // (insert before/after, merge, replace) or the mode the user picks in the
  // paste dialog. replace forces the replace mode.
  void Paste(CSystemManager* grid, unsigned long bar, CScoreOperator* op, bool replace);
  // Pastes the clipboard's first staff into target from measure index on,
  // with the caller's data, inside the caller's operation.
  void Paste(CStaff* target, CScoreOperator* op, ClipboardData* data, int measureIndex);

  // The whole-bar paste after the dialog (or without it).
  void ProcessPaste(CSystemManager* grid, unsigned long bar, CScoreOperator* op);

  // The paste options of the shared clipboard. The flags of ClipboardData
  // read: kBefore before, kInsert insert, kHiddenMeasures all measures,
  // kSignatures whole bars, kWholeBars measure attributes, kReplace replace.
  ClipboardData m_data;
  bool m_bShowDialog = true;

 protected:
  // Opens the paste dialog over this clipboard; true when the user chose OK.
  virtual bool RunPasteDialog();

 private:
  // Steps shared by the copies: the part's marked objects written and read
  // back into the private score; false (and the clipboard empty) when the
  // stream could not be read.
  bool CopyEverythingSelected(CPart* part);
  // Empty bars at the ends of the copy removed.
  void RemoveEmptyBars();
  // Objects that became invalid remove themselves.
  void RemoveInvalidObjects();
  // The copy's objects numbered again from the private generator; the
  // clipboard is emptied when no staff or no bar is left and test is set.
  void Renumber(bool test);
  CScoreOperator* MakeOperator();

  // After a merge of the copied voices into the target: only the merged
  // voices that the paste used stay, appended after the target's own.
  void PostProcessVoices(CScore* target, CSystemManager* grid, CScoreOperator* op, int countBefore);
  // The same for text styles.
  void PostProcessTextStyles(CScore* target, CSystemManager* grid, CScoreOperator* op, int countBefore,
                             std::multimap<int, int>* used);

  CStandaloneDocument* m_pDoc = nullptr;
  CScore* m_pScore = nullptr;
  CPart* m_pPart = nullptr;
};
