% Endings, hairpins, octave lines and multi-measure rests written for the
% spanner pages of the recognition corpus (our own source, under the
% project's licence): 4 endings, 4 crescendos, 4 decrescendos, 2 octave
% lines and 2 multi-measure rests.
\version "2.24.0"
\paper { indent = 0 #(set-paper-size "a4") }
#(set-global-staff-size 20)
\header { tagline = ##f }
\relative c'' {
  \time 4/4
  \override MultiMeasureRest.expand-limit = #1
  \repeat volta 2 {
    c4\< d e f\! | g2\> f4 e\! |
  }
  \alternative {
    { d4 e f g | a1 | }
    { d,4 c b a | g1 | }
  }
  \break
  \compressMMRests { R1*12 }
  \ottava #1
  c''4 d e f | g f e d | c1 |
  \ottava #0
  c,,4\< d e f | g a b c\! | \break
  \repeat volta 2 {
    e4\> d c b | a g f e\! |
  }
  \alternative {
    { f4\< g a b\! | c1 | }
    { b4\> a g f\! | e1 | }
  }
  \break
  \compressMMRests { R1*7 }
  \ottava #-1
  c,,4 d e f | g a b c |
  \ottava #0
  c4\< d e f | g a b c\! | d4\> c b a | g1\! \bar "|."
}
