\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key ces \major \time 2/4 ces''4 ces''4 | ees''4 ces''4 | des''8 ces'8 des''8 bes''8 | bes'8 ces''8 bes''8 bes''8 | bes''2 | fes'2 | aes'8 ces''4 aes''8 | ges'4 fes''4 | fes''4 ees''4 | aes'8 ges''4 fes''8 | ces''8 ces'8 ges''4 | bes''8 ees'8 fes'8 des'8 | fes''4 ges''4 | ces''4 bes''4 | bes''4 ees''4 | ees'2 | ees'8 ees'8 fes'4 | ges''8 des'4 ees'8 | ees''2 | ees''4 fes'4 | ges''8 ges'8 ces'4 | bes'2 | ees'4 ees''4 | des''4 bes'4 | fes''8 aes'4 ces'8 | ces''8 ces'4 bes''8 | ces'4 ces'4 | aes'8 ees'8 fes'4 | }
\new Staff { \clef "bass" \key ces \major \time 2/4 ces4 ees,4 | bes,4 des,8 bes8 | aes,8 bes,4 ges,8 | bes8 fes,4 aes,8 | ces8 bes,8 ges8 aes,8 | ges8 fes4 ges,8 | fes4 bes4 | fes,4 aes4 | bes2 | ees,4 ces8 bes8 | ges4 ees8 des8 | bes,4 bes4 | aes8 ges,8 fes8 fes,8 | des2 | ees4 ees4 | ees8 ees,4 aes,8 | ees8 ces,8 bes4 | ces4 ces4 | fes,2 | ees8 ges8 ees,8 aes,8 | ees,2 | aes,4 bes,4 | fes,2 | des4 aes,4 | fes,2 | aes8 fes4 fes8 | ees,8 bes8 des,4 | ges4 des8 des8 | } >> }
