/*
 * Opens a pseudo-terminal pair, puts the port's end in raw mode, and reports through FIONREAD how
 * many bytes wait at either end. Both descriptors are closed at most once.
 */
#include "tests/support/raw_pty.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

RawPty::RawPty() {
  char path[128] = {};
  // On failure both ends are -1, so opened() is false and closing skips them.
  if (openpty(&master, &slave, path, nullptr, nullptr) != 0) {
    master = slave = -1;
    return;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  name = QString::fromLatin1(path);
}

RawPty::~RawPty() {
  closeEnds();
}

void RawPty::closeEnds() {
  for (int* fd : {&master, &slave}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

namespace {

int waitingAt(int fd) {
  int count = 0;
  return fd >= 0 && ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

int RawPty::waitingAtPort() const {
  return waitingAt(slave);
}

int RawPty::waitingAtMaster() const {
  return waitingAt(master);
}
