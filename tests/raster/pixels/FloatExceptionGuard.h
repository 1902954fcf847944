// A scope in which the floating-point exceptions invalid operation, divide
// by zero and overflow trap, as they do in a process where a loaded library
// (a tablet driver, say) has unmasked them. Code run inside must raise none
// of them: a 0 / 0 or x / 0 ends the test program.
#pragma once

#include <fenv.h>

#if defined(__SSE__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

#ifdef _WIN32
#include <float.h>
#endif

namespace tqtest {

class UnmaskedFloatExceptions {
public:
    UnmaskedFloatExceptions()
    {
#ifdef _WIN32
        _clearfp();
        saved_ = _controlfp(0, 0);
        _controlfp(saved_ & ~static_cast<unsigned int>(_EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW), _MCW_EM);
#else
        feclearexcept(FE_ALL_EXCEPT);
        saved_ = fegetexcept();
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
    }
    ~UnmaskedFloatExceptions()
    {
#ifdef _WIN32
        _clearfp();
        _controlfp(saved_, _MCW_EM);
#else
        feclearexcept(FE_ALL_EXCEPT);
        fedisableexcept(FE_ALL_EXCEPT);
        feenableexcept(static_cast<int>(saved_));
#endif
    }
    UnmaskedFloatExceptions(const UnmaskedFloatExceptions&) = delete;
    UnmaskedFloatExceptions& operator=(const UnmaskedFloatExceptions&) = delete;

    // True when the vector unit, which does the pixel arithmetic, traps
    // those exceptions now (else the scope would prove nothing).
    static bool VectorUnitTraps()
    {
#if defined(__SSE__) || defined(__SSE2__)
        return (_mm_getcsr() & (_MM_MASK_INVALID | _MM_MASK_DIV_ZERO | _MM_MASK_OVERFLOW)) == 0;
#else
        return true;
#endif
    }

private:
    unsigned int saved_;
};

// Clears the sticky exception flags; RaisedTrappingException then tells
// whether anything since raised one of the three (with them masked).
inline void ClearFloatFlags()
{
    feclearexcept(FE_ALL_EXCEPT);
}
inline bool RaisedTrappingException()
{
    return fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}

} // namespace tqtest
