// The filter family: FilterProcess, a layer process whose settings the
// runner keeps for the repeat commands.
//
// Incomplete: the least form the runner needs (the filter of a plug-in
// and its adapter come with the plug-in host); it is a LayerProcess with
// its runner's entry.
#pragma once

#include "app/processes/LayerProcess.h"

class FilterProcess : public LayerProcess {
public:
    int32_t GetCategory() override { return kCategoryFilter; }

protected:
    explicit FilterProcess(int32_t id) : LayerProcess(id) {}
};
