// The relay under load: N matches of scripted clients over the loopback, each mover sending
// a frame's input 60 times a second as a game does, each watcher timing its arrival. The same
// traffic runs three ways so the relay's cost can be told from the loopback's and compared
// with a well-known proxy's:
//   relay   A -> valdren-relay -> B          (the relay decodes, checks, keeps and re-encodes)
//   proxy   A -> nginx -> sink               (nginx passes the WebSocket bytes on)
//   direct  A -> sink                        (no middle: the loopback and the clients' own cost)
// The sink is this program's own WebSocket server, which decodes each input as B does. Every
// path has one middle hop at most and the same clients, messages and decoding at the ends, so
// "added latency" is a path's latency minus the direct path's.
//
//   relay_bench --mode relay|proxy|direct --port P --matches N --seconds S [--pid PID]
//               [--sink-port Q] [--rate R]
// --port is the relay's, nginx's or the sink's; with proxy or direct the program listens on
// --sink-port (which nginx forwards to). --pid: the middle process (relay, or nginx's worker)
// whose memory and CPU time are read from /proc. Prints one line of figures.

// Boost 1.74's Asio uses std::exchange without including its header.
#include <utility>
// (the Boost headers after it)
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_messages.h"
#include "relay_messages.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = beast::error_code;

struct Options {
    std::string mode = "relay";
    uint16_t port = 0, sinkPort = 0;
    int matches = 100;
    double seconds = 10, rate = 60;
    int pid = 0;
};

// What every match's mover sends and every receiver times.
struct Figures {
    std::vector<double> latencyUs;
    int64_t received = 0;
    int failed = 0;
    std::string firstFailure;
    bool measuring = false;
};

NetHello BenchHello() {
    NetHello hello;
    hello.gameVersion = "bench";
    return hello;
}

// One side of one match: a WebSocket client. The mover sends INPUT; the receiver decodes what
// arrives and, in relay mode, the relay's own messages.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(asio::io_context& io, Figures& figures, int match, bool mover)
        : ws_(io), timer_(io), figures_(figures), match_(match), mover_(mover) {}

    std::function<void(const std::string& code)> onCode;  // relay mode: the creator's code
    std::function<void()> onReady;  // the match may start (the other's hello, or opened)
    bool readyWhenOpen = false;     // no relay: the match starts once the WebSocket is up
    std::deque<Clock::time_point>* sent = nullptr;  // the mover's send times, by frame
    Client* peer = nullptr;                         // the receiver, for its send times

    void Connect(uint16_t port, std::string firstMessage) {
        first_ = std::move(firstMessage);
        auto self = shared_from_this();
        beast::get_lowest_layer(ws_).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [self, port](error_code ec) {
                if (ec) return self->Fail("connect: " + ec.message());
                // A pretend address per match: the relay counts connections per address and
                // believes X-Real-IP from this machine, as from nginx in front of it.
                const std::string address = "10." + std::to_string(self->match_ >> 16 & 255) + "." +
                                            std::to_string(self->match_ >> 8 & 255) + "." +
                                            std::to_string(self->match_ & 255);
                self->ws_.set_option(
                    websocket::stream_base::decorator([address](websocket::request_type& request) {
                        request.set("X-Real-IP", address);
                    }));
                self->ws_.binary(true);
                self->ws_.async_handshake("127.0.0.1:" + std::to_string(port), "/relay",
                                          [self](error_code ec) {
                                              if (ec)
                                                  return self->Fail("handshake: " + ec.message());
                                              if (!self->first_.empty()) self->Write(self->first_);
                                              self->Read();
                                              if (self->readyWhenOpen && self->onReady)
                                                  self->onReady();
                                          });
            });
    }

    // The mover: an input every 1/rate s, a key changing now and then as a player's do.
    void Play(double rate) {
        period_ = std::chrono::microseconds(static_cast<int64_t>(1e6 / rate));
        next_ = Clock::now();
        Tick();
    }

    void Write(const std::string& bytes) {
        queue_.push_back(bytes);
        if (queue_.size() == 1) WriteNext();
    }

    void Close() {
        closed_ = true;
        timer_.cancel();
        error_code ec;
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

    size_t Queued() const { return queue_.size(); }

  private:
    void Tick() {
        if (closed_) return;
        FrameInput input;
        input.keys[0x25 + (frame_ / 30) % 4] = (frame_ % 30) < 3;  // an arrow key, tapped
        if (sent) sent->push_back(Clock::now());
        Write(encoder_.Input(frame_++, input));
        next_ += period_;
        timer_.expires_at(next_);
        auto self = shared_from_this();
        timer_.async_wait([self](error_code ec) {
            if (!ec) self->Tick();
        });
    }

    void WriteNext() {
        auto self = shared_from_this();
        ws_.async_write(asio::buffer(queue_.front()), [self](error_code ec, size_t) {
            if (ec) return self->Fail("write: " + ec.message());
            self->queue_.pop_front();
            if (!self->queue_.empty()) self->WriteNext();
        });
    }

    void Read() {
        auto self = shared_from_this();
        ws_.async_read(buffer_, [self](error_code ec, size_t) {
            if (ec) return self->Fail("read: " + ec.message());
            const std::string bytes = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            self->Received(bytes);
            self->Read();
        });
    }

    void Received(const std::string& bytes) {
        std::string error;
        if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) >= RELAY_OPEN) {
            RelayMatch placed;
            if (static_cast<uint8_t>(bytes[0]) == RELAY_MATCH &&
                DecodeRelayMatch(bytes, &placed, &error)) {
                if (onCode) onCode(placed.code);
                return;
            }
            std::string reason;
            DecodeRelayEnd(bytes, &reason, &error);
            return Fail("the relay: " + reason);
        }
        NetMessage m;
        if (!decoder_.Decode(bytes, &m, &error)) return Fail("bad message: " + error);
        if (m.kind == NET_HELLO) {
            if (onReady) onReady();
            return;
        }
        if (m.kind != NET_INPUT || mover_ || !sent) return;
        const auto now = Clock::now();
        if (m.frame < static_cast<int64_t>(sent->size()) && figures_.measuring) {
            figures_.latencyUs.push_back(
                std::chrono::duration<double, std::micro>(now - (*sent)[m.frame]).count());
            ++figures_.received;
        }
    }

    void Fail(const std::string& why) {
        if (closed_) return;
        closed_ = true;
        timer_.cancel();
        if (figures_.failed++ == 0) figures_.firstFailure = why;
    }

    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer timer_;
    Figures& figures_;
    int match_;
    bool mover_;
    std::string first_;
    std::deque<std::string> queue_;
    beast::flat_buffer buffer_;
    NetEncoder encoder_;
    NetDecoder decoder_;
    int64_t frame_ = 0;
    std::chrono::microseconds period_{16667};
    Clock::time_point next_;
    bool closed_ = false;
};

