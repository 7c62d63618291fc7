\version "2.24.0"
% Rests of every value, whole notes in spaces, on lines and on a ledger
% line, a one-measure repeat and a trill, four measures to a system. The
% leftover-object figures (recognition/corpus/LEFTOVERS) count these per
% system: each \break ends one.
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-right = ##f }
\score {
  \new Staff {
    \clef "treble" \time 4/4
    c'1 | r1 | g'2 r2 | r4 e'4 f'4 r4 | \break
    a'1 | r8 c''8 r8 d''8 r16 e''16 r16 f''16 r8 g''8 | d''1 | r2 r4 b'4 | \break
    \repeat percent 2 { c''4 d''4 e''4 f''4 } | f'1 | r32 g'32 r16 a'8 r8 b'8 r4 c''4 | \break
    e'1 | g'2\trill r2 | c''1 | r1 \bar "|."
  }
  \layout { }
}
