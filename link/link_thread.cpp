#include "link/link_thread.h"

#include <QCoreApplication>
#include <QThread>

#include "link/device_link.h"

namespace qv {

namespace {

struct Link {
  QThread thread;
  QObject worker;  // lives on the thread: what is handed over runs there
};

// Ends the thread before the application goes: a port still open is
// given up there, the thread it belongs to.
void stopLink();

Link& link() {
  // Never destroyed: the thread may outlive every static of the program.
  static Link* const instance = [] {
    auto* l = new Link;
    l->thread.setObjectName(QStringLiteral("link"));
    l->worker.moveToThread(&l->thread);
    l->thread.start();
    if (QCoreApplication::instance())
      qAddPostRoutine(stopLink);
    return l;
  }();
  return *instance;
}

void stopLink() {
  InterruptLink();
  RunOnLink([] { DeviceLink.Port.reset(); });
  link().thread.quit();
  link().thread.wait();
}

}  // namespace

void RunOnLink(const std::function<void()>& work) {
  // After the thread ended (the program leaving) there is nobody to wait for.
  if (OnLinkThread() || !link().thread.isRunning()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(&link().worker, work, Qt::BlockingQueuedConnection);
}

void PostToLink(std::function<void()> work) {
  QMetaObject::invokeMethod(&link().worker, std::move(work), Qt::QueuedConnection);
}

bool OnLinkThread() {
  return QThread::currentThread() == &link().thread;
}

QThread* LinkThread() {
  return &link().thread;
}

void InterruptLink() {
  if (DeviceLink.Port)
    DeviceLink.Port->interrupt();
}

}  // namespace qv
