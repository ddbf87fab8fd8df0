#pragma once
// A small HTTP/1.1 server for the tests, on 127.0.0.1 with a port the system
// picks. It records every request as it arrived (method, target, headers in
// the order sent, body) and answers each through a handler the test sets,
// one connection at a time, closing it after the reply. A reply may be held
// back, for a while or until released, and its body may go out chunk by
// chunk in small pieces, as an event stream does.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TLocalHttpServer {
 public:
  struct Request {
    std::string Method;
    std::string Target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> Headers;  // in the order sent
    std::string Body;

    // The first value of the header, whatever the case of its name; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
  };

  // HoldMs: no holding.
  static constexpr int NoHold = 0;
  // HoldMs: hold the reply until ReleaseHeld() or the end of the server.
  static constexpr int HoldUntilReleased = -1;

  struct Reply {
    int Status = 200;
    std::string Body = "{}";
    std::string ContentType = "application/json";  // empty: no Content-Type header
    // Keeps the reply back this many milliseconds, or until ReleaseHeld() or
    // the end of the server, whichever comes first.
    int HoldMs = NoHold;
    // Not empty: the body goes out with chunked transfer coding, in pieces of
    // these sizes, taken in turn, each as its own chunk and write.
    std::vector<size_t> Pieces{};
    // Further header lines of the reply, as (name, value).
    std::vector<std::pair<std::string, std::string>> Headers{};
    // The body is announced whole but cut off after this many bytes, as by a
    // connection that breaks; only without Pieces.
    size_t CutAfter = static_cast<size_t>(-1);
  };
  using Handler = std::function<Reply(const Request&)>;

  // Without a handler every request gets the default Reply (200, "{}").
  explicit TLocalHttpServer(Handler handler = nullptr);
  ~TLocalHttpServer();
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string Root() const;
  // Replaces the handler for the requests that come next.
  void SetHandler(Handler handler);
  // Ends the hold of the reply held now, or else of the next one held.
  void ReleaseHeld();
  std::vector<Request> Requests() const;

  // A root on which nothing listens: connections to it are refused.
  static std::string RefusingRoot();

 private:
  void Serve();
  void Handle(int conn);
  bool ReadRequest(int conn, Request& request);
  // Waits until `fd` is ready for `events`; false on stop, time-out or error.
  bool WaitReady(int fd, short events, int timeoutMs);
  bool SendAll(int conn, const std::string& bytes);
  void Hold(int holdMs);

  int FListen = -1;
  int FWake[2] = {-1, -1};  // a pipe; written once to end every wait of the server thread
  int FPort = 0;
  mutable std::mutex FMutex;
  std::condition_variable FReleased;
  bool FStopping = false;
  bool FRelease = false;
  Handler FHandler;
  std::vector<Request> FRequests;
  std::thread FThread;
};

// Points the OpenAI root at a test server for the life of the object.
class TScopedApiRoot {
 public:
  explicit TScopedApiRoot(const std::string& root);
  ~TScopedApiRoot();
  TScopedApiRoot(const TScopedApiRoot&) = delete;
  TScopedApiRoot& operator=(const TScopedApiRoot&) = delete;

 private:
  std::string FOld;
  bool FHad = false;
};
