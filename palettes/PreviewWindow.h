// The preview navigator (tool window 7): one document reduced to fit.
//
// Incomplete: this is the least form behind the main window's pointer: no
// window; it remembers the document it shows and its refresher does
// nothing. The tool windows replace it.
#pragma once

#include "core/vm/VMIntSeq.h"
#include "win32/TQWin32Window.h"

class DocumentWindow;

class PreviewWindow : public TQWin32Window {
public:
    explicit PreviewWindow(HINSTANCE instance) : TQWin32Window(instance) {}

    void Refresh(DocumentWindow* /*document*/, const VMRect* /*rect*/, bool /*present*/, bool /*refit*/) {}
    void Detach() { document = nullptr; }

    DocumentWindow* document = nullptr;
};
