\version "2.24.0"
% Segno and coda signs above the staff and grace notes (slashed and plain,
% single and in pairs) before regular notes, four measures to a system. The
% jump-sign and grace-note figures (recognition/corpus/JUMPS-GRACE) count
% these per system: each \break ends one; a \segnoMark or \codaMark is one
% sign, every note of a \grace group and the note after \acciaccatura or
% \appoggiatura one grace note. No mark opens a system: a mark there is
% printed at the end of the system before.
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-right = ##f }
\score {
  \new Staff {
    \clef "treble" \time 4/4
    \segnoMark 1 c'4 d'4 \acciaccatura f'8 e'4 g'4 | a'2 \grace { b'16 } c''2 | g'4 e'4 \appoggiatura d'8 c'2 | d'1 | \break
    e'4 \grace { f'16 g'16 } a'4 b'2 | \codaMark 1 c''2 a'2 | \acciaccatura g'8 f'2 e'2 | d'1 | \break
    \segnoMark 1 g'4 a'4 b'4 c''4 | \grace { d''16 } e''2 d''2 | c''4 \acciaccatura c''8 b'4 a'2 | g'1 | \break
    f'4 \appoggiatura g'8 a'4 g'2 | \codaMark 1 e'2 \grace { d'16 e'16 } f'2 | e'2 d'2 | c'1 \bar "|."
  }
  \layout { }
}
