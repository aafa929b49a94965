#include "tests/support/raw_pty.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

RawPty::RawPty() {
  char path[128] = {};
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
