// The front end of the text-styles dialog for a score: runs the dialog on
// a copy of the score's table of text styles and applies the result as one
// undoable step. The score view's text-styles command and the in-place text
// editor's right click use it.
#pragma once

class CScore;
class CScoreOperator;

class CTextStyleDlgInterface {
 public:
  CTextStyleDlgInterface(CScore* pScore, CScoreOperator* pOperator);

  // Runs the dialog with nStyle shown first; bLocked keeps the style list,
  // New and Delete disabled. On OK: the texts of deleted styles fall back
  // to style 0, the score takes the edited table, the selected texts take
  // the chosen style (one undo step), and the chosen style's index in the
  // score's table is returned. Cancel changes nothing and gives -1.
  int ProcessTextStyleDlg(int nStyle, bool bLocked);

  CScore* m_pScore;            // not owned
  CScoreOperator* m_pOperator;  // not owned
};
