#pragma once
// How worker threads reach the main window: every update is a closure queued
// to the GUI thread, never waited on, and dropped when the window is gone.
// And the worker threads themselves.

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class TForm1;

// Runs closures on the GUI thread, in the order posted, without waiting.
class IUiDispatcher {
 public:
  virtual ~IUiDispatcher() = default;
  virtual void Post(std::function<void()> fn) = 0;
};

// Qt's queued invocation on the application object.
class TQtDispatcher : public IUiDispatcher {
 public:
  void Post(std::function<void()> fn) override;
};

class TGuiPort {
 public:
  // `alive` points at the window while it exists; the window clears it when
  // it goes, on the GUI thread, so a queued update that runs later sees that.
  // `current`, when given, is asked on the GUI thread before each update: an
  // update of work the window has since given up (a batch stopped by a reset)
  // is dropped.
  TGuiPort(std::shared_ptr<IUiDispatcher> dispatcher, std::weak_ptr<TForm1*> alive,
           std::function<bool(const TForm1&)> current = nullptr)
      : FDispatcher(std::move(dispatcher)), FAlive(std::move(alive)), FCurrent(std::move(current)) {}

  // Queues `update`; it runs on the GUI thread if the window still exists
  // (and the work is still current).
  void Post(std::function<void(TForm1&)> update) const;
  // Queues the addition of one line to the output area.
  void AddLine(const QString& line) const;
  // Runs `update` at once; only for callers on the GUI thread.
  void RunNow(const std::function<void(TForm1&)>& update) const;

 private:
  std::shared_ptr<IUiDispatcher> FDispatcher;
  std::weak_ptr<TForm1*> FAlive;
  std::function<bool(const TForm1&)> FCurrent;
};

// Starts `work` on a thread of its own. The thread ends by itself; nothing
// waits for it except JoinWorkers.
void StartWorker(std::function<void()> work);
// Runs `work` on a worker thread, then `done` on the GUI thread (through
// `dispatcher`) with the failure of `work`, or none; `done` is dropped when
// `receiver` (a window) is gone by then. Long work with a workbook runs so,
// and the window stays responsive meanwhile.
void RunOffThread(const std::shared_ptr<IUiDispatcher>& dispatcher, QObject* receiver, std::function<void()> work,
                  std::function<void(std::exception_ptr)> done);
// Waits until every worker started so far has ended. Called when the program
// ends (after the network requests were cancelled) and by the tests.
void JoinWorkers();
