// The layer panel (tool window 6): the layers of one document.
//
// Incomplete: this is the least form behind the main window's pointer: no
// window; it remembers the document it shows and its refreshers do
// nothing. The tool windows replace it.
#pragma once

#include "win32/TQWin32Window.h"

class DocumentWindow;

class LayerDialog : public TQWin32Window {
public:
    explicit LayerDialog(HINSTANCE instance) : TQWin32Window(instance) {}

    // Rows (and with controls the blend mode, opacity and check boxes) of
    // the document shown.
    void Refresh(DocumentWindow* /*document*/, bool /*controls*/) {}
    // Shows no document any more.
    void Detach() { document = nullptr; }

    DocumentWindow* document = nullptr;
};
