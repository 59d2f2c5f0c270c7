// SPDX-License-Identifier: MIT
#include "ReportedRejections.h"

namespace velkor::grabbing {
namespace {

// Order number, publisher and findings, separated by a byte that GBK text never holds.
std::string KeyOf(const TaskRecord& task, const Judgement& judgement) {
  std::string key = task.orderNumber;
  // The separator keeps the fields apart: order "12" with publisher "3a" gives a different key
  // from order "123" with publisher "a".
  key += '\x1f';
  key += task.publisher;
  key += '\x1f';
  key += std::to_string(judgement.blacklistMatches);
  key += judgement.dailyLimit ? 'd' : '-';
  key += judgement.outsideDepositRange ? 'o' : '-';
  return key;
}

}  // namespace

// A capacity of 0 becomes 1, so there is always room for the newest key.
ReportedRejections::ReportedRejections(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

void ReportedRejections::Clear() {
  m_pageOf.clear();
  m_order.clear();
  m_page = 0;
}

void ReportedRejections::NextPage() { ++m_page; }

bool ReportedRejections::ShouldReport(const TaskRecord& task, const Judgement& judgement) {
  std::string key = KeyOf(task, judgement);
  // A known key is news only on the page where it was first reported; on any later page it is
  // suppressed.
  if (const auto seen = m_pageOf.find(key); seen != m_pageOf.end()) return seen->second == m_page;
  // Keys are forgotten in the order they were first reported; a forgotten key that comes back is
  // reported again as news.
  if (m_order.size() >= m_capacity) {
    m_pageOf.erase(m_order.front());
    m_order.pop_front();
  }
  m_pageOf.emplace(key, m_page);
  m_order.push_back(std::move(key));
  return true;
}

}  // namespace velkor::grabbing
