#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lirn::test
{

/** A tiny HTTP server on 127.0.0.1 for the update check's tests: it answers every GET with one
    fixed status and body, or, when silent, takes the request and never answers until it is
   destroyed. */
class LoopbackHttpServer
{
public:
    /** body: the answer's content; silent: hold every request without answering; status: the
        answer's status code and reason. */
    explicit LoopbackHttpServer(std::string body, bool silent = false,
                                std::string status = "200 OK");
    ~LoopbackHttpServer();

    /** "http://127.0.0.1:<port>", or empty when the server could not start. */
    std::string base() const;
    /** The request lines and headers received so far, one request per entry. */
    std::vector<std::string> requests();
    /** How many held requests the client has given up and closed. */
    int closedByClient() const { return closed.load(); }

private:
    void serve();
    void answer(int connection);

    const std::string body;
    const bool silent;
    const std::string status;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> closed { 0 };
    std::mutex lock;
    std::vector<std::string> received;
    std::thread thread;
};

} // namespace lirn::test
