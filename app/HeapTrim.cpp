#include "app/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace DewlightApp {

namespace {

// Below this many drinks a ledger's copies are too small to be worth a wake-up.
constexpr std::size_t largeLedger = 1000;
constexpr double settleSeconds = 2;

} // namespace

void HeapTrim::afterChange(std::size_t drinks) {
    if (drinks < largeLedger || settle_.isArmed())
        return;
    settle_ = clock_.after(settleSeconds, [] {
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
    });
}

} // namespace DewlightApp
