#pragma once

#include <functional>

class QThread;

namespace qv {

// The link thread owns the port: it opens, sets up and closes it and runs
// every exchange, one at a time, in the order they were handed to it. The
// window's thread never waits for the charger; the program's other callers
// (qvctl, tests) may wait for a result.

// Runs the work on the link thread and waits for it (at once when called
// there).
void RunOnLink(const std::function<void()>& work);
// Hands the work to the link thread and returns.
void PostToLink(std::function<void()> work);
bool OnLinkThread();
QThread* LinkThread();

// Makes a read or write that waits on the port give up at once, so that
// the program can leave while the charger is silent. Any thread.
void InterruptLink();

}  // namespace qv
