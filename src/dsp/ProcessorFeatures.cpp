#include "dsp/ProcessorFeatures.h"

namespace q51
{
namespace
{
#if defined(__x86_64__) || defined(__i386__)
// The processor's features are read first, as this may run before the constructors that would
// read them.
const bool avx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
const bool avx2 = false;
#endif
} // namespace

bool hasAvx2()
{
    return avx2;
}

} // namespace q51