// The sink of the proxy and direct paths: a WebSocket server that decodes each input as a
// receiving game would and times it against its match's send times.
class Sink {
  public:
    Sink(asio::io_context& io, uint16_t port, Figures& figures,
         std::vector<std::deque<Clock::time_point>>& sent)
        : acceptor_(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)),
          figures_(figures),
          sent_(sent) {
        Accept();
    }

  private:
    struct Connection {
        explicit Connection(tcp::socket s) : ws(std::move(s)) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        NetDecoder decoder;
        int match = -1;
    };

    void Accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (!ec) Start(std::make_shared<Connection>(std::move(socket)));
            Accept();
        });
    }

    void Start(std::shared_ptr<Connection> c) {
        c->ws.async_accept([this, c](error_code ec) {
            if (ec) return;
            c->decoder.HelloTakenElsewhere();
            Read(c);
        });
    }

    void Read(std::shared_ptr<Connection> c) {
        c->ws.async_read(c->buffer, [this, c](error_code ec, size_t) {
            if (ec) return;
            const std::string bytes = beast::buffers_to_string(c->buffer.data());
            c->buffer.consume(c->buffer.size());
            const auto now = Clock::now();
            if (c->match < 0) {
                // The first message names the match, as OPEN does at the relay.
                c->match = std::atoi(bytes.c_str());
            } else {
                NetMessage m;
                std::string error;
                if (!c->decoder.Decode(bytes, &m, &error)) {
                    if (figures_.failed++ == 0) figures_.firstFailure = "sink: " + error;
                    return;
                }
                auto& times = sent_[c->match];
                if (m.kind == NET_INPUT && m.frame < static_cast<int64_t>(times.size()) &&
                    figures_.measuring) {
                    figures_.latencyUs.push_back(
                        std::chrono::duration<double, std::micro>(now - times[m.frame]).count());
                    ++figures_.received;
                }
            }
            Read(c);
        });
    }

    tcp::acceptor acceptor_;
    Figures& figures_;
    std::vector<std::deque<Clock::time_point>>& sent_;
};

