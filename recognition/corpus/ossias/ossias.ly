% Ossia staves over measures of a melody, written for the recognition corpus:
% each ossia is a short stave at two thirds of the melody's size, close above
% one measure or two, without clef or time signature, as engravers set an
% alternative reading. Four ossias: over bars 2, 7, 13 and 14 (one ossia),
% and 19; their 29 notes are not the melody's.
\version "2.24.0"
#(set-global-staff-size 20)
\paper { indent = 0 ragged-right = ##f line-width = 180\mm }
\header { tagline = ##f }
\layout {
  \context { \Score \remove "Bar_number_engraver" }
  \context { \Staff \RemoveEmptyStaves }
}
ossia = #(define-music-function (alt) (ly:music?)
  #{ \new Staff \with {
       alignAboveContext = "main"
       \remove "Time_signature_engraver"
       \remove "Clef_engraver"
       \magnifyStaff #2/3
       \override VerticalAxisGroup.staff-staff-spacing =
         #'((basic-distance . 6) (minimum-distance . 5) (padding . 1))
     } $alt #})
\new Staff = "main" \relative c'' {
  \time 4/4
  c4 d e f | << { g2 e2 } \ossia { g8 a g f e4 d } >> | f4 e d c | d1 | \break
  e4 f g a | b4 a g f | << { e2 c2 } \ossia { e8 f e d c4 b } >> | c1 | \break
  g4 a b c | d2 b2 | c4 b a g | a1 | \break
  << { b4 c d e | f2 d2 } \ossia { b8 c d e f4 e | f8 e d c d2 } >> | e4 d c b | c1 | \break
  d4 e f g | a2 f2 | << { g4 f e d } \ossia { g8 f e d e4 c } >> | e1 | \break
  f4 e d c | b2 d2 | c4 d e f | c1 \bar "|."
}
