// SPDX-License-Identifier: MIT
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::receiver {

// Every request gets its answer from Answer. The recorded request and the exchange are not used
// here.
WebhookReceiver::WebhookReceiver()
    : m_server([this](const fake::RecordedRequest&, const httplib::Request&, httplib::Response& response,
                      fake::Exchange&) { Answer(response); },
               std::chrono::seconds(5)) {}

// m_stopping is set and waiters are woken before Stop, so handlers held in Answer return and Stop
// does not wait on them.
WebhookReceiver::~WebhookReceiver() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_server.Stop();
}

bool WebhookReceiver::Start(int port) { return m_server.Start("127.0.0.1", port); }

int WebhookReceiver::port() const { return m_server.port(); }

std::string WebhookReceiver::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_server.port()) + std::string(path);
}

void WebhookReceiver::AnswerWith(int status) {
  std::lock_guard lock(m_mutex);
  m_status = status;
}

// Replaces any earlier count instead of adding to it.
void WebhookReceiver::FailNext(int count, int status) {
  std::lock_guard lock(m_mutex);
  m_failuresLeft = count;
  m_failureStatus = status;
}

void WebhookReceiver::Hang(bool on) {
  {
    std::lock_guard lock(m_mutex);
    m_hang = on;
  }
  m_changed.notify_all();
}

int WebhookReceiver::HeldCount() const {
  std::lock_guard lock(m_mutex);
  return m_held;
}

// The predicate form returns the predicate's final value, so a timeout with enough requests held
// still gives true.
bool WebhookReceiver::WaitForHeld(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_held >= count; });
}

std::vector<fake::RecordedRequest> WebhookReceiver::Requests() const { return m_server.Requests(); }

bool WebhookReceiver::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return m_server.WaitForRequests(count, timeout);
}

// The status is chosen only after a hold ends, so a FailNext made while requests were held still
// applies to them. For example, after FailNext(2, 503) the next two answers are 503 and the third
// is m_status. Statuses below 300 get an ok:true body.
void WebhookReceiver::Answer(httplib::Response& response) {
  std::unique_lock lock(m_mutex);
  if (m_hang) {
    ++m_held;
    m_changed.notify_all();
    // Waiting releases the mutex, so further requests can be held and counted meanwhile.
    m_changed.wait(lock, [this] { return !m_hang || m_stopping; });
    --m_held;
  }
  int status = m_status;
  if (m_failuresLeft > 0) {
    --m_failuresLeft;
    status = m_failureStatus;
  }
  response.status = status;
  response.set_content(status < 300 ? "{\"ok\":true}" : "{\"ok\":false}", "application/json");
}

}  // namespace velkor::receiver
