#!/usr/bin/env bash
# Journey 21: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu's later places (structure, order, visibility, sub-layers) in the path
# selection's mode, on the document of journey 19: each item does what the
# walk's selection table says and is taken back.
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "S3"
