#pragma once

// Readers of the analyzer's sample rings copy while the audio thread writes, by design: a torn
// sample costs a picture a glitch, never a measurement, and the audio thread must not wait.
// These marks tell ThreadSanitizer about exactly those reads; elsewhere they compile to nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#define LIRN_RING_READS_BEGIN() AnnotateIgnoreReadsBegin(__FILE__, __LINE__)
#define LIRN_RING_READS_END() AnnotateIgnoreReadsEnd(__FILE__, __LINE__)
#else
#define LIRN_RING_READS_BEGIN() ((void)0)
#define LIRN_RING_READS_END() ((void)0)
#endif
