// The string array, built once here for the library and its users.
//
// TQArray<TQString> is the one instance that hands the element hook on
// (TQArrayElementTraits<TQString> in TQArray.h); its Find compares with
// TQString::Compare through TQString's operator==.
#include "core/containers/TQArray.h"

#include "core/text/TQString.h"

template class TQArrayBase<TQString>;
template class TQArray<TQString>;
