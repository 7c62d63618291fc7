\version "2.24.0"
#(set-global-staff-size 20)
\paper { ragged-right = ##f }
\header { title = "River Quiet" tagline = ##f }
\score {
  <<
    \new ChordNames \chordmode { c1:7 e1:m a1:m7 e1:m c1:7 g1 a1:m7 g1:7 g1:7 c1:7 c1 e1:m a1:m d1:m g1 }
    \new Staff { \new Voice = "v" { \time 4/4 \clef treble \tempo "Allegretto" d'4 c''4 c''4 c''4 | e'4 e''4 g'4 a'4 | e'4 d'4 b'4 f'4 | \break g'4 e'4 a'4 c''4 | c''4 e''4 f'4 f'4 | g'4 c''4 a'4 b'4 | \break f'4 a'4 c''4 d'4 | d'4 c''4 e''4 e'4 | d'4 g'4 f'4 d'4 | \break d'4 d'4 b'4 f'4 | e''4 d''4 a'4 c''4 | d'4 g'4 d''4 c''4 | \break f'4 d''4 c''4 g'4 | e'4 e''4 e'4 e'4 | d'4 e'4 f'4 b'4 | \break } }
    \new Lyrics \lyricsto "v" { sil -- ver sea gol -- den tree stone light wind song wind __ _ hill cold stone road rain win -- ter win -- ter __ _ ri -- ver cold gar -- den __ _ sea bird home tree __ _ lit -- tle __ _ tree __ _ star mo -- ment __ _ door gar -- den heart __ _ hand __ _ cold __ _ stone __ _ mor -- ning __ _ song gar -- den wind }
    \new Staff { \clef bass a2 g2 | g2 e2 | d2 g2 | a2 d2 | b2 c'2 | c'2 c2 | b2 e2 | b2 c2 | c2 g2 | e2 g2 | b2 e2 | b2 g2 | c'2 c'2 | d2 c2 | c'2 d2 | }
  >>
  \layout { indent = 0 }
}
