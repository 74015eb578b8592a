#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

/** A film of a whole file made by lirn-render in a process of its own, at a lower priority than
    the app so the window's audio keeps its cores: it reports the frames it has filmed, can be
    cancelled, and removes what it started when it is (the previous film and no partial one
    stay). The app reads its state on the message thread. */
class SongFilm
{
public:
    enum class State
    {
        idle,
        running,
        saved,
        failed,
        cancelled
    };

    ~SongFilm();

    /** lirn-render beside this program (where the install puts both), else the build tree's;
        a file that does not exist when neither is there. */
    static juce::File findRenderer();

    /** Starts `renderer` with these arguments (everything after the program's name); false with
        `why` set when it cannot be started or a film is under way. */
    bool start(const juce::File& renderer, const juce::StringArray& arguments, juce::String& why);
    /** Asks the film to end, leaving nothing behind; its state then becomes cancelled. */
    void cancel();

    State state() const { return current.load(); }
    /** Frames filmed and to film; 0 to film until the renderer has said. */
    int filmed() const { return framesFilmed.load(); }
    int total() const { return framesTotal.load(); }
    /** Seconds since the start. */
    double elapsed() const;
    /** The renderer's last line about the outcome, without its prefix (why a film failed). */
    juce::String message() const;
    /** Back to idle once an ended film has been reported. */
    void clear();

private:
    void follow(int fd);
    void takeLine(const std::string& line);

    std::thread reader;
    mutable std::mutex lock;
    pid_t pid = -1;           // under `lock`; -1 once reaped
    juce::String lastMessage; // under `lock`
    bool cancelAsked = false; // under `lock`
    std::atomic<State> current { State::idle };
    std::atomic<int> framesFilmed { 0 }, framesTotal { 0 };
    double started = 0.0;
};

/** The bar's line while a song is filmed: how far, and the time left once it can be told. */
juce::String songFilmMessage(int filmed, int total, double elapsed);
