#!/usr/bin/env bash
# Journey 20: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu's direction points, segments and fills in the path selection's mode,
# on the document of journey 19: each item does what the walk's selection
# table says and is taken back (journey 21 walks the rest).
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "S2"
