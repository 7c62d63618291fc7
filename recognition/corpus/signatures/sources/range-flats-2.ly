\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key bes \major \time 4/4 bes''8 d''8 d''4 c'2 | c'8 g''4 g''4 ees''4 c''8 | ees'2 f''4 ees''4 | f'2 f'4 g''8 a''8 | ees'8 a'8 g'8 f'8 bes''2 | f'2 ees'8 ees''4 g'8 | d''8 d''2 ees'8 bes'4 | f''8 c'4 g''4 a'4 ees'8 | a''8 a'2 f''4 f''8 | c'8 bes'4 ees''8 f'2 | f'8 ees''4 ees'4 ees''4 bes'8 | ees''8 d'2 f''8 d'8 ees'8 | bes'4 f''4 f''8 c'4 f''8 | a''4 d''8 ees'8 d''4 d''4 | d''8 f'2 d''8 g''4 | a''4 f'2 bes'4 | }
\new Staff { \clef "bass" \key bes \major \time 4/4 c8 a,8 ees4 c,8 a,4 g8 | ees,8 ees,4 bes,4 bes,4 g8 | g8 bes,4 g8 bes4 f,8 ees8 | g4 c4 c8 c,8 bes,4 | bes,8 c8 g4 ees2 | f2 ees,4 f4 | f2 d2 | f2 a8 c,8 c,4 | f8 a8 bes4 a4 bes4 | f,4 a,8 g4 d4 c8 | c,8 c8 bes4 ees,8 ees4 f,8 | g8 d,8 bes,4 ees,8 d8 g,8 a,8 | c,4 bes,8 c4 d,4 a8 | g4 g,4 c8 a,8 c4 | bes,8 f8 c,8 f4 a8 c,8 bes8 | d,4 g8 c,8 bes4 g4 | } >> }
