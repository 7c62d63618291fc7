% A melody of ties and slurs written for the arc pages of the recognition
% corpus (our own source, under the project's licence): 6 ties and 7 slurs.
\version "2.24.0"
\paper { indent = 0 #(set-paper-size "a4") }
#(set-global-staff-size 20)
\header { tagline = ##f }
\relative c'' {
  \time 4/4
  c2~ c4 d4( | e4 f g a) | b,1~ | b1 |
  g'4( f e d) | c2~ c2 | e4( d c b) | a1 |
  c4~ c8 d e4( f) | g1~ | g2 r2 | f,4( g a b) |
  c2( e) | d1~ | d4 e( f g) | c,1 |
}
