% Dynamic marks and pedal marks under a melody, written for the recognition
% corpus: every mark stands under its own note, a measure apart.
\version "2.24.0"
#(set-global-staff-size 20)
\paper { indent = 0 ragged-right = ##f line-width = 180\mm }
\header { tagline = ##f }
\layout { \context { \Score \remove "Bar_number_engraver" } }
\relative c'' {
  \override DynamicLineSpanner.staff-padding = #3.5
  \override SustainPedalLineSpanner.staff-padding = #3.5
  \time 4/4
  c2\p r2 | d2\pp r2 | e2\mp r2 | f2\mf r2 | \break
  g2\f r2 | a2\ff r2 | g2\fp r2 | f2\p r2 | \break
  e2\sustainOn r2 | d2\sustainOff r2 | c2\mf r2 | d2\pp r2 | \break
  e2\ff r2 | f2\mp r2 | g2\f r2 | a2\fp r2 | \break
  b2\sf r2 | a2\sustainOn r2 | g2\sustainOff r2 | f2\fff r2 | \break
  e2\p r2 | d2\sfz r2 | c2\sustainOn r2 | d2\sustainOff r2 | \break
  e2\mf r2 | f2\f r2 | g2\pp r2 | a2\ff r2 \bar "|."
}
