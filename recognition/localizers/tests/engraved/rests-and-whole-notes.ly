% One line of every rest value and of whole notes on every staff position
% from two ledger lines below the stave to two above, then a stacked third,
% a cluster of a second and a third high in the stave. Written for the rest
% and whole-note tests; engraved by make-pages.sh at three staff sizes.
\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-right = ##t }
\layout { \context { \Score \remove "Bar_number_engraver" } }
{ \clef treble \time 4/4 \cadenzaOn
  r1 s4 r2 s4 r4 s4 r8 s4 r16 s4 r32 s4
  c'1 s4 e'1 s4 g'1 s4 b'1 s4 d''1 s4 f''1 s4 a''1 s4 c'''1 s4 a1 s4
  <c' e'>1 s4 <f' g'>1 s4 <e'' g''>1 s4
}
