\version "2.24.0"
#(set-global-staff-size 20)
\paper { ragged-right = ##f }
\header { title = "Shadow Morning" tagline = ##f }
\score {
  <<
    \new ChordNames \chordmode { c1 g1:7 c1 c1 d1:m7 a1:m e1:m c1 g1:7 d1:m7 e1:m a1:m7 }
    \new Staff { \new Voice = "v" { \time 4/4 \clef treble \tempo "Andante" f'4 d''4 a'4 g'4 | b'4 g'4 e''4 f'4 | d''4 c''4 e''4 e''4 | \break b'4 f'4 f'4 b'4 | e''4 a'4 e''4 d'4 | f'4 d''4 c''4 f'4 | \break d''4 g'4 d'4 f'4 | f'4 a'4 c''4 g'4 | f'4 f'4 d'4 e''4 | \break d'4 e'4 d'4 a'4 | c''4 f'4 b'4 c''4 | d'4 d''4 d''4 a'4 | \break } }
    \new Lyrics \lyricsto "v" { sum -- mer e -- ven -- ing warm __ _ mea -- dow __ _ can -- dle road mea -- dow mo -- ment mo -- ment cold __ _ mea -- dow hill heart hand yel -- low __ _ o -- pen road bird hill hol -- low can -- dle green __ _ sea mor -- ning sky __ _ e -- ven -- ing }
    \new Staff { \clef bass d2 b2 | a2 c'2 | c'2 c'2 | c'2 g2 | a2 d2 | c'2 a2 | c'2 a2 | e2 e2 | f2 g2 | a2 d2 | d2 c'2 | e2 c'2 | }
  >>
  \layout { indent = 0 }
}
