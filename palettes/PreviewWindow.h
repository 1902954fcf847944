// PreviewWindow: the preview navigator, the tool window "プレビュー" that
// shows the whole canvas of the active document scaled to fit, over a
// checkerboard where the canvas is transparent (PreviewRender.h).
//
// Dragging with the left button scrolls the document so that the pointed
// canvas point lies in the middle of its view; a right click picks the
// composite colour there as the drawing colour. The window reads the
// document's composite buffer directly (nearest-neighbour, never
// compositing layers itself) and draws and presents only the canvas
// rectangle that changed. While the document's stroke worker runs, the
// composite is read under the worker's view lock.
//
// The main window creates it once (CreatePreview), binds the active
// document (Bind) and unbinds it when the last document closes (Detach);
// the document and its commands call Refresh after every change of canvas
// pixels. The client area is kept at least 128 x 128 pixels while the user
// resizes. User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "palettes/PanelHost.h"
#include "win32/TQWin32DIBWindow.h"

class DocumentWindow;

class PreviewWindow : public TQWin32DIBWindow {
public:
    // host null: a host without a frame (PanelHost's answers).
    explicit PreviewWindow(HINSTANCE instance, PanelHost* host = nullptr);
    ~PreviewWindow() override;

    // The window, owned by owner (may be null), at the window rectangle
    // (left 1, right -1: the default place), shown when asked. False when it
    // did not come up.
    bool CreatePreview(TQWin32Window* owner, const RECT& rect, bool show);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    // FitImage, Refresh (null, no present, no re-fit), the whole window
    // invalidated.
    void OnFrameBufferCreated() override;
    int32_t OnLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnLButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnRButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // Shows the document (null: none).
    void Bind(DocumentWindow* bound);
    void Detach() { Bind(nullptr); }
    // The grey background, and with a document the image rectangle.
    void FitImage();
    // After a change of the document's canvas (changed: that document;
    // another than the bound one changes nothing): the canvas rectangle
    // (null: the whole canvas) drawn, with present its window area
    // invalidated; with refit the image is fitted again first and the whole
    // canvas drawn.
    void Refresh(DocumentWindow* changed, const VMRect* rect, bool present, bool refit);
    // Draws the canvas rectangle into the frame buffer; out receives the
    // client rectangle it covered. False when nothing was drawn.
    bool Render(VMRect* out, const VMRect& canvasRect);

    DocumentWindow* document;  // bound, not owned
    PanelHost* host;
    VMRect imageRect;          // client pixels; (0, 0, -1, -1) none
    bool dragging;
    // Preview pixels drawn since creation (the cost of the refreshes).
    int64_t pixelsDrawn;

private:
    bool CanvasPoint(LPARAM lParam, VMPoint* point);
};
