/*
 * Runs the audio-thread measurements. process screens each call for unusable samples. measure
 * copies the samples into the rings and splits them at 100 ms block boundaries. analyseRun
 * accumulates peaks, true peaks, clip counts and K-weighted and raw sums into the open block.
 * closeBlock turns each finished block into one slot of a 30-slot ring; from the newest slots it
 * publishes momentary, short-term, RMS, correlation, balance and DC, and queues one history event.
 * A reset request is honoured at the start of the next process call, and finish flushes the
 * true-peak tail once a file ends.
 */
#include "Analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirn
{
namespace
{

// Amplitudes at or below 1e-12 (-240 dB) read as kSilentDb, so log10 never sees zero.
float dbOfAmplitude(double a)
{
    return a <= 1e-12 ? kSilentDb : static_cast<float>(20.0 * std::log10(a));
}

// Sample instants at which L or R is NaN, infinite or beyond the largest usable sample.
int countBad(const float* L, const float* R, int n) noexcept
{
    // A NaN compares false against the limit, so it counts as bad just as an infinity or an
    // overlarge value does.
    const simd::Float4 largest = simd::splat4(Analyzer::kLargestSample);
    simd::Int4 usable = {}; // counted by subtracting the all-ones masks
    int i = 0;
    for (; i + 4 <= n; i += 4)
        usable -= (simd::abs4(simd::load4(L + i)) <= largest) &
                  (simd::abs4(simd::load4(R + i)) <= largest);
    // The lanes hold how many instants were usable in both channels, so the instants processed
    // minus their sum are the bad ones. For example, 8 instants with one NaN give 8 - 7 = 1.
    int bad = i - static_cast<int>(simd::hsum(usable));
    // The last 0 to 3 instants are checked one at a time with the same test.
    for (; i < n; ++i)
        bad += ! (std::fabs(L[i]) <= Analyzer::kLargestSample &&
                  std::fabs(R[i]) <= Analyzer::kLargestSample);
    return bad;
}

// Replaces a sample that fails countBad's test with 0, leaving every other sample unchanged.
float usable(float x) noexcept
{
    return std::fabs(x) <= Analyzer::kLargestSample ? x : 0.0f;
}

// Takes a mean square summed over both channels. Sums at or below 1e-24 read as kSilentLufs so
// log10 never sees zero.
float loudnessOf(double meanSquareSum)
{
    return meanSquareSum <= 1e-24 ? kSilentLufs
                                  : static_cast<float>(10.0 * std::log10(meanSquareSum) - 0.691);
}
} // namespace

// The rings are zeroed at full size, so readers can index them before any audio arrives.
Analyzer::Analyzer() : ringL(kRingSize, 0.0f), ringR(kRingSize, 0.0f)
{
    truePeakL.init();
    truePeakR.init();
}

void Analyzer::prepare(double rate)
{
    sampleRate.store(rate);
    shelf = kWeightingShelf(rate);
    highPass = kWeightingHighPass(rate);
    truePeakL.init();
    truePeakR.init();
    // A block is 100 ms rounded: 4800 samples at 48 kHz, 4410 at 44.1 kHz. It is never below 1, so
    // blocks always close.
    blockLen = std::max(1, static_cast<int>(std::lround(0.1 * rate)));
    reset();
}

void Analyzer::reset() noexcept
{
    shelf.clear();
    highPass.clear();
    truePeakL.reset();
    truePeakR.reset();
    block = BlockSums {};
    blockCount = 0;
    // With the slots cleared and slotsFilled at 0, momentary and short-term stay silent until four
    // fresh blocks close.
    std::fill_n(slots, kSlots, Slot {});
    slotIndex = 0;
    slotsFilled = 0;
    clipsL.store(0);
    clipsR.store(0);
    truePeakOvers.store(0);
    samplesSeen.store(0);
    badSamples.store(0);
    for (auto* level : { &momentary, &shortTerm, &rmsLDb, &rmsRDb })
        level->store(kSilentDb);
    for (auto* value : { &correlation, &balance, &dcL, &dcR, &blockPeakL, &blockPeakR,
                         &blockTruePeakL, &blockTruePeakR })
        value->store(0.0f);
}

void Analyzer::process(const float* L, const float* R, int n) noexcept
{
    if (resetRequest.exchange(false))
    {
        reset();
        // The mark is stored before the release increment, so a reader that acquires the new
        // resetsApplied also sees the mark that goes with it.
        histResetMark.store(histWrite.load(std::memory_order_relaxed), std::memory_order_relaxed);
        resetsApplied.fetch_add(1, std::memory_order_release);
    }

    // Only this thread writes writePos, so a relaxed load suffices; the release store below
    // publishes this call's ring writes.
    const int64_t start = writePos.load(std::memory_order_relaxed);
    float callMax[4] = {}; // |L|, |R|, true peak L, true peak R
    const int bad = countBad(L, R, n);
    // The usual case: clean input is measured in place, with no copy.
    if (bad == 0)
        measure(start, L, R, n, callMax);
    else
    {
        // Rare: measured from a cleaned copy, a piece at a time, so nothing is allocated.
        constexpr int kPiece = 512;
        // A call of 1300 samples with bad ones is measured as 512, 512 and 276, each piece at its
        // own ring position start + i.
        float cleanL[kPiece], cleanR[kPiece];
        for (int i = 0; i < n; i += kPiece)
        {
            const int m = std::min(kPiece, n - i);
            std::transform(L + i, L + i + m, cleanL, usable);
            std::transform(R + i, R + i + m, cleanR, usable);
            measure(start + i, cleanL, cleanR, m, callMax);
        }
        badSamples.fetch_add(bad);
    }

    writePos.store(start + n, std::memory_order_release);
    // These hold only the latest call's maxima, not a running maximum.
    callPeakL.exchange(callMax[0]);
    callPeakR.exchange(callMax[1]);
    callTruePeakL.exchange(callMax[2]);
    callTruePeakR.exchange(callMax[3]);
    samplesSeen.fetch_add(n);
}

void Analyzer::measure(int64_t start, const float* L, const float* R, int n,
                       float callMax[4]) noexcept
{
    // head is the ring position of the call's first sample, and a write past the end wraps to
    // index 0. With head 65530 and n 10, six samples go at the end and four at the start.
    const int head = static_cast<int>(start & kRingMask);
    const int first = std::min(n, kRingSize - head);
    const int skip = std::max(0, n - kRingSize); // only the newest 65536 samples can stay
    if (skip == 0)
    {
        std::memcpy(ringL.data() + head, L, sizeof(float) * static_cast<size_t>(first));
        std::memcpy(ringR.data() + head, R, sizeof(float) * static_cast<size_t>(first));
        std::memcpy(ringL.data(), L + first, sizeof(float) * static_cast<size_t>(n - first));
        std::memcpy(ringR.data(), R + first, sizeof(float) * static_cast<size_t>(n - first));
    }
    else
    {
        // Each kept sample goes to its own masked position, so positions stay consistent with
        // writePos although the first skip samples never reach the ring.
        for (int i = skip; i < n; ++i)
        {
            ringL[static_cast<size_t>((start + i) & kRingMask)] = L[i];
            ringR[static_cast<size_t>((start + i) & kRingMask)] = R[i];
        }
    }

    // A run never crosses a block boundary. With blockLen 4800 and 4700 samples already in the
    // block, a 256-sample call is analysed as 100 and then 156, and the block closes between them.
    for (int i = 0; i < n;)
    {
        const int run = std::min(n - i, blockLen - blockCount);
        analyseRun(L + i, R + i, run, callMax);
        i += run;
        blockCount += run;
        if (blockCount >= blockLen)
            closeBlock();
    }
}

void Analyzer::finish() noexcept
{
    constexpr int kTail = TruePeak::kTaps - 1; // the last sample has then passed every tap
    const float zeros[kTail] = {};
    float tailL[kTail], tailR[kTail];
    // Feeding zeros yields the interpolated points that follow the last real sample.
    truePeakL.process(zeros, kTail, tailL);
    truePeakR.process(zeros, kTail, tailR);
    BlockSums& b = block;
    float peakL = 0.0f, peakR = 0.0f;
    for (int i = 0; i < kTail; ++i)
    {
        peakL = std::max(peakL, tailL[i]);
        peakR = std::max(peakR, tailR[i]);
        // One over per tail point where either channel exceeds 1.0, as reduce counts.
        b.overs += tailL[i] > 1.0f || tailR[i] > 1.0f;
    }
    b.truePeakL = std::max(b.truePeakL, peakL);
    b.truePeakR = std::max(b.truePeakR, peakR);
    // No block closes any more: its counts go out now, once.
    clipsL.fetch_add(b.clipsL);
    clipsR.fetch_add(b.clipsR);
    truePeakOvers.fetch_add(b.overs);
    // Zeroed so that these counts are not added a second time if this block later closes.
    b.clipsL = b.clipsR = b.overs = 0;
    callPeakL.exchange(0.0f);
    callPeakR.exchange(0.0f);
    callTruePeakL.exchange(peakL);
    callTruePeakR.exchange(peakR);
}

// The hot loops. The detector runs over chunks of samples; its results and the input are then
// reduced four samples per vector, and the two channels share one double-pair filter chain.
// Maxima and counts do not depend on the order they are taken in, and every comparison is the
// one the per-sample form makes, so the results are the same as sample by sample.
void Analyzer::analyseRun(const float* L, const float* R, int n, float callMax[4]) noexcept
{
    using simd::Float4;
    using simd::Int4;
    // Chunks bound the stack buffers for the true-peak output to 256 floats per channel.
    constexpr int kChunk = 256;
    // Works on a local copy of the open block, written back after the loops.
    BlockSums s = block;
    const Float4 one = simd::splat4(1.0f), clipLevel = simd::splat4(kClipLevel);
    Float4 peakL = simd::splat4(s.peakL), peakR = simd::splat4(s.peakR);
    Float4 truePeakMaxL = simd::splat4(s.truePeakL), truePeakMaxR = simd::splat4(s.truePeakR);
    // Counted by subtracting the all-ones (-1) masks; a run never exceeds INT_MAX.
    Int4 clipL = {}, clipR = {}, overs = {};
    // Absent lanes of a partial group read as zero: that raises no maximum and counts nothing.
    // A true peak is never below the sample it belongs to: near Nyquist the interpolated points
    // alone can read under the samples.
    const auto reduce = [&](Float4 xL, Float4 xR, Float4 tL, Float4 tR)
    {
        const Float4 aL = simd::abs4(xL), aR = simd::abs4(xR);
        tL = simd::max4(aL, tL);
        tR = simd::max4(aR, tR);
        // The clip test is >=, so a full-scale 16-bit sample counts. Overs use > 1.0, so a true
        // peak of exactly 1.0 is not one.
        clipL -= aL >= clipLevel;
        clipR -= aR >= clipLevel;
        // An instant where both channels are over still counts as one over, not two.
        overs -= (tL > one) | (tR > one);
        peakL = simd::max4(aL, peakL);
        peakR = simd::max4(aR, peakR);
        truePeakMaxL = simd::max4(tL, truePeakMaxL);
        truePeakMaxR = simd::max4(tR, truePeakMaxR);
    };
    alignas(16) float tpL[kChunk], tpR[kChunk];
    for (int c = 0; c < n; c += kChunk)
    {
        const int m = std::min(kChunk, n - c);
        truePeakL.process(L + c, m, tpL);
        truePeakR.process(R + c, m, tpR);
        int j = 0;
        for (; j + 4 <= m; j += 4)
            reduce(simd::load4(L + c + j), simd::load4(R + c + j), simd::load4(tpL + j),
                   simd::load4(tpR + j));
        // The last one to three samples of a chunk are copied into zeroed vectors; for example, m
        // = 7 puts three samples in lanes 0 to 2.
        if (j < m)
        {
            Float4 xL {}, xR {}, tL {}, tR {};
            const size_t bytes = sizeof(float) * static_cast<size_t>(m - j);
            std::memcpy(&xL, L + c + j, bytes);
            std::memcpy(&xR, R + c + j, bytes);
            std::memcpy(&tL, tpL + j, bytes);
            std::memcpy(&tR, tpR + j, bytes);
            reduce(xL, xR, tL, tR);
        }
    }

    // Copies, so the filter state stays in registers instead of going through `this`.
    StereoBiquad sh = shelf, hp = highPass;
    // The filters carry state from sample to sample, so this loop stays serial.
    for (int i = 0; i < n; ++i)
    {
        const float xL = L[i], xR = R[i];
        const simd::Double2 x { xL, xR };
        // Each stage's output is rounded to float precision before it feeds the next stage and is
        // squared.
        const simd::Double2 k = simd::roundToFloat(hp.process(simd::roundToFloat(sh.process(x))));
        s.kSquares += k * k;
        s.squares += x * x;
        s.sums += x;
        // The raw squares, sums and cross product are taken before weighting; they feed RMS, DC
        // and correlation.
        s.crossLR += static_cast<double>(xL) * xR;
    }
    shelf = sh;
    highPass = hp;

    // No lane is ever NaN (max4 keeps the accumulator against a NaN), so any order is exact.
    s.peakL = simd::hmax(peakL);
    s.peakR = simd::hmax(peakR);
    s.truePeakL = simd::hmax(truePeakMaxL);
    s.truePeakR = simd::hmax(truePeakMaxR);
    s.clipsL += simd::hsum(clipL);
    s.clipsR += simd::hsum(clipR);
    s.overs += simd::hsum(overs);
    block = s;
    // callMax persists across the runs and pieces of one call, so it ends as the maximum over the
    // whole call.
    callMax[0] = std::max(callMax[0], s.peakL);
    callMax[1] = std::max(callMax[1], s.peakR);
    callMax[2] = std::max(callMax[2], s.truePeakL);
    callMax[3] = std::max(callMax[3], s.truePeakR);
}

float Analyzer::loudnessOfNewest(int count, float* largestTruePeak) const noexcept
{
    double sumL = 0.0, sumR = 0.0;
    float peak = 0.0f;
    for (int j = 1; j <= count; ++j)
    {
        // slotIndex is the next slot to write, so j = 1 is the newest block; adding kSlots before
        // % keeps the index non-negative.
        const Slot& s = slots[(slotIndex - j + kSlots) % kSlots];
        sumL += s.kMeanL;
        sumR += s.kMeanR;
        peak = std::max(peak, s.truePeak);
    }
    if (largestTruePeak != nullptr)
        *largestTruePeak = peak;
    // Each channel's mean is averaged over count blocks, then the two are summed. count must be at
    // least 1; closeBlock calls this only once four slots are filled.
    return loudnessOf(sumL / count + sumR / count);
}

void Analyzer::closeBlock() noexcept
{
    const double len = blockLen;
    const BlockSums& b = block;
    const float blockTruePeak = std::max(b.truePeakL, b.truePeakR);

    Slot& slot = slots[slotIndex];
    slot.kMeanL = b.kSquares[0] / len;
    slot.kMeanR = b.kSquares[1] / len;
    slot.rawMeanL = b.squares[0] / len;
    slot.rawMeanR = b.squares[1] / len;
    slot.meanLR = b.crossLR / len;
    slot.truePeak = blockTruePeak;
    slotIndex = (slotIndex + 1) % kSlots;
    // slotsFilled rises by one per block up to kSlots: 29 becomes 30, and 30 stays 30.
    slotsFilled = std::min(slotsFilled, kSlots - 1) + 1;

    float momentaryLufs = kSilentDb, shortTermLufs = kSilentDb, largestTruePeak = 0.0f;
    // Momentary takes the newest 4 blocks (400 ms). Short-term takes up to all 30, so during the
    // first 3 s it covers only what has been heard, for example 1.2 s after 12 blocks.
    if (slotsFilled >= 4)
    {
        momentaryLufs = loudnessOfNewest(4, nullptr);
        shortTermLufs = loudnessOfNewest(slotsFilled, &largestTruePeak);
    }

    // RMS, correlation and balance use the newest three blocks, or fewer right after a reset.
    // slotsFilled is at least 1 here, so the divisions are defined.
    const int rmsSlots = std::min(slotsFilled, 3);
    double msL = 0.0, msR = 0.0, c = 0.0;
    for (int j = 1; j <= rmsSlots; ++j)
    {
        const Slot& s = slots[(slotIndex - j + kSlots) % kSlots];
        msL += s.rawMeanL;
        msR += s.rawMeanR;
        c += s.meanLR;
    }
    msL /= rmsSlots;
    msR /= rmsSlots;
    c /= rmsSlots;
    const float rmsL = dbOfAmplitude(std::sqrt(msL));
    const float rmsR = dbOfAmplitude(std::sqrt(msR));
    const double norm = std::sqrt(msL * msR);
    const float corr = norm <= 1e-12 ? 0.0f : static_cast<float>(std::clamp(c / norm, -1.0, 1.0));
    // Balance runs from -1 (all left) to +1 (all right): msL 0.3 and msR 0.1 give (0.1 - 0.3) /
    // 0.4 = -0.5.
    const float bal = msL + msR <= 1e-12 ? 0.0f : static_cast<float>((msR - msL) / (msL + msR));

    momentary.exchange(momentaryLufs);
    shortTerm.exchange(shortTermLufs);
    rmsLDb.exchange(rmsL);
    rmsRDb.exchange(rmsR);
    correlation.exchange(corr);
    balance.exchange(bal);
    // DC is the mean of this single block's raw samples, not of the three-block window.
    dcL.exchange(static_cast<float>(b.sums[0] / len));
    dcR.exchange(static_cast<float>(b.sums[1] / len));
    blockTruePeakL.exchange(b.truePeakL);
    blockTruePeakR.exchange(b.truePeakR);
    blockPeakL.exchange(b.peakL);
    blockPeakR.exchange(b.peakR);
    clipsL.fetch_add(b.clipsL);
    clipsR.fetch_add(b.clipsR);
    truePeakOvers.fetch_add(b.overs);

    HistEvent e;
    e.momentary = momentaryLufs;
    e.shortTerm = shortTermLufs;
    // All 30 slots give exactly 3.0 s, the value albumOf requires before it counts a short-term
    // value.
    e.shortTermSeconds = static_cast<float>(slotsFilled) / 10.0f;
    e.truePeakDb = dbOfAmplitude(blockTruePeak);
    e.samplePeakDb = dbOfAmplitude(std::max(b.peakL, b.peakR));
    e.rmsLDb = rmsL;
    e.rmsRDb = rmsR;
    e.correlation = corr;
    // PSR needs short-term above -60 LUFS and a nonzero true peak. A peak amplitude of 0.5 (about
    // -6.02 dB) over -14 LUFS gives about 7.98.
    e.psr = shortTermLufs > -60.0f && largestTruePeak > 0.0f
                ? dbOfAmplitude(largestTruePeak) - shortTermLufs
                : 0.0f;
    const int w = histWrite.load(std::memory_order_relaxed);
    const int next = (w + 1) % kHistSize;
    // When the ring is full the event is dropped instead of overwriting unread ones; the release
    // store publishes the event before its index.
    if (next != histRead.load(std::memory_order_acquire))
    {
        hist[w] = e;
        histWrite.store(next, std::memory_order_release);
    }

    block = BlockSums {};
    blockCount = 0;
}

} // namespace lirn
