\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key ees \major \time 2/2 f''2 g'2 | bes''4 f''8 aes'8 c'2 | bes''2 d'2 | f'8 d'4 ees''8 ees'4 ees'8 ees'8 | bes'2 g'4 bes'4 | c'4 d'2 g'4 | ees'4 c'4 c''4 bes'4 | aes''2 aes'2 | aes''8 d'2 g''4 bes''8 | bes'8 c'8 g'8 bes'8 bes'2 | ees''2 ees''4 aes''4 | c'2 d''4 c''4 | g'4 bes''2 ees''4 | f'2 d''4 ees'4 | ees'8 bes''8 f''4 d'4 ees'4 | d'2 bes'4 aes'4 | }
\new Staff { \clef "bass" \key ees \major \time 2/2 ees,4 ees,8 aes8 g,4 c4 | g8 ees,2 bes,8 c8 c,8 | aes8 bes,2 d,4 g8 | d2 c8 ees4 g8 | c4 d,2 ees4 | c4 ees4 g,4 ees4 | bes,4 bes,4 aes,2 | aes2 ees8 c,8 bes4 | bes,4 c,4 c2 | g,8 c8 bes4 d,2 | aes,8 c,2 c,8 g,8 bes8 | ees4 bes4 aes4 d8 ees,8 | bes4 aes,8 d2 ees,8 | bes,8 ees4 g,8 c8 g,4 bes,8 | f,2 ees,4 aes4 | d4 d2 bes4 | } >> }
