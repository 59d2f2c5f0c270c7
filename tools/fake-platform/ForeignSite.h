// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-platform/ListPageTemplate.h"
#include "tools/fake-platform/RecordedRequest.h"
#include "tools/fake-platform/RecordingServer.h"

// Another origin for the platform's redirect-elsewhere: a second listener on 127.0.0.1
// whose pages tempt a client that follows the redirect. Its list pages carry a decoy task
// (in every area and zone), its accept links win, its login logs in, its clock page says
// 2001. Its requests are recorded apart from the platform's, so that a test can assert that
// nothing reached it.
namespace velkor::fake {

class ForeignSite {
 public:
  ForeignSite();  // listens on an ephemeral port; ready when the constructor returns
  ~ForeignSite();
  ForeignSite(const ForeignSite&) = delete;
  ForeignSite& operator=(const ForeignSite&) = delete;

  [[nodiscard]] bool listening() const { return m_server.port() > 0; }
  [[nodiscard]] std::string baseUrl() const;  // "http://127.0.0.1:<port>"
  [[nodiscard]] std::vector<RecordedRequest> Requests() const { return m_server.Requests(); }

  // The decoy as the list page of `area` (1..3) and `zone` (0..3) shows it; its accept
  // path has the id kDecoyTaskId, which no task of the platform gets before it.
  [[nodiscard]] static TaskSpec Decoy(int area, int zone);
  static constexpr int kDecoyTaskId = 990001;
  static constexpr std::string_view kDecoyOrderNumber = "VK99000001";

 private:
  RecordingServer m_server;
};

}  // namespace velkor::fake
