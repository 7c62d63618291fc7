\version "2.24.0"
\paper { indent = 0 }
music = \relative c' { \repeat unfold 6 { c8 d e f g a b c c,4 e g c } }
\score {
  <<
    \new Staff { \clef "treble_8" \music }
    \new TabStaff { \music }
  >>
  \layout { }
}
perc = \drummode { \repeat unfold 24 { sn4 sn8 sn sn4 r4 } }
\score { \new RhythmicStaff { \perc } \layout { } }
