#pragma once

// A TCP proxy between the programs of a test and a server on loopback, in a thread of its own,
// that loses one message or its answer as a school's network can (a flaky switch, a Wi-Fi
// handover): the server still gets what the program sent, or it does not, and the program never
// hears back. The program's side then gives up on its connection, as it would after its own
// timeouts; here at once, so that a test needs no quarter of a minute per fault.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace lx::test {

class LossyProxy
{
public:
    enum class Loss {
        // The server gets the message and does what it says; its answer is lost, and the
        // server sees the program go once it has answered.
        Answer,
        // The message never reaches the server, which keeps the program's connection (and an
        // open transaction) until the test ends or it hears nothing more.
        Message,
    };

    explicit LossyProxy(int serverPort)
        : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LossyProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (Pair &p : m_pairs)
            closeBoth(p);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    LossyProxy(const LossyProxy &) = delete;
    LossyProxy &operator=(const LossyProxy &) = delete;

    // The port the programs connect to; 0 when the proxy could not listen.
    int port() const { return m_port; }

    // The next message from a program that holds `trigger` meets the loss; once only.
    void loseAt(const QByteArray &trigger, Loss loss)
    {
        std::lock_guard lock(m_mutex);
        m_trigger = trigger;
        m_loss = loss;
        m_struck = false;
    }
    bool struck() const
    {
        std::lock_guard lock(m_mutex);
        return m_struck;
    }
    // The connections to the server that a lost message left open are closed now, as the
    // server's own timeouts would at last.
    void letServerSeeThemGo()
    {
        std::lock_guard lock(m_mutex);
        m_closeKept = true;
    }

private:
    struct Pair
    {
        int client = -1;
        int server = -1;
        bool awaitingAnswer = false; // the answer to the lost one is swallowed, then both go
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // A reset rather than a close: the program's driver sees its connection fail at once.
    static void reset(int &fd)
    {
        if (fd < 0)
            return;
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
        fd = -1;
    }
    static void closeBoth(Pair &p)
    {
        if (p.client >= 0)
            ::close(p.client);
        if (p.server >= 0)
            ::close(p.server);
        p.client = p.server = -1;
    }
    static bool sendAll(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(m_serverPort);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        m_pairs.push_back({client, server, false});
    }

    // What the program sent: passed on, unless it is the one to lose.
    void fromClient(Pair &p)
    {
        char buffer[65536];
        const ssize_t got = ::recv(p.client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            closeBoth(p);
            return;
        }
        const QByteArray chunk = QByteArray::fromRawData(buffer, got);
        std::unique_lock lock(m_mutex);
        if (!m_trigger.isEmpty() && chunk.contains(m_trigger)) {
            m_trigger.clear();
            m_struck = true;
            if (m_loss == Loss::Message) {
                lock.unlock();
                reset(p.client); // the server's side stays, waiting for more
                return;
            }
            p.awaitingAnswer = true;
        }
        lock.unlock();
        if (!sendAll(p.server, buffer, got))
            closeBoth(p);
    }

    void fromServer(Pair &p)
    {
        char buffer[65536];
        const ssize_t got = ::recv(p.server, buffer, sizeof buffer, 0);
        if (got <= 0) {
            reset(p.client);
            closeBoth(p);
            return;
        }
        if (p.awaitingAnswer) {
            reset(p.client);
            closeBoth(p);
            return;
        }
        if (p.client >= 0 && !sendAll(p.client, buffer, got))
            closeBoth(p);
    }

    void serve()
    {
        while (!m_stop) {
            {
                std::lock_guard lock(m_mutex);
                if (m_closeKept) {
                    m_closeKept = false;
                    for (Pair &p : m_pairs) {
                        if (p.client < 0)
                            closeBoth(p);
                    }
                }
            }
            m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(),
                                         [](const Pair &p) { return p.client < 0 && p.server < 0; }),
                          m_pairs.end());
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                watched.push_back({p.client, POLLIN, 0});
                watched.push_back({p.server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            if (watched[0].revents & POLLIN)
                accept();
            for (size_t i = 0; i < m_pairs.size() && 1 + 2 * i + 1 < watched.size(); ++i) {
                Pair &p = m_pairs[i];
                if (p.client >= 0 && watched[1 + 2 * i].fd == p.client && watched[1 + 2 * i].revents)
                    fromClient(p);
                if (p.server >= 0 && watched[2 + 2 * i].fd == p.server && watched[2 + 2 * i].revents)
                    fromServer(p);
            }
        }
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<Pair> m_pairs; // the thread's own
    mutable std::mutex m_mutex;
    QByteArray m_trigger;
    Loss m_loss = Loss::Answer;
    bool m_struck = false;
    bool m_closeKept = false;
};

} // namespace lx::test
