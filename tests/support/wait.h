#pragma once

#include <functional>

// Runs the event loop until the condition holds or the time is up; whether
// it holds.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

// Looks at the condition every few milliseconds until it holds or the time
// is up, without running the event loop: for what another thread, process
// or the kernel makes true, where events must not move the objects here
// meanwhile. Safe on any thread; whether it holds.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// Runs the event loop until no exchange waits for the link (those the
// windows queued, and those their results queued in turn); false after
// timeoutMs.
bool WaitForLinkIdle(int timeoutMs = 5000);
