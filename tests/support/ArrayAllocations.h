// The array allocations of a test program, served by the program itself:
// strings and arrays take their blocks from new[], so that a test can see
// the largest request (a reader that sizes something by a damaged count is
// caught even where that allocation would succeed) or refuse a request of
// one size (a list that cannot grow).
//
// Replaces the program's array operators new[] and delete[]: include it in
// exactly one source file of a test program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tqtest {

// The largest array request since the test last set it to 0.
inline std::size_t largestArray = 0;
// An array request of exactly this many bytes is refused (0: none).
inline std::size_t refusedArrayBytes = 0;

} // namespace tqtest

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (bytes > tqtest::largestArray) tqtest::largestArray = bytes;
    if (tqtest::refusedArrayBytes && bytes == tqtest::refusedArrayBytes) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

void* operator new[](std::size_t bytes)
{
    void* block = operator new[](bytes, std::nothrow);
    if (!block) throw std::bad_alloc();
    return block;
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
