\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\score {
  \new Staff { \time 2/4 \clef treble f'16 f'16 f'8 e''8. f''16 | e'16 e''16 g'8 d''16 a'8. | b'8. b'16 e'16 f''16 d''16 e'16 | g'8 e''8 e''16 f''16 e'16 e'16 | a'16 e''16 f''8 d''8 g'8 | f''16 e'16 g'8 f'16 b'16 b'16 g'16 | g'16 g'16 d''16 d''16 f''8. a'16 | f'16 f'8. f'16 f'8. | c''16 a'8. b'16 b'8. | e''16 f'8. f'16 f'16 g'16 e'16 | c''16 f''16 e'16 e''16 e'16 c''16 a'8 | d''16 f''8. a'16 g'8. | d''16 e'8. d''16 e''8. | e'16 g'8. c''8. d''16 | e''16 b'16 e'8 e'8 b'16 a'16 | e'16 a'16 e''8 d''16 b'16 f''16 f''16 | a'8 b'16 b'16 d''8. f'16 | b'8 f'16 b'16 f''8. g'16 | b'8 g'16 e''16 a'8. g'16 | f''16 b'16 f'8 e'16 d''16 g'8 | e''16 e''16 c''8 b'8 e'8 | d''16 a'16 g'8 e''16 g'8. | f'8 f''16 g'16 g'8 e'16 e'16 | f''8 e''16 c''16 f''16 f'8. | \bar "|." }
  \layout { indent = 0 }
}
