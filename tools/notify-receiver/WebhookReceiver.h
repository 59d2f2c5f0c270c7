// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-platform/RecordedRequest.h"
#include "tools/fake-platform/RecordingServer.h"

namespace velkor::receiver {

// A webhook endpoint for tests and the demo: records every request as its bytes arrived
// (the fake platform's recording server) and answers 200, or as told: a status of its
// choosing, a number of failures first, or no answer at all until told otherwise.
class WebhookReceiver {
 public:
  WebhookReceiver();
  ~WebhookReceiver();  // releases held requests, then stops
  WebhookReceiver(const WebhookReceiver&) = delete;
  WebhookReceiver& operator=(const WebhookReceiver&) = delete;

  // Listens on 127.0.0.1:port (0: an ephemeral port).
  [[nodiscard]] bool Start(int port = 0);
  [[nodiscard]] int port() const;
  [[nodiscard]] std::string Url(std::string_view path = "/hook") const;

  // The status of every answer from now on (200 at first).
  void AnswerWith(int status);
  // The next count requests are answered with status, the later ones as usual.
  void FailNext(int count, int status);
  // While on, each request is held without an answer (until off, or the receiver stops).
  void Hang(bool on);
  // How many requests are being held right now.
  [[nodiscard]] int HeldCount() const;
  // Waits until at least count requests are being held.
  [[nodiscard]] bool WaitForHeld(int count, std::chrono::milliseconds timeout) const;

  [[nodiscard]] std::vector<fake::RecordedRequest> Requests() const;
  [[nodiscard]] bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void Answer(httplib::Response& response);

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;  // held requests, their release
  int m_status = 200;
  int m_failuresLeft = 0;
  int m_failureStatus = 500;
  bool m_hang = false;
  bool m_stopping = false;
  int m_held = 0;
  fake::RecordingServer m_server;
};

}  // namespace velkor::receiver
