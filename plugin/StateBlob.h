#pragma once

#include <cstddef>

namespace lirn
{

/** True when data is a complete value-tree stream of type "LIRN" whose every count and length
    fits inside the data. JUCE's reader trusts those numbers, so a corrupt blob could make it
    allocate gigabytes or loop for billions of steps; anything else is ignored before it gets there.
 */
bool isReadableStateBlob(const void* data, size_t size);

} // namespace lirn
