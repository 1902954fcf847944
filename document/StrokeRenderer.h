// The stroke segment renderer: turns the pointer events of a stroke into
// brush dabs in the work buffer of a StrokeState, and composites the
// stroke's area of the document's layers for its preview.
//
// Each DrawStrokeSegment draws the dabs on one straight segment, from where
// the stroke stands to a new event (or to the midpoint between the last
// event and the new one, which rounds corners), spaced by the tip's
// interval times the current diameter. The distance left over is carried
// into the next segment, so spacing is even across segment boundaries and
// a stroke cut into more segments puts its dabs at the same places. Along
// the segment the pressure is interpolated and size and density follow
// it; size and angle jitter draw from the stroke's own random state.
//
// Every draw of a stroke runs on one thread at a time: the stroke worker
// while the stroke is live, the user interface after the worker is done.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "win32/TabletStatus.h"
#include "document/StrokeState.h"
#include "raster/geometry/TQVector.h"

// Starts a stroke at the press: stroke position and both events from it,
// carry 0, work area empty, the random state and the stroke seed from seed,
// nothing queued or consumed, not ended. Tip, colours, options and buffers
// are the caller's to set.
void BeginStroke(StrokeState& state, const TabletStatus& down, uint32_t seed);

// Draws the segment to event with tip and colour (0x00RRGGBB).
//   toMidpoint           end at the midpoint of the previous and this event
//   interpolatePressure  pressure runs from the previous event's to this
//                        one's (else full pressure; in path mode the path's)
//   singleDab            one dab, also for a segment of length 0 (a click);
//                        dropped for a longer segment
//   touched              widened by the area the dabs touched (may be null)
//   direction            unit vector for a tip that turns with the drawing
//                        direction, or null for the segment's own
//   pathMode             pressure and colour from the host's path stroke
// A segment that draws nothing (length 0 without single dab; below one
// pixel for the smudge tool) changes nothing, not even the stored events.
void DrawStrokeSegment(StrokeState& state, const TabletStatus& event, const BrushTip& tip, uint32_t colour,
                       bool toMidpoint, bool interpolatePressure, bool singleDab, VMRect* touched,
                       const TQVector2Dbl* direction, bool pathMode);

// Draws recorded or queued events with the stroke's tip and drawing colour,
// each to the midpoint with pressure interpolation. With final the last one
// ends the stroke: it draws a single dab when the work area is still empty,
// so a press without movement leaves one dab, and the stroke tip's
// coverage cache is freed (also when count is 0). The worker's share of a
// live stroke, the release's rest and a replay from the same seed
// therefore give the same pixels.
void DrawStrokeEvents(StrokeState& state, const TabletStatus* events, int32_t count, bool final);

// Composites the canvas over rect (clipped to the canvas) into the
// composite buffer: the canvas colour, then every visible layer from the
// bottom (last index) to the top (index 0), the current layer with the work
// buffer (erase mode and selection applied), layers masked with the one
// below clipped through the clipping plane. Before each layer the host's
// memory guard runs; a result above 0 stops and is answered. 0 otherwise,
// also when there is nothing to composite.
int32_t CompositeStrokeArea(StrokeState& state, const VMRect& rect);
