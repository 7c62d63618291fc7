\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key aes \major \time 6/8 ees''8 bes'2 bes'8 | des''4 f''8 ees''4 c'8 | ees'4 f'2 | des''2 g''4 | g''4 ees''4 g'4 | f'4 f'2 | g'4 g'2 | c'8 aes''8 c''2 | c''2 ees''4 | bes'4 g''8 des'8 f'8 bes''8 | c''4 c'2 | ees'8 aes'2 c'8 | bes''4 g''4 c'4 | g'8 ees''4 c''8 ees''4 | c''8 ees'8 bes'2 | aes'8 ees'8 ees'2 | aes'8 des''8 aes''8 f''8 aes''4 | des'4 des'4 f'8 c'8 | ees'8 c'4 f''4 bes''8 | c''2 ees''4 | bes''2 aes'8 aes''8 | c'8 c'8 f''4 bes'4 | aes''8 g'4 ees'8 bes'4 | des'4 f''8 c''4 c''8 | }
\new Staff { \clef "bass" \key aes \major \time 6/8 aes,4 bes,4 bes,4 | c4 des2 | f,4 c8 f,8 f4 | ees,4 f2 | c,2 des4 | c,2 ees4 | ees,2 f,8 ees8 | des,8 bes2 g8 | des4 des4 bes8 ees,8 | g2 des4 | aes,8 f4 c8 ees,4 | bes4 g4 g8 aes,8 | aes8 f8 ees,4 bes8 aes,8 | g8 des,8 bes,8 f4 g8 | g8 ees,2 ees,8 | aes,2 g4 | bes,4 des4 aes,4 | c,8 bes4 ees,8 ees4 | aes,8 bes,4 bes8 c4 | aes4 aes4 c,8 ees,8 | c,8 ees4 c4 bes,8 | g,8 des2 bes8 | ees,8 g4 bes8 c4 | des,8 ees2 f8 | } >> }
