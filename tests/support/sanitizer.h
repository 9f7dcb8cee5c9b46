// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GLOSSA_ADDRESS_SANITIZER is 1 where the address sanitizer instruments the
// build: GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define GLOSSA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOSSA_ADDRESS_SANITIZER 1
#endif
#endif
