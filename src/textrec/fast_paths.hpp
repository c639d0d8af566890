#pragma once
// Whether the fast paths are used. Each fast path sits beside its plain twin
// in one module and gives the same results; configuring with
// -DPARVOLITE_PLAIN_TWINS=ON builds a program with the plain twins only, on
// which the whole test suite runs as well.

namespace textrec {

#if defined(PARVOLITE_PLAIN_TWINS)
inline constexpr bool use_fast_paths = false;
#else
inline constexpr bool use_fast_paths = true;
#endif

}  // namespace textrec
