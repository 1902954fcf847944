// The class-array instances of the system: point lists and size lists.
#include "core/vm/VMClassArray.h"

template class VMArrayBase<VMPoint>;
template class VMClassArray<VMPoint>;
template class VMArrayBase<VMSize>;
template class VMClassArray<VMSize>;
