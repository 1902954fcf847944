#!/usr/bin/env bash
# Journey 17: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu's later places (handles, segments, showing, fills, structure, order,
# visibility, sub-layers) on a path layer with two overlapping closed
# paths, the free line tool chosen: each item does what the walk's path
# table says and is taken back.
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "P2"
