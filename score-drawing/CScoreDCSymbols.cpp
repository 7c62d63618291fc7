// CScoreDC: the measure symbols that place one music-font glyph or text:
// breath marks, dynamics, expressions, fingerings, tempo words and marks,
// and chord symbols through their drawer.
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CScoreDC.h"

namespace {

// The highest dynamic kind and tempo word the font draws.
const int kLastDynamicKind = 15;
const int kLastTempoWord = 9;

}  // namespace

// Selects the music font for the current staff (scaled by numerator /
// denominator of its line distance) and turns x and a packed position into
// device coordinates. False without a device context or a current staff.
bool CScoreDC::PrepareSymbol(int x, int pos, int numerator, int denominator, int& X, int& Y) {
  const CDCStaffInfo* staff = CurrentStaffInfo();
  if (m_pDC == nullptr || staff == nullptr) return false;
  Use(m_pDC, staff->m_nLineDistance * numerator / denominator, m_nReferenceLineDistance, m_dZoom);
  X = Zoomed(m_nOriginX + x);
  Y = GetScaledPosForPitchEx(pos);
  return true;
}

void CScoreDC::DrawBreathSymbol(int x, int pos) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawBreathSymbol(X, Y);
}

void CScoreDC::DrawDynaSymbol(int x, int pos, int kind) {
  int X = 0, Y = 0;
  if (kind < 3 || kind > kLastDynamicKind) return;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawDynaSymbol(X, Y, kind);
}

void CScoreDC::DrawDynaSymbolUncommon(int x, int pos, const CString& text) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawDynaSymbolUncommon(X, Y, text);
}

void CScoreDC::DrawExpressionSymbol(int x, int pos, const CString& text) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawExpression(X, Y, text);
}

void CScoreDC::DrawRehearsalSymbol(int x, int pos, int number) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawRehearsalSymbol(X, Y, number, m_bRehearsalStyle);
}

void CScoreDC::DrawTempoSymbol(int x, int pos, int word) {
  int X = 0, Y = 0;
  if (word < 1 || word > kLastTempoWord) return;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawTempoSymbol(X, Y, word);
}

void CScoreDC::DrawTempoSymbolUncommon(int x, int pos, const CString& text) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 1, 1, X, Y)) CMarcantoFont::DrawTempoSymbolUncommon(X, Y, text);
}

void CScoreDC::DrawTempoMark(int x, int pos, int duration, int dots, int bpm) {
  int X = 0, Y = 0;
  if (PrepareSymbol(x, pos, 3, 4, X, Y)) CMarcantoFont::DrawTempoMark(X, Y, duration, dots, bpm);
}

void CScoreDC::DrawGuitarChord(int x, int pos, int size, CGuitarChordChunkDrawer* drawer, unsigned long flags,
                               unsigned long mode) {
  int X = 0, Y = 0;
  if (drawer == nullptr || !PrepareSymbol(x, pos, 1, 1, X, Y)) return;
  const COLORREF colour = GetDefaultColor(-1, flags, 0);
  drawer->Draw(m_pDC, this, X, Y, size, m_dZoom, nullptr, nullptr, colour, colour, flags, static_cast<int>(mode));
}
