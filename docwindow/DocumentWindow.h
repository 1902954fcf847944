// The document: the multiple-document child window that holds a canvas and
// its layers.
//
// Incomplete: this is the least form that the layers need so far (the
// layer serial counter every new layer takes its number from). The
// document window replaces it with the real class: the window, its canvas
// buffers, layer list, history, work folder and commands.
#pragma once

#include <stdint.h>

class DocumentWindow {
public:
    // Next layer serial number; names the layers' work files ("%08x.dat"),
    // never reused within one document.
    int32_t layerSerial = 1;
};
