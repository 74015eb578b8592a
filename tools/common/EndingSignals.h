#pragma once

namespace lirn::tools
{

/** While it lives, an ending signal waits: a picture being written is either written or not,
    and no hidden temporary file stays (a file too large for `ulimit -f` fails its write instead).
    The signal then ends the program as it would have. */
class HeldEndingSignals
{
public:
    HeldEndingSignals();
    ~HeldEndingSignals();
    HeldEndingSignals(const HeldEndingSignals&) = delete;
    HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;
};

} // namespace lirn::tools
