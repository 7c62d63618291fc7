\version "2.24.0"
\paper { ragged-right = ##f }
\header { title = "Hand Candle River" subtitle = "Song 11 for Voice" composer = "Tomas Vale" tagline = ##f }
\score {
  <<
    \new Voice = "v" { \time 4/4 \clef treble c''4 e''4 c''4 f''4 | f'4 a'4 f''4 g''4 | f'4 g'4 g''4 g'4 | \break e''4 f'4 c''4 c''4 | c''4 g'4 g'4 g''4 | d'4 f''4 d'4 g''4 | \break f''4 e'4 f''4 g'4 | e'4 f'4 d'4 f''4 | d'4 d''4 a'4 e'4 | \break d''4 g''4 d''4 d'4 | g''4 f''4 d'4 e'4 | f'4 c''4 d'4 d''4 | \break }
    \new Lyrics \lyricsto "v" { golden harbour bird cold wind over door hand summer warm wing snow green under water shadow shadow star bird rain hand home light field bright open water shadow over hand star over over candle stone leaf garden green silver under over under bells winter home shadow snow night }
  >>
  \layout { indent = 0 }
}
\markup { \column { "Green 69 hill light bells star hand," "Window 16 meadow door song," "Green window wind hand garden summer light," "Harbour 8 south window under morning north." } }
