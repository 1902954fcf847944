#!/usr/bin/env bash
# Journey 15: the menu walk (tests/journeys/menu_walk.sh) through the Path
# menu on a document with a layer of each kind, a drawn layer the current
# one: every item, disabled there, drawn grayed (checked in one pass
# through the open menu).
source "$TQ_ROOT/tests/journeys/menu_walk.sh"
journey_begin
menu_walk_setup
menu_walk_run "p"
