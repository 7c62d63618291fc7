% Long pedal lines under a melody, written for the recognition corpus: lines
% with hooks at both ends, and lines with one or two notches where the pedal
% is released and pressed again.
\version "2.24.0"
#(set-global-staff-size 20)
\paper { indent = 0 ragged-right = ##f line-width = 180\mm }
\header { tagline = ##f }
\layout { \context { \Score \remove "Bar_number_engraver" } }
\relative c'' {
  \set Staff.pedalSustainStyle = #'bracket
  \override SustainPedalLineSpanner.staff-padding = #3.5
  \time 4/4
  c4\sustainOn d e f | g a b c\sustainOff | c,1 | r1 | \break
  c4\sustainOn d e f\sustainOff\sustainOn | g a b c\sustainOff | r1 | r1 | \break
  e,4\sustainOn f g a\sustainOff\sustainOn | b c\sustainOff\sustainOn d c | b a g f\sustainOff | r1 | \break
  d4\sustainOn e f g | a2 g2\sustainOff | r1 | r1 \bar "|."
}
