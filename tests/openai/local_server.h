#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for the client tests. It records every
// request it receives (method, target, headers, body) and answers from a
// script the test sets, one connection at a time, closing each after the
// reply. Small on purpose: it speaks just what the client sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace openai_test {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::tolower(x) < std::tolower(y); });
  }
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::multimap<std::string, std::string, CaseInsensitiveLess> headers;
  std::string body;

  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<absent>") : it->second;
  }
  bool HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
};

struct ScriptedReply {
  int status = 200;
  std::string body = "{}";
  std::string contentType = "application/json";  // empty: no Content-Type header
  bool stall = false;                             // hold the reply until released
};

// Binds a listening socket on 127.0.0.1 with a port the system picks.
inline int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

class LocalServer {
 public:
  LocalServer() : listener_(ListenOnLoopback(port_)), thread_([this] { Serve(); }) {}

  ~LocalServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept call
    thread_.join();
    ::close(listener_);
  }

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void Script(std::function<ScriptedReply(const RecordedRequest&)> script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(script);
  }

  // Lets a stalled reply go out.
  void ReleaseStalled() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stallReleased_ = true;
    }
    released_.notify_all();
  }

  std::vector<RecordedRequest> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      const int conn = ::accept(listener_, nullptr, nullptr);
      if (conn < 0) return;
      Handle(conn);
      ::close(conn);
    }
  }

  static bool ReadRequest(int conn, RecordedRequest& req) {
    std::string data;
    char buffer[4096];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0 || data.size() > (1 << 20)) return false;
      data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    req.method = requestLine.substr(0, sp1);
    req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t valueStart = colon + 1;
      while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
      req.headers.emplace(line.substr(0, colon), line.substr(valueStart));
    }
    const size_t length = req.HasHeader("Content-Length") ? std::stoul(req.Header("Content-Length")) : 0;
    req.body = data.substr(headerEnd + 4);
    while (req.body.size() < length) {
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      req.body.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  void Handle(int conn) {
    RecordedRequest req;
    if (!ReadRequest(conn, req)) return;
    ScriptedReply reply;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      requests_.push_back(req);
      if (script_) reply = script_(req);
      if (reply.stall) released_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_ || stallReleased_; });
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nConnection: close\r\n";
    if (!reply.contentType.empty()) out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
    size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t n = ::send(conn, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int port_ = 0;
  int listener_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  bool stallReleased_ = false;
  std::function<ScriptedReply(const RecordedRequest&)> script_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace openai_test
