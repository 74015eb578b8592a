#pragma once

#include <cstddef>

/** Developer diagnostics in /tmp: created owner-only (0600) and never opened through a link,
    so a link planted there cannot redirect them. Failures are ignored. */
void appendPrivateFile(const char* path, const void* data, size_t size);
void replacePrivateFile(const char* path, const void* data, size_t size);
