// The document: the multiple-document child window that holds a canvas and
// its layers.
//
// Incomplete: this is the least form so far. Layers see their document as
// a LayerOwner (document/LayerOwner.h: the serial counter); the document
// window replaces this with the real class: the window, its canvas
// buffers, layer list, history, work folder and commands.
#pragma once

#include "document/LayerOwner.h"

class DocumentWindow : public LayerOwner {
};
