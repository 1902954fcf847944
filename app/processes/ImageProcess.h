// The whole-image process family: ImageProcess, the base of the commands
// that change every layer and the canvas (canvas size, scaling, rotation,
// flips, trimming; plug-in adjustments derive from it too), run through
// the main window's image process runner.
//
// Incomplete: these are the least forms that keep the command table in its
// order: names and category are the families' own, Execute refuses (-1),
// and the phase, layer and adjustment operations of the family, its
// dialogs and its batch support come with the image process framework.
#pragma once

#include "app/CommandProcess.h"

class ImageProcess : public CommandProcess {
public:
    int32_t GetCategory() override { return kCategoryImage; }
    int32_t Execute(DocumentWindow* document) override;

protected:
    explicit ImageProcess(int32_t id) : CommandProcess(id) {}
};

// 32939: the canvas size.
class ResizeImageProcess : public ImageProcess {
public:
    explicit ResizeImageProcess(int32_t id) : ImageProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};

// 32946: scaling.
class ScaleImageProcess : public ImageProcess {
public:
    explicit ScaleImageProcess(int32_t id) : ImageProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};

// 32959 (mode 1, right), 32960 (2, left), 32961 (3, half turn), 32954 (0,
// any angle).
class RotateImageProcess : public ImageProcess {
public:
    RotateImageProcess(int32_t id, int32_t rotateMode) : ImageProcess(id), mode(rotateMode) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;

    int32_t mode;
};

// 32952 (mode 0, horizontal), 32953 (1, vertical).
class FlipImageProcess : public ImageProcess {
public:
    FlipImageProcess(int32_t id, int32_t flipMode) : ImageProcess(id), mode(flipMode) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;

    int32_t mode;
};

// 32944: trimming.
class TrimImageProcess : public ImageProcess {
public:
    explicit TrimImageProcess(int32_t id) : ImageProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};
