\version "2.22.0"
% A quarter pickup before 4/4 bars, in F major, with a rest inside a bar.
\score {
  \new Staff { \key f \major \time 4/4 \tempo 4 = 120
    \partial 4 c'4 | f'4 g' a' r | bes'2 a'4 g' | f'1 \bar "|." }
  \midi { }
}
