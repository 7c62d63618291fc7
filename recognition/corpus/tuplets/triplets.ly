% Tuplet page of the recognition corpus: triplets and one quintuplet with
% their brackets shown, over quarter notes and over beamed eighths, above
% and below the notes. Written for this corpus.
\version "2.24.0"
\paper { #(set-paper-size "a4") indent = 0 }
\header { tagline = ##f }
\score {
  \new Staff \relative c'' {
    \override TupletBracket.bracket-visibility = ##t
    \time 4/4
    \tuplet 3/2 { c4 d e } f2 |
    g4 \tuplet 3/2 { a8 g f } e2 |
    \tuplet 3/2 { d4 e f } \tuplet 3/2 { g4 a b } |
    c1 |
    \tuplet 3/2 { c,4 b a } g2 |
    \tuplet 5/4 { f8 g a b c } d2 |
    \tuplet 3/2 { e4 d c } b2 |
    c1 \bar "|."
  }
  \layout { }
}
