#pragma once
// How worker threads reach the main window: every update is a closure queued
// to the GUI thread, never waited on, and dropped when the window is gone.
// The window is seen here only as the updates workers make; the window
// implements them. And the worker threads themselves.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QObject;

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

// What a worker changes in the main window; every call runs on the GUI thread.
class IWorkbenchWindow {
 public:
  virtual ~IWorkbenchWindow() = default;
  // Adds one line (or several, when it holds breaks) to the output area.
  virtual void AddOutputLine(const QString& line) = 0;
  // The batch: the reply list sized, the progress started and moved, one
  // reply stored, "Completed!" shown.
  virtual void ResizeReplies(int32_t count) = 0;
  virtual void StartProgress(int32_t maximum) = 0;
  virtual void SetProgress(int32_t value) = 0;
  virtual void StoreReply(int32_t index, const QString& reply) = 0;
  virtual void ShowCompleted() = 0;
  // A batch that stopped before its end: `text` says why and what to do.
  virtual void ShowBatchStopped(const QString& text) = 0;
  // The batch worker has ended; `keyless` when it stopped for want of a key.
  virtual void BatchEnded(bool keyless) = 0;
  // The reply of a chat turn asked when the transcript was `sentTranscript`.
  virtual void ShowChatAnswer(const QString& reply, const QString& sentTranscript) = 0;
  // The chat worker has ended: the last update of a turn.
  virtual void ChatTurnEnded() = 0;
};

class TGuiPort {
 public:
  // `alive` points at the window while it exists; the window clears it when
  // it goes, on the GUI thread, so a queued update that runs later sees that.
  // `current`, when given, is asked on the GUI thread before each update,
  // while the window exists: an update of work the window has since given
  // up (a batch stopped by a reset) is dropped.
  TGuiPort(std::shared_ptr<IUiDispatcher> dispatcher, std::weak_ptr<IWorkbenchWindow*> alive,
           std::function<bool()> current = nullptr)
      : FDispatcher(std::move(dispatcher)), FAlive(std::move(alive)), FCurrent(std::move(current)) {}

  // Queues `update`; it runs on the GUI thread if the window still exists
  // (and the work is still current).
  void Post(std::function<void(IWorkbenchWindow&)> update) const;
  // Queues the addition of one line to the output area.
  void AddLine(const QString& line) const;
  // Runs `update` at once; only for callers on the GUI thread.
  void RunNow(const std::function<void(IWorkbenchWindow&)>& update) const;

 private:
  std::shared_ptr<IUiDispatcher> FDispatcher;
  std::weak_ptr<IWorkbenchWindow*> FAlive;
  std::function<bool()> FCurrent;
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
// Waits until every worker started so far has ended, and says how many
// there were. Called when the program ends (after the network requests were
// cancelled) and by the tests.
size_t JoinWorkers();