// Resident memory (kB) and CPU time (s) of a process, from /proc.
long RssKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double CpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    if (fields.size() < 13) return 0;
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[at];
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--mode")
            o->mode = value;
        else if (name == "--port")
            o->port = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (name == "--sink-port")
            o->sinkPort = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (name == "--matches")
            o->matches = std::atoi(value.c_str());
        else if (name == "--seconds")
            o->seconds = std::atof(value.c_str());
        else if (name == "--rate")
            o->rate = std::atof(value.c_str());
        else if (name == "--pid")
            o->pid = std::atoi(value.c_str());
        else
            return false;
    }
    return (argc % 2 == 1) && o->port && o->matches > 0 && o->seconds > 0 && o->rate > 0 &&
           (o->mode == "relay" || o->mode == "proxy" || o->mode == "direct") &&
           (o->mode == "relay" || o->sinkPort);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: relay_bench --mode relay|proxy|direct --port P --matches N "
                     "--seconds S [--pid PID] [--sink-port Q] [--rate R]\n");
        return 2;
    }
    asio::io_context io;
    Figures figures;
    std::vector<std::deque<Clock::time_point>> sent(o.matches);
    std::unique_ptr<Sink> sink;
    if (o.mode != "relay") sink = std::make_unique<Sink>(io, o.sinkPort, figures, sent);

    const long rssBefore = o.pid ? RssKb(o.pid) : 0;
    std::vector<std::shared_ptr<Client>> clients;
    int ready = 0;
    const auto started = Clock::now();
    // Matches are opened a few at a time, as players arrive, not all in one burst.
    asio::steady_timer opener(io);
    int opened = 0;
    std::function<void()> openSome = [&] {
        for (int k = 0; k < 20 && opened < o.matches; ++k, ++opened) {
            const int i = opened;
            auto mover = std::make_shared<Client>(io, figures, i, true);
            mover->sent = &sent[i];
            clients.push_back(mover);
            if (o.mode == "relay") {
                auto receiver = std::make_shared<Client>(io, figures, i, false);
                receiver->sent = &sent[i];
                clients.push_back(receiver);
                mover->onCode = [&, receiver, i](const std::string& code) {
                    RelayOpen join;
                    join.mode = OPEN_JOIN;
                    join.code = code;
                    join.hello = BenchHello();
                    receiver->Connect(o.port, EncodeRelayOpen(join));
                };
                mover->onReady = [&, mover] {
                    ++ready;
                    mover->Play(o.rate);
                };
                RelayOpen create;
                create.hello = BenchHello();
                mover->Connect(o.port, EncodeRelayOpen(create));
            } else {
                mover->readyWhenOpen = true;
                mover->onReady = [&, mover] {
                    ++ready;
                    mover->Play(o.rate);
                };
                mover->Connect(o.port, std::to_string(i));
            }
        }
        if (opened < o.matches) {
            opener.expires_after(std::chrono::milliseconds(10));
            opener.async_wait([&](error_code) { openSome(); });
        }
    };
    openSome();
    // Until every match plays (or 60 s), then a second to settle, then the measured time.
    while (ready < o.matches && Clock::now() - started < std::chrono::seconds(60) &&
           figures.failed == 0)
        io.run_for(std::chrono::milliseconds(100));
    const double openSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    io.run_for(std::chrono::seconds(1));
    const double cpuBefore = o.pid ? CpuSeconds(o.pid) : 0;
    figures.measuring = true;
    const auto measureStart = Clock::now();
    io.run_for(std::chrono::milliseconds(static_cast<int64_t>(o.seconds * 1000)));
    figures.measuring = false;
    const double measured = std::chrono::duration<double>(Clock::now() - measureStart).count();
    const double cpu = o.pid ? CpuSeconds(o.pid) - cpuBefore : 0;
    const long rssAfter = o.pid ? RssKb(o.pid) : 0;
    for (auto& client : clients) client->Close();
    io.run_for(std::chrono::milliseconds(200));

    std::vector<double>& l = figures.latencyUs;
    const double median = Percentile(l, 0.5), p99 = Percentile(l, 0.99);
    std::printf(
        "%s matches=%d playing=%d open_s=%.1f msgs_per_s=%.0f median_us=%.0f p99_us=%.0f "
        "middle_cpu_pct=%.0f middle_rss_kb=%ld kb_per_match=%.1f failed=%d%s%s\n",
        o.mode.c_str(), o.matches, ready, openSeconds, figures.received / measured, median, p99,
        100 * cpu / measured, rssAfter, o.pid ? double(rssAfter - rssBefore) / o.matches : 0.0,
        figures.failed, figures.failed ? " first_failure=" : "", figures.firstFailure.c_str());
    return figures.failed || ready < o.matches ? 1 : 0;
}
