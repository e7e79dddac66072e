// The one way the tests, the storm and the benchmark get an X server: an Xvfb of their own on a
// free display, stopped with its owner.
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

namespace vesk::xdriver {

class VirtualServer {
  public:
    // Starts Xvfb with a screen of `width` x `height` at 24 bits, no TCP, no reset and a black
    // root window, and waits until it accepts clients. Throws std::runtime_error, with the
    // server's log, when it cannot be started.
    explicit VirtualServer(int width = 1024, int height = 768);
    ~VirtualServer();
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    std::string geometry() const;

  private:
    std::optional<process::Process> server_;
    std::string display_;
    std::string log_;
    int width_, height_;
};

}  // namespace vesk::xdriver
