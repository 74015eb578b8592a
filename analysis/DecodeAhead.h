#pragma once

#include "AudioFileOpen.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace lirn
{

/** Decodes a file from start to end on a thread of its own, a few blocks ahead of its reader, so
    decoding and measuring run side by side on two cores. */
class DecodeAhead
{
public:
    /** Takes an opened decoder (see openAudioDecoder) and starts decoding. */
    explicit DecodeAhead(FileDecoder source);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    double sampleRate() const { return rate; }
    int channels() const { return channelCount; }
    /** The length the container claims in samples, -1 when it says nothing. */
    int64_t claimedLength() const { return claimed; }

    /** The next block: the first two channels (the first twice for mono) and the number of
        samples, 0 at the end of the audio. The block stays valid until the next call. */
    int next(const float*& L, const float*& R);

private:
    struct Block
    {
        std::vector<float> L, R;
        int n = 0;
    };
    static constexpr int kBlocks = 4;
    static constexpr int kBlockSamples = 1 << 16;

    void decodeAll();
    bool fill(Block& b);

    FileDecoder source;
    double rate = 0.0;
    int channelCount = 0;
    int64_t claimed = -1;
    // The decoder's frame being copied out, and how much of it is taken.
    int frameLength = 0, frameTaken = 0;

    Block blocks[kBlocks];
    std::mutex lock;
    std::condition_variable changed;
    // Blocks decoded, given to the reader, and finished with by the reader.
    int64_t filled = 0, handedOut = 0, taken = 0;
    bool ended = false, stopping = false;
    std::thread decoding;
};

} // namespace lirn
