/*
 * Runs a file's decoder on a worker thread that copies its frames into a ring of kBlocks fixed
 * blocks, while the reader takes them one at a time through next(). The counters filled, handedOut
 * and taken, all guarded by one mutex and condition variable, keep the worker from refilling a
 * slot the reader still holds. The worker sets ended once fill() returns nothing, and the
 * destructor sets stopping and joins the thread.
 */
#include "DecodeAhead.h"

#include <algorithm>
#include <cstring>

namespace lirn
{

DecodeAhead::DecodeAhead(FileDecoder opened) : source(std::move(opened))
{
    auto& d = *source.decoder;
    rate = d.sampleRate();
    channelCount = d.channels();
    claimed = d.claimedLength();
    for (auto& b : blocks)
    {
        b.L.resize(kBlockSamples);
        b.R.resize(kBlockSamples);
    }
    // The thread starts last, once every block is sized and the decoder's facts are read, because
    // decodeAll() uses them right away.
    decoding = std::thread([this] { decodeAll(); });
}

DecodeAhead::~DecodeAhead()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    decoding.join();
}

// Copies decoded frames into `b` until it is full or the audio ends; false when nothing came.
bool DecodeAhead::fill(Block& b)
{
    auto& d = *source.decoder;
    b.n = 0;
    while (b.n < kBlockSamples)
    {
        if (frameTaken == frameLength)
        {
            frameLength = d.next();
            frameTaken = 0;
            if (frameLength == 0)
                break;
        }
        // A frame longer than the room left in the block is split: frameTaken carries the rest
        // over to the next block.
        const int m = std::min(kBlockSamples - b.n, frameLength - frameTaken);
        const auto bytes = sizeof(float) * static_cast<size_t>(m);
        std::memcpy(b.L.data() + b.n, d.channel(0) + frameTaken, bytes);
        // A mono file copies channel 0 into both L and R.
        std::memcpy(b.R.data() + b.n, d.channel(channelCount > 1 ? 1 : 0) + frameTaken, bytes);
        b.n += m;
        frameTaken += m;
    }
    return b.n > 0;
}

void DecodeAhead::decodeAll()
{
    for (int64_t i = 0;; ++i)
    {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Waits while all slots hold unreturned blocks; e.g. with taken at 3, blocks up to 6
            // may be filled, but block 7 would land on slot 3, which the reader may still be
            // reading.
            changed.wait(guard, [&] { return stopping || i - taken < kBlocks; });
            if (stopping)
                return;
        }
        // The reader never touches a block between its handing over and its return.
        const bool more = fill(blocks[i % kBlocks]);
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (more)
                filled = i + 1;
            else
                ended = true;
        }
        changed.notify_all();
        if (! more)
            return;
    }
}

int DecodeAhead::next(const float*& L, const float*& R)
{
    std::unique_lock<std::mutex> guard(lock);
    taken = handedOut; // the block handed out last time is done with
    changed.notify_all();
    changed.wait(guard, [this] { return filled > handedOut || ended; });
    if (filled == handedOut)
        return 0;
    const Block& b = blocks[handedOut++ % kBlocks];
    L = b.L.data();
    R = b.R.data();
    return b.n;
}

} // namespace lirn
