#pragma once
// One export macro per shared library; everything else stays hidden.
#if defined(_WIN32)
#  define QUELVO_DECL_EXPORT __declspec(dllexport)
#  define QUELVO_DECL_IMPORT __declspec(dllimport)
#else
#  define QUELVO_DECL_EXPORT __attribute__((visibility("default")))
#  define QUELVO_DECL_IMPORT __attribute__((visibility("default")))
#endif

#if defined(QUELVO_CORE_BUILDING)
#  define CORE_EXPORT QUELVO_DECL_EXPORT
#else
#  define CORE_EXPORT QUELVO_DECL_IMPORT
#endif
