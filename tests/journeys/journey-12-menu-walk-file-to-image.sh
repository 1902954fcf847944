#!/usr/bin/env bash
# Journey 12: the menu walk (tests/journeys/menu_walk.sh) through the File,
# Edit and Image menus: every item chosen once on a document with a layer
# of each kind, each doing what the walk's table says and taken back.
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "f e i"
