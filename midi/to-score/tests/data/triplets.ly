\version "2.22.0"
% Triplet eighths beside straight eighths and a dotted quarter in 2/4.
\score {
  \new Staff { \time 2/4 \tempo 4 = 90
    \tuplet 3/2 { c'8 d' e' } f'4 | g'8 a' b'4 | c''4. b'8 | \tuplet 3/2 { a'8 g' f' } e'4 | c'2 \bar "|." }
  \midi { }
}
