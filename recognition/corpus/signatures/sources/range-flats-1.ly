\version "2.24.0"
#(set-global-staff-size 19)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key f \major \time 12/8 d''8 f'4 a'8 c''4 a''8 e''4 f''8 c''4 | g'4 e''4 f''4 f'8 e''4 c'8 c'8 d'8 | a'2 g''4 d''4 c'8 c'4 e'8 | a''4 a''4 a'2 d'8 e'4 g'8 | c'2 bes''8 d''4 e'8 d'2 | g'8 c''2 d''2 g'4 bes''8 | c'2 bes'2 bes''4 c''4 | d'4 e'4 d'4 g''4 e'4 c'4 | d''4 d'4 g''8 d'2 e'4 g''8 | a''8 f'4 a'8 f'2 c''4 c'4 | d'4 a'2 e'4 e'4 g''4 | c''4 d''4 e'8 bes'8 d'2 a'4 | }
\new Staff { \clef "bass" \key f \major \time 12/8 bes8 f,4 d,4 c8 a4 bes2 | a8 c,4 a8 bes,8 a8 e,2 bes,8 f8 | c,8 d,8 bes,8 a,8 d8 c8 g,2 g,8 d8 | bes4 d4 f,8 a8 g2 f,4 | d,8 c,4 c,2 f,2 d8 | c4 bes8 e4 g,8 a,2 c4 | a4 e,8 e,8 e4 g8 e2 d,8 | a,2 g,4 c2 f8 d,8 | f,8 bes,4 bes8 f,4 c,2 f8 e8 | d,4 g4 c8 c4 bes,8 f,4 e8 g,8 | f,8 e,4 c4 c4 bes4 g4 bes8 | bes4 c2 bes,4 a,8 c8 c4 | } >> }
