\version "2.24.0"
% Every clef kind at a system start (treble, bass, C clef on the second,
% middle and fourth line, percussion), one system each, and a clef change
% inside five of the lines (to alto, tenor, bass, treble and the C clef on
% the second line), each in the third bar. No clef is repeated at the end
% of a line before the next line's new clef. The figures
% (recognition/corpus/CLEF-KINDS) count per page and kind.
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-right = ##f }
\score {
  \new Staff {
    \set Staff.explicitClefVisibility = #end-of-line-invisible
    \clef "treble" \time 4/4
    g'4 b' d'' b' | c''2 a'2 | \clef "alto" c'4 e' g' e' | d'1 | \break
    \clef "bass" d4 f a f | e2 c2 | \clef "tenor" a4 c' e' c' | b1 | \break
    \clef "mezzosoprano" e'4 g' b' g' | f'2 d'2 | \clef "bass" d4 f a f | g1 | \break
    \clef "alto" c'4 e' g' e' | d'2 b2 | \clef "treble" g'4 b' d'' b' | a'1 | \break
    \clef "tenor" a4 c' e' c' | b2 g2 | \clef "mezzosoprano" e'4 g' b' g' | f'1 | \break
    \clef "percussion" c'4 c' c' c' | c'2 c'2 | c'4 c' c' c' | c'1 \bar "|."
  }
  \layout { }
}
