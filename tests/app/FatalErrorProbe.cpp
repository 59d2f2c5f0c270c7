// SPDX-License-Identifier: MIT
// A small program for the fatal error test: it installs the program's fatal error
// handler and then fails in the way its argument names. When the handler re-executes
// it in the box mode, it prints the code it was given instead of showing the box and
// ends with status 0, as the program does after its box.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "app/FatalErrorHandler.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> code = velkor::app::FatalErrorBoxCode(argc, argv)) {
    std::printf("fatal error box %d\n", *code);
    return 0;
  }
  if (argc != 2) return 2;
  const char* fault = argv[1];

  velkor::app::InstallFatalErrorHandler();
  if (std::strcmp(fault, "segv") == 0) std::raise(SIGSEGV);
  if (std::strcmp(fault, "fpe") == 0) std::raise(SIGFPE);
  if (std::strcmp(fault, "abort") == 0) std::abort();
  if (std::strcmp(fault, "throw") == 0) throw std::runtime_error("nobody catches this");
  if (std::strcmp(fault, "throw-on-thread") == 0) {
    std::thread worker([] { throw std::runtime_error("nor this"); });
    worker.join();
  }
  if (std::strcmp(fault, "qfatal") == 0) qFatal("the probe gives up");
  if (std::strcmp(fault, "none") == 0) {
    qWarning("a warning is no fatal error");
    return 3;
  }
  return 2;
}
