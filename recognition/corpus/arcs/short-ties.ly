% Short ties written for the arc pages of the recognition corpus (our own
% source, under the project's licence): eighths and sixteenths tied to a
% note of the same pitch close beside them, single notes and chords holding
% a second, ties above and below their notes: 28 ties (16 single, 6 chords of
% two notes).
\version "2.24.0"
\paper { indent = 0 #(set-paper-size "a4") }
#(set-global-staff-size 20)
\header { tagline = ##f }
\relative c'' {
  \time 4/4
  c8~ c d4 e8~ e f4 | g8~ g a4 b,8~ b c4 |
  <c d>8~ <c d> e4 <f g>8~ <f g> a4 | d,16~ d e8 f16~ f g8 a2 |
  e8~ e4 g8~ g4 c,4 | <a b>8~ <a b> r4 <e' f>8~ <e f> r4 |
  f8~ f g4 a,8~ a b4 | c16~ c d8 e16~ e f8 g2 |
  b8~ b4 d,8~ d4 r4 | <g a>8~ <g a> r4 <b c>8~ <b c> r4 |
  c8~ c a4 f8~ f d4 | c1 |
}
