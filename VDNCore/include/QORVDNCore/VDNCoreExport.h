#pragma once

// The one export macro of libQORVDNCore. The library is built with hidden visibility, so a class
// or function is part of the host's interface only when its declaration carries VDNCORE_EXPORT.
#if defined(_WIN32)
#if defined(VDNCORE_BUILDING)
#define VDNCORE_EXPORT __declspec(dllexport)
#else
#define VDNCORE_EXPORT __declspec(dllimport)
#endif
#else
#define VDNCORE_EXPORT __attribute__((visibility("default")))
#endif
