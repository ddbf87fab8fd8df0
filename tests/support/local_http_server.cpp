#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr size_t kMaxHead = 1 << 20;
// A client that sends nothing for this long is dropped.
constexpr int kIdleMs = 5000;
// The pause after each piece of a reply sent in pieces, so that they arrive apart.
constexpr auto kPiecePause = std::chrono::milliseconds(2);

// A socket listening on 127.0.0.1, port picked by the system.
int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

std::string RootOf(int port) { return "http://127.0.0.1:" + std::to_string(port); }

std::string Hex(size_t n) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n, 16).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string TLocalHttpServer::Request::Header(const std::string& name) const {
  for (const auto& [n, v] : Headers) {
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  }
  return {};
}

bool TLocalHttpServer::Request::HasHeader(const std::string& name) const {
  for (const auto& header : Headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

TLocalHttpServer::TLocalHttpServer(Handler handler) : FHandler(std::move(handler)) {
  FListen = ListenOnLoopback(FPort);
  if (::pipe2(FWake, O_CLOEXEC) != 0) {
    ::close(FListen);
    throw std::runtime_error("pipe failed");
  }
  FThread = std::thread([this] { Serve(); });
}

TLocalHttpServer::~TLocalHttpServer() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStopping = true;
  }
  FReleased.notify_all();
  const char byte = 0;
  while (::write(FWake[1], &byte, 1) < 0 && errno == EINTR) {
  }
  FThread.join();
  ::close(FWake[0]);
  ::close(FWake[1]);
  ::close(FListen);
}

std::string TLocalHttpServer::Root() const { return RootOf(FPort); }

void TLocalHttpServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(FMutex);
  FHandler = std::move(handler);
}

void TLocalHttpServer::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FRelease = true;
  }
  FReleased.notify_all();
}

std::vector<TLocalHttpServer::Request> TLocalHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FRequests;
}

std::string TLocalHttpServer::RefusingRoot() {
  int port = 0;
  ::close(ListenOnLoopback(port));
  return RootOf(port);
}

bool TLocalHttpServer::WaitReady(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {FWake[0], POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || fds[1].revents != 0) return false;
    return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

void TLocalHttpServer::Serve() {
  while (WaitReady(FListen, POLLIN, -1)) {
    const int conn = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    Handle(conn);
    ::close(conn);
  }
}

bool TLocalHttpServer::ReadRequest(int conn, Request& request) {
  std::string data;
  char buffer[4096];
  const auto readMore = [&](std::string& into) {
    if (!WaitReady(conn, POLLIN, kIdleMs)) return false;
    const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
  };
  size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead || !readMore(data)) return false;
  }
  const std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return false;
  request.Method = requestLine.substr(0, sp1);
  request.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t valueStart = line.find_first_not_of(' ', colon + 1);
    request.Headers.emplace_back(line.substr(0, colon),
                                 valueStart == std::string::npos ? std::string() : line.substr(valueStart));
  }
  size_t length = 0;
  if (request.HasHeader("Content-Length")) {
    const std::string text = request.Header("Content-Length");
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return false;
  }
  request.Body = data.substr(headEnd + 4);
  while (request.Body.size() < length) {
    if (!readMore(request.Body)) return false;
  }
  return true;
}

void TLocalHttpServer::Hold(int holdMs) {
  if (holdMs == NoHold) return;
  std::unique_lock<std::mutex> lock(FMutex);
  const auto ends = [this] { return FStopping || FRelease; };
  if (holdMs == HoldUntilReleased) FReleased.wait(lock, ends);
  else FReleased.wait_for(lock, std::chrono::milliseconds(holdMs), ends);
  FRelease = false;
}

bool TLocalHttpServer::SendAll(int conn, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitReady(conn, POLLOUT, kIdleMs)) return false;
    const ssize_t n = ::send(conn, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void TLocalHttpServer::Handle(int conn) {
  Request request;
  if (!ReadRequest(conn, request)) return;
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FRequests.push_back(request);
    handler = FHandler;
  }
  const Reply reply = handler ? handler(request) : Reply{};
  Hold(reply.HoldMs);

  std::string head = "HTTP/1.1 " + std::to_string(reply.Status) + " Status\r\nConnection: close\r\n";
  if (!reply.ContentType.empty()) head += "Content-Type: " + reply.ContentType + "\r\n";
  for (const auto& [name, value] : reply.Headers) head += name + ": " + value + "\r\n";
  if (reply.Pieces.empty()) {
    SendAll(conn, head + "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n\r\n" +
                      reply.Body.substr(0, reply.CutAfter));
    return;
  }
  if (!SendAll(conn, head + "Transfer-Encoding: chunked\r\n\r\n")) return;
  size_t at = 0;
  for (size_t i = 0; at < reply.Body.size(); ++i) {
    const size_t size = reply.Pieces[i % reply.Pieces.size()];
    const std::string piece = reply.Body.substr(at, size == 0 ? 1 : size);
    if (!SendAll(conn, Hex(piece.size()) + "\r\n" + piece + "\r\n")) return;
    at += piece.size();
    std::this_thread::sleep_for(kPiecePause);
  }
  SendAll(conn, "0\r\n\r\n");
}

TScopedApiRoot::TScopedApiRoot(const std::string& root) {
  if (const char* old = std::getenv("OPENAI_BASE_URL")) FOld = old, FHad = true;
  setenv("OPENAI_BASE_URL", root.c_str(), 1);
}

TScopedApiRoot::~TScopedApiRoot() {
  if (FHad) setenv("OPENAI_BASE_URL", FOld.c_str(), 1);
  else unsetenv("OPENAI_BASE_URL");
}
