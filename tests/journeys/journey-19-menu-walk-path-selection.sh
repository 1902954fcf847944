#!/usr/bin/env bash
# Journey 19: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu's first six places (points, intersections, brush, width, colour,
# pressure) in the path selection's mode: on a path layer with two
# overlapping closed paths and a small square apart, the rectangle
# selection tool dragged over the rectangle and the ellipse's upper left
# (the rectangle's points selected, two of the ellipse's, none of the
# square's), each item does what the walk's selection table says and is
# taken back (journeys 20 and 21 walk the rest).
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "S1"
