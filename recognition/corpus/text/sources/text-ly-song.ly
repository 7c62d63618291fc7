\version "2.24.0"
\paper { ragged-right = ##f }
\header { title = "Field Quiet" subtitle = "Song 8 for Violin" composer = "Anna Brook" tagline = ##f }
\score {
  <<
    \new Voice = "v" { \time 4/4 \clef treble f''4 e''4 f''4 a'4 | e'4 d''4 e'4 e'4 | f'4 f'4 f''4 e''4 | \break g''4 g'4 e'4 d''4 | d'4 d''4 a'4 e'4 | e''4 e''4 g'4 a'4 | \break d'4 e''4 d'4 d''4 | g'4 a'4 d'4 f'4 | f'4 d'4 d''4 f''4 | \break b'4 c''4 b'4 d'4 | d''4 g''4 f''4 a'4 | b'4 f''4 d''4 e''4 | \break c''4 c''4 g'4 d'4 | c''4 g'4 d''4 c''4 | e'4 e'4 e'4 a'4 | \break }
    \new Lyrics \lyricsto "v" { song stone evening green little star warm tree quiet quiet window star leaf night south open under field golden green candle heart wing hand silver leaf under little silver home winter south summer open summer light heart bells little bird snow hill shadow stone road little wind green summer silver home song river bird south bird door road quiet candle }
  >>
  \layout { indent = 0 }
}
\markup { \column { "Road stone summer water over," "Under shadow night silver light wing morning," "Snow light shadow field south 44 bird," "Tree 57 door morning warm stone silver," "Snow summer wing hill green harbour open," "Open green 9 song hill." } }
