/*
 * Runs a tiny HTTP responder on a loopback port that the kernel picks, on a thread the constructor
 * starts. serve polls the listener every 20 ms so it sees the destructor's stopping flag promptly.
 * It handles one connection at a time and passes each to answer. answer reads up to the end of the
 * headers and records the request under the mutex that requests() also takes, then either holds
 * the connection or sends the fixed reply. The destructor sets stopping and joins the thread
 * before it closes the listener.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirn::test
{
namespace
{
constexpr int kPollMs = 20;
constexpr size_t kMaxRequestBytes = 16384;
} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string answerBody, bool holdRequests,
                                       std::string answerStatus)
    : body(std::move(answerBody)), silent(holdRequests), status(std::move(answerStatus))
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose any free port; getsockname then reads back the one it picked.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    // On any failure port stays 0 and no thread starts, so base() returns an empty string and the
    // destructor has nothing to join.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close(listener);
}

std::string LoopbackHttpServer::base() const
{
    return port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port);
}

std::vector<std::string> LoopbackHttpServer::requests()
{
    const std::lock_guard<std::mutex> hold(lock);
    return received;
}

void LoopbackHttpServer::serve()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::answer(int connection)
{
    std::string request;
    char chunk[1024];
    // Reading stops at the blank line that ends the headers or at 16384 bytes, and any request
    // body is not waited for. Chunks of 1024 bytes can carry the total up to 1023 bytes past the
    // limit.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes)
    {
        pollfd waiting { connection, POLLIN, 0 };
        // A poll error or a stop during reading drops the connection without recording the
        // request.
        if (stopping || ::poll(&waiting, 1, kPollMs) < 0)
            return;
        if ((waiting.revents & POLLIN) == 0)
            continue;
        const auto got = ::recv(connection, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return;
        request.append(chunk, static_cast<size_t>(got));
    }

    {
        const std::lock_guard<std::mutex> hold(lock);
        received.push_back(request);
    }
    // Held: wait, reading nothing, until the client closes or the server stops.
    while (silent && ! stopping)
    {
        pollfd waiting { connection, POLLIN, 0 };
        // Readable data is read and thrown away. Only a zero or failed recv after poll reports the
        // socket ready counts as the client closing.
        if (::poll(&waiting, 1, kPollMs) > 0 && ::recv(connection, chunk, sizeof(chunk), 0) <= 0)
        {
            ++closed;
            return;
        }
    }
    if (silent)
        return;

    const std::string reply =
        "HTTP/1.1 " + status +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < reply.size();)
    {
        // MSG_NOSIGNAL keeps a client that already closed from raising SIGPIPE in the test
        // process. A failed send just abandons the reply.
        const auto n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace lirn::test
