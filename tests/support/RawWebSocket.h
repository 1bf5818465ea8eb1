#pragma once
// A WebSocket client written out by hand over one TCP socket to a loopback port, for tests that must
// send what no well-behaved client sends (text messages, oversized ones, garbage, the wrong path) or
// behave as no well-behaved client does (stop reading for a while). Blocking calls, each bounded by
// its timeout.
//
//   zt::test::RawWebSocket ws(server.wsPort(), "/zintar/2");
//   ASSERT_TRUE(ws.ok()) << ws.error();
//   ws.send(zt::net::HelloRequest{...});
//   auto welcome = ws.waitFor<zt::net::WelcomeMessage>();
#include "platform/wire/Protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zt::test {

class RawWebSocket {
  public:
    struct Frame {
        int opcode = 0;  ///< 1 text, 2 binary, 8 close
        std::vector<uint8_t> payload;
    };
    /// What the end of a connection looked like.
    struct Ending {
        int status = 0;  ///< the close frame's status; 0: none came (the socket just closed)
        std::string reason;
        bool ended = false;  ///< false: still open at the timeout
    };

    /// Connects and upgrades. `receiveBuffer` > 0 shrinks the socket's receive buffer first (a slow
    /// reader's window fills sooner). `upgrade` false: only the TCP connection.
    RawWebSocket(uint16_t port, const std::string& path, int receiveBuffer = 0, bool upgrade = true) {
        _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            _error = "cannot connect";
            return;
        }
        const int one = 1;  // as the game's clients and browsers: each frame goes at once
        setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!upgrade) return;
        const std::string request = "GET " + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n";
        sendRaw(request);
        std::string reply;
        while (reply.find("\r\n\r\n") == std::string::npos) {
            uint8_t c = 0;
            if (!readExactly(&c, 1, std::chrono::milliseconds(3000))) {
                _error = "no upgrade answer: " + reply;
                return;
            }
            reply.push_back(static_cast<char>(c));
        }
        if (reply.rfind("HTTP/1.1 101", 0) != 0) _error = "upgrade refused: " + reply;
    }
    ~RawWebSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }

    void sendRaw(const std::string& bytes) {
        sendAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    /// One frame, masked as a client's must be.
    void sendFrame(int opcode, const std::vector<uint8_t>& payload, bool final = true) {
        std::vector<uint8_t> frame{static_cast<uint8_t>((final ? 0x80 : 0) | opcode)};
        const std::size_t n = payload.size();
        if (n < 126) {
            frame.push_back(static_cast<uint8_t>(0x80 | n));
        } else if (n < 65536) {
            frame.insert(frame.end(), {0x80 | 126, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        } else {
            frame.push_back(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.push_back(static_cast<uint8_t>(n >> shift));
        }
        const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.insert(frame.end(), mask, mask + 4);
        for (std::size_t i = 0; i < n; ++i)
            frame.push_back(payload[i] ^ mask[i % 4]);
        sendAll(frame.data(), frame.size());
    }

    void send(const net::Request& request) { sendFrame(2, net::encodeRequest(request)); }

    /// The next frame, or nothing at the timeout or the end of the connection.
    std::optional<Frame> read(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        uint8_t head[2];
        if (!readExactly(head, 2, timeout)) return std::nullopt;
        uint64_t n = head[1] & 0x7f;
        if (n >= 126) {
            uint8_t more[8];
            const std::size_t count = n == 126 ? 2 : 8;
            if (!readExactly(more, count, timeout)) return std::nullopt;
            n = 0;
            for (std::size_t i = 0; i < count; ++i)
                n = (n << 8) | more[i];
        }
        Frame frame{head[0] & 0x0f, std::vector<uint8_t>(n)};
        if (n > 0 && !readExactly(frame.payload.data(), n, timeout)) return std::nullopt;
        return frame;
    }

    /// The next server message; nothing at the timeout, the end, or a close frame (kept for ending()).
    std::optional<net::ServerMessage> next(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        while (auto frame = read(timeout)) {
            if (frame->opcode == 8) {
                _close = frame;
                return std::nullopt;
            }
            if (frame->opcode != 2) continue;
            auto message = net::decodeServerMessage(frame->payload);
            if (message) return std::move(message).value();
        }
        return std::nullopt;
    }

    template <typename T>
    std::optional<T> waitFor(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < giveUpAt) {
            auto message = next(std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUpAt - std::chrono::steady_clock::now()));
            if (!message) return std::nullopt;
            if (auto* wanted = std::get_if<T>(&*message)) return *wanted;
        }
        return std::nullopt;
    }

    /// Reads until the connection ends (or the timeout) and says how it ended.
    Ending ending(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        while (!_close && std::chrono::steady_clock::now() < giveUpAt) {
            auto frame = read(std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUpAt - std::chrono::steady_clock::now()));
            if (!frame) break;
            if (frame->opcode == 8) _close = frame;
        }
        Ending e;
        if (_close && _close->payload.size() >= 2) {
            e.status = (_close->payload[0] << 8) | _close->payload[1];
            e.reason.assign(_close->payload.begin() + 2, _close->payload.end());
        }
        e.ended = _close.has_value() || _eof;
        return e;
    }

  private:
    void sendAll(const uint8_t* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(_fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    bool readExactly(uint8_t* out, std::size_t size, std::chrono::milliseconds timeout) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUpAt - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::recv(_fd, out, size, 0);
            if (n <= 0) {
                _eof = true;
                return false;
            }
            out += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    int _fd = -1;
    std::string _error;
    std::optional<Frame> _close;
    bool _eof = false;
};

}  // namespace zt::test
