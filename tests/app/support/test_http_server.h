#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: answers each request
// through a handler and records what it received. One connection at a time,
// closed after each reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TTestHttpServer {
 public:
  struct Request {
    std::string Method;
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Headers;  // in the order sent
    std::string Body;

    std::string Header(const std::string& name) const {
      for (const auto& [n, v] : Headers) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
      }
      return {};
    }
  };
  struct Reply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json";
    int DelayMs = 0;
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit TTestHttpServer(Handler handler) : FHandler(std::move(handler)) {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    ::listen(FListen, 16);
    FThread = std::thread([this] { Serve(); });
  }

  ~TTestHttpServer() {
    FStop = true;
    FThread.join();
    ::close(FListen);
  }

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(FPort); }

  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FRequests;
  }

  // A root on which nothing listens: connections to it are refused.
  static std::string RefusingRoot() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }

 private:
  void Serve() {
    while (!FStop) {
      pollfd p{FListen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(FListen, nullptr, nullptr);
      if (c < 0) continue;
      Handle(c);
      ::close(c);
    }
  }

  bool ReadMore(int c, std::string& buf) {
    char chunk[4096];
    for (int waited = 0; waited < 5000 && !FStop; waited += 50) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buf.append(chunk, static_cast<size_t>(n));
      return true;
    }
    return false;
  }

  void Handle(int c) {
    std::string buf;
    size_t headerEnd;
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(c, buf) || buf.size() > (1u << 20)) return;
    }
    Request req;
    const std::string head = buf.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t sp1 = first.find(' ');
    const size_t sp2 = first.find(' ', sp1 + 1);
    req.Method = first.substr(0, sp1);
    req.Path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t contentLength = 0;
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        req.Headers.emplace_back(line.substr(0, colon), value);
        if (strcasecmp(line.substr(0, colon).c_str(), "Content-Length") == 0) contentLength = std::stoul(value);
      }
      pos = end + 2;
    }
    std::string body = buf.substr(headerEnd + 4);
    while (body.size() < contentLength) {
      if (!ReadMore(c, body)) break;
    }
    req.Body = body;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FRequests.push_back(req);
    }
    const Reply reply = FHandler(req);
    for (int waited = 0; waited < reply.DelayMs && !FStop; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.Status) + " Status\r\nContent-Type: " + reply.ContentType +
                      "\r\nContent-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                      reply.Body;
    size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }

  Handler FHandler;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  std::vector<Request> FRequests;
};

// Points the OpenAI root at a test server for the life of the object.
class TScopedApiRoot {
 public:
  explicit TScopedApiRoot(const std::string& root) {
    if (const char* old = std::getenv("OPENAI_BASE_URL")) FOld = old, FHad = true;
    setenv("OPENAI_BASE_URL", root.c_str(), 1);
  }
  ~TScopedApiRoot() {
    if (FHad) setenv("OPENAI_BASE_URL", FOld.c_str(), 1);
    else unsetenv("OPENAI_BASE_URL");
  }

 private:
  std::string FOld;
  bool FHad = false;
};
