#!/usr/bin/env bash
# Journey 15: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu. On a document with a layer of each kind, a drawn layer the current
# one, every item is drawn grayed (checked in one pass through the open
# menu); then on a path layer with two overlapping closed paths, the free
# line tool chosen, the items of the menu's first six places (points,
# intersections, brush, width, colour, pressure) each do what the walk's
# path table says and are taken back (journey 17 walks the rest).
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "p P1"
