/*
 * Gives marked declarations default symbol visibility while VELTO_ENGINE_BUILD is defined, and
 * nothing otherwise.
 */
#pragma once

#if defined(VELTO_ENGINE_BUILD)
#define VELTO_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define VELTO_ENGINE_EXPORT
#endif
