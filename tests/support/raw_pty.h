#pragma once

#include <QString>

// A pseudo-terminal in raw mode: the port's side (name) for the code under
// test, the other end (master) for the test to play the charger. Both ends
// close with it.
class RawPty {
 public:
  RawPty();
  ~RawPty();
  RawPty(const RawPty&) = delete;
  RawPty& operator=(const RawPty&) = delete;

  bool opened() const { return master >= 0; }
  // Closes both ends now, as a device that goes away.
  void closeEnds();
  // Bytes sent from the master that wait at the port's side for a read.
  int waitingAtPort() const;
  // Bytes the port wrote that wait at the master for the test.
  int waitingAtMaster() const;

  int master = -1;
  int slave = -1;
  QString name;
};
