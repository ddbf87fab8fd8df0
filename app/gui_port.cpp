#include "app/gui_port.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <list>
#include <mutex>
#include <thread>

void TQtDispatcher::Post(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void TGuiPort::Post(std::function<void(IWorkbenchWindow&)> update) const {
  FDispatcher->Post([alive = FAlive, current = FCurrent, update = std::move(update)] {
    const std::shared_ptr<IWorkbenchWindow*> window = alive.lock();
    if (window && (!current || current())) update(**window);
  });
}

void TGuiPort::AddLine(const QString& line) const {
  Post([line](IWorkbenchWindow& window) { window.AddOutputLine(line); });
}

void TGuiPort::RunNow(const std::function<void(IWorkbenchWindow&)>& update) const {
  if (const std::shared_ptr<IWorkbenchWindow*> window = FAlive.lock()) update(**window);
}

namespace {

struct TWorker {
  std::thread Thread;
  std::shared_ptr<std::atomic<bool>> Done;
};

std::mutex& WorkersMutex() {
  static std::mutex m;
  return m;
}

std::list<TWorker>& Workers() {
  static std::list<TWorker> workers;
  return workers;
}

}  // namespace

void StartWorker(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(WorkersMutex());
  // Threads that have ended are collected here, so the list stays short.
  for (auto it = Workers().begin(); it != Workers().end();) {
    if (it->Done->load()) {
      it->Thread.join();
      it = Workers().erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([work = std::move(work), done] {
    try {
      work();
    } catch (...) {
      // A worker reports its own failures; nothing may end the program here.
    }
    done->store(true);
  });
  Workers().push_back(TWorker{std::move(thread), std::move(done)});
}

void RunOffThread(const std::shared_ptr<IUiDispatcher>& dispatcher, QObject* receiver, std::function<void()> work,
                  std::function<void(std::exception_ptr)> done) {
  StartWorker([dispatcher, receiver = QPointer<QObject>(receiver), work = std::move(work),
               done = std::move(done)]() mutable {
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // What the work made (and `done` holds) goes with the queued update, and
    // is freed on the GUI thread when the update has run or was dropped.
    dispatcher->Post([receiver, done = std::move(done), failure] {
      if (receiver) done(failure);
    });
  });
}

size_t JoinWorkers() {
  std::list<TWorker> running;
  {
    std::lock_guard<std::mutex> lock(WorkersMutex());
    running.swap(Workers());
  }
  for (TWorker& w : running) w.Thread.join();
  return running.size();
}
