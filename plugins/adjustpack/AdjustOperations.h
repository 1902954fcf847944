// The adjustment plug-in's operation table: the seven operations it
// offers, addressed by the operation key that plugin.ini gives each entry.
//
// The key of an entry is compared with the table's keys ignoring ASCII
// case and only when the lengths are equal, so "GRAY" names the gray scale
// and "gray " names nothing.
#pragma once

#include <stdint.h>

namespace adjustpack {

enum Operation : int32_t {
    kOperationGray = 0,
    kOperationMono = 1,
    kOperationNega = 2,
    kOperationChannelDecompose = 3,
    kOperationChannelMerge = 4,
    kOperationReduceColor = 5,
    kOperationScaling = 6,
    kOperationCount = 7,
};

// The keys and the display names, in table order.
extern const char* const kOperationKeys[kOperationCount];
extern const char* const kOperationNames[kOperationCount];

// The index of the key, or -1 for a null key or one not in the table.
int32_t FindOperationKey(const char* key);

// Per operation (index 0..6; false, 0 or -1 for any other index).
bool IsBatchOperation(int32_t operation);
bool IsSizeChangeOperation(int32_t operation);
int32_t GetOperationPhases(int32_t operation);
// The dialog resource of the operation's settings dialog; 0 for none.
int32_t GetOperationDialog(int32_t operation);

} // namespace adjustpack
