// A peer that only counts what it is told, to see which changes reach the backend.
#pragma once

#include "ui/control.h"

struct CountingPeer : ui::Peer {
  int updates = 0;
  void changed(ui::Change, int) override { ++updates; }
};
