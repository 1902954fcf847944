#!/usr/bin/env bash
# Journey 13: the menu walk (tests/journeys/menu_walk.sh) through the Layer
# menu: every item chosen once on a document with a layer of each kind,
# each doing what the walk's table says and taken back.
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "l"
